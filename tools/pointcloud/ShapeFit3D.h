// The fit tools of point clouds, written once: the points of a 3D region are fitted by the 3D
// geometry library in one of four run modes (least squares from a guess, RANSAC, RANSAC then
// least squares, exhaustive), optionally over several passes that keep only the points near
// the last surface, with stop conditions between passes and acceptance limits after them.
// The cylinder and sphere fits add their shape: its guess, its calls, its distance, its
// drawing and its results.
#pragma once

#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TShapeFit3D : public TPointCloud3DTool {
 public:
  using TPointCloud3DTool::TPointCloud3DTool;
  void DefineItems() override;
  // "Version" reads as 0 when missing; the cylinder fit converts older region types.
  void ReadConfig(IXInifile& store, const std::string& section) override;

  TDynInt* Version = nullptr;
  TRoi3DSettings Roi;
  TDynInt* Method = nullptr;
  TDynFloat* NominalRadius = nullptr;  // "CylinderRadius" / "SphereRadius"
  TDynFloat* RadiusTolerance = nullptr;
  TDynBool* Multipass = nullptr;
  TDynInt* MaxIter = nullptr;
  TDynFloat* MaxDist = nullptr;
  TDynBool* ActiveMinRMSDelta = nullptr;
  TDynFloat* MinRMSDelta = nullptr;
  TDynBool* ActiveMaxRMS = nullptr;
  TDynFloat* MaxRMS = nullptr;
  TDynBool* ActiveMinPoints = nullptr;  // stop pair
  TDynInt* MinPoints = nullptr;
  TDynBool* ActiveMinPercent = nullptr;
  TDynFloat* MinPercent = nullptr;
  TDynBool* ActiveRMSDeteriorate = nullptr;
  TDynBool* ActiveMaxFitRMS = nullptr;
  TDynFloat* MaxFitRMS = nullptr;
  TDynBool* AcceptActiveMinPoints = nullptr;  // accept pair: the same keys, written after
  TDynInt* AcceptMinPoints = nullptr;
  TDynBool* ActiveMinFitPercent = nullptr;
  TDynFloat* MinFitPercent = nullptr;
  TDynBool* ActiveMinRadius = nullptr;
  TDynFloat* MinRadius = nullptr;
  TDynBool* ActiveMaxRadius = nullptr;
  TDynFloat* MaxRadius = nullptr;
  TDynBool* ShowInvalid = nullptr;
  TDynInt* RunMode = nullptr;  // 0 fit only, 1 RANSAC only, 2 RANSAC then fit, 3 exhaustive
  TDynInt* RANSACCount = nullptr;
  TDynFloat* RANSACMinDist = nullptr;
  TDynFloat* RANSACMaxDist = nullptr;
  TDynFloat* RANSACEpsilon = nullptr;
  TDynInt* Decimations = nullptr;

  // Largest counts a run takes (more would only hang the run).
  static constexpr int kMaxPasses = 1000;
  static constexpr int kMaxRansacSamples = 100000;
  static constexpr int kMaxIterations = 10000;

  // ---- the shape ----
  struct TShape {
    XYZf p{0, 0, 0}, d{1, 0, 0};  // cylinder: axis point and unit direction; sphere: centre p
    float r = 0, t0 = 0, t1 = 0;
  };

 protected:
  bool Core() override;
  virtual bool IsSphere() const = 0;
  // The shape's two results ("CenterLine" and "CylinderRadius", or "SphereCenter" and
  // "SphereRadius"), declared before the fit statistics.
  virtual void DeclareShapeResults() = 0;
  // The library's minimiser code of "Method".
  virtual int MethodCode(int method) const = 0;
  virtual int MethodCount() const = 0;
  virtual std::string ShapeItem() const = 0;  // "Cylinder" / "Sphere"
  virtual TShape InitialGuess(float halfExtent) const = 0;
  // The library calls, on the ROI points (a one-row matrix) and the subset (null for all).
  virtual void FitFrom(void* points, void* subset, const TShape& guess, TShape& out, float& meanSquare) = 0;
  virtual void Ransac(void* points, void* subset, TShape& out) = 0;
  virtual void Exhaustive(void* points, void* subset, TShape& out, float& meanSquare, void*& runs) = 0;
  // Distance of a point from the surface.
  virtual float Residual(const TShape& s, XYZf q) const = 0;
  // Whether further passes run in this run mode.
  virtual bool RepeatsIn(int runMode) const = 0;
  virtual void DrawShape(const std::string& item, const TShape& s, const TRoiPoses& poses) = 0;
  // The shape's results and, when accepted, the tool's own 3D reference.
  virtual void Publish(const TShape& s, bool accepted, const TRoiPoses& poses) = 0;
  // Whether the guess is drawn before the passes in this run mode.
  virtual bool GuessDrawnBefore(int runMode) const = 0;
};

}  // namespace zyl
