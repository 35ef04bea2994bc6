/*
 * Round trips bitmaps through EncodeJpeg and DecodeJpeg and checks size, pixel format and colour
 * within a tolerance, since JPEG is lossy. Four-component and arithmetic-coded files are written
 * with libjpeg directly, and oversized frame headers come from patched or crafted bytes. The
 * failure tests decode into a 2 x 2 bitmap, so that a bitmap resized by a refused decode would
 * show.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "foundation/JpegCodec.h"
#include "support/CraftedJpeg.h"

using namespace zyl;

namespace {

// Blue rises with the column and red falls with the row, so swapped channels show up at once: the
// first pixel has blue 0 and red 255. Neither ramp wraps up to 64 x 64, where they end at 252 and
// 3. The fourth byte of a 32-bit pixel is not written here.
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

// Mean absolute difference over the three colour bytes. The strides are separate so that a 32-bit
// source can be compared with a 24-bit result. b must be at least as large as a, and a must not be
// empty because the sum is divided by its pixel count.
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
  // Both checks compare the two qualities with each other, so they do not depend on the exact size
  // or error a libjpeg build gives.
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
    // The sides are multiples of 8, so the scaled sizes are exact and no rounding of odd sizes is
    // tested here.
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
  // Index 1 taken as a grey level would decode to almost black; going through the palette gives
  // white.
  EXPECT_GE(back.ScanLine(4)[4], 250);

  TBitmap s(8, 8, pf16bit);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // Low byte first: 0x00, 0xF8 make 0xF800, whose top five bits are red.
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
  // Finds the baseline frame header marker FF C0. After it come two length bytes and one precision
  // byte, so the height lies at offset 5 and the width at 7, both high byte first: 30000 is
  // written as 117, 48.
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

namespace {

// A flat CMYK (or YCCK) image written by libjpeg itself; adobe writes the Adobe marker, and
// libjpeg's Adobe files hold the samples as given (readers take them as inverted ink).
std::vector<uint8_t> CmykJpeg(const uint8_t cmyk[4], J_COLOR_SPACE stored, bool adobe) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates the memory itself, and the caller releases it
  // with free.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 16;
  c.image_height = 16;
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, stored);
  // Has to follow jpeg_set_colorspace, which sets this flag itself.
  c.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(16 * 4);
  for (int x = 0; x < 16; ++x) std::memcpy(&row[4 * x], cmyk, 4);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // mem and size are final only after jpeg_finish_compress has flushed the output.
  std::vector<uint8_t> out(mem, mem + size);
  std::free(mem);
  jpeg_destroy_compress(&c);
  return out;
}

}  // namespace

// Four-component images decode to the colour they print as: Adobe files (CMYK and YCCK)
// hold inverted ink, others plain ink.
TEST(JpegCodec, CmykAndYcckDecodeToRgb) {
  struct Case {
    const char* what;
    uint8_t samples[4];
    J_COLOR_SPACE stored;
    bool adobe;
    // Expected bytes in bitmap order. In the Adobe cases 255 means no ink, so samples 255, 0, 255,
    // 255 are full magenta; in the plain cases 255 means full ink, so 255, 0, 0, 0 is cyan, with
    // red at 0.
    uint8_t bgr[3];
  } cases[] = {
      {"Adobe CMYK, magenta", {255, 0, 255, 255}, JCS_CMYK, true, {255, 0, 255}},
      {"Adobe CMYK, half black", {255, 255, 255, 128}, JCS_CMYK, true, {128, 128, 128}},
      {"Adobe YCCK, yellow", {255, 255, 0, 255}, JCS_YCCK, true, {0, 255, 255}},
      {"plain CMYK, cyan ink", {255, 0, 0, 0}, JCS_CMYK, false, {255, 255, 0}},
      {"plain CMYK, black ink", {0, 0, 0, 255}, JCS_CMYK, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> data = CmykJpeg(c.samples, c.stored, c.adobe);
    TBitmap b;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(data.data(), data.size(), b, jsFullSize, &error)) << error;
    ASSERT_EQ(b.PixelFormat(), pf24bit);
    ASSERT_EQ(b.Width(), 16);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.ScanLine(8)[3 * 8 + k], c.bgr[k], 4) << k;
    TBitmap half;
    ASSERT_TRUE(DecodeJpeg(data.data(), data.size(), half, jsHalf));
    EXPECT_EQ(half.Width(), 8);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(half.ScanLine(4)[3 * 4 + k], c.bgr[k], 4) << k;
  }
}

// Frames a bitmap cannot hold, or that a Huffman-coded stream this short cannot fill, are
// refused from the header, before libjpeg sizes its buffers to them.
TEST(JpegCodec, HugeFrameHeadersAreRefusedBeforeDecoding) {
  struct Case {
    uint16_t w, h;
    bool progressive;
    TJpegScale scale;
    const char* error;
  } cases[] = {
      {65000, 16000, true, jsFullSize, "Bitmap too large"},
      {65000, 16000, true, jsEighth, "Premature end of JPEG file"},
      {30000, 30000, false, jsFullSize, "Bitmap too large"},
      {4000, 4000, true, jsFullSize, "Premature end of JPEG file"},
      {4000, 4000, false, jsQuarter, "Premature end of JPEG file"},
  };
  // The bitmap limit is judged after scaling: 65000 x 16000 at one eighth is 8125 x 2000, which
  // fits, so the short stream is what refuses it. At full size both reasons apply and the size
  // message is the one reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " scale " << int(c.scale));
    const std::vector<uint8_t> data = crafted::JpegClaiming(c.w, c.h, c.progressive);
    TBitmap b(2, 2, pf8bit);
    std::string error;
    EXPECT_FALSE(DecodeJpeg(data.data(), data.size(), b, c.scale, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(b.Width(), 2);
  }
}

// The floor of one bit per block holds for every complete Huffman-coded image, even a flat
// one at low quality; arithmetic-coded images are not held to it.
TEST(JpegCodec, FlatImagesAtTheirSmallestStillDecode) {
  for (bool arith : {false, true})
    for (bool progressive : {false, true}) {
      SCOPED_TRACE(testing::Message() << "arithmetic " << arith << " progressive " << progressive);
      jpeg_compress_struct c;
      jpeg_error_mgr e;
      c.err = jpeg_std_error(&e);
      jpeg_create_compress(&c);
      unsigned char* mem = nullptr;
      unsigned long size = 0;
      jpeg_mem_dest(&c, &mem, &size);
      c.image_width = 1024;
      // The image has 128 x 64 blocks of 8 x 8 pixels, so the floor of one bit per block is 8192
      // bits, or 1024 bytes.
      c.image_height = 512;
      c.input_components = 1;
      c.in_color_space = JCS_GRAYSCALE;
      jpeg_set_defaults(&c);
      jpeg_set_quality(&c, 10, TRUE);
      if (progressive) jpeg_simple_progression(&c);
      // Set after jpeg_set_defaults, which would overwrite it, and before jpeg_start_compress,
      // which picks the entropy coder.
      c.arith_code = arith ? TRUE : FALSE;
      jpeg_start_compress(&c, TRUE);
      std::vector<uint8_t> row(1024, 77);
      while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
      }
      jpeg_finish_compress(&c);
      std::vector<uint8_t> data(mem, mem + size);
      std::free(mem);
      jpeg_destroy_compress(&c);
      TBitmap b;
      std::string error;
      ASSERT_TRUE(DecodeJpeg(data.data(), data.size(), b, jsFullSize, &error)) << error;
      EXPECT_EQ(b.Width(), 1024);
      EXPECT_NEAR(b.ScanLine(300)[500], 77, 2);
    }
}
