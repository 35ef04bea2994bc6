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
  CheckerClassList().RegisterConfigFrame(TCalibrator::ConfigFrameClass, [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
    return new TCalibratorConfig(parent);
  });
  CheckerClassList().RegisterConfigFrame(TExternalReference::ConfigFrameClass,
                                         [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
                                           return new TExternalReferenceConfig(parent);
                                         });
  CheckerClassList().RegisterConfigFrame(TImageResampler::ConfigFrameClass,
                                         [](TCustomCheckerTool&, QWidget* parent) -> QWidget* {
                                           return new TImageResamplerConfig(parent);
                                         });
  TCameraCalibrator::EditHook = EditCameraCalibrator;
  return true;
}

namespace {
const bool registered = RegisterCalibToolFrames();
}

}  // namespace zyl
