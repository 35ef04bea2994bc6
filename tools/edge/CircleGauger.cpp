/*
 * Measures a circular edge along trace lines that radiate from a centre, and reports radii,
 * diameters, their spread and the ovality. GaugeCircle runs the job in up to two passes: an
 * optional refining pass finds edge points around the nominal centre and fits a better one, then
 * the measuring pass lays the same fan around that centre and takes one radius per trace line.
 * Layout fixes the number and angles of the lines so that opposite and perpendicular ones can be
 * paired by index, and TraceEdge finds the one edge of a line. TraceEdge reads its settings from
 * trace_, so TakeTraceSettings has to run before a pass. Lines are laid out in the local system,
 * searched in pixels and measured in the result system.
 */
#include "tools/edge/CircleGauger.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

using edge::Rad;
using edge::RoundEven;

namespace {
constexpr double kPi = 3.14159265358979323846;

// AddXYf, ScaleXYf and LengthXYf inline, with their operations
inline XYf Add(XYf a, XYf b) {
  return {static_cast<float>(static_cast<double>(a.x) + b.x), static_cast<float>(static_cast<double>(a.y) + b.y)};
}
inline XYf Scale(XYf p, double s) { return {static_cast<float>(s * p.x), static_cast<float>(s * p.y)}; }
inline float Length(XYf p) {
  return static_cast<float>(std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y));
}
}  // namespace

// Copies the settings that are the same for every trace line into trace_, so that TraceEdge need
// not ask the parameters again for each line. Each pass of GaugeCircle calls it before its first
// TraceEdge; a setting missing here would not reach the search.
void TCircleGauger::TakeTraceSettings() {
  TTraceSettings& t = trace_;
  t.Step = TraceStep->Value();
  t.Width = static_cast<float>(TraceWidth->Value());
  t.Base = SmoothBase->Value(), t.Count = SmoothCount->Value(), t.Diff = Differentiation->Value();
  t.MinLength = kravik::minTraceLength(t.Base, t.Count, t.Diff);
  t.Polarity = Polarity->Value(), t.Mode = EdgeMode->Value(), t.Select = EdgeSelect->Value();
  t.Threshold = Threshold->Value();
}

