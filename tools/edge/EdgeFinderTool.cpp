/*
 * Measures edges and bands by handing the comb of trace lines to a library function and copying
 * the returned tree into named results and overlays. Measure adds mode, threshold, separation and
 * coverage to the common comb parameters, draws the visualization children, then reads positions
 * and gradients. Both are distances or values along the middle normal of the base line, which also
 * turns a distance into a point. ReadBands does the same for dark and light bands. Results are set
 * by name, so the names registered in DefineItems must match those put together while reading.
 */
#include "tools/edge/EdgeFinderTool.h"

#include <cmath>
#include <string>

#include "foundation/LinesPlanes.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

void TEdgeFinderTool::DefineItems() {
  TBaseLineTool::DefineItems();
  // The second pair is a direction, not an end point: the line is 10 long, so 11 trace lines lie
  // 10 / (11 - 1) = 1 apart.
  Baseline = Lin2f{{10, 10}, {10, 0}};
  TraceLineCount = 11;
  AddFloatResult("EdgeCount", "Number of edges", 0, "");
  AddFloatResult("DarkBandCount", "Number of dark bands", 0, "");
  AddFloatResult("LightBandCount", "Number of light bands", 0, "");
  AddFloatResult("MaxDarkWidth", "Widest dark band", 3, "");
  AddFloatResult("MinDarkWidth", "Narrowest dark band", 3, "");
  AddFloatResult("MaxLightWidth", "Widest light band", 3, "");
  AddFloatResult("MinLightWidth", "Narrowest light band", 3, "");
  // Result names count from 1, while the arrays read in Measure and ReadBands count from 0, hence
  // the i + 1 there.
  for (int i = 1; i <= MaxEdges; ++i) {
    AddFloatResult(IndexedName("EdgePos", i), IndexedName("Edge position", i), 3, "");
    AddFloatResult(IndexedName("Gradient", i), IndexedName("Gradient", i), 0, "");
  }
  for (int i = 1; i <= MaxBands; ++i) {
    AddFloatResult(IndexedName("DarkWidth", i), IndexedName("Dark width", i), 3, "");
    AddPointResult(IndexedName("DarkCenter", i), IndexedName("Dark center", i), 2, "");
  }
  for (int i = 1; i <= MaxBands; ++i) {
    AddFloatResult(IndexedName("LightWidth", i), IndexedName("Light width", i), 2, "");
    AddPointResult(IndexedName("LightCenter", i), IndexedName("Light center", i), 2, "");
  }
  const TItemColor def = DefaultOverlayColor();
  OverlayItems().AddItem("scanRect", true, 0xFF0000);
  OverlayItems().AddItem("baseLine", true, 0xFFBF00);
  OverlayItems().AddItem("baseMiddleNormal", true, def);
  OverlayItems().AddItem("traceLines", true, def);
  for (const char* s : {"traceLineSamples.raw", "traceLineSamples.normalized", "traceLineSamples.filtered"})
    OverlayItems().AddItem(s, false, def);
  OverlayItems().AddItem("edgePointClusters", true, 0xFFFF00);
  OverlayItems().AddItem("edgePoints", true, 0xFF00FF);
  OverlayItems().AddItem("lowWidthLines", true, 0x00FF00);
  OverlayItems().AddItem("lowCenterPoints", true, 0x00FF00);
  OverlayItems().AddItem("highWidthLines", true, 0x0000FF);
  OverlayItems().AddItem("highCenterPoints", true, 0x0000FF);
}

void TEdgeFinderTool::ReadConfig(IXInifile& store, const std::string& section) {
  TBaseLineTool::ReadConfig(store, section);
  Mode = store.ReadInteger(section, "Mode", Mode);
  Separation = static_cast<float>(store.ReadFloat(section, "Separation", Separation));
  Coverage = static_cast<float>(store.ReadFloat(section, "Coverage", Coverage));
  ReadBaseline(store, section);
  ReadPrefilter(store, section);
}

void TEdgeFinderTool::WriteConfig(IXInifile& store, const std::string& section) {
  TBaseLineTool::WriteConfig(store, section);
  store.WriteInteger(section, "Mode", Mode);
  store.WriteFloat(section, "Separation", Separation);
  store.WriteFloat(section, "Coverage", Coverage);
  WriteBaseline(store, section);
  WritePrefilter(store, section);
}

