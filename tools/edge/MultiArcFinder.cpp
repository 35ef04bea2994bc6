/*
 * Looks for one circle around each point of the active polygons and reports radii, centres and
 * counts. Execute checks the image and runs Measure inside the common edge frame; Measure traces
 * radial lines from a centre, gathers their edge points in local coordinates and fits a circle
 * robustly. The polygon list is created in DefineItems, so that has to run before configuration,
 * commands or measuring. ReadConfig, WriteConfig and ExecuteCmd work on the same list. The member
 * buffers for lines, samples and candidates are reused from centre to centre, so one object cannot
 * measure twice at the same time.
 */
#include "tools/edge/MultiArcFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/PolygonFile.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/TraceEdges.h"

namespace zyl {

using edge::Rad;
using edge::RoundEven;

namespace {
// AddXYf, ScaleXYf and LengthXYf of the foundation, their operations inline for the trace loop
inline XYf AddPt(XYf a, XYf b) {
  // The sum is formed in double and rounded to float once.
  return XYf{static_cast<float>(static_cast<double>(a.x) + b.x), static_cast<float>(static_cast<double>(a.y) + b.y)};
}
inline XYf ScalePt(XYf p, double s) { return XYf{static_cast<float>(s * p.x), static_cast<float>(s * p.y)}; }
inline float LengthPt(XYf p) {
  return static_cast<float>(std::sqrt(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y));
}
constexpr double kPi = 3.14159265358979323846;

std::string Replace(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}
}  // namespace

// Registers the results and overlay items by name. Measure and DrawTraceLines address them by
// these same strings, so a name has to be changed in both places.
void TMultiArcFinder::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  polygons_ = std::make_unique<TXPolygonList>(this);
  AddFloatResult("OKCount", "OK count", 0, "");
  AddFloatResult("ErrorCount", "Error count", 0, "");
  AddFloatResult("TotalCount", "Total count", 0, "");
  AddFloatResult("AllOK", "All OK", 0, "");
  AddFloatResult("AllError", "All Error", 0, "");
  AddTextResult("OKIndex", "OKIndex");
  AddTextResult("AllRadii", "All radii");
  AddTextResult("AllCenters", "All centers");
  AddFloatResult("MinRadius", "Min radius", 2, "");
  AddFloatResult("MaxRadius", "Max radius", 2, "");
  AddFloatResult("MinFittedPoints", "Min fitted points", 0, "");
  AddFloatResult("MaxFittedPoints", "Max fitted points", 0, "");
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("TraceLines", false, DefaultOverlayColor());
  OverlayItems().AddItem("EdgePoints", true, 0xCD5A6A);
  OverlayItems().AddItem("FittedPoints", true, 0x90EE90);
  OverlayItems().AddItem("Circle", true, 0xFF00FF);
  OverlayItems().AddItem("Center", false, DefaultOverlayColor());
  OverlayItems().AddItem("CenterAxes", false, 0x000080);
  // The remainder gives polygon 10 the key Ctrl+0. For n = 3 the command reads
  // SET;OBJECT=ROI;NUMBER=3;SOURCE=CLIPBOARD.
  for (int n = 1; n <= 10; ++n)
    AddAction(FormatInvariant("%s %d", "Set polygon", n),
              FormatInvariant("%s;%s=%s;%s=%d;%s=%s", "SET", "OBJECT", "ROI", "NUMBER", n, "SOURCE", "CLIPBOARD"), 1,
              FormatInvariant("Ctrl+%d", n % 10));
  // These commands end in the CLEAR branch of ExecuteCmd, which refuses a number beyond the
  // present list.
  for (int n = 1; n <= 10; ++n)
    AddAction(FormatInvariant("%s %d", "Clear polygon", n),
              FormatInvariant("%s;%s=%s;%s=%d", "CLEAR", "OBJECT", "ROI", "NUMBER", n), 1,
              FormatInvariant("Ctrl+Shift+%d", n % 10));
}

