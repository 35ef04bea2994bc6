/*
 * Packs the "Value" results of the listed logic tools into one integer and counts how many of
 * these tools are valid. ReadConfig finds the tools by name through the checker, and ForgetTool
 * drops the entries of a tool that leaves. The position in Items decides the bit, so removing an
 * entry moves the later ones down by one.
 */
#include "tools/data/LogicPackTool.h"

#include <cmath>
#include <cstdint>

#include "checker/Checker.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "tools/data/LogicTool.h"

namespace zyl {

namespace {

std::string ItemSection(const std::string& section, int index) {
  return JoinSectionPath({section, "Item" + std::to_string(index)});
}

}  // namespace

void TLogicPackTool::DefineItems() {
  Items.clear();
  AddFloatResult("Value", "Value", 0, "");
  AddFloatResult("NOk", "Number of OK", 0, "");
  AddFloatResult("NFail", "Number of errors", 0, "");
}

bool TLogicPackTool::Execute(void*) {
  ReferenceValid = true;
  uint32_t mask = 0;  // unsigned so that the shift out of bit 31 is defined
  int ok = 0;
  // Runs from the last item to the first, because each doubling moves the bits already gathered up
  // by one. Outcomes 1, 0, 1 give 1, then 2, then 5.
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
    double v = it->Tool ? it->Tool->GetResultFloat("Value") : 0;
    // The inequality works as an exclusive or; an item without a tool reads as 0 and sets its bit
    // only when inverted.
    bool bit = (v != 0) != it->Inverted;
    mask = 2 * mask + (bit ? 1u : 0u);
    // Counts validity, not the outcome: a valid tool whose "Value" is 0 is still counted.
    if (it->Tool && it->Tool->ReferenceValid) ++ok;
  }
  SetResultFloat("Value", static_cast<int32_t>(mask));
  SetResultFloat("NOk", ok);
  SetResultFloat("NFail", static_cast<int>(Items.size()) - ok);
  return true;
}

bool TLogicPackTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TCustomCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TLogicPackItem& i : Items)
    if (i.Tool == tool) return true;
  return false;
}

void TLogicPackTool::ForgetTool(const TCustomCheckerTool* tool) {
  TCustomCheckerTool::ForgetTool(tool);
  std::erase_if(Items, [tool](const TLogicPackItem& i) { return i.Tool == tool; });
}

void TLogicPackTool::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  SetReference(nullptr);
  Items.clear();
  int count = store.ReadInteger(section, "NoOfItems", 0);
  for (int i = 0; i < count; ++i) {
    std::string s = ItemSection(section, i);
    std::string name = store.ReadString(s, "Tool", "");
    // The cast yields null for a tool of another class too, so one test covers both errors. A
    // skipped entry takes no bit.
    auto* logic = dynamic_cast<TLogicTool*>(Checker().FindTool(name));
    if (!logic) {
      ReportError("Configuration error: unknown or wrong tool " + name);
      continue;
    }
    TLogicPackItem item;
    item.Tool = logic;
    item.Inverted = store.ReadBool(s, "Inverted", false);
    Items.push_back(item);
  }
}

void TLogicPackTool::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  int count = static_cast<int>(Items.size());
  int old = store.ValueExists(section, "NoOfItems") ? store.ReadInteger(section, "NoOfItems", 0) : 0;
  // The old count has to be fetched before "NoOfItems" is overwritten below. With 5 items stored
  // and 3 left, Item3 and Item4 are erased.
  for (int i = count; i < old; ++i) store.EraseSection(ItemSection(section, i));
  store.WriteInteger(section, "NoOfItems", count);
  for (int i = 0; i < count; ++i) {
    const TLogicPackItem& item = Items[static_cast<size_t>(i)];
    std::string s = ItemSection(section, i);
    store.WriteString(s, "Tool", item.Tool ? item.Tool->GetName() : std::string());
    store.WriteBool(s, "Inverted", item.Inverted);
  }
}

}  // namespace zyl
