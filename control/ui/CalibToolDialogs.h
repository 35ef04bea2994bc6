// Gives the camera calibration dialog the program's tool configuration dialog for its
// "Configure" buttons.
#pragma once

namespace zyl {

// Installs it once; later calls do nothing.
void InstallCalibToolDialogs();

}  // namespace zyl
