#include "tools/toolbox/DataImport.h"

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomToolBox.h"
#include "foundation/NamedValues.h"

namespace zyl {

void TDataImport::DefineItems() {
  KeepResults = true;
  imports_.Clear();
}

TChecker* TDataImport::OuterList() const {
  TCustomToolBox* box = GetToolBox();
  return box ? &box->Checker() : nullptr;
}

void TDataImport::ReadConfig(IXInifile& store, const std::string& section) {
  imports_.Load(store, section + ".Imports");
  TCustomCheckerTool::ReadConfig(store, section);
  BuildParameters();
  ImportAll();
}

void TDataImport::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  imports_.Save(store, section + ".Imports");
}

bool TDataImport::ExecuteCmd(TZylCmd&, std::string& answer) {
  answer.clear();
  return false;
}

bool TDataImport::Execute(void*) {
  ReferenceValid = imports_.Count() > 0;
  ImportAll();
  return ReferenceValid;
}

void TDataImport::BuildParameters() {
  int pos = -1;
  for (int i = 0; i < imports_.Count(); ++i) {
    const TParameterAlias& a = *imports_.GetAlias(i);
    if (Results().IndexOfKind(a.Name, a.Type) < 0) AddResultOfType(a.Name, a.Name, a.Type, 2, "", true);
    const int at = Results().IndexOfKind(a.Name, a.Type);
    if (at >= 0 && (pos < 0 || at < pos)) pos = at;
  }
  TChecker* outer = OuterList();
  for (int i = 0; i < imports_.Count() && pos >= 0; ++i) {
    const TParameterAlias& a = *imports_.GetAlias(i);
    const int n = ValueTypeComponentCount(a.Type);
    MoveResult(a.Name, a.Type, pos);
    if (outer) {
      if (TCustomCheckerTool* t = outer->FindTool(a.MappedToolName())) {
        const int at = Results().IndexOfKind(a.Name, a.Type);
        CopyResultDisplaySettings(*t, a.MappedParamName(), a.Name, a.Type);
        if (at >= 0) MarkUserResultItems(at, n, true);
      }
    }
    pos += n;
  }
  for (int i = 0; i < Results().Count(); ++i)
    Results().GetItem(i)->OnChange = [this](TVectorItem* item) { ValueChanged(item); };
}

void TDataImport::ImportValue(int index) {
  TChecker* outer = OuterList();
  if (!outer || index < 0 || index >= imports_.Count()) return;
  const TParameterAlias& a = *imports_.GetAlias(index);
  TCustomCheckerTool* t = outer->FindTool(a.MappedToolName());
  if (!t) return;
  const std::string item = a.MappedParamName();
  bool valid = false;
  importing_ = true;
  switch (a.Type) {
    case 0: {
      double v = 0;
      if (t->GetFloatValue(item, v, valid)) SetFloatValue(a.Name, v, valid);
      break;
    }
    case 4: {
      bool v = false;
      if (t->GetBoolValue(item, v, valid)) SetBoolValue(a.Name, v, valid);
      break;
    }
    case 3: {
      std::string v;
      if (t->GetStringValue(item, v, valid)) SetStringValue(a.Name, v, valid);
      break;
    }
    case 1: {
      XYf v{};
      if (t->GetPointValue(item, v, valid)) SetPointValue(a.Name, v, valid);
      break;
    }
    case 2: {
      Lin2f v{};
      if (t->GetLineValue(item, v, valid)) SetLineValue(a.Name, v, valid);
      break;
    }
    case 5: {
      XYZf v{};
      if (t->GetPoint3DValue(item, v, valid)) SetPoint3DValue(a.Name, v, valid);
      break;
    }
    case 6: {
      Lin3f v{};
      if (t->GetLine3DValue(item, v, valid)) SetLine3DValue(a.Name, v, valid);
      break;
    }
    default:
      break;
  }
  importing_ = false;
}

void TDataImport::ImportAll() {
  for (int i = 0; i < imports_.Count(); ++i) ImportValue(i);
}

void TDataImport::ValueChanged(TVectorItem* item) {
  if (importing_ || !item) return;
  const TParameterAlias* a = imports_.FindAlias(item->Name());
  TChecker* outer = OuterList();
  if (!a || !outer || (a->Type != 0 && a->Type != 3 && a->Type != 4)) return;
  TVectorItem* target = outer->FindResultItem(a->Param);
  if (!target) return;
  if (a->Type == 3)
    target->SetAsText(item->GetAsText());
  else
    target->SetValue(item->Value());
}

}  // namespace zyl
