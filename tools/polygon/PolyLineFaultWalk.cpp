// The polyline fault run's second half: the trend filter, the windowed deviation and the
// smoothed depth of a polygon's distance profile, the walk along its faults with their
// polygons, measures and classes, the connected faults and the point texts.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "checker/FeatureList.h"
#include "checker/OverlayItemList.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikHull.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikRecords.h"
#include "platform/kravik/KravikSpace.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/polygon/PolyLineFaultsData.h"
#include "tools/polygon/PolygonToolBase.h"

namespace zyl::plef {

namespace {

// This is 4 times pi, the factor that makes circularity 1 for a circle. A square of side 1 gives
// 12.566 * 1 / 16, about 0.785.
constexpr double kFourPi = 12.566370614359172954;

int Sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
// Windows need a middle line, so an even width grows by one and anything below 1 becomes 1. A
// width of 4 gives 5, and 0 gives 1.
int Odd(int w) { return std::max(1, w % 2 == 0 ? w + 1 : w); }

// The points the simplification keeps (all when it fails or there are fewer than 3).
XYfArr Simplified(ArrState state, const XYfArr& points, float tolerance) {
  if (points.size() < 3) return points;
  void* v = NewTypedVec(state, kravik::t::XYf, points.data(), static_cast<int>(points.size()));
  void* idx = v ? kravik::_polygonSimplify2f(state, v, tolerance) : nullptr;
  void* sub = idx ? kravik::_indexedSubVec(state, v, idx) : nullptr;
  // Simplifying is optional, so any failed step falls back to the full points. The error is
  // cleared so that it does not linger in the state for later calls.
  if (!sub) {
    kravik::_clearErr(state);
    return points;
  }
  return XYfArr(kravik::vecData<XYf>(sub), kravik::vecData<XYf>(sub) + kravik::vecLen(sub));
}

}  // namespace

// Returns indices and leaves the faults in walk order, which callers also need. Areas 5, 9, 5 give
// 1, 0, 2, because the stable sort keeps equal areas in the order they were found.
std::vector<int> OrderByArea(const std::vector<TFault>& faults) {
  std::vector<int> order(faults.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return faults[static_cast<size_t>(a)].Area > faults[static_cast<size_t>(b)].Area;
  });
  return order;
}

// Adds the closing bracket and converts the separators in one pass, so that a comma made from a
// semicolon is not turned into a point afterwards. "(1,5;2);" becomes "(1.5,2),)".
std::string CloseListText(const std::string& text) {
  std::string s = text + ")";
  for (char& c : s) c = c == ',' ? '.' : (c == ';' ? ',' : c);
  return s;
}

// Suppresses slow trends in place and keeps short deviations. Each pass takes the step from the
// neighbouring value and adds f times the previous output, so f just below 1 removes only very
// slow changes. Running it forwards and then backwards cancels the shift along the path that a
// single pass would cause. With f = 0.5 and no removeDC, 2, 2, 2 becomes 2, 1, 0.5 and then 1.375,
// 0.75, 0.5.
void TrendFilter(std::vector<float>& d, float f, bool removeDC) {
  const int F = static_cast<int>(d.size());
  if (F == 0) return;
  std::vector<float> y = d;
  // Starting from 0 avoids the decaying tail that a constant offset would leave. The constant
  // profile 2, 2, 2 then gives zeros throughout.
  if (removeDC)
    for (float& v : y) v -= d[0];
  // The step must come from unfiltered neighbours, while the feedback uses values already
  // filtered, so input and output need separate arrays.
  std::vector<float> x = y;
  for (int k = 1; k < F; ++k) y[static_cast<size_t>(k)] = x[k] - x[k - 1] + f * y[k - 1];
  if (removeDC) {
    const float last = y[static_cast<size_t>(F - 1)];
    for (float& v : y) v -= last;
  }
  x = y;
  for (int k = F - 2; k >= 0; --k) y[static_cast<size_t>(k)] = x[k] - x[k + 1] + f * y[k + 1];
  d = y;
}

