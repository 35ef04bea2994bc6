/*
 * Finds a circle or arc by sampling trace lines that run from an inner to an outer radius around a
 * centre, picking edges on each line and fitting a circle robustly through them. Execute hands the
 * image to Search through the edge frame runner; Search takes its directions from TraceAngles,
 * collects edge points in local coordinates, fits them, then draws the passes and sets the
 * results. An optional second pass repeats the trace around the circle of the first, whose result
 * stands if the second finds none. Lengths occur in local units, pixels and result units, so scale
 * factors are applied at each crossing. Sample, profile and edge buffers are members that Search
 * overwrites for every trace line, so one object must not run two searches at once.
 */
#include "tools/edge/RadialArcFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/arrtools/ArrToolsCircle.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

using edge::Rad;
using edge::RoundEven;

namespace {
// AddXYf, ScaleXYf and LengthXYf of the foundation, their operations inline for the trace loop
inline XYf AddPt(XYf a, XYf b) {
  // The sum is formed in double and rounded to float once, so the result does not depend on the
  // precision of float intermediates.
  return XYf{static_cast<float>(static_cast<double>(a.x) + b.x), static_cast<float>(static_cast<double>(a.y) + b.y)};
}
inline XYf ScalePt(XYf p, double s) { return XYf{static_cast<float>(s * p.x), static_cast<float>(s * p.y)}; }
inline float LengthPt(XYf p) {
  return static_cast<float>(std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y));
}
constexpr double kPi = 3.14159265358979323846;

// c + r (cos, sin)(a) for every angle, as floats.
std::vector<XYf> Ring(XYf c, double r, const std::vector<double>& angles) {
  // One output point per angle, in the same order; callers rely on this to join rings end to end.
  // No angles give an empty ring.
  std::vector<XYf> p(angles.size());
  edge::RingPoints(c, r, angles.data(), static_cast<int>(angles.size()), p.data());
  return p;
}

// The angles first + k step, k < count.
std::vector<double> Steps(double first, int count, double step) {
  // A negative count is raised to zero first, as its conversion to size_t would otherwise ask for
  // a huge vector. Search can pass one when the sector width is negative.
  std::vector<double> a(static_cast<size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) a[static_cast<size_t>(k)] = first + k * step;
  return a;
}

// The step is in radians and the first point is not repeated at the end. Search passes 72 points
// at 5 degrees, 72 * 5 = 360, and draws the polygon closed.
std::vector<XYf> CircleAround(XYf c, double r, int count, double step) {
  std::vector<double> a(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) a[static_cast<size_t>(k)] = k * step;
  return Ring(c, r, a);
}
}  // namespace

