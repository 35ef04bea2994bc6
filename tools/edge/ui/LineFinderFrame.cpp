/*
 * Builds and runs the settings pages shared by two line finder tools, as one class template
 * instantiated per tool type. BuildPages creates the controls and registers the edits bound to
 * tool variables in dyn_, each with an accessor for its variable. ToolToControls then fills the
 * controls from a tool, ValidateControls checks the entries and ControlsToTool writes them back.
 * Combos, radio buttons and checkboxes are carried by hand in the load and the store, so those two
 * methods have to mirror each other. After a load the tool holds a chart pointer and a callback
 * into the frame, which the destructor takes away again.
 */
#include "tools/edge/ui/LineFinderFrame.h"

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
#include <cstdlib>
#include <type_traits>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/SampleChartProvider.h"
#include "foundation/ui/Prompt.h"
#include "tools/edge/LineFinder2.h"
#include "tools/edge/SingleLineFinder.h"
#include "tools/edge/ui/CustomCurveDlg.h"

namespace zyl::edgeui {

namespace {

// The label takes its parent from the grid, so the grid must already be installed on a widget when
// a labelled row is added. An empty label leaves column 0 free.
void AddRow(QGridLayout* g, int row, const QString& label, QWidget* w) {
  if (!label.isEmpty()) {
    auto* l = new QLabel(label, g->parentWidget());
    // The buddy is the only link between a label and its row. EnableLabelledRow finds the label
    // through it, so a label added without a buddy would keep its state when the row is switched.
    l->setBuddy(w);
    g->addWidget(l, row, 0);
  }
  g->addWidget(w, row, 1);
}

// The edit's row and the label beside it.
void EnableLabelledRow(QLineEdit* e, bool on) {
  EnableRow(e, on);
  // An edit made by DynEdit sits inside a row widget, and it is that row, not the edit, that
  // AddRow received as the buddy. The label is a sibling of the row, hence the search among the
  // direct children of the row's parent.
  QWidget* row = e->parentWidget();
  for (QLabel* l : row->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (l->buddy() == row) l->setEnabled(on);
}

}  // namespace

// Lets a checkbox switch everything that shares its parent. The box itself is left out, otherwise
// unchecking it would disable it and it could not be checked again. Only direct children are
// visited, since Qt disables the contents of a disabled widget along with it. The box must
// therefore sit directly in the group it controls.
void EnableSiblings(QAbstractButton* box) {
  for (QWidget* w : box->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != box) w->setEnabled(box->isChecked());
}

// Creates an edit and ties it to a tool variable in one step. The accessor is kept in dyn_, so the
// single calls to dyn_ in the load, check and store methods cover the edit without further code
// there. The returned edit lives in a row widget of its own, which is why callers place its
// parentWidget() in the layout and not the edit.
template <class T>
QLineEdit* TLineFinderFrame<T>::DynEdit(QWidget* parent, const char* name, TVar var) {
  return dyn_.Add(*this, parent, name, TDynEditBindings::Of<T>(var));
}

// Builds a group with an Active box and up to two limits, and hands the new controls back through
// the reference parameters. A null loName skips the minimum: lo is then left untouched and grid
// row 1 stays empty. The box is a direct child of the group, as EnableSiblings needs. Rows 0 to 2
// are taken here, so a caller can add more from row 3 on.
template <class T>
QGroupBox* TLineFinderFrame<T>::MinMax(QWidget* page, const char* group, const QString& caption, QCheckBox*& active,
                                       const char* activeName, QLineEdit*& lo, const char* loName, TVar loVar,
                                       QLineEdit*& hi, const char* hiName, TVar hiVar) {
  QGroupBox* g = Group(page, group, caption);
  auto* gl = new QGridLayout(g);
  active = Check(g, activeName, "Active");
  gl->addWidget(active, 0, 0, 1, 2);
  if (loName) AddRow(gl, 1, "Min", (lo = DynEdit(g, loName, loVar))->parentWidget());
  AddRow(gl, 2, "Max", (hi = DynEdit(g, hiName, hiVar))->parentWidget());
  return g;
}

// Creates no controls. BuildPages has to run before the frame can load, check or store a tool.
template <class T>
TLineFinderFrame<T>::TLineFinderFrame(QWidget* parent) : TCustomCheckerToolConfig(parent) {}

// Creates the pages, then connects the signals at the end, when the controls exist. The Build
// hooks are called at fixed points, so what they add lands between the shared groups or above the
// closing stretch of a column. The texts supply the object names and captions that differ between
// the tools.
template <class T>
void TLineFinderFrame<T>::BuildPages(const TLineFinderTexts& texts) {
  sample_ = NewSampleChart(this, "Trace line samples");
  // Without a chart provider sample_ is null and chart_ stays null too. The frame still works: the
  // tool is then given a null ProfileChart and the trace button does nothing.
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    chart_ = std::make_unique<TProfileChartAdapter>(sample_.get());
  }
  RegionKind = 1;

  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto [left, right] = Columns(setup);
  gbReference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  gbTraceLines = Group(setup, "gbTraceLines", "Trace lines");
  auto* tl = new QVBoxLayout(gbTraceLines);
  // Centre and angle get a container of their own, as do the two sizes below, so that
  // ToolToControls can mark each set as a whole when the tool comes from a template.
  pCenter = new QWidget(gbTraceLines);
  pCenter->setObjectName("pCenterAngle");
  auto* cg = new QGridLayout(pCenter);
  cg->setContentsMargins(0, 0, 0, 0);
  AddRow(cg, 0, "Center-x", (eCenterX = DynEdit(pCenter, "eCenterX", [](T& t) { return t.Center->X; }))->parentWidget());
  AddRow(cg, 1, "Center-y", (eCenterY = DynEdit(pCenter, "eCenterY", [](T& t) { return t.Center->Y; }))->parentWidget());
  AddRow(cg, 2, "Angle", (eAngle = DynEdit(pCenter, "eAngle", [](T& t) { return t.Angle; }))->parentWidget());
  tl->addWidget(pCenter);
  pSize = new QWidget(gbTraceLines);
  pSize->setObjectName("pSize");
  auto* zg = new QGridLayout(pSize);
  zg->setContentsMargins(0, 0, 0, 0);
  AddRow(zg, 0, "Width", (eWidth = DynEdit(pSize, "eWidth", [](T& t) { return t.Size->X; }))->parentWidget());
  AddRow(zg, 1, "Length", (eLength = DynEdit(pSize, "eLength", [](T& t) { return t.Size->Y; }))->parentWidget());
  tl->addWidget(pSize);
  auto* mg = new QGridLayout;
  // Both radio buttons have the same parent, which makes them exclude each other in Qt. Moving one
  // into another container would allow both to be checked.
  rbUseTraceLineCount = Radio(gbTraceLines, "rbUseTraceLineCount", "Count", 0);
  rbUseTraceLineDist = Radio(gbTraceLines, "rbUseTraceLineDist", "Distance", 1);
  mg->addWidget(rbUseTraceLineCount, 0, 0);
  eTraceLineCount = DynEdit(gbTraceLines, "eTraceLineCount", [](T& t) { return t.TraceLineCount; });
  tl->addLayout(mg);
  auto* og = new QGridLayout;
  tl->addLayout(og);
  mg->addWidget(rbUseTraceLineDist, 1, 0);
  eTraceLineDist = DynEdit(gbTraceLines, "eTraceLineDist", [](T& t) { return t.TraceLineDist; });
  mg->addWidget(eTraceLineDist->parentWidget(), 1, 1);
  mg->addWidget(eTraceLineCount->parentWidget(), 0, 1);
  eLineWid = DynEdit(gbTraceLines, "eLineWid", [](T& t) { return t.TraceLinWid; });
  eSampleStep = DynEdit(gbTraceLines, "eSampleStep", [](T& t) { return t.SampleStep; });
  og->addWidget(new QLabel("Width", gbTraceLines), 0, 0);
  og->addWidget(eLineWid->parentWidget(), 0, 1);
  og->addWidget(new QLabel("Step (pixels)", gbTraceLines), 1, 0);
  og->addWidget(eSampleStep->parentWidget(), 1, 1);
  // the label columns of the four grids line up
  for (QGridLayout* g : {cg, zg, mg, og}) g->setColumnMinimumWidth(0, 110);
  // The shared load and store code does not touch this box directly, nor order_, invOrder_ and
  // sampleOption_. Their values are left to the tool-specific hooks.
  combOption_ = Check(gbTraceLines, texts.CombOptionName, texts.CombOptionCaption);
  og->addWidget(combOption_, 2, 0, 1, 2);
  bPasteROI = Button(gbTraceLines, "bPasteROI", "Paste ROI");
  bPasteROI->setToolTip("Paste ROI from clipboard");
  bCopyROI = Button(gbTraceLines, "bCopyROI", "Copy ROI");
  bCopyROI->setToolTip("Copy ROI to clipboard");
  auto* rb = new QHBoxLayout;
  rb->addWidget(bPasteROI);
  rb->addWidget(bCopyROI);
  tl->addLayout(rb);
  left->addWidget(gbTraceLines);
  left->addStretch();

