// The score map of large templates (frequency domain with exact rescoring) and of small ones
// (wide direct sums) against the single-position routine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/ImageStats.h"

using namespace zyl;

namespace {

unsigned Next(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 16;
}

// Noise lo … hi, then `blur` passes of a 5 x 5 box mean (0: plain noise).
void* Image(ArrState s, int rows, int cols, unsigned seed, int lo, int hi, int blur) {
  std::vector<int> v(static_cast<size_t>(rows) * cols);
  for (int& x : v) x = lo + static_cast<int>(Next(seed) % static_cast<unsigned>(hi - lo + 1));
  for (int p = 0; p < blur; ++p) {
    std::vector<int> w(v.size());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        int sum = 0, k = 0;
        for (int i = -2; i <= 2; ++i)
          for (int j = -2; j <= 2; ++j)
            if (r + i >= 0 && r + i < rows && c + j >= 0 && c + j < cols) {
              sum += v[static_cast<size_t>(r + i) * cols + c + j];
              ++k;
            }
        w[static_cast<size_t>(r) * cols + c] = (sum + k / 2) / k;
      }
    v.swap(w);
  }
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(v[static_cast<size_t>(r) * cols + c]);
  return m;
}

void* Crop(ArrState s, const void* img, int r0, int c0, int rows, int cols) {
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) matrRow<uint8_t>(m, r)[c] = matrRow<const uint8_t>(img, r0 + r)[c0 + c];
  return m;
}

struct Agreement {
  int differing = 0, beyondOne = 0, wrongAboveExact = 0;
};

// Every map score against TemplateCorrelation with the window sums of the integral images.
Agreement Compare(void* img, void* tmpl, void* map, int exactFrom) {
  const int tr = MatrRows(tmpl), tc = MatrCols(tmpl);
  const int nr = MatrRows(img) - tr + 1, nc = MatrCols(img) - tc + 1;
  EXPECT_EQ(MatrRows(map), nr);
  EXPECT_EQ(MatrCols(map), nc);
  int32_t ts = 0, tq = 0;
  RectSumAndSumOfSquares(tmpl, MatrBox(tmpl), ts, tq);
  void* I = IntegralImage(GlobalArrState, img, MatrBox(img));
  void* Q = IntegralImageOfSquares(GlobalArrState, img, MatrBox(img));
  Agreement a;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const Box2i w{{r, c}, {r + tr, c + tc}};
      const int32_t want = TemplateCorrelation(img, XYi{r, c}, tmpl, float(ts), float(tq), IntegralRectSum(I, w),
                                               IntegralRectSum(Q, w));
      const int32_t got = matrRow<int32_t>(map, r)[c];
      if (got == want) continue;
      ++a.differing;
      if (std::abs(got - want) > 1) ++a.beyondOne;
      if (want >= exactFrom) ++a.wrongAboveExact;
    }
  return a;
}

struct LargeCase {
  int rows, cols, tr, tc, lo, hi, blur;
};

}  // namespace

// Templates large enough for the frequency domain: every score within one of the exact one,
// exact from exactFrom up, 255 where the template was cut.
TEST(ImageStatsCorrelationMap, LargeTemplatesWithinOneAndExactAtCandidates) {
  const LargeCase cases[] = {
      {260, 250, 48, 48, 0, 255, 0},   // noise
      {240, 260, 40, 57, 0, 255, 2},   // smooth, odd width
      {230, 230, 64, 33, 0, 1, 0},     // two grey values only
      {250, 240, 45, 45, 120, 124, 1}, // nearly flat: large relative errors, rescored
      {300, 200, 100, 36, 250, 255, 0},
  };
  unsigned seed = 21;
  for (const LargeCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rows << " x " << k.cols << ", template " << k.tr << " x " << k.tc);
    ArrScope scope(GlobalArrState);
    void* img = Image(GlobalArrState, k.rows, k.cols, seed++, k.lo, k.hi, k.blur);
    const int r0 = (k.rows - k.tr) / 3, c0 = (k.cols - k.tc) / 2;
    void* cut = Crop(GlobalArrState, img, r0, c0, k.tr, k.tc);
    void* other = Image(GlobalArrState, k.tr, k.tc, seed++, k.lo, k.hi, k.blur);
    for (int exactFrom : {128, 20, 0}) {
      SCOPED_TRACE(exactFrom);
      for (void* tmpl : {cut, other}) {
        void* map = TemplateCorrelationMap(GlobalArrState, img, tmpl, exactFrom);
        ASSERT_NE(map, nullptr);
        const Agreement a = Compare(img, tmpl, map, exactFrom);
        EXPECT_EQ(a.beyondOne, 0);
        EXPECT_EQ(a.wrongAboveExact, 0);
        if (exactFrom <= 0) {
          EXPECT_EQ(a.differing, 0);
        }
      }
      void* map = TemplateCorrelationMap(GlobalArrState, img, cut, exactFrom);
      EXPECT_EQ(matrRow<int32_t>(map, r0)[c0], 255);
    }
  }
}

