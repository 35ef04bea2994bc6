/*
 * Holds pixel buffers, loads and saves them as BMP or JPEG, and converts them to and from library
 * matrices. Size and format changes go through Reallocate, which derives the stride and clears the
 * buffer, and the row access and conversions rely on that stride. File methods move whole files
 * through memory and leave the formats to the codecs. TXBitmap adds a name and a JPEG compression
 * and picks the codec by file extension. The conversions report failure by false or null, whereas
 * the TBitmap methods throw EBitmapError for bad arguments.
 */
#include "foundation/XBitmap.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "foundation/AsciiCase.h"
#include "foundation/BmpCodec.h"
#include "foundation/JpegCodec.h"
#include "foundation/OutsideInput.h"

namespace zyl {

namespace {

// Largest pixel buffer a bitmap accepts (1 GiB).
constexpr size_t kMaxBitmapBytes = size_t(1) << 30;

// An empty file that opens counts as success with no bytes, so callers must look at ok and not at
// the size of the result.
std::vector<uint8_t> ReadWholeFile(const std::string& file, bool& ok) {
  std::ifstream in(file, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ok = !in.bad();
  return data;
}

// A failed write keeps the file as it was.
bool WriteWholeFile(const std::string& file, const std::vector<uint8_t>& data) {
  // The view carries an explicit length, so zero bytes in the image do not cut the file short.
  return WriteFileAtomic(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// The dot stays in the result. A dot before the last '/' belongs to a directory: "a.b/c" has no
// extension, while "a/c.jpg" gives ".jpg".
std::string ExtensionOf(const std::string& name) {
  size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

std::string WithoutDots(std::string s) {
  std::string r;
  for (char c : s)
    if (c != '.') r += c;
  return r;
}

}  // namespace

int BitsPerPixelOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    // A 15-bit pixel still takes up a full 16-bit word.
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

// ---- TBitmap --------------------------------------------------------------------------------

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  // Set before SetSize, which computes the stride from the format.
  format_ = format;
  SetSize(width, height);
}

// Rounds up to whole bytes for formats below 8 bits: 10 pixels at 1 bit need (10 + 7) / 8 = 2
// bytes.
size_t TBitmap::RowBytes() const {
  return (static_cast<size_t>(width_) * BitsPerPixelOf(format_) + 7) / 8;
}

void TBitmap::Reallocate() {
  size_t rowBits = static_cast<size_t>(width_) * BitsPerPixelOf(format_);
  // Rounds a row up to whole 32-bit words. Five pixels at 24 bits are 120 bits, so (120 + 31) / 32
  // * 4 = 16 bytes, of which RowBytes counts 15. Width, height and format must be set before this
  // runs.
  stride_ = (rowBits + 31) / 32 * 4;
  pixels_.assign(stride_ * static_cast<size_t>(height_), 0);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  // The enum is one byte wide, so a number cast to it can lie beyond the last named format.
  if (format > pfCustom) throw EBitmapError("Invalid pixel format");
  // Leaves before the buffer is touched, so setting the current format again keeps the pixels.
  if (format == format_) return;
  format_ = format;
  Reallocate();
}

bool BitmapSizeFits(TPixelFormat format, int width, int height) {
  if (width < 0 || height < 0) return false;
  size_t rowBytes = (static_cast<size_t>(width) * BitsPerPixelOf(format) + 31) / 32 * 4;
  // Dividing the limit instead of multiplying the size avoids overflow, and testing height first
  // avoids dividing by zero. At 32 bits a width of 16384 makes 65536 bytes a row: height 16384
  // just fits, while 16385 lowers the quotient to 65532 and is refused.
  return height == 0 || rowBytes <= kMaxBitmapBytes / static_cast<size_t>(height);
}

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0) throw EBitmapError("Invalid bitmap size");
  size_t rowBytes = (static_cast<size_t>(width) * BitsPerPixelOf(format_) + 31) / 32 * 4;
  // The same limit as in BitmapSizeFits, and the two must stay in step. It is tested before the
  // fields change, so a refused size leaves the bitmap as it was.
  if (height > 0 && rowBytes > kMaxBitmapBytes / static_cast<size_t>(height))
    throw EBitmapError("Bitmap too large");
  // An unchanged size keeps the old pixels, so a caller that needs a cleared buffer cannot count
  // on this call to clear it.
  if (width == width_ && height == height_ && !pixels_.empty()) return;
  width_ = width;
  height_ = height;
  Reallocate();
}

uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= height_) throw EBitmapError("Scan line index out of range");
  return pixels_.data() + stride_ * static_cast<size_t>(row);
}

