/*
 * Vector, box and matrix arithmetic, mostly on single precision data that is widened to double,
 * computed and rounded back through F. Matrices are stored row by row and points are row vectors
 * on the left, so in a product the left factor acts first and a translation sits in the last row.
 * The point transforms append a 1 and multiply; those that project then divide by the last
 * component through HomToXYf or HomToXYZf. Several paths reproduce exact bits, down to signed
 * zeros and NaNs, so regrouping a sum or dropping a rounding step can change results.
 */
#include "foundation/VectorAlgebra.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "platform/kravik/KravikGeometry.h"

namespace zyl {

namespace {

inline float F(double v) { return static_cast<float>(v); }
// Widening is exact, and so is the double product of two widened floats (24 + 24 significant bits
// fit in 53), so in sums of products only the additions and the final F round.
inline double D(float v) { return v; }

constexpr double kDegToRad = 0.017453292519943295769;
constexpr double kRadToDeg = 57.295779513082320877;
constexpr float kHalfPi = 1.5707964f;

// Row-major n × n product in double, rounded once per entry.
template <int N>
void mulSquare(const float* a, const float* b, float* out) {
  // out must not overlap a or b, because entries are written while the inputs are still being
  // read.
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      double s = 0;
      for (int k = 0; k < N; ++k) s += D(a[N * i + k]) * b[N * k + j];
      out[N * i + j] = F(s);
    }
}

// The loops above and below kept apart, so the NaN bits they give are the loops' own.
__attribute__((noinline)) void mulSquare3Loop(const float* a, const float* b, float* out) { mulSquare<3>(a, b, out); }
// Multiplies the row vector by a 4 × 3 matrix, with m[9] to m[11] as the translation row weighted
// by p.w.
__attribute__((noinline)) XYZf mulM43fRowsLoop(XYZWf p, const float* m) {
  float r[3];
  for (int j = 0; j < 3; ++j) r[j] = F(D(p.x) * m[j] + D(p.y) * m[3 + j] + D(p.z) * m[6 + j] + D(p.w) * m[9 + j]);
  return {r[0], r[1], r[2]};
}

// Reciprocal rounded to 32 bits, 0 for 0.  The pose tools' report of collinear points
// depends on the inverses' bits this gives.
inline double recip32(double d) { return d == 0 ? 0.0 : D(F(1.0 / d)); }

// Cofactor inverse of a 3 × 3 block given as doubles; `r` the reciprocal of its determinant.
void adjugate33(const double* m, double* adj) {
  // The cofactors are stored already transposed, so m times adj is the determinant times the
  // identity. Nothing is divided here; callers scale by the reciprocal. adj must not overlap m.
  adj[0] = m[4] * m[8] - m[5] * m[7];
  adj[1] = m[2] * m[7] - m[1] * m[8];
  adj[2] = m[1] * m[5] - m[2] * m[4];
  adj[3] = m[5] * m[6] - m[3] * m[8];
  adj[4] = m[0] * m[8] - m[2] * m[6];
  adj[5] = m[2] * m[3] - m[0] * m[5];
  adj[6] = m[3] * m[7] - m[4] * m[6];
  adj[7] = m[1] * m[6] - m[0] * m[7];
  adj[8] = m[0] * m[4] - m[1] * m[3];
}

inline double det33(const double* m) {
  // Expands along the first column; the three brackets are adj[0], adj[1] and adj[2] of
  // adjugate33.
  return m[0] * (m[4] * m[8] - m[5] * m[7]) + m[3] * (m[2] * m[7] - m[1] * m[8]) +
         m[6] * (m[1] * m[5] - m[2] * m[4]);
}

// The 32-bit cofactor inverse of a 3 × 3 block (all zeros when singular).
void invert33f(const double* m, float* out) {
  double adj[9];
  adjugate33(m, adj);
  // The determinant is rounded to 32 bits before the test for 0, so one of 1e-50 counts as
  // singular and the result is all zeros.
  double r = recip32(F(det33(m)));
  for (int i = 0; i < 9; ++i) out[i] = F(adj[i] * r);
}

}  // namespace

int32_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  // In the default rounding mode nearbyint sends ties to the even neighbour: 2.5 gives 2 and 3.5
  // gives 4. The limits are tested before the cast, since converting an out-of-range double to an
  // integer is undefined.
  double r = std::nearbyint(v);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// ---- constructors and conversions ----------------------------------------------------------