// Each setting passes its present value as the default, so a key absent from the store leaves it
// unchanged.
void TMultiArcFinder::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string& s = section;
  // A Centers entry with text takes precedence; PolygonList is read only when there is none.
  const std::string centers = store.ReadString(s, "Centers", "");
  if (!centers.empty())
    polygons_->SetPolygonsText(centers);
  else
    polygons_->LoadFromText(store.ReadString(s, "PolygonList", polygons_->SaveToText()));
  auto rf = [&](const char* k, float& v) { v = static_cast<float>(store.ReadFloat(s, k, v)); };
  auto ri = [&](const char* k, int& v) { v = store.ReadInteger(s, k, v); };
  auto rb = [&](const char* k, bool& v) { v = store.ReadBool(s, k, v); };
  rf("Sector", Sector);
  rf("SectorWid", SectorWid);
  rf("InnerRange", InnerRange);
  rf("OuterRange", OuterRange);
  rf("CombStep", CombStep);
  rf("Threshold", Threshold);
  rf("FitTolerance", FitTolerance);
  rb("ToleranceInPixels", ToleranceInPixels);
  ri("RiskMode", RiskMode);
  rf("Risk", Risk);
  ri("MaxSearchCount", MaxSearchCount);
  ri("EdgeMode", EdgeMode);
  ri("MatchMode", MatchMode);
  ri("SmoothBase", SmoothBase);
  ri("SmoothCount", SmoothCount);
  ri("Differentiation", Differentiation);
  ri("Polarity", Polarity);
  ri("GoodPoints", GoodPoints);
  rb("RadiusActive", RadiusActive);
  rf("RadiusMin", RadiusMin);
  rf("RadiusMax", RadiusMax);
  rf("SampleStep", SampleStep);
  rb("RemoveClose", RemoveClose);
  rf("CloseDistance", CloseDistance);
  rb("PixelClose", PixelClose);
  GridString = store.ReadString(s, "GridString", GridString);
}

// The keys have to stay the same as in ReadConfig, or a setting falls back to its present value on
// loading.
void TMultiArcFinder::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string& s = section;
  store.WriteString(s, "PolygonList", polygons_->SaveToText());
  store.WriteString(s, "Centers", "");
  store.WriteFloat(s, "Sector", Sector);
  store.WriteFloat(s, "SectorWid", SectorWid);
  store.WriteFloat(s, "InnerRange", InnerRange);
  store.WriteFloat(s, "OuterRange", OuterRange);
  store.WriteFloat(s, "CombStep", CombStep);
  store.WriteFloat(s, "SampleStep", SampleStep);
  store.WriteFloat(s, "Threshold", Threshold);
  store.WriteFloat(s, "FitTolerance", FitTolerance);
  store.WriteBool(s, "ToleranceInPixels", ToleranceInPixels);
  store.WriteInteger(s, "GoodPoints", GoodPoints);
  store.WriteFloat(s, "Risk", Risk);
  store.WriteInteger(s, "MaxSearchCount", MaxSearchCount);
  store.WriteInteger(s, "RiskMode", RiskMode);
  store.WriteInteger(s, "MatchMode", MatchMode);
  store.WriteInteger(s, "EdgeMode", EdgeMode);
  store.WriteInteger(s, "SmoothBase", SmoothBase);
  store.WriteInteger(s, "SmoothCount", SmoothCount);
  store.WriteInteger(s, "Differentiation", Differentiation);
  store.WriteInteger(s, "Polarity", Polarity);
  store.WriteBool(s, "RadiusActive", RadiusActive);
  store.WriteFloat(s, "RadiusMin", RadiusMin);
  store.WriteFloat(s, "RadiusMax", RadiusMax);
  store.WriteBool(s, "RemoveClose", RemoveClose);
  store.WriteFloat(s, "CloseDistance", CloseDistance);
  store.WriteBool(s, "PixelClose", PixelClose);
  store.WriteString(s, "GridString", GridString);
}

