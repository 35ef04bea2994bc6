// The 3D routines: closest points of two lines, the least-squares plane, subsets by index,
// the state's generator, the camera matrix of 2D–3D pairs and its decomposition, and the
// affine map of 3D pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/kravik/KravikDlt43.h"
#include "platform/kravik/KravikSpace.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class SpaceTest : public test::TDrawFixture {
 protected:
  void* xyz(const std::vector<XYZf>& v) { return vec(t::XYZf, v); }
  static cv::Vec3d V(XYZf p) { return {p.x, p.y, p.z}; }
  // The child of a tree by tag, its doubles (a matrix row by row).
  static std::vector<double> Child(const void* tree, const char* tag) {
    for (int i = 0; i < vecLen(tree); ++i) {
      const void* c = vecData<void*>(tree)[i];
      if (std::string(arrTag(c)) != tag) continue;
      std::vector<double> out;
      if (isMatr(c)) {
        for (int r = 0; r < arrRows(c); ++r)
          for (int k = 0; k < arrCols(c); ++k) out.push_back(matrRow<double>(c, r)[k]);
      } else {
        out.assign(vecData<double>(c), vecData<double>(c) + vecLen(c));
      }
      return out;
    }
    return {};
  }
};

TEST_F(SpaceTest, ClosestPointsOfTwoLines) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-10, 10);
  for (int k = 0; k < 50; ++k) {
    const Lin3f a{{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}}, b{{u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}};
    XYf st{};
    Lin3f seg{};
    const float r = _linIntersectLin3f(s, a, b, st, seg);
    const cv::Vec3d va = V(a.d), vb = V(b.d), d = V(seg.d);
    EXPECT_NEAR(r, cv::norm(va.cross(vb)) / (cv::norm(va) * cv::norm(vb)), 1e-5);
    // The connection is perpendicular to both and runs from a to b.
    EXPECT_NEAR(d.dot(va), 0, 1e-3);
    EXPECT_NEAR(d.dot(vb), 0, 1e-3);
    EXPECT_LT(cv::norm(V(a.p) + double(st.x) * va - V(seg.p)), 1e-3);
    EXPECT_LT(cv::norm(V(b.p) + double(st.y) * vb - (V(seg.p) + d)), 1e-3);
  }
  // Parallel lines and a zero direction: 0, outputs untouched.
  XYf st{7, 7};
  Lin3f seg{{7, 7, 7}, {7, 7, 7}};
  EXPECT_EQ(_linIntersectLin3f(s, {{0, 0, 0}, {1, 2, 3}}, {{1, 0, 0}, {2, 4, 6}}, st, seg), 0);
  EXPECT_EQ(_linIntersectLin3f(s, {{0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {2, 4, 6}}, st, seg), 0);
  EXPECT_EQ(st.x, 7);
  EXPECT_EQ(seg.p.x, 7);
}

TEST_F(SpaceTest, LeastSquaresPlane) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-20, 20);
  const cv::Vec3d n = cv::normalize(cv::Vec3d(1, -2, 3));
  std::vector<XYZf> pts;
  const cv::Vec3d a = cv::normalize(n.cross(cv::Vec3d(1, 0, 0))), b = n.cross(a);
  for (int i = 0; i < 200; ++i) {
    const cv::Vec3d p = 4.0 * n + double(u(rng)) * a + double(u(rng)) * b + (i % 2 ? 0.1 : -0.1) * n;
    pts.push_back({float(p[0]), float(p[1]), float(p[2])});
  }
  float rms = -1;
  const XYZWf e = pascal__fitPlane(s, xyz(pts), rms);
  EXPECT_NEAR(std::fabs(cv::Vec3d(e.x, e.y, e.z).dot(n)), 1, 1e-5);
  EXPECT_LE(e.w, 0);  // oriented with d ≤ 0
  EXPECT_NEAR(e.w, -4, 1e-3);
  EXPECT_LE(rms, 0.1001);  // the ±0.1 offsets, a little less where the fit tilts to them
  EXPECT_GT(rms, 0.098);
  EXPECT_EQ(_errStr(s), nullptr);
  const XYZWf none = pascal__fitPlane(s, xyz({{0, 0, 0}, {1, 0, 0}}), rms);
  EXPECT_EQ(none.x, 0);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
}

