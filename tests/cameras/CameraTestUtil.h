// Shared helpers of the camera tests: driver files, a capturing message sink, a private
// port-state namespace and a temporary folder.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cameras/GrabDriver.h"
#include "tests/support/TempDir.h"
#include "cameras/StateCounter.h"

namespace zyl::camtest {

inline std::string DriverFile(const std::string& name) {
  return std::string(ZYL_BINARY_DIR) + "/lib/lib" + name + ".so";
}
inline std::string SimDriver() { return DriverFile("zylsimgrab"); }
inline std::string MinDriver() { return DriverFile("zylmingrab"); }
inline std::string BrokenDriver() { return DriverFile("zylbrokengrab"); }

// Texts that reach the grab message sink.
struct SinkCapture {
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> t;
    return t;
  }
  static void Sink(const char* text) {
    std::lock_guard lock(Mutex());
    Texts().push_back(text ? text : "");
  }
  static std::vector<std::string> Take() {
    std::lock_guard lock(Mutex());
    std::vector<std::string> t;
    t.swap(Texts());
    return t;
  }
  static bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

// A port-state namespace of this process, removed afterwards.
struct PrivateNamespace {
  std::string name;
  explicit PrivateNamespace(const std::string& tag)
      : name("ZylTest" + tag + std::to_string(getpid()) + "_" + std::to_string(Counter()++)) {}
  ~PrivateNamespace() { TStateCounter::Unlink(name); }
  static std::atomic<int>& Counter() {
    static std::atomic<int> c{0};
    return c;
  }
};

using TempDir = zyl::test::TTempDir;

// Back to the simulated driver's defaults for a port (port closed).
inline void ResetSimPort(TDLLInterface* d, int g, int p) {
  d->SetProperty(g, p, "Delay", 0);
  d->SetProperty(g, p, "SyncComplete", 0);
  d->SetProperty(g, p, "PixelSize", 8);
  d->SetProperty(g, p, "Width", 640);
  d->SetProperty(g, p, "Height", 480);
  std::string reply;
  d->ExecCmd(g, p, "SetFolder", "", reply);
}

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace zyl::camtest
