#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/JpegCodec.h"

using namespace zyl;

namespace {

TBitmap Colour(int w, int h, TPixelFormat pf) {
  TBitmap b(w, h, pf);
  const int bpp = pf == pf32bit ? 4 : 3;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      uint8_t* p = b.ScanLine(r) + bpp * c;
      p[0] = uint8_t(c * 4);        // blue ramp
      p[1] = uint8_t(128);
      p[2] = uint8_t(255 - r * 4);  // red ramp
    }
  return b;
}

double MeanError(const TBitmap& a, const TBitmap& b, int bppA, int bppB) {
  double e = 0;
  for (int r = 0; r < a.Height(); ++r)
    for (int c = 0; c < a.Width(); ++c)
      for (int k = 0; k < 3; ++k) e += std::abs(a.ScanLine(r)[bppA * c + k] - b.ScanLine(r)[bppB * c + k]);
  return e / (a.Width() * a.Height() * 3.0);
}

}  // namespace

TEST(JpegCodec, ColourRoundTripKeepsChannelOrder) {
  for (TPixelFormat pf : {pf24bit, pf32bit}) {
    TBitmap src = Colour(48, 40, pf);
    std::vector<uint8_t> data;
    ASSERT_TRUE(EncodeJpeg(src, 95, data));
    TBitmap back;
    ASSERT_TRUE(DecodeJpeg(data.data(), data.size(), back, jsFullSize));
    EXPECT_EQ(back.PixelFormat(), pf24bit);
    EXPECT_EQ(back.Width(), 48);
    EXPECT_EQ(back.Height(), 40);
    EXPECT_LT(MeanError(src, back, pf == pf32bit ? 4 : 3, 3), 3.0) << int(pf);
  }
}

TEST(JpegCodec, QualityChangesSizeAndError) {
  TBitmap src = Colour(64, 64, pf24bit);
  std::vector<uint8_t> hi, lo;
  ASSERT_TRUE(EncodeJpeg(src, 100, hi));
  ASSERT_TRUE(EncodeJpeg(src, 5, lo));
  EXPECT_GT(hi.size(), lo.size());
  TBitmap a, b;
  ASSERT_TRUE(DecodeJpeg(hi.data(), hi.size(), a, jsFullSize));
  ASSERT_TRUE(DecodeJpeg(lo.data(), lo.size(), b, jsFullSize));
  EXPECT_LT(MeanError(src, a, 3, 3), MeanError(src, b, 3, 3));
}

TEST(JpegCodec, ScaledDecompression) {
  TBitmap src(64, 48, pf8bit);
  for (int r = 0; r < 48; ++r)
    for (int c = 0; c < 64; ++c) src.ScanLine(r)[c] = 200;
  std::vector<uint8_t> data;
  ASSERT_TRUE(EncodeJpeg(src, 90, data));
  struct Case {
    TJpegScale scale;
    int w, h;
  } cases[] = {{jsFullSize, 64, 48}, {jsHalf, 32, 24}, {jsQuarter, 16, 12}, {jsEighth, 8, 6}};
  for (const Case& c : cases) {
    TBitmap b;
    ASSERT_TRUE(DecodeJpeg(data.data(), data.size(), b, c.scale));
    EXPECT_EQ(b.Width(), c.w);
    EXPECT_EQ(b.Height(), c.h);
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    EXPECT_TRUE(IsGrayPalette(b.Palette()));
    EXPECT_NEAR(b.ScanLine(c.h / 2)[c.w / 2], 200, 2);
  }
}

TEST(JpegCodec, PalettedAndSixteenBitInputs) {
  TBitmap p(8, 8, pf8bit);
  auto pal = CreateGrayPalette();
  pal->entries[1] = TPaletteEntry{255, 255, 255, 0};  // index 1 shows white
  p.SetPalette(std::move(pal));
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) p.ScanLine(r)[c] = 1;
  std::vector<uint8_t> data;
  ASSERT_TRUE(EncodeJpeg(p, 100, data));
  TBitmap back;
  ASSERT_TRUE(DecodeJpeg(data.data(), data.size(), back, jsFullSize));
  EXPECT_GE(back.ScanLine(4)[4], 250);

  TBitmap s(8, 8, pf16bit);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      s.ScanLine(r)[2 * c] = 0x00;
      s.ScanLine(r)[2 * c + 1] = 0xF8;  // pure red in 5-6-5
    }
  ASSERT_TRUE(EncodeJpeg(s, 100, data));
  ASSERT_TRUE(DecodeJpeg(data.data(), data.size(), back, jsFullSize));
  EXPECT_GE(back.ScanLine(4)[4 * 3 + 2], 245);
  EXPECT_LE(back.ScanLine(4)[4 * 3 + 0], 10);
}

// A frame header claiming more pixels than a bitmap may hold is a failed decode with a
// message and the bitmap untouched, not an exception out of the decoder.
TEST(JpegCodec, FrameTooLargeForBitmapFails) {
  std::vector<uint8_t> data;
  ASSERT_TRUE(EncodeJpeg(Colour(16, 16, pf24bit), 80, data));
  size_t sof = 0;
  while (sof + 9 < data.size() && !(data[sof] == 0xFF && data[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, data.size());
  data[sof + 5] = 30000 >> 8, data[sof + 6] = 30000 & 0xFF;  // height
  data[sof + 7] = 30000 >> 8, data[sof + 8] = 30000 & 0xFF;  // width
  TBitmap b(2, 2, pf8bit);
  std::string error;
  bool ok = true;
  EXPECT_NO_THROW(ok = DecodeJpeg(data.data(), data.size(), b, jsFullSize, &error));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(b.Width(), 2);
}
