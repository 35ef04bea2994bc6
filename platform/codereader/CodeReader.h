// Reads one-dimensional bar codes and Data Matrix codes out of an 8-bit grey or RGB image
// given by its first pixel, its size and its row step (rows need not follow each other).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zyl::codereader {

// The symbologies the reader knows, as bits of a set.
enum TCodeFormat : uint32_t {
  cfNone = 0,
  cfCodabar = 1u << 0,
  cfCode39 = 1u << 1,
  cfCode93 = 1u << 2,
  cfCode128 = 1u << 3,
  cfDataBar = 1u << 4,
  cfDataBarExpanded = 1u << 5,
  cfEAN8 = 1u << 6,
  cfEAN13 = 1u << 7,
  cfITF = 1u << 8,
  cfUPCA = 1u << 9,
  cfUPCE = 1u << 10,
  cfDataMatrix = 1u << 11,
  cfLinear = cfCodabar | cfCode39 | cfCode93 | cfCode128 | cfDataBar | cfDataBarExpanded | cfEAN8 |
             cfEAN13 | cfITF | cfUPCA | cfUPCE,
};

class ECodeReaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A view of the caller's pixels; nothing is copied.
struct TCodeImage {
  const uint8_t* Data = nullptr;  // first pixel of row 0
  int Width = 0;                   // columns
  int Height = 0;                  // rows
  ptrdiff_t RowStep = 0;           // bytes from one row to the next
  int Channels = 1;                // 1 grey, 3 RGB
};

struct TReadOptions {
  uint32_t Formats = cfLinear;
  bool TryRotate = true;            // codes at any of the four main directions and between
  bool TryHarder = true;
  bool Code39Extended = false;      // full-ASCII Code 39
  bool VerifyChecksum = false;      // Code 39 and interleaved 2 of 5 check digits
  int MaxCodes = 1;                 // 0: all
};

// Corner positions (x along columns, y along rows) in pixels.
struct TCodePoint {
  double x = 0, y = 0;
};

struct TCodeResult {
  TCodeFormat Format = cfNone;
  std::string Text;                   // UTF-8
  std::string SymbologyId;            // "]C1" for a GS1 Code 128 and so on
  // Top-left, top-right, bottom-right, bottom-left as read: the code's reading direction runs
  // from the left edge to the right edge.
  std::array<TCodePoint, 4> Corners{};
  bool Mirrored = false;
  std::string EcLevel;
  int LineCount = 0;                  // scan lines that read a linear code
};

// Every code found (at most MaxCodes); empty when none.  Throws ECodeReaderError for an image
// that does not describe valid pixels.
std::vector<TCodeResult> ReadCodes(const TCodeImage& image, const TReadOptions& options);

// "Code 128" and the like, for messages.
std::string FormatName(TCodeFormat format);

}  // namespace zyl::codereader