// The names given here are the keys by which GaugeCircle later sets results and draws overlays, so
// a renamed result or overlay item must be renamed there too.
void TCircleGauger::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  Center = AddDynXYfLinked(XYf{0, 0}, "CenterX", "CenterY", "CenterXVI", "CenterYVI");
  Radius = AddDynFloat("Radius", true, 100);
  TraceLineCount = AddDynInt(36, "TraceLineCount", true);
  SectorStart = AddDynFloat("SectorStart", true, 0);
  SectorStop = AddDynFloat("SectorStop", true, 360);
  // TraceStart and TraceStop are offsets from Radius: with the defaults, a trace line runs from
  // 100 - 10 = 90 to 100 + 10 = 110 from the centre.
  TraceStart = AddDynFloat("TraceStart", true, -10);
  TraceStop = AddDynFloat("TraceStop", true, 10);
  TraceStep = AddDynFloat("TraceStep", true, 1);
  TraceWidth = AddDynInt(0, "TraceWidth", true);
  SmoothBase = AddDynInt(2, "SmoothBase", true);
  SmoothCount = AddDynInt(1, "SmoothCount", true);
  Differentiation = AddDynInt(1, "Differentiation", true);
  EdgeMode = AddDynInt(0, "EdgeMode", false);
  EdgeSelect = AddDynInt(1, "EdgeSelect", false);
  Polarity = AddDynInt(0, "Polarity", false);
  Threshold = AddDynFloat("Threshold", true, 10);
  ActiveRefine = AddDynBool(false, "ActiveRefine");
  ActiveRefineMin = AddDynBool(true, "ActiveRefineMin");
  RefineMin = AddDynInt(30, "RefineMin", true);
  RefineType = AddDynInt(0, "RefineType", false);
  GoodPoints = AddDynInt(25, "GoodPoints", true);
  MaxTries = AddDynInt(250, "MaxTries", true);
  FitTolerance = AddDynFloat("FitTolerance", true, 2);
  ActiveRadiusFit = AddDynBool(false, "ActiveRadiusFit");
  RadiusFit = AddDynFloat("RadiusFit", true, 2);
  ActiveRadiusMinC = AddDynBool(false, "ActiveRadiusMinC");
  RadiusMinC = AddDynInt(30, "RadiusMinC", true);
  ActiveDiameterMinC = AddDynBool(false, "ActiveDiameterMinC");
  DiameterMinC = AddDynInt(15, "DiameterMinC", true);
  // Trace line numbers counted from 1, read only when SampleMode is 2.
  Selection = AddDynString("1", "Selection", false);
  SampleMode = AddDynInt(0, "SampleMode", false);

  AddFloatResult("OK", "OK", 0, "");
  AddFloatResult("CircleFitted", "Circle fitted", 0, "");
  AddFloatResult("BestRadius", "Best radius", 2, "");
  AddPointResult("BestCenter", "Best center", 2, "");
  AddFloatResult("FitRMS", "Fit RMS", 2, "");
  AddFloatResult("RadiusMin", "Radius min", 2, "");
  AddFloatResult("RadiusMax", "Radius max", 2, "");
  AddFloatResult("RadiusMean", "Radius mean", 2, "");
  AddFloatResult("RadiusStd", "Radius Std", 2, "");
  AddFloatResult("RadiusCount", "Number of radius points", 0, "");
  AddLineResult("RadiusMinLine", "RadiusMinLine", 2, "");
  AddLineResult("RadiusMaxLine", "RadiusMaxLine", 2, "");
  AddFloatResult("DiameterMin", "Diameter min", 2, "");
  AddFloatResult("DiameterMax", "Diameter max", 2, "");
  AddFloatResult("DiameterMean", "Diameter mean", 2, "");
  AddFloatResult("DiameterStd", "Diameter Std", 2, "");
  AddFloatResult("DiameterCount", "Number of diameter points", 0, "");
  AddLineResult("DiameterMinLine", "DiameterMinLine", 2, "");
  AddLineResult("DiameterMaxLine", "DiameterMaxLine", 2, "");
  AddFloatResult("Ovality", "Ovality", 2, "");
  OverlayItems().AddItem("FitTraceLines", false, 0x008080);
  OverlayItems().AddItem("FitEdgePoints", false, 0x808000);
  OverlayItems().AddItem("Center", true, 0xFF0000);
  OverlayItems().AddItem("BestCenter", true, 0x00FF00);
  OverlayItems().AddItem("MeanCircle", true, 0x00FF00);
  OverlayItems().AddItem("TraceLines", true, 0x00FFFF);
  OverlayItems().AddItem("EdgePoints", true, 0xFFFF00);
  OverlayItems().AddItem("MinRadius", false, 0x00A5FF);
  OverlayItems().AddItem("MaxRadius", false, 0xFF00FF);
  OverlayItems().AddItem("MinDiameter", false, 0x00A5FF);
  OverlayItems().AddItem("MaxDiameter", false, 0xFF00FF);
  DefineAxesOverlayItems(false, false, false);
}

void TCircleGauger::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TCircleGauger::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

