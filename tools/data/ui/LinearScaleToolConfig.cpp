/*
 * Edits which result of which tool is scaled, and with what coefficient and offset. The parameter
 * combo depends on the tool combo: cbToolChange refills it from the chosen tool, both on a user's
 * choice and when ToolToControls loads the frame. ControlsToTool turns the two selections back
 * into a tool and a result, and passes the coefficient and offset through the Dyn helpers.
 */
#include "tools/data/ui/LinearScaleToolConfig.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "foundation/NamedValues.h"
#include "tools/data/LinearScaleTool.h"

namespace zyl {

TLinearScaleToolConfig::TLinearScaleToolConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TLinearScaleToolConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbScalingParameter = new QGroupBox("Scaling parameter", page);
  gbScalingParameter->setObjectName("gbScalingParameter");
  auto* g1 = new QGridLayout(gbScalingParameter);
  cbTool = new QComboBox(gbScalingParameter);
  cbTool->setObjectName("cbTool");
  lTool = new QLabel("Reference", gbScalingParameter);
  lTool->setObjectName("lTool");
  lTool->setBuddy(cbTool);
  cbParam = new QComboBox(gbScalingParameter);
  cbParam->setObjectName("cbParam");
  g1->addWidget(lTool, 0, 0);
  g1->addWidget(cbTool, 0, 1);
  g1->addWidget(new QLabel("Parameter", gbScalingParameter), 1, 0);
  g1->addWidget(cbParam, 1, 1);
  g1->setColumnStretch(1, 1);
  lay->addWidget(gbScalingParameter);
  gbScaling = new QGroupBox("Scaling  ( Coefficient * X + Offset )", page);
  gbScaling->setObjectName("gbScaling");
  auto* g2 = new QGridLayout(gbScaling);
  // Builds one line of label, edit and button and hands the widgets back through the reference
  // parameters, which are the frame's members in the two calls below.
  auto row = [this, g2](const char* label, const char* edit, const char* button, int r,
                        QLineEdit*& e, QPushButton*& b) {
    e = new QLineEdit(gbScaling);
    e->setObjectName(edit);
    b = new QPushButton("...", gbScaling);
    b->setObjectName(button);
    b->setFixedWidth(28);
    g2->addWidget(new QLabel(label, gbScaling), r, 0);
    g2->addWidget(e, r, 1);
    g2->addWidget(b, r, 2);
  };
  row("Coefficient", "eCoefficient", "bBrowseCoefficient", 0, eCoefficient, bBrowseCoefficient);
  row("Offset", "eOffset", "bBrowseOffset", 1, eOffset, bBrowseOffset);
  g2->setColumnStretch(1, 1);
  lay->addWidget(gbScaling);
  lay->addStretch();
  // The activated signal comes from a user's choice only, not from filling the combo in code, so
  // ToolToControls has to call cbToolChange itself.
  connect(cbTool, &QComboBox::activated, this, [this] { cbToolChange(); });
  lTool->installEventFilter(this);  // a click on the label refills "Parameter" too
}

bool TLinearScaleToolConfig::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lTool && event->type() == QEvent::MouseButtonRelease) cbToolChange();
  // The click is only observed; the base filter still decides whether the event goes on to the
  // label.
  return TCustomCheckerToolConfig::eventFilter(watched, event);
}

void TLinearScaleToolConfig::cbToolChange() {
  if (!Tool()) return;
  TCustomCheckerTool* chosen = GetComboTool(*Tool(), cbTool);
  // Clearing before the test below leaves the combo empty when no tool is chosen, instead of
  // showing the results of the previous one.
  cbParam->clear();
  if (!chosen) return;
  auto* t = static_cast<TLinearScaleTool*>(Tool());
  // The stored input is preselected only if it belongs to the chosen tool. With an input from tool
  // A, choosing B passes null, and going back to A selects the stored result again, because
  // t->Input is not changed before ControlsToTool.
  const TVectorItem* keep =
      t->Input && TCustomCheckerTool::ToolOfItem(t->Input) == chosen ? t->Input : nullptr;
  SelectResultItem(*chosen, cbParam, keep);
}

void TLinearScaleToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TLinearScaleTool&>(tool);
  // The tool combo must be filled first, since cbToolChange reads the chosen tool from it.
  FillToolCombo(tool, cbTool, t.Reference());
  cbToolChange();
  DynFloatToEdit(eCoefficient, bBrowseCoefficient, *t.Coefficient, 3);
  DynFloatToEdit(eOffset, bBrowseOffset, *t.Offset, 3);
}

void TLinearScaleToolConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TLinearScaleTool*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eCoefficient, *t->Coefficient);
  CheckDynFloatEdit(eOffset, *t->Offset);
}

void TLinearScaleToolConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TLinearScaleTool*>(Tool());
  if (!t) return;
  TCustomCheckerTool* chosen = GetComboTool(*t, cbTool);
  // The reference is set before the input, because SetInput is given only the name of a result and
  // not the tool it belongs to.
  t->SetReference(chosen);
  TVectorItem* input = chosen ? GetComboResultItem(*chosen, cbParam) : nullptr;
  // Without a chosen tool or result the link is cleared, so that no result of a former reference
  // stays linked.
  if (input)
    t->SetInput(input->Name());
  else
    t->Input = nullptr;
  EditToDynFloat(eCoefficient, bBrowseCoefficient, *t->Coefficient);
  EditToDynFloat(eOffset, bBrowseOffset, *t->Offset);
}

}  // namespace zyl
