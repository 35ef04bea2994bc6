/*
 * Shows the settings of a TLineFinder on four pages and writes them back. The constructor builds
 * the controls and connects the clicks, ToolToControls fills them from the tool, ValidateControls
 * reads the number edits as a trial, and ControlsToTool stores the values. The click handlers just
 * adapt the display, such as captions, positions and enabled states, and leave the tool's settings
 * alone. While a tool is loaded it holds a pointer to this frame's chart and a callback into the
 * frame, which the destructor takes back.
 */
#include "tools/edge/ui/LineFinderConfig.h"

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
#include <cmath>
#include <cstdlib>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/NamedValues.h"
#include "tools/edge/LineFinder.h"
#include "tools/edge/ui/EdgeConfigUnit.h"
#include "checker/ui/SampleChartProvider.h"

namespace zyl {

using namespace edgeui;

namespace {

// A group with a check box "Active" and Min/Max (or Max) edits.
QGroupBox* ConstraintGroup(QWidget* parent, const char* name, const QString& caption, QCheckBox*& active,
                           const char* activeName, QLineEdit** minEdit, const char* minName, QLineEdit*& maxEdit,
                           const char* maxName) {
  // Builds one constraint box and hands its controls back through the reference and pointer
  // parameters. A null minEdit leaves out the Min row, as for the maximum gap and the maximum
  // count. The controls become direct children of the group, which EnableSiblings depends on.
  QGroupBox* g = Group(parent, name, caption);
  auto* l = new QGridLayout(g);
  active = new QCheckBox("Active", g);
  active->setObjectName(activeName);
  l->addWidget(active, 0, 0, 1, 2);
  // Row 0 holds the check box. With a Min edit, Min takes row 1 and Max row 2; without one, Max
  // moves up to row 1.
  int r = 1;
  if (minEdit) {
    *minEdit = Edit(g, minName);
    l->addWidget(new QLabel("Min", g), r, 0);
    l->addWidget(*minEdit, r++, 1);
  }
  maxEdit = Edit(g, maxName);
  l->addWidget(new QLabel("Max", g), r, 0);
  l->addWidget(maxEdit, r, 1);
  return g;
}

// Every other control of the check box's group follows the check box.
void EnableSiblings(QCheckBox* box) {
  // Just the direct children are visited, which includes the Min and Max labels, so they grey out
  // with their edits. The box itself is skipped; otherwise unticking it would disable it and it
  // could not be ticked again.
  for (QWidget* w : box->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w != box) w->setEnabled(box->isChecked());
}

QGridLayout* Grid(QGroupBox* g) { return new QGridLayout(g); }

}  // namespace

// Object names matter beyond testing for looks: CombModeClick finds the setup page by its name.
// The order also counts, since the connections at the end use widgets created further up.
TLineFinderConfig::TLineFinderConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TLineFinderConfig");
  // There may be no chart. Then chart_ stays empty, the tool is given a null ProfileChart,
  // SampleDlg returns null and the trace button does nothing.
  sample_ = NewSampleChart(this, "Trace line samples");
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    // The adapter gets a plain pointer to the chart; sample_ stays the owner.
    chart_ = std::make_unique<TProfileChartAdapter>(sample_.get());
  }
  RegionKind = 1;  // rotated box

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
  auto* tg = Grid(gbTraceLines);
  combGrid_ = tg;
  // The last argument is the button's number, read back through the "Tag" property when it is
  // clicked. It has to match CombMode: 0 rectangular, 1 circular, 2 radial.
  rbRectangular = Radio(gbTraceLines, "rbRectangular", "Rectangular", 0);
  rbCircular = Radio(gbTraceLines, "rbCircular", "Circular", 1);
  rbRadial = Radio(gbTraceLines, "rbRadial", "Radial", 2);
  auto* modes = new QHBoxLayout;
  modes->addWidget(rbRectangular);
  modes->addWidget(rbCircular);
  modes->addWidget(rbRadial);
  tg->addLayout(modes, 0, 0, 1, 2);
  lWidth = Label(gbTraceLines, "lWidth", "Width");
  eWidth = Edit(gbTraceLines, "eWidth");
  lLength = Label(gbTraceLines, "lLength", "Length");
  eLength = Edit(gbTraceLines, "eLength");
  lRadius = Label(gbTraceLines, "lRadius", "Radius mid point");
  eRadius = Edit(gbTraceLines, "eRadius");
  eTraceLineCount = Edit(gbTraceLines, "eTraceLineCount");
  lTraceLinWid = Label(gbTraceLines, "lTraceLinWid", "Trace line width");
  eTraceLinWid = Edit(gbTraceLines, "eTraceLinWid");
  eSampleStep = Edit(gbTraceLines, "eSampleStep");
  // These two rows are remembered because PlaceLengthWidth exchanges their contents when the mode
  // changes; the other rows stay where they are put here.
  widthRow_ = 1;
  lengthRow_ = 2;
  tg->addWidget(lWidth, widthRow_, 0);
  tg->addWidget(eWidth, widthRow_, 1);
  tg->addWidget(lLength, lengthRow_, 0);
  tg->addWidget(eLength, lengthRow_, 1);
  tg->addWidget(lRadius, 3, 0);
  tg->addWidget(eRadius, 3, 1);
  tg->addWidget(new QLabel("Number of trace lines", gbTraceLines), 4, 0);
  tg->addWidget(eTraceLineCount, 4, 1);
  tg->addWidget(lTraceLinWid, 5, 0);
  tg->addWidget(eTraceLinWid, 5, 1);
  tg->addWidget(new QLabel("Sample step (pixels)", gbTraceLines), 6, 0);
  tg->addWidget(eSampleStep, 6, 1);
  eCenterX = Edit(gbTraceLines, "eCenterX");
  eCenterY = Edit(gbTraceLines, "eCenterY");
  eAngle = Edit(gbTraceLines, "eAngle");
  lAngle = Label(gbTraceLines, "lAngle", "Angle");
  tg->addWidget(new QLabel("Center-x", gbTraceLines), 7, 0);
  tg->addWidget(eCenterX, 7, 1);
  tg->addWidget(new QLabel("Center-y", gbTraceLines), 8, 0);
  tg->addWidget(eCenterY, 8, 1);
  tg->addWidget(lAngle, 9, 0);
  tg->addWidget(eAngle, 9, 1);
  bPasteROI = Button(gbTraceLines, "bPasteROI", "Paste ROI from Clipboard");
  bCopyROI = Button(gbTraceLines, "bCopyROI", "Copy ROI to Clipboard");
  tg->addWidget(bPasteROI, 10, 0, 1, 2);
  tg->addWidget(bCopyROI, 11, 0, 1, 2);
  left->addWidget(gbTraceLines);
  left->addStretch();

  gbSamples = AddSampleGroup(setup).Box;
  right->addWidget(gbSamples);
  right->addStretch();

  // ---- Advanced ----
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [aleft, aright] = Columns(adv);
  QGroupBox* gbFilter = Group(adv, "gbFilter", "Filter");
  auto* fg = Grid(gbFilter);
  eSmoothBase = Edit(gbFilter, "eSmoothBase");
  eSmoothCount = Edit(gbFilter, "eSmoothCount");
  eDifferentiation = Edit(gbFilter, "eDifferentiation");
  cbMode = new QComboBox(gbFilter);
  cbMode->setObjectName("cbMode");
  // The position in the list is the stored EdgeMode, 0 for Peaks and 1 for Threshold, so
  // reordering the entries would change the meaning of saved settings.
  cbMode->addItems({"Peaks", "Threshold"});
  fg->addWidget(new QLabel("Smooth base", gbFilter), 0, 0);
  fg->addWidget(eSmoothBase, 0, 1);
  fg->addWidget(new QLabel("Smooth counter", gbFilter), 1, 0);
  fg->addWidget(eSmoothCount, 1, 1);
  fg->addWidget(new QLabel("Differentiation", gbFilter), 2, 0);
  fg->addWidget(eDifferentiation, 2, 1);
  fg->addWidget(new QLabel("Mode", gbFilter), 3, 0);
  fg->addWidget(cbMode, 3, 1);
  aleft->addWidget(gbFilter);
  QGroupBox* gbLineFit = Group(adv, "gbLineFit", "Line fit");
  auto* lg = Grid(gbLineFit);
  eFitTolerance = Edit(gbLineFit, "eFitTolerance");
  eGoodCount = Edit(gbLineFit, "eGoodCount");
  // The two unit buttons get a container of their own. Qt makes radio buttons with the same parent
  // exclude each other, so this choice stays independent of other buttons on the page.
  QWidget* fitUnits = Units(gbLineFit, "pFitUnits", rbFitRef, "rbFitRef", rbFitPix, "rbFitPix");
  lg->addWidget(new QLabel("Fit tolerance", gbLineFit), 0, 0);
  lg->addWidget(eFitTolerance, 0, 1);
  lg->addWidget(fitUnits, 1, 0, 1, 2);
  lg->addWidget(new QLabel("Minimum number of points", gbLineFit), 2, 0);
  lg->addWidget(eGoodCount, 2, 1);
  aleft->addWidget(gbLineFit);
  QGroupBox* gbEdge = Group(adv, "gbEdgeDetection", "Edge detection");
  auto* eg = Grid(gbEdge);
  cbPolarity = new QComboBox(gbEdge);
  cbPolarity->setObjectName("cbPolarity");
  // The index is stored as Polarity, from 0 for ignoring it to 3 for both directions; a new entry
  // belongs at the end, and the clamp in ToolToControls has to grow with it.
  cbPolarity->addItems({"Ignore polarity", "Negative (light to dark)", "Positive (dark to light)", "Negative and positive"});
  eThreshold = Edit(gbEdge, "eThreshold");
  bBrowseThreshold = Button(gbEdge, "bBrowseThreshold", "...");
  bBrowseThreshold->setFixedWidth(28);
  eg->addWidget(new QLabel("Polarity", gbEdge), 0, 0);
  eg->addWidget(cbPolarity, 0, 1, 1, 2);
  eg->addWidget(new QLabel("Threshold", gbEdge), 1, 0);
  eg->addWidget(eThreshold, 1, 1);
  eg->addWidget(bBrowseThreshold, 1, 2);
  cbMinDist = new QCheckBox("Remove points closer than", gbEdge);
  cbMinDist->setObjectName("cbMinDist");
  eMinDist = Edit(gbEdge, "eMinDist");
  QWidget* minDistUnits = Units(gbEdge, "pMinDistUnits", rbMinDistRef, "rbMinDistRef", rbMinDistPix, "rbMinDistPix");
  eg->addWidget(cbMinDist, 2, 0);
  eg->addWidget(eMinDist, 2, 1, 1, 2);
  eg->addWidget(minDistUnits, 3, 0, 1, 3);
  aleft->addWidget(gbEdge);
  aleft->addStretch();
  QGroupBox* gbResults = Group(adv, "gbResults", "Results");
  auto* rg = new QHBoxLayout(gbResults);
  cbSort = new QComboBox(gbResults);
  cbSort->setObjectName("cbSort");
  // The index is stored as SortBy, 0 to 3, so the order of these captions is fixed by the saved
  // values.
  cbSort->addItems({"Gradient", "Fitted points", "Line length", "Line centers"});
  cbInvSort = new QCheckBox("Inv", gbResults);
  cbInvSort->setObjectName("cbInvSort");
  rg->addWidget(new QLabel("Sort results by", gbResults));
  rg->addWidget(cbSort);
  rg->addWidget(cbInvSort);
  aright->addWidget(gbResults);
  QGroupBox* gbSearch = Group(adv, "gbSearchParameters", "Search parameters");
  auto* spg = Grid(gbSearch);
  eRisk = Edit(gbSearch, "eRisk");
  eMaxTime = Edit(gbSearch, "eMaxTime");
  spg->addWidget(new QLabel("Search risk (PPM)", gbSearch), 0, 0);
  spg->addWidget(eRisk, 0, 1);
  spg->addWidget(new QLabel("Max search time (sec)", gbSearch), 1, 0);
  spg->addWidget(eMaxTime, 1, 1);
  aright->addWidget(gbSearch);
  QGroupBox* gbRef = Group(adv, "gbResultingReference", "Resulting reference system");
  cbRotate = new QCheckBox("Rotate", gbRef);
  cbRotate->setObjectName("cbRotate");
  (new QVBoxLayout(gbRef))->addWidget(cbRotate);
  aright->addWidget(gbRef);
  QGroupBox* gbStatus = Group(adv, "gbStatus", "Status");
  cbFailIfNone = new QCheckBox("Tool fails if nothing is found", gbStatus);
  cbFailIfNone->setObjectName("cbFailIfNone");
  (new QVBoxLayout(gbStatus))->addWidget(cbFailIfNone);
  aright->addWidget(gbStatus);
  aright->addStretch();

  // ---- Constraints ----
  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto [cleft, cright] = Columns(cons);
  QGroupBox* gbKeep = Group(cons, "gbKeep", "Edge points to keep from each search line");
  auto* kl = new QHBoxLayout(gbKeep);
  // Position and Gradient need separate group boxes: with one common parent, choosing a button for
  // the position would clear the choice for the gradient.
  QGroupBox* gbPos = Group(gbKeep, "gbPosition", "Position");
  auto* pl = Grid(gbPos);
  rbPosAll = Radio(gbPos, "rbPosAll", "All", 0);
  rbPosFirst = Radio(gbPos, "rbPosFirst", "First", 1);
  rbPosLast = Radio(gbPos, "rbPosLast", "Last", 2);
  ePosMax = Edit(gbPos, "ePosMax");
  pl->addWidget(rbPosAll, 0, 0, 1, 2);
  pl->addWidget(rbPosFirst, 1, 0, 1, 2);
  pl->addWidget(rbPosLast, 2, 0, 1, 2);
  pl->addWidget(lPosMax = Label(gbPos, "lPosMax", "No."), 3, 0);
  pl->addWidget(ePosMax, 3, 1);
  QGroupBox* gbGrad = Group(gbKeep, "gbGradientKeep", "Gradient");
  auto* gl = Grid(gbGrad);
  rbGradAll = Radio(gbGrad, "rbGradAll", "All", 0);
  rbGradSmallest = Radio(gbGrad, "rbGradSmallest", "Smallest", 1);
  rbGradLargest = Radio(gbGrad, "rbGradLargest", "Largest", 2);
  eGradMax = Edit(gbGrad, "eGradMax");
  gl->addWidget(rbGradAll, 0, 0, 1, 2);
  gl->addWidget(rbGradSmallest, 1, 0, 1, 2);
  gl->addWidget(rbGradLargest, 2, 0, 1, 2);
  gl->addWidget(lGradMax = Label(gbGrad, "lGradMax", "No."), 3, 0);
  gl->addWidget(eGradMax, 3, 1);
  kl->addWidget(gbPos);
  kl->addWidget(gbGrad);
  cleft->addWidget(gbKeep);
  cleft->addWidget(ConstraintGroup(cons, "gbLineLength", "Line length", cLenActive, "cLenActive", &eLenMin, "eLenMin",
                                   eLenMax, "eLenMax"));
  cleft->addWidget(ConstraintGroup(cons, "gbCoarseAngle", "Coarse line angle filter (reduces processing time)",
                                   cAngleActive, "cAngleActive", &eAngleMin, "eAngleMin", eAngleMax, "eAngleMax"));
  cleft->addStretch();
  cright->addWidget(ConstraintGroup(cons, "gbMaxGap", "Max gap (missing points on line)", cMaxGapActive,
                                    "cMaxGapActive", nullptr, nullptr, eMaxGap, "eMaxGap"));
  cright->addWidget(ConstraintGroup(cons, "gbLineAngle", "Line angle", cAngle2Active, "cAngle2Active", &eAngle2Min,
                                    "eAngle2Min", eAngle2Max, "eAngle2Max"));
  QGroupBox* gbGradient = ConstraintGroup(cons, "gbGradient", "Gradient", cGradientActive, "cGradientActive",
                                          &eGradientMin, "eGradientMin", eGradientMax, "eGradientMax");
  cGradientAbs = new QCheckBox("Absolute value", gbGradient);
  cGradientAbs->setObjectName("cGradientAbs");
  // The cast holds because ConstraintGroup installs a QGridLayout. Row 3 is the first free one
  // below Active, Min and Max, and as a direct child of the group the box is enabled and disabled
  // along with the limits.
  static_cast<QGridLayout*>(gbGradient->layout())->addWidget(cGradientAbs, 3, 0, 1, 2);
  cright->addWidget(gbGradient);
  cright->addWidget(ConstraintGroup(cons, "gbMaxCount", "Max number of lines", cMaxCountActive, "cMaxCountActive",
                                    nullptr, nullptr, eMaxCount, "eMaxCount"));
  cright->addStretch();

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  // The signal is clicked, which Qt emits for the user's action but not for setChecked. Filling
  // the controls therefore triggers none of these handlers, and ToolToControls has to call them
  // itself.
  for (QRadioButton* r : {rbRectangular, rbCircular, rbRadial})
    connect(r, &QRadioButton::clicked, this, [this, r] { CombModeClick(r->property("Tag").toInt()); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  for (QRadioButton* r : {rbPosAll, rbPosFirst, rbPosLast}) connect(r, &QRadioButton::clicked, this, [this] { PositionClick(); });
  for (QRadioButton* r : {rbGradAll, rbGradSmallest, rbGradLargest})
    connect(r, &QRadioButton::clicked, this, [this] { GradientClick(); });
  for (QRadioButton* r : {rbMiddle, rbEdges, rbSelection})
    connect(r, &QRadioButton::clicked, this, [this] { SampleModeClick(); });
  // Whichever of the six boxes is clicked, all six groups are refreshed; a new constraint has to
  // be added both here and in EnableGroups.
  for (QCheckBox* c : {cLenActive, cAngleActive, cMaxGapActive, cAngle2Active, cGradientActive, cMaxCountActive})
    connect(c, &QCheckBox::clicked, this, [this] { EnableGroups(); });
  connect(cbMinDist, &QCheckBox::clicked, this, [this] { MinDistClick(); });
  connect(bBrowseThreshold, &QPushButton::clicked, this, [this] { bBrowseThresholdClick(); });
  connect(bShowTrace, &QPushButton::clicked, this, [this] { bShowTraceClick(); });
}

// The tool can outlive the frame, and both members set in ToolToControls lead back into it: the
// chart belongs to the frame and the callback captures this. Clearing them keeps the tool from
// calling a destroyed frame. With no tool the cast yields null and nothing is done.
TLineFinderConfig::~TLineFinderConfig() {
  if (auto* t = dynamic_cast<TLineFinder*>(Tool())) {
    t->ProfileChart = nullptr;
    t->OnPasteRoi = nullptr;
  }
}

// Exchanges the rows of the Length and Width controls. Unswapped, Width is in row 1 and Length in
// row 2; swapped, Length is in row 1 and Width in row 2. The widgets are taken out of the grid
// first so that each ends up in one cell; removeWidget does not delete them.
void TLineFinderConfig::PlaceLengthWidth(bool swapped) {
  const int lr = swapped ? widthRow_ : lengthRow_, wr = swapped ? lengthRow_ : widthRow_;
  for (QWidget* w : {static_cast<QWidget*>(lLength), static_cast<QWidget*>(eLength), static_cast<QWidget*>(lWidth),
                     static_cast<QWidget*>(eWidth)})
    combGrid_->removeWidget(w);
  combGrid_->addWidget(lLength, lr, 0);
  combGrid_->addWidget(eLength, lr, 1);
  combGrid_->addWidget(lWidth, wr, 0);
  combGrid_->addWidget(eWidth, wr, 1);
  if (swapped)
    setTabOrder(eWidth, eLength);
  else
    setTabOrder(eLength, eWidth);
}

// Length and Width keep their edits in every mode but change their meaning. In circular mode
// Length is the angular width and Width the radial length; in radial mode it is the other way
// round. Swapping the rows for circular mode alone makes the angular width appear in row 1 and the
// radial length in row 2 in both. Radius has no use for a rectangle and is hidden there, while the
// trace line width is shown just for a rectangle.
void TLineFinderConfig::CombModeClick(int mode) {
  const bool rect = mode == 0;
  lRadius->setVisible(!rect);
  eRadius->setVisible(!rect);
  lTraceLinWid->setVisible(rect);
  eTraceLinWid->setVisible(rect);
  if (rect) {
    lAngle->setText("Angle");
    lLength->setText("Length");
    lWidth->setText("Width");
    PlaceLengthWidth(false);
    // The page is looked up by the object name given to AddPage, so renaming it there means
    // renaming it here. The other two modes pass null, leaving no sheet set.
    SetRoiSheet(findChild<QWidget*>("tsSetup"));
    RegionKind = 1;
  } else if (mode == 1) {
    lAngle->setText("Center angle");
    lLength->setText("Angular width (degrees)");
    lWidth->setText("Radial length");
    PlaceLengthWidth(true);
    SetRoiSheet(nullptr);
  } else {
    lAngle->setText("Center angle");
    lLength->setText("Radial length");
    lWidth->setText("Angular width (degrees)");
    PlaceLengthWidth(false);
    SetRoiSheet(nullptr);
  }
  ShowPasteRoiPreview();
}

// Runs for the button and also when the tool calls OnPasteRoi. A rectangle takes centre, both
// sizes and angle; the arc modes take centre, radius and angle, so Width and Length keep their
// values.
void TLineFinderConfig::bPasteROIClick() {
  if (rbRectangular->isChecked())
    PasteRotatedBoxROI(eCenterX, eCenterY, eWidth, eLength, eAngle, -90, true);
  else
    PasteLineROI(eCenterX, eCenterY, eRadius, eAngle, true);
}

// Mirrors bPasteROIClick: the same edits and the same -90 have to be used in both, or a copied box
// would not paste back with the angle it had.
void TLineFinderConfig::bCopyROIClick() {
  if (rbRectangular->isChecked())
    CopyRotatedBoxROI(eCenterX, eCenterY, eWidth, eLength, eAngle, -90);
  else
    CopyLineROI(eCenterX, eCenterY, eRadius, eAngle);
}

// The number has no meaning when all positions are kept, so the edit and its label are greyed. Its
// text stays and is still checked and stored.
void TLineFinderConfig::PositionClick() {
  ePosMax->setEnabled(!rbPosAll->isChecked());
  lPosMax->setEnabled(!rbPosAll->isChecked());
}
void TLineFinderConfig::GradientClick() {
  eGradMax->setEnabled(!rbGradAll->isChecked());
  lGradMax->setEnabled(!rbGradAll->isChecked());
}

void TLineFinderConfig::SampleModeClick() {
  eSelection->setEnabled(rbSelection->isChecked());
  lSelection->setEnabled(rbSelection->isChecked());
}

// Also brings the groups into line after loading, when the boxes were set by code.
void TLineFinderConfig::EnableGroups() {
  for (QCheckBox* c : {cLenActive, cAngleActive, cMaxGapActive, cAngle2Active, cGradientActive, cMaxCountActive})
    EnableSiblings(c);
}

void TLineFinderConfig::MinDistClick() {
  eMinDist->setEnabled(cbMinDist->isChecked());
  rbMinDistRef->setEnabled(cbMinDist->isChecked());
  rbMinDistPix->setEnabled(cbMinDist->isChecked());
}

// The text goes into the threshold edit unconverted. ControlsToTool later decides whether it is
// the caption of a result item or a number. If nothing was chosen, the edit keeps its text.
void TLineFinderConfig::bBrowseThresholdClick() {
  std::string text;
  if (BrowseValueItem(text)) eThreshold->setText(QString::fromStdString(text));
}

void TLineFinderConfig::bShowTraceClick() {
  if (sample_) sample_->Dialog()->show();
}

QDialog* TLineFinderConfig::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

void TLineFinderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // The static cast relies on this frame being registered for TLineFinder, as is done at the end
  // of the file; no check is made at run time.
  auto& t = static_cast<TLineFinder&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  QRadioButton* comb[] = {rbRectangular, rbCircular, rbRadial};
  // The clamp keeps the array access in range: a stored CombMode of 5 selects Radial, and the next
  // ControlsToTool writes 2. SampleMode gets the same treatment below.
  comb[std::clamp(t.CombMode, 0, 2)]->setChecked(true);
  SetEditFloat(eWidth, t.Width);
  SetEditFloat(eLength, t.Length);
  SetEditFloat(eRadius, t.Radius);
  SetEditInt(eTraceLineCount, t.TraceLineCount);
  SetEditInt(eTraceLinWid, t.TraceLinWid);
  SetEditFloat(eSampleStep, t.SampleStep);
  SetEditFloat(eCenterX, t.Center.x);
  SetEditFloat(eCenterY, t.Center.y);
  SetEditFloat(eAngle, t.Angle);
  QRadioButton* sample[] = {rbMiddle, rbEdges, rbSelection};
  sample[std::clamp(t.SampleMode, 0, 2)]->setChecked(true);
  eSelection->setText(QString::fromStdString(t.Selection));
  SetEditInt(eSmoothBase, t.SmoothBase);
  SetEditInt(eSmoothCount, t.SmoothCount);
  SetEditInt(eDifferentiation, t.Differentiation);
  cbMode->setCurrentIndex(std::clamp(t.EdgeMode, 0, 1));
  SetEditFloat(eFitTolerance, t.FitTolerance);
  SetEditInt(eGoodCount, t.GoodCount);
  (t.ToleranceInPixels ? rbFitPix : rbFitRef)->setChecked(true);
  cbPolarity->setCurrentIndex(std::clamp(t.Polarity, 0, 3));
  // A linked threshold is shown by the caption of its item, an unlinked one as a number.
  // ControlsToTool looks the caption up again, so this text has to be the one
  // FindResultItemByCaption understands.
  if (TVectorItem* item = t.Threshold.LinkedItem(t.Checker()))
    eThreshold->setText(QString::fromStdString(item->GetFullCaption()));
  else
    SetEditFloat(eThreshold, t.Threshold.Value);
  cbMinDist->setChecked(t.MinDistActive);
  SetEditFloat(eMinDist, t.MinDist);
  (t.MinDistInPixels ? rbMinDistPix : rbMinDistRef)->setChecked(true);
  cbSort->setCurrentIndex(std::clamp(t.SortBy, 0, 3));
  cbInvSort->setChecked(t.InvSort);
  SetEditFloat(eRisk, t.Risk);
  SetEditFloat(eMaxTime, t.MaxTime);
  cbRotate->setChecked(t.RotateRefsys);
  cbFailIfNone->setChecked(t.FailIfNone);
  // One signed number holds both the count and the end it is taken from. With EgdePosActive set,
  // -3 shows as Last with 3 in the edit, and 3 as First with 3. When the flag is off, All is
  // chosen but the number is still shown.
  SetEditInt(ePosMax, std::abs(t.EgdePos));
  (!t.EgdePosActive ? rbPosAll : t.EgdePos < 0 ? rbPosLast : rbPosFirst)->setChecked(true);
  // The gradient uses the same coding: an active -2 means the two largest, 2 the two smallest.
  SetEditInt(eGradMax, std::abs(t.EdgeGrad));
  (!t.EdgeGradActive ? rbGradAll : t.EdgeGrad < 0 ? rbGradLargest : rbGradSmallest)->setChecked(true);
  cLenActive->setChecked(t.LinLenActive);
  SetEditFloat(eLenMin, t.LinLenMin);
  SetEditFloat(eLenMax, t.LinLenMax);
  cAngleActive->setChecked(t.AngleActive);
  SetEditFloat(eAngleMin, t.AngleMin);
  SetEditFloat(eAngleMax, t.AngleMax);
  cMaxGapActive->setChecked(t.MaxGapActive);
  SetEditInt(eMaxGap, t.MaxGap);
  cAngle2Active->setChecked(t.AngleActive2);
  SetEditFloat(eAngle2Min, t.AngleMin2);
  SetEditFloat(eAngle2Max, t.AngleMax2);
  cGradientActive->setChecked(t.GradientActive);
  SetEditFloat(eGradientMin, t.GradientMin);
  SetEditFloat(eGradientMax, t.GradientMax);
  cGradientAbs->setChecked(t.GradientAbs);
  cMaxCountActive->setChecked(t.MaxCountActive);
  SetEditInt(eMaxCount, t.MaxCount);
  // The setChecked calls above emit no clicked signal, so the handlers are run by hand to fit
  // captions, rows and enabled states to the loaded values. They have to come after the loading,
  // since they read the buttons and boxes.
  CombModeClick(std::clamp(t.CombMode, 0, 2));
  PositionClick();
  GradientClick();
  SampleModeClick();
  EnableGroups();
  MinDistClick();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // The tool borrows the chart and the callback and owns neither the chart nor the frame; the
  // destructor withdraws both. The pointer is null when no chart could be made.
  t.ProfileChart = chart_.get();
  t.OnPasteRoi = [this] { bPasteROIClick(); };
  // With a template named, just the reference, the centre and the angle are marked; the sizes and
  // all other settings are not.
  if (!t.TemplateName().empty()) {
    MarkTemplated(gbReference);
    MarkTemplated(eCenterX);
    MarkTemplated(eCenterY);
    MarkTemplated(eAngle);
  }
}

