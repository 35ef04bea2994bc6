/*
 * Fits a projective 3 × 3 mapping to point pairs and measures how well its inverse carries them
 * back. _dlt33 checks the float points and widens them to double, calls fitHomography with local
 * as source and external as destination, inverts the result with invert33 and sums the errors
 * through mapPoint33. fitHomography solves in normalised coordinates and undoes the normalisation
 * at the end. The detail functions report failure as false, which _dlt33 turns into a state error
 * and −1.
 */
#include "platform/kravik/KravikDlt.h"

#include <cmath>

#include <opencv2/core.hpp>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

namespace detail {

// Cofactors divided by the determinant. The test refuses just an exactly zero or non-finite
// determinant, so a nearly singular matrix still gets an inverse, with large entries. `r` must not
// be the same array as `m`, whose entries are still read after r[0] is written.
bool invert33(const double m[9], double r[9]) {
  double c0 = m[4] * m[8] - m[5] * m[7];
  double c1 = m[5] * m[6] - m[3] * m[8];
  double c2 = m[3] * m[7] - m[4] * m[6];
  double det = m[0] * c0 + m[1] * c1 + m[2] * c2;
  if (det == 0.0 || !std::isfinite(det)) return false;
  double k = 1.0 / det;
  r[0] = c0 * k;
  r[1] = (m[2] * m[7] - m[1] * m[8]) * k;
  r[2] = (m[1] * m[5] - m[2] * m[4]) * k;
  r[3] = c1 * k;
  r[4] = (m[0] * m[8] - m[2] * m[6]) * k;
  r[5] = (m[2] * m[3] - m[0] * m[5]) * k;
  r[6] = c2 * k;
  r[7] = (m[1] * m[6] - m[0] * m[7]) * k;
  r[8] = (m[0] * m[4] - m[1] * m[3]) * k;
  return true;
}

// When the quotients themselves are not finite, ox and oy have already been written, so use them
// only after a true answer.
bool mapPoint33(const double h[9], double x, double y, double& ox, double& oy) {
  double u = x * h[0] + y * h[3] + h[6];
  double v = x * h[1] + y * h[4] + h[7];
  double w = x * h[2] + y * h[5] + h[8];
  if (w == 0.0 || !std::isfinite(w)) return false;
  ox = u / w;
  oy = v / w;
  return std::isfinite(ox) && std::isfinite(oy);
}

namespace {

// Isotropic normalisation: mean to 0, mean distance to √2.  Row-vector matrix in t.
bool normaliser(const std::vector<XYd>& p, double t[9]) {
  // The points (0, 0), (2, 0), (0, 2), (2, 2) have mean (1, 1) and mean distance √2, so s = 1 and
  // the matrix just shifts by (−1, −1). Points that all coincide give d = 0 and are refused.
  double mx = 0, my = 0;
  for (const XYd& q : p) mx += q.x, my += q.y;
  mx /= static_cast<double>(p.size());
  my /= static_cast<double>(p.size());
  double d = 0;
  for (const XYd& q : p) d += std::hypot(q.x - mx, q.y - my);
  d /= static_cast<double>(p.size());
  if (!(d > 0) || !std::isfinite(d)) return false;
  double s = std::sqrt(2.0) / d;
  const double m[9] = {s, 0, 0, 0, s, 0, -s * mx, -s * my, 1};
  for (int i = 0; i < 9; ++i) t[i] = m[i];
  return true;
}

void mul33(const double a[9], const double b[9], double r[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
}

}  // namespace

bool fitHomography(const std::vector<XYd>& src, const std::vector<XYd>& dst, double h[9]) {
  const size_t n = src.size();
  if (n < 4 || dst.size() != n) return false;
  double ts[9], td[9];
  if (!normaliser(src, ts) || !normaliser(dst, td)) return false;
  cv::Mat A(static_cast<int>(2 * n), 9, CV_64F, cv::Scalar(0));
  for (size_t k = 0; k < n; ++k) {
    double x = src[k].x * ts[0] + ts[6], y = src[k].y * ts[4] + ts[7];
    double u = dst[k].x * td[0] + td[6], v = dst[k].y * td[4] + td[7];
    // Column form: (u, v, 1)ᵀ ~ Hc·(x, y, 1)ᵀ.
    double* r0 = A.ptr<double>(static_cast<int>(2 * k));
    double* r1 = A.ptr<double>(static_cast<int>(2 * k + 1));
    // Multiplying u and v by the third component makes both equations of a pair linear in Hc; the
    // entries not set here keep the 0 that A was built with.
    r0[0] = x, r0[1] = y, r0[2] = 1, r0[6] = -u * x, r0[7] = -u * y, r0[8] = -u;
    r1[3] = x, r1[4] = y, r1[5] = 1, r1[6] = -v * x, r1[7] = -v * y, r1[8] = -v;
  }
  cv::Mat w, u, vt;
  // Four pairs make A 8 × 9, and a thin decomposition would then lack the ninth right singular
  // vector. FULL_UV provides it as row 8 of vt, which is read below.
  cv::SVD::compute(A, w, u, vt, cv::SVD::FULL_UV);
  // A proper fit leaves a null space of one dimension: eight independent rows.
  if (w.rows < 8 || !(w.at<double>(7) > 1e-6 * w.at<double>(0))) return false;
  // Four pairs determine the mapping only with no three points on a line.
  if (n == 4) {
    for (const std::vector<XYd>* pts : {&src, &dst}) {
      double scale = 0;
      for (const XYd& a : *pts)
        for (const XYd& b : *pts) scale = std::max(scale, std::hypot(a.x - b.x, a.y - b.y));
      for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
          for (int c = b + 1; c < 4; ++c) {
            const XYd &p = (*pts)[a], &q = (*pts)[b], &r = (*pts)[c];
            double area2 = std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
            // area2 is twice the triangle's area, and comparing it with the squared extent makes
            // the test independent of units: with a largest distance of 10 the limit is 10⁻⁴.
            if (area2 <= 1e-6 * scale * scale) return false;
          }
    }
  }
  double hc[9], hn[9];
  for (int i = 0; i < 9; ++i) hc[i] = vt.at<double>(8, i);
  // Row-vector form is the transpose of the column form.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) hn[3 * i + j] = hc[3 * j + i];
  // H = Ts · Hn · inverse(Td)
  double tdi[9], tmp[9];
  if (!invert33(td, tdi)) return false;
  // With row vectors the product reads left to right: normalise the source, map it, then undo the
  // destination's normalisation.
  mul33(ts, hn, tmp);
  mul33(tmp, tdi, h);
  double norm = 0;
  for (int i = 0; i < 9; ++i) norm = std::max(norm, std::fabs(h[i]));
  if (!(norm > 0) || !std::isfinite(norm)) return false;
  double scale = h[8] != 0.0 ? h[8] : norm;
  for (int i = 0; i < 9; ++i) h[i] /= scale;
  double inv[9];
  // The inverse is not kept; computing it refuses a singular mapping.
  if (!invert33(h, inv)) return false;
  for (size_t k = 0; k < n; ++k) {
    double ox, oy;
    if (!mapPoint33(h, src[k].x, src[k].y, ox, oy)) return false;
  }
  return true;
}

}  // namespace detail

double _dlt33(ArrState state, const void* external, const void* local, M33d& h1, M33d& h2) {
  detail::Trace trace(state, "_dlt33");
  if (!detail::checkState(state)) return -1;
  if (!detail::checkVec(state, external, t::XYf, "_dlt33") || !detail::checkVec(state, local, t::XYf, "_dlt33"))
    return -1;
  const int n = vecLen(external);
  if (vecLen(local) != n) return detail::fail(state, "_dlt33: %d external and %d local points", n, vecLen(local)), -1;
  if (n < 4) return detail::fail(state, "_dlt33: at least 4 point pairs needed, got %d", n), -1;
  std::vector<XYd> e(static_cast<size_t>(n)), l(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    XYf a = vecData<XYf>(external)[i], b = vecData<XYf>(local)[i];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
      return detail::fail(state, "_dlt33: point pair %d is not finite", i + 1), -1;
    e[static_cast<size_t>(i)] = XYd{a.x, a.y};
    l[static_cast<size_t>(i)] = XYd{b.x, b.y};
  }
  double h[9], hi[9];
  if (!detail::fitHomography(l, e, h) || !detail::invert33(h, hi))
    return detail::fail(state, "_dlt33: degenerate point configuration"), -1;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    double x, y;
    if (!detail::mapPoint33(hi, e[static_cast<size_t>(i)].x, e[static_cast<size_t>(i)].y, x, y))
      return detail::fail(state, "_dlt33: degenerate point configuration"), -1;
    // Four points that each come back 0.5 away give sum = 1 and an answer of √(1 / 4) = 0.5.
    sum += (x - l[static_cast<size_t>(i)].x) * (x - l[static_cast<size_t>(i)].x) +
           (y - l[static_cast<size_t>(i)].y) * (y - l[static_cast<size_t>(i)].y);
  }
  // Written after the last failing return, which keeps h1 and h2 untouched on failure.
  for (int i = 0; i < 9; ++i) h1.m[i] = h[i], h2.m[i] = hi[i];
  return std::sqrt(sum / n);
}

}  // namespace kravik
