#include "tools/edge/ArcialLineFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if (defined(__x86_64__) && defined(__GNUC__)) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/LinesPlanes.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikEdges.h"
#include "platform/kravik/KravikSamplesAvx2.h"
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

constexpr int kRestart = 256;  // points carried by rotation from one exact start
// arcs and arc points kept for the next runs at most
constexpr size_t kKeptArcs = size_t(1) << 16, kKeptPoints = size_t(1) << 20;

// The error a carried point's coordinate may have, beside the coordinate's own magnitude:
// rotation and rounding of the angle stay far below 1e-12 of these magnitudes.
inline double CarriedError(double r, double t0, double phi) {
  return 1e-12 * (std::fabs(r) * (2 + std::fabs(t0) + std::fabs(phi)));
}

// Point j of the arc from its carried cosine and sine; a coordinate whose rounding to float
// the carried error could change is computed exactly.
inline XYf ArcPoint(XYf centre, double r, double t0, double delta, int j, double c, double s) {
  const double phi = t0 + j * delta;
  const double rel = CarriedError(r, t0, phi);
  XYf p;
  if (!SureFloat(centre.x + r * c, rel + 1e-12 * std::fabs(centre.x), p.x))
    p.x = static_cast<float>(centre.x + r * std::cos(phi));
  if (!SureFloat(centre.y + r * s, rel + 1e-12 * std::fabs(centre.y), p.y))
    p.y = static_cast<float>(centre.y + r * std::sin(phi));
  return p;
}

// The local-to-pixel mapping of a tool without calibration, as the array library applies it:
// the inverse of the reference system (formed as the library forms it) applied in double to
// each point's float coordinates, the result rounded to float.
struct TPlainMap {
  double m[9];

  // false for a singular system (the library's mapping fails then)
  bool Prepare(const M33f& system) {
    double a[9];
    for (int i = 0; i < 9; ++i) a[i] = system.m[i];
    const double c0 = a[4] * a[8] - a[5] * a[7];
    const double c1 = a[5] * a[6] - a[3] * a[8];
    const double c2 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double k = 1.0 / det;
    m[0] = c0 * k;
    m[1] = (a[2] * a[7] - a[1] * a[8]) * k;
    m[2] = (a[1] * a[5] - a[2] * a[4]) * k;
    m[3] = c1 * k;
    m[4] = (a[0] * a[8] - a[2] * a[6]) * k;
    m[5] = (a[2] * a[3] - a[0] * a[5]) * k;
    m[6] = c2 * k;
    m[7] = (a[1] * a[6] - a[0] * a[7]) * k;
    m[8] = (a[0] * a[4] - a[1] * a[3]) * k;
    // the identity (zeros of either sign, +0 offsets) maps each finite x to x + 0 and weights 1
    identity = m[0] == 1 && m[4] == 1 && m[8] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 0 && m[5] == 0 &&
               m[6] == 0 && m[7] == 0 && !std::signbit(m[6]) && !std::signbit(m[7]);
    return true;
  }
  bool identity = false;

  XYf Map(XYf p) const {
    const double x = p.x, y = p.y;
    double u = x * m[0] + y * m[3] + m[6];
    double v = x * m[1] + y * m[4] + m[7];
    const double w = x * m[2] + y * m[5] + m[8];
    if (w != 0.0 && w != 1.0) {
      u /= w;
      v /= w;
    }
    return XYf{static_cast<float>(u), static_cast<float>(v)};
  }
};

