/*
 * Multiplies the points and lines stored in an array by a 3 × 3 or 4 × 4 matrix, and adds three
 * independent routines on lines, planes and matrices. The exported _arrMul functions only pack
 * their scalars into an array and call mulArr, which checks the input, gets an element layout from
 * shapeOf, obtains the result array and hands runs of floats to transformRun. That picks a mul
 * helper for each element. Source and destination may be the same memory, so an element is read
 * completely before any of it is written.
 */
#include "platform/kravik/KravikGeometry.h"

#include <opencv2/core.hpp>

#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"

namespace kravik {

namespace {

inline float r32(double v) { return static_cast<float>(v); }

// What one element (or one matrix row) of the input holds.
enum class Kind { XY, XYZ, XYZW, Lin2, Lin3 };

struct Shape {
  Kind kind;
  // Also the step from one element to the next in transformRun, so it must be the full size of the
  // element.
  int floats;  // floats per element (a matrix row for "float" matrices)
};

// (x, y, 1)·M, then the division of the homogeneous point.
inline void mul33xy(const double* m, const float* p, float* q) {
  double x = p[0], y = p[1];
  float u = r32(x * m[0] + y * m[3] + m[6]);
  float v = r32(x * m[1] + y * m[4] + m[7]);
  float w = r32(x * m[2] + y * m[5] + m[8]);
  // The test is made on w after rounding to float, so a w too small for a float also counts as 0
  // and skips the division.
  if (w == 0.0f) {
    q[0] = u;
    q[1] = v;
    return;
  }
  // The reciprocal is rounded before it is used, so the result can differ in its last bit from u /
  // w; a direct division would change stored values. With w = 4 and u = 2, r is 0.25 and q[0] is
  // 0.5.
  double r = r32(1.0 / w);
  q[0] = r32(r * u);
  q[1] = r32(r * v);
}

inline void mul33xyz(const double* m, const float* p, float* q) {
  double x = p[0], y = p[1], z = p[2];
  float a = r32(x * m[0] + y * m[3] + z * m[6]);
  float b = r32(x * m[1] + y * m[4] + z * m[7]);
  float c = r32(x * m[2] + y * m[5] + z * m[8]);
  q[0] = a;
  q[1] = b;
  q[2] = c;
}

// (x, y, z, 1)·M with the division by the fourth component; z is 0 for 2D points.
inline void mul44xyz(const double* m, const float* p, float* q, bool threeD) {
  double x = p[0], y = p[1], z = threeD ? p[2] : 0.0;
  float u = r32(x * m[0] + y * m[4] + z * m[8] + m[12]);
  float v = r32(x * m[1] + y * m[5] + z * m[9] + m[13]);
  float s = r32(x * m[2] + y * m[6] + z * m[10] + m[14]);
  float w = r32(x * m[3] + y * m[7] + z * m[11] + m[15]);
  if (w != 0.0f) {
    double r = r32(1.0 / w);
    u = r32(r * u);
    v = r32(r * v);
    s = r32(r * s);
  }
  q[0] = u;
  q[1] = v;
  // A 2D destination has room for two floats only, so the third is left alone.
  if (threeD) q[2] = s;
}

inline void mul44xyzw(const double* m, const float* p, float* q) {
  double x = p[0], y = p[1], z = p[2], w = p[3];
  float r[4];
  for (int j = 0; j < 4; ++j) r[j] = r32(x * m[j] + y * m[4 + j] + z * m[8 + j] + w * m[12 + j]);
  // Copied only after all four sums are done, because q may be p.
  for (int j = 0; j < 4; ++j) q[j] = r[j];
}

// Transforms `count` elements from `src` to `dst` (which may be the same memory).
void transformRun(const double* m, int dim, Shape s, const float* src, float* dst, int count) {
  for (int i = 0; i < count; ++i, src += s.floats, dst += s.floats) {
    if (dim == 3) {
      switch (s.kind) {
        case Kind::XY: mul33xy(m, src, dst); break;
        case Kind::XYZ: mul33xyz(m, src, dst); break;
        case Kind::Lin2: {
          // A line is stored as start and direction, but only points can be transformed, so the
          // end is formed first and the direction taken again afterwards. For (1, 2, 3, 4) the end
          // is (4, 6); a shift by (10, 20) gives start (11, 22) and end (14, 26), so the direction
          // stays (3, 4). Start and end go through temporaries because dst may be src.
          float p[2], e[2] = {src[0] + src[2], src[1] + src[3]};
          mul33xy(m, src, p);
          mul33xy(m, e, e);
          dst[0] = p[0];
          dst[1] = p[1];
          dst[2] = e[0] - p[0];
          dst[3] = e[1] - p[1];
          break;
        }
        default: break;
      }
    } else {
      switch (s.kind) {
        case Kind::XY: mul44xyz(m, src, dst, false); break;
        case Kind::XYZ: mul44xyz(m, src, dst, true); break;
        case Kind::XYZW: mul44xyzw(m, src, dst); break;
        case Kind::Lin2: {
          float p[2], e[2] = {src[0] + src[2], src[1] + src[3]};
          mul44xyz(m, src, p, false);
          mul44xyz(m, e, e, false);
          dst[0] = p[0];
          dst[1] = p[1];
          dst[2] = e[0] - p[0];
          dst[3] = e[1] - p[1];
          break;
        }
        case Kind::Lin3: {
          // As for Lin2, with the direction in floats 3 to 5; all six are read before dst is
          // written.
          float p[3], e[3] = {src[0] + src[3], src[1] + src[4], src[2] + src[5]};
          mul44xyz(m, src, p, true);
          mul44xyz(m, e, e, true);
          for (int j = 0; j < 3; ++j) {
            dst[j] = p[j];
            dst[3 + j] = e[j] - p[j];
          }
          break;
        }
      }
    }
  }
}

// The shape of the array's elements for a matrix of dimension `dim`; false when the array
// cannot be transformed by it.
bool shapeOf(const void* a, int dim, Shape& s) {
  // Types are told apart by comparing descriptors. XYZWf and Lin3f are accepted for dim 4 only,
  // which is why transformRun has no case for them under dim 3.
  TypeDesc type = arrType(a);
  if (type == t::XYf) s = {Kind::XY, 2};
  else if (type == t::XYZf) s = {Kind::XYZ, 3};
  else if (type == t::Lin2f) s = {Kind::Lin2, 4};
  else if (type == t::XYZWf && dim == 4) s = {Kind::XYZW, 4};
  else if (type == t::Lin3f && dim == 4) s = {Kind::Lin3, 6};
  else if (type == t::Float && isMatr(a)) {
    int cols = arrCols(a);
    // A "float" row one short of the matrix dimension is a point completed by an implied 1; a row
    // of the full dimension is multiplied as it stands. Three columns are therefore a plain
    // product under a 3 × 3 matrix, but a point with translation and division under a 4 × 4 one.
    if (cols == dim - 1) s = {dim == 3 ? Kind::XY : Kind::XYZ, cols};
    else if (cols == dim) s = {dim == 3 ? Kind::XYZ : Kind::XYZW, cols};
    else return false;
  } else {
    return false;
  }
  return true;
}

void* mulArr(ArrState state, void* a, const float* entries, int dim, TypeDesc only, const char* routine) {
  detail::Trace trace(state, routine);
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkArr(state, a, routine)) return nullptr;
  // A null `only` lets through whatever shapeOf accepts; otherwise the type must match before the
  // shape is looked at.
  if (only && arrType(a) != only)
    return detail::fail(state, "%s: %s array expected, got %s", routine, only->name, arrType(a)->name);
  Shape s;
  if (!shapeOf(a, dim, s))
    return detail::fail(state, "%s: cannot transform a %s %s", routine, arrType(a)->name,
                        isMatr(a) ? "matrix" : "vector");
  // Widened once here so that the helpers sum in double. For dim 3 only the first nine entries are
  // filled, and the 3 × 3 helpers read no further.
  double m[16];
  for (int i = 0; i < dim * dim; ++i) m[i] = entries[i];
  if (isMatr(a)) {
    int rows = arrRows(a), cols = arrCols(a);
    void* out = detail::resultMatr(state, a, arrType(a), rows, cols);
    if (!out) return nullptr;
    // A row of a "float" matrix is a single element made of its columns, while in other matrices
    // each column holds an element of its own.
    int perRow = arrType(a) == t::Float ? 1 : cols;
    for (int r = 0; r < rows; ++r)
      transformRun(m, dim, s, matrRow<float>(a, r), matrRow<float>(out, r), perRow);
    return out;
  }
  int n = vecLen(a);
  void* out = detail::resultVec(state, a, arrType(a), n);
  if (!out) return nullptr;
  transformRun(m, dim, s, vecData<float>(a), vecData<float>(out), n);
  return out;
}

}  // namespace

