// A user-defined list of named, typed values published as results of the tool; geometric
// values are drawn and one point, line or circle may carry the provided reference system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl {

struct TExternalDataItem {
  uint8_t Type = 0;  // value-type code 0..8
  std::string Name;
  std::string InitValue;  // value text of the type
};

class TExternalDataItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TExternalDataItem& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
  const TExternalDataItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
  // Exact name; -1 when none.
  int IndexOf(const std::string& name) const;
  TExternalDataItem* Find(const std::string& name);
  void Add(std::unique_ptr<TExternalDataItem> item) { items_.push_back(std::move(item)); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TExternalDataItem>> items_;
};

// The default value text of a type ("0", "(0;0)", ...).
std::string ExternalDataDefaultText(int type);
// True for the types the tool can hold (0..8).
bool IsExternalDataType(int type);

class TExternalData : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TExternalData";
  static constexpr const char* ConfigFrameClass = "TExternalDataConfig";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  TExternalDataItemList& Items() { return items_; }
  const TExternalDataItemList& Items() const { return items_; }
  // Not empty, a valid tool name and no item of that name.
  bool CheckItemName(const std::string& name) const;
  // Refused (false) for a bad name or type; declares the result and the overlay item, and
  // sets the result from the initial value when asked.
  bool AddItem(std::unique_ptr<TExternalDataItem> item, bool setValue);
  // The item's result set from a value text with its valid flag (declared when missing).
  // Raises the number conversion error for a scalar or logic text that is no number.
  void SetItemValue(const TExternalDataItem& item, const std::string& text);
  // The item's current value as text: numbers "%g", texts as they are, compound values
  // with `digits` significant digits; false when the result cannot be read.
  bool GetItemValueText(const TExternalDataItem& item, int digits, std::string& text) const;
  // Replaces the items (values not set), puts their results in item order from the first
  // result on; items with bad or repeated names are dropped.
  void SetItems(std::vector<std::unique_ptr<TExternalDataItem>> items);
  // True when a result of the item's name and kind exists.
  bool HasItemResult(const TExternalDataItem& item) const;

  bool InitValueOnReset = false;
  bool Persistant = true;
  bool TransferPaste = true;
  std::string ChildRef;  // item name; empty for none
  // Set by the open configuration frame: "Paste ROI" for its selected item.
  std::function<void()> OnFramePasteRoi;

 private:
  void AddSceneVertices(const std::vector<XYZf>& points, const std::string& name, int penStyle);

  TExternalDataItemList items_;
};

}  // namespace zyl
