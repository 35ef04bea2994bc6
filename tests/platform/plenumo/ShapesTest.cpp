// Cylinder and sphere fits on noisy clouds with outliers: within the noise of the truth,
// repeatable, every minimiser at the least-squares optimum, and at least as close as scipy's
// least_squares on the same points; the radius band and the refused inputs.
#include <cstring>

#include "PlenumoFixture.h"
#include "platform/plenumo/PlenumoMinimise.h"
#include "platform/plenumo/PlenumoShapes.h"

namespace zyl::plenumotest {
namespace {

using namespace zyl::plenumo;

// scipy: the cylinder through (px, py, pz) along (sin t cos f, sin t sin f, cos t), radius r,
// from the start given on the first line; `loss` as least_squares takes it.
std::string CylinderPeer(const std::string& loss) {
  return R"(import sys, numpy as np
from scipy.optimize import least_squares
lines = open(sys.argv[1]).read().split('\n')
start = np.array([float(v) for v in lines[0].split()])
q = np.array([[float(v) for v in l.split()] for l in lines[1:] if l.strip()])
def dirn(t, f): return np.array([np.sin(t)*np.cos(f), np.sin(t)*np.sin(f), np.cos(t)])
def res(x):
    d = dirn(x[3], x[4]); w = q - x[:3]
    return np.linalg.norm(w - np.outer(w @ d, d), axis=1) - x[5]
p, d, r = start[:3], start[3:6] / np.linalg.norm(start[3:6]), start[6]
x0 = np.r_[p, np.arccos(d[2]), np.arctan2(d[1], d[0]), r]
s = least_squares(res, x0, loss=')" + loss + R"(', f_scale=0.3, xtol=1e-14, ftol=1e-14, gtol=1e-14, max_nfev=20000)
d = dirn(s.x[3], s.x[4])
open(sys.argv[2], 'w').write(' '.join(repr(float(v)) for v in list(s.x[:3]) + list(d) + [s.x[5]]))
)";
}

std::string SpherePeer(const std::string& loss) {
  return R"(import sys, numpy as np
from scipy.optimize import least_squares
lines = open(sys.argv[1]).read().split('\n')
x0 = np.array([float(v) for v in lines[0].split()])
q = np.array([[float(v) for v in l.split()] for l in lines[1:] if l.strip()])
res = lambda x: np.linalg.norm(q - x[:3], axis=1) - x[3]
s = least_squares(res, x0, loss=')" + loss + R"(', f_scale=0.3, xtol=1e-14, ftol=1e-14, gtol=1e-14, max_nfev=20000)
open(sys.argv[2], 'w').write(' '.join(repr(float(v)) for v in s.x))
)";
}

struct TCylErr {
  double angle, offset, radius;
  double Sum() const { return angle / 0.1 + offset / 0.02 + radius / 0.02; }  // in units of the noise's reach
};

// Axis angle (degrees), distance of the fitted axis from the true one at the true axis point,
// radius error.
TCylErr Errors(const V3& p, const V3& d, double r, const V3& tp, const V3& td, double tr) {
  const V3 dn = d.normalized();
  const V3 w = tp - p;
  return {AngleDeg(dn, td), (w - w.dot(dn) * dn).norm(), std::fabs(r - tr)};
}

class ShapesTest : public PlenumoTest {
 protected:
  const V3 tp{10, -5, 3}, td = V3(0.2, 1, 0.3).normalized();
  const double tr = 25;
};

