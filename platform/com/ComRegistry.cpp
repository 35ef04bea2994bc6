#include "platform/com/ComRegistry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/files/SafeFiles.h"

namespace zyl::com {

namespace {

const char* kSectionPrefix = "CLSID\\";

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  std::string path;
  std::stringstream ss(folder);
  std::string part;
  if (folder[0] == '/') path = "/";
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    path += part;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    path += "/";
  }
  return true;
}

std::string FolderOf(const std::string& file) {
  size_t p = file.find_last_of('/');
  return p == std::string::npos ? std::string() : file.substr(0, p);
}

std::vector<TClassEntry> ReadEntries(const std::string& file) {
  std::vector<TClassEntry> entries;
  std::ifstream in(file);
  std::string line;
  TClassEntry* current = nullptr;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = nullptr;
      std::string name = line.substr(1, line.size() - 2);
      if (name.rfind(kSectionPrefix, 0) != 0) continue;
      CLSID id;
      if (!GuidFromString(name.substr(std::strlen(kSectionPrefix)), id)) continue;
      entries.push_back({id, {}, {}, {}});
      current = &entries.back();
      continue;
    }
    if (!current) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (SameNoCase(key, "InprocServer32")) current->InprocServer32 = value;
    else if (SameNoCase(key, "ProgID")) current->ProgID = value;
    else if (SameNoCase(key, "Name")) current->Name = value;
  }
  return entries;
}

// Values are one line each: line ends would start a key of their own.
std::string OneLine(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c == '\n' || c == '\r') c = ' ';
  return r;
}

// Through a new temporary file (created exclusively, never through a link) and a rename.
bool WriteEntries(const std::string& file, const std::vector<TClassEntry>& entries) {
  std::ostringstream out;
  out << "; In-process servers by class id\n";
  for (const auto& e : entries) {
    out << "[" << kSectionPrefix << GuidToString(e.Clsid) << "]\n";
    out << "InprocServer32=" << OneLine(e.InprocServer32) << "\n";
    if (!e.ProgID.empty()) out << "ProgID=" << OneLine(e.ProgID) << "\n";
    if (!e.Name.empty()) out << "Name=" << OneLine(e.Name) << "\n";
    out << "\n";
  }
  return WriteFileAtomic(file, out.view());
}

// The registry names the libraries a host loads: it is used only where nobody else can change
// it (its folder and every folder above, and the file when it exists).
bool RegistryTrusted(const std::string& file) {
  if (file.empty()) {
    SetErrorInfo("No private configuration folder for the class registry (HOME is not set)");
    return false;
  }
  std::string why;
  struct stat st;
  const std::string& judged = lstat(file.c_str(), &st) == 0 ? file : FolderOf(file);
  if (WritableByOthers(judged, &why)) {
    SetErrorInfo("Class registry refused: " + why);
    return false;
  }
  return true;
}

// Serialises read-modify-write of the file between processes.
class TFileLock {
 public:
  explicit TFileLock(const std::string& file) {
    fd_ = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~TFileLock() {
    if (fd_ >= 0) {
      flock(fd_, LOCK_UN);
      close(fd_);
    }
  }
  bool Ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct TLoadedLibrary {
  std::string File;
  void* Handle;
};

std::mutex& LibMutex() {
  static std::mutex m;
  return m;
}
std::vector<TLoadedLibrary>& Libraries() {
  static std::vector<TLoadedLibrary> libs;
  return libs;
}

const IID& FactoryIid() { return IClassFactory::Iid(); }

}  // namespace

const IID& IClassFactory::Iid() {
  static const IID iid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  return iid;
}

const IID& IWidgetEmbedding::Iid() {
  static const IID iid = MakeGuid("{6E1D3C52-0B7A-4F41-9D0E-5A2B7C9E4F13}");
  return iid;
}

std::string RegistryFileName() {
  const char* env = std::getenv("ZYL_COM_REGISTRY");
  if (env && *env) return env;
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    // the user's own home: from HOME, else from the user database; never a shared folder
    std::string home;
    const char* h = std::getenv("HOME");
    if (h && h[0] == '/') {
      home = h;
    } else {
      std::vector<char> buf(16384);
      passwd pw{};
      passwd* found = nullptr;
      if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
          found->pw_dir[0] == '/')
        home = found->pw_dir;
    }
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/ZylOstrel/ComRegistry.ini";
}