// Flat patches in a textured image: zero scores there, no division by a rounding error.
TEST(ImageStatsCorrelationMap, FlatPatchesScoreZero) {
  ArrScope scope(GlobalArrState);
  void* img = Image(GlobalArrState, 240, 240, 5, 0, 255, 1);
  for (int r = 40; r < 140; ++r)
    for (int c = 60; c < 200; ++c) matrRow<uint8_t>(img, r)[c] = 200;
  void* tmpl = Crop(GlobalArrState, img, 150, 10, 40, 40);
  void* map = TemplateCorrelationMap(GlobalArrState, img, tmpl);
  ASSERT_NE(map, nullptr);
  for (int r = 40; r + 40 <= 140; ++r)
    for (int c = 60; c + 40 <= 200; ++c) ASSERT_EQ(matrRow<int32_t>(map, r)[c], 0) << r << ", " << c;
  const Agreement a = Compare(img, tmpl, map, 128);
  EXPECT_EQ(a.beyondOne, 0);
  EXPECT_EQ(a.wrongAboveExact, 0);
}

// Direct sums for widths around the vector steps (32 and 64 outputs) and odd template widths.
TEST(ImageStatsCorrelationMap, DirectSumsExactAcrossVectorWidths) {
  unsigned seed = 3;
  for (int cols : {31, 32, 33, 63, 64, 65, 95, 130})
    for (int tc : {1, 2, 3, 8, 15}) {
      if (tc > cols) continue;
      SCOPED_TRACE(testing::Message() << "cols " << cols << ", template width " << tc);
      ArrScope scope(GlobalArrState);
      void* img = Image(GlobalArrState, 12, cols + tc - 1, seed++, 0, 255, 0);
      void* tmpl = Image(GlobalArrState, 5, tc, seed++, 0, 255, 0);
      void* map = TemplateCorrelationMap(GlobalArrState, img, tmpl);
      ASSERT_NE(map, nullptr);
      EXPECT_EQ(Compare(img, tmpl, map, 0).differing, 0);
    }
}

// The single-position score over long rows (the wide dot product and its 32-bit blocks).
TEST(ImageStatsCorrelationMap, SinglePositionOverLongBrightRows) {
  ArrScope scope(GlobalArrState);
  void* img = Image(GlobalArrState, 3, 9000, 8, 240, 255, 0);
  void* tmpl = Crop(GlobalArrState, img, 0, 0, 3, 9000);
  double s = 0, q = 0;
  ASSERT_TRUE(RectSumAndSumOfSquaresD(tmpl, MatrBox(tmpl), s, q));
  EXPECT_EQ(TemplateCorrelationD(img, XYi{0, 0}, tmpl, s, q, s, q), 255);
  // Σ x² beyond 2^32 over one row: a shifted copy scores below 255 but the cross sum must
  // not wrap (a wrapped sum gives 0 or nonsense).
  void* shifted = Crop(GlobalArrState, img, 0, 0, 3, 8990);
  void* win = Crop(GlobalArrState, img, 0, 3, 3, 8990);
  double ws = 0, wq = 0, ts2 = 0, tq2 = 0;
  RectSumAndSumOfSquaresD(win, MatrBox(win), ws, wq);
  RectSumAndSumOfSquaresD(shifted, MatrBox(shifted), ts2, tq2);
  const int32_t score = TemplateCorrelationD(img, XYi{0, 3}, shifted, ts2, tq2, ws, wq);
  EXPECT_GE(score, 0);
  EXPECT_LT(score, 5);  // independent noise
}
