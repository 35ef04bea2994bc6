// A private folder for a container test: the control library registered in a registry file of
// its own there, and the folder made current while the test runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zyl::test {

class TRegisteredFolder {
 public:
  // Makes the folder "<prefix><pid>_<test name>" and registers the library; false on failure.
  bool Create(const std::string& prefix) {
    namespace fs = std::filesystem;
    dir = fs::temp_directory_path() /
          (prefix + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    setenv("ZYL_COM_REGISTRY", (dir / "Registry.ini").c_str(), 1);
    const std::string cmd =
        std::string(ZYL_BINARY_DIR) + "/bin/zylregsvr " + ZYL_BINARY_DIR + "/lib/libZylOstrel.so > /dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    oldCwd = fs::current_path();
    fs::current_path(dir);
    return true;
  }
  // Goes back to the former folder and removes this one with the registration.
  void Remove() {
    namespace fs = std::filesystem;
    if (!oldCwd.empty()) fs::current_path(oldCwd);
    unsetenv("ZYL_COM_REGISTRY");
    if (!dir.empty()) fs::remove_all(dir);
  }

  std::filesystem::path dir, oldCwd;
};

}  // namespace zyl::test
