/*
 * Builds a one-page frame around an alias view and binds that view to a data import tool.
 * ToolToControls supplies the callbacks that check and translate parameter names against the outer
 * list, then hands over the import list; ControlsToTool writes the rows back and has the tool
 * rebuild and import from them.
 */
#include "tools/toolbox/ui/DataImportConfig.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "foundation/NamedValues.h"
#include "tools/toolbox/DataImport.h"
#include "tools/toolbox/ui/ParameterAliasView.h"

namespace zyl {

TDataImportConfig::TDataImportConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TDataImportConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbImports = new QGroupBox("Imports", page);
  gbImports->setObjectName("gbImports");
  ParameterAliasView = new TParameterAliasView(gbImports);
  (new QVBoxLayout(gbImports))->addWidget(ParameterAliasView);
  lay->addWidget(gbImports, 1);
}

void TDataImportConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TDataImport&>(tool);
  TChecker* outer = t.OuterList();
  // The callbacks go in before SetAliasList, which already uses them to fill the rows and choose
  // their icons. They hold the tool by reference, so it must outlive the binding.
  ParameterAliasView->OnValidate = [outer](const std::string& param, int type) {
    std::string toolName, item;
    if (!outer || !SplitItemName(param, toolName, item)) return false;
    TCustomCheckerTool* o = outer->FindTool(toolName);
    return o && o->Results().IndexOfKind(item, type) >= 0;
  };
  ParameterAliasView->OnTranslate = [outer](const std::string& param, int type, int direction) {
    // Direction 1 turns a stored name into the shown one, 0 the reverse.
    return outer ? TranslateToolItemName(*outer, param, type, direction == 1) : param;
  };
  ParameterAliasView->OnAdded = [&t](const std::string&) { t.Results().Changed = true; };
  ParameterAliasView->OnRenamed = [&t](const std::string& oldName, int type, const std::string& newName) {
    t.RenameResult(oldName, oldName, newName, newName, type);
    t.Results().Changed = true;
  };
  ParameterAliasView->SetToolList(outer);
  ParameterAliasView->SetAliasList(&t.Imports());
}

void TDataImportConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TDataImport*>(Tool());
  if (!t) return;
  // Must come first: added and reordered rows reach the tool's import list only here, and the
  // calls below would otherwise work on the old list.
  ParameterAliasView->RebuildList();
  t->BuildParameters();
  t->ImportAll();
  FillParameterList();
}

}  // namespace zyl