// Parameter list and matching argument list, kept in the same row-major order so that entry k
// lands at index k of the local array. They are undefined again below the last user.
#define ZYL_M33_ARGS float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8
#define ZYL_M33_LIST m0, m1, m2, m3, m4, m5, m6, m7, m8
#define ZYL_M44_ARGS                                                                               \
  float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9, \
      float m10, float m11, float m12, float m13, float m14, float m15
#define ZYL_M44_LIST m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15

void* _arrMul33f(ArrState state, void* a, ZYL_M33_ARGS) {
  const float e[9] = {ZYL_M33_LIST};
  return mulArr(state, a, e, 3, nullptr, "_arrMul33f");
}
void* _arrMul33fXYf(ArrState state, void* a, ZYL_M33_ARGS) {
  const float e[9] = {ZYL_M33_LIST};
  return mulArr(state, a, e, 3, t::XYf, "_arrMul33fXYf");
}
void* _arrMul33fXYZf(ArrState state, void* a, ZYL_M33_ARGS) {
  const float e[9] = {ZYL_M33_LIST};
  return mulArr(state, a, e, 3, t::XYZf, "_arrMul33fXYZf");
}
void* _arrMul33fLin2f(ArrState state, void* a, ZYL_M33_ARGS) {
  const float e[9] = {ZYL_M33_LIST};
  return mulArr(state, a, e, 3, t::Lin2f, "_arrMul33fLin2f");
}
void* _arrMul44f(ArrState state, void* a, ZYL_M44_ARGS) {
  const float e[16] = {ZYL_M44_LIST};
  return mulArr(state, a, e, 4, nullptr, "_arrMul44f");
}
void* _arrMul44fXYf(ArrState state, void* a, ZYL_M44_ARGS) {
  const float e[16] = {ZYL_M44_LIST};
  return mulArr(state, a, e, 4, t::XYf, "_arrMul44fXYf");
}
void* _arrMul44fXYZf(ArrState state, void* a, ZYL_M44_ARGS) {
  const float e[16] = {ZYL_M44_LIST};
  return mulArr(state, a, e, 4, t::XYZf, "_arrMul44fXYZf");
}
void* _arrMul44fLin2f(ArrState state, void* a, ZYL_M44_ARGS) {
  const float e[16] = {ZYL_M44_LIST};
  return mulArr(state, a, e, 4, t::Lin2f, "_arrMul44fLin2f");
}

