/*
 * Supplies the text versions of the steps that TExternalValueConfig leaves open, converting
 * between QString and the tool's strings where the scalar frame parses and formats numbers. The
 * widgets, the button connections and the test for a bound tool before a transfer come from that
 * base class.
 */
#include "tools/data/ui/ExternalTextConfig.h"

#include <QCheckBox>
#include <QLineEdit>

#include "checker/ui/EditValues.h"
#include "tools/data/ExternalText.h"

namespace zyl {

TExternalTextConfig::TExternalTextConfig(QWidget* parent) : TExternalValueConfig(parent) {
  setObjectName("TExternalTextConfig");
}

void TExternalTextConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TExternalText&>(tool);
  eInitValue->setText(ToQ(t.InitialValue));
  cbPersistent->setChecked(t.Persistant);
  cbInitValueOnReset->setChecked(t.InitValueOnReset);
}

void TExternalTextConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TExternalText*>(Tool());
  if (!t) return;
  // No parsing or trimming is done here, which is why this frame has no ValidateControls override.
  t->InitialValue = ToStd(eInitValue->text());
  t->Persistant = cbPersistent->isChecked();
  t->InitValueOnReset = cbInitValueOnReset->isChecked();
}

void TExternalTextConfig::TransferToTool() {
  static_cast<TExternalText*>(Tool())->SetText(ToStd(eInitValue->text()));
}

void TExternalTextConfig::TransferFromTool() {
  eInitValue->setText(ToQ(static_cast<TExternalText*>(Tool())->Text()));
}

}  // namespace zyl
