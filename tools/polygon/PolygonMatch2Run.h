// The working state of one PolygonMatch2 run, shared by its two stages: the trace lines and
// the pre-search (PolygonMatch2Search.cpp), the fit, the acceptance and the results
// (PolygonMatch2Fit.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikEdgeMatch.h"

namespace zyl {

class TPolygonMatch2;

namespace pm2 {

// The trace and edge settings of one polygon.
struct TTraceSettings {
  bool ClosedPolygons = false;
  bool UseTraceLineCount = false;
  int32_t TraceLines = 0;
  float StepLength = 0;
  bool PixStep = false;
  float TraceStart = 0, TraceStop = 0, TraceStep = 0;
  int32_t TraceWidth = 0, Base = 0, Count = 0, Differentiation = 0;
  bool PThresholdActive = false;
  float PThreshold = 0, Threshold = 0;
  uint8_t Polarity = 0, EdgeMode = 0, EdgeSelect = 0;

  kravik::TraceEdgeSettings Edge() const;
};

struct TPolygonRun {
  int Index = 0;  // in the polygon list
  TTraceSettings S;
  std::vector<XYf> Model;  // local coordinates
  int First = 0, End = 0;  // global trace-line range
};

// One trace line's accepted edges: (parameter 0..1 along the line, signed value).
using TEdges = std::vector<XYf>;

class TRun {
 public:
  TRun(TPolygonMatch2& tool, void* image, ArrState state) : t_(tool), image_(image), st_(state) {}
  // Stage one: settings, models, trace lines and the pre-search; false when the run ends.
  bool Prepare();
  bool PreSearch();
  // Stage two: the passes from the best candidate, the results; the run's answer.
  bool Fit();

 private:
  // The edges of one pixel segment with a polygon's settings; false on a library error.
  bool Edges(const Lin2f& line, const TTraceSettings& s, TEdges& out);
  void ShowSamples(const std::vector<Lin2f>& pixelLines);

  TPolygonMatch2& t_;
  void* image_;
  ArrState st_;
  std::vector<TPolygonRun> polys_;
  std::vector<Lin2f> baseNormals_;  // global order
  std::vector<int> polyOf_;         // global trace index to polys_
  int N_ = 0;
  XYf C_{0, 0};
  M33f best_{};
  int sampleFirst_ = 0, sampleEnd_ = 0;
  int samplePolygon_ = -1;  // index into polys_
};

}  // namespace pm2
}  // namespace zyl
