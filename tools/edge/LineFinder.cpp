/*
 * Finds straight lines in an image region and publishes them, ranked, as numbered results,
 * overlays and a reference system at the first line. Execute picks a comb by CombMode; a comb
 * files its edge points by gradient sign with AddEdge into a TCombEdges, and FitStage searches
 * each sign, then filters, limits, sorts, draws and publishes. Results and overlays are addressed
 * by name, so DefineItems has to register the names before a run uses them. The settings are plain
 * members shared by the config methods, the ROI commands and the run.
 */
#include "tools/edge/LineFinder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

using edge::Deg;
using edge::Rad;
using edge::TEdgeOutcome;

namespace {

// One row of the result table. Kind selects the Add call in DefineItems, and FitStage writes the
// value with the matching Set call, so a changed Kind needs a change in both places.
struct TResultBase {
  const char* Name;
  const char* Caption;
  int Kind;  // 0 scalar, 1 point, 2 line
  int Precision;
};
// Nine rows times 15 give 135 indexed results, plus LineCount. The Name strings are repeated as
// literals in FitStage, so a renamed row needs the same change there.
constexpr TResultBase kLineResults[] = {
    {"Line", "Line", 2, 2},           {"Center", "Center", 1, 2},           {"Length", "Length", 0, 2},
    {"Angle", "Angle", 0, 2},         {"Gradient", "Gradient", 0, 2},       {"FitNoise", "Line fit", 0, 3},
    {"SpanCount", "Trace line span", 0, 0}, {"PointCount", "Number of points", 0, 0}, {"MaxGap", "Widest gap", 0, 0}};

// X and Y live in a subsection named after the key. Each coordinate falls back to def on its own,
// so a store that holds only X keeps the default Y.
XYf ReadXYfKey(IXInifile& store, const std::string& section, const char* key, XYf def) {
  const std::string sub = JoinSectionPath({section, key});
  return XYf{static_cast<float>(store.ReadFloat(sub, "X", def.x)), static_cast<float>(store.ReadFloat(sub, "Y", def.y))};
}
// Has to build the same subsection path as ReadXYfKey, or a saved point would be read back as its
// default.
void WriteXYfKey(IXInifile& store, const std::string& section, const char* key, XYf v) {
  const std::string sub = JoinSectionPath({section, key});
  store.WriteFloat(sub, "X", v.x);
  store.WriteFloat(sub, "Y", v.y);
}
float ReadF(IXInifile& store, const std::string& section, const char* key, float def) {
  return static_cast<float>(store.ReadFloat(section, key, def));
}

// One line of the merged result.
struct TFoundLine {
  // Start point p and the full vector d to the end, not a unit direction. With p = (10, 20) and d
  // = (30, 40) the middle p + d/2 is (25, 40) and the length is 50.
  Lin2f Line{};
  std::vector<XYf> Fitted;
  float Rms = 0;
  int Span = 0, Gap = 0, Missing = 0;
  // Mean gradient of the fitted points, worked out in FitStage from the edge sets; it stays 0 when
  // no fitted point can be traced back to its gradient.
  double Gradient = 0;
};

// A null child, or one shorter than the line list, reads as zero or a null pointer, so the merge
// can treat everything but the lines themselves as optional. Only the upper bound is checked: i
// must not be negative, and T must be the element type the array holds.
template <class T>
T ChildAt(const void* child, int i) {
  return child && i < VecLength(child) ? kravik::vecData<T>(child)[i] : T{};
}

}  // namespace

