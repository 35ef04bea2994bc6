#include "foundation/Poses.h"

#include <cstring>

namespace zyl {

namespace {

M33f rotationOf(const M43f& P) {
  M33f R;
  for (int i = 0; i < 9; ++i) R.m[i] = P.m[i];
  return R;
}
inline XYZf translationOf(const M43f& P) { return {P.m[9], P.m[10], P.m[11]}; }

constexpr float kIdentityPose[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

}  // namespace

M43f MulM43f(const M43f& A, const M43f& B) {
  // A pose times the identity: what the sums below give a finite pose, each entry + 0 (a
  // negative zero becomes +0).
  if (std::memcmp(B.m, kIdentityPose, sizeof B.m) == 0) {
    M43f R;
    // 0 when every entry is finite, else NaN; four sums side by side, not one long chain
    float probe[4] = {0, 0, 0, 0};
    for (int k = 0; k < 12; ++k) {
      R.m[k] = A.m[k] + 0.0f;
      probe[k % 4] += R.m[k] - R.m[k];
    }
    if ((probe[0] + probe[1]) + (probe[2] + probe[3]) == 0) return R;
  }
  M33f RB = rotationOf(B);
  M33f R = MulM33f(rotationOf(A), RB);
  // tA·RB + tB in one expression, rounded once per component
  const XYZf ta = translationOf(A), tb = translationOf(B);
  const float* r = RB.m;
  auto row = [&](int j, float add) {
    return static_cast<float>(double(ta.x) * r[j] + double(ta.y) * r[3 + j] + double(ta.z) * r[6 + j] + add);
  };
  const XYZf t{row(0, tb.x), row(1, tb.y), row(2, tb.z)};
  return MakeM43f(R, t);
}

M43f MulM43f3(const M43f& A, const M43f& B, const M43f& C) { return MulM43f(MulM43f(A, B), C); }

M43f InvertM43f(const M43f& P) {
  M33f Ri = InvertMatrix33(rotationOf(P));
  return MakeM43f(Ri, NegXYZf(XYZfMulM33f(translationOf(P), Ri)));
}

Lin3f TransformLin3fM43f(const Lin3f& l, const M43f& P) {
  return {TransformXYZfM43f(l.p, P), XYZfMulM33f(l.d, rotationOf(P))};
}

XYZWf TransformPlaneM43f(XYZWf pl, const M43f& P) {
  XYZf n = XYZfMulM33f({pl.x, pl.y, pl.z}, rotationOf(P));
  float w = static_cast<float>(double(pl.w) - DotXYZf(n, translationOf(P)));
  return {n.x, n.y, n.z, w};
}

}  // namespace zyl