TEST_F(ShapesTest, CylinderWithOutliersBeatsRobustScipy) {
  const std::vector<XYZf> pts = CylinderPoints(tp, td, tr, 80, 3000, 0.05, 0.15, 3);
  void* cloud = Row(pts);
  TCylinder c;
  float ms = -1;
  void* runs = nullptr;
  ASSERT_EQ(FitCylinder2(state, cloud, nullptr, kNelderMeadAdaptive, 50, 1000, 10, 50, 25, 10, 0.3f, &ms, &runs, &c),
            nullptr);
  const TCylErr ours = Errors(E(c.p), E(c.d), c.r, tp, td, tr);
  EXPECT_LT(ours.angle, 0.1);
  EXPECT_LT(ours.offset, 0.02);
  EXPECT_LT(ours.radius, 0.02);
  EXPECT_NEAR(std::sqrt(ms), 0.05, 0.01);  // the inliers' spread is the noise
  ASSERT_NE(runs, nullptr);
  int inliers = 0;
  for (int i = 0; i < kravik::vecLen(runs); ++i) inliers += kravik::vecData<XYZi>(runs)[i].z;
  EXPECT_GT(inliers, 0.8 * 3000);
  EXPECT_NEAR(c.t0, 0, 0);
  EXPECT_NEAR(c.t1, 80, 2);
  // Repeatable.
  TCylinder again;
  float ms2;
  void* runs2 = nullptr;
  ASSERT_EQ(FitCylinder2(state, cloud, nullptr, kNelderMeadAdaptive, 50, 1000, 10, 50, 25, 10, 0.3f, &ms2, &runs2,
                         &again),
            nullptr);
  EXPECT_EQ(std::memcmp(&c, &again, sizeof c), 0);
  // scipy's robust least squares from a start near the truth, on the same points.
  std::ostringstream start;
  start << tp.x() + 1 << ' ' << tp.y() << ' ' << tp.z() - 1 << ' ' << td.x() + 0.05 << ' ' << td.y() << ' '
        << td.z() << ' ' << 24 << '\n';
  const std::vector<double> s = RunScipy(CylinderPeer("soft_l1"), start.str() + PointsText(pts));
  ASSERT_EQ(s.size(), 7u) << "scipy missing";
  const TCylErr peer = Errors({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6], tp, td, tr);
  std::printf("cylinder with outliers: ours angle %.4f° offset %.4f radius %.4f; scipy soft_l1 %.4f° %.4f %.4f\n",
              ours.angle, ours.offset, ours.radius, peer.angle, peer.offset, peer.radius);
  EXPECT_LE(ours.Sum(), peer.Sum() * 1.05 + 0.05);
}

// Every minimiser from a start 5° and 2 units off reaches the least-squares optimum that
// scipy finds from the same start.
TEST_F(ShapesTest, EveryMinimiserReachesTheScipyOptimum) {
  const std::vector<XYZf> pts = CylinderPoints(tp, td, tr, 80, 1500, 0.05, 0, 4, M_PI);  // half a cylinder
  void* cloud = Row(pts);
  const V3 gd = Eigen::AngleAxisd(5 * M_PI / 180, td.unitOrthogonal()) * td;
  const TCylinder guess{F(tp + V3(1.5, 0, -1.3)), F(gd), 27, 0, 80};
  std::ostringstream start;
  start << guess.p.x << ' ' << guess.p.y << ' ' << guess.p.z << ' ' << guess.d.x << ' ' << guess.d.y << ' '
        << guess.d.z << ' ' << guess.r << '\n';
  const std::vector<double> s = RunScipy(CylinderPeer("linear"), start.str() + PointsText(pts));
  ASSERT_EQ(s.size(), 7u) << "scipy missing";
  const TCylErr peer = Errors({s[0], s[1], s[2]}, {s[3], s[4], s[5]}, s[6], tp, td, tr);
  const TCylinder peerCyl{F({s[0], s[1], s[2]}), F({s[3], s[4], s[5]}), float(s[6]), 0, 0};
  double peerCost = 0;
  for (const XYZf& q : pts) peerCost += std::pow(CylinderResidual(peerCyl, q), 2);
  for (int method : {kRandom, kFletcherReeves, kPolakRibiere, kSteepestDescent, kNelderMead, kNelderMeadAdaptive}) {
    TCylinder c;
    float ms = -1;
    ASSERT_EQ(FitCylinder_7(state, cloud, nullptr, &guess, 25, 10, method, &ms, &c), nullptr) << method;
    const TCylErr ours = Errors(E(c.p), E(c.d), c.r, tp, td, tr);
    std::printf("method %d: ours angle %.5f° offset %.5f radius %.5f rms %.5f; scipy %.5f° %.5f %.5f\n", method,
                ours.angle, ours.offset, ours.radius, std::sqrt(ms), peer.angle, peer.offset, peer.radius);
    EXPECT_LE(ms * pts.size(), peerCost * (1 + 1e-5)) << method;
    EXPECT_LT(ours.angle, 0.1) << method;
    EXPECT_LT(ours.offset, 0.05) << method;
    EXPECT_LT(ours.radius, 0.05) << method;
    EXPECT_NEAR(c.t1, 80, 2) << method;
    EXPECT_NEAR(E(c.d).norm(), 1, 1e-6);
  }
}

