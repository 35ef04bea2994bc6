/*
 * Helpers for a segmentor run: CheckRunInputs refuses a run and leaves its reason in the status
 * text, RunScales and CannyEdges prepare scales and edges, the two Fill functions load the match
 * parameters that MatchQuietly then uses, and ReportCentres publishes centres. Settings are read
 * by key, so a key the parameter table lacks throws std::logic_error. Results go straight to the
 * tool; nothing is kept here between calls.
 */
#include "tools/segment/SegmentMatch.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/VectorAlgebra.h"

namespace zyl::segment {

void FillTraceParams(TPolygonMatchParams& p, const TKeyedParams& s) {
  p.UseTraceLineCount = s.B("UseTraceLineCount");
  p.TraceLines = s.I("TraceLines");
  p.StepLength = s.F("StepLength");
  p.PixStep = s.B("PixStep");
  p.TraceStart = s.F("TraceStart");
  p.TraceStop = s.F("TraceStop");
  p.TraceStep = s.F("TraceStep");
  p.TraceWidth = s.I("TraceWidth");
  p.Base = s.I("SmoothBase");
  p.Count = s.I("SmoothCount");
  p.Differentiation = s.I("Differentiation");
  p.PThresholdActive = s.B("PThresholdActive");
  p.PThreshold = s.F("PThreshold");
  p.Threshold = s.F("EdgeThreshold");
  p.Polarity = static_cast<uint8_t>(s.I("Polarity"));
  p.EdgeMode = static_cast<uint8_t>(s.I("EdgeMode"));
  p.EdgeSelect = static_cast<uint8_t>(s.I("EdgeSelect"));
}

// With suffix "2", "KeepPercent" is read from "KeepPercent2"; the suffix goes on each key, so a
// table must hold all eleven under it.
void FillFitParams(TPolygonMatchParams& p, const TKeyedParams& s, std::string_view suffix) {
  auto key = [&](const char* base) { return std::string(base).append(suffix); };
  p.EdgeMatchCount = s.I(key("EdgeMatchCount"));
  p.FinalFitActive = s.B(key("FinalFitActive"));
  p.FinalFitPixels = s.B(key("FinalFitPixels"));
  p.FinalFitDistance = s.F(key("FinalFitDistance"));
  p.KeepPercent = s.F(key("KeepPercent"));
  p.StopIfWorseActive = s.B(key("StopIfWorseActive"));
  p.Hysteresis = s.F(key("Hysteresis"));
  p.MatchSelect = static_cast<uint8_t>(s.I(key("MatchSelect")));
  p.RMSFactor = s.F(key("RMSFactor"));
  p.StopPercentActive = s.B(key("StopPercentActive"));
  p.StopPercent = s.F(key("StopPercent"));
}

TMatchTreePtr MatchQuietly(ArrState state, TPolygonMatchParams& params) {
  // The previous error function is put back straight after the match, so only errors raised inside
  // it are ignored.
  const kravik::ArrErrFunc saved = state->errFunc;
  kravik::_setErrFunc(state, IgnoreArrayError);
  void* tree = MatchPolygonEdges(state, params);
  kravik::_setErrFunc(state, saved);
  if (!tree) {
    kravik::_clearErr(state);
    return nullptr;
  }
  // The owner takes the tree before fitOK is read, so a rejected match is left to it too.
  auto owner = std::make_shared<TMatchTree>(state, tree);
  if (MatchResultInt(tree, "fitOK") == 0) return nullptr;
  return owner;
}

bool CheckRunInputs(TVisualCheckerTool& tool, void* image, const TTessarinOpenCVCApi* opencv) {
  if (!tool.DynParamsValid()) {
    tool.SetStatusText("Invalid input parameter");
    return false;
  }
  // The matrix test comes first, so arrType is not asked about anything else.
  if (!IsMatrixArray(image) || kravik::arrType(image) != kravik::t::uint8) {
    tool.SetStatusText("No image, or wrong image format");
    return false;
  }
  if (!opencv || !opencv->IsAvailable()) {
    tool.SetStatusText("OpenCV DLL not loaded");
    return false;
  }
  return true;
}

void RunScales(TVisualCheckerTool& tool, ArrState state, int rows, int cols, int border, double& local,
               double& result) {
  // The line runs from a quarter to three quarters of the area: 480 by 640 gives direction (240,
  // 320) and lp 400; a length lr of 20 then makes local 0.05, and an ls of 40 makes result 2.
  const float X = static_cast<float>(rows - border), Y = static_cast<float>(cols - border);
  const Lin2f pix{{0.25f * X, 0.25f * Y}, {0.5f * X, 0.5f * Y}};
  const Lin2f ref = PixToLocalLine(tool, state, pix);
  const Lin2f res = PixToResultLine(tool, state, pix);
  const double lp = LengthXYf(pix.d), lr = LengthXYf(ref.d), ls = LengthXYf(res.d);
  result = lr > 0 && std::isfinite(ls / lr) && ls / lr > 0 ? ls / lr : 1;
  local = lp > 0 && std::isfinite(lr / lp) && lr / lp > 0 ? lr / lp : 1;
}

void* CannyEdges(ArrState state, const TTessarinOpenCVCApi& opencv, void* image, const TKeyedParams& s) {
  void* edges = kravik::_cloneArr(state, image);
  if (!edges) throw std::runtime_error("No memory for the edge image");
  // Canny hands back an error text, or null on success.
  if (const char* err = opencv.Canny(state, image, edges, s.F("CannyThreshold1"), s.F("CannyThreshold2"),
                                     s.I("CannyAperture"), 0))
    throw std::runtime_error(err);
  return edges;
}

void DrawSubRoi(TVisualCheckerTool& tool, const Box2f& box) {
  tool.AddOverlayPolygon({{box.min.x, box.min.y}, {box.max.x, box.min.y}, {box.max.x, box.max.y}, {box.min.x, box.max.y}},
                         "SubROI", 2, 1, 0, 0, true);
}

void ReportCentres(TVisualCheckerTool& tool, ArrState state, const TKeyedParams& s, std::vector<XYf> centres) {
  // The list is a copy and keeps its first entries: 12 centres with MaxCount 5 report Count 5. A
  // negative MaxCount sets no limit, zero leaves none.
  if (s.B("MaxCountActive") && s.I("MaxCount") >= 0 && static_cast<int>(centres.size()) > s.I("MaxCount"))
    centres.resize(static_cast<size_t>(s.I("MaxCount")));
  tool.SetXYArrayValue("Centers", PixToResultArr(tool, state, centres));
  tool.SetFloatValue("Count", static_cast<double>(centres.size()));
}

}  // namespace zyl::segment
