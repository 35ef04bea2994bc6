// The connected surface pieces of an ordered point cloud inside a 3D region: pieces too small
// or too large are sorted out; for up to eight pieces their points, an oriented bounding box
// on their principal axes and the object handle of their points, kept until the next run.
#pragma once

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TConnectedComponents3D : public TPointCloud3DTool {
 public:
  static constexpr const char* ToolClassName = "TConnectedComponents3D";
  static constexpr const char* ConfigFrameClass = "TConnectedComponents3DConfig";
  static constexpr int kPieces = 8;
  using TPointCloud3DTool::TPointCloud3DTool;
  ~TConnectedComponents3D() override;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TRoi3DSettings Roi;
  TDynFloat* DiffThreshold = nullptr;
  TDynInt* MinSizeCC = nullptr;
  TDynInt* MaxSizeCC = nullptr;

  // The kept runs of piece n (1 … 8), null when none.
  const void* KeptSubset(int n) const;

 protected:
  bool Core() override;

 private:
  void FreeSubsets();
  void* kept_[kPieces] = {};
};

}  // namespace zyl