bool RegisterClass(const TClassEntry& entry) {
  std::string file = RegistryFileName();
  if (file.empty()) return RegistryTrusted(file);
  if (!MakeFolders(FolderOf(file))) {
    SetErrorInfo("Cannot create the folder of " + file);
    return false;
  }
  if (!RegistryTrusted(file)) return false;
  TFileLock lock(file);
  if (!lock.Ok()) {
    SetErrorInfo("Cannot lock " + file);
    return false;
  }
  std::vector<TClassEntry> entries = ReadEntries(file);
  bool replaced = false;
  for (auto& e : entries) {
    if (e.Clsid == entry.Clsid) {
      e = entry;
      replaced = true;
    }
  }
  if (!replaced) entries.push_back(entry);
  if (!WriteEntries(file, entries)) {
    SetErrorInfo("Cannot write " + file);
    return false;
  }
  return true;
}

bool UnregisterClass(const CLSID& clsid) {
  std::string file = RegistryFileName();
  struct stat st;
  if (file.empty() || stat(file.c_str(), &st) != 0) return true;
  if (!RegistryTrusted(file)) return false;
  TFileLock lock(file);
  if (!lock.Ok()) {
    SetErrorInfo("Cannot lock " + file);
    return false;
  }
  std::vector<TClassEntry> entries = ReadEntries(file);
  size_t before = entries.size();
  std::erase_if(entries, [&](const TClassEntry& e) { return e.Clsid == clsid; });
  if (entries.size() == before) return true;
  if (!WriteEntries(file, entries)) {
    SetErrorInfo("Cannot write " + file);
    return false;
  }
  return true;
}

// The entries of a registry file nobody else can change; none otherwise.
static std::vector<TClassEntry> TrustedEntries() {
  const std::string file = RegistryFileName();
  struct stat st;
  if (!file.empty() && lstat(file.c_str(), &st) != 0) return {};
  return RegistryTrusted(file) ? ReadEntries(file) : std::vector<TClassEntry>{};
}

bool LookupClass(const CLSID& clsid, TClassEntry& entry) {
  for (const auto& e : TrustedEntries()) {
    if (e.Clsid == clsid) {
      entry = e;
      return true;
    }
  }
  return false;
}

bool ClsidFromProgID(const std::string& progId, CLSID& clsid) {
  for (const auto& e : TrustedEntries()) {
    if (!e.ProgID.empty() && SameNoCase(e.ProgID, progId)) {
      clsid = e.Clsid;
      return true;
    }
  }
  return false;
}

std::vector<TClassEntry> RegisteredClasses() { return TrustedEntries(); }

std::string ModuleFileName(void (*addressInModule)()) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(addressInModule), &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

HRESULT GetClassObject(const CLSID& clsid, ComPtr<IClassFactory>& factory) {
  factory.Reset();
  TClassEntry entry;
  if (!LookupClass(clsid, entry))
    return ReportError(REGDB_E_CLASSNOTREG, "Class not registered: " + GuidToString(clsid));
  const std::string& file = entry.InprocServer32;
  struct stat st;
  if (file.empty() || file[0] != '/')
    return ReportError(E_ACCESSDENIED, "Registered server is not an absolute path: " + file);
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return ReportError(REGDB_E_CLASSNOTREG, "Registered server is not a file: " + file);
  std::string why;
  if (WritableByOthers(file, &why)) return ReportError(E_ACCESSDENIED, "Registered server refused: " + why);

  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> lock(LibMutex());
    for (const auto& l : Libraries())
      if (l.File == file) handle = l.Handle;
    if (!handle) {
      handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        const char* err = dlerror();
        return ReportError(E_FAIL, std::string("Cannot load ") + file + ": " + (err ? err : "unknown error"));
      }
      Libraries().push_back({file, handle});
    }
  }
  auto getClassObject = reinterpret_cast<TDllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) return ReportError(E_FAIL, file + " exports no DllGetClassObject");
  IUnknown* unk = nullptr;
  HRESULT hr = getClassObject(&clsid, &FactoryIid(), &unk);
  if (FAILED(hr)) return hr;
  if (!unk) return ReportError(E_UNEXPECTED, "No class factory for " + GuidToString(clsid));
  factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(unk));
  return S_OK;
}

HRESULT CreateInstance(const CLSID& clsid, const IID& iid, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = GetClassObject(clsid, factory);
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, iid, out);
}

int FreeUnusedLibraries() {
  std::lock_guard<std::mutex> lock(LibMutex());
  int n = 0;
  auto& libs = Libraries();
  for (auto it = libs.begin(); it != libs.end();) {
    auto canUnload = reinterpret_cast<TDllCanUnloadNow>(dlsym(it->Handle, "DllCanUnloadNow"));
    if (canUnload && canUnload() == S_OK) {
      dlclose(it->Handle);
      it = libs.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

}  // namespace zyl::com