#undef ZYL_M33_ARGS
#undef ZYL_M33_LIST
#undef ZYL_M44_ARGS
#undef ZYL_M44_LIST

int intersectLin3fPlane(const Lin3f& line, const XYZWf& plane, float& t) {
  double nd = double(plane.x) * line.d.x + double(plane.y) * line.d.y + double(plane.z) * line.d.z;
  // Only an exact zero counts as parallel; a nearly parallel line still answers 1, with a large t.
  if (nd == 0.0) return 0;
  double np = double(plane.x) * line.p.x + double(plane.y) * line.p.y + double(plane.z) * line.p.z;
  // For the plane (0, 0, 1, −5) and a line from (0, 0, 1) along (0, 0, 2), nd is 2 and np is 1, so
  // t = (5 − 1) / 2 = 2, which reaches z = 5.
  t = r32((-double(plane.w) - np) / nd);
  return 1;
}

float det33f(const M33f& a) {
  const float* m = a.m;
  // Expansion along the first column. The minus sign of the middle term is absorbed by swapping
  // its two products. A product of two floats is exact in double, so rounding starts only with the
  // later steps.
  double d = double(m[0]) * (double(m[4]) * m[8] - double(m[5]) * m[7]) +
             double(m[3]) * (double(m[2]) * m[7] - double(m[1]) * m[8]) +
             double(m[6]) * (double(m[1]) * m[5] - double(m[2]) * m[4]);
  return r32(d);
}

M33f pascal_unitaryM33f(const M33f& a) {
  cv::Matx33d m;
  for (int i = 0; i < 9; ++i) m.val[i] = a.m[i];
  cv::Matx33d u, vt;
  cv::Matx31d w;
  // The singular values in w are computed but not used: leaving them out of the product removes
  // the stretch and keeps the orthogonal part. Twice the identity, for example, gives the
  // identity.
  cv::SVD::compute(m, w, u, vt, cv::SVD::FULL_UV);
  cv::Matx33d q = u * vt;
  M33f out;
  for (int i = 0; i < 9; ++i) out.m[i] = r32(q.val[i]);
  return out;
}

}  // namespace kravik
