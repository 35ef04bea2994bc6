/*
 * Finds one straight edge by sampling the image along rays that fan out from Center, picking edge
 * points on each smoothed and differentiated profile and fitting a robust line through them.
 * Measure takes the ray angles from Fan, samples in pixels, fits in local coordinates and reports
 * the fitted segment with its quality figures. Pixel points, local points and gradients are
 * parallel lists: the indices the fit returns address all three, so they must grow together. Unit
 * vectors stay cached between runs while the fan is unchanged.
 */
#include "tools/edge/RadialLineFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

using edge::Rad;
using edge::RoundEven;

namespace {
constexpr double kPi = 3.14159265358979323846;
// Fans above 65536 rays bypass the vector cache and the shared ray array; each ray is then
// computed when needed.
constexpr int kOnePassRays = 1 << 16;
// DotXYf's value, inline in the loop over the fitted points
inline float Dot(XYf a, XYf b) {
  return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
}
}  // namespace

void TRadialLineFinder::ReadGood(IXInifile& store, const std::string& section) {
  Good = store.ReadInteger(section, "Good", Good);
}

void TRadialLineFinder::WriteGood(IXInifile& store, const std::string& section) {
  store.WriteInteger(section, "Good", Good);
}

// An open configuration frame with a paste handler takes a set command itself. Otherwise a point
// moves only Center, while a line also sets Sector to its angle and Range to its length; a set
// command of another shape is refused without asking the base class.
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

