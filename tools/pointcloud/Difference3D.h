// The distance of every point of an ordered point cloud (or of a subset named by an object
// handle) to a triangle model from an STL file, placed by a pose, written as an 8-bit image.
#pragma once

#include <array>

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TDynString;

class TDifference3D : public TPointCloud3DTool {
 public:
  static constexpr const char* ToolClassName = "TDifference3D";
  static constexpr const char* ConfigFrameClass = "TDifference3DConfig";
  using TPointCloud3DTool::TPointCloud3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TDynInt* Subset = nullptr;  // object handle, 0 for the whole cloud
  TDynString* STLFile = nullptr;
  TDynXYZf* Center = nullptr;
  TDynXYZf* Angle = nullptr;  // degrees
  TDynFloat* MaxDiff = nullptr;
  TDynString* Destination = nullptr;
  TDynString* ViewConfigXML = nullptr;

  // The model's pose: a model point m lies at m·R(Angle) + Center in the cloud.
  M43f ModelPose() const;

 protected:
  bool Core() override;
};

namespace pc3d {
// The triangles of an STL file as drawn: every line holding "vertex" is a vertex whose last
// three blank-separated fields are x, y, z ("." or ","); a model only when the number of such
// lines is above 0 and divisible by 3; false (no triangles) otherwise.
bool ReadStlVertexLines(const std::string& path, std::vector<std::array<XYZf, 3>>& triangles);
// The grey value of a distance: 0 without one (negative or not a number), Round(w·255/max)
// up to max, 255 beyond.
uint8_t DistanceGrey(float w, float maxDiff);
}  // namespace pc3d

}  // namespace zyl
