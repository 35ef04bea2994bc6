// Multi arc finder: one circle or arc searched around each point of a list of centre polygons,
// counted as found or not, with per-centre text lists and the extreme radii.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

class TMultiArcFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TMultiArcFinder";
  static constexpr const char* ConfigFrameClass = "TMultiArcFinderConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  TXPolygonList& Polygons() { return *polygons_; }

  float Sector = 0;
  float SectorWid = 360;
  float InnerRange = 20;
  float OuterRange = 80;
  float CombStep = 10;
  float SampleStep = 1;
  float Threshold = 10;
  float FitTolerance = 1;
  bool ToleranceInPixels = true;
  int GoodPoints = 20;
  float Risk = 1;
  int MaxSearchCount = 100;
  int RiskMode = 0;
  int MatchMode = 0;
  int EdgeMode = 0;
  int SmoothBase = 2;
  int SmoothCount = 1;
  int Differentiation = 1;
  int Polarity = 0;
  bool RadiusActive = false;
  float RadiusMin = 20;
  float RadiusMax = 80;
  bool RemoveClose = false;
  float CloseDistance = 3;
  bool PixelClose = true;
  std::string GridString = "[(2;2)(0;0)(100;100)(-10;-10)]";

  // Set by the open frame: "SET" of "ROI" then places the editor's active polygon.
  std::function<bool(const std::string& value)> OnPasteToActive;

 private:
  bool Measure(void* image);
  void DrawTraceLines();
  // kept between runs: trace lines, a trace line's samples, profile and edges, edge points
  edge::TEdgeCandidates candidates_;
  std::vector<XYf> drawn_;  // trace lines waiting to be drawn, two ends each
  std::vector<Lin2f> localLines_, pixLines_;
  std::vector<XYf> units_;  // the trace lines' directions
  std::vector<float> samples_, profile_;
  std::vector<XYf> found_;
  // Polygon index (from 1) of a command's NUMBER; reports and answers false when invalid.
  bool CommandIndex(const TZylCmd& cmd, int& n, bool checkRange);
  std::unique_ptr<TXPolygonList> polygons_;
};

}  // namespace zyl
