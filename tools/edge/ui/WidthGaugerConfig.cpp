/*
 * Builds the pages that edit a width gauger and moves its settings between the widgets and the
 * tool. The constructor makes every widget once without a tool; ToolToControls fills them from
 * one, ValidateControls checks the bound edits and ControlsToTool writes everything back. The
 * bound edits go through dyn_, which finds each variable by an accessor, while radio buttons,
 * combos and check boxes are copied by hand. Combo entries with fixed texts are stored by index,
 * so their order must not change. While a tool is shown it holds a pointer to this frame's chart
 * and a callback into the frame, and the destructor clears both.
 */
#include "tools/edge/ui/WidthGaugerConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/SampleChartProvider.h"
#include "tools/edge/WidthGauger.h"

namespace zyl {

using namespace edgeui;

namespace {

using TVar = std::function<TDynVar*(TWidthGauger&)>;

// A null label leaves column 0 empty. The label is a plain QWidget, so a check box can stand in
// its place, as the acceptance limits do.
void AddRow(QGridLayout* g, int row, QWidget* label, QWidget* w) {
  if (label) g->addWidget(label, row, 0);
  g->addWidget(w, row, 1);
}

QLabel* Caption(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

// The position of an item is the number the tool stores, so new items belong at the end. An empty
// list makes a combo that is filled later, once a tool is known.
QComboBox* NamedCombo(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  return c;
}

}  // namespace

// Takes an accessor instead of a variable because no tool exists while the pages are built; dyn_
// applies it to the tool handed over later. The edit sits in a container of its own, so callers
// put parentWidget() into their layout and keep the edit itself in the member.
QLineEdit* TWidthGaugerConfig::DynEdit(QWidget* parent, const char* name, TVar var) {
  return dyn_.Add(*this, parent, name, edgeui::TDynEditBindings::Of<TWidthGauger>(var));
}

TWidthGaugerConfig::TWidthGaugerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TWidthGaugerConfig");
  // May be null. chart_ then stays null too, the tool receives a null ProfileChart and the button
  // for the chart does nothing.
  sample_ = NewSampleChart(this, "Trace line samples");
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    // The adapter keeps using the chart owned by sample_. chart_ is declared after sample_, so it
    // is destroyed first; keep that order in the class.
    chart_ = std::make_unique<TProfileChartAdapter>(sample_.get());
  }
  using T = TWidthGauger;

  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  SetRoiSheet(setup);
  RegionKind = 1;
  auto [left, right] = Columns(setup);
  QGroupBox* gbBaseline = Group(setup, "gbBaseline", "Baseline");
  auto* bl = new QVBoxLayout(gbBaseline);
  auto* types = new QHBoxLayout;
  rbExternal = Radio(gbBaseline, "rbExternal", "External line", 0);
  rbDefined = Radio(gbBaseline, "rbDefined", "Defined line", 1);
  types->addWidget(rbExternal);
  types->addWidget(rbDefined);
  types->addStretch();
  bl->addLayout(types);
  // Each base line type has a panel of its own, so rbBaseTypeClick can switch a whole set of
  // fields at once. Both panels stay visible and only one is enabled.
  pExternal = new QWidget(gbBaseline);
  pExternal->setObjectName("pExternal");
  auto* eg = new QGridLayout(pExternal);
  eg->setContentsMargins(0, 0, 0, 0);
  // Both combos start empty; rbBaseTypeClick has them set up through SetupLinePicker once a tool
  // is loaded.
  cbLineTool = NamedCombo(pExternal, "cbLineTool", {});
  cbLineResult = NamedCombo(pExternal, "cbLineResult", {});
  AddRow(eg, 0, Caption(pExternal, "Tool"), cbLineTool);
  AddRow(eg, 1, Caption(pExternal, "Result"), cbLineResult);
  eBaseDAngle = DynEdit(pExternal, "eBaseDAngle", [](T& t) { return t.BaseDAngle; });
  AddRow(eg, 2, Caption(pExternal, "Angle adjustment"), eBaseDAngle->parentWidget());
  bl->addWidget(pExternal);
  pDefined = new QWidget(gbBaseline);
  pDefined->setObjectName("pDefined");
  auto* dg = new QGridLayout(pDefined);
  dg->setContentsMargins(0, 0, 0, 0);
  eBaseX = DynEdit(pDefined, "eBaseX", [](T& t) { return t.BaseX; });
  eBaseY = DynEdit(pDefined, "eBaseY", [](T& t) { return t.BaseY; });
  eBaseLength = DynEdit(pDefined, "eBaseLength", [](T& t) { return t.BaseLength; });
  eBaseAngle = DynEdit(pDefined, "eBaseAngle", [](T& t) { return t.BaseAngle; });
  AddRow(dg, 0, Caption(pDefined, "Start-X"), eBaseX->parentWidget());
  AddRow(dg, 1, Caption(pDefined, "Start-Y"), eBaseY->parentWidget());
  AddRow(dg, 2, Caption(pDefined, "Length"), eBaseLength->parentWidget());
  AddRow(dg, 3, Caption(pDefined, "Angle"), eBaseAngle->parentWidget());
  bPasteROI = Button(pDefined, "bPasteROI", "Paste ROI from Clipboard");
  bCopyROI = Button(pDefined, "bCopyROI", "Copy ROI to Clipboard");
  dg->addWidget(bPasteROI, 4, 0, 1, 2);
  dg->addWidget(bCopyROI, 5, 0, 1, 2);
  bl->addWidget(pDefined);
  frameui::AlignFirstColumns({pExternal, pDefined});  // the fields stay put when the type switches
  left->addWidget(gbBaseline);
  left->addStretch();

