/*
 * Holds what the fan-shaped line finders have in common: declaring results and overlay items,
 * loading and saving settings, drawing the ring or sector, and fitting a line robustly. Derived
 * tools supply the measurement and the keys for the required number of points. The outline is
 * built in local units and kept until one of its six settings changes, while its pixel form is
 * worked out again on every draw. A failed fit leaves any array error in the state for the
 * caller's execution frame to report.
 */
#include "tools/edge/FanLineTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

namespace {
constexpr double kPi = 3.14159265358979323846;

float ReadF(IXInifile& store, const std::string& section, const char* key, float def) {
  return static_cast<float>(store.ReadFloat(section, key, def));
}
}  // namespace

void TFanLineTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  SetDefaultOverlayColor(0x00FFFF);
  AddLineResult("Line", "Line", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  AddFloatResult("CenterDistance", "Center distance", 2, "");
  AddFloatResult("Gradient", "Gradient", 2, "");
  AddFloatResult("FitNoise", "Line fit", 3, "");
  AddFloatResult("FitFraction", "Line coverage", 0, "");
  const TItemColor c = DefaultOverlayColor();
  OverlayItems().AddItem("ROI", true, c);
  OverlayItems().AddItem("TraceLines", false, c);
  OverlayItems().AddItem("EdgePoints", true, c);
  OverlayItems().AddItem("FittedPoints", true, c);
  OverlayItems().AddItem("Line", true, c);
}

// The current field values serve as defaults, so a missing key leaves its setting unchanged.
// WriteConfig uses the same keys and the same "Center" sub-section, so a key renamed in one must
// be renamed in the other or saved values are no longer found.
void TFanLineTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string& s = section;
  const std::string c = JoinSectionPath({s, "Center"});
  Center = XYf{ReadF(store, c, "X", Center.x), ReadF(store, c, "Y", Center.y)};
  Sector = ReadF(store, s, "Sector", Sector);
  SectorWid = ReadF(store, s, "SectorWid", SectorWid);
  Range = ReadF(store, s, "Range", Range);
  RangeWid = ReadF(store, s, "RangeWid", RangeWid);
  CombStep = ReadF(store, s, "CombStep", CombStep);
  SampleStep = ReadF(store, s, "SampleStep", SampleStep);
  Threshold = ReadF(store, s, "Threshold", Threshold);
  FitTolerance = ReadF(store, s, "FitTolerance", FitTolerance);
  ReadGood(store, s);
  Risk = ReadF(store, s, "Risk", Risk);
  EdgeMode = store.ReadInteger(s, "EdgeMode", EdgeMode);
  SmoothBase = store.ReadInteger(s, "SmoothBase", SmoothBase);
  SmoothCount = store.ReadInteger(s, "SmoothCount", SmoothCount);
  Differentiation = store.ReadInteger(s, "Differentiation", Differentiation);
  NormalizeWidth = store.ReadInteger(s, "NormalizeWidth", NormalizeWidth);
  NormalizeSelect = store.ReadInteger(s, "NormalizeSelect", NormalizeSelect);
  Polarity = store.ReadInteger(s, "Polarity", Polarity);
}

void TFanLineTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string& s = section;
  const std::string c = JoinSectionPath({s, "Center"});
  store.WriteFloat(c, "X", Center.x);
  store.WriteFloat(c, "Y", Center.y);
  store.WriteFloat(s, "Sector", Sector);
  store.WriteFloat(s, "SectorWid", SectorWid);
  store.WriteFloat(s, "Range", Range);
  store.WriteFloat(s, "RangeWid", RangeWid);
  store.WriteFloat(s, "CombStep", CombStep);
  store.WriteFloat(s, "SampleStep", SampleStep);
  store.WriteFloat(s, "Threshold", Threshold);
  store.WriteFloat(s, "FitTolerance", FitTolerance);
  WriteGood(store, s);
  store.WriteFloat(s, "Risk", Risk);
  store.WriteInteger(s, "EdgeMode", EdgeMode);
  store.WriteInteger(s, "SmoothBase", SmoothBase);
  store.WriteInteger(s, "SmoothCount", SmoothCount);
  store.WriteInteger(s, "Differentiation", Differentiation);
  store.WriteInteger(s, "NormalizeWidth", NormalizeWidth);
  store.WriteInteger(s, "NormalizeSelect", NormalizeSelect);
  store.WriteInteger(s, "Polarity", Polarity);
}

