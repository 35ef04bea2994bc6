#include "cameras/GrabDriver.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

#include "foundation/AsciiCase.h"
#include "foundation/DebugPrint.h"
#include "foundation/OutsideInput.h"
#include "foundation/Paths.h"

namespace zyl {

namespace {

// Read on the drivers' threads through the debug forwarder.
std::atomic<TGrabMessageSink> gSink{nullptr};
std::atomic<bool> gDebugEnabled{false};

void SinkText(const std::string& text) {
  if (TGrabMessageSink sink = gSink.load()) sink(text.c_str());
}

extern "C" void DebugForwarder(const char* text) {
  if (!gDebugEnabled.load() || !text) return;
  if (TGrabMessageSink sink = gSink.load()) sink(text);
}

// ---- subscriber lists ----------------------------------------------------------------

struct TDLLInterfaceSubscriber {
  TGrabSubscriber* owner;
  int grabber;
  int port;
  TDLLInterface* driver;
};
struct TNotificationSubscriber : TDLLInterfaceSubscriber {
  TGrabNotifyHandler handler;
};
struct TCmdSubscriber : TDLLInterfaceSubscriber {
  TGrabCmdHandler handler;
};

template <class Item>
struct TDLLInterfaceSubscriberList {
  std::recursive_mutex lock;
  std::vector<std::unique_ptr<Item>> items;

  bool Add(std::unique_ptr<Item> item) {
    std::lock_guard guard(lock);
    for (const auto& i : items)
      if (i->owner == item->owner) return false;
    items.push_back(std::move(item));
    return true;
  }
  bool Remove(const TGrabSubscriber* owner) {
    std::lock_guard guard(lock);
    for (auto it = items.begin(); it != items.end(); ++it)
      if ((*it)->owner == owner) {
        items.erase(it);
        return true;
      }
    return false;
  }
};

TDLLInterfaceSubscriberList<TNotificationSubscriber>& ExposedList() {
  static auto* l = new TDLLInterfaceSubscriberList<TNotificationSubscriber>;
  return *l;
}
TDLLInterfaceSubscriberList<TNotificationSubscriber>& CompleteList() {
  static auto* l = new TDLLInterfaceSubscriberList<TNotificationSubscriber>;
  return *l;
}
TDLLInterfaceSubscriberList<TCmdSubscriber>& CommandList() {
  static auto* l = new TDLLInterfaceSubscriberList<TCmdSubscriber>;
  return *l;
}

// A callback carries only grabber and port, so each binding gets its own set of
// dispatchers from a fixed pool; the item's driver must match the calling binding.
constexpr int kDispatchSlots = 32;
TDLLInterface* gSlotOwner[kDispatchSlots] = {};

bool Matches(const TDLLInterfaceSubscriber& s, int g, int p, TDLLInterface* caller) {
  return s.grabber == g && s.port == p && (caller == nullptr || s.driver == nullptr || s.driver == caller);
}

// Runs a handler on a driver's thread: nothing it throws crosses the driver's C callback;
// it is reported instead and the next handler runs.
template <class F>
void Guarded(const char* what, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    ReportDriverThreadError(what, e.what());
  } catch (...) {
    ReportDriverThreadError(what, "unknown exception");
  }
}

void Notify(TDLLInterfaceSubscriberList<TNotificationSubscriber>& list, const char* what, int g, int p,
            TDLLInterface* caller) noexcept {
  Guarded(what, [&] {
    std::lock_guard guard(list.lock);
    // by index, with the handler copied: a handler may unsubscribe on this thread
    for (size_t i = 0; i < list.items.size(); ++i) {
      const auto& s = *list.items[i];
      if (!Matches(s, g, p, caller) || !s.handler) continue;
      TGrabNotifyHandler h = s.handler;
      TGrabSubscriber* owner = s.owner;
      Guarded(what, [&] { h(*owner); });
    }
  });
}

void Command(int g, int p, const char* a, const char* b, TDLLInterface* caller) noexcept {
  Guarded("command", [&] {
    std::string first = a ? a : "", second = b ? b : "";
    auto& list = CommandList();
    std::lock_guard guard(list.lock);
    for (size_t i = 0; i < list.items.size(); ++i) {
      const auto& s = *list.items[i];
      if (!Matches(s, g, p, caller) || !s.handler) continue;
      TGrabCmdHandler h = s.handler;
      TGrabSubscriber* owner = s.owner;
      Guarded("command", [&] { h(*owner, first, second); });
    }
  });
}

template <int Slot>
void ExposedSlot(int32_t g, int32_t p) {
  Notify(ExposedList(), "exposed", g, p, Slot < 0 ? nullptr : gSlotOwner[Slot]);
}
template <int Slot>
void CompleteSlot(int32_t g, int32_t p) {
  Notify(CompleteList(), "complete", g, p, Slot < 0 ? nullptr : gSlotOwner[Slot]);
}
template <int Slot>
void CommandSlot(int32_t g, int32_t p, const char* a, const char* b) {
  Command(g, p, a, b, Slot < 0 ? nullptr : gSlotOwner[Slot]);
}

struct TDispatchers {
  TGrabNotifyProc exposed;
  TGrabNotifyProc complete;
  TGrabCmdProc command;
};

template <int... I>
constexpr std::array<TDispatchers, sizeof...(I)> MakeDispatchers(std::integer_sequence<int, I...>) {
  return {TDispatchers{&ExposedSlot<I>, &CompleteSlot<I>, &CommandSlot<I>}...};
}
constexpr auto kDispatchers = MakeDispatchers(std::make_integer_sequence<int, kDispatchSlots>{});
constexpr TDispatchers kSharedDispatchers{&ExposedSlot<-1>, &CompleteSlot<-1>, &CommandSlot<-1>};

TDLLInterfaceList& Registry() {
  static auto* r = new TDLLInterfaceList;
  return *r;
}

template <class F>
F Lookup(void* handle, const char* name) {
  return reinterpret_cast<F>(dlsym(handle, name));
}

}  // namespace