  QGroupBox* gbReference = Group(setup, "gbReference", "Coordinate system");
  auto* rg = new QGridLayout(gbReference);
  cbReference = NamedCombo(gbReference, "cbReference", {});
  AddRow(rg, 0, Caption(gbReference, "Reference"), cbReference);
  right->addWidget(gbReference);
  QGroupBox* gbTrace = Group(setup, "gbTraceLines", "Tracelines");
  auto* tg = new QGridLayout(gbTrace);
  // Here and below the member is assigned inside the argument: the edit is kept for later access
  // while its container goes into the grid.
  AddRow(tg, 0, Caption(gbTrace, "Number of trace lines"),
         (eTraceLineCount = DynEdit(gbTrace, "eTraceLineCount", [](T& t) { return t.TraceLineCount; }))->parentWidget());
  AddRow(tg, 1, Caption(gbTrace, "Trace line width"),
         (eTraceWidth = DynEdit(gbTrace, "eTraceWidth", [](T& t) { return t.TraceWidth; }))->parentWidget());
  tg->addWidget(Caption(gbTrace, "Trace lines, positive side"), 2, 0, 1, 2);
  AddRow(tg, 3, Caption(gbTrace, "Start"), (ePosTraceStart = DynEdit(gbTrace, "ePosTraceStart", [](T& t) { return t.PosTraceStart; }))->parentWidget());
  AddRow(tg, 4, Caption(gbTrace, "Stop"), (ePosTraceStop = DynEdit(gbTrace, "ePosTraceStop", [](T& t) { return t.PosTraceStop; }))->parentWidget());
  tg->addWidget(Caption(gbTrace, "Trace lines, negative side"), 5, 0, 1, 2);
  AddRow(tg, 6, Caption(gbTrace, "Start"), (eNegTraceStart = DynEdit(gbTrace, "eNegTraceStart", [](T& t) { return t.NegTraceStart; }))->parentWidget());
  AddRow(tg, 7, Caption(gbTrace, "Stop"), (eNegTraceStop = DynEdit(gbTrace, "eNegTraceStop", [](T& t) { return t.NegTraceStop; }))->parentWidget());
  AddRow(tg, 8, Caption(gbTrace, "Trace step (pixels)"),
         (eTraceStep = DynEdit(gbTrace, "eTraceStep", [](T& t) { return t.TraceStep; }))->parentWidget());
  right->addWidget(gbTrace);
  right->addStretch();