M33f M33fFromColumns(XYZf a, XYZf b, XYZf c) { return {{a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z}}; }

M43f MakeM43f(const M33f& R, XYZf t) {
  M43f P;
  for (int i = 0; i < 9; ++i) P.m[i] = R.m[i];
  P.m[9] = t.x;
  P.m[10] = t.y;
  P.m[11] = t.z;
  return P;
}

// The offset is turned by R before it is stored, so a point q maps to (q + p) · R, not to q · R +
// p.
M43f MakeM43fRotatedOffset(const M33f& R, XYZf p) { return MakeM43f(R, XYZfMulM33f(p, R)); }

// Drops the fourth column, which loses nothing only when that column is 0, 0, 0, 1.
M43f M44fToM43f(const M44f& M) {
  M43f P;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) P.m[3 * i + j] = M.m[4 * i + j];
  return P;
}

M44f M33fToM44f(const M33f& M) {
  M44f R{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R.m[4 * i + j] = M.m[3 * i + j];
  R.m[15] = 1;
  return R;
}

XYi RoundToXYi(double x, double y) { return {RoundHalfEven(x), RoundHalfEven(y)}; }
XYi RoundXYf(XYf p) { return RoundToXYi(p.x, p.y); }
Box2i RoundBox2f(const Box2f& b) { return {RoundXYf(b.min), RoundXYf(b.max)}; }

M33f M33dToM33f(const M33d& M) {
  M33f R;
  for (int i = 0; i < 9; ++i) R.m[i] = F(M.m[i]);
  return R;
}
M43f M43dToM43f(const M43d& M) {
  M43f R;
  for (int i = 0; i < 12; ++i) R.m[i] = F(M.m[i]);
  return R;
}
XYZf XYZdToXYZf(const XYZd& p) { return {F(p.x), F(p.y), F(p.z)}; }
M33d M33fToM33d(const M33f& M) {
  M33d R;
  for (int i = 0; i < 9; ++i) R.m[i] = M.m[i];
  return R;
}

XYf HomToXYf(XYZf h) {
  // With a last component of 0 there is nothing to divide by, and the other components come back
  // unchanged. Otherwise the reciprocal is rounded to 32 bits first, so the last bit can differ
  // from a direct division.
  if (h.z == 0) return {h.x, h.y};
  double r = F(1.0 / h.z);
  return {F(r * h.x), F(r * h.y)};
}

XYZf HomToXYZf(XYZWf h) {
  if (h.w == 0) return {h.x, h.y, h.z};
  double r = F(1.0 / h.w);
  return {F(r * h.x), F(r * h.y), F(r * h.z)};
}

XYZf DegToRadXYZf(XYZf a) { return {F(a.x * kDegToRad), F(a.y * kDegToRad), F(a.z * kDegToRad)}; }
XYZf RadToDegXYZf(XYZf a) { return {F(a.x * kRadToDeg), F(a.y * kRadToDeg), F(a.z * kRadToDeg)}; }

// ---- comparisons and exchanges ---------------------------------------------------------------

bool SameXYf(XYf a, XYf b, double tol) {
  // The tolerance is inclusive, so a tol of 0 accepts equal values. A NaN makes the comparison
  // false.
  return std::fabs(D(a.x) - b.x) <= tol && std::fabs(D(a.y) - b.y) <= tol;
}
bool SameXYZf(XYZf a, XYZf b, double tol) {
  return std::fabs(D(a.x) - b.x) <= tol && std::fabs(D(a.y) - b.y) <= tol && std::fabs(D(a.z) - b.z) <= tol;
}
bool SameM33f(const M33f& a, const M33f& b, double tol) {
  for (int i = 0; i < 9; ++i)
    if (!(std::fabs(D(a.m[i]) - b.m[i]) <= tol)) return false;
  return true;
}

void SwapSingle(float& a, float& b) { std::swap(a, b); }
void SwapFloat64(double& a, double& b) { std::swap(a, b); }
void SwapInt(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapXYZf(XYZf& a, XYZf& b) { std::swap(a, b); }
void SwapPointer(void*& a, void*& b) { std::swap(a, b); }

// When lo is greater than hi the result is hi, because the upper limit is applied last.
int32_t ClampInt(int32_t v, int32_t lo, int32_t hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}
// A NaN fails both comparisons and comes back unchanged.
float ClampSingle(float v, float lo, float hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}
XYf ClampXYf(XYf v, XYf lo, XYf hi) { return {ClampSingle(v.x, lo.x, hi.x), ClampSingle(v.y, lo.y, hi.y)}; }

// ---- vector arithmetic ------------------------------------------------------------------------

XYi AddXYi(XYi a, XYi b) {
  // Added as unsigned so that overflow wraps around (INT32_MAX + 1 gives INT32_MIN) rather than
  // being undefined signed overflow.
  return {static_cast<int32_t>(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(b.x)),
          static_cast<int32_t>(static_cast<uint32_t>(a.y) + static_cast<uint32_t>(b.y))};
}
XYf AddXYf(XYf a, XYf b) { return {F(D(a.x) + b.x), F(D(a.y) + b.y)}; }
XYf OffsetXYf(XYf p, double s) { return {F(p.x + s), F(p.y + s)}; }
XYf ScaleXYf(XYf p, double s) { return {F(s * p.x), F(s * p.y)}; }
XYZf ScaleXYZf(XYZf p, double s) { return {F(s * p.x), F(s * p.y), F(s * p.z)}; }
XYf AbsXYf(XYf p) { return {std::fabs(p.x), std::fabs(p.y)}; }
float DotXYf(XYf a, XYf b) { return F(D(a.x) * b.x + D(a.y) * b.y); }
float DotXYZWf(XYZWf a, XYZWf b) { return F(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z + D(a.w) * b.w); }
float CrossXYf(XYf a, XYf b) { return F(D(a.x) * b.y - D(a.y) * b.x); }
float LengthXYf(XYf p) { return F(std::sqrt(D(p.x) * p.x + D(p.y) * p.y)); }
float LengthXYZf(XYZf p) { return F(std::sqrt(D(p.x) * p.x + D(p.y) * p.y + D(p.z) * p.z)); }
float SqrDistXYf(XYf a, XYf b) {
  // The differences are rounded to 32 bits before squaring, here and in the three distance
  // functions that follow; only then does the sum continue in double.
  double dx = F(D(b.x) - a.x), dy = F(D(b.y) - a.y);
  return F(dx * dx + dy * dy);
}
float SqrDistXYZf(XYZf a, XYZf b) {
  double dx = F(D(b.x) - a.x), dy = F(D(b.y) - a.y), dz = F(D(b.z) - a.z);
  return F(dx * dx + dy * dy + dz * dz);
}
// Takes the root of the double sum, not of SqrDistXYf. Points 1e20 apart have a squared distance
// of 1e40, which is beyond a float, while the distance itself still fits.
float DistXYf(XYf a, XYf b) {
  double dx = F(D(b.x) - a.x), dy = F(D(b.y) - a.y);
  return F(std::sqrt(dx * dx + dy * dy));
}
float DistXYZf(XYZf a, XYZf b) {
  double dx = F(D(b.x) - a.x), dy = F(D(b.y) - a.y), dz = F(D(b.z) - a.z);
  return F(std::sqrt(dx * dx + dy * dy + dz * dz));
}
XYf UnitXYf(XYf p) {
  float len = LengthXYf(p);
  // The zero vector has no direction and stays zero. Callers that build matrices from the result
  // must expect this.
  if (len == 0) return {0, 0};
  double r = F(1.0 / len);
  return {F(r * p.x), F(r * p.y)};
}
XYZf UnitXYZf(XYZf p) {
  float len = LengthXYZf(p);
  if (len == 0) return {0, 0, 0};
  double r = F(1.0 / len);
  return {F(r * p.x), F(r * p.y), F(r * p.z)};
}
float AngleXYf(XYf p) { return F(std::atan2(D(p.y), D(p.x))); }
// The signed angle in radians that turns a towards b: (1,0) to (0,1) gives cross 1 and dot 0, so a
// positive quarter turn. Neither vector needs unit length, since both atan2 arguments scale alike.
float AngleBetweenXYf(XYf a, XYf b) { return F(std::atan2(D(CrossXYf(a, b)), D(DotXYf(a, b)))); }
XYf UnitXYfFromAngle(double a) { return {F(std::cos(a)), F(std::sin(a))}; }

// ---- ranges and rectangles ------------------------------------------------------------------------

bool XYfInBox2f(XYf p, const Box2f& b) {
  // The lower edges belong to the box and the upper ones do not, so a point on an edge shared by
  // two adjacent boxes lies in just one of them. The containment tests below include both edges.
  return b.min.x <= p.x && p.x < b.max.x && b.min.y <= p.y && p.y < b.max.y;
}
bool Box2iInBox2i(const Box2i& a, const Box2i& b) {
  return b.min.x <= a.min.x && b.min.y <= a.min.y && a.max.x <= b.max.x && a.max.y <= b.max.y;
}
bool Box2fInBox2f(const Box2f& a, const Box2f& b) {
  return b.min.x <= a.min.x && b.min.y <= a.min.y && a.max.x <= b.max.x && a.max.y <= b.max.y;
}
// The result is not clamped: shrinking a side from 0 to 4 by 3 gives 3 to 1, with min above max.
Box2i ShrinkBox2i(const Box2i& b, int32_t n) { return {{b.min.x + n, b.min.y + n}, {b.max.x - n, b.max.y - n}}; }
Box2i GrowBox2i(const Box2i& b, int32_t n) { return {{b.min.x - n, b.min.y - n}, {b.max.x + n, b.max.y + n}}; }
Box2f GrowBox2f(const Box2f& b, double s) {
  return {{F(b.min.x - s), F(b.min.y - s)}, {F(b.max.x + s), F(b.max.y + s)}};
}

// ---- matrix products and inverses ---------------------------------------------------------------

namespace {
// m + 0 entry by entry when m is finite (the sums of a product with the identity: a negative
// zero becomes +0), in r; false otherwise.
bool PlusZeroIfFinite(const float* m, M33f& r) {
  // 0 when every entry is finite, else NaN; three sums side by side, not one long chain
  float probe[3] = {0, 0, 0};
  for (int k = 0; k < 9; ++k) {
    r.m[k] = m[k] + 0.0f;
    // x - x is 0 for a finite x and NaN for an infinity or NaN. This needs strict floating point;
    // a compiler told to assume finite math may fold the probe to 0. r is written even when the
    // answer is false, so the caller must then overwrite it.
    probe[k % 3] += r.m[k] - r.m[k];
  }
  return probe[0] + probe[1] + probe[2] == 0;
}
}  // namespace

M33f MulM33f(const M33f& A, const M33f& B) {
  const float* a = A.m;
  const float* b = B.m;
  M33f R;
  // a product with the identity, of a finite matrix
  if (std::memcmp(a, IdentityM33f.m, sizeof A.m) == 0 && PlusZeroIfFinite(b, R)) return R;
  // memcmp compares bits, so an identity holding a -0 takes the general path below.
  if (std::memcmp(b, IdentityM33f.m, sizeof B.m) == 0 && PlusZeroIfFinite(a, R)) return R;
  // Unrolled, the sums of mulSquare (its leading 0 included, which makes a zero sum +0).  While
  // every sum is finite so is every entry (each one takes part in a sum), no operand is a NaN
  // and the order of the operands does not matter; otherwise the loop gives the NaN's bits.
  const double b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], b4 = b[4], b5 = b[5], b6 = b[6], b7 = b[7], b8 = b[8];
  const double x0 = a[0], y0 = a[1], z0 = a[2], x1 = a[3], y1 = a[4], z1 = a[5], x2 = a[6], y2 = a[7], z2 = a[8];
  const double s0 = 0.0 + x0 * b0 + y0 * b3 + z0 * b6, s1 = 0.0 + x0 * b1 + y0 * b4 + z0 * b7,
               s2 = 0.0 + x0 * b2 + y0 * b5 + z0 * b8;
  const double s3 = 0.0 + x1 * b0 + y1 * b3 + z1 * b6, s4 = 0.0 + x1 * b1 + y1 * b4 + z1 * b7,
               s5 = 0.0 + x1 * b2 + y1 * b5 + z1 * b8;
  const double s6 = 0.0 + x2 * b0 + y2 * b3 + z2 * b6, s7 = 0.0 + x2 * b1 + y2 * b4 + z2 * b7,
               s8 = 0.0 + x2 * b2 + y2 * b5 + z2 * b8;
  // 0 when every sum is finite, else NaN
  const double probe = ((s0 - s0) + (s1 - s1) + (s2 - s2)) + ((s3 - s3) + (s4 - s4) + (s5 - s5)) +
                       ((s6 - s6) + (s7 - s7) + (s8 - s8));
  // This tests the double sums, not the entries: a finite sum too large for a float still becomes
  // infinite in F, just as it does in the loop.
  if (probe == 0) {
    R = M33f{{F(s0), F(s1), F(s2), F(s3), F(s4), F(s5), F(s6), F(s7), F(s8)}};
  } else {
    mulSquare3Loop(a, b, R.m);
  }
  return R;
}
M44f MulM44f(const M44f& A, const M44f& B) {
  M44f R;
  mulSquare<4>(A.m, B.m, R.m);
  return R;
}
// A acts first on a row vector. The grouping from left to right is part of the result, because
// each partial product is rounded to 32 bits.
M33f MulM33f3(const M33f& A, const M33f& B, const M33f& C) { return MulM33f(MulM33f(A, B), C); }
M33f MulM33f4(const M33f& A, const M33f& B, const M33f& C, const M33f& D) {
  return MulM33f(MulM33f3(A, B, C), D);
}
M33f MulM33f5(const M33f& A, const M33f& B, const M33f& C, const M33f& D, const M33f& E) {
  return MulM33f(MulM33f4(A, B, C, D), E);
}
M44f MulM44f3(const M44f& A, const M44f& B, const M44f& C) { return MulM44f(MulM44f(A, B), C); }
M44f MulM44f5(const M44f& A, const M44f& B, const M44f& C, const M44f& D, const M44f& E) {
  return MulM44f(MulM44f(MulM44f3(A, B, C), D), E);
}

M43d MulM43dM33d(const M43d& M, const M33d& R) {
  M43d out;
  // The fourth row, the translation, is multiplied by R as well, so the result applies M first and
  // then R.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      out.m[3 * i + j] = M.m[3 * i] * R.m[j] + M.m[3 * i + 1] * R.m[3 + j] + M.m[3 * i + 2] * R.m[6 + j];
  return out;
}

XYZf XYZfMulM33f(XYZf p, const M33f& M) {
  const float* m = M.m;
  return {F(D(p.x) * m[0] + D(p.y) * m[3] + D(p.z) * m[6]), F(D(p.x) * m[1] + D(p.y) * m[4] + D(p.z) * m[7]),
          F(D(p.x) * m[2] + D(p.y) * m[5] + D(p.z) * m[8])};
}
XYZd XYZdMulM33d(const XYZd& p, const M33d& M) {
  const double* m = M.m;
  return {p.x * m[0] + p.y * m[3] + p.z * m[6], p.x * m[1] + p.y * m[4] + p.z * m[7],
          p.x * m[2] + p.y * m[5] + p.z * m[8]};
}
XYZWf XYZWfMulM44f(XYZWf p, const M44f& M) {
  const float* m = M.m;
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = F(D(p.x) * m[j] + D(p.y) * m[4 + j] + D(p.z) * m[8 + j] + D(p.w) * m[12 + j]);
  return {r[0], r[1], r[2], r[3]};
}
// A p.w of 1 adds the full translation row, and a p.w of 0 transforms a direction without it.
XYZf XYZWfMulM43f(XYZWf p, const M43f& M) {
  const float* m = M.m;
  const double x = p.x, y = p.y, z = p.z, w = p.w;
  const double s0 = x * m[0] + y * m[3] + z * m[6] + w * m[9];
  const double s1 = x * m[1] + y * m[4] + z * m[7] + w * m[10];
  const double s2 = x * m[2] + y * m[5] + z * m[8] + w * m[11];
  // As for MulM33f: finite sums have finite operands, whose order does not matter; a NaN's
  // bits come from the loop's order.
  if ((s0 - s0) + (s1 - s1) + (s2 - s2) == 0) return {F(s0), F(s1), F(s2)};
  return mulM43fRowsLoop(p, m);
}

M33f TransposeM33f(const M33f& M) {
  M33f R;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R.m[3 * i + j] = M.m[3 * j + i];
  return R;
}
M33d TransposeM33d(const M33d& M) {
  M33d R;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R.m[3 * i + j] = M.m[3 * j + i];
  return R;
}

M33f InvertMatrix33(const M33f& M) {
  const float* m = M.m;
  // what the affine case below gives the identity: r = 1, and -0 · 1 off the diagonal of the
  // rotation
  if (std::memcmp(m, IdentityM33f.m, sizeof M.m) == 0) return M33f{{1, -0.0f, 0, -0.0f, 1, 0, 0, 0, 1}};
  M33f R;
  // A third column of 0, 0, 1 marks an affine matrix, whose inverse keeps that column exactly.
  // Scaling by (2,4) with translation (6,8) has determinant 8, so r is 0.125 and the inverse
  // scales by (0.5,0.25) and translates by (-3,-2). If singular, r is 0 and everything but m[8]
  // becomes zero, unlike the general path, which zeroes all nine entries.
  if (m[2] == 0 && m[5] == 0 && m[8] == 1) {
    double r = recip32(F(D(m[0]) * m[4] - D(m[3]) * m[1]));
    R.m[0] = F(m[4] * r);
    R.m[1] = F(-m[1] * r);
    R.m[2] = 0;
    R.m[3] = F(-m[3] * r);
    R.m[4] = F(m[0] * r);
    R.m[5] = 0;
    R.m[6] = F((D(m[7]) * m[3] - D(m[4]) * m[6]) * r);
    R.m[7] = F((D(m[1]) * m[6] - D(m[0]) * m[7]) * r);
    R.m[8] = 1;
    return R;
  }
  double d[9];
  for (int i = 0; i < 9; ++i) d[i] = m[i];
  invert33f(d, R.m);
  return R;
}

M33d InvertM33d(const M33d& M) {
  const double* m = M.m;
  M33d R;
  if (m[2] == 0 && m[5] == 0 && m[8] == 1) {
    double det = m[0] * m[4] - m[3] * m[1];
    // The determinant is compared with 0 in full double precision, so one of 1e-50 is still
    // inverted here, whereas InvertMatrix33 treats it as singular.
    double r = det == 0 ? 0.0 : 1.0 / det;
    R.m[0] = m[4] * r;
    R.m[1] = -m[1] * r;
    R.m[2] = 0;
    R.m[3] = -m[3] * r;
    R.m[4] = m[0] * r;
    R.m[5] = 0;
    R.m[6] = (m[7] * m[3] - m[4] * m[6]) * r;
    R.m[7] = (m[1] * m[6] - m[0] * m[7]) * r;
    R.m[8] = 1;
    return R;
  }
  double adj[9];
  adjugate33(m, adj);
  double det = det33(m);
  double r = det == 0 ? 0.0 : 1.0 / det;
  for (int i = 0; i < 9; ++i) R.m[i] = adj[i] * r;
  return R;
}

M44f InvertMatrix44(const M44f& M) {
  const float* m = M.m;
  M44f R{};
  // A fourth column of 0, 0, 0, 1 means the upper 3 × 3 block can be inverted alone.
  if (m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1) {
    double b[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) b[3 * i + j] = m[4 * i + j];
    float bi[9];
    invert33f(b, bi);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R.m[4 * i + j] = bi[3 * i + j];
    // The new translation is minus the old one times the inverted block, using the entries already
    // rounded to 32 bits. Subtracting from 0.0 rather than negating makes a zero result +0, not
    // -0.
    for (int j = 0; j < 3; ++j)
      R.m[12 + j] = F(0.0 - (D(m[12]) * bi[j] + D(m[13]) * bi[3 + j] + D(m[14]) * bi[6 + j]));
    R.m[15] = 1;
    return R;
  }
  // Full cofactor inverse (the 2 × 2 minors of the upper and lower row pairs).
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  // s0 to s5 are minors of rows 0 and 1 for the column pairs 01, 02, 03, 12, 13 and 23; c0 to c5
  // are the same for rows 2 and 3. The determinant pairs each s with the c of the two other
  // columns, so s0 goes with c5.
  double s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
  double s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
  double c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11], c3 = a[9] * a[14] - a[13] * a[10];
  double c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
  double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // A determinant that rounds to 0 gives r = 0 and thus an inverse of zeros.
  double r = recip32(F(det));
  double inv[16] = {
      a[5] * c5 - a[6] * c4 + a[7] * c3,    -a[1] * c5 + a[2] * c4 - a[3] * c3,
      a[13] * s5 - a[14] * s4 + a[15] * s3, -a[9] * s5 + a[10] * s4 - a[11] * s3,
      -a[4] * c5 + a[6] * c2 - a[7] * c1,   a[0] * c5 - a[2] * c2 + a[3] * c1,
      -a[12] * s5 + a[14] * s2 - a[15] * s1, a[8] * s5 - a[10] * s2 + a[11] * s1,
      a[4] * c4 - a[5] * c2 + a[7] * c0,    -a[0] * c4 + a[1] * c2 - a[3] * c0,
      a[12] * s4 - a[13] * s2 + a[15] * s0, -a[8] * s4 + a[9] * s2 - a[11] * s0,
      -a[4] * c3 + a[5] * c1 - a[6] * c0,   a[0] * c3 - a[1] * c1 + a[2] * c0,
      -a[12] * s3 + a[13] * s1 - a[14] * s0, a[8] * s3 - a[9] * s1 + a[10] * s0};
  for (int i = 0; i < 16; ++i) R.m[i] = F(inv[i] * r);
  return R;
}

