// An ordered dictionary of named entries with ID, description and image; the current entry
// is the configuration variant of the tools that name this tool as their variant tool.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/ConfigVariantTool.h"
#include "foundation/XBitmap.h"

namespace zyl {

class TTextVectorItem;

struct TDictionaryItem {
  std::string Name;
  std::string ID;
  std::unique_ptr<TBitmap> Image;  // none when empty
  std::string Description;
};

class TDictionary {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TDictionaryItem& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
  const TDictionaryItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
  // First exact match; -1 when none.
  int IndexOfName(const std::string& name) const;
  int IndexOfID(const std::string& id) const;
  void Add(std::unique_ptr<TDictionaryItem> item) { items_.push_back(std::move(item)); }
  void Clear() { items_.clear(); }
  // Replaces the entries by those of the text; descriptions and images survive by name.
  void Parse(const std::string& text);
  std::string ToText() const;

 private:
  std::vector<std::unique_ptr<TDictionaryItem>> items_;
};

// "{'name':id,...}": names as Python string literals, IDs bare when they are numbers Python
// reads as such, else literals too, so the text is a Python dictionary literal.  The reader
// honours the quotes (backslash escapes, or doubled quotes as older texts have them), so names
// and IDs holding "," or ":" read back whole; texts written without quotes read as before.
std::string DictionaryToText(const std::vector<std::pair<std::string, std::string>>& entries);
std::vector<std::pair<std::string, std::string>> ParseDictionaryText(const std::string& text);

class TExternalDictionary : public TConfigVariantTool {
 public:
  static constexpr const char* ToolClassName = "TExternalDictionary";
  static constexpr const char* ConfigFrameClass = "TExternalDictionaryConfig";
  using TConfigVariantTool::TConfigVariantTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;
  int VariantCount() const override { return dict_.Count(); }
  std::string VariantName(int index) const override;
  std::string CurrentVariant() const override;
  std::string DefaultVariant() const override;

  TDictionary& Dictionary() { return dict_; }
  const TDictionary& Dictionary() const { return dict_; }
  int DefaultIndex() const { return default_; }
  int CurrentIndex() const { return current_; }
  // Refused (false, with a message) for an index outside the dictionary.
  bool SetDefaultIndex(int index);
  // Sets "Value" to the entry's name when one has it (the change handler follows).
  void SelectByName(const std::string& name);
  // "Dictionary" set to the dictionary's text (after the frame replaced the entries).
  void PublishDictionary();
  // Sets the indices after the frame rebuilt the entries; out-of-range indices become 0.
  void SetIndices(int defaultIndex, int currentIndex);

  // Hook of the open configuration frame (refresh).
  std::function<void()> OnFrameRefresh;
  // The system clipboard's bitmap, shared by every dictionary of the process; the user
  // interface layer sets them (without them "CLIPBOARD" answers false).  Paste: null when
  // the clipboard holds no bitmap.  Copy: true when the bitmap was put.
  using TPasteBitmap = std::function<std::unique_ptr<TBitmap>()>;
  using TCopyBitmap = std::function<bool(const TBitmap&)>;
  static TPasteBitmap& OnPasteBitmap();
  static TCopyBitmap& OnCopyBitmap();

 private:
  TTextVectorItem* Item(const char* name) const;
  void Attach(const char* name, bool on);
  void ResultChanged(TVectorItem* item);
  bool ResolveImagePath(const std::string& name, std::string& path);
  void Refresh() {
    if (OnFrameRefresh) OnFrameRefresh();
  }

  TDictionary dict_;
  int default_ = 0;
  int current_ = 0;
  int previous_ = 0;
  std::string previousName_;  // the entry current at the last switch
};

}  // namespace zyl
