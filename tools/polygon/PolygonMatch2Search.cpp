// PolygonMatch2, first stage: per-polygon settings, models and trace lines, the edges of one
// trace line, and the pre-search over scales, rotations and positions.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolygonMatch2.h"
#include "tools/polygon/PolygonMatch2Run.h"

namespace zyl::pm2 {

namespace {

constexpr double kDegToRad = 0.017453292519943295769;

// Cuts towards zero, 2.9 to 2 and -2.9 to -2. The limits matter because converting a float beyond
// the int range is undefined; infinity and not a number give 0.
int Trunc(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(static_cast<double>(v)), -2147483648.0, 2147483647.0));
}

// A polygon with its own list of trace values uses that list alone; an empty list means the tool's
// keys. The two sources are not mixed.
TTraceSettings SettingsOf(const TPolygonMatch2& t, const floatArr& c) {
  TTraceSettings s;
  if (!c.empty()) {
    // The position in the list is the meaning, so the order must stay as it is. Entry 0 is not
    // read, and entries missing at the end of a short list count as 0.
    auto at = [&](size_t i) { return i < c.size() ? c[i] : 0.0f; };
    s.ClosedPolygons = at(1) != 0, s.UseTraceLineCount = at(2) != 0, s.TraceLines = Trunc(at(3));
    s.StepLength = at(4), s.PixStep = at(5) != 0, s.TraceStart = at(6), s.TraceStop = at(7), s.TraceStep = at(8);
    s.TraceWidth = Trunc(at(9)), s.Base = Trunc(at(10)), s.Count = Trunc(at(11)), s.Differentiation = Trunc(at(12));
    s.PThresholdActive = at(13) != 0, s.PThreshold = at(14), s.Threshold = at(15);
    s.Polarity = static_cast<uint8_t>(Trunc(at(16))), s.EdgeMode = static_cast<uint8_t>(Trunc(at(17)));
    s.EdgeSelect = static_cast<uint8_t>(Trunc(at(18)));
    return s;
  }
  s.ClosedPolygons = t.B("ClosedPolygons"), s.UseTraceLineCount = t.B("UseTraceLineCount");
  s.TraceLines = t.I("TraceLines"), s.StepLength = t.F("StepLength"), s.PixStep = t.B("PixStep");
  s.TraceStart = t.F("TraceStart"), s.TraceStop = t.F("TraceStop"), s.TraceStep = t.F("TraceStep");
  s.TraceWidth = t.I("TraceWidth"), s.Base = t.I("Base"), s.Count = t.I("Count");
  s.Differentiation = t.I("Differentiation"), s.PThresholdActive = t.B("PThresholdActive");
  s.PThreshold = t.F("PThreshold"), s.Threshold = t.F("Threshold");
  s.Polarity = static_cast<uint8_t>(t.I("Polarity")), s.EdgeMode = static_cast<uint8_t>(t.I("EdgeMode"));
  s.EdgeSelect = static_cast<uint8_t>(t.I("EdgeSelect"));
  return s;
}

// The candidate list of a search dimension: min + k·step for k = 0 … round((max − min) /
// step), empty when that is below 0 (a negative step counts down from min); false with the
// reason for a step of 0 or not a number, or a list beyond any use.
bool Steps(bool enabled, float min, float max, float step, float single, const char* what, std::vector<float>& out,
           std::string& why) {
  out.clear();
  if (!enabled) {
    // A dimension that is switched off still gives one value, so the nested loops of the search
    // run once for it.
    out.push_back(single);
    return true;
  }
  if (step == 0 || !std::isfinite(step) || !std::isfinite(min) || !std::isfinite(max)) {
    why = std::string("Invalid ") + what + " step";
    return false;
  }
  // From 0.9 to 1.1 by 0.1 gives 2 + 1 = 3 values. Because of the rounding the last value can pass
  // max: a step of 0.12 gives 1.67, rounded to 2, and so 0.9, 1.02 and 1.14.
  const double n = std::nearbyint((static_cast<double>(max) - min) / step) + 1;
  // Tested as a double before the list is filled, so a tiny step neither overflows the int nor
  // uses up memory.
  if (n > TPolygonMatch2::kMaxCandidates) {
    why = std::string("Too many ") + what + " steps";
    return false;
  }
  if (!(n >= 1)) return true;
  for (int k = 0; k < static_cast<int>(n); ++k) out.push_back(min + k * step);
  return true;
}

}  // namespace

