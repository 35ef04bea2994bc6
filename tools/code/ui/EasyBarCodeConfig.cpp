/*
 * Builds the settings page of the bar code tool and copies its switches to and from the tool. The
 * constructor extends the groups and pages supplied by TCodeRegionConfig with one check box per
 * entry of kBarSymbologies. ToolToControls fills the boxes from a tool and ControlsToTool writes
 * them back, both after the base class has handled its own controls. The four button handlers
 * themselves change only the boxes. Box, table entry and tool flag are matched purely by index.
 */
#include "tools/code/ui/EasyBarCodeConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zyl {

TEasyBarCodeConfig::TEasyBarCodeConfig(QWidget* parent) : TCodeRegionConfig(parent, "ePercent") {
  setObjectName("TEasyBarCodeConfig");
  cbIncludeSymbology = new QCheckBox("Include symbology", gbVisible);
  cbIncludeSymbology->setObjectName("cbIncludeSymbology");
  cbIncludeCode = new QCheckBox("Include code", gbVisible);
  cbIncludeCode->setObjectName("cbIncludeCode");
  // The base constructor must already have created gbVisible with a layout, and tsSetup with a
  // QVBoxLayout, because both are used here without a check.
  gbVisible->layout()->addWidget(cbIncludeSymbology);
  gbVisible->layout()->addWidget(cbIncludeCode);
  auto* gbOptions = new QGroupBox("Options", tsSetup);
  gbOptions->setObjectName("gbOptions");
  auto* opt = new QVBoxLayout(gbOptions);
  cbChecksum = new QCheckBox("Checksum verification", gbOptions);
  cbChecksum->setObjectName("cbChecksum");
  opt->addWidget(cbChecksum);
  auto* setup = static_cast<QVBoxLayout*>(tsSetup->layout());
  // Inserts the group before the last item of the layout, so that item stays at the bottom; with 3
  // items the group goes to index 2.
  setup->insertWidget(setup->count() - 1, gbOptions);

  QWidget* page = AddPage("tsSymbologies", "Symbologies");
  auto* lay = new QVBoxLayout(page);
  auto* group = new QGroupBox("Symbologies to search for", page);
  group->setObjectName("gbSymbologies");
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < kBarSymbologyCount; ++i) {
    const TBarSymbology& s = kBarSymbologies[static_cast<size_t>(i)];
    auto* cb = new QCheckBox(s.Caption ? s.Caption : s.Name, group);
    cb->setObjectName(s.Control);
    // The box stays usable when Formats is null; only the tooltip tells the user.
    if (!s.Formats) cb->setToolTip("Not read by the built-in reader");
    cbSymbology[static_cast<size_t>(i)] = cb;
    // Fills rows of three from the left: index 7 lands in row 2, column 1.
    grid->addWidget(cb, i / 3, i % 3);
  }
  lay->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, page);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  bClearAll = button("bClearAll", "Clear all");
  bToggleAll = button("bToggleAll", "Toggle all");
  bCheckAll = button("bCheckAll", "Check all");
  bDefaults = button("bDefaults", "Defaults");
  buttons->addStretch();
  lay->addLayout(buttons);
  lay->addStretch();
  AddVisualisationPage();
  connect(bClearAll, &QPushButton::clicked, this, [this] { bClearAllClick(); });
  connect(bToggleAll, &QPushButton::clicked, this, [this] { bToggleAllClick(); });
  connect(bCheckAll, &QPushButton::clicked, this, [this] { bCheckAllClick(); });
  connect(bDefaults, &QPushButton::clicked, this, [this] { bDefaultsClick(); });
}

void TEasyBarCodeConfig::bClearAllClick() {
  for (QCheckBox* cb : cbSymbology) cb->setChecked(false);
}
void TEasyBarCodeConfig::bToggleAllClick() {
  for (QCheckBox* cb : cbSymbology) cb->setChecked(!cb->isChecked());
}
void TEasyBarCodeConfig::bCheckAllClick() {
  for (QCheckBox* cb : cbSymbology) cb->setChecked(true);
}
void TEasyBarCodeConfig::bDefaultsClick() {
  bClearAllClick();
  // The flag is taken from the same index that the constructor used to create the box.
  for (size_t i = 0; i < cbSymbology.size(); ++i) cbSymbology[i]->setChecked(kBarSymbologies[i].Standard);
}

void TEasyBarCodeConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCodeRegionConfig::ToolToControls(tool);
  // The cast is unchecked, so this frame must only be given a TEasyBarCode.
  auto& t = static_cast<TEasyBarCode&>(tool);
  cbIncludeSymbology->setChecked(t.IncludeSymbology);
  cbIncludeCode->setChecked(t.IncludeCode);
  cbChecksum->setChecked(t.Checksum);
  for (size_t i = 0; i < cbSymbology.size(); ++i) cbSymbology[i]->setChecked(t.Symbologies[i]);
}

void TEasyBarCodeConfig::ControlsToTool() {
  TCodeRegionConfig::ControlsToTool();
  auto* t = static_cast<TEasyBarCode*>(Tool());
  // Without a tool the boxes keep their state and nothing is written.
  if (!t) return;
  t->IncludeSymbology = cbIncludeSymbology->isChecked();
  t->IncludeCode = cbIncludeCode->isChecked();
  t->Checksum = cbChecksum->isChecked();
  for (size_t i = 0; i < cbSymbology.size(); ++i) t->Symbologies[i] = cbSymbology[i]->isChecked();
}

}  // namespace zyl