// Reads NUMBER as a whole decimal and reports a bad one. With checkRange off the caller may name a
// polygon the list does not have yet, as SET does.
bool TMultiArcFinder::CommandIndex(const TZylCmd& cmd, int& n, bool checkRange) {
  const std::string text = cmd.GetValue("NUMBER");
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "12x" leaves the end pointer on x and is
  // refused. Empty text needs its own test because it would otherwise pass as 0.
  if (text.empty() || *end != 0) {
    ReportError(FormatInvariant("ERROR: ExecuteCmd index \"%s\" not valid", text.c_str()));
    return false;
  }
  n = static_cast<int>(v);
  if (checkRange && (n < 1 || n > polygons_->Count())) {
    ReportError(FormatInvariant("ERROR: ExecuteCmd index \"%d\" out of range", n));
    return false;
  }
  return true;
}

// Branches are tried in order and most compare the exact number of keys, so a command with an
// extra key falls through to the base class.
bool TMultiArcFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  const int keys = cmd.GetCount();
  // a malformed points text is reported and changes nothing, in the list or in the frame
  const auto wellFormed = [this](const std::string& value) {
    const std::string error = PolygonCommandError(value);
    if (!error.empty()) ReportError(error);
    return error.empty();
  };
  if (IsSetRoiCmd(cmd) && cmd.HasKey("VALUE")) {
    const std::string value = cmd.GetValue("VALUE");
    if (!wellFormed(value)) return false;
    // While the configuration frame is open the points go to it, and the list here is left alone.
    if (ConfigFrameOpen && OnPasteToActive) return OnPasteToActive(value);
    if (keys == 3 && cmd.HasKey("NUMBER")) {
      int n = 0;
      // The list is grown to reach the number: NUMBER=5 on a list of two adds three polygons, and
      // the text is placed in the fifth.
      if (!CommandIndex(cmd, n, false)) return false;
      while (polygons_->Count() < n) polygons_->Add();
      polygons_->PlaceOne(n - 1, value);
      return true;
    }
    // Without a number the text is given to the list as a whole, which needs at least one polygon
    // to receive it.
    if (keys == 2) {
      if (polygons_->Count() == 0) polygons_->Add();
      polygons_->PlaceAll(value);
      return true;
    }
  }
  if (cmd.IsCommand("ADD") && keys == 2 && cmd.ValueEquals("OBJECT", "ROI")) {
    if (!cmd.HasKey("VALUE") || !wellFormed(cmd.GetValue("VALUE"))) return false;
    const int i = polygons_->Add();
    polygons_->SetPolygonText(i, SetListKind(cmd.GetValue("VALUE"), 0));
    return true;
  }
  if (IsGetCmd(cmd, "COUNT") && keys == 1) {
    answer = std::to_string(polygons_->Count());
    return true;
  }
  if (IsGetCmd(cmd, "ROI") && keys == 2 && cmd.HasKey("NUMBER")) {
    int n = 0;
    if (!CommandIndex(cmd, n, true)) return false;
    answer = polygons_->GetPolygonText(n - 1);
    return true;
  }
  if (IsGetCmd(cmd, "TUPLE") && keys == 2 && cmd.HasKey("NUMBER")) {
    int n = 0;
    if (!CommandIndex(cmd, n, true)) return false;
    answer = XYfArrToTuple(polygons_->GetPoints(n - 1), 5);
    return true;
  }
  if (cmd.IsCommand("CLEAR") && keys == 2 && cmd.ValueEquals("OBJECT", "ROI") && cmd.HasKey("NUMBER")) {
    int n = 0;
    if (!CommandIndex(cmd, n, true)) return false;
    // The polygon is overwritten with an empty list instead of being deleted, so the numbers of
    // those after it do not shift.
    polygons_->SetPolygonText(n - 1, "[]");
    return true;
  }
  if (cmd.IsCommand("DELETEALL") && keys == 0) {
    polygons_->Clear();
    return true;
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TMultiArcFinder::Execute(void* image) {
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  ChildSystem = GetReferenceSystem();
  // Measure succeeds once all centres are processed, even if no circle was fitted, so Found means
  // a completed run; the counts tell how many circles there are.
  return edge::RunEdgeFrame(*this, image, false, [this](void* img) {
    return Measure(img) ? edge::TEdgeOutcome::Found : edge::TEdgeOutcome::Failed;
  });
}

// The trace lines of drawn_ (two ends each), each its own open polygon as AddOverlayPolygon
// adds it, with the item's style and visibility looked up once.
void TMultiArcFinder::DrawTraceLines() {
  TOverlay* o = Overlay();
  if (!o || drawn_.empty()) return;
  const std::string name = "TraceLines";
  SetItemStyle(name, 0, 1, 0, 0);
  const bool visible = OverlayItemVisible(name);
  // Points are read in pairs, start and end of one trace line, so drawn_ must be filled two at a
  // time.
  for (size_t i = 0; i + 1 < drawn_.size(); i += 2) {
    TOverlayPolygon* p = o->AddPolygon(drawn_.data() + i, 2);
    if (!p) return;
    p->closed = false;
    p->name = name;
    p->SetVisible(visible);
  }
}

// Works through the centres in list order, collecting text and extremes, and writes the results at
// the end. A false return comes before that point, so a failed run sets none of them here.
bool TMultiArcFinder::Measure(void* image) {
  kravik::ArrState state = this->ArrState;
  if (polygons_->Count() == 0) {
    SetStatusText("No centers defined");
    return false;
  }
  std::string okText = "(", radiiText = "(", centersText = "(";
  int okCount = 0, errorCount = 0;
  double minR = 0, maxR = 0, minF = 0, maxF = 0;
  bool anyFound = false;
  std::vector<double> angles;
  const double step = Rad(CombStep);
  // Refuses zero, negative and NaN steps before the line counts below divide by the step.
  if (!(step > 0)) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  const bool full = SectorWid >= 360;
  const double a0 = Rad(Sector - SectorWid / 2.0), a1 = Rad(Sector + SectorWid / 2.0);
  if (full) {
    // The count is rounded and the lines spread evenly over the circle: a step of 7 degrees gives
    // 51 lines about 7.06 degrees apart. They start at angle 0, so Sector has no effect here.
    const int n = RoundEven(2 * kPi / step);
    for (int k = 0; k < n; ++k) angles.push_back(k * 2 * kPi / n);
  } else {
    // The step is kept exactly and the last line may stop short of a1: 90 degrees in steps of 20
    // gives 5 lines, ending at 80. The small addend keeps rounding from losing a line when the
    // step divides the sector evenly.
    const int n = static_cast<int>(std::floor((a1 - a0) / step + 1e-9)) + 1;
    for (int k = 0; k < n; ++k) angles.push_back(a0 + k * step);
  }
  const int n = static_cast<int>(angles.size());
  units_.resize(static_cast<size_t>(n));
  // The directions are the same for all centres, so they are computed once ahead of the loop.
  edge::UnitVectors(angles.data(), n, units_.data());
  const int minLen = kravik::minTraceLength(SmoothBase, SmoothCount, Differentiation) + 1;
  std::vector<double> ringAngles;
  std::vector<XYf> ring;
  // Returns a copy of the shared ring buffer; the inner arc therefore stays intact when the outer
  // one is computed.
  auto ringOf = [&](XYf c, double r) {
    ring.resize(ringAngles.size());
    edge::RingPoints(c, r, ringAngles.data(), static_cast<int>(ringAngles.size()), ring.data());
    return ring;
  };
  // Both ends are included, which gives steps + 1 points. Over a full turn the last repeats the
  // first, and the callers remove it before drawing a closed polygon.
  auto circle = [&](XYf c, double r, double from, double to, int steps) {
    ringAngles.resize(static_cast<size_t>(steps + 1));
    for (int j = 0; j <= steps; ++j) ringAngles[static_cast<size_t>(j)] = from + (to - from) * j / steps;
    return ringOf(c, r);
  };
  auto toPix = [&](const std::vector<XYf>& pts) {
    return edge::MapPointsOrEach(*this, state, pts, LocalToPixXYfArr, LocalToPixPoint);
  };
  std::vector<XYf> points;
  std::vector<float> values;
  points.reserve(1000);
  values.reserve(1000);
  for (int pi = 0; pi < polygons_->Count(); ++pi) {
    // Inactive polygons leave no entry in the result texts, so entry numbers count the points of
    // active polygons only.
    if (!polygons_->GetActive(pi)) continue;
    for (const XYf& c : polygons_->GetPoints(pi)) {
      points.clear();
      values.clear();
      if (full) {
        std::vector<XYf> in = circle(c, InnerRange, 0, 2 * kPi, 100), out = circle(c, OuterRange, 0, 2 * kPi, 100);
        in.pop_back();
        out.pop_back();
        AddOverlayPolygon(toPix(in), "ROI", 2, 1, 0, 0, true);
        AddOverlayPolygon(toPix(out), "ROI", 2, 1, 0, 0, true);
      } else {
        const int m = RoundEven((a1 - a0) / Rad(3.6));
        // along the inner arc and back along the outer one
        ringAngles.resize(static_cast<size_t>(std::max(m + 1, 0)));
        for (int j = 0; j <= m; ++j) ringAngles[static_cast<size_t>(j)] = a0 + j * Rad(3.6);
        std::vector<XYf> roi = ringOf(c, InnerRange);
        const std::vector<XYf>& outer = ringOf(c, OuterRange);
        roi.insert(roi.end(), outer.rbegin(), outer.rend());
        AddOverlayPolygon(toPix(roi), "ROI", 2, 1, 0, 0, true);
      }
      double sbar = 0;
      localLines_.resize(static_cast<size_t>(n));
      // Each line starts at the centre with a direction of one local unit. A parameter t along it
      // is thus the local distance from the centre, also after mapping to pixels.
      for (int j = 0; j < n; ++j) localLines_[static_cast<size_t>(j)] = Lin2f{c, units_[static_cast<size_t>(j)]};
      // The centre's trace lines: `mapped`, with the lines mapped in one pass before and the edge
      // points after them (the trace lines drawn wait for them); else line after line, each
      // mapping between the edge searches, as a failing mapping then leaves its error.
      enum { kTraced, kFailed, kRetry };
      auto trace = [&](bool mapped) {
        // Everything gathered is dropped first, because a retry runs this a second time for the
        // same centre and would otherwise add to the first pass.
        points.clear(), values.clear(), candidates_.Clear(), drawn_.clear();
        sbar = 0;
        for (int j = 0; j < n; ++j) {
          const Lin2f pix = mapped ? pixLines_[static_cast<size_t>(j)]
                                   : LocalToPixLine(*this, state, localLines_[static_cast<size_t>(j)]);
          // Pixels per local unit in this direction; the pixel settings are converted with it.
          // Zero, NaN and infinity are refused because of the divisions that follow.
          const double w = LengthPt(pix.d);
          if (!(w > 0) || !std::isfinite(w)) {
            SetStatusText("Invalid input parameter");
            return kFailed;
          }
          // Added before any line is skipped, so the later division by n is a true mean over all
          // lines.
          sbar += w;
          float t0 = 0;
          const float st = static_cast<float>(SampleStep / w);
          // The trace is clipped to the image, and t0 receives where the samples really begin. A
          // line without usable samples is passed over with its error cleared, and the others
          // still count.
          if (!kravik::sampleClipWide(image, pix, InnerRange, OuterRange, st, 0, samples_, t0)) {
            kravik::_clearErr(state);
            continue;
          }
          if (static_cast<int>(samples_.size()) < minLen) continue;
          const float t1 = t0 + st * (static_cast<int>(samples_.size()) - 1);
          if (!edge::FilterTraceSamples(state, samples_, SmoothBase, SmoothCount, Differentiation, minLen, profile_) ||
              kravik::_errStr(state))
            return kFailed;
          // the filter's offset and gain
          const float o = 0.5f * static_cast<float>(SmoothCount * (SmoothBase - 1) + Differentiation);
          // The threshold is multiplied by this gain and edge values are divided by it. Without
          // differentiation it is 1.
          const float q = Differentiation > 0 ? static_cast<float>(Differentiation) : 1.0f;
          const int m = static_cast<int>(profile_.size());
          found_.clear();
          if (EdgeMode == 0) kravik::findPeaksInto(profile_.data(), m, Threshold * q, HUGE_VALF, found_);
          else if (EdgeMode == 1) kravik::findThresholdsInto(profile_.data(), m, Threshold * q, found_);
          if (kravik::_errStr(state)) return kFailed;
          // A squared distance in local units. With PixelClose, 8 pixels at 4 pixels per unit are
          // 2 units, so the limit is 4.
          const double limit = PixelClose ? (CloseDistance / w) * (CloseDistance / w) : CloseDistance * CloseDistance;
          const XYf ends[2] = {AddPt(pix.p, ScalePt(pix.d, t0)), AddPt(pix.p, ScalePt(pix.d, t1))};
          // Drawing waits in the mapped pass, since a retry would draw the same lines again.
          if (mapped) drawn_.insert(drawn_.end(), ends, ends + 2);
          else AddOverlayPolygon(std::vector<XYf>(ends, ends + 2), "TraceLines", 0, 1, 0, 0, false);
          for (const XYf& e : found_) {
            // Polarity 0 keeps values of zero and above, 1 negative ones, 2 both.
            if (!(Polarity == 2 || (Polarity == 0 && e.y >= 0) || (Polarity == 1 && e.y < 0))) continue;
            // Sample number to distance from the centre: o = 2.5, e.x = 37.5, step 1, w = 4 and t0
            // = 20 give 40 / 4 + 20 = 30.
            const double t = (o + e.x) * SampleStep / w + t0;
            const XYf at = AddPt(pix.p, ScalePt(pix.d, t));
            if (mapped) {
              candidates_.Add(at, e.y / q, limit);
              continue;
            }
            edge::KeepEdgePoint(RemoveClose, points, values, PixToLocalPoint(*this, state, at), e.y / q, limit);
          }
        }
        // The candidates are mapped to local points and kept here in one go. If that does not work
        // out, the caller repeats the centre line by line.
        if (mapped && !edge::KeepEdgeCandidates(*this, state, candidates_, RemoveClose, points, values)) return kRetry;
        return kTraced;
      };
      bool mapped = edge::LocalToPixLinesIfClear(*this, state, localLines_, pixLines_);
      int traced = trace(mapped);
      // Clearing mapped also stops DrawTraceLines, as the second pass has drawn its lines itself.
      if (traced == kRetry) mapped = false, traced = trace(false);
      if (mapped) DrawTraceLines();
      if (traced == kFailed) return false;
      sbar /= n;
      if (!points.empty()) AddOverlayPolygon(toPix(points), "EdgePoints", 5, 1, 1, 1, false);
      bool found = false;
      Cir2f k{0, 0, 0};
      if (static_cast<int>(points.size()) >= GoodPoints) {
        // The fit works in local units, so a pixel tolerance is divided by the mean scale: 2
        // pixels at 4 pixels per unit become 0.5.
        const double tol = ToleranceInPixels ? FitTolerance / sbar : FitTolerance;
        void* pv = NewTypedVec(state, kravik::t::XYf, points.data(), static_cast<int>(points.size()));
        if (!pv) return false;
        void* idx = nullptr;
        float rms = 0;
        // Risk is set in millionths, so 100 is passed as 0.0001. The radius limits take part only
        // when RadiusActive is set.
        kravik::robustFitCir(state, pv, GoodPoints, RadiusActive ? 1 : 0, RadiusMin, RadiusMax, RiskMode,
                             static_cast<float>(Risk * 1e-6), MaxSearchCount, MatchMode, 0, static_cast<float>(tol), k,
                             &idx, &rms);
        if (kravik::_errStr(state)) return false;
        // The fit must rest on at least GoodPoints points, not merely have been offered that many.
        // The second test matters when GoodPoints is 0.
        if (idx && VecLength(idx) >= GoodPoints && VecLength(idx) > 0) {
          found = true;
          std::vector<XYf> fitted;
          for (int i = 0; i < VecLength(idx); ++i) fitted.push_back(points[static_cast<size_t>(kravik::vecData<int32_t>(idx)[i])]);
          AddOverlayPolygon(toPix(fitted), "FittedPoints", 5, 1, 5, 3, false);
          std::vector<XYf> cp = circle(XYf{k.x, k.y}, k.r, 0, 2 * kPi, 100);
          cp.pop_back();
          AddOverlayPolygon(toPix(cp), "Circle", 0, 2, 0, 0, true);
          AddOverlayPolygon({LocalToPixPoint(*this, state, XYf{k.x, k.y})}, "Center", 5, 1, 5, 4, false);
          const double cnt = VecLength(idx);
          // The first circle sets both extremes; starting from the initial 0 would hold the
          // minimum there.
          if (!anyFound) {
            minR = maxR = k.r;
            minF = maxF = cnt;
          } else {
            minR = std::min(minR, static_cast<double>(k.r));
            maxR = std::max(maxR, static_cast<double>(k.r));
            minF = std::min(minF, cnt);
            maxF = std::max(maxF, cnt);
          }
          anyFound = true;
        }
      }
      if (found) {
        // Either branch adds one entry to all three texts, so equal positions belong to the same
        // centre. A centre without a circle is entered as zeros.
        ++okCount;
        okText += "1";
        radiiText += FormatInvariant("%.5g", k.r);
        centersText += FormatInvariant("(%.5g;%.5g)", k.x, k.y);
      } else {
        ++errorCount;
        okText += "0";
        radiiText += FormatInvariant("%.5g", 0.0);
        centersText += FormatInvariant("(%.5g;%.5g)", 0.0, 0.0);
      }
      okText += ";", radiiText += ";", centersText += ";";
    }
  }
  // The order matters: decimal commas become points first, then the semicolons between entries
  // become commas. "(12.5;0;" ends as "(12.5,0,)", with the last separator kept.
  auto finish = [](std::string t) { return Replace(Replace(t + ")", ',', '.'), ';', ','); };
  SetFloatValue("OKCount", okCount);
  SetFloatValue("ErrorCount", errorCount);
  SetFloatValue("TotalCount", okCount + errorCount);
  SetFloatValue("AllOK", errorCount == 0 ? 1 : 0);
  SetFloatValue("AllError", okCount == 0 ? 1 : 0);
  SetStringValue("OKIndex", finish(okText));
  SetStringValue("AllRadii", finish(radiiText));
  SetStringValue("AllCenters", finish(centersText));
  // The extremes cover fitted circles only and stay 0 when there was none.
  SetFloatValue("MinRadius", minR);
  SetFloatValue("MaxRadius", maxR);
  SetFloatValue("MinFittedPoints", minF);
  SetFloatValue("MaxFittedPoints", maxF);
  return true;
}

}  // namespace zyl