kravik::TraceEdgeSettings TTraceSettings::Edge() const {
  kravik::TraceEdgeSettings e;
  e.width = static_cast<float>(TraceWidth);
  e.base = Base;
  e.count = Count;
  e.differentiation = Differentiation;
  e.edgeMode = EdgeMode;
  e.polarity = Polarity;
  e.percentActive = PThresholdActive;
  e.percent = PThreshold;
  e.threshold = Threshold;
  // the relative threshold takes the derivative's smallest and largest values
  e.percentOfValues = true;
  return e;
}

// An empty out with true means the line shows no edge or cannot be stepped; false is kept for a
// library error, on which both stages end the run.
bool TRun::Edges(const Lin2f& line, const TTraceSettings& s, TEdges& out) {
  out.clear();
  const double len = LengthXYf(line.d);
  // TraceStep becomes a fraction of the line, as the library steps from 0 to 1: a step of 1 on a
  // line of 40 pixels is 0.025. A length of 0 gives no finite step and is caught by the next test.
  const float step = static_cast<float>(s.TraceStep / len);
  if (!(len > 0) || !(step > 0) || !std::isfinite(step)) return true;
  void* e = kravik::_traceLineEdges(st_, image_, line, 0.0f, 1.0f, step, s.Edge());
  if (!e) return false;
  out.assign(kravik::vecData<XYf>(e), kravik::vecData<XYf>(e) + kravik::vecLen(e));
  kravik::_delArr(st_, e);
  return true;
}

// Builds the lists that both stages work on. The trace lines of all polygons used stand one after
// the other in baseNormals_, polyOf_ leads from a line to its polygon, and First and End give the
// way back.
bool TRun::Prepare() {
  TPolygonMatch2& t = t_;
  if (IPolygonSampleChart* chart = t.SampleChart) {
    chart->ClearSeries();
    chart->SetCaption(SampleCaption(t.I("PolygonNumber")));
  }
  const int P = t.Polygons().Count();
  if (P <= 0 || (t.I("EdgeMatchCount") <= 0 && !t.B("FinalFitActive"))) return false;
  const bool allAxes = t.FrameShowsPolygons();
  for (int i = 0; i < P; ++i) {
    // Inactive polygons leave no gap in polys_, so a position there can differ from the number in
    // the list. Index keeps the latter for overlay names.
    if (!t.Polygons().GetActive(i)) continue;
    TPolygonRun poly;
    poly.Index = i;
    poly.S = SettingsOf(t, t.Polygons().GetCustomTrace(i));
    const TTraceSettings& s = poly.S;
    void* model = t.GetModelPolygon(i);
    // A polygon that gives no model is passed over, and the run goes on with the others.
    if (!model) continue;
    poly.Model.assign(kravik::vecData<XYf>(model), kravik::vecData<XYf>(model) + kravik::vecLen(model));
    const std::vector<XYf> pix = LocalToPixXYfArr(t, st_, poly.Model);
    t.AddOverlayPolygon(pix, "OriginalPolygon." + std::to_string(i + 1), 2, 1, 0, 0, s.ClosedPolygons);
    double spacing = s.StepLength;
    if (s.PixStep) {
      // Converts a step given in pixels into local units by the scale of the first side. If that
      // side is 20 units and 100 pixels long, a step of 5 pixels becomes 1 unit. The other sides
      // use the same factor.
      const double pixLen = DistXYf(pix[0], pix[1]);
      if (pixLen > 0) spacing = s.StepLength * DistXYf(poly.Model[0], poly.Model[1]) / pixLen;
    }
    int n = s.TraceLines;
    if (!s.UseTraceLineCount) {
      const double length = s.ClosedPolygons ? kravik::_polygonPerimeter2f(st_, model) : kravik::_pathLength2f(st_, model);
      // An open path needs a line at both ends, a closed one does not: a length of 100 at a
      // spacing of 30 gives 4 lines open and 3 closed.
      const double c = std::floor(length / spacing) + (s.ClosedPolygons ? 0 : 1);
      // At least 2 lines, also when the spacing is 0 or unusable. The upper bound lies above
      // kMaxTraceLines on purpose: the cast stays in range, and the check below still refuses the
      // number.
      n = spacing > 0 && std::isfinite(c) ? static_cast<int>(std::clamp(c, 2.0, 2.0 * TPolygonMatch2::kMaxTraceLines)) : 2;
    }
    if (n > TPolygonMatch2::kMaxTraceLines) {
      t.SetStatusText("Too many trace lines");
      return false;
    }
    void* normals = s.ClosedPolygons ? kravik::_stepPolygonNormals2f(st_, model, n) : kravik::_stepPathNormals2f(st_, model, n);
    if (kravik::_errStr(st_) || !normals) return false;
    poly.First = N_;
    // Takes the length of the returned vector rather than n, so the ranges match the lines really
    // added below. End is one past the last line.
    poly.End = N_ + kravik::vecLen(normals);
    if (t.SampleChart && t.I("PolygonNumber") == i + 1) {
      sampleFirst_ = poly.First;
      sampleEnd_ = poly.End;
      samplePolygon_ = static_cast<int>(polys_.size());
    }
    if (i == 0 || allAxes) {
      const XYf q0 = poly.Model[0], q1 = poly.Model[1];
      // Puts the origin of the axes at the first point and turns them along the first side.
      const M33f axes = MulM33f3(t.GetReferenceSystem(), TranslationM33f(-q0.x, -q0.y),
                                 RotationM33f(-AngleXYf(SubXYf(q1, q0))));
      t.DrawAxesOf(axes, "CenterAxes." + std::to_string(i + 1), -3, 30);
    }
    for (int k = 0; k < kravik::vecLen(normals); ++k) {
      baseNormals_.push_back(kravik::vecData<Lin2f>(normals)[k]);
      polyOf_.push_back(static_cast<int>(polys_.size()));
    }
    N_ = poly.End;
    polys_.push_back(std::move(poly));
  }
  // False when no polygon gave a trace line, which protects the divisions by N_ in the later
  // stages.
  return N_ > 0;
}

