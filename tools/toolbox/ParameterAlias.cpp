/*
 * Keeps an ordered list of named, typed aliases, splits their "Tool.Result" targets and stores
 * them. Order matters, since results are laid out in it, so it is saved as an index beside the
 * sections that hold each alias.
 */
#include "tools/toolbox/ParameterAlias.h"

#include "foundation/OrderedSections.h"
#include "foundation/XInifile.h"

namespace zyl {

std::string TParameterAlias::MappedToolName() const {
  // The split is at the first dot: "Edge.Pos.X" gives tool "Edge" and result "Pos.X". Without a
  // dot the whole text is the tool name and the result name is empty.
  const size_t dot = Param.find('.');
  return dot == std::string::npos ? Param : Param.substr(0, dot);
}

std::string TParameterAlias::MappedParamName() const {
  const size_t dot = Param.find('.');
  return dot == std::string::npos ? std::string() : Param.substr(dot + 1);
}

// Add does not check for duplicates; with two aliases of one name, the first is found.
int TParameterAliasList::IndexOfAlias(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)]->Name == name) return i;
  return -1;
}

TParameterAlias* TParameterAliasList::FindAlias(const std::string& name) const {
  const int i = IndexOfAlias(name);
  return i < 0 ? nullptr : GetAlias(i);
}

int TParameterAliasList::IndexOf(const TParameterAlias* alias) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].get() == alias) return i;
  return -1;
}

TParameterAlias* TParameterAliasList::Add(const std::string& name, uint8_t type, const std::string& param) {
  // Each alias is allocated on its own, so the returned pointer stays good while the list grows.
  // It ends with Delete, Clear or Load.
  items_.push_back(std::make_unique<TParameterAlias>(name, type, param));
  return items_.back().get();
}

void TParameterAliasList::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TParameterAliasList::Load(IXInifile& store, const std::string& prefix) {
  Clear();
  const std::string itemsSection = prefix + ".Items";
  std::vector<std::string> names;
  ReadIndexedSections(store, itemsSection, prefix + ".[:XIndex]", names);
  for (const std::string& name : names) {
    const std::string s = itemsSection + "." + name;
    int type = store.ReadInteger(s, "Type", 0);
    // A stored number outside 0 to 6 becomes a scalar, before the narrowing to uint8_t could turn
    // 256 into 0 or 257 into 1.
    if (type < 0 || type > 6) type = 0;
    Add(name, static_cast<uint8_t>(type), store.ReadString(s, "Param", ""));
  }
}

void TParameterAliasList::Save(IXInifile& store, const std::string& prefix) const {
  const std::string itemsSection = prefix + ".Items";
  std::vector<std::string> names;
  for (const auto& a : items_) {
    names.push_back(a->Name);
    const std::string s = itemsSection + "." + a->Name;
    store.WriteString(s, "Param", a->Param);
    store.WriteInteger(s, "Type", a->Type);
  }
  // Sections of aliases that were deleted or renamed would otherwise stay in the store.
  DeleteUnlistedSections(store, itemsSection, names);
  WriteSectionIndex(store, prefix + ".[:XIndex]", names);
}

}  // namespace zyl
