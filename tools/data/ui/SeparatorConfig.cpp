/*
 * Builds a "Setup" page whose one centred label says that the tool has no settings; reading and
 * applying stay with the base class.
 */
#include "tools/data/ui/SeparatorConfig.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zyl {

TSeparatorConfig::TSeparatorConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TSeparatorConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  auto* l = new QLabel("This tool has no settings", page);
  l->setObjectName("lNoSettings");
  l->setAlignment(Qt::AlignCenter);
  lay->addWidget(l);
}

}  // namespace zyl
