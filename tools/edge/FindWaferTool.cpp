/*
 * Checks that a square wafer lies near its expected place and measures where it really is. Execute
 * resets the shared size and edge flag, then has the base class run Locate on the frame. Locate
 * publishes a nominal ChildSystem, counts bright pixels in a search box and runs one edge search
 * per side. Only with four sides found does it work out corners, rotation, centre and size, and
 * replace ChildSystem and CurrentWaferSize with measured ones. While EdgesComplete is false,
 * dependent tools work from the nominal square.
 */
#include "tools/edge/FindWaferTool.h"

#include <cmath>
#include <string>
#include <vector>

#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void TFindWaferTool::DefineItems() {
  TEdgeLibraryTool::DefineItems();
  AddFloatResult("NominalSize", "Nominal size", 0, "mm");
  AddFloatResult("Coverage", "Coverage", 1, "%");
  AddFloatResult("FoundEdges", "Edges found", 0, "");
  AddFloatResult("CenterX", "Center X", 1, "rad");
  AddFloatResult("CenterY", "Center Y", 1, "kolonne");
  AddFloatResult("DeviationX", "Center deviation X", 2, "mm");
  AddFloatResult("DeviationY", "Center deviation Y", 2, "mm");
  AddFloatResult("SizeDeviation", "Size deviation", 2, "mm");
  AddFloatResult("Rotation", "Rotation", 1, "grader");
  const TItemColor def = DefaultOverlayColor();
  for (const char* item : {"expectedContour", "edgePoints", "edgeLines", "waferROI", "scanRect", "edgePointClusters"})
    OverlayItems().AddItem(item, true, def);
}

void TFindWaferTool::ReadConfig(IXInifile& store, const std::string& section) {
  TEdgeLibraryTool::ReadConfig(store, section);
  const std::string& s = section;
  if (store.ValueExists(s, "OPCInputTool")) store.DeleteKey(s, "OPCInputTool");
  // SizeOption is turned into a size, 0 giving 125 and any other value 150, and removed from the
  // store. It only becomes the default of the WaferSize read that follows, so a stored WaferSize
  // wins.
  if (store.ValueExists(s, "SizeOption")) {
    const int option = store.ReadInteger(s, "SizeOption", 2);
    store.DeleteKey(s, "SizeOption");
    WaferSize = option != 0 ? 150 : 125;
  }
  WaferSize = static_cast<float>(store.ReadFloat(s, "WaferSize", WaferSize));
  Wafer = ReadXYfKey(store, s, "Wafer", Wafer);
  WaferThreshold = static_cast<float>(store.ReadFloat(JoinSectionPath({s, "Wafer"}), "Threshold", WaferThreshold));
  EdgeROILen = static_cast<float>(store.ReadFloat(s, "EdgeROILen", EdgeROILen));
  EdgeROIWid = static_cast<float>(store.ReadFloat(s, "EdgeROIWid", EdgeROIWid));
  EdgeCombStep = static_cast<float>(store.ReadFloat(s, "EdgeCombStep", EdgeCombStep));
  EdgeTraceWid = store.ReadInteger(s, "EdgeTraceWid", EdgeTraceWid);
  EdgeSmoo = store.ReadInteger(s, "EdgeSmoo", EdgeSmoo);
  EdgeDiff = store.ReadInteger(s, "EdgeDiff", EdgeDiff);
  EdgeThres = static_cast<float>(store.ReadFloat(s, "EdgeThres", EdgeThres));
  EdgeMode = store.ReadInteger(s, "EdgeMode", EdgeMode);
  EdgeFitTol = static_cast<float>(store.ReadFloat(s, "EdgeFitTol", EdgeFitTol));
  EdgeGoodFrac = static_cast<float>(store.ReadFloat(s, "EdgeGoodFrac", EdgeGoodFrac));
}

void TFindWaferTool::WriteConfig(IXInifile& store, const std::string& section) {
  TEdgeLibraryTool::WriteConfig(store, section);
  const std::string& s = section;
  store.WriteFloat(s, "WaferSize", WaferSize);
  WriteXYfKey(store, s, "Wafer", Wafer);
  store.WriteFloat(JoinSectionPath({s, "Wafer"}), "Threshold", WaferThreshold);
  store.WriteFloat(s, "EdgeROILen", EdgeROILen);
  store.WriteFloat(s, "EdgeROIWid", EdgeROIWid);
  store.WriteFloat(s, "EdgeCombStep", EdgeCombStep);
  store.WriteInteger(s, "EdgeTraceWid", EdgeTraceWid);
  store.WriteInteger(s, "EdgeSmoo", EdgeSmoo);
  store.WriteInteger(s, "EdgeDiff", EdgeDiff);
  store.WriteFloat(s, "EdgeThres", EdgeThres);
  store.WriteInteger(s, "EdgeMode", EdgeMode);
  store.WriteFloat(s, "EdgeFitTol", EdgeFitTol);
  store.WriteFloat(s, "EdgeGoodFrac", EdgeGoodFrac);
}

