/*
 * Edits a TRadialArcFinder whose numeric parameters are dynamic variables rather than plain
 * fields. Each numeric edit is created through DynEdit, which records the edit together with a
 * function that picks its variable; dyn_ then loads, checks and stores all of them in single
 * calls. Combo boxes, check boxes and radio buttons are outside that list and are copied one by
 * one in ToolToControls and ControlsToTool. The frame also lends the tool a sample chart and a
 * paste callback, both of which the destructor takes back. Small click handlers derive the enabled
 * states, and loading a tool runs them once after the values are set.
 */
#include "tools/edge/ui/RadialArcFinderConfig.h"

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
#include "foundation/ArrBinding.h"
#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/SampleChartProvider.h"
#include "tools/edge/RadialArcFinder.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

using namespace edgeui;

namespace {

using TVar = std::function<TDynVar*(TRadialArcFinder&)>;

// The label can be any widget, so a check box or radio button can stand where the caption would
// be. With a null label column 0 stays empty, as for the RMS factor, which belongs to the combo
// box above it.
void AddRow(QGridLayout* g, int row, QWidget* label, QWidget* w) {
  if (label) g->addWidget(label, row, 0);
  g->addWidget(w, row, 1);
}

// The text's parent is the widget the grid was installed on, so the grid must already belong to a
// group box.
QLabel* Caption(QGridLayout* g, const QString& text) { return new QLabel(text, g->parentWidget()); }

// The controls beside a check box (its parent's other children) follow it.
void EnableSiblings(QAbstractButton* box) {
  // Only the direct children are visited, so the effect ends at the group box that holds the check
  // box. The box itself is left out; otherwise unticking it would disable it and it could not be
  // ticked again.
  for (QWidget* w : box->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != box) {
      // The children inside are set one by one as well, because in Qt enabling a container does
      // not enable a child that was disabled explicitly. This reaches the edits, which sit one
      // level down in their row widgets.
      w->setEnabled(box->isChecked());
      for (QWidget* c : w->findChildren<QWidget*>()) c->setEnabled(box->isChecked());
    }
}

}  // namespace

// An edit made here needs no line of its own in the round trip, since dyn_ covers it. The edit
// sits in a row widget of its own, so callers must add its parentWidget() to the layout, not the
// edit.
QLineEdit* TRadialArcFinderConfig::DynEdit(QWidget* parent, const char* name, TVar var) {
  return dyn_.Add(*this, parent, name, edgeui::TDynEditBindings::Of<TRadialArcFinder>(var));
}

