// Every vector form of the image statistics (the plain one, AVX2, AVX-512 where the machine
// has them) gives the same arrays: integral images, equalisation, score maps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/ImageStats.h"
#include "foundation/ImageStatsKernels.h"

using namespace zyl;

namespace {

// Fills the array from a linear congruential sequence, so a seed gives the same bytes at whichever
// width level the caller runs. The value fits a byte: the noise is at most 199 and the row term at
// most 6 * 8 = 48, together 247.
void* Random(ArrState s, int rows, int cols, unsigned seed) {
  void* m = NewMatrAlign(s, t::uint8, rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      seed = seed * 1103515245u + 12345u;
      matrRow<uint8_t>(m, r)[c] = static_cast<uint8_t>((seed >> 16) % 200 + (r % 7) * 8);
    }
  return m;
}

template <class T>
std::vector<T> Flat(const void* m) {
  std::vector<T> v;
  // Copied row by row and MatrCols wide, so any padding after a row stays out of the comparison.
  for (int r = 0; r < MatrRows(m); ++r) v.insert(v.end(), matrRow<T>(m, r), matrRow<T>(m, r) + MatrCols(m));
  return v;
}

struct Outputs {
  std::vector<int32_t> sums, squares, mapSmall, mapOdd, mapLarge;
  std::vector<uint8_t> equalised;
};

Outputs RunAtLevel(int level) {
  // WidthLimit returns the limit it replaces, which is put back at the end so that later tests do
  // not run at this level.
  const int old = kernels::WidthLimit(level);
  ArrScope scope(GlobalArrState);
  void* img = Random(GlobalArrState, 151, 203, 12);
  void* big = Random(GlobalArrState, 240, 250, 13);
  Outputs o;
  // This box starts off the origin, unlike the whole-array box used for the squares, so the sums
  // begin at a shifted first element.
  o.sums = Flat<int32_t>(IntegralImage(GlobalArrState, img, Box2i{{1, 2}, {151, 203}}));
  o.squares = Flat<int32_t>(IntegralImageOfSquares(GlobalArrState, img, MatrBox(img)));
  o.equalised = Flat<uint8_t>(EqualizeHistogram(GlobalArrState, img));
  void* t1 = Random(GlobalArrState, 9, 16, 14);
  void* t2 = Random(GlobalArrState, 5, 7, 15);
  void* t3 = Random(GlobalArrState, 48, 45, 16);
  o.mapSmall = Flat<int32_t>(TemplateCorrelationMap(GlobalArrState, img, t1));
  o.mapOdd = Flat<int32_t>(TemplateCorrelationMap(GlobalArrState, img, t2));
  o.mapLarge = Flat<int32_t>(TemplateCorrelationMap(GlobalArrState, big, t3));
  kernels::WidthLimit(old);
  return o;
}

}  // namespace

TEST(ImageStatsWidths, EveryVectorFormGivesThePlainResults) {
  const Outputs plain = RunAtLevel(0);
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    const Outputs o = RunAtLevel(level);
    EXPECT_EQ(o.sums, plain.sums);
    EXPECT_EQ(o.squares, plain.squares);
    EXPECT_EQ(o.equalised, plain.equalised);
    EXPECT_EQ(o.mapSmall, plain.mapSmall);
    EXPECT_EQ(o.mapOdd, plain.mapOdd);
    // The frequency-domain map is the same code at every level but its rescoring and sums.
    EXPECT_EQ(o.mapLarge, plain.mapLarge);
  }
}

TEST(ImageStatsWidths, DotProductAndPrefixSumsAtEveryLevel) {
  // Long and bright enough for the dot product to pass 32 bits: the products average about 64134,
  // which over 70001 elements gives roughly 4.49e9, above 4294967295.
  std::vector<uint8_t> a(70001), b(70001);
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<uint8_t>(255 - i % 3);
    b[i] = static_cast<uint8_t>(250 + i % 6);
  }
  uint64_t want = 0;
  for (size_t i = 0; i < a.size(); ++i) want += uint64_t(a[i]) * b[i];
  std::vector<uint32_t> d(1001), out(1001), ref(1001);
  uint32_t run = 7;
  for (size_t i = 0; i < d.size(); ++i) {
    // The steps are large, so the running sum wraps modulo 2^32 early: starting from 7 it first
    // wraps at index 3, and the kernel has to wrap alike.
    d[i] = static_cast<uint32_t>(i * 2654435761u);
    ref[i] = run += d[i];
  }
  for (int level : {0, 1, 2}) {
    const int old = kernels::WidthLimit(level);
    // Lengths on both sides of 16 check the elements left over after full vectors, and 0 must give
    // a sum of 0.
    for (int n : {0, 1, 15, 16, 17, 2048, 70001}) {
      uint64_t w = 0;
      for (int i = 0; i < n; ++i) w += uint64_t(a[size_t(i)]) * b[size_t(i)];
      EXPECT_EQ(kernels::DotU8(a.data(), b.data(), n), w) << level << ", " << n;
    }
    EXPECT_EQ(kernels::DotU8(a.data(), b.data(), 70001), want);
    kernels::PrefixSumU32(d.data(), out.data(), 1001, 7);
    EXPECT_EQ(out, ref) << level;
    kernels::WidthLimit(old);
  }
}
