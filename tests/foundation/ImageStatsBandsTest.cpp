// Integral images and equalisation of large images (row bands on several threads) and the
// reuse of a result marked with _overwrite.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

#include "foundation/ImageStats.h"

using namespace zyl;

namespace {

// A fixed linear congruential sequence, so a failure repeats with the same pixels. The
// multiplication wraps in unsigned arithmetic, and bits 16 to 23 are taken because the low bits of
// such a generator repeat quickly.
void* Random(ArrState s, int rows, int cols, unsigned seed) {
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      seed = seed * 1103515245u + 12345u;
      matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>(seed >> 16);
    }
  return m;
}

// Row-by-row reference, wrapping like the 32-bit table.
bool SameAsPlain(const void* img, const void* I, const Box2i& b, bool squares) {
  // A box holds rows in x and columns in y, with max exclusive.
  const int rows = b.max.x - b.min.x, cols = b.max.y - b.min.y;
  std::vector<uint32_t> above(static_cast<size_t>(cols), 0u);
  for (int i = 0; i < rows; ++i) {
    uint32_t run = 0;
    for (int j = 0; j < cols; ++j) {
      const uint32_t v = matrRow<const uint8_t>(img, b.min.x + i)[b.min.y + j];
      run += squares ? v * v : v;
      // Before the addition above[j] is the table entry one row up; adding the sum of this row up
      // to j gives the entry for row i, so one row of memory is enough.
      above[static_cast<size_t>(j)] += run;
      if (static_cast<uint32_t>(matrRow<const int32_t>(I, i)[j]) != above[static_cast<size_t>(j)]) return false;
    }
  }
  return true;
}

}  // namespace

TEST(ImageStatsBands, LargeIntegralsEqualPlainSumsAtEveryThreadCount) {
  ArrScope scope(GlobalArrState);
  // The thread count is global to OpenCV, so the old value is kept and set again after the loops.
  const int old = cv::getNumThreads();
  void* img = Random(GlobalArrState, 1100, 1037, 9);
  const Box2i boxes[] = {MatrBox(img), Box2i{{3, 5}, {1100, 1030}}};
  for (int threads : {1, 3, 8}) {
    cv::setNumThreads(threads);
    for (const Box2i& b : boxes)
      for (bool squares : {false, true}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, squares " << squares << ", box from " << b.min.x);
        void* I = squares ? IntegralImageOfSquares(GlobalArrState, img, b) : IntegralImage(GlobalArrState, img, b);
        ASSERT_NE(I, nullptr);
        EXPECT_TRUE(SameAsPlain(img, I, b, squares));
      }
  }
  cv::setNumThreads(old);
}

TEST(ImageStatsBands, MarkedResultIsReusedOnlyWhenItFits) {
  ArrScope scope(GlobalArrState);
  void* img = Random(GlobalArrState, 40, 50, 4);
  void* first = IntegralImage(GlobalArrState, img, MatrBox(img));
  // Not marked: a new table.
  void* second = IntegralImage(GlobalArrState, img, MatrBox(img), first);
  EXPECT_NE(second, first);
  // Marked and fitting: written in place, and right.
  void* third = IntegralImageOfSquares(GlobalArrState, img, MatrBox(img), _overwrite(GlobalArrState, first));
  EXPECT_EQ(third, first);
  // Checking squares in a table that held plain sums shows that the old contents were replaced.
  EXPECT_TRUE(SameAsPlain(img, third, MatrBox(img), true));
  // Marked but the wrong shape or type: a new one.
  const Box2i smaller{{0, 0}, {39, 50}};
  EXPECT_NE(IntegralImage(GlobalArrState, img, smaller, _overwrite(GlobalArrState, first)), first);
  void* eq = EqualizeHistogram(GlobalArrState, img);
  void* eq2 = EqualizeHistogram(GlobalArrState, img, _overwrite(GlobalArrState, eq));
  EXPECT_EQ(eq2, eq);
  // The shape of first fits here, but its 32-bit elements cannot serve as an 8-bit image.
  EXPECT_NE(EqualizeHistogram(GlobalArrState, img, _overwrite(GlobalArrState, first)), first);
}