// Tries the forms of a region command in turn: with the configuration frame open, setting is left
// to the frame's callback; otherwise a line sets centre and radius, and a point moves the centre
// alone. What none of these takes goes to the inherited commands.
bool TCircleGauger::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (IsSetRoiCmd(cmd) && ConfigFrameOpen && OnPasteRoi) {
    OnPasteRoi();
    return true;
  }
  // The line's length becomes the radius; its angle is read but has no meaning for a circle and is
  // dropped. The reply below therefore gives 0 as the angle.
  float x, y, len, a;
  if (GetSetRoiLine(cmd, x, y, len, a)) {
    Center->X->Constant = x, Center->Y->Constant = y, Radius->Constant = len;
    return true;
  }
  if (GetSetRoiPoint(cmd, x, y)) {
    Center->X->Constant = x, Center->Y->Constant = y;
    return true;
  }
  const XYf c = Center->Value();
  if (ReplyRoiLine(cmd, c.x, c.y, Radius->Value(), 0, answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

// Chooses the trace line angles. Full is the number of lines a whole turn would hold at this
// spacing, kept a multiple of 4 so that index + Quarter is 90 degrees on and index + 2 * Quarter
// is the opposite line. Count is the number of lines actually laid. The grouping at the end of
// GaugeCircle depends on this.
TCircleGauger::TLayout TCircleGauger::Layout() const {
  TLayout l;
  double a = SectorStart->Value(), b = SectorStop->Value();
  while (b <= a) b += 360;
  // A stop at or below the start is moved on by whole turns first, so 270 to 90 becomes 270 to
  // 450, a sector of 180 degrees, and 0 to 0 becomes a full circle.
  l.FullCircle = a == 0 && b == 360;
  const int n = std::max(1, TraceLineCount->Value());
  if (l.FullCircle) {
    // Rounds up to a multiple of 4: 36 stays 36, 37 becomes 40. The last line stops one step short
    // of 360 degrees, so it does not repeat the first.
    l.Full = (n + 3) / 4 * 4;
    l.Count = l.Full;
  } else {
    // Here the sector has a line at both ends, so n lines make n - 1 gaps. For 10 lines over 90
    // degrees, 9 gaps give 36 per turn; a quarter of 36, plus 1, gives back 10 lines. Rounding up
    // to a multiple of 4 can make the spacing finer and the count higher than asked.
    l.Full = 4 * ((static_cast<int>(std::trunc((n - 1) * 2 * kPi / Rad(b - a))) + 3) / 4);
    l.Count = RoundEven(Rad(b - a) / (2 * kPi) * l.Full + 1);
  }
  l.Quarter = l.Full / 4;
  // A single line in a sector has no gap, which makes Full 0; the test avoids dividing by it.
  l.Step = l.Full > 0 ? 2 * kPi / l.Full : 0;
  l.First = Rad(a);
  return l;
}

// The outcome is either found or failed: too few edges do not fail the run, they only clear the
// "OK" result.
bool TCircleGauger::Execute(void* image) {
  return edge::RunEdgeFrame(*this, image, false, [this](void* img) {
    return GaugeCircle(img) ? edge::TEdgeOutcome::Found : edge::TEdgeOutcome::Failed;
  });
}

// Finds the edge on one pixel trace line: samples it, filters the samples into a profile, picks
// one peak or crossing and turns its profile position back into a pixel point. False means either
// that there is no edge or that the library failed, so callers check the state's error after each
// call. A negative chartLine keeps the profile out of the chart.
bool TCircleGauger::TraceEdge(void* image, const Lin2f& pix, float len, XYf& point, int chartLine) {
  kravik::ArrState state = this->ArrState;
  const TTraceSettings& ts = trace_;
  if (!(len > 0)) return false;
  // Positions along the line run from 0 at its start to 1 at its end, so the sample step in pixels
  // is divided by the length; this is why a zero length is turned away first.
  const float step = ts.Step / len;
  float t0 = 0;
  if (!kravik::sampleClipWide(image, pix, 0, 1, step, ts.Width, samples_, t0)) {
    // Without this, the caller would take the leftover error for a failure and end the whole run
    // because of one line outside the image.
    kravik::_clearErr(state);  // a trace line wholly outside the image has no edge
    return false;
  }
  const int base = ts.Base, count = ts.Count, diff = ts.Diff;
  if (!edge::FilterTraceSamples(state, samples_, base, count, diff, ts.MinLength, profile_)) return false;
  // the filter's offset and gain
  const float o = 0.5f * static_cast<float>(count * (base - 1) + diff), q = diff > 0 ? static_cast<float>(diff) : 1.0f;
  const int pol = ts.Polarity, mode = ts.Mode;
  if (ProfileChart && chartLine >= 0)
    for (const auto& [k, title] : chartLines_)
      if (k == chartLine) {
        TChartEntry e{k, profile_, title, 1.0 / q, mode == 1 ? 1 : pol == 2 ? 1 : pol == 1 ? 0 : 3, ts.Threshold};
        if (deferChart_) {
          chartQueue_.push_back(std::move(e));
        } else {
          ProfileChart->AddProfile(e.Profile, e.Title, e.Scale);
          ProfileChart->SetThreshold(e.Mode, e.Threshold);
        }
      }
  // The filtered profile is larger by the factor q, so the threshold is raised by it instead of
  // dividing every value. With Differentiation 3 a threshold of 10 is compared as 30, while the
  // chart scales the profile by 1/3 and shows the threshold as 10.
  const float th = ts.Threshold * q;
  const int m = static_cast<int>(profile_.size());
  if (mode == 0) kravik::findPeaksInto(profile_.data(), m, th, HUGE_VALF, found_);
  else if (mode == 1) kravik::findThresholdsInto(profile_.data(), m, th, found_);
  else return false;
  // Polarity 1 keeps edges with a negative value, 2 those with a positive one; any other value
  // gives sigma 0, which makes the product below 0 for every edge and so rejects none.
  const int sigma = pol == 1 ? -1 : pol == 2 ? 1 : 0;
  int chosen = -1;
  float best = -1;
  for (int i = 0; i < static_cast<int>(found_.size()); ++i) {
    const XYf e = found_[static_cast<size_t>(i)];
    if (e.y * sigma < 0) continue;
    const float v = std::fabs(e.y);
    // EdgeSelect 0 takes the first edge that passes the polarity test, 2 the last, and any other
    // value the strongest. Because of the >=, the later of two equally strong edges wins.
    if (ts.Select == 0) {
      chosen = i;
      break;
    }
    if (ts.Select == 2 || v >= best) {
      chosen = i;
      best = std::max(best, v);
    }
  }
  if (chosen < 0) return false;
  const float x = found_[static_cast<size_t>(chosen)].x;
  point = Add(pix.p, Scale(pix.d, t0 + (x + o) * step));
  return true;
}

// Draws the queued profiles of trace lines up to and including `last` and drops the rest.
// ProfileChart is used without a test, so callers make sure it is set.
void TCircleGauger::FlushChart(int last) {
  for (const TChartEntry& e : chartQueue_)
    if (e.Line <= last) {
      ProfileChart->AddProfile(e.Profile, e.Title, e.Scale);
      ProfileChart->SetThreshold(e.Mode, e.Threshold);
    }
  chartQueue_.clear();
}

// Returns false only for invalid parameters or a library error. Finding no edge, or no circle in
// the refining pass, still runs to the end and returns true, with the counts and "OK" telling the
// result.
bool TCircleGauger::GaugeCircle(void* image) {
  kravik::ArrState state = this->ArrState;
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  const TLayout lay = Layout();
  const int s = lay.Count, q = lay.Quarter;
  // Emptied even without a chart, as TraceEdge looks through this list for each charted line.
  chartLines_.clear();
  if (ProfileChart) {
    ProfileChart->ClearSeries();
    if (SampleMode->Value() == 0) {
      chartLines_ = {{TraceLineCount->Value() / 2, "Middle trace line"}};
    } else if (SampleMode->Value() == 1) {
      chartLines_ = {{0, "First trace line"}, {s / 2, "Middle trace line"}};
      // On a full circle the last line is the neighbour of the first, so it is charted only for a
      // sector.
      if (!lay.FullCircle) chartLines_.push_back({s - 1, "Last trace line"});
    } else if (SampleMode->Value() == 2) {
      std::vector<int> sel;
      try {
        sel = ParseIndexNumbers(Selection->Value());
      } catch (const std::exception&) {
        // A selection text that cannot be parsed charts nothing; it does not stop the measurement.
        sel.clear();
      }
      // Numbers in the text start at 1, trace line indexes at 0. A number beyond the last line
      // matches no index and is simply not charted.
      for (int v : sel) chartLines_.push_back({v - 1, FormatInvariant("Trace line %d", v)});
    }
  }
  const XYf nominal = Center->Value();
  AddOverlayPolygon({LocalToPixPoint(*this, state, nominal)}, "Center", 5, 1, 3, 3, false);
  XYf c = nominal;
  double rho = Radius->Value();
  bool fitted = false;
  double rms = 0;
  // Both ends come from the nominal radius, also in the measuring pass: refining moves the centre
  // of the fan but not the range searched along each line.
  const double r0 = Radius->Value() + TraceStart->Value(), r1 = Radius->Value() + TraceStop->Value();
  // the local trace lines around `from`, in pixels in one pass where that maps them (else line
  // after line, between the edge searches, as a failing mapping then leaves its error)
  // the trace lines' directions, the same for both passes
  angles_.resize(static_cast<size_t>(s)), units_.resize(static_cast<size_t>(s));
  for (int k = 0; k < s; ++k) angles_[static_cast<size_t>(k)] = lay.First + k * lay.Step;
  edge::UnitVectors(angles_.data(), s, units_.data());
  auto layLines = [&](XYf from) {
    localLines_.resize(static_cast<size_t>(s));
    for (int k = 0; k < s; ++k) {
      const XYf d = units_[static_cast<size_t>(k)];
      localLines_[static_cast<size_t>(k)] = Lin2f{Add(from, Scale(d, r0)), Scale(d, r1 - r0)};
    }
    // On false the caller falls back to mapping each line itself through traceLine, using
    // localLines_, and lengths_ is not filled; the `mapped` flag passed to the two helpers below
    // must therefore be this call's result.
    if (!edge::LocalToPixLinesIfClear(*this, state, localLines_, pixLines_)) return false;
    // their lengths together, so that no line waits on its own square root
    lengths_.resize(static_cast<size_t>(s));
    for (int k = 0; k < s; ++k) lengths_[static_cast<size_t>(k)] = Length(pixLines_[static_cast<size_t>(k)].d);
    return true;
  };
  auto lineLength = [&](bool mapped, int k, const Lin2f& l) {
    return mapped ? lengths_[static_cast<size_t>(k)] : Length(l.d);
  };
  auto traceLine = [&](bool mapped, int k) {
    return mapped ? pixLines_[static_cast<size_t>(k)] : LocalToPixLine(*this, state, localLines_[static_cast<size_t>(k)]);
  };
  // The refining pass replaces the nominal centre and radius only when enough edge points were
  // found and a circle came out of them; otherwise c and rho stay nominal and "CircleFitted"
  // becomes 0.
  if (ActiveRefine->Value()) {
    const bool mapped = layLines(nominal);
    drawnLines_.clear();
    edgePix_.clear(), edgeLocal_.clear();
    double u = 1;
    TakeTraceSettings();
    drawnLines_.reserve(static_cast<size_t>(s));
    for (int k = 0; k < s; ++k) {
      const Lin2f l = traceLine(mapped, k);
      drawnLines_.push_back(l);
      const float len = lineLength(mapped, k, l);
      // Local units per pixel, taken from the last line that has a length: a line of 20 local
      // units covering 40 pixels gives 0.5. The circle fit needs it for its tolerance.
      if (len > 0) u = (r1 - r0) / len;
      XYf p;
      if (TraceEdge(image, l, len, p, -1)) {
        edgePix_.push_back(p);
        // edgeLocal_ has to stay parallel to edgePix_, since the fit returns indexes into the
        // local points that are then used on the pixel points.
        if (!mapped) edgeLocal_.push_back(PixToLocalPoint(*this, state, p));
      }
      if (kravik::_errStr(state)) return false;
    }
    if (mapped) {
      // the edge points in one pass; where that fails, point after point up to the first that fails
      edgeLocal_ = PixToLocalXYfArr(*this, state, edgePix_);
      if (kravik::_errStr(state)) {
        kravik::_clearErr(state);
        for (size_t j = 0; j < edgePix_.size(); ++j) {
          edgeLocal_[j] = PixToLocalPoint(*this, state, edgePix_[j]);
          if (kravik::_errStr(state)) return false;
        }
      }
    }
    const std::vector<XYf>& pix = edgePix_;
    const std::vector<XYf>& local = edgeLocal_;
    const int m = static_cast<int>(local.size());
    std::vector<XYf> used;
    if (m > 0 && (!ActiveRefineMin->Value() || m >= RefineMin->Value())) {
      void* pv = NewTypedVec(state, kravik::t::XYf, local.data(), m);
      if (!pv) return false;
      // Type 0 takes the centre of gravity of the polygon through the edge points and their mean
      // distance from it as radius. It uses every point, so a stray edge pulls the centre, and it
      // leaves the RMS at 0.
      if (RefineType->Value() == 0) {
        XYf g;
        if (kravik::_polygonCenterOfGravity2f(state, pv, &g)) {
          c = g;
          double sum = 0;
          for (const XYf& p : local) sum += DistXYf(p, c);
          rho = sum / m;
          used = pix;
          fitted = true;
        }
      } else {
        Cir2f circle{0, 0, 0};
        void* idx = nullptr;
        float fitRms = 3.4e38f;
        // FitTolerance is given in pixels while the points are local, hence the factor u: 2 pixels
        // at 0.5 units per pixel allow 1 unit.
        kravik::robustFitCir(state, pv, GoodPoints->Value(), 0, 0, 0, 0, 0.1f, MaxTries->Value(), 1, 0,
                             static_cast<float>(FitTolerance->Value() * u), circle, &idx, &fitRms);
        if (kravik::_errStr(state)) return false;
        if (circle.r > 0 && idx && VecLength(idx) > 0) {
          c = XYf{circle.x, circle.y};
          rho = circle.r;
          rms = fitRms;
          fitted = true;
          // Only the points the fit kept are shown as "FitEdgePoints".
          for (int i = 0; i < VecLength(idx); ++i) used.push_back(pix[static_cast<size_t>(kravik::vecData<int32_t>(idx)[i])]);
        }
      }
    }
    AddOverlayLines(drawnLines_, "FitTraceLines", 5, 1, 14, 3, false);
    if (!used.empty()) AddOverlayPolygon(used, "FitEdgePoints", 5, 1, 5, 3, false);
  }
  AddOverlayPolygon({LocalToPixPoint(*this, state, c)}, "BestCenter", 5, 1, 3, 3, false);
  // measuring pass
  const XYf cRes = LocalToResultPoint(*this, state, c);
  // One slot per trace line, empty where no edge was found. The entries of edgePix and edgeRes
  // with the same index mean something only while the radius is present, so later steps test the
  // radius first.
  std::vector<std::optional<double>> radius(static_cast<size_t>(s));
  std::vector<XYf> edgePix(static_cast<size_t>(s)), edgeRes(static_cast<size_t>(s));
  const bool mapped = layLines(c);
  // with the lines mapped in one pass, the edge points are too, after the search: the profiles
  // charted wait for them, to be drawn only up to a trace line whose point cannot be mapped
  deferChart_ = mapped && ProfileChart;
  chartQueue_.clear();
  drawnLines_.clear();
  edgePix_.clear(), edgeLine_.clear();
  TakeTraceSettings();
  drawnLines_.reserve(static_cast<size_t>(s));
  for (int k = 0; k < s; ++k) {
    const Lin2f l = traceLine(mapped, k);
    drawnLines_.push_back(l);
    XYf p;
    if (TraceEdge(image, l, lineLength(mapped, k, l), p, k)) {
      edgePix[static_cast<size_t>(k)] = p;
      if (mapped) {
        edgePix_.push_back(p), edgeLine_.push_back(k);
      } else {
        edgeRes[static_cast<size_t>(k)] = PixToResultPoint(*this, state, p);
        // Distances are taken between points already in the result system, so the radii carry its
        // units and need no scaling afterwards.
        radius[static_cast<size_t>(k)] = DistXYf(cRes, edgeRes[static_cast<size_t>(k)]);
      }
    }
    if (kravik::_errStr(state)) {
      // Draws the profiles up to the failing line, as they would have appeared had they been
      // charted during the search, and switches the queueing off before leaving.
      if (deferChart_) FlushChart(k);
      deferChart_ = false;
      return false;
    }
  }
  if (mapped) {
    deferChart_ = false;
    XYfArr res = PixToResultArr(*this, state, edgePix_);
    // When mapping all points at once fails, they are mapped one by one to find out which is at
    // fault; if each succeeds alone, the run goes on.
    if (kravik::_errStr(state)) {
      kravik::_clearErr(state);
      for (size_t j = 0; j < edgePix_.size(); ++j) {
        res[j] = PixToResultPoint(*this, state, edgePix_[j]);
        if (kravik::_errStr(state)) {
          if (ProfileChart) FlushChart(edgeLine_[j]);
          return false;
        }
      }
    }
    if (ProfileChart) FlushChart(s);
    for (size_t j = 0; j < edgePix_.size(); ++j) {
      const size_t k = static_cast<size_t>(edgeLine_[j]);
      edgeRes[k] = res[j];
      radius[k] = DistXYf(cRes, res[j]);
    }
  }
  const std::vector<Lin2f>& lines = drawnLines_;
  // Drops radii too far from the mean of all radii. The mean is taken once and not renewed: for
  // 100, 100, 100 and 108 it is 102, so with a limit of 2 the value 108 goes, and the others,
  // exactly 2 away, stay. A dropped radius is also missing from the edge points, diameters and
  // counts below.
  if (ActiveRadiusFit->Value()) {
    double sum = 0;
    int n = 0;
    for (const auto& r : radius)
      if (r) sum += *r, ++n;
    if (n > 0)
      for (auto& r : radius)
        if (r && std::fabs(*r - sum / n) > RadiusFit->Value()) r.reset();
  }
  AddOverlayLines(lines, "TraceLines", 5, 1, 14, 3, false);
  std::vector<XYf> kept;
  for (int k = 0; k < s; ++k)
    if (radius[static_cast<size_t>(k)]) kept.push_back(edgePix[static_cast<size_t>(k)]);
  if (!kept.empty()) AddOverlayPolygon(kept, "EdgePoints", 5, 1, 5, 3, false);
  // radii, diameters, ovality
  std::vector<double> radii, diameters;
  int rMin = -1, rMax = -1;
  std::pair<int, int> dMin{-1, -1}, dMax{-1, -1};
  double dMinV = 0, dMaxV = 0;
  double ovality = 10;
  bool anyGroup = false;
  // A sector has fewer lines than a whole turn, so partner indexes can lie past the end and must
  // be tested before the radius is read.
  auto has = [&](int k) { return k < s && radius[static_cast<size_t>(k)].has_value(); };
  auto R = [&](int k) { return *radius[static_cast<size_t>(k)]; };
  // A diameter is the sum of two opposite radii. Since the comparisons are strict, the first pair
  // found keeps the minimum or maximum on a tie.
  auto diameter = [&](int i, int j) {
    const double v = R(i) + R(j);
    if (diameters.empty() || v < dMinV) dMinV = v, dMin = {i, j};
    if (diameters.empty() || v > dMaxV) dMaxV = v, dMax = {i, j};
    diameters.push_back(v);
  };
  for (int p = 0; p < std::min(s, q); ++p) {
    for (int m = 0; m < 4; ++m) {
      const int k = p + m * q;
      if (!has(k)) continue;
      if (rMin < 0 || R(k) < R(rMin)) rMin = k;
      if (rMax < 0 || R(k) > R(rMax)) rMax = k;
      radii.push_back(R(k));
    }
    if (has(p) && has(p + 2 * q)) diameter(p, p + 2 * q);
    if (has(p + q) && has(p + 3 * q)) diameter(p + q, p + 3 * q);
    if (has(p) && has(p + q) && has(p + 2 * q) && has(p + 3 * q)) {
      const double ratio = (R(p) + R(p + 2 * q)) / (R(p + q) + R(p + 3 * q));
      // Taking the ratio or its inverse, whichever is smaller, keeps the value at 1 or below:
      // perpendicular diameters of 200 and 204 give about 0.98. The smallest over all groups is
      // reported; the starting value 10 is above any of them, and 0 is reported when no group was
      // complete.
      ovality = std::min({ovality, ratio, 1 / ratio});
      anyGroup = true;
    }
  }
  if (!anyGroup) ovality = 0;
  // Divides by the number of values, so it must not be called with an empty list; both callers
  // check that first.
  auto stats = [](const std::vector<double>& v, double& mean, double& sd) {
    double s1 = 0, s2 = 0;
    for (double x : v) s1 += x, s2 += x * x;
    mean = s1 / v.size();
    // Rounding can make the difference slightly negative for nearly equal values, which the square
    // root would turn into NaN.
    sd = std::sqrt(std::max(0.0, s2 / v.size() - mean * mean));
  };
  if (!radii.empty()) {
    double mean, sd;
    stats(radii, mean, sd);
    SetFloatValue("RadiusMin", R(rMin));
    SetFloatValue("RadiusMax", R(rMax));
    SetFloatValue("RadiusMean", mean);
    SetFloatValue("RadiusStd", sd);
    SetLineValue("RadiusMinLine", Lin2f{cRes, SubXYf(edgeRes[static_cast<size_t>(rMin)], cRes)});
    SetLineValue("RadiusMaxLine", Lin2f{cRes, SubXYf(edgeRes[static_cast<size_t>(rMax)], cRes)});
    const XYf cPix = LocalToPixPoint(*this, state, c);
    AddOverlayPolygon({cPix, edgePix[static_cast<size_t>(rMin)]}, "MinRadius", 0, 1, 0, 0, false);
    AddOverlayPolygon({cPix, edgePix[static_cast<size_t>(rMax)]}, "MaxRadius", 0, 1, 0, 0, false);
    std::vector<XYf> circle;
    // The mean radius is in result units, so the circle is built there, one point every 5 degrees,
    // and mapped to pixels point by point.
    for (int i = 0; i < 72; ++i) {
      const double a = Rad(5.0 * i);
      circle.push_back(ResultToPixPoint(
          *this, state,
          XYf{static_cast<float>(cRes.x + mean * std::cos(a)), static_cast<float>(cRes.y + mean * std::sin(a))}));
    }
    AddOverlayPolygon(circle, "MeanCircle", 0, 1, 0, 0, true);
  }
  if (!diameters.empty()) {
    double mean, sd;
    stats(diameters, mean, sd);
    SetFloatValue("DiameterMin", dMinV);
    SetFloatValue("DiameterMax", dMaxV);
    SetFloatValue("DiameterMean", mean);
    SetFloatValue("DiameterStd", sd);
    // Joins the two measured edge points themselves, from the first line of the pair to the
    // second.
    auto line = [&](std::pair<int, int> d) {
      const XYf a = edgeRes[static_cast<size_t>(d.first)], b = edgeRes[static_cast<size_t>(d.second)];
      return Lin2f{a, SubXYf(b, a)};
    };
    SetLineValue("DiameterMinLine", line(dMin));
    SetLineValue("DiameterMaxLine", line(dMax));
    AddOverlayPolygon({edgePix[static_cast<size_t>(dMin.first)], edgePix[static_cast<size_t>(dMin.second)]}, "MinDiameter",
                      0, 1, 0, 0, false);
    AddOverlayPolygon({edgePix[static_cast<size_t>(dMax.first)], edgePix[static_cast<size_t>(dMax.second)]}, "MaxDiameter",
                      0, 1, 0, 0, false);
  }
  // The radius is still in local units here; it is mapped as a vector starting at the centre, and
  // the length of the mapped vector is the reported radius. Without a fit this is the nominal
  // radius.
  const Lin2f rl = LocalToResultLine(*this, state, Lin2f{c, XYf{static_cast<float>(rho), 0}});
  SetFloatValue("BestRadius", LengthXYf(rl.d));
  SetPointValue("BestCenter", cRes);
  SetFloatValue("RadiusCount", static_cast<double>(radii.size()));
  SetFloatValue("DiameterCount", static_cast<double>(diameters.size()));
  SetFloatValue("Ovality", ovality);
  SetFloatValue("CircleFitted", fitted ? 1 : 0);
  SetFloatValue("FitRMS", fitted ? rms : 0);
  // Only the minimum counts that are switched on are tested, and radii are counted after the
  // RadiusFit filter.
  bool ok = true;
  if (ActiveRadiusMinC->Value() && static_cast<int>(radii.size()) < RadiusMinC->Value()) ok = false;
  else if (ActiveDiameterMinC->Value() && static_cast<int>(diameters.size()) < DiameterMinC->Value()) ok = false;
  SetFloatValue("OK", ok ? 1 : 0);
  DrawAllAxes();
  return true;
}

}  // namespace zyl