// Builds the controls page by page and connects the signals last. The member pointers are set
// along the way, so a control has to be created before a line that uses it.
TRadialArcFinderConfig::TRadialArcFinderConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TRadialArcFinderConfig");
  sample_ = NewSampleChart(this, "Trace line samples");
  // There may be no sample chart. In that case chart_ stays empty too, and every later use of
  // sample_ has to test for it.
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    chart_ = std::make_unique<TProfileChartAdapter>(sample_.get());
  }
  using T = TRadialArcFinder;

  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto [left, right] = Columns(setup);
  gbReference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip("reference for baseline");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  gbTraceLines = Group(setup, "gbTraceLines", "Trace lines");
  auto* tg = new QGridLayout(gbTraceLines);
  // One counter serves several grids. The row lambda captures it by reference and raises it after
  // each row, so it must be set back to 0 before the next grid that uses the lambda.
  int r = 0;
  auto row = [&](QGridLayout* g, const QString& caption, QLineEdit* e) { AddRow(g, r++, Caption(g, caption), e->parentWidget()); };
  row(tg, "Center-x", eCenterX = DynEdit(gbTraceLines, "eCenterX", [](T& t) { return t.Center->X; }));
  row(tg, "Center-y", eCenterY = DynEdit(gbTraceLines, "eCenterY", [](T& t) { return t.Center->Y; }));
  row(tg, "Sector angle", eSectorA = DynEdit(gbTraceLines, "eSectorA", [](T& t) { return t.Sector; }));
  row(tg, "Sector width", eSectorB = DynEdit(gbTraceLines, "eSectorB", [](T& t) { return t.SectorWid; }));
  row(tg, "Inner radius", eInnerRange = DynEdit(gbTraceLines, "eInnerRange", [](T& t) { return t.InnerRange; }));
  row(tg, "Outer radius", eOuterRange = DynEdit(gbTraceLines, "eOuterRange", [](T& t) { return t.OuterRange; }));
  row(tg, "Angle step", eCombStep = DynEdit(gbTraceLines, "eCombStep", [](T& t) { return t.CombStep; }));
  row(tg, "Trace step (pixels)", eSampleStep = DynEdit(gbTraceLines, "eSampleStep", [](T& t) { return t.SampleStep; }));
  row(tg, "Trace line width", eLineWid = DynEdit(gbTraceLines, "eLineWid", [](T& t) { return t.LineWid; }));
  bPasteROI = Button(gbTraceLines, "bPasteROI", "Paste ROI");
  bPasteROI->setToolTip("Paste ROI from Clipboard");
  bCopyROI = Button(gbTraceLines, "bCopyROI", "Copy ROI");
  bCopyROI->setToolTip("Copy ROI to Clipboard");
  auto* rb = new QHBoxLayout;
  rb->addWidget(bPasteROI);
  rb->addWidget(bCopyROI);
  // Nine rows were added above, numbers 0 to 8, so the buttons land in row 9 and span both
  // columns.
  tg->addLayout(rb, r++, 0, 1, 2);
  left->addWidget(gbTraceLines);
  left->addStretch();
  QGroupBox* gbFilter = Group(setup, "gbFilter", "Filter");
  auto* fg = new QGridLayout(gbFilter);
  r = 0;
  row(fg, "Smooth base", eSmoothBase = DynEdit(gbFilter, "eSmoothBase", [](T& t) { return t.SmoothBase; }));
  row(fg, "Smooth counter", eSmoothCount = DynEdit(gbFilter, "eSmoothCount", [](T& t) { return t.SmoothCount; }));
  row(fg, "Differentiation", eDifferentiation = DynEdit(gbFilter, "eDifferentiation", [](T& t) { return t.Differentiation; }));
  cbEdgeMode = new QComboBox(gbFilter);
  cbEdgeMode->setObjectName("cbEdgeMode");
  cbEdgeMode->addItems({"Peaks", "Threshold"});
  AddRow(fg, r++, Caption(fg, "Mode"), cbEdgeMode);
  right->addWidget(gbFilter);
  QGroupBox* gbStrings = Group(setup, "gbStringResults", "String results");
  auto* sl = new QVBoxLayout(gbStrings);
  cbStringPointResult = Check(gbStrings, "cbStringPointResult", "Create string result with fitted point coordinates");
  cbStringCircleResult = Check(gbStrings, "cbStringCircleResult", "Create string result with found circle");
  sl->addWidget(cbStringPointResult);
  sl->addWidget(cbStringCircleResult);
  right->addWidget(gbStrings);
  QGroupBox* gbPasses = Group(setup, "gbPasses", "Passes");
  cbDualPass = Check(gbPasses, "cbDualPass", "Dual pass");
  (new QVBoxLayout(gbPasses))->addWidget(cbDualPass);
  right->addWidget(gbPasses);
  right->addStretch();

  // ---- Advanced ----
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [al, ar] = Columns(adv);
  QGroupBox* gbFit = Group(adv, "gbArcFit", "Arc fit");
  auto* ag = new QGridLayout(gbFit);
  r = 0;
  row(ag, "Fit tolerance", eFitTolerance = DynEdit(gbFit, "eFitTolerance", [](T& t) { return t.FitTolerance; }));
  // Taking r++ here keeps the counter right: tolerance is row 0, the units row 1 and the goodness
  // row 2. A fixed number without the increment would put two widgets in one cell.
  ag->addWidget(Units(gbFit, "pFitUnits", rbFitRef, "rbFitRef", rbFitPix, "rbFitPix"), r++, 1);
  row(ag, "Goodness (points)", eGoodPoints = DynEdit(gbFit, "eGoodPoints", [](T& t) { return t.GoodPoints; }));
  al->addWidget(gbFit);
  QGroupBox* gbSearch = Group(adv, "gbArcSearch", "Arc search parameters");
  auto* sg = new QGridLayout(gbSearch);
  rbRisk = Radio(gbSearch, "rbRisk", "Search risk (PPM)", 1);
  rbMaxSearchCount = Radio(gbSearch, "rbMaxSearchCount", "Max search count", 0);
  // The radio button takes the place of the caption. This grid counts its rows by hand and leaves
  // r alone.
  AddRow(sg, 0, rbRisk, (eRisk = DynEdit(gbSearch, "eRisk", [](T& t) { return t.Risk; }))->parentWidget());
  AddRow(sg, 1, rbMaxSearchCount, (eMaxSearchCount = DynEdit(gbSearch, "eMaxSearchCount", [](T& t) { return t.MaxSearchCount; }))->parentWidget());
  cbMatchSelect = new QComboBox(gbSearch);
  cbMatchSelect->setObjectName("cbMatchSelect");
  // The positions are the stored MatchMode values 0 to 3. A change in the list must be matched by
  // the clamp in ToolToControls and by the test for 3 in cbMatchSelectChange.
  cbMatchSelect->addItems({"Best match (min RMS)", "First match", "Most points", "RMS factor (0=Count, 100=RMS)"});
  AddRow(sg, 2, Caption(sg, "Match select"), cbMatchSelect);
  eRMSFactor = DynEdit(gbSearch, "eRMSFactor", [](T& t) { return t.RMSFactor; });
  AddRow(sg, 3, nullptr, eRMSFactor->parentWidget());
  al->addWidget(gbSearch);
  // This has to run before eSelection and the sample radio buttons are used below, as nothing else
  // in the constructor creates them.
  const TSampleGroup samples = AddSampleGroup(adv);
  QGroupBox* gbSamples = samples.Box;
  QGridLayout* pg = samples.Grid;
  eSelection->setToolTip("Line numbers separated by commas or spaces, or ranges (e.g. 1-3)");
  cbShowFirst = Check(gbSamples, "cbShowFirst", "Show first pass");
  pg->addWidget(cbShowFirst, 5, 0, 1, 2);
  al->addWidget(gbSamples);
  al->addStretch();
  QGroupBox* gbEdge = Group(adv, "gbEdgeDetection", "Edge detection");
  auto* eg = new QGridLayout(gbEdge);
  lThreshold = Label(gbEdge, "lThreshold", "Threshold");
  eThreshold = DynEdit(gbEdge, "eThreshold", [](T& t) { return t.Threshold; });
  eThreshold->setToolTip("threshold for edge detection");
  AddRow(eg, 0, lThreshold, eThreshold->parentWidget());
  cbPolarity = new QComboBox(gbEdge);
  cbPolarity->setObjectName("cbPolarity");
  cbPolarity->setToolTip("edge transition polarity");
  cbPolarity->addItems({"Dark to light", "Light to dark", "All transitions"});
  AddRow(eg, 1, Caption(eg, "Polarity"), cbPolarity);
  cbEdgeFilter = new QComboBox(gbEdge);
  cbEdgeFilter->setObjectName("cbEdgeFilter");
  cbEdgeFilter->addItems({"All points", "First point", "Last point", "Largest gradient"});
  AddRow(eg, 2, Caption(eg, "Edge filter"), cbEdgeFilter);
  // The check box acts as the caption of its own row, with the distance edit beside it and the
  // units in row 4 beneath. The two rows after it are built in the same way.
  cbRemoveCloseActive = Check(gbEdge, "cbRemoveCloseActive", "Remove points closer than");
  AddRow(eg, 3, cbRemoveCloseActive, (eCloseDistance = DynEdit(gbEdge, "eCloseDistance", [](T& t) { return t.CloseDistance; }))->parentWidget());
  pCloseUnits = Units(gbEdge, "pCloseUnits", rbCloseRef, "rbCloseRef", rbClosePix, "rbClosePix");
  eg->addWidget(pCloseUnits, 4, 1);
  cbPThresholdActive = Check(gbEdge, "cbPThresholdActive", "Percent threshold");
  AddRow(eg, 5, cbPThresholdActive, (ePThreshold = DynEdit(gbEdge, "ePThreshold", [](T& t) { return t.PThreshold; }))->parentWidget());
  cbMaxThresholdActive = Check(gbEdge, "cbMaxThresholdActive", "Max threshold (peaks only)");
  AddRow(eg, 6, cbMaxThresholdActive, (eMaxThreshold = DynEdit(gbEdge, "eMaxThreshold", [](T& t) { return t.MaxThreshold; }))->parentWidget());
  ar->addWidget(gbEdge);
  ar->addStretch();

  // ---- Constraints ----
  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto* consl = new QVBoxLayout(cons);
  auto* cl = new QHBoxLayout;
  consl->addLayout(cl);
  consl->addStretch();
  // Builds one minimum and maximum group. The control pointers come in by reference because they
  // are the frame's members and get their values here; the two functions choose the variables
  // behind the edits.
  auto limits = [&](const char* group, const QString& caption, QCheckBox*& active, const char* activeName, QLineEdit*& lo,
                    const char* loName, TVar loVar, QLineEdit*& hi, const char* hiName, TVar hiVar, QCheckBox*& inv,
                    const char* invName) {
    // Every limit needs a group box of its own: EnableSiblings acts on all children of the check
    // box's parent, so two limits in one box would switch each other on and off.
    QGroupBox* g = Group(cons, group, caption);
    auto* gl = new QGridLayout(g);
    active = Check(g, activeName, "Active");
    gl->addWidget(active, 0, 0, 1, 2);
    AddRow(gl, 1, new QLabel("Min", g), (lo = DynEdit(g, loName, loVar))->parentWidget());
    AddRow(gl, 2, new QLabel("Max", g), (hi = DynEdit(g, hiName, hiVar))->parentWidget());
    inv = Check(g, invName, "Inv");
    gl->addWidget(inv, 3, 0, 1, 2);
    cl->addWidget(g);
  };
  limits("gbRadius", "Radius", cbRadiusActive, "cbRadiusActive", eRadiusMin, "eRadiusMin", [](T& t) { return t.RadiusMin; },
         eRadiusMax, "eRadiusMax", [](T& t) { return t.RadiusMax; }, cbRadiusInvert, "cbRadiusInvert");
  limits("gbGradient", "Gradient", cbGradientActive, "cbGradientActive", eGradientMin, "eGradientMin",
         [](T& t) { return t.GradientMin; }, eGradientMax, "eGradientMax", [](T& t) { return t.GradientMax; },
         cbGradientInvert, "cbGradientInvert");

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  // The connections come after all pages are built, so a handler cannot meet a control that does
  // not exist yet.
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  for (QRadioButton* b : {rbRisk, rbMaxSearchCount}) connect(b, &QRadioButton::clicked, this, [this] { riskModeClick(); });
  // Unlike clicked, this signal is also sent when code changes the index. Adding items to an empty
  // combo box selects the first one and sends it, so connecting before the list was filled would
  // have run the handler before eRMSFactor was created.
  connect(cbMatchSelect, &QComboBox::currentIndexChanged, this, [this] { cbMatchSelectChange(); });
  connect(cbPThresholdActive, &QCheckBox::clicked, this, [this] { cbPThresholdActiveClick(); });
  connect(cbMaxThresholdActive, &QCheckBox::clicked, this, [this] { cbMaxThresholdActiveClick(); });
  connect(cbRemoveCloseActive, &QCheckBox::clicked, this, [this] { cbRemoveCloseActiveClick(); });
  connect(cbRadiusActive, &QCheckBox::clicked, this, [this] { cbRadiusActiveClick(); });
  connect(cbGradientActive, &QCheckBox::clicked, this, [this] { cbGradientActiveClick(); });
  for (QRadioButton* b : {rbMiddle, rbEdges, rbSelection}) connect(b, &QRadioButton::clicked, this, [this] { SampleModeClick(); });
  connect(bShowTrace, &QPushButton::clicked, this, [this] { bShowTraceClick(); });
}