// ---- matrix builders -------------------------------------------------------------------------------

M33f RotationM33f(double a) {
  // For row vectors, (1,0) maps to (c,s), so a positive angle turns the x axis towards the y axis.
  float c = F(std::cos(a)), s = F(std::sin(a));
  return {{c, s, 0, -s, c, 0, 0, 0, 1}};
}

M33f RotationM33fFromVec(XYf v) {
  // Maps the x axis onto the direction of v, so (3,4) gives a first row of about (0.6,0.8). A zero
  // v leaves the upper 2 × 2 block zero, which is no rotation.
  XYf u = UnitXYf(v);
  return {{u.x, u.y, 0, -u.y, u.x, 0, 0, 0, 1}};
}

M33f RotationM33fAngles(double ax, double ay, double az, bool zyx) {
  double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
         sz = std::sin(az);
  const double rx[9] = {1, 0, 0, 0, cx, sx, 0, -sx, cx};
  const double ry[9] = {cy, 0, -sy, 0, 1, 0, sy, 0, cy};
  const double rz[9] = {cz, sz, 0, -sz, cz, 0, 0, 0, 1};
  auto mul = [](const double* a, const double* b, double* o) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) o[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  };
  // The first matrix in the product acts first: x, y, z by default and z, y, x with zyx. mul
  // writes while it reads, so t and r must be separate arrays. Everything stays in double until
  // one final rounding.
  double t[9], r[9];
  if (zyx) {
    mul(rz, ry, t);
    mul(t, rx, r);
  } else {
    mul(rx, ry, t);
    mul(t, rz, r);
  }
  M33f M;
  for (int i = 0; i < 9; ++i) M.m[i] = F(r[i]);
  return M;
}