  // ---- Advanced ----
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [al, ar] = Columns(adv);
  QGroupBox* gbEdge = Group(adv, "gbEdgeDetection", "Edge detection");
  auto* edg = new QGridLayout(gbEdge);
  AddRow(edg, 0, Caption(gbEdge, "Smooth base"), (eSmoothBase = DynEdit(gbEdge, "eSmoothBase", [](T& t) { return t.SmoothBase; }))->parentWidget());
  AddRow(edg, 1, Caption(gbEdge, "Smooth counter"),
         (eSmoothCount = DynEdit(gbEdge, "eSmoothCount", [](T& t) { return t.SmoothCount; }))->parentWidget());
  AddRow(edg, 2, Caption(gbEdge, "Differentiation"),
         (eDifferentiation = DynEdit(gbEdge, "eDifferentiation", [](T& t) { return t.Differentiation; }))->parentWidget());
  // Index 0 to 1 is stored as EdgeMode, and the next two combos store 0 to 2 as EdgeSelect and
  // Polarity. "Negative (light to dark)", for instance, is stored as Polarity 1.
  AddRow(edg, 3, Caption(gbEdge, "Mode"), cbMode = NamedCombo(gbEdge, "cbMode", {"Peaks", "Threshold"}));
  AddRow(edg, 4, Caption(gbEdge, "Edge choice"), cbEdgeSelect = NamedCombo(gbEdge, "cbEdgeSelect", {"First", "Largest", "Last"}));
  AddRow(edg, 5, Caption(gbEdge, "Polarity"),
         cbPolarity = NamedCombo(gbEdge, "cbPolarity", {"All transitions", "Negative (light to dark)", "Positive (dark to light)"}));
  AddRow(edg, 6, Caption(gbEdge, "Threshold"), (eThreshold = DynEdit(gbEdge, "eThreshold", [](T& t) { return t.Threshold; }))->parentWidget());
  al->addWidget(gbEdge);
  al->addStretch();
  const TSampleGroup samples = AddSampleGroup(adv);
  // "Line indices" heads the three buttons, the selection edit beside "Selection"
  for (QWidget* w : {static_cast<QWidget*>(samples.Middle), static_cast<QWidget*>(samples.Edges),
                     static_cast<QWidget*>(samples.Selection), static_cast<QWidget*>(samples.SelectionLabel),
                     static_cast<QWidget*>(samples.SelectionEdit)})
    samples.Grid->removeWidget(w);
  // removeWidget only takes a widget out of the layout; it keeps its parent and stays alive until
  // it is placed again here. The five widgets now fill rows 1 to 4, and the side choice follows in
  // rows 5 and 6.
  samples.Grid->addWidget(samples.SelectionLabel, 1, 0, 1, 2);
  samples.Grid->addWidget(samples.Middle, 2, 0, 1, 2);
  samples.Grid->addWidget(samples.Edges, 3, 0, 1, 2);
  samples.Grid->addWidget(samples.Selection, 4, 0);
  samples.Grid->addWidget(samples.SelectionEdit, 4, 1);
  samples.Grid->addWidget(Caption(samples.Box, "Side selection"), 5, 0, 1, 2);
  rbPositive = Radio(samples.Box, "rbPositive", "Positive", 0);
  rbNegative = Radio(samples.Box, "rbNegative", "Negative", 1);
  // Qt makes radio buttons exclude each other when they share a parent. Adding these two to the
  // layout of their own widget moves them under it, so picking a side does not clear the choice
  // between middle, edges and selection.
  auto* side = new QWidget(samples.Box);
  auto* sl = new QHBoxLayout(side);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addWidget(rbPositive);
  sl->addWidget(rbNegative);
  sl->addStretch();
  samples.Grid->addWidget(side, 6, 0, 1, 2);
  ar->addWidget(samples.Box);
  ar->addStretch();

