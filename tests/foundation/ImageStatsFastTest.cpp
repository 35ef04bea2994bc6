// The vectorised integral images and the correlation map against plain reference loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/ImageStats.h"

using namespace zyl;

namespace {

// Pixels lo … hi from a fixed generator.
void* Random(ArrState s, int rows, int cols, unsigned seed, int lo = 0, int hi = 255) {
  // Both bounds are inclusive: lo = 250 and hi = 255 give a modulus of 6 and the values 250 to
  // 255. With lo equal to hi the modulus is 1 and the image is flat.
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      seed = seed * 1103515245u + 12345u;
      matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(lo + (seed >> 16) % static_cast<unsigned>(hi - lo + 1));
    }
  return m;
}

// Summed-area table by the four-term recurrence, wrapping like 32-bit sums.
std::vector<uint32_t> PlainIntegral(const void* img, const Box2i& b, bool squares) {
  const int rows = b.max.x - b.min.x, cols = b.max.y - b.min.y;
  std::vector<uint32_t> t(static_cast<size_t>(rows) * cols);
  // Entries above or left of the table count as 0, which spares the recurrence special cases for
  // its first row and column.
  auto at = [&](int i, int j) -> uint32_t { return i < 0 || j < 0 ? 0u : t[static_cast<size_t>(i) * cols + j]; };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const uint32_t v = matrRow<uint8_t>(img, b.min.x + i)[b.min.y + j];
      // For the rows 1 2 and 3 4 the last entry is 4 + 3 + 4 - 1 = 10; the diagonal entry is
      // subtracted because both neighbours contain it. Unsigned arithmetic keeps the result right
      // modulo 2^32 even when a step wraps.
      t[static_cast<size_t>(i) * cols + j] = (squares ? v * v : v) + at(i - 1, j) + at(i, j - 1) - at(i - 1, j - 1);
    }
  return t;
}

// The box is half open, x for rows and y for columns, and must lie within rows x cols. The pixel
// bounds lo and hi are both inclusive.
struct IntegralCase {
  int rows, cols;
  Box2i box;
  int lo, hi;
};

}  // namespace

TEST(ImageStatsFastIntegral, MatchesPlainSumsOverOddSizesAndBoxes) {
  // In the last case the squares add up to 300 · 301 · 65025 = 5,871,757,500, above 2^32 =
  // 4,294,967,296. Boxes with a nonzero corner check that the table is indexed from the box and
  // not from the image.
  const IntegralCase cases[] = {
      {1, 1, {{0, 0}, {1, 1}}, 0, 255},       {1, 40, {{0, 0}, {1, 40}}, 0, 255},
      {40, 1, {{0, 0}, {40, 1}}, 0, 255},     {15, 16, {{0, 0}, {15, 16}}, 0, 255},
      {17, 33, {{3, 5}, {16, 32}}, 0, 255},   {33, 47, {{1, 1}, {33, 18}}, 200, 255},
      {20, 70, {{2, 7}, {19, 70}}, 250, 255},
      // Sums of squares beyond 2^32: the table wraps as the plain loop does.
      {300, 301, {{0, 0}, {300, 301}}, 255, 255},
  };
  unsigned seed = 11;
  for (const IntegralCase& k : cases) {
    ArrScope scope(GlobalArrState);
    void* img = Random(GlobalArrState, k.rows, k.cols, seed++, k.lo, k.hi);
    for (bool squares : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.rows << " x " << k.cols << (squares ? " squares" : " sums"));
      void* I = squares ? IntegralImageOfSquares(GlobalArrState, img, k.box) : IntegralImage(GlobalArrState, img, k.box);
      ASSERT_NE(I, nullptr);
      const std::vector<uint32_t> ref = PlainIntegral(img, k.box, squares);
      const int rows = k.box.max.x - k.box.min.x, cols = k.box.max.y - k.box.min.y;
      ASSERT_EQ(MatrRows(I), rows);
      ASSERT_EQ(MatrCols(I), cols);
      // Counts every mismatch but reports the first three, so a wholly wrong table does not flood
      // the log. The increment sits behind the comparison and runs for mismatches alone.
      int bad = 0;
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
          if (static_cast<uint32_t>(matrRow<int32_t>(I, i)[j]) != ref[static_cast<size_t>(i) * cols + j] && bad++ < 3)
            ADD_FAILURE() << "element [" << i << "][" << j << "]";
      EXPECT_EQ(bad, 0);
    }
  }
}

