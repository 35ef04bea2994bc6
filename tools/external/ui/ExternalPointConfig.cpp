#include "tools/external/ui/ExternalPointConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/ui/RadioGroup.h"
#include "tools/external/ExternalLine.h"
#include "tools/external/ExternalPoint.h"
#include "tools/external/ui/ExternalValueChecks.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

using namespace frameui;

TExternalGeomConfig::TExternalGeomConfig(const QString& valueGroup, QWidget* parent) : TCustomCheckerToolConfig(parent) {
  QWidget* page = AddPage("tsSetup", "Setup");
  auto* lay = new QVBoxLayout(page);
  gbExternal = new QGroupBox("External data", page);
  gbExternal->setObjectName("gbExternal");
  gbValue = valueGroup == "External data" ? gbExternal : new QGroupBox(valueGroup, page);
  if (gbValue != gbExternal) {
    gbValue->setObjectName("gbLine");
    lay->addWidget(gbValue);
  }
  lay->addWidget(gbExternal);
  new QGridLayout(gbValue);
  if (gbValue != gbExternal) new QVBoxLayout(gbExternal);
  cbPersistent = externalui::PersistentCheck(gbExternal);
  cbInitValueOnReset = externalui::InitValueOnResetCheck(gbExternal);
  cbTransferPaste = externalui::TransferPasteCheck(gbExternal);
  bPasteROI = Button(gbValue, "bPasteROI", "Paste", "Paste ROI from Clipboard");
  bCopyROI = Button(gbValue, "bCopyROI", "Copy", "Copy ROI to Clipboard");
  bTransfer = Button(gbValue, "bTransfer", ">>", "Transfer initial value to results");
  bTransferBack = Button(gbValue, "bTransferBack", "<<", "Transfer results to initial value");
  gbReference = new QGroupBox("Reference", page);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  lay->addWidget(gbReference);
  lay->addStretch();
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
  connect(bPasteROI, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { bPasteROIClick(); }); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  connect(bTransfer, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { bTransferClick(); }); });
  connect(bTransferBack, &QPushButton::clicked, this, [this] { bTransferBackClick(); });
}

TExternalGeomConfig::~TExternalGeomConfig() = default;

QLineEdit* TExternalGeomConfig::AddEdit(const char* name, const QString& caption, int row, QLabel** label) {
  auto* g = static_cast<QGridLayout*>(gbValue->layout());
  auto* l = new QLabel(caption, gbValue);
  auto* e = new QLineEdit(gbValue);
  e->setObjectName(name);
  g->addWidget(l, row, 0);
  g->addWidget(e, row, 1);
  g->setColumnStretch(1, 1);
  if (label) *label = l;
  return e;
}

void TExternalGeomConfig::AddButtons(int row) {
  auto* g = static_cast<QGridLayout*>(gbValue->layout());
  auto* box = new QHBoxLayout;
  for (QPushButton* b : {bPasteROI, bCopyROI, bTransfer, bTransferBack}) box->addWidget(b);
  box->addStretch();
  g->addLayout(box, row, 0, 1, 2);
  QLayout* l = gbExternal->layout();
  if (gbValue == gbExternal) {
    g->addWidget(cbPersistent, row + 1, 0, 1, 2);
    g->addWidget(cbInitValueOnReset, row + 2, 0, 1, 2);
    g->addWidget(cbTransferPaste, row + 3, 0, 1, 2);
  } else {
    l->addWidget(cbPersistent);
    l->addWidget(cbInitValueOnReset);
    l->addWidget(cbTransferPaste);
  }
}

void TExternalGeomConfig::ShowCommon(TCustomCheckerTool& tool, bool persistant, bool initOnReset, bool transferPaste) {
  FillReferenceCombo(tool, 1, cbReference);
  cbPersistent->setChecked(persistant);
  cbInitValueOnReset->setChecked(initOnReset);
  cbTransferPaste->setChecked(transferPaste);
  auto& v = static_cast<TVisualCheckerTool&>(tool);
  OverlayColorSelector->SetItems(&v.OverlayItems());
  OverlayColorSelector->SetShowGraphics(v.Visible);
}

