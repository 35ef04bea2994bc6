// What the polygon fits of the template finders share: the pass counter of the fit loop
// (regular passes, restarts and an optional final pass), the placing of the polygons, the
// trace-line count, the choice of one edge among a line's peaks, the profiles kept for the
// sample chart, the edge match of one pass and the acceptance limits on the whole
// correction.  The rules in which the finders differ stay with each fit; these parts take
// them as arguments.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "foundation/VectorAlgebra.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder3Search.h"

namespace zyl {

class TXPolygonList;

namespace polyfit {

// Toward zero, 0 for no number, within the int range.
int Truncated(float v);

// A line moved by a transform (both ends moved).
Lin2f Moved(const Lin2f& l, const M33f& m);
// The point at parameter t of a line.
XYf At(const Lin2f& l, double t);

// A scope of the state, closed on every way out.
class TScope {
 public:
  explicit TScope(ArrState s);
  ~TScope();
  TScope(const TScope&) = delete;
  TScope& operator=(const TScope&) = delete;

 private:
  ArrState state_;
};

// The state's error callback silenced for a while: a trace line beside the image or a fit
// that fails is no error here.
class TQuiet {
 public:
  explicit TQuiet(ArrState s);
  ~TQuiet();
  TQuiet(const TQuiet&) = delete;
  TQuiet& operator=(const TQuiet&) = delete;

 private:
  ArrState state_;
  kravik::ArrErrFunc saved_;
};

// The passes of a fit: regular passes V = 1 … L, then a final pass (W) when X is set at the
// end of a pass.  A fit changes L, V and X by its own stop rules.
struct TPasses {
  TPasses(int count, bool finalFit) : L(count), W(count < 1 && finalFit), FinalFit(finalFit) {}
  bool More() const { return V <= L || W; }
  // At the top of a pass: whether the final pass follows this one.
  void Begin() { X = V == L && FinalFit && !Restarted; }
  // Again from the first pass, with one regular pass fewer.
  void Restart() {
    L = V - 1, V = 1;
    W = false, Restarted = true, First = true;
  }
  // A pass whose correction was taken: on to the next regular pass.
  void Advance() {
    if (W) return;
    ++V;
    if (V > L) X = FinalFit && !Restarted;
  }
  // At the end of a pass: the final pass, when asked for, and then no more.
  void End() {
    First = false;
    if (W)
      FinalDone = true, W = false;
    else
      W = X;
  }

  int L = 0, V = 1;
  bool W = false, X = false;
  bool Restarted = false, First = true, FinalDone = false;
  bool FinalFit = false;
};

// The placed polygons: every active polygon's points moved by `transform`, none for inactive
// ones.  False, with `errorText` as `error`, when an active polygon has fewer than two points.
bool PlacePolygons(const TXPolygonList& polygons, const M33f& transform, const char* errorText,
                   std::vector<std::vector<XYf>>& placed, std::vector<char>& active, std::string& error);
// The placed polygons moved by the correction (empty for inactive ones).
std::vector<std::vector<XYf>> FittedPolygons(const std::vector<std::vector<XYf>>& placed,
                                             const std::vector<char>& active, const M33f& correction);

// The trace lines along a path: `count` when counted, else one per `stepLength` of the
// length (times `scale`) and one more, at least 2; never more than `limit`.
int TraceLineCount(double length, bool useCount, int count, float stepLength, double scale, int limit);

// The edge choice of a pass: "first then nearest" (4) and "largest then nearest" (5) take
// the first or largest edge in the first half of the passes and the nearest after it.
int PassSelect(int select, int pass, int passes);

// One edge among a line's peaks (x: profile position, y: value).  A peak of the wrong sign
// is passed over; its line parameter is (x + Offset)·Step + Start and its distance
// |t − Expected|·Scale.  Select 0 first, 1 largest, 2 last, 3 nearest.
struct TPeakChoice {
  int Select = 0;
  float Sign = 0;
  float Offset = 0;
  float Step = 0;
  float Start = 0;
  double Expected = 0, Scale = 1;
  double LargestFrom = 0;           // a largest edge must be stronger than this
  bool NearestTakesFirst = false;   // the first edge is taken as nearest whatever its distance
};
bool ChoosePeak(const void* peaks, const TPeakChoice& c, double& t, double& d);

// The captions under which line k of the sample polygon's lines [first, end) is kept for the
// sample chart: mode 0 the middle line, 1 first, middle and last (`everyRole`: a line kept
// once for each of its roles, else for its first), 2 the selected lines (1-based).
std::vector<std::string> SampleTitles(int mode, int k, int first, int end, const std::vector<int>& selection,
                                      bool everyRole);

// The profiles kept for the sample chart in one pass, with the gain, threshold, edge mode
// and polarity of the last line kept.
struct TKeptSamples {
  std::vector<std::vector<float>> Profiles;
  std::vector<std::string> Titles;
  float Gain = 1, Threshold = 0;
  int Mode = 0, Polarity = 0;
  // The profile (a float vector) once under each title.
  void Add(std::vector<std::string> titles, const void* profile, float gain, float threshold, int mode, int polarity);
  // Into the record's sample fields.
  void MoveInto(TTF3Record& record);
};

// The match type of a pass: type 4 alternates between 0 (odd regular passes) and 1.
int PassMatchType(int type, bool finalPass, int pass);
// The edge match of one pass: 0 translation and rotation, 1 and 5 translation and scale,
// 2 with skew, other types perspective.  False when it fails (its error cleared).
bool EdgeMatch(ArrState state, int type, void* model, void* edges, M33f& fit);

// The acceptance limits of the tool on the whole correction and the percent of lines used.
bool WithinCorrectionLimits(const TTF3SearchSettings::TFit& f, const M33f& correction, float percent);

// A fit run (`run` answers whether it is accepted) from the identity correction: an
// exception rejects it, and the state keeps no error after it.
template <class Run>
bool RunFit(ArrState state, M33f& correction, Run run) {
  correction = IdentityM33f;
  if (!state) return false;
  bool accepted = false;
  try {
    accepted = run();
  } catch (const std::exception&) {
    accepted = false;
  }
  kravik::_clearErr(state);
  return accepted;
}

}  // namespace polyfit
}  // namespace zyl
