// The sphere of the points of a point cloud inside a box, cylinder-sector or sphere region:
// its centre, radius and fit statistics; an accepted sphere places the tool's 3D reference at
// its centre with the region's axes.
#pragma once

#include "tools/pointcloud/ShapeFit3D.h"

namespace zyl {

class TSphereFit3D : public TShapeFit3D {
 public:
  static constexpr const char* ToolClassName = "TSphereFit3D";
  static constexpr const char* ConfigFrameClass = "TSphereFit3DConfig";
  using TShapeFit3D::TShapeFit3D;
  std::string ClassName() const override { return ToolClassName; }

 protected:
  bool IsSphere() const override { return true; }
  void DeclareShapeResults() override;
  int MethodCode(int method) const override { return method == 0 ? 30 : 31; }
  int MethodCount() const override { return 2; }
  std::string ShapeItem() const override { return "Sphere"; }
  TShape InitialGuess(float halfExtent) const override;
  void FitFrom(void* points, void* subset, const TShape& guess, TShape& out, float& meanSquare) override;
  void Ransac(void* points, void* subset, TShape& out) override;
  void Exhaustive(void* points, void* subset, TShape& out, float& meanSquare, void*& runs) override;
  float Residual(const TShape& s, XYZf q) const override;
  bool RepeatsIn(int) const override { return true; }
  bool GuessDrawnBefore(int runMode) const override { return runMode == 0; }
  void DrawShape(const std::string& item, const TShape& s, const TRoiPoses& poses) override;
  void Publish(const TShape& s, bool accepted, const TRoiPoses& poses) override;
};

}  // namespace zyl
