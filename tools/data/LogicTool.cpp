/*
 * Joins conditions on results of other tools into one true or false value. Execute stores what
 * Outcome returns; Outcome counts the conditions whose Evaluate is true, and Evaluate uses InRange
 * for results that are not logic. Whether a result is used at all depends on the validity of the
 * tool owning it; otherwise TrueOnUndef stands in. The conditions hold unowned item pointers,
 * resolved by name in ReadConfig and given up in ForgetItems.
 */
#include "tools/data/LogicTool.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "foundation/NamedValues.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"

namespace zyl {

namespace {

// A value counts as defined when the tool owning it has a valid result.
bool OwnerValid(const TVectorItem* item) {
  // An item that belongs to no tool counts as undefined as well.
  const TCustomCheckerTool* t = TCustomCheckerTool::ToolOfItem(item);
  return t && t->ReferenceValid;
}

std::string ItemSection(const std::string& section, int index) {
  return JoinSectionPath({section, "Item" + std::to_string(index)});
}

}  // namespace

// ---- conditions ---------------------------------------------------------------------------

bool TLogicItem::IsLogic() const { return TCustomCheckerTool::IsLogicResultItem(Parameter); }

// A limit linked to an invalid tool is decided by TrueOnUndef, not by its constant. With no limit
// in use, every value passes. Constants 2 and 5 let 2 and 5 pass and reject 5.1.
bool TLogicItem::InRange(double x) const {
  bool ok = true;
  if (UseMinValue) {
    if (MinParam)
      ok = OwnerValid(MinParam) ? x >= MinParam->Value() : TrueOnUndef;
    else
      ok = x >= MinValue;
  }
  // The maximum is tested only after the minimum has passed, so an undefined maximum with
  // TrueOnUndef cannot rescue a value below the minimum.
  if (ok && UseMaxValue) {
    // Written as a negated comparison so that a NaN passes the maximum.
    if (MaxParam)
      ok = OwnerValid(MaxParam) ? !(x > MaxParam->Value()) : TrueOnUndef;
    else
      ok = !(x > MaxValue);
  }
  return ok;
}

bool TLogicItem::Evaluate() const {
  bool state;
  if (Parameter && OwnerValid(Parameter)) {
    double v = Parameter->Value();
    // A NaN compares as different from 0, so it needs the explicit test to count as false.
    if (IsLogic())
      state = !std::isnan(v) && v != 0;
    else
      state = InRange(v);
  } else {
    state = TrueOnUndef;
  }
  return state != Inverted;
}

// ---- tool ---------------------------------------------------------------------------------

void TLogicTool::DefineItems() {
  AndOperator = true;
  Inverted = false;
  Manual = false;
  ManualTrue = true;
  Items.clear();
  AddLogicResult("Value", "Value");
}

bool TLogicTool::Outcome() const {
  // The manual value bypasses the conditions and the tool's Inverted setting alike.
  if (Manual) return ManualTrue;
  size_t n = static_cast<size_t>(
      std::count_if(Items.begin(), Items.end(), [](const TLogicItem& c) { return c.Evaluate(); }));
  // Two true conditions out of three give false with AND and true with OR. An empty list gives
  // true with AND, as 0 equals 0, and false with OR.
  bool value = AndOperator ? n == Items.size() : n > 0;
  return value != Inverted;
}

bool TLogicTool::Execute(void*) {
  SetResultFloat("Value", Outcome() ? 1 : 0);
  // The tool is valid even when its inputs are not; undefined inputs show only through their
  // TrueOnUndef setting.
  ReferenceValid = true;
  return true;
}

// Linked limits count as dependencies just like measured values, even while UseMinValue or
// UseMaxValue is off.
bool TLogicTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TCustomCheckerTool::DependsOn(tool)) return true;
  if (!tool) return false;
  for (const TLogicItem& c : Items) {
    if (ToolOfItem(c.Parameter) == tool) return true;
    if (c.MinParam && ToolOfItem(c.MinParam) == tool) return true;
    if (c.MaxParam && ToolOfItem(c.MaxParam) == tool) return true;
  }
  return false;
}

void TLogicTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TCustomCheckerTool::ForgetItems(items);
  auto gone = [&](const TVectorItem* it) {
    return it && std::find(items.begin(), items.end(), it) != items.end();
  };
  // Dropping a condition changes the count that AND compares with, so the outcome is then formed
  // from the remaining conditions alone.
  std::erase_if(Items, [&](const TLogicItem& c) { return gone(c.Parameter); });
  for (TLogicItem& c : Items) {
    if (gone(c.MinParam)) c.MinParam = nullptr;
    if (gone(c.MaxParam)) c.MaxParam = nullptr;
  }
}