const uint8_t* TBitmap::ScanLine(int row) const {
  if (row < 0 || row >= height_) throw EBitmapError("Scan line index out of range");
  return pixels_.data() + stride_ * static_cast<size_t>(row);
}

void TBitmap::SetPalette(std::unique_ptr<TPalette> palette) { palette_ = std::move(palette); }

void TBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  width_ = source.width_;
  height_ = source.height_;
  format_ = source.format_;
  stride_ = source.stride_;
  pixels_ = source.pixels_;
  // The palette is duplicated, because each bitmap owns its own.
  palette_ = source.palette_ ? std::make_unique<TPalette>(*source.palette_) : nullptr;
}

void TBitmap::TakePixels(TBitmap& source) {
  if (&source == this) return;
  // The old buffer is set aside first so that it can be handed to source below.
  std::vector<uint8_t> mine = std::move(pixels_);
  width_ = source.width_;
  height_ = source.height_;
  format_ = source.format_;
  stride_ = source.stride_;
  palette_ = source.palette_ ? std::make_unique<TPalette>(*source.palette_) : nullptr;
  pixels_ = std::move(source.pixels_);
  // The source keeps its size and stride, so its new buffer must have exactly the byte count it
  // had. Only bytes matter: an 8-bit 8 x 4 bitmap and a 32-bit 2 x 4 one both take 32 and can
  // trade buffers.
  if (mine.size() == pixels_.size())
    source.pixels_ = std::move(mine);
  else
    source.pixels_.assign(pixels_.size(), 0);
}

// The qualified call bypasses an Assign override in the class of dest; descendants copy their
// extra fields in their own AssignTo.
void TBitmap::AssignTo(TBitmap& dest) const { dest.TBitmap::Assign(*this); }

void TBitmap::LoadFromFile(const std::string& file) {
  bool ok = false;
  std::vector<uint8_t> data = ReadWholeFile(file, ok);
  // Thrown before any decoding, so a file that cannot be opened leaves the current image in place.
  if (!ok) throw EBitmapError("Cannot open file \"" + file + "\"");
  LoadFromBytes(data.data(), data.size());
}

void TBitmap::SaveToFile(const std::string& file) const {
  if (!WriteWholeFile(file, SaveToBytes())) throw EBitmapError("Cannot create file \"" + file + "\"");
}

void TBitmap::LoadFromBytes(const uint8_t* data, size_t size) { DecodeBmp(data, size, *this); }

std::vector<uint8_t> TBitmap::SaveToBytes() const { return EncodeBmp(*this); }

bool TBitmap::SamePixels(const TBitmap& other) const {
  if (width_ != other.width_ || height_ != other.height_ || format_ != other.format_) return false;
  // Rows are compared over their pixel bytes, since padding bytes may differ between equal images.
  size_t rb = RowBytes();
  for (int r = 0; r < height_; ++r)
    if (std::memcmp(ScanLine(r), other.ScanLine(r), rb) != 0) return false;
  const TPalette* a = palette_.get();
  const TPalette* b = other.palette_.get();
  // Two bitmaps without palettes match; a palette on one side alone is a difference.
  if (!a || !b) return !a && !b;
  if (a->entries.size() != b->entries.size()) return false;
  for (size_t i = 0; i < a->entries.size(); ++i) {
    const TPaletteEntry& x = a->entries[i];
    const TPaletteEntry& y = b->entries[i];
    // Entry flags and the palette version are left out of the comparison.
    if (x.peRed != y.peRed || x.peGreen != y.peGreen || x.peBlue != y.peBlue) return false;
  }
  return true;
}

// ---- TXBitmap -------------------------------------------------------------------------------

TXBitmap::TXBitmap(const std::string& name) : Name(name) {}

void TXBitmap::SetArr(void* array) { arr_ = array; }

// Passes on the name alone; Compression starts at 0 and no array is linked.
std::unique_ptr<TXBitmap> TXBitmap::Create(const std::string& name) const {
  return std::make_unique<TXBitmap>(name);
}

void TXBitmap::Assign(const TBitmap& source) {
  // A plain TBitmap has no name or compression to offer, so the present ones stay. The linked
  // array is not copied from either kind of source.
  if (auto* x = dynamic_cast<const TXBitmap*>(&source)) {
    Name = x->Name;
    Compression = x->Compression;
  }
  TBitmap::Assign(source);
}

void TXBitmap::AssignTo(TBitmap& dest) const {
  // Covers the case where the target is known just as a TBitmap. The base call below does not run
  // the target's Assign override, so the extra fields must be copied here.
  if (auto* x = dynamic_cast<TXBitmap*>(&dest)) {
    x->Name = Name;
    x->Compression = Compression;
  }
  TBitmap::AssignTo(dest);
}

