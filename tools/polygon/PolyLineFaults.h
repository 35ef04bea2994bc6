// The core the two polyline fault tools share: for every active polygon of the tool's list
// the path placed in the image (optionally moved onto the edges by repeated edge matching),
// one trace line across it per step, at most one edge on each, the profile of signed edge
// distances from the path with its short gaps interpolated, the missing points and gaps, then
// the faults along it (runs of lines whose edge lies too far off) with their measures, their
// class from the tool's classifier and, for the full tool, the trend filter, the windowed
// deviation, the smoothed depth and the connected faults.  The tools publish what it leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikEdgeMatch.h"

namespace zyl {

class TFeatureList;
class TOverlayItemControlList;
class TPolygonToolBase;

namespace plef {

// The trace and edge settings of one polygon (custom record elements 1 to 20).
struct TTraceSettings {
  bool Closed = false, UseCount = false;
  int TraceLines = 0;
  float StepLength = 0;
  bool PixStep = false;
  float TraceStart = 0, TraceStop = 0, TraceStep = 0;
  int TraceWidth = 0, Base = 0, Count = 0, Differentiation = 0;
  bool PThresholdActive = false;
  float PThreshold = 0, Threshold = 0;
  int Polarity = 0, EdgeMode = 0, EdgeSelect = 0;
  bool MaxThresholdActive = false;
  float MaxThreshold = 0;
};

// One accepted fault.
struct TFault {
  int PathIndex = 0;  // 1-based polygon number
  float Area = 0, Depth = 0, SmoothDepth = 0, Direction = 0, Width = 0, Circularity = 0;
  float Intensity = 0, Std = 0, Distance = 0, Separation = 0;
  std::string Classification;
  bool Invalid = false;
  XYf Center{0, 0}, CenterOnModel{0, 0};  // incoming coordinates
  XYfArr LocalPolygon, PixelPolygon;
  uint32_t ClassColor = 0x7FFFFFFF;
  float Angle = 0;  // radians
};

// Values filled by a run of empty places in a profile: runs of NaN of at most `maximum`
// between two values, each place linear between them (cyclic when closed; a run at an open
// end, or the one that wraps to the first value, stays).  Nothing when `maximum` exceeds
// F − 1 (closed) or F − 2 (open), or when no value is there.  Answers the places filled.
int InterpolateMissing(std::vector<float>& values, int maximum, bool closed);

// Gaps of a distance profile: runs of lines without edge (NaN), or, when `DepthActive`, with
// an edge farther than `Depth`; a run counts from `Min` lines up, and not beyond `Max` when
// `MaxActive`.  On a closed polygon a run at the end continues into the leading lines without
// edge (and is counted there, not again).
struct TGapRules {
  bool DepthActive = false;
  float Depth = 0;
  int Min = 1;
  bool MaxActive = false;
  int Max = 1;
};
struct TGapResult {
  int Gaps = 0, Longest = 0;
  std::vector<int> Lines;  // the lines whose path points are gap points
};
TGapResult FindGaps(const std::vector<float>& d, bool closed, const TGapRules& rules);

// The trend filter (forward and backward first differences with feedback `factor`).
void TrendFilter(std::vector<float>& d, float factor, bool removeDC);
// max − min of d over the odd window of `window` lines round each line (cyclic when closed);
// the whole profile's range for every line when the window is wider than the profile.
std::vector<float> WindowRange(const std::vector<float>& d, int window, bool closed);
// The mean of |d| over the odd window round each line (cyclic when closed, fewer at open
// ends); |d| itself when the profile is not longer than the window.
std::vector<float> BoxSmooth(const std::vector<float>& d, int window, bool closed);
// Mean and standard deviation of the 8-bit values inside a blob set, runs clipped to the
// image; false (zeros) without pixels.
bool BlobGreyStats(const void* blobs, const void* image, float& mean, float& std);

// The faults' order of publication: by area, largest first (equal areas as found).
std::vector<int> OrderByArea(const std::vector<TFault>& faults);
// A point or match text closed and made a Python literal: ")" appended, every "," made "."
// and every ";" made ",".
std::string CloseListText(const std::string& text);

// The results and overlay items both fault tools declare: the six counts; the path, trace,
// edge, fault and centre items (with the second tool's model centres, descriptions and
// connected faults when `full`).
void DefineFaultCounts(TPolygonToolBase& tool);
void DefineFaultItems(TOverlayItemControlList& items, bool full);

class TFaultRun {
 public:
  // full: the second tool's trend filter, deviation, smoothed depth, classification,
  // connected faults and texts; otherwise the first tool's reduced steps.
  TFaultRun(TPolygonToolBase& tool, void* image, ArrState state, bool full, TFeatureList* classifier,
            bool invertAcceptance);
  // Every active polygon; false when the list is empty or a library error ends the run.
  bool Run();
  // The six counts (see DefineFaultCounts) as the tool's results.
  void PublishCounts() const;

  std::vector<TFault> Faults;
  XYZfArr Connected;  // centre and length of each connected fault
  int Missing = 0, Gaps = 0, LongestGap = 0, Interpolated = 0;
  std::string EdgeText, FittedText, MatchText;
  M33f LastAdjustment{};  // of the last polygon processed (identity when not adjusted)

 private:
  struct TPolygonData;
  bool Polygon(int index);
  TTraceSettings Settings(int index) const;
  bool MakeWalk(int index, bool closed, XYfArr& walk);
  // The pixel path moved onto the edges by `passes` fits.
  bool Adjust(const TTraceSettings& s, int passes, XYfArr& pixelPath);
  bool LayLines(const TTraceSettings& s, const XYfArr& pixelPath, double step, std::vector<Lin2f>& lines,
                XYfArr& pathPoints);
  // The chosen edge on one pixel line; false on a library error.
  bool Edge(const Lin2f& line, const TTraceSettings& s, float& t);
  void ShowSamples(const TTraceSettings& s, const std::vector<Lin2f>& lines);
  // One run of fault lines from Start up to End (exclusive: the first line after it, F at an
  // open end, the first fault's line when it closes round), its outline in pixels and in
  // incoming coordinates, and its width along the path.
  struct TFaultShape {
    int Start = 0, End = 0;
    bool Around = false;
    XYfArr Pixel, Local;
    float Width = 0;
  };
  void WalkFaults(TPolygonData& p, const std::function<bool(int)>& normal, const std::function<bool(int, int)>& splits,
                  const std::function<bool(const TFaultShape&)>& fault, XYfArr& fitted, XYfArr& faultPoints);
  bool WithinLimits(float depth, float width, double area) const;
  void Faults2(TPolygonData& p);
  void Faults1(TPolygonData& p);

  TPolygonToolBase& t_;
  void* image_;
  ArrState st_;
  bool full_;
  TFeatureList* classifier_;
  bool invert_;
  double step_ = 0;  // trace-line spacing of the current polygon, pixels
  std::unique_ptr<kravik::BlobSpace> space_;  // the fault polygons' pixels
  kravik::TraceEdgeBuffers buffers_;          // one trace line's profile and edges
};

}  // namespace plef
}  // namespace zyl
