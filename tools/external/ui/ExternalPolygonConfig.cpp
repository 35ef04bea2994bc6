/*
 * Moves polygon lists between a tool and the editor widget of its configuration frame, and for the
 * second tool also between the editor and the result values. ToolToControls fills the controls and
 * leaves a paste hook in the tool; ControlsToTool writes the edits back, and the destructor takes
 * the hook out again. The derived frame runs the base version of each step first and then handles
 * its own two switches. Transfers write straight to the tool's results, while the way back ends in
 * the editor.
 */
#include "tools/external/ui/ExternalPolygonConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/DynVar.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "tools/external/ExternalPolygon.h"
#include "tools/external/ui/ExternalValueChecks.h"

namespace zyl {

// Builds the controls without touching a tool. The editor reports an applied edit through OnApply,
// which passes it on as Changed().
TExternalPolygonConfig::TExternalPolygonConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TExternalPolygonConfig");
  setup_ = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(setup_);
  gbReference = new QGroupBox("Reference", setup_);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  lay->addWidget(gbReference);
  gbPolygons = new QGroupBox(setup_);
  gbPolygons->setObjectName("gbPolygons");
  StrArrEdit = new TStrArrEdit4(gbPolygons);
  StrArrEdit->setObjectName("StrArrEdit");
  StrArrEdit->SetCustomTraceEnabled(false);
  StrArrEdit->SetCustomMatchEnabled(false);
  StrArrEdit->SetDefaultTraceEnabled(false);
  StrArrEdit->SetDefaultMatchEnabled(false);
  StrArrEdit->SetGridEnabled(false);
  StrArrEdit->SetGridVisible(false);
  StrArrEdit->SetDecimals(2);
  StrArrEdit->OnApply = [this](TStrArrEdit4*) { Changed(); };
  (new QVBoxLayout(gbPolygons))->addWidget(StrArrEdit);
  // The stretch factor of 1 gives the polygon editor the spare height, since the Reference box is
  // added without one.
  lay->addWidget(gbPolygons, 1);
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
}

TExternalPolygonConfig::~TExternalPolygonConfig() {
  // The hook captured this frame, so it must go before the frame does; otherwise a later paste
  // would call into a destroyed object. The cast gives null when there is no tool or one of
  // another type, and then nothing is cleared.
  if (auto* t = dynamic_cast<TExternalPolygonBase*>(Tool())) t->OnFramePasteRoi = nullptr;
}

void TExternalPolygonConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // Unchecked cast: the frame may only be shown for tools derived from TExternalPolygonBase.
  auto& t = static_cast<TExternalPolygonBase&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  StrArrEdit->SetTool(&t);
  StrArrEdit->SetPolygons(&t.Polygons());
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Lets the tool hand a paste to the open editor, where it goes to the active polygon. The lambda
  // holds a bare this and relies on the destructor to remove it.
  t.OnFramePasteRoi = [this] { return StrArrEdit->PasteToActive(); };
}

void TExternalPolygonConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TExternalPolygonBase*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  // Called for its side effect, the index is dropped. It has to run before the Assign below, or
  // text still being typed would be missing from the list the tool receives.
  StrArrEdit->GetActiveIndex();  // commits the memo
  t->Polygons().Assign(StrArrEdit->Polygons());
  StrArrEdit->SetHighlight(false);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

