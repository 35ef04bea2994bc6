// A camera: one port of one grabber of one grab driver.  Grabs are watched by a one-shot
// time-out timer and settled exactly once (completion, time-out or failure) into a ring
// of frames; pixels are read from the driver only when a frame is taken.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cameras/CustomCameraCalibrator.h"
#include "cameras/GrabDriver.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"

namespace zyl {

class TCamera;
class TCameraList;
class TDLLInterface;
class TGrabTimer;
class TStateCounter;
class TCustomSetupValue;

// Resolves a setting's tag to a number; false when the tag is not known.
using TGetTagValue = std::function<bool(TCustomSetupValue* setting, const std::string& tag, int32_t& value)>;

// The text of a camera without a name.
extern const char* const kUndefinedCameraName;  // "Undefined"

class TCustomSetupValue {
 public:
  TCustomSetupValue(TCamera* owner, std::string name, TGetTagValue resolver)
      : Owner(owner), Name(std::move(name)), Resolver(std::move(resolver)) {}
  virtual ~TCustomSetupValue() = default;
  TCamera* Owner;  // the camera of the setting (null for a ring's own)
  std::string Name;
  std::string Tag;  // empty = not linked
  TGetTagValue Resolver;
};

class TSetupInt : public TCustomSetupValue {
 public:
  TSetupInt(TCamera* owner, std::string name, int32_t value, TGetTagValue resolver = {})
      : TCustomSetupValue(owner, std::move(name), std::move(resolver)), Value(value) {}
  int32_t Value;
  // The tag's number when the tag is set and resolves, else Value.
  int32_t GetValue();
};

// A gray level kept as an integer.
class TSetupColor : public TSetupInt {
 public:
  using TSetupInt::TSetupInt;
  // The low byte of GetValue in the red, green and blue bytes.
  uint32_t GetColor() { return (static_cast<uint32_t>(GetValue()) & 0xFF) * 0x010101u; }
  // Keeps the colour's low byte (its red component).
  void SetColor(uint32_t color) { Value = static_cast<int32_t>(color & 0xFF); }
};

// Ring element states.
enum TFifoState : uint8_t { fsGrabbed = 0, fsReset = 1, fsTimedOut = 2, fsFailed = 3 };

class TFifoBitmap : public TXBitmap {
 public:
  using TXBitmap::TXBitmap;
  uint8_t State = fsReset;
};

// The pixel format for a driver bit depth (15/16 → 16 bits, 24, 32, otherwise 8-bit gray).
TPixelFormat PixelFormatForDepth(int depth);
// Fills the whole bitmap with a gray level (any pixel format of 8 bits and more).
void FillGray(TBitmap& bitmap, uint8_t gray);

class TBitmapFifo {
 public:
  TBitmapFifo(const std::string& name, TGetTagValue resolver = {});

  bool Static = true;
  TSetupColor Color;
  std::string Filename;

  int Count() const { return static_cast<int>(items_.size()); }
  TFifoBitmap& First() { return *items_.front(); }
  TFifoBitmap& Last() { return *items_.back(); }
  TFifoBitmap& Item(int i) { return *items_[static_cast<size_t>(i)]; }
  // Resizes to n (at least 1); new elements are named like the first; all take the
  // first element's size and format.
  void SetCount(int n);
  void SetFormat(int width, int height, TPixelFormat format);
  // The oldest element becomes the newest with the state.
  void Rotate(uint8_t state);
  // Every element gets state 1 and the reset image.
  void Reset();
  std::string GetName() const { return items_.front()->Name; }
  void SetName(const std::string& name);

 private:
  std::vector<std::unique_ptr<TFifoBitmap>> items_;
};

class TCamera : public TGrabSubscriber {
 public:
  using TCameraEvent = std::function<void(TCamera*)>;
  using TCameraErrorEvent = std::function<void(TCamera*, const std::string& text)>;
  using TCameraCmdEvent = std::function<void(TCamera*, const std::string& command, const std::string& parameters)>;

  // Takes the list's settings and handlers; the list may be null (a camera on its own).
  explicit TCamera(TCameraList* list);
  ~TCamera();
  TCamera(const TCamera&) = delete;
  TCamera& operator=(const TCamera&) = delete;

  TCameraList* List() const { return list_; }
  std::string GetName() const;
  void SetName(const std::string& name);

  // ---- port ----
  int Grabber = 0;
  int Port = 0;
  bool IsOpen() const;
  void SetOpen(bool open);
  // Closes and opens an open port; true at once for a closed one.
  bool Reopen();
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }
  int FailedOpens() const { return failedOpens_; }
  // Moves a closed camera's port state into another namespace (an open one stays).
  void SetStateNamespace(const std::string& nameSpace);
  // Lets OpenOnGrab try again (the settings dialog does this).
  void ResetFailedOpens() { failedOpens_ = 0; }

  // ---- options ----
  bool OpenOnReset = true;
  bool OpenOnGrab = true;
  bool ReopenOnError = true;
  TSetupInt OpenRetries;
  bool HWTrigger = false;

  bool Error = false;
  bool ErrorStatic = true;
  TSetupColor ErrorColor;
  std::string ErrorFilename;
  TSetupInt ErrorWidth;
  TSetupInt ErrorHeight;