#if defined(__x86_64__) && defined(__GNUC__)
bool HaveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// ArcPoints four points at a time: the lanes of a block start from its exact first point
// turned by 0 … 3 delta and go on by 4 delta.
// With `mp` the points go on to pixels through it, and `inside` tells whether every one lies
// a pixel inside the image (as InsideImage).
__attribute__((target("avx2"))) void ArcPointsAvx2(XYf centre, double r, double t0, double delta, int n, XYf* pts,
                                                   const TPlainMap* mp, int rows, int cols, bool& inside) {
  const double* m = mp ? mp->m : nullptr;
  const __m256d m0 = _mm256_set1_pd(m ? m[0] : 0), m1 = _mm256_set1_pd(m ? m[1] : 0), m2 = _mm256_set1_pd(m ? m[2] : 0);
  const __m256d m3 = _mm256_set1_pd(m ? m[3] : 0), m4 = _mm256_set1_pd(m ? m[4] : 0), m5 = _mm256_set1_pd(m ? m[5] : 0);
  const __m256d m6 = _mm256_set1_pd(m ? m[6] : 0), m7 = _mm256_set1_pd(m ? m[7] : 0), m8 = _mm256_set1_pd(m ? m[8] : 0);
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
  const float xEnd = static_cast<float>(rows - 1), yEnd = static_cast<float>(cols - 1);
  const __m128 fOne = _mm_set1_ps(1), fxEnd = _mm_set1_ps(xEnd), fyEnd = _mm_set1_ps(yEnd);
  __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  bool rest = true;  // the points mapped one by one
  auto one1 = [&](XYf p) {
    if (!mp) return p;
    p = mp->Map(p);
    rest &= (p.x >= 1) & (p.x < xEnd) & (p.y >= 1) & (p.y < yEnd);
    return p;
  };
  // the turns by 0 … 4 delta (0 exact; the others carried from delta, within a few ulps)
  double ck[5] = {1, std::cos(delta)}, sk[5] = {0, std::sin(delta)};
  for (int k = 2; k < 5; ++k)
    ck[k] = ck[k - 1] * ck[1] - sk[k - 1] * sk[1], sk[k] = sk[k - 1] * ck[1] + ck[k - 1] * sk[1];
  const __m256d vc = _mm256_setr_pd(ck[0], ck[1], ck[2], ck[3]), vs = _mm256_setr_pd(sk[0], sk[1], sk[2], sk[3]);
  const __m256d c4 = _mm256_set1_pd(ck[4]), s4 = _mm256_set1_pd(sk[4]);
  const __m256d cx = _mm256_set1_pd(centre.x), cy = _mm256_set1_pd(centre.y), vr = _mm256_set1_pd(r);
  // carried cosines and sines stay within 1 + 1e-12, so with these bounds every coordinate that
  // passes the rounding check (no NaN) rounds to a finite float
  const bool sureFinite = std::fabs(centre.x) + 1.01 * std::fabs(r) < 1e38 && std::fabs(centre.y) + 1.01 * std::fabs(r) < 1e38;
  const bool identity = mp && mp->identity;
  for (int j0 = 0; j0 < n; j0 += kRestart) {
    const double phi0 = t0 + j0 * delta;
    const double c0 = std::cos(phi0), s0 = std::sin(phi0);
    const int j1 = std::min(n, j0 + kRestart);
    // the block's largest carried error (|phi| is largest at an end of the block, the lanes' own
    // rounding of phi far inside the slack of four steps), so no point's check is looser than
    // its own ArcPoint's
    const double phiMax = std::max(std::fabs(phi0), std::fabs(t0 + j1 * delta)) + 4 * std::fabs(delta);
    const double e = CarriedError(r, t0, phiMax);
    const __m256d wx = _mm256_set1_pd(e + 1e-12 * std::fabs(centre.x)), wy = _mm256_set1_pd(e + 1e-12 * std::fabs(centre.y));
    __m256d c = _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(c0), vc), _mm256_mul_pd(_mm256_set1_pd(s0), vs));
    __m256d s = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(s0), vc), _mm256_mul_pd(_mm256_set1_pd(c0), vs));
    int j = j0;
    for (; j + 4 <= j1; j += 4) {
      const __m256d x = _mm256_add_pd(cx, _mm256_mul_pd(vr, c)), y = _mm256_add_pd(cy, _mm256_mul_pd(vr, s));
      __m128 fx = _mm256_cvtpd_ps(x), fy = _mm256_cvtpd_ps(y);
      const __m128 okx = _mm_cmpeq_ps(_mm256_cvtpd_ps(_mm256_sub_pd(x, wx)), _mm256_cvtpd_ps(_mm256_add_pd(x, wx)));
      const __m128 oky = _mm_cmpeq_ps(_mm256_cvtpd_ps(_mm256_sub_pd(y, wy)), _mm256_cvtpd_ps(_mm256_add_pd(y, wy)));
      if (_mm_movemask_ps(_mm_and_ps(okx, oky)) != 0xF) {
        // a coordinate near a float boundary: the lanes again, one by one
        double cl[4], sl[4];
        _mm256_storeu_pd(cl, c), _mm256_storeu_pd(sl, s);
        for (int k = 0; k < 4; ++k) pts[j + k] = one1(ArcPoint(centre, r, t0, delta, j + k, cl[k], sl[k]));
      } else {
        const bool finite = sureFinite || _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(fx, fx), _mm_setzero_ps()),
                                                                     _mm_cmpeq_ps(_mm_sub_ps(fy, fy), _mm_setzero_ps()))) == 0xF;
        if (identity && finite) {
          fx = _mm_add_ps(fx, _mm_setzero_ps()), fy = _mm_add_ps(fy, _mm_setzero_ps());
          all = _mm_and_ps(all, _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(fx, fOne), _mm_cmplt_ps(fx, fxEnd)),
                                           _mm_and_ps(_mm_cmpge_ps(fy, fOne), _mm_cmplt_ps(fy, fyEnd))));
        } else if (mp) {
          // TPlainMap::Map of the four (the same operations per point)
          const __m256d px = _mm256_cvtps_pd(fx), py = _mm256_cvtps_pd(fy);
          __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(px, m0), _mm256_mul_pd(py, m3)), m6);
          __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(px, m1), _mm256_mul_pd(py, m4)), m7);
          const __m256d w = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(px, m2), _mm256_mul_pd(py, m5)), m8);
          const __m256d divide = _mm256_and_pd(_mm256_cmp_pd(w, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(w, one, _CMP_NEQ_UQ));
          if (_mm256_movemask_pd(divide)) {
            u = _mm256_blendv_pd(u, _mm256_div_pd(u, w), divide);
            v = _mm256_blendv_pd(v, _mm256_div_pd(v, w), divide);
          }
          fx = _mm256_cvtpd_ps(u), fy = _mm256_cvtpd_ps(v);
          all = _mm_and_ps(all, _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(fx, fOne), _mm_cmplt_ps(fx, fxEnd)),
                                           _mm_and_ps(_mm_cmpge_ps(fy, fOne), _mm_cmplt_ps(fy, fyEnd))));
        }
        _mm_storeu_ps(reinterpret_cast<float*>(pts + j), _mm_unpacklo_ps(fx, fy));
        _mm_storeu_ps(reinterpret_cast<float*>(pts + j + 2), _mm_unpackhi_ps(fx, fy));
      }
      const __m256d cn = _mm256_sub_pd(_mm256_mul_pd(c, c4), _mm256_mul_pd(s, s4));
      s = _mm256_add_pd(_mm256_mul_pd(s, c4), _mm256_mul_pd(c, s4)), c = cn;
    }
    double cl[4], sl[4];
    _mm256_storeu_pd(cl, c), _mm256_storeu_pd(sl, s);
    for (int k = 0; j < j1; ++j, ++k) pts[j] = one1(ArcPoint(centre, r, t0, delta, j, cl[k], sl[k]));
  }
  inside = rest && _mm_movemask_ps(all) == 0xF;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Whether every row of a "uint8" matrix starts `stride` bytes after the one before, with