TExternalPolygon2Config::TExternalPolygon2Config(QWidget* parent) : TExternalPolygonConfig(parent) {
  setObjectName("TExternalPolygon2Config");
  gbPolygons->setTitle("Initial values");
  gbBehaviour = new QGroupBox("Behaviour", setup_);
  gbBehaviour->setObjectName("gbBehaviour");
  auto* g = new QGridLayout(gbBehaviour);
  cbInitValueOnReset = externalui::InitValueOnResetCheck(gbBehaviour);
  cbPersistent = externalui::PersistentCheck(gbBehaviour);
  auto button = [this](const char* name, const QString& caption, const QString& hint) {
    return frameui::Button(gbBehaviour, name, caption, hint);
  };
  bTransfer = button("bTransfer", "Selected >>", "Transfer selected initial values to results");
  bTransferBack = button("bTransferBack", "<< Selected", "Transfer results to selected initial values");
  bTransferAll = button("bTransferAll", "All >>", "Transfer all initial values to results");
  bTransferBackAll = button("bTransferBackAll", "<< All", "Transfer all results to initial values");
  g->addWidget(cbInitValueOnReset, 0, 0, 1, 4);
  g->addWidget(cbPersistent, 1, 0, 1, 4);
  g->addWidget(bTransfer, 2, 0);
  g->addWidget(bTransferBack, 2, 1);
  g->addWidget(bTransferAll, 2, 2);
  g->addWidget(bTransferBackAll, 2, 3);
  // The base constructor put the Reference at index 0 and the polygons at 1. Inserting at 1 places
  // this box between them and moves the polygons to 2.
  static_cast<QVBoxLayout*>(setup_->layout())->insertWidget(1, gbBehaviour);
  // Two methods serve the four buttons; the flag tells the selected polygon (false) from all of
  // them (true).
  connect(bTransfer, &QPushButton::clicked, this, [this] { Transfer(false); });
  connect(bTransferAll, &QPushButton::clicked, this, [this] { Transfer(true); });
  connect(bTransferBack, &QPushButton::clicked, this, [this] { TransferBack(false); });
  connect(bTransferBackAll, &QPushButton::clicked, this, [this] { TransferBack(true); });
}

void TExternalPolygon2Config::ToolToControls(TCustomCheckerTool& tool) {
  TExternalPolygonConfig::ToolToControls(tool);
  // Needs a TExternalPolygon2, a narrower type than the base class accepts.
  auto& t = static_cast<TExternalPolygon2&>(tool);
  cbInitValueOnReset->setChecked(t.InitValueOnReset->Constant);
  cbPersistent->setChecked(t.Persistent->Constant);
}

void TExternalPolygon2Config::ControlsToTool() {
  TExternalPolygonConfig::ControlsToTool();
  auto* t = dynamic_cast<TExternalPolygon2*>(Tool());
  if (!t) return;
  t->InitValueOnReset->Constant = cbInitValueOnReset->isChecked();
  t->Persistent->Constant = cbPersistent->isChecked();
}

void TExternalPolygon2Config::Transfer(bool all) {
  auto* t = dynamic_cast<TExternalPolygon2*>(Tool());
  if (!t) return;
  // Fetched even when all polygons are wanted, because the call also commits the pending text that
  // Polygons() is read for next.
  const int active = StrArrEdit->GetActiveIndex();
  const TXPolygonList& edited = StrArrEdit->Polygons();
  for (int i = 0; i < edited.Count(); ++i) {
    // When the active index matches no polygon, a selected-only transfer writes nothing.
    if (!all && i != active) continue;
    const XYfArr pts = edited.GetPoints(i);
    // Editor indices start at 0 and result names at 1, so editor polygon 0 goes to the result with
    // index 1. An empty polygon is written as well, but marked invalid.
    t->SetXYArrayValue(TCustomCheckerTool::IndexedName("Polygon", i + 1), pts, !pts.empty());
  }
  Changed();
}

void TExternalPolygon2Config::TransferBack(bool all) {
  auto* t = dynamic_cast<TExternalPolygon2*>(Tool());
  if (!t) return;
  const int active = StrArrEdit->GetActiveIndex();
  TXPolygonList edited;
  // Works on a copy, so polygons that are not selected or have no valid result keep their edited
  // points. The copy also fixes the count: results beyond the editor's last polygon are not added.
  edited.Assign(StrArrEdit->Polygons());
  for (int i = 0; i < edited.Count(); ++i) {
    if (!all && i != active) continue;
    XYfArr pts;
    bool valid = false;
    // Both the return value and the valid flag must be true; a result that exists but is invalid
    // leaves the edited polygon alone.
    if (t->GetXYArrayValue(TCustomCheckerTool::IndexedName("Polygon", i + 1), pts, valid) && valid)
      edited.SetPoints(i, pts);
  }
  StrArrEdit->SetPolygons(&edited);
}

}  // namespace zyl
