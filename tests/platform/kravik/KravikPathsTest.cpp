// Open polylines: their pieces inside a box, points stepped evenly along them and band
// profiles sampled along them, on paths and ramps with known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/kravik/KravikEdgeMatch.h"
#include "platform/kravik/KravikEdges.h"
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

// Stepped points and normals against the arithmetic they are defined by, evaluated point by
// point (s = spacing·j, u = clamp((s − start) / length, 0, 1), a + u·(b − a) rounded to float),
// bit for bit, on random paths with long and short, tiny and huge edges and repeated points.
TEST_F(PathsTest, SteppedPointsAreTheDefinedArithmeticToTheBit) {
  std::mt19937 g(11);
  auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  auto k = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
  for (int c = 0; c < 400; ++c) {
    SCOPED_TRACE(c);
    std::vector<XYf> pts;
    const double scale = k(0, 2) == 0 ? 3e4 : (k(0, 2) == 0 ? 0.05 : 200);
    for (int i = k(2, 7); i > 0; --i) {
      XYf q{static_cast<float>(u(-1, 1) * scale), static_cast<float>(u(-1, 1) * scale)};
      if (!pts.empty() && k(0, 6) == 0) q = pts.back();
      pts.push_back(q);
    }
    const bool closed = k(0, 1) == 1;
    const int n = k(1, 700);
    struct E {
      double ax, ay, bx, by, start, len, dx, dy;
    };
    std::vector<E> edges;
    double total = 0;
    const size_t m = pts.size(), ne = closed ? m : m - 1;
    for (size_t i = 0; i < ne; ++i) {
      const XYf a = pts[i], b = pts[(i + 1) % m];
      const double len = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
      if (!(len > 0)) continue;
      edges.push_back({a.x, a.y, b.x, b.y, total, len, (b.x - static_cast<double>(a.x)) / len, (b.y - static_cast<double>(a.y)) / len});
      total += len;
    }
    void* path = points(pts);
    void* lines = closed ? _stepPolygonNormals2f(s, path, n) : _stepPathNormals2f(s, path, n);
    void* only = closed ? nullptr : _stepPath2f(s, path, n);
    if (edges.empty()) {
      EXPECT_EQ(lines, nullptr);
      _clearErr(s);
      continue;
    }
    ASSERT_TRUE(lines);
    ASSERT_EQ(vecLen(lines), n);
    const double spacing = closed ? total / n : (n > 1 ? total / (n - 1) : 0.0);
    size_t e = 0;
    for (int j = 0; j < n; ++j) {
      const double sj = (!closed && j == n - 1 && n > 1) ? total : spacing * j;
      while (e + 1 < edges.size() && sj >= edges[e].start + edges[e].len) ++e;
      const E& q = edges[e];
      const double v = std::clamp((sj - q.start) / q.len, 0.0, 1.0);
      const Lin2f want{XYf{static_cast<float>(q.ax + v * (q.bx - q.ax)), static_cast<float>(q.ay + v * (q.by - q.ay))},
                       XYf{static_cast<float>(-q.dy), static_cast<float>(q.dx)}};
      ASSERT_EQ(std::memcmp(&vecData<Lin2f>(lines)[j], &want, sizeof want), 0) << j;
      if (only) {
        ASSERT_EQ(std::memcmp(&vecData<XYf>(only)[j], &want.p, sizeof want.p), 0) << j;
      }
    }
  }
}

// A band one sample wide samples a path's points; where a coordinate is not finite (NaN or an
// infinity, at any place of the path), that point and its neighbours sample across an undefined
// normal: at the point moved by zero times it.
TEST_F(PathsTest, OneWideBandOverAPathWithAnUnfinishedPoint) {
  void* ramp = draw(40, 60, [](double r, double c) { return 2 * r + c; });
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (int at = 0; at < 19; ++at) {
    for (float b : bad) {
      for (int coord = 0; coord < 2; ++coord) {
        SCOPED_TRACE(at * 10 + coord);
        std::vector<XYf> p;
        for (int i = 0; i < 19; ++i) p.push_back({10.25f + 0.5f * i, 5.5f + 2.0f * i});
        (coord == 0 ? p[static_cast<size_t>(at)].x : p[static_cast<size_t>(at)].y) = b;
        void* v = _bilInterpolateWidePath2f(s, ramp, points(p), 1);
        ASSERT_TRUE(v);
        ASSERT_EQ(vecLen(v), 19);
        std::vector<XYf> q = p;
        const int n = static_cast<int>(p.size());
        for (int i = 0; i < n; ++i) {
          const XYf a = p[static_cast<size_t>(std::max(0, i - 1))], c = p[static_cast<size_t>(std::min(n - 1, i + 1))];
          const XYf& x = p[static_cast<size_t>(i)];
          if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(x.x) &&
              std::isfinite(x.y))
            continue;
          double dx = static_cast<double>(c.x) - a.x, dy = static_cast<double>(c.y) - a.y;
          const double len = std::hypot(dx, dy);
          if (len > 0) dx /= len, dy /= len;
          q[static_cast<size_t>(i)] = {static_cast<float>(x.x - 0.0 * dy), static_cast<float>(x.y + 0.0 * dx)};
        }
        void* want = _bilInterpolate(s, ramp, points(q));
        ASSERT_TRUE(want);
        for (int i = 0; i < n; ++i) {
          const float got = vecData<float>(v)[i], w = vecData<float>(want)[i];
          EXPECT_TRUE(std::memcmp(&got, &w, sizeof got) == 0 || (std::isnan(got) && std::isnan(w))) << i;
        }
        // the points beside it are no longer sampled where they lie
        const int side = at > 0 ? at - 1 : at + 1;
        EXPECT_NE(vecData<float>(v)[side], 2 * p[static_cast<size_t>(side)].x + p[static_cast<size_t>(side)].y);
      }
    }
  }
}

}  // namespace