// Declares settings with their defaults, results and overlay layers. The strings tie the parts
// together: ReadConfig tests some of them as store keys, and Search sets results and picks layers
// by name, so a renamed entry has to be changed there too.
void TRadialArcFinder::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  // With these defaults the search runs 360 / 10 = 36 trace lines from radius 20 to radius 80
  // around (100;100), and a circle needs at least 10 fitted points.
  Center = AddDynXYf(XYf{100, 100}, "Center", true);
  Sector = AddDynFloat("Sector", true, 0);
  SectorWid = AddDynFloat("SectorWid", true, 360);
  CombStep = AddDynFloat("CombStep", true, 10);
  InnerRange = AddDynFloat("InnerRange", true, 20);
  OuterRange = AddDynFloat("OuterRange", true, 80);
  LineWid = AddDynInt(0, "LineWid", true);
  SampleStep = AddDynFloat("SampleStep", true, 1);
  SmoothBase = AddDynInt(2, "SmoothBase", true);
  SmoothCount = AddDynInt(1, "SmoothCount", true);
  Differentiation = AddDynInt(1, "Differentiation", true);
  EdgeMode = AddDynInt(0, "EdgeMode", false);
  Polarity = AddDynInt(0, "Polarity", false);
  PThresholdActive = AddDynBool(false, "PThresholdActive");
  PThreshold = AddDynFloat("PThreshold", true, 50);
  Threshold = AddDynFloat("Threshold", true, 10);
  MaxThresholdActive = AddDynBool(false, "MaxThresholdActive");
  MaxThreshold = AddDynFloat("MaxThreshold", true, 150);
  EdgeFilter = AddDynInt(0, "EdgeFilter", true);
  RemoveClose = AddDynBool(false, "RemoveClose");
  CloseDistance = AddDynFloat("CloseDistance", true, 3);
  PixelClose = AddDynBool(true, "PixelClose");
  FitTolerance = AddDynFloat("FitTolerance", true, 1);
  ToleranceInPixels = AddDynBool(true, "ToleranceInPixels");
  GoodPoints = AddDynInt(10, "GoodPoints", true);
  RiskMode = AddDynInt(0, "RiskMode", false);
  MaxSearchCount = AddDynInt(1000, "MaxSearchCount", true);
  Risk = AddDynFloat("Risk", true, 1);
  MatchMode = AddDynInt(2, "MatchMode", false);
  RMSFactor = AddDynFloat("RMSFactor", true, 50);
  StringResult = AddDynBool(false, "StringResult");
  StringCircleResult = AddDynBool(false, "StringCircleResult");
  DualPass = AddDynBool(false, "DualPass");
  ShowFirst = AddDynBool(false, "ShowFirst");
  SampleMode = AddDynInt(0, "SampleMode", false);
  Selection = AddDynString("1", "Selection", false);
  RadiusActive = AddDynBool(false, "RadiusActive");
  RadiusMin = AddDynFloat("RadiusMin", true, 5);
  RadiusMax = AddDynFloat("RadiusMax", true, 80);
  RadiusInvert = AddDynBool(false, "RadiusInvert");
  GradientActive = AddDynBool(false, "GradientActive");
  GradientMin = AddDynFloat("GradientMin", true, 50);
  GradientMax = AddDynFloat("GradientMax", true, 100);
  GradientInvert = AddDynBool(false, "GradientInvert");

  AddCircleResult("Circle", "Circle", 2, "");
  AddPointResult("Center", "Center", 2, "");
  AddFloatResult("Radius", "Radius", 2, "");
  AddFloatResult("Gradient", "Gradient", 2, "");
  AddFloatResult("FitNoise", "Circle fit", 3, "");
  AddFloatResult("FitCount", "Points on circle", 0, "");
  AddFloatResult("FitFraction", "Circle coverage", 0, "");
  AddXYArrayResult("FittedPoints", "Fitted points", 2, "");
  AddXYArrayResult("CirclePolygon", "Circle polygon", 2, "");
  AddFloatResult("Passes", "Passes", 0, "");
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  // The Orig layers take the first pass when a second one follows it. Search forms their names by
  // putting "Orig" before the plain layer name, so each plain layer drawn per pass needs its Orig
  // twin here.
  OverlayItems().AddItem("OrigTraceLines", false, 0x00C0C0);
  OverlayItems().AddItem("OrigEdgePoints", false, 0x808000);
  OverlayItems().AddItem("OrigFittedPoints", false, 0x008000);
  OverlayItems().AddItem("OrigCircle", false, 0x000080);
  OverlayItems().AddItem("OrigCenter", false, 0x000080);
  OverlayItems().AddItem("TraceLines", true, 0x00FFFF);
  OverlayItems().AddItem("EdgePoints", true, 0xFFFF00);
  OverlayItems().AddItem("FittedPoints", true, 0x00FF00);
  OverlayItems().AddItem("Circle", true, 0xFF00FF);
  OverlayItems().AddItem("Center", true, 0xFF00FF);
  OverlayItems().AddItem("Error", true, 0x0000FF);
}

// Converts older key sets before the final read of the parameters. A missing key can mean a
// different value from the default in DefineItems: without RiskMode the mode becomes 1, not 0, and
// without ToleranceInPixels the tolerance counts in local units.
void TRadialArcFinder::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string& s = section;
  // older configurations
  if (!store.ValueExists(s, "StringResult")) StringResult->Constant = true;
  // A middle radius and a width become two radii: Range 50 with RangeWid 20 gives 40 and 60.
  // Without RangeWid the present distance between the radii is kept. Both old keys are deleted, so
  // a later read of the same store does not convert again.
  if (store.ValueExists(s, "Range")) {
    const double inner = InnerRange->Constant, outer = OuterRange->Constant;
    const double range = store.ReadFloat(s, "Range", (inner + outer) / 2);
    const double width = store.ReadFloat(s, "RangeWid", outer - inner);
    InnerRange->Constant = static_cast<float>(range - width / 2);
    OuterRange->Constant = static_cast<float>(range + width / 2);
    store.DeleteKey(s, "Range");
    store.DeleteKey(s, "RangeWid");
  }
  if (!store.ValueExists(s, "RiskMode")) RiskMode->Constant = 1;
  if (!store.ValueExists(s, "ToleranceInPixels")) ToleranceInPixels->Constant = false;
  // The old minimum was a percentage of the trace lines, the new one is a number of points. At 36
  // lines and 60 percent, 21.6 becomes 22.
  if (!store.ValueExists(s, "GoodPoints")) {
    const double fraction = store.ReadFloat(s, "GoodFraction", 60);
    store.DeleteKey(s, "GoodFraction");
    // the trace lines of the settings as they will be read
    ReadDynParams(store, s);
    // TraceAngles depends on step, sector and width, hence the read just before it. The number is
    // written to the store as well, so that the final read finds it.
    GoodPoints->Constant = RoundEven(static_cast<double>(TraceAngles().size()) * fraction / 100);
    store.WriteInteger(s, "GoodPoints", GoodPoints->Constant);
  }
  ReadDynParams(store, s);
}

