// Bitmaps: a headless pixel buffer with a pixel format and a palette (`TBitmap`), the
// program's named bitmap `TXBitmap` (JPEG files by extension, a linked array), the gray
// palette, and the conversions between bitmaps and library matrices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

// Raised by the BMP reader and writer and by bitmap operations given invalid arguments.
class EBitmapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pixel-format codes; the numbers are stored in configuration documents.
enum TPixelFormat : uint8_t {
  pfDevice = 0,
  pf1bit = 1,
  pf4bit = 2,
  pf8bit = 3,
  pf15bit = 4,
  pf16bit = 5,
  pf24bit = 6,
  pf32bit = 7,
  pfCustom = 8
};

// Bits of storage per pixel of a format (pfDevice and pfCustom are stored as 32 bits).
int BitsPerPixelOf(TPixelFormat format);
// Whether a bitmap of that format and size stays within the pixel buffer a bitmap accepts.
bool BitmapSizeFits(TPixelFormat format, int width, int height);

constexpr uint8_t PC_EXPLICIT = 2;

struct TPaletteEntry {
  uint8_t peRed, peGreen, peBlue, peFlags;
};

struct TPalette {
  uint16_t palVersion = 0x300;
  std::vector<TPaletteEntry> entries;
};

// The platform bitmap: rows top to bottom, each scan line padded to 4 bytes.
// Copies are explicit (Assign); moves are cheap.
class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixelFormat format);
  virtual ~TBitmap() = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Changing the format or the size keeps no pixels (the new buffer is cleared).
  // Raise EBitmapError for negative or too large sizes.
  void SetPixelFormat(TPixelFormat format);
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }

  // Scan line of a row, 0 at the top; raises EBitmapError for a row out of range.
  uint8_t* ScanLine(int row);
  const uint8_t* ScanLine(int row) const;
  // Bytes between scan lines, and bytes of pixel data in one row (without padding).
  size_t Stride() const { return stride_; }
  size_t RowBytes() const;
  uint8_t* Bits() { return pixels_.data(); }
  const uint8_t* Bits() const { return pixels_.data(); }

  // Null when the bitmap has no palette.
  const TPalette* Palette() const { return palette_.get(); }
  // The bitmap takes ownership; null removes the palette.
  void SetPalette(std::unique_ptr<TPalette> palette);

  // Copies pixels, format and palette of `source` (names and other fields in descendants).
  virtual void Assign(const TBitmap& source);
  // Takes over the pixels of `source` without copying them, with its format, size and a
  // copy of its palette.  `source` keeps its format, size and palette over the buffer this
  // bitmap held when that buffer has the same size, else over a cleared one: its pixels are
  // then stale.
  void TakePixels(TBitmap& source);
  // Copies this bitmap into `dest`.
  virtual void AssignTo(TBitmap& dest) const;
  // BMP files; errors raise EBitmapError.
  virtual void LoadFromFile(const std::string& file);
  virtual void SaveToFile(const std::string& file) const;
  // BMP file image in memory.
  void LoadFromBytes(const uint8_t* data, size_t size);
  std::vector<uint8_t> SaveToBytes() const;

  // Same format, size, pixels (padding ignored) and palette entries.
  bool SamePixels(const TBitmap& other) const;

 private:
  void Reallocate();

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = pfDevice;
  size_t stride_ = 0;
  std::vector<uint8_t> pixels_;
  std::unique_ptr<TPalette> palette_;
};

// The program's bitmap: a name, a JPEG compression and a linked array it does not own.
class TXBitmap : public TBitmap {
 public:
  explicit TXBitmap(const std::string& name = std::string());

  std::string Name;
  // JPEG compression 0 … 100; JPEG files are written with quality 100 − Compression.
  int32_t Compression = 0;

  void* Arr() const { return arr_; }
  // Stores the pointer (TArrBitmap takes ownership instead).
  virtual void SetArr(void* array);
  // A new bitmap of the same class with the given name.
  virtual std::unique_ptr<TXBitmap> Create(const std::string& name) const;

  void Assign(const TBitmap& source) override;
  void AssignTo(TBitmap& dest) const override;
  // JPEG by extension (IsJpegFileName), otherwise BMP.  A JPEG file that cannot be read
  // leaves the bitmap empty; a failed write raises EBitmapError.
  void LoadFromFile(const std::string& file) override;
  void SaveToFile(const std::string& file) const override;

 protected:
  void* arr_ = nullptr;
};

// ---- palette, JPEG helpers ---------------------------------------------------------------

// 256 entries (i, i, i) with flags PC_EXPLICIT, version 0x300; a new palette on each call.
std::unique_ptr<TPalette> CreateGrayPalette();
// True when the palette is the gray palette.
bool IsGrayPalette(const TPalette* palette);

// The extension with every "." removed (the whole name when that is empty) equals "jpg" or
// "jpeg" without regard to case.
bool IsJpegFileName(const std::string& name);
// JPEG with quality 100 − compression, grayscale for an 8-bit bitmap; false on any failure.
bool SaveBitmapAsJpeg(const std::string& file, const TBitmap& bitmap, int compression);
// Decompression scale of JPEG reading: 1, 1/2, 1/4 or 1/8 of the full size.
enum TJpegScale : uint8_t { jsFullSize, jsHalf, jsQuarter, jsEighth };
// Reads a JPEG file into the bitmap (8-bit gray or 24-bit colour); false when reading
// fails, the bitmap then being emptied.
bool LoadBitmapFromJpeg(const std::string& file, TBitmap& bitmap, TJpegScale scale = jsFullSize);

// ---- conversions ---------------------------------------------------------------------------

// "uint8" → 8-bit gray bitmap, "RGB" → 32-bit bitmap, "int" → 8-bit gray bitmap scaled
// from the value range; null for any other matrix, a constant "int" matrix or a failure.
std::unique_ptr<TBitmap> ArrayToBitmap(const void* matrix);
// The same into an existing bitmap; false (bitmap unchanged) when ArrayToBitmap gives null.
bool ArrayToBitmapInto(const void* matrix, TBitmap& bitmap);
// 8-bit → "uint8", 24-bit and 32-bit → "RGB" matrix; a given matrix must have the element
// type and the bitmap's size (checked: a mismatch gives null and leaves it unchanged).
// Null for a null or empty bitmap and for other pixel formats.
void* BitmapToArray(ArrState state, const TBitmap* bitmap, void* matrix = nullptr);
// The matrix BitmapToArray would make, over the bitmap's own pixels instead of a copy, when
// its rows are laid out as the matrix's are (8 bits with a width that is a multiple of 4, 32
// bits); null otherwise.  The bitmap's pixel buffer must outlive the matrix.
void* BitmapRowsArray(ArrState state, TBitmap* bitmap);

}  // namespace zyl
