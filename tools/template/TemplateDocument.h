// The taught templates of a template finder and their property-bag document: one section
// "Template<n>" per template with its settings, its grey image and its mask as byte arrays.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

class TXVrk2;
class TVectorItem;

// Owns one array of the library, freed in its state; the array is taken out of every scope.
class TArrOwner {
 public:
  TArrOwner() = default;
  TArrOwner(ArrState state, void* a) { Reset(state, a); }
  ~TArrOwner() { Reset(); }
  TArrOwner(TArrOwner&& o) noexcept : state_(o.state_), a_(std::exchange(o.a_, nullptr)) {}
  TArrOwner& operator=(TArrOwner&& o) noexcept {
    if (this != &o) {
      Reset();
      state_ = o.state_;
      a_ = std::exchange(o.a_, nullptr);
    }
    return *this;
  }
  TArrOwner(const TArrOwner&) = delete;
  TArrOwner& operator=(const TArrOwner&) = delete;

  void* Get() const { return a_; }
  explicit operator bool() const { return a_ != nullptr; }
  // Takes `a` (may be null); the previous array is freed.
  void Reset(ArrState state = nullptr, void* a = nullptr);
  // A copy of the matrix in the state (none for none).
  TArrOwner Clone(ArrState state) const;

 private:
  ArrState state_ = nullptr;
  void* a_ = nullptr;
};

// One taught template with what its preparation made of it.
struct TTemplateRecord {
  bool Active = true;
  std::string TemplateName;
  TVectorItem* ThresholdLink = nullptr;  // not owned
  float Threshold = 100;                 // minimum score 0 … 255
  bool SubActive = false;
  Box2i SubBox{{0, 0}, {0, 0}};  // template pixels, ends exclusive
  TVectorItem* SubThresholdLink = nullptr;
  float SubThreshold = 100;
  bool InvSubThreshold = false;
  TArrOwner Image;     // uint8 matrix
  TArrOwner Mask;      // uint8 matrix, 0 = masked
  XYf Center{0, 0};    // x row, y column
  TArrOwner Prepared;  // decimated, masked cells filled
  TArrOwner PreparedSub;
  Box2i PreparedSubBox{{0, 0}, {0, 0}};  // the decimated sub box the sub-image was cut from
  int MaskedCount = 0;

  float EffectiveThreshold() const;
  float EffectiveSubThreshold() const;
  int Rows() const;  // of the template image (0 without)
  int Cols() const;
};

using TTemplateList = std::vector<TTemplateRecord>;

// Looks a result item up by its full name ("Tool.Result"); none when not found.
using TResultLookup = std::function<TVectorItem*(const std::string& fullName)>;

// Today's date as templates keep it ("yyyy-mm-dd", local time).
std::string TodayDate();

// The document's name.
inline constexpr const char* TemplateDocumentName = "PatternMatch";

// The keys a finder keeps: all of them, or the reduced set without name and sub-image.
enum class TTemplateKeys { Full, Reduced };

// Clears the document, names it and writes every template; answers the document's XML text.
std::string WriteTemplateDocument(TXVrk2& document, const TTemplateList& templates,
                                  TTemplateKeys keys = TTemplateKeys::Full);

// Loads the text into the document and reads its template sections (from "Template0" up to
// the first missing number) into `templates` (replaced; images in `state`).  An empty text
// gives no templates.  False, with `error` set and no templates, when the text cannot be
// loaded.
// With the reduced keys a longer "MaskBitmap" is accepted (its first bytes used).
bool ReadTemplateDocument(TXVrk2& document, const std::string& xml, ArrState state,
                          const TResultLookup& lookup, TTemplateList& templates, std::string& error,
                          TTemplateKeys keys = TTemplateKeys::Full);

// A uint8 matrix from a bitmap of the document (8, 24 or 32 bits, turned grey); none when the
// key is missing or does not hold height × width pixels of that format.
void* ReadTemplateBitmap(TXVrk2& document, const std::string& section, const std::string& key, int format,
                         int height, int width, ArrState state);
// The "MaskBitmap" of a section as a uint8 matrix when it holds at least height × width
// pixels of the format (the first ones used, turned grey); none otherwise.
void* ReadTemplateMask(TXVrk2& document, const std::string& section, int format, int height, int width,
                       ArrState state);
// Writes a uint8 matrix as an 8-bit bitmap; false for none or another element type.
bool WriteTemplateBitmap(TXVrk2& document, const std::string& section, const std::string& key, const void* matrix);
// A template's "Height", "Width", "PixelFormat" and "MaskPixelFormat" (8-bit), then its image
// as "Bitmap" and its mask as "MaskBitmap" where the mask has the image's size; a size of 0
// and no bitmaps without an image (or one of no pixels).
void WriteTemplatePictures(TXVrk2& document, const std::string& section, const void* image, const void* mask);

}  // namespace zyl