  gbFilter = Group(setup, "gbFilter", "Filter");
  auto* fg = new QGridLayout(gbFilter);
  AddRow(fg, 0, "Smooth base", (eSmoothBase = DynEdit(gbFilter, "eSmoothBase", [](T& t) { return t.SmoothBase; }))->parentWidget());
  AddRow(fg, 1, "Smooth counter", (eSmoothCount = DynEdit(gbFilter, "eSmoothCount", [](T& t) { return t.SmoothCount; }))->parentWidget());
  AddRow(fg, 2, "Differentiation",
         (eDifferentiation = DynEdit(gbFilter, "eDifferentiation", [](T& t) { return t.Differentiation; }))->parentWidget());
  cbMode = new QComboBox(gbFilter);
  cbMode->setObjectName("cbMode");
  // The position in the list is the value stored in EdgeMode, and cbModeChange compares it with 2
  // for curve correlation. Inserting or reordering entries would change the meaning of stored
  // settings.
  cbMode->addItems({"Peaks", "Threshold", "Curve correlation"});
  AddRow(fg, 3, "Mode", cbMode);
  right->addWidget(gbFilter);
  gbEdgeDetection = Group(setup, "gbEdgeDetection", "Edge detection");
  auto* eg = new QGridLayout(gbEdgeDetection);
  cbPolarity = new QComboBox(gbEdgeDetection);
  cbPolarity->setObjectName("cbPolarity");
  // Here too the index is the stored value, from 0 to 3. A new entry also needs the upper limit of
  // the clamp in ToolToControls raised.
  cbPolarity->addItems({"Ignore polarity", "Negative (light to dark)", "Positive (dark to light)", "Negative and positive"});
  eg->addWidget(cbPolarity, 0, 0, 1, 2);
  lThreshold = Label(gbEdgeDetection, "lThreshold", "Threshold");
  eThreshold = DynEdit(gbEdgeDetection, "eThreshold", [](T& t) { return t.Threshold; });
  eg->addWidget(lThreshold, 1, 0);
  eg->addWidget(eThreshold->parentWidget(), 1, 1);
  cbPThresholdActive = Check(gbEdgeDetection, "cbPThresholdActive", "Percent threshold");
  ePThreshold = DynEdit(gbEdgeDetection, "ePThreshold", [](T& t) { return t.PThreshold; });
  eg->addWidget(cbPThresholdActive, 2, 0);
  eg->addWidget(ePThreshold->parentWidget(), 2, 1);
  cbMaxThresholdActive = Check(gbEdgeDetection, "cbMaxThresholdActive", "Max threshold (peaks only)");
  eMaxThreshold = DynEdit(gbEdgeDetection, "eMaxThreshold", [](T& t) { return t.MaxThreshold; });
  eg->addWidget(cbMaxThresholdActive, 3, 0);
  eg->addWidget(eMaxThreshold->parentWidget(), 3, 1);
  right->addWidget(gbEdgeDetection);
  gbCorrelation = Group(setup, "gbCorrelation", "Correlation search");
  auto* kg = new QGridLayout(gbCorrelation);
  rbStep = Radio(gbCorrelation, "rbStep", "Step", 0);
  rbPulse = Radio(gbCorrelation, "rbPulse", "Pulse", 1);
  rbCustom = Radio(gbCorrelation, "rbCustom", "Custom", 2);
  auto* shapes = new QHBoxLayout;
  shapes->addWidget(rbStep);
  shapes->addWidget(rbPulse);
  shapes->addWidget(rbCustom);
  kg->addLayout(shapes, 0, 0, 1, 2);
  eLeading = DynEdit(gbCorrelation, "eLeading", [](T& t) { return t.Leading; });
  eTrailing = DynEdit(gbCorrelation, "eTrailing", [](T& t) { return t.Trailing; });
  eSlopeWidth = DynEdit(gbCorrelation, "eSlopeWidth", [](T& t) { return t.SlopeWidth; });
  ePulseWidth = DynEdit(gbCorrelation, "ePulseWidth", [](T& t) { return t.PulseWidth; });
  AddRow(kg, 1, "Leading", eLeading->parentWidget());
  AddRow(kg, 2, "Trailing", eTrailing->parentWidget());
  AddRow(kg, 3, "Slope", eSlopeWidth->parentWidget());
  AddRow(kg, 4, "Width", ePulseWidth->parentWidget());
  bEditCustom = Button(gbCorrelation, "bEditCustom", "Edit...");
  kg->addWidget(bEditCustom, 5, 1);
  cbMinStdActive = Check(gbCorrelation, "cbMinStdActive", "Minimum Std for match");
  eMinStd = DynEdit(gbCorrelation, "eMinStd", [](T& t) { return t.MinStd; });
  kg->addWidget(cbMinStdActive, 6, 0);
  kg->addWidget(eMinStd->parentWidget(), 6, 1);
  cbNormalizedCorr = Check(gbCorrelation, "cbNormalizedCorr", "Use normalized correlation");
  kg->addWidget(cbNormalizedCorr, 7, 0, 1, 2);
  right->addWidget(gbCorrelation);
  right->addStretch();
  frameui::AlignFirstColumns({gbFilter, gbEdgeDetection, gbCorrelation});

