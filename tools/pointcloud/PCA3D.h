// The centroid and principal axes of the points of a point cloud inside a 3D region; the
// tool's own 3D reference lies on the axes at the centroid.
#pragma once

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TPCA3D : public TPointCloud3DTool {
 public:
  static constexpr const char* ToolClassName = "TPCA3D";
  static constexpr const char* ConfigFrameClass = "TPCA3DConfig";
  using TPointCloud3DTool::TPointCloud3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TRoi3DSettings Roi;

 protected:
  bool Core() override;
};

}  // namespace zyl
