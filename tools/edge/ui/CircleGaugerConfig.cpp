/*
 * Builds the pages of the circle gauger's configuration and carries its settings between the
 * controls and a TCircleGauger. Number fields are bound to tool parameters once, in the
 * constructor, and then loaded, checked and stored together through dyn_. Check boxes, radio
 * buttons and combos are copied one by one. The click handlers only enable or dim dependent
 * fields. While a tool is shown it holds a pointer to the frame's chart and a callback into the
 * frame, which the destructor takes back.
 */
#include "tools/edge/ui/CircleGaugerConfig.h"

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
#include "tools/edge/CircleGauger.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

using namespace edgeui;

namespace {

using TVar = std::function<TDynVar*(TCircleGauger&)>;

// A null label leaves the first column of the row empty.
void AddRow(QGridLayout* g, int row, QWidget* label, QWidget* w) {
  if (label) g->addWidget(label, row, 0);
  g->addWidget(w, row, 1);
}

// The label gets the layout's widget as its parent, so the grid must have been constructed on its
// group box before captions are made for it.
QLabel* Caption(QGridLayout* g, const QString& text) { return new QLabel(text, g->parentWidget()); }

}  // namespace

// Creates a field and binds it to a parameter. The binding keeps a function that looks the
// parameter up in a given tool, not a pointer to it, because no tool is at hand yet while the
// frame is built.
QLineEdit* TCircleGaugerConfig::DynEdit(QWidget* parent, const char* name, TVar var) {
  return dyn_.Add(*this, parent, name, edgeui::TDynEditBindings::Of<TCircleGauger>(var));
}

