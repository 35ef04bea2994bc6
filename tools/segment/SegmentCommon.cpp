/*
 * Gives the segment tools a guarded run, ROI list commands, a search region, grey statistics,
 * result ordering and drawing of match trees. In pixel points x is the row and y the column, which
 * the scan conversion and the statistics both depend on. BuildRoiRegion turns the polygon list
 * into clipped pixel polygons, and EvenOddPolygonBlobs scans those row by row into blobs.
 * PolygonIntensityStats uses the same scan conversion with stricter borders and then sums the
 * pixels of the blobs. Arrays are made in the caller's array state, so a run belongs inside
 * RunExecuteFrame, which reports a pending error and frees what was not kept.
 */
#include "tools/segment/SegmentCommon.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

#include "checker/CheckerUtils.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/TextForms.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobSets.h"
#include "platform/kravik/KravikPolygons.h"
#include "tools/blob/PolygonBlobTool.h"

namespace zyl::segment {

// The polygon list is built with this tool as its owner, after the base class has been
// constructed.
TSegmentTool::TSegmentTool(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name), Polygons(this) {}

// A dependency can come from the base tool's own links or from a polygon that follows another
// tool's result, so both are asked.
bool TSegmentTool::DependsOn(const TCustomCheckerTool* tool) const {
  return TVisualCheckerTool::DependsOn(tool) || Polygons.UsesTool(tool);
}

// The answer is the one run gives, and only a caught exception forces it to false. An error left
// in the state is reported without changing the answer.
bool RunExecuteFrame(TCustomCheckerTool& tool, const std::function<bool()>& run) {
  ArrState state = tool.ArrState;
  kravik::_newArrChain(state);
  bool result = false;
  try {
    result = run();
  } catch (const std::exception& e) {
    // The exception ends here, so the error report and the freeing of arrays below still take
    // place after a throw.
    result = false;
    tool.ReportError(std::string("EXCEPTION: ") + e.what());
  }
  if (const char* err = kravik::_errStr(state)) {
    tool.ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
  }
  // This comes last on both paths. Without it the arrays of a run that threw would stay in the
  // state.
  DeleteUnkept(state, 1);
  return result;
}

bool RoiListCommand(TCustomCheckerTool& tool, TXPolygonList& list, ISegmentFrame* frame, TZylCmd& cmd,
                    std::string& answer, bool& handled, bool& changed) {
  // All outputs are set before the first return, so a caller can read them whatever branch is
  // taken.
  answer.clear();
  changed = false;
  handled = true;
  if (frame && IsSetRoiCmd(cmd) && frame->RoiPageShowing()) {
    // A successful paste returns with `changed` still false, so RoiToolCommand does not ask the
    // frame to refresh. When the paste is refused, the command goes on to the text handling below.
    if (frame->PasteToActive()) return true;
  }
  // VALUE as given: a point list in any brackets, or a result's name that the polygon follows
  if (cmd.IsCommand("ADD") && cmd.ValueEquals("OBJECT", "ROI") && cmd.HasKey("VALUE") && cmd.GetCount() == 2) {
    // Add supplies the index of the new entry, and the text is then set on that entry.
    list.SetPolygonText(list.Add(), cmd.GetValue("VALUE"));
    changed = true;
    return true;
  }
  const bool reads = cmd.IsCommand("GET");
  const bool ok = blob::PolygonCommand(tool, list, cmd, answer, handled);
  // GET goes through the same handler but must not count as a change, or every query would make
  // the open frame show its settings again.
  changed = ok && handled && !reads;
  return ok;
}

bool RoiToolCommand(TVisualCheckerTool& tool, TXPolygonList& list, ISegmentFrame* frame, TZylCmd& cmd,
                    std::string& answer) {
  bool handled = false, changed = false;
  const bool ok = RoiListCommand(tool, list, frame, cmd, answer, handled, changed);
  // The qualified name bypasses virtual dispatch. A plain call would enter the derived ExecuteCmd
  // again and, if that one calls this function, never end.
  if (!handled) return tool.TVisualCheckerTool::ExecuteCmd(cmd, answer);
  if (changed && frame) frame->ShowTool();
  return ok;
}

// ---- the region ----

bool TRoiRegion::Inside(XYf p) const {
  int n = 0;
  for (const std::vector<XYf>& poly : Polygons) {
    bool in = false;
    const size_t m = poly.size();
    // Each edge runs from the previous vertex to the current one, starting with the closing edge.
    // An empty polygon never enters the loop, so the wrapped value of m - 1 is not used.
    for (size_t i = 0, j = m - 1; i < m; j = i++) {
      const XYf a = poly[i], b = poly[j];
      // The half-open test counts a vertex shared by two edges once, and it rejects edges with
      // equal x, which keeps the division below from having a zero divisor.
      if ((a.x > p.x) != (b.x > p.x)) {
        const double y = a.y + (static_cast<double>(p.x) - a.x) * (static_cast<double>(b.y) - a.y) /
                                   (static_cast<double>(b.x) - a.x);
        // Only crossings at a larger y toggle the flag. For a square from (0,0) to (10,10) and the
        // point (5,5), the edges cross at y = 0 and y = 10; only the second counts, so the point
        // is inside.
        if (p.y < y) in = !in;
      }
    }
    if (in) ++n;
  }
  // Parity over the polygons makes overlaps cut out: a point held by two polygons gives n = 2 and
  // lies outside, so a polygon drawn within another acts as a hole.
  return n % 2 == 1;
}

namespace {

// The column intervals [y0, y1] where the line x = h crosses into an odd number of polygons.
void OddIntervals(const std::vector<std::vector<XYf>>& polygons, double h, std::vector<double>& ys) {
  ys.clear();
  for (const auto& p : polygons) {
    const size_t m = p.size();
    for (size_t i = 0, j = m - 1; i < m; j = i++) {
      const XYf a = p[j], b = p[i];
      // Counting only edges with one end on each side gives every closed polygon an even number of
      // crossings, so the sorted list can be read in pairs. Edges along the line are skipped,
      // which also avoids a zero divisor.
      if ((a.x <= h) == (b.x <= h)) continue;
      ys.push_back(a.y + (h - a.x) * (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x));
    }
  }
  // The crossings of all polygons are sorted together, so the stretches from the first to the
  // second, the third to the fourth and so on are those covered an odd number of times.
  std::sort(ys.begin(), ys.end());
}

}  // namespace

void* EvenOddPolygonBlobs(ArrState state, const std::vector<std::vector<XYf>>& polygons, int cols,
                          kravik::BlobSpace& space, bool inclusive) {
  double lo = 1e30, hi = -1e30;
  for (const auto& p : polygons)
    for (const XYf& q : p) lo = std::min(lo, static_cast<double>(q.x)), hi = std::max(hi, static_cast<double>(q.x));
  // The tolerance lets a centre that lies on an edge, or misses it by rounding, count as inside.
  // At zero the borders become half-open.
  const double eps = inclusive ? 1e-4 : 0;
  // With no points lo stays above hi, so the row range is empty and the scan closes without
  // visiting a row.
  const int first = lo <= hi ? static_cast<int>(std::ceil(lo - eps)) : 0;
  const int end = lo <= hi ? static_cast<int>(std::floor(hi + eps)) + 1 : 0;
  kravik::BlobScan scan;
  void* out = kravik::_initBlobScan(state, first, std::max(cols, 1), std::max(1, (end - first) / 10), 8, 0, &scan, &space);
  if (!out) return nullptr;
  std::vector<double> ys;
  std::vector<std::pair<int, int>> runs;
  for (int r = first; r < end; ++r) {
    // a pixel centre on an edge belongs to the region: the rows just above and below it
    runs.clear();
    for (const double h : {r - eps, r + eps}) {
      OddIntervals(polygons, h, ys);
      for (size_t i = 0; i + 1 < ys.size(); i += 2) {
        // For an interval from 3 to 7 the start is column 3 in both modes. The exclusive end is 8
        // when inclusive, keeping columns 3 to 7, and 7 otherwise, keeping columns 3 to 6.
        const int s = std::max(0, static_cast<int>(std::ceil(ys[i] - eps)));
        // a centre on the right edge belongs to the region only when inclusive
        const int e = std::min(cols, inclusive ? static_cast<int>(std::floor(ys[i + 1] + eps)) + 1
                                               : static_cast<int>(std::ceil(ys[i + 1])));
        if (s < e) runs.push_back({s, e});
      }
      // With a zero tolerance both sample lines are the same, so the second would only repeat the
      // runs.
      if (!inclusive) break;
    }
    // The two sample lines usually give almost the same runs. Sorting by start lets one pass join
    // them.
    std::sort(runs.begin(), runs.end());
    kravik::BlobSlice* dst = kravik::vecData<kravik::BlobSlice>(out);
    int k = 0;
    for (const auto& [s, e] : runs) {
      // Ends are exclusive, so runs that merely touch are joined too: 3 to 8 and 8 to 10 become 3
      // to 10. The scanner thus gets ordered, separate runs.
      if (k > 0 && dst[k - 1].end >= s) {
        dst[k - 1].end = std::max(dst[k - 1].end, e);
      } else {
        if (k >= kravik::vecCap(out)) break;
        dst[k++] = {s, e};
      }
    }
    kravik::setVecLen(out, k);
    // The call takes the finished row and hands back the vector for the next one, so the data
    // pointer is fetched anew in each row. Empty rows are passed on as well, which keeps the row
    // count in step.
    out = kravik::_blobScanRow(state, &scan);
    if (!out) return nullptr;
  }
  return kravik::_endBlobScan(state, &scan);
}

TRoiOutcome BuildRoiRegion(TVisualCheckerTool& tool, ArrState state, TXPolygonList& list, bool wholePicture,
                           XYf lo, XYf hi, kravik::BlobSpace& space, TRoiRegion& region) {
  region = TRoiRegion{};
  if (wholePicture) {
    region.Polygons.push_back({{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}});
  } else {
    if (list.Count() == 0) {
      tool.SetStatusText("No ROI defined");
      return TRoiOutcome::Failed;
    }
    void* calibration = GetCalibration(tool);
    for (int i = 0; i < list.Count(); ++i) {
      if (!list.GetActive(i)) continue;
      std::vector<XYf> pts = list.GetPoints(i);
      void* v = pts.empty() ? nullptr : NewTypedVec(state, kravik::t::XYf, pts.data(), static_cast<int>(pts.size()));
      // An error raised while measuring this polygon is cleared with the skip, otherwise the check
      // after clipping would end the whole build because of it. The status text stays even if
      // other polygons make the build succeed.
      if (!v || kravik::_polygonArea2f(state, v) == 0) {
        kravik::_clearErr(state);
        tool.SetStatusText(FormatInvariant("Degenerate ROI polygon %d", i + 1));
        continue;
      }
      // Points are added before the mapping, so that an edge which the calibration bends is
      // followed along its length and not just at its ends.
      if (calibration) pts = tool.DensifyPolygon(state, pts);
      const std::vector<XYf> pix = LocalToPixXYfArr(tool, state, pts);
      void* pv = pix.empty() ? nullptr : NewTypedVec(state, kravik::t::XYf, pix.data(), static_cast<int>(pix.size()));
      void* clipped = pv ? kravik::_clipPolygon2f(state, pv, lo.x, lo.y, hi.x, hi.y) : nullptr;
      if (kravik::_errStr(state)) return TRoiOutcome::ArrayError;
      std::vector<XYf> kept = PointsOf(clipped);
      // A polygon wholly outside the limits is dropped without a message; it matters only if
      // nothing else is kept.
      if (!kept.empty()) region.Polygons.push_back(std::move(kept));
    }
    if (region.Polygons.empty()) {
      tool.SetStatusText("No non-empty polygons defined");
      return TRoiOutcome::Failed;
    }
  }
  // The largest exclusive run end is floor(hi.y) + 1, so this width never cuts the region. With
  // hi.y = 639 runs end at 640 at most and the width is 641.
  const int cols = static_cast<int>(std::floor(hi.y)) + 2;
  region.Blobs = EvenOddPolygonBlobs(state, region.Polygons, std::max(cols, 1), space);
  if (!region.Blobs || kravik::_errStr(state)) return TRoiOutcome::ArrayError;
  region.Box = kravik::_blobsBox(region.Blobs);
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(region.Blobs);
  for (int i = 0; i < kravik::vecLen(region.Blobs); ++i) {
    // Contour 0 is the outer border and 1 to `holes` are the holes, hence the inclusive limit.
    for (int h = 0; h <= b[i].holes; ++h) {
      // the outer contour and the holes along their pixel edges
      void* contour = kravik::_blobPolygon(state, &b[i], h);
      if (!contour || kravik::_errStr(state)) return TRoiOutcome::ArrayError;
      const std::vector<XYf> corners = RemoveCollinearPolygon(PointsOf(contour), 1e-6);
      tool.AddOverlayPolygon(corners, h == 0 ? "ROI" : "ROIHoles", 2, 1, 0, 0, true);
    }
  }
  return TRoiOutcome::Ok;
}

namespace {

// Pixel count, sum and sum of squares of the 8-bit pixels of the blob's runs.
void BlobSums(const void* image, const kravik::Blob& blob, double& n, double& s, double& q) {
  // The sums are added to what the caller passes in, so several blobs can be pooled; the caller
  // must start them at zero.
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  const kravik::BlobStrip* st = blob.strips;
  if (!st) return;
  do {
    for (int k = 0; k < st->count; ++k) {
      const int r = st->row + k;
      if (r < 0 || r >= rows) continue;
      const uint8_t* row = kravik::matrRow<uint8_t>(image, r);
      const int c0 = std::max(0, st->runs[k].start), c1 = std::min(cols, st->runs[k].end);
      for (int c = c0; c < c1; ++c) {
        const double v = row[c];
        n += 1, s += v, q += v * v;
      }
    }
    // The strips may form a ring, so the walk stops on coming back to the first one as well as at
    // a null link.
    st = st->next;
  } while (st && st != blob.strips);
}

void StatsOf(double n, double s, double q, float& mean, float& std) {
  mean = std = 0;
  if (n <= 0) return;
  mean = static_cast<float>(s / n);
  // Rounding can push the difference slightly below zero, which the limit catches before the root.
  // Pixels 10 and 20 give n = 2, s = 30, q = 500, so the mean is 15 and the deviation sqrt(1000 -
  // 900) / 2 = 5.
  std = static_cast<float>(std::sqrt(std::max(0.0, n * q - s * s)) / n);
}

}  // namespace

void BlobIntensityStats(const void* image, const kravik::Blob& blob, float& mean, float& std) {
  double n = 0, s = 0, q = 0;
  BlobSums(image, blob, n, s, q);
  StatsOf(n, s, q, mean, std);
}

void PolygonIntensityStats(ArrState state, const void* image, const std::vector<XYf>& polygon, XYf lo, XYf hi,
                           float& mean, float& std) {
  mean = std = 0;
  if (polygon.size() < 3) return;
  ArrScope scope(state);
  void* v = NewTypedVec(state, kravik::t::XYf, polygon.data(), static_cast<int>(polygon.size()));
  void* clipped = v ? kravik::_clipPolygon2f(state, v, lo.x, lo.y, hi.x, hi.y) : nullptr;
  std::vector<XYf> pts = PointsOf(clipped);
  if (pts.size() < 3) return;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return;
  // With exclusive borders, two polygons sharing an edge do not both count the pixels on it.
  void* blobs = EvenOddPolygonBlobs(state, {pts}, kravik::arrCols(image), space, false);
  if (!blobs) return;
  double n = 0, s = 0, q = 0;
  // Clipping or thin parts can split the polygon into several blobs. Their sums are pooled first,
  // so each pixel has equal weight.
  for (int i = 0; i < kravik::vecLen(blobs); ++i) BlobSums(image, kravik::vecData<kravik::Blob>(blobs)[i], n, s, q);
  StatsOf(n, s, q, mean, std);
}

// ---- small routines ----

void PairFromNumber(int64_t k, int n, int& i1, int& i2) {
  // row i holds the pairs (i, i + 1 … n − 1): n − 1 − i of them, rows before it S(i)
  const int64_t m = n;
  // The 64-bit type matters: for n = 100000 the product reaches about 10^10, beyond 32 bits.
  auto before = [m](int64_t i) { return i * (2 * m - i - 1) / 2; };
  int64_t i = 0;
  // The closed form holds only for a valid pair number. Callers must keep k within 0 to n(n - 1)/2
  // - 1, since other values do not yield two usable indices.
  if (n >= 2 && k >= 0 && k < before(m - 1)) {
    // the root of S(i) = k, then exact steps to the row holding k
    const double b = 2.0 * static_cast<double>(m) - 1;
    i = static_cast<int64_t>(std::floor((b - std::sqrt(std::max(0.0, b * b - 8.0 * static_cast<double>(k)))) / 2));
    i = std::clamp<int64_t>(i, 0, m - 2);
    while (i > 0 && before(i) > k) --i;
    while (i < m - 2 && before(i + 1) <= k) ++i;
    // What is left of k is the position within the row. With n = 5 and k = 8 the root gives row 2,
    // before(2) is 7, the remainder is 1 and the pair is (2, 4).
    k -= before(i);
  } else {
    while (i < m - 1 && k >= m - 1 - i) k -= m - 1 - i, ++i;
  }
  i1 = static_cast<int>(i);
  i2 = static_cast<int>(i + 1 + k);
}

std::vector<int> IndexSort(const std::vector<float>& keys, bool reverse) {
  std::vector<int> idx(keys.size());
  std::iota(idx.begin(), idx.end(), 0);
  // The keys must not be NaN, because the comparison would then no longer be a valid ordering for
  // the sort.
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  // Reversing also turns round equal keys: 3, 1, 3 gives 1, 0, 2 ascending and 2, 0, 1 reversed.
  if (reverse) std::reverse(idx.begin(), idx.end());
  return idx;
}

std::vector<int> GridSort(std::vector<XYf> points, bool ascendingX, bool ascendingY, float tolerance, bool reverse) {
  for (XYf& p : points) {
    // Negating the coordinate in the local copy turns a descending order into an ascending one, so
    // a single sort serves all directions.
    if (!ascendingX) p.x = -p.x;
    if (!ascendingY) p.y = -p.y;
  }
  std::vector<int> idx = SortPointIndicesXY(points, tolerance);
  if (reverse) std::reverse(idx.begin(), idx.end());
  return idx;
}

std::vector<int> GridOrder(const TKeyedParams& settings, const std::vector<XYf>& centres, bool xThenY) {
  std::vector<XYf> pts;
  pts.reserve(centres.size());
  for (const XYf& c : centres) pts.push_back(xThenY ? c : XYf{c.y, c.x});
  const bool ascX = settings.B("AscendingX"), ascY = settings.B("AscendingY");
  // For y then x the coordinates were swapped above, so the direction flags are swapped with them
  // and the tolerance is the one for y.
  return GridSort(std::move(pts), xThenY ? ascX : ascY, xThenY ? ascY : ascX,
                  settings.F(xThenY ? "DistThresholdX" : "DistThresholdY"), settings.B("ReverseSort"));
}

std::string JoinDescription(const std::vector<std::string>& parts) {
  std::string s = "  ";
  // The separator precedes every part but the first, and an empty list leaves just the two blanks.
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
  return s;
}

double WrapDegrees(double a) {
  if (!std::isfinite(a)) return a;
  // The remainder lies strictly between -360 and 360, so one correction is enough: 190 becomes
  // -170, 540 becomes 180, and -180 becomes 180 because the lower bound is excluded.
  a = std::fmod(a, 360.0);
  while (a <= -180) a += 360;
  while (a > 180) a -= 360;
  return a;
}

std::vector<XYf> PointsOf(const void* array) {
  std::vector<XYf> out;
  if (!kravik::isVec(array) || kravik::arrType(array) != kravik::t::XYf) return out;
  const XYf* p = kravik::vecData<XYf>(array);
  // The points are copied, so the result stays usable after the array's scope has been freed.
  out.assign(p, p + kravik::vecLen(array));
  return out;
}

std::vector<Lin2f> LinesOf(const void* array) {
  std::vector<Lin2f> out;
  if (!kravik::isVec(array) || kravik::arrType(array) != kravik::t::Lin2f) return out;
  const Lin2f* p = kravik::vecData<Lin2f>(array);
  out.assign(p, p + kravik::vecLen(array));
  return out;
}

TMatchTree::~TMatchTree() {
  // The state is needed to free the tree, so it must outlive the last shared owner.
  if (tree_) kravik::_delArrTree(state_, tree_);
}

void* TMatchTree::Child(const std::string& name) const {
  if (!tree_) return nullptr;
  // The tree is a vector of array pointers searched by tag, and the first match wins. The pointer
  // returned still belongs to the tree and is valid only while the tree lives.
  for (int i = 0; i < kravik::vecLen(tree_); ++i) {
    void* c = static_cast<void* const*>(tree_)[i];
    const char* tag = c ? kravik::arrTag(c) : nullptr;
    if (tag && name == tag) return c;
  }
  return nullptr;
}

void DrawTreeChild(TVisualCheckerTool& tool, const TMatchTree& tree, const TTreeDrawing& d, const std::string& itemName) {
  void* a = tree.Child(d.Child);
  if (!a) return;
  // A caller's item name replaces the one in the record, so the same child can be drawn under
  // another item.
  const std::string item = itemName.empty() ? d.Item : itemName;
  if (d.Lines) {
    const std::vector<Lin2f> lines = LinesOf(a);
    if (!lines.empty()) tool.AddOverlayLines(lines, item, 5, 0, d.Kind, d.Size, false);
  } else {
    const std::vector<XYf> pts = PointsOf(a);
    if (!pts.empty()) tool.AddOverlayPolygon(pts, item, 5, 0, d.Kind, d.Size, false);
  }
}

void DrawMatchTree(TVisualCheckerTool& tool, const TMatchTree& tree, int polygons) {
  for (const char* suffix : {"Orig", ""}) {
    const std::string s = suffix;
    auto draw = [&](const char* child, const char* item, bool lines, int kind, int size) {
      // The joined names are held in local strings because the drawing record keeps only character
      // pointers, which must stay valid through the call.
      const std::string c = child + s, i = item + s;
      DrawTreeChild(tool, tree, {c.c_str(), i.c_str(), lines, kind, size});
    };
    draw("traceLines", "TraceLines", true, 14, 3);
    draw("edgePoints", "EdgePoints", false, 3, 2);
    for (int n = 1; n <= polygons; ++n) {
      // The suffix comes before the number, as in fittedPointsOrig1, while the points of all
      // polygons share one overlay item.
      const std::string c = "fittedPoints" + s + std::to_string(n), i = "FittedPoints" + s;
      DrawTreeChild(tool, tree, {c.c_str(), i.c_str(), false, 5, 3});
    }
    draw("outlierPoints", "OutlierPoints", false, 5, 3);
    draw("missingPoints", "MissingPoints", false, 21, 2);
  }
}

void AddSearchOverlayItems(TVisualCheckerTool& tool) {
  // Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue.
  constexpr TItemColor kBlue = 0xFF0000, kYellow = 0x00FFFF, kAqua = 0xFFFF00, kRed = 0x0000FF, kLime = 0x00FF00,
                       kGreen = 0x008000, kOlive = 0x008080, kPurple = 0x800080, kTeal = 0x808000,
                       kMaroon = 0x000080, kFuchsia = 0xFF00FF;
  struct TItem {
    const char* Name;
    bool Visible;
    TItemColor Color;
  };
  // The item names must match those used by the drawing functions above, and the row order is the
  // order in which the items are added.
  const TItem items[] = {{"ROI", true, kBlue},
                         {"ROIHoles", true, kYellow},
                         {"SubROI", false, kAqua},
                         {"Gradient", true, kRed},
                         {"RawCenter", true, kBlue},
                         {"Center", true, kLime},
                         {"Description", false, kBlue},
                         {"Added", false, kGreen},
                         {"Replaced", false, kRed},
                         {"OriginalPolygon", false, kBlue},
                         {"TraceLinesOrig", false, kOlive},
                         {"EdgePointsOrig", false, kPurple},
                         {"FittedPointsOrig", false, kTeal},
                         {"MissingPointsOrig", false, kMaroon},
                         {"OutlierPointsOrig", false, kMaroon},
                         {"MatchedPolygon", true, kLime},
                         {"TraceLines", false, kYellow},
                         {"EdgePoints", false, kFuchsia},
                         {"FittedPoints", true, kAqua},
                         {"MissingPoints", false, kRed},
                         {"OutlierPoints", false, kRed}};
  for (const TItem& i : items) tool.OverlayItems().AddItem(i.Name, i.Visible, i.Color);
}

}  // namespace zyl::segment
