// Registration of the point-cloud tools' frames in the frame factory.
#pragma once

namespace zyl {

// Enters every frame once (also run at library load); true when done.
bool RegisterPointCloudToolFrames();

}  // namespace zyl