// Gives each line the difference between the highest and lowest distance in the window centred on
// it. For 0, 1, 5, 1 and window 3, an open profile gives 1, 5, 4, 4. A closed one gives 5 for the
// last line, because its window also takes in the first.
std::vector<float> WindowRange(const std::vector<float>& d, int window, bool closed) {
  const int F = static_cast<int>(d.size());
  const int w = Odd(window), h = w / 2;
  std::vector<float> M(static_cast<size_t>(F), 0.0f);
  if (F == 0) return M;
  // A window longer than the profile would visit lines twice, so each line gets the range of the
  // whole profile.
  if (w > F) {
    const auto [lo, hi] = std::minmax_element(d.begin(), d.end());
    std::fill(M.begin(), M.end(), *hi - *lo);
    return M;
  }
  // w ≤ F: a window reaches at most once round a closed profile
  for (int i = 0; i < F; ++i) {
    float lo = 3.4e38f, hi = -3.4e38f;
    const int a = closed ? i - h : std::max(0, i - h), b = closed ? i + h : std::min(F - 1, i + h);
    for (int j = a; j <= b; ++j) {
      const float v = d[static_cast<size_t>(j < 0 ? j + F : (j >= F ? j - F : j))];
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    M[static_cast<size_t>(i)] = hi - lo;
  }
  return M;
}

// Averages absolute distances, so deviations to opposite sides do not cancel. For -3, 3, 0, 0 and
// window 3, the open result is 3, 2, 1, 0.
std::vector<float> BoxSmooth(const std::vector<float>& d, int window, bool closed) {
  const int F = static_cast<int>(d.size());
  std::vector<float> N(static_cast<size_t>(F));
  for (int i = 0; i < F; ++i) N[static_cast<size_t>(i)] = std::fabs(d[static_cast<size_t>(i)]);
  const int w = Odd(window), h = w / 2;
  // A profile no longer than the window is returned as absolute values without smoothing.
  if (F <= w) return N;
  std::vector<float> out(static_cast<size_t>(F));
  // w < F: a window reaches at most once round a closed profile
  for (int i = 0; i < F; ++i) {
    double sum = 0;
    int n = 0;
    const int a = closed ? i - h : std::max(0, i - h), b = closed ? i + h : std::min(F - 1, i + h);
    // At the ends of an open profile the window is cut short, and n counts only the lines really
    // summed.
    for (int j = a; j <= b; ++j, ++n) sum += N[static_cast<size_t>(j < 0 ? j + F : (j >= F ? j - F : j))];
    out[static_cast<size_t>(i)] = static_cast<float>(sum / n);
  }
  return out;
}

// Computes the mean and standard deviation of the grey values under the blobs. It returns false
// with both at 0 when the input is not a vector and an 8-bit matrix, or when no pixel lies inside
// the image. Pixels 10 and 20 give mean 15 and deviation 5.
bool BlobGreyStats(const void* blobs, const void* image, float& mean, float& std) {
  mean = std = 0;
  if (!kravik::isVec(blobs) || !kravik::isMatr(image) || kravik::arrType(image) != kravik::t::uint8) return false;
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  float sum = 0, sumSq = 0;  // single precision, as the measure is defined
  long n = 0;
  for (int b = 0; b < kravik::vecLen(blobs); ++b) {
    const kravik::Blob& blob = kravik::vecData<kravik::Blob>(blobs)[b];
    const kravik::BlobStrip* first = blob.strips;
    if (!first) continue;
    const kravik::BlobStrip* s = first;
    // The strips may be linked in a ring or end in null, and the loop condition stops in both
    // cases.
    do {
      for (int k = 0; k < s->count; ++k) {
        const int row = s->row + k;
        if (row < 0 || row >= rows) continue;
        const kravik::BlobSlice& run = s->runs[k];
        const uint8_t* line = kravik::matrRow<uint8_t>(const_cast<void*>(image), row);
        // Runs are half open, so end itself is excluded. Clipping to the columns keeps outlines
        // that reach over the border from reading outside the row.
        for (int c = std::max(0, run.start); c < std::min(cols, run.end); ++c) {
          const float v = line[c];
          sum += v, sumSq += v * v, ++n;
        }
      }
      s = s->next;
    } while (s && s != first);
  }
  if (n == 0) return false;
  mean = sum / static_cast<float>(n);
  const float var = sumSq / static_cast<float>(n) - mean * mean;
  // Rounding can push the variance of an even area slightly below 0, so it is tested before the
  // root is taken.
  std = n > 1 && var > 0 ? std::sqrt(var) : 0.0f;
  return true;
}

// Walks the faults of a polygon's profile: runs of lines that are not normal, a run ending
// before a normal line, at the open end, where it closes round, or where `splits` (next line,
// start line) says.  Each run is handed to `fault` with its outline and width; the edges of
// accepted runs go to the fault points, those of normal lines to the fitted points.
void TFaultRun::WalkFaults(TPolygonData& p, const std::function<bool(int)>& normal,
                           const std::function<bool(int, int)>& splits,
                           const std::function<bool(const TFaultShape&)>& fault, XYfArr& fitted, XYfArr& faultPoints) {
  const int F = p.F;
  // the edge point as the profile holds it
  auto edgeOf = [&](int i, XYfArr& out) {
    if (!std::isnan(p.T[static_cast<size_t>(i)])) out.push_back(p.Edge[static_cast<size_t>(i)]);
  };
  if (F <= 0) return;
  int s0 = -1;
  // On a closed profile the walk has to begin at a true start of a fault, or a run across index 0
  // would be cut in two. With 10 lines and faults at 8, 9, 0 and 1, the first normal line is 2,
  // the search from there finds 8, and the run ends before 2.
  if (p.Closed) {
    int firstNormal = -1;
    for (int i = 0; i < F && firstNormal < 0; ++i)
      if (normal(i)) firstNormal = i;
    if (firstNormal < 0) {
      s0 = 0;  // every line a fault
    } else {
      for (int k = 1; k < F && s0 < 0; ++k)
        if (!normal((firstNormal + k) % F)) s0 = (firstNormal + k) % F;
      if (s0 < 0)
        for (int i = 0; i < F; ++i) edgeOf(i, fitted);
    }
  } else {
    int i = 0;
    while (i < F && normal(i)) edgeOf(i++, fitted);
    if (i < F) s0 = i;
  }
  if (s0 < 0) return;
  const bool pixTol = t_.B("PixTol");
  int cur = s0;
  do {
    TFaultShape f;
    const int s = f.Start = cur;
    auto add = [&](XYf q) {
      f.Pixel.push_back(q);
      f.Local.push_back(PixToLocalPoint(t_, st_, q));
    };
    auto between = [&](int a, int b) {
      return pixTol ? DistXYf(p.Path[static_cast<size_t>(a)], p.Path[static_cast<size_t>(b)])
                    : DistXYf(p.LocalPath[static_cast<size_t>(a)], p.LocalPath[static_cast<size_t>(b)]);
    };
    add(s == 0 ? p.Path[0] : p.Path[static_cast<size_t>(p.Prev(s))]);
    int a = s;
    for (;;) {
      add(p.Edge[static_cast<size_t>(a)]);
      a = p.Next(a);
      // The test for F must come first, because normal and splits would index past an open
      // profile. Reaching s0 ends a run that has gone all the way round.
      if (a == F || a == s0 || normal(a) || splits(a, s)) break;
    }
    const int e = f.End = a;
    // The line before s0 is normal whenever a closed profile has a normal line, so a run can end
    // at s0 only when there is none.
    f.Around = e == s0;
    int r;  // the path point the width runs back from
    if (f.Around) {
      add(p.Edge[static_cast<size_t>(e)]);
      add(p.Path[static_cast<size_t>(e)]);
      r = e;
    } else if (e == F) {
      // An open end has no path point after the run, so the width starts from the last one.
      r = F - 1;
    } else {
      add(p.Path[static_cast<size_t>(e)]);
      r = e;
    }
    for (int b = p.Prev(e);; b = p.Prev(b)) {
      add(p.Path[static_cast<size_t>(b)]);
      f.Width += between(b, r);
      r = b;
      if (b == s) break;
    }
    if (s != 0 || (p.Closed && !f.Around)) {
      const int b = p.Closed ? p.Prev(s) : s - 1;
      add(p.Path[static_cast<size_t>(b)]);
      f.Width += between(b, r);
    }
    if (fault(f)) {
      int b = s;
      // The body has to run before the test, because start and end are equal when one run covers
      // the whole closed path. Edges of a run that was rejected go into neither list.
      do {
        edgeOf(b, faultPoints);
        b = p.Next(b);
      } while (b != e && b < F);
    }
    cur = e;
    while (cur != F && cur != s0 && normal(cur)) {
      edgeOf(cur, fitted);
      cur = p.Next(cur);
    }
  } while (cur != F && cur != s0);
}

// The limits every accepted fault keeps.
bool TFaultRun::WithinLimits(float depth, float width, double area) const {
  // Limits are inclusive, so a width of 3 passes a minimum of 3. The comparisons are negated so
  // that a NaN fails an active limit. The minimum depth is missing here because the normal tests
  // of both walks have already applied it.
  const TPolygonToolBase& t = t_;
  if (t.B("Depth.Max.Active") && !(depth <= t.F("Depth.Max.Value"))) return false;
  if (t.B("Width.Min.Active") && !(width >= t.F("Width.Min.Value"))) return false;
  if (t.B("Width.Max.Active") && !(width <= t.F("Width.Max.Value"))) return false;
  if (t.B("Area.Min.Active") && !(area >= t.F("Area.Min.Value"))) return false;
  if (t.B("Area.Max.Active") && !(area <= t.F("Area.Max.Value"))) return false;
  return true;
}

// These names must match those in PublishCounts.
void DefineFaultCounts(TPolygonToolBase& t) {
  t.AddFloatResult("Faults", "Number of faults", 0, "");
  t.AddFloatResult("Gaps", "Number of gaps", 0, "");
  t.AddFloatResult("Errors", "Number of errors", 0, "");
  t.AddFloatResult("InterpolatedPoints", "Interpolated points", 0, "");
  t.AddFloatResult("MissingPoints", "Missing points", 0, "");
  t.AddFloatResult("LongestGap", "Longest gap", 0, "");
}

void TFaultRun::PublishCounts() const {
  const int faults = static_cast<int>(Faults.size());
  t_.SetFloatValue("MissingPoints", Missing);
  t_.SetFloatValue("Gaps", Gaps);
  t_.SetFloatValue("LongestGap", LongestGap);
  t_.SetFloatValue("InterpolatedPoints", Interpolated);
  t_.SetFloatValue("Faults", faults);
  // Errors adds faults and gaps, so 3 faults and 2 gaps give 5. Missing points are reported but do
  // not count as errors.
  t_.SetFloatValue("Errors", faults + Gaps);
}

// The full set adds the items that only the classifying tool draws. Their names are the ones
// passed to the overlay calls.
void DefineFaultItems(TOverlayItemControlList& items, bool full) {
  items.AddItem("PathOrig", false, 0x808000);
  items.AddItem("Path", true, 0xFF0000);
  items.AddItem("TraceLinesOrig", false, 0x808000);
  items.AddItem("TraceLines", false, 0x00FFFF);
  items.AddItem("EdgePointsOrig", false, 0x808000);
  items.AddItem("EdgePoints", true, 0x800080);
  items.AddItem("FittedPoints", true, 0x008000);
  items.AddItem("MissingPoints", true, 0x00FFFF);
  items.AddItem("GapPoints", true, 0x0000FF);
  items.AddItem("FaultPoints", true, 0x0000FF);
  items.AddItem("FaultPolygon", true, 0x0000FF);
  items.AddItem("Center", false, 0xFF00FF);
  if (full) {
    items.AddItem("CenterOnModel", false, 0xFF00FF);
    items.AddItem("Description", false, 0xFF0000);
    items.AddItem("Description (invalid)", false, 0xFF00FF);
  }
  items.AddItem("CenterAxes", false, 0x000080);
  if (full) items.AddItem("ConnectedFaults", false, 0x0000FF);
}

// Finds, measures and classifies the faults of one polygon, then joins neighbouring ones and
// extends the texts. The lambdas give WalkFaults its rules: normal decides which lines are faulty,
// splits where a run is divided, and fault measures a run and says whether it is accepted.
void TFaultRun::Faults2(TPolygonData& p) {
  TPolygonToolBase& t = t_;
  const int F = p.F;
  std::vector<float>& d = p.D;
  // The filter rewrites the profile itself, so the tests, depths and directions below all work on
  // filtered distances.
  if (t.B("NotchFilter")) TrendFilter(d, t.F("NotchFactor"), t.B("NotchRemoveDC"));
  const int dir = t.I("Faults.DirFactor");
  const bool depthOn = t.B("Depth.Min.Active"), devOn = t.B("Deviation.Active"), smoothOn = t.B("DistSmooth.Min.Active");
  // the windowed range only where the deviation is tested; the smoothed depth where it is
  // tested or the first fault asks for it
  const std::vector<float> M = devOn ? WindowRange(d, t.I("DeviationWindow"), p.Closed) : std::vector<float>();
  std::vector<float> N;
  bool haveN = false;
  auto smoothed = [&]() -> const std::vector<float>& {
    if (!haveN) N = BoxSmooth(d, t.I("DistSmoothBase"), p.Closed), haveN = true;
    return N;
  };
  // normal reads N directly, so N must be filled before the walk when its test is on.
  if (smoothOn) smoothed();
  const float D0 = t.F("Depth.Min.Value"), devMin = t.F("Deviation.Min.Value"), smoothMin = t.F("DistSmooth.Min.Value");
  auto normal = [&](int i) {
    const size_t k = static_cast<size_t>(i);
    if (depthOn) {
      // With a minimum of 2, factor 1 finds distances from 2 upwards, -1 those from -2 downwards,
      // and other values both. A distance of exactly 2 is already a fault.
      const bool ok = dir == 1 ? d[k] < D0 : dir == -1 ? d[k] > -D0 : std::fabs(d[k]) < D0;
      if (!ok) return false;
    }
    if (devOn && !(M[k] < devMin)) return false;
    if (smoothOn && !(N[k] < smoothMin)) return false;
    return true;
  };
  const bool collapse = t.B("CollapseAdjacent"), pixTol = t.B("PixTol");
  // Only a product below 0 splits, so a distance of 0 does not end a run. With CollapseAdjacent a
  // run may cross the path from one side to the other.
  auto splits = [&](int a, int s) { return !collapse && d[static_cast<size_t>(a)] * d[static_cast<size_t>(s)] < 0; };
  std::vector<std::pair<int, int>> ranges;
  auto fault = [&](const TFaultShape& sh) {
    const int s = sh.Start, e = sh.End;
    float X = 0, S = 0;
    int D = Sign(d[static_cast<size_t>(s)]);
    int a = s;
    const std::vector<float>& smooth = smoothed();
    do {
      const float v = d[static_cast<size_t>(a)];
      // The direction drops to 0 for good once a line differs in sign from the first. Such a run
      // gets area 0 below, as parts on both sides of the path would partly cancel.
      if (Sign(v) != D) D = 0;
      if (std::fabs(v) > std::fabs(X)) X = v;
      S = std::max(S, smooth[static_cast<size_t>(a)]);
      a = p.Next(a);
    } while (a != e);
    const float depth = std::fabs(X), W = sh.Width;
    const XYfArr& pix = sh.Pixel;
    const XYfArr& loc = sh.Local;
    // PixTol picks the outline so that area and perimeter are in the same units as the width. Both
    // outlines have the same number of points.
    void* poly = NewTypedVec(st_, kravik::t::XYf, (pixTol ? pix : loc).data(), static_cast<int>(pix.size()));
    const double area = D == 0 || !poly ? 0.0 : std::fabs(kravik::_polygonArea2f(st_, poly));
    const double perimeter = poly ? kravik::_polygonPerimeter2f(st_, poly) : 0.0;
    const float circularity = perimeter > 0 ? static_cast<float>(kFourPi * area / (perimeter * perimeter)) : 0.0f;
    float mean = 0, stdev = 0;
    // Grey values are read from the image, so this always takes the pixel outline, whatever PixTol
    // says. If the blob cannot be made, both statistics stay 0.
    if (void* pixPoly = NewTypedVec(st_, kravik::t::XYf, pix.data(), static_cast<int>(pix.size())))
      if (void* blobs = kravik::_polygonBlob(st_, pixPoly, space_.get())) BlobGreyStats(blobs, image_, mean, stdev);
    kravik::_clearErr(st_);
    if (classifier_)
      classifier_->Classify({depth, W, static_cast<float>(area), static_cast<float>(D), circularity, mean, stdev});
    const bool classOK = classifier_ ? classifier_->IsAccepted() : true;
    // A direction of 0 passes any factor. invert_ reverses only the classifier's verdict, and the
    // measured limits hold in both cases.
    if (!(dir * D >= 0 && WithinLimits(depth, W, area) && classOK != invert_)) return false;
    // The range runs from the line before the fault to the line after it, wrapped on a closed path
    // and clamped on an open one. With 10 lines, a fault from 8 up to 2 gives start 7, end 2 and
    // span 5.
    const int start = p.Closed ? (s + F - 1) % F : std::max(0, s - 1);
    const int end = p.Closed ? e % F : std::min(e, F - 1);
    ranges.push_back({start, end});
    const int span = (end + F - start) % F, m = (start + span / 2) % F;
    const XYf Pm = p.LocalPath[static_cast<size_t>(m)], Pn = p.LocalPath[static_cast<size_t>((m + 1) % F)];
    TFault f;
    // An odd span has its middle between two path points. In the example above m is 9, so the
    // centre lies halfway between points 9 and 0. An even span has a middle point, and its angle
    // is taken across the two neighbours.
    if (span % 2 == 1) {
      f.CenterOnModel = ScaleXYf(AddXYf(Pm, Pn), 0.5);
      f.Angle = AngleXYf(SubXYf(Pn, Pm));
    } else {
      f.CenterOnModel = Pm;
      f.Angle = AngleXYf(SubXYf(Pn, p.LocalPath[static_cast<size_t>((m - 1 + F) % F)]));
    }
    XYf g{0, 0};
    void* lv = NewTypedVec(st_, kravik::t::XYf, loc.data(), static_cast<int>(loc.size()));
    if (lv) kravik::_polygonCenterOfGravity2f(st_, lv, &g);
    f.Center = g;
    f.PathIndex = p.Number, f.Depth = depth, f.SmoothDepth = S, f.Direction = static_cast<float>(D), f.Width = W;
    f.Area = static_cast<float>(area), f.Circularity = circularity, f.Intensity = mean, f.Std = stdev;
    f.LocalPolygon = loc, f.PixelPolygon = pix;
    if (classifier_) {
      if (TFeatureClass* c = classifier_->GetBestClass()) {
        // Only accepted faults reach this line, so the totals behind the dominant classes leave
        // out rejected ones. The classifier's values belong to the latest Classify call and must
        // be copied before the next fault.
        c->AddToTotal(1);
        f.Classification = c->Name;
        f.ClassColor = c->DisplayColor;
      }
      f.Distance = classifier_->GetBestDistance();
      f.Separation = classifier_->GetSeparation();
      f.Invalid = classifier_->ViolatesLimits();
    }
    Faults.push_back(std::move(f));
    return true;
  };
  XYfArr fitted, faultPoints;
  fitted.reserve(static_cast<size_t>(F));
  if (t.B("Faults.Active")) WalkFaults(p, normal, splits, fault, fitted, faultPoints);
  // connected faults
  if (t.B("Faults.Active") && t.B("ConnectedFaultsActive") && !ranges.empty()) {
    const int prox = t.I("ProximityFactor");
    std::vector<std::pair<int, int>> joined;
    for (size_t j = 0; j < ranges.size(); ++j) {
      // The distance is counted from the end of the group built so far, so a chain of close faults
      // becomes one. With 30 lines and a factor of 3, ranges 2-5, 7-9 and 15-18 give 2-9 and
      // 15-18.
      std::pair<int, int> r = ranges[j];
      while (j + 1 < ranges.size() && (ranges[j + 1].first + F - r.second) % F <= prox) r.second = ranges[++j].second;
      joined.push_back(r);
    }
    // On a closed path the last group may also join the first across index 0. With 30 lines, 25-28
    // and 1-4 are 3 apart and become 25-4, which covers 10 lines.
    if (p.Closed && joined.size() > 1 && (joined.front().first + F - joined.back().second) % F <= prox) {
      joined.front().first = joined.back().first;
      joined.pop_back();
    }
    for (const auto& [start, end] : joined) {
      const int c = (end + F - start + 1) % F;
      XYfArr pts;
      double length = 0;
      for (int k = 0; k < c; ++k) {
        const int i = (start + k) % F;
        pts.push_back(p.Path[static_cast<size_t>(i)]);
        if (k > 0) length += DistXYf(p.LocalPath[static_cast<size_t>(i)], p.LocalPath[static_cast<size_t>((i - 1 + F) % F)]);
      }
      t.AddOverlayPolygon(pts, "ConnectedFaults", 0, 3, 0, 0, false);
      const XYf centre = ScaleXYf(AddXYf(p.LocalPath[static_cast<size_t>(start)], p.LocalPath[static_cast<size_t>(end)]), 0.5);
      // The third value is the length along the local path, in local units even when PixTol is
      // set. The first two are the point midway between the ends of the group.
      Connected.push_back({centre.x, centre.y, static_cast<float>(length)});
    }
  }
  t.AddOverlayPolygon(fitted, "FittedPoints", 5, 0, 1, 2, true);
  t.AddOverlayPolygon(faultPoints, "FaultPoints", 5, 0, 1, 3, true);
  if (t.B("StringResult")) {
    // The points are still in pixels at this stage, so the tolerance is 0.3 pixel. Conversion to
    // local coordinates follows.
    const XYfArr pts = t.B("SimplifyString") ? Simplified(st_, p.Found, 0.3f) : p.Found;
    EdgeText += XYfArrToTuple(PixToLocalXYfArr(t, st_, pts), 5) + ",";
  }
  if (t.B("FittedStringResult")) {
    const XYfArr pts = t.B("SimplifyFittedString") ? Simplified(st_, fitted, 0.3f) : fitted;
    FittedText += XYfArrToTuple(PixToLocalXYfArr(t, st_, pts), 5) + ",";
  }
}

// The simpler walk for one polygon, without filters or classifier. It measures each run by its
// largest distance, width and area, and draws accepted faults at once, since this tool does not
// number them in the overlay.
void TFaultRun::Faults1(TPolygonData& p) {
  TPolygonToolBase& t = t_;
  const int F = p.F;
  const std::vector<float>& d = p.D;
  const float D0 = t.F("Depth.Min.Value");
  // A distance equal to the minimum is a fault. The negated form makes a NaN distance normal.
  auto normal = [&](int i) { return !(std::fabs(d[static_cast<size_t>(i)]) >= D0); };
  // a fault goes on only with the sign it started with
  auto splits = [&](int a, int s) { return (d[static_cast<size_t>(a)] >= 0) != (d[static_cast<size_t>(s)] >= 0); };
  const bool pixTol = t.B("PixTol");
  auto fault = [&](const TFaultShape& sh) {
    float X = 0;
    int a = sh.Start;
    do {
      if (std::fabs(d[static_cast<size_t>(a)]) > std::fabs(X)) X = d[static_cast<size_t>(a)];
      a = p.Next(a);
    } while (a != sh.End);
    void* poly = NewTypedVec(st_, kravik::t::XYf, (pixTol ? sh.Pixel : sh.Local).data(),
                             static_cast<int>(sh.Pixel.size()));
    const double area = poly ? std::fabs(kravik::_polygonArea2f(st_, poly)) : 0.0;
    const float depth = std::fabs(X);
    // A rejected run is neither stored nor drawn.
    if (!WithinLimits(depth, sh.Width, area)) return false;
    TFault f;
    // A run holds distances of one sign only, so the sign of the deepest line is the direction of
    // the whole fault.
    f.PathIndex = p.Number, f.Depth = depth, f.Direction = X >= 0 ? 1.0f : -1.0f, f.Width = sh.Width;
    f.Area = static_cast<float>(area);
    XYf g{0, 0};
    if (void* lv = NewTypedVec(st_, kravik::t::XYf, sh.Local.data(), static_cast<int>(sh.Local.size())))
      kravik::_polygonCenterOfGravity2f(st_, lv, &g);
    f.Center = g;
    f.LocalPolygon = sh.Local, f.PixelPolygon = sh.Pixel;
    t.AddOverlayPolygon(sh.Pixel, "FaultPolygon", 0, 1, 0, 0, true);
    t.AddOverlayPolygon({LocalToPixPoint(t, st_, g)}, "Center", 5, 0, 4, 4, false);
    Faults.push_back(std::move(f));
    return true;
  };
  XYfArr fitted, faultPoints;
  fitted.reserve(static_cast<size_t>(F));
  if (t.B("Faults.Active")) WalkFaults(p, normal, splits, fault, fitted, faultPoints);
  t.AddOverlayPolygon(fitted, "FittedPoints", 5, 0, 1, 2, true);
  t.AddOverlayPolygon(faultPoints, "FaultPoints", 5, 0, 1, 3, true);
  if (t.B("StringResult")) {
    // Each polygon is written as one bracketed list, such as "((1.5;2);(3;4););". The semicolons
    // are kept until CloseListText turns them into commas.
    EdgeText += "(";
    for (int i = 0; i < F; ++i) {
      // Lines whose T entry is NaN are left out, so the text can hold fewer points than the
      // profile has lines.
      if (std::isnan(p.T[static_cast<size_t>(i)])) continue;
      const XYf q = PixToLocalPoint(t, st_, p.EdgePoint(i));
      EdgeText += FormatInvariant("(%.5g;%.5g);", q.x, q.y);
    }
    EdgeText += ");";
  }
}

}  // namespace zyl::plef
