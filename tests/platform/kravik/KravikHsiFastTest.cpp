/*
 * Compares the conversion and plane extraction of whole images with the single-pixel conversion,
 * at sizes chosen to reach different paths through the matrix code. Images are filled from a
 * repeatable number sequence, converted, split into planes and then compared pixel by pixel as
 * packed 32-bit words. A last test checks that conversion within the input's own memory gives the
 * same values as conversion into a new matrix.
 */
#include <gtest/gtest.h>

#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

class KravikHsiFastTest : public test::TDrawFixture {
 protected:
  // Pseudo-random colours with every fourth byte.
  void* Image(int rows, int cols) {
    void* img = _newMatrAlign(s, t::RGB, rows, cols, 0);
    // The seed depends only on the size, so a failing pixel can be reproduced; the unsigned
    // arithmetic wraps at 32 bits by definition.
    uint32_t x = 99u + rows * 31u + cols;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        x = x * 1664525u + 1013904223u;
        matrRow<RGB>(img, i)[j] = RGB{uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24), uint8_t(x)};
      }
    return img;
  }
};

// The fourth byte is widened before the shift, since 128 or more shifted by 24 would not fit a
// signed int.
uint32_t Word(RGB p) { return p.b | (p.g << 8) | (p.r << 16) | (uint32_t(p.a) << 24); }
uint32_t Word(HSI p) { return p.h | (p.s << 8) | (p.i << 16) | (uint32_t(p.a) << 24); }

// Small images run on one thread, large ones in bands; plane widths around the 16-pixel
// blocks of the plane copy check its tail.
TEST_F(KravikHsiFastTest, ImagesOfEverySizeMatchPixelByPixel) {
  // Widths 15, 16, 17 and 33 leave 15, 0, 1 and 1 pixels after whole blocks of 16; the 70000-pixel
  // strips are extremes with a single row or a single column.
  const int sizes[][2] = {{1, 1}, {3, 15}, {2, 16}, {5, 17}, {4, 33}, {300, 257}, {1, 70000}, {70000, 1}};
  for (const auto& sz : sizes) {
    const int rows = sz[0], cols = sz[1];
    SCOPED_TRACE(testing::Message() << rows << " x " << cols);
    void* img = Image(rows, cols);
    void* hsi = _rgb2hsiMatr(s, img, 0);
    ASSERT_NE(hsi, nullptr);
    void* planes[3] = {_getHSIPlane(s, hsi, "H"), _getHSIPlane(s, hsi, "s"), _getHSIPlane(s, hsi, "i")};
    ASSERT_TRUE(planes[0] && planes[1] && planes[2]);
    int bad = 0;
    for (int i = 0; i < rows && bad < 5; ++i)
      for (int j = 0; j < cols && bad < 5; ++j) {
        const uint32_t want = rgb2hsiSlow(Word(matrRow<RGB>(img, i)[j]));
        const HSI got = matrRow<HSI>(hsi, i)[j];
        if (Word(got) != want) ++bad, ADD_FAILURE() << "pixel " << i << "," << j;
        // Plane k is byte k of the packed word: hue, saturation, intensity.
        for (int k = 0; k < 3; ++k)
          if (matrRow<uint8_t>(planes[k], i)[j] != ((want >> (8 * k)) & 0xFF))
            ++bad, ADD_FAILURE() << "plane " << k << " at " << i << "," << j;
      }
    _delArr(s, hsi);
    for (void* p : planes) _delArr(s, p);
  }
}

// A large image converted in place gives the values of a separate conversion.
TEST_F(KravikHsiFastTest, LargeImageInPlaceEqualsACopy) {
  void* img = Image(400, 300);
  // The copy must be made first, because the in-place conversion destroys the RGB pixels.
  void* copy = _rgb2hsiMatr(s, img, 0);
  ASSERT_NE(copy, nullptr);
  void* same = _rgb2hsiMatr(s, _overwrite(s, img), 0);
  ASSERT_EQ(same, img);
  EXPECT_EQ(arrType(same), t::HSI);
  int bad = 0;
  for (int i = 0; i < 400; ++i)
    for (int j = 0; j < 300; ++j) bad += Word(matrRow<HSI>(same, i)[j]) != Word(matrRow<HSI>(copy, i)[j]);
  EXPECT_EQ(bad, 0);
}

}  // namespace
