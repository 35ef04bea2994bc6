/*
 * Supplies the edge tools with the steps around a measurement: the guarded run, the choice of
 * edges on a trace line, thresholds linked to earlier results, and the geometry for outlines and
 * trace directions. The run frame turns a core routine's outcome, an exception or a pending array
 * error into one yes or no. The point generators work in double and round to float at the end.
 * Apart from the linked threshold, nothing here keeps state between calls.
 */
#include "tools/edge/EdgeUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numeric>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/Kravik.h"

namespace zyl::edge {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// Polarity codes and chart modes are numbered differently: negative is polarity 1 but chart mode
// 0. Polarity 0 maps to the absolute chart because SelectEdges strips the sign for that code. Any
// other polarity, even one out of range, shows both signs, and a non-zero edge mode overrides
// polarity altogether.
int ChartModeFor(int edgeMode, int polarity) {
  if (edgeMode != 0) return 1;
  switch (polarity) {
    case 0: return 3;
    case 1: return 0;
    case 2: return 1;
    default: return 2;
  }
}

bool RunEdgeFrame(TVisualCheckerTool& tool, void* image, bool passIfNone,
                  const std::function<TEdgeOutcome(void* image)>& core) {
  if (!IsMatrixArray(image)) {
    tool.SetStatusText("Bad image pointer");
    return false;
  }
  kravik::ArrState state = tool.ArrState;
  bool result = false;
  {
    ArrScope scope(state);
    try {
      const TEdgeOutcome outcome = core(image);
      result = outcome == TEdgeOutcome::Found || (passIfNone && outcome == TEdgeOutcome::NoneFound);
    } catch (const std::exception& e) {
      result = false;
      tool.ReportError(std::string("EXCEPTION: ") + e.what());
    }
    // Checked after the catch as well, so one run can report both an exception and an array error,
    // and a core that answered Found still fails if it left an error behind. The text is copied
    // into the report before the state is cleared.
    if (const char* err = kravik::_errStr(state)) {
      tool.ReportError(std::string("Kravik ERROR: ") + err);
      kravik::_clearErr(state);
      result = false;
    }
  }
  return result;
}

TVectorItem* TLinkedFloat::LinkedItem(TChecker& checker) const {
  if (LinkName.empty()) return nullptr;
  return checker.FindResultItem(LinkName);
}

double TLinkedFloat::Effective(TChecker& checker) const {
  if (TVectorItem* item = LinkedItem(checker)) return item->Value();
  return Value;
}

// The name is stored first because LinkedItem looks up LinkName. Only this call clears an unknown
// name; if a result disappears later the name stays, Effective falls back to Value, and the link
// works again once the name resolves.
void TLinkedFloat::Resolve(TChecker& checker, const std::string& fullName) {
  LinkName = fullName;
  if (!LinkedItem(checker)) LinkName.clear();
}

bool TLinkedFloat::LinksTo(TChecker& checker, const TCustomCheckerTool* tool) const {
  TVectorItem* item = LinkedItem(checker);
  return item && tool && TChecker::ToolOfItem(item) == tool;
}

// The rules run in sequence, each on what the previous one left. Values 5, -8, 3, -2 with polarity
// 0 become 5, 8, 3, 2; position -3 leaves 8, 3, 2; gradient -2 then leaves 8, 3.
std::vector<TEdge> SelectEdges(std::vector<TEdge> edges, int polarity, bool posActive, int pos, bool gradActive,
                               int grad) {
  std::vector<TEdge> kept;
  kept.reserve(edges.size());
  for (TEdge e : edges) {
    if (polarity == 0) {
      e.Value = std::fabs(e.Value);
      kept.push_back(e);
    } else if (polarity == 1) {
      if (e.Value < 0) kept.push_back(e);
    } else if (polarity == 2) {
      if (e.Value > 0) kept.push_back(e);
    } else {
      kept.push_back(e);
    }
  }
  if (posActive && pos != 0) {
    // Capping at the number of edges present means that asking for more than exist keeps them all
    // and the iterator arithmetic below stays in range.
    const size_t n = std::min(kept.size(), static_cast<size_t>(std::abs(pos)));
    if (pos > 0)
      kept.resize(n);
    else
      kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(n));
  }
  if (gradActive && grad != 0) {
    std::vector<size_t> idx(kept.size());
    std::iota(idx.begin(), idx.end(), 0);
    // Sorts indices rather than edges so that the original order can be restored. Among equal
    // magnitudes the stable sort puts the earlier edge first, so a positive count prefers the
    // earlier one and a negative count the later one.
    std::stable_sort(idx.begin(), idx.end(),
                     [&](size_t a, size_t b) { return std::fabs(kept[a].Value) < std::fabs(kept[b].Value); });
    const size_t n = std::min(kept.size(), static_cast<size_t>(std::abs(grad)));
    std::vector<size_t> take(grad > 0 ? idx.begin() : idx.end() - static_cast<std::ptrdiff_t>(n),
                             grad > 0 ? idx.begin() + static_cast<std::ptrdiff_t>(n) : idx.end());
    // Back to ascending indices, which is the order along the trace line.
    std::sort(take.begin(), take.end());
    std::vector<TEdge> sel;
    sel.reserve(n);
    for (size_t i : take) sel.push_back(kept[i]);
    kept = std::move(sel);
  }
  return kept;
}