bool TFindWaferTool::Transforms(M33f& pinCal, M33f& pixCal) {
  if (void* calib = GetCalibration(*this)) {
    const void* p = kravik::_calibChild(calib, "pinCal");
    const void* a = kravik::_calibChild(calib, "pixCal");
    auto one = [](const void* m, M33f& out) {
      if (!IsVectorArray(m) || ArrElemType(m) != kravik::t::M33f || VecLength(m) < 1) return false;
      out = vecData<M33f>(m)[0];
      return true;
    };
    return one(p, pinCal) && one(a, pixCal);
  }
  // Without a calibration both matrices are the same, shift first and scale second. The default
  // wafer position, pixel (512, 640), becomes (412 * 0.173, 540 * 0.178) = (71.276, 96.12) mm; in
  // the other order the shift would be 100 mm instead of 100 pixels.
  pinCal = pixCal = MulM33f(TranslationM33f(-100, -100), ScalingM33f(0.173f, 0.178f));
  return true;
}

bool TFindWaferTool::Execute(void* image) {
  // Reset before the frame runs, so that a failed search leaves the nominal size rather than that
  // of the previous wafer.
  CurrentWaferSize = WaferSize;
  EdgesComplete = false;
  SetFloatValue("NominalSize", WaferSize);
  return RunLibraryFrame(image, [this](void* img) { return Locate(img); });
}

