/*
 * Edits the three load figures and the overlay visibility of a TDummyTool. ToolToControls writes
 * the tool's values into the controls, ValidateControls parses the three texts without storing
 * anything, and ControlsToTool parses them again and stores the numbers. Each of these overrides
 * runs its base version first.
 */
#include "tools/data/ui/DummyToolConfig.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/data/DummyTool.h"

namespace zyl {

TDummyToolConfig::TDummyToolConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TDummyToolConfig");
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbLoad = new QGroupBox("Load", page);
  gbLoad->setObjectName("gbLoad");
  lay->addWidget(gbLoad);
  lay->addStretch();
  auto* f = new QFormLayout(gbLoad);
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(gbLoad);
    e->setObjectName(name);
    return e;
  };
  eTime = edit("eTime");
  eMem = edit("eMem");
  eGraph = edit("eGraph");
  f->addRow("CPU time (ms)", eTime);
  f->addRow("Memory usage (MB)", eMem);
  f->addRow("Graphics (no of lines)", eGraph);
  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  auto* vl = new QVBoxLayout(vis);
  OverlayColorSelector = new TOverlayColorSelector(vis);
  vl->addWidget(OverlayColorSelector);
}

void TDummyToolConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TDummyTool&>(tool);
  eTime->setText(FloatText(t.Time, 3));
  eMem->setText(FloatText(t.Memory, 3));
  eGraph->setText(FloatText(t.Graph, 3));
  // The selector gets a pointer to the tool's own overlay items, so they must stay alive as long
  // as it uses them.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

void TDummyToolConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  // The numbers are discarded; the call is made for the exception that TextToFloat throws on text
  // that is not a number.
  for (QLineEdit* e : {eTime, eMem, eGraph}) (void)TextToFloat(e->text());
}

void TDummyToolConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TDummyTool*>(Tool());
  if (!t) return;
  // The cast to float keeps about seven significant digits: an entry of 16777217 is stored as
  // 16777216.
  t->Time = static_cast<float>(TextToFloat(eTime->text()));
  t->Memory = static_cast<float>(TextToFloat(eMem->text()));
  t->Graph = static_cast<float>(TextToFloat(eGraph->text()));
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
