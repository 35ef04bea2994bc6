// The gap finder's polygon adjustment: the clipboard polygon's segments searched on combs of
// trace lines, a line (or a left and a right line) fitted per segment, and the vertices moved
// to the meeting points of consecutive lines.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// The low byte is red, the next green and the third blue, so 0xFFFF mixes red and green to yellow
// and 0xFFFF00 mixes green and blue to aqua.
constexpr TOverlayColor kYellow = 0xFFFF, kAqua = 0xFFFF00, kGreen = 0xFF00, kFuchsia = 0xFF00FF, kRed = 255;
// ClipboardWizard deletes the items of these names before it draws, so a repeated run replaces its
// markers instead of piling them up. A name passed to named() that is absent here would leave its
// items behind.
const char* const kDebugItems[] = {"tracelines", "edgepoints", "leftlines", "rightlines", "lines", "message"};

// The lines' meeting point on a, and whether they meet at an angle: the determinant over the
// lengths of their directions above 0.01.
bool Meet(const Lin2f& a, const Lin2f& b, XYf& q) {
  XYf ts{0, 0};
  const float r = IntersectLin2f(a, b, ts);
  const double la = LengthXYf(a.d), lb = LengthXYf(b.d);
  // The quotient is the sine of the angle between the lines, so 0.01 refuses pairs within about
  // 0.57 degrees of parallel, whose meeting point would be ill-defined. The conditions are written
  // negated so that a NaN also ends in false. On false q is left unset.
  if (!(la > 0 && lb > 0) || !(std::fabs(r) / (la * lb) > 0.01)) return false;
  q = PointOnLin2f(a, ts.x);
  return true;
}

XYf Projected(XYf p, const Lin2f& l) { return PointOnLin2f(l, ProjectParamLin2f(p, l)); }

// Averages start points and direction vectors separately, which gives a centre line only if both
// lines run the same way; opposite directions of equal length would cancel to a zero d.
Lin2f Middle(const Lin2f& a, const Lin2f& b) {
  return {{(a.p.x + b.p.x) / 2, (a.p.y + b.p.y) / 2}, {(a.d.x + b.d.x) / 2, (a.d.y + b.d.y) / 2}};
}

}  // namespace

