// The cylinder of the points of a point cloud inside a box or cylinder-sector region: its
// axis segment, radius and fit statistics; an accepted cylinder places the tool's 3D
// reference on its axis.
#pragma once

#include "tools/pointcloud/ShapeFit3D.h"

namespace zyl {

class TCylinderFit3D : public TShapeFit3D {
 public:
  static constexpr const char* ToolClassName = "TCylinderFit3D";
  static constexpr const char* ConfigFrameClass = "TCylinderFit3DConfig";
  using TShapeFit3D::TShapeFit3D;
  std::string ClassName() const override { return ToolClassName; }
  // Documents before "Version" 1 numbered the box and the sector the other way round.
  void ReadConfig(IXInifile& store, const std::string& section) override;

 protected:
  bool IsSphere() const override { return false; }
  void DeclareShapeResults() override;
  int MethodCode(int method) const override;
  int MethodCount() const override { return 6; }
  std::string ShapeItem() const override { return "Cylinder"; }
  TShape InitialGuess(float halfExtent) const override;
  void FitFrom(void* points, void* subset, const TShape& guess, TShape& out, float& meanSquare) override;
  void Ransac(void* points, void* subset, TShape& out) override;
  void Exhaustive(void* points, void* subset, TShape& out, float& meanSquare, void*& runs) override;
  float Residual(const TShape& s, XYZf q) const override;
  bool RepeatsIn(int runMode) const override { return runMode == 0 || runMode == 2; }
  bool GuessDrawnBefore(int runMode) const override { return runMode != 2; }
  void DrawShape(const std::string& item, const TShape& s, const TRoiPoses& poses) override;
  void Publish(const TShape& s, bool accepted, const TRoiPoses& poses) override;
};

}  // namespace zyl
