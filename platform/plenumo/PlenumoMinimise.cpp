/*
 * Minimises a sum of squared residuals in two stages: Minimise measures the start, hands it to a
 * random, gradient or simplex search, and then lets Polish tighten the point that search reached.
 * The parameter vector x and its cost f travel together by reference through the stages, and a
 * search replaces them only by a strictly cheaper point. Trial points are measured through Cost,
 * which answers infinity for non-finite residuals, so such a trial is never accepted and the
 * searches need no error path. No state outlives a call.
 */
#include "platform/plenumo/PlenumoMinimise.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace zyl::plenumo {

namespace {

using Vec = std::vector<double>;

// A NaN or overflowing sum becomes +infinity. NaN would break the ordering that the simplex sort
// relies on, while infinity simply sorts last.
double Sum2(const Vec& r) {
  double s = 0;
  for (double v : r) s += v * v;
  return std::isfinite(s) ? s : std::numeric_limits<double>::infinity();
}

double Cost(const TLsqProblem& p, const Vec& x, Vec& work) {
  p.Residuals(x.data(), work);
  return Sum2(work);
}

// A relative step with a floor: a parameter of 250 is moved by 2.5e-4, one of 0 by 1e-6, so the
// quotient in Jacobian never divides by zero.
double StepOf(double v) { return 1e-6 * std::max(1.0, std::fabs(v)); }

// Residuals r and the Jacobian (rows × params) by central differences.
void Jacobian(const TLsqProblem& p, const Vec& x, Vec& r, Eigen::MatrixXd& J) {
  p.Residuals(x.data(), r);
  const int n = static_cast<int>(r.size());
  J.resize(n, p.Params);
  Vec xp = x, rp, rm;
  for (int k = 0; k < p.Params; ++k) {
    const double h = StepOf(x[k]);
    xp[k] = x[k] + h;
    p.Residuals(xp.data(), rp);
    xp[k] = x[k] - h;
    p.Residuals(xp.data(), rm);
    // Put back from x rather than by adding h again, so no rounding stays in this coordinate while
    // the next ones are varied.
    xp[k] = x[k];
    for (int i = 0; i < n; ++i) J(i, k) = (rp[i] - rm[i]) / (2 * h);
  }
}

// 2·Jᵀr.
Vec Gradient(const TLsqProblem& p, const Vec& x, double& f) {
  Vec r;
  Eigen::MatrixXd J;
  Jacobian(p, x, r, J);
  f = Sum2(r);
  const Eigen::Map<const Eigen::VectorXd> rv(r.data(), static_cast<Eigen::Index>(r.size()));
  const Eigen::VectorXd g = 2 * J.transpose() * rv;
  return Vec(g.data(), g.data() + g.size());
}

// Tries normally distributed steps around the best point and adapts their size: a success widens
// all steps by half, 4·Params failures in a row halve them. With 3 parameters that is 12 failures,
// and at most 1200 trials in all.
void RandomSearch(const TLsqProblem& p, Vec& x, double& f) {
  std::mt19937 rng(10);
  std::normal_distribution<double> nd(0, 1);
  Vec step = p.Scale, cand(x.size()), work;
  int fails = 0;
  for (int it = 0; it < 400 * p.Params; ++it) {
    for (size_t k = 0; k < x.size(); ++k) cand[k] = x[k] + step[k] * nd(rng);
    const double fc = Cost(p, cand, work);
    if (fc < f) {
      x = cand;
      f = fc;
      fails = 0;
      for (double& s : step) s *= 1.5;
    } else if (++fails >= 4 * p.Params) {
      fails = 0;
      bool tiny = true;
      for (size_t k = 0; k < step.size(); ++k) {
        step[k] *= 0.5;
        tiny = tiny && step[k] < 1e-9 * std::max(1.0, p.Scale[k]);
      }
      if (tiny) break;
    }
  }
}

// Conjugate gradients (or steepest descent) with a Gauss–Newton step length along the
// direction, halved until the cost falls.
void Gradients(const TLsqProblem& p, int method, Vec& x, double& f) {
  Vec g = Gradient(p, x, f), d(g.size()), work, cand(x.size());
  for (size_t k = 0; k < g.size(); ++k) d[k] = -g[k];
  for (int it = 0; it < 200 * p.Params; ++it) {
    double gd = 0;
    for (size_t k = 0; k < g.size(); ++k) gd += g[k] * d[k];
    if (!(gd < 0)) {  // not a descent direction: restart along the gradient
      for (size_t k = 0; k < g.size(); ++k) d[k] = -g[k];
      gd = 0;
      for (size_t k = 0; k < g.size(); ++k) gd += g[k] * d[k];
      // Even the plain gradient gives no descent, because it is zero or not a number; the negated
      // test catches both.
      if (!(gd < 0)) break;
    }
    // Along d the residuals change by J·d: the quadratic model's minimum.
    Vec r0, r1;
    p.Residuals(x.data(), r0);
    double hd = 0;
    for (size_t k = 0; k < d.size(); ++k) hd = std::max(hd, std::fabs(d[k]) / std::max(1.0, std::fabs(x[k])));
    // Scales the probe so that the largest relative change of a parameter is 1e-6, whatever the
    // length of d.
    const double h = 1e-6 / std::max(hd, 1e-300);
    for (size_t k = 0; k < x.size(); ++k) cand[k] = x[k] + h * d[k];
    p.Residuals(cand.data(), r1);
    double jd2 = 0;
    for (size_t i = 0; i < r0.size(); ++i) {
      const double v = (r1[i] - r0[i]) / h;
      jd2 += v * v;
    }
    // The cost along d is modelled as f + a·gd + a²·jd2, lowest at a = −gd / (2·jd2). For the
    // single residual r = x at x = 3: d = −6, gd = −36, jd2 = 36, so a = 0.5 lands on x = 0.
    double a = jd2 > 0 ? -gd / (2 * jd2) : 1.0;
    double fc = f;
    bool moved = false;
    for (int k = 0; k < 40; ++k, a *= 0.5) {
      for (size_t j = 0; j < x.size(); ++j) cand[j] = x[j] + a * d[j];
      fc = Cost(p, cand, work);
      if (fc < f) {
        moved = true;
        break;
      }
    }
    if (!moved) break;
    const double gain = f - fc;
    x = cand;
    f = fc;
    double fNew;
    Vec gn = Gradient(p, x, fNew);
    double beta = 0;
    // Every Params-th iteration forgets the earlier directions and restarts along the gradient;
    // with 3 parameters that happens at it = 2, 5, 8 and so on.
    if (method != kSteepestDescent && (it + 1) % p.Params != 0) {
      double gg = 0, nn = 0, ny = 0;
      for (size_t k = 0; k < g.size(); ++k) {
        gg += g[k] * g[k];
        nn += gn[k] * gn[k];
        ny += gn[k] * (gn[k] - g[k]);
      }
      beta = gg > 0 ? (method == kFletcherReeves ? nn / gg : std::max(0.0, ny / gg)) : 0;
    }
    for (size_t k = 0; k < d.size(); ++k) d[k] = -gn[k] + beta * d[k];
    g = std::move(gn);
    if (gain <= 1e-15 * (f + 1e-300)) break;
  }
}

void NelderMead(const TLsqProblem& p, bool adaptive, Vec& x, double& f) {
  const int n = p.Params;
  // For n = 2 the adaptive coefficients equal the classic 2, ½, ½; for n = 4 they are 1.5, 0.625
  // and 0.75, so the simplex changes its size more gently.
  const double alpha = 1, beta = adaptive ? 1 + 2.0 / n : 2, gamma = adaptive ? 0.75 - 0.5 / n : 0.5,
               delta = adaptive ? 1 - 1.0 / n : 0.5;
  std::vector<Vec> s(static_cast<size_t>(n + 1), x);
  Vec fs(static_cast<size_t>(n + 1)), work;
  fs[0] = f;
  for (int k = 0; k < n; ++k) {
    // Vertex 0 is the start and each other vertex moves one parameter by its scale. A scale of 0
    // would leave the simplex flat in that direction, and no later move could open it again.
    s[k + 1][k] += p.Scale[k];
    fs[k + 1] = Cost(p, s[k + 1], work);
  }
  std::vector<int> order(static_cast<size_t>(n + 1));
  Vec c(static_cast<size_t>(n)), xr(c.size()), xe(c.size()), xc(c.size());
  for (int it = 0; it < 2000 * n; ++it) {
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return fs[a] < fs[b]; });
    const int best = order[0], worst = order[n], second = order[n - 1];
    if (fs[worst] - fs[best] <= 1e-15 * (std::fabs(fs[best]) + 1e-300)) break;
    std::fill(c.begin(), c.end(), 0.0);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < n; ++k) c[k] += s[order[i]][k] / n;
    for (int k = 0; k < n; ++k) xr[k] = c[k] + alpha * (c[k] - s[worst][k]);
    const double fr = Cost(p, xr, work);
    if (fr < fs[best]) {
      for (int k = 0; k < n; ++k) xe[k] = c[k] + beta * (xr[k] - c[k]);
      const double fe = Cost(p, xe, work);
      if (fe < fr) {
        s[worst] = xe;
        fs[worst] = fe;
      } else {
        s[worst] = xr;
        fs[worst] = fr;
      }
    } else if (fr < fs[second]) {
      s[worst] = xr;
      fs[worst] = fr;
    } else {
      // Contracts from the better side: from the reflected point if it beats the worst vertex,
      // otherwise from the worst vertex itself.
      const bool outside = fr < fs[worst];
      for (int k = 0; k < n; ++k) xc[k] = outside ? c[k] + gamma * (xr[k] - c[k]) : c[k] - gamma * (c[k] - s[worst][k]);
      const double fc = Cost(p, xc, work);
      if (fc < std::min(fr, fs[worst])) {
        s[worst] = xc;
        fs[worst] = fc;
      } else {
        // Starts at 1 because order[0] is the best vertex, towards which the others are drawn and
        // which must stay put.
        for (int i = 1; i <= n; ++i) {
          Vec& v = s[order[i]];
          for (int k = 0; k < n; ++k) v[k] = s[best][k] + delta * (v[k] - s[best][k]);
          fs[order[i]] = Cost(p, v, work);
        }
      }
    }
  }
  const int b = static_cast<int>(std::min_element(fs.begin(), fs.end()) - fs.begin());
  if (fs[b] < f) {
    x = s[b];
    f = fs[b];
  }
}

