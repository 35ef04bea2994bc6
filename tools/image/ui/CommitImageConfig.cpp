/*
 * Builds one page with a single label on it and overrides none of the base class's load, check or
 * store steps.
 */
#include "tools/image/ui/CommitImageConfig.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zyl {

TCommitImageConfig::TCommitImageConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  tsSetup = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(tsSetup);
  auto* label = new QLabel("This tool has no settings", tsSetup);
  label->setObjectName("lNoSettings");
  lay->addWidget(label);
  lay->addStretch();
}

}  // namespace zyl