bool TFindWaferTool::Locate(void* image) {
  kravik::ArrState state = this->ArrState;
  M33f P, A;
  if (!Transforms(P, A)) {
    SetStatusText("Calibration without pinCal or pixCal");
    return false;
  }
  const double s = CurrentWaferSize;
  const XYf c = PixToLocalPointIn(*this, state, Wafer, P);
  // w0 maps pixels to millimetres with the expected centre as origin. Publishing it at once gives
  // dependent tools a system even when fewer than four sides are found.
  const M33f w0 = MulM33f(P, InvertMatrix33(TranslationM33fXYf(c)));
  ChildSystem = w0;
  if (kravik::_errStr(state)) return false;
  // the expected square and the search box around it
  const float h = static_cast<float>(s / 2);
  void* contour = NewXYfVecTagged(state, {{h, h}, {-h, h}, {-h, -h}, {h, -h}}, "expectedContour");
  void* pix = contour ? LocalToPixArrIn(*this, state, contour, w0) : nullptr;
  if (!pix) return false;
  TagArr(state, pix, "expectedContour");
  AddArrayOverlays(pix, 2, 1, 0, 1, true);
  const Box2i roi = RoundBox2f(GrowBox2f(kravik::_polygonBox2f(state, pix), 10));
  if (void* box = Box2iToVecTagged(state, roi, "waferROI")) AddArrayOverlays(box, 2, 1, 0, 1, true);
  if (kravik::_errStr(state)) return false;
  // The coverage loop indexes image rows (x) and columns (y) directly, so a box reaching over the
  // border has to end the run here.
  if (!Box2iInBox2i(roi, MatrBox(image))) {
    SetStatusText("Wafer ROI out of bounds");
    return false;
  }
  // coverage: every third pixel of every third row, read as bytes (a float image by value)
  const bool isFloat = ArrElemType(image) == kravik::t::Float;
  long n = 0;
  for (int r = roi.min.x; r < roi.max.x; r += 3)
    for (int q = roi.min.y; q < roi.max.y; q += 3) {
      const double v = isFloat ? matrRow<float>(image, r)[q] : matrRow<uint8_t>(image, r)[q];
      if (v > WaferThreshold) ++n;
    }
  // The determinant of the linear part is the area of one pixel, and each sample stands for 3 x 3
  // = 9 pixels. With the default scales a pixel is 0.030794 mm², so 40000 samples above the
  // threshold on a 150 mm wafer give 100 * 0.030794 * 9 * 40000 / 22500, about 49.3 %. Bright
  // pixels in the box's 10 pixel margin count too.
  const double area = static_cast<double>(A.m[0]) * A.m[4] - static_cast<double>(A.m[3]) * A.m[1];
  SetFloatValue("Coverage", 100.0 * area * 9 * static_cast<double>(n) / (s * s));
  if (kravik::_errStr(state)) return false;
  // the four sides, one search each, the base line turned a quarter between them
  Lin2f base{{h, 0}, {0, 1}};
  TParamTree params(state);
  void* baseChild = Lin2fToVecTagged(state, base, "baseLine");
  params.Image(image).Matrix("toObj", w0).Add(baseChild);
  params.Float("combStart", -0.5 * EdgeROILen * s).Float("combStop", 0.5 * EdgeROILen * s).Float("combStep", EdgeCombStep);
  params.Float("start", -EdgeROIWid).Float("stop", EdgeROIWid).Float("step", 0.15);
  params.UInt("width", static_cast<uint32_t>(std::max(0, EdgeTraceWid))).UInt("smoothBase", 2);
  params.UInt("smoothCount", static_cast<uint32_t>(std::max(0, EdgeSmoo))).UInt("differentiation", static_cast<uint32_t>(std::max(0, EdgeDiff)));
  params.UInt("normalizeWidth", 0).Int("normalizeSelect", 0).UInt("mode", static_cast<uint32_t>(std::max(0, EdgeMode)));
  params.Float("threshold", EdgeThres).UInt("maxEdges", 1).Float("fitTolerance", EdgeFitTol).Float("goodFraction", EdgeGoodFrac);
  params.Float("risk", 1e-6).Calibration(GetCalibration(*this));
  void* tree = params.Build();
  if (!tree) return false;
  XYZf lines[4];
  int found = 0;
  const M33f quarter = RotationM33f(kPi / 2);
  for (int k = 0; k < 4; ++k) {
    // The tree is built once and the passes differ only in the base line written into this array,
    // so it has to be set before each call.
    vecData<Lin2f>(baseChild)[0] = base;
    void* result = (LineEdgeFinder ? LineEdgeFinder : arrtools::lineEdgeFinder)(state, tree);
    if (kravik::_errStr(state)) {
      // a search that failed leaves its side not found; the others are still searched
      AcceptArrError();
      result = nullptr;
    }
    if (result) {
      DrawChild(result, "visualization.scanRect", 2, 1, 0, 1, true);
      DrawChild(result, "visualization.edgeLines", 5, 1, 7, 3, true);
      if (void* clusters = Child(result, "visualization.edgePointClusters", 1); clusters && ArrElemType(clusters) == kravik::t::arr)
        if (void* first = vecData<void*>(clusters)[0]; IsVectorArray(first))
          AddArrayOverlays(TagArr(state, first, "edgePoints"), 5, 1, 1, 1, true);
      if (void* l = Child(result, "measurements.lines", 1); l && ArrElemType(l) == kravik::t::Lin2f) {
        lines[k] = Lin2fToHomlin(vecData<Lin2f>(l)[0]);
        ++found;
      }
    }
    base = TransformLin2f(base, quarter);
  }
  SetFloatValue("FoundEdges", found);
  EdgesComplete = found == 4;
  // Fewer than four sides is still a successful run: coverage and edge count stand, rotation,
  // deviations and size are not set, and ChildSystem stays at w0.
  if (found < 4) return true;
  // corners, rotation, centre and size
  std::vector<XYf> corners;
  double angles = 0;
  for (int j = 0; j < 4; ++j) {
    // The cross product of two homogeneous lines is their intersection, here of neighbouring
    // sides, with side 3 paired with side 0. A z of 0 means parallel lines, which have no corner.
    const XYZf q = CrossXYZf(lines[j], lines[(j + 1) % 4]);
    if (q.z == 0) {
      SetStatusText("Error computing wafer corners");
      return false;
    }
    corners.push_back(HomToXYf(q));
    const XYf n = UnitXYf(XYf{lines[j].x, lines[j].y});
    // Each reversed normal is turned back by its j quarter turns, so the four angles estimate the
    // same rotation and can be averaged: 1.0, 1.2, 0.8 and 1.0 degrees give 1.0.
    angles += AngleXYf(TransformXYf(XYf{-n.x, -n.y}, RotationM33f(-j * kPi / 2)));
  }
  const double theta = angles / 4;
  SetFloatValue("Rotation", edge::Deg(theta));
  // d1 joins corners 1 and 3, d2 corners 0 and 2, and the centre is where these diagonals cross.
  // The lines are relative to the expected centre, so its coordinates are the deviations
  // themselves.
  const XYZf d1 = CrossXYZf(CrossXYZf(lines[1], lines[2]), CrossXYZf(lines[3], lines[0]));
  const XYZf d2 = CrossXYZf(CrossXYZf(lines[0], lines[1]), CrossXYZf(lines[2], lines[3]));
  const XYZf cz = CrossXYZf(d2, d1);
  if (cz.z == 0) {
    SetStatusText("Error computing wafer centre");
    return false;
  }
  const XYf centre = HomToXYf(cz);
  SetFloatValue("DeviationX", centre.x);
  SetFloatValue("DeviationY", centre.y);
  void* poly = NewTypedVec(state, kravik::t::XYf, corners.data(), 4);
  if (!poly) return false;
  // The size is the side of a square of equal area: 151 by 149 mm gives sqrt(22499), about
  // 149.997, so opposite errors largely cancel.
  const double m = std::sqrt(std::fabs(kravik::_polygonArea2f(state, poly)));
  SetFloatValue("SizeDeviation", m - s);
  CurrentWaferSize = static_cast<float>(m);
  // The origin moves to the found centre before the axes are turned along the wafer's sides,
  // because centre is expressed in the unturned system w0.
  ChildSystem = MulM33f(MulM33f(w0, InvertMatrix33(TranslationM33fXYf(centre))), RotationM33f(-theta));
  const XYf origin = LocalToPixPointIn(*this, state, XYf{0, 0}, ChildSystem);
  SetFloatValue("CenterX", origin.x);
  SetFloatValue("CenterY", origin.y);
  return true;
}

}  // namespace zyl