M33f RotationM33fXYZ(XYZf angles, bool zyx) { return RotationM33fAngles(angles.x, angles.y, angles.z, zyx); }

M33f TranslationM33f(float tx, float ty) { return {{1, 0, 0, 0, 1, 0, tx, ty, 1}}; }
M44f TranslationM44f(float tx, float ty, float tz) { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1}}; }
M33f ScalingM33f(float sx, float sy) { return {{sx, 0, 0, 0, sy, 0, 0, 0, 1}}; }
M44f ScalingM44f(float sx, float sy, float sz) { return {{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1}}; }

XYZWf NormalizeQuaternion(XYZWf q) {
  const double len = std::sqrt(D(q.x) * q.x + D(q.y) * q.y + D(q.z) * q.z + D(q.w) * q.w);
  if (len == 0) return {0, 0, 0, 0};
  // Unlike in UnitXYZf, neither the length nor the reciprocal is rounded to 32 bits before the
  // products.
  double r = 1.0 / len;
  return {F(r * q.x), F(r * q.y), F(r * q.z), F(r * q.w)};
}

M33f QuaternionToM33f(XYZWf q) {
  // A zero quaternion stays zero after normalization, and the formula then gives the identity
  // matrix. For x = y = 0 the layout is that of RotationM33f, with m[1] the sine of the full
  // angle.
  XYZWf n = NormalizeQuaternion(q);
  double x = n.x, y = n.y, z = n.z, w = n.w;
  return {{F(1 - 2 * (y * y + z * z)), F(2 * (x * y + w * z)), F(2 * (x * z - w * y)),
           F(2 * (x * y - w * z)), F(1 - 2 * (x * x + z * z)), F(2 * (y * z + w * x)),
           F(2 * (x * z + w * y)), F(2 * (y * z - w * x)), F(1 - 2 * (x * x + y * y))}};
}

