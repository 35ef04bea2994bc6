/*
 * Gives aliases their place among a tool's results and moves values both ways between those
 * results and the ones they map onto. BuildAliasResults must run first, because copying and
 * writing back address results by alias name. CopyAliasValue then brings one value in, and
 * WriteBackAliasValue carries a changed one back out. Callers hold a flag during a copy so that
 * the change it causes is not written back to its source.
 */
#include "tools/toolbox/AliasValues.h"

#include <string>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"

namespace zyl {

void BuildAliasResults(TCustomCheckerTool& tool, const TParameterAliasList& aliases, TChecker* source,
                       const std::function<void(TVectorItem*)>& onChange) {
  int pos = -1;
  // First pass: missing results are added and the lowest index held by an alias result becomes the
  // start of the block. With alias results at 7 and 4, the block starts at 4.
  for (int i = 0; i < aliases.Count(); ++i) {
    const TParameterAlias& a = *aliases.GetAlias(i);
    // Results are matched by name and type together, so an alias whose type has changed gets a new
    // result.
    if (tool.Results().IndexOfKind(a.Name, a.Type) < 0) tool.AddResultOfType(a.Name, a.Name, a.Type, 2, "", true);
    const int at = tool.Results().IndexOfKind(a.Name, a.Type);
    if (at >= 0 && (pos < 0 || at < pos)) pos = at;
  }
  for (int i = 0; i < aliases.Count() && pos >= 0; ++i) {
    const TParameterAlias& a = *aliases.GetAlias(i);
    const int n = ValueTypeComponentCount(a.Type);
    // Positions count items, not aliases: after a value with two components at 4, the next alias
    // goes to 6.
    tool.MoveResult(a.Name, a.Type, pos);
    if (source && a.IsMapped()) {
      if (TCustomCheckerTool* t = source->FindTool(a.MappedToolName())) {
        const int at = tool.Results().IndexOfKind(a.Name, a.Type);
        tool.CopyResultDisplaySettings(*t, a.MappedParamName(), a.Name, a.Type);
        // Alias results stay movable whatever the source result's flags are.
        if (at >= 0) tool.MarkUserResultItems(at, n, true);
      }
    }
    pos += n;
  }
  // Results that belong to no alias get the handler too; WriteBackAliasValue drops them when it
  // finds no alias of their name.
  for (int i = 0; i < tool.Results().Count(); ++i) tool.Results().GetItem(i)->OnChange = onChange;
}

// When the getter returns false the target keeps its former value. Otherwise the valid flag
// travels with the value.
void CopyAliasValue(TCustomCheckerTool& target, const TParameterAlias& a, const TCustomCheckerTool& t,
                    const TAliasPlaneMap* map) {
  const std::string item = a.MappedParamName();
  bool valid = false;
  switch (a.Type) {
    case 0: {
      double v = 0;
      if (t.GetFloatValue(item, v, valid)) target.SetFloatValue(a.Name, v, valid);
      break;
    }
    case 4: {
      bool v = false;
      if (t.GetBoolValue(item, v, valid)) target.SetBoolValue(a.Name, v, valid);
      break;
    }
    case 3: {
      std::string v;
      if (t.GetStringValue(item, v, valid)) target.SetStringValue(a.Name, v, valid);
      break;
    }
    case 1: {
      XYf v{};
      if (t.GetPointValue(item, v, valid)) {
        if (map && map->Point) v = map->Point(v);
        target.SetPointValue(a.Name, v, valid);
      }
      break;
    }
    case 2: {
      Lin2f v{};
      if (t.GetLineValue(item, v, valid)) {
        if (map && map->Line) v = map->Line(v);
        target.SetLineValue(a.Name, v, valid);
      }
      break;
    }
    case 5: {
      XYZf v{};
      if (t.GetPoint3DValue(item, v, valid)) target.SetPoint3DValue(a.Name, v, valid);
      break;
    }
    case 6: {
      Lin3f v{};
      if (t.GetLine3DValue(item, v, valid)) target.SetLine3DValue(a.Name, v, valid);
      break;
    }
    default:
      break;
  }
}

void WriteBackAliasValue(const TParameterAliasList& aliases, TVectorItem* item, TChecker& list) {
  if (!item) return;
  const TParameterAlias* a = aliases.FindAlias(item->Name());
  if (!a || !a->IsMapped() || (a->Type != 0 && a->Type != 3 && a->Type != 4)) return;
  TVectorItem* target = list.FindResultItem(a->Param);
  // An alias that leads back to the changed item itself is left alone.
  if (!target || target == item) return;
  if (a->Type == 3)
    target->SetAsText(item->GetAsText());
  else
    target->SetValue(item->Value());
}

}  // namespace zyl
