// HSI band filters of the colour segmentor: a filter tests a pixel's hue, saturation and
// intensity bytes against up to three bands and marks the pixels it selects with its mask
// value.  Bounds and the mask are constants or links to results of earlier tools.
//
// Store layout of a list (the segmentor's "Filters" section): one child section per filter
// named by its position ("000", "001", ...) with "Active", "Inv", "Mask" and the child sections
// "H", "S", "I" holding "Active", "Inv", "Min", "Max".  A value text is the linked result's
// storage name or the constant.  A filter on the clipboard is a document named "HSIFilter"
// holding one filter at its root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checker/ReportKind.h"

namespace zyl {

class IXInifile;
class TChecker;
class TCustomCheckerTool;
class THSIFilter;
class THSIFilterList;
class TVectorItem;

// A linked value's byte: the item's value rounded (halves to even), its low 8 bits.
uint8_t LinkedByte(const TVectorItem* item);

class TPixelFilter : public TReportSender {
 public:
  explicit TPixelFilter(THSIFilter* owner) : owner_(owner) {}
  THSIFilter* Owner() const { return owner_; }

  bool Active = false;
  bool Inv = false;  // accepts values outside [Min, Max]
  uint8_t Min = 0, Max = 0;
  TVectorItem* MinLink = nullptr;  // not owned; cleared when the item goes
  TVectorItem* MaxLink = nullptr;

  uint8_t GetMin() const;
  uint8_t GetMax() const;
  bool Accepts(uint8_t v) const {
    if (!Active) return true;
    const uint8_t lo = GetMin(), hi = GetMax();
    const bool inside = lo <= v && v <= hi;
    return Inv ? !inside : inside;
  }
  // "-" inactive, "[min..max]", ">min..max<" inverted; links by their display names.
  std::string GetText() const;
  void Load(IXInifile& ini, const std::string& section);
  void Save(IXInifile& ini, const std::string& section) const;
  void Assign(const TPixelFilter& other);

 private:
  THSIFilter* owner_;
};

class THSIFilter {
 public:
  explicit THSIFilter(THSIFilterList* owner);
  THSIFilterList* Owner() const { return owner_; }

  bool Active = true;
  bool Inv = false;  // marks the pixels that fail the bands
  uint8_t Mask = 0;
  TVectorItem* MaskLink = nullptr;

  uint8_t GetMaskValue() const;
  // 0 hue, 1 saturation, 2 intensity.
  TPixelFilter& GetChannel(int i) { return *channels_[static_cast<size_t>(i)]; }
  const TPixelFilter& GetChannel(int i) const { return *channels_[static_cast<size_t>(i)]; }
  bool UsesTool(const TCustomCheckerTool* tool) const;
  // Drops links to the items (they are about to go).
  void ForgetItems(const std::vector<const TVectorItem*>& items);
  void Load(IXInifile& ini, const std::string& section);
  void Save(IXInifile& ini, const std::string& section) const;
  // Settings and links of another filter.
  void Assign(const THSIFilter& other);
  // The tool list links resolve in (the owning segmentor's), none without one.
  TChecker* Checker() const;

 private:
  THSIFilterList* owner_;
  std::vector<std::unique_ptr<TPixelFilter>> channels_;
};

class THSIFilterList {
 public:
  explicit THSIFilterList(TCustomCheckerTool* tool) : tool_(tool) {}
  TCustomCheckerTool* Tool() const { return tool_; }

  int Count() const { return static_cast<int>(filters_.size()); }
  THSIFilter* GetFilter(int i) const { return filters_.at(static_cast<size_t>(i)).get(); }
  int IndexOf(const THSIFilter* f) const;
  THSIFilter* Insert(int index);
  void Delete(int index);
  void Exchange(int a, int b);
  void Clear() { filters_.clear(); }
  bool UsesTool(const TCustomCheckerTool* tool) const;
  void ForgetItems(const std::vector<const TVectorItem*>& items);
  void Load(IXInifile& ini, const std::string& section);
  void Save(IXInifile& ini, const std::string& section) const;
  // The filters of another list (links included).
  void Assign(const THSIFilterList& other);

 private:
  TCustomCheckerTool* tool_;
  std::vector<std::unique_ptr<THSIFilter>> filters_;
};

// The section name of a filter position: "000", "001", ... (in full from 1000 on).
std::string FilterSectionName(int index);
// The value text of a bound or mask: the link's storage name, else the constant.
std::string ValueText(const TVectorItem* link, uint8_t constant);
// A filter as the clipboard's document text, and back into a filter (false when the text is
// no such document).
std::string FilterToClipboardText(const THSIFilter& filter);
bool ClipboardTextToFilter(const std::string& text, THSIFilter& filter);

}  // namespace zyl