M33f AxisAngleToM33f(XYZf axis, double a) {
  XYZf u = UnitXYZf(axis);
  // e weights the part along the axis. With axis (0,0,1) the result has the layout of
  // RotationM33f; a zero axis leaves cos(a) on the diagonal and zeros elsewhere.
  double x = u.x, y = u.y, z = u.z, c = std::cos(a), s = std::sin(a), e = 1 - c;
  return {{F(c + e * x * x), F(e * x * y + s * z), F(e * x * z - s * y),
           F(e * x * y - s * z), F(c + e * y * y), F(e * y * z + s * x),
           F(e * x * z + s * y), F(e * y * z - s * x), F(c + e * z * z)}};
}

XYZf EulerAnglesFromM33f(const M33f& M, bool zyx) {
  // Transposing Rz · Ry · Rx gives Rx · Ry · Rz with all three angles negated, so both orders read
  // the same entries, and the zyx branch differs only in signs.
  M33f U = kravik::pascal_unitaryM33f(zyx ? TransposeM33f(M) : M);
  // Negating the third column flips the sign of the determinant, so a mirroring matrix becomes one
  // that angles can describe.
  if (kravik::det33f(U) < 0) {
    U.m[2] = -U.m[2];
    U.m[5] = -U.m[5];
    U.m[8] = -U.m[8];
  }
  const float* u = U.m;
  auto at = [](double y, double x) { return F(std::atan2(y, x)); };
  if (!zyx) {
    // In Rx · Ry · Rz, u[2] is -sin(y), u[5] and u[8] are sin(x) and cos(x) times cos(y), and u[1]
    // and u[0] are the same for z.
    float s = -u[2];
    // Near y = 90 degrees cos(y) vanishes and those pairs no longer separate x from z. Only the
    // difference x - z can still be read, from u[3] and u[6], so z is set to 0 and x takes it all;
    // near -90 degrees it is the sum x + z.
    if (s > 0.9999999f) return {at(u[3], u[6]), kHalfPi, 0};
    if (s < -0.9999999f) return {at(-u[3], -u[6]), -kHalfPi, 0};
    return {at(u[5], u[8]), F(std::asin(D(s))), at(u[1], u[0])};
  }
  float s = u[2];
  if (s > 0.9999999f) return {at(u[3], -u[6]), kHalfPi, 0};
  if (s < -0.9999999f) return {at(-u[3], u[6]), -kHalfPi, 0};
  return {at(-u[5], u[8]), F(std::asin(D(s))), at(-u[1], u[0])};
}

