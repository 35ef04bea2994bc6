#include "tools/edge/BoxLineTool.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/CorrelationCurve.h"

namespace zyl {

void TBoxLineTool::DefineBoxItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  Center = AddDynXYf(XYf{100, 100}, "Center", true);
  Size = AddDynXYf(XYf{50, 20}, "Size", true);
  Angle = AddDynFloat("Angle", true, 0);
  TraceLineMode = AddDynInt(0, "TraceLineMode", false);
  TraceLineCount = AddDynInt(21, "TraceLineCount", true);
  TraceLineDist = AddDynFloat("TraceLineDist", true, 10);
}

void TBoxLineTool::DefineEdgeItems() {
  TraceLinWid = AddDynInt(0, "TraceLinWid", true);
  SampleStep = AddDynFloat("SampleStep", true, 1);
  SmoothBase = AddDynInt(2, "SmoothBase", true);
  SmoothCount = AddDynInt(1, "SmoothCount", true);
  Differentiation = AddDynInt(1, "Differentiation", true);
  EdgeMode = AddDynInt(0, "EdgeMode", false);
  Polarity = AddDynInt(3, "Polarity", false);
  PThresholdActive = AddDynBool(false, "PThresholdActive");
  PThreshold = AddDynFloat("PThreshold", true, 50);
  Threshold = AddDynFloatLinked("Threshold", "ThresholdParam", 10);
  MaxThresholdActive = AddDynBool(false, "MaxThresholdActive");
  MaxThreshold = AddDynFloat("MaxThreshold", true, 150);
  FitTolerance = AddDynFloat("FitTolerance", true, 1);
  ToleranceInPixels = AddDynBool(true, "ToleranceInPixels");
  GoodCount = AddDynInt(15, "GoodCount", true);
  Risk = AddDynFloat("Risk", true, 100);
  MaxTime = AddDynFloat("MaxTime", true, 10);
  MinStd = AddDynFloat("MinStd", true, 10);
  MinStdActive = AddDynBool(false, "MinStdActive");
}

void TBoxLineTool::DefineSampleItems() {
  SampleMode = AddDynInt(0, "SampleMode", false);
  Selection = AddDynString("1", "Selection", false);
}

void TBoxLineTool::DefineSelectionItems() {
  EgdePosActive = AddDynBool(false, "EgdePosActive");
  EgdePos = AddDynInt(1, "EgdePos", false);
  EdgeGradActive = AddDynBool(false, "EdgeGradActive");
  EdgeGrad = AddDynInt(1, "EdgeGrad", false);
}

void TBoxLineTool::DefineFilterItems(XYf angleRange) {
  LinLenActive = AddDynBool(false, "LinLenActive");
  LinLen = AddDynXYfLinked(XYf{15, 20}, "LinLenMin", "LinLenMax", "LinLenMinVI", "LinLenMaxVI");
  GradientActive = AddDynBool(false, "GradientActive");
  Gradient = AddDynXYfLinked(XYf{50, 100}, "GradientMin", "GradientMax", "GradientMinVI", "GradientMaxVI");
  GradientAbs = AddDynBool(false, "GradientAbs");
  AngleActive = AddDynBool(false, "AngleActive");
  AngleRange = AddDynXYfLinked(angleRange, "AngleMin", "AngleMax", "AngleMinVI", "AngleMaxVI");
  Angle2Active = AddDynBool(false, "Angle2Active");
  Angle2Range = AddDynXYfLinked(angleRange, "Angle2Min", "Angle2Max", "Angle2MinVI", "Angle2MaxVI");
  MaxGapActive = AddDynBool(false, "MaxGapActive");
  MaxGap = AddDynInt(1, "MaxGap", true);
}

void TBoxLineTool::DefineCurveItems() {
  FailIfNone = AddDynBool(true, "FailIfNone");
  CorrMode = AddDynInt(0, "CorrMode", false);
  Leading = AddDynInt(10, "Leading", true);
  Trailing = AddDynInt(10, "Trailing", true);
  SlopeWidth = AddDynInt(0, "SlopeWidth", true);
  PulseWidth = AddDynInt(5, "PulseWidth", true);
  CustomCurve = AddDynString("0 0 0 0 0 0 0 0 0 0 1 1 1 1 1 1 1 1 1 1", "CustomCurve", true);
  CustomShift = AddDynFloat("CustomShift", true, 9.5f);
  NormalizedCorr = AddDynBool(false, "NormalizedCorr");
}

void TBoxLineTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TBoxLineTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TBoxLineTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetRoiCmd(cmd)) {
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, a, len, w;
    if (GetSetRoiCenter(cmd, x, y, a)) {
      Center->X->Constant = x, Center->Y->Constant = y, Angle->Constant = a;
      return true;
    }
    if (GetSetRoiPoint(cmd, x, y)) {
      Center->X->Constant = x, Center->Y->Constant = y;
      return true;
    }
    if (GetSetRoiCenteredLine(cmd, x, y, len, a)) {
      Center->X->Constant = x, Center->Y->Constant = y, Angle->Constant = a - 90, Size->X->Constant = len;
      return true;
    }
    if (GetSetRoiRotatedBox(cmd, x, y, len, w, a)) {
      Center->X->Constant = x, Center->Y->Constant = y, Angle->Constant = a - 90;
      Size->X->Constant = len, Size->Y->Constant = w;
      return true;
    }
    return false;
  }
  const XYf c = Center->Value(), s = Size->Value();
  if (ReplyRoiRotatedBox(cmd, c.x, c.y, s.x, s.y, Angle->Value(), answer)) return true;
  if (IsGetCenterCmd(cmd)) return ReplyDynCenter(cmd, *Center->X, *Center->Y, *Angle, answer);
  if (IsSetCenterCmd(cmd)) return SetDynCenter(cmd, *Center->X, *Center->Y, Angle);
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TBoxLineTool::Execute(void* image) {
  return edge::RunEdgeFrame(*this, image, !FailIfNone->Value(), [this](void* img) { return FindLines(img); });
}

bool TBoxLineTool::PrepareSearch(kravik::ArrState state, bool twoSearches, double& timeLimit,
                                 std::vector<float>& curve, double& shift) {
  timeLimit = MaxTime->Value() > 0 ? MaxTime->Value() : 0;
  if (Polarity->Value() == 3) timeLimit /= 2;
  if (twoSearches) timeLimit /= 2;
  if (ProfileChart) ProfileChart->ClearSeries();
  if (EdgeMode->Value() != 2) return true;
  edge::TCurveModel m;
  m.CorrMode = CorrMode->Value();
  m.Leading = Leading->Value();
  m.Trailing = Trailing->Value();
  m.SlopeWidth = SlopeWidth->Value();
  m.PulseWidth = PulseWidth->Value();
  m.CustomCurve = CustomCurve->Value();
  m.CustomShift = CustomShift->Value();
  curve = edge::FilteredModelCurve(state, m, SmoothBase->Value(), SmoothCount->Value(), Differentiation->Value(), shift);
  kravik::_clearErr(state);
  if (curve.empty()) {
    SetStatusText("No correlation curve");
    return false;
  }
  return true;
}

edge::TTraceEdgeParams TBoxLineTool::TraceEdgeParams(int mode, int polarity) const {
  edge::TTraceEdgeParams params;
  params.TraceLinWid = TraceLinWid->Value();
  params.SmoothBase = SmoothBase->Value();
  params.SmoothCount = SmoothCount->Value();
  params.Differentiation = Differentiation->Value();
  params.EdgeMode = mode;
  params.Polarity = polarity;
  params.Threshold = Threshold->Value();
  params.PThresholdActive = PThresholdActive->Value();
  params.PThreshold = PThreshold->Value();
  params.MaxThresholdActive = MaxThresholdActive->Value();
  params.MaxThreshold = MaxThreshold->Value();
  params.Correlation = edge::TCorrelation{MinStdActive->Value(), MinStd->Value(), NormalizedCorr->Value()};
  return params;
}