void TLineFinder::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  AddFloatResult("LineCount", "Number of lines", 0, "");
  for (int i = 1; i <= MaxPublished; ++i)
    for (const TResultBase& r : kLineResults) {
      const std::string name = IndexedName(r.Name, i), caption = IndexedName(r.Caption, i);
      if (r.Kind == 2)
        AddLineResult(name, caption, r.Precision, "");
      else if (r.Kind == 1)
        AddPointResult(name, caption, r.Precision, "");
      else
        AddFloatResult(name, caption, r.Precision, "");
    }
  // The drawing calls select these items by name, so the strings here and in DrawEdgePoints and
  // FitStage have to stay equal.
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("TraceLines", true, DefaultOverlayColor());
  OverlayItems().AddItem("EdgePoints", true, 0xFFFF00);
  OverlayItems().AddItem("FittedPoints", true, 0x008000);
  OverlayItems().AddItem("BestLine", true, 0x0000FF);
  OverlayItems().AddItem("Lines", true, 0xFF0000);
  OverlayItems().AddItem("BestLineFat", false, 0x0000FF);
  OverlayItems().AddItem("LinesFat", false, 0xFF0000);
}

// Most keys use the member's present value as default, so an absent key leaves that setting as it
// was. The keys guarded by ValueExists have their own fallback for an absent key, which may differ
// from the member's initial value.
void TLineFinder::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string& s = section;
  CombMode = store.ReadInteger(s, "CombMode", CombMode);
  Radius = ReadF(store, s, "Radius", Radius);
  Center = ReadXYfKey(store, s, "Center", Center);
  Angle = ReadF(store, s, "Angle", Angle);
  Length = ReadF(store, s, "Length", Length);
  Width = ReadF(store, s, "Width", Width);
  TraceLineCount = store.ReadInteger(s, "TraceLineCount", TraceLineCount);
  TraceLinWid = store.ReadInteger(s, "TraceLinWid", TraceLinWid);
  SampleStep = ReadF(store, s, "SampleStep", SampleStep);
  Threshold.Value = store.ReadFloat(s, "Threshold", Threshold.Value);
  // The plain number is read first because it is what EffectiveThreshold falls back on when the
  // link does not resolve. Without a stored link the name is empty.
  Threshold.Resolve(Checker(), store.ReadString(s, "ThresholdParam", ""));
  // Settings stored before these keys existed read as false.
  ToleranceInPixels = store.ValueExists(s, "ToleranceInPixels") && store.ReadBool(s, "ToleranceInPixels", true);
  FitTolerance = ReadF(store, s, "FitTolerance", FitTolerance);
  MinDistActive = false;  // written, not read back
  // An absent MinDist takes over the tolerance, and its unit flag below does the same, so
  // FitTolerance and ToleranceInPixels must be read before these two.
  MinDist = store.ValueExists(s, "MinDist") ? ReadF(store, s, "MinDist", MinDist) : FitTolerance;
  MinDistInPixels =
      store.ValueExists(s, "MinDistInPixels") ? store.ReadBool(s, "MinDistInPixels", true) : ToleranceInPixels;
  GoodCount = store.ReadInteger(s, "GoodCount", GoodCount);
  Risk = ReadF(store, s, "Risk", Risk);
  EdgeMode = store.ReadInteger(s, "EdgeMode", EdgeMode);
  SmoothBase = store.ReadInteger(s, "SmoothBase", SmoothBase);
  SmoothCount = store.ReadInteger(s, "SmoothCount", SmoothCount);
  Differentiation = store.ReadInteger(s, "Differentiation", Differentiation);
  Polarity = store.ReadInteger(s, "Polarity", Polarity);
  EgdePosActive = store.ReadBool(s, "EgdePosActive", EgdePosActive);
  EdgeGradActive = store.ReadBool(s, "EdgeGradActive", EdgeGradActive);
  EgdePos = store.ReadInteger(s, "EgdePos", EgdePos);
  EdgeGrad = store.ReadInteger(s, "EdgeGrad", EdgeGrad);
  AngleActive = store.ReadBool(s, "AngleActive", AngleActive);
  AngleMin = ReadF(store, s, "AngleMin", AngleMin);
  AngleMax = ReadF(store, s, "AngleMax", AngleMax);
  AngleActive2 = store.ReadBool(s, "AngleActive2", AngleActive2);
  AngleMin2 = ReadF(store, s, "AngleMin2", AngleMin2);
  AngleMax2 = ReadF(store, s, "AngleMax2", AngleMax2);
  LinLenActive = store.ReadBool(s, "LinLenActive", LinLenActive);
  LinLenMin = ReadF(store, s, "LinLenMin", LinLenMin);
  LinLenMax = ReadF(store, s, "LinLenMax", LinLenMax);
  GradientActive = store.ReadBool(s, "GradientActive", GradientActive);
  GradientMin = ReadF(store, s, "GradientMin", GradientMin);
  GradientMax = ReadF(store, s, "GradientMax", GradientMax);
  GradientAbs = store.ReadBool(s, "GradientAbs", GradientAbs);
  MaxGapActive = store.ReadBool(s, "MaxGapActive", MaxGapActive);
  MaxGap = store.ReadInteger(s, "MaxGap", MaxGap);
  MaxCountActive = store.ReadBool(s, "MaxCountActive", MaxCountActive);
  MaxCount = store.ReadInteger(s, "MaxCount", MaxCount);
  // An absent key means 3, the order by position, whereas a newly created tool starts with 0, the
  // order by gradient strength.
  SortBy = store.ValueExists(s, "SortBy") ? store.ReadInteger(s, "SortBy", 3) : 3;
  InvSort = store.ReadBool(s, "InvSort", InvSort);
  SampleMode = store.ReadInteger(s, "SampleMode", SampleMode);
  Selection = store.ReadString(s, "Selection", Selection);
  MaxTime = ReadF(store, s, "MaxTime", MaxTime);
  RotateRefsys = store.ValueExists(s, "RotateRefsys") && store.ReadBool(s, "RotateRefsys", true);
  FailIfNone = store.ReadBool(s, "FailIfNone", FailIfNone);
}

