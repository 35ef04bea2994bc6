// Free functions over the geometry value records: constructors, conversions, comparisons,
// vector arithmetic, matrix products and inverses, rotation, translation and scaling builders.
//
// Points are row vectors multiplied from the left (p' = p·M); a 2D affine M33f keeps its
// translation in row 2, a 3D affine M44f in row 3, a pose M43f maps p to p·R + t.  A product
// A·B applies A first.  Angles are radians.  Sums and products run in double; every float
// result is rounded to 32 bits; rounding to integers is to the nearest, halves to even.
#pragma once

#include <cstdint>

#include "platform/kravik/KravikRecords.h"

namespace zyl {

using namespace kravik;

inline constexpr M33f IdentityM33f{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
inline constexpr M44f IdentityM44f{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Nearest integer, halves to even; values beyond the 32-bit range are clamped, NaN gives 0.
int32_t RoundHalfEven(double v);

// ---- constructors and conversions ------------------------------------------------------
inline XYi MakeXYi(int32_t x, int32_t y) { return {x, y}; }
inline XYZi MakeXYZi(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }
inline XYf MakeXYf(float x, float y) { return {x, y}; }
inline XYZf MakeXYZf(float x, float y, float z) { return {x, y, z}; }
inline XYZWf MakeXYZWf(float x, float y, float z, float w) { return {x, y, z, w}; }
inline XYZWVf MakeXYZWVf(float x, float y, float z, float w, float v) { return {x, y, z, w, v}; }
inline Box1i MakeBox1i(int32_t min, int32_t max) { return {min, max}; }
inline Box1f MakeBox1f(float min, float max) { return {min, max}; }
inline Box2i MakeBox2i(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {{x0, y0}, {x1, y1}}; }
inline Box2f MakeBox2f(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }
// min a, max b, not sorted.
inline Box2i MakeBox2iFromCorners(XYi a, XYi b) { return {a, b}; }
inline Box2f MakeBox2fFromCorners(XYf a, XYf b) { return {a, b}; }
inline Lin2f MakeLin2f(XYf p, XYf d) { return {p, d}; }
inline Lin3f MakeLin3f(XYZf p, XYZf d) { return {p, d}; }
inline Cir2f MakeCir2f(float x, float y, float r) { return {x, y, r}; }
inline Cir3f MakeCir3f(float x, float y, float z, float r) { return {x, y, z, r}; }
// The matrix whose columns are a, b and c.
M33f M33fFromColumns(XYZf a, XYZf b, XYZf c);
// Pose with rotation R and translation t.
M43f MakeM43f(const M33f& R, XYZf t);
// Pose with rotation R and translation p·R.
M43f MakeM43fRotatedOffset(const M33f& R, XYZf p);
// Columns 0 to 2 of the four rows.
M43f M44fToM43f(const M44f& M);
// M in the upper-left block, [3][3] = 1, the rest of row and column 3 zero.
M44f M33fToM44f(const M33f& M);
inline M43f CopyM43f(const M43f& M) { return M; }
inline XYf XYiToXYf(XYi p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
XYi RoundToXYi(double x, double y);
XYi RoundXYf(XYf p);
Box2i RoundBox2f(const Box2f& b);
inline Box2f Box2iToBox2f(const Box2i& b) { return {XYiToXYf(b.min), XYiToXYf(b.max)}; }
M33f M33dToM33f(const M33d& M);
M43f M43dToM43f(const M43d& M);
XYZf XYZdToXYZf(const XYZd& p);
M33d M33fToM33d(const M33f& M);
inline XYZf XYfToHom(XYf p) { return {p.x, p.y, 1.0f}; }
inline XYZWf XYZfToHom(XYZf p) { return {p.x, p.y, p.z, 1.0f}; }
// (x/z, y/z) as r = 1/z rounded to 32 bits, then (r·x, r·y).  When z is 0 the point is at
// infinity: (x, y) is answered undivided, so results stay finite.
XYf HomToXYf(XYZf h);
// (x/w, y/w, z/w) the same way; (x, y, z) undivided when w is 0.
XYZf HomToXYZf(XYZWf h);
XYZf DegToRadXYZf(XYZf a);
XYZf RadToDegXYZf(XYZf a);

// ---- comparisons and exchanges -----------------------------------------------------------
inline bool EqualXYi(XYi a, XYi b) { return a.x == b.x && a.y == b.y; }
inline bool EqualBox2i(const Box2i& a, const Box2i& b) { return EqualXYi(a.min, b.min) && EqualXYi(a.max, b.max); }
// True when every component differs by at most tol.
bool SameXYf(XYf a, XYf b, double tol);
bool SameXYZf(XYZf a, XYZf b, double tol);
bool SameM33f(const M33f& a, const M33f& b, double tol);
void SwapSingle(float& a, float& b);
void SwapFloat64(double& a, double& b);
void SwapInt(int32_t& a, int32_t& b);
void SwapXYZf(XYZf& a, XYZf& b);
void SwapPointer(void*& a, void*& b);
// v raised to lo, then lowered to hi (lo > hi gives hi).
int32_t ClampInt(int32_t v, int32_t lo, int32_t hi);
float ClampSingle(float v, float lo, float hi);
XYf ClampXYf(XYf v, XYf lo, XYf hi);

// ---- vector arithmetic ----------------------------------------------------------------------
XYi AddXYi(XYi a, XYi b);
XYf AddXYf(XYf a, XYf b);
inline XYZf AddXYZf(XYZf a, XYZf b) {
  return {float(double(a.x) + b.x), float(double(a.y) + b.y), float(double(a.z) + b.z)};
}
XYf OffsetXYf(XYf p, double s);
inline XYf SubXYf(XYf a, XYf b) { return {float(double(a.x) - b.x), float(double(a.y) - b.y)}; }
inline XYZf SubXYZf(XYZf a, XYZf b) {
  return {float(double(a.x) - b.x), float(double(a.y) - b.y), float(double(a.z) - b.z)};
}
inline XYf NegXYf(XYf a) { return {-a.x, -a.y}; }
inline XYZf NegXYZf(XYZf a) { return {-a.x, -a.y, -a.z}; }
XYf ScaleXYf(XYf p, double s);
XYZf ScaleXYZf(XYZf p, double s);
XYf AbsXYf(XYf p);
float DotXYf(XYf a, XYf b);
inline float DotXYZf(XYZf a, XYZf b) { return float(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z); }
float DotXYZWf(XYZWf a, XYZWf b);
// a.x·b.y − a.y·b.x
float CrossXYf(XYf a, XYf b);
inline XYZf CrossXYZf(XYZf a, XYZf b) {
  return {float(double(a.y) * b.z - double(a.z) * b.y), float(double(a.z) * b.x - double(a.x) * b.z),
          float(double(a.x) * b.y - double(a.y) * b.x)};
}
inline XYf PerpXYf(XYf p) { return {-p.y, p.x}; }
float LengthXYf(XYf p);
float LengthXYZf(XYZf p);
// Length of b − a, the differences rounded to 32 bits first.
float DistXYf(XYf a, XYf b);
float DistXYZf(XYZf a, XYZf b);
float SqrDistXYf(XYf a, XYf b);
float SqrDistXYZf(XYZf a, XYZf b);
// p times 1/length (the reciprocal rounded to 32 bits); a zero vector stays zero.
XYf UnitXYf(XYf p);
XYZf UnitXYZf(XYZf p);
float AngleXYf(XYf p);
// Signed angle from a to b.
float AngleBetweenXYf(XYf a, XYf b);
XYf UnitXYfFromAngle(double a);

// ---- ranges and rectangles (half-open) ------------------------------------------------------------
inline bool InBox1i(int32_t v, Box1i b) { return b.min <= v && v < b.max; }
bool XYfInBox2f(XYf p, const Box2f& b);
// a within b, edges may coincide.
bool Box2iInBox2i(const Box2i& a, const Box2i& b);
bool Box2fInBox2f(const Box2f& a, const Box2f& b);
Box2i ShrinkBox2i(const Box2i& b, int32_t n);
Box2i GrowBox2i(const Box2i& b, int32_t n);
Box2f GrowBox2f(const Box2f& b, double s);

// ---- matrix products and inverses -------------------------------------------------------------------
M33f MulM33f(const M33f& A, const M33f& B);
M44f MulM44f(const M44f& A, const M44f& B);
// ((A·B)·C)…
M33f MulM33f3(const M33f& A, const M33f& B, const M33f& C);
M33f MulM33f4(const M33f& A, const M33f& B, const M33f& C, const M33f& D);
M33f MulM33f5(const M33f& A, const M33f& B, const M33f& C, const M33f& D, const M33f& E);
M44f MulM44f3(const M44f& A, const M44f& B, const M44f& C);
M44f MulM44f5(const M44f& A, const M44f& B, const M44f& C, const M44f& D, const M44f& E);
// Each of the four rows times R.
M43d MulM43dM33d(const M43d& M, const M33d& R);
XYZf XYZfMulM33f(XYZf p, const M33f& M);
XYZd XYZdMulM33d(const XYZd& p, const M33d& M);
XYZWf XYZWfMulM44f(XYZWf p, const M44f& M);
// The four-component row vector times the 4 × 3 matrix.
XYZf XYZWfMulM43f(XYZWf p, const M43f& M);
M33f TransposeM33f(const M33f& M);
M33d TransposeM33d(const M33d& M);
// Inverse by cofactors over the 32-bit determinant.  A 2D affine matrix (column 2 = 0, 0, 1)
// takes the affine rule; a singular affine matrix gives zeros with [2][2] = 1, any other
// singular matrix all zeros.
M33f InvertMatrix33(const M33f& M);
M33d InvertM33d(const M33d& M);
// The same in four dimensions; a 3D affine matrix (column 3 = 0, 0, 0, 1) inverts its
// upper-left block and translation; a singular block gives zeros with [3][3] = 1.
M44f InvertMatrix44(const M44f& M);

// ---- matrix builders ------------------------------------------------------------------------------
// Rows (cos a, sin a, 0), (−sin a, cos a, 0), (0, 0, 1).
M33f RotationM33f(double a);
// The rotation that turns (1, 0) into the direction of v.
M33f RotationM33fFromVec(XYf v);
// Rz·Ry·Rx when zyx is true, Rx·Ry·Rz otherwise (row-vector rotations about x, y and z).
M33f RotationM33fAngles(double ax, double ay, double az, bool zyx);
M33f RotationM33fXYZ(XYZf angles, bool zyx);
M33f TranslationM33f(float tx, float ty);
inline M33f TranslationM33fXYf(XYf t) { return TranslationM33f(t.x, t.y); }
M44f TranslationM44f(float tx, float ty, float tz);
inline M44f TranslationM44fXYZf(XYZf t) { return TranslationM44f(t.x, t.y, t.z); }
M33f ScalingM33f(float sx, float sy);
inline M33f ScalingM33fXYf(XYf s) { return ScalingM33f(s.x, s.y); }
M44f ScalingM44f(float sx, float sy, float sz);
// q times 1/length; a zero quaternion stays zero.
XYZWf NormalizeQuaternion(XYZWf q);
// The rotation of the (normalised) quaternion (x, y, z, w), w the scalar part; row-vector form.
M33f QuaternionToM33f(XYZWf q);
// The rotation by a about the axis; row-vector form.
M33f AxisAngleToM33f(XYZf axis, double a);
// The angles (ax, ay, az) that RotationM33fAngles turns into M (after orthonormalising M and
// removing a reflection by negating its third column).
XYZf EulerAnglesFromM33f(const M33f& M, bool zyx);
// The same for the upper-left 3 × 3 block.
XYZf EulerAnglesFromM44f(const M44f& M, bool zyx);

// ---- point transforms ----------------------------------------------------------------------------
// HomToXYf(XYZfMulM33f((x, y, 1), M)).
XYf TransformXYf(XYf p, const M33f& M);
// (x, y, z, 1)·M divided by its fourth component (undivided when that is 0).
XYZf TransformXYZfM44f(XYZf p, const M44f& M);
// (x, y, z, 1)·M = (u, v, w), the image point (u/w, v/w) ((u, v) when w is 0).
XYf ProjectXYZfM43f(XYZf p, const M43f& M);
// p·R + t.
XYZf TransformXYZfM43f(XYZf p, const M43f& P);

}  // namespace zyl
