/*
 * Checks the matrix conversion from RGB to HSI against the single-pixel conversion for all 256³
 * colours, then the extraction of single planes and conversion in place. Both pixel types are
 * packed into 32-bit words with the same byte order, so one comparison covers the three components
 * and the fourth byte. Wrong plane names and wrong element types must give a null result.
 */
#include <gtest/gtest.h>

#include "platform/kravik/KravikColor.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/platform/kravik/KravikDrawFixture.h"

using namespace kravik;

namespace {

using KravikHsiTest = test::TDrawFixture;

uint32_t Word(RGB p) { return p.b | (p.g << 8) | (p.r << 16) | (uint32_t(p.a) << 24); }
uint32_t Word(HSI p) { return p.h | (p.s << 8) | (p.i << 16) | (uint32_t(p.a) << 24); }

// Every colour, one red level per matrix of 256 × 256 (green, blue).
TEST_F(KravikHsiTest, EveryColourMatchesTheSinglePixelConversion) {
  // One input matrix is refilled for all 256 red levels; only the converted matrix is new in each
  // pass and is freed at its end.
  void* img = _newMatrAlign(s, t::RGB, 256, 256, 0);
  for (int r = 0; r < 256; ++r) {
    // The fourth byte is g ^ b, so it varies over the matrix and a lost or misplaced byte shows up
    // in the word comparison.
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b)
        matrRow<RGB>(img, g)[b] = RGB{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(g ^ b)};
    void* hsi = _rgb2hsiMatr(s, img, 0);
    ASSERT_NE(hsi, nullptr);
    int mismatches = 0;
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        RGB p = matrRow<RGB>(img, g)[b];
        if (Word(matrRow<HSI>(hsi, g)[b]) != rgb2hsiSlow(Word(p)) && ++mismatches < 5)
          ADD_FAILURE() << "rgb " << r << "," << g << "," << b;
      }
    // The assertion ends the test at the first red level with a mismatch, after at most four
    // pixels have been reported.
    ASSERT_EQ(mismatches, 0);
    _delArr(s, hsi);
  }
}

TEST_F(KravikHsiTest, PlanesAreTheComponents) {
  void* img = _newMatrAlign(s, t::RGB, 3, 5, 0);
  // Blue changes only along columns and green only along rows, so swapped indices would give
  // different planes.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) matrRow<RGB>(img, i)[j] = RGB{uint8_t(40 * j), uint8_t(90 * i), 200, 0};
  void* hsi = _rgb2hsiMatr(s, img, 0);
  ASSERT_NE(hsi, nullptr);
  const char* names[] = {"h", "s", "i"};
  for (int k = 0; k < 3; ++k) {
    void* p = _getHSIPlane(s, hsi, names[k]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(arrType(p), t::uint8);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 5; ++j) {
        const HSI& h = matrRow<HSI>(hsi, i)[j];
        uint8_t want = k == 0 ? h.h : (k == 1 ? h.s : h.i);
        EXPECT_EQ(matrRow<uint8_t>(p, i)[j], want);
      }
  }
  EXPECT_EQ(_getHSIPlane(s, hsi, "x"), nullptr);
  // A name that merely starts with a valid letter is refused as well.
  EXPECT_EQ(_getHSIPlane(s, hsi, "hs"), nullptr);
  EXPECT_EQ(_getHSIPlane(s, img, "h"), nullptr);  // not an HSI matrix
  EXPECT_EQ(_rgb2hsiMatr(s, _newMatrAlign(s, t::uint8, 2, 2, 0), 0), nullptr);
}

TEST_F(KravikHsiTest, OverwrittenInputIsConvertedInPlace) {
  void* img = _newMatrAlign(s, t::RGB, 2, 2, 0);
  matrRow<RGB>(img, 1)[1] = RGB{0, 0, 255, 9};
  // The expected word has to be taken before the call, since the result occupies the same memory.
  // This pixel is pure red with fourth byte 9: hue 0, saturation 255, intensity 85.
  uint32_t want = rgb2hsiSlow(Word(matrRow<RGB>(img, 1)[1]));
  void* hsi = _rgb2hsiMatr(s, _overwrite(s, img), 0);
  EXPECT_EQ(hsi, img);
  EXPECT_EQ(arrType(hsi), t::HSI);
  EXPECT_EQ(Word(matrRow<HSI>(hsi, 1)[1]), want);
}

}  // namespace