TCircleGaugerConfig::TCircleGaugerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TCircleGaugerConfig");
  sample_ = NewSampleChart(this, "Trace line samples");
  // Without a sample chart, chart_ stays null, the tool is handed a null chart, and
  // bShowTraceClick does nothing.
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    chart_ = std::make_unique<TProfileChartAdapter>(sample_.get());
  }
  using T = TCircleGauger;

  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  SetRoiSheet(setup);
  RegionKind = 2;  // circle
  auto [left, right] = Columns(setup);

  gbCircle = Group(setup, "gbCircle", "Circle");
  auto* cg = new QGridLayout(gbCircle);
  cg->addWidget(Caption(cg, "Center-X"), 0, 0, 1, 2);
  eCenterX = DynEdit(gbCircle, "eCenterX", [](T& t) { return t.Center->X; });
  eCenterY = DynEdit(gbCircle, "eCenterY", [](T& t) { return t.Center->Y; });
  eRadius = DynEdit(gbCircle, "eRadius", [](T& t) { return t.Radius; });
  // The grid takes the parent of the edit, not the edit itself, because DynEdit returns a field
  // that sits inside a widget of its own. Placing the bare edit would pull it out of that widget.
  AddRow(cg, 1, Caption(cg, "X"), eCenterX->parentWidget());
  AddRow(cg, 2, Caption(cg, "Y"), eCenterY->parentWidget());
  AddRow(cg, 3, Caption(cg, "Radius"), eRadius->parentWidget());
  bPasteROI = Button(gbCircle, "bPasteROI", "Paste ROI");
  bPasteROI->setToolTip("Paste ROI from Clipboard");
  bCopyROI = Button(gbCircle, "bCopyROI", "Copy ROI");
  bCopyROI->setToolTip("Copy ROI to Clipboard");
  auto* rb = new QHBoxLayout;
  rb->addWidget(bPasteROI);
  rb->addWidget(bCopyROI);
  cg->addLayout(rb, 4, 0, 1, 2);
  left->addWidget(gbCircle);

  gbReference = Group(setup, "gbReference", "Coordinate system");
  auto* rl = new QGridLayout(gbReference);
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip("reference for baseline");
  AddRow(rl, 0, Caption(rl, "Reference"), cbReference);
  rl->setColumnStretch(1, 1);
  left->addWidget(gbReference);
  left->addStretch();

  gbTraceLines = Group(setup, "gbTraceLines", "Tracelines");
  auto* tg = new QGridLayout(gbTraceLines);
  // The assignment inside the argument sets the member and passes the new field on in one go; the
  // rows below do the same.
  AddRow(tg, 0, Caption(tg, "Number of trace lines"),
         (eTraceLineCount = DynEdit(gbTraceLines, "eTraceLineCount", [](T& t) { return t.TraceLineCount; }))->parentWidget());
  AddRow(tg, 1, Caption(tg, "Trace line width"),
         (eTraceWidth = DynEdit(gbTraceLines, "eTraceWidth", [](T& t) { return t.TraceWidth; }))->parentWidget());
  tg->addWidget(Caption(tg, "Trace length (radius)"), 2, 0, 1, 2);
  AddRow(tg, 3, Caption(tg, "Start"), (eTraceStart = DynEdit(gbTraceLines, "eTraceStart", [](T& t) { return t.TraceStart; }))->parentWidget());
  AddRow(tg, 4, Caption(tg, "End"), (eTraceStop = DynEdit(gbTraceLines, "eTraceStop", [](T& t) { return t.TraceStop; }))->parentWidget());
  AddRow(tg, 5, Caption(tg, "Trace step (pixels)"),
         (eTraceStep = DynEdit(gbTraceLines, "eTraceStep", [](T& t) { return t.TraceStep; }))->parentWidget());
  tg->addWidget(Caption(tg, "Sector angle"), 6, 0, 1, 2);
  AddRow(tg, 7, Caption(tg, "Start"), (eSectorStart = DynEdit(gbTraceLines, "eSectorStart", [](T& t) { return t.SectorStart; }))->parentWidget());
  AddRow(tg, 8, Caption(tg, "End"), (eSectorStop = DynEdit(gbTraceLines, "eSectorStop", [](T& t) { return t.SectorStop; }))->parentWidget());
  right->addWidget(gbTraceLines);

  gbEdgeDetection = Group(setup, "gbEdgeDetection", "Edge detection");
  auto* eg = new QGridLayout(gbEdgeDetection);
  AddRow(eg, 0, Caption(eg, "Smooth base"),
         (eSmoothBase = DynEdit(gbEdgeDetection, "eSmoothBase", [](T& t) { return t.SmoothBase; }))->parentWidget());
  AddRow(eg, 1, Caption(eg, "Smooth counter"),
         (eSmoothCount = DynEdit(gbEdgeDetection, "eSmoothCount", [](T& t) { return t.SmoothCount; }))->parentWidget());
  AddRow(eg, 2, Caption(eg, "Differentiation"),
         (eDifferentiation = DynEdit(gbEdgeDetection, "eDifferentiation", [](T& t) { return t.Differentiation; }))->parentWidget());
  cbMode = new QComboBox(gbEdgeDetection);
  cbMode->setObjectName("cbMode");
  // The order of the entries is the stored value: ControlsToTool writes the index of the current
  // entry, so a new entry may only go at the end. The same holds for the polarity and edge choice
  // lists.
  cbMode->addItems({"Peaks", "Threshold"});
  AddRow(eg, 3, Caption(eg, "Mode"), cbMode);
  cbPolarity = new QComboBox(gbEdgeDetection);
  cbPolarity->setObjectName("cbPolarity");
  cbPolarity->setToolTip("edge transition polarity");
  cbPolarity->addItems({"All transitions", "Negative (light to dark)", "Positive (dark to light)"});
  AddRow(eg, 4, Caption(eg, "Polarity"), cbPolarity);
  AddRow(eg, 5, Caption(eg, "Threshold"),
         (eThreshold = DynEdit(gbEdgeDetection, "eThreshold", [](T& t) { return t.Threshold; }))->parentWidget());
  cbEdgeSelect = new QComboBox(gbEdgeDetection);
  cbEdgeSelect->setObjectName("cbEdgeSelect");
  cbEdgeSelect->addItems({"First", "Largest", "Last"});
  AddRow(eg, 6, Caption(eg, "Edge choice"), cbEdgeSelect);
  right->addWidget(gbEdgeDetection);
  right->addStretch();
  // each column's fields at one x
  frameui::AlignFirstColumns({gbCircle, gbReference});
  frameui::AlignFirstColumns({gbTraceLines, gbEdgeDetection});

  // ---- Advanced ----
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [al, ar] = Columns(adv);
  QGroupBox* gbRefine = Group(adv, "gbRefine", "Refined circle center");
  auto* fg = new QGridLayout(gbRefine);
  // The master switch of this group: the other refinement controls are usable only while it is
  // checked.
  cbActiveRefine = Check(gbRefine, "cbActiveRefine", "Search for optimal circle center");
  fg->addWidget(cbActiveRefine, 0, 0, 1, 2);
  // Serves as the caption of its row and as its switch, so it takes the label's place in the first
  // column.
  cbActiveRefineMin = Check(gbRefine, "cbActiveRefineMin", "Only if more edgepoints than");
  AddRow(fg, 1, cbActiveRefineMin, (eRefineMin = DynEdit(gbRefine, "eRefineMin", [](T& t) { return t.RefineMin; }))->parentWidget());
  rbCOG = Radio(gbRefine, "rbCOG", "Use senter of gravity", 0);
  rbFit = Radio(gbRefine, "rbFit", "Use circle fit", 1);
  fg->addWidget(rbCOG, 2, 0, 1, 2);
  fg->addWidget(rbFit, 3, 0, 1, 2);
  lGoodPoints = Label(gbRefine, "lGoodPoints", "Good points");
  lMaxTries = Label(gbRefine, "lMaxTries", "Max tries");
  lFitTolerance = Label(gbRefine, "lFitTolerance", "Fit tolerance (pixels)");
  AddRow(fg, 4, lGoodPoints, (eGoodPoints = DynEdit(gbRefine, "eGoodPoints", [](T& t) { return t.GoodPoints; }))->parentWidget());
  AddRow(fg, 5, lMaxTries, (eMaxTries = DynEdit(gbRefine, "eMaxTries", [](T& t) { return t.MaxTries; }))->parentWidget());
  AddRow(fg, 6, lFitTolerance, (eFitTolerance = DynEdit(gbRefine, "eFitTolerance", [](T& t) { return t.FitTolerance; }))->parentWidget());
  al->addWidget(gbRefine);
  QGroupBox* gbRadius = Group(adv, "gbRadiusDiameter", "Calculating radius and diameter");
  auto* dg = new QGridLayout(gbRadius);
  cbActiveRadiusFit = Check(gbRadius, "cbActiveRadiusFit", "Fit tolerance (pixels)");
  AddRow(dg, 0, cbActiveRadiusFit, (eRadiusFit = DynEdit(gbRadius, "eRadiusFit", [](T& t) { return t.RadiusFit; }))->parentWidget());
  al->addWidget(gbRadius);
  al->addStretch();
  QGroupBox* gbSamples = AddSampleGroup(adv).Box;
  ar->addWidget(gbSamples);
  ar->addStretch();

  // ---- Constraints ----
  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto* cl = new QVBoxLayout(cons);
  QGroupBox* gbAccept = Group(cons, "gbAcceptance", "Result acceptance");
  auto* ag = new QGridLayout(gbAccept);
  cbActiveRadiusMinC = Check(gbAccept, "cbActiveRadiusMinC", "Minimum number of radius points");
  AddRow(ag, 0, cbActiveRadiusMinC, (eRadiusMinC = DynEdit(gbAccept, "eRadiusMinC", [](T& t) { return t.RadiusMinC; }))->parentWidget());
  cbActiveDiameterMinC = Check(gbAccept, "cbActiveDiameterMinC", "Minimum number of diameter points");
  AddRow(ag, 1, cbActiveDiameterMinC,
         (eDiameterMinC = DynEdit(gbAccept, "eDiameterMinC", [](T& t) { return t.DiameterMinC; }))->parentWidget());
  cl->addWidget(gbAccept);
  cl->addStretch();

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  // clicked is sent for user actions but not for setChecked. Loading a tool therefore does not run
  // these handlers, and ToolToControls has to call them itself.
  connect(cbActiveRefine, &QCheckBox::clicked, this, [this] { cbActiveRefineClick(); });
  connect(cbActiveRefineMin, &QCheckBox::clicked, this, [this] { cbActiveRefineMinClick(); });
  for (QRadioButton* r : {rbCOG, rbFit}) connect(r, &QRadioButton::clicked, this, [this] { rbRefineTypeClick(); });
  connect(cbActiveRadiusFit, &QCheckBox::clicked, this, [this] { cbActiveRadiusFitClick(); });
  connect(cbActiveRadiusMinC, &QCheckBox::clicked, this, [this] { cbActiveRadiusMinCClick(); });
  connect(cbActiveDiameterMinC, &QCheckBox::clicked, this, [this] { cbActiveDiameterMinCClick(); });
  for (QRadioButton* r : {rbMiddle, rbEdges, rbSelection}) connect(r, &QRadioButton::clicked, this, [this] { SampleModeClick(); });
  connect(bShowTrace, &QPushButton::clicked, this, [this] { bShowTraceClick(); });
}