// offsets inside int: the rows then gather from one base.
__attribute__((target("avx2"))) bool RowsAtStride(const void* image, int rows, size_t stride) {
  if (rows < 1 || stride > static_cast<size_t>(INT32_MAX / 2) / static_cast<size_t>(rows)) return false;
  const uint8_t* const* table = static_cast<const uint8_t* const*>(image);
  const long long first = static_cast<long long>(reinterpret_cast<uintptr_t>(table[0]));
  const long long s = static_cast<long long>(stride);
  // four row pointers a compare
  __m256i want = _mm256_setr_epi64x(first, first + s, first + 2 * s, first + 3 * s);
  const __m256i four = _mm256_set1_epi64x(4 * s);
  __m256i same = _mm256_set1_epi64x(-1);
  int r = 0;
  for (; r + 4 <= rows; r += 4) {
    same = _mm256_and_si256(same, _mm256_cmpeq_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + r)), want));
    want = _mm256_add_epi64(want, four);
  }
  bool at = _mm256_movemask_epi8(same) == -1;
  for (; r < rows; ++r) at &= reinterpret_cast<uintptr_t>(table[r]) == static_cast<uintptr_t>(first + r * s);
  return at;
}

// The array library's bilinear samples of n >= 8 points inside [0, rows − 1) × [0, cols − 1)
// of a "uint8" image whose rows lie `stride` apart from `base` (its operations per point),
// eight at a time (see kravik::avx2::BlockSamples).
__attribute__((target("avx2"))) void ArcSamplesAvx2(const uint8_t* base, int stride, const XYf* pts, int n, float* out) {
  const size_t step = static_cast<size_t>(stride);
  kravik::avx2::BlockSamples(
      n, out,
      [&](int i, __m256& x, __m256& y) __attribute__((target("avx2"), always_inline)) {
        kravik::avx2::SplitXY(reinterpret_cast<const float*>(pts + i), x, y);
      },
      [&](int r, int c) {
        const uint8_t* top = base + static_cast<size_t>(r) * step + static_cast<size_t>(c);
        return kravik::avx2::PairWord(top, top + step);
      });
}
#endif