void SetGrabMessageSink(TGrabMessageSink sink) { gSink.store(sink); }

void ReportDriverThreadError(const char* where, const char* what) noexcept {
  try {
    std::string text = std::string("Exception in grab ") + (where ? where : "") + " handler: " + (what ? what : "");
    if (TGrabMessageSink sink = gSink.load())
      sink(text.c_str());
    else
      DebugPrint(text);
  } catch (...) {
    // nothing more can be told
  }
}
void SetGrabDebug(bool enabled) { gDebugEnabled.store(enabled); }
TGrabMessageSink GrabMessageSink() { return gSink.load(); }
bool GrabDebugEnabled() { return gDebugEnabled.load(); }
const std::string& GrabSystemPath() {
  static const std::string path;
  return path;
}
const std::string& DefaultGrabDriverName() {
  static const std::string name;
  return name;
}

// ---- TDLLInterface ---------------------------------------------------------------------

TDLLInterface::TDLLInterface(const std::string& fileName, bool loadNow) : fileName_(fileName) {
  for (int i = 0; i < kDispatchSlots; ++i)
    if (!gSlotOwner[i]) {
      gSlotOwner[i] = this;
      slot_ = i;
      break;
    }
  if (loadNow) Load();
}

void TDLLInterface::EnsureLoaded() {
  if (attempted_.load()) return;
  std::lock_guard lock(loadLock_);
  if (!attempted_.load()) Load();
}

TDLLInterface::~TDLLInterface() {
  Unload();
  if (slot_ >= 0) gSlotOwner[slot_] = nullptr;
}

void TDLLInterface::ForwardDebug(const char* fmt, const std::string& arg) {
  char buf[1200];
  std::snprintf(buf, sizeof buf, fmt, arg.c_str());
  DebugForwarder(buf);
}

void TDLLInterface::Clear() {
  handle_ = nullptr;
  missingRequired_ = false;
  initialize_ = nullptr;
  finalize_ = nullptr;
  setDebugMsgProc_ = nullptr;
  setSystemPath_ = nullptr;
  configure_ = nullptr;
  configureCamera_ = nullptr;
  getMaxNoOfGrabbers_ = nullptr;
  getMaxNoOfPorts_ = nullptr;
  getNoOfSupportedCameras_ = nullptr;
  getCameraConfigNames_ = nullptr;
  openPort_ = nullptr;
  closePort_ = nullptr;
  doGrab_ = nullptr;
  getGrabRow_ = nullptr;
  setExposure_ = nullptr;
  setContrast_ = nullptr;
  setBrightness_ = nullptr;
  setExposedCallback_ = nullptr;
  setCompleteCallback_ = nullptr;
  setHWTrigger_ = nullptr;
  getPropertyRange_ = nullptr;
  getProperty_ = nullptr;
  setProperty_ = nullptr;
  setCmdCallback_ = nullptr;
  execCmd_ = nullptr;
}

