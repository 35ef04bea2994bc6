// Line finder: several straight lines in one region, found along a comb of trace lines
// (parallel lines across a rotated rectangle, concentric arcs or rays from a centre) by the
// array library's multi-line search; filtered, limited, sorted and published as up to 15
// indexed results, with a reference system at the best line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

class TLineFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TLineFinder";
  static constexpr const char* ConfigFrameClass = "TLineFinderConfig";
  static constexpr int MaxPublished = 15;

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  static bool ClassSupportsTemplates() { return true; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;

  // The linked result's number when "ThresholdParam" resolves, else "Threshold".
  double EffectiveThreshold() const;

  // ---- settings ----
  int CombMode = 0;
  float Radius = 50;
  XYf Center{100, 100};
  float Angle = 0;
  float Length = 30;
  float Width = 20;
  int TraceLineCount = 21;
  int TraceLinWid = 0;
  float SampleStep = 1;
  edge::TLinkedFloat Threshold{10, {}};
  bool ToleranceInPixels = true;
  float FitTolerance = 1;
  bool MinDistActive = false;
  float MinDist = 1;
  bool MinDistInPixels = true;
  int GoodCount = 15;
  float Risk = 100;
  int EdgeMode = 0;
  int SmoothBase = 2;
  int SmoothCount = 1;
  int Differentiation = 1;
  int Polarity = 3;
  bool EgdePosActive = false;
  bool EdgeGradActive = false;
  int EgdePos = 1;
  int EdgeGrad = 1;
  bool AngleActive = false;
  float AngleMin = -5, AngleMax = 5;
  bool AngleActive2 = false;
  float AngleMin2 = -5, AngleMax2 = 5;
  bool LinLenActive = false;
  float LinLenMin = 15, LinLenMax = 20;
  bool GradientActive = false;
  float GradientMin = 50, GradientMax = 100;
  bool GradientAbs = false;
  bool MaxGapActive = false;
  int MaxGap = 1;
  bool MaxCountActive = false;
  int MaxCount = 15;
  int SortBy = 0;
  bool InvSort = false;
  int SampleMode = 0;
  std::string Selection = "1";
  float MaxTime = 10;
  bool RotateRefsys = true;
  bool FailIfNone = false;

  // The open frame's profile chart (not owned; the frame clears it when it closes).
  edge::IProfileChart* ProfileChart = nullptr;
  // Set by the open frame: "SET" of "ROI" then presses its "Paste ROI" button.
  std::function<void()> OnPasteRoi;

  // Edge points of one gradient sign, per trace line in comb order (local units).
  struct TEdgeSet {
    std::vector<std::vector<XYf>> Points;
    std::vector<std::vector<float>> Gradients;
    // n empty lists; those of an earlier run keep their room
    void Resize(size_t n) {
      Points.resize(n);
      Gradients.resize(n);
      for (auto& p : Points) p.clear();
      for (auto& g : Gradients) g.clear();
    }
  };
  // What a comb hands to the fit stage.
  struct TCombEdges {
    TEdgeSet Negative, Positive;
    XYf BaseDirection{1, 0};
    double Scale = 1;  // local units per pixel
  };

 private:
  edge::TEdgeOutcome ExecuteRectangularComb(void* image);
  edge::TEdgeOutcome ExecuteCircularComb(void* image);
  edge::TEdgeOutcome ExecuteRadialComb(void* image);
  edge::TEdgeOutcome FitStage(TCombEdges& edges);
  // Files a selected edge into the sets and the pixel point list.
  void AddEdge(TCombEdges& edges, size_t traceLine, XYf local, XYf pixel, float gradient,
               std::vector<XYf>& pixelPoints);
  // The trace lines the chart shows for a comb of n lines: (index, title); `sorted` (the rectangular
  // comb) sorts the selection and lists first, middle and last even where they coincide.
  std::vector<std::pair<int, std::string>> ChartLines(int n, bool sorted) const;
  void DrawEdgePoints(const std::vector<XYf>& pixelPoints);
  // The comb's edges of the last run, kept so that the next run reuses their room.
  TCombEdges combEdges_;
};

}  // namespace zyl
