// Hexadecimal bitmap texts: a bitmap or EBitmapError; a read bitmap writes the text that
// reads back to it.
#include "FuzzSupport.h"
#include "foundation/BitmapSections.h"
#include "foundation/XBitmap.h"

using namespace zyl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TBitmap> b;
  try {
    b = HexTextToBitmap(text);
  } catch (const EBitmapError&) {
    return 0;
  }
  FUZZ_CHECK(b != nullptr, "a read text gives a bitmap");
  const std::string hex = BitmapToHexText(*b);
  std::unique_ptr<TBitmap> again = HexTextToBitmap(hex);
  FUZZ_CHECK(again && BitmapToHexText(*again) == hex, "write, read, write gives the same text");
  return 0;
}
