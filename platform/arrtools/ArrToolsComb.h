// The comb of the edge tool library's base line routines.
//
// Parameters (tags): "image" (matrix), a calibration (optional, any tag), "toObj" (M33f: pixels
// to local), "baseLine" (Lin2f, local, unit direction d), "combStart", "combStop", "combStep"
// (positions along d, local units), "start", "stop" (signed distances along the normal
// n = (−d.y, d.x), local units), "step" (sample distance, local units), "width" (band width in
// pixels), "smoothBase", "smoothCount", "differentiation", "normalizeWidth", "normalizeSelect",
// "mode" (0 peaks, 1 threshold crossings), "threshold", "traceLineSamples" (0 leaves the trace
// line sample polylines out of the visualization, for callers that do not draw them; default 1).
//
// Trace line i lies at position u_i = combStart + i·combStep (not past combStop) and runs from
// b_i + start·n to b_i + stop·n, b_i = p + u_i·d; it is mapped to pixels through the calibration
// and toObj and sampled every step (clipped to the image, averaged over width), normalised when
// normalizeWidth > 0, then smoothed and differentiated.  An edge is a peak (mode 0; its position
// refined by the parabola through the logarithms of the three samples around it) or a crossing
// (mode 1) of threshold·gain; its value is the profile value / gain, positive when the grey value
// rises from start to stop; its position s is the signed distance from the base line.
// Errors: "Wrong ROI size" (an empty comb or trace, a step that is not positive), "Buffer
// overflow" (more than 100000 trace lines or 1000000 samples a line), "Comb outside image"
// (no trace line reaches the image).
#pragma once

#include <vector>

#include "platform/arrtools/ArrToolsTree.h"

namespace arrtools {

struct TCombParams {
  const void* Image = nullptr;
  const void* Calib = nullptr;
  M33f ToObj{};
  Lin2f Base{};  // local, unit direction
  float CombStart = 0, CombStop = 0, CombStep = 1;
  float Start = -10, Stop = 10, Step = 1;
  float Width = 0;
  int SmoothBase = 2, SmoothCount = 1, Differentiation = 1;
  int NormalizeWidth = 0, NormalizeSelect = 0;
  int Mode = 0;
  float Threshold = 10;
  bool Samples = true;  // build the trace line sample polylines
};

// One edge of a trace line.
struct TTraceEdge {
  int Trace = 0;
  float S = 0;      // signed distance from the base line (local)
  float Value = 0;  // profile value / gain
  XYf Local{}, Pixel{};
};

struct TTraceLine {
  float U = 0;  // position along the base line
  XYf Base{};   // b_i, local
  Lin2f Pixel{};  // from start to stop, pixels
  bool Sampled = false;
  std::vector<float> Raw, Normalized, Filtered;
  float T0 = 0, ParamStep = 0, Offset = 0, Gain = 1;
  std::vector<TTraceEdge> Edges;  // in trace order
};

class TComb {
 public:
  // The trace lines' storage (the line array, edge lists and kept profiles) comes from and
  // goes back to a per-thread stash, so a comb run after run allocates nothing once warm.
  TComb();
  ~TComb();
  TComb(const TComb&) = default;
  TComb& operator=(const TComb&) = default;

  // Reads the parameters and lays the comb out; false (error in the state) on bad ones.
  bool Read(ArrState state, const void* params, const char* routine);
  // Samples every trace line and finds its edges; false ("Comb outside image") when none
  // reaches the image.  The profiles (Raw, Normalized, Filtered) are kept for the middle trace
  // line (Count() / 2) alone.
  bool Sample(ArrState state, const char* routine);

  const TCombParams& P() const { return p_; }
  std::vector<TTraceLine>& Lines() { return lines_; }
  const std::vector<TTraceLine>& Lines() const { return lines_; }
  int Count() const { return static_cast<int>(lines_.size()); }
  XYf Normal() const { return {-p_.Base.d.y, p_.Base.d.x}; }
  // Local point at base position u and normal distance s, and the same in pixels.
  XYf LocalAt(float u, float s) const;
  XYf ToPixel(ArrState state, XYf local) const;
  XYf ToLocal(ArrState state, XYf pixel) const;
  Lin2f LineToPixel(ArrState state, const Lin2f& local) const;
  // Pixel point of trace i at normal distance s.
  XYf PixelAt(int i, float s) const;

  // Visualization children shared by the base line routines, in pixels: "scanRect" (XYf
  // outline), "baseLine" (Lin2f from combStart to combStop), "baseMiddleNormal" (XYf: the normal
  // through the comb's middle, start to stop), "traceLines" (Lin2f).
  void AddGeometry(ArrState state, TTreeBuilder& vis) const;
  // "traceLineSamples" (or `tag`): an "arr" of "raw", "normalized", "filtered" XYf polylines of
  // trace `i`'s profiles drawn beside it (the middle trace's, the only ones kept); only the
  // stretch sMin … sMax of the trace.  Nothing when "traceLineSamples" is 0.
  void AddSamples(ArrState state, TTreeBuilder& vis, int i, const char* tag, float sMin = -3.4e38f,
                  float sMax = 3.4e38f) const;
  // The line through the comb's middle along the normal (local, unit direction).
  Lin2f MiddleNormal() const;
  float MiddleU() const { return (lines_.empty() ? p_.CombStart : (lines_.front().U + lines_.back().U) / 2); }

 private:
  // Empties lines_, handing its lines' vectors to the stash.
  void Recycle();

  TCombParams p_;
  std::vector<TTraceLine> lines_;
};

// A peak's sub-sample position from the three samples of f around it, by the vertex of the
// parabola through their logarithms: exact for a Gaussian-shaped peak, as an anti-aliased edge
// gives after differentiation.  `pos` (the peak finder's) stays when the samples do not all
// share the peak's sign or the vertex leaves the middle sample.
float RefinePeak(const float* f, int n, float pos);

// The pixel points of a set of edges.
std::vector<XYf> PixelsOf(const std::vector<TTraceEdge>& edges);

}  // namespace arrtools
