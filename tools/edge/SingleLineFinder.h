// Single line finder: the one best straight edge line inside a rotated rectangle, found along a
// comb of parallel trace lines by peaks, threshold crossings or correlation with a model edge
// curve, optionally in a second pass turned to the first pass's line; it also publishes the
// fitted points and their distances from the line, and a reference system at the line.
#pragma once

#include <functional>
#include <string>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

class TSingleLineFinder : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TSingleLineFinder";
  static constexpr const char* ConfigFrameClass = "TSingleLineFinderConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  static bool ClassSupportsTemplates() { return true; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynFloat* Angle = nullptr;
  TDynInt* TraceLineMode = nullptr;
  TDynInt* TraceLineCount = nullptr;
  TDynFloat* TraceLineDist = nullptr;
  TDynBool* TwoPass = nullptr;
  TDynInt* TraceLinWid = nullptr;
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
  TDynFloat* FitTolerance = nullptr;
  TDynBool* ToleranceInPixels = nullptr;
  TDynInt* GoodCount = nullptr;
  TDynFloat* Risk = nullptr;
  TDynFloat* MaxTime = nullptr;
  TDynFloat* MinStd = nullptr;
  TDynBool* MinStdActive = nullptr;
  TDynInt* SelectBy = nullptr;
  TDynBool* InvSelect = nullptr;
  TDynInt* SampleMode = nullptr;
  TDynString* Selection = nullptr;
  TDynBool* ShowSecond = nullptr;
  TDynBool* EgdePosActive = nullptr;
  TDynInt* EgdePos = nullptr;
  TDynBool* EdgeGradActive = nullptr;
  TDynInt* EdgeGrad = nullptr;
  TDynBool* LinLenActive = nullptr;
  TDynXYf* LinLen = nullptr;
  TDynBool* GradientActive = nullptr;
  TDynXYf* Gradient = nullptr;
  TDynBool* GradientAbs = nullptr;
  TDynBool* AngleActive = nullptr;
  TDynXYf* AngleRange = nullptr;
  TDynBool* Angle2Active = nullptr;
  TDynXYf* Angle2Range = nullptr;
  TDynBool* MaxGapActive = nullptr;
  TDynInt* MaxGap = nullptr;
  TDynBool* FailIfNone = nullptr;
  TDynInt* CorrMode = nullptr;
  TDynInt* Leading = nullptr;
  TDynInt* Trailing = nullptr;
  TDynInt* SlopeWidth = nullptr;
  TDynInt* PulseWidth = nullptr;
  TDynString* CustomCurve = nullptr;
  TDynFloat* CustomShift = nullptr;
  TDynBool* NormalizedCorr = nullptr;
  TDynBool* CreatePlgStr = nullptr;
  TDynBool* CreateFitStr = nullptr;
  TDynBool* InterpolateStr = nullptr;

  edge::IProfileChart* ProfileChart = nullptr;
  std::function<void()> OnPasteRoi;

 private:
  edge::TEdgeOutcome Search(void* image);
  bool SetLocals(const std::string& xml);
  std::string GetLocals();
};

}  // namespace zyl