  // ---- Constraints ----
  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto* cl = new QVBoxLayout(cons);
  QGroupBox* gbAccept = Group(cons, "gbAcceptance", "Result acceptance");
  auto* ag = new QGridLayout(gbAccept);
  // The check box doubles as the label of its row; ConstraintClick lets it enable or disable the
  // edit beside it.
  cbActivePosMin = Check(gbAccept, "cbActivePosMin", "Minimum number of points (positive side)");
  AddRow(ag, 0, cbActivePosMin, (ePosMin = DynEdit(gbAccept, "ePosMin", [](T& t) { return t.PosMin; }))->parentWidget());
  cbActiveNegMin = Check(gbAccept, "cbActiveNegMin", "Minimum number of points (negative side)");
  AddRow(ag, 1, cbActiveNegMin, (eNegMin = DynEdit(gbAccept, "eNegMin", [](T& t) { return t.NegMin; }))->parentWidget());
  cbActiveWidthMin = Check(gbAccept, "cbActiveWidthMin", "Minimum number of points (width)");
  AddRow(ag, 2, cbActiveWidthMin, (eWidthMin = DynEdit(gbAccept, "eWidthMin", [](T& t) { return t.WidthMin; }))->parentWidget());
  cl->addWidget(gbAccept);
  cl->addStretch();

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  // clicked and activated are sent for user actions only, not for setChecked or setCurrentIndex.
  // Loading a tool therefore runs none of these handlers, and ToolToControls calls the ones it
  // needs itself.
  for (QRadioButton* r : {rbExternal, rbDefined}) connect(r, &QRadioButton::clicked, this, [this] { rbBaseTypeClick(); });
  connect(cbLineTool, &QComboBox::activated, this, [this] { cbLineToolChange(); });
  for (QCheckBox* c : {cbActivePosMin, cbActiveNegMin, cbActiveWidthMin})
    connect(c, &QCheckBox::clicked, this, [this] { ConstraintClick(); });
  for (QRadioButton* r : {rbMiddle, rbEdges, rbSelection}) connect(r, &QRadioButton::clicked, this, [this] { SampleModeClick(); });
  connect(bShowTrace, &QPushButton::clicked, this, [this] { bShowTraceClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
}

// The tool can outlive the frame. Its chart pointer leads to chart_ and its paste callback
// captures this, so both must go before the members are destroyed. The dynamic_cast also covers a
// frame that has no tool.
TWidthGaugerConfig::~TWidthGaugerConfig() {
  if (auto* t = dynamic_cast<TWidthGauger*>(Tool())) {
    t->ProfileChart = nullptr;
    t->OnPasteRoi = nullptr;
  }
}

// Enables the panel of the chosen type and disables the other. findChildren searches all levels,
// so edits inside their containers are switched as well.
void TWidthGaugerConfig::rbBaseTypeClick() {
  const bool external = rbExternal->isChecked();
  pExternal->setEnabled(external);
  for (QWidget* w : pExternal->findChildren<QWidget*>()) w->setEnabled(external);
  pDefined->setEnabled(!external);
  for (QWidget* w : pDefined->findChildren<QWidget*>()) w->setEnabled(!external);
  auto* t = dynamic_cast<TWidthGauger*>(Tool());
  // The picker is given the line stored in the tool, not a choice made on screen since then.
  // Without a tool it gets an empty item.
  SetupLinePicker(cbLineTool, cbLineResult, t ? t->Line : TVectorPointItem{}, false, external);
}

// The results on offer depend on the tool picked, so they have to be listed anew after each
// change.
void TWidthGaugerConfig::cbLineToolChange() { RefreshLineItems(cbLineTool, cbLineResult, false); }

// A limit consists of two settings, the number and the flag that makes it count, and the two are
// stored separately.
void TWidthGaugerConfig::ConstraintClick() {
  EnableRow(ePosMin, cbActivePosMin->isChecked());
  EnableRow(eNegMin, cbActiveNegMin->isChecked());
  EnableRow(eWidthMin, cbActiveWidthMin->isChecked());
}

// The selection text is stored whatever the mode is, so it is still there when the user goes to
// "Middle" and back.
void TWidthGaugerConfig::SampleModeClick() { eSelection->setEnabled(rbSelection->isChecked()); }

// show() returns at once, so the frame stays in use while the chart is open.
void TWidthGaugerConfig::bShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

QDialog* TWidthGaugerConfig::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

// Paste and copy are handed the four edits of the defined line, not the tool. The same paste also
// runs when the tool calls OnPasteRoi.
void TWidthGaugerConfig::bPasteROIClick() { PasteLineROI(eBaseX, eBaseY, eBaseLength, eBaseAngle, true); }
void TWidthGaugerConfig::bCopyROIClick() { CopyLineROI(eBaseX, eBaseY, eBaseLength, eBaseAngle); }

// The static_cast relies on this frame being registered for TWidthGauger alone. Widget values are
// set first, then the dependent states are worked out from them, and the links into the frame are
// set last.
void TWidthGaugerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TWidthGauger&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  dyn_.ToControls(t);
  (t.BaseType->Value() == 0 ? rbExternal : rbDefined)->setChecked(true);
  // Clamping keeps a stored number outside the list from leaving the combo without a choice. An
  // EdgeSelect of 5 shows as index 2, "Last", and the next ControlsToTool stores that 2.
  cbMode->setCurrentIndex(std::clamp(t.EdgeMode->Value(), 0, 1));
  cbEdgeSelect->setCurrentIndex(std::clamp(t.EdgeSelect->Value(), 0, 2));
  cbPolarity->setCurrentIndex(std::clamp(t.Polarity->Value(), 0, 2));
  DynBoolToCheckBox(cbActivePosMin, *t.ActivePosMin);
  DynBoolToCheckBox(cbActiveNegMin, *t.ActiveNegMin);
  DynBoolToCheckBox(cbActiveWidthMin, *t.ActiveWidthMin);
  // The array order is the meaning of SampleMode: 0 middle, 1 edges, 2 selection. ControlsToTool
  // uses the same numbers and has to change along with it.
  QRadioButton* modes[] = {rbMiddle, rbEdges, rbSelection};
  modes[std::clamp(t.SampleMode->Value(), 0, 2)]->setChecked(true);
  eSelection->setText(QString::fromStdString(t.Selection->Value()));
  (t.SideSelect->Value() == 1 ? rbNegative : rbPositive)->setChecked(true);
  // These three read the buttons and boxes set above, so they must come after them. Without the
  // calls the fields would keep the enabled state of the tool shown before.
  rbBaseTypeClick();
  ConstraintClick();
  SampleModeClick();
  // The selector gets a pointer to the tool's own list, which remains the property of the tool.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Both are only lent to the tool and reach back into this frame; the destructor withdraws them.
  t.ProfileChart = chart_.get();
  t.OnPasteRoi = [this] { bPasteROIClick(); };
}

// Only the bound edits need a check, since the other controls offer fixed choices. The tool is
// passed because the accessors need an object to find their variables in.
void TWidthGaugerConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (auto* t = static_cast<TWidthGauger*>(Tool())) dyn_.Check(*t);
}