// Only the upper 3 × 3 block is read; translation and fourth column have no effect.
XYZf EulerAnglesFromM44f(const M44f& M, bool zyx) {
  M33f B;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) B.m[3 * i + j] = M.m[4 * i + j];
  return EulerAnglesFromM33f(B, zyx);
}

// ---- point transforms ----------------------------------------------------------------------------

XYf TransformXYf(XYf p, const M33f& M) { return HomToXYf(XYZfMulM33f({p.x, p.y, 1.0f}, M)); }

XYZf TransformXYZfM44f(XYZf p, const M44f& M) { return HomToXYZf(XYZWfMulM44f({p.x, p.y, p.z, 1.0f}, M)); }

// The third component of the product is the divisor, so a product of (2,4,2) projects to (1,2),
// and one with third component 0 keeps its x and y undivided.
XYf ProjectXYZfM43f(XYZf p, const M43f& M) { return HomToXYf(XYZWfMulM43f({p.x, p.y, p.z, 1.0f}, M)); }

// A 4 × 3 matrix has no fourth column to produce a divisor, so the product is already the
// transformed point.
XYZf TransformXYZfM43f(XYZf p, const M43f& P) { return XYZWfMulM43f({p.x, p.y, p.z, 1.0f}, P); }

}  // namespace zyl
