/*
 * Mirrors values of the list around the toolbox as results of this tool. Reading the settings
 * builds one result per import and fills it, and each run fills them again. A change to a result
 * goes back out through ValueChanged, unless importing_ shows that the import itself caused it.
 */
#include "tools/toolbox/DataImport.h"

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomToolBox.h"
#include "foundation/NamedValues.h"
#include "tools/toolbox/AliasValues.h"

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
  // The imports have to be loaded before BuildParameters, which makes the results that ImportAll
  // then fills.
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
  // Validity only tells whether there are imports at all; one whose tool is not found does not
  // make the run fail.
  ReferenceValid = imports_.Count() > 0;
  ImportAll();
  return ReferenceValid;
}

void TDataImport::BuildParameters() {
  BuildAliasResults(*this, imports_, OuterList(), [this](TVectorItem* item) { ValueChanged(item); });
}

// Without an outer list, with an index out of range or with an unknown tool name, the result keeps
// its last value.
void TDataImport::ImportValue(int index) {
  TChecker* outer = OuterList();
  if (!outer || index < 0 || index >= imports_.Count()) return;
  const TParameterAlias& a = *imports_.GetAlias(index);
  TCustomCheckerTool* t = outer->FindTool(a.MappedToolName());
  if (!t) return;
  // Raised for this one copy and lowered on leaving, also by an exception.
  const TFlagScope importing(importing_);
  CopyAliasValue(*this, a, *t);
}

void TDataImport::ImportAll() {
  for (int i = 0; i < imports_.Count(); ++i) ImportValue(i);
}

void TDataImport::ValueChanged(TVectorItem* item) {
  if (importing_) return;
  if (TChecker* outer = OuterList()) WriteBackAliasValue(imports_, item, *outer);
}

}  // namespace zyl