void TExternalGeomConfig::ApplyCommon(TCustomCheckerTool& tool, bool& persistant, bool& initOnReset,
                                      bool& transferPaste) {
  ApplyReferenceCombo(tool, cbReference);
  persistant = cbPersistent->isChecked();
  initOnReset = cbInitValueOnReset->isChecked();
  transferPaste = cbTransferPaste->isChecked();
  static_cast<TVisualCheckerTool&>(tool).Visible = OverlayColorSelector->GetShowGraphics();
}

// ---- point ----

TExternalPointConfig::TExternalPointConfig(QWidget* parent) : TExternalGeomConfig("External data", parent) {
  setObjectName("TExternalPointConfig");
  eInitX = AddEdit("eInitX", "Initial x-value", 0);
  eInitY = AddEdit("eInitY", "Initial y-value", 1);
  AddButtons(2);
}

TExternalPointConfig::~TExternalPointConfig() { UnhookTool(); }

void TExternalPointConfig::UnhookTool() {
  if (auto* t = dynamic_cast<TExternalPoint*>(Tool())) t->OnFramePasteRoi = nullptr;
}

void TExternalPointConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TExternalPoint&>(tool);
  eInitX->setText(FloatText(t.InitialValue.x, 3));
  eInitY->setText(FloatText(t.InitialValue.y, 3));
  ShowCommon(tool, t.Persistant, t.InitValueOnReset, t.TransferPaste);
  t.OnFramePasteRoi = [this] { bPasteROIClick(); };
}

void TExternalPointConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  (void)TextToFloat(eInitX->text());
  (void)TextToFloat(eInitY->text());
}

void TExternalPointConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TExternalPoint*>(Tool());
  if (!t) return;
  t->InitialValue = {static_cast<float>(TextToFloat(eInitX->text())), static_cast<float>(TextToFloat(eInitY->text()))};
  ApplyCommon(*t, t->Persistant, t->InitValueOnReset, t->TransferPaste);
}

void TExternalPointConfig::bPasteROIClick() {
  PastePointROI(eInitX, eInitY, true);
  if (cbTransferPaste->isChecked()) bTransferClick();
}

void TExternalPointConfig::bCopyROIClick() { CopyPointROI(eInitX, eInitY); }

void TExternalPointConfig::bTransferClick() {
  auto* t = dynamic_cast<TExternalPoint*>(Tool());
  if (!t) return;
  t->SetValue({static_cast<float>(TextToFloat(eInitX->text())), static_cast<float>(TextToFloat(eInitY->text()))});
  Update();
}

void TExternalPointConfig::bTransferBackClick() {
  auto* t = dynamic_cast<TExternalPoint*>(Tool());
  if (!t) return;
  const XYf p = t->Value();
  eInitX->setText(FloatText(p.x, 3));
  eInitY->setText(FloatText(p.y, 3));
}

// ---- line ----

TExternalLineConfig::TExternalLineConfig(QWidget* parent) : TExternalGeomConfig("Line", parent) {
  setObjectName("TExternalLineConfig");
  eInitPX = AddEdit("eInitPX", "Initial p.x-value", 0);
  eInitPY = AddEdit("eInitPY", "Initial p.y-value", 1);
  eInitVX = AddEdit("eInitVX", "Initial v.x-value", 2, &LabelVX);
  eInitVY = AddEdit("eInitVY", "Initial v.y-value", 3, &LabelVY);
  LabelVX->setObjectName("LabelVX");
  LabelVY->setObjectName("LabelVY");
  AddButtons(4);
  rgLineMode = new TRadioGroup("Mode", {"Vector (v)", "End points (q)", "Length/Angle"}, gbValue);
  rgLineMode->setObjectName("rgLineMode");
  static_cast<QGridLayout*>(gbValue->layout())->addWidget(rgLineMode, 0, 2, 5, 1);
  connect(rgLineMode, &TRadioGroup::ItemIndexChanged, this, [this](int) { LineModeClick(); });
}

