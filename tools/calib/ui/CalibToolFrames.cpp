/*
 * Links each calibration tool's frame class name to the widget that edits it, and installs
 * EditCameraCalibrator as the edit hook of TCameraCalibrator.
 */
#include "foundation/XBitmap.h"
#include "tools/calib/ui/CalibToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/calib/CameraCalibrator.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ui/CameraCalibratorDlg.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"
#include "tools/calib/ui/CalibratorConfig.h"
#include "tools/calib/ui/ExternalReferenceConfig.h"
#include "tools/calib/ui/ImageResamplerConfig.h"

namespace zyl {

bool RegisterCalibToolFrames() {
  RegisterConfigFrameOf<TCalibratorConfig>(TCalibrator::ConfigFrameClass);
  RegisterConfigFrameOf<TExternalReferenceConfig>(TExternalReference::ConfigFrameClass);
  RegisterConfigFrameOf<TImageResamplerConfig>(TImageResampler::ConfigFrameClass);
  TCameraCalibrator::EditHook = EditCameraCalibrator;
  return true;
}

namespace {
// Initialising this constant runs the registration during static initialisation, before any frame
// is asked for by name; that is what the bool result is for.
const bool registered = RegisterCalibToolFrames();
}

}  // namespace zyl
