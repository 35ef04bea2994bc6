/*
 * Builds the layout shared by the external value frames and adds the numeric version of it.
 * TExternalValueConfig creates the widgets and handles the two transfer buttons, but leaves the
 * access to the tool's value to TransferToTool and TransferFromTool, which a derived frame
 * implements for its value type. The ">>" button changes the tool's current value at once, while
 * the initial value and the two switches reach the tool only through ControlsToTool.
 */
#include "tools/data/ui/ExternalScalarConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "tools/data/ExternalScalar.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

TExternalValueConfig::TExternalValueConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbExternal = new QGroupBox("External data", page);
  gbExternal->setObjectName("gbExternal");
  lay->addWidget(gbExternal);
  lay->addStretch();
  auto* g = new QGridLayout(gbExternal);
  eInitValue = new QLineEdit(gbExternal);
  eInitValue->setObjectName("eInitValue");
  bTransfer = new QPushButton(">>", gbExternal);
  bTransfer->setObjectName("bTransfer");
  bTransfer->setToolTip("Transfer initial value to results");
  bTransferBack = new QPushButton("<<", gbExternal);
  bTransferBack->setObjectName("bTransferBack");
  bTransferBack->setToolTip("Transfer results to initial value");
  for (QPushButton* b : {bTransfer, bTransferBack}) b->setFixedWidth(32);
  cbPersistent = new QCheckBox("Make external changes permanent", gbExternal);
  cbPersistent->setObjectName("cbPersistent");
  cbInitValueOnReset = new QCheckBox("Set to initial value before inspection", gbExternal);
  cbInitValueOnReset->setObjectName("cbInitValueOnReset");
  g->addWidget(new QLabel("Initial value", gbExternal), 0, 0);
  g->addWidget(eInitValue, 0, 1);
  g->addWidget(bTransfer, 0, 2);
  g->addWidget(bTransferBack, 0, 3);
  g->addWidget(cbPersistent, 1, 1, 1, 3);
  g->addWidget(cbInitValueOnReset, 2, 1, 1, 3);
  g->setColumnStretch(1, 1);
  // Parsing the edit can throw, and an exception must not leave a Qt slot, so this handler runs
  // inside RunShowingError. The opposite direction only puts the tool's value into the edit and is
  // connected directly.
  connect(bTransfer, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { bTransferClick(); }); });
  connect(bTransferBack, &QPushButton::clicked, this, [this] { bTransferBackClick(); });
}

void TExternalValueConfig::bTransferClick() {
  // The TransferToTool overrides dereference Tool() without a check of their own, so this test has
  // to come first.
  if (!Tool()) return;
  // In the scalar frame a text that cannot be parsed throws before SetValue is called; the tool
  // then keeps its value and Update() is not reached.
  TransferToTool();
  Update();
}

void TExternalValueConfig::bTransferBackClick() {
  if (Tool()) TransferFromTool();
}

TExternalScalarConfig::TExternalScalarConfig(QWidget* parent) : TExternalValueConfig(parent) {
  setObjectName("TExternalScalarConfig");
}

void TExternalScalarConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TExternalScalar&>(tool);
  eInitValue->setText(FloatText(t.InitialValue, 3));
  cbPersistent->setChecked(t.Persistant);
  cbInitValueOnReset->setChecked(t.InitValueOnReset);
}

void TExternalScalarConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  (void)TextToFloat(eInitValue->text());
}

void TExternalScalarConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  // The cast is unchecked, so this frame may only be bound to a TExternalScalar or a class derived
  // from it.
  auto* t = static_cast<TExternalScalar*>(Tool());
  if (!t) return;
  // Parsing comes before the two switches are stored, so a bad number leaves all three of these
  // fields unchanged.
  t->InitialValue = TextToFloat(eInitValue->text());
  t->Persistant = cbPersistent->isChecked();
  t->InitValueOnReset = cbInitValueOnReset->isChecked();
}

void TExternalScalarConfig::TransferToTool() {
  static_cast<TExternalScalar*>(Tool())->SetValue(TextToFloat(eInitValue->text()));
}

void TExternalScalarConfig::TransferFromTool() {
  eInitValue->setText(FloatText(static_cast<TExternalScalar*>(Tool())->Value(), 3));
}

}  // namespace zyl
