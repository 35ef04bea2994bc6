#include "foundation/PositionManager.h"

#include "foundation/SectionPath.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"

namespace zyl {

std::string ScreenResolutionKey(int width, int height) {
  return FormatInvariant("%dx%d", width, height);
}

void TPositionManager::LoadFromConfig(IXInifile& ini, std::string_view section) {
  items_.clear();
  std::vector<std::string> names;
  ini.ReadSections(section, names);
  for (const std::string& name : names) {
    auto item = std::make_unique<TDataItem>();
    item->Key = name;
    const std::string s = JoinSectionPath({section, name});
    item->Left = ini.ReadInteger(s, "L", 0);
    item->Top = ini.ReadInteger(s, "T", 0);
    if (ini.ValueExists(s, "W")) {
      item->Width = ini.ReadInteger(s, "W", 0);
      item->Height = ini.ReadInteger(s, "H", 0);
    }
    items_.push_back(std::move(item));
  }
}

void TPositionManager::SaveToConfig(IXInifile& ini, std::string_view section) const {
  for (const auto& item : items_) {
    const std::string s = JoinSectionPath({section, item->Key});
    ini.WriteInteger(s, "L", item->Left);
    ini.WriteInteger(s, "T", item->Top);
    if (item->Width != 0 || item->Height != 0) {
      ini.WriteInteger(s, "W", item->Width);
      ini.WriteInteger(s, "H", item->Height);
    } else {
      // A size left from an earlier sizeable window would come back on the next load.
      if (ini.ValueExists(s, "W")) ini.DeleteKey(s, "W");
      if (ini.ValueExists(s, "H")) ini.DeleteKey(s, "H");
    }
  }
}

const TDataItem* TPositionManager::Find(std::string_view key) const {
  for (const auto& item : items_)
    if (item->Key == key) return item.get();
  return nullptr;
}

TDataItem& TPositionManager::Store(std::string_view key, int32_t left, int32_t top,
                                   int32_t width, int32_t height) {
  TDataItem* item = const_cast<TDataItem*>(Find(key));
  if (!item) {
    items_.push_back(std::make_unique<TDataItem>());
    item = items_.back().get();
    item->Key = std::string(key);
  }
  item->Left = left;
  item->Top = top;
  item->Width = width;
  item->Height = height;
  return *item;
}

}  // namespace zyl
