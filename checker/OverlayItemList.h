// A visual tool's named overlay items (kinds of graphics), each with a colour and a
// visibility, plus the default colour and visibility for names without an item; stored
// under the tool's "Visualization" section.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyl {

class IXInifile;
class TOverlayItemControlList;
class TVisualCheckerTool;

// Colours are 0x00BBGGRR; 0x1FFFFFFF means no colour.
using TItemColor = uint32_t;
inline constexpr TItemColor clNoColor = 0x1FFFFFFF;

// The colour text form: standard colours by name ("clRed"), others "$" and eight hex digits.
std::string ColorToString(TItemColor color);
// Names (any case), "$hex", "0xhex" or decimal; false and `color` untouched otherwise.
bool TryStringToColor(const std::string& text, TItemColor& color);

struct TOverlayItemControl {
  TOverlayItemControlList* List = nullptr;
  std::string Name;
  bool Visible = false;
  TItemColor Color = 0;
};

class TOverlayItemControlList {
 public:
  // `tool` is the owning tool (not owned); autoAdd makes FindItem add unknown names.
  TOverlayItemControlList(TVisualCheckerTool* tool, bool autoAdd);

  TVisualCheckerTool* Tool() const { return tool_; }
  // Changes whenever an item is added or removed; never the same in two lists.
  uint64_t Generation() const { return generation_; }
  bool AutoAdd() const { return autoAdd_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TOverlayItemControl& Item(int index) { return *items_.at(static_cast<size_t>(index)); }
  const TOverlayItemControl& Item(int index) const { return *items_.at(static_cast<size_t>(index)); }

  // Appends an item; answers the new count.
  int AddItem(const std::string& name, bool visible, TItemColor color);
  std::string GetItemName(int index) const { return Item(index).Name; }
  // Removes the item of exactly this name; false when there is none.
  bool DeleteItem(const std::string& name);
  // The whole name, then without its last dotted part, and so on (exact, first wins);
  // with auto-add a new item for the whole name, else none.
  TOverlayItemControl* FindItem(const std::string& name);
  const TOverlayItemControl* FindDeclared(const std::string& name) const;

  TItemColor GetItemColor(const std::string& name);
  bool GetItemVisible(const std::string& name);
  void SetItemColor(const std::string& name, TItemColor color);
  void SetItemVisible(const std::string& name, bool visible);

  TItemColor DefaultColor() const { return defaultColor_; }
  // Items still in the old default colour take the new one.
  void SetDefaultColor(TItemColor color);
  bool DefaultVisible = false;

  void LoadFromConfig(IXInifile& store, const std::string& section);
  void SaveToConfig(IXInifile& store, const std::string& section) const;

 private:
  TVisualCheckerTool* tool_;
  bool autoAdd_;
  TItemColor defaultColor_ = 0x0000FF;
  uint64_t generation_;
  std::vector<std::unique_ptr<TOverlayItemControl>> items_;
};

}  // namespace zyl