bool TDLLInterface::Load() {
  if (handle_) Unload();
  Clear();
  attempted_.store(true);
  if (fileName_.empty()) return false;
  try {
    ForwardDebug("Loading %s\n", fileName_);
    // dlopen searches the library path for a bare name; a relative path would be taken
    // against the current directory, so both are anchored at the program's folder.  A library
    // others may change is not run.
    std::string path, why;
    if (!ResolveLibraryPath(ProgramFolder(), fileName_, path, &why)) {
      std::error_code ec;
      const std::string full = fileName_[0] == '/' ? fileName_ : ExpandRelativePath(ProgramFolder(), fileName_);
      const bool exists = std::filesystem::exists(full, ec);
      SinkText("Error loading Grab module " + fileName_ + (exists ? ": " + why : std::string()) + "\n");
      return false;
    }
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) {
      auto need = [this](auto p) {
        if (!p) missingRequired_ = true;
        return p;
      };
      initialize_ = Lookup<TGrabInitialize>(handle_, "initialize");
      finalize_ = Lookup<TGrabFinalize>(handle_, "finalize");
      setDebugMsgProc_ = Lookup<TGrabSetDebugMsgProc>(handle_, "setDebugMsgProc");
      setSystemPath_ = Lookup<TGrabSetSystemPath>(handle_, "setSystemPath");
      configure_ = Lookup<TGrabConfigure>(handle_, "configure");
      configureCamera_ = Lookup<TGrabConfigureCamera>(handle_, "configureCamera");
      getMaxNoOfGrabbers_ = Lookup<TGrabGetMaxNoOfGrabbers>(handle_, "getCVLMaxNoOfGrabbers");
      getMaxNoOfPorts_ = Lookup<TGrabGetMaxNoOfPorts>(handle_, "getCVLMaxNoOfPorts");
      getNoOfSupportedCameras_ = need(Lookup<TGrabGetNoOfSupportedCameras>(handle_, "getCVLNoOfSupportedCameras"));
      getCameraConfigNames_ = need(Lookup<TGrabGetCameraConfigNames>(handle_, "getCVLCameraConfigNames"));
      openPort_ = need(Lookup<TGrabOpenPort>(handle_, "openCVLPort"));
      closePort_ = need(Lookup<TGrabClosePort>(handle_, "closeCVLPort"));
      doGrab_ = need(Lookup<TGrabDoGrab>(handle_, "doCVLGrab"));
      getGrabRow_ = need(Lookup<TGrabGetGrabRow>(handle_, "getCVLGrabRow"));
      setExposure_ = Lookup<TGrabSetDouble>(handle_, "setCVLExposure");
      setContrast_ = Lookup<TGrabSetDouble>(handle_, "setCVLContrast");
      setBrightness_ = Lookup<TGrabSetDouble>(handle_, "setCVLBrightness");
      setExposedCallback_ = Lookup<TGrabSetNotify>(handle_, "setExposedCallback");
      setCompleteCallback_ = Lookup<TGrabSetNotify>(handle_, "setCompleteCallback");
      setHWTrigger_ = Lookup<TGrabSetHWTrigger>(handle_, "setHWTrigger");
      getPropertyRange_ = Lookup<TGrabGetPropertyRange>(handle_, "getPropertyRange");
      getProperty_ = Lookup<TGrabGetProperty>(handle_, "getProperty");
      setProperty_ = Lookup<TGrabSetProperty>(handle_, "setProperty");
      setCmdCallback_ = Lookup<TGrabSetCmd>(handle_, "setCmdCallback");
      execCmd_ = Lookup<TGrabExecCmd>(handle_, "execCmd");

      if (initialize_) {
        initialize_(GrabSystemPath().c_str(), &DebugForwarder);
      } else {
        if (setDebugMsgProc_) setDebugMsgProc_(&DebugForwarder);
        if (setSystemPath_) setSystemPath_(GrabSystemPath().c_str());
      }
    }
    if (!handle_ || missingRequired_) SinkText("Error loading Grab module " + fileName_ + "\n");
  } catch (const std::exception& e) {
    char buf[1400];
    std::snprintf(buf, sizeof buf, "GrabDll error in %s - %s\n", fileName_.c_str(), e.what());
    SinkText(buf);
  } catch (...) {
    char buf[1400];
    std::snprintf(buf, sizeof buf, "GrabDll error in %s - %s\n", fileName_.c_str(), "unknown exception");
    SinkText(buf);
  }
  return handle_ != nullptr && !missingRequired_;
}

