// What the edge tools share: the execution frame, the link of a threshold to an earlier result,
// the profile chart seam, the per-trace-line edge selection and a few geometry helpers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TChecker;
class TVectorItem;

namespace edge {

// The profile chart a configuration frame shows while it is open (modes: 0 negative, 1 positive,
// 2 both, 3 absolute).  The frame implements it over its chart dialog; tools only see this.
class IProfileChart {
 public:
  virtual ~IProfileChart() = default;
  virtual void ClearSeries() = 0;
  virtual void SetMode(int mode) = 0;
  // The points are scale · value at X = 0, 1, 2, …
  virtual void AddProfile(const std::vector<float>& values, const std::string& title, double scale) = 0;
  virtual void SetThreshold(int mode, double threshold) = 0;
  // The threshold lines with those of a maximum as well.
  virtual void SetThresholds(int mode, double threshold, double maximum) {
    (void)maximum;
    SetThreshold(mode, threshold);
  }
  // The chart's caption (a tool that charts one of several sides names it).
  virtual void SetCaption(const std::string& caption) { (void)caption; }
};

// Chart mode for an edge mode and a polarity code (0 ignore, 1 negative, 2 positive, 3 both).
int ChartModeFor(int edgeMode, int polarity);

// How a measuring routine ended: lines found, nothing found, or a failure of the routine
// itself (status text set), which never passes as a valid result.
enum class TEdgeOutcome { Found, NoneFound, Failed };

// The edge tools' execution frame: "Bad image pointer" for an image that is no matrix; the
// core runs inside a scope of the tool's array state; an exception is reported as
// "EXCEPTION: %s" and an array-library error left in the state as "Kravik ERROR: %s" (cleared),
// both making the answer false.  With passIfNone, NoneFound answers true.
bool RunEdgeFrame(TVisualCheckerTool& tool, void* image, bool passIfNone,
                  const std::function<TEdgeOutcome(void* image)>& core);

// A number setting that may be linked to a result of an earlier tool, kept as the result's
// full name (tool name, full stop, result name) and looked up on every use, so a result that
// went away simply ends the link.
struct TLinkedFloat {
  double Value = 0;
  std::string LinkName;
  // The linked result, none when there is no link or it no longer resolves.
  TVectorItem* LinkedItem(TChecker& checker) const;
  // The linked result's number when the link resolves, else Value.
  double Effective(TChecker& checker) const;
  // A stored full name; empty or unknown means no link.
  void Resolve(TChecker& checker, const std::string& fullName);
  // True when the link names a result of `tool`.
  bool LinksTo(TChecker& checker, const TCustomCheckerTool* tool) const;
};

// One edge of a profile: fractional position and signed value.
struct TEdge {
  float Pos = 0;
  float Value = 0;
};

// The common selection of edges on one trace line: polarity (0 takes absolute values and keeps
// all, 1 keeps values below 0, 2 values above 0, 3 all), then by position (n > 0 the first n,
// n < 0 the last −n), then by gradient (n > 0 the n smallest, n < 0 the −n largest absolute
// values), keeping the order along the trace line.  A count of 0 or an inactive rule keeps all.
std::vector<TEdge> SelectEdges(std::vector<TEdge> edges, int polarity, bool posActive, int pos, bool gradActive,
                               int grad);

// An "XYf" or "Lin2f" vector of the tool's local values mapped to pixels in place, in one
// pass; false, with the values and the state as they were, when an error is pending or the
// mapping fails: the caller then maps value after value, so that a failure leaves the error
// text of the last one that fails.
bool LocalToPixInPlace(TCustomCheckerTool& tool, kravik::ArrState state, void* values);

// Arc points centre + r·(cos a, sin a) at a0 + i·(a1 − a0)/k, i = 0 … k (local units).
std::vector<XYf> ArcPoints(XYf center, double r, double a0, double a1, int k);
// A closed circle of 100 points (angles i·2π/100).
std::vector<XYf> CirclePoints(XYf center, double r);

// UnitXYfFromAngle of every angle into out, the same bits, with few cosines and sines where
// the angles are evenly spaced (carried by rotation; a coordinate whose rounding to float the
// carried error could change is computed exactly).
void UnitVectors(const double* angles, int n, XYf* out);
// The same for the points XYf{center.x + r cos a, center.y + r sin a} (in double, then float).
void RingPoints(XYf center, double r, const double* angles, int n, XYf* out);
// Degrees ↔ radians.
double Rad(double deg);
double Deg(double rad);
// Nearest integer, halves to the even one.
int RoundEven(double v);

}  // namespace edge
}  // namespace zyl