// The tool may outlive the frame, and both members refer to objects of this frame: the chart
// adapter and a lambda that captures this. The dynamic_cast gives null when there is no tool, and
// then nothing is done.
TRadialArcFinderConfig::~TRadialArcFinderConfig() {
  if (auto* t = dynamic_cast<TRadialArcFinder*>(Tool())) {
    t->ProfileChart = nullptr;
    t->OnPasteRoi = nullptr;
  }
}

// Just one of the two limits is open for typing, the one whose radio button is chosen. The other
// keeps its content and is still stored by dyn_.
void TRadialArcFinderConfig::riskModeClick() {
  EnableRow(eMaxSearchCount, rbMaxSearchCount->isChecked());
  EnableRow(eRisk, rbRisk->isChecked());
}

// Index 3 is the "RMS factor" entry, the only one for which the weight between count and RMS can
// be typed in.
void TRadialArcFinderConfig::cbMatchSelectChange() { EnableRow(eRMSFactor, cbMatchSelect->currentIndex() == 3); }

// The absolute threshold stays editable in both states, but next to a percentage it is captioned
// as the minimum, so the label has to change along with the row.
void TRadialArcFinderConfig::cbPThresholdActiveClick() {
  EnableRow(ePThreshold, cbPThresholdActive->isChecked());
  lThreshold->setText(cbPThresholdActive->isChecked() ? "Min threshold" : "Threshold");
}