std::vector<XYf> ArcPoints(XYf center, double r, double a0, double a1, int k) {
  std::vector<XYf> pts;
  // At least one step, so the division by k is valid and both end points are produced.
  if (k < 1) k = 1;
  pts.reserve(static_cast<size_t>(k) + 1);
  for (int i = 0; i <= k; ++i) {
    const double a = a0 + (a1 - a0) * i / k;
    pts.push_back(XYf{static_cast<float>(center.x + r * std::cos(a)), static_cast<float>(center.y + r * std::sin(a))});
  }
  return pts;
}

std::vector<XYf> CirclePoints(XYf center, double r) {
  std::vector<XYf> pts;
  pts.reserve(100);
  // The start is not repeated: the last point lies at 356.4 degrees, so whoever draws the circle
  // has to close it.
  for (int i = 0; i < 100; ++i) {
    const double a = i * 2 * kPi / 100;
    pts.push_back(XYf{static_cast<float>(center.x + r * std::cos(a)), static_cast<float>(center.y + r * std::sin(a))});
  }
  return pts;
}

namespace {
// The points (cx, cy) + r (cos, sin)(angles[j]) as floats (unit: cos and sin alone), carried
// by rotation from an exact start every 32 points; a coordinate whose rounding to float the
// carried error could change is computed exactly, so every point has the bits of the plain
// form.
void CarriedPoints(double cx, double cy, double r, bool unit, const double* angles, int n, XYf* out) {
  // Each block starts again from exact values, so rotation error cannot build up over more than 31
  // steps.
  constexpr int kRestart = 32;
  // f = float(v) when every value within err of v rounds to it
  auto sure = [](double v, double err, float& f) {
    f = static_cast<float>(v);
    // Rounding to float is monotonic, so when both ends of the interval give the same float,
    // everything between them does too.
    return static_cast<float>(v - err) == static_cast<float>(v + err);
  };
  auto exact = [&](double a) {
    return unit ? UnitXYfFromAngle(a)
                : XYf{static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))};
  };
  for (int j0 = 0; j0 < n; j0 += kRestart) {
    const int j1 = std::min(n, j0 + kRestart);
    const double a0 = angles[j0];
    out[j0] = exact(a0);
    if (j1 - j0 < 2) continue;
    double c = std::cos(a0), s = std::sin(a0);
    const double step = angles[j0 + 1] - a0, cd = std::cos(step), sd = std::sin(step);
    for (int j = j0 + 1; j < j1; ++j) {
      // The angle addition formulas; c1 holds the new cosine because the sine update still needs
      // the old one.
      const double c1 = c * cd - s * sd;
      s = s * cd + c * sd, c = c1;
      // the carried angle a0 + (j − j0)·step against the given one, and the rotation's own
      // error, far below 1e-12 of the angles' size; for a ring, scaled by r, with the
      // rounding of the sum below 1e-12 of the centre
      const double off = std::fabs(angles[j] - (a0 + (j - j0) * step));
      // A cosine or sine changes by no more than its angle does, so twice the offset is a cautious
      // bound. With a0 = 0, an angle of 0.5 and no offset, the margin is 2.5e-12. Unevenly spaced
      // angles give a large offset and fall back to exact evaluation, which costs time but not
      // accuracy.
      const double turn = 2 * off + 1e-12 * (2 + std::fabs(a0) + std::fabs(angles[j]));
      XYf p;
      if (unit) {
        if (!sure(c, turn, p.x)) p.x = static_cast<float>(std::cos(angles[j]));
        if (!sure(s, turn, p.y)) p.y = static_cast<float>(std::sin(angles[j]));
      } else {
        const double ar = std::fabs(r) * turn + 1e-12 * std::fabs(r);
        if (!sure(cx + r * c, ar + 1e-12 * std::fabs(cx), p.x)) p.x = static_cast<float>(cx + r * std::cos(angles[j]));
        if (!sure(cy + r * s, ar + 1e-12 * std::fabs(cy), p.y)) p.y = static_cast<float>(cy + r * std::sin(angles[j]));
      }
      out[j] = p;
    }
  }
}
}  // namespace

void UnitVectors(const double* angles, int n, XYf* out) { CarriedPoints(0, 0, 1, true, angles, n, out); }

void RingPoints(XYf center, double r, const double* angles, int n, XYf* out) {
  CarriedPoints(center.x, center.y, r, false, angles, n, out);
}

double Rad(double deg) { return deg * kPi / 180.0; }
double Deg(double rad) { return rad * 180.0 / kPi; }
// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

bool LocalToPixInPlace(TCustomCheckerTool& tool, kravik::ArrState state, void* values) {
  // Leaving early protects an error that was already pending, which the clearing below would
  // otherwise wipe out.
  if (kravik::_errStr(state)) return false;
  // (in the run's scope: freed with it)
  void* pix = LocalToPixArr(tool, state, values);
  if (!pix) {
    kravik::_clearErr(state);
    return false;
  }
  // The byte count comes from the length and element size of the input, so one copy serves both
  // points and lines.
  std::memcpy(kravik::vecData<char>(values), kravik::vecData<char>(pix),
              static_cast<size_t>(VecLength(values)) * kravik::arrType(values)->size);
  return true;
}

}  // namespace zyl::edge
