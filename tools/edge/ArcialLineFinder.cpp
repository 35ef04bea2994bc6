#include "tools/edge/ArcialLineFinder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/LinesPlanes.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

using edge::Rad;
using edge::RoundEven;

namespace {
constexpr double kPi = 3.14159265358979323846;
// Rounds v to float as v's exact neighbourhood of radius err would: false when a float
// boundary lies within err.
bool SureFloat(double v, double err, float& f) {
  f = static_cast<float>(v);
  return static_cast<float>(v - err) == static_cast<float>(v + err);
}

// The arc's points centre + r (cos, sin)(t0 + j delta), j < n, as floats.  Cosine and sine
// are carried by rotation from an exact start every kRestart points; a coordinate whose
// rounding to float the carried error could change is computed exactly, so every point is
// the one of std::cos and std::sin.
void ArcPoints(XYf centre, double r, double t0, double delta, int n, XYf* pts) {
  constexpr int kRestart = 32;
  const double cd = std::cos(delta), sd = std::sin(delta);
  for (int j0 = 0; j0 < n; j0 += kRestart) {
    const double phi0 = t0 + j0 * delta;
    double c = std::cos(phi0), s = std::sin(phi0);
    const int j1 = std::min(n, j0 + kRestart);
    for (int j = j0; j < j1; ++j) {
      if (j > j0) {
        const double c1 = c * cd - s * sd;
        s = s * cd + c * sd, c = c1;
      }
      // rotation and rounding of the angle stay far below 1e-12 of these magnitudes
      const double phi = t0 + j * delta;
      const double rel = 1e-12 * (std::fabs(r) * (2 + std::fabs(t0) + std::fabs(phi)));
      XYf p;
      if (!SureFloat(centre.x + r * c, rel + 1e-12 * std::fabs(centre.x), p.x))
        p.x = static_cast<float>(centre.x + r * std::cos(phi));
      if (!SureFloat(centre.y + r * s, rel + 1e-12 * std::fabs(centre.y), p.y))
        p.y = static_cast<float>(centre.y + r * std::sin(phi));
      pts[j] = p;
    }
  }
}
}  // namespace

void TArcialLineFinder::ReadGood(IXInifile& store, const std::string& section) {
  GoodFraction = static_cast<float>(store.ReadFloat(section, "GoodFraction", GoodFraction));
}

void TArcialLineFinder::WriteGood(IXInifile& store, const std::string& section) {
  store.WriteFloat(section, "GoodFraction", GoodFraction);
}

int TArcialLineFinder::ArcCount() const {
  if (!(CombStep > 0)) return 0;
  // a relative tolerance keeps a width that is a whole number of steps from losing its last arc
  return static_cast<int>(std::floor(RangeWid / CombStep + 1e-9)) + 1;
}

bool TArcialLineFinder::Execute(void* image) {
  return edge::RunEdgeFrame(*this, image, false, [this](void* img) {
    return Measure(img) ? edge::TEdgeOutcome::Found : edge::TEdgeOutcome::Failed;
  });
}

