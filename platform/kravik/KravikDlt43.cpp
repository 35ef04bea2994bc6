/*
 * Fits mappings from 3D points by least squares and takes a fitted camera apart. _dlt43 normalises
 * both point sets, solves the linear system by singular values, polishes the result with Refine
 * and stores a 4 × 3 matrix for row vectors. _decompDlt43d takes such a matrix, splits its linear
 * part with RQ and answers a vector of tagged children. _dlt is a separate affine fit between two
 * 3D sets. Inside, cameras are 3 × 4 matrices P acting on column vectors, so K is transposed on
 * the way in and out.
 */
#include "platform/kravik/KravikDlt43.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

namespace {

using Mat34 = cv::Matx34d;
using Vec12 = cv::Vec<double, 12>;

// Moves the centroid to the origin and scales the mean distance to √D: the homogeneous
// (D + 1) × (D + 1) matrix, row-major in `t`.
template <int D>
cv::Matx<double, D + 1, D + 1> Normaliser(const std::vector<cv::Vec<double, D>>& pts) {
  // For the 2D points (0, 0) and (4, 0) the centre is (2, 0), the mean distance 2 and s ≈ 0.707,
  // so they land at (∓1.414, 0). When all points coincide the scale falls back to 1, and the
  // caller's singular value test has to catch the case.
  cv::Vec<double, D> c = cv::Vec<double, D>::all(0);
  for (const auto& p : pts) c += p;
  c *= 1.0 / static_cast<double>(pts.size());
  double mean = 0;
  for (const auto& p : pts) mean += cv::norm(p - c);
  mean /= static_cast<double>(pts.size());
  const double s = mean > 0 ? std::sqrt(static_cast<double>(D)) / mean : 1.0;
  cv::Matx<double, D + 1, D + 1> T = cv::Matx<double, D + 1, D + 1>::eye();
  for (int i = 0; i < D; ++i) {
    T(i, i) = s;
    T(i, D) = -s * c[i];
  }
  return T;
}

// The 12 values are P row by row: 0 to 3 the first row, 4 to 7 the second, 8 to 11 the third.
// Refine and the linear system index by this layout.
Mat34 FromVec(const Vec12& p) { return Mat34(p.val); }
Vec12 ToVec(const Mat34& P) { return Vec12(P.val); }

cv::Vec3d Project(const Mat34& P, const cv::Vec4d& X) { return P * X; }

// Sum of squared image distances of the pairs under P.
double Cost(const Mat34& P, const std::vector<cv::Vec4d>& X, const std::vector<cv::Vec2d>& u) {
  double sum = 0;
  for (size_t i = 0; i < X.size(); ++i) {
    const cv::Vec3d h = Project(P, X[i]);
    // An infinite cost makes Refine reject a step that puts a point at w = 0; if the starting P
    // already does so, its loop does not run and P comes back unchanged.
    if (!(std::fabs(h[2]) > 0)) return HUGE_VAL;
    const double dx = h[0] / h[2] - u[i][0], dy = h[1] / h[2] - u[i][1];
    sum += dx * dx + dy * dy;
  }
  return sum;
}

// Levenberg-Marquardt on the image distances, the scale of P held by normalising after each
// step.
Mat34 Refine(Mat34 P, const std::vector<cv::Vec4d>& X, const std::vector<cv::Vec2d>& u) {
  // P is replaced only by a candidate of lower cost, so the result is never worse than the start.
  // X and u are the normalised pairs; u's normalisation scales both axes alike, so the minimum is
  // the same as for the original image distances.
  double cost = Cost(P, X, u);
  double lambda = 1e-3;
  for (int it = 0; it < 30 && cost > 0 && std::isfinite(cost); ++it) {
    cv::Matx<double, 12, 12> JtJ = cv::Matx<double, 12, 12>::zeros();
    Vec12 Jtr = Vec12::all(0);
    for (size_t i = 0; i < X.size(); ++i) {
      const cv::Vec3d h = Project(P, X[i]);
      const double w = h[2];
      double J[2][12] = {};
      for (int k = 0; k < 4; ++k) {
        // Derivatives of h[0]/w and h[1]/w: the entries of the first or second row act through the
        // numerator, those of the third through w. The finite cost in the loop condition
        // guarantees that w is not 0 here.
        J[0][k] = X[i][k] / w;
        J[0][8 + k] = -h[0] * X[i][k] / (w * w);
        J[1][4 + k] = X[i][k] / w;
        J[1][8 + k] = -h[1] * X[i][k] / (w * w);
      }
      const double r[2] = {h[0] / w - u[i][0], h[1] / w - u[i][1]};
      for (int row = 0; row < 2; ++row)
        for (int a = 0; a < 12; ++a) {
          if (J[row][a] == 0) continue;
          Jtr[a] += J[row][a] * r[row];
          for (int b = 0; b < 12; ++b) JtJ(a, b) += J[row][a] * J[row][b];
        }
    }
    bool improved = false;
    for (int tries = 0; tries < 10 && !improved; ++tries) {
      cv::Matx<double, 12, 12> A = JtJ;
      // Scaling P leaves the image unchanged, so JtJ is singular along P itself. The damping lifts
      // the diagonal to let Cholesky succeed, and 1e-12 covers a diagonal entry that is 0.
      for (int k = 0; k < 12; ++k) A(k, k) += lambda * (JtJ(k, k) + 1e-12);
      Vec12 step;
      if (!cv::solve(A, -Jtr, step, cv::DECOMP_CHOLESKY)) break;
      Vec12 p = ToVec(P) + step;
      // Unit length stops the free scale of P from drifting; the cost does not depend on it.
      p *= 1.0 / cv::norm(p);
      const Mat34 Q = FromVec(p);
      const double c = Cost(Q, X, u);
      if (c < cost) {
        const bool small = cost - c < 1e-14 * cost;
        P = Q;
        cost = c;
        lambda = std::max(lambda / 10, 1e-12);
        improved = true;
        if (small) return P;
      } else {
        // A rejected step raises the damping for a shorter next try. Ten tries starting at 1e-3
        // reach 1e6 before the search gives up and P stays as it is.
        lambda *= 10;
      }
    }
    if (!improved) break;
  }
  return P;
}

// B = A·R with A upper triangular of positive diagonal and R of orthonormal rows, by
// Gram-Schmidt over B's rows from the last one up.
bool RQ(const cv::Matx33d& B, cv::Matx33d& A, cv::Matx33d& R) {
  // A last row (0, 0, 2) gives A(2, 2) = 2 and r[2] = (0, 0, 1). A middle row (0, 3, 4) then gives
  // A(1, 2) = 4, leaves (0, 3, 0), and so A(1, 1) = 3 and r[1] = (0, 1, 0). R may still be a
  // reflection, which the caller has to handle.
  A = cv::Matx33d::zeros();
  cv::Vec3d r[3];
  for (int i = 2; i >= 0; --i) {
    cv::Vec3d b(B(i, 0), B(i, 1), B(i, 2));
    for (int k = 2; k > i; --k) {
      A(i, k) = b.dot(r[k]);
      b -= A(i, k) * r[k];
    }
    A(i, i) = cv::norm(b);
    if (!(A(i, i) > 0)) return false;
    r[i] = b * (1.0 / A(i, i));
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) R(i, k) = r[i][k];
  return true;
}

// Single numbers are stored this way too, as vectors of one element. Null means that an allocation
// or the tagging failed.
void* DoubleChild(ArrState state, const double* v, int n, const char* tag) {
  void* a = _newVecAlign(state, t::Double, n, n, 0);
  if (!a) return nullptr;
  for (int i = 0; i < n; ++i) vecData<double>(a)[i] = v[i];
  return _tagArr(state, a, tag);
}

void* MatrChild(ArrState state, const cv::Matx33d& m, const char* tag) {
  void* a = _newMatrAlign(state, t::Double, 3, 3, 0);
  if (!a) return nullptr;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrRow<double>(a, r)[c] = m(r, c);
  return _tagArr(state, a, tag);
}

bool Finite(const XYZf& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool AllFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

double _dlt43(ArrState state, const void* points3D, const void* points2D, M43d& K) {
  detail::Trace trace(state, "_dlt43");
  if (!detail::checkVec(state, points3D, t::XYZf, "_dlt43") || !detail::checkVec(state, points2D, t::XYf, "_dlt43"))
    return -1;
  const int n = vecLen(points3D);
  if (vecLen(points2D) != n) return detail::fail(state, "_dlt43: %d 3D and %d 2D points", n, vecLen(points2D)), -1;
  // P has 12 entries with a free scale, so 11 unknowns; at two equations a pair, six pairs are the
  // fewest that suffice.
  if (n < 6) return detail::fail(state, "_dlt43: at least 6 point pairs needed, got %d", n), -1;
  std::vector<cv::Vec3d> P3(n);
  std::vector<cv::Vec2d> P2(n);
  for (int i = 0; i < n; ++i) {
    const XYZf p = vecData<XYZf>(points3D)[i];
    const XYf q = vecData<XYf>(points2D)[i];
    if (!Finite(p) || !std::isfinite(q.x) || !std::isfinite(q.y))
      return detail::fail(state, "_dlt43: point pair %d is not finite", i + 1), -1;
    P3[i] = {p.x, p.y, p.z};
    P2[i] = {q.x, q.y};
  }
  const cv::Matx44d T3 = Normaliser<3>(P3);
  const cv::Matx33d T2 = Normaliser<2>(P2);
  std::vector<cv::Vec4d> X(n);
  std::vector<cv::Vec2d> u(n);
  cv::Mat A = cv::Mat::zeros(2 * n, 12, CV_64F);
  for (int i = 0; i < n; ++i) {
    // Both normalising matrices end in the row (0, …, 0, 1), so the last component stays 1 and no
    // division is needed for u.
    X[i] = T3 * cv::Vec4d(P3[i][0], P3[i][1], P3[i][2], 1);
    const cv::Vec3d h = T2 * cv::Vec3d(P2[i][0], P2[i][1], 1);
    u[i] = {h[0], h[1]};
    double* r0 = A.ptr<double>(2 * i);
    double* r1 = A.ptr<double>(2 * i + 1);
    for (int k = 0; k < 4; ++k) {
      r0[k] = X[i][k];
      r0[8 + k] = -u[i][0] * X[i][k];
      r1[4 + k] = X[i][k];
      r1[8 + k] = -u[i][1] * X[i][k];
    }
  }
  cv::Mat w, U, Vt;
  // Thin: the right singular vectors are all that is needed, whatever the number of pairs.
  cv::SVD::compute(A, w, U, Vt);
  // A second vanishing singular value leaves the camera undetermined (coplanar or collinear
  // points, repeated pairs).
  const double s0 = w.at<double>(0), s10 = w.at<double>(10);
  // The smallest singular value, index 11, is near 0 for any good fit, so the test looks at index
  // 10, the next one up.
  if (!(s0 > 0) || s10 < 1e-9 * s0) return detail::fail(state, "_dlt43: degenerate point configuration"), -1;
  Vec12 v;
  // Six or more pairs give A at least 12 rows, so even the thin Vt has its row 11, the solution of
  // unit length.
  for (int k = 0; k < 12; ++k) v[k] = Vt.at<double>(11, k);
  Mat34 Pn = Refine(FromVec(v), X, u);
  // In column form the product reads right to left: normalise the 3D point, project it, then undo
  // the image normalisation.
  Mat34 P = T2.inv() * Pn * T3;
  // Unit third row over the linear part, points in front (positive w on average).
  const double scale = std::sqrt(P(2, 0) * P(2, 0) + P(2, 1) * P(2, 1) + P(2, 2) * P(2, 2));
  if (!(scale > 0) || !AllFinite(P.val, 12)) return detail::fail(state, "_dlt43: degenerate point configuration"), -1;
  // A third row (0, 0, 2, 10) becomes (0, 0, 1, 5), so that w measures depth in the units of the
  // 3D points: a point with z = 3 gets w = 8.
  P = P * (1.0 / scale);
  double depth = 0;
  for (int i = 0; i < n; ++i) depth += Project(P, cv::Vec4d(P3[i][0], P3[i][1], P3[i][2], 1))[2];
  if (depth < 0) P = P * -1.0;
  // Measured on the original pairs, so the answer is in the units of the 2D points.
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const cv::Vec3d h = Project(P, cv::Vec4d(P3[i][0], P3[i][1], P3[i][2], 1));
    const double dx = h[0] / h[2] - P2[i][0], dy = h[1] / h[2] - P2[i][1];
    sum += dx * dx + dy * dy;
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) K.m[3 * r + c] = P(c, r);
  return std::sqrt(sum / n);
}

void* _decompDlt43d(ArrState state, M43d K) {
  detail::Trace trace(state, "_decompDlt43d");
  Mat34 P;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) P(c, r) = K.m[3 * r + c];
  const cv::Matx33d B = P.get_minor<3, 3>(0, 0);
  cv::Matx33d A, Rc;
  if (!AllFinite(B.val, 9) || !(std::fabs(cv::determinant(B)) > 0) || !RQ(B, A, Rc))
    return detail::fail(state, "_decompDlt43d: the linear part of the matrix is singular");
  // A mirrored image keeps the rotation proper and shows as a negative aspect.
  if (cv::determinant(Rc) < 0) {
    // Negating column 1 of A and row 1 of Rc leaves their product unchanged, while the determinant
    // of Rc turns from −1 to 1. A(1, 1) becomes negative, and with it d1.
    for (int i = 0; i < 3; ++i) {
      A(i, 1) = -A(i, 1);
      Rc(1, i) = -Rc(1, i);
    }
  }
  // The scale's sign keeps the points before the camera (K's third column as given).
  const double lambda = A(2, 2);
  A = A * (1.0 / lambda);
  // P is λ·A·[Rc | t], so its last column is freed of A and of λ to give t.
  const cv::Vec3d t = A.inv() * cv::Vec3d(P(0, 3), P(1, 3), P(2, 3)) * (1.0 / lambda);
  if (!AllFinite(A.val, 9) || !AllFinite(t.val, 3))
    return detail::fail(state, "_decompDlt43d: the linear part of the matrix is singular");
  // Row form: c = p·M + T, image = (c.x/c.z, c.y/c.z, 1)·H.
  const cv::Matx33d M = Rc.t(), H = A.t();
  // The camera centre is the point X with Rc·X + t = 0. With Rc the identity and t = (0, 0, 5) it
  // is (0, 0, −5).
  const cv::Vec3d Tcam = -(Rc.t() * t);
  // Angles of M = Rx(a)·Ry(b)·Rz(c) (row-vector rotations): M[0][2] = −sin b.
  double ang[3];
  // Rounding can carry the entry slightly past 1 in size, where asin would answer NaN.
  const double sb = std::clamp(-M(0, 2), -1.0, 1.0);
  // Near b = ±90° the entries used for a and c shrink towards 0 and just a combination of the two
  // angles is determined. So a is set to 0 and c alone takes up the turn, read from the middle
  // row. Angles are in radians, in the order a, b, c.
  if (std::fabs(sb) > 0.9999999) {
    ang[1] = std::copysign(1.5707963267948966, sb);
    ang[0] = 0;
    ang[2] = std::atan2(-M(1, 0), M(1, 1));
  } else {
    ang[1] = std::asin(sb);
    ang[0] = std::atan2(M(1, 2), M(2, 2));
    ang[2] = std::atan2(M(0, 1), M(0, 0));
  }
  const double f = A(0, 0), cx = A(0, 2), cy = A(1, 2), d1 = A(1, 1) / A(0, 0), d2 = A(0, 1) / A(0, 0);
  void* children[] = {MatrChild(state, H, "H"),          MatrChild(state, M, "M"),
                      DoubleChild(state, t.val, 3, "T"), DoubleChild(state, ang, 3, "R"),
                      DoubleChild(state, Tcam.val, 3, "Tcam"), DoubleChild(state, &cx, 1, "c_x"),
                      DoubleChild(state, &cy, 1, "c_y"), DoubleChild(state, &f, 1, "f"),
                      DoubleChild(state, &d1, 1, "d1"), DoubleChild(state, &d2, 1, "d2")};
  constexpr int nc = sizeof(children) / sizeof(children[0]);
  // All children are requested before this check, so one null among them ends the call before the
  // outer vector is made.
  for (void* c : children)
    if (!c) return nullptr;
  // The local vector `t` does not hide the namespace here: a name before :: is looked up without
  // regard to variables.
  void* tree = _newVecAlign(state, t::arr, nc, nc, 0);
  if (!tree) return nullptr;
  for (int i = 0; i < nc; ++i) vecData<void*>(tree)[i] = children[i];
  return tree;
}