bool TEdgeFinderTool::Measure(void* image) {
  // The pixel scale passed as second argument goes unused, as Separation is handed over unscaled.
  void* tree = MeasureComb(image, EdgeFinder ? EdgeFinder : arrtools::edgeFinder, [this](TParamTree& params, double) {
    AddModeThreshold(params);
    params.Float("minSeparation", Separation).Float("minClusterFraction", Coverage);
  });
  // No tree means a bad trace line count, a parameter that could not be built, or a library call
  // that returned nothing. A tree without edges still counts as a measurement.
  if (!tree) return false;
  DrawComb(tree);
  DrawChild(tree, "visualization.traceLineSamples", 0, 1, 0, 1, false);
  DrawChild(tree, "visualization.edgePointClusters", 5, 1, 1, 1, true);
  DrawChild(tree, "visualization.edgePoints", 5, 1, 5, 3, true);
  DrawChild(tree, "visualization.lowWidthLines", 5, 1, 12, 3, true);
  DrawChild(tree, "visualization.lowCenterPoints", 5, 1, 1, 3, true);
  DrawChild(tree, "visualization.highWidthLines", 5, 1, 12, 3, true);
  DrawChild(tree, "visualization.highCenterPoints", 5, 1, 1, 3, true);
  void* positions = Child(tree, "measurements.edgePositions", 0);
  void* gradients = Child(tree, "measurements.gradients", 0);
  // At least one line is asked for here, because element 0 is read right below; the two lists
  // above may be empty.
  void* normalChild = Child(tree, "measurements.baseMiddleNormal", 1);
  Lin2f normal{};
  if (normalChild) normal = vecData<Lin2f>(normalChild)[0];
  if (positions && gradients && normalChild) {
    const int n = VecLength(positions);
    SetFloatValue("EdgeCount", n);
    // EdgeCount holds the full number, but only the first MaxEdges edges get results: 25 edges
    // give a count of 25 and 20 positions.
    for (int i = 0; i < n && i < MaxEdges; ++i) {
      double g = 0;
      // NumberAt leaves g at 0 when there are fewer gradients than positions.
      NumberAt(gradients, i, g);
      SetFloatValue(IndexedName("EdgePos", i + 1), vecData<float>(positions)[i]);
      SetFloatValue(IndexedName("Gradient", i + 1), g);
    }
    // Without an edge the own system is not moved here.
    if (n > 0) MoveOwnSystemTo(PointOnLin2f(normal, vecData<float>(positions)[0]));
  }
  ReadBands(tree, normalChild ? &normal : nullptr, "measurements.lowBands", "Dark");
  ReadBands(tree, normalChild ? &normal : nullptr, "measurements.highBands", "Light");
  return true;
}

// When the child is missing or holds no XYf pairs, the method returns before setting a result.
// Each pair holds the two borders of a band as distances along the normal.
void TEdgeFinderTool::ReadBands(const void* tree, const Lin2f* normal, const char* child, const char* kind) {
  void* bands = Child(tree, child, 0);
  if (!bands || ArrElemType(bands) != kravik::t::XYf) return;
  const std::string k = kind;
  const int n = VecLength(bands);
  SetFloatValue(k + "BandCount", n);
  double widest = 0, narrowest = 0;
  for (int i = 0; i < n; ++i) {
    const XYf b = vecData<XYf>(bands)[i];
    // The borders may come in either order: 12.5 and 15 give width 2.5 and centre 13.75, and so do
    // 15 and 12.5.
    const double width = std::fabs(static_cast<double>(b.y) - b.x);
    // The first band sets both extremes, so the starting 0 cannot win as narrowest. Bands beyond
    // MaxBands still count here, though they get no results of their own.
    if (i == 0 || width > widest) widest = width;
    if (i == 0 || width < narrowest) narrowest = width;
    if (i < MaxBands) {
      // a centre lies on the middle normal; without it only the width is known
      if (normal)
        SetPointValue(IndexedName(k + "Center", i + 1), PointOnLin2f(*normal, (static_cast<double>(b.x) + b.y) / 2));
      SetFloatValue(IndexedName(k + "Width", i + 1), width);
    }
  }
  // With an empty band list both extremes are 0.
  SetFloatValue("Max" + k + "Width", widest);
  SetFloatValue("Min" + k + "Width", narrowest);
}

}  // namespace zyl
