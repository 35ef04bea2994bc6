// Registers the configuration frames of the calibration tools and the camera calibration
// dialog as the cameras' calibrator editor (once per process).
#pragma once

namespace zyl {

bool RegisterCalibToolFrames();

}  // namespace zyl
