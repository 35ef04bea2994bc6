/*
 * Runs a search in its own array chain, turning what goes wrong into tool errors, and draws what a
 * match or a miss leaves to show. The drawing functions keep no state: they take a finished
 * record, carry its points through toLocal to picture pixels and add overlays. TF3IndexSort
 * returns an order of indices, so the caller's records stay where they are.
 */
#include "tools/template/TemplateFinder3Publish.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <string>

#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/KeyedSettings.h"
#include "tools/template/TemplateFinder3.h"

namespace zyl {

bool RunTF3Search(TCustomCheckerTool& tool, const TKeyedSettings& keys, const std::function<bool()>& search) {
  kravik::ArrState state = tool.ArrState ? tool.ArrState : GlobalArrState;
  kravik::_newArrChain(state);
  bool result = false;
  try {
    result = search();
    // This comes before the array error is looked at, so "FailIfNone" off forgives an empty search
    // but not an array error.
    if (!keys.B("FailIfNone")) result = true;
  } catch (const std::exception& e) {
    result = false;
    tool.ReportError(std::string("EXCEPTION: ") + e.what());
  }
  // The text goes into the report before the error is cleared; clearing keeps it from being found
  // again by a later run on this state.
  if (const char* err = kravik::_errStr(state)) {
    tool.ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    result = false;
  }
  // Exceptions caught above end up here too, so a failed search also gives up its temporary
  // arrays.
  DeleteUnkept(state, 1);
  return result;
}

std::vector<int> TF3IndexSort(const std::vector<float>& keys) {
  std::vector<int> idx(keys.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  return idx;
}

void DrawTF3FitOverlays(TVisualCheckerTool& tool, ArrState state, const TTF3Record& r, const M33f& toLocal) {
  auto toPix = [&](const std::vector<XYf>& pts) {
    std::vector<XYf> out;
    for (const XYf& q : pts) out.push_back(LocalToPixPoint(tool, state, TransformXYf(q, toLocal)));
    return out;
  };
  auto linesToPix = [&](const std::vector<Lin2f>& lines) {
    std::vector<Lin2f> out;
    for (const Lin2f& l : lines) {
      // The direction is the difference of two mapped points, so the translation in toLocal
      // cancels while its rotation and scale stay.
      const XYf a = TransformXYf(l.p, toLocal), b = TransformXYf({l.p.x + l.d.x, l.p.y + l.d.y}, toLocal);
      out.push_back(LocalToPixLine(tool, state, {a, {b.x - a.x, b.y - a.y}}));
    }
    return out;
  };
  for (size_t g = 0; g < r.PolygonOrig.size(); ++g) {
    // A group past the end of PolygonClosed is drawn open.
    const bool closed = g < r.PolygonClosed.size() && r.PolygonClosed[g] != 0;
    if (!r.PolygonOrig[g].empty()) tool.AddOverlayPolygon(toPix(r.PolygonOrig[g]), "PolygonOrig", 0, 1, 0, 0, closed);
    if (g < r.Polygon.size() && !r.Polygon[g].empty())
      tool.AddOverlayPolygon(toPix(r.Polygon[g]), "Polygon", 0, 1, 0, 0, closed);
  }
  if (!r.TraceLinesOrig.empty()) tool.AddOverlayLines(linesToPix(r.TraceLinesOrig), "TraceLinesOrig", 5, 0, 3, 14, true);
  if (!r.MatchedPointsOrig.empty())
    tool.AddOverlayPolygon(toPix(r.MatchedPointsOrig), "MatchedPointsOrig", 5, 0, 3, 4, true);
  if (!r.TraceLines.empty()) tool.AddOverlayLines(linesToPix(r.TraceLines), "TraceLines", 5, 0, 3, 14, true);
  if (!r.MatchedPoints.empty()) tool.AddOverlayPolygon(toPix(r.MatchedPoints), "MatchedPoints", 5, 0, 3, 4, true);
}

void ShowTF3Samples(ITF3SampleChart& chart, const TTF3Record& r) {
  for (size_t k = 0; k < r.Samples.size(); ++k)
    chart.AddProfile(r.Samples[k], k < r.SampleNames.size() ? r.SampleNames[k] : std::string(),
                     r.SampleScale != 0 ? 1.0 / r.SampleScale : 1.0);
  // A nonzero edge mode gives 1 whatever the polarity; otherwise polarity 2 gives 1, polarity 1
  // gives 0 and the rest 3.
  const int mode = r.SampleEdgeMode != 0 ? 1 : r.SamplePolarity == 2 ? 1 : r.SamplePolarity == 1 ? 0 : 3;
  chart.SetThreshold(mode, r.SampleThreshold);
}

void DrawTF3NoMatch(TVisualCheckerTool& tool, ArrState state, const void* image, bool wholePicture, XYf roiCenter) {
  // x runs over rows and y over columns, halved as integers: 481 rows by 640 columns give (240,
  // 320).
  const XYf at = wholePicture ? XYf{static_cast<float>(MatrRows(image) / 2), static_cast<float>(MatrCols(image) / 2)}
                              : LocalToPixPoint(tool, state, roiCenter);
  tool.AddOverlayPolygon({at}, "Error", 5, 1, 21, 4, false);
}

}  // namespace zyl