TCircleGaugerConfig::~TCircleGaugerConfig() {
  // The cast yields null both without a tool and for a tool of another class. Otherwise the tool
  // would keep a chart pointer and a callback into a frame that no longer exists, and would use
  // them in its next run or paste.
  if (auto* t = dynamic_cast<TCircleGauger*>(Tool())) {
    t->ProfileChart = nullptr;
    t->OnPasteRoi = nullptr;
  }
}

// Switches the direct dependants, then lets the two handlers below work out the fields that also
// depend on a second control.
void TCircleGaugerConfig::cbActiveRefineClick() {
  const bool on = cbActiveRefine->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(cbActiveRefineMin), static_cast<QWidget*>(rbCOG), static_cast<QWidget*>(rbFit)})
    w->setEnabled(on);
  cbActiveRefineMinClick();
  rbRefineTypeClick();
}

void TCircleGaugerConfig::cbActiveRefineMinClick() {
  // Both boxes must be checked: with refinement off, the field stays dimmed even if its own box is
  // still checked.
  EnableRow(eRefineMin, cbActiveRefine->isChecked() && cbActiveRefineMin->isChecked());
}

// The three fit settings apply only to the circle fit. They are dimmed when refinement is off or
// the centre of gravity is chosen.
void TCircleGaugerConfig::rbRefineTypeClick() {
  const bool on = cbActiveRefine->isChecked() && rbFit->isChecked();
  // These captions are plain labels, so they are dimmed along with their fields. In rows with a
  // check box as caption, the box must stay usable to switch the row on again.
  for (QLabel* l : {lGoodPoints, lMaxTries, lFitTolerance}) l->setEnabled(on);
  for (QLineEdit* e : {eGoodPoints, eMaxTries, eFitTolerance}) EnableRow(e, on);
}