  // ---- Advanced ----
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [al, ar] = Columns(adv);
  QGroupBox* gbLineFit = Group(adv, "gbLineFit", "Line fit");
  auto* lg = new QGridLayout(gbLineFit);
  AddRow(lg, 0, "Fit tolerance", (eFitTolerance = DynEdit(gbLineFit, "eFitTolerance", [](T& t) { return t.FitTolerance; }))->parentWidget());
  lg->addWidget(Units(gbLineFit, "pFitUnits", rbFitRef, "rbFitRef", rbFitPix, "rbFitPix"), 1, 1);
  AddRow(lg, 2, "Minimum number of points", (eGoodCount = DynEdit(gbLineFit, "eGoodCount", [](T& t) { return t.GoodCount; }))->parentWidget());
  al->addWidget(gbLineFit);
  QGroupBox* gbResults = Group(adv, "gbResults", "Results");
  auto* rl = new QHBoxLayout(gbResults);
  rl->addWidget(new QLabel(texts.OrderLabel, gbResults));
  order_ = new QComboBox(gbResults);
  order_->setObjectName(texts.OrderName);
  order_->addItems({"Gradient", "Fitted points", "Line length", "Line centers", "Distance", "Separation"});
  rl->addWidget(order_);
  invOrder_ = Check(gbResults, texts.InvOrderName, "Inv");
  rl->addWidget(invOrder_);
  al->addWidget(gbResults);
  QGroupBox* gbSearch = Group(adv, "gbSearchParameters", "Search parameters");
  auto* sg = new QGridLayout(gbSearch);
  AddRow(sg, 0, "Search risk (PPM)", (eRisk = DynEdit(gbSearch, "eRisk", [](T& t) { return t.Risk; }))->parentWidget());
  AddRow(sg, 1, "Max search time (sec)", (eMaxTime = DynEdit(gbSearch, "eMaxTime", [](T& t) { return t.MaxTime; }))->parentWidget());
  al->addWidget(gbSearch);
  al->addStretch();
  // Has to come before the connects at the end of this method, which use rbMiddle, rbEdges,
  // rbSelection and bShowTrace. None of these is created directly in BuildPages.
  const TSampleGroup samples = AddSampleGroup(adv);
  QGroupBox* gbSamples = samples.Box;
  QGridLayout* pg = samples.Grid;
  sampleOption_ = Check(gbSamples, texts.SampleOptionName, texts.SampleOptionCaption);
  pg->addWidget(sampleOption_, 5, 0, 1, 2);
  ar->addWidget(gbSamples);
  QGroupBox* gbStatus = Group(adv, "gbStatus", "Status");
  cbFailIfNone = Check(gbStatus, "cbFailIfNone", "Tool fails if nothing is found");
  (new QVBoxLayout(gbStatus))->addWidget(cbFailIfNone);
  ar->addWidget(gbStatus);
  BuildAdvancedRight(adv, ar);
  ar->addStretch();