void TDLLInterface::Unload() {
  attempted_.store(false);
  if (handle_) {
    ForwardDebug("Unloading %s\n", fileName_);
    try {
      if (finalize_) finalize_();
    } catch (...) {
    }
    dlclose(handle_);
  }
  Clear();
}

bool TDLLInterface::Configure(void* window, int grabber, int port) {
  EnsureLoaded();
  return configure_ && configure_(window, grabber, port) == 0;
}

bool TDLLInterface::ConfigureCamera(void* window, const std::string& name) {
  EnsureLoaded();
  return configureCamera_ && configureCamera_(window, name.c_str()) == 0;
}

bool TDLLInterface::SetHWTrigger(int grabber, int port, bool on) {
  EnsureLoaded();
  return setHWTrigger_ && setHWTrigger_(grabber, port, on ? 1 : 0) == 1;
}

int TDLLInterface::MaxGrabbers() {
  EnsureLoaded();
  return getMaxNoOfGrabbers_ ? getMaxNoOfGrabbers_() : 1;
}

int TDLLInterface::MaxPorts(int grabber) {
  EnsureLoaded();
  return getMaxNoOfPorts_ ? getMaxNoOfPorts_(grabber) : 1;
}

int TDLLInterface::SupportedCameraCount() {
  EnsureLoaded();
  return getNoOfSupportedCameras_ ? getNoOfSupportedCameras_() : 0;
}

const char* const* TDLLInterface::CameraConfigNames() {
  EnsureLoaded();
  return getCameraConfigNames_ ? getCameraConfigNames_() : nullptr;
}

std::vector<std::string> TDLLInterface::CameraNames() {
  std::vector<std::string> names;
  int n = SupportedCameraCount();
  const char* const* list = n > 0 ? CameraConfigNames() : nullptr;
  if (!list) return names;
  for (int i = 0; i < n; ++i) names.emplace_back(list[i] ? list[i] : "");
  return names;
}

int TDLLInterface::OpenPort(int grabber, int port, const std::string& name, int32_t size[2]) {
  EnsureLoaded();
  if (!openPort_) return 0;
  try {
    int r = openPort_(grabber, port, name.c_str(), size);
    const TDispatchers& d = slot_ >= 0 ? kDispatchers[slot_] : kSharedDispatchers;
    if (setExposedCallback_) setExposedCallback_(grabber, port, d.exposed);
    if (setCompleteCallback_) setCompleteCallback_(grabber, port, d.complete);
    if (setCmdCallback_) setCmdCallback_(grabber, port, d.command);
    return r;
  } catch (...) {
    return 0;
  }
}

void TDLLInterface::ClosePort(int grabber, int port) {
  if (!closePort_) return;
  try {
    closePort_(grabber, port);
  } catch (...) {
  }
}

int TDLLInterface::Grab(int grabber, int port) {
  EnsureLoaded();
  if (!doGrab_) return 0;
  try {
    return doGrab_(grabber, port);
  } catch (...) {
    return 0;
  }
}

int TDLLInterface::GetGrabRow(int grabber, int port, void* buffer, int row, int first, int last) {
  if (!getGrabRow_) return 0;
  try {
    return getGrabRow_(grabber, port, buffer, row, first, last);
  } catch (...) {
    return 0;
  }
}

int TDLLInterface::SetExposure(int grabber, int port, double value) {
  EnsureLoaded();
  return setExposure_ ? setExposure_(grabber, port, value) : 1;
}