// The arc's points centre + r (cos, sin)(t0 + j delta), j < n, as floats.  Cosine and sine
// are carried by rotation from an exact start every kRestart points; a coordinate whose
// rounding to float the carried error could change is computed exactly, so every point is
// the one of std::cos and std::sin.
void ArcPoints(XYf centre, double r, double t0, double delta, int n, XYf* pts) {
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
      pts[j] = ArcPoint(centre, r, t0, delta, j, c, s);
    }
  }
}

// Whether every point lies at least a pixel inside the image: 1 <= x < rows − 1 and
// 1 <= y < cols − 1 (false for a NaN), without a branch per point.
bool InsideImage(const XYf* pts, int n, int rows, int cols) {
  const float xEnd = static_cast<float>(rows - 1), yEnd = static_cast<float>(cols - 1);
  bool inside = true;
  int j = 0;
#if defined(__SSE2__)
  // two points a register, the four comparisons of each lane and-ed over the whole run
  const __m128 one = _mm_set1_ps(1), end = _mm_setr_ps(xEnd, yEnd, xEnd, yEnd);
  __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  for (; j + 4 <= n; j += 4) {
    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(pts + j));
    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(pts + j + 2));
    all = _mm_and_ps(all, _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(a, one), _mm_cmplt_ps(a, end)),
                                     _mm_and_ps(_mm_cmpge_ps(b, one), _mm_cmplt_ps(b, end))));
  }
  inside = _mm_movemask_ps(all) == 0xF;
#endif
  for (; j < n; ++j) {
    const XYf p = pts[j];
    inside &= (p.x >= 1) & (p.x < xEnd) & (p.y >= 1) & (p.y < yEnd);
  }
  return inside;
}

