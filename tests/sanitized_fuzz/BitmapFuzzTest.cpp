// Mutated BMP images, JPEG streams and hexadecimal bitmap texts: a whole bitmap or an
// error with the target bitmap unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mutator.h"
#include "foundation/BitmapSections.h"
#include "foundation/JpegCodec.h"
#include "foundation/XBitmap.h"

using namespace zyl;

namespace {

// Broken picture data is decoded into a bitmap that already holds a known marker, to show that a
// failed read leaves it alone. Pattern makes the source images, which are encoded into seeds;
// LoadBmp and LoadJpeg then take one damaged variant each, check the marker after a failure and
// touch the pixels after a success. The BMP and hex readers report failure by exception, the JPEG
// decoder by false and a message.
TBitmap Pattern(int w, int h, TPixelFormat pf) {
  TBitmap b(w, h, pf);
  for (int r = 0; r < h; ++r)
    for (size_t i = 0; i < b.RowBytes(); ++i) b.ScanLine(r)[i] = uint8_t(r * 31 + i * 7);
  return b;
}

std::string AsText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The marker bitmap a failed read must leave as it was.
TBitmap Marker() {
  TBitmap b(3, 2, pf8bit);
  b.ScanLine(1)[2] = 99;
  return b;
}

// Looks at the size, the format and the one byte that Marker sets.
bool IsMarker(const TBitmap& b) {
  return b.Width() == 3 && b.Height() == 2 && b.PixelFormat() == pf8bit && b.ScanLine(1)[2] == 99;
}

// Touches every pixel byte of a decoded bitmap.
void Touch(const TBitmap& b) {
  ASSERT_GT(b.Width(), 0);
  ASSERT_GT(b.Height(), 0);
  volatile uint8_t sink = 0;
  for (int r = 0; r < b.Height(); ++r)
    for (size_t i = 0; i < b.RowBytes(); ++i) sink = sink ^ b.ScanLine(r)[i];
}

void LoadBmp(const std::string& bytes) {
  // Exactly sized heap copy: a read past the end is caught.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  TBitmap b = Marker();
  try {
    // Only EBitmapError counts as a proper refusal; another exception type leaves this function
    // and fails the test.
    b.LoadFromBytes(data.data(), data.size());
  } catch (const EBitmapError&) {
    ASSERT_TRUE(IsMarker(b)) << "failed read changed the bitmap";
    return;
  }
  Touch(b);
}

void LoadJpeg(const std::string& bytes, TJpegScale scale) {
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  TBitmap b = Marker();
  std::string error;
  bool ok = false;
  ASSERT_NO_THROW(ok = DecodeJpeg(data.data(), data.size(), b, scale, &error));
  if (!ok) {
    ASSERT_FALSE(error.empty()) << "failure without a message";
    ASSERT_TRUE(IsMarker(b)) << "failed read changed the bitmap";
    return;
  }
  Touch(b);
}

}  // namespace

TEST(BitmapFuzz, MutatedBmpImages) {
  std::vector<std::string> seeds;
  for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit})
    seeds.push_back(AsText(Pattern(5, 3, pf).SaveToBytes()));
  // One generator serves all seeds in turn, so adding a seed or changing the count also changes
  // the variants of the seeds after it.
  fuzz::Mutator mut(77);
  for (const std::string& seed : seeds) {
    for (size_t n = 0; n <= seed.size(); ++n) LoadBmp(seed.substr(0, n));
    for (int i = 0; i < 1500; ++i) LoadBmp(mut.Binary(seed));
  }
}

TEST(BitmapFuzz, MutatedJpegStreams) {
  std::vector<std::string> seeds;
  for (TPixelFormat pf : {pf8bit, pf24bit}) {
    std::vector<uint8_t> out;
    // A height of 17 is no multiple of the 8-pixel JPEG block, so the last row of blocks is only
    // partly filled.
    ASSERT_TRUE(EncodeJpeg(Pattern(24, 17, pf), 80, out));
    seeds.push_back(AsText(out));
  }
  fuzz::Mutator mut(78);
  for (const std::string& seed : seeds) {
    for (size_t n = 0; n <= seed.size(); n += 7) LoadJpeg(seed.substr(0, n), jsFullSize);
    for (int i = 0; i < 1500; ++i) LoadJpeg(mut.Binary(seed), TJpegScale(mut.Below(4)));
  }
}

// Frame sizes far beyond the data (up to 65535 × 65535) give false, never an exception.
TEST(BitmapFuzz, JpegFrameSizeWords) {
  std::vector<uint8_t> out;
  ASSERT_TRUE(EncodeJpeg(Pattern(16, 16, pf24bit), 80, out));
  const std::string seed = AsText(out);
  const size_t sof = seed.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  for (uint16_t h : {0, 1, 4000, 30000, 0xFFFF})
    for (uint16_t w : {0, 1, 4000, 30000, 0xFFFF}) {
      std::string s = seed;
      // After the two marker bytes come two of length and one of precision, then height and width,
      // high byte first: 30000 is 0x7530, stored as 0x75, 0x30.
      s[sof + 5] = char(h >> 8), s[sof + 6] = char(h), s[sof + 7] = char(w >> 8), s[sof + 8] = char(w);
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      LoadJpeg(s, jsFullSize);
      LoadJpeg(s.substr(0, s.size() / 2), jsEighth);
    }
}

TEST(BitmapFuzz, MutatedHexBitmapTexts) {
  const std::string seed = BitmapToHexText(Pattern(4, 3, pf8bit));
  fuzz::Mutator mut(79);
  for (int i = 0; i < 1500; ++i) {
    std::string text = mut.Text(seed);
    try {
      std::unique_ptr<TBitmap> b = HexTextToBitmap(text);
      ASSERT_TRUE(b);
      Touch(*b);
    } catch (const EBitmapError&) {
    }
  }
  const std::string bmp = AsText(Pattern(4, 3, pf24bit).SaveToBytes());
  for (int i = 0; i < 500; ++i) {
    std::string hex;
    // Mutating before the hex encoding keeps the digits valid and their count even, so the damage
    // sits in the bytes; 0xAB becomes aB, which mixes both letter cases.
    for (unsigned char c : mut.Binary(bmp)) hex += "0123456789abcdef"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
    try {
      std::unique_ptr<TBitmap> b = HexTextToBitmap(hex);
      ASSERT_TRUE(b);
      Touch(*b);
    } catch (const EBitmapError&) {
    }
  }
}