bool TBoxLineTool::TraceSpacing(double length, double& s) {
  s = 1;
  if (TraceLineMode->Value() == 0) {
    if (TraceLineCount->Value() < 2) {
      SetStatusText("Trace line count below 2");
      return false;
    }
    s = length / (TraceLineCount->Value() - 1.0);
  } else if (TraceLineMode->Value() == 1) {
    s = TraceLineDist->Value();
  }
  return true;
}

void TBoxLineTool::ChartProfiles(const std::vector<edge::TTraceEdges>& traces, int n, int mode, int polarity,
                                 bool lastScale) {
  const int chartMode = edge::ChartModeFor(mode == 1 ? 1 : 0, polarity);
  ProfileChart->SetMode(chartMode);
  std::vector<std::pair<int, std::string>> chosen;
  const int mid = (n - 1) / 2;
  if (SampleMode->Value() == 0) {
    chosen = {{mid, "Middle trace line"}};
  } else if (SampleMode->Value() == 1) {
    chosen = {{0, "First trace line"}, {mid, "Middle trace line"}, {n - 1, "Last trace line"}};
  } else if (SampleMode->Value() == 2) {
    std::vector<int> sel;
    try {
      sel = ParseIndexNumbers(Selection->Value());
    } catch (const std::exception&) {
      sel.clear();
    }
    std::sort(sel.begin(), sel.end());
    for (int v : sel)
      if (v >= 1 && v <= n) chosen.push_back({v - 1, FormatInvariant("Trace line %d", v)});
  }
  double lastThreshold = 0, scale = 1;
  if (lastScale)
    for (int i = 0; i < n; ++i)
      if (traces[static_cast<size_t>(i)].HasProfile) scale = traces[static_cast<size_t>(i)].Scale;
  for (const auto& [i, title] : chosen) {
    if (i < 0 || i >= n) continue;
    const edge::TTraceEdges& t = traces[static_cast<size_t>(i)];
    lastThreshold = t.Threshold;
    if (t.HasProfile) ProfileChart->AddProfile(t.Profile, title, 1.0 / (lastScale ? scale : t.Scale));
  }
  ProfileChart->SetThreshold(chartMode, lastThreshold);
}

bool TBoxLineTool::PassesLengthAndGradient(const Lin2f& line, double gradient) const {
  if (LinLenActive->Value()) {
    const double v = LengthXYf(line.d);
    if (!(LinLen->X->Value() <= v && v <= LinLen->Y->Value())) return false;
  }
  if (GradientActive->Value()) {
    const double v = GradientAbs->Value() ? std::fabs(gradient) : gradient;
    if (!(Gradient->X->Value() <= v && v <= Gradient->Y->Value())) return false;
  }
  return true;
}

void TBoxLineTool::SetLineResults(kravik::ArrState state, const TLineRecord& c, int index, double (*lineAngle)(XYf)) {
  auto name = [index](const char* base) { return index > 0 ? IndexedName(base, index) : std::string(base); };
  const Lin2f r = LocalToResultLine(*this, state, c.Line);
  SetLineExValue(name("Line"), r);
  SetPointValue(name("Center"), MidPoint(r));
  SetFloatValue(name("Length"), LengthXYf(r.d));
  SetFloatValue(name("Angle"), edge::Deg(std::atan2(r.d.y, r.d.x)));
  SetFloatValue(name("LineAngle"), lineAngle(r.d));
  SetFloatValue(name("Gradient"), c.Gradient);
  const float localLen = LengthXYf(c.Line.d);
  SetFloatValue(name("FitNoise"), localLen > 0 ? c.Rms * LengthXYf(r.d) / localLen : c.Rms);
  SetFloatValue(name("SpanCount"), c.Span);
  SetFloatValue(name("PointCount"), c.Span - c.Missing);
  SetFloatValue(name("MaxGap"), c.Gap);
}

void TBoxLineTool::MoveChildSystemTo(const Lin2f& line) {
  const M33f rt = MulM33f(RotationM33fFromVec(UnitXYf(line.d)), TranslationM33fXYf(MidPoint(line)));
  ChildSystem = MulM33f(GetReferenceSystem(), InvertMatrix33(rt));
}

XYf TBoxLineTool::MidPoint(const Lin2f& l) { return AddXYf(l.p, ScaleXYf(l.d, 0.5)); }

}  // namespace zyl
