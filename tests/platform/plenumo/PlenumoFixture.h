// Clouds drawn with known answers for the 3D geometry library's tests, a state with a scope
// per test, and the scipy peer run in the system's python3.
#pragma once

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstring>
#include <map>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"
#include "support/TempDir.h"

namespace zyl::plenumotest {

using kravik::XYZf;
using kravik::XYZi;
using kravik::XYZWVf;
using V3 = Eigen::Vector3d;

inline V3 E(const XYZf& p) { return {p.x, p.y, p.z}; }
inline XYZf F(const V3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

class PlenumoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = kravik::newArrState(0, 0, 0);
    kravik::_newArrChain(state);
  }
  void TearDown() override {
    EXPECT_EQ(kravik::_errStr(state), nullptr) << kravik::_errStr(state);
    kravik::_deleteUnkept(state, 1);
    kravik::delArrState(state, nullptr);
  }
  // A one-row "XYZWVf" matrix (the form of collected ROI points).
  void* Row(const std::vector<XYZf>& pts) {
    void* m = kravik::_newMatrAlign(state, kravik::t::XYZWVf, 1, static_cast<int>(pts.size()), 0);
    for (size_t i = 0; i < pts.size(); ++i) kravik::matrRow<XYZWVf>(m, 0)[i] = {pts[i].x, pts[i].y, pts[i].z, 0, 0};
    return m;
  }
  void* Vec(const std::vector<XYZf>& pts) {
    void* v = kravik::_newVecAlign(state, kravik::t::XYZf, static_cast<int>(pts.size()), static_cast<int>(pts.size()), 0);
    std::copy(pts.begin(), pts.end(), kravik::vecData<XYZf>(v));
    return v;
  }
  // An ordered cloud rows × cols of the function's points (w = 1).
  template <class Fn>
  void* Grid(int rows, int cols, Fn fn) {
    void* m = kravik::_newMatrAlign(state, kravik::t::XYZWVf, rows, cols, 0);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const XYZf p = fn(r, c);
        kravik::matrRow<XYZWVf>(m, r)[c] = {p.x, p.y, p.z, 1, 0};
      }
    return m;
  }
  void* Runs(const std::vector<XYZi>& runs) {
    void* v = kravik::_newVecAlign(state, kravik::t::XYZi, static_cast<int>(runs.size()), static_cast<int>(runs.size()), 0);
    std::copy(runs.begin(), runs.end(), kravik::vecData<XYZi>(v));
    return v;
  }
  kravik::ArrState state = nullptr;
};

// Points on a cylinder (axis through p along unit d, radius r, length len) with Gaussian
// noise along the surface normal and a share of outliers spread over the box around it.
inline std::vector<XYZf> CylinderPoints(const V3& p, const V3& d, double r, double len, int n, double noise,
                                        double outliers, unsigned seed, double sector = 2 * M_PI) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> g(0, noise);
  const V3 a = d.unitOrthogonal(), b = d.cross(a);
  std::vector<XYZf> out;
  for (int i = 0; i < n; ++i) {
    if (u(rng) < outliers) {
      out.push_back(F(p + (u(rng) * len) * d + (u(rng) - 0.5) * 3 * r * a + (u(rng) - 0.5) * 3 * r * b));
      continue;
    }
    const double t = u(rng) * len, phi = u(rng) * sector, rr = r + g(rng);
    out.push_back(F(p + t * d + rr * std::cos(phi) * a + rr * std::sin(phi) * b));
  }
  return out;
}

inline std::vector<XYZf> SpherePoints(const V3& c, double r, int n, double noise, double outliers, unsigned seed,
                                      double capZ = -1.0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::normal_distribution<double> g(0, noise);
  std::vector<XYZf> out;
  while (static_cast<int>(out.size()) < n) {
    if (u(rng) < outliers) {
      out.push_back(F(c + V3(u(rng) - 0.5, u(rng) - 0.5, u(rng) - 0.5) * 3 * r));
      continue;
    }
    std::normal_distribution<double> unit(0, 1);
    const V3 dir = V3(unit(rng), unit(rng), unit(rng)).normalized();
    if (dir.z() < capZ) continue;  // a cap seen from above
    out.push_back(F(c + (r + g(rng)) * dir));
  }
  return out;
}

// Runs a python3 program with scipy on a text of numbers and reads back its numbers; empty
// when python3 or scipy is missing.
inline std::vector<double> RunScipy(const std::string& program, const std::string& data) {
  if (::access("/usr/bin/python3", X_OK) != 0) return {};
  test::TTempDir dir("zyl_scipy");
  const std::string py = dir / "peer.py", in = dir / "in.txt", out = dir / "out.txt";
  std::ofstream(py) << program;
  std::ofstream(in) << data;
  const std::string cmd = "/usr/bin/python3 " + py + " " + in + " " + out + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream f(out);
  std::vector<double> v;
  double x;
  while (f >> x) v.push_back(x);
  return v;
}

inline std::string PointsText(const std::vector<XYZf>& pts) {
  std::ostringstream s;
  s.precision(9);
  for (const XYZf& p : pts) s << p.x << ' ' << p.y << ' ' << p.z << '\n';
  return s.str();
}

inline double AngleDeg(const V3& a, const V3& b) {
  return std::acos(std::clamp(std::fabs(a.normalized().dot(b.normalized())), 0.0, 1.0)) * 180 / M_PI;
}

}  // namespace zyl::plenumotest