TEST_F(ShapesTest, RansacAloneAndTheRadiusBand) {
  const std::vector<XYZf> pts = CylinderPoints(tp, td, tr, 80, 2000, 0.05, 0.2, 5);
  void* cloud = Row(pts);
  TCylinder c;
  ASSERT_EQ(CylinderRANSAC(state, cloud, nullptr, 500, 10, 50, 25, 10, 0.3f, &c), nullptr);
  const TCylErr e = Errors(E(c.p), E(c.d), c.r, tp, td, tr);
  EXPECT_LT(e.angle, 3);  // a sample's cylinder: near, not fitted
  EXPECT_LT(e.radius, 1.5);
  // A tolerance of 0 holds the radius; a band that excludes the truth keeps its edge.
  void* clean = Row(CylinderPoints(tp, td, tr, 80, 1000, 0.05, 0, 15));
  struct Case {
    float nominal, tolerance, expect;
  } cases[] = {{20, 0, 20}, {30, 2, 28}, {25, 10, 25}};
  const TCylinder guess{F(tp), F(td), 25, 0, 80};
  for (const Case& k : cases) {
    TCylinder f;
    float ms;
    ASSERT_EQ(FitCylinder_7(state, clean, nullptr, &guess, k.nominal, k.tolerance, kNelderMead, &ms, &f), nullptr);
    EXPECT_NEAR(f.r, k.expect, 0.3) << k.nominal << " ± " << k.tolerance;
    EXPECT_GE(f.r, k.nominal - k.tolerance - 1e-4);
    EXPECT_LE(f.r, k.nominal + k.tolerance + 1e-4);
  }
}

TEST_F(ShapesTest, SpheresAgainstScipy) {
  const V3 c0(-4, 7, 12);
  const std::vector<XYZf> pts = SpherePoints(c0, 30, 3000, 0.05, 0.15, 6, 0.2);  // a cap seen from above
  void* cloud = Row(pts);
  Cir3f s;
  float ms = -1;
  void* runs = nullptr;
  ASSERT_EQ(FitSphere2(state, cloud, nullptr, kNelderMead, 50, 1000, 5, 60, 30, 10, 0.3f, &ms, &runs, &s), nullptr);
  const double oursC = (V3(s.x, s.y, s.z) - c0).norm(), oursR = std::fabs(s.r - 30);
  EXPECT_LT(oursC, 0.05);
  EXPECT_LT(oursR, 0.05);
  std::ostringstream start;
  start << c0.x() + 1 << ' ' << c0.y() - 1 << ' ' << c0.z() + 1 << " 29\n";
  const std::vector<double> p = RunScipy(SpherePeer("soft_l1"), start.str() + PointsText(pts));
  ASSERT_EQ(p.size(), 4u) << "scipy missing";
  const double peerC = (V3(p[0], p[1], p[2]) - c0).norm(), peerR = std::fabs(p[3] - 30);
  std::printf("sphere cap with outliers: ours centre %.4f radius %.4f; scipy soft_l1 %.4f %.4f\n", oursC, oursR, peerC,
              peerR);
  EXPECT_LE(oursC + oursR, (peerC + peerR) * 1.05 + 0.01);
  // From a guess, every minimiser: free radius, the least-squares optimum of the inliers.
  std::vector<XYZf> clean = SpherePoints(c0, 30, 1500, 0.05, 0, 7, 0.2);
  void* cleanCloud = Row(clean);
  const Cir3f guess{float(c0.x() + 2), float(c0.y() - 1), float(c0.z() + 2), 27};
  for (int method : {kRandom, kFletcherReeves, kPolakRibiere, kSteepestDescent, kNelderMead, kNelderMeadAdaptive}) {
    Cir3f f;
    ASSERT_EQ(FitSphere(state, cleanCloud, nullptr, &guess, method, &ms, &f), nullptr) << method;
    EXPECT_LT((V3(f.x, f.y, f.z) - c0).norm(), 0.05) << method;
    EXPECT_NEAR(f.r, 30, 0.05) << method;
  }
  ASSERT_EQ(SphereRANSAC(state, cloud, nullptr, 500, 5, 60, 30, 10, 0.3f, &s), nullptr);
  EXPECT_LT((V3(s.x, s.y, s.z) - c0).norm(), 1.5);
}