TExternalLineConfig::~TExternalLineConfig() { UnhookTool(); }

void TExternalLineConfig::UnhookTool() {
  if (auto* t = dynamic_cast<TExternalLine*>(Tool())) t->OnFramePasteRoi = nullptr;
}

Lin2f TExternalLineConfig::EditedLine() const {
  const XYf p{static_cast<float>(TextToFloat(eInitPX->text())), static_cast<float>(TextToFloat(eInitPY->text()))};
  return MakeLineByMode(p, shownMode_, TextToFloat(eInitVX->text()), TextToFloat(eInitVY->text()));
}

void TExternalLineConfig::ShowLine(const Lin2f& l, int mode) {
  double s1 = 0, s2 = 0;
  LineSecondPair(l, mode, s1, s2);
  eInitPX->setText(FloatText(l.p.x, 3));
  eInitPY->setText(FloatText(l.p.y, 3));
  eInitVX->setText(FloatText(s1, 3));
  eInitVY->setText(FloatText(s2, 3));
  if (mode == 2) {
    LabelVX->setText("Length");
    LabelVY->setText("Angle");
  } else {
    const char* v = mode == 1 ? "q" : "v";
    LabelVX->setText(QString("Initial %1.%2 value").arg(v, "x"));
    LabelVY->setText(QString("Initial %1.%2 value").arg(v, "y"));
  }
  shownMode_ = mode;
}

void TExternalLineConfig::LineModeClick() {
  const int mode = rgLineMode->ItemIndex();
  if (mode < 0 || mode == shownMode_) return;
  Lin2f l{};
  try {
    l = EditedLine();
  } catch (const std::exception&) {
    // An edit that is no number keeps what the mode showed: only the labels change.
    shownMode_ = mode;
    return;
  }
  ShowLine(l, mode);
}

void TExternalLineConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TExternalLine&>(tool);
  {
    QSignalBlocker block(rgLineMode);
    rgLineMode->SetItemIndex(0);
  }
  ShowLine(t.InitialValue, 0);
  rgLineMode->SetItemIndex(t.LineMode >= 0 && t.LineMode <= 2 ? t.LineMode : 0);
  LineModeClick();
  ShowCommon(tool, t.Persistant, t.InitValueOnReset, t.TransferPaste);
  t.OnFramePasteRoi = [this] { bPasteROIClick(); };
}

void TExternalLineConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  (void)EditedLine();
}

void TExternalLineConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = dynamic_cast<TExternalLine*>(Tool());
  if (!t) return;
  t->InitialValue = EditedLine();
  t->LineMode = rgLineMode->ItemIndex() < 0 ? 0 : rgLineMode->ItemIndex();
  ApplyCommon(*t, t->Persistant, t->InitValueOnReset, t->TransferPaste);
}

void TExternalLineConfig::bPasteROIClick() {
  rgLineMode->SetItemIndex(2);
  LineModeClick();
  PasteLineROI(eInitPX, eInitPY, eInitVX, eInitVY, true);
  if (cbTransferPaste->isChecked()) bTransferClick();
}

void TExternalLineConfig::bCopyROIClick() {
  rgLineMode->SetItemIndex(2);
  LineModeClick();
  CopyLineROI(eInitPX, eInitPY, eInitVX, eInitVY);
}

void TExternalLineConfig::bTransferClick() {
  auto* t = dynamic_cast<TExternalLine*>(Tool());
  if (!t) return;
  t->SetValue(EditedLine());
  Update();
}

void TExternalLineConfig::bTransferBackClick() {
  auto* t = dynamic_cast<TExternalLine*>(Tool());
  if (!t) return;
  rgLineMode->SetItemIndex(2);
  LineModeClick();
  ShowLine(t->Value(), 2);
}

}  // namespace zyl
