/*
 * Keeps an ordered list of HSI filters and moves them between memory, an ini-style store and
 * clipboard text. Each bound and mask is a constant with an optional link to a result item, and a
 * set link wins over the constant. Loading turns a text into one of the two through the checker,
 * which a band reaches by way of its filter, the list and the list's tool. Links are not owned, so
 * ForgetItems has to run before linked items are destroyed.
 */
#include "tools/colour/HSIFilter.h"

#include <cmath>
#include <cstdio>
#include <tuple>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/NamedValues.h"
#include "foundation/OrderedSections.h"
#include "foundation/StrUtils.h"
#include "foundation/VrkXInifile.h"
#include "tools/colour/ColorStatistics.h"

namespace zyl {

namespace {

// An empty parent yields the bare name, which lets a clipboard document keep its filter at the
// root: "H" there, "000.H" below section "000".
std::string Path(const std::string& a, const std::string& b) { return a.empty() ? b : a + "." + b; }

// The order matches the channel index that Load and Save use, so it decides which band gets which
// stored section.
const char* const kChannelSections[3] = {"H", "S", "I"};

// A value text into a link or a constant byte; false when it is neither a result name of the
// list nor an integer (the constant is then 0).
// A found link leaves the constant as it was.
bool ResolveValue(TChecker* list, const std::string& text, TVectorItem*& link, uint8_t& constant) {
  // The name lookup comes first, so a result whose name is all digits wins over the number of the
  // same text.
  if (TVectorItem* item = list && !text.empty() ? list->FindResultItem(text) : nullptr) {
    link = item;
    return true;
  }
  link = nullptr;
  int32_t v = 0;
  if (TryStrToInt(text, v)) {
    // Only the low byte is kept: "300" becomes 44 and "-1" becomes 255.
    constant = static_cast<uint8_t>(v & 0xFF);
    return true;
  }
  constant = 0;
  return false;
}

// Compares addresses only and does not read through the item pointers.
bool Drop(TVectorItem*& link, const std::vector<const TVectorItem*>& items) {
  for (const TVectorItem* i : items)
    if (link == i) {
      link = nullptr;
      return true;
    }
  return false;
}

}  // namespace

uint8_t LinkedByte(const TVectorItem* item) {
  const double v = item->Value();
  if (!std::isfinite(v)) return 0;
  // The remainder by 2^32 bounds the value before the integer conversion and leaves the low 8 bits
  // alone, since 2^32 is a multiple of 256. Halves go to even: 300.5 rounds to 300 and gives 44,
  // 257.5 rounds to 258 and gives 2.
  return static_cast<uint8_t>(static_cast<uint64_t>(RoundEven(std::fmod(v, 4294967296.0))) & 0xFFu);
}

std::string FilterSectionName(int index) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3d", index);
  return buf;
}

std::string ValueText(const TVectorItem* link, uint8_t constant) {
  return link ? link->GetFullName() : std::to_string(constant);
}

// ---- band ------------------------------------------------------------------------------

uint8_t TPixelFilter::GetMin() const { return MinLink ? LinkedByte(MinLink) : Min; }
// The link is read at each call, so a linked bound follows the item's current value.
uint8_t TPixelFilter::GetMax() const { return MaxLink ? LinkedByte(MaxLink) : Max; }

std::string TPixelFilter::GetText() const {
  if (!Active) return "-";
  // Captions serve display only; ValueText stores the full name, which Load can look up again.
  const std::string lo = MinLink ? MinLink->GetFullCaption() : std::to_string(Min);
  const std::string hi = MaxLink ? MaxLink->GetFullCaption() : std::to_string(Max);
  return Inv ? ">" + lo + ".." + hi + "<" : "[" + lo + ".." + hi + "]";
}

void TPixelFilter::Load(IXInifile& ini, const std::string& section) {
  // A missing flag keeps its current value, whereas a missing bound is read as the text "0".
  Active = ini.ReadBool(section, "Active", Active);
  Inv = ini.ReadBool(section, "Inv", Inv);
  TChecker* list = owner_->Checker();
  for (auto [key, link, constant] : {std::tuple{"Min", &MinLink, &Min}, std::tuple{"Max", &MaxLink, &Max}}) {
    const std::string text = ini.ReadString(section, key, "0");
    // Without a checker no name can be resolved, so a link text then becomes 0 with no report.
    if (!ResolveValue(list, text, *link, *constant) && list) list->Report(rkError, this, "Unknown parameter " + text);
  }
}

void TPixelFilter::Save(IXInifile& ini, const std::string& section) const {
  ini.WriteBool(section, "Active", Active);
  ini.WriteBool(section, "Inv", Inv);
  ini.WriteString(section, "Min", ValueText(MinLink, Min));
  ini.WriteString(section, "Max", ValueText(MaxLink, Max));
}

void TPixelFilter::Assign(const TPixelFilter& o) {
  // The owner stays as it is, so the copied band keeps resolving links through its own filter.
  Active = o.Active, Inv = o.Inv, Min = o.Min, Max = o.Max, MinLink = o.MinLink, MaxLink = o.MaxLink;
}

// ---- filter ----------------------------------------------------------------------------

THSIFilter::THSIFilter(THSIFilterList* owner) : owner_(owner) {
  // Load, Save and Assign index three channels without a check, so all three must exist from
  // construction on.
  for (int i = 0; i < 3; ++i) channels_.push_back(std::make_unique<TPixelFilter>(this));
}

TChecker* THSIFilter::Checker() const {
  return owner_ && owner_->Tool() ? &owner_->Tool()->Checker() : nullptr;
}

uint8_t THSIFilter::GetMaskValue() const { return MaskLink ? LinkedByte(MaskLink) : Mask; }