void TRadialArcFinderConfig::cbMaxThresholdActiveClick() { EnableRow(eMaxThreshold, cbMaxThresholdActive->isChecked()); }

// The units panel is not part of the edit's row, so it needs a call of its own.
void TRadialArcFinderConfig::cbRemoveCloseActiveClick() {
  EnableRow(eCloseDistance, cbRemoveCloseActive->isChecked());
  pCloseUnits->setEnabled(cbRemoveCloseActive->isChecked());
}

// Everything else in the group follows the check box: both edits, their captions and the "Inv"
// box.
void TRadialArcFinderConfig::cbRadiusActiveClick() { EnableSiblings(cbRadiusActive); }
void TRadialArcFinderConfig::cbGradientActiveClick() { EnableSiblings(cbGradientActive); }

// The list of line numbers is open only in the selection mode; in the other two it is kept but
// disabled.
void TRadialArcFinderConfig::SampleModeClick() {
  lSelection->setEnabled(rbSelection->isChecked());
  eSelection->setEnabled(rbSelection->isChecked());
}

// The dialog is opened with show(), so it does not block the frame. Without a sample chart the
// click has no effect.
void TRadialArcFinderConfig::bShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

// Gives null when no sample chart could be created, so callers must test the result.
QDialog* TRadialArcFinderConfig::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

