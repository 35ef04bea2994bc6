// A 3D reference lying in the plane fitted through up to twelve 3D points of earlier tools:
// origin and X direction from two chosen points projected onto the plane, Z along its normal.
#pragma once

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynInt;

class TReferenceFromPoints3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TReferenceFromPoints3D";
  static constexpr const char* ConfigFrameClass = "TReferenceFromPoints3DConfig";
  static constexpr int kSlots = 12;
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;

  TVectorPointItem Points[kSlots];
  TDynBool* Active[kSlots] = {};
  TDynBool* ActiveMaxFitRMS = nullptr;
  TDynFloat* MaxFitRMS = nullptr;
  TDynBool* ActiveMaxDist = nullptr;
  TDynFloat* MaxDist = nullptr;
  // 0 the first two active points, 1 the first two accepted points, 2 "First" and "Second".
  TDynInt* OriginSelect = nullptr;
  TDynXYZf* First = nullptr;
  TDynXYZf* Second = nullptr;

 protected:
  bool Core() override;
};

}  // namespace zyl
