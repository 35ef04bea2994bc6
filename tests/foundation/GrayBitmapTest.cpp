/*
 * Builds tiny bitmaps by writing raw scan-line bytes and checks the 8-bit grey bitmap that
 * ToGrayBitmap makes from 24-bit, 32-bit, paletted and 5-6-5 sources. Expected greys follow (R + G
 * + B + 1) div 3 and are compared exactly, without tolerance.
 */
#include "foundation/GrayBitmap.h"

#include <gtest/gtest.h>

using namespace zyl;

namespace {

void PutBgr(TBitmap& b, int x, int y, uint8_t bl, uint8_t g, uint8_t r) {
  // Every format but pf24bit is taken as four bytes per pixel, so an 8- or 16-bit bitmap must not
  // be passed in.
  const int bpp = b.PixelFormat() == pf24bit ? 3 : 4;
  uint8_t* p = b.ScanLine(y) + x * bpp;
  p[0] = bl, p[1] = g, p[2] = r;
}

}  // namespace

TEST(ToGrayBitmap, RoundedMeanOfTrueColourPixels) {
  for (TPixelFormat pf : {pf24bit, pf32bit}) {
    TBitmap b(3, 2, pf);
    PutBgr(b, 0, 0, 0, 1, 1);        // (0 + 1 + 1 + 1) div 3 = 1
    PutBgr(b, 1, 0, 255, 255, 255);  // 255
    PutBgr(b, 2, 0, 10, 20, 31);     // 62 div 3 = 20
    PutBgr(b, 2, 1, 0, 0, 2);        // 3 div 3 = 1
    auto g = ToGrayBitmap(&b);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->PixelFormat(), pf8bit);
    EXPECT_EQ(g->Width(), 3);
    EXPECT_EQ(g->Height(), 2);
    EXPECT_TRUE(IsGrayPalette(g->Palette()));
    EXPECT_EQ(g->ScanLine(0)[0], 1);
    EXPECT_EQ(g->ScanLine(0)[1], 255);
    EXPECT_EQ(g->ScanLine(0)[2], 20);
    // Pixel (0, 1) was not written, so this relies on a new TBitmap starting zeroed: (0 + 0 + 0 +
    // 1) div 3 = 0.
    EXPECT_EQ(g->ScanLine(1)[0], 0);
    EXPECT_EQ(g->ScanLine(1)[2], 1);
  }
  EXPECT_EQ(ToGrayBitmap(nullptr), nullptr);
}

TEST(ToGrayBitmap, PalettedAndSixteenBitSources) {
  TBitmap p(2, 1, pf8bit);
  auto pal = std::make_unique<TPalette>();
  pal->entries.resize(256, TPaletteEntry{0, 0, 0, 0});
  pal->entries[5] = {30, 60, 90, 0};  // R, G, B
  p.SetPalette(std::move(pal));
  p.ScanLine(0)[0] = 5;
  p.ScanLine(0)[1] = 0;
  auto g = ToGrayBitmap(&p);
  EXPECT_EQ(g->ScanLine(0)[0], (30 + 60 + 90 + 1) / 3);
  EXPECT_EQ(g->ScanLine(0)[1], 0);

  TBitmap w(1, 1, pf16bit);  // 5-6-5: full white
  w.ScanLine(0)[0] = 0xFF;
  w.ScanLine(0)[1] = 0xFF;
  EXPECT_EQ(ToGrayBitmap(&w)->ScanLine(0)[0], 255);
}
