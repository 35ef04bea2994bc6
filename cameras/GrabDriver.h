// Grab-driver binding: one TDLLInterface per driver library (loaded with dlopen, every
// export wrapped), the process-wide registry of bindings, and the three subscriber lists
// through which the drivers' callbacks reach the cameras.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/grab/GrabDriverApi.h"

namespace zyl {

using TGrabMessageSink = void (*)(const char* text);

// Message settings (set by the control at start-up; used from the main thread).
void SetGrabMessageSink(TGrabMessageSink sink);
void SetGrabDebug(bool enabled);
TGrabMessageSink GrabMessageSink();
// Reports an exception caught on a driver's or timer's thread: to the message sink, else to
// the debug output.  Safe from any thread; never throws.
void ReportDriverThreadError(const char* where, const char* what) noexcept;
bool GrabDebugEnabled();
// The system path handed to the drivers and the default driver file of a first camera;
// both stay empty unless set.
const std::string& GrabSystemPath();
const std::string& DefaultGrabDriverName();

class TDLLInterface {
 public:
  // Keeps the name and, with `loadNow`, loads the library; otherwise it is loaded by the first
  // call that needs it (opening a port, asking for the cameras, a dialog), so that naming a
  // driver, as a camera file does, runs none of its code.  A relative name is taken against the
  // program's folder, never the current directory; a library that others may write, or whose
  // folders they may, is refused.
  explicit TDLLInterface(const std::string& fileName, bool loadNow = true);
  ~TDLLInterface();
  TDLLInterface(const TDLLInterface&) = delete;
  TDLLInterface& operator=(const TDLLInterface&) = delete;

  const std::string& FileName() const { return fileName_; }
  // Loaded now (never loads).
  bool Loaded() const { return handle_ != nullptr; }
  // True when the library is loaded and has every required export.
  bool Load();
  void Unload();
  // Loaded with every required export (what Load answered); loads on first use.
  bool IsDriver() {
    EnsureLoaded();
    return handle_ != nullptr && !missingRequired_;
  }
  // Cameras that hold this binding; UnloadUnusedGrabDrivers keeps it while any does.
  void AddUser() { ++users_; }
  void ReleaseUser() { --users_; }
  int Users() const { return users_; }

  bool HasConfigure() { return EnsureLoaded(), configure_ != nullptr; }
  bool Configure(void* window, int grabber, int port);
  bool HasConfigureCamera() { return EnsureLoaded(), configureCamera_ != nullptr; }
  bool ConfigureCamera(void* window, const std::string& name);
  bool HasCompleteCallback() { return EnsureLoaded(), setCompleteCallback_ != nullptr; }
  bool HasHWTrigger() { return EnsureLoaded(), setHWTrigger_ != nullptr; }
  bool SetHWTrigger(int grabber, int port, bool on);
  int MaxGrabbers();
  int MaxPorts(int grabber);
  int SupportedCameraCount();
  // Null when the export is missing.
  const char* const* CameraConfigNames();
  // The supported names as texts (empty when none).
  std::vector<std::string> CameraNames();
  // size[0] = width, size[1] = height.
  int OpenPort(int grabber, int port, const std::string& name, int32_t size[2]);
  void ClosePort(int grabber, int port);
  int Grab(int grabber, int port);
  int GetGrabRow(int grabber, int port, void* buffer, int row, int first, int last);
  int SetExposure(int grabber, int port, double value);
  int SetContrast(int grabber, int port, double value);
  int SetBrightness(int grabber, int port, double value);
  int GetPropertyRange(int grabber, int port, const std::string& name, int32_t& low, int32_t& high);
  int GetProperty(int grabber, int port, const std::string& name, int32_t& value);
  int SetProperty(int grabber, int port, const std::string& name, int32_t value);
  // The reply is changed only when the driver answers non-zero.
  bool ExecCmd(int grabber, int port, const std::string& command, const std::string& parameters,
               std::string& reply);

