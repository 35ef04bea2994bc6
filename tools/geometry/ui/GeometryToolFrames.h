// Registration of the geometry and reference tools' frames in the frame factory.
#pragma once

namespace zyl {

// Enters every frame once (also run at library load); true when done.
bool RegisterGeometryToolFrames();

}  // namespace zyl
