// Open polylines: their pieces inside a box, points stepped evenly along them and band
// profiles sampled along them, on paths and ramps with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/kravik/KravikPaths.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class PathsTest : public test::TDrawFixture {
 protected:
  static std::vector<XYf> Points(const void* v) {
    const XYf* p = vecData<XYf>(v);
    return {p, p + vecLen(v)};
  }
  static void ExpectPoint(XYf p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
  }
};

TEST_F(PathsTest, PiecesInsideABox) {
  // in, out across the right border, back in, and out over the bottom
  void* path = points({{5, 5}, {5, 15}, {8, 15}, {8, 5}, {12, 5}});
  void* pieces = _clipPaths2f(s, path, 0, 0, 10, 10);
  ASSERT_TRUE(pieces);
  ASSERT_EQ(vecLen(pieces), 2);
  const std::vector<XYf> a = Points(vecData<void*>(pieces)[0]), b = Points(vecData<void*>(pieces)[1]);
  ASSERT_EQ(a.size(), 2u);
  ExpectPoint(a[0], 5, 5);
  ExpectPoint(a[1], 5, 10);
  ASSERT_EQ(b.size(), 3u);
  ExpectPoint(b[0], 8, 10);
  ExpectPoint(b[1], 8, 5);
  ExpectPoint(b[2], 10, 5);
  // wholly inside: itself; wholly outside or only touching a corner: nothing
  struct {
    std::vector<XYf> path;
    int pieces;
  } cases[] = {{{{1, 1}, {2, 9}, {9, 9}}, 1}, {{{11, 1}, {20, 9}}, 0}, {{{12, 8}, {8, 12}}, 0}, {{{10, 5}, {10, 8}}, 1}};
  for (auto& c : cases) {
    void* r = _clipPaths2f(s, points(c.path), 0, 0, 10, 10);
    ASSERT_TRUE(r);
    EXPECT_EQ(vecLen(r), c.pieces);
  }
  EXPECT_EQ(_clipPaths2f(s, floats({1, 2}), 0, 0, 10, 10), nullptr);
  _clearErr(s);
  EXPECT_EQ(_clipPaths2f(s, path, 0, 0, -1, 10), nullptr);
  _clearErr(s);
}

TEST_F(PathsTest, PointsSteppedByArcLength) {
  // an L of length 20: five points 5 apart round the corner
  void* stepped = _stepPath2f(s, points({{0, 0}, {10, 0}, {10, 10}}), 5);
  ASSERT_TRUE(stepped);
  const std::vector<XYf> p = Points(stepped);
  ASSERT_EQ(p.size(), 5u);
  ExpectPoint(p[0], 0, 0);
  ExpectPoint(p[1], 5, 0);
  ExpectPoint(p[2], 10, 0);
  ExpectPoint(p[3], 10, 5);
  ExpectPoint(p[4], 10, 10);
  void* one = _stepPath2f(s, points({{3, 4}, {10, 0}}), 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(vecLen(one), 1);
  EXPECT_EQ(_stepPath2f(s, points({{3, 4}, {3, 4}}), 3), nullptr);
  _clearErr(s);
}

TEST_F(PathsTest, BandProfilesAlongAPath) {
  // a ramp across the path (rows) and along it (columns): the band mean is the middle value
  void* ramp = draw(40, 60, [](double r, double c) { return 2 * r + c; });
  void* path = points({{20, 10}, {20, 30}, {20, 50}});
  for (int width : {0, 1, 3, 5}) {
    void* v = _bilInterpolateWidePath2f(s, ramp, path, width);
    ASSERT_TRUE(v);
    ASSERT_EQ(vecLen(v), 3);
    EXPECT_NEAR(vecData<float>(v)[0], 50, 1e-3) << width;
    EXPECT_NEAR(vecData<float>(v)[2], 90, 1e-3) << width;
  }
  // a bright stripe of 3 rows along the path: a wide band takes its mean with the dark sides
  void* stripe = draw(40, 60, [](double r, double) { return std::fabs(r - 20) <= 1 ? 200 : 50; });
  EXPECT_NEAR(vecData<float>(_bilInterpolateWidePath2f(s, stripe, path, 3))[1], 200, 1e-3);
  EXPECT_NEAR(vecData<float>(_bilInterpolateWidePath2f(s, stripe, path, 5))[1], (3 * 200 + 2 * 50) / 5.0, 1e-3);
  EXPECT_EQ(_bilInterpolateWidePath2f(s, points({{1, 1}}), path, 1), nullptr);
  _clearErr(s);
}

}  // namespace
