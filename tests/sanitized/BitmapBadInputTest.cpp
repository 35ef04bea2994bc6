// Bad input to the bitmap codecs, conversions and blob routines: a clear error, no crash,
// nothing read or written outside a buffer (run under the address sanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/ImageStats.h"
#include "foundation/JpegCodec.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikBlobs.h"

using namespace zyl;

namespace {

// Works on row bytes rather than pixels, so one pattern serves formats from 1 to 32 bits.
TBitmap Gradient(int w, int h, TPixelFormat pf) {
  TBitmap b(w, h, pf);
  for (int r = 0; r < h; ++r)
    for (size_t i = 0; i < b.RowBytes(); ++i) b.ScanLine(r)[i] = uint8_t(r * 17 + i * 3);
  return b;
}

// Heap copy of exactly n bytes, so a read past the end is caught.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& data, size_t n) {
  return std::vector<uint8_t>(data.begin(), data.begin() + static_cast<ptrdiff_t>(std::min(n, data.size())));
}

}  // namespace

TEST(BitmapBadInput, TruncatedBmpRaisesAndLeavesBitmap) {
  for (TPixelFormat pf : {pf1bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
    const std::vector<uint8_t> full = Gradient(13, 7, pf).SaveToBytes();
    // The cuts fall at the usual BMP borders and between them: 14 ends the file header, 54 ends a
    // 40-byte info header, 30 lies inside it, and the last cut drops a single byte.
    for (size_t n : {size_t(0), size_t(2), size_t(14), size_t(30), size_t(54), full.size() / 2, full.size() - 1}) {
      SCOPED_TRACE(testing::Message() << "format " << int(pf) << " bytes " << n);
      std::vector<uint8_t> part = Cut(full, n);
      TBitmap b(3, 3, pf8bit);
      b.ScanLine(0)[0] = 42;
      EXPECT_THROW(b.LoadFromBytes(part.data(), part.size()), EBitmapError);
      EXPECT_EQ(b.Width(), 3);
      EXPECT_EQ(b.ScanLine(0)[0], 42);
    }
  }
}

TEST(BitmapBadInput, CorruptBmpHeaders) {
  std::vector<uint8_t> good = Gradient(4, 4, pf8bit).SaveToBytes();
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    int bytes;
  } cases[] = {{"signature", 0, 'X', 1},           {"huge width", 18, 0x7FFFFFFF, 4},
               {"zero height", 22, 0, 4},          {"negative width", 18, 0xFFFFFFF0u, 4},
               {"bit count 7", 28, 7, 2},          {"RLE", 30, 1, 4},
               {"data offset past end", 10, 0xFFFFFF00u, 4}, {"header size", 14, 0xFFFFFFFFu, 4},
               {"colours used huge", 46, 0x10000000u, 4}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    // Fields are patched low byte first, as BMP stores them: 0x7FFFFFFF at offset 18 becomes FF FF
    // FF 7F. Starting from a fresh copy keeps just one field wrong per case.
    for (int i = 0; i < c.bytes; ++i) bad[c.offset + i] = uint8_t(c.value >> (8 * i));
    TBitmap b;
    try {
      b.LoadFromBytes(bad.data(), bad.size());
      // Accepted only when it still is a sound bitmap (colours used is clamped).
      EXPECT_STREQ(c.what, "colours used huge");
      EXPECT_EQ(b.Width(), 4);
    } catch (const EBitmapError& e) {
      EXPECT_NE(std::strlen(e.what()), 0u) << c.what;
    }
  }
  TBitmap b;
  EXPECT_THROW(b.LoadFromBytes(nullptr, 0), EBitmapError);
  EXPECT_THROW(b.LoadFromFile("/nonexistent/x.bmp"), EBitmapError);
}

