// PolygonMatch3's core: the engine's inputs from the polygon list, the grid of candidate
// placements with one engine run each, the best accepted candidate, the acceptance limits,
// the results, the overlay, the samples chart and the own reference system.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikPack.h"
#include "platform/kravik/KravikPolygons.h"
#include "tools/polygon/PolygonMatch3.h"
#include "tools/polygon/PolygonMatchShared.h"
#include "tools/template/PolygonMatch.h"

namespace zyl {

namespace {

constexpr double kRadToDeg = 57.295779513082320877;

// min + k·step for k = 0 … round((max − min) / step): none for a count of 0; a step of 0, a
// negative count or a list beyond any use raises.
std::vector<float> Steps(float min, float max, float step, const char* what) {
  if (!(step != 0) || !std::isfinite(step) || !std::isfinite(min) || !std::isfinite(max))
    throw std::runtime_error(std::string("Invalid ") + what + " step");
  // Rounding absorbs float error, so 0.9 to 1.1 in steps of 0.1 gives 3 values. It can also pass
  // the upper limit by up to half a step: 0 to 1 in steps of 0.6 gives 1.67, rounded to 2, plus 1,
  // hence 0, 0.6 and 1.2. A negative step counts downwards when max lies below min.
  const double n = std::nearbyint((static_cast<double>(max) - min) / step) + 1;
  if (n < 0) throw std::runtime_error(std::string("Invalid ") + what + " range");
  // This bound also keeps n within the range of int for the cast in the loop.
  if (n > TPolygonMatch3::kMaxCandidates) throw std::runtime_error(std::string("Too many ") + what + " steps");
  std::vector<float> out;
  for (int k = 0; k < static_cast<int>(n); ++k) out.push_back(min + k * step);
  return out;
}

// Frees a result tree of the engine when it goes.
struct TTree {
  // State and Tree belong together, as the tree is freed through its state. Declaring the moves
  // removes the copies, so a tree has one owner and is freed once.
  kravik::ArrState State = nullptr;
  void* Tree = nullptr;
  TTree() = default;
  TTree(kravik::ArrState s, void* t) : State(s), Tree(t) {}
  TTree(TTree&& o) noexcept : State(o.State), Tree(o.Tree) { o.Tree = nullptr; }
  TTree& operator=(TTree&& o) noexcept {
    if (this != &o) {
      Free();
      State = o.State, Tree = o.Tree;
      o.Tree = nullptr;
    }
    return *this;
  }
  ~TTree() { Free(); }
  void Free() {
    if (Tree) kravik::_delArrTree(State, Tree);
    Tree = nullptr;
  }
};

// Copies the points, so the list stays valid after the tree is freed. The caller must know that
// the elements are XYf.
XYfArr VecPoints(const void* a) {
  if (!kravik::isVec(a)) return {};
  return XYfArr(kravik::vecData<XYf>(a), kravik::vecData<XYf>(a) + kravik::vecLen(a));
}

}  // namespace

// Builds the grid, runs the engine once for each candidate and keeps the leader's tree together
// with the placement that led to it. Everything reported is then worked out from that one tree,
// with the candidate's own scale, rotation and position added back. The overlay and the results
// are also filled for a refused match, so that the user can see why it failed.
bool TPolygonMatch3::SearchAndFit(void* image) {
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  const TLengthRatios q = MeasureLengthRatios(*this, state, image);
  if (SampleChart) {
    SampleChart->ClearSeries();
    SampleChart->SetCaption(SampleCaption(I("PolygonNumber")));
  }
  // params keeps a pointer to inputs.Customs, so inputs must outlive all the engine runs below.
  TMatchInputs inputs = BuildMatchInputs(*this, state);
  TPolygonMatchParams params;
  FillMatchParams(*this, inputs, image, false, params);

  // the search grid
  std::vector<XYf> scales{{1, 1}};
  // The grid starts with one neutral candidate: without a search the loops run once with an
  // identity placement.
  std::vector<float> rotations{0};
  XYfArr positions{{0, 0}};
  SearchCenter = {0, 0};
  // The Y range counts only with SplitScale, because a single factor for both axes takes its
  // values from the X keys.
  const bool scaleSearch = B("EnableScaleX") || (B("SplitScale") && B("EnableScaleY"));
  const bool searchOn = B("EnableSearch") && (scaleSearch || B("EnableRotation") || B("EnablePosition"));
  if (searchOn) {
    XYf c{0, 0};
    if (B("AutoCenter")) {
      int n = 0;
      for (size_t i = 0; i < inputs.Polygons.size(); ++i) {
        XYf g{0, 0};
        if (inputs.Active[i] != 1 || !inputs.Polygons[i] || !kravik::_polygonCenterOfGravity2f(state, inputs.Polygons[i], &g))
          continue;
        c = AddXYf(c, g), ++n;
      }
      // This also keeps the division below from a zero count. Each polygon counted weighs the same
      // whatever its size: centres (10, 20) and (30, 40) give (20, 30).
      if (n == 0) throw std::runtime_error("No active polygon for the automatic search centre");
      c = ScaleXYf(c, 1.0 / n);
    } else {
      c = P("Center.X", "Center.Y");
    }
    if (scaleSearch) {
      scales.clear();
      const bool split = B("SplitScale");
      const std::vector<float> xs =
          B("EnableScaleX") ? Steps(F("MinScaleX"), F("MaxScaleX"), F("StepScaleX"), "scale") : std::vector<float>{1};
      const std::vector<float> ys = split && B("EnableScaleY")
                                        ? Steps(F("MinScaleY"), F("MaxScaleY"), F("StepScaleY"), "scale")
                                        : std::vector<float>{1};
      // Three X and three Y factors give 9 pairs when split; three X factors alone give 3 pairs of
      // equal values otherwise.
      for (float x : xs)
        if (split)
          for (float y : ys) scales.push_back({x, y});
        else
          scales.push_back({x, x});
    }
    if (B("EnableRotation")) rotations = Steps(F("MinRotation"), F("MaxRotation"), F("StepRotation"), "rotation");
    positions = B("EnablePosition") ? StrToXYfArr(S("Positions")) : XYfArr{};
    // With no position given, a candidate is put back on the centre, so it is scaled and turned in
    // place.
    if (positions.empty()) positions.push_back(c);
    // The product is taken in double, so long lists cannot wrap it round to a small number. With 9
    // scales, 3 rotations and 1 position there are 27 engine runs.
    if (static_cast<double>(scales.size()) * rotations.size() * positions.size() > kMaxCandidates)
      throw std::runtime_error("Too many search candidates");
    SearchCenter = c;
  }
  const bool texts = searchOn && B("MakeSearchResultStrings");
  // An entry names its candidate by zero-based indices into the three lists written after the
  // loops: "(2;0;1):87.5;" is the third scale, first rotation and second position at 87.5 percent.
  std::string searchResults = "{";

  struct TBest {
    TTree Tree;
    float Percent = 0;
    M33f Inverse = IdentityM33f;  // of the candidate transform
    XYf Scale{1, 1};
    float Rotation = 0;
    XYf Position{0, 0};
  } best;
  bool haveBest = false;
  // Starts far below zero, so that a first accepted candidate at 0 percent still takes the lead.
  float bestPercent = -3.4e38f;
  const M33f R = GetReferenceSystem();
  for (size_t k = 0; k < scales.size(); ++k)
    for (size_t l = 0; l < rotations.size(); ++l)
      for (size_t m = 0; m < positions.size(); ++m) {
        // The factors apply from left to right: centre to origin, scale, turn, then out to the
        // position. With centre and position (100, 50), scale 1.1 and no rotation, the point (110,
        // 50) becomes (10, 0), (11, 0) and finally (111, 50).
        const M33f T = MulM33f4(TranslationM33f(-SearchCenter.x, -SearchCenter.y), ScalingM33fXYf(scales[k]),
                                RotationM33f(rotations[l] / kRadToDeg), TranslationM33fXYf(positions[m]));
        const M33f Tinv = InvertMatrix33(T);
        // The polygons stay untouched and the coordinate system moves instead: the inverse
        // placement is appended to the reference system, so a model point p lies where T puts it.
        // The trace scale is the reciprocal for the same reason, 0.8 for a factor of 1.25.
        params.RefSys = MulM33f(GetReferenceSystem(), Tinv);
        params.TraceScale = {1 / scales[k].x, 1 / scales[k].y};
        TTree tree(state, MatchPolygonEdges(state, params));
        if (!tree.Tree) continue;
        const float percent = MatchResultFloat(tree.Tree, "percent");
        const float rms = static_cast<float>(MatchResultFloat(tree.Tree, "RMS") * q.Result);
        if (searchOn) {
          for (size_t i = 0; i < inputs.Active.size(); ++i) {
            if (inputs.Active[i] != 1) continue;
            const std::string num = std::to_string(i + 1);
            if (const void* a = MatchResult(tree.Tree, ("polygonOrig" + num).c_str()))
              AddOverlayPolygon(VecPoints(a), "SearchPolygon." + num, 2, 1, 0, 0, inputs.Customs[i].ClosedPolygons);
          }
          if (const void* a = MatchResult(tree.Tree, "edgePointsOrig"))
            AddOverlayPolygon(VecPoints(a), "SearchEdgePoints", 5, 0, 3, 2, false);
          if (const void* a = MatchResult(tree.Tree, "traceLinesOrig"))
            AddOverlayLines(std::vector<Lin2f>(kravik::vecData<Lin2f>(a), kravik::vecData<Lin2f>(a) + kravik::vecLen(a)),
                            "SearchTraceLines", 5, 0, 14, 3, false);
          // "." whatever the locale, as in the other search texts
          if (texts)
            searchResults += FormatInvariant("(%d;%d;%d):%.1f;", static_cast<int>(k), static_cast<int>(l),
                                             static_cast<int>(m), percent);
        }
        const M33f M = MatchResultM33(tree.Tree, "M33");
        float phi = 0;
        DecomposeMatchMatrix(M, nullptr, nullptr, nullptr, nullptr, &phi, nullptr);
        const XYf K = MatchBasePoint(*this, "Origin.X", "Origin.Y");
        const XYf K2 = TransformXYf(K, M);
        TMatchMeasures mm;
        // These measures describe the engine's own correction within the candidate's system. A
        // candidate at 10 degrees corrected by 1.5 is therefore checked against the angle limit
        // with 1.5, although 11.5 is reported later.
        mm.Percent = percent, mm.Rms = rms, mm.AngleDeg = static_cast<float>(phi * kRadToDeg);
        mm.Offset = SubXYf(LocalToResultPoint(*this, state, K2), LocalToResultPoint(*this, state, K));
        mm.Distance = LengthXYf(mm.Offset);
        const bool accepted = MatchAccepted(*this, MatchResultInt(tree.Tree, "fitOK") != 0, mm);
        // On equal percentages the earlier candidate stays, as the comparison is strict. Without a
        // search the single result is kept even if refused, so that its values can still be shown.
        // The move empties tree, which is why its values are read before this point.
        if ((accepted && percent > bestPercent) || !searchOn) {
          bestPercent = percent;
          best.Tree = std::move(tree);
          best.Percent = percent, best.Inverse = Tinv, best.Scale = scales[k], best.Rotation = rotations[l];
          best.Position = positions[m];
          haveBest = true;
          if (searchOn) {
            SetPointValue("BestScale", scales[k]);
            SetFloatValue("BestRotation", rotations[l]);
            SetPointValue("BestPosition", positions[m]);
          }
        }
      }
  if (texts) {
    std::string s = "{", r = "{", p = "{";
    for (size_t k = 0; k < scales.size(); ++k)
      s += FormatInvariant("%d:(%.2f,%.2f),", static_cast<int>(k), scales[k].x, scales[k].y);
    for (size_t l = 0; l < rotations.size(); ++l) r += FormatInvariant("%d:%.1f,", static_cast<int>(l), rotations[l]);
    for (size_t m = 0; m < positions.size(); ++m)
      p += FormatInvariant("%d:(%.2f,%.2f),", static_cast<int>(m), positions[m].x, positions[m].y);
    SetStringValue("SearchScales", s + "}");
    SetStringValue("SearchRotations", r + "}");
    SetStringValue("SearchPositions", p + "}");
    SetStringValue("SearchResults", searchResults + "}");
  }
  // Reached when a search had no accepted candidate or when the engine gave no tree. FailIfNone
  // has no say here: the run fails either way.
  if (!haveBest) {
    SetFloatValue("OK", 0);
    DrawNonAccepted(*this, state, inputs);
    return false;
  }

  // the best candidate
  void* tree = best.Tree.Tree;
  const M33f Tbest = InvertMatrix33(best.Inverse);
  const bool fitOK = MatchResultInt(tree, "fitOK") != 0;
  const int iterations = MatchResultInt(tree, "nIterations");
  const M33f M = MatchResultM33(tree, "M33");
  float phi = 0, gx = 1, gy = 1, skew = 0;
  DecomposeMatchMatrix(M, nullptr, nullptr, &gx, &gy, &phi, &skew);
  TMatchMeasures mm;
  mm.Percent = best.Percent;
  mm.Rms = static_cast<float>(MatchResultFloat(tree, "RMS") * q.Result);
  mm.AngleDeg = static_cast<float>(phi * kRadToDeg);
  const XYf K = MatchBasePoint(*this, "Origin.X", "Origin.Y");
  const XYf K2 = TransformXYf(K, M);
  mm.Offset = SubXYf(LocalToResultPoint(*this, state, K2), LocalToResultPoint(*this, state, K));
  mm.Distance = LengthXYf(mm.Offset);
  // A search has already passed its winner through these limits; without a search this is where a
  // refused match is told apart.
  const bool accepted = MatchAccepted(*this, fitOK, mm);
  DrawMatchTree(*this, tree, inputs, accepted);
  if (!ShowMatchSamples(*this, state, image, tree, inputs)) return false;

  // Scale factors multiply and angles add: a fit of 1.02 on a candidate of 1.1 reports 1.122.
  const float scaleX = gx * best.Scale.x, scaleY = gy * best.Scale.y;
  const float angle = mm.AngleDeg + best.Rotation;
  // the matched base point where the candidate placed it
  const XYf placed = TransformXYf(K2, Tbest);
  SetFloatValue("Iterations", iterations, accepted);
  SetFloatValue("FitPercent", mm.Percent, accepted);
  SetFloatValue("RMS", mm.Rms, accepted);
  SetFloatValue("OffsetX", mm.Offset.x, accepted);
  SetFloatValue("OffsetY", mm.Offset.y, accepted);
  SetFloatValue("Distance", mm.Distance, accepted);
  SetFloatValue("Angle", angle, accepted);
  SetFloatValue("ScaleX", scaleX, accepted);
  SetFloatValue("ScaleY", scaleY, accepted);
  SetFloatValue("Skew", skew, accepted);
  SetPointValue("Origin", LocalToResultPoint(*this, state, placed), accepted);

  Description = MatchDescription(*this, mm.Percent, mm.Offset, angle, scaleX, scaleY);
  // The text stands at the mean over the trace lines, or at (0, 0) if there are none. Taking the
  // smaller count keeps the index inside the vector.
  XYf anchor{0, 0};
  if (const void* lines = MatchResult(tree, "traceLines")) {
    const int n = std::min(kravik::vecLen(lines), MatchResultInt(tree, "nTraceLines"));
    for (int i = 0; i < n; ++i) anchor = AddXYf(anchor, kravik::vecData<Lin2f>(lines)[i].p);
    if (n > 0) anchor = ScaleXYf(anchor, 1.0 / n);
  }
  if (accepted) {
    SetFloatValue("OK", 1);
    SetFittedLists(*this, state, tree, inputs, MulM33f(M, Tbest), q.Local);
    AddOverlayText(anchor, "Description", Description);
    AddOverlayPolygon({LocalToPixPoint(*this, state, placed)}, "Center", 5, 1, 21, 5, false);
    // With a base, the own system is first turned by Rotation and set on the base point, and then
    // follows the match.
    const M33f base = B("BaseActive") ? MulM33f3(RotationM33f(F("Rotation") / kRadToDeg), TranslationM33f(K.x, K.y), M)
                                      : M;
    // Chains the incoming system, the step into the candidate's system and the step onto the
    // matched object. This method assigns ChildSystem only here, so a refused match does not move
    // it.
    ChildSystem = MulM33f3(R, best.Inverse, InvertMatrix33(base));
  } else {
    SetFloatValue("OK", 0);
    DrawNonAccepted(*this, state, inputs);
    AddOverlayText(anchor, "Description (invalid)", Description);
    // Has to follow the drawing, because it hides items that already exist.
    if (B("HideMatchOnError")) HideMatchItems(*this);
  }
  DrawAllAxes();
  // With FailIfNone off, a refused match still counts as a successful run, while OK is 0.
  return accepted || !B("FailIfNone");
}

}  // namespace zyl