  // ---- Constraints ----
  QWidget* cons = ConstraintsHost(AddPage("tsConstraints", "Constraints"));
  auto [cl, cr] = Columns(cons);
  QGroupBox* gbKeep = Group(cons, "gbKeep", "Edge points to keep from each search line");
  auto* kl = new QHBoxLayout(gbKeep);
  // Position and gradient each get their own group box because radio buttons exclude each other
  // per parent. In one common box, choosing a gradient option would clear the position choice.
  QGroupBox* gbPos = Group(gbKeep, "gbPosition", "Position");
  auto* posl = new QVBoxLayout(gbPos);
  rbPosAll = Radio(gbPos, "rbPosAll", "All", 0);
  rbPosFirst = Radio(gbPos, "rbPosFirst", "First", 1);
  rbPosLast = Radio(gbPos, "rbPosLast", "Last", 2);
  // A plain edit outside dyn_, because it holds only the size of the number. The sign of EgdePos
  // comes from the radio buttons, so load and store combine the two by hand. eGradMax works the
  // same way.
  ePosMax = Edit(gbPos, "ePosMax");
  for (QWidget* w : {static_cast<QWidget*>(rbPosAll), static_cast<QWidget*>(rbPosFirst), static_cast<QWidget*>(rbPosLast)})
    posl->addWidget(w);
  posl->addWidget(lPosMax = Label(gbPos, "lPosMax", "No."));
  posl->addWidget(ePosMax);
  QGroupBox* gbGrad = Group(gbKeep, "gbGradientKeep", "Gradient");
  auto* gradl = new QVBoxLayout(gbGrad);
  rbGradAll = Radio(gbGrad, "rbGradAll", "All", 0);
  rbGradSmallest = Radio(gbGrad, "rbGradSmallest", "Smallest", 1);
  rbGradLargest = Radio(gbGrad, "rbGradLargest", "Largest", 2);
  eGradMax = Edit(gbGrad, "eGradMax");
  for (QWidget* w : {static_cast<QWidget*>(rbGradAll), static_cast<QWidget*>(rbGradSmallest), static_cast<QWidget*>(rbGradLargest)})
    gradl->addWidget(w);
  gradl->addWidget(lGradMax = Label(gbGrad, "lGradMax", "No."));
  gradl->addWidget(eGradMax);
  kl->addWidget(gbPos);
  kl->addWidget(gbGrad);
  cl->addWidget(gbKeep);
  BuildConstraintsLeft(cons, cl);
  cl->addWidget(MinMax(cons, "gbLineLength", "Line length", cLenActive, "cLenActive", eLenMin, "eLenMin",
                       [](T& t) { return t.LinLen->X; }, eLenMax, "eLenMax", [](T& t) { return t.LinLen->Y; }));
  QGroupBox* gbGradient = MinMax(cons, "gbGradient", "Gradient", cGradientActive, "cGradientActive", eGradientMin,
                                 "eGradientMin", [](T& t) { return t.Gradient->X; }, eGradientMax, "eGradientMax",
                                 [](T& t) { return t.Gradient->Y; });
  // As a child of the gradient group this box is a sibling of its Active box, so EnableSiblings
  // switches it together with the limits. Row 3 is the first one MinMax leaves free.
  cGradientAbs = Check(gbGradient, "cGradientAbs", "Absolute value");
  static_cast<QGridLayout*>(gbGradient->layout())->addWidget(cGradientAbs, 3, 0, 1, 2);
  cl->addWidget(gbGradient);
  cl->addStretch();
  cr->addWidget(MinMax(cons, "gbCoarseAngle", "Coarse line angle filter (reduces processing time)", cAngleActive,
                       "cAngleActive", eAngleMin, "eAngleMin", [](T& t) { return t.AngleRange->X; }, eAngleMax,
                       "eAngleMax", [](T& t) { return t.AngleRange->Y; }));
  cr->addWidget(MinMax(cons, "gbLineAngle", "Line angle", cAngle2Active, "cAngle2Active", eAngle2Min, "eAngle2Min",
                       [](T& t) { return t.Angle2Range->X; }, eAngle2Max, "eAngle2Max",
                       [](T& t) { return t.Angle2Range->Y; }));
  // MinMax needs a variable to bind its minimum parameter to. It stays null, because the null name
  // passed with it makes MinMax skip that row.
  QLineEdit* none = nullptr;
  cr->addWidget(MinMax(cons, "gbMaxGap", "Max gap (missing points on line)", cMaxGapActive, "cMaxGapActive", none,
                       nullptr, nullptr, eMaxGap, "eMaxGap", [](T& t) { return t.MaxGap; }));
  BuildConstraintsRight(cons, cr);
  cr->addStretch();
  BuildAfterConstraints();

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  for (QRadioButton* r : {rbUseTraceLineCount, rbUseTraceLineDist})
    connect(r, &QRadioButton::clicked, this, [this] { TraceLineModeClick(); });
  // Unlike clicked, this signal also fires when code changes the index, so a load can run
  // cbModeChange before the shape buttons are set. The later direct call in ToolToControls settles
  // the final state. The entries were added before this connect, so filling the list triggers
  // nothing.
  connect(cbMode, &QComboBox::currentIndexChanged, this, [this] { cbModeChange(); });
  for (QRadioButton* r : {rbStep, rbPulse, rbCustom}) connect(r, &QRadioButton::clicked, this, [this] { CurveChoiceClick(); });
  connect(bEditCustom, &QPushButton::clicked, this, [this] { bEditCustomClick(); });
  connect(cbPThresholdActive, &QCheckBox::clicked, this, [this] { cbPThresholdActiveClick(); });
  connect(cbMaxThresholdActive, &QCheckBox::clicked, this, [this] { cbMaxThresholdActiveClick(); });
  for (QRadioButton* r : {rbMiddle, rbEdges, rbSelection}) connect(r, &QRadioButton::clicked, this, [this] { SampleModeClick(); });
  for (QRadioButton* r : {rbPosAll, rbPosFirst, rbPosLast}) connect(r, &QRadioButton::clicked, this, [this] { rbPosClick(); });
  for (QRadioButton* r : {rbGradAll, rbGradSmallest, rbGradLargest}) connect(r, &QRadioButton::clicked, this, [this] { rbGradClick(); });
  for (QCheckBox* c : {cLenActive, cGradientActive, cAngleActive, cAngle2Active, cMaxGapActive}) {
    // EnableGroupClick walks this list, so a further group with an Active box needs only an entry
    // in the loop above to be switched both on a click and after a load.
    groupChecks_.push_back(c);
    connect(c, &QCheckBox::clicked, this, [this] { EnableGroupClick(); });
  }
  connect(bShowTrace, &QPushButton::clicked, this, [this] { bShowTraceClick(); });
}

template <class T>
TLineFinderFrame<T>::~TLineFinderFrame() {
  // The tool can outlive the frame, and it holds a raw pointer to chart_ and a callback that
  // captures this. Both are cleared here, before the members are destroyed. With no tool set the
  // cast gives null and nothing is done.
  if (auto* t = dynamic_cast<T*>(Tool())) {
    t->ProfileChart = nullptr;
    t->OnPasteRoi = nullptr;
  }
}

// Reached from the button and also from the tool, through the OnPasteRoi callback set in
// ToolToControls. The angle argument of -90 is the same as in bCopyROIClick, and the two should be
// changed together.
template <class T>
void TLineFinderFrame<T>::bPasteROIClick() { PasteRotatedBoxROI(eCenterX, eCenterY, eWidth, eLength, eAngle, -90, true); }
template <class T>
void TLineFinderFrame<T>::bCopyROIClick() { CopyRotatedBoxROI(eCenterX, eCenterY, eWidth, eLength, eAngle, -90); }

template <class T>
void TLineFinderFrame<T>::TraceLineModeClick() {
  EnableRow(eTraceLineCount, rbUseTraceLineCount->isChecked());
  EnableRow(eTraceLineDist, rbUseTraceLineDist->isChecked());
}

template <class T>
void TLineFinderFrame<T>::cbModeChange() {
  const bool corr = cbMode->currentIndex() == 2;
  for (QWidget* w : gbCorrelation->findChildren<QWidget*>()) w->setEnabled(corr);
  CurveChoiceClick();
}

// Step enables leading, trailing and slope. Pulse enables those three and the width. Custom
// enables none of the four, only the Edit button, because its curve comes from the dialog.
template <class T>
void TLineFinderFrame<T>::CurveChoiceClick() {
  const bool step = rbStep->isChecked(), pulse = rbPulse->isChecked();
  for (QLineEdit* e : {eLeading, eTrailing, eSlopeWidth}) EnableLabelledRow(e, step || pulse);
  EnableLabelledRow(ePulseWidth, pulse);
  bEditCustom->setEnabled(!step && !pulse);
}

// The dialog works on CurveText and CurveCenter, not on the tool. An accepted curve therefore
// reaches the tool only when ControlsToTool runs, and a cancelled dialog leaves both members as
// they were.
template <class T>
void TLineFinderFrame<T>::bEditCustomClick() {
  TCustomCurveDlg dlg(this);
  dlg.SetCurve(CurveText);
  dlg.SetCenter(CurveCenter);
  if (ExecDialog(dlg) == QDialog::Accepted) {
    CurveText = dlg.GetCurve();
    CurveCenter = dlg.GetCenter();
  }
}

template <class T>
void TLineFinderFrame<T>::cbPThresholdActiveClick() {
  EnableRow(ePThreshold, cbPThresholdActive->isChecked());
  // One edit serves both cases, so its caption changes to show that the value acts as a minimum
  // while the percent threshold is in use.
  lThreshold->setText(cbPThresholdActive->isChecked() ? "Min threshold" : "Threshold");
}

template <class T>
void TLineFinderFrame<T>::cbMaxThresholdActiveClick() { EnableRow(eMaxThreshold, cbMaxThresholdActive->isChecked()); }
template <class T>
void TLineFinderFrame<T>::SampleModeClick() {
  eSelection->setEnabled(rbSelection->isChecked());
  // The label is optional, so it is tested for null, while the edit is required.
  if (lSelection) lSelection->setEnabled(rbSelection->isChecked());
}
template <class T>
void TLineFinderFrame<T>::rbPosClick() {
  ePosMax->setEnabled(!rbPosAll->isChecked());
  lPosMax->setEnabled(!rbPosAll->isChecked());
}
template <class T>
void TLineFinderFrame<T>::rbGradClick() {
  eGradMax->setEnabled(!rbGradAll->isChecked());
  lGradMax->setEnabled(!rbGradAll->isChecked());
}

// Refreshes all groups, not just the clicked one, so the same method serves as click handler and
// as the final step of a load.
template <class T>
void TLineFinderFrame<T>::EnableGroupClick() {
  for (QCheckBox* c : groupChecks_) EnableSiblings(c);
}

template <class T>
void TLineFinderFrame<T>::bShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

template <class T>
QDialog* TLineFinderFrame<T>::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

// Fills the controls first and calls the enabling handlers afterwards, since they read the
// controls. The cast is unchecked: the caller must pass a tool of type T.
template <class T>
void TLineFinderFrame<T>::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<T&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  LoadFirst(t);
  dyn_.ToControls(t);
  (t.TraceLineMode->Value() == 1 ? rbUseTraceLineDist : rbUseTraceLineCount)->setChecked(true);
  // A value outside the list is shown as the nearest entry, and the store writes that entry back.
  // For example, an EdgeMode of 7 is shown as index 2, and the next ControlsToTool stores 2.
  cbMode->setCurrentIndex(std::clamp(t.EdgeMode->Value(), 0, 2));
  cbPolarity->setCurrentIndex(std::clamp(t.Polarity->Value(), 0, 3));
  DynBoolToCheckBox(cbPThresholdActive, *t.PThresholdActive);
  DynBoolToCheckBox(cbMaxThresholdActive, *t.MaxThresholdActive);
  // The array order is the meaning of CorrMode: 0 step, 1 pulse, 2 custom. The conditional in
  // ControlsToTool must give the same numbers. SampleMode is handled likewise with the array
  // below.
  QRadioButton* shapes[] = {rbStep, rbPulse, rbCustom};
  shapes[std::clamp(t.CorrMode->Value(), 0, 2)]->setChecked(true);
  DynBoolToCheckBox(cbMinStdActive, *t.MinStdActive);
  DynBoolToCheckBox(cbNormalizedCorr, *t.NormalizedCorr);
  (t.ToleranceInPixels->Value() ? rbFitPix : rbFitRef)->setChecked(true);
  QRadioButton* samples[] = {rbMiddle, rbEdges, rbSelection};
  samples[std::clamp(t.SampleMode->Value(), 0, 2)]->setChecked(true);
  eSelection->setText(QString::fromStdString(t.Selection->Value()));
  DynBoolToCheckBox(cbFailIfNone, *t.FailIfNone);
  LoadOwn(t);
  // One signed number holds both the count and the side. An active EgdePos of -3 shows 3 with Last
  // checked, and an active 3 shows 3 with First. When it is inactive, All is checked but the
  // number stays visible.
  SetEditInt(ePosMax, std::abs(t.EgdePos->Value()));
  (!t.EgdePosActive->Value() ? rbPosAll : t.EgdePos->Value() < 0 ? rbPosLast : rbPosFirst)->setChecked(true);
  // Same scheme for the gradient, where a negative number means Largest and a positive one
  // Smallest.
  SetEditInt(eGradMax, std::abs(t.EdgeGrad->Value()));
  (!t.EdgeGradActive->Value() ? rbGradAll : t.EdgeGrad->Value() < 0 ? rbGradLargest : rbGradSmallest)->setChecked(true);
  DynBoolToCheckBox(cLenActive, *t.LinLenActive);
  DynBoolToCheckBox(cGradientActive, *t.GradientActive);
  DynBoolToCheckBox(cGradientAbs, *t.GradientAbs);
  DynBoolToCheckBox(cAngleActive, *t.AngleActive);
  DynBoolToCheckBox(cAngle2Active, *t.Angle2Active);
  DynBoolToCheckBox(cMaxGapActive, *t.MaxGapActive);
  CurveText = QString::fromStdString(t.CustomCurve->Value());
  CurveCenter = t.CustomShift->Value();
  // setChecked does not emit clicked, so none of the click handlers has run for the values just
  // loaded. Calling them here brings the enabled states and the threshold caption in line with
  // this tool. Leaving one out would keep the state of the tool shown before.
  TraceLineModeClick();
  cbModeChange();
  cbPThresholdActiveClick();
  cbMaxThresholdActiveClick();
  SampleModeClick();
  rbPosClick();
  rbGradClick();
  EnableGroupClick();
  EnableOwn();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // For a tool based on a template, the reference, centre, angle and size controls are marked. The
  // remaining controls are not marked here.
  if (!t.TemplateName().empty()) {
    MarkTemplated(gbReference);
    MarkTemplated(pCenter);
    MarkTemplated(pSize);
  }
  // Both assignments give the tool access to objects owned by this frame, without ownership. The
  // destructor has to undo whatever is set here.
  t.ProfileChart = chart_.get();
  t.OnPasteRoi = [this] { bPasteROIClick(); };
}

