// The cameras' seam for a calibrator: the abstract per-camera calibrator (TCustomCameraCalibrator,
// built in tools/calib) and the pixel pitch it reports.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"

class QWidget;  // the parent window of an editing dialog

namespace zyl {

class TCamera;

struct TPitch {
  double X = 1.0;
  double Y = 1.0;
  std::string Unit = "Pixels";
};

// The help handler a dialog calls with a help topic.
using THelpHandler = std::function<bool(const std::string& topic)>;

class TCustomCameraCalibrator {
 public:
  explicit TCustomCameraCalibrator(TCamera* camera) : camera_(camera) {}
  virtual ~TCustomCameraCalibrator() = default;
  TCustomCameraCalibrator(const TCustomCameraCalibrator&) = delete;
  TCustomCameraCalibrator& operator=(const TCustomCameraCalibrator&) = delete;

  TCamera* Camera() const { return camera_; }
  bool Active = false;

  // The base gives the default record (1, 1, "Pixels").
  virtual void GetPitch(TPitch& pitch) { pitch = TPitch{}; }
  // The whole configuration as XML text, and its replacement from such a text.
  virtual std::string GetConfigText() = 0;
  virtual void SetConfigText(const std::string& text) = 0;
  // The base reads and writes "Active".
  virtual void ReadConfig(IXInifile& ini, const std::string& section) {
    Active = ini.ReadBool(section, "Active", Active);
  }
  virtual void WriteConfig(IXInifile& ini, const std::string& section) {
    ini.WriteBool(section, "Active", Active);
  }
  // Modal calibration dialog started with a bitmap of the camera (may be null); true
  // when the calibration changed.
  virtual bool Edit(QWidget* owner, TXBitmap* image, const THelpHandler& help) = 0;
  // A new, calibrated copy of a grabbed bitmap.
  virtual std::unique_ptr<TXBitmap> Process(const TXBitmap& bitmap) = 0;

 private:
  TCamera* camera_;
};

// What the camera list instantiates for every new camera (the "calibrator class").
using TCameraCalibratorClass = std::function<std::unique_ptr<TCustomCameraCalibrator>(TCamera* camera)>;

}  // namespace zyl
