// What the circle and rectangle segmentors and the gap finder share: the frame hooks, the
// execution frame, the ROI polygon-list commands, the search region made of ROI polygons, grey
// statistics over a region, the ordering of results and the drawing of match result trees.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikRecords.h"
#include "tools/segment/SegmentParams.h"

namespace kravik {
class BlobSpace;
}

namespace zyl {

class TZylCmd;

// What a segment tool asks of its open configuration frame (the frame registers itself as the
// tool's Frame while it is open).
class ISegmentFrame {
 public:
  virtual ~ISegmentFrame() = default;
  // The page with the ROI (or search-line) polygon editor is showing.
  virtual bool RoiPageShowing() const = 0;
  // The editor places its active polygon from the clipboard points.
  virtual bool PasteToActive() = 0;
  // The tool's settings changed by a command: the frame shows them again.
  virtual void ShowTool() = 0;
};

namespace segment {

// The base of the segment tools: their settings by key, their polygon list (the ROI, or the
// gap finder's search lines) and the tools that list depends on; all support templates.
class TSegmentTool : public TVisualCheckerTool {
 public:
  TSegmentTool(TChecker& checker, const std::string& name);
  static bool ClassSupportsTemplates() { return true; }
  bool SupportsTemplates() const override { return true; }
  bool DependsOn(const TCustomCheckerTool* tool) const override;

  TKeyedParams P;
  float F(std::string_view key) const { return P.F(key); }
  int32_t I(std::string_view key) const { return P.I(key); }
  bool B(std::string_view key) const { return P.B(key); }

