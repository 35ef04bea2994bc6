// Line finder 2: every straight edge line inside a rotated rectangle, found along one comb of
// parallel trace lines or two perpendicular ones, by peaks, threshold crossings or correlation
// with a model edge curve; merged, filtered, classified by a taught feature classifier, ranked
// and published, with a reference system at the best line.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/FeatureList.h"
#include "checker/VisualCheckerTool.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

class TLineFinder2 : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TLineFinder2";
  static constexpr const char* ConfigFrameClass = "TLineFinder2Config";
  static constexpr int MaxIndexed = 15;
  static constexpr int FeatureCount = 10;
  using TFeatures = std::array<float, FeatureCount>;

  TLineFinder2(TChecker& checker, const std::string& name);
  ~TLineFinder2() override;
  std::string ClassName() const override { return ToolClassName; }
  static bool ClassSupportsTemplates() { return true; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // Line number `number` (from 1) drawn wide, the others thin.
  void HighlightLine(int number);
  // The feature vector the last run classified line `number` (from 1) with, in the incoming
  // system the classifier works in; false when there is no such line.
  bool LineFeatures(int number, TFeatures& out) const;
  // Teaches the classifier: line `number`'s features become a new reference of the class.
  bool AddReferenceFromLine(const std::string& className, int number);
  // Ranked lines of the last run (for teaching; at most the published ones).
  int LastLineCount() const { return static_cast<int>(lastFeatures_.size()); }

  TFeatureList& Features() { return *features_; }

  // ---- settings (dynamic parameters, in their stored order) ----
  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynFloat* Angle = nullptr;
  TDynInt* TraceLineMode = nullptr;
  TDynInt* TraceLineCount = nullptr;
  TDynFloat* TraceLineDist = nullptr;
  TDynBool* DualComb = nullptr;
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
  TDynInt* SortBy = nullptr;
  TDynBool* InvSort = nullptr;
  TDynInt* SampleMode = nullptr;
  TDynString* Selection = nullptr;
  TDynBool* ShowPerpTrace = nullptr;
  TDynBool* EgdePosActive = nullptr;
  TDynInt* EgdePos = nullptr;
  TDynBool* EdgeGradActive = nullptr;
  TDynInt* EdgeGrad = nullptr;
  TDynBool* MaxCountActive = nullptr;
  TDynInt* MaxCount = nullptr;
  TDynBool* LinLenActive = nullptr;
  TDynXYf* LinLen = nullptr;  // X min, Y max
  TDynBool* GradientActive = nullptr;
  TDynXYf* Gradient = nullptr;
  TDynBool* GradientAbs = nullptr;
  TDynBool* AngleActive = nullptr;
  TDynXYf* AngleRange = nullptr;
  TDynBool* Angle2Active = nullptr;
  TDynXYf* Angle2Range = nullptr;
  TDynBool* MaxGapActive = nullptr;
  TDynInt* MaxGap = nullptr;
  TDynBool* ActiveAdditional = nullptr;
  TDynBool* ActiveLimitAdditional = nullptr;
  TDynInt* LimitAdditional = nullptr;
  TDynBool* FailIfNone = nullptr;
  TDynInt* CorrMode = nullptr;
  TDynInt* Leading = nullptr;
  TDynInt* Trailing = nullptr;
  TDynInt* SlopeWidth = nullptr;
  TDynInt* PulseWidth = nullptr;
  TDynString* CustomCurve = nullptr;
  TDynFloat* CustomShift = nullptr;
  TDynBool* NormalizedCorr = nullptr;
  TDynBool* ShowIndex = nullptr;
  TDynBool* ShowName = nullptr;
  TDynBool* ShowDistance = nullptr;
  TDynBool* ShowSeparation = nullptr;
  TDynBool* Val0Active = nullptr;
  TDynFloat* Val0Min = nullptr;
  TDynFloat* Val0Max = nullptr;

  // Not stored: the classification keeps the lines the classifier rejects instead.
  bool ShowUnclassified = false;
  // The open frame's profile chart (not owned).
  edge::IProfileChart* ProfileChart = nullptr;
  // Set by the open frame: "SET" of "ROI" then presses its "Paste ROI" button.
  std::function<void()> OnPasteRoi;

 private:
  struct TCandidate;
  struct TScratch;
  edge::TEdgeOutcome FindLines(void* image);

  std::unique_ptr<TFeatureList> features_;
  std::vector<TFeatures> lastFeatures_;
  std::unique_ptr<TScratch> scratch_;
};

}  // namespace zyl