namespace {

// Image size, then template size tr x tc, then the inclusive pixel bounds used for both.
struct MapCase {
  int rows, cols, tr, tc;
  int lo, hi;
};

// The map element by element against the single-position routine, as a tool would call it.
void ExpectMapMatchesPositions(void* img, void* tmpl) {
  void* map = TemplateCorrelationMap(GlobalArrState, img, tmpl);
  ASSERT_NE(map, nullptr);
  const int tr = MatrRows(tmpl), tc = MatrCols(tmpl);
  // One score per position where the template fits completely: a 20 x 21 image and a 4 x 7
  // template give 17 x 15 scores.
  const int nr = MatrRows(img) - tr + 1, nc = MatrCols(img) - tc + 1;
  ASSERT_EQ(MatrRows(map), nr);
  ASSERT_EQ(MatrCols(map), nc);
  EXPECT_EQ(ArrElemType(map), t::Int);
  // The template's own sums do not depend on the position, so they are taken once; the window's
  // sums come from the two integral images for each position.
  int32_t ts = 0, tq = 0;
  ASSERT_TRUE(RectSumAndSumOfSquares(tmpl, MatrBox(tmpl), ts, tq));
  void* I = IntegralImage(GlobalArrState, img, MatrBox(img));
  void* Q = IntegralImageOfSquares(GlobalArrState, img, MatrBox(img));
  int bad = 0;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const Box2i w{{r, c}, {r + tr, c + tc}};
      const int32_t want = TemplateCorrelation(img, XYi{r, c}, tmpl, float(ts), float(tq), IntegralRectSum(I, w),
                                               IntegralRectSum(Q, w));
      const int32_t got = matrRow<int32_t>(map, r)[c];
      // Equality is exact: the map may compute its sums in another way but has to end at the same
      // integer score.
      if (got != want && bad++ < 3) ADD_FAILURE() << "position (" << r << ", " << c << "): " << got << " vs " << want;
    }
  EXPECT_EQ(bad, 0);
}

// Copies the pixels into a matrix of its own, so the template does not share storage with the
// image. The caller keeps r0 + rows and c0 + cols within the image, as nothing is checked here.
void* Crop(ArrState s, const void* img, int r0, int c0, int rows, int cols) {
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) matrRow<uint8_t>(m, r)[c] = matrRow<const uint8_t>(img, r0 + r)[c0 + c];
  return m;
}

}  // namespace

TEST(ImageStatsFastCorrelation, MapEqualsSinglePositionScores) {
  // Template widths 15, 16 and 33 lie at or next to multiples of 16, and a template as large as
  // its image leaves a single position. The narrow range 100 to 110 gives small variances.
  const MapCase cases[] = {
      {1, 1, 1, 1, 0, 255},     {5, 5, 5, 5, 0, 255},     {9, 30, 1, 1, 0, 255},   {12, 40, 3, 1, 0, 255},
      {20, 21, 4, 7, 0, 255},   {23, 50, 5, 16, 0, 255},  {31, 64, 16, 16, 0, 255}, {18, 29, 2, 15, 100, 110},
      {40, 45, 9, 33, 0, 255},  {26, 26, 7, 7, 255, 255},  // flat: every score 0
  };
  unsigned seed = 5;
  for (const MapCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.rows << " x " << k.cols << ", template " << k.tr << " x " << k.tc);
    ArrScope scope(GlobalArrState);
    void* img = Random(GlobalArrState, k.rows, k.cols, seed++, k.lo, k.hi);
    // Independent noise exercises low scores and negative correlations; the cut template further
    // down adds the perfect match.
    void* tmpl = Random(GlobalArrState, k.tr, k.tc, seed++, k.lo, k.hi);
    ExpectMapMatchesPositions(img, tmpl);
    // A template cut from the image scores 255 where it was cut.
    const int r0 = (k.rows - k.tr) / 2, c0 = (k.cols - k.tc) / 3;
    void* cut = Crop(GlobalArrState, img, r0, c0, k.tr, k.tc);
    ExpectMapMatchesPositions(img, cut);
    // The all-255 case is left out as well: a cut from it has no variance and scores 0, not 255.
    if (k.lo != k.hi && k.tr * k.tc > 1) {  // a one-pixel template is flat: score 0
      void* map = TemplateCorrelationMap(GlobalArrState, img, cut);
      ASSERT_NE(map, nullptr);
      EXPECT_EQ(matrRow<int32_t>(map, r0)[c0], 255);
    }
  }
}