int TDLLInterface::SetContrast(int grabber, int port, double value) {
  EnsureLoaded();
  if (!setContrast_) return 1;
  try {
    return setContrast_(grabber, port, value);
  } catch (...) {
    return 0;
  }
}

int TDLLInterface::SetBrightness(int grabber, int port, double value) {
  EnsureLoaded();
  if (!setBrightness_) return 1;
  try {
    return setBrightness_(grabber, port, value);
  } catch (...) {
    return 0;
  }
}

int TDLLInterface::GetPropertyRange(int grabber, int port, const std::string& name, int32_t& low, int32_t& high) {
  EnsureLoaded();
  if (!getPropertyRange_) return 1;
  try {
    return getPropertyRange_(grabber, port, name.c_str(), &low, &high);
  } catch (...) {
    return 0;
  }
}

int TDLLInterface::GetProperty(int grabber, int port, const std::string& name, int32_t& value) {
  EnsureLoaded();
  if (!getProperty_) return 1;
  try {
    return getProperty_(grabber, port, name.c_str(), &value);
  } catch (...) {
    return 0;
  }
}

int TDLLInterface::SetProperty(int grabber, int port, const std::string& name, int32_t value) {
  EnsureLoaded();
  if (!setProperty_) return 1;
  try {
    return setProperty_(grabber, port, name.c_str(), value);
  } catch (...) {
    return 0;
  }
}

bool TDLLInterface::ExecCmd(int grabber, int port, const std::string& command, const std::string& parameters,
                            std::string& reply) {
  EnsureLoaded();
  if (!execCmd_) return false;
  try {
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);
    if (execCmd_(grabber, port, command.c_str(), parameters.c_str(), buffer, sizeof buffer) == 0) return false;
    reply.assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
  } catch (...) {
    return false;
  }
}

// ---- registry ----------------------------------------------------------------------------

TDLLInterface* GetGrabDriver(const std::string& fileName) {
  TDLLInterfaceList& r = Registry();
  for (const auto& d : r)
    if (SameText(d->FileName(), fileName)) return d.get();
  r.push_back(std::make_unique<TDLLInterface>(fileName, false));
  return r.back().get();
}

TDLLInterfaceList& GetGrabDrivers() { return Registry(); }

int UnloadGrabDrivers() {
  TDLLInterfaceList& r = Registry();
  int n = static_cast<int>(r.size());
  while (!r.empty()) r.pop_back();
  return n;
}

int UnloadUnusedGrabDrivers() {
  TDLLInterfaceList& r = Registry();
  int n = 0;
  for (size_t i = r.size(); i-- > 0;)
    if (r[i]->Users() <= 0) {
      r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
      ++n;
    }
  return n;
}

// ---- subscriptions ------------------------------------------------------------------------

bool SubscribeExposed(TGrabSubscriber* owner, int grabber, int port, TGrabNotifyHandler handler, TDLLInterface* driver) {
  auto item = std::make_unique<TNotificationSubscriber>();
  item->owner = owner, item->grabber = grabber, item->port = port, item->driver = driver;
  item->handler = std::move(handler);
  return ExposedList().Add(std::move(item));
}

bool SubscribeComplete(TGrabSubscriber* owner, int grabber, int port, TGrabNotifyHandler handler, TDLLInterface* driver) {
  auto item = std::make_unique<TNotificationSubscriber>();
  item->owner = owner, item->grabber = grabber, item->port = port, item->driver = driver;
  item->handler = std::move(handler);
  return CompleteList().Add(std::move(item));
}

bool SubscribeCommand(TGrabSubscriber* owner, int grabber, int port, TGrabCmdHandler handler, TDLLInterface* driver) {
  auto item = std::make_unique<TCmdSubscriber>();
  item->owner = owner, item->grabber = grabber, item->port = port, item->driver = driver;
  item->handler = std::move(handler);
  return CommandList().Add(std::move(item));
}

bool UnsubscribeExposed(const TGrabSubscriber* owner) { return ExposedList().Remove(owner); }
bool UnsubscribeComplete(const TGrabSubscriber* owner) { return CompleteList().Remove(owner); }
bool UnsubscribeCommand(const TGrabSubscriber* owner) { return CommandList().Remove(owner); }

}  // namespace zyl