TEST_F(ShapesTest, SubsetsTakeOnlyTheirRuns) {
  // Row 0 holds a sphere's points, row 1 noise: the runs of row 0 alone give the sphere.
  const std::vector<XYZf> sph = SpherePoints({0, 0, 0}, 10, 200, 0.01, 0, 8);
  void* m = kravik::_newMatrAlign(state, kravik::t::XYZWVf, 2, 200, 0);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-50, 50);
  for (int i = 0; i < 200; ++i) {
    kravik::matrRow<XYZWVf>(m, 0)[i] = {sph[i].x, sph[i].y, sph[i].z, 0, 0};
    kravik::matrRow<XYZWVf>(m, 1)[i] = {u(rng), u(rng), u(rng), 0, 0};
  }
  const Cir3f guess{1, 1, 1, 9};
  Cir3f s;
  float ms;
  ASSERT_EQ(FitSphere(state, m, Runs({{0, 0, 120}, {0, 120, 80}}), &guess, kNelderMead, &ms, &s), nullptr);
  EXPECT_NEAR(s.r, 10, 0.01);
  EXPECT_LT(std::sqrt(ms), 0.02);
}

TEST_F(ShapesTest, RefusedInputs) {
  const std::vector<XYZf> pts = CylinderPoints(tp, td, tr, 80, 100, 0.05, 0, 9);
  void* cloud = Row(pts);
  void* four = Row({pts.begin(), pts.begin() + 4});
  const TCylinder guess{F(tp), F(td), 25, 0, 80}, flat{F(tp), {0, 0, 0}, 25, 0, 80};
  TCylinder c;
  float ms;
  void* runs;
  auto text = [](const char* e) { return std::string(e ? e : "(none)"); };
  EXPECT_EQ(text(FitCylinder_7(state, four, nullptr, &guess, 25, 10, 30, &ms, &c)), "too few points");
  EXPECT_EQ(text(FitCylinder_7(state, cloud, nullptr, &guess, 25, -1, 30, &ms, &c)), "radius tolerance below 0");
  EXPECT_EQ(text(FitCylinder_7(state, cloud, nullptr, &guess, 25, 10, 99, &ms, &c)), "unknown minimiser 99");
  EXPECT_EQ(text(FitCylinder_7(state, cloud, nullptr, &flat, 25, 10, 30, &ms, &c)), "guess axis is not a direction");
  EXPECT_EQ(text(CylinderRANSAC(state, cloud, nullptr, 0, 10, 50, 25, 10, 0.3f, &c)), "RANSAC sample count below 1");
  EXPECT_EQ(text(CylinderRANSAC(state, cloud, nullptr, 10, 50, 50, 25, 10, 0.3f, &c)),
            "RANSAC sample distances out of order");
  EXPECT_EQ(text(FitCylinder2(state, cloud, nullptr, 30, 5, 10, 10, 50, 25, 10, 0, &ms, &runs, &c)),
            "RANSAC epsilon must be above 0");
  EXPECT_EQ(text(FitCylinder_7(state, cloud, Runs({{0, 90, 20}}), &guess, 25, 10, 30, &ms, &c)),
            "subset run outside the points");
  EXPECT_EQ(text(FitSphere(state, Vec({{0, 0, 0}}), nullptr, nullptr, 30, &ms, nullptr)), "missing argument");
  // Points far from any cylinder of the band: nothing found, and said so.
  std::vector<XYZf> plane;
  for (int i = 0; i < 400; ++i) plane.push_back({float(i % 20), float(i / 20), 0});
  EXPECT_EQ(text(CylinderRANSAC(state, Row(plane), nullptr, 200, 1, 10, 200, 1, 0.01f, &c)), "no cylinder found");
}

}  // namespace
}  // namespace zyl::plenumotest