bool THSIFilter::UsesTool(const TCustomCheckerTool* tool) const {
  // Without this test an item for which ToolOfItem gives null would match a null tool.
  if (!tool) return false;
  auto of = [tool](const TVectorItem* i) { return i && TCustomCheckerTool::ToolOfItem(i) == tool; };
  if (of(MaskLink)) return true;
  // Links of inactive bands count too, because they stay set and are used again once the band is
  // switched on.
  for (const auto& c : channels_)
    if (of(c->MinLink) || of(c->MaxLink)) return true;
  return false;
}

// A dropped link leaves its constant in force. A bound loaded as a link into a new filter has the
// constant 0 and so falls back to 0.
void THSIFilter::ForgetItems(const std::vector<const TVectorItem*>& items) {
  Drop(MaskLink, items);
  for (auto& c : channels_) {
    Drop(c->MinLink, items);
    Drop(c->MaxLink, items);
  }
}

void THSIFilter::Load(IXInifile& ini, const std::string& section) {
  Active = ini.ReadBool(section, "Active", Active);
  Inv = ini.ReadBool(section, "Inv", Inv);
  ResolveValue(Checker(), ini.ReadString(section, "Mask", "0"), MaskLink, Mask);
  for (int i = 0; i < 3; ++i) channels_[static_cast<size_t>(i)]->Load(ini, Path(section, kChannelSections[i]));
}

void THSIFilter::Save(IXInifile& ini, const std::string& section) const {
  ini.WriteBool(section, "Active", Active);
  ini.WriteBool(section, "Inv", Inv);
  ini.WriteString(section, "Mask", ValueText(MaskLink, Mask));
  for (int i = 0; i < 3; ++i) channels_[static_cast<size_t>(i)]->Save(ini, Path(section, kChannelSections[i]));
}

void THSIFilter::Assign(const THSIFilter& o) {
  Active = o.Active, Inv = o.Inv, Mask = o.Mask, MaskLink = o.MaskLink;
  for (int i = 0; i < 3; ++i) channels_[static_cast<size_t>(i)]->Assign(o.GetChannel(i));
}

// ---- list ------------------------------------------------------------------------------

int THSIFilterList::IndexOf(const THSIFilter* f) const {
  for (size_t i = 0; i < filters_.size(); ++i)
    if (filters_[i].get() == f) return static_cast<int>(i);
  return -1;
}

THSIFilter* THSIFilterList::Insert(int index) {
  // Any index outside the list appends instead of failing.
  if (index < 0 || index > Count()) index = Count();
  auto it = filters_.insert(filters_.begin() + index, std::make_unique<THSIFilter>(this));
  return it->get();
}

void THSIFilterList::Delete(int index) {
  if (index >= 0 && index < Count()) filters_.erase(filters_.begin() + index);
}

void THSIFilterList::Exchange(int a, int b) {
  // Only the owning pointers are swapped, so pointers to the filters held elsewhere stay valid.
  if (a >= 0 && b >= 0 && a < Count() && b < Count()) std::swap(filters_[static_cast<size_t>(a)], filters_[static_cast<size_t>(b)]);
}

bool THSIFilterList::UsesTool(const TCustomCheckerTool* tool) const {
  for (const auto& f : filters_)
    if (f->UsesTool(tool)) return true;
  return false;
}

void THSIFilterList::ForgetItems(const std::vector<const TVectorItem*>& items) {
  for (auto& f : filters_) f->ForgetItems(items);
}

void THSIFilterList::Load(IXInifile& ini, const std::string& section) {
  filters_.clear();
  std::vector<std::string> names;
  ini.ReadSections(section, names);
  // Only the number of child sections matters here; the filters are read from "000" upward, the
  // consecutive names Save writes.
  for (size_t i = 0; i < names.size(); ++i) {
    THSIFilter* f = Insert(Count());
    f->Load(ini, Path(section, FilterSectionName(static_cast<int>(i))));
  }
}

void THSIFilterList::Save(IXInifile& ini, const std::string& section) const {
  std::vector<std::string> names;
  for (size_t i = 0; i < filters_.size(); ++i) {
    names.push_back(FilterSectionName(static_cast<int>(i)));
    filters_[i]->Save(ini, Path(section, names.back()));
  }
  // Load takes its count from the child sections, so leftovers of a longer list saved earlier
  // would come back as filters. With two filters now, only "000" and "001" are listed.
  DeleteUnlistedSections(ini, section, names);
}

void THSIFilterList::Assign(const THSIFilterList& o) {
  // Clearing first would destroy the source when a list is assigned to itself.
  if (&o == this) return;
  filters_.clear();
  // Insert makes this list the owner, while the copied links still point to the same items as in
  // the source.
  for (int i = 0; i < o.Count(); ++i) Insert(Count())->Assign(*o.GetFilter(i));
}

std::string FilterToClipboardText(const THSIFilter& filter) {
  TVrkXInifile doc("HSIFilter");
  filter.Save(doc, "");
  return doc.GetXml();
}

bool ClipboardTextToFilter(const std::string& text, THSIFilter& filter) {
  TVrkXInifile doc("HSIFilter");
  doc.SetXml(text);
  // The check comes before Load, so a rejected text leaves the filter untouched.
  if (!doc.SectionExists("H") || !doc.SectionExists("S") || !doc.SectionExists("I") ||
      !doc.ValueExists("", "Active") || !doc.ValueExists("", "Mask"))
    return false;
  // Link names are resolved against the checker of the receiving filter, and a name unknown there
  // turns into the constant 0.
  filter.Load(doc, "");
  return true;
}

}  // namespace zyl
