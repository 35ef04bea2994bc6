// The minimisers of the fits: a least-squares problem (residuals of a parameter vector) is
// minimised from a start by one of six methods, each followed by a Levenberg–Marquardt
// polish on the same residuals, so that every method that reaches the optimum's basin ends
// at the same least-squares answer; the methods differ in how far from the start they find
// that basin.
//
// Method codes: 10 random search, 20 conjugate gradients (Fletcher–Reeves), 21 conjugate
// gradients (Polak–Ribière), 22 steepest descent, 30 Nelder–Mead (classic coefficients 1, 2,
// ½, ½), 31 Nelder–Mead with coefficients adapted to the dimension.  Gradients and Jacobians
// are central differences.  Every method is deterministic (the random search restarts its
// generator from a fixed seed).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zyl::plenumo {

enum TMinimiser : int {
  kRandom = 10,
  kFletcherReeves = 20,
  kPolakRibiere = 21,
  kSteepestDescent = 22,
  kNelderMead = 30,
  kNelderMeadAdaptive = 31,
};
bool IsMinimiser(int method);

struct TLsqProblem {
  int Params = 0;
  // The residuals at x (their count fixed by the problem).
  std::function<void(const double* x, std::vector<double>& r)> Residuals;
  // A typical step per parameter (the random search's and the simplex's first steps).
  std::vector<double> Scale;
  // Optional: moves the parametrisation's base to x and sets x to the new base's
  // coordinates (zeros for a local chart); called after each accepted polish step.
  std::function<void(std::vector<double>& x)> Rebase;
};

// Σ r² at x.
double SumOfSquares(const TLsqProblem& p, const std::vector<double>& x);
// Minimises Σ r² from x (replaced by the minimum) and answers the minimum; false in `ok`
// when the residuals are not finite at the start.
double Minimise(const TLsqProblem& p, int method, std::vector<double>& x, bool& ok);

}  // namespace zyl::plenumo