TEST_F(SpaceTest, IndexedSubsetAndGenerator) {
  void* v = xyz({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
  void* idx = vec<uint32_t>(t::UInt, {2, 0, 2});
  void* sub = _indexedSubVec(s, v, idx);
  ASSERT_TRUE(sub);
  ASSERT_EQ(vecLen(sub), 3);
  EXPECT_EQ(vecData<XYZf>(sub)[0].x, 2);
  EXPECT_EQ(vecData<XYZf>(sub)[1].x, 0);
  EXPECT_EQ(_indexedSubVec(s, v, vec<int32_t>(t::Int, {0, 3})), nullptr);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  // The same seed, the same sequence; every value in range, each one reached.
  std::vector<int> first, again;
  _setRandSeed(s, 10);
  for (int i = 0; i < 500; ++i) first.push_back(_randomu(s, 7));
  _setRandSeed(s, 10);
  for (int i = 0; i < 500; ++i) again.push_back(_randomu(s, 7));
  EXPECT_EQ(first, again);
  EXPECT_EQ(std::set<int>(first.begin(), first.end()), (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  // Another seed, another sequence.
  _setRandSeed(s, 11);
  std::vector<int> other;
  for (int i = 0; i < 500; ++i) other.push_back(_randomu(s, 7));
  EXPECT_NE(other, first);
  EXPECT_EQ(_randomu(s, 1), 0);
  // Doubles of the same sequence: in [0, 1), repeated after reseeding, spread evenly.
  _setRandSeed(s, 0);
  std::vector<double> d;
  for (int i = 0; i < 4000; ++i) d.push_back(_randomd(s));
  _setRandSeed(s, 0);
  EXPECT_EQ(_randomd(s), d[0]);
  double below = 0;
  for (double v : d) {
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
    below += v < 0.25;
  }
  EXPECT_NEAR(below / d.size(), 0.25, 0.03);
}

// Pairs of a camera of known pose and intrinsics: the matrix reproduces them, and its
// decomposition gives the camera back.
TEST_F(SpaceTest, CameraMatrixAndDecomposition) {
  // Column form: image ~ K·(R·w + t), R turned about z, then y, then x.
  auto turn = [](int axis, double a) {
    cv::Matx33d m = cv::Matx33d::eye();
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m(i, i) = m(j, j) = std::cos(a);
    m(i, j) = -std::sin(a);
    m(j, i) = std::sin(a);
    return m;
  };
  const cv::Matx33d R = turn(0, -0.4) * turn(1, 0.25) * turn(2, 0.6);
  const cv::Vec3d tvec(12, -30, 450);
  const cv::Matx33d K(700, 0, 300, 0, 710, 260, 0, 0, 1);
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> u(-80, 80);
  std::vector<cv::Point3d> w;
  std::vector<cv::Point2d> q;
  for (int i = 0; i < 10; ++i) {
    w.push_back({u(rng), u(rng), u(rng)});
    const cv::Vec3d h = K * (R * cv::Vec3d(w[i].x, w[i].y, w[i].z) + tvec);
    q.push_back({h[0] / h[2], h[1] / h[2]});
  }
  std::vector<XYZf> p3;
  std::vector<XYf> p2;
  for (size_t i = 0; i < w.size(); ++i) {
    p3.push_back({float(w[i].x), float(w[i].y), float(w[i].z)});
    p2.push_back({float(q[i].x), float(q[i].y)});
  }
  M43d M{};
  const double rms = _dlt43(s, xyz(p3), points(p2), M);
  ASSERT_GE(rms, 0) << _errStr(s);
  EXPECT_LT(rms, 1e-3);
  for (size_t i = 0; i < w.size(); ++i) {
    const double* k = M.m;
    const double x = w[i].x, y = w[i].y, z = w[i].z;
    const double uu = x * k[0] + y * k[3] + z * k[6] + k[9], vv = x * k[1] + y * k[4] + z * k[7] + k[10],
                 ww = x * k[2] + y * k[5] + z * k[8] + k[11];
    EXPECT_NEAR(uu / ww, q[i].x, 1e-3);
    EXPECT_NEAR(vv / ww, q[i].y, 1e-3);
    EXPECT_GT(ww, 0);  // before the camera
  }
  void* tree = _decompDlt43d(s, M);
  ASSERT_TRUE(tree) << _errStr(s);
  EXPECT_NEAR(Child(tree, "f")[0], 700, 1e-2);
  EXPECT_NEAR(Child(tree, "d1")[0], 710.0 / 700, 1e-5);
  EXPECT_NEAR(Child(tree, "d2")[0], 0, 1e-5);
  EXPECT_NEAR(Child(tree, "c_x")[0], 300, 1e-2);
  EXPECT_NEAR(Child(tree, "c_y")[0], 260, 1e-2);
  const std::vector<double> m = Child(tree, "M"), T = Child(tree, "T"), H = Child(tree, "H");
  ASSERT_EQ(m.size(), 9u);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[3 * i + j], R(j, i), 1e-5);  // row form: Rᵀ
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(T[i], tvec[i], 1e-2);
  EXPECT_NEAR(H[0], 700, 1e-2);
  EXPECT_NEAR(H[6], 300, 1e-2);
  EXPECT_NEAR(H[8], 1, 1e-9);
  // The angles are those of M for Rx·Ry·Rz (row vectors).
  const std::vector<double> a = Child(tree, "R");
  const cv::Matx33d Rx(1, 0, 0, 0, std::cos(a[0]), std::sin(a[0]), 0, -std::sin(a[0]), std::cos(a[0]));
  const cv::Matx33d Ry(std::cos(a[1]), 0, -std::sin(a[1]), 0, 1, 0, std::sin(a[1]), 0, std::cos(a[1]));
  const cv::Matx33d Rz(std::cos(a[2]), std::sin(a[2]), 0, -std::sin(a[2]), std::cos(a[2]), 0, 0, 0, 1);
  const cv::Matx33d Ra = Rx * Ry * Rz;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(Ra.val[i], m[i], 1e-5);
}

TEST_F(SpaceTest, CameraMatrixRefusesWhatDeterminesNoCamera) {
  std::vector<XYZf> flat;
  std::vector<XYf> img;
  for (int i = 0; i < 8; ++i) {
    flat.push_back({float(i % 3) * 10, float(i / 3) * 10, 0});
    img.push_back({float(i) * 3, float(i % 3) * 7});
  }
  M43d M{};
  M.m[0] = 42;
  EXPECT_LT(_dlt43(s, xyz(flat), points(img), M), 0);  // coplanar
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_LT(_dlt43(s, xyz({flat.begin(), flat.begin() + 5}), points({img.begin(), img.begin() + 5}), M), 0);
  _clearErr(s);
  EXPECT_EQ(M.m[0], 42);  // untouched
  EXPECT_EQ(_decompDlt43d(s, M43d{}), nullptr);
  _clearErr(s);
}

TEST_F(SpaceTest, AffineMapOfPointPairs) {
  const float L[12] = {0.9f, 0.1f, -0.2f, -0.3f, 1.1f, 0.05f, 0.2f, 0.0f, 0.8f, 5, -7, 12};
  std::vector<XYZf> src, dst;
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-30, 30);
  for (int i = 0; i < 9; ++i) {
    const XYZf p{u(rng), u(rng), u(rng)};
    src.push_back(p);
    dst.push_back({p.x * L[0] + p.y * L[3] + p.z * L[6] + L[9], p.x * L[1] + p.y * L[4] + p.z * L[7] + L[10],
                   p.x * L[2] + p.y * L[5] + p.z * L[8] + L[11]});
  }
  M43f M{};
  EXPECT_LT(_dlt(s, xyz(dst), xyz(src), M), 1e-4);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(M.m[i], L[i], 1e-4);
  // Sources in one plane: the linear part comes out singular.
  for (XYZf& p : src) p.z = 3;
  _dlt(s, xyz(dst), xyz(src), M);
  const cv::Matx33f lin(M.m[0], M.m[1], M.m[2], M.m[3], M.m[4], M.m[5], M.m[6], M.m[7], M.m[8]);
  EXPECT_NEAR(cv::determinant(lin), 0, 1e-5);
  EXPECT_LT(_dlt(s, xyz({{0, 0, 0}}), xyz({{0, 0, 0}}), M), 0);
  _clearErr(s);
}

}  // namespace
