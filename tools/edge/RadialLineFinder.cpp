#include "tools/edge/RadialLineFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

using edge::Rad;
using edge::RoundEven;

namespace {
constexpr double kPi = 3.14159265358979323846;

float ReadF(IXInifile& store, const std::string& section, const char* key, float def) {
  return static_cast<float>(store.ReadFloat(section, key, def));
}
}  // namespace

void TRadialLineFinder::DefineItems() {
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

void TRadialLineFinder::ReadConfig(IXInifile& store, const std::string& section) {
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
  Good = store.ReadInteger(s, "Good", Good);
  Risk = ReadF(store, s, "Risk", Risk);
  EdgeMode = store.ReadInteger(s, "EdgeMode", EdgeMode);
  SmoothBase = store.ReadInteger(s, "SmoothBase", SmoothBase);
  SmoothCount = store.ReadInteger(s, "SmoothCount", SmoothCount);
  Differentiation = store.ReadInteger(s, "Differentiation", Differentiation);
  NormalizeWidth = store.ReadInteger(s, "NormalizeWidth", NormalizeWidth);
  NormalizeSelect = store.ReadInteger(s, "NormalizeSelect", NormalizeSelect);
  Polarity = store.ReadInteger(s, "Polarity", Polarity);
}

void TRadialLineFinder::WriteConfig(IXInifile& store, const std::string& section) {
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
  store.WriteInteger(s, "Good", Good);
  store.WriteFloat(s, "Risk", Risk);
  store.WriteInteger(s, "EdgeMode", EdgeMode);
  store.WriteInteger(s, "SmoothBase", SmoothBase);
  store.WriteInteger(s, "SmoothCount", SmoothCount);
  store.WriteInteger(s, "Differentiation", Differentiation);
  store.WriteInteger(s, "NormalizeWidth", NormalizeWidth);
  store.WriteInteger(s, "NormalizeSelect", NormalizeSelect);
  store.WriteInteger(s, "Polarity", Polarity);
}

bool TRadialLineFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetRoiCmd(cmd)) {
    if (ConfigFrameOpen && OnPasteRoi) {
      OnPasteRoi();
      return true;
    }
    float x, y, len, a;
    if (GetSetRoiPoint(cmd, x, y)) {
      Center = XYf{x, y};
      return true;
    }
    if (GetSetRoiLine(cmd, x, y, len, a)) {
      Center = XYf{x, y};
      Sector = a;
      Range = len;
      return true;
    }
    return false;
  }
  if (ReplyRoiLine(cmd, Center.x, Center.y, Range, Sector, answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

TRadialLineFinder::TFan TRadialLineFinder::Fan() const {
  TFan f;
  const double step = Rad(CombStep);
  if (!(step > 0)) return f;
  if (SectorWid >= 360) {
    f.Count = RoundEven(2 * kPi / step);
    f.Step = f.Count > 0 ? 2 * kPi / f.Count : 0;
    f.First = Rad(Sector - SectorWid / 2.0);
  } else {
    const double a0 = Rad(Sector - SectorWid / 2.0), a1 = Rad(Sector + SectorWid / 2.0);
    // a relative tolerance keeps a width that is a whole number of steps from losing its last ray
    f.Count = static_cast<int>(std::floor((a1 - a0) / step + 1e-9)) + 1;
    f.Step = step;
    f.First = a0;
  }
  return f;
}

bool TRadialLineFinder::Execute(void* image) {
  return edge::RunEdgeFrame(*this, image, false, [this](void* img) {
    return Measure(img) ? edge::TEdgeOutcome::Found : edge::TEdgeOutcome::NoneFound;
  });
}

bool TRadialLineFinder::Measure(void* image) {
  kravik::ArrState state = this->ArrState;
  const double rIn = Range - RangeWid / 2.0, rOut = Range + RangeWid / 2.0;
  const TFan fan = Fan();
  if (fan.Count < 1) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  auto toPix = [&](const std::vector<XYf>& pts) {
    std::vector<XYf> p;
    p.reserve(pts.size());
    for (const XYf& q : pts) p.push_back(LocalToPixPoint(*this, state, q));
    return p;
  };
  if (SectorWid >= 360) {
    AddOverlayPolygon(toPix(edge::CirclePoints(Center, rIn)), "ROI", 2, 1, 0, 0, true);
    AddOverlayPolygon(toPix(edge::CirclePoints(Center, rOut)), "ROI", 2, 1, 0, 0, true);
  } else {
    const double a0 = Rad(Sector - SectorWid / 2.0), a1 = Rad(Sector + SectorWid / 2.0);
    const int k = RoundEven((a1 - a0) / (2 * kPi / 100));
    std::vector<XYf> roi;
    for (int j = 0; j <= k; ++j) {
      const double a = a0 + j * kPi / 50;
      roi.push_back(XYf{static_cast<float>(Center.x + rIn * std::cos(a)), static_cast<float>(Center.y + rIn * std::sin(a))});
    }
    for (int j = k; j >= 0; --j) {
      const double a = a0 + j * kPi / 50;
      roi.push_back(
          XYf{static_cast<float>(Center.x + rOut * std::cos(a)), static_cast<float>(Center.y + rOut * std::sin(a))});
    }
    AddOverlayPolygon(toPix(roi), "ROI", 2, 1, 0, 0, true);
  }
  std::vector<XYf> local, pixels;
  std::vector<float> gradients;
  local.reserve(1000);
  pixels.reserve(1000);
  gradients.reserve(1000);
  std::vector<Lin2f> traces;
  const int minLen = kravik::minTraceLength(SmoothBase, SmoothCount, Differentiation);
  for (int i = 0; i < fan.Count; ++i) {
    const XYf dir = UnitXYfFromAngle(fan.First + i * fan.Step);
    const Lin2f pix = LocalToPixLine(*this, state, Lin2f{Center, dir});
    const float v = LengthXYf(pix.d);
    if (!(v > 0)) continue;
    traces.push_back(Lin2f{AddXYf(pix.p, ScaleXYf(pix.d, rIn)), ScaleXYf(pix.d, rOut - rIn)});
    void* samples = kravik::_bilInterpolateLin2f(state, image, pix, static_cast<float>(rIn), static_cast<float>(rOut),
                                                 SampleStep / v);
    if (!samples || kravik::_errStr(state)) return false;
    if (VecLength(samples) < minLen) continue;
    float offset = 0, gain = 1;
    void* prof = kravik::_smooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &offset, &gain);
    // a normalisation width of 0 leaves the profile as it is
    if (prof && NormalizeWidth > 0) prof = kravik::_normalizeTrace(state, prof, NormalizeWidth, NormalizeSelect);
    if (!prof || kravik::_errStr(state)) return false;
    const float th = Threshold * gain;
    void* found = EdgeMode == 0 ? kravik::_findPeaks(state, prof, th)
                                : EdgeMode == 1 ? kravik::_findThresholds(state, prof, th) : nullptr;
    if (kravik::_errStr(state)) return false;
    if (!found) continue;
    for (int j = 0; j < VecLength(found); ++j) {
      const XYf e = kravik::vecData<XYf>(found)[j];
      const float w = e.y;
      if (!(Polarity == 2 || (w < 0 && Polarity == 1) || (w >= 0 && Polarity == 0))) continue;
      const XYf p = AddXYf(pix.p, ScaleXYf(pix.d, (offset + e.x) * SampleStep / v + rIn));
      pixels.push_back(p);
      local.push_back(PixToLocalPoint(*this, state, p));
      gradients.push_back(w / gain);
    }
  }
  AddOverlayLines(traces, "TraceLines", 0, 1, 0, 0, false);
  if (!pixels.empty()) AddOverlayPolygon(pixels, "EdgePoints", 5, 1, 1, 1, false);
  if (static_cast<int>(local.size()) < Good || Good < 2) {
    SetStatusText("Too few edge points");
    return false;
  }
  void* pts = NewTypedVec(state, kravik::t::XYf, local.data(), static_cast<int>(local.size()));
  if (!pts) return false;
  XYZf h{0, 0, 0};
  void* indices = nullptr;
  float noise = 0;
  const int ok = kravik::robustFitHomlin(state, pts, Good, static_cast<float>(Risk * 1e-6), FitTolerance, h, &indices, &noise);
  // Lines parallel to an axis (a = 0 or b = 0) are as valid as any other.
  if (!ok || kravik::_errStr(state) || !indices || VecLength(indices) < 1 || (h.x == 0 && h.y == 0)) {
    if (!kravik::_errStr(state)) SetStatusText("No line found");
    return false;
  }
  const double norm = std::hypot(h.x, h.y);
  const double a = h.x / norm, b = h.y / norm, c = h.z / norm;
  const XYf foot{static_cast<float>(-c * a), static_cast<float>(-c * b)};
  XYf dir{static_cast<float>(b), static_cast<float>(-a)};
  if (CrossXYf(SubXYf(foot, Center), dir) < 0) dir = NegXYf(dir);
  const int m = VecLength(indices);
  std::vector<XYf> fitted, fittedPix;
  double tMin = 1e300, tMax = -1e300, gsum = 0;
  for (int i = 0; i < m; ++i) {
    const int k = kravik::vecData<int32_t>(indices)[i];
    const XYf q = local[static_cast<size_t>(k)];
    fitted.push_back(q);
    fittedPix.push_back(pixels[static_cast<size_t>(k)]);
    const double t = DotXYf(dir, q);
    tMin = std::min(tMin, t);
    tMax = std::max(tMax, t);
    gsum += gradients[static_cast<size_t>(k)];
  }
  AddOverlayPolygon(fittedPix, "FittedPoints", 5, 1, 5, 3, false);
  const Lin2f segment{AddXYf(foot, ScaleXYf(dir, tMin)), ScaleXYf(dir, tMax - tMin)};
  AddOverlayLines({LocalToPixLine(*this, state, segment)}, "Line", 0, 1, 0, 0, false);
  SetLineValue("Line", segment);
  SetFloatValue("Angle", edge::Deg(std::atan2(segment.d.y, segment.d.x)));
  SetFloatValue("CenterDistance", std::fabs(a * Center.x + b * Center.y + c));
  SetFloatValue("Gradient", gsum / m);
  SetFloatValue("FitNoise", noise);
  SetFloatValue("FitFraction", 100.0 * m / fan.Count);
  return true;
}

}  // namespace zyl