  bool Timeout = false;
  bool TimeoutStatic = true;
  TSetupColor TimeoutColor;
  std::string TimeoutFilename;
  TSetupInt Delay;

  bool Fifo = false;
  TSetupInt FifoSize;
  // Runs fn with the frame ring under the camera's lock (settlements rotate the ring on
  // other threads); fn must not keep references to the ring's elements.
  void WithBitmapFifo(const std::function<void(TBitmapFifo&)>& fn);
  // The state of the newest ring element.
  uint8_t NewestState() const;

  // ---- grabbing ----
  // Starts one grab; false when it could not be started.
  bool Grab();
  // A copy of the newest (or the oldest) ring element; null for a point-cloud depth whose
  // element is not a 32-bit bitmap.  The caller owns it.  A frame just read into a ring of
  // one element whose reset, time-out and error images are all colours is handed over
  // without a copy: nothing reads the element's pixels again before they are read anew.
  std::unique_ptr<TXBitmap> GetBitmap(bool newest);
  // GetBitmap(false), passed through an active calibrator.
  std::unique_ptr<TXBitmap> GetCalibratedBitmap();
  // A frame the caller is done with: its bitmap and pixel buffer carry the next frame
  // handed over, so no buffer is allocated and cleared per grab.
  void RecycleBitmap(std::unique_ptr<TXBitmap> bitmap);
  void Flush();

  // ---- statistics ----
  struct TStatistics {
    int32_t Images = 0, Timeouts = 0, Errors = 0, LateImages = 0;
    int32_t OpenRequests = 0, FailedOpensTotal = 0;
    int32_t LastDelay = 0, MinDelay = 2147483647, MaxDelay = 0;
  };
  TStatistics Statistics() const;
  void ResetStatistics();
  std::string Description();

  // ---- driver ----
  void SetDriver(const std::string& fileName);
  TDLLInterface* Driver() const { return driver_; }
  std::string DriverFileName() const;

  double Exposure() const { return exposure_; }
  double Contrast() const { return contrast_; }
  double Brightness() const { return brightness_; }
  void SetExposure(double value);
  void SetContrast(double value);
  void SetBrightness(double value);
  bool SetHWTrigger(bool on);
  bool HasConfigureCamera() const;
  bool ConfigureCameraDialog(void* window);
  bool GetPropertyRange(const std::string& name, int32_t& low, int32_t& high);
  bool GetProperty(const std::string& name, int32_t& value);
  bool SetProperty(const std::string& name, int32_t value);
  bool ExecCmd(const std::string& command, const std::string& parameters, std::string& reply);
  // The driver's "PixelSize" of an open port, else 8.
  int PixelSize();

  // ---- calibration ----
  TCustomCameraCalibrator* Calibrator() const { return calibrator_.get(); }
  bool CalibrationActive() const { return calibrator_ && calibrator_->Active; }
  void SetCalibrationActive(bool on) {
    if (calibrator_) calibrator_->Active = on;
  }
  void GetPitch(TPitch& pitch);

  // ---- configuration ----
  void ReadConfig(IXInifile& ini, const std::string& section);
  void WriteConfig(IXInifile& ini, const std::string& section);

  // ---- events (copied from the list at creation) ----
  // OnGrabDone and OnExposed run on the settling thread; set them through the setters,
  // which may be used while grabs are settling.
  void SetOnGrabDone(TCameraEvent handler);
  void SetOnExposed(TCameraEvent handler);
  TCameraEvent GetOnGrabDone() const;
  TCameraEvent GetOnExposed() const;
  TCameraEvent OnOpenChanged;
  TCameraErrorEvent OnError;
  TCameraCmdEvent OnDriverCommand;

 private:
  using Clock = std::chrono::steady_clock;
  void ReportError(const std::string& step);
  void ArmTimer();
  void KillTimer();
  void Complete();
  void Expire(uint64_t ticket);
  void FailGrab();
  void ApplyParameters();
  static int32_t Millis(Clock::time_point from, Clock::time_point to);

  TCameraList* list_ = nullptr;
  TDLLInterface* driver_ = nullptr;
  std::unique_ptr<TStateCounter> state_;
  std::unique_ptr<TBitmapFifo> fifo_;
  std::unique_ptr<TCustomCameraCalibrator> calibrator_;
  std::unique_ptr<TXBitmap> spare_;  // a recycled frame, under the lock
  int width_ = 0, height_ = 0;
  int failedOpens_ = 0;
  double exposure_ = 0.01, contrast_ = 0.35, brightness_ = 1.0;

  // Guards the grab state, the statistics and the ring.  Recursive: reports made
  // under it read the name.  Never held while the driver grabs: its callbacks come under
  // the subscriber list's lock and then take this one.
  mutable std::recursive_mutex lock_;
  bool pending_ = false;   // a grab is started and not yet settled
  bool timedOut_ = false;  // the last grab was settled by its time-out
  uint64_t ticket_ = 0;    // the armed timer's ticket, 0 = none
  uint64_t grabs_ = 0;     // grabs started
  Clock::time_point start_, completion_;
  TStatistics stats_;

  mutable std::mutex eventLock_;
  TCameraEvent onGrabDone_, onExposed_;
  std::unique_ptr<TGrabTimer> timer_;
};

}  // namespace zyl