// Tries the combinations of scale, rotation and position, and scores each by the number of trace
// lines that show an edge. The transform of the best one becomes best_, the start of the fit.
bool TRun::PreSearch() {
  TPolygonMatch2& t = t_;
  // the centre about which the candidates scale and turn
  const bool autoCenter = t.B("AutoCenter");
  // The mean of the points where the trace lines cross the outline, so closely sampled parts weigh
  // more than the corner points alone would suggest.
  if (autoCenter) {
    double x = 0, y = 0;
    for (const Lin2f& l : baseNormals_) x += l.p.x, y += l.p.y;
    C_ = {static_cast<float>(x / N_), static_cast<float>(y / N_)};
  } else {
    C_ = t.P("CenterX", "CenterY");
  }
  // bad steps end the run before anything is written
  std::vector<float> scales, rotations;
  std::string why;
  if (!Steps(t.B("EnableScale"), t.F("MinScale"), t.F("MaxScale"), t.F("StepScale"), 1, "scale", scales, why) ||
      !Steps(t.B("EnableRotation"), t.F("MinRotation"), t.F("MaxRotation"), t.F("StepRotation"), 0, "rotation",
             rotations, why)) {
    t.ReportError(why);
    return false;
  }
  XYfArr positions;
  if (t.B("EnablePositions")) positions = StrToXYfArr(t.S("Positions"));
  // Without usable positions the centre itself is the one position, so the model scales and turns
  // in place.
  if (positions.empty()) positions.push_back(C_);
  // The product is formed as a double and so cannot wrap around. An empty dimension makes it 0,
  // which passes; the loops then do not run and best_ stays the identity.
  if (static_cast<double>(scales.size()) * rotations.size() * positions.size() > TPolygonMatch2::kMaxCandidates) {
    t.ReportError("Too many search candidates");
    return false;
  }
  if (autoCenter) {
    // The computed centre goes back into the keys, but not before the checks above have passed.
    t.SetParam("CenterX", C_.x);
    t.SetParam("CenterY", C_.y);
  }
  const bool texts = t.B("MakePreResultStrings");
  std::string preScales = "{", preRotations = "{", prePositions = "{", preResults = "{";
  if (texts) {
    for (size_t k = 0; k < scales.size(); ++k) preScales += FormatInvariant("%d:%.2f,", static_cast<int>(k), scales[k]);
    for (size_t l = 0; l < rotations.size(); ++l)
      preRotations += FormatInvariant("%d:%.1f,", static_cast<int>(l), rotations[l]);
    for (size_t m = 0; m < positions.size(); ++m)
      prePositions += FormatInvariant("%d:(%.2f,%.2f),", static_cast<int>(m), positions[m].x, positions[m].y);
  }
  // With no dimension active the loops still score one candidate, but its overlays for polygon and
  // trace lines are left out.
  const bool searching = t.B("EnableScale") || t.B("EnableRotation") || t.B("EnablePositions");
  int best = 0;
  best_ = IdentityM33f;
  std::vector<Lin2f> lines(static_cast<size_t>(N_));
  std::vector<XYf> edgePoints;
  TEdges edges;
  for (size_t k = 0; k < scales.size(); ++k)
    for (size_t l = 0; l < rotations.size(); ++l)
      for (size_t m = 0; m < positions.size(); ++m) {
        // Applied from left to right: centre to the origin, scale, turn, then move to the
        // position. A position is therefore where the centre lands, not an offset: with the centre
        // at (50, 50), position (60, 50) shifts the model by (10, 0).
        const M33f M = MulM33f4(TranslationM33f(-C_.x, -C_.y), ScalingM33f(scales[k], scales[k]),
                                RotationM33f(rotations[l] * kDegToRad), TranslationM33fXYf(positions[m]));
        for (int j = 0; j < N_; ++j) {
          const TTraceSettings& s = polys_[static_cast<size_t>(polyOf_[static_cast<size_t>(j)])].S;
          // The unit direction keeps the search length from TraceStart to TraceStop the same at
          // every scale.
          const Lin2f line = UnitDirLin2f(TransformLin2f(baseNormals_[static_cast<size_t>(j)], M));
          lines[static_cast<size_t>(j)] = LocalToPixLine(t, st_, SubLin2f(line, s.TraceStart, s.TraceStop));
        }
        if (searching) {
          for (const TPolygonRun& p : polys_) {
            std::vector<XYf> moved;
            for (const XYf& q : p.Model) moved.push_back(TransformXYf(q, M));
            t.AddOverlayPolygon(LocalToPixXYfArr(t, st_, moved), "PreprocessedPolygon." + std::to_string(p.Index + 1), 2,
                                1, 0, 0, p.S.ClosedPolygons);
          }
          t.AddOverlayLines(lines, "PreTraceLines", 5, 0, 14, 3, false);
        }
        int score = 0;
        edgePoints.clear();
        for (int j = 0; j < N_; ++j) {
          const Lin2f& line = lines[static_cast<size_t>(j)];
          if (!Edges(line, polys_[static_cast<size_t>(polyOf_[static_cast<size_t>(j)])].S, edges)) return false;
          for (const XYf& e : edges) edgePoints.push_back(PointOnLin2f(line, e.x));
          // A line counts once however many edges it shows, so a busy background on a few lines
          // does not outweigh many lines with one edge.
          if (!edges.empty()) ++score;
        }
        t.AddOverlayPolygon(edgePoints, "PreEdgePoints", 5, 0, 3, 2, false);
        // Strictly greater, so among equal scores the earliest candidate stays, in the order
        // scale, rotation, position. If no line shows an edge, best_ stays the identity and the
        // three results are not written here.
        if (score > best) {
          best = score;
          best_ = M;
          t.SetFloatValue("BestScale", scales[k]);
          t.SetFloatValue("BestRotation", rotations[l]);
          t.SetPointValue("BestPosition", positions[m]);
        }
        // "." whatever the locale: the text is read back as a dictionary
        if (texts)
          preResults += FormatInvariant("(%d,%d,%d):%.1f,", static_cast<int>(k), static_cast<int>(l),
                                        static_cast<int>(m), 100.0 * score / N_);
      }
  if (texts) {
    // Written after the loops, so a run ended by a library error leaves no half-filled texts.
    t.SetStringValue("PreScales", preScales + "}");
    t.SetStringValue("PreRotations", preRotations + "}");
    t.SetStringValue("PrePositions", prePositions + "}");
    t.SetStringValue("PreResults", preResults + "}");
  }
  return true;
}

}  // namespace zyl::pm2