void MapInPlace(const TPlainMap& mp, XYf* pts, int n) {
  for (int j = 0; j < n; ++j) pts[j] = mp.Map(pts[j]);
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
  // Without calibration (and with no error pending) points map through the system alone,
  // here as the library maps them; otherwise through the library.
  TPlainMap plain;
  M33f system = IdentityM33f;
  bool plainMap = !kravik::_errStr(state) && !GetCalibration(*this);
  if (plainMap) {
    system = GetReferenceSystem();
    plainMap = plain.Prepare(system);
  }
  auto toPix = [&](XYf p) { return plainMap ? plain.Map(p) : LocalToPixPoint(*this, state, p); };
  const XYf cpix = toPix(Center);
  // the trace lines' item style, set at the first arc drawn and kept for the others
  TOverlay* overlay = Overlay();
  const std::string traceItem = "TraceLines";
  bool styled = false, traceShown = false;
  // the arcs' samples gathered from one base (a "uint8" image of evenly spaced rows)
  bool gather = false;
#if defined(__x86_64__) && defined(__GNUC__)
  gather = plainMap && HaveAvx2() && kravik::isMatr(image) && kravik::arrType(image) == kravik::t::uint8 && rows >= 2 &&
           cols >= 2 && RowsAtStride(image, rows, kravik::matrStep(image));
#endif
  // arcs mapped through the system alone are kept for the next runs while their inputs keep
  // their bits
  const bool keepArcs = plainMap;
  if (keepArcs) {
    TArcKey key;
    const float settings[8] = {Center.x, Center.y, Sector, SectorWid, Range, RangeWid, CombStep, SampleStep};
    std::memcpy(key.Settings, settings, sizeof settings);
    std::memcpy(key.System, system.m, sizeof key.System);
    key.Rows = rows, key.Cols = cols;
    if (std::memcmp(&key, &arcKey_, sizeof key) != 0) {
      arcKey_ = key;
      keptArcs_.clear();
      keptPoints_.clear();
    }
  }
  TFanScratch& sc = Scratch();
  std::vector<XYf>& local = sc.Local;
  std::vector<XYf>& pixels = sc.Pixels;
  std::vector<float>& gradients = sc.Gradients;
  local.clear(), pixels.clear(), gradients.clear();
  for (int a = 0; a < arcs; ++a) {
    const double r = r0 + a * CombStep;
    const double H = DistXYf(cpix, toPix(XYf{static_cast<float>(Center.x + r), Center.y}));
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
    const bool keepNext = keepArcs && static_cast<size_t>(a) == keptArcs_.size() && keptArcs_.size() < kKeptArcs;
    if (n < 1) {
      if (keepNext) keptArcs_.push_back(TKeptArc{keptPoints_.size(), 0, true});
      continue;
    }
    // the arc in pixels and whether it lies inside: kept, or formed here (mapped in one pass;
    // where that fails, point after point)
    const XYf* pts = nullptr;
    bool inside = false;
    if (keepArcs && static_cast<size_t>(a) < keptArcs_.size()) {
      const TKeptArc& kept = keptArcs_[static_cast<size_t>(a)];
      pts = keptPoints_.data() + kept.At;
      inside = kept.Inside;
    } else {
      SetVecLength(points, n);
      XYf* out = kravik::vecData<XYf>(points);
      bool mapped = plainMap, checked = false;
#if defined(__x86_64__) && defined(__GNUC__)
      if (HaveAvx2()) {
        ArcPointsAvx2(Center, r, t0, delta, n, out, plainMap ? &plain : nullptr, rows, cols, inside);
        checked = plainMap;
      } else
#endif
      {
        ArcPoints(Center, r, t0, delta, n, out);
        if (plainMap) MapInPlace(plain, out, n);
      }
      if (!plainMap) mapped = LocalToPixInPlace(state, points);
      if (!mapped) {
        inside = true;
        for (int j = 0; inside && j < n; ++j) {
          const XYf p = LocalToPixPoint(*this, state, out[j]);
          inside = InsideImage(&p, 1, rows, cols);
          out[j] = p;
        }
      } else if (!checked) {
        inside = InsideImage(out, n, rows, cols);
      }
      if (keepNext && keptPoints_.size() + static_cast<size_t>(n) <= kKeptPoints) {
        keptArcs_.push_back(TKeptArc{keptPoints_.size(), n, inside});
        keptPoints_.insert(keptPoints_.end(), out, out + n);
      }
      pts = out;
    }
    if (!inside) {
      SetStatusText("Comb outside image");
      return false;
    }
    // the points as an array of the library (a kept arc copied into it)
    auto arcVec = [&] {
      if (pts != kravik::vecData<XYf>(points)) {
        SetVecLength(points, n);
        std::memcpy(kravik::vecData<XYf>(points), pts, static_cast<size_t>(n) * sizeof(XYf));
        pts = kravik::vecData<XYf>(points);
      }
      return points;
    };
    if (overlay && !styled) {
      SetItemStyle(traceItem, 0, 1, 0, 0);
      traceShown = OverlayItemVisible(traceItem);
      styled = true;
    }
    if (overlay)
      if (TOverlayPolygon* poly = overlay->AddPolygon(pts, n)) {
        poly->closed = full;
        poly->name = traceItem;
        poly->SetVisible(traceShown);
      }
    if (n < kravik::minTraceLength(SmoothBase, SmoothCount, Differentiation)) continue;
    // an open arc with no normalisation: the profile and its edges in the scratch lists, as
    // the array routines would give them; its samples gathered here where the arc is known
    // inside an image of evenly spaced rows, else by the array library
    void* samples = nullptr;
    const float* sampled = nullptr;
#if defined(__x86_64__) && defined(__GNUC__)
    if (gather && n >= 8 && !full && NormalizeWidth <= 0 && !kravik::_errStr(state)) {
      sc.Samples.resize(static_cast<size_t>(n));
      ArcSamplesAvx2(kravik::matrRow<uint8_t>(image, 0), static_cast<int>(kravik::matrStep(image)), pts, n,
                     sc.Samples.data());
      sampled = sc.Samples.data();
    }
#endif
    if (!sampled) {
      samples = kravik::_bilInterpolate(state, image, arcVec());
      if (samples) sampled = kravik::vecData<float>(samples);
    }
    float o = 0, q = 1;
    const bool open = !full && NormalizeWidth <= 0 && sampled;
    const XYf* edges = nullptr;
    int edgeCount = 0;
    if (open) {
      if (!kravik::smoothDiffInto(sampled, n, SmoothBase, SmoothCount, Differentiation, sc.Profile)) {
        if (!samples) samples = kravik::_bilInterpolate(state, image, arcVec());
        kravik::_smooDiff(state, samples, SmoothBase, SmoothCount, Differentiation, &o, &q);  // records the error
        return false;
      }
      o = 0.5f * static_cast<float>(SmoothCount * (SmoothBase - 1) + Differentiation);
      q = Differentiation > 0 ? static_cast<float>(Differentiation) : 1.0f;
      const float th = Threshold * q;
      const int m = static_cast<int>(sc.Profile.size());
      sc.Found.clear();
      if (EdgeMode == 0) kravik::findPeaksInto(sc.Profile.data(), m, th, HUGE_VALF, sc.Found);
      else if (EdgeMode == 1) kravik::findThresholdsInto(sc.Profile.data(), m, th, sc.Found);
      edges = sc.Found.data(), edgeCount = static_cast<int>(sc.Found.size());
    } else {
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
      if (found) edges = kravik::vecData<XYf>(found), edgeCount = VecLength(found);
    }
    if (kravik::_errStr(state)) return false;
    for (int j = 0; j < edgeCount; ++j) {
      const XYf e = edges[j];
      if (!(Polarity == 2 || (e.y < 0 && Polarity == 1) || (e.y >= 0 && Polarity == 0))) continue;
      const double phi = t0 + (o + e.x) * delta;
      const XYf p{static_cast<float>(Center.x + r * std::cos(phi)), static_cast<float>(Center.y + r * std::sin(phi))};
      local.push_back(p);
      pixels.push_back(toPix(p));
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