// A step that is not above zero leaves Count at 0, which Measure rejects. A full circle rounds the
// ray count and adjusts the step so that the rays close evenly: a CombStep of 7 degrees gives 51
// rays about 7.06 degrees apart. A narrower sector keeps the step and starts on its first edge:
// Sector 90, SectorWid 60 and CombStep 5 give 13 rays from 60 to 120 degrees.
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
  DrawRoi(state);
  TFanScratch& sc = Scratch();
  std::vector<XYf>& local = sc.Local;
  std::vector<XYf>& pixels = sc.Pixels;
  std::vector<float>& gradients = sc.Gradients;
  std::vector<Lin2f>& traces = sc.Traces;
  local.clear(), pixels.clear(), gradients.clear(), traces.clear();
  const int minLen = kravik::minTraceLength(SmoothBase, SmoothCount, Differentiation);
  // the rays in pixels (a fan of a sensible size mapped in one pass; where that fails, ray
  // after ray)
  const bool few = fan.Count <= kOnePassRays;
  // First and Step are compared bit for bit, so the slightest change of angle rebuilds the
  // vectors; the initial count of -1 matches no usable fan. Center needs no test because localRay
  // reads it afresh.
  if (few && !(fan.Count == unitsFan_.Count && SameBits(fan.First, unitsFan_.First) &&
                SameBits(fan.Step, unitsFan_.Step))) {
    angles_.resize(static_cast<size_t>(fan.Count));
    units_.resize(static_cast<size_t>(fan.Count));
    for (int i = 0; i < fan.Count; ++i) angles_[static_cast<size_t>(i)] = fan.First + i * fan.Step;
    edge::UnitVectors(angles_.data(), fan.Count, units_.data());
    unitsFan_ = fan;
  }
  auto localRay = [&](int i) {
    return Lin2f{Center, few ? units_[static_cast<size_t>(i)] : UnitXYfFromAngle(fan.First + i * fan.Step)};
  };
  void* rays = few ? NewVecAlign(state, kravik::t::Lin2f, fan.Count) : nullptr;
  Lin2f* ray = rays ? kravik::vecData<Lin2f>(rays) : nullptr;
  for (int i = 0; ray && i < fan.Count; ++i) ray[i] = localRay(i);
  const bool mapped = rays && LocalToPixInPlace(state, rays);
  // the profile routines over the kept buffers
  std::vector<float>& samples = sc.Samples;
  std::vector<float>& filtered = sc.Profile;
  std::vector<XYf>& edges = sc.Found;
  // The edges of every ray; their local points mapped point by point, or (pointByPoint false)
  // left for one array afterwards.
  auto searchRays = [&](bool pointByPoint) -> bool {
    local.clear(), pixels.clear(), gradients.clear(), traces.clear();
    for (int i = 0; i < fan.Count; ++i) {
      const Lin2f pix = mapped ? ray[i] : LocalToPixLine(*this, state, localRay(i));
      const float v = LengthXYf(pix.d);
      if (!(v > 0)) continue;
      traces.push_back(Lin2f{AddXYf(pix.p, ScaleXYf(pix.d, rIn)), ScaleXYf(pix.d, rOut - rIn)});
      // v is the number of pixels per local unit along this ray, so SampleStep counts pixels: at v
      // = 20 a SampleStep of 0.5 becomes 0.025 local units.
      const float step = SampleStep / v;
      if (!kravik::sampleLineInto(image, pix, static_cast<float>(rIn), static_cast<float>(rOut), step, samples)) {
        // the routine on arrays records the error
        kravik::_bilInterpolateLin2f(state, image, pix, static_cast<float>(rIn), static_cast<float>(rOut), step);
        return false;
      }
      if (kravik::_errStr(state)) return false;
      const int n = static_cast<int>(samples.size());
      if (n < minLen) continue;
      if (!kravik::smoothDiffInto(samples.data(), n, SmoothBase, SmoothCount, Differentiation, filtered)) {
        // a bad filter: the routine on arrays records the error
        if (void* a = NewTypedVec(state, kravik::t::Float, samples.data(), n))
          kravik::_smooDiff(state, a, SmoothBase, SmoothCount, Differentiation, nullptr, nullptr);
        return false;
      }
      // Smoothing and differentiating shorten the profile at both ends, so half the loss is added
      // back to each index: SmoothBase 3, SmoothCount 2 and Differentiation 3 give 0.5 * (2 * 2 +
      // 3) = 3.5 samples.
      const float offset = 0.5f * static_cast<float>(SmoothCount * (SmoothBase - 1) + Differentiation);
      // The threshold is multiplied by the differentiation width and the stored gradient divided
      // by it, so both are on the same scale: with Differentiation 4 a Threshold of 10 is applied
      // as 40 and a peak of 60 is stored as 15.
      const float gain = Differentiation > 0 ? static_cast<float>(Differentiation) : 1.0f;
      const float* prof = filtered.data();
      int m = static_cast<int>(filtered.size());
      // a normalisation width of 0 leaves the profile as it is
      if (NormalizeWidth > 0) {
        void* a = NewTypedVec(state, kravik::t::Float, filtered.data(), m);
        if (a) a = kravik::_normalizeTrace(state, a, NormalizeWidth, NormalizeSelect);
        if (!a || kravik::_errStr(state)) return false;
        prof = kravik::vecData<float>(a), m = VecLength(a);
      }
      const float th = Threshold * gain;
      if (EdgeMode == 0)
        kravik::findPeaksInto(prof, m, th, HUGE_VALF, edges);
      else if (EdgeMode == 1)
        kravik::findThresholdsInto(prof, m, th, edges);
      else
        continue;
      for (const XYf& e : edges) {
        const float w = e.y;
        if (!(Polarity == 2 || (w < 0 && Polarity == 1) || (w >= 0 && Polarity == 0))) continue;
        const XYf p = AddXYf(pix.p, ScaleXYf(pix.d, (offset + e.x) * SampleStep / v + rIn));
        pixels.push_back(p);
        if (pointByPoint) local.push_back(PixToLocalPoint(*this, state, p));
        gradients.push_back(w / gain);
      }
    }
    return true;
  };
  // One array, point after point as the search maps them; where anything fails, the search
  // runs again mapping point by point and fails where it does.
  const bool pending = kravik::_errStr(state) != nullptr;
  bool searched = false;
  if (!pending && searchRays(false)) {
    const XYfArr res = PixToLocalXYfArr(*this, state, pixels);
    searched = !kravik::_errStr(state) && res.size() == pixels.size();
    if (searched) local = res;
  }
  if (!searched) {
    if (!pending) kravik::_clearErr(state);
    if (!searchRays(true)) return false;
  }
  AddOverlayLines(traces, "TraceLines", 0, 1, 0, 0, false);
  if (!pixels.empty()) AddOverlayPolygon(pixels, "EdgePoints", 5, 1, 1, 1, false);
  if (static_cast<int>(local.size()) < Good || Good < 2) {
    SetStatusText("Too few edge points");
    return false;
  }
  XYZf h;
  void* indices;
  float noise;
  if (!FitLine(state, local, Good, h, indices, noise)) return false;
  const double norm = std::hypot(h.x, h.y);
  const double a = h.x / norm, b = h.y / norm, c = h.z / norm;
  // With the normal (a, b) at unit length this is the line's point nearest the local origin. dir
  // is at right angles to the normal, so Dot(dir, q) is a point's position along the line measured
  // from foot.
  const XYf foot{static_cast<float>(-c * a), static_cast<float>(-c * b)};
  XYf dir{static_cast<float>(b), static_cast<float>(-a)};
  // The fitted normal may have either sign; flipping dir makes the segment run round Center in the
  // same sense, so that Angle does not jump by 180 degrees between runs.
  if (CrossXYf(SubXYf(foot, Center), dir) < 0) dir = NegXYf(dir);
  const int m = VecLength(indices);
  std::vector<XYf>& fittedPix = sc.Drawn;
  fittedPix.clear();
  double tMin = 1e300, tMax = -1e300, gsum = 0;
  for (int i = 0; i < m; ++i) {
    const int k = kravik::vecData<int32_t>(indices)[i];
    const XYf q = local[static_cast<size_t>(k)];
    fittedPix.push_back(pixels[static_cast<size_t>(k)]);
    const double t = Dot(dir, q);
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
  // Counted against the rays of the fan, skipped ones included, not against the edge points: 45
  // fitted points on 60 rays give 75, and several fitted points on one ray can take it past 100.
  SetFloatValue("FitFraction", 100.0 * m / fan.Count);
  return true;
}

}  // namespace zyl
