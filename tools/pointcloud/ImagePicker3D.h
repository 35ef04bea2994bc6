// A part of a point cloud copied into another image: the points inside a 3D region (kept in
// cloud coordinates, or moved and turned to the region's origin) or the points of a subset
// named by an object handle.
#pragma once

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TDynString;

class TImagePicker3D : public TPointCloud3DTool {
 public:
  static constexpr const char* ToolClassName = "TImagePicker3D";
  static constexpr const char* ConfigFrameClass = "TImagePicker3DConfig";
  using TPointCloud3DTool::TPointCloud3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TDynInt* ROIKind = nullptr;  // 0 by object handle, otherwise by the 3D region
  TDynInt* Subset = nullptr;
  TRoi3DSettings Roi;
  TDynString* Destination = nullptr;
  TDynBool* AlignToROI = nullptr;

 protected:
  bool Core() override;
};

}  // namespace zyl
