// Power sums of a point set for the robust circle fits: whether a circle's sum of squared
// radial distances surely reaches a given one when every point lies within tol of it, with no
// pass over the points.  With f = ρ² − r² (a polynomial in the centre and the radius), Σ (ρ − r)² =
// Σ f² / (ρ + r)², and ρ + r ≤ 2r + tol for a point within tol; Σ f² expands into the sums.
#pragma once

#include <cmath>
#include <cstddef>

namespace kravik {

struct CircleSums {
  double x0 = 0, y0 = 0, m = 0, sm = 0;  // about the points' mean; sm = √m
  double w = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0, ww = 0, wx = 0, wy = 0;  // Σ W, X, Y, X², … (W = X² + Y²)
  double ax = 0, ay = 0, axy = 0, awx = 0, awy = 0;                          // Σ |X|, |Y|, |XY|, W|X|, W|Y|

  void Build(const double* xs, const double* ys, size_t n) {
    *this = CircleSums{};
    if (n == 0) return;
    m = static_cast<double>(n), sm = std::sqrt(m);
    for (size_t i = 0; i < n; ++i) x0 += xs[i], y0 += ys[i];
    x0 /= m, y0 /= m;
    for (size_t i = 0; i < n; ++i) {
      const double X = xs[i] - x0, Y = ys[i] - y0, W = X * X + Y * Y;
      w += W, x += X, y += Y, xx += X * X, yy += Y * Y, xy += X * Y, ww += W * W, wx += W * X, wy += W * Y;
      ax += std::fabs(X), ay += std::fabs(Y), axy += std::fabs(X * Y), awx += W * std::fabs(X), awy += W * std::fabs(Y);
    }
  }

  // A bound for Reaches from the best sum so far: at least √(sq / (1 − 10⁻⁹)).
  static double RootOf(double sq) { return std::sqrt(sq) * (1 + 2e-9); }

  // Whether Σ d² summed in any order over all points, d = |hypot(p − c) − r| as the fits form
  // it, surely reaches the sum whose RootOf is `root`, for a circle with every such d within
  // tol.  r may lie a few units in the last place from the fits' own radius.
  bool Reaches(double cx, double cy, double r, double tol, double root) const {
    constexpr double u = 0x1p-53;
    const double a = cx - x0, b = cy - y0, r2 = r * r;
    const double k = a * a + b * b - r2, ka = a * a + b * b + r2;
    // Σ (W − 2aX − 2bY + k)²
    const double f2 = ww + 4 * a * a * xx + 4 * b * b * yy + m * k * k - 4 * a * wx - 4 * b * wy + 2 * k * w +
                      8 * a * b * xy - 4 * a * k * x - 4 * b * k * y;
    // Σ (W + 2|aX| + 2|bY| + ka)², the sum of the magnitudes of every product above: each
    // rounding in the sums, the products and the shifted inputs (r's offset among them) is
    // relative to it
    const double A = std::fabs(a), B = std::fabs(b);
    const double t = ww + 4 * a * a * xx + 4 * b * b * yy + m * ka * ka + 4 * A * awx + 4 * B * awy + 2 * ka * w +
                     8 * A * B * axy + 4 * A * ka * ax + 4 * B * ka * ay;
    const double lo = f2 - 4 * (m + 64) * u * t * 1.01;
    if (!(lo > 0) || !std::isfinite(t) || !(r >= 0)) return false;
    // Each d lies within e of the exact |ρ − r| (a few units in the last place of ρ + r), and
    // ρ + r below `den`, so √Σd² ≥ √lo / den − e√m; a sum of at most 10⁶ terms in any order
    // lies within 10⁻⁹ of the exact one.  Compared squared, with room for its roundings.
    const double e = 1e-13 * (2 * r + 2 * tol + 2), den = (2 * r + tol + e) * (1 + 1e-12);
    const double need = (root + e * sm) * den;
    return lo * (1 - 4e-12) >= need * need;
  }
};

}  // namespace kravik