void TRadialArcFinder::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

// Centre queries and settings come first, then the region commands; what is not recognised goes to
// the base class. A region command that carries neither a point nor a line answers false and does
// not reach the base class.
bool TRadialArcFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetCenterCmd(cmd)) return SetDynCenter(cmd, *Center->X, *Center->Y, Sector);
  if (IsGetCenterCmd(cmd)) return ReplyDynCenter(cmd, *Center->X, *Center->Y, *Sector, answer);
  // the stored constants, also where a setting is linked
  if (ReplyRoiCenteredLine(cmd, Center->X->Constant, Center->Y->Constant,
                           (InnerRange->Constant + OuterRange->Constant) / 2, Sector->Constant, answer))
    return true;
  if (IsSetRoiCmd(cmd)) {
    // While the configuration frame is open and has set a handler, the handler takes the command
    // and the stored constants are not touched here.
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, len, a;
    if (GetSetRoiPoint(cmd, x, y)) {
      Center->X->Constant = x, Center->Y->Constant = y;
      return true;
    }
    // The line's length becomes the middle radius and its angle the sector direction, while the
    // ring keeps its width: radii 20 and 80 with a length of 100 become 70 and 130. The sector
    // width stays as it is.
    if (GetSetRoiLine(cmd, x, y, len, a)) {
      // Taken before the assignments below, since they overwrite the inner radius that the width
      // is computed from.
      const float w = OuterRange->Constant - InnerRange->Constant;
      Center->X->Constant = x, Center->Y->Constant = y, Sector->Constant = a;
      InnerRange->Constant = len - w / 2;
      OuterRange->Constant = len + w / 2;
      return true;
    }
    return false;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

// Returns the directions of the trace lines in radians. An empty list means that the settings give
// no line, which Search reports as an invalid parameter.
std::vector<double> TRadialArcFinder::TraceAngles() const {
  std::vector<double> a;
  const double step = Rad(CombStep->Value());
  // Written as a negation so that a NaN step is refused together with zero and negative ones.
  if (!(step > 0)) return a;
  if (SectorWid->Value() >= 360) {
    // The number of lines is rounded and the circle then divided evenly, so the real step can
    // differ slightly from the setting: 7 degrees gives 51 lines about 7.06 degrees apart. The
    // line at 360 degrees is left out because it would repeat the first.
    const int n = RoundEven(2 * kPi / step);
    for (int k = 0; k < n; ++k) a.push_back(k * 2 * kPi / n);
  } else {
    // The sector extends half its width to each side of its direction. Direction 0, width 90 and
    // step 10 give ten lines from -45 to 45 degrees, both ends included. With width 95 there are
    // also ten, from -47.5 to 42.5, as the step is kept and the rest stays at the end.
    const double a0 = Rad(Sector->Value() - SectorWid->Value() / 2.0), a1 = Rad(Sector->Value() + SectorWid->Value() / 2.0);
    // a relative tolerance keeps a width that is a whole number of steps from losing its last line
    const int n = static_cast<int>(std::floor((a1 - a0) / step + 1e-9)) + 1;
    for (int k = 0; k < n; ++k) a.push_back(a0 + k * step);
  }
  return a;
}

bool TRadialArcFinder::Execute(void* image) {
  const bool ok = edge::RunEdgeFrame(*this, image, false, [this](void* img) {
    return Search(img) ? edge::TEdgeOutcome::Found : edge::TEdgeOutcome::Failed;
  });
  // After a failed search a marker is placed at the set centre, but only where the image is a
  // matrix array.
  if (!ok && IsMatrixArray(image))
    if (TOverlay* o = Overlay()) {
      const TItemColor c = OverlayItemColor("Error");
      o->SetVertexStyle(21, c, 4);
      o->SetPen(0, c, 1);
      if (TOverlayPolygon* m = o->AddMarker(LocalToPixPoint(*this, this->ArrState, Center->Value()), 21, c, 4)) {
        m->name = "Error";
        m->SetVisible(OverlayItemVisible("Error"));
      }
    }
  return ok;
}

// Returns true only if the last pass kept has a circle; only then are the results and ChildSystem
// set. A false return can come early, before the traces are drawn, when filtering, edge search or
// fitting leaves an error.
bool TRadialArcFinder::Search(void* image) {
  kravik::ArrState state = this->ArrState;
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  std::vector<int> selection;
  if (ProfileChart) {
    ProfileChart->ClearSeries();
    // The selection matters only for the chart, so text that cannot be parsed just charts no lines
    // and does not fail the search.
    if (SampleMode->Value() == 2) try {
        selection = ParseIndexNumbers(Selection->Value());
      } catch (const std::exception&) {
        selection.clear();
      }
  }
  const std::vector<double> angles = TraceAngles();
  const int n = static_cast<int>(angles.size());
  if (n < 1) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  const XYf center = Center->Value();
  const double rin = InnerRange->Value(), rout = OuterRange->Value();
  auto toPix = [&](const std::vector<XYf>& pts) {
    return edge::MapPointsOrEach(*this, state, pts, LocalToPixXYfArr, LocalToPixPoint);
  };
  const bool full = SectorWid->Value() >= 360;
  if (full) {
    AddOverlayPolygon(toPix(CircleAround(center, rin, 72, Rad(5))), "ROI", 2, 1, 0, 0, true);
    AddOverlayPolygon(toPix(CircleAround(center, rout, 72, Rad(5))), "ROI", 2, 1, 0, 0, true);
  } else {
    const double a0 = Rad(Sector->Value() - SectorWid->Value() / 2.0), a1 = Rad(Sector->Value() + SectorWid->Value() / 2.0);
    // The outline has its own fixed 5 degree spacing, independent of the trace step. A 90 degree
    // sector gives m = 18 and thus 19 points on each arc.
    const int m = RoundEven((a1 - a0) / Rad(5));
    // along the inner arc and back along the outer one
    const std::vector<double> a = Steps(a0, m + 1, Rad(5));
    std::vector<XYf> roi = Ring(center, rin, a), outer = Ring(center, rout, a);
    // The outer arc is appended in reverse so that the closed polygon runs around the region
    // without crossing itself.
    roi.insert(roi.end(), outer.rbegin(), outer.rend());
    AddOverlayPolygon(toPix(roi), "ROI", 2, 1, 0, 0, true);
  }
  const int minLen = kravik::minTraceLength(SmoothBase->Value(), SmoothCount->Value(), Differentiation->Value()) + 1;
  // What one pass found. Points, Values and Pixels share one index, which the fit's index list
  // also uses, so they must stay the same length and order. Traces and the Pix lists are in
  // pixels, Points and Local in local units, and C, RadiusRes and the Res lists in the result
  // system.
  struct TPass {
    std::vector<Lin2f> Traces;
    std::vector<XYf> Points, Pixels, FittedPix;
    std::vector<float> Values;
    bool Found = false;
    Cir2f Local{0, 0, 0};
    XYf C{0, 0};
    float RadiusRes = 0, Noise = 0, Gradient = 0, Coverage = 0;
    int Count = 0;
    std::vector<XYf> PolyPix, PolyRes, FittedRes;
  };
  std::vector<TPass> passes;
  // Lowered later if the second pass gives no circle. From then on it tells which pass counts as
  // the last.
  int passCount = DualPass->Value() ? 2 : 1;
  const int pol = Polarity->Value(), mode = EdgeMode->Value();
  const int base = SmoothBase->Value(), count = SmoothCount->Value(), diff = Differentiation->Value();
  // the settings every trace line reads, read once
  const float threshold = Threshold->Value(), sampleStep = SampleStep->Value();
  const float maxThreshold = MaxThreshold->Value(), pThreshold = PThreshold->Value();
  const float closeDistance = CloseDistance->Value();
  const int lineWid = LineWid->Value(), sampleMode = SampleMode->Value(), filter = EdgeFilter->Value();
  const bool pThresholdActive = PThresholdActive->Value(), maxThresholdActive = MaxThresholdActive->Value();
  const bool pixelClose = PixelClose->Value(), removeClose = RemoveClose->Value();
  // the filter's offset and gain
  const float o = 0.5f * static_cast<float>(count * (base - 1) + diff), q = diff > 0 ? static_cast<float>(diff) : 1.0f;
  // How a run over the trace lines ended: kFailed leaves Search at once, kInvalid goes on to the
  // drawing without a circle, and kRetry asks for a second run that maps line after line.
  enum { kTraced, kFailed, kInvalid, kRetry };
  for (int p = 1; p <= passCount; ++p) {
    passes.emplace_back();
    TPass& pass = passes.back();
    // The second pass can rely on the first circle being set, because a pass without one leaves
    // the loop.
    const XYf c = p == 1 ? center : XYf{passes[0].Local.x, passes[0].Local.y};
    // Just one pass feeds the chart, the first or the last planned. If the last is chosen and the
    // first of two passes fails, no profile is charted.
    const bool shown = ProfileChart && (ShowFirst->Value() ? p == 1 : p == passCount);
    double sbar = 0, lastThreshold = threshold;
    localLines_.resize(static_cast<size_t>(n));
    units_.resize(static_cast<size_t>(n));
    edge::UnitVectors(angles.data(), n, units_.data());
    for (int k = 0; k < n; ++k) {
      const XYf u = units_[static_cast<size_t>(k)];
      // A line is a start point and a vector, so t = 0 lies on the inner radius and t = 1 on the
      // outer one. The code below uses this fraction t throughout.
      localLines_[static_cast<size_t>(k)] = Lin2f{AddPt(c, ScalePt(u, rin)), ScalePt(u, rout - rin)};
    }
    // The pass over the trace lines: `mapped`, with the lines mapped in one pass before and the
    // edge points after it (the profiles charted wait for them); else line after line, each
    // mapping between the edge searches, as a failing mapping then leaves its error.
    auto tracePass = [&](bool mapped) {
      // A retry runs over the same pass again, so whatever the first attempt collected must go, or
      // its traces and points would be there twice.
      pass.Traces.clear(), pass.Points.clear(), pass.Values.clear();
      candidates_.Clear(), chartQueue_.clear();
      sbar = 0, lastThreshold = threshold;
      for (int k = 0; k < n; ++k) {
        const Lin2f pix = mapped ? pixLines_[static_cast<size_t>(k)]
                                 : LocalToPixLine(*this, state, localLines_[static_cast<size_t>(k)]);
        const double ell = LengthPt(pix.d);
        // Pixels per local unit along this line: radii 20 and 80 with a length of 120 pixels give
        // S = 2. Equal radii divide by zero, and the check below catches the resulting NaN or
        // infinity.
        const double S = ell / std::fabs(rout - rin);
        if (!(S > 0) || !std::isfinite(S)) {
          SetStatusText("Invalid input parameter");
          return kInvalid;  // equal radii: the search ends without a circle
        }
        // Added before any line can be skipped, since the mean is later taken over all n lines.
        sbar += S;
        // The sample distance is in pixels and is turned into a fraction of the line: 1 pixel on
        // 120 gives 1/120.
        const float step = static_cast<float>(sampleStep / ell);
        float t0 = 0;
        // A line that cannot be sampled is left out. Its error has to be cleared, or the error
        // checks further down would end the whole search.
        if (!kravik::sampleClipWide(image, pix, 0, 1, step, static_cast<float>(lineWid), samples_, t0)) {
          kravik::_clearErr(state);
          continue;
        }
        // Too short for the smoothing and differentiation settings. Such a line is skipped before
        // it is recorded, so it is not drawn either.
        if (static_cast<int>(samples_.size()) < minLen) continue;
        // The fraction at the last sample, so that only the sampled part is drawn: t0 = 0.25, step
        // 0.01 and 51 samples give 0.75.
        const float t1 = t0 + step * (static_cast<int>(samples_.size()) - 1);
        pass.Traces.push_back(Lin2f{AddPt(pix.p, ScalePt(pix.d, t0)), ScalePt(pix.d, t1 - t0)});
        if (!edge::FilterTraceSamples(state, samples_, base, count, diff, minLen, profile_) || kravik::_errStr(state))
          return kFailed;
        const int m = static_cast<int>(profile_.size());
        // T is in units without the filter gain q, while the profile still contains it; hence the
        // factor q wherever T is compared with profile values.
        double T = threshold;
        if (pThresholdActive) {
          XYf pk{0, 0};
          if (kravik::findPeakValuesOf(profile_.data(), m, maxThresholdActive ? 1 : 0,
                                       static_cast<float>(maxThreshold * q), pk)) {
            // The reference for the relative threshold follows the polarity: the negative side for
            // 1, the stronger of both for 2, otherwise the positive side. At 50 percent, a
            // strongest value of 80 and q = 1, pt is 40 and replaces an absolute threshold of 10;
            // a smaller pt leaves T alone.
            const double strongest = mode == 1 ? pk.y : pol == 1 ? -pk.x : pol == 2 ? std::max(-pk.x, pk.y) : pk.y;
            const double pt = pThreshold / (100.0 * q) * strongest;
            if (pt > T) T = pt;
          }
        }
        if (mode == 1)
          kravik::findThresholdsInto(profile_.data(), m, static_cast<float>(T * q), found_);
        else if (mode == 0)
          kravik::findPeaksInto(profile_.data(), m, static_cast<float>(T * q),
                                maxThresholdActive ? static_cast<float>(maxThreshold * q) : HUGE_VALF,
                                found_);
        if (kravik::_errStr(state)) return kFailed;
        if (shown) {
          auto add = [&](const std::string& title) {
            if (mapped) chartQueue_.push_back({profile_, title});
            else ProfileChart->AddProfile(profile_, title, 1.0 / q);
            lastThreshold = T;
          };
          // Lines count from 0 here, so 36 lines have their middle at k = 17. The numbers in the
          // selection count from 1.
          const int mid = (n - 1) / 2;
          if (sampleMode == 0 && k == mid) add("Middle trace line");
          if (sampleMode == 1) {
            if (k == 0) add("First trace line");
            else if (k == mid) add("Middle trace line");
            else if (k == n - 1 && !full) add("Last trace line");
          }
          if (sampleMode == 2)
            for (int v : selection)
              if (v == k + 1) add(FormatInvariant("Trace line %d", k + 1));
        }
        // In another edge mode neither search has run and found_ still holds older edges, so the
        // mode has to be tested here as well.
        if ((mode != 0 && mode != 1) || found_.empty()) continue;
        std::vector<XYf>& taken = taken_;
        taken.clear();
        const XYf* pk = found_.data();
        // Polarity 0 accepts zero and positive values, 1 negative ones and 2 both.
        auto matches = [&](float v) { return pol == 2 || (v >= 0 && pol == 0) || (v < 0 && pol == 1); };
        // Index of the one edge to keep when a filter is set: 1 takes the first match, 2 the last,
        // 3 the one of largest magnitude, the earlier of two equals. For values 12, -40 and 25
        // with polarity 2 these are 12, 25 and -40. Filter 0 keeps all matches.
        int pick = -1;
        for (int i = 0; i < static_cast<int>(found_.size()); ++i) {
          if (!matches(pk[i].y)) continue;
          if (filter == 0) taken.push_back(pk[i]);
          else if (filter == 1 && pick < 0) pick = i;
          else if (filter == 2) pick = i;
          else if (filter == 3 && (pick < 0 || std::fabs(pk[i].y) > std::fabs(pk[pick].y))) pick = i;
        }
        if (filter != 0 && pick >= 0 && !(filter == 3 && pk[pick].y == 0)) taken.push_back(pk[pick]);
        // The distance is compared in local units, so 3 pixels at S = 2 become 1.5. It is handed
        // on squared.
        const double d = pixelClose ? closeDistance / S : closeDistance;
        for (const XYf& e : taken) {
          // The filter shortens the profile, so o moves an edge position back to sample positions;
          // base 2, count 1 and differentiation 1 give o = 1. An edge at 30 on a 120 pixel line
          // with sample step 1 and t0 = 0 lies at t = 31/120, which is radius 35.5 between 20 and
          // 80.
          const double t = sampleStep * (o + e.x) / ell + t0;
          const XYf at = AddPt(pix.p, ScalePt(pix.d, t));
          if (mapped) {
            candidates_.Add(at, e.y / q, d * d);
            continue;
          }
          edge::KeepEdgePoint(removeClose, pass.Points, pass.Values, PixToLocalPoint(*this, state, at), e.y / q,
                              d * d);
        }
      }
      // Only a run with mapped lines can ask for a retry, so there is at most one.
      if (mapped && !edge::KeepEdgeCandidates(*this, state, candidates_, removeClose, pass.Points, pass.Values))
        return kRetry;
      return kTraced;
    };
    bool mapped = edge::LocalToPixLinesIfClear(*this, state, localLines_, pixLines_);
    int traced = tracePass(mapped);
    if (traced == kRetry) mapped = false, traced = tracePass(false);
    // Charted only now that the mapped run is final; a retry charts its profiles directly, so none
    // appears twice.
    if (mapped)
      for (const TChartEntry& e : chartQueue_) ProfileChart->AddProfile(e.Profile, e.Title, 1.0 / q);
    chartQueue_.clear();
    if (traced == kFailed) return false;
    if (traced == kInvalid) {
      passCount = static_cast<int>(passes.size());
      goto draw;
    }
    if (shown) {
      // The chart counts the sides differently from the polarity setting: 0 becomes 1, 1 becomes 0
      // and 2 stays. In edge mode 1 it is 1 whatever the polarity.
      const int m = mode == 1 ? 1 : pol == 0 ? 1 : pol == 1 ? 0 : 2;
      if (mode != 1 && MaxThresholdActive->Value())
        ProfileChart->SetThresholds(m, lastThreshold, MaxThreshold->Value());
      else
        ProfileChart->SetThreshold(m, lastThreshold);
    }
    // The mean scale over all lines, used to convert a fit tolerance given in pixels.
    sbar /= n;
    pass.Pixels = edge::MapPointsOrEach(*this, state, pass.Points, LocalToPixXYfArr, LocalToPixPoint);
    // Too few points to fit. In the second pass this sets passCount back to 1, so the first circle
    // becomes the result; in the first pass the search ends without one.
    if (static_cast<int>(pass.Points.size()) < GoodPoints->Value()) {
      passCount = static_cast<int>(passes.size()) > 1 ? 1 : static_cast<int>(passes.size());
      break;
    }
    {
      // The fit works in local units: a tolerance of 1 pixel at a mean scale of 2 is 0.5.
      const double tol = ToleranceInPixels->Value() ? FitTolerance->Value() / sbar : FitTolerance->Value();
      void* pv = NewTypedVec(state, kravik::t::XYf, pass.Points.data(), static_cast<int>(pass.Points.size()));
      void* gv = NewTypedVec(state, kravik::t::Float, pass.Values.data(), static_cast<int>(pass.Values.size()));
      if (!pv || !gv) return false;
      Cir2f circle{0, 0, 0};
      void* idx = nullptr;
      float rms = 0;
      // Risk is set in millionths and RMSFactor in percent, so 1 becomes 0.000001 and 50 becomes
      // 0.5. The index list returned refers to the points as passed in.
      arrtools::robustFitCirEx(state, pv, GoodPoints->Value(), RadiusActive->Value(), RadiusMin->Value(), RadiusMax->Value(),
                               RadiusInvert->Value(), GradientActive->Value(), GradientMin->Value(), GradientMax->Value(),
                               GradientInvert->Value(), gv, RiskMode->Value(), static_cast<float>(Risk->Value() * 1e-6),
                               MaxSearchCount->Value(), MatchMode->Value(), RMSFactor->Value() / 100,
                               static_cast<float>(tol), circle, &idx, &rms);
      if (kravik::_errStr(state)) return false;
      // The test against 1 matters when GoodPoints is zero or less: it keeps the mean gradient
      // below from dividing by zero.
      if (!idx || VecLength(idx) < GoodPoints->Value() || VecLength(idx) < 1) {
        passCount = static_cast<int>(passes.size()) > 1 ? 1 : static_cast<int>(passes.size());
        break;
      }
      pass.Found = true;
      pass.Local = circle;
      const XYf lc{circle.x, circle.y};
      const XYfArr poly = CircleAround(lc, circle.r, 72, Rad(5));
      // in pixels and in the result system in one pass each; where an error is pending or a
      // pass fails, point after point
      bool polyMapped = false;
      if (!kravik::_errStr(state)) {
        pass.PolyPix = LocalToPixXYfArr(*this, state, poly);
        if (!kravik::_errStr(state)) pass.PolyRes = LocalToResultArr(*this, state, poly);
        polyMapped = !kravik::_errStr(state);
        if (!polyMapped) kravik::_clearErr(state);
      }
      if (!polyMapped) {
        pass.PolyPix.clear(), pass.PolyRes.clear();
        for (const XYf& q : poly) {
          pass.PolyPix.push_back(LocalToPixPoint(*this, state, q));
          pass.PolyRes.push_back(LocalToResultPoint(*this, state, q));
        }
      }
      pass.C = LocalToResultPoint(*this, state, lc);
      // The radius is measured in the result system, as the distance between the mapped centre and
      // the mapped circle point in local x direction.
      pass.RadiusRes = DistXYf(LocalToResultPoint(*this, state, XYf{lc.x + circle.r, lc.y}), pass.C);
      // The fit error is scaled like the radius: 0.5 at a local radius of 40 becomes 0.25 when the
      // result radius is 20.
      pass.Noise = circle.r > 0 ? rms * pass.RadiusRes / circle.r : rms;
      double g = 0;
      const int m = VecLength(idx);
      XYfArr fitted;
      for (int i = 0; i < m; ++i) {
        const size_t j = static_cast<size_t>(kravik::vecData<int32_t>(idx)[i]);
        g += pass.Values[j];
        fitted.push_back(pass.Points[j]);
        pass.FittedPix.push_back(pass.Pixels[j]);
      }
      pass.Gradient = static_cast<float>(g / m);
      // Fitted points per trace line in percent: 27 points on 36 lines give 75. Points are
      // counted, not lines, so several edges on one line each add to it.
      pass.Coverage = static_cast<float>(100.0 * m / n);
      pass.Count = m;
      pass.FittedRes = LocalToResultArr(*this, state, fitted);
    }
  }
draw:
  if (passCount > static_cast<int>(passes.size())) passCount = static_cast<int>(passes.size());
  bool valid = false;
  for (int i = 0; i < passCount; ++i) {
    TPass& pass = passes[static_cast<size_t>(i)];
    // Passes before the last one kept go to the Orig layers. After a fallback to one pass, the
    // first is drawn in the plain layers and the failed second is not drawn.
    const std::string prefix = i + 1 < passCount ? "Orig" : "";
    AddOverlayLines(pass.Traces, prefix + "TraceLines", 5, 1, 14, 3, false);
    if (!pass.Pixels.empty()) AddOverlayPolygon(pass.Pixels, prefix + "EdgePoints", 5, 1, 1, 1, false);
    if (!pass.FittedPix.empty()) AddOverlayPolygon(pass.FittedPix, prefix + "FittedPoints", 5, 1, 5, 3, false);
    if (pass.Found) {
      AddOverlayPolygon(pass.PolyPix, prefix + "Circle", 0, 1, 0, 0, true);
      AddOverlayPolygon({LocalToPixPoint(*this, state, XYf{pass.Local.x, pass.Local.y})}, prefix + "Center", 5, 1, 5, 4,
                        false);
    }
    // Results come from the last pass kept only. Passes therefore reports 1 after a fallback, even
    // with DualPass set.
    if (i + 1 == passCount && pass.Found) {
      valid = true;
      SetCircleValue("Circle", Cir2f{pass.C.x, pass.C.y, pass.RadiusRes});
      SetPointValue("Center", pass.C);
      SetFloatValue("Radius", pass.RadiusRes);
      SetFloatValue("Gradient", pass.Gradient);
      SetFloatValue("FitNoise", pass.Noise);
      SetFloatValue("FitFraction", pass.Coverage);
      SetFloatValue("FitCount", pass.Count);
      SetFloatValue("Passes", passCount);
      // The two point lists are filled only on request; the single values above are set whenever a
      // circle is found.
      if (StringResult->Value()) SetXYArrayValue("FittedPoints", pass.FittedRes);
      if (StringCircleResult->Value()) SetXYArrayValue("CirclePolygon", pass.PolyRes);
      // the system is composed with the incoming one, so it moves to the centre found there
      ChildSystem = MulM33f(GetReferenceSystem(), TranslationM33f(-pass.Local.x, -pass.Local.y));
    }
  }
  return valid;
}

}  // namespace zyl
