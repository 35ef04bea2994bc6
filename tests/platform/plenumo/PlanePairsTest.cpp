// The plane-pair finder on an ordered cloud of a crease (a floor and a face rising at 30°):
// a template taught on one crease is found on a moved and turned one with its pose, the
// matches along the crease kept apart by the kill radius; limits and time are kept.
#include "PlenumoFixture.h"
#include "platform/plenumo/PlenumoAnalysis.h"
#include "platform/plenumo/PlenumoPlanePairs.h"

namespace zyl::plenumotest {
namespace {

using namespace zyl::plenumo;

const double kTan = std::tan(30 * M_PI / 180);

// The crease at column `at`: z = 0 before it, rising at 30° after.
XYZf Crease(int r, int c, double at) { return F({double(c), double(r), c < at ? 0.0 : (c - at) * kTan}); }

class PlanePairsTest : public PlenumoTest {
 protected:
  // The template from a crease at column 50: patches of radius 8 around o = (42, 40, 0) and
  // u = (58, 40, 8·tan 30°), normalised as the template editor does.
  void Teach() {
    void* cloud = Grid(80, 100, [](int r, int c) { return Crease(r, c, 50); });
    void *pts = nullptr, *nrm = nullptr;
    ASSERT_EQ(CalculateNormals(state, cloud, nullptr, 5, &pts, &nrm), nullptr);
    const V3 o(42, 40, 0), u(58, 40, 8 * kTan);
    int ci = -1, di = -1;
    double bc = 1e9, bd = 1e9;
    for (int i = 0; i < kravik::vecLen(pts); ++i) {
      const V3 p = E(kravik::vecData<XYZf>(pts)[i]);
      if ((p - o).norm() < bc) bc = (p - o).norm(), ci = i;
      if ((p - u).norm() < bd) bd = (p - u).norm(), di = i;
    }
    const V3 w = E(kravik::vecData<XYZf>(nrm)[ci]);
    const V3 a = -w, e = (u - o).cross(a), f = a.cross(e);
    B.col(0) = a.normalized();
    B.col(1) = e.normalized();
    B.col(2) = f.normalized();
    origin = o;
    auto add = [&](int i) {
      tp.push_back(F(B.transpose() * (E(kravik::vecData<XYZf>(pts)[i]) - o)));
      tn.push_back(F(B.transpose() * E(kravik::vecData<XYZf>(nrm)[i])));
    };
    add(ci);
    add(di);
    for (int i = 0; i < kravik::vecLen(pts); ++i) {
      const V3 p = E(kravik::vecData<XYZf>(pts)[i]);
      if (i != ci && i != di && ((p - o).norm() < 8 || (p - u).norm() < 8) && std::fabs(p.x() - 50) > 2) add(i);
    }
    cn = w.dot(E(kravik::vecData<XYZf>(nrm)[di]));
    h = (u - o).dot(w);
  }
  const char* Find(void* cloud, float kill, int32_t& count, void*& recs, float minMatch = 0.8f, float seconds = 0) {
    const double theta = std::acos(cn), au = 5 * M_PI / 180;
    return SimulPlaneFinder(state, cloud, Vec(tp), Vec(tn), float(std::cos(theta + au)), float(std::cos(theta - au)),
                            float(std::cos(au)), float(h - 3), float(h + 3), 10, 20, 0, 0, 5, 5, 0.3f, minMatch, 0.2f,
                            0.1f, 0.1f, kill, seconds, &count, &recs);
  }
  std::vector<XYZf> tp, tn;
  Eigen::Matrix3d B;
  V3 origin;
  double cn = 0, h = 0;
};

TEST_F(PlanePairsTest, FindsAMovedAndTurnedCrease) {
  Teach();
  ASSERT_GT(tp.size(), 100u);
  EXPECT_LT((E(tp[0])).norm(), 1e-4);
  EXPECT_LT((E(tn[0]) - V3(-1, 0, 0)).norm(), 1e-3);
  // The scene: the crease at column 60, the whole turned 20° about z and moved.
  const Eigen::Matrix3d Rz = Eigen::AngleAxisd(20 * M_PI / 180, V3::UnitZ()).toRotationMatrix();
  const V3 shift(5, -3, 2);
  void* scene = Grid(90, 110, [&](int r, int c) { return F(Rz * E(Crease(r, c, 60)) + shift); });
  int32_t count = 0;
  void* recs = nullptr;
  ASSERT_EQ(Find(scene, 12, count, recs), nullptr);
  // The crease runs 90 rows: several matches along it, 12 apart at least.
  ASSERT_GE(count, 3);
  // Each match: the template's frame where the taught one moved to, up to a slide along the
  // crease (the pair of planes looks the same all along it).
  const V3 along = Rz * V3::UnitY();
  for (int k = 0; k < count; ++k) {
    TPlanePairMatch m;
    std::memcpy(&m, kravik::matrRow<float>(recs, k), 80);
    Eigen::Matrix3d R;
    for (int i = 0; i < 9; ++i) R(i / 3, i % 3) = m.Rotation.m[i];
    // Taught: template x ↦ o + B·x; moved: Rz·(o + (10, 0, 0) + B·x) + shift.
    const Eigen::Matrix3d expectR = (Rz * B).transpose();
    const double angle = Eigen::AngleAxisd(R * expectR.transpose()).angle() * 180 / M_PI;
    EXPECT_LT(angle, 1.0) << k;
    const V3 expectO = Rz * (origin + V3(10, 0, 0)) + shift, off = E(m.Translation) - expectO;
    EXPECT_LT((off - off.dot(along) * along).norm(), 0.3) << k;
    EXPECT_GT(-m.Cost, 900) << k;  // the quality
    EXPECT_EQ(m.Total, static_cast<int>(tp.size()));
    EXPECT_GE(m.Matched, 0.8 * m.Total);
    // Apart by the kill radius.
    for (int j = 0; j < k; ++j) {
      TPlanePairMatch o;
      std::memcpy(&o, kravik::matrRow<float>(recs, j), 80);
      EXPECT_GE((E(o.Translation) - E(m.Translation)).norm(), 12);
      EXPECT_LE(o.Cost, m.Cost);  // best first
    }
  }
  // Only the searchable points count: with the crease outside them nothing is found.
  for (int r = 0; r < 90; ++r)
    for (int c = 50; c < 110; ++c) kravik::matrRow<XYZWVf>(scene, r)[c].w = 0;
  ASSERT_EQ(Find(scene, 12, count, recs), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(PlanePairsTest, FlatFloorHasNoCreaseAndInputsAreChecked) {
  Teach();
  void* floor = Grid(60, 60, [](int r, int c) { return XYZf{float(c), float(r), 0}; });
  int32_t count = -1;
  void* recs = nullptr;
  ASSERT_EQ(Find(floor, 12, count, recs, 0.3f), nullptr);
  EXPECT_EQ(count, 0);
  std::vector<XYZf> one(tp.begin(), tp.begin() + 1);
  EXPECT_STREQ(SimulPlaneFinder(state, floor, Vec(one), Vec(one), 0, 1, 1, 0, 1, 0, 1, 0, 0, 5, 5, 1, 0.4f, 0.4f,
                                0.4f, 0.4f, 5, 0, &count, &recs),
               "template of fewer than 2 points");
  EXPECT_STREQ(SimulPlaneFinder(state, floor, Vec(tp), Vec(one), 0, 1, 1, 0, 1, 0, 1, 0, 0, 5, 5, 1, 0.4f, 0.4f,
                                0.4f, 0.4f, 5, 0, &count, &recs),
               "template points and normals differ in number");
  EXPECT_STREQ(SimulPlaneFinder(state, floor, Vec(tp), Vec(tn), 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 5, 1, 0.4f, 0.4f, 0.4f,
                                0.4f, 5, 0, &count, &recs),
               "stride below 1");
  EXPECT_STREQ(SimulPlaneFinder(state, Vec(tp), Vec(tp), Vec(tn), 0, 1, 1, 0, 1, 0, 1, 0, 0, 5, 5, 1, 0.4f, 0.4f,
                                0.4f, 0.4f, 5, 0, &count, &recs),
               "cloud is no XYZWVf matrix");
}

}  // namespace
}  // namespace zyl::plenumotest