// Writes its keys unconditionally, so a section saved once no longer triggers the fallbacks
// ReadConfig has for absent keys.
void TLineFinder::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string& s = section;
  store.WriteInteger(s, "CombMode", CombMode);
  store.WriteFloat(s, "Radius", Radius);
  WriteXYfKey(store, s, "Center", Center);
  store.WriteFloat(s, "Angle", Angle);
  store.WriteFloat(s, "Length", Length);
  store.WriteFloat(s, "Width", Width);
  store.WriteInteger(s, "TraceLineCount", TraceLineCount);
  store.WriteInteger(s, "TraceLinWid", TraceLinWid);
  store.WriteFloat(s, "SampleStep", SampleStep);
  store.WriteFloat(s, "Threshold", Threshold.Value);
  // The link name is stored only while it leads to an existing item; otherwise an empty name is
  // written and the next load uses the plain number.
  store.WriteString(s, "ThresholdParam", Threshold.LinkedItem(Checker()) ? Threshold.LinkName : "");
  store.WriteBool(s, "ToleranceInPixels", ToleranceInPixels);
  store.WriteFloat(s, "FitTolerance", FitTolerance);
  store.WriteBool(s, "MinDistActive", MinDistActive);
  store.WriteFloat(s, "MinDist", MinDist);
  store.WriteBool(s, "MinDistInPixels", MinDistInPixels);
  store.WriteInteger(s, "GoodCount", GoodCount);
  store.WriteFloat(s, "Risk", Risk);
  store.WriteInteger(s, "EdgeMode", EdgeMode);
  store.WriteInteger(s, "SmoothBase", SmoothBase);
  store.WriteInteger(s, "SmoothCount", SmoothCount);
  store.WriteInteger(s, "Differentiation", Differentiation);
  store.WriteInteger(s, "Polarity", Polarity);
  store.WriteBool(s, "EgdePosActive", EgdePosActive);
  store.WriteBool(s, "EdgeGradActive", EdgeGradActive);
  store.WriteInteger(s, "EgdePos", EgdePos);
  store.WriteInteger(s, "EdgeGrad", EdgeGrad);
  store.WriteBool(s, "AngleActive", AngleActive);
  store.WriteFloat(s, "AngleMin", AngleMin);
  store.WriteFloat(s, "AngleMax", AngleMax);
  store.WriteBool(s, "AngleActive2", AngleActive2);
  store.WriteFloat(s, "AngleMin2", AngleMin2);
  store.WriteFloat(s, "AngleMax2", AngleMax2);
  store.WriteBool(s, "LinLenActive", LinLenActive);
  store.WriteFloat(s, "LinLenMin", LinLenMin);
  store.WriteFloat(s, "LinLenMax", LinLenMax);
  store.WriteBool(s, "GradientActive", GradientActive);
  store.WriteFloat(s, "GradientMin", GradientMin);
  store.WriteFloat(s, "GradientMax", GradientMax);
  store.WriteBool(s, "GradientAbs", GradientAbs);
  store.WriteBool(s, "MaxGapActive", MaxGapActive);
  store.WriteInteger(s, "MaxGap", MaxGap);
  store.WriteBool(s, "MaxCountActive", MaxCountActive);
  store.WriteInteger(s, "MaxCount", MaxCount);
  store.WriteInteger(s, "SortBy", SortBy);
  store.WriteBool(s, "InvSort", InvSort);
  store.WriteInteger(s, "SampleMode", SampleMode);
  store.WriteString(s, "Selection", Selection);
  store.WriteFloat(s, "MaxTime", MaxTime);
  store.WriteBool(s, "RotateRefsys", RotateRefsys);
  store.WriteBool(s, "FailIfNone", FailIfNone);
}

