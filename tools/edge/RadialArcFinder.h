// Radial arc finder: a circle or circular arc found along radial trace lines around a centre,
// by the edge tool library's robust circle fit with radius and gradient limits, optionally in
// a second pass centred on the first pass's circle.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

class TRadialArcFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TRadialArcFinder";
  static constexpr const char* ConfigFrameClass = "TRadialArcFinderConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  static bool ClassSupportsTemplates() { return true; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The trace-line angles (radians) of the current settings.
  std::vector<double> TraceAngles() const;

  TDynXYf* Center = nullptr;
  TDynFloat* Sector = nullptr;
  TDynFloat* SectorWid = nullptr;
  TDynFloat* CombStep = nullptr;
  TDynFloat* InnerRange = nullptr;
  TDynFloat* OuterRange = nullptr;
  TDynInt* LineWid = nullptr;
  TDynFloat* SampleStep = nullptr;
  TDynInt* SmoothBase = nullptr;
  TDynInt* SmoothCount = nullptr;
  TDynInt* Differentiation = nullptr;
  TDynInt* EdgeMode = nullptr;
  TDynInt* Polarity = nullptr;
  TDynBool* PThresholdActive = nullptr;
  TDynFloat* PThreshold = nullptr;
  TDynFloat* Threshold = nullptr;
  TDynBool* MaxThresholdActive = nullptr;
  TDynFloat* MaxThreshold = nullptr;
  TDynInt* EdgeFilter = nullptr;
  TDynBool* RemoveClose = nullptr;
  TDynFloat* CloseDistance = nullptr;
  TDynBool* PixelClose = nullptr;
  TDynFloat* FitTolerance = nullptr;
  TDynBool* ToleranceInPixels = nullptr;
  TDynInt* GoodPoints = nullptr;
  TDynInt* RiskMode = nullptr;
  TDynInt* MaxSearchCount = nullptr;
  TDynFloat* Risk = nullptr;
  TDynInt* MatchMode = nullptr;
  TDynFloat* RMSFactor = nullptr;
  TDynBool* StringResult = nullptr;
  TDynBool* StringCircleResult = nullptr;
  TDynBool* DualPass = nullptr;
  TDynBool* ShowFirst = nullptr;
  TDynInt* SampleMode = nullptr;
  TDynString* Selection = nullptr;
  TDynBool* RadiusActive = nullptr;
  TDynFloat* RadiusMin = nullptr;
  TDynFloat* RadiusMax = nullptr;
  TDynBool* RadiusInvert = nullptr;
  TDynBool* GradientActive = nullptr;
  TDynFloat* GradientMin = nullptr;
  TDynFloat* GradientMax = nullptr;
  TDynBool* GradientInvert = nullptr;

  edge::IProfileChart* ProfileChart = nullptr;
  std::function<void()> OnPasteRoi;

 private:
  bool Search(void* image);
  // kept between runs: trace lines, a trace line's samples, profile and edges, edge points
  struct TChartEntry {
    std::vector<float> Profile;
    std::string Title;
  };
  edge::TEdgeCandidates candidates_;
  std::vector<TChartEntry> chartQueue_;
  std::vector<Lin2f> localLines_, pixLines_;
  std::vector<XYf> units_;  // the trace lines' directions
  std::vector<XYf> taken_;  // a trace line's edges kept
  std::vector<float> samples_, profile_;
  std::vector<XYf> found_;
};

}  // namespace zyl