 private:
  int users_ = 0;
  void Clear();
  // Loads once, at the first call that needs the library (an explicit Load loads again).
  void EnsureLoaded();
  std::atomic<bool> attempted_{false};
  std::mutex loadLock_;
  void ForwardDebug(const char* fmt, const std::string& arg);

  int slot_ = -1;  // the binding's dispatcher slot, -1 for the shared dispatchers

  std::string fileName_;
  void* handle_ = nullptr;
  bool missingRequired_ = false;
  TGrabInitialize initialize_ = nullptr;
  TGrabFinalize finalize_ = nullptr;
  TGrabSetDebugMsgProc setDebugMsgProc_ = nullptr;
  TGrabSetSystemPath setSystemPath_ = nullptr;
  TGrabConfigure configure_ = nullptr;
  TGrabConfigureCamera configureCamera_ = nullptr;
  TGrabGetMaxNoOfGrabbers getMaxNoOfGrabbers_ = nullptr;
  TGrabGetMaxNoOfPorts getMaxNoOfPorts_ = nullptr;
  TGrabGetNoOfSupportedCameras getNoOfSupportedCameras_ = nullptr;
  TGrabGetCameraConfigNames getCameraConfigNames_ = nullptr;
  TGrabOpenPort openPort_ = nullptr;
  TGrabClosePort closePort_ = nullptr;
  TGrabDoGrab doGrab_ = nullptr;
  TGrabGetGrabRow getGrabRow_ = nullptr;
  TGrabSetDouble setExposure_ = nullptr;
  TGrabSetDouble setContrast_ = nullptr;
  TGrabSetDouble setBrightness_ = nullptr;
  TGrabSetNotify setExposedCallback_ = nullptr;
  TGrabSetNotify setCompleteCallback_ = nullptr;
  TGrabSetHWTrigger setHWTrigger_ = nullptr;
  TGrabGetPropertyRange getPropertyRange_ = nullptr;
  TGrabGetProperty getProperty_ = nullptr;
  TGrabSetProperty setProperty_ = nullptr;
  TGrabSetCmd setCmdCallback_ = nullptr;
  TGrabExecCmd execCmd_ = nullptr;
};

using TDLLInterfaceList = std::vector<std::unique_ptr<TDLLInterface>>;

// The registry's binding for the file (names compared without regard to case), created on
// first use; its library is loaded when first needed.  Never null.
TDLLInterface* GetGrabDriver(const std::string& fileName);
TDLLInterfaceList& GetGrabDrivers();
// Frees every binding, last first; answers how many there were.
int UnloadGrabDrivers();
// Frees the bindings no camera holds; answers how many went.
int UnloadUnusedGrabDrivers();

// What subscribes to driver notifications (a camera); compared, never called.
class TGrabSubscriber {
 public:
  virtual ~TGrabSubscriber() = default;
};

// Driver notifications, by owner; an owner has at most one item per list.
// Handlers run on the driver's thread, under the list's lock.  With a driver given, only
// that driver's callbacks reach the handler (null: a callback of any driver for the port).
using TGrabNotifyHandler = std::function<void(TGrabSubscriber& owner)>;
using TGrabCmdHandler =
    std::function<void(TGrabSubscriber& owner, const std::string& command, const std::string& parameters)>;

bool SubscribeExposed(TGrabSubscriber* owner, int grabber, int port, TGrabNotifyHandler handler,
                      TDLLInterface* driver = nullptr);
bool SubscribeComplete(TGrabSubscriber* owner, int grabber, int port, TGrabNotifyHandler handler,
                       TDLLInterface* driver = nullptr);
bool SubscribeCommand(TGrabSubscriber* owner, int grabber, int port, TGrabCmdHandler handler,
                      TDLLInterface* driver = nullptr);
bool UnsubscribeExposed(const TGrabSubscriber* owner);
bool UnsubscribeComplete(const TGrabSubscriber* owner);
bool UnsubscribeCommand(const TGrabSubscriber* owner);

}  // namespace zyl
