/*
 * Fits 3 by 3 homographies to point pairs made with a known matrix and checks that both returned
 * directions reproduce it, with OpenCV's four-point solution as a second reference. map() both
 * generates the pairs and applies the fitted matrices, so data and checks share the row-vector
 * convention. Degenerate input must give -1 and leave both matrices untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/kravik/KravikDlt.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class DltTest : public test::TDrawFixture {
 protected:
  void* vec(const std::vector<XYf>& p) {
    void* v = _newVecAlign(s, t::XYf, static_cast<int>(p.size()), static_cast<int>(p.size()), 0);
    for (size_t i = 0; i < p.size(); ++i) vecData<XYf>(v)[i] = p[i];
    return v;
  }
};

// local → external, row vectors
const double kH[9] = {0.5, 0.1, 2e-4, -0.08, 0.45, -1e-4, 12, -7, 1};

XYf map(const double* h, XYf p) {
  // There is no guard against w = 0. With kH and coordinates from 0 to 400, w stays between 0.96
  // and 1.08.
  double u = p.x * h[0] + p.y * h[3] + h[6], v = p.x * h[1] + p.y * h[4] + h[7], w = p.x * h[2] + p.y * h[5] + h[8];
  return XYf{static_cast<float>(u / w), static_cast<float>(v / w)};
}

TEST_F(DltTest, ReproducesAKnownHomographyFromFourAndFromTwentyNoisyPairs) {
  struct Case {
    int n;
    double noise, tol;
  };
  for (Case c : {Case{4, 0, 1e-3}, Case{20, 0, 1e-3}, Case{20, 0.02, 0.05}}) {
    SCOPED_TRACE(c.n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ud(0, 400);
    // A normal distribution needs a positive deviation, so 1 stands in when there is no noise; the
    // generator is not used then.
    std::normal_distribution<double> nd(0, c.noise > 0 ? c.noise : 1);
    std::vector<XYf> loc, ext;
    const XYf corners[4] = {{0, 0}, {400, 10}, {390, 380}, {20, 400}};
    for (int i = 0; i < c.n; ++i) {
      // The four spread corners come first, so even the smallest case has no three points on a
      // line.
      XYf l = i < 4 ? corners[i] : XYf{static_cast<float>(ud(rng)), static_cast<float>(ud(rng))};
      XYf e = map(kH, l);
      if (c.noise > 0) e.x += static_cast<float>(nd(rng)), e.y += static_cast<float>(nd(rng));
      loc.push_back(l);
      ext.push_back(e);
    }
    M33d h1, h2;
    // The external points go in first, yet h1 maps local to external and h2 maps back. Failure is
    // -1, which the check for a result of at least 0 catches.
    double rms = _dlt33(s, vec(ext), vec(loc), h1, h2);
    ASSERT_GE(rms, 0) << _errStr(s);
    // The fit maps test points like the true mapping (compared in external units).
    for (XYf l : {XYf{50, 50}, XYf{200, 300}, XYf{350, 120}}) {
      XYf want = map(kH, l), got = map(h1.m, l), back = map(h2.m, want);
      EXPECT_NEAR(got.x, want.x, c.tol);
      EXPECT_NEAR(got.y, want.y, c.tol);
      // These errors are in local units, where kH's scale of about one half enlarges them, so the
      // bound is wider: 0.04 for exact pairs.
      EXPECT_NEAR(back.x, l.x, 40 * c.tol);
      EXPECT_NEAR(back.y, l.y, 40 * c.tol);
    }
    if (c.noise == 0) {
      EXPECT_LT(rms, 1e-2);
    }
    if (c.n == 4) {
      // OpenCV's exact four-point fit (column convention: its matrix is our transpose).
      std::vector<cv::Point2f> a, b;
      for (int i = 0; i < 4; ++i) a.emplace_back(loc[i].x, loc[i].y), b.emplace_back(ext[i].x, ext[i].y);
      cv::Mat H = cv::getPerspectiveTransform(a, b);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // The tolerance grows with the entry and has a small floor: 12 may be off by about
          // 0.012, 2e-4 by 1.2e-6. OpenCV scales its last entry to 1, so h1 must be scaled the
          // same way.
          EXPECT_NEAR(h1.m[3 * i + j], H.at<double>(j, i), 1e-3 * (std::fabs(H.at<double>(j, i)) + 1e-3));
        }
    }
  }
}

TEST_F(DltTest, DegeneratePairsFailWithoutTouchingTheMatrices) {
  const std::vector<std::vector<XYf>> locals = {
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}},                    // collinear
      {{0, 0}, {1, 0}, {2, 0}, {0, 1}},                    // three collinear of four
      {{0, 0}, {1, 0}, {1, 0}, {0, 1}},                    // repeated
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}},            // one point
      {{0, 0}, {1, 0}, {1, 1}},                            // too few
  };
  for (const auto& l : locals) {
    std::vector<XYf> e;
    // A homography keeps collinear points collinear and equal points equal, so the external set is
    // as degenerate as the local one.
    for (XYf p : l) e.push_back(map(kH, p));
    // The 9s show any write to the matrices, even a partial one made before the failure is
    // noticed.
    M33d h1{{9, 9, 9, 9, 9, 9, 9, 9, 9}}, h2 = h1;
    double rms = _dlt33(s, vec(e), vec(l), h1, h2);
    EXPECT_EQ(rms, -1);
    EXPECT_NE(_errStr(s), nullptr);
    _clearErr(s);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(h1.m[i], 9);
      EXPECT_EQ(h2.m[i], 9);
    }
  }
  // Vectors of different lengths or types.
  M33d h1, h2;
  EXPECT_EQ(_dlt33(s, vec({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), vec({{0, 0}, {1, 0}, {1, 1}}), h1, h2), -1);
  _clearErr(s);
}

}  // namespace