bool TPolyLineGapFinder::ClipboardWizard() {
  TGapWizardSettings s = WizardParams();
  // The stored parameters are the starting values and an open frame may overwrite them with its
  // current edits. The result also decides whether the markers drawn below are visible.
  const bool framed = Frame && Frame->WizardSettings(s);
  TOverlay* o = Overlay();
  if (!o) return false;
  for (const char* item : kDebugItems) o->DeleteItem(item);
  auto named = [&](TOverlayItem* item, const char* name) {
    if (!item) return;
    item->name = name;
    item->SetVisible(framed);
  };
  TImageCache* cache = Checker().ImageCache;
  if (!cache) return false;
  // Taken before the matrix is fetched and kept until the function returns, because the edge
  // search in the loop still reads image.
  auto lock = LockImages();
  void* image = cache->GetMatrix(GetImageIndex(), 3);
  if (!IsMatrixArray(image)) return false;
  int kind = 0;
  XYfArr clip;
  if (!PasteRoiPoints(kind, clip) || clip.size() < 2) {
    o->Refresh();
    return false;
  }
  // With q = 0 every product below is 0 and passes both the >= 0 and the <= 0 test, so edges of
  // either sign are accepted.
  const double q = s.Polarity == 1 ? -1 : s.Polarity == 2 ? 1 : 0;
  const bool centreLine = s.Differentiation == 2;
  kravik::ArrState state = ArrState;
  ArrScope scope(state);
  XYfArr pts = RemoveCollinearPolyline(LocalToPixXYfArr(*this, state, clip), 0.03);
  const int V = static_cast<int>(pts.size());
  // One entry per segment, where segment k runs from pts[k] to pts[k + 1]. The max keeps an empty
  // pts from turning -1 into a huge size.
  std::vector<bool> valid(static_cast<size_t>(std::max(0, V - 1)), false);
  std::vector<Lin2f> line(valid.size()), left(valid.size()), right(valid.size());
  try {
    const int c = s.TraceLineCount;
    for (int k = 0; k + 1 < V; ++k) {
      if (c == 1) throw std::runtime_error("Division by zero: \"WTraceLineCount\" is 1");
      if (c < 1) throw std::runtime_error(FormatInvariant("\"WTraceLineCount\" %d is below 2", c));
      if (s.TraceStop == s.TraceStart) throw std::runtime_error("Division by zero: the trace start equals the trace stop");
      const XYf a = pts[static_cast<size_t>(k)], b = pts[static_cast<size_t>(k) + 1];
      const XYf d{b.x - a.x, b.y - a.y};
      // The teeth run from 0 to 1 along the segment. The end passed on lies half a step beyond 1,
      // so rounding cannot lose the last tooth: for c = 10 the step is 1/9 and the end about
      // 1.056, still short of the next tooth at 1.111.
      const float step = 1.0f / (c - 1);
      void* comb = kravik::_traceLineComb(state, a, d, 0, 1 + 0.5f * step, step);
      if (!comb) throw std::runtime_error("No trace lines");
      std::vector<Lin2f> traces;
      // The direction is brought to unit length first, so TraceStart and TraceStop count in
      // pixels. Afterwards parameter 0 is the start and 1 the stop; with -10 and 10, 0.5 is the
      // comb line's own start point.
      for (const Lin2f& l : segment::LinesOf(comb)) traces.push_back(SubLin2f(UnitDirLin2f(l), s.TraceStart, s.TraceStop));
      for (const Lin2f& l : traces) {
        o->SetPen(5, kYellow, 1);
        named(o->AddLineMarker(l, 14, 0, 1, kYellow, 3), "tracelines");
      }
      void* lines = NewTypedVec(state, kravik::t::Lin2f, traces.data(), static_cast<int>(traces.size()));
      // The reciprocal of the trace length is one pixel expressed in the line's 0 to 1 parameter,
      // for example 0.05 for a trace from -10 to 10.
      void* edges = kravik::_findEdgesEx(state, image, lines, 0, 1, std::fabs(1 / (s.TraceStop - s.TraceStart)),
                                         static_cast<float>(s.TraceWidth), s.SmoothBase, s.SmoothCount, s.Differentiation,
                                         s.EdgeMode, 0, s.PThresholdActive, s.PThreshold, s.Threshold);
      if (!edges) throw std::runtime_error(kravik::_errStr(state) ? kravik::_errStr(state) : "No edges");
      // per trace line the edge (centre line) or the pair of edges closest to its middle
      std::vector<void*> sets;
      for (size_t i = 0; i < traces.size(); ++i) {
        const std::vector<XYf> e = segment::PointsOf(static_cast<void* const*>(edges)[i]);
        std::vector<XYf> kept;
        double best = 1e30;
        if (centreLine) {
          // the one edge of the line's polarity nearest the trace line's middle
          int pick = -1;
          // In an edge, x is the position along the trace and y its signed strength. The strict
          // comparison keeps the earlier of two equally near edges.
          for (size_t m = 0; m < e.size(); ++m)
            if (q * e[m].y >= 0 && std::fabs(e[m].x - 0.5) < best) best = std::fabs(e[m].x - 0.5), pick = static_cast<int>(m);
          if (pick >= 0) kept.push_back(PointOnLin2f(traces[i], e[static_cast<size_t>(pick)].x));
        } else if (e.size() >= 2) {
          int pick = -1;
          // Only neighbouring edges form a pair, the first against the polarity and the second
          // with it. The sum minus 1 is twice the distance of the pair's middle from 0.5: edges at
          // 0.4 and 0.7 give 0.1, as their middle is 0.55.
          for (size_t m = 0; m + 1 < e.size(); ++m)
            if (q * e[m].y <= 0 && q * e[m + 1].y >= 0 && std::fabs(e[m].x + e[m + 1].x - 1) < best)
              best = std::fabs(e[m].x + e[m + 1].x - 1), pick = static_cast<int>(m);
          if (pick >= 0) {
            kept.push_back(PointOnLin2f(traces[i], e[static_cast<size_t>(pick)].x));
            kept.push_back(PointOnLin2f(traces[i], e[static_cast<size_t>(pick) + 1].x));
          }
        }
        for (const XYf& p : kept) named(o->AddMarker(p, 5, kAqua, 3), "edgepoints");
        // A trace without a usable edge still adds an empty vector, so the sets keep one entry per
        // trace line in comb order.
        sets.push_back(kept.empty() ? NewVecAlign(state, kravik::t::XYf, 0)
                                    : NewTypedVec(state, kravik::t::XYf, kept.data(), static_cast<int>(kept.size())));
      }
      void* setVec = NewVecAlign(state, kravik::t::arr, static_cast<int>(sets.size()));
      for (size_t i = 0; i < sets.size(); ++i) static_cast<void**>(setVec)[i] = sets[i];
      void* fit = CombLineFinder(state, setVec, s.GoodCount, s.GapMax, 0.0001f, s.FitTolerance, {-0.7f, 0.7f}, 0, d, 0, 0, 0.5);
      if (!fit) throw std::runtime_error(kravik::_errStr(state) ? kravik::_errStr(state) : "No line fit");
      std::vector<Lin2f> found;
      for (int i = 0; i < kravik::vecLen(fit); ++i) {
        void* child = static_cast<void* const*>(fit)[i];
        // The tag is tested for null first because a std::string must not be built from a null
        // pointer.
        if (child && kravik::arrTag(child) && std::string(kravik::arrTag(child)) == "lines") found = segment::LinesOf(child);
      }
      const size_t sk = static_cast<size_t>(k);
      // Any other number of lines leaves valid[k] false, and the vertices at both ends of this
      // segment then stay where they are.
      if (centreLine && found.size() == 1) {
        line[sk] = found[0];
        valid[sk] = true;
        o->SetPen(0, kGreen, 1);
        named(o->AddPolygon({found[0].p, Lin2fEnd(found[0])}), "lines");
      } else if (!centreLine && found.size() == 2) {
        const Lin2f normal = PerpLin2fAtStart(Lin2fFromPoints(a, b));
        // Sides are told by the sign of the projection on the segment's normal, not by the order
        // in which the lines were found. This keeps left and right consistent from segment to
        // segment, which the pairwise Meet calls below rely on.
        const bool firstLeft = ProjectParamLin2f(found[0].p, normal) >= 0;
        left[sk] = firstLeft ? found[0] : found[1];
        right[sk] = firstLeft ? found[1] : found[0];
        line[sk] = Middle(left[sk], right[sk]);
        valid[sk] = true;
        o->SetPen(0, kGreen, 1);
        named(o->AddPolygon({left[sk].p, Lin2fEnd(left[sk])}), "leftlines");
        o->SetPen(0, kFuchsia, 1);
        named(o->AddPolygon({right[sk].p, Lin2fEnd(right[sk])}), "rightlines");
      }
    }
  } catch (const std::exception&) {
    // the segments so far stand; the message below tells what was adjusted
  }
  kravik::_clearErr(state);
  // the new vertices
  int adjusted = 0;
  std::vector<bool> dropped(static_cast<size_t>(V), false);
  if (V >= 2) {
    const size_t last = static_cast<size_t>(V) - 1;
    // An end vertex has just one segment and so no meeting point; it moves to the foot of its
    // perpendicular on that segment's line.
    if (valid[0]) pts[0] = Projected(pts[0], line[0]), ++adjusted;
    for (size_t k = 1; k < last; ++k) {
      // An inner vertex needs both neighbouring lines. If one is missing it keeps its place and is
      // not counted, whereas a vertex between two nearly parallel lines is dropped.
      if (!valid[k - 1] || !valid[k]) continue;
      XYf p;
      if (centreLine) {
        if (Meet(line[k - 1], line[k], p)) pts[k] = p, ++adjusted;
        else dropped[k] = true;
      } else {
        XYf pl, pr;
        // Left meets left and right meets right, and the vertex goes halfway between: (10, 4) and
        // (14, 8) give (12, 6).
        if (Meet(left[k - 1], left[k], pl) && Meet(right[k - 1], right[k], pr))
          pts[k] = {(pl.x + pr.x) / 2, (pl.y + pr.y) / 2}, ++adjusted;
        else
          dropped[k] = true;
      }
    }
    if (valid[last - 1]) pts[last] = Projected(pts[last], line[last - 1]), ++adjusted;
  }
  XYfArr kept;
  for (size_t k = 0; k < pts.size(); ++k)
    if (!dropped[k]) kept.push_back(pts[k]);
  kept = RemoveCollinearPolyline(kept, 0.03);
  // The count was taken before the straight-run points were removed and can exceed what is left.
  // Five moved vertices with four remaining are reported as 4 of 4.
  adjusted = std::min(adjusted, static_cast<int>(kept.size()));
  if (kept.empty()) return false;
  const bool all = adjusted == static_cast<int>(kept.size());
  const std::string text = adjusted == 0 ? std::string("Polygon adjustment failed")
                                         : FormatInvariant("Polygon adjusted: %d of %d points", adjusted, static_cast<int>(kept.size()));
  if (TOverlayText* m = o->AddText(kept.back(), text)) {
    m->textColor = m->textBackColor = adjusted == 0 ? kRed : all ? kAqua : kYellow;
    named(m, "message");
  }
  // written back also when nothing was adjusted: without its dropped and straight-run points
  AdjustedPolygon = PixToLocalXYfArr(*this, state, kept);
  // AdjustedPolygon must be set before this, since the frame only gets a notice and no points.
  // Without a frame the points are copied out directly.
  if (Frame)
    Frame->PostAdjusted();
  else
    CopyRoiPoints(AdjustedPolygon, lkBrace);
  o->Refresh();
  return true;
}

}  // namespace zyl