// Serves both the button and the tool's OnPasteRoi callback. It works on the edits, so the tool
// itself gets the pasted values only with the next ControlsToTool.
void TRadialArcFinderConfig::bPasteROIClick() {
  float band = 0;
  try {
    // The band is the distance between the radii as they stand in the edits, including changes not
    // yet applied: an inner radius of 20 and an outer one of 50 give 30. It must be taken before
    // the paste, which is handed the same two edits.
    band = GetEditFloat(eOuterRange) - GetEditFloat(eInnerRange);
  } catch (const EConvertError&) {
    // If either text is not a plain number, the current values of the tool's variables are used
    // for both radii. With no tool the band stays 0.
    if (auto* t = static_cast<TRadialArcFinder*>(Tool())) band = t->OuterRange->Value() - t->InnerRange->Value();
  }
  PasteRadialLineROI(eCenterX, eCenterY, eInnerRange, eOuterRange, eSectorA, band, true);
}

// Copies what the edits show, not what the tool holds. The sector width is not among the edits
// passed here, nor in the paste.
void TRadialArcFinderConfig::bCopyROIClick() { CopyRadialLineROI(eCenterX, eCenterY, eInnerRange, eOuterRange, eSectorA); }

// Loads in three steps: the values, then the enabled states that follow from them, then the links
// from the tool back to this frame. The cast is unchecked, so the tool must be a TRadialArcFinder.
void TRadialArcFinderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TRadialArcFinder&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  // Fills every edit that was created through DynEdit; the lines below handle only the other kinds
  // of control.
  dyn_.ToControls(t);
  cbEdgeMode->setCurrentIndex(std::clamp(t.EdgeMode->Value(), 0, 1));
  DynBoolToCheckBox(cbStringPointResult, *t.StringResult);
  DynBoolToCheckBox(cbStringCircleResult, *t.StringCircleResult);
  DynBoolToCheckBox(cbDualPass, *t.DualPass);
  (t.ToleranceInPixels->Value() ? rbFitPix : rbFitRef)->setChecked(true);
  (t.RiskMode->Value() == 1 ? rbRisk : rbMaxSearchCount)->setChecked(true);
  // The upper bound is the last index of the list built in the constructor. An out of range value
  // such as 9 is shown as entry 3, and applying the frame would store that 3.
  cbMatchSelect->setCurrentIndex(std::clamp(t.MatchMode->Value(), 0, 3));
  cbPolarity->setCurrentIndex(std::clamp(t.Polarity->Value(), 0, 2));
  cbEdgeFilter->setCurrentIndex(std::clamp(t.EdgeFilter->Value(), 0, 3));
  DynBoolToCheckBox(cbRemoveCloseActive, *t.RemoveClose);
  (t.PixelClose->Value() ? rbClosePix : rbCloseRef)->setChecked(true);
  DynBoolToCheckBox(cbPThresholdActive, *t.PThresholdActive);
  DynBoolToCheckBox(cbMaxThresholdActive, *t.MaxThresholdActive);
  // The order of the array is the coding of SampleMode: 0 middle, 1 edges, 2 selection.
  // ControlsToTool writes the same numbers, so the two places must change together.
  QRadioButton* samples[] = {rbMiddle, rbEdges, rbSelection};
  samples[std::clamp(t.SampleMode->Value(), 0, 2)]->setChecked(true);
  eSelection->setText(QString::fromStdString(t.Selection->Value()));
  DynBoolToCheckBox(cbShowFirst, *t.ShowFirst);
  DynBoolToCheckBox(cbRadiusActive, *t.RadiusActive);
  DynBoolToCheckBox(cbRadiusInvert, *t.RadiusInvert);
  DynBoolToCheckBox(cbGradientActive, *t.GradientActive);
  DynBoolToCheckBox(cbGradientInvert, *t.GradientInvert);
  // Setting the controls from code does not send clicked, so each handler is called once here.
  // They read the boxes set above and must come after them.
  riskModeClick();
  // Needed although the combo box signals changes by itself: if the loaded index equals the
  // current one, no signal is sent and the RMS row would keep its old state.
  cbMatchSelectChange();
  cbPThresholdActiveClick();
  cbMaxThresholdActiveClick();
  cbRemoveCloseActiveClick();
  cbRadiusActiveClick();
  cbGradientActiveClick();
  SampleModeClick();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // A tool with a template name gets the reference and the trace line groups marked.
  if (!t.TemplateName().empty()) {
    MarkTemplated(gbReference);
    MarkTemplated(gbTraceLines);
  }
  // This is null when there is no sample chart. The adapter still belongs to the frame, which is
  // why the destructor resets the pointer.
  t.ProfileChart = chart_.get();
  t.OnPasteRoi = [this] { bPasteROIClick(); };
}