void TLogicTool::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  Items.clear();
  AndOperator = store.ReadBool(section, "AndOperator", AndOperator);
  Inverted = store.ReadBool(section, "Inverted", Inverted);
  Manual = store.ReadBool(section, "Manual", Manual);
  ManualTrue = store.ReadBool(section, "ManualTrue", ManualTrue);
  int count = store.ReadInteger(section, "NoOfItems", 0);
  // A result that does not come before this tool is treated like an unknown name.
  auto resolve = [this](const std::string& name) -> TVectorItem* {
    if (name.empty()) return nullptr;
    TVectorItem* it = Checker().FindResultItem(name);
    return (it && IsResultBefore(it)) ? it : nullptr;
  };
  for (int i = 0; i < count; ++i) {
    std::string s = ItemSection(section, i);
    std::string param = store.ReadString(s, "Parameter", "");
    TLogicItem c;
    c.Parameter = resolve(param);
    if (!c.Parameter) {
      ReportError("Configuration error: unknown result " + param);
      continue;
    }
    c.Inverted = store.ReadBool(s, "Inverted", c.Inverted);
    c.TrueOnUndef = store.ReadBool(s, "TrueOnUndef", c.TrueOnUndef);
    c.UseMinValue = store.ReadBool(s, "UseMinValue", c.UseMinValue);
    c.UseMaxValue = store.ReadBool(s, "UseMaxValue", c.UseMaxValue);
    c.MinValue = store.ReadFloat(s, "MinValue", c.MinValue);
    c.MaxValue = store.ReadFloat(s, "MaxValue", c.MaxValue);
    // A limit name that does not resolve leaves the link null, and the constant read above then
    // serves as the limit.
    c.MinParam = resolve(store.ReadString(s, "MinParam", ""));
    c.MaxParam = resolve(store.ReadString(s, "MaxParam", ""));
    if (c.IsLogic()) {
      // Limits stored on a logic value become the inversion they meant.
      if (c.Inverted && c.UseMinValue && c.MinValue > 0)
        c.Inverted = false;
      else if (!c.Inverted && c.UseMaxValue && c.MaxValue > 0)
        c.Inverted = true;
      // Evaluate does not look at limits for a logic value, so clearing them alters no outcome;
      // clearing the links also ends the dependency on their tools.
      c.UseMinValue = c.UseMaxValue = false;
      c.MinValue = c.MaxValue = 0;
      c.MinParam = c.MaxParam = nullptr;
    }
    Items.push_back(c);
  }
}

void TLogicTool::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  int count = static_cast<int>(Items.size());
  // Conditions left over from a longer list are removed.
  int old = store.ValueExists(section, "NoOfItems") ? store.ReadInteger(section, "NoOfItems", 0) : 0;
  for (int i = count; i < old; ++i) store.EraseSection(ItemSection(section, i));
  // Must follow the cleanup above, which needs the count still stored under this key.
  store.WriteInteger(section, "NoOfItems", count);
  store.WriteBool(section, "AndOperator", AndOperator);
  store.WriteBool(section, "Inverted", Inverted);
  store.WriteBool(section, "Manual", Manual);
  store.WriteBool(section, "ManualTrue", ManualTrue);
  // ReadConfig searches by these full names; an empty one reads back as no link.
  auto full = [](const TVectorItem* it) { return it ? it->GetFullName() : std::string(); };
  for (int i = 0; i < count; ++i) {
    const TLogicItem& c = Items[static_cast<size_t>(i)];
    std::string s = ItemSection(section, i);
    store.WriteBool(s, "Inverted", c.Inverted);
    store.WriteBool(s, "TrueOnUndef", c.TrueOnUndef);
    store.WriteString(s, "Parameter", full(c.Parameter));
    store.WriteBool(s, "UseMinValue", c.UseMinValue);
    store.WriteBool(s, "UseMaxValue", c.UseMaxValue);
    store.WriteFloat(s, "MinValue", c.MinValue);
    store.WriteFloat(s, "MaxValue", c.MaxValue);
    store.WriteString(s, "MinParam", full(c.MinParam));
    store.WriteString(s, "MaxParam", full(c.MaxParam));
  }
}

}  // namespace zyl