// Fits target ≈ source·L + t without any projective division. Sources in one plane or on one line
// are accepted and do not raise an error.
double _dlt(ArrState state, const void* targets, const void* sources, M43f& M) {
  detail::Trace trace(state, "_dlt");
  if (!detail::checkVec(state, targets, t::XYZf, "_dlt") || !detail::checkVec(state, sources, t::XYZf, "_dlt")) return -1;
  const int n = vecLen(sources);
  if (vecLen(targets) != n) return detail::fail(state, "_dlt: %d targets and %d sources", vecLen(targets), n), -1;
  if (n < 4) return detail::fail(state, "_dlt: at least 4 point pairs needed, got %d", n), -1;
  cv::Mat S(n, 3, CV_64F), T(n, 3, CV_64F);
  for (int i = 0; i < n; ++i) {
    const XYZf p = vecData<XYZf>(sources)[i], q = vecData<XYZf>(targets)[i];
    if (!Finite(p) || !Finite(q)) return detail::fail(state, "_dlt: point pair %d is not finite", i + 1), -1;
    S.at<double>(i, 0) = p.x, S.at<double>(i, 1) = p.y, S.at<double>(i, 2) = p.z;
    T.at<double>(i, 0) = q.x, T.at<double>(i, 1) = q.y, T.at<double>(i, 2) = q.z;
  }
  // Centred, so that sources spanning no volume leave the linear part singular: the
  // least-norm solution through the singular values above a relative threshold.
  cv::Mat cs, ct;
  cv::reduce(S, cs, 0, cv::REDUCE_AVG);
  cv::reduce(T, ct, 0, cv::REDUCE_AVG);
  const cv::Mat Sc = S - cv::repeat(cs, n, 1), Tc = T - cv::repeat(ct, n, 1);
  cv::Mat w, U, Vt;
  cv::SVD::compute(Sc, w, U, Vt);
  cv::Mat winv = cv::Mat::zeros(3, 3, CV_64F);
  const double w0 = w.at<double>(0);
  // Dropped directions get 0 instead of a huge reciprocal. Sources that all share one z give a
  // zero third row of L, so z has no influence; sources that all coincide give L = 0, and each
  // point maps to the mean target.
  for (int k = 0; k < 3; ++k)
    if (w.at<double>(k) > 1e-7 * w0) winv.at<double>(k, k) = 1.0 / w.at<double>(k);
  const cv::Mat L = Vt.t() * winv * U.t() * Tc;
  // This choice maps the mean of the sources exactly onto the mean of the targets.
  const cv::Mat t = ct - cs * L;
  double sum = 0;
  // The residuals use L and t in double, before they are rounded to float for M, so evaluating M
  // itself can differ slightly.
  for (int i = 0; i < n; ++i) sum += cv::norm(S.row(i) * L + t - T.row(i), cv::NORM_L2SQR);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) M.m[3 * r + c] = static_cast<float>(L.at<double>(r, c));
  // The translation is the fourth row of M, as row vectors (x, y, z, 1)·M need it.
  for (int c = 0; c < 3; ++c) M.m[9 + c] = static_cast<float>(t.at<double>(0, c));
  return std::sqrt(sum / n);
}

}  // namespace kravik