TEST(BitmapBadInput, TruncatedJpegFailsCleanly) {
  for (TPixelFormat pf : {pf8bit, pf24bit}) {
    std::vector<uint8_t> full;
    ASSERT_TRUE(EncodeJpeg(Gradient(40, 30, pf), 90, full));
    // A JPEG ends with a two-byte end marker, so the last cut keeps all the image data and must
    // still be refused.
    for (size_t n : {size_t(0), size_t(3), size_t(20), size_t(200), full.size() / 2, full.size() - 2}) {
      SCOPED_TRACE(testing::Message() << "format " << int(pf) << " bytes " << n);
      std::vector<uint8_t> part = Cut(full, n);
      TBitmap b(2, 2, pf8bit);
      std::string error;
      EXPECT_FALSE(DecodeJpeg(part.data(), part.size(), b, jsHalf, &error));
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(b.Width(), 2);
    }
    // Garbage after a valid header.
    std::vector<uint8_t> garbage = full;
    for (size_t i = garbage.size() / 3; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 7);
    TBitmap g;
    DecodeJpeg(garbage.data(), garbage.size(), g, jsFullSize);  // may fail; must not crash
  }
}

TEST(BitmapBadInput, ZeroSizedAndUnsupportedBitmaps) {
  TBitmap empty;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(EncodeJpeg(empty, 90, out, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(SaveBitmapAsJpeg("/tmp/zyl_never_written.jpg", empty, 0));
  EXPECT_EQ(BitmapToArray(GlobalArrState, &empty), nullptr);
  TBitmap zeroWide(0, 5, pf8bit);
  EXPECT_EQ(BitmapToArray(GlobalArrState, &zeroWide), nullptr);
  EXPECT_THROW(TBitmap(-1, 3, pf8bit), EBitmapError);
  // This size needs 2^42 bytes. Its pixel count, 2^40, becomes 0 when cut to 32 bits, so a size
  // check done in that width would let it through.
  EXPECT_THROW(TBitmap(1 << 20, 1 << 20, pf32bit), EBitmapError);
  EXPECT_THROW(empty.ScanLine(0), EBitmapError);
  // A zero-sized bitmap still writes and reads as BMP... or is refused; never crashes.
  try {
    std::vector<uint8_t> bytes = empty.SaveToBytes();
    TBitmap back;
    back.LoadFromBytes(bytes.data(), bytes.size());
  } catch (const EBitmapError&) {
  }
}

TEST(BitmapBadInput, WrongMatricesInConversions) {
  ArrScope scope(GlobalArrState);
  TBitmap rgb = Gradient(6, 4, pf24bit);
  TBitmap gray = Gradient(6, 4, pf8bit);
  // Both bitmaps are 6 wide and 4 high, which calls for 4 rows by 6 columns. Each case misses
  // either that shape or the element type: RGB 3x6 is a row short, uint8 4x5 a column short.
  struct Case {
    const TBitmap* bitmap;
    TypeDesc type;
    int rows, cols;
  } cases[] = {{&rgb, t::uint8, 4, 6}, {&rgb, t::RGB, 3, 6}, {&rgb, t::RGB, 4, 5}, {&gray, t::uint8, 4, 5},
               {&gray, t::uint8, 1, 1}, {&gray, t::RGB, 4, 6}, {&gray, t::Int, 4, 6}};
  for (const Case& c : cases) {
    void* m = NewMatrAlign(GlobalArrState, c.type, c.rows, c.cols);
    // The fill serves as a marker: a refused conversion must return null and leave the first byte
    // as it was.
    _setArr(GlobalArrState, m, 0x11);
    EXPECT_EQ(BitmapToArray(GlobalArrState, c.bitmap, m), nullptr) << c.type->name << " " << c.rows << "x" << c.cols;
    EXPECT_EQ(matrRow<uint8_t>(m, 0)[0], 0x11);
  }
  // Twenty-four elements match the 6 by 4 pixels, so only being a vector instead of a matrix rules
  // this target out.
  void* vec = NewVecAlign(GlobalArrState, t::uint8, 24);
  EXPECT_EQ(BitmapToArray(GlobalArrState, &gray, vec), nullptr);
  // The pointer passed is to the middle of the block, so a look for array data just before or
  // after it stays inside zeroed memory that belongs to the test.
  int notAnArray[32] = {};
  EXPECT_EQ(BitmapToArray(GlobalArrState, &gray, &notAnArray[16]), nullptr);
  EXPECT_FALSE(ArrayToBitmap(&notAnArray[16]));
  EXPECT_FALSE(ArrayToBitmap(NewMatrAlign(GlobalArrState, t::uint8, 0, 0)) &&
               ArrayToBitmap(NewMatrAlign(GlobalArrState, t::uint8, 0, 0))->Width() != 0);
  EXPECT_FALSE(ArrayToBitmap(NewMatrAlign(GlobalArrState, t::Int, 0, 3)));
}

TEST(BitmapBadInput, StatisticsStayInsideTheirImages) {
  ArrScope scope(GlobalArrState);
  void* img = NewMatrAlign(GlobalArrState, t::uint8, 5, 7);
  _setArr(GlobalArrState, img, 9);
  int32_t s = 0, q = 0;
  // The box is clipped to the 5 by 7 image, leaving 35 pixels of value 9 and a sum of 315.
  EXPECT_TRUE(RectSumAndSumOfSquares(img, Box2i{{-3, -3}, {50, 50}}, s, q));
  EXPECT_EQ(s, 9 * 35);
  void* I = IntegralImage(GlobalArrState, img, MatrBox(img));
  ASSERT_TRUE(I);
  EXPECT_EQ(IntegralRectSum(I, Box2i{{-5, -5}, {100, 100}}), 9 * 35);
  EXPECT_EQ(IntegralRectSum(I, Box2i{{3, 3}, {2, 2}}), 0);
  void* tmpl = NewMatrAlign(GlobalArrState, t::uint8, 3, 3);
  // The first coordinate runs along the 5 rows and the second along the 7 columns, so a 3x3
  // template fits up to 2 and 4. {3, 0} and {0, 5} are each one too far, and adding 3 to
  // 2147483647 would overflow a 32-bit int.
  for (XYi pos : {XYi{-1, 0}, XYi{0, -1}, XYi{3, 0}, XYi{0, 5}, XYi{2147483647, 2147483647}})
    EXPECT_EQ(TemplateCorrelation(img, pos, tmpl, 0, 0, 0, 0), 0);
  _clearErr(GlobalArrState);
  // Six rows are asked of a five-row image, and this call refuses the box instead of clipping it
  // as the sums above do.
  EXPECT_EQ(IntegralImage(GlobalArrState, img, Box2i{{0, 0}, {6, 7}}), nullptr);
  EXPECT_EQ(EqualizeHistogram(GlobalArrState, nullptr), nullptr);
  EXPECT_EQ(StretchContrast(GlobalArrState, NewVecAlign(GlobalArrState, t::uint8, 3), 5, 0.5f), nullptr);
  _clearErr(GlobalArrState);
  // A blob whose runs leave the image is clipped.
  kravik::BlobSpace space;
  kravik::_initBlobSpace(GlobalArrState, &space);
  void* poly = NewXYfVec(GlobalArrState, {{-4, -4}, {-4, 20}, {20, 20}, {20, -4}});
  void* blobs = kravik::_polygonBlob(GlobalArrState, poly, &space);
  ASSERT_TRUE(blobs);
  // All pixels hold 9, so the tie must go to the first pixel of the image, although the polygon
  // starts at -4.
  XYi p = BrightestPixelInBlob(vecData<Blob>(blobs)[0], img);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  // The number inside the operation string does not fit a 32-bit int, yet the call must still
  // return a result.
  void* out = ApplyBlobMorphology(GlobalArrState, blobs, "D99999999999E3", 8, &space);
  ASSERT_TRUE(out);
  kravik::_deleteBlobs(GlobalArrState, out);
}
