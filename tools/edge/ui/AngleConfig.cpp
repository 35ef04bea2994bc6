/*
 * Builds the setup page of the angle tool and carries its settings between the controls and a
 * TAngle. The constructor creates the widgets once. ToolToControls fills them from a tool,
 * ValidateControls parses the number field, and ControlsToTool writes them back. Choosing another
 * tool in a line picker refreshes the list of lines beside it. The frame registers itself under
 * the class name that TAngle gives.
 */
#include "tools/edge/ui/AngleConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/edge/AngleTool.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

using namespace edgeui;

namespace {
// The parent widget owns the combo.
QComboBox* NamedCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  return c;
}
}  // namespace

TAngleConfig::TAngleConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TAngleConfig");
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* col = new QVBoxLayout(setup);
  QGroupBox* gbRef = Group(setup, "gbCoordinateSystem", "Coordinate system");
  auto* rg = new QGridLayout(gbRef);
  cbReference = NamedCombo(gbRef, "cbReference");
  cbReference->setToolTip("reference for baseline");
  rg->addWidget(new QLabel("Reference", gbRef), 0, 0);
  rg->addWidget(cbReference, 0, 1);
  rg->setColumnStretch(1, 1);  // the combos start beside their labels and take the rest
  col->addWidget(gbRef);
  // Collects the groups as they are made, so that their label columns can be aligned together at
  // the end.
  std::vector<QWidget*> groups{gbRef};
  // Builds one line group and stores its widgets through the reference parameters. The members
  // have no value before these calls, so both have to run before the signals are connected.
  auto line = [&](const char* group, const char* caption, QComboBox*& tool, const char* toolName, QComboBox*& result,
                  const char* resultName, QCheckBox*& reverse, const char* reverseName) {
    QGroupBox* g = Group(setup, group, caption);
    auto* grid = new QGridLayout(g);
    tool = NamedCombo(g, toolName);
    result = NamedCombo(g, resultName);
    reverse = Check(g, reverseName, "Reverse line");
    grid->addWidget(new QLabel("Tool", g), 0, 0);
    grid->addWidget(tool, 0, 1);
    grid->addWidget(new QLabel("Result", g), 1, 0);
    grid->addWidget(result, 1, 1);
    grid->addWidget(reverse, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    col->addWidget(g);
    groups.push_back(g);
  };
  line("gbLine1", "Line-1", cbTool1, "cbTool1", cbLine1, "cbLine1", cbReverse1, "cbReverse1");
  line("gbLine2", "Line-2", cbTool2, "cbTool2", cbLine2, "cbLine2", cbReverse2, "cbReverse2");
  QGroupBox* gbVis = Group(setup, "gbVisualisation", "Visualisation");
  auto* vg = new QGridLayout(gbVis);
  eArcRadius = Edit(gbVis, "eArcRadius");
  vg->addWidget(new QLabel("Arc radius", gbVis), 0, 0);
  vg->addWidget(eArcRadius, 0, 1);
  vg->addWidget(Label(gbVis, "lArcRadiusUnit", "(ref.coord)"), 0, 2);
  eArcRadius->setFixedWidth(eArcRadius->fontMetrics().horizontalAdvance("-00000.000") + 16);  // a number's width
  vg->setColumnStretch(3, 1);
  col->addWidget(gbVis);
  groups.push_back(gbVis);
  frameui::AlignFirstColumns(groups);  // one label column for the page
  col->addStretch();
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
  // activated is sent only for a choice by the user. Filling the combos from code therefore does
  // not rebuild the line lists in between.
  connect(cbTool1, &QComboBox::activated, this, [this] { cbTool1Change(); });
  connect(cbTool2, &QComboBox::activated, this, [this] { cbTool2Change(); });
}

void TAngleConfig::cbTool1Change() { RefreshLineItems(cbTool1, cbLine1, false); }
void TAngleConfig::cbTool2Change() { RefreshLineItems(cbTool2, cbLine2, false); }

// The cast relies on the frame being opened only for the tool class it is registered for.
void TAngleConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TAngle&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  SetupLinePicker(cbTool1, cbLine1, t.Line1, false, true);
  SetupLinePicker(cbTool2, cbLine2, t.Line2, false, true);
  cbReverse1->setChecked(t.Reverse1);
  cbReverse2->setChecked(t.Reverse2);
  eArcRadius->setText(FloatText(t.ArcRadius, 3));
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

// The radius is parsed and the number dropped; ControlsToTool uses the same conversion when it
// stores the value.
void TAngleConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  (void)TextToFloat(eArcRadius->text());
}

void TAngleConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TAngle*>(Tool());
  // Without a tool there is nothing to write to, so the controls keep their contents.
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  // The picked lines replace the tool's references as a whole, read from the same combo pairs that
  // SetupLinePicker filled.
  t->Line1 = GetPickedLine(cbTool1, cbLine1, false);
  t->Line2 = GetPickedLine(cbTool2, cbLine2, false);
  t->Reverse1 = cbReverse1->isChecked();
  t->Reverse2 = cbReverse2->isChecked();
  t->ArcRadius = static_cast<float>(TextToFloat(eArcRadius->text()));
  t->Visible = OverlayColorSelector->GetShowGraphics();
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

namespace {
// Initialising this constant performs the registration at program start, so no other code has to
// call it.
const bool registered = [] {
  RegisterConfigFrameOf<TAngleConfig>(TAngle::ConfigFrameClass);
  return true;
}();
}  // namespace

}  // namespace zyl
