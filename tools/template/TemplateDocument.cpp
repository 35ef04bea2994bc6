/*
 * Turns the list of taught templates into XML text and back, through a property bag with one
 * numbered section per template. The writer stores links by full name beside their plain values,
 * and the reader resolves the names through the caller's lookup, so a link that is not found
 * leaves the plain value in force. Pictures go through bitmaps on the way to and from uint8
 * matrices, and what is read ends up in a TArrOwner, which keeps it beyond the array scopes and
 * frees it in its own state.
 */
#include "tools/template/TemplateDocument.h"

#include <cstring>
#include <ctime>
#include <exception>

#include "foundation/BitmapSections.h"
#include "foundation/GrayBitmap.h"
#include "foundation/NamedValues.h"
#include "foundation/XBitmap.h"
#include "foundation/XVrk2.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateSet.h"

namespace zyl {

// The old array must go in the state it was made in, so it is freed before state_ changes. Passing
// the array already held frees nothing. Unchaining takes the new one out of the scopes, which
// would otherwise free it while it is still owned here.
void TArrOwner::Reset(ArrState state, void* a) {
  if (a_ && a_ != a) kravik::_delArr(state_, a_);
  state_ = state;
  a_ = a;
  if (a_) kravik::_unchainArr(state_, a_);
}

TArrOwner TArrOwner::Clone(ArrState state) const {
  if (!a_) return {};
  // The clone gets its elements from the separate copy that follows; the new array then belongs to
  // the returned owner, in the given state.
  void* c = kravik::_cloneArr(state, a_);
  if (!c) return {};
  kravik::_copyArrData(state, a_, c);
  return TArrOwner(state, c);
}

float TTemplateRecord::EffectiveThreshold() const {
  return ThresholdLink ? static_cast<float>(ThresholdLink->Value()) : Threshold;
}

float TTemplateRecord::EffectiveSubThreshold() const {
  return SubThresholdLink ? static_cast<float>(SubThresholdLink->Value()) : SubThreshold;
}

int TTemplateRecord::Rows() const { return Image ? MatrRows(Image.Get()) : 0; }
int TTemplateRecord::Cols() const { return Image ? MatrCols(Image.Get()) : 0; }

namespace {

// The values double as TPixelFormat codes, since the mask reader casts the stored number straight
// to that type.
constexpr int kFormat8 = 3, kFormat24 = 6, kFormat32 = 7;

bool ValidFormat(int f) { return f == kFormat8 || f == kFormat24 || f == kFormat32; }

std::string LinkName(const TVectorItem* item) { return item ? item->GetFullName() : std::string(); }

}  // namespace

bool WriteTemplateBitmap(TXVrk2& document, const std::string& section, const std::string& key, const void* matrix) {
  if (!IsMatrixArray(matrix) || ArrElemType(matrix) != kravik::t::uint8) return false;
  std::unique_ptr<TBitmap> bmp = ArrayToBitmap(matrix);
  return bmp && WriteBitmapData(document, section, key, bmp.get());
}

void WriteTemplatePictures(TXVrk2& document, const std::string& section, const void* image, const void* mask) {
  IVrk2& v = document.Vrk();
  const bool has = image && MatrRows(image) > 0 && MatrCols(image) > 0;
  v.AddInteger(section, "Height", has ? MatrRows(image) : 0);
  v.AddInteger(section, "Width", has ? MatrCols(image) : 0);
  v.AddInteger(section, "PixelFormat", 3);
  v.AddInteger(section, "MaskPixelFormat", 3);
  if (!has) return;
  WriteTemplateBitmap(document, section, "Bitmap", image);
  if (mask && MatrRows(mask) == MatrRows(image) && MatrCols(mask) == MatrCols(image))
    WriteTemplateBitmap(document, section, "MaskBitmap", mask);
}

void* ReadTemplateBitmap(TXVrk2& document, const std::string& section, const std::string& key, int format,
                         int height, int width, ArrState state) {
  TBitmap bmp;
  if (!ReadBitmapData(document, section, key, format, height, width, bmp)) return nullptr;
  std::unique_ptr<TBitmap> gray;
  const TBitmap* src = &bmp;
  // The matrix is to hold one byte per pixel, so 24 and 32-bit pictures are turned grey first;
  // gray owns the converted bitmap until BitmapToArray has read it.
  if (bmp.PixelFormat() != pf8bit) {
    gray = ToGrayBitmap(&bmp);
    if (!gray) return nullptr;
    src = gray.get();
  }
  return BitmapToArray(state, src);
}

std::string WriteTemplateDocument(TXVrk2& document, const TTemplateList& templates, TTemplateKeys keys) {
  const bool full = keys == TTemplateKeys::Full;
  IVrk2& v = document.Vrk();
  // Clearing first keeps sections of an earlier, longer list from surviving and being read back as
  // templates.
  v.Clear();
  document.SetName(TemplateDocumentName);
  for (size_t n = 0; n < templates.size(); ++n) {
    const TTemplateRecord& t = templates[n];
    const std::string s = "Template" + std::to_string(n);
    v.AddSection("", s);
    v.AddBool(s, "Active", t.Active);
    if (full) v.AddText(s, "TemplateName", t.TemplateName);
    v.AddText(s, "ThresholdVID", LinkName(t.ThresholdLink));
    v.AddFloat(s, "Threshold", t.Threshold);
    v.AddFloat(s, "CenterAcross", t.Center.x);
    v.AddFloat(s, "CenterDown", t.Center.y);
    if (full) {
    v.AddBool(s, "SubActive", t.SubActive);
    v.AddText(s, "SubThresholdVID", LinkName(t.SubThresholdLink));
    v.AddFloat(s, "SubThreshold", t.SubThreshold);
    v.AddBool(s, "InvSubThreshold", t.InvSubThreshold);
    // SubBox and Center keep rows in x and columns in y, hence Top from min.x and Left from min.y.
    v.AddInteger(s, "SubTop", t.SubBox.min.x);
    v.AddInteger(s, "SubLeft", t.SubBox.min.y);
    v.AddInteger(s, "SubBottom", t.SubBox.max.x);
    v.AddInteger(s, "SubRight", t.SubBox.max.y);
    }
    // Image and mask are written together or not at all; size 0 tells the reader to leave both
    // empty.
    const bool images = t.Image && t.Mask && MatrCols(t.Image.Get()) > 0 && MatrCols(t.Mask.Get()) > 0;
    v.AddInteger(s, "Height", images ? MatrRows(t.Image.Get()) : 0);
    v.AddInteger(s, "Width", images ? MatrCols(t.Image.Get()) : 0);
    v.AddInteger(s, "PixelFormat", kFormat8);
    v.AddInteger(s, "MaskPixelFormat", kFormat8);
    if (images) {
      WriteTemplateBitmap(document, s, "Bitmap", t.Image.Get());
      WriteTemplateBitmap(document, s, "MaskBitmap", t.Mask.Get());
    }
  }
  return document.GetXml();
}

void* ReadTemplateMask(TXVrk2& document, const std::string& section, int format, int height, int width, ArrState state) {
  IVrk2& v = document.Vrk();
  if (!v.PropertyExists(section, "MaskBitmap") || v.PropertyType(section, "MaskBitmap") != vrkBinary) return nullptr;
  bool found = false;
  TVrkBytes bytes = v.ReadBinary(section, "MaskBitmap", found);
  const int bpp = BytesPerPixel(static_cast<TPixelFormat>(format));
  // The widening to size_t comes before the multiplication, so large sizes do not overflow int. A
  // 10 by 20 mask needs 200 bytes at 8 bits and 600 at 24; extra bytes are cut off below.
  const size_t need = static_cast<size_t>(height) * width * bpp;
  if (!found || bpp == 0 || bytes.size() < need) return nullptr;
  std::vector<uint8_t> buffer(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(need));
  std::unique_ptr<TBitmap> bmp = BufferToBitmap(&buffer, width, height, static_cast<TPixelFormat>(format));
  if (!bmp) return nullptr;
  if (bmp->PixelFormat() != pf8bit) bmp = ToGrayBitmap(bmp.get());
  return bmp ? BitmapToArray(state, bmp.get()) : nullptr;
}

bool ReadTemplateDocument(TXVrk2& document, const std::string& xml, ArrState state,
                          const TResultLookup& lookup, TTemplateList& templates, std::string& error,
                          TTemplateKeys keys) {
  const bool full = keys == TTemplateKeys::Full;
  templates.clear();
  error.clear();
  if (xml.empty()) return true;
  const std::string loadError = LoadDocumentXml(document, xml);
  if (!loadError.empty()) {
    error = loadError;
    return false;
  }
  IVrk2& v = document.Vrk();
  auto resolve = [&lookup](const std::string& name) -> TVectorItem* {
    return name.empty() || !lookup ? nullptr : lookup(name);
  };
  try {
    for (int n = 0;; ++n) {
      const std::string s = "Template" + std::to_string(n);
      if (!v.SectionExists("", s)) break;
      const TSectionValues r{v, s};
      TTemplateRecord t;
      t.Active = r.B("Active", true);
      if (full) t.TemplateName = r.Text("TemplateName");
      t.ThresholdLink = resolve(r.Text("ThresholdVID"));
      t.Threshold = r.F("Threshold", 100);
      t.Center = {r.F("CenterAcross", 0), r.F("CenterDown", 0)};
      const int height = r.I("Height", 0), width = r.I("Width", 0);
      if (full) {
        t.SubActive = r.B("SubActive", false);
        t.SubThresholdLink = resolve(r.Text("SubThresholdVID"));
        t.SubThreshold = r.F("SubThreshold", 100);
        t.InvSubThreshold = r.B("InvSubThreshold", false);
        // Without stored corners the sub box is about the middle third: a height of 100 gives rows
        // 33 to 67, the end exclusive.
        t.SubBox = {{r.I("SubTop", height / 3), r.I("SubLeft", width / 3)},
                    {r.I("SubBottom", 2 * height / 3 + 1), r.I("SubRight", 2 * width / 3 + 1)}};
      }
      // The default 1 is no valid format, so a section without the format keys gets no pictures
      // but is still added to the list, which keeps template numbers in step with sections.
      const int pf = r.I("PixelFormat", 1), mpf = r.I("MaskPixelFormat", 1);
      if (height != 0 && width != 0 && ValidFormat(pf) && ValidFormat(mpf)) {
        t.Image.Reset(state, ReadTemplateBitmap(document, s, "Bitmap", pf, height, width, state));
        t.Mask.Reset(state, full ? ReadTemplateBitmap(document, s, "MaskBitmap", mpf, height, width, state)
                                 : ReadTemplateMask(document, s, mpf, height, width, state));
      }
      templates.push_back(std::move(t));
    }
  } catch (const std::exception& e) {
    templates.clear();
    error = e.what();
    return false;
  }
  return true;
}

std::string TodayDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Ten characters and the closing zero fit in 16; localtime_r fills the local tm, so no static
  // buffer is shared between threads.
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace zyl