  TXPolygonList Polygons;
};

constexpr double kPi = 3.14159265358979323846;

// The execution frame: the pass flag false, a scope opened in the tool's state, the run; an
// exception reported as "EXCEPTION: %s", an error left in the state as "Kravik ERROR: %s"
// (and cleared); the scope's unkept arrays freed.  Answers the run's answer (false after an
// exception).
bool RunExecuteFrame(TCustomCheckerTool& tool, const std::function<bool()>& run);

// The ROI list commands (centre, place, add, count, points, tuple, clear, delete all), first
// the paste into the open frame's editor for "SET;OBJECT=ROI" while its ROI page shows.
// `handled` false: none of them (the caller asks its base).  `changed`: the list changed.
// A NUMBER that is no integer, or out of range (below 1 for SET), is reported and answered
// false with `handled` true.
bool RoiListCommand(TCustomCheckerTool& tool, TXPolygonList& list, ISegmentFrame* frame, TZylCmd& cmd,
                    std::string& answer, bool& handled, bool& changed);

// RoiListCommand for a tool whose open frame shows its settings again when the list changed;
// any other command goes to TVisualCheckerTool::ExecuteCmd.
bool RoiToolCommand(TVisualCheckerTool& tool, TXPolygonList& list, ISegmentFrame* frame, TZylCmd& cmd,
                    std::string& answer);

// ---- the search region ----

// The region of the ROI polygons in pixels.
struct TRoiRegion {
  void* Blobs = nullptr;                  // "Blob" vector in the run's scope
  Box2i Box{{0, 0}, {0, 0}};              // union of the blob boxes (ends exclusive)
  std::vector<std::vector<XYf>> Polygons; // the polygons kept, pixels
  // Inside when an odd number of the kept polygons holds the point.
  bool Inside(XYf p) const;
};

enum class TRoiOutcome { Ok, Failed, ArrayError };

// Builds the region: with `wholePicture` the box [lo, hi] as one polygon; else every active
// polygon of the list (in the tool's incoming system) that has an area, densified when the
// tool is calibrated, mapped to pixels and clipped to [lo, hi].  Status texts: "No ROI
// defined" (an empty list), "Degenerate ROI polygon %d" (a polygon of zero area, skipped),
// "No non-empty polygons defined" (nothing kept).  The contours through the region's border
// pixels are drawn as "ROI" (outer) and "ROIHoles" (pen style 2, width 1), by their corners.
TRoiOutcome BuildRoiRegion(TVisualCheckerTool& tool, ArrState state, TXPolygonList& list, bool wholePicture,
                           XYf lo, XYf hi, kravik::BlobSpace& space, TRoiRegion& region);

// Pixels whose centres lie inside an odd number of the polygons, labelled 8-connected: a
// "Blob" vector of an image of `cols` columns; null on an array error.  A centre on an edge
// counts as inside when `inclusive`, else only on a left or top edge.
void* EvenOddPolygonBlobs(ArrState state, const std::vector<std::vector<XYf>>& polygons, int cols,
                          kravik::BlobSpace& space, bool inclusive = true);

// Calls visit(row, first column, end column) for every run of every blob of the set.
template <class Visit>
void VisitBlobRuns(const void* blobs, Visit&& visit) {
  if (!blobs) return;
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(blobs);
  for (int i = 0; i < kravik::vecLen(blobs); ++i) {
    const kravik::BlobStrip* s = b[i].strips;
    if (!s) continue;
    do {
      for (int k = 0; k < s->count; ++k) visit(s->row + k, s->runs[k].start, s->runs[k].end);
      s = s->next;
    } while (s && s != b[i].strips);
  }
}

// Calls visit(row, column) for every pixel of every blob of the set, run by run.
template <class Visit>
void VisitBlobPixels(const void* blobs, Visit&& visit) {
  VisitBlobRuns(blobs, [&](int r, int c0, int c1) {
    for (int c = c0; c < c1; ++c) visit(r, c);
  });
}

// Calls visit(row, column) for the pixels of the set, in the order VisitBlobPixels gives
// them, that lie in rows [r0, r1) and columns [c0, c1) and are not 0 in the 8-bit matrix
// `marks` (those limits inside it).
template <class Visit>
void VisitMarkedBlobPixels(const void* blobs, const void* marks, int r0, int r1, int c0, int c1, Visit&& visit) {
  VisitBlobRuns(blobs, [&](int r, int s, int e) {
    if (r < r0 || r >= r1) return;
    s = std::max(s, c0), e = std::min(e, c1);
    const uint8_t* row = kravik::matrRow<uint8_t>(marks, r);
    int c = s;
    while (c < e) {
      // eight unmarked pixels at a time
      if (c + 8 <= e) {
        uint64_t w;
        std::memcpy(&w, row + c, sizeof w);
        if (w == 0) {
          c += 8;
          continue;
        }
      }
      if (row[c] != 0) visit(r, c);
      ++c;
    }
  });
}

// Mean and standard deviation of the 8-bit pixels of the blob's runs, columns limited to the
// image; both 0 for no pixel.  std = sqrt(max(0, n·Q − S²)) / n.
void BlobIntensityStats(const void* image, const kravik::Blob& blob, float& mean, float& std);
// The same over the pixels of a pixel polygon clipped to [lo, hi]; 0 and 0 when nothing of it
// is left.
void PolygonIntensityStats(ArrState state, const void* image, const std::vector<XYf>& polygon, XYf lo, XYf hi,
                           float& mean, float& std);

// ---- small routines ----

// Pair number k of 0 … n(n − 1)/2 − 1 as two indices i1 < i2 (pairs ordered (0,1), (0,2), …,
// (1,2), …).
void PairFromNumber(int64_t k, int n, int& i1, int& i2);
// Indices that order the keys ascending (equal keys keep their order); `reverse` reverses
// the order.
std::vector<int> IndexSort(const std::vector<float>& keys, bool reverse);
// The grid orders: (x, y) points, x (then y) negated when not ascending, ordered by x with
// runs closer than `tolerance` ordered by y; reversed with `reverse`.
std::vector<int> GridSort(std::vector<XYf> points, bool ascendingX, bool ascendingY, float tolerance, bool reverse);
// The grid order of the centres by the settings "AscendingX", "AscendingY", "ReverseSort" and
// "DistThresholdX" (x then y) or "DistThresholdY" (y then x).
std::vector<int> GridOrder(const TKeyedParams& settings, const std::vector<XYf>& centres, bool xThenY);
// The order of the results (each with a Center) by "SortOrder": the grid orders x then y at
// `gridXThenY` and y then x after it, any other by key(result, order) ascending; reversed with
// "ReverseSort".
template <class Result, class Key>
std::vector<int> ResultOrder(const TKeyedParams& settings, const std::vector<Result>& results, int gridXThenY, Key&& key) {
  const int order = settings.I("SortOrder");
  const bool reverse = settings.B("ReverseSort");
  if (order == gridXThenY || order == gridXThenY + 1) {
    std::vector<XYf> centres;
    for (const Result& r : results) centres.push_back(r.Center);
    return GridOrder(settings, centres, order == gridXThenY);
  }
  std::vector<float> keys;
  for (const Result& r : results) keys.push_back(key(r, order));
  return IndexSort(keys, reverse);
}
// The results reported, moved out in the order: all, or at most "MaxCount" with
// "MaxCountActive".
template <class Result>
std::vector<Result> TakeReported(const TKeyedParams& settings, std::vector<Result>& results, const std::vector<int>& order) {
  int reported = static_cast<int>(order.size());
  if (settings.B("MaxCountActive")) reported = std::min(reported, std::max(0, settings.I("MaxCount")));
  std::vector<Result> sorted;
  for (int k = 0; k < reported; ++k) sorted.push_back(std::move(results[static_cast<size_t>(order[static_cast<size_t>(k)])]));
  return sorted;
}
// The description texts of the overlays: two blanks, then the parts joined by ", ".
std::string JoinDescription(const std::vector<std::string>& parts);
// An angle in degrees brought into (−180, 180].
double WrapDegrees(double a);
// The points of an "XYf" array (empty for anything else).
std::vector<XYf> PointsOf(const void* array);
// The lines of a "Lin2f" array (empty for anything else).
std::vector<Lin2f> LinesOf(const void* array);

// A match result tree owned here (freed with _delArrTree when it goes).
class TMatchTree {
 public:
  TMatchTree(ArrState state, void* tree) : state_(state), tree_(tree) {}
  ~TMatchTree();
  TMatchTree(const TMatchTree&) = delete;
  TMatchTree& operator=(const TMatchTree&) = delete;
  void* Get() const { return tree_; }
  void* Child(const std::string& name) const;

 private:
  ArrState state_;
  void* tree_;
};
using TMatchTreePtr = std::shared_ptr<TMatchTree>;

// The named children of a match tree drawn under their overlay item names: point arrays as
// markers (pen style 5), line arrays as line markers.
struct TTreeDrawing {
  const char* Child;     // name in the tree
  const char* Item;      // overlay item
  bool Lines;            // a "Lin2f" array
  int Kind, Size;        // marker kind and size
};
void DrawTreeChild(TVisualCheckerTool& tool, const TMatchTree& tree, const TTreeDrawing& d,
                   const std::string& itemName = {});
// The arrays of a match drawn under their items: trace lines, edge points, the fitted points
// of each of the `polygons` polygons, outliers and missing points, of the model placement
// ("…Orig") first, then of the final fit.
void DrawMatchTree(TVisualCheckerTool& tool, const TMatchTree& tree, int polygons);

// The overlay items the segmentors share, in their order: "ROI" … "OutlierPoints".
void AddSearchOverlayItems(TVisualCheckerTool& tool);

}  // namespace segment
}  // namespace zyl