// Only the field is dimmed. Its text stays, so checking the box again brings the old value back.
void TCircleGaugerConfig::cbActiveRadiusFitClick() { EnableRow(eRadiusFit, cbActiveRadiusFit->isChecked()); }
void TCircleGaugerConfig::cbActiveRadiusMinCClick() { EnableRow(eRadiusMinC, cbActiveRadiusMinC->isChecked()); }
void TCircleGaugerConfig::cbActiveDiameterMinCClick() { EnableRow(eDiameterMinC, cbActiveDiameterMinC->isChecked()); }

// The list of trace numbers matters only when the selection is chosen as the sample mode.
void TCircleGaugerConfig::SampleModeClick() {
  lSelection->setEnabled(rbSelection->isChecked());
  eSelection->setEnabled(rbSelection->isChecked());
}

void TCircleGaugerConfig::bShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

QDialog* TCircleGaugerConfig::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

// The radius takes the third place of the shared line routine. A circle has no fourth value, hence
// the null; copying passes the same fields in the same order.
void TCircleGaugerConfig::bPasteROIClick() { PasteLineROI(eCenterX, eCenterY, eRadius, nullptr, true); }
void TCircleGaugerConfig::bCopyROIClick() { CopyLineROI(eCenterX, eCenterY, eRadius, nullptr); }