double TLineFinder::EffectiveThreshold() const { return Threshold.Effective(Checker()); }

// A linked threshold takes its number from another tool's result, which makes that tool a
// dependency on top of those the base class knows.
bool TLineFinder::DependsOn(const TCustomCheckerTool* tool) const {
  return TVisualCheckerTool::DependsOn(tool) || Threshold.LinksTo(Checker(), tool);
}

// Handles the ROI and centre commands and leaves the rest to the base class. True means the
// command was dealt with. New values are parsed into locals first, so a command that cannot be
// read leaves the settings untouched.
bool TLineFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetRoiCmd(cmd)) {
    // With the config frame open the frame takes over: its handler is called, the command's value
    // is not parsed here and no member is set directly.
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    std::string value;
    if (!GetCmdValue(cmd, value)) return false;
    float x, y, a, len, w;
    // The accepted forms are tried one after another and the first match wins. Centre with angle
    // and centre alone apply to each CombMode; the longer forms depend on it.
    if (GetSetRoiCenter(cmd, x, y, a)) {
      Center = XYf{x, y};
      Angle = a;
      return true;
    }
    if (GetSetRoiPoint(cmd, x, y)) {
      Center = XYf{x, y};
      return true;
    }
    if (CombMode == 0) {
      if (GetSetRoiCenteredLine(cmd, x, y, len, a)) {
        Center = XYf{x, y};
        Length = len;
        Angle = a - 90;
        return true;
      }
      if (GetSetRoiRotatedBox(cmd, x, y, len, w, a)) {
        Center = XYf{x, y};
        Length = len;
        Width = w;
        Angle = a - 90;
        return true;
      }
    } else if (GetSetRoiLine(cmd, x, y, len, a)) {
      // For the other combs a line describes the region: its length becomes Radius, while Length
      // and Width keep their values.
      Center = XYf{x, y};
      Angle = a;
      Radius = len;
      return true;
    }
    // A ROI in no accepted form ends here and is not offered to the base class.
    return false;
  }
  // The reply has the form that suits the comb: a rotated box for the rectangular one, otherwise a
  // line with Radius as its length.
  if (CombMode == 0) {
    if (ReplyRoiRotatedBox(cmd, Center.x, Center.y, Length, Width, Angle, answer)) return true;
  } else if (ReplyRoiLine(cmd, Center.x, Center.y, Radius, Angle, answer)) {
    return true;
  }
  if (IsGetCenterCmd(cmd)) {
    answer = FormatCenterText(Center.x, Center.y, Angle);
    return true;
  }
  if (IsSetCenterCmd(cmd)) {
    float x, y, a;
    if (!GetSetCenter(cmd, x, y, a)) return false;
    Center = XYf{x, y};
    Angle = a;
    return true;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

// RunEdgeFrame surrounds the chosen comb and is told through !FailIfNone how finding nothing is to
// be taken. The lambda captures this, so it must not outlive the call.
bool TLineFinder::Execute(void* image) {
  return edge::RunEdgeFrame(*this, image, !FailIfNone, [this](void* img) {
    switch (CombMode) {
      case 0: return ExecuteRectangularComb(img);
      case 1: return ExecuteCircularComb(img);
      case 2: return ExecuteRadialComb(img);
      // A CombMode outside 0 to 2, which a config may contain since the value is not checked on
      // loading, finds nothing.
      default: return TEdgeOutcome::NoneFound;
    }
  });
}

// Points and Gradients must grow together, because FitStage uses one index for both. The sets need
// to be resized beforehand so that traceLine is a valid index.
void TLineFinder::AddEdge(TCombEdges& edges, size_t traceLine, XYf local, XYf pixel, float gradient,
                          std::vector<XYf>& pixelPoints) {
  // A gradient of exactly 0 counts as positive, so each edge lands in exactly one set.
  TEdgeSet& set = gradient >= 0 ? edges.Positive : edges.Negative;
  set.Points[traceLine].push_back(local);
  set.Gradients[traceLine].push_back(gradient);
  pixelPoints.push_back(pixel);
}

// Takes the edges of both signs in one list and adds no overlay when there are none.
void TLineFinder::DrawEdgePoints(const std::vector<XYf>& pixelPoints) {
  if (!pixelPoints.empty()) AddOverlayPolygon(pixelPoints, "EdgePoints", 5, 1, 1, 1, false);
}

// Turns the collected edges into the final lines. Failed means the library reported an error,
// NoneFound that no line was found or none passed the filters; in both cases no result is written
// here and ChildSystem stays as it was.
TEdgeOutcome TLineFinder::FitStage(TCombEdges& edges) {
  kravik::ArrState state = this->ArrState;
  // The points are in local units, so a pixel tolerance is converted: 2 pixels at a Scale of 0.05
  // units per pixel become 0.1.
  const double tolerance = ToleranceInPixels ? FitTolerance * edges.Scale : FitTolerance;
  const XYf angleRange = AngleActive ? XYf{static_cast<float>(Rad(AngleMin)), static_cast<float>(Rad(AngleMax))}
                                     : XYf{0, 0};
  // Without an active gap limit the number of trace lines is passed, a gap no line within the comb
  // can exceed.
  const int countLimit = MaxGapActive ? MaxGap : TraceLineCount;
  double timeLimit = MaxTime > 0 ? MaxTime : 0;
  // Two searches run below, so for this polarity each gets half the time: a MaxTime of 10 becomes
  // 5 and 5. A MaxTime of 0 or less is passed as 0.
  if (MaxTime > 0 && Polarity == 3) timeLimit /= 2;
  XYf combVector;
  float combRadius = 0;
  int cyclic = 0;
  if (CombMode == 0) {
    combVector = UnitXYfFromAngle(Rad(Angle));
  } else {
    // For arcs and rays the vector is the centre point instead of a direction, and the sign of the
    // radius tells the two apart: positive for CombMode 1, negative for CombMode 2. The sign of
    // the Radius setting itself has no effect.
    combVector = Center;
    combRadius = CombMode == 1 ? std::fabs(Radius) : -std::fabs(Radius);
    // Only a ray comb covering the full turn is cyclic, so that its last ray and its first count
    // as neighbours.
    cyclic = CombMode == 2 && Width >= 360 ? 1 : 0;
  }
  // each sign's points flat, trace line after trace line
  std::vector<XYf> flat;
  // Offsets into flat, one more than there are trace lines. Lists of 2, 0 and 3 points give 0, 2,
  // 2, 5, so an empty trace line shows as two equal offsets.
  std::vector<int> start;
  const TEdgeSet* sets[2] = {&edges.Negative, &edges.Positive};
  void* trees[2] = {nullptr, nullptr};
  for (int k = 0; k < 2; ++k) {
    flat.clear();
    start.assign(1, 0);
    for (const std::vector<XYf>& p : sets[k]->Points) {
      flat.insert(flat.end(), p.begin(), p.end());
      start.push_back(static_cast<int>(flat.size()));
    }
    // The positions of the trace lines are not passed as such, only their order and the comb
    // geometry, so empty trace lines must keep their place. Risk is scaled down by a million: 100
    // becomes 0.0001.
    trees[k] = kravik::combLineFinderFlat(state, flat.data(), start.data(), static_cast<int>(sets[k]->Points.size()),
                                          GoodCount, countLimit, static_cast<float>(Risk * 1e-6),
                                          static_cast<float>(tolerance), angleRange.x, angleRange.y, combVector.x,
                                          combVector.y, combRadius, cyclic, timeLimit);
  }
  if (kravik::_errStr(state)) return TEdgeOutcome::Failed;
  // merge, negative lines first
  std::vector<TFoundLine> lines;
  for (int k = 0; k < 2; ++k) {
    void* tree = trees[k];
    if (!tree) continue;
    // A sign without a lines array adds nothing; the other sign can still deliver lines.
    void* l = FindArrChild(state, tree, "lines", 0);
    if (!l) continue;
    void* fp = FindArrChild(state, tree, "fittedPoints", 0);
    void* rms = FindArrChild(state, tree, "RMS", 0);
    void* span = FindArrChild(state, tree, "spanCount", 0);
    void* gap = FindArrChild(state, tree, "maxGap", 0);
    void* miss = FindArrChild(state, tree, "missing", 0);
    void* idx = FindArrChild(state, tree, "fittedIdx", 0);
    for (int i = 0; i < VecLength(l); ++i) {
      TFoundLine f;
      f.Line = kravik::vecData<Lin2f>(l)[i];
      if (void* pts = ChildAt<void*>(fp, i))
        f.Fitted.assign(kravik::vecData<XYf>(pts), kravik::vecData<XYf>(pts) + VecLength(pts));
      f.Rms = ChildAt<float>(rms, i);
      f.Span = ChildAt<int32_t>(span, i);
      f.Gap = ChildAt<int32_t>(gap, i);
      f.Missing = ChildAt<int32_t>(miss, i);
      double sum = 0;
      int n = 0;
      // The index list has one entry per trace line: the position of the fitted point within that
      // trace line's list, with negative entries skipped. For {0, -1, 2} with gradients 40 and 60
      // at the two points used, the mean is 50.
      if (void* ix = ChildAt<void*>(idx, i)) {
        for (int j = 0; j < VecLength(ix) && j < static_cast<int>(sets[k]->Gradients.size()); ++j) {
          const int32_t q = kravik::vecData<int32_t>(ix)[j];
          const std::vector<float>& g = sets[k]->Gradients[static_cast<size_t>(j)];
          if (q >= 0 && q < static_cast<int32_t>(g.size())) {
            sum += g[static_cast<size_t>(q)];
            ++n;
          }
        }
      }
      f.Gradient = n ? sum / n : 0;
      lines.push_back(std::move(f));
    }
  }
  if (lines.empty()) return TEdgeOutcome::NoneFound;
  // filters
  const XYf base = UnitXYf(edges.BaseDirection);
  // Keeps the lines whose value lies in lo to hi, both ends included, in their present order. A
  // NaN fails the comparison and drops the line, as does a range with lo above hi.
  auto keep = [&lines](auto value, double lo, double hi) {
    std::vector<TFoundLine> kept;
    for (TFoundLine& f : lines) {
      const double v = value(f);
      if (lo <= v && v <= hi) kept.push_back(std::move(f));
    }
    lines = std::move(kept);
  };
  // The angle is measured differently per comb. As the arcsine of a unit vector product it lies
  // between -90 and 90 degrees, and the clamp keeps a product rounded to just above 1 from
  // becoming NaN.
  if (AngleActive2)
    keep(
        [&](const TFoundLine& f) {
          const XYf u = UnitXYf(f.Line.d);
          // Signed tilt against the comb's base direction: base (1, 0) and u = (0.5, 0.866) give
          // 60 degrees.
          if (CombMode == 0) return std::asin(std::clamp(static_cast<double>(CrossXYf(base, u)), -1.0, 1.0));
          // For arcs the tilt is taken against the x axis, whatever the base direction is.
          if (CombMode == 1) return std::asin(std::clamp(static_cast<double>(u.y), -1.0, 1.0));
          const XYf m = AddXYf(f.Line.p, ScaleXYf(f.Line.d, 0.5));
          const XYf r = UnitXYf(SubXYf(m, Center));
          // For rays the reference is the ray from Center through the middle of the line: a line
          // at right angles to that ray has angle 0.
          return std::asin(std::clamp(-static_cast<double>(DotXYf(u, r)), -1.0, 1.0));
        },
        Rad(AngleMin2), Rad(AngleMax2));
  if (LinLenActive) keep([](const TFoundLine& f) { return static_cast<double>(LengthXYf(f.Line.d)); }, LinLenMin, LinLenMax);
  // With GradientAbs a line of -70 passes a range of 50 to 100; without it the sign counts and the
  // line is dropped.
  if (GradientActive)
    keep([this](const TFoundLine& f) { return GradientAbs ? std::fabs(f.Gradient) : f.Gradient; }, GradientMin,
         GradientMax);
  // The code below takes the first line without asking, so an empty list must not get past this
  // point.
  if (lines.empty()) return TEdgeOutcome::NoneFound;
  // count limit
  if (MaxCountActive && MaxCount > 0) {
    // The limit always keeps the strongest gradients, whatever SortBy says; the requested order is
    // applied afterwards to those that remain.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TFoundLine& a, const TFoundLine& b) { return std::fabs(a.Gradient) > std::fabs(b.Gradient); });
    // Capped at MaxPublished as well. When the limit is inactive the list may be longer than 15:
    // all lines are then drawn and counted, but only the first 15 get indexed results.
    const size_t limit = static_cast<size_t>(std::min(MaxCount, MaxPublished));
    if (limit < lines.size()) lines.resize(limit);
  }
  // order
  std::vector<double> key(lines.size());
  // Base direction turned by 90 degrees; projecting a middle point on it gives the line's signed
  // position across the base direction.
  const XYf perp{-base.y, base.x};
  for (size_t i = 0; i < lines.size(); ++i) {
    const TFoundLine& f = lines[i];
    const XYf m = AddXYf(f.Line.p, ScaleXYf(f.Line.d, 0.5));
    double k = 0;
    // Smaller keys come first, so quantities where more is better are negated. Case 1 ranks by
    // number of points: a span of 12 with 2 missing gives -10 and goes ahead of -8.
    switch (SortBy) {
      case 0: k = -std::fabs(f.Gradient); break;
      case 1: k = f.Missing - f.Span; break;
      case 2: k = -LengthXYf(f.Line.d); break;
      default:
        // With a centre the position is the angle around it, from -pi to pi, so the order starts
        // and ends on the negative x side.
        k = CombMode == 0 ? DotXYf(perp, m) : std::atan2(m.y - Center.y, m.x - Center.x);
        break;
    }
    key[i] = InvSort ? -k : k;
  }
  std::vector<size_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorting indices leaves key aligned with lines while comparing, and equal keys keep the order
  // the lines already had.
  std::stable_sort(order.begin(), order.end(), [&key](size_t a, size_t b) { return key[a] < key[b]; });
  std::vector<TFoundLine> sorted;
  sorted.reserve(lines.size());
  for (size_t i : order) sorted.push_back(std::move(lines[i]));
  lines = std::move(sorted);
  // drawing: eleven points along each line, then the fitted points of all, in pixels (mapped in
  // one pass)
  XYfArr drawn;
  for (const TFoundLine& f : lines)
    for (int i = 0; i <= 10; ++i) drawn.push_back(AddXYf(f.Line.p, ScaleXYf(f.Line.d, i / 10.0)));
  for (const TFoundLine& f : lines) drawn.insert(drawn.end(), f.Fitted.begin(), f.Fitted.end());
  drawn = LocalToPixXYfArr(*this, state, drawn);
  std::vector<std::vector<XYf>> polys;
  // Relies on the mapping keeping number and order of the points: line i owns the eleven from 11 *
  // i on, and the fitted points start at 11 * lines.size().
  for (size_t i = 0; i < lines.size(); ++i)
    polys.emplace_back(drawn.begin() + static_cast<long>(11 * i), drawn.begin() + static_cast<long>(11 * i + 11));
  auto drawLines = [&](const char* name, size_t from, size_t to, int width, int markerSize) {
    for (size_t i = from; i < to; ++i) {
      AddOverlayPolygon(polys[i], name, 0, width, 0, 0, false);
      // The last tenth of the line is drawn once more as a separate piece that carries the end
      // marker, so the marker shows the line's direction.
      AddOverlayLines({Lin2f{polys[i][9], SubXYf(polys[i][10], polys[i][9])}}, name, 0, width, 14, markerSize, false);
    }
  };
  drawLines("BestLineFat", 0, 1, 3, 5);
  drawLines("LinesFat", 1, lines.size(), 3, 5);
  const std::vector<XYf> fitted(drawn.begin() + static_cast<long>(11 * lines.size()), drawn.end());
  if (!fitted.empty()) AddOverlayPolygon(fitted, "FittedPoints", 5, 1, 5, 3, false);
  drawLines("BestLine", 0, 1, 1, 3);
  drawLines("Lines", 1, lines.size(), 1, 3);
  // results
  SetFloatValue("LineCount", static_cast<double>(lines.size()));
  // Results are numbered from 1 in sorted order. Indexed results beyond the number of lines are
  // not written here, so LineCount tells how many belong to this run.
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(MaxPublished); ++i) {
    const TFoundLine& f = lines[i];
    const int n = static_cast<int>(i) + 1;
    SetLineValue(IndexedName("Line", n), f.Line);
    SetPointValue(IndexedName("Center", n), AddXYf(f.Line.p, ScaleXYf(f.Line.d, 0.5)));
    SetFloatValue(IndexedName("Length", n), LengthXYf(f.Line.d));
    // Directed angle between -180 and 180 degrees: the same line running the other way differs by
    // 180.
    SetFloatValue(IndexedName("Angle", n), Deg(std::atan2(f.Line.d.y, f.Line.d.x)));
    SetFloatValue(IndexedName("Gradient", n), f.Gradient);
    SetFloatValue(IndexedName("FitNoise", n), f.Rms);
    SetFloatValue(IndexedName("SpanCount", n), f.Span);
    SetFloatValue(IndexedName("PointCount", n), f.Span - f.Missing);
    SetFloatValue(IndexedName("MaxGap", n), f.Gap);
  }
  // own reference system at the best line
  const TFoundLine& best = lines.front();
  const XYf c = AddXYf(best.Line.p, ScaleXYf(best.Line.d, 0.5));
  const M33f in = GetReferenceSystem();
  // Moves the origin to the middle of the best line. The shift precedes the rotation because c is
  // given in the unrotated system; swapped, the origin would in general end up elsewhere.
  ChildSystem = MulM33f(in, TranslationM33f(-c.x, -c.y));
  if (RotateRefsys) ChildSystem = MulM33f(ChildSystem, RotationM33f(-std::atan2(best.Line.d.y, best.Line.d.x)));
  return TEdgeOutcome::Found;
}

}  // namespace zyl
