/*
 * Maps points and lines between pixels and a 3 by 3 system, with and without a calibration that
 * adds lens distortion. The fixture builds one calibration before each test. Round trips and
 * hand-computed values pin down the single-point forms, which then serve as the reference for the
 * array and list forms, down to the bits and the reported errors. Because errors stay in the
 * shared state until cleared, the tests clear them between the runs they compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

const M33f kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
// A projective system: scale, shear, translation and a small perspective term.
const M33f kProjective{{0.2f, 0.01f, 1e-5f, -0.02f, 0.18f, 2e-5f, -50.0f, 30.0f, 1.0f}};

class KravikCalibTest : public test::TDrawFixture {
 protected:
  void SetUp() override {
    TDrawFixture::SetUp();
    // The first two values are the centre of the distortion, the third is k1 and the last is the
    // norm, which must not be 0. The tests below use the same centre and the sign of k1.
    const float dist[5] = {240, 320, -0.08f, 0.01f, 400};
    calib = _newCalibration(s, kProjective, kIdentity, dist);
    ASSERT_NE(calib, nullptr);
  }
  void* calib = nullptr;
};

TEST_F(KravikCalibTest, PointsRoundTripThroughDistortionAndSystem) {
  const XYf pixels[] = {{0, 0}, {240, 320}, {479, 639}, {10, 600}, {470, 5}, {123.25f, 77.5f}};
  for (const M33f& sys : {kIdentity, kProjective}) {
    for (XYf p : pixels) {
      XYf local, back;
      // Pixel to system and back must return the start, for points at the border, in the centre
      // and between pixels. This shows that the two directions undo each other, not that either is
      // right; the next two tests check the direction itself.
      ASSERT_EQ(_pixToObj2f(s, calib, p, sys, local), 1);
      ASSERT_EQ(_objToPix2f(s, calib, local, sys, back), 1);
      EXPECT_NEAR(back.x, p.x, 1e-4) << p.x << "," << p.y;
      EXPECT_NEAR(back.y, p.y, 1e-4) << p.x << "," << p.y;
    }
  }
}

TEST_F(KravikCalibTest, DistortionMovesPointsAwayFromTheCentreOnly) {
  XYf c;
  ASSERT_EQ(_pixToObj2f(s, calib, XYf{240, 320}, kIdentity, c), 1);
  EXPECT_FLOAT_EQ(c.x, 240);
  EXPECT_FLOAT_EQ(c.y, 320);
  // Barrel distortion (k1 < 0): a point seen near the border lies further out undistorted.
  XYf u;
  // The point lies straight along y from the centre, so the correction moves y only and x has to
  // stay at 240.
  ASSERT_EQ(_pixToObj2f(s, calib, XYf{240, 620}, kIdentity, u), 1);
  EXPECT_NEAR(u.x, 240, 1e-3);
  EXPECT_GT(u.y, 620);
}

TEST_F(KravikCalibTest, WithoutCalibrationOnlyTheSystemApplies) {
  XYf l;
  ASSERT_EQ(_pixToObj2f(s, nullptr, XYf{10, 20}, kProjective, l), 1);
  const float* m = kProjective.m;
  // For (10, 20) the weight is 1 + 0.0001 + 0.0004 = 1.0005, which gives x = -48.4 / 1.0005, about
  // -48.376, and y = 33.7 / 1.0005, about 33.683.
  double w = 10 * m[2] + 20 * m[5] + m[8];
  EXPECT_NEAR(l.x, (10 * m[0] + 20 * m[3] + m[6]) / w, 1e-4);
  EXPECT_NEAR(l.y, (10 * m[1] + 20 * m[4] + m[7]) / w, 1e-4);
  // An array that is no calibration counts as none.
  void* notCalib = _newVecAlign(s, t::Float, 3, 3, 0);
  XYf l2;
  ASSERT_EQ(_pixToObj2f(s, notCalib, XYf{10, 20}, kProjective, l2), 1);
  EXPECT_FLOAT_EQ(l2.x, l.x);
  EXPECT_FLOAT_EQ(l2.y, l.y);
  EXPECT_FALSE(isCalibration(notCalib));
  EXPECT_TRUE(isCalibration(calib));
  EXPECT_NE(_calibChild(calib, "pinCal"), nullptr);
  EXPECT_NE(_calibChild(calib, "pixCal"), nullptr);
}

TEST_F(KravikCalibTest, ArraysMatchTheSinglePointFormsAndLinesKeepTheirEnds) {
  void* v = _newVecAlign(s, t::XYf, 3, 3, 0);
  XYf* p = vecData<XYf>(v);
  p[0] = {1, 2}, p[1] = {100, 200}, p[2] = {400, 50};
  void* r = _objToPix(s, calib, v, kProjective);
  ASSERT_NE(r, nullptr);
  // Without the overwrite mark the result is a new array. The loop below still reads the input
  // points, so they must be unchanged.
  ASSERT_NE(r, v);
  for (int i = 0; i < 3; ++i) {
    XYf q;
    ASSERT_EQ(_objToPix2f(s, calib, p[i], kProjective, q), 1);
    EXPECT_FLOAT_EQ(vecData<XYf>(r)[i].x, q.x);
    EXPECT_FLOAT_EQ(vecData<XYf>(r)[i].y, q.y);
  }
  // Grids (matrices) and overwrite.
  void* m = _newMatrAlign(s, t::XYf, 2, 2, 0);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) matrRow<XYf>(m, i)[j] = XYf{float(i * 100), float(j * 100)};
  // The mark makes the call write into m and return it. The mark has to be gone afterwards, or a
  // later call would overwrite m unasked.
  void* mr = _pixToObj(s, calib, _overwrite(s, m), kIdentity);
  EXPECT_EQ(mr, m);
  EXPECT_FALSE(detail::isOverwrite(m));
  // A line maps both end points.
  Lin2f l{{100, 100}, {50, -20}}, o;
  ASSERT_EQ(_pixToObjLin2f(s, calib, l, kProjective, o), 1);
  XYf a, b;
  _pixToObj2f(s, calib, l.p, kProjective, a);
  _pixToObj2f(s, calib, XYf{150, 80}, kProjective, b);
  EXPECT_FLOAT_EQ(o.p.x, a.x);
  EXPECT_NEAR(o.d.x, b.x - a.x, 1e-5);
  EXPECT_NEAR(o.d.y, b.y - a.y, 1e-5);
}

// Without a calibration an array maps through the system alone, point for point (and line for
// line) the bits of the single forms: affine and projective systems, points where the weight
// is 0 or not finite, vectors of every length around the groups the array form takes at once.
TEST_F(KravikCalibTest, ArraysWithoutCalibrationGiveTheSingleFormsBits) {
  const M33f shift{{1, 0, 0, 0, 1, 0, 3.25f, -7.5f, 1}};
  const M33f vanishing{{1, 0, 0.01f, 0, 1, 0, 0, 0, 1}};  // weight 0 at x = −100 (to pixels: its inverse)
  const float inf = INFINITY;
  // About a quarter of the points come from this list: a vanishing weight, negative zero, NaN,
  // infinity and extreme magnitudes, mixed at random among ordinary points so that they fall at
  // different places within a group.
  const XYf special[] = {{-100, 5}, {0, 0}, {-0.0f, 3}, {NAN, 1}, {inf, 2}, {1e30f, -1e30f}, {1e-30f, 7}};
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-500, 500);
  for (const M33f& sys : {kIdentity, shift, kProjective, vanishing})
    for (int n : {1, 3, 4, 5, 8, 13, 64}) {
      void* v = _newVecAlign(s, t::XYf, n, n, 0);
      for (int i = 0; i < n; ++i)
        vecData<XYf>(v)[i] = rng() % 4 == 0 ? special[rng() % std::size(special)] : XYf{u(rng), u(rng)};
      for (bool toPix : {true, false}) {
        void* r = toPix ? _objToPix(s, nullptr, v, sys) : _pixToObj(s, nullptr, v, sys);
        // A null result has no elements to compare, so the error is cleared and the other
        // direction is tried.
        if (!r) {
          _clearErr(s);
          continue;
        }
        for (int i = 0; i < n; ++i) {
          // A single form that fails leaves its output alone, so q stays (0, 0) and the array form
          // must hold zeros for that point.
          XYf q{0, 0};
          const XYf p = vecData<XYf>(v)[i];
          if ((toPix ? _objToPix2f(s, nullptr, p, sys, q) : _pixToObj2f(s, nullptr, p, sys, q)) != 1) _clearErr(s);
          const XYf a = vecData<XYf>(r)[i];
          // Comparing bytes lets a NaN match a NaN of the same bits and tells -0 from 0, neither
          // of which == would do.
          EXPECT_EQ(std::memcmp(&a, &q, sizeof a), 0)
              << (toPix ? "to pixels" : "to the system") << ", point " << i << " of " << n << " (" << p.x << ", "
              << p.y << "): " << a.x << ", " << a.y << " against " << q.x << ", " << q.y;
        }
      }
      // lines: from the points above, each with a direction to the next
      void* lines = _newVecAlign(s, t::Lin2f, n, n, 0);
      for (int i = 0; i < n; ++i)
        vecData<Lin2f>(lines)[i] = Lin2f{vecData<XYf>(v)[i], XYf{u(rng) * 0.1f, rng() % 5 == 0 ? 0.0f : u(rng)}};
      for (bool toPix : {true, false}) {
        void* r = toPix ? _objToPix(s, nullptr, lines, sys) : _pixToObj(s, nullptr, lines, sys);
        if (!r) {
          _clearErr(s);
          continue;
        }
        for (int i = 0; i < n; ++i) {
          Lin2f q{};
          const Lin2f l = vecData<Lin2f>(lines)[i];
          if ((toPix ? _objToPixLin2f(s, nullptr, l, sys, q) : _pixToObjLin2f(s, nullptr, l, sys, q)) != 1) _clearErr(s);
          const Lin2f a = vecData<Lin2f>(r)[i];
          EXPECT_EQ(std::memcmp(&a, &q, sizeof a), 0)
              << (toPix ? "to pixels" : "to the system") << ", line " << i << " of " << n;
        }
      }
    }
}

// The list forms are the single forms called one after the other: the same bits, and the
// same errors in the same order (each reported through the error callback, with its trace).
TEST_F(KravikCalibTest, PointAndLineListsMapAsTheSingleFormsOneAfterTheOther) {
  // Static, so that the lambda can reach it without a capture and still convert to a plain
  // function pointer.
  static std::vector<std::string> reported;
  _setErrFunc(s, [](ArrState st, const char* text) {
    reported.push_back(std::string(text) + " @" + std::to_string(st->traceDepth));
  });
  const float badNorm[5] = {240, 320, -0.08f, 0.01f, 400};
  void* badDistortion = _newCalibration(s, kProjective, kIdentity, badNorm);
  ASSERT_NE(badDistortion, nullptr);
  // The calibration is built with a valid norm and changed afterwards, because _newCalibration
  // refuses a norm of 0. This way the error arises during mapping.
  vecData<float>(static_cast<void**>(vecData<void*>(badDistortion))[2])[4] = 0;  // a norm the reader refuses
  // The second row is twice the first, so there is no inverse. The matrix after it has none
  // either, as its last row is all zero.
  const M33f singular{{1, 2, 0, 2, 4, 0, 0, 0, 1}};
  const M33f zeroWeight{{1, 0, 1, 0, 1, 0, 0, 0, 0}};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-700, 700);
  const float special[] = {0.0f, -0.0f, 1e30f, -1e-30f, INFINITY, -INFINITY, NAN};
  auto bits = [](XYf p) {
    uint64_t b;
    std::memcpy(&b, &p, sizeof b);
    return b;
  };
  for (void* c : {static_cast<void*>(nullptr), calib, badDistortion})
    for (const M33f& sys : {kIdentity, kProjective, singular, zeroWeight})
      for (int n : {0, 1, 2, 5, 16, 33}) {
        std::vector<XYf> p(static_cast<size_t>(n));
        for (XYf& q : p)
          q = rng() % 5 == 0 ? XYf{special[rng() % 7], u(rng)} : XYf{u(rng), u(rng)};
        // The list outputs start at (-1, -1), so an element that a call fails to write differs
        // from the single form's result.
        std::vector<XYf> one(p.size()), list(p.size(), XYf{-1, -1}), plain(p.size(), XYf{-1, -1});
        // without a calibration, the stateless form first (the single forms then take the
        // inverse it kept)
        const bool plainRegular = !c && _objToPix2fPointsPlain(sys, p.data(), n, plain.data());
        reported.clear();
        // The error is deliberately not cleared between points: the list call has to leave the
        // same text and trace depth as the whole series of single calls.
        for (size_t i = 0; i < p.size(); ++i) one[i] = pascal__objToPix2f(s, c, p[i], sys);
        const std::vector<std::string> onesErrors = reported;
        const std::string onesLast = _errStr(s) ? _errStr(s) : "";
        const int onesDepth = s->traceDepth;
        _clearErr(s);
        reported.clear();
        pascal__objToPix2fPoints(s, c, p.data(), n, sys, list.data());
        EXPECT_EQ(reported, onesErrors) << n;
        EXPECT_EQ(_errStr(s) ? _errStr(s) : "", onesLast);
        EXPECT_EQ(s->traceDepth, onesDepth);
        _clearErr(s);
        for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(bits(list[i]), bits(one[i])) << n << " " << i;
        if (!c) {
          // The stateless form must answer true exactly when the single forms report nothing. With
          // n = 0 that holds even for a singular system, since no point is mapped.
          EXPECT_EQ(plainRegular, onesErrors.empty()) << n;
          for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(bits(plain[i]), bits(one[i])) << n << " " << i;
        }
        // lines through the points, the same way
        std::vector<Lin2f> lines(p.size()), oneLine(p.size()), listLines(p.size());
        // Each line takes the next point as its direction, and the last wraps round to the first.
        // With n = 0 the loop does not run, so there is no remainder by zero.
        for (size_t i = 0; i < p.size(); ++i) lines[i] = Lin2f{p[i], p[(i + 1) % p.size()]};
        reported.clear();
        for (size_t i = 0; i < p.size(); ++i) {
          // Starting from the input line means that a failed call leaves it unchanged, which is
          // then what the list form must return for that line.
          oneLine[i] = lines[i];
          _objToPixLin2f(s, c, lines[i], sys, oneLine[i]);
        }
        const std::vector<std::string> lineErrors = reported;
        const int lineDepth = s->traceDepth;
        _clearErr(s);
        reported.clear();
        _objToPixLin2fLines(s, c, lines.data(), n, sys, listLines.data());
        EXPECT_EQ(reported, lineErrors) << n;
        EXPECT_EQ(s->traceDepth, lineDepth);
        _clearErr(s);
        for (size_t i = 0; i < p.size(); ++i)
          EXPECT_TRUE(bits(listLines[i].p) == bits(oneLine[i].p) && bits(listLines[i].d) == bits(oneLine[i].d)) << n << " " << i;
        // in place
        _objToPixLin2fLines(s, c, lines.data(), n, sys, lines.data());
        _clearErr(s);
        for (size_t i = 0; i < p.size(); ++i)
          EXPECT_TRUE(bits(lines[i].p) == bits(oneLine[i].p) && bits(lines[i].d) == bits(oneLine[i].d)) << n << " " << i;
      }
  // Without a usable state every point comes back unchanged.
  const XYf q[2] = {{1, 2}, {3, 4}};
  XYf r[2];
  pascal__objToPix2fPoints(nullptr, nullptr, q, 2, kProjective, r);
  EXPECT_EQ(bits(r[0]), bits(q[0]));
  EXPECT_EQ(bits(r[1]), bits(q[1]));
  // Removes the callback so that later errors no longer go into the static list.
  _setErrFunc(s, nullptr);
}

TEST_F(KravikCalibTest, BadArgumentsFailWithoutCrashing) {
  const M33f singular{{1, 2, 0, 2, 4, 0, 0, 0, 1}};
  // The 7s are a marker: a failed call must leave the output as it was.
  XYf o{7, 7};
  EXPECT_EQ(_objToPix2f(s, calib, XYf{1, 1}, singular, o), 0);
  EXPECT_FLOAT_EQ(o.x, 7);
  EXPECT_NE(_errStr(s), nullptr);
  _clearErr(s);
  EXPECT_EQ(_objToPix(s, calib, nullptr, kIdentity), nullptr);
  // An array of bytes holds neither points nor lines, so the call must answer null.
  void* u8 = _newMatrAlign(s, t::uint8, 2, 2, 0);
  EXPECT_EQ(_pixToObj(s, calib, u8, kIdentity), nullptr);
  // The value form answers the point unchanged on failure.
  XYf same = pascal__objToPix2f(s, calib, XYf{3, 4}, singular);
  EXPECT_FLOAT_EQ(same.x, 3);
  EXPECT_FLOAT_EQ(same.y, 4);
  const float badNorm[5] = {0, 0, 0.1f, 0, 0};
  EXPECT_EQ(_newCalibration(s, kIdentity, kIdentity, badNorm), nullptr);
}

}  // namespace
