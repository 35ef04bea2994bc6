// The vector paths of bilinear sampling and of the HSI planes against plain per-pixel
// references, over positions at every border, outside the image and not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class KravikWideTest : public test::TDrawFixture {
 protected:
};

unsigned Next(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 16;
}

// The sampling rule written out: clamp, integer base, weights rounded half away from zero
// in 1/256, the blend with its rounding, no neighbour past the last row or column.
int Reference(const void* img, float x, float y) {
  const int rows = arrRows(img), cols = arrCols(img);
  if (!(x > 0)) x = 0;
  if (x > rows - 1) x = static_cast<float>(rows - 1);
  if (!(y > 0)) y = 0;
  if (y > cols - 1) y = static_cast<float>(cols - 1);
  const int r = static_cast<int>(x), c = static_cast<int>(y);
  const int wr = static_cast<int>(std::lround((x - static_cast<float>(r)) * 256.0f));
  const int wc = static_cast<int>(std::lround((y - static_cast<float>(c)) * 256.0f));
  const int dr = r + 1 < rows ? 1 : 0, dc = c + 1 < cols ? 1 : 0;
  auto at = [&](int i, int j) { return static_cast<int>(matrRow<uint8_t>(img, i)[j]); };
  const double top = at(r, c) * (256 - wc) + at(r, c + dc) * wc;
  const double bottom = at(r + dr, c) * (256 - wc) + at(r + dr, c + dc) * wc;
  return static_cast<int>(std::floor((top * (256 - wr) + bottom * wr + 32768) / 65536));
}

}  // namespace

TEST_F(KravikWideTest, GreyBilinearEqualsTheRuleAtBordersAndBeyond) {
  for (auto [rows, cols] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{37, 53}, std::pair{64, 4}}) {
    SCOPED_TRACE(testing::Message() << rows << " x " << cols);
    unsigned seed = 99u + static_cast<unsigned>(rows);
    void* img = _newMatrAlign(s, t::uint8, rows, cols, 0);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) matrRow<uint8_t>(img, i)[j] = static_cast<uint8_t>(Next(seed));
    const int h = 9, g = 61;
    void* rg = _newMatrAlign(s, t::Float, h, g, 0);
    void* cg = _newMatrAlign(s, t::Float, h, g, 0);
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < g; ++j) {
        // Mostly inside, some on the last row or column, some outside, one NaN per row.
        const float u = static_cast<float>(Next(seed) % 1000) / 1000.0f;
        float x = u * (rows + 1) - 0.5f, y = static_cast<float>(Next(seed) % 1000) / 1000.0f * (cols + 1) - 0.5f;
        if (j % 13 == 0) x = static_cast<float>(rows - 1);
        if (j % 17 == 0) y = static_cast<float>(cols - 1) - 0.25f;
        if (j == 30) y = std::numeric_limits<float>::quiet_NaN();
        matrRow<float>(rg, i)[j] = x;
        matrRow<float>(cg, i)[j] = y;
      }
    void* out = _fastBilInterpolate(s, img, rg, cg, ipBilinear);
    ASSERT_NE(out, nullptr);
    int bad = 0;
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < g; ++j) {
        const int want = Reference(img, matrRow<float>(rg, i)[j], matrRow<float>(cg, i)[j]);
        if (matrRow<uint8_t>(out, i)[j] != want && bad++ < 3)
          ADD_FAILURE() << "sample (" << i << ", " << j << "): " << int(matrRow<uint8_t>(out, i)[j]) << " vs " << want;
      }
    EXPECT_EQ(bad, 0);
  }
}

// The one-pass planes equal rgb2hsiSlow for every pixel, widths around the eight-pixel step;
// marked planes of the right shape are reused, others replaced.
TEST_F(KravikWideTest, HsiPlanesEqualTheSlowConversion) {
  unsigned seed = 4;
  for (int cols : {1, 7, 8, 9, 23}) {
    SCOPED_TRACE(cols);
    const int rows = 11;
    void* rgb = _newMatrAlign(s, t::RGB, rows, cols, 0);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        const unsigned v = Next(seed) | (Next(seed) << 16);
        // Extreme colours too: greys, pure primaries, black and white.
        const unsigned pick = (i * cols + j) % 5;
        const uint8_t r = pick == 0 ? 255 : static_cast<uint8_t>(v), g = pick == 1 ? 0 : static_cast<uint8_t>(v >> 8),
                      b = pick == 2 ? r : static_cast<uint8_t>(v >> 16);
        matrRow<RGB>(rgb, i)[j] = RGB{b, g, r, 7};
      }
    void* keep = _newMatrAlign(s, t::uint8, rows, cols, 0);
    void* h = _overwrite(s, keep);
    void* sat = _newMatrAlign(s, t::uint8, rows + 1, cols, 0);
    void* in = nullptr;
    _overwrite(s, sat);
    ASSERT_TRUE(_rgb2hsiPlanes(s, rgb, h, sat, in));
    EXPECT_EQ(h, keep);
    ASSERT_EQ(arrRows(sat), rows);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        const RGB p = matrRow<RGB>(rgb, i)[j];
        const uint32_t want = rgb2hsiSlow((uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b);
        ASSERT_EQ(matrRow<uint8_t>(h, i)[j], want & 0xFF) << i << ", " << j;
        ASSERT_EQ(matrRow<uint8_t>(sat, i)[j], (want >> 8) & 0xFF) << i << ", " << j;
        ASSERT_EQ(matrRow<uint8_t>(in, i)[j], (want >> 16) & 0xFF) << i << ", " << j;
      }
  }
  void* none = nullptr;
  void* grey = _newMatrAlign(s, t::uint8, 2, 2, 0);
  EXPECT_FALSE(_rgb2hsiPlanes(s, grey, none, none, none));
}
