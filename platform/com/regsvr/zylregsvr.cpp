// zylregsvr [-u] <library>: registers (or with -u unregisters) the classes of an
// in-process server library by calling its DllRegisterServer / DllUnregisterServer.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComRegistry.h"

using namespace zyl::com;

int main(int argc, char** argv) {
  bool unregister = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0) unregister = true;
    else if (!library) library = argv[i];
    else library = nullptr, i = argc;  // more than one library
  }
  if (!library) {
    std::fprintf(stderr, "usage: zylregsvr [-u] <library>\n");
    return 2;
  }
  char resolved[PATH_MAX];
  struct stat st;
  if (!realpath(library, resolved) || stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "zylregsvr: %s is not a file\n", library);
    return 1;
  }
  void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "zylregsvr: cannot load %s: %s\n", resolved, dlerror());
    return 1;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<TDllRegisterServer>(dlsym(handle, entry));
  if (!fn) {
    std::fprintf(stderr, "zylregsvr: %s exports no %s\n", resolved, entry);
    dlclose(handle);
    return 1;
  }
  HRESULT hr = fn();
  std::string info;
  GetErrorInfo(info);
  if (FAILED(hr)) {
    std::fprintf(stderr, "zylregsvr: %s failed (%s)%s%s\n", entry, HResultText(hr).c_str(), info.empty() ? "" : ": ",
                 info.c_str());
    dlclose(handle);
    return 1;
  }
  std::printf("%s %s in %s\n", unregister ? "Unregistered" : "Registered", resolved, RegistryFileName().c_str());
  // The server may have started threads of its own; leave its unloading to the exit.
  return 0;
}