// Levenberg–Marquardt from x.
void Polish(const TLsqProblem& p, Vec& x, double& f) {
  Vec r, cand, work;
  Eigen::MatrixXd J;
  double lambda = -1;
  for (int it = 0; it < 200; ++it) {
    Jacobian(p, x, r, J);
    f = Sum2(r);
    const Eigen::Map<const Eigen::VectorXd> rv(r.data(), static_cast<Eigen::Index>(r.size()));
    const Eigen::MatrixXd A = J.transpose() * J;
    const Eigen::VectorXd g = J.transpose() * rv;
    if (lambda < 0) lambda = 1e-3 * std::max(1e-12, A.diagonal().maxCoeff());
    bool improved = false;
    for (int k = 0; k < 30 && !improved; ++k) {
      Eigen::MatrixXd Ad = A;
      // Damping is proportional to each parameter's own curvature; the floor keeps the diagonal
      // positive for a parameter that has no effect on the residuals.
      for (int i = 0; i < Ad.rows(); ++i) Ad(i, i) += lambda * std::max(A(i, i), 1e-12);
      const Eigen::VectorXd step = Ad.ldlt().solve(-g);
      cand = x;
      for (int i = 0; i < p.Params; ++i) cand[i] += step[i];
      const double fc = Cost(p, cand, work);
      if (fc < f) {
        const double gain = f - fc;
        x = cand;
        f = fc;
        lambda = std::max(lambda / 3, 1e-15);
        improved = true;
        // Rebase may rewrite x, so r and J no longer belong to it; the outer loop computes both
        // anew before the next step.
        if (p.Rebase) p.Rebase(x);
        if (gain <= 1e-14 * (f + 1e-300) || step.norm() <= 1e-13 * (1 + Eigen::Map<Eigen::VectorXd>(x.data(), p.Params).norm()))
          return;
      } else {
        lambda *= 4;
      }
    }
    if (!improved) return;
  }
}

}  // namespace

// Minimise does not refuse an unknown code but runs the adaptive simplex for it, so a caller that
// wants an error has to ask here first.
bool IsMinimiser(int m) {
  return m == kRandom || m == kFletcherReeves || m == kPolakRibiere || m == kSteepestDescent || m == kNelderMead ||
         m == kNelderMeadAdaptive;
}

double SumOfSquares(const TLsqProblem& p, const std::vector<double>& x) {
  Vec work;
  return Cost(p, x, work);
}

// On non-finite residuals at the start, x is left alone and infinity is returned. With Rebase set,
// x comes back in the coordinates of the last base.
double Minimise(const TLsqProblem& p, int method, std::vector<double>& x, bool& ok) {
  Vec work;
  double f = Cost(p, x, work);
  ok = std::isfinite(f);
  if (!ok) return f;
  switch (method) {
    case kRandom:
      RandomSearch(p, x, f);
      break;
    case kFletcherReeves:
    case kPolakRibiere:
    case kSteepestDescent:
      Gradients(p, method, x, f);
      break;
    case kNelderMead:
      NelderMead(p, false, x, f);
      break;
    default:
      NelderMead(p, true, x, f);
      break;
  }
  Polish(p, x, f);
  return f;
}

}  // namespace zyl::plenumo