// Loads the values first and works out the enabled states afterwards, since the click handlers
// read the check boxes and radio buttons set here. The tool is linked to the chart and the paste
// callback last.
void TCircleGaugerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TCircleGauger&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  dyn_.ToControls(t);
  // A stored value outside the list shows the nearest entry: an EdgeMode of 5 appears as
  // "Threshold". ControlsToTool then stores the shown index 1, so applying the frame replaces the
  // odd value.
  cbMode->setCurrentIndex(std::clamp(t.EdgeMode->Value(), 0, 1));
  cbPolarity->setCurrentIndex(std::clamp(t.Polarity->Value(), 0, 2));
  cbEdgeSelect->setCurrentIndex(std::clamp(t.EdgeSelect->Value(), 0, 2));
  DynBoolToCheckBox(cbActiveRefine, *t.ActiveRefine);
  // The line below shows each RefineType other than 1 as centre of gravity, and ControlsToTool
  // stores that as 0.
  DynBoolToCheckBox(cbActiveRefineMin, *t.ActiveRefineMin);
  (t.RefineType->Value() == 1 ? rbFit : rbCOG)->setChecked(true);
  DynBoolToCheckBox(cbActiveRadiusFit, *t.ActiveRadiusFit);
  DynBoolToCheckBox(cbActiveRadiusMinC, *t.ActiveRadiusMinC);
  DynBoolToCheckBox(cbActiveDiameterMinC, *t.ActiveDiameterMinC);
  // The position in this array is the SampleMode value; ControlsToTool maps the buttons back to
  // the same numbers.
  QRadioButton* samples[] = {rbMiddle, rbEdges, rbSelection};
  samples[std::clamp(t.SampleMode->Value(), 0, 2)]->setChecked(true);
  eSelection->setText(QString::fromStdString(t.Selection->Value()));
  // Also covers cbActiveRefineMinClick and rbRefineTypeClick, which it calls itself.
  cbActiveRefineClick();
  cbActiveRadiusFitClick();
  cbActiveRadiusMinCClick();
  cbActiveDiameterMinCClick();
  SampleModeClick();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // The tool does not own the chart. The pointer stays good only as long as this frame lives, and
  // is null if there is no sample chart.
  t.ProfileChart = chart_.get();
  // Captures this frame, so the callback must not outlive it; the destructor removes it.
  t.OnPasteRoi = [this] { bPasteROIClick(); };
}

void TCircleGaugerConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TCircleGauger*>(Tool());
  if (!t) return;
  // Checks only the bound number fields; the combos, check boxes and radio buttons offer nothing
  // but fixed choices.
  dyn_.Check(*t);
}

// The reverse of ToolToControls. What is shown comes from Value(), but what is stored goes to the
// Constant of the parameter.
void TCircleGaugerConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TCircleGauger*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  dyn_.ToTool(*t);
  t->EdgeMode->Constant = cbMode->currentIndex();
  t->Polarity->Constant = cbPolarity->currentIndex();
  t->EdgeSelect->Constant = cbEdgeSelect->currentIndex();
  CheckBoxToDynBool(cbActiveRefine, *t->ActiveRefine);
  CheckBoxToDynBool(cbActiveRefineMin, *t->ActiveRefineMin);
  // Matches the loading side: 1 for the circle fit, 0 for the centre of gravity.
  t->RefineType->Constant = rbFit->isChecked() ? 1 : 0;
  CheckBoxToDynBool(cbActiveRadiusFit, *t->ActiveRadiusFit);
  CheckBoxToDynBool(cbActiveRadiusMinC, *t->ActiveRadiusMinC);
  CheckBoxToDynBool(cbActiveDiameterMinC, *t->ActiveDiameterMinC);
  // Middle is the remaining case and gives 0, edges give 1 and the selection gives 2.
  t->SampleMode->Constant = rbEdges->isChecked() ? 1 : rbSelection->isChecked() ? 2 : 0;
  // Stored in every sample mode, so the list is still there when the selection is chosen again
  // later.
  t->Selection->Constant = eSelection->text().toStdString();
  t->Visible = OverlayColorSelector->GetShowGraphics();
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

namespace {
// The registration happens while this constant is initialised, which ties the frame to the name
// that TCircleGauger states for it.
const bool registered = [] {
  RegisterConfigFrameOf<TCircleGaugerConfig>(TCircleGauger::ConfigFrameClass);
  return true;
}();
}  // namespace

}  // namespace zyl