// The numbers read here are thrown away; the calls are made for how they respond to text that is
// not a number, before ControlsToTool changes the tool. Hidden and disabled edits are included
// because ControlsToTool reads them too: the radius has to be readable even for a rectangle.
void TLineFinderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TLineFinder*>(Tool());
  if (!t) return;
  for (QLineEdit* e : {eWidth, eLength, eRadius, eSampleStep, eCenterX, eCenterY, eAngle, eFitTolerance, eMinDist,
                       eRisk, eMaxTime, eLenMin, eLenMax, eAngleMin, eAngleMax, eAngle2Min, eAngle2Max, eGradientMin,
                       eGradientMax})
    GetEditFloat(e);
  for (QLineEdit* e : {eTraceLineCount, eTraceLinWid, eSmoothBase, eSmoothCount, eDifferentiation, eGoodCount, ePosMax,
                       eGradMax, eMaxGap, eMaxCount})
    GetEditInt(e);
  // The threshold may be the caption of a result item, so it has to be a number only when no item
  // with that caption is found.
  if (!t->Checker().FindResultItemByCaption(eThreshold->text().toStdString())) GetEditFloat(eThreshold);
}

// Needs the same edits to be readable as ValidateControls does, so an edit added here belongs in
// that method's lists as well. Without a tool it stops after the base class's part.
void TLineFinderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TLineFinder*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  // Rectangular is the fallback: if neither of the other two buttons is checked, 0 is stored.
  t->CombMode = rbCircular->isChecked() ? 1 : rbRadial->isChecked() ? 2 : 0;
  t->Width = GetEditFloat(eWidth);
  t->Length = GetEditFloat(eLength);
  t->Radius = GetEditFloat(eRadius);
  t->TraceLineCount = GetEditInt(eTraceLineCount);
  t->TraceLinWid = GetEditInt(eTraceLinWid);
  t->SampleStep = GetEditFloat(eSampleStep);
  t->Center = XYf{GetEditFloat(eCenterX), GetEditFloat(eCenterY)};
  t->Angle = GetEditFloat(eAngle);
  t->SampleMode = rbEdges->isChecked() ? 1 : rbSelection->isChecked() ? 2 : 0;
  t->Selection = eSelection->text().toStdString();
  t->SmoothBase = GetEditInt(eSmoothBase);
  t->SmoothCount = GetEditInt(eSmoothCount);
  t->Differentiation = GetEditInt(eDifferentiation);
  t->EdgeMode = cbMode->currentIndex();
  t->FitTolerance = GetEditFloat(eFitTolerance);
  t->GoodCount = GetEditInt(eGoodCount);
  t->ToleranceInPixels = rbFitPix->isChecked();
  t->Polarity = cbPolarity->currentIndex();
  // The edit shows a caption, but the link is stored under the item's full name. For a plain
  // number the link name is cleared first, so that the threshold is no longer tied to an item;
  // when linking, the old Value is left as it was.
  if (TVectorItem* item = t->Checker().FindResultItemByCaption(eThreshold->text().toStdString())) {
    t->Threshold.LinkName = item->GetFullName();
  } else {
    t->Threshold.LinkName.clear();
    t->Threshold.Value = GetEditFloat(eThreshold);
  }
  t->MinDistActive = cbMinDist->isChecked();
  t->MinDist = GetEditFloat(eMinDist);
  t->MinDistInPixels = rbMinDistPix->isChecked();
  t->SortBy = cbSort->currentIndex();
  t->InvSort = cbInvSort->isChecked();
  t->Risk = GetEditFloat(eRisk);
  t->MaxTime = GetEditFloat(eMaxTime);
  t->RotateRefsys = cbRotate->isChecked();
  t->FailIfNone = cbFailIfNone->isChecked();
  t->EgdePosActive = !rbPosAll->isChecked();
  // Puts count and direction back into one number: 3 with Last gives -3, with First 3. The abs
  // drops a minus sign typed by the user, so the buttons alone decide the direction. With All, the
  // count is kept as a positive number.
  t->EgdePos = std::abs(GetEditInt(ePosMax)) * (rbPosLast->isChecked() ? -1 : 1);
  t->EdgeGradActive = !rbGradAll->isChecked();
  t->EdgeGrad = std::abs(GetEditInt(eGradMax)) * (rbGradLargest->isChecked() ? -1 : 1);
  // Limits are stored whether or not their constraint is active, so they are there again when the
  // user switches it back on.
  t->LinLenActive = cLenActive->isChecked();
  t->LinLenMin = GetEditFloat(eLenMin);
  t->LinLenMax = GetEditFloat(eLenMax);
  t->AngleActive = cAngleActive->isChecked();
  t->AngleMin = GetEditFloat(eAngleMin);
  t->AngleMax = GetEditFloat(eAngleMax);
  t->MaxGapActive = cMaxGapActive->isChecked();
  t->MaxGap = GetEditInt(eMaxGap);
  t->AngleActive2 = cAngle2Active->isChecked();
  t->AngleMin2 = GetEditFloat(eAngle2Min);
  t->AngleMax2 = GetEditFloat(eAngle2Max);
  t->GradientActive = cGradientActive->isChecked();
  t->GradientMin = GetEditFloat(eGradientMin);
  t->GradientMax = GetEditFloat(eGradientMax);
  t->GradientAbs = cGradientAbs->isChecked();
  t->MaxCountActive = cMaxCountActive->isChecked();
  t->MaxCount = GetEditInt(eMaxCount);
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

// Has external linkage, so it can also be called by name from other code; the constant below calls
// it during static initialization. It returns true so that the call can initialize that constant.
bool RegisterEdgeToolFrames() {
  RegisterConfigFrameOf<TLineFinderConfig>(TLineFinder::ConfigFrameClass);
  return true;
}

namespace {
const bool registered = RegisterEdgeToolFrames();
}

}  // namespace zyl