void TXBitmap::LoadFromFile(const std::string& file) {
  // Passing the extension rather than the whole path matters: a file called plainly "jpg" has
  // none, so it is read as BMP.
  if (IsJpegFileName(ExtensionOf(file)))
    LoadBitmapFromJpeg(file, *this);
  else
    TBitmap::LoadFromFile(file);
}

void TXBitmap::SaveToFile(const std::string& file) const {
  if (IsJpegFileName(ExtensionOf(file))) {
    // A failed write must not pass for a saved file.
    if (!SaveBitmapAsJpeg(file, *this, Compression)) throw EBitmapError("Cannot write JPEG file \"" + file + "\"");
  } else
    TBitmap::SaveToFile(file);
}

// ---- palette, JPEG helpers ------------------------------------------------------------------

std::unique_ptr<TPalette> CreateGrayPalette() {
  auto p = std::make_unique<TPalette>();
  p->palVersion = 0x300;
  p->entries.resize(256);
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<uint8_t>(i);
    p->entries[i] = TPaletteEntry{v, v, v, PC_EXPLICIT};
  }
  return p;
}

// Flags and version are ignored, so any 256-entry palette whose entry i is the colour (i, i, i)
// passes.
bool IsGrayPalette(const TPalette* palette) {
  if (!palette || palette->entries.size() != 256) return false;
  for (int i = 0; i < 256; ++i) {
    const TPaletteEntry& e = palette->entries[i];
    if (e.peRed != i || e.peGreen != i || e.peBlue != i) return false;
  }
  return true;
}

bool IsJpegFileName(const std::string& name) {
  std::string ext = WithoutDots(ExtensionOf(name));
  // Lets a bare "jpg" or "JPEG" be given in place of a file name.
  if (ext.empty()) ext = WithoutDots(name);
  return SameText(ext, "jpg") || SameText(ext, "jpeg");
}

bool SaveBitmapAsJpeg(const std::string& file, const TBitmap& bitmap, int compression) {
  try {
    std::vector<uint8_t> data;
    // Encoding finishes in memory first, so an encoder failure leaves an existing file alone.
    // Compression 20 asks for quality 80.
    if (!EncodeJpeg(bitmap, 100 - compression, data)) return false;
    return WriteWholeFile(file, data);
  } catch (...) {
    return false;
  }
}

bool LoadBitmapFromJpeg(const std::string& file, TBitmap& bitmap, TJpegScale scale) {
  try {
    bool ok = false;
    std::vector<uint8_t> data = ReadWholeFile(file, ok);
    if (ok && DecodeJpeg(data.data(), data.size(), bitmap, scale)) return true;
    // The source is a plain empty TBitmap, so a TXBitmap loses its pixels and palette here but
    // keeps its name and compression.
    bitmap.Assign(TBitmap());  // an empty image is assigned all the same
  } catch (...) {
  }
  return false;
}

// ---- conversions ----------------------------------------------------------------------------