bool TArcialLineFinder::Measure(void* image) {
  kravik::ArrState state = this->ArrState;
  const double r0 = Range - RangeWid / 2.0;
  const double t0 = Rad(Sector - SectorWid / 2.0), t1 = Rad(Sector + SectorWid / 2.0);
  const bool full = SectorWid >= 360;
  const int arcs = ArcCount();
  if (arcs < 1 || !(SampleStep > 0)) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  DrawRoi(state);
  const int rows = MatrRows(image), cols = MatrCols(image);
  const int capacity = 2 * (rows + cols);
  void* points = NewVecAlign(state, kravik::t::XYf, capacity);
  if (!points) return false;
  const XYf cpix = LocalToPixPoint(*this, state, Center);
  TFanScratch& sc = Scratch();
  std::vector<XYf>& local = sc.Local;
  std::vector<XYf>& pixels = sc.Pixels;
  std::vector<float>& gradients = sc.Gradients;
  local.clear(), pixels.clear(), gradients.clear();
  for (int a = 0; a < arcs; ++a) {
    const double r = r0 + a * CombStep;
    const double H = DistXYf(cpix, LocalToPixPoint(*this, state, XYf{static_cast<float>(Center.x + r), Center.y}));
    int n = 0;
    double delta = 0;
    if (full) {
      n = RoundEven(2 * kPi * H / SampleStep);
      delta = n > 0 ? 2 * kPi / n : 0;
    } else if (H > 0) {
      delta = SampleStep / H;
      n = static_cast<int>(std::floor((t1 - t0) / delta));
    }
    if (n > capacity) {
      SetStatusText("Buffer overflow");
      return false;
    }
    if (n < 1) continue;
    SetVecLength(points, n);
    XYf* pts = kravik::vecData<XYf>(points);
    ArcPoints(Center, r, t0, delta, n, pts);
    // the arc in pixels (mapped in one pass; where that fails, point after point)
    const bool mapped = LocalToPixInPlace(state, points);
    for (int j = 0; j < n; ++j) {
      const XYf p = mapped ? pts[j] : LocalToPixPoint(*this, state, pts[j]);
      if (!(p.x >= 1 && p.x < rows - 1 && p.y >= 1 && p.y < cols - 1)) {
        SetStatusText("Comb outside image");
        return false;
      }
      pts[j] = p;
    }
    sc.Drawn.assign(pts, pts + n);
    AddOverlayPolygon(sc.Drawn, "TraceLines", 0, 1, 0, 0, full);
    if (n < kravik::minTraceLength(SmoothBase, SmoothCount, Differentiation)) continue;
    void* samples = kravik::_bilInterpolate(state, image, points);
    float o = 0, q = 1;
    void* prof = full ? kravik::_cycSmooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &o, &q)
                      : kravik::_smooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &o, &q);
    // a normalisation width of 0 leaves the profile as it is
    if (prof && NormalizeWidth > 0)
      prof = full ? kravik::_cycNormalizeTrace(state, prof, NormalizeWidth, NormalizeSelect)
                  : kravik::_normalizeTrace(state, prof, NormalizeWidth, NormalizeSelect);
    if (!prof || kravik::_errStr(state)) return false;
    const float th = Threshold * q;
    void* found = nullptr;
    if (EdgeMode == 0)
      found = full ? kravik::_cycFindPeaks(state, prof, th) : kravik::_findPeaks(state, prof, th);
    else if (EdgeMode == 1)
      found = full ? kravik::_cycFindThresholds(state, prof, th) : kravik::_findThresholds(state, prof, th);
    if (kravik::_errStr(state)) return false;
    for (int j = 0; found && j < VecLength(found); ++j) {
      const XYf e = kravik::vecData<XYf>(found)[j];
      if (!(Polarity == 2 || (e.y < 0 && Polarity == 1) || (e.y >= 0 && Polarity == 0))) continue;
      const double phi = t0 + (o + e.x) * delta;
      const XYf p{static_cast<float>(Center.x + r * std::cos(phi)), static_cast<float>(Center.y + r * std::sin(phi))};
      local.push_back(p);
      pixels.push_back(LocalToPixPoint(*this, state, p));
      gradients.push_back(e.y / q);
    }
  }
  if (!pixels.empty()) AddOverlayPolygon(pixels, "EdgePoints", 5, 1, 1, 1, false);
  const int M = RoundEven(GoodFraction * 0.01 * arcs);
  if (static_cast<int>(local.size()) < M || local.size() < 2) {
    SetStatusText("Too few edge points");
    return false;
  }
  XYZf h;
  void* indices;
  float noise;
  if (!FitLine(state, local, std::max(M, 2), h, indices, noise)) return false;
  const int m = VecLength(indices);
  std::vector<XYf>& fittedPix = sc.Drawn;
  fittedPix.clear();
  const Lin2f line = HomlinToLin2f(h);
  double tMin = 1e300, tMax = -1e300, gsum = 0;
  for (int i = 0; i < m; ++i) {
    const size_t k = static_cast<size_t>(kravik::vecData<int32_t>(indices)[i]);
    fittedPix.push_back(pixels[k]);
    const double t = DotXYf(SubXYf(local[k], line.p), line.d);
    tMin = std::min(tMin, t);
    tMax = std::max(tMax, t);
    gsum += gradients[k];
  }
  if (std::fabs(tMin) > std::fabs(tMax)) std::swap(tMin, tMax);
  AddOverlayPolygon(fittedPix, "FittedPoints", 5, 1, 5, 2, false);
  const Lin2f segment = SubLin2f(line, tMin, tMax);
  AddOverlayLines({LocalToPixLine(*this, state, segment)}, "Line", 5, 2, 14, 3, false);
  const XYZf n = NormalizeHomlin(h);
  SetLineValue("Line", segment);
  SetFloatValue("Angle", edge::Deg(std::atan2(segment.d.y, segment.d.x)));
  SetFloatValue("CenterDistance", std::fabs(n.x * Center.x + n.y * Center.y + n.z));
  SetFloatValue("Gradient", gsum / m);
  SetFloatValue("FitNoise", noise);
  SetFloatValue("FitFraction", 100.0 * m / arcs);
  return true;
}

}  // namespace zyl
