/*
 * Enters the frame classes of the point-cloud tools in the frame factory, each under its own class
 * name. Loading the library triggers this through a namespace-scope constant, and a later explicit
 * call returns the same result without entering anything twice.
 */
#include "tools/pointcloud/ui/PointCloudToolFrames.h"

#include "checker/CheckerClassList.h"
#include "tools/pointcloud/ui/AnalysisConfigs.h"
#include "tools/pointcloud/ui/HeightMapConfigs.h"
#include "tools/pointcloud/ui/ShapeFit3DConfig.h"
#include "tools/pointcloud/ui/TemplateMatch3DConfig.h"

namespace zyl {

bool RegisterPointCloudToolFrames() {
  // A local static is initialised on the first call, so the entries are made once even if another
  // file's initialiser calls first.
  static const bool done = [] {
    RegisterConfigFrameOf<TCylinderFit3DConfig>("TCylinderFit3DConfig");
    RegisterConfigFrameOf<TSphereFit3DConfig>("TSphereFit3DConfig");
    RegisterConfigFrameOf<TPCA3DConfig>("TPCA3DConfig");
    RegisterConfigFrameOf<TConnectedComponents3DConfig>("TConnectedComponents3DConfig");
    RegisterConfigFrameOf<TDifference3DConfig>("TDifference3DConfig");
    RegisterConfigFrameOf<TImagePicker3DConfig>("TImagePicker3DConfig");
    RegisterConfigFrameOf<TExtractMap3DConfig>("TExtractMap3DConfig");
    RegisterConfigFrameOf<TMapTo3DConfig>("TMapTo3DConfig");
    RegisterConfigFrameOf<TTemplateMatch3DConfig>("TTemplateMatch3DConfig");
    return true;
  }();
  return done;
}

namespace {
const bool registered = RegisterPointCloudToolFrames();
}

}  // namespace zyl
