/*
 * Turns bitmaps into other forms and back: packed pixel buffers, properties of a document section,
 * and hexadecimal text. The pixel forms hold rows in order from row 0 without gaps, so width,
 * height and format must travel beside them; TBitmapPixels keeps these as fields, and the section
 * functions store them as integers next to the data. No palette is stored with the pixels, so
 * 8-bit bitmaps come back with a gray one. The section functions report failure as false, while
 * the hexadecimal reader throws.
 */
#include "foundation/BitmapSections.h"

#include <cstring>

#include "foundation/SectionPath.h"
#include "foundation/XVrk2.h"

namespace zyl {

namespace {

// Zero marks a format that the section functions do not store. This set is narrower than that of
// BytesPerPixel, which also gives 2 for the 15- and 16-bit formats.
int RowBytesOf(TPixelFormat format, int width) {
  switch (format) {
    case pf8bit: return width;
    case pf24bit: return 3 * width;
    case pf32bit: return 4 * width;
    default: return 0;
  }
}

}  // namespace

int BytesPerPixel(TPixelFormat format) {
  switch (format) {
    case pf8bit: return 1;
    case pf15bit:
    case pf16bit: return 2;
    case pf24bit: return 3;
    case pf32bit: return 4;
    default: return 0;
  }
}

// Fills the caller's buffer, or makes a new one when none is given; the caller then owns the new
// one and must delete it.
std::vector<uint8_t>* BitmapToBuffer(const TBitmap* bitmap, std::vector<uint8_t>* buffer) {
  if (!bitmap) return nullptr;
  const size_t rowBytes = static_cast<size_t>(bitmap->Width()) * BytesPerPixel(bitmap->PixelFormat());
  if (rowBytes == 0) return buffer;
  try {
    std::unique_ptr<std::vector<uint8_t>> fresh;
    // fresh owns a new buffer until the copy is done, so a failed allocation in resize frees it;
    // for a caller's buffer it stays null.
    if (!buffer) buffer = (fresh = std::make_unique<std::vector<uint8_t>>()).get();
    buffer->resize(rowBytes * static_cast<size_t>(bitmap->Height()));
    for (int r = 0; r < bitmap->Height(); ++r)
      std::memcpy(buffer->data() + rowBytes * static_cast<size_t>(r), bitmap->ScanLine(r), rowBytes);
    fresh.release();
    return buffer;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<TBitmap> BufferToBitmap(const std::vector<uint8_t>* buffer, int width, int height,
                                        TPixelFormat format) {
  if (!buffer) return nullptr;
  // Computed in 64 bits so that a large width cannot overflow. For 640 x 480 in pf24bit a row is
  // 1920 bytes and the buffer needs at least 921600; bytes beyond that are ignored.
  const int64_t rowBytes = static_cast<int64_t>(width) * BytesPerPixel(format);
  if (rowBytes <= 0 || height < 0 || static_cast<uint64_t>(rowBytes) * height > buffer->size()) return nullptr;
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(width, height);
  if (format == pf8bit) b->SetPalette(CreateGrayPalette());
  for (int r = 0; r < height; ++r)
    std::memcpy(b->ScanLine(r), buffer->data() + rowBytes * r, static_cast<size_t>(rowBytes));
  return b;
}

void TBitmapPixels::SetBitmap(const TBitmap* bitmap) {
  // The old pixels go first, so a bitmap that cannot be copied leaves Pixels null and CreateBitmap
  // then answers null.
  Pixels.reset();
  if (!bitmap) {
    Width = Height = 0;
    return;
  }
  PixelFormat = bitmap->PixelFormat();
  Width = bitmap->Width();
  Height = bitmap->Height();
  auto buf = std::make_unique<std::vector<uint8_t>>();
  // Emptiness is tested too, because BitmapToBuffer hands the buffer back untouched when the
  // format has no byte size.
  if (BitmapToBuffer(bitmap, buf.get()) && !buf->empty()) Pixels = std::move(buf);
}

std::unique_ptr<TBitmap> TBitmapPixels::CreateBitmap() const {
  return BufferToBitmap(Pixels.get(), Width, Height, PixelFormat);
}

bool WriteBitmapSection(TXVrk2& document, const std::string& section, const std::string& key, const TBitmap* bitmap) {
  try {
    if (!bitmap) return false;
    const std::string path = JoinSectionPath({section, key});
    document.ForceSection(path);
    IVrk2& v = document.Vrk();
    // Overwrites a property that exists and adds one that does not, so the same section can be
    // written again.
    auto put = [&](const char* name, int32_t value) {
      if (v.PropertyExists(path, name))
        v.SetInteger(path, name, value);
      else
        v.AddInteger(path, name, value);
    };
    put("Width", bitmap->Width());
    put("Height", bitmap->Height());
    put("PixelFormat", bitmap->PixelFormat());
    return WriteBitmapData(document, path, "Data", bitmap);
  } catch (...) {
    return false;
  }
}

bool WriteBitmapData(TXVrk2& document, const std::string& path, const std::string& key, const TBitmap* bitmap) {
  try {
    if (!bitmap || bitmap->Empty()) return false;
    const int rowBytes = RowBytesOf(bitmap->PixelFormat(), bitmap->Width());
    if (rowBytes < 1) return false;
    TVrkBytes data(static_cast<size_t>(rowBytes) * bitmap->Height());
    for (int r = 0; r < bitmap->Height(); ++r)
      std::memcpy(data.data() + static_cast<size_t>(rowBytes) * r, bitmap->ScanLine(r), static_cast<size_t>(rowBytes));
    IVrk2& v = document.Vrk();
    if (v.PropertyExists(path, key))
      v.WriteBinary(path, key, data);
    else
      v.AddBinary(path, key, data);
    return true;
  } catch (...) {
    return false;
  }
}

bool ReadBitmapSection(TXVrk2& document, const std::string& section, const std::string& key, TBitmap& bitmap) {
  try {
    const std::string path = JoinSectionPath({section, key});
    IVrk2& v = document.Vrk();
    // All four properties must be there before any is read, so an incomplete section answers false
    // with the bitmap unchanged.
    for (const char* k : {"Width", "Height", "PixelFormat", "Data"})
      if (!v.PropertyExists(path, k)) return false;
    const int height = v.GetInteger(path, "Height");
    const int width = v.GetInteger(path, "Width");
    const int format = v.GetInteger(path, "PixelFormat");
    return ReadBitmapData(document, path, "Data", format, height, width, bitmap);
  } catch (...) {
    return false;
  }
}

bool ReadBitmapData(TXVrk2& document, const std::string& path, const std::string& key, int format, int height,
                    int width, TBitmap& bitmap) {
  try {
    if (width <= 0 || height <= 0) return false;
    IVrk2& v = document.Vrk();
    if (!v.PropertyExists(path, key)) return false;
    if (v.PropertyType(path, key) != vrkBinary) return false;
    const TVrkBytes data = v.BinaryPropertyValue(path, key);
    // The stored number is checked before it is cast to TPixelFormat, so only the three formats
    // that WriteBitmapData can produce get through.
    if (format != pf8bit && format != pf24bit && format != pf32bit) return false;
    const int rowBytes = RowBytesOf(static_cast<TPixelFormat>(format), width);
    // The size must match exactly: 4 x 2 in pf24bit needs 12 * 2 = 24 bytes, and longer data is
    // refused as well.
    if (rowBytes <= 0 || data.size() != static_cast<size_t>(rowBytes) * static_cast<size_t>(height)) return false;
    // Built in a local bitmap, so a failure while it is filled leaves the caller's bitmap as it
    // was.
    TBitmap b;
    b.SetPixelFormat(static_cast<TPixelFormat>(format));
    if (format == pf8bit) b.SetPalette(CreateGrayPalette());
    b.SetSize(width, height);
    for (int r = 0; r < height; ++r)
      std::memcpy(b.ScanLine(r), data.data() + static_cast<size_t>(rowBytes) * r, static_cast<size_t>(rowBytes));
    // The qualified call runs the base class version even when bitmap is of a derived class with
    // its own Assign.
    bitmap.TBitmap::Assign(b);
    return true;
  } catch (...) {
    return false;
  }
}

std::string BitmapToHexText(const TBitmap& bitmap) {
  static const char digits[] = "0123456789ABCDEF";
  const std::vector<uint8_t> bytes = bitmap.SaveToBytes();
  std::string text(bytes.size() * 2, '0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // High half first: byte 77 gives 77 >> 4 = 4 and 77 & 15 = 13, written as "4D".
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  return text;
}

std::unique_ptr<TBitmap> HexTextToBitmap(const std::string& text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Checked before halving the length, which would silently drop the last digit.
  if (text.size() % 2) throw EBitmapError("Bitmap image is not valid: odd hexadecimal text");
  std::vector<uint8_t> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) throw EBitmapError("Bitmap image is not valid: not hexadecimal text");
    // Reverses BitmapToHexText: "4D" gives 4 * 16 + 13 = 77. Lower-case digits are accepted too,
    // though the writer produces only upper-case ones.
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  auto b = std::make_unique<TBitmap>();
  b->LoadFromBytes(bytes.data(), bytes.size());
  return b;
}

}  // namespace zyl
