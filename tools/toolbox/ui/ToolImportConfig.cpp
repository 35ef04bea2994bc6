/*
 * Lets the user pick which tool a tool import stands in for. Loading fills the combo box with the
 * names ListToolsBefore gives for the toolbox and selects the imported one; a change of selection
 * only compares classes and shows or hides the warning. The tool is written in ControlsToTool, so
 * until then the comparison runs against the tool still imported.
 */
#include "tools/toolbox/ui/ToolImportConfig.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/CustomToolBox.h"
#include "checker/ToolPickers.h"
#include "tools/toolbox/ToolImport.h"

namespace zyl {

TToolImportConfig::TToolImportConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TToolImportConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbImport = new QGroupBox("Import", page);
  gbImport->setObjectName("gbImport");
  auto* g = new QVBoxLayout(gbImport);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Tool", gbImport));
  cbTool = new QComboBox(gbImport);
  cbTool->setObjectName("cbTool");
  row->addWidget(cbTool, 1);
  g->addLayout(row);
  LabelWarning = new QLabel("Changing tool type requires profile reload to setup paramtere values properly.", gbImport);
  LabelWarning->setObjectName("LabelWarning");
  LabelWarning->setWordWrap(true);
  LabelWarning->setStyleSheet("color: red");
  LabelWarning->hide();
  g->addWidget(LabelWarning);
  lay->addWidget(gbImport);
  lay->addStretch();
  connect(cbTool, &QComboBox::currentIndexChanged, this, [this](int) { cbToolChange(); });
}

void TToolImportConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TToolImport&>(tool);
  // clear, addItem and setCurrentIndex can each emit currentIndexChanged; unblocked, cbToolChange
  // would run against a half-filled list.
  QSignalBlocker block(cbTool);
  cbTool->clear();
  if (TCustomToolBox* box = t.GetToolBox()) {
    TTextList names;
    ListToolsBefore(box->Checker(), names, box);
    for (const std::string& n : names) cbTool->addItem(QString::fromStdString(n));
  }
  // findText gives -1 for a name that is not in the list, which leaves the box without a
  // selection.
  cbTool->setCurrentIndex(cbTool->findText(QString::fromStdString(t.ImportedName())));
  LabelWarning->hide();
}

void TToolImportConfig::cbToolChange() {
  auto* t = dynamic_cast<TToolImport*>(Tool());
  TCustomToolBox* box = t ? t->GetToolBox() : nullptr;
  TCustomCheckerTool* chosen = box ? box->Checker().FindTool(cbTool->currentText().toStdString()) : nullptr;
  TCustomCheckerTool* current = t ? t->ImportedTool() : nullptr;
  // Without a toolbox or an imported tool one side is null, and the warning is hidden.
  LabelWarning->setVisible(chosen && current && chosen->ClassName() != current->ClassName());
}

void TToolImportConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TToolImport*>(Tool());
  if (!t) return;
  // Without a toolbox the list was left empty, so the stored name is kept rather than cleared.
  if (t->GetToolBox()) t->SetImportedName(cbTool->currentIndex() < 0 ? std::string() : cbTool->currentText().toStdString());
  t->CopyParameters();
  t->Refresh();
  FillParameterList();
}

}  // namespace zyl