// Templates whose cross sums pass 2^32 take the 64-bit path.
TEST(ImageStatsFastCorrelation, LargeBrightTemplateBeyondThirtyTwoBitSums) {
  ArrScope scope(GlobalArrState);
  // The map has 5 x 4 positions. Each window holds 262 · 262 = 68,644 products averaging about
  // 252.5², so a cross sum is near 4.38 · 10^9, just above 2^32.
  void* img = Random(GlobalArrState, 266, 265, 3, 250, 255);
  void* tmpl = Random(GlobalArrState, 262, 262, 4, 250, 255);
  ExpectMapMatchesPositions(img, tmpl);
}

TEST(ImageStatsFastCorrelation, BadArgumentsGiveNull) {
  ArrScope scope(GlobalArrState);
  void* img = Random(GlobalArrState, 8, 8, 1);
  // Nine rows and nine columns are tried separately because either one alone must rule the
  // template out of an 8 x 8 image.
  EXPECT_EQ(TemplateCorrelationMap(GlobalArrState, img, Random(GlobalArrState, 9, 2, 2)), nullptr);
  EXPECT_EQ(TemplateCorrelationMap(GlobalArrState, img, Random(GlobalArrState, 2, 9, 2)), nullptr);
  EXPECT_EQ(TemplateCorrelationMap(GlobalArrState, NewMatrAlign(GlobalArrState, t::Float, 8, 8), img), nullptr);
  EXPECT_EQ(TemplateCorrelationMap(GlobalArrState, img, nullptr), nullptr);
}

// Large images count in bands on several threads; the counts and what follows from them
// equal a plain count, and equalisation maps through the same table.
TEST(ImageStatsFastHistogram, BandedCountsEqualPlainCounts) {
  ArrScope scope(GlobalArrState);
  // The three sizes hold at least 2^20 pixels each. 1031 is prime, so its rows cannot be split
  // into equal bands of several rows, and a row dropped or counted twice at a band edge would show
  // in the counts.
  for (auto [rows, cols] : {std::pair{1031, 1021}, std::pair{1024, 1024}, std::pair{4096, 257}}) {
    // Values 0 to 2 and 241 to 255 do not occur, so empty bins at both ends are compared too.
    void* img = Random(GlobalArrState, rows, cols, 77u + static_cast<unsigned>(rows), 3, 240);
    std::vector<int32_t> plain(256, 0);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) ++plain[matrRow<uint8_t>(img, r)[c]];
    HistogramInfo info;
    ASSERT_TRUE(ComputeHistogram(img, 0, 255, info));
    int32_t cum = 0;
    for (int g = 0; g < 256; ++g) {
      ASSERT_EQ(info.Counts[g], plain[g]) << rows << "x" << cols << " value " << g;
      cum += plain[g];
      ASSERT_EQ(info.Cumulative[g], cum);
    }
    EXPECT_EQ(info.Total, rows * cols);
    void* eq = EqualizeHistogram(GlobalArrState, img);
    ASSERT_NE(eq, nullptr);
    // The factor is formed in double and rounded to float once. Dividing per pixel or multiplying
    // in double could land on the other side of an integer and change the truncated grey value by
    // one.
    const float scale = static_cast<float>(255.0 / info.Total);
    for (int r = 0; r < rows; r += 97)
      for (int c = 0; c < cols; c += 13) {
        const uint8_t v = matrRow<uint8_t>(img, r)[c];
        // the count times the single factor, in single precision
        const float product = static_cast<float>(info.Cumulative[v]) * scale;
        const double m = std::trunc(static_cast<double>(product));
        ASSERT_EQ(matrRow<uint8_t>(eq, r)[c], static_cast<uint8_t>(m > 255 ? 255 : m));
      }
  }
}