// The check needs the tool as well as the texts, so without a tool just the base class part is
// done. Combo boxes and radio buttons need no check, as they can only hold valid choices.
void TRadialArcFinderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TRadialArcFinder*>(Tool());
  if (!t) return;
  dyn_.Check(*t);
}

// Mirrors ToolToControls. Values are read there through Value() but written here to Constant, the
// part of a dynamic variable that this frame sets for its boxes and buttons.
void TRadialArcFinderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TRadialArcFinder*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  // Stores all DynEdit parameters at once, including those whose rows are disabled at the moment.
  dyn_.ToTool(*t);
  t->EdgeMode->Constant = cbEdgeMode->currentIndex();
  CheckBoxToDynBool(cbStringPointResult, *t->StringResult);
  CheckBoxToDynBool(cbStringCircleResult, *t->StringCircleResult);
  CheckBoxToDynBool(cbDualPass, *t->DualPass);
  t->ToleranceInPixels->Constant = rbFitPix->isChecked();
  // Loading takes only 1 as the risk search and everything else as the search count, so a RiskMode
  // of 2 comes back as 0.
  t->RiskMode->Constant = rbRisk->isChecked() ? 1 : 0;
  t->MatchMode->Constant = cbMatchSelect->currentIndex();
  t->Polarity->Constant = cbPolarity->currentIndex();
  t->EdgeFilter->Constant = cbEdgeFilter->currentIndex();
  CheckBoxToDynBool(cbRemoveCloseActive, *t->RemoveClose);
  t->PixelClose->Constant = rbClosePix->isChecked();
  CheckBoxToDynBool(cbPThresholdActive, *t->PThresholdActive);
  CheckBoxToDynBool(cbMaxThresholdActive, *t->MaxThresholdActive);
  // The middle mode is the fallback: with neither of the other two buttons chosen the result is 0.
  t->SampleMode->Constant = rbEdges->isChecked() ? 1 : rbSelection->isChecked() ? 2 : 0;
  // The list is stored as typed; neither its numbers nor its ranges are examined in this frame.
  t->Selection->Constant = eSelection->text().toStdString();
  CheckBoxToDynBool(cbShowFirst, *t->ShowFirst);
  CheckBoxToDynBool(cbRadiusActive, *t->RadiusActive);
  CheckBoxToDynBool(cbRadiusInvert, *t->RadiusInvert);
  CheckBoxToDynBool(cbGradientActive, *t->GradientActive);
  CheckBoxToDynBool(cbGradientInvert, *t->GradientInvert);
  // The overlay items were handed to the selector as a pointer to the tool's own list, so only the
  // visibility flag is copied here.
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

namespace {
// Runs during static initialisation, before any frame is asked for, and ties this frame to the
// class name given by the tool. The lambda returns a value only so that a constant can be
// initialised with it.
const bool registered = [] {
  RegisterConfigFrameOf<TRadialArcFinderConfig>(TRadialArcFinder::ConfigFrameClass);
  return true;
}();
}  // namespace

}  // namespace zyl