bool ArrayToBitmapInto(const void* matrix, TBitmap& bitmap) {
  if (!IsMatrixArray(matrix)) return false;
  TypeDesc type = ArrElemType(matrix);
  const int rows = MatrRows(matrix);
  const int cols = MatrCols(matrix);
  try {
    // The image is built in a local bitmap and copied over at the end, so a failure halfway leaves
    // the caller's bitmap unchanged.
    TBitmap b;
    if (type == t::uint8) {
      b.SetPixelFormat(pf8bit);
      b.SetSize(cols, rows);
      b.SetPalette(CreateGrayPalette());
      // Copied row by row because bitmap rows are padded to 4 bytes and may be spaced differently
      // from matrix rows.
      for (int r = 0; r < rows; ++r) std::memcpy(b.ScanLine(r), matrRow<uint8_t>(matrix, r), cols);
    } else if (type == t::RGB) {
      b.SetPixelFormat(pf32bit);
      b.SetSize(cols, rows);
      for (int r = 0; r < rows; ++r)
        std::memcpy(b.ScanLine(r), matrRow<kravik::RGB>(matrix, r), static_cast<size_t>(cols) * 4);
    } else if (type == t::Int) {
      // Without elements the search below would leave lo and hi at their opposite starting
      // extremes.
      if (rows <= 0 || cols <= 0) return false;
      int32_t lo = std::numeric_limits<int32_t>::max();
      int32_t hi = std::numeric_limits<int32_t>::min();
      for (int r = 0; r < rows; ++r) {
        const int32_t* p = matrRow<int32_t>(matrix, r);
        for (int c = 0; c < cols; ++c) {
          if (p[c] < lo) lo = p[c];
          if (p[c] > hi) hi = p[c];
        }
      }
      // A constant matrix has no range to stretch and would divide by zero next.
      if (hi == lo) return false;
      // The difference is taken in double, since hi - lo can exceed the int32_t range.
      const float factor = static_cast<float>(255.0 / (static_cast<double>(hi) - lo));
      b.SetPixelFormat(pf8bit);
      b.SetSize(cols, rows);
      b.SetPalette(CreateGrayPalette());
      for (int r = 0; r < rows; ++r) {
        const int32_t* p = matrRow<int32_t>(matrix, r);
        uint8_t* d = b.ScanLine(r);
        for (int c = 0; c < cols; ++c) {
          // Maps lo to 0 and hi to 255. With lo = 10 and hi = 20 the factor is 25.5, so 14 becomes
          // 4 * 25.5 = 102. The clamp below keeps the cast within a byte.
          double v = std::nearbyint(static_cast<double>(factor) * (static_cast<double>(p[c]) - lo));
          d[c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      }
    } else {
      return false;
    }
    // The qualified call replaces the image data alone, so a TXBitmap target keeps its name and
    // compression.
    bitmap.TBitmap::Assign(b);
    return true;
  } catch (...) {
    return false;
  }
}

std::unique_ptr<TBitmap> ArrayToBitmap(const void* matrix) {
  auto b = std::make_unique<TBitmap>();
  if (!ArrayToBitmapInto(matrix, *b)) return nullptr;
  return b;
}

void* BitmapRowsArray(ArrState state, TBitmap* bitmap) {
  if (!bitmap || bitmap->Empty()) return nullptr;
  const TPixelFormat pf = bitmap->PixelFormat();
  const size_t cols = static_cast<size_t>(bitmap->Width());
  // Wrapping needs rows without gaps. Width 8 has stride 8 and qualifies; width 6 is also padded
  // to 8 and gives null. Writes through the matrix change the bitmap, and a later resize or format
  // change may free the memory under it.
  if (pf == pf8bit && bitmap->Stride() == cols)
    return kravik::_wrapMatr(state, t::uint8, bitmap->Height(), bitmap->Width(), bitmap->Bits());
  if (pf == pf32bit && bitmap->Stride() == cols * sizeof(kravik::RGB))
    return kravik::_wrapMatr(state, t::RGB, bitmap->Height(), bitmap->Width(), bitmap->Bits());
  return nullptr;
}

void* BitmapToArray(ArrState state, const TBitmap* bitmap, void* matrix) {
  if (!bitmap || bitmap->Empty()) return nullptr;
  const TPixelFormat pf = bitmap->PixelFormat();
  // A null descriptor marks a format with no matching matrix type.
  TypeDesc want = pf == pf8bit ? t::uint8 : (pf == pf24bit || pf == pf32bit) ? t::RGB : nullptr;
  if (!want) return nullptr;
  const int rows = bitmap->Height();
  const int cols = bitmap->Width();
  if (matrix) {
    // A given matrix must fit exactly; anything else would write outside it.
    if (!IsMatrixArray(matrix) || ArrElemType(matrix) != want || MatrRows(matrix) != rows ||
        MatrCols(matrix) != cols)
      return nullptr;
  } else {
    matrix = NewMatrAlign(state, want, rows, cols);
    if (!matrix) return nullptr;
  }
  const uint8_t* line0 = bitmap->ScanLine(0);
  // A single row has no second scan line to measure against, and ScanLine(1) would throw; the
  // stride is then unused, so 0 will do.
  const ptrdiff_t stride = rows > 1 ? bitmap->ScanLine(1) - line0 : 0;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* s = line0 + stride * r;
    if (pf == pf8bit) {
      std::memcpy(matrRow<uint8_t>(matrix, r), s, cols);
    } else if (pf == pf32bit) {
      std::memcpy(matrRow<kravik::RGB>(matrix, r), s, static_cast<size_t>(cols) * 4);
    } else {
      auto* d = matrRow<kravik::RGB>(matrix, r);
      // Three bytes are widened to a four-byte element, in the same order and with the last one 0.
      // The pointer s starts afresh from line0 for each row, which skips the padding.
      for (int c = 0; c < cols; ++c, s += 3) d[c] = kravik::RGB{s[0], s[1], s[2], 0};
    }
  }
  return matrix;
}

}  // namespace zyl
