/*
 * Implements geometry on 3D points, gathering of vector elements by index, and a pseudo-random
 * sequence. The geometry widens its 32-bit input to double and narrows only the results. The
 * routines that take arrays check them first and report through detail::fail, while the line
 * routine signals failure by answering 0 alone. _randomu and _randomd advance one 64-bit word of
 * the state, which _setRandSeed overwrites, so the order of calls decides the numbers drawn.
 */
#include "platform/kravik/KravikSpace.h"

#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

namespace {

using V3 = cv::Vec3d;
V3 V(const XYZf& p) { return {p.x, p.y, p.z}; }
XYZf F(const V3& v) { return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}; }

uint64_t nextRandom(uint64_t& s) {
  // splitmix64: a full-period generator with well mixed output.
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

float _linIntersectLin3f(ArrState, const Lin3f& a, const Lin3f& b, XYf& params, Lin3f& segment) {
  const V3 pa = V(a.p), va = V(a.d), pb = V(b.p), vb = V(b.d);
  const double la = cv::norm(va), lb = cv::norm(vb);
  // Written as !(x > 0) so that a NaN length is turned away along with a zero one.
  if (!(la > 0) || !(lb > 0) || !std::isfinite(la) || !std::isfinite(lb)) return 0;
  const double sine = cv::norm(va.cross(vb)) / (la * lb);
  if (!(sine > 0)) return 0;
  // Normal equations of |pa + s·va − pb − t·vb|² in s and t.
  const V3 w = pa - pb;
  const double A = va.dot(va), B = va.dot(vb), C = vb.dot(vb), D = va.dot(w), E = vb.dot(w);
  const double den = A * C - B * B;
  if (!(std::fabs(den) > 0)) return 0;
  // Example: the x axis with direction (1, 0, 0) and a line through (2, 0, 3) with direction (0,
  // 1, 0) give A = C = 1, B = E = 0, D = −2, hence s = 2 and t = 0.
  const double s = (B * E - C * D) / den, t = (A * E - B * D) / den;
  const V3 qa = pa + s * va, qb = pb + t * vb;
  params = {static_cast<float>(s), static_cast<float>(t)};
  // The second member is the difference qb − qa, not the end point; in the example above it is (0,
  // 0, 3).
  segment = {F(qa), F(qb - qa)};
  return static_cast<float>(sine);
}

XYZWf pascal__fitPlane(ArrState state, const void* points, float& rms) {
  detail::Trace trace(state, "pascal__fitPlane");
  rms = 0;
  if (!detail::checkVec(state, points, t::XYZf, "pascal__fitPlane")) return {0, 0, 0, 0};
  const int n = vecLen(points);
  if (n < 3) return detail::fail(state, "pascal__fitPlane: at least 3 points needed, got %d", n), XYZWf{0, 0, 0, 0};
  const XYZf* p = vecData<XYZf>(points);
  V3 c(0, 0, 0);
  for (int i = 0; i < n; ++i) c += V(p[i]);
  c *= 1.0 / n;
  cv::Matx33d cov = cv::Matx33d::zeros();
  for (int i = 0; i < n; ++i) {
    // Centring first keeps large coordinates from swamping the spread. The sum is not divided by
    // n, as scaling does not change eigenvectors.
    const V3 q = V(p[i]) - c;
    cov += q * q.t();
  }
  for (int i = 0; i < 9; ++i)
    if (!std::isfinite(cov.val[i])) return detail::fail(state, "pascal__fitPlane: points are not finite"), XYZWf{0, 0, 0, 0};
  // The eigenvector of the smallest eigenvalue (cv::eigen sorts them descending).
  cv::Matx31d values;
  cv::Matx33d vectors;
  cv::eigen(cov, values, vectors);
  V3 nrm(vectors(2, 0), vectors(2, 1), vectors(2, 2));
  nrm *= 1.0 / cv::norm(nrm);
  double d = -nrm.dot(c);
  // An eigenvector's sign is arbitrary, so it is fixed here; the components decide only when the
  // plane passes through the origin.
  const bool flip = d > 0 || (d == 0 && (nrm[2] != 0 ? nrm[2] < 0 : nrm[1] != 0 ? nrm[1] < 0 : nrm[0] < 0));
  if (flip) {
    nrm = -nrm;
    d = -d;
  }
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double e = nrm.dot(V(p[i])) + d;
    sum += e * e;
  }
  rms = static_cast<float>(std::sqrt(sum / n));
  return {static_cast<float>(nrm[0]), static_cast<float>(nrm[1]), static_cast<float>(nrm[2]), static_cast<float>(d)};
}

void* _indexedSubVec(ArrState state, const void* vec, const void* indices) {
  detail::Trace trace(state, "_indexedSubVec");
  if (!detail::checkArr(state, vec, "_indexedSubVec") || !detail::checkArr(state, indices, "_indexedSubVec")) return nullptr;
  const TypeDesc it = isVec(indices) ? arrType(indices) : nullptr;
  if (!isVec(vec) || (it != t::Int && it != t::UInt && it != t::int32 && it != t::uint32))
    return detail::fail(state, "_indexedSubVec: a vector and an int or uint index vector are needed");
  const int n = vecLen(vec), m = vecLen(indices);
  const bool isSigned = it == t::Int || it == t::int32;
  const size_t es = elemSize(vec);
  // Every index is checked before anything is allocated, so a bad one leaves no half-filled vector
  // behind.
  for (int i = 0; i < m; ++i) {
    const int64_t k = isSigned ? vecData<int32_t>(indices)[i] : static_cast<int64_t>(vecData<uint32_t>(indices)[i]);
    if (k < 0 || k >= n) return detail::fail(state, "_indexedSubVec: index %lld outside 0..%d", static_cast<long long>(k), n - 1);
  }
  void* out = _newVecAlign(state, arrType(vec), m, m, 0);
  if (!out) return nullptr;
  const char* src = static_cast<const char*>(vec);
  char* dst = static_cast<char*>(out);
  for (int i = 0; i < m; ++i) {
    const int64_t k = isSigned ? vecData<int32_t>(indices)[i] : static_cast<int64_t>(vecData<uint32_t>(indices)[i]);
    std::memcpy(dst + i * es, src + k * es, es);
  }
  return out;
}

void _setRandSeed(ArrState state, int32_t seed) {
  // Going through uint32_t stops a negative seed from spreading its sign into the upper half. Seed
  // 0 gives the word a new state starts with.
  detail::randomState(state) = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(static_cast<uint32_t>(seed));
}

int32_t _randomu(ArrState state, int32_t n) {
  // This path draws nothing, so the sequence does not advance.
  if (n <= 1) return 0;
  const uint64_t r = nextRandom(detail::randomState(state));
  // The high 32 bits scaled to n: unbiased enough for sampling, and free of a division.
  return static_cast<int32_t>(((r >> 32) * static_cast<uint64_t>(n)) >> 32);
}

double _randomd(ArrState state) {
  // The top 53 bits: every double of the form k / 2^53.
  return static_cast<double>(nextRandom(detail::randomState(state)) >> 11) * 0x1.0p-53;
}

}  // namespace kravik
