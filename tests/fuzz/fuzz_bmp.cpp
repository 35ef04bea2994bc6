// BMP images: a whole bitmap or an error with the bitmap unchanged; a loaded bitmap saves
// and loads again to the same image.
#include "FuzzSupport.h"
#include "foundation/XBitmap.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap b(3, 2, pf8bit);
  b.ScanLine(1)[2] = 99;
  try {
    b.LoadFromBytes(data, size);
  } catch (const EBitmapError&) {
    FUZZ_CHECK(b.Width() == 3 && b.Height() == 2 && b.PixelFormat() == pf8bit && b.ScanLine(1)[2] == 99,
               "a refused image leaves the bitmap as it was");
    return 0;
  }
  const std::vector<uint8_t> saved = b.SaveToBytes();
  TBitmap again;
  again.LoadFromBytes(saved.data(), saved.size());
  FUZZ_CHECK(again.Width() == b.Width() && again.Height() == b.Height() &&
                 again.PixelFormat() == b.PixelFormat(),
             "a saved bitmap loads with its size and format");
  FUZZ_CHECK(again.SaveToBytes() == saved, "save, load, save gives the same bytes");
  return 0;
}