// Does nothing of its own when no tool is attached. The bound edits are written whichever base
// line type is chosen, so the fields of the defined line are kept while an external line is in
// use.
void TWidthGaugerConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TWidthGauger*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  dyn_.ToTool(*t);
  t->BaseType->Constant = rbExternal->isChecked() ? 0 : 1;
  // A defined base line clears the picked one, so the tool keeps no link to an earlier tool it no
  // longer uses.
  t->Line = rbExternal->isChecked() ? GetPickedLine(cbLineTool, cbLineResult, false) : TVectorPointItem{};
  t->EdgeMode->Constant = cbMode->currentIndex();
  t->EdgeSelect->Constant = cbEdgeSelect->currentIndex();
  t->Polarity->Constant = cbPolarity->currentIndex();
  CheckBoxToDynBool(cbActivePosMin, *t->ActivePosMin);
  CheckBoxToDynBool(cbActiveNegMin, *t->ActiveNegMin);
  CheckBoxToDynBool(cbActiveWidthMin, *t->ActiveWidthMin);
  // Middle is the fallback: 0 is stored when neither of the other two buttons is checked.
  t->SampleMode->Constant = rbEdges->isChecked() ? 1 : rbSelection->isChecked() ? 2 : 0;
  t->Selection->Constant = eSelection->text().toStdString();
  t->SideSelect->Constant = rbNegative->isChecked() ? 1 : 0;
  t->Visible = OverlayColorSelector->GetShowGraphics();
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

namespace {
// The constant exists only for its initialiser, which registers the frame during static
// initialisation. The returned true merely gives it a value.
const bool registered = [] {
  RegisterConfigFrameOf<TWidthGaugerConfig>(TWidthGauger::ConfigFrameClass);
  return true;
}();
}  // namespace

}  // namespace zyl
