// The point-cloud creation tool: 2D positions (a regular grid, or the "AllCenters" of an
// earlier tool) seen by two to four calibrated cameras become 3D points, found by worker
// threads side by side (TCPCThread); outliers are filtered, counts and deviation statistics
// published, markers drawn, and the points optionally stored as a point-cloud image.
#pragma once

#include <functional>
#include <memory>

#include "tools/geometry3d/MultiCameraTool.h"
#include "tools/geometry3d/RoiBlobItems.h"
#include "tools/pointcloud/CPCThread.h"
#include "tools/pointcloud/PointCloudTool.h"

namespace zyl {

class TDynString;
struct TDynXYi;

// What the frame shows of the diagnostic point after a run.
struct TCPCDiagnostics {
  std::string X, Y;
  XYfArr MatchCurve;
  TGrayWindow ZWindows[5], FinalWindows[5];  // by slot
  std::vector<XYfArr> CamBlobPolygons[5];
  XYfArr HeightBlobPolygons[5];
};

class TCreatePointCloud3D : public TMultiCameraTool, public geo3d::TRoiBlobItems {
 public:
  static constexpr const char* ToolClassName = "TCreatePointCloud3D";
  static constexpr const char* ConfigFrameClass = "TCreatePointCloud3DConfig";
  using TMultiCameraTool::TMultiCameraTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  TDynInt* NThreads = nullptr;
  TDynInt* PointPositions = nullptr;
  TDynXYf* GridCenter = nullptr;
  TDynXYf* GridSize = nullptr;
  TDynXYi* GridCount = nullptr;
  TDynInt* ToolCam = nullptr;
  TDynInt* TemplateCam = nullptr;
  TDynFloat* NomZ = nullptr;
  TDynFloat* RangeZ = nullptr;
  TDynFloat* StepZ = nullptr;
  TDynBool* SkipUsed = nullptr;
  TDynBool* ActiveMinZCorr = nullptr;
  TDynFloat* MinZCorr = nullptr;
  TDynBool* StdFilter1 = nullptr;
  TDynFloat* MinStdRatio1 = nullptr;
  TDynBool* Decimate1 = nullptr;
  TDynInt* DecimatedSize1 = nullptr;
  TDynXYf* Size = nullptr;
  TDynXYf* SearchSize = nullptr;
  TDynBool* Create3DImage = nullptr;
  TDynString* Image3D = nullptr;  // "3DImage"
  TDynInt* Image3DType = nullptr;  // "3DImageType"
  TDynBool* CreateTuple = nullptr;
  TDynFloat* PixSize = nullptr;
  TDynFloat* MinMatch = nullptr;
  TDynBool* ActiveOutliers = nullptr;
  TDynFloat* OutlierDistance = nullptr;
  TDynInt* MinNeighbourCount = nullptr;
  TDynInt* PointIndex = nullptr;

  // The position tool (the cameras are the slots 1 … 4 of Cameras[0 … 3]).
  TCustomCheckerTool* PositionTool = nullptr;

  // The frame's hook: cleared (null) before a run, then the diagnostic point's data.
  std::function<void(const TCPCDiagnostics*)> OnDiagnostics;

  // The ranges of positions the workers take: W = min(W, N) workers, q = N div W each, the
  // last the remainder.  W below 1 takes twice the processor count.
  static std::vector<std::pair<int, int>> WorkerRanges(int positions, int threads);
  // The grid, row-major with x outer.
  static XYfArr GridPositions(XYf centre, XYf size, XYi count);
  // "(" + "(x,y,z,dev,n)," per point (%.5g) + ")".
  static std::string FoundPointsToTuple(const std::vector<TFoundPoint>& found, int digits = 5);
  // Points with fewer than max(k, 1) others closer than r move to the failed list.
  static void RemoveOutlierPoints(int k, std::vector<TFoundPoint>& found, std::vector<TFoundPoint>& failed, float r);

  // The most positions and workers a run takes.
  static constexpr int kMaxPositions = 10000000;
  static constexpr int kMaxWorkers = 256;
  static constexpr int kMaxZSteps = 1000000;

 protected:
  bool Core() override;

 private:
  bool CreateCloud();
  bool StoreCloud(const std::string& name, const std::vector<TFoundPoint>& found, bool five);
};

}  // namespace zyl
