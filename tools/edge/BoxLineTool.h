// The line finders that search a rotated rectangle with a comb of parallel trace lines, found
// by peaks, threshold crossings or correlation with a model edge curve: their shared settings
// (defined in stored order by the pieces below, between which each finder adds its own), the
// rectangle's commands, the execution frame and the steps of the search they run alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

class TBoxLineTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;

  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // "ROI" and "CENTER" of the rectangle, then the inherited commands.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  // The search in the edge tools' frame; with "FailIfNone" off, finding nothing passes.
  bool Execute(void* image) override;

  TDynXYf* Center = nullptr;
  TDynXYf* Size = nullptr;
  TDynFloat* Angle = nullptr;
  TDynInt* TraceLineMode = nullptr;
  TDynInt* TraceLineCount = nullptr;
  TDynFloat* TraceLineDist = nullptr;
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
  TDynInt* SampleMode = nullptr;
  TDynString* Selection = nullptr;
  TDynBool* EgdePosActive = nullptr;
  TDynInt* EgdePos = nullptr;
  TDynBool* EdgeGradActive = nullptr;
  TDynInt* EdgeGrad = nullptr;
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
  TDynBool* FailIfNone = nullptr;
  TDynInt* CorrMode = nullptr;
  TDynInt* Leading = nullptr;
  TDynInt* Trailing = nullptr;
  TDynInt* SlopeWidth = nullptr;
  TDynInt* PulseWidth = nullptr;
  TDynString* CustomCurve = nullptr;
  TDynFloat* CustomShift = nullptr;
  TDynBool* NormalizedCorr = nullptr;

  // The open frame's profile chart (not owned).
  edge::IProfileChart* ProfileChart = nullptr;
  // Set by the open frame: "SET" of "ROI" then presses its "Paste ROI" button.
  std::function<void()> OnPasteRoi;

 protected:
  // The inherited items, 2D references both ways, then "Center" … "TraceLineDist".
  void DefineBoxItems();
  // "TraceLinWid" … "MinStdActive".
  void DefineEdgeItems();
  // "SampleMode", "Selection".
  void DefineSampleItems();
  // "EgdePosActive" … "EdgeGrad".
  void DefineSelectionItems();
  // "LinLenActive" … "MaxGap"; both angle ranges start at `angleRange`.
  void DefineFilterItems(XYf angleRange);
  // "FailIfNone", "CorrMode" … "NormalizedCorr".
  void DefineCurveItems();

  // The search of one image; Failed has set the status text.
  virtual edge::TEdgeOutcome FindLines(void* image) = 0;

  // The time limit of each comb search ("MaxTime" shared by both polarities and, with
  // `twoSearches`, by a second comb or pass), the profile chart cleared and, in correlation
  // mode, the filtered model curve and its shift; "No correlation curve" and false when there
  // is none.
  bool PrepareSearch(kravik::ArrState state, bool twoSearches, double& timeLimit, std::vector<float>& curve,
                     double& shift);
  // The edge search settings of every trace line.
  edge::TTraceEdgeParams TraceEdgeParams(int mode, int polarity) const;
  // The spacing `s` of the trace lines along a comb `length` long (1 unless "TraceLineMode"
  // sets it); "Trace line count below 2" and false for a count that cannot span it.
  bool TraceSpacing(double length, double& s);
  // The profiles "SampleMode" picks among the first n traces, drawn into the profile chart at
  // each trace's own scale or, with lastScale, all at the scale of the last trace that kept one.
  void ChartProfiles(const std::vector<edge::TTraceEdges>& traces, int n, int mode, int polarity, bool lastScale);
  // The "LinLen" and "Gradient" filters, where active.
  bool PassesLengthAndGradient(const Lin2f& line, double gradient) const;
  // A found line in the incoming system, as its results show it.
  struct TLineRecord {
    const Lin2f& Line;
    double Gradient;
    float Rms;
    int Span, Missing, Gap;
  };
  // Its results in the result system, numbered when index > 0: "Line", "Center", "Length",
  // "Angle", "LineAngle" (as lineAngle folds the direction), "Gradient", "FitNoise" (scaled
  // with the line), "SpanCount", "PointCount" and "MaxGap".
  void SetLineResults(kravik::ArrState state, const TLineRecord& c, int index, double (*lineAngle)(XYf));
  // The own system at the middle of the line, turned along it.
  void MoveChildSystemTo(const Lin2f& line);
  static XYf MidPoint(const Lin2f& l);

  // The room of a comb's trace lines, edges and points, kept for the next comb and run.
  struct TCombScratch {
    std::vector<Lin2f> Lines;
    std::vector<edge::TTraceEdges> Traces;
    // the edges kept, in trace line order: pixel points, values, trace lines
    std::vector<XYf> Pixels;
    std::vector<float> Values;
    std::vector<int> TraceOf;
    // per sign (0 negative, 1 positive): local points, values, trace line offsets
    std::vector<XYf> Points[2];
    std::vector<float> SetValues[2];
    std::vector<int> Start[2];
  };
  TCombScratch& Scratch() { return scratch_; }
  // The local trace lines of `comb` cut to `width` across their base points (in place) and
  // mapped to pixels in one pass into sc.Lines; false when the mapping failed.
  bool CutTraceLines(kravik::ArrState state, void* comb, float width, TCombScratch& sc);
  // The edges of the n trace lines of sc.Lines into sc.Traces, whose lists keep their room;
  // false on a library error.
  bool TraceAll(kravik::ArrState state, void* image, int n, float step, const edge::TTraceEdgeParams& params,
                const std::vector<float>& curve, double shift, TCombScratch& sc);
  // The edges "EgdePos" and "EdgeGrad" keep of the n traces, into sc.Pixels, sc.Values and
  // sc.TraceOf.
  void GatherEdges(int n, int polarity, TCombScratch& sc);
  // The local points of sc.Pixels split by the sign of their values into one flat set per sign.
  void SplitBySign(const XYfArr& local, int n, TCombScratch& sc);
  // The comb search over the flat set of sign p of n trace lines (the comb along d), its lines
  // with their gradients; check the state's error after it.
  std::vector<edge::TCombLine> SearchSign(kravik::ArrState state, const TCombScratch& sc, int p, int n, int maxGap,
                                          double tolerance, XYf range, XYf d, double timeLimit);

 private:
  TCombScratch scratch_;
};

}  // namespace zyl
