/*
 * Edits the destination and the loop count limit of a goto tool, both held as dynamic variables
 * that the Dyn helpers move to and from the edits. The limit is checked against its variable in
 * ValidateControls, while the destination is taken over as text. Browsing for a destination only
 * fills the edit, so the choice reaches the tool when ControlsToTool runs.
 */
#include "tools/data/ui/GotoConfig.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolPickers.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/ToolPickerDialogs.h"
#include "tools/data/Goto.h"

namespace zyl {

TGotoConfig::TGotoConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TGotoConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbGoto = new QGroupBox("Goto", page);
  gbGoto->setObjectName("gbGoto");
  lay->addWidget(gbGoto);
  lay->addStretch();
  auto* g = new QGridLayout(gbGoto);
  eDestination = new QLineEdit(gbGoto);
  eDestination->setObjectName("eDestination");
  bBrowseDestination = new QPushButton("...", gbGoto);
  bBrowseDestination->setObjectName("bBrowseDestination");
  bBrowseDestination->setFixedWidth(28);
  eMaxCnt = new QLineEdit(gbGoto);
  eMaxCnt->setObjectName("eMaxCnt");
  bBrowseMaxCnt = new QPushButton("...", gbGoto);
  bBrowseMaxCnt->setObjectName("bBrowseMaxCnt");
  bBrowseMaxCnt->setFixedWidth(28);
  g->addWidget(new QLabel("Destination tool", gbGoto), 0, 0);
  g->addWidget(eDestination, 0, 1);
  g->addWidget(bBrowseDestination, 0, 2);
  g->addWidget(new QLabel("Loop count limit", gbGoto), 1, 0);
  g->addWidget(eMaxCnt, 1, 1);
  g->addWidget(bBrowseMaxCnt, 1, 2);
  connect(bBrowseDestination, &QPushButton::clicked, this, [this] { bBrowseDestinationClick(); });
}

void TGotoConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TGoto&>(tool);
  // The destination passes no button to the helper, because its browse button picks a tool name
  // and is handled by this frame.
  DynStringToEdit(eDestination, nullptr, *t.Destination);
  DynIntToEdit(eMaxCnt, bBrowseMaxCnt, *t.MaxCnt);
}

void TGotoConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TGoto*>(Tool());
  // The check needs the tool's own MaxCnt variable, so it is skipped while no tool is bound.
  if (t) CheckDynIntEdit(eMaxCnt, *t->MaxCnt);
}

void TGotoConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TGoto*>(Tool());
  if (!t) return;
  EditToDynString(eDestination, nullptr, *t->Destination);
  EditToDynInt(eMaxCnt, bBrowseMaxCnt, *t->MaxCnt);
}

void TGotoConfig::bBrowseDestinationClick() {
  if (!Tool()) return;
  TTextList names;
  // The null end tool asks for the whole list, so a destination may also lie after the goto tool.
  ListToolsBefore(Tool()->Checker(), names, nullptr);
  // std::remove only moves the kept names forward and returns their new end; erase then shortens
  // the list. In a list A, G, B opened from G, the names A and B remain.
  names.erase(std::remove(names.begin(), names.end(), Tool()->GetName()), names.end());
  if (auto pick = PickFromList("Destination tool", ToQStringList(names), eDestination->text(), this))
    eDestination->setText(*pick);
}

}  // namespace zyl
