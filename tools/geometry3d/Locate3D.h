// Points located in 3D from the 2D points that earlier tools measured in the images of two to
// four cameras: every measured point becomes the view line of its camera, the lines of one
// physical point are intersected pairwise and the midpoints of their shortest connections
// averaged.  Which lines belong together is given by point number or found automatically.
// Every located point gets a deviation mixing its line distance and its reprojection error,
// is accepted or rejected by limits, and is published as numbered results and as one Python
// literal; optionally all points are one point and averaged.
#pragma once

#include <string>
#include <vector>

#include "tools/geometry3d/MultiCameraTool.h"

namespace zyl {

class TDynBool;
class TDynFloat;
class TDynInt;

namespace geo3d {

// Every choice of d of the positions 0 … n − 1, each in ascending order, the choices in
// lexicographic order.
std::vector<std::vector<int>> OrderedSubsets(int n, int d);

// The pairwise closest approaches of view lines: the mean of the midpoints and of the
// distances over the pairs that are not parallel.
struct TLineBundle {
  bool Dropped = false;  // a limit rejected it, or every pair was parallel
  XYZf Position{0, 0, 0};
  float MeanDistance = 0;
  int Pairs = 0;  // pairs that were not parallel
  float Sum = 0;  // of their distances
};
struct TBundleLimits {
  bool ActiveIgnoreValue = false;
  float IgnoreValue = 1;
  bool ActiveIgnoreRatio = false;
  float IgnoreRatio = 10;  // dB
  bool ActiveZRange = false;
  float MinZ = 0, MaxZ = 50;
  // Dropped as soon as the running sum of distances reaches this bound (none when negative).
  float Bound = -1;
};
TLineBundle IntersectLines(ArrState state, const std::vector<Lin3f>& lines, const TBundleLimits& limits);

}  // namespace geo3d

class TLocate3D : public TMultiCameraTool {
 public:
  static constexpr const char* ToolClassName = "TLocate3D";
  static constexpr const char* ConfigFrameClass = "TLocate3DConfig";
  static constexpr int kPoints = 8;
  using TMultiCameraTool::TMultiCameraTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetTool(const TCustomCheckerTool* tool) override;

  // The first point-centre array result of a tool (unresolved when it has none).
  static TVectorPointItem CentreArrayOf(TCustomCheckerTool* tool);

  TDynBool* ActiveMaxDeviationSame = nullptr;
  TDynFloat* MaxDeviationSame = nullptr;
  TDynBool* ActiveMinPointsSame = nullptr;
  TDynInt* MinPointsSame = nullptr;
  TDynBool* IncludeNumber = nullptr;
  TDynBool* IncludeCoordinates = nullptr;
  TDynBool* IncludeDeviation = nullptr;
  TDynBool* SamePoints = nullptr;
  TDynBool* AutoMatch = nullptr;
  TDynFloat* MaxDev3D = nullptr;
  TDynBool* ActiveZRange = nullptr;
  TDynFloat* MinZ = nullptr;
  TDynFloat* MaxZ = nullptr;
  TDynBool* Active[kPoints] = {};
  TDynBool* ActivePointsTool = nullptr;

  // The 2D point of camera c for point number n, and the point-list tool of camera c with its
  // point-centre array.
  TVectorPointItem PointRefs[kCameras][kPoints];
  TCustomCheckerTool* PointsTools[kCameras] = {};
  TVectorPointItem PointsArrays[kCameras];

 protected:
  bool Core() override;

 private:
  struct TCamPoint {
    XYf Pixel{0, 0};
    Lin3f Line{{0, 0, 0}, {0, 0, 0}};
    int Slot = -1;
    int Index = -1;
  };
  struct TMatched {
    std::vector<TCamPoint> Points;
    XYZf Position{0, 0, 0};
    float Deviation3D = 0, Deviation2D = 0, Deviation = 0;
    bool Accepted = false;
    int Number = 0;
    int CameraCount() const { return static_cast<int>(Points.size()); }
    std::string CameraListText() const;
    std::string IndexListText() const;
  };
  using TPointList = std::vector<TCamPoint>;

  geo3d::TBundleLimits Limits() const;
  void MatchByIndex(std::vector<TPointList>& lists, std::vector<TMatched>& out);
  void MatchAutomatically(std::vector<TPointList>& lists, std::vector<TMatched>& out);
  static std::string Suffix(int count, int n);
};

}  // namespace zyl