void TFanLineTool::DrawRoi(kravik::ArrState state) {
  const float key[6] = {Center.x, Center.y, Sector, SectorWid, Range, RangeWid};
  // Compares raw bytes of the settings. Zero and negative zero count as different, which merely
  // causes a rebuild. A new setting that affects the shape must join this key, or the old outline
  // would go on being drawn.
  if (!roiKept_ || std::memcmp(key, roiKey_, sizeof key) != 0) {
    // Range is the middle radius and RangeWid the full ring width: 50 and 30 give radii 35 and 65.
    const double rIn = Range - RangeWid / 2.0, rOut = Range + RangeWid / 2.0;
    // A full turn needs two separate circles; a single sector outline would add a radial edge
    // joining them.
    if (SectorWid >= 360) {
      roiLocal_[0] = edge::CirclePoints(Center, rIn);
      roiLocal_[1] = edge::CirclePoints(Center, rOut);
      roiParts_ = 2;
    } else {
      // Sector is the middle direction: 0 with a width of 180 runs from -90 to 90 degrees. That
      // gives k = 50 steps, 51 corners per arc and a polygon of 102 points.
      const double a0 = edge::Rad(Sector - SectorWid / 2.0), a1 = edge::Rad(Sector + SectorWid / 2.0);
      // a corner every 3.6 degrees, along the inner arc and back along the outer one
      const int k = edge::RoundEven((a1 - a0) / (kPi / 50));
      // (the corners' bits of the plain cosines and sines, with few of them)
      const size_t m = static_cast<size_t>(std::max(k + 1, 0));
      // The clamp on m matters for a negative sector width, where k + 1 can fall below zero and
      // would become a huge unsigned size.
      std::vector<double> angles(m);
      for (size_t j = 0; j < m; ++j) angles[j] = a0 + static_cast<int>(j) * kPi / 50;
      std::vector<XYf>& roi = roiLocal_[0];
      std::vector<XYf> outer(m);
      // Sized for both arcs in advance, because RingPoints writes through a bare pointer; the
      // inner arc fills the first half.
      roi.assign(2 * m, XYf{0, 0});
      edge::RingPoints(Center, rIn, angles.data(), static_cast<int>(m), roi.data());
      edge::RingPoints(Center, rOut, angles.data(), static_cast<int>(m), outer.data());
      // Reversing the outer arc makes the polygon run out along one side and back along the other.
      // In the same direction, the joining edges would cut across the ring.
      std::reverse_copy(outer.begin(), outer.end(), roi.begin() + static_cast<std::ptrdiff_t>(m));
      roiParts_ = 1;
    }
    std::memcpy(roiKey_, key, sizeof key);
    roiKept_ = true;
  }
  for (int i = 0; i < roiParts_; ++i) {
    const std::vector<XYf>& pts = roiLocal_[i];
    void* v = NewTypedVec(state, kravik::t::XYf, pts.data(), static_cast<int>(pts.size()));
    if (v && LocalToPixInPlace(state, v)) {
      const XYf* q = kravik::vecData<XYf>(v);
      roiPixels_.assign(q, q + pts.size());
    } else {
      // The one-pass mapping yields no partial result, so every point is mapped again singly from
      // the local outline.
      roiPixels_.clear();
      for (const XYf& q : pts) roiPixels_.push_back(LocalToPixPoint(*this, state, q));
    }
    AddOverlayPolygon(roiPixels_, "ROI", 2, 1, 0, 0, true);
  }
}

// The outputs count only when the answer is true; if the input vector cannot be made, they are not
// even reset.
bool TFanLineTool::FitLine(kravik::ArrState state, const std::vector<XYf>& points, int good, XYZf& h, void*& indices,
                           float& noise) {
  void* vec = NewTypedVec(state, kravik::t::XYf, points.data(), static_cast<int>(points.size()));
  if (!vec) return false;
  h = XYZf{0, 0, 0};
  indices = nullptr;
  noise = 0;
  // Risk is set in millionths, so the default of 1 passes 1e-6 to the fit.
  const int ok = kravik::robustFitHomlin(state, vec, good, static_cast<float>(Risk * 1e-6), FitTolerance, h, &indices, &noise);
  // Lines parallel to an axis (a = 0 or b = 0) are as valid as any other.
  if (!ok || kravik::_errStr(state) || !indices || VecLength(indices) < 1 || (h.x == 0 && h.y == 0)) {
    // The status text is set only when no array error is pending, so an ordinary miss is not
    // confused with a library failure.
    if (!kravik::_errStr(state)) SetStatusText("No line found");
    return false;
  }
  return true;
}

}  // namespace zyl
