/*
 * Keeps a tool's overlay items by dotted name and converts their colours to and from text. Access
 * by name to a colour or visibility goes through FindItem, which falls back from a name to its
 * prefixes and, on an auto-add list, creates what it cannot find, so even a getter can grow the
 * list. Items sit behind unique_ptr, so a pointer to one survives growth of the list but not
 * deletion of that item. Adding or deleting takes a new generation number; recolouring or hiding
 * does not.
 */
#include "checker/OverlayItemList.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/AsciiCase.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"

namespace zyl {

namespace {

struct TColorName {
  TItemColor Color;
  const char* Name;
};

// Standard colours, then the system colours (0xFF000000 + system colour index).
const TColorName kColorNames[] = {
    {0x000000, "clBlack"},       {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"},       {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},        {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},         {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},        {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},       {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},       {0xA4A0A0, "clMedGray"},
    {0xFF00000A, "clActiveBorder"},        {0xFF000002, "clActiveCaption"},
    {0xFF00000C, "clAppWorkSpace"},        {0xFF000001, "clBackground"},
    {0xFF00000F, "clBtnFace"},             {0xFF000014, "clBtnHighlight"},
    {0xFF000010, "clBtnShadow"},           {0xFF000012, "clBtnText"},
    {0xFF000009, "clCaptionText"},         {0x20000000, "clDefault"},
    {0xFF00001B, "clGradientActiveCaption"}, {0xFF00001C, "clGradientInactiveCaption"},
    {0xFF000011, "clGrayText"},            {0xFF00000D, "clHighlight"},
    {0xFF00000E, "clHighlightText"},       {0xFF00001A, "clHotLight"},
    {0xFF00000B, "clInactiveBorder"},      {0xFF000003, "clInactiveCaption"},
    {0xFF000013, "clInactiveCaptionText"}, {0xFF000018, "clInfoBk"},
    {0xFF000017, "clInfoText"},            {0xFF000004, "clMenu"},
    {0xFF00001E, "clMenuBar"},             {0xFF00001D, "clMenuHighlight"},
    {0xFF000007, "clMenuText"},            {0x1FFFFFFF, "clNone"},
    {0xFF000000, "clScrollBar"},           {0xFF000015, "cl3DDkShadow"},
    {0xFF000016, "cl3DLight"},             {0xFF000005, "clWindow"},
    {0xFF000006, "clWindowFrame"},         {0xFF000008, "clWindowText"},
};

bool ParseUnsigned(const std::string& digits, int base, TItemColor& out) {
  if (digits.empty()) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(digits.c_str(), &end, base);
  // Trailing characters fail here: "12ab" in base 10 stops at 'a'. A number too big for 64 bits
  // comes back from strtoull as the largest value, so the range check refuses it as well.
  if (*end != '\0' || v > 0xFFFFFFFFull) return false;
  out = static_cast<TItemColor>(v);
  return true;
}

std::string ItemSection(const std::string& section, int n) {
  return JoinSectionPath({section, "Item" + std::to_string(n)});
}

// One counter serves all lists, which is what keeps two lists from drawing the same number.
std::atomic<uint64_t> gGenerations{0};

// The first number handed out is 1. Relaxed order is enough because only uniqueness matters; no
// other data is published through the counter.
uint64_t NextGeneration() { return gGenerations.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace

std::string ColorToString(TItemColor color) {
  // Only an exact value gets a name: 0x0000FF gives "clRed", while 0x123456 gives "$00123456".
  // TryStringToColor reads both forms back.
  for (const TColorName& c : kColorNames)
    if (c.Color == color) return c.Name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%.8X", static_cast<unsigned>(color));
  return buf;
}

bool TryStringToColor(const std::string& text, TItemColor& color) {
  for (const TColorName& c : kColorNames)
    if (SameText(text, c.Name)) {
      color = c.Color;
      return true;
    }
  std::string s = text;
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  TItemColor v = 0;
  bool ok = false;
  // A bare "0x" is too short for the second branch, falls through to decimal and fails there at
  // the 'x'.
  if (!s.empty() && s[0] == '$')
    ok = ParseUnsigned(s.substr(1), 16, v);
  else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    ok = ParseUnsigned(s.substr(2), 16, v);
  else if (!s.empty() && s[0] >= '0' && s[0] <= '9')
    ok = ParseUnsigned(s, 10, v);
  if (!ok) return false;
  // Unsigned wrap-around turns a negative number into its 32-bit pattern: "-1" becomes 0xFFFFFFFF.
  color = negative ? static_cast<TItemColor>(0u - v) : v;
  return true;
}

TOverlayItemControlList::TOverlayItemControlList(TVisualCheckerTool* tool, bool autoAdd)
    : tool_(tool), autoAdd_(autoAdd), generation_(NextGeneration()) {}

int TOverlayItemControlList::AddItem(const std::string& name, bool visible, TItemColor color) {
  auto item = std::make_unique<TOverlayItemControl>();
  item->List = this;
  item->Name = name;
  item->Visible = visible;
  item->Color = color;
  items_.push_back(std::move(item));
  generation_ = NextGeneration();
  return Count();
}

bool TOverlayItemControlList::DeleteItem(const std::string& name) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if ((*it)->Name == name) {
      items_.erase(it);
      generation_ = NextGeneration();
      return true;
    }
  return false;
}

// Never adds anything, so it also works on a const list. For "a.b.c" it tries "a.b.c", "a.b" and
// "a", scanning all items at each step; a longer match therefore beats a shorter one wherever the
// two stand in the list.
const TOverlayItemControl* TOverlayItemControlList::FindDeclared(const std::string& name) const {
  std::string_view n = name;  // the name, then its prefixes before each last dot
  for (;;) {
    // The last letter first: sibling names ("….X", "….Y") differ there.
    if (!n.empty())
      for (const auto& item : items_) {
        const std::string& m = item->Name;
        if (m.size() == n.size() && m.back() == n.back() && std::string_view(m) == n) return item.get();
      }
    else
      for (const auto& item : items_)
        if (item->Name.empty()) return item.get();
    size_t dot = n.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    n = n.substr(0, dot);
  }
}

TOverlayItemControl* TOverlayItemControlList::FindItem(const std::string& name) {
  if (const TOverlayItemControl* found = FindDeclared(name))
    return const_cast<TOverlayItemControl*>(found);
  if (!autoAdd_) return nullptr;
  AddItem(name, DefaultVisible, defaultColor_);
  // AddItem appends, so the last element is the new item.
  return items_.back().get();
}

TItemColor TOverlayItemControlList::GetItemColor(const std::string& name) {
  TOverlayItemControl* item = FindItem(name);
  return item ? item->Color : defaultColor_;
}

bool TOverlayItemControlList::GetItemVisible(const std::string& name) {
  TOverlayItemControl* item = FindItem(name);
  return item ? item->Visible : DefaultVisible;
}

void TOverlayItemControlList::SetItemColor(const std::string& name, TItemColor color) {
  if (TOverlayItemControl* item = FindItem(name)) item->Color = color;
}

void TOverlayItemControlList::SetItemVisible(const std::string& name, bool visible) {
  if (TOverlayItemControl* item = FindItem(name)) item->Visible = visible;
}

void TOverlayItemControlList::SetDefaultColor(TItemColor color) {
  // The items must be compared before defaultColor_ is overwritten. Matching is by value alone, so
  // an item explicitly given the old default colour follows the change too.
  for (auto& item : items_)
    if (item->Color == defaultColor_) item->Color = color;
  defaultColor_ = color;
}

// Merges the stored items into the list: items that the store does not mention stay. The default
// colour is set first because it is also the fallback for each item's missing or unreadable
// colour.
void TOverlayItemControlList::LoadFromConfig(IXInifile& store, const std::string& section) {
  const std::string defText = ColorToString(defaultColor_);
  TItemColor def = defaultColor_;
  // An unreadable default leaves the current one in force.
  if (!TryStringToColor(store.ReadString(section, "Default", defText), def)) def = defaultColor_;
  SetDefaultColor(def);
  int n = store.ReadInteger(section, "NoOfItems", 0);
  for (int i = 0; i < n; ++i) {
    const std::string sub = ItemSection(section, i);
    const std::string name = store.ReadString(sub, "Name", "");
    TOverlayItemControl* item = FindItem(name);
    // Happens only without auto-add: stored names that match no declared item or prefix are
    // skipped.
    if (!item) continue;
    item->Visible = store.ReadBool(sub, "Visible", DefaultVisible);
    TItemColor c = defaultColor_;
    if (TryStringToColor(store.ReadString(sub, "Color", ColorToString(defaultColor_)), c))
      item->Color = c;
    else
      item->Color = defaultColor_;
  }
}

void TOverlayItemControlList::SaveToConfig(IXInifile& store, const std::string& section) const {
  // The count limits what LoadFromConfig reads, so "Item" sections left from a longer earlier save
  // are ignored.
  store.WriteInteger(section, "NoOfItems", Count());
  store.WriteString(section, "Default", ColorToString(defaultColor_));
  for (int i = 0; i < Count(); ++i) {
    const std::string sub = ItemSection(section, i);
    store.WriteString(sub, "Name", items_[static_cast<size_t>(i)]->Name);
    store.WriteBool(sub, "Visible", items_[static_cast<size_t>(i)]->Visible);
    store.WriteString(sub, "Color", ColorToString(items_[static_cast<size_t>(i)]->Color));
  }
}

}  // namespace zyl
