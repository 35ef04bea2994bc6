// Registration of the 3D tools' frames in the frame factory.
#pragma once

namespace zyl {

// Enters every frame once (also run at library load); true when done.
bool RegisterGeometry3DToolFrames();

}  // namespace zyl
