/*
 * Checks how bitmaps are stored in document sections, raw pixel buffers and hex text. A section
 * holds the width, height, pixel format and bare pixel bytes, and reading it back must reproduce
 * the picture or refuse without touching the target. Pixel buffers accept formats that sections
 * turn down.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "foundation/BitmapSections.h"
#include "foundation/XVrk2.h"

using namespace zyl;

namespace {

// Each byte comes from its row and position, so row 1 starts at 40 and a misplaced row is noticed.
TBitmap Filled(int w, int h, TPixelFormat pf) {
  TBitmap b(w, h, pf);
  for (int r = 0; r < h; ++r)
    for (size_t i = 0; i < b.RowBytes(); ++i) b.ScanLine(r)[i] = uint8_t(r * 40 + i);
  return b;
}

}  // namespace

TEST(BitmapSections, TwentyFourBitSectionRoundTrip) {
  TXVrk2 doc;
  TBitmap b = Filled(3, 2, pf24bit);
  ASSERT_TRUE(WriteBitmapSection(doc, "Tool.Images", "Ref", &b));
  IVrk2& v = doc.Vrk();
  EXPECT_EQ(v.GetInteger("Tool.Images.Ref", "Width"), 3);
  EXPECT_EQ(v.GetInteger("Tool.Images.Ref", "Height"), 2);
  EXPECT_EQ(v.GetInteger("Tool.Images.Ref", "PixelFormat"), 6);
  const TVrkBytes data = v.BinaryPropertyValue("Tool.Images.Ref", "Data");
  // Two rows of 3 * 3 bytes make 18, so no row padding is stored and row 1 starts at offset 9.
  ASSERT_EQ(data.size(), 18u);
  EXPECT_EQ(data[0], b.ScanLine(0)[0]);   // row 0 first, bytes as in the scan line
  EXPECT_EQ(data[9], b.ScanLine(1)[0]);
  // Writing again replaces the values.
  TBitmap c = Filled(3, 2, pf24bit);
  // This byte was 40 + 8 = 48 before, so the final comparison fails if the second write did not
  // replace the first.
  c.ScanLine(1)[8] = 1;
  ASSERT_TRUE(WriteBitmapSection(doc, "Tool.Images", "Ref", &c));
  // Survives the document's XML text.
  TXVrk2 other;
  other.SetXml(doc.GetXml());
  TBitmap back;
  ASSERT_TRUE(ReadBitmapSection(other, "Tool.Images", "Ref", back));
  EXPECT_TRUE(back.SamePixels(c));
}

TEST(BitmapSections, EightBitGetsGrayPaletteAndSizeMismatchFails) {
  TXVrk2 doc;
  TBitmap b = Filled(5, 4, pf8bit);
  auto pal = CreateGrayPalette();
  // Spoils one palette entry. The section doesn't carry the palette, so reading must still produce
  // the plain gray one.
  pal->entries[3] = TPaletteEntry{200, 0, 0, 0};
  b.SetPalette(std::move(pal));
  ASSERT_TRUE(WriteBitmapSection(doc, "S", "", &b));
  TBitmap back;
  ASSERT_TRUE(ReadBitmapSection(doc, "S", "", back));
  EXPECT_TRUE(IsGrayPalette(back.Palette()));
  EXPECT_EQ(back.ScanLine(3)[4], b.ScanLine(3)[4]);

  const TVrkBytes original = doc.Vrk().BinaryPropertyValue("S", "Data");
  // The data must be exactly 5 * 4 = 20 bytes; both 19 and 21 are refused.
  for (int delta : {-1, 1}) {
    TVrkBytes data = original;
    data.resize(data.size() + delta);
    doc.Vrk().WriteBinary("S", "Data", data);
    TBitmap untouched = Filled(2, 2, pf24bit);
    EXPECT_FALSE(ReadBitmapSection(doc, "S", "", untouched)) << delta;
    EXPECT_EQ(untouched.Width(), 2);
  }
  TBitmap none;
  EXPECT_FALSE(ReadBitmapSection(doc, "Missing", "", none));
}

TEST(BitmapSections, OtherFormatsKeepOutOfSectionsButNotOutOfBuffers) {
  TBitmap b16 = Filled(7, 3, pf16bit);
  TBitmapPixels px(&b16);
  ASSERT_TRUE(px.Pixels);
  EXPECT_EQ(px.Pixels->size(), 2u * 7 * 3);
  auto rebuilt = px.CreateBitmap();
  ASSERT_TRUE(rebuilt);
  EXPECT_TRUE(rebuilt->SamePixels(b16));
  px.SetBitmap(nullptr);
  EXPECT_FALSE(px.Pixels);
  // Clearing drops the pixels and the size but leaves the last format in place.
  EXPECT_EQ(px.PixelFormat, pf16bit);
  EXPECT_EQ(px.Width, 0);

  TXVrk2 doc;
  // The refused write still leaves the width behind, but no data, so the read below fails too.
  EXPECT_FALSE(WriteBitmapSection(doc, "X", "", &b16));
  EXPECT_TRUE(doc.Vrk().PropertyExists("X", "Width"));
  EXPECT_FALSE(doc.Vrk().PropertyExists("X", "Data"));
  TBitmap back;
  EXPECT_FALSE(ReadBitmapSection(doc, "X", "", back));

  std::vector<uint8_t> buf(12, 1);
  EXPECT_FALSE(BufferToBitmap(&buf, 0, 3, pf8bit));
  EXPECT_FALSE(BufferToBitmap(&buf, 5, 3, pf8bit));  // shorter than 3 rows of 5
  EXPECT_FALSE(BufferToBitmap(nullptr, 2, 2, pf8bit));
  // Formats with less than a byte per pixel report 0.
  EXPECT_EQ(BytesPerPixel(pf1bit), 0);
  EXPECT_EQ(BytesPerPixel(pf15bit), 2);
}

TEST(BitmapSections, HexTextRoundTrip) {
  TBitmap b = Filled(5, 3, pf24bit);
  const std::string hex = BitmapToHexText(b);
  EXPECT_EQ(hex.size(), 2 * b.SaveToBytes().size());
  EXPECT_EQ(hex.substr(0, 4), "424D");  // "BM"
  for (char c : hex) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
  auto back = HexTextToBitmap(hex);
  EXPECT_TRUE(back->SamePixels(b));
  // Valid hex digits, but three bytes are no complete bitmap. The next text already fails as hex.
  EXPECT_THROW(HexTextToBitmap("424D00"), EBitmapError);
  EXPECT_THROW(HexTextToBitmap("XYZ0"), EBitmapError);
}
