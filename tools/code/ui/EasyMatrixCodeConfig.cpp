/*
 * Adds two result switches to the common region frame and copies them between the check boxes and
 * a TEasyMatrixCode, each time after the base class has copied its own settings.
 */
#include "tools/code/ui/EasyMatrixCodeConfig.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>

#include "tools/code/EasyMatrixCode.h"

namespace zyl {

TEasyMatrixCodeConfig::TEasyMatrixCodeConfig(QWidget* parent) : TCodeRegionConfig(parent, "eSize") {
  setObjectName("TEasyMatrixCodeConfig");
  cbIncludeFamily = new QCheckBox("Include ECC family", gbVisible);
  cbIncludeFamily->setObjectName("cbIncludeFamily");
  cbIncludeCode = new QCheckBox("Include code", gbVisible);
  cbIncludeCode->setObjectName("cbIncludeCode");
  gbVisible->layout()->addWidget(cbIncludeFamily);
  gbVisible->layout()->addWidget(cbIncludeCode);
  AddVisualisationPage();
}

void TEasyMatrixCodeConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCodeRegionConfig::ToolToControls(tool);
  // Unchecked cast: the frame must only be given a TEasyMatrixCode.
  auto& t = static_cast<TEasyMatrixCode&>(tool);
  cbIncludeFamily->setChecked(t.IncludeFamily);
  cbIncludeCode->setChecked(t.IncludeCode);
}

void TEasyMatrixCodeConfig::ControlsToTool() {
  TCodeRegionConfig::ControlsToTool();
  auto* t = static_cast<TEasyMatrixCode*>(Tool());
  // With no tool there is nothing to write to, so the boxes are left as they are.
  if (!t) return;
  t->IncludeFamily = cbIncludeFamily->isChecked();
  t->IncludeCode = cbIncludeCode->isChecked();
}

}  // namespace zyl
