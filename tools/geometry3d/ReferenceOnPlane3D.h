// A 3D reference lying in a plane, Z along its normal, with origin and X direction from a
// reference tool, a 3D line or two 3D points projected onto the plane.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynInt;

class TReferenceOnPlane3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TReferenceOnPlane3D";
  static constexpr const char* ConfigFrameClass = "TReferenceOnPlane3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  // The visual keys, "RefTool", the dynamic parameters and the links (read with the dynamic
  // parameters before "RefTool").
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  TDynInt* ItemType = nullptr;       // 0 tool reference, 1 line, 2 points
  TDynInt* RefToolOrigin = nullptr;  // 0 its origin, 1 its X axis, 2 its Y axis, 3 its Z axis
  TDynInt* RefToolDir = nullptr;     // 0 X, 1 Y, 2 Z axis
  TDynInt* LineOrigin = nullptr;     // 0 line start, 1 line end, 2 where the line meets the plane
  TDynInt* PointsOrigin = nullptr;   // 0 point 1, 1 point 2
  TCustomCheckerTool* RefTool = nullptr;
  TVectorPointItem Plane, Line, Point1, Point2;

 protected:
  bool Core() override;
};

}  // namespace zyl
