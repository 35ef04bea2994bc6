// Bitmap pixels apart from the bitmap: raw pixel buffers, `TBitmapPixels`, bitmap sections of
// configuration documents (keys "Width", "Height", "PixelFormat", "Data") and the hexadecimal
// BMP text form.  The section form is a stored format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XBitmap.h"

namespace zyl {

class TXVrk2;

// 8-bit → 1, 15/16-bit → 2, 24-bit → 3, 32-bit → 4, other formats → 0.
int BytesPerPixel(TPixelFormat format);

// The rows top first, each width × BytesPerPixel bytes without padding.  Null for a null
// bitmap; for a format without bytes per pixel the given buffer comes back untouched.  A given
// buffer is resized to fit.
std::vector<uint8_t>* BitmapToBuffer(const TBitmap* bitmap, std::vector<uint8_t>* buffer);
// A new bitmap (8-bit with the gray palette); null for a null buffer, a non-positive row size
// or a buffer shorter than height rows.
std::unique_ptr<TBitmap> BufferToBitmap(const std::vector<uint8_t>* buffer, int width, int height,
                                        TPixelFormat format);

class TBitmapPixels {
 public:
  explicit TBitmapPixels(const TBitmap* bitmap = nullptr) { SetBitmap(bitmap); }
  virtual ~TBitmapPixels() = default;

  TPixelFormat PixelFormat = pfDevice;
  int32_t Width = 0;
  int32_t Height = 0;
  // Null when empty.
  std::unique_ptr<std::vector<uint8_t>> Pixels;

  // Takes the bitmap's format, size and pixels; null empties (the format is kept).
  void SetBitmap(const TBitmap* bitmap);
  std::unique_ptr<TBitmap> CreateBitmap() const;
};

// The section JoinSectionPath(section, key) with the four keys; false on any failure (a
// format other than 8, 24 or 32 bits writes the integers and no "Data").
bool WriteBitmapSection(TXVrk2& document, const std::string& section, const std::string& key, const TBitmap* bitmap);
// Only when all four keys exist and agree; false with the bitmap unchanged otherwise.
bool ReadBitmapSection(TXVrk2& document, const std::string& section, const std::string& key, TBitmap& bitmap);
// The "Data" property alone, under the given key of the section path.
bool WriteBitmapData(TXVrk2& document, const std::string& path, const std::string& key, const TBitmap* bitmap);
bool ReadBitmapData(TXVrk2& document, const std::string& path, const std::string& key, int format, int height,
                    int width, TBitmap& bitmap);

// The BMP file image as upper-case hexadecimal text, two characters per byte.
std::string BitmapToHexText(const TBitmap& bitmap);
// Raises EBitmapError for text that is not hexadecimal or not a bitmap.
std::unique_ptr<TBitmap> HexTextToBitmap(const std::string& text);

}  // namespace zyl
