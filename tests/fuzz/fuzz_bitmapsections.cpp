// Bitmap sections of a document (width, height, pixel format and pixel data as stored): a
// bitmap or false with the bitmap unchanged; a read bitmap writes a section that reads back
// to the same pixels.
#include <cstring>

#include "FuzzSupport.h"
#include "foundation/BitmapSections.h"
#include "foundation/XVrk2.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  int32_t words[3];
  std::memcpy(words, data, sizeof words);
  TXVrk2 doc("Fuzz");
  IVrk2& v = doc.Vrk();
  v.WriteInteger("Img.Bitmap", "Width", words[0] % 4096);
  v.WriteInteger("Img.Bitmap", "Height", words[1] % 4096);
  v.WriteInteger("Img.Bitmap", "PixelFormat", words[2]);
  v.WriteBinary("Img.Bitmap", "Data", TVrkBytes(data + 12, data + size));
  TBitmap b(3, 2, pf8bit);
  b.ScanLine(1)[2] = 99;
  if (!ReadBitmapSection(doc, "Img", "Bitmap", b)) {
    FUZZ_CHECK(b.Width() == 3 && b.Height() == 2 && b.PixelFormat() == pf8bit && b.ScanLine(1)[2] == 99,
               "a refused section leaves the bitmap as it was");
    return 0;
  }
  TXVrk2 out("Out");
  FUZZ_CHECK(WriteBitmapSection(out, "Img", "Bitmap", &b), "a read bitmap writes");
  TBitmap again;
  FUZZ_CHECK(ReadBitmapSection(out, "Img", "Bitmap", again), "a written section reads");
  FUZZ_CHECK(again.Width() == b.Width() && again.Height() == b.Height() && again.PixelFormat() == b.PixelFormat(),
             "read back at its size and format");
  for (int r = 0; r < b.Height(); ++r)
    FUZZ_CHECK(std::memcmp(again.ScanLine(r), b.ScanLine(r), b.RowBytes()) == 0, "read back with its pixels");
  return 0;
}
