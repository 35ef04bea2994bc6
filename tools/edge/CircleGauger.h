// Circle gauger: radial trace lines over a circle or sector around a nominal centre, one edge
// per trace line, an optional refined centre (centre of gravity or robust circle fit), then
// radius and diameter statistics, ovality and an acceptance verdict.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/VectorAlgebra.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

class TCircleGauger : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TCircleGauger";
  static constexpr const char* ConfigFrameClass = "TCircleGaugerConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The trace-line layout: full-circle count F (a multiple of 4), the number s of trace lines,
  // the quarter q = F / 4, the first angle and the step (radians).
  struct TLayout {
    int Full = 0;
    int Count = 0;
    int Quarter = 0;
    double First = 0;
    double Step = 0;
    bool FullCircle = false;
  };
  TLayout Layout() const;

  TDynXYf* Center = nullptr;
  TDynFloat* Radius = nullptr;
  TDynInt* TraceLineCount = nullptr;
  TDynFloat* SectorStart = nullptr;
  TDynFloat* SectorStop = nullptr;
  TDynFloat* TraceStart = nullptr;
  TDynFloat* TraceStop = nullptr;
  TDynFloat* TraceStep = nullptr;
  TDynInt* TraceWidth = nullptr;
  TDynInt* SmoothBase = nullptr;
  TDynInt* SmoothCount = nullptr;
  TDynInt* Differentiation = nullptr;
  TDynInt* EdgeMode = nullptr;
  TDynInt* EdgeSelect = nullptr;
  TDynInt* Polarity = nullptr;
  TDynFloat* Threshold = nullptr;
  TDynBool* ActiveRefine = nullptr;
  TDynBool* ActiveRefineMin = nullptr;
  TDynInt* RefineMin = nullptr;
  TDynInt* RefineType = nullptr;
  TDynInt* GoodPoints = nullptr;
  TDynInt* MaxTries = nullptr;
  TDynFloat* FitTolerance = nullptr;
  TDynBool* ActiveRadiusFit = nullptr;
  TDynFloat* RadiusFit = nullptr;
  TDynBool* ActiveRadiusMinC = nullptr;
  TDynInt* RadiusMinC = nullptr;
  TDynBool* ActiveDiameterMinC = nullptr;
  TDynInt* DiameterMinC = nullptr;
  TDynString* Selection = nullptr;
  TDynInt* SampleMode = nullptr;

  edge::IProfileChart* ProfileChart = nullptr;
  std::function<void()> OnPasteRoi;

 private:
  bool GaugeCircle(void* image);
  // The settings of the trace lines' edge search, taken before each pass (nothing a pass does
  // changes them).
  struct TTraceSettings {
    float Step = 1, Width = 0, Threshold = 0;
    int Base = 2, Count = 1, Diff = 1, MinLength = 0, Polarity = 0, Mode = 0, Select = 1;
  };
  TTraceSettings trace_;
  void TakeTraceSettings();
  // The edge point of one pixel trace line of length `len` (LengthXYf of its direction; false
  // when none), with the settings of trace_; the profile of trace line `chartLine` goes to
  // the profile chart, or with deferChart_ into chartQueue_.
  bool TraceEdge(void* image, const Lin2f& pix, float len, XYf& point, int chartLine);
  // The queued profiles of the trace lines up to `last`, to the chart.
  void FlushChart(int last);
  std::vector<std::pair<int, std::string>> chartLines_;
  // kept between runs: trace lines, a trace line's samples, profile and edges, edge points
  struct TChartEntry {
    int Line;
    std::vector<float> Profile;
    std::string Title;
    double Scale;
    int Mode;
    double Threshold;
  };
  std::vector<TChartEntry> chartQueue_;
  bool deferChart_ = false;
  std::vector<Lin2f> localLines_, pixLines_, drawnLines_;
  std::vector<double> angles_;  // the trace lines' angles and directions
  std::vector<XYf> units_;
  std::vector<float> samples_, profile_;
  std::vector<float> lengths_;  // the mapped trace lines' lengths in pixels
  std::vector<XYf> found_, edgePix_, edgeLocal_;
  std::vector<int> edgeLine_;
};

}  // namespace zyl