// Goes through the entries before a store and writes no tool variable itself. Without a tool only
// the base checks run.
template <class T>
void TLineFinderFrame<T>::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<T*>(Tool());
  if (!t) return;
  dyn_.Check(*t);
  // The results are dropped on purpose, since only the parsing matters at this point. These two
  // edits are not in dyn_, so its check does not cover them.
  GetEditInt(ePosMax);
  GetEditInt(eGradMax);
  ValidateOwn(*t);
}

// Mirror of ToolToControls: the load reads Value(), the store writes Constant. Without a tool only
// the base part is carried out.
template <class T>
void TLineFinderFrame<T>::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<T*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  StoreFirst(*t);
  dyn_.ToTool(*t);
  t->TraceLineMode->Constant = rbUseTraceLineDist->isChecked() ? 1 : 0;
  t->EdgeMode->Constant = cbMode->currentIndex();
  t->Polarity->Constant = cbPolarity->currentIndex();
  CheckBoxToDynBool(cbPThresholdActive, *t->PThresholdActive);
  CheckBoxToDynBool(cbMaxThresholdActive, *t->MaxThresholdActive);
  // Step is the fallback, so 0 is stored when neither Pulse nor Custom is checked. SampleMode
  // falls back to 0 for the middle option in the same way.
  t->CorrMode->Constant = rbPulse->isChecked() ? 1 : rbCustom->isChecked() ? 2 : 0;
  CheckBoxToDynBool(cbMinStdActive, *t->MinStdActive);
  CheckBoxToDynBool(cbNormalizedCorr, *t->NormalizedCorr);
  t->ToleranceInPixels->Constant = rbFitPix->isChecked();
  t->SampleMode->Constant = rbEdges->isChecked() ? 1 : rbSelection->isChecked() ? 2 : 0;
  t->Selection->Constant = eSelection->text().toStdString();
  CheckBoxToDynBool(cbFailIfNone, *t->FailIfNone);
  StoreOwn(*t);
  t->EgdePosActive->Constant = !rbPosAll->isChecked();
  // Builds the signed number again: 3 with Last becomes -3, and 3 with First or All becomes 3. A
  // minus sign typed into the edit is dropped by abs, so only the radio button decides the sign.
  // Zero has no sign and loads back as First when active.
  t->EgdePos->Constant = std::abs(GetEditInt(ePosMax)) * (rbPosLast->isChecked() ? -1 : 1);
  t->EdgeGradActive->Constant = !rbGradAll->isChecked();
  // Largest gives the negative sign here, matching the test in ToolToControls. Changing one side
  // alone would swap Smallest and Largest on the next load.
  t->EdgeGrad->Constant = std::abs(GetEditInt(eGradMax)) * (rbGradLargest->isChecked() ? -1 : 1);
  CheckBoxToDynBool(cLenActive, *t->LinLenActive);
  CheckBoxToDynBool(cGradientActive, *t->GradientActive);
  CheckBoxToDynBool(cGradientAbs, *t->GradientAbs);
  CheckBoxToDynBool(cAngleActive, *t->AngleActive);
  CheckBoxToDynBool(cAngle2Active, *t->Angle2Active);
  CheckBoxToDynBool(cMaxGapActive, *t->MaxGapActive);
  // The line finder 2 keeps links of the curve and its shift; the single line finder makes
  // both constants.
  if constexpr (std::is_same_v<T, TSingleLineFinder>) {
    // Clears the links before the constants are written below. The condition is decided at compile
    // time, so the line finder 2 instantiation contains neither call.
    t->CustomCurve->SetLinkedItem(nullptr);
    t->CustomShift->SetLinkedItem(nullptr);
  }
  t->CustomCurve->Constant = CurveText.toStdString();
  t->CustomShift->Constant = static_cast<float>(CurveCenter);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

// The template bodies are in this source file, so other files can link only against the
// instantiations listed here. Another tool type needs its own line, and must offer every variable
// the accessors and the load and store methods name.
template class TLineFinderFrame<TSingleLineFinder>;
template class TLineFinderFrame<TLineFinder2>;

}  // namespace zyl::edgeui
