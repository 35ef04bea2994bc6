/*
 * Builds and drives the settings frame of a TBlob4 tool. The constructor lays out the pages and
 * registers the bound controls in bindings_, each with a function that picks its variable out of a
 * tool. ToolToControls fills the controls and then runs the enable rules; ControlsToTool writes
 * the values back. The rules hang on the clicked signal, which setChecked does not send, so code
 * that changes a box has to run the rule itself. The tool points back at the frame through Frame,
 * which the destructor and a change of tool clear again.
 */
#include "tools/blob/ui/Blob4Config.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/ToolTemplates.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FeatureEdit.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "tools/blob/PolygonBlobTool.h"
#include "tools/blob/ui/Blob2Config.h"
#include "tools/blob/ui/PolygonRoiPage.h"

namespace zyl {

using namespace frameui;

namespace {

using TVar = TDynBindings::TVar;

// Turns a function that picks a variable out of a TBlob4 into a binding for bindings_. The
// function receives the tool at the time of use, so no binding holds on to one tool and the frame
// can be filled from another later.
template <class F>
TVar Var(F f) {
  return TDynBindings::Of<TBlob4>(f);
}

// The name matters as well as the parent: object names are how widgets are looked up here, as
// BrowseOf does for the buttons.
QWidget* Panel(QWidget* parent, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  return w;
}

// The button beside an edit.
QPushButton* BrowseOf(const QLineEdit* edit) {
  // Found by name: the leading "e" of the edit is cut off and "bBrowse" put in front, so "eMorph"
  // leads to "bBrowseMorph". The search covers the direct children of the edit's parent, so edit
  // and button must share one parent. The result is null for an edit built without a button, and
  // callers test for that.
  if (!edit || !edit->parentWidget()) return nullptr;
  return edit->parentWidget()->findChild<QPushButton*>("bBrowse" + edit->objectName().mid(1),
                                                       Qt::FindDirectChildrenOnly);
}

// The captions of the limit groups, page by page.
struct TLimitTexts {
  // Index into TBlob4::Limits; LimitKey also turns it into the suffix of the object names in
  // LimitGroup.
  int group;
  const char* caption;
  const char* min;
  const char* max;
};
// The order here is the order on the page, filled column by column: nine entries make three
// columns of three.
const TLimitTexts kConstraints1[] = {
    {TBlob4::lgContourArea, "Contour area", "Smallest contour area", "Largest contour area"},
    {TBlob4::lgBlobArea, "Blob area", "Smallest blob area", "Largest blob area"},
    {TBlob4::lgHoleCount, "Number of holes", "Minimum number of holes", "Maximum number of holes"},
    {TBlob4::lgHoleArea, "Size of hole", "Minimum hole area", "Maximum hole area"},
    {TBlob4::lgIntensity, "Intensity", "Minimum intensity", "Maximum intensity"},
    {TBlob4::lgStdIntensity, "Std intensity", "Minimum Std intensity", "Maximum Std intensity"},
    {TBlob4::lgCircularity, "Circularity", "Minimum circularity", "Maximum circularity"},
    {TBlob4::lgAxisRatio, "Axis ratio", "Minimum axis ratio", "Maximum axis ratio"},
    {TBlob4::lgAngle, "Angle", "Minimum angle", "Maximum angle"},
};
// Seven entries are spread as 3, 2 and 2 over the columns, so the three bounding-box limits fill
// the first one. Adding or moving an entry shifts where the columns break.
const TLimitTexts kConstraints2[] = {
    {TBlob4::lgBoxLength, "Length of bounding box", "Minimum length", "Maximum length"},
    {TBlob4::lgBoxWidth, "Width of bounding box", "Minimum width", "Maximum width"},
    {TBlob4::lgBoxArea, "Area of bounding box", "Minimum area", "Maximum area"},
    {TBlob4::lgRectLength, "Length of aligned rectangle", "Minimum length", "Maximum length"},
    {TBlob4::lgRectWidth, "Width of aligned rectangle", "Minimum width", "Maximum width"},
    {TBlob4::lgRectArea, "Area of aligned rectangle", "Minimum area", "Maximum area"},
    {TBlob4::lgContourSmooth, "Contour smoothness", "Minimum smoothness", "Maximum smoothness"},
};
// Eight entries are spread as 3, 3 and 2 over the columns. The groups differ from those of the
// same caption on the other sheets: each has its own index into Limits.
const TLimitTexts kClusterConstraints[] = {
    {TBlob4::lgCContourArea, "Contour area (blob clusters)", "Smallest contour area", "Largest contour area"},
    {TBlob4::lgCAxisRatio, "Axis ratio (blob clusters)", "Minimum axis ratio", "Maximum axis ratio"},
    {TBlob4::lgCBoxLength, "Length of bounding box (blob clusters)", "Minimum length", "Maximum length"},
    {TBlob4::lgCBoxWidth, "Width of bounding box (blob clusters)", "Minimum width", "Maximum width"},
    {TBlob4::lgCContourSmooth, "Contour smoothness", "Minimum smoothness", "Maximum smoothness"},
    {TBlob4::lgCIntensity, "Intensity", "Minimum intensity", "Maximum intensity"},
    {TBlob4::lgCStdIntensity, "Std intensity", "Minimum Std intensity", "Maximum Std intensity"},
    {TBlob4::lgCCircularity, "Circularity", "Minimum circularity", "Maximum circularity"},
};

}  // namespace

// ---- building ----------------------------------------------------------------------------

QLineEdit* TBlob4Config::DynEdit(QWidget* parent, const QString& name, TVar var, bool browse) {
  // Makes the edit, its optional "..." button and the binding in one go. The edit's name has to
  // begin with one letter that can be dropped, since the button's name is derived from the rest.
  QLineEdit* e = zyl::frameui::Edit(parent, name);
  QPushButton* b = nullptr;
  if (browse) {
    // The same parent as the edit and this exact name form are what BrowseOf relies on; with
    // another name the button would neither be placed by EditRow nor be switched by EnableRow.
    b = Button(parent, "bBrowse" + name.mid(1), "...");
    b->setFixedWidth(28);
  }
  // The button is null when browse is false, so the binding then covers the edit alone.
  bindings_.Edit(e, b, std::move(var));
  return e;
}

// For boxes whose state is stored in the tool. A box that belongs to the frame alone, such as the
// ones in DisableGroup, is made with Check and stays out of bindings_.
QCheckBox* TBlob4Config::DynCheck(QWidget* parent, const QString& name, const QString& caption, TVar var) {
  QCheckBox* c = Check(parent, name, caption);
  bindings_.Check(c, std::move(var));
  return c;
}

// Adds one radio button to a group that the first call creates. The group pointer is passed by
// reference for that reason and has to be null before the first call. The id is what checkedId
// gives back later, so it carries the meaning of the choice, whatever the order on the page.
QRadioButton* TBlob4Config::DynRadio(QWidget* parent, QButtonGroup*& group, const QString& name,
                                     const QString& caption, int id) {
  if (!group) group = new QButtonGroup(this);
  QRadioButton* r = Radio(parent, name, caption);
  group->addButton(r, id);
  return r;
}

// Takes up three grid columns: the label at column, the edit at column + 1 and the browse button,
// if there is one, at column + 2. With column 4 that is 4, 5 and 6. A null label leaves the first
// cell free for a check box that the caller puts there itself.
void TBlob4Config::EditRow(QGridLayout* grid, int row, int column, QLabel* label, QLineEdit* edit) {
  if (label) grid->addWidget(label, row, column);
  grid->addWidget(edit, row, column + 1);
  if (QPushButton* b = BrowseOf(edit)) grid->addWidget(b, row, column + 2);
}

// One group for a minimum and a maximum, each with its own switch, plus one invert switch for
// both. The five bindings go to the same entry of TBlob4::Limits, and the five object names share
// the key of that entry, which keeps them apart from the other groups.
QWidget* TBlob4Config::LimitGroup(QWidget* parent, int group, const QString& caption, const QString& minCaption,
                                  const QString& maxCaption) {
  const QString x = TBlob4::LimitKey(group);
  QGroupBox* g = Group(parent, "gb" + x, caption);
  auto* gl = new QGridLayout(g);
  // The index is captured by value, as the function runs long after this method has returned.
  QCheckBox* amin = DynCheck(g, "cbActiveMin" + x, minCaption, Var([group](TBlob4& t) { return t.Limits[group].ActiveMin; }));
  QLineEdit* emin = DynEdit(g, "eMin" + x, Var([group](TBlob4& t) { return t.Limits[group].Min; }));
  QCheckBox* amax = DynCheck(g, "cbActiveMax" + x, maxCaption, Var([group](TBlob4& t) { return t.Limits[group].ActiveMax; }));
  QLineEdit* emax = DynEdit(g, "eMax" + x, Var([group](TBlob4& t) { return t.Limits[group].Max; }));
  QCheckBox* inv = DynCheck(g, "cbInvert" + x, "Inv", Var([group](TBlob4& t) { return t.Limits[group].Invert; }));
  // room for the numbers however the columns share the page
  for (QLineEdit* e : {emin, emax}) e->setMinimumWidth(e->fontMetrics().horizontalAdvance("0000000.000"));
  gl->addWidget(amin, 0, 0);
  // No label, because the check box added above already stands in column 0 as the caption of the
  // row.
  EditRow(gl, 0, 0, nullptr, emin);
  gl->addWidget(amax, 1, 0);
  EditRow(gl, 1, 0, nullptr, emax);
  // Column 3 lies to the right of the browse buttons, and the box spans both rows because it
  // applies to the minimum and the maximum together.
  gl->addWidget(inv, 0, 3, 2, 1);
  gl->setColumnStretch(1, 1);
  return g;
}

// Builds one of the four copies of the same switch, k from 0 to 3, while the names count from 1: k
// = 0 gives "cbDisable1". The state is not bound to the tool; it lives in the frame, and the tool
// reads it through ConstraintsDisabled.
QWidget* TBlob4Config::DisableGroup(QWidget* parent, int k) {
  QGroupBox* g = Group(parent, QString("gbDisable%1").arg(k + 1), "Disable constraints");
  cbDisable[k] = Check(g, QString("cbDisable%1").arg(k + 1), "Constraints temporarily disabled");
  (new QVBoxLayout(g))->addWidget(cbDisable[k]);
  // The copies are kept in step on clicked rather than toggled: cbDisableClick sets the other
  // boxes from code, which sends no clicked signal and so does not come back here.
  connect(cbDisable[k], &QCheckBox::clicked, this, [this, k] { cbDisableClick(k); });
  return g;
}

// Fills two columns that share the width 3 to 2. The left one holds what decides where the search
// takes place, the right one the smaller groups and the polygon file.
void TBlob4Config::BuildSetup() {
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* columns = new QHBoxLayout(setup);
  setupLeft_ = new QVBoxLayout;
  setupRight_ = new QVBoxLayout;
  columns->addLayout(setupLeft_, 3);
  columns->addLayout(setupRight_, 2);

  gbReference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  setupLeft_->addWidget(gbReference);
  // The check box gets a panel of its own without margins, so that it lines up with the group
  // boxes around it.
  pWholePicture = Panel(setup, "pWholePicture");
  cbWholePicture = DynCheck(pWholePicture, "cbWholePicture", "Use whole picture (override any settings below)",
                            Var([](TBlob4& t) { return t.WholePicture; }));
  auto* wl = new QVBoxLayout(pWholePicture);
  wl->setContentsMargins(0, 0, 0, 0);
  wl->addWidget(cbWholePicture);
  setupLeft_->addWidget(pWholePicture);
  // The panel exists so that the switch can be hidden as a whole: ToolToControls shows it just for
  // a tool that has a template.
  pLocalSearchArea = Panel(setup, "pLocalSearchArea");
  cbLocalSearchArea = DynCheck(pLocalSearchArea, "cbLocalSearchArea",
                               "Use local search area/polygon settings - not template values",
                               Var([](TBlob4& t) { return t.LocalSearchArea; }));
  auto* ll = new QVBoxLayout(pLocalSearchArea);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(cbLocalSearchArea);
  setupLeft_->addWidget(pLocalSearchArea);

  // The page is shared code with its own add button behaviour; the constructor later replaces what
  // that button does.
  RoiPage = new TPolygonRoiPage(*this, setup);
  RoiPage->bAddPolygon->setText("Add polygon");
  setupLeft_->addWidget(RoiPage->Group(), 1);
  // the autoselect and ROI morphology panels below the polygon editor
  QWidget* polys = RoiPage->tsROIPolys;
  // The cast is unchecked: it holds as long as tsROIPolys carries a QVBoxLayout. If that page gets
  // another kind of layout, this line has to change with it.
  auto* pl = static_cast<QVBoxLayout*>(polys->layout());
  QWidget* pAutoSelect = Panel(polys, "pAutoSelect");
  auto* al = new QHBoxLayout(pAutoSelect);
  al->setContentsMargins(4, 0, 4, 0);
  cbAutoSelect = DynCheck(pAutoSelect, "cbAutoSelect", "Autoselect blobs when clicked in image",
                          Var([](TBlob4& t) { return t.AutoSelect; }));
  al->addWidget(cbAutoSelect);
  pcWSelect = new QTabWidget(pAutoSelect);
  pcWSelect->setObjectName("pcWSelect");
  al->addWidget(pcWSelect, 1);
  // Pointers to the member pointers, so that one loop can build both tabs and still fill the named
  // members. The first index is the tab, the second is min, max, smooth and morph in that order.
  QLineEdit** edits[2][4] = {{&eWMinThreshold1, &eWMaxThreshold1, &eWSmooth1, &eWMorph1},
                             {&eWMinThreshold2, &eWMaxThreshold2, &eWSmooth2, &eWMorph2}};
  // The index counts from 0 for the tool's arrays while the names and tab captions count from 1: k
  // = 0 binds WMinThreshold[0] to "eWMinThreshold1" on tab "1". AutoselectSettings goes by the
  // same pairing.
  for (int k = 0; k < 2; ++k) {
    const QString n = QString::number(k + 1);
    // The converted text lives until the end of this statement, which is long enough, because
    // Panel makes the object name from it before it returns.
    QWidget* page = Panel(pcWSelect, ("tsW" + n).toLatin1().constData());
    pcWSelect->addTab(page, n);
    auto* g = new QGridLayout(page);
    *edits[k][0] = DynEdit(page, "eWMinThreshold" + n, Var([k](TBlob4& t) { return t.WMinThreshold[k]; }), false);
    *edits[k][1] = DynEdit(page, "eWMaxThreshold" + n, Var([k](TBlob4& t) { return t.WMaxThreshold[k]; }), false);
    *edits[k][2] = DynEdit(page, "eWSmooth" + n, Var([k](TBlob4& t) { return t.WSmooth[k]; }), false);
    *edits[k][3] = DynEdit(page, "eWMorph" + n, Var([k](TBlob4& t) { return t.WMorph[k]; }), false);
    g->addWidget(Label(page, "lWThreshold" + n, "Threshold"), 0, 0);
    g->addWidget(Label(page, "lWMin" + n, "Min"), 0, 1);
    g->addWidget(*edits[k][0], 0, 2);
    g->addWidget(Label(page, "lWMax" + n, "Max"), 0, 3);
    g->addWidget(*edits[k][1], 0, 4);
    g->addWidget(Label(page, "lWSmooth" + n, "Smooth factor"), 1, 0, 1, 2);
    g->addWidget(*edits[k][2], 1, 2);
    g->addWidget(Label(page, "lWMorph" + n, "Morph [e=erode, d=dilate]"), 2, 0, 1, 2);
    g->addWidget(*edits[k][3], 2, 2, 1, 3);
  }
  pl->addWidget(pAutoSelect);
  QWidget* pROIMorph = Panel(polys, "pROIMorph");
  auto* ml = new QGridLayout(pROIMorph);
  ml->setContentsMargins(4, 0, 4, 4);
  eROIMorph = DynEdit(pROIMorph, "eROIMorph", Var([](TBlob4& t) { return t.ROIMorph; }));
  EditRow(ml, 0, 0, Label(pROIMorph, "lROIMorph", "ROI morphology [e=erode, d=dilate]"), eROIMorph);
  pl->addWidget(pROIMorph);

  QGroupBox* file = Group(setup, "gbPolygonFile", "Polygon definition file");
  auto* fg = new QGridLayout(file);
  // Built without a browse button: the "..." here is bBrowse, which opens a file dialog and has
  // its own handler. BrowseOf finds nothing for this edit.
  eFilename = DynEdit(file, "eFilename", Var([](TBlob4& t) { return t.Pathfile; }), false);
  bBrowse = Button(file, "bBrowse", "...");
  bBrowse->setFixedWidth(28);
  bLoad = Button(file, "bLoad", "Load");
  bSave = Button(file, "bSave", "Save");
  cbReadFileAtStartup = DynCheck(file, "cbReadFileAtStartup", "Always read file at startup (overwrite VRK)",
                                 Var([](TBlob4& t) { return t.ReadFileAtStartup; }));
  fg->addWidget(eFilename, 0, 0);
  fg->addWidget(bBrowse, 0, 1);
  fg->addWidget(bLoad, 0, 2);
  fg->addWidget(bSave, 0, 3);
  fg->addWidget(cbReadFileAtStartup, 1, 0, 1, 4);
  fg->setColumnStretch(0, 1);

  QGroupBox* status = Group(setup, "gbStatus", "Status");
  cbFailIfNone = DynCheck(status, "cbFailIfNone", "Tool fails if nothing is found", Var([](TBlob4& t) { return t.FailIfNone; }));
  (new QVBoxLayout(status))->addWidget(cbFailIfNone);
  setupRight_->addWidget(status);
  QGroupBox* vis = Group(setup, "gbLimitVisualisation", "Limit visualisation");
  auto* vg = new QGridLayout(vis);
  cbLimitVisCount = DynCheck(vis, "cbLimitVisCount", "Limit visualised blobs", Var([](TBlob4& t) { return t.ActiveLimitVisCount; }));
  eLimitVisCount = DynEdit(vis, "eLimitVisCount", Var([](TBlob4& t) { return t.LimitVisCount; }));
  lLimitVisCount = Label(vis, "lLimitVisCount", "Max");
  vg->addWidget(cbLimitVisCount, 0, 0, 1, 3);
  EditRow(vg, 1, 0, lLimitVisCount, eLimitVisCount);
  setupRight_->addWidget(vis);
  QGroupBox* add = Group(setup, "gbAdditional", "Additional results (non-browseable)");
  auto* xg = new QGridLayout(add);
  // The rows below depend on each other: the "Max" box needs this one, and the number needs both.
  // cbAdditionalClick and cbActiveLimitAdditionalClick keep that chain.
  cbAdditional = DynCheck(add, "cbAdditional", "Additional results", Var([](TBlob4& t) { return t.ActiveAdditional; }));
  cbActiveLimitAdditional = DynCheck(add, "cbActiveLimitAdditional", "Max", Var([](TBlob4& t) { return t.ActiveLimitAdditional; }));
  eLimitAdditional = DynEdit(add, "eLimitAdditional", Var([](TBlob4& t) { return t.LimitAdditional; }));
  xg->addWidget(cbAdditional, 0, 0, 1, 3);
  xg->addWidget(cbActiveLimitAdditional, 1, 0);
  // The check box "Max" stands in column 0 as the label, so the row passes none.
  EditRow(xg, 1, 0, nullptr, eLimitAdditional);
  setupRight_->addWidget(add);
  // the file beside the polygon editor, so that the page is no taller than the editor needs
  setupRight_->addWidget(file);
  setupRight_->addStretch();
}

// All six ways to set the threshold stand on one page with their fields beside them.
// ThresholdTypeClick leaves just the fields of the chosen way enabled, so a new field has to be
// added to that method too.
void TBlob4Config::BuildThreshold() {
  QWidget* page = AddPage("tsThreshold", "Threshold");
  auto* pl = new QVBoxLayout(page);
  QGroupBox* g = Group(page, "gbThreshold", "Threshold");
  auto* gl = new QGridLayout(g);
  // The ids 0 to 5 are tested as plain numbers in ThresholdTypeClick; renumbering a button here
  // means changing the tests there.
  rbSpecify = DynRadio(g, thresholdType_, "rbSpecify", "Specify", 0);
  rbAutoDark = DynRadio(g, thresholdType_, "rbAutoDark", "Auto (dark)", 1);
  rbAutoBright = DynRadio(g, thresholdType_, "rbAutoBright", "Auto (bright)", 2);
  rbPercentileDark = DynRadio(g, thresholdType_, "rbPercentileDark", "Percentile (dark)", 3);
  rbPercentileBright = DynRadio(g, thresholdType_, "rbPercentileBright", "Percentile (bright)", 4);
  rbPercentileRange = DynRadio(g, thresholdType_, "rbPercentileRange", "Percentiles", 5);
  // Bound once the group is complete, as a single value for the whole group rather than one per
  // button.
  bindings_.Radios(thresholdType_, Var([](TBlob4& t) { return t.ThresholdType; }));
  eMinThreshold = DynEdit(g, "eMinThreshold", Var([](TBlob4& t) { return t.ThresholdMin; }));
  eMaxThreshold = DynEdit(g, "eMaxThreshold", Var([](TBlob4& t) { return t.ThresholdMax; }));
  cbInvertThreshold = DynCheck(g, "cbInvertThreshold", "Search outside values", Var([](TBlob4& t) { return t.ThresholdInvert; }));
  cbMaxInclusive = DynCheck(g, "cbMaxInclusive", "Max is inclusive", Var([](TBlob4& t) { return t.MaxInclusive; }));
  cbBimodal = DynCheck(g, "cbBimodal", "Bimodal", Var([](TBlob4& t) { return t.Bimodal; }));
  eThresholdPosition = DynEdit(g, "eThresholdPosition", Var([](TBlob4& t) { return t.ThresholdPosition; }));
  ePercentile = DynEdit(g, "ePercentile", Var([](TBlob4& t) { return t.Percentile; }));
  eOffset = DynEdit(g, "eOffset", Var([](TBlob4& t) { return t.Offset; }));
  ePercentileLow = DynEdit(g, "ePercentileLow", Var([](TBlob4& t) { return t.PercentileLow; }));
  ePercentileHigh = DynEdit(g, "ePercentileHigh", Var([](TBlob4& t) { return t.PercentileHigh; }));
  cbTops = DynCheck(g, "cbTops", "Multipass at histogram tops", Var([](TBlob4& t) { return t.Tops; }));
  eMaxTops = DynEdit(g, "eMaxTops", Var([](TBlob4& t) { return t.MaxTops; }));
  eHyst = DynEdit(g, "eHyst", Var([](TBlob4& t) { return t.Hyst; }));
  eExpand = DynEdit(g, "eExpand", Var([](TBlob4& t) { return t.Expand; }));
  lMinThreshold = Label(g, "lMinThreshold", "Min");
  lMaxThreshold = Label(g, "lMaxThreshold", "Max");
  lThresholdPosition = Label(g, "lThresholdPosition", "Position factor");
  lOffset = Label(g, "lOffset", "Offset");
  lPercentileLow = Label(g, "lPercentileLow", "Min");
  lPercentileHigh = Label(g, "lPercentileHigh", "Max");
  lMaxTops = Label(g, "lMaxTops", "Max tops");
  lHyst = Label(g, "lHyst", "Hysteresis");
  lExpand = Label(g, "lExpand", "Expansion factor");
  // The row counter goes up in the last placement of each row, so the order of these statements
  // matters. The first row takes r = 0 twice and again in the call with r++, and the two check
  // boxes then land in row 1.
  int r = 0;
  gl->addWidget(rbSpecify, r, 0);
  // Each row has room for two edit rows side by side: columns 1 to 3 and columns 4 to 6, with the
  // radio buttons in column 0.
  EditRow(gl, r, 1, lMinThreshold, eMinThreshold);
  EditRow(gl, r++, 4, lMaxThreshold, eMaxThreshold);
  // Column 2 is that of the left edits and column 5 that of the right ones, so these boxes stand
  // right below the fields of the row above. Both columns get the spare width further down.
  gl->addWidget(cbInvertThreshold, r, 2);
  gl->addWidget(cbMaxInclusive, r++, 5);
  gl->addWidget(rbAutoDark, r, 0);
  gl->addWidget(cbBimodal, r, 2);
  EditRow(gl, r++, 4, lThresholdPosition, eThresholdPosition);
  gl->addWidget(rbAutoBright, r++, 0);
  gl->addWidget(rbPercentileDark, r, 0);
  EditRow(gl, r, 1, nullptr, ePercentile);
  EditRow(gl, r++, 4, lOffset, eOffset);
  gl->addWidget(rbPercentileBright, r++, 0);
  gl->addWidget(rbPercentileRange, r, 0);
  EditRow(gl, r, 1, lPercentileLow, ePercentileLow);
  EditRow(gl, r++, 4, lPercentileHigh, ePercentileHigh);
  gl->addWidget(cbTops, r, 2);
  EditRow(gl, r++, 4, lMaxTops, eMaxTops);
  EditRow(gl, r, 1, lHyst, eHyst);
  EditRow(gl, r++, 4, lExpand, eExpand);
  gl->setColumnStretch(2, 1);
  gl->setColumnStretch(5, 1);
  pl->addWidget(g);
  pl->addStretch();
  // The handler takes no argument and asks the group for the checked id, so the same method serves
  // the six buttons and the calls from code.
  for (QAbstractButton* b : thresholdType_->buttons()) connect(b, &QAbstractButton::clicked, this, [this] { ThresholdTypeClick(); });
  connect(cbTops, &QCheckBox::clicked, this, [this] { cbTopsClick(); });
}

// Groups in three columns. A group goes into the column it is added to last in the code, not where
// it is built: the angle group is built amid the second column but placed in the first.
void TBlob4Config::BuildAdvanced() {
  QWidget* page = AddPage("tsAdvanced", "Advanced");
  auto* columns = new QHBoxLayout(page);
  QVBoxLayout* col[3];
  // The loop variable is a reference to the array slot, so each pass creates a layout, stores it
  // in col and adds it to the row in one expression.
  for (QVBoxLayout*& c : col) columns->addLayout(c = new QVBoxLayout);

  QGroupBox* morph = Group(page, "gbMorphology", "Morphology and smoothing");
  auto* mg = new QGridLayout(morph);
  eMorph = DynEdit(morph, "eMorph", Var([](TBlob4& t) { return t.Morph; }));
  EditRow(mg, 0, 0, Label(morph, "lMorph", "[e=erode, d=dilate]"), eMorph);
  eSmoothFactor = DynEdit(morph, "eSmoothFactor", Var([](TBlob4& t) { return t.SmoothFactor; }));
  EditRow(mg, 1, 0, Label(morph, "lSmoothFactor", "Smooth"), eSmoothFactor);
  col[0]->addWidget(morph);
  QGroupBox* sobel = Group(page, "gbSobel", "Emphasizing gradients");
  cbSobel = DynCheck(sobel, "cbSobel", "Sobel filter", Var([](TBlob4& t) { return t.ActiveSobel; }));
  (new QVBoxLayout(sobel))->addWidget(cbSobel);
  col[0]->addWidget(sobel);
  QGroupBox* sort = Group(page, "gbSortOrder", "Sort results by");
  auto* sg = new QGridLayout(sort);
  // The ids 0 to 4 follow the order of the buttons on the page, and the loop below places them in
  // that order.
  rbSortContourArea = DynRadio(sort, sortOrder_, "rbSortContourArea", "Contour area", 0);
  rbSortX = DynRadio(sort, sortOrder_, "rbSortX", "Strictly by X position", 1);
  rbSortY = DynRadio(sort, sortOrder_, "rbSortY", "Strictly by Y position", 2);
  rbSortXY = DynRadio(sort, sortOrder_, "rbSortXY", "Grid: X, then Y position", 3);
  rbSortYX = DynRadio(sort, sortOrder_, "rbSortYX", "Grid: Y, then X position", 4);
  bindings_.Radios(sortOrder_, Var([](TBlob4& t) { return t.SortOrder; }));
  cbAscendingContourArea = DynCheck(sort, "cbAscendingContourArea", "Ascending area", Var([](TBlob4& t) { return t.AscendingContourArea; }));
  cbAscendingX = DynCheck(sort, "cbAscendingX", "Ascending X", Var([](TBlob4& t) { return t.AscendingX; }));
  cbAscendingY = DynCheck(sort, "cbAscendingY", "Ascending Y", Var([](TBlob4& t) { return t.AscendingY; }));
  eDistThreshold = DynEdit(sort, "eDistThreshold", Var([](TBlob4& t) { return t.DistThreshold; }));
  int r = 0;
  // Each button spans columns 0 and 1. Afterwards r is 5, which is the row the grid distance gets;
  // another sort order in the list moves it down by itself.
  for (QRadioButton* rb : {rbSortContourArea, rbSortX, rbSortY, rbSortXY, rbSortYX}) sg->addWidget(rb, r++, 0, 1, 2);
  sg->addWidget(cbAscendingContourArea, 0, 2, 1, 2);
  sg->addWidget(cbAscendingX, 1, 2, 1, 2);
  sg->addWidget(cbAscendingY, 2, 2, 1, 2);
  EditRow(sg, r, 0, Label(sort, "lDistThreshold", "Grid distance"), eDistThreshold);
  col[0]->addWidget(sort);
  QGroupBox* holes = Group(page, "gbHoleFilter", "Hole filter");
  auto* hg = new QGridLayout(holes);
  cbActiveSmallHoleFilter = DynCheck(holes, "cbActiveSmallHoleFilter", "Ignore holes smaller than", Var([](TBlob4& t) { return t.ActiveSmallHoleFilter; }));
  eSmallHoleFilterArea = DynEdit(holes, "eSmallHoleFilterArea", Var([](TBlob4& t) { return t.SmallHoleFilterArea; }));
  cbActiveLargeHoleFilter = DynCheck(holes, "cbActiveLargeHoleFilter", "Ignore holes larger than", Var([](TBlob4& t) { return t.ActiveLargeHoleFilter; }));
  eLargeHoleFilterArea = DynEdit(holes, "eLargeHoleFilterArea", Var([](TBlob4& t) { return t.LargeHoleFilterArea; }));
  hg->addWidget(cbActiveSmallHoleFilter, 0, 0);
  // The check box in column 0 serves as the label; the edit goes to column 1 and its button to
  // column 2.
  EditRow(hg, 0, 0, nullptr, eSmallHoleFilterArea);
  hg->addWidget(cbActiveLargeHoleFilter, 1, 0);
  EditRow(hg, 1, 0, nullptr, eLargeHoleFilterArea);
  col[0]->addWidget(holes);

  QGroupBox* strings = Group(page, "gbStringResults", "String results");
  auto* tg = new QGridLayout(strings);
  cbAllCentersString = DynCheck(strings, "cbAllCentersString", "All centers string", Var([](TBlob4& t) { return t.AllCentersString; }));
  cbContourStrings = DynCheck(strings, "cbContourStrings", "Contour/holes strings", Var([](TBlob4& t) { return t.ContourStrings; }));
  cbContourSimplify = DynCheck(strings, "cbContourSimplify", "Simplify", Var([](TBlob4& t) { return t.ContourSimplify; }));
  eContourTolerance = DynEdit(strings, "eContourTolerance", Var([](TBlob4& t) { return t.ContourTolerance; }));
  lContourTolerance = Label(strings, "lContourTolerance", "Tol. (pix)");
  cbConvexHullStrings = DynCheck(strings, "cbConvexHullStrings", "Convex hull strings", Var([](TBlob4& t) { return t.ConvexHullStrings; }));
  cbBoundingBoxStrings = DynCheck(strings, "cbBoundingBoxStrings", "Bounding box strings", Var([](TBlob4& t) { return t.BoundingBoxStrings; }));
  tg->addWidget(cbAllCentersString, 0, 0, 1, 3);
  tg->addWidget(cbContourStrings, 1, 0, 1, 3);
  tg->addWidget(cbContourSimplify, 2, 0);
  EditRow(tg, 3, 0, lContourTolerance, eContourTolerance);
  tg->addWidget(cbConvexHullStrings, 4, 0, 1, 3);
  tg->addWidget(cbBoundingBoxStrings, 5, 0, 1, 3);
  col[1]->addWidget(strings);
  QGroupBox* rot = Group(page, "gbRotateChildRef", "Rotation of child reference");
  cbRotateChildRef = DynCheck(rot, "cbRotateChildRef", "Rotate child reference system", Var([](TBlob4& t) { return t.RotateChildRef; }));
  (new QVBoxLayout(rot))->addWidget(cbRotateChildRef);
  col[1]->addWidget(rot);
  QGroupBox* box = Group(page, "gbBoundingBox", "Bounding box and axes calculation");
  auto* bl = new QVBoxLayout(box);
  // The buttons are created inside the call that places them. The group is bound after both exist,
  // and bboxModeClick later ties the convex hull strings to the first button.
  bl->addWidget(rbBoundingBoxMin = DynRadio(box, boxMode_, "rbBoundingBoxMin", "Use minimum bounding box", 0));
  bl->addWidget(rbBoundingBoxAxes = DynRadio(box, boxMode_, "rbBoundingBoxAxes", "Use blob axes", 1));
  bindings_.Radios(boxMode_, Var([](TBlob4& t) { return t.BoundingBoxMode; }));
  col[1]->addWidget(box);
  QGroupBox* centre = Group(page, "gbCenterDefinition", "Blob center definition");
  auto* cl = new QVBoxLayout(centre);
  // The id of the upper button is 1 and that of the lower one 0. The ids stand for the value in
  // CenterDefinition, so they must not be renumbered to match the order on the page.
  cl->addWidget(rbCenterCOG = DynRadio(centre, centerDefinition_, "rbCenterCOG", "Blob center of gravity", 1));
  cl->addWidget(rbCenterBBox = DynRadio(centre, centerDefinition_, "rbCenterBBox", "Bounding box center", 0));
  bindings_.Radios(centerDefinition_, Var([](TBlob4& t) { return t.CenterDefinition; }));
  col[1]->addWidget(centre);
  QGroupBox* noise = Group(page, "gbNoiseFilter", "Noise filter");
  auto* ng = new QGridLayout(noise);
  cbActiveNoiseFilter = DynCheck(noise, "cbActiveNoiseFilter", "Eliminate noise blobs", Var([](TBlob4& t) { return t.ActiveNoiseFilter; }));
  ePixelStd = DynEdit(noise, "ePixelStd", Var([](TBlob4& t) { return t.PixelStd; }));
  ng->addWidget(cbActiveNoiseFilter, 0, 0, 1, 3);
  EditRow(ng, 1, 0, Label(noise, "lPixelStd", "Std"), ePixelStd);
  col[1]->addWidget(noise);
  QGroupBox* angle = Group(page, "gbBlobAngle", "Blob angle limit");
  auto* ag = new QGridLayout(angle);
  cbActiveBlobAngle = DynCheck(angle, "cbActiveBlobAngle", "Restrict blob angles to nominal value ±90 deg", Var([](TBlob4& t) { return t.ActiveBlobAngle; }));
  eBlobAngle = DynEdit(angle, "eBlobAngle", Var([](TBlob4& t) { return t.BlobAngle; }));
  lBlobAngle = Label(angle, "lBlobAngle", "Nom");
  ag->addWidget(cbActiveBlobAngle, 0, 0, 1, 3);
  EditRow(ag, 1, 0, lBlobAngle, eBlobAngle);
  // below the hole filter: the three columns are about as high
  col[0]->addWidget(angle);
  col[0]->addStretch();
  col[1]->addStretch();
  // each column's fields at one x (the sort group keeps its own: its ascending switches stand
  // in the browse column)
  AlignFirstColumns({morph, holes, angle});
  AlignFirstColumns({strings, noise});

  QGroupBox* dec = Group(page, "gbDecimation", "Decimation or interpolation (disabled if Sobel filter is active)");
  auto* dg = new QGridLayout(dec);
  // Decimation and interpolation shut each other out, and the Sobel filter shuts out both. The
  // click rules enforce this, not the layout, so they apply to user clicks and to the calls in
  // cbSobelClick.
  cbActiveDecimation = DynCheck(dec, "cbActiveDecimation", "Decimate", Var([](TBlob4& t) { return t.ActiveDecimation; }));
  eDecimation = DynEdit(dec, "eDecimation", Var([](TBlob4& t) { return t.Decimation; }));
  lDecimation = Label(dec, "lDecimation", "Decimation factor");
  cbActiveInterpolation = DynCheck(dec, "cbActiveInterpolation", "Interpolate", Var([](TBlob4& t) { return t.ActiveInterpolation; }));
  eInterpolation = DynEdit(dec, "eInterpolation", Var([](TBlob4& t) { return t.Interpolation; }));
  lInterpolation = Label(dec, "lInterpolation", "Interpolation factor");
  dg->addWidget(cbActiveDecimation, 0, 0, 1, 3);
  EditRow(dg, 1, 0, lDecimation, eDecimation);
  dg->addWidget(cbActiveInterpolation, 2, 0, 1, 3);
  EditRow(dg, 3, 0, lInterpolation, eInterpolation);
  col[2]->addWidget(dec);
  QGroupBox* calc = Group(page, "gbIntensityCalc", "Intensity calculation");
  cbIntensityCalc = DynCheck(calc, "cbIntensityCalc", "Calculate intensity/std values (disabling will increase processing speed)",
                             Var([](TBlob4& t) { return t.IntensityCalc; }));
  (new QVBoxLayout(calc))->addWidget(cbIntensityCalc);
  col[2]->addWidget(calc);
  QGroupBox* cluster = Group(page, "gbClusterBlobs", "Cluster blobs (after normal constraints)");
  auto* kg = new QGridLayout(cluster);
  // This box governs the whole group. The time limit below depends on its own box as well, which
  // is why both send their clicks to cbClusterBlobsClick.
  cbClusterBlobs = DynCheck(cluster, "cbClusterBlobs", "Cluster blobs closer than", Var([](TBlob4& t) { return t.ClusterBlobs; }));
  eClusterDistance = DynEdit(cluster, "eClusterDistance", Var([](TBlob4& t) { return t.ClusterDistance; }));
  rbClustertReplace = DynRadio(cluster, clusterType_, "rbClustertReplace", "Replace clustered blobs", 0);
  rbClusterAdd = DynRadio(cluster, clusterType_, "rbClusterAdd", "Add to results", 1);
  bindings_.Radios(clusterType_, Var([](TBlob4& t) { return t.ClusterType; }));
  cbClusterByCenter = DynCheck(cluster, "cbClusterByCenter", "Cluster by center distance", Var([](TBlob4& t) { return t.ClusterByCenter; }));
  cbEliminateByCenter = DynCheck(cluster, "cbEliminateByCenter", "Eliminate blobs by center position", Var([](TBlob4& t) { return t.EliminateByCenter; }));
  cbActiveMaxClusterTime = DynCheck(cluster, "cbActiveMaxClusterTime", "Max clustering time", Var([](TBlob4& t) { return t.ActiveMaxClusterTime; }));
  eMaxClusterTime = DynEdit(cluster, "eMaxClusterTime", Var([](TBlob4& t) { return t.MaxClusterTime; }));
  lMaxClusterTime = Label(cluster, "lMaxClusterTime", "Seconds");
  kg->addWidget(cbClusterBlobs, 0, 0, 1, 3);
  EditRow(kg, 1, 0, Label(cluster, "lClusterDistance", "Distance"), eClusterDistance);
  kg->addWidget(rbClustertReplace, 2, 0, 1, 3);
  kg->addWidget(rbClusterAdd, 3, 0, 1, 3);
  kg->addWidget(cbClusterByCenter, 4, 0, 1, 3);
  kg->addWidget(cbEliminateByCenter, 5, 0, 1, 3);
  kg->addWidget(cbActiveMaxClusterTime, 6, 0, 1, 3);
  EditRow(kg, 7, 0, lMaxClusterTime, eMaxClusterTime);
  col[2]->addWidget(cluster);
  QGroupBox* time = Group(page, "gbMaxBlobTime", "Max blob search time (not tool time)");
  auto* mt = new QGridLayout(time);
  cbActiveMaxBlobTime = DynCheck(time, "cbActiveMaxBlobTime", "Max blob search time", Var([](TBlob4& t) { return t.ActiveMaxBlobTime; }));
  eMaxBlobTime = DynEdit(time, "eMaxBlobTime", Var([](TBlob4& t) { return t.MaxBlobTime; }));
  lMaxBlobTime = Label(time, "lMaxBlobTime", "Seconds");
  mt->addWidget(cbActiveMaxBlobTime, 0, 0, 1, 3);
  EditRow(mt, 1, 0, lMaxBlobTime, eMaxBlobTime);
  col[2]->addWidget(time);
  col[2]->addStretch();
  AlignFirstColumns({dec, cluster, time});
}

// Three sheets of limit groups, then the classifier and the statistics on sheets of their own. The
// extra groups of a limit sheet are built without a parent first, because the sheet that takes
// them in does not exist yet.
void TBlob4Config::BuildConstraints() {
  QWidget* page = AddPage("tsConstraints", "Constraints");
  pcConstraints = new QTabWidget(page);
  pcConstraints->setObjectName("pcConstraints");
  (new QVBoxLayout(page))->addWidget(pcConstraints);
  // a sheet of limit groups in three columns, and below them the groups that follow (their
  // long captions would widen a column)
  auto sheet = [this](const char* name, const char* caption, const TLimitTexts* texts, int n,
                      std::vector<QWidget*> after) {
    // A new tab per call, so the order of the calls is the order of the sheets.
    QWidget* s = Panel(pcConstraints, name);
    pcConstraints->addTab(s, caption);
    auto* rows = new QVBoxLayout(s);
    auto* columns = new QHBoxLayout;
    rows->addLayout(columns);
    QVBoxLayout* col[3];
    for (QVBoxLayout*& c : col) columns->addLayout(c = new QVBoxLayout, 1);
    // The groups are collected per column as well as laid out, because AlignFirstColumns works on
    // a list of groups.
    std::vector<QWidget*> groups[3];
    for (int i = 0; i < n; ++i) {
      // Integer division spreads n entries over the columns 0 to 2. With n = 7 the results are 0,
      // 0, 0, 1, 1, 2, 2; with n = 8 they are 0, 0, 0, 1, 1, 1, 2, 2. Since i is less than n, the
      // result stays below 3.
      const int c = i * 3 / n;  // the longer columns first
      groups[c].push_back(LimitGroup(s, texts[i].group, texts[i].caption, texts[i].min, texts[i].max));
      col[c]->addWidget(groups[c].back());
    }
    // the first group below stands under the first column: its fields too
    if (!after.empty()) groups[0].push_back(after[0]);
    for (const std::vector<QWidget*>& g : groups) AlignFirstColumns(g);
    for (QVBoxLayout* c : col) c->addStretch();
    // two to a row
    auto* below = new QGridLayout;
    rows->addLayout(below);
    for (size_t i = 0; i < after.size(); ++i) {
      // The groups passed in came without a parent; from here on the sheet owns them and deletes
      // them with itself.
      after[i]->setParent(s);
      // The index gives row and column: three groups land at (0, 0), (0, 1) and (1, 0).
      below->addWidget(after[i], static_cast<int>(i / 2), static_cast<int>(i % 2), Qt::AlignTop);
    }
    // Column 2 stays empty and takes the spare width, which keeps the groups to the left at their
    // natural size.
    below->setColumnStretch(2, 1);
    rows->addStretch();
    return s;
  };
  // No parent yet; the sheet call below adopts the group together with the disable switch.
  QGroupBox* prox = Group(nullptr, "gbProximity", "Proximity");
  auto* pg = new QGridLayout(prox);
  cbActiveProximity = DynCheck(prox, "cbActiveProximity", "Minimum distance", Var([](TBlob4& t) { return t.ProximityActive; }));
  eProximity = DynEdit(prox, "eProximity", Var([](TBlob4& t) { return t.Proximity; }));
  rbProximityKeepLargest = DynRadio(prox, proximityKeep_, "rbProximityKeepLargest", "Keep largest", 0);
  rbProximityKeepSmallest = DynRadio(prox, proximityKeep_, "rbProximityKeepSmallest", "Keep smallest", 1);
  bindings_.Radios(proximityKeep_, Var([](TBlob4& t) { return t.ProximityKeep; }));
  pg->addWidget(cbActiveProximity, 0, 0);
  // The check box is the caption of the row; the second radio button below spans the columns of
  // the edit and its button.
  EditRow(pg, 0, 0, nullptr, eProximity);
  pg->addWidget(rbProximityKeepLargest, 1, 0);
  pg->addWidget(rbProximityKeepSmallest, 1, 1, 1, 2);
  // The calls here and below pass 0, 1 and 2 to DisableGroup, and the classifier sheet passes 3.
  // All four have to be built, as cbDisableClick goes through the whole array without a null test.
  sheet("tsConstraints1", "Constraints (1)", kConstraints1, static_cast<int>(std::size(kConstraints1)),
        {prox, DisableGroup(nullptr, 0)});

  QGroupBox* border = Group(nullptr, "gbBorderBlobs", "Border blobs");
  cbActiveBorderBlobs = DynCheck(border, "cbActiveBorderBlobs", "Ignore blobs touching ROI border (do not use if ROI contains holes)",
                                 Var([](TBlob4& t) { return t.ActiveBorderBlobs; }));
  (new QVBoxLayout(border))->addWidget(cbActiveBorderBlobs);
  QGroupBox* classify = Group(nullptr, "gbFeatureClassify", "Feature classification");
  cbActiveFeatureClassify = DynCheck(classify, "cbActiveFeatureClassify", "Apply feature classification (if active) to non-clustered blobs",
                                     Var([](TBlob4& t) { return t.FeatureClassify; }));
  (new QVBoxLayout(classify))->addWidget(cbActiveFeatureClassify);
  sheet("tsConstraints2", "Constraints (2)", kConstraints2, static_cast<int>(std::size(kConstraints2)),
        {border, classify, DisableGroup(nullptr, 1)});

  QGroupBox* cclassify = Group(nullptr, "gbCFeatureClassify", "Feature classification");
  cbActiveCFeatureClassify = DynCheck(cclassify, "cbActiveCFeatureClassify", "Apply feature classification (if active) to clustered blobs",
                                      Var([](TBlob4& t) { return t.CFeatureClassify; }));
  (new QVBoxLayout(cclassify))->addWidget(cbActiveCFeatureClassify);
  sheet("tsClusterConstraints", "Cluster constraints", kClusterConstraints,
        static_cast<int>(std::size(kClusterConstraints)), {cclassify, DisableGroup(nullptr, 2)});

  QWidget* fc = Panel(pcConstraints, "tsFeatureClassification");
  pcConstraints->addTab(fc, "Feature classification");
  auto* fl = new QHBoxLayout(fc);
  // The editor gets its list of features in ToolToControls; until then it has no tool data to work
  // on.
  FeatureEdit = new TFeatureEdit(fc);
  FeatureEdit->setObjectName("FeatureEdit");
  fl->addWidget(FeatureEdit, 1);
  auto* fr = new QVBoxLayout;
  fl->addLayout(fr);
  QGroupBox* desc = Group(fc, "gbDescription", "Include in description");
  auto* dl = new QVBoxLayout(desc);
  dl->addWidget(cbShowIndex = DynCheck(desc, "cbShowIndex", "Index", Var([](TBlob4& t) { return t.ShowIndex; })));
  dl->addWidget(cbShowName = DynCheck(desc, "cbShowName", "Name", Var([](TBlob4& t) { return t.ShowName; })));
  dl->addWidget(cbShowDistance = DynCheck(desc, "cbShowDistance", "Distance", Var([](TBlob4& t) { return t.ShowDistance; })));
  dl->addWidget(cbShowSeparation = DynCheck(desc, "cbShowSeparation", "Separation", Var([](TBlob4& t) { return t.ShowSeparation; })));
  fr->addWidget(desc);
  QGroupBox* dom = Group(fc, "gbDominantDef", "Dominant class definition");
  auto* ol = new QVBoxLayout(dom);
  ol->addWidget(rbDominantArea = DynRadio(dom, dominantDef_, "rbDominantArea", "Largest total area for class", 0));
  ol->addWidget(rbDominantCount = DynRadio(dom, dominantDef_, "rbDominantCount", "Number of blobs in class", 1));
  bindings_.Radios(dominantDef_, Var([](TBlob4& t) { return t.DominantDef; }));
  fr->addWidget(dom);
  fr->addWidget(DisableGroup(fc, 3));
  fr->addStretch();

  QWidget* st = Panel(pcConstraints, "tsStatistics");
  pcConstraints->addTab(st, "Statistics");
  // Shows the same list that FeatureEdit changes. It is refreshed by
  // FeatureEditFeatureListChanged, not by the editor itself.
  FeatureStatistics = new TFeatureStatistics(st);
  FeatureStatistics->setObjectName("FeatureStatistics");
  (new QVBoxLayout(st))->addWidget(FeatureStatistics);
}

// Every page is built before the rules are connected, since the rules reach across pages:
// cbSobelClick, for one, changes the threshold page as well as the advanced page. The order of the
// Build calls is also the order in which the bindings are registered, which the rule order in
// ToolToControls depends on.
TBlob4Config::TBlob4Config(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TBlob4Config");
  BuildSetup();
  BuildThreshold();
  BuildAdvanced();
  BuildConstraints();
  QWidget* vis = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(vis);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(vis))->addWidget(OverlayColorSelector);

  // the enable rules
  connect(cbSobel, &QCheckBox::clicked, this, [this] { cbSobelClick(); });
  for (QAbstractButton* b : boxMode_->buttons()) connect(b, &QAbstractButton::clicked, this, [this] { bboxModeClick(); });
  connect(cbContourStrings, &QCheckBox::clicked, this, [this] { cbContourStringsClick(); });
  connect(cbContourSimplify, &QCheckBox::clicked, this, [this] { cbContourSimplifyClick(); });
  connect(cbClusterBlobs, &QCheckBox::clicked, this, [this] { cbClusterBlobsClick(); });
  // The same handler as for the main switch: the row for the seconds depends on both boxes.
  connect(cbActiveMaxClusterTime, &QCheckBox::clicked, this, [this] { cbClusterBlobsClick(); });
  connect(cbActiveNoiseFilter, &QCheckBox::clicked, this, [this] { cbActiveNoiseFilterClick(); });
  connect(cbActiveProximity, &QCheckBox::clicked, this, [this] { cbActiveProximityClick(); });
  connect(cbActiveBlobAngle, &QCheckBox::clicked, this, [this] { cbActiveBlobAngleClick(); });
  connect(cbActiveDecimation, &QCheckBox::clicked, this, [this] { cbActiveDecimationClick(); });
  connect(cbActiveInterpolation, &QCheckBox::clicked, this, [this] { cbActiveInterpolationClick(); });
  connect(cbAdditional, &QCheckBox::clicked, this, [this] { cbAdditionalClick(); });
  connect(cbActiveLimitAdditional, &QCheckBox::clicked, this, [this] { cbActiveLimitAdditionalClick(); });
  connect(cbActiveMaxBlobTime, &QCheckBox::clicked, this, [this] { cbActiveMaxBlobTimeClick(); });
  connect(cbActiveSmallHoleFilter, &QCheckBox::clicked, this, [this] { cbActiveSmallHoleFilterClick(); });
  connect(cbActiveLargeHoleFilter, &QCheckBox::clicked, this, [this] { cbActiveLargeHoleFilterClick(); });
  connect(cbAutoSelect, &QCheckBox::clicked, this, [this] { cbAutoSelectClick(); });
  connect(cbLimitVisCount, &QCheckBox::clicked, this, [this] { cbLimitVisCountClick(); });
  connect(cbLocalSearchArea, &QCheckBox::clicked, this, [this] { cbLocalSearchAreaClick(); });
  // the polygon page: Blob4 appends one polygon and keeps the others as they are
  disconnect(RoiPage->bAddPolygon, nullptr, RoiPage, nullptr);
  connect(RoiPage->bAddPolygon, &QPushButton::clicked, this, [this] { bAddPolygonClick(); });
  connect(bBrowse, &QPushButton::clicked, this, [this] { bBrowseFilenameClick(); });
  connect(bLoad, &QPushButton::clicked, this, [this] { bLoadClick(); });
  connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
  // An edit applied in the polygon list counts as a change of the frame, just like one in a bound
  // control.
  RoiPage->StrArrEdit->OnApply = [this](TStrArrEdit4*) { Changed(); };
  RoiPage->OnPreviewElsewhere = [this] { PreviewAutoselect(); };
  // the classifier
  FeatureEdit->OnCanGetReferences = [this](TFeatureEdit*) { return FeatureEditCanGetReferences(); };
  // The names and the selected class are handed straight on; the dialog is run by the frame,
  // because the measured values have to come from the tool.
  FeatureEdit->OnGetReferences = [this](TFeatureEdit*, const std::vector<std::string>& names, const std::string& selected) {
    FeatureEditGetReferences(names, selected);
  };
  FeatureEdit->OnReferencesChanged = [this](TFeatureEdit*) { Changed(); };
  FeatureEdit->OnFeatureListChanged = [this](TFeatureEdit*) { FeatureEditFeatureListChanged(); };
}

// The tool may outlive the frame, so its pointer back must go. It is cleared just when it still
// points here: another frame may have been bound to the tool since, and that one has to keep its
// link. The display of rejected blobs is switched off too, as the dialog that turns it on belongs
// to this frame.
TBlob4Config::~TBlob4Config() {
  if (TBlob4* t = Blob4(); t && t->Frame == this) {
    t->Frame = nullptr;
    t->ShowRejectedOnly = false;
  }
}

// Null when no tool is bound or when the bound tool is not a TBlob4; callers test the result
// before use.
TBlob4* TBlob4Config::Blob4() const { return dynamic_cast<TBlob4*>(Tool()); }

// ---- binding ------------------------------------------------------------------------------

void TBlob4Config::ToolToControls(TCustomCheckerTool& tool) {
  // a frame bound to another tool before is that tool's frame no more
  if (TBlob4* before = Blob4(); before && before != &tool && before->Frame == this) before->Frame = nullptr;
  // Has to follow the test above, where Blob4() must still answer with the previous tool.
  TCustomCheckerToolConfig::ToolToControls(tool);
  // An unchecked cast: callers must pass a TBlob4.
  auto& t = static_cast<TBlob4&>(tool);
  t.Frame = this;
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  // A tool made from a template is an instance. It gets the switch between local and template
  // search area and, at the end, the marking of what the template governs.
  const bool instance = t.Template() != nullptr;
  pLocalSearchArea->setVisible(instance);
  std::string grid = t.GridString->Value();
  float numbers[6];
  // The index ties each number to its place in DlgNumbers; ControlsToTool writes the six back in
  // the same order.
  for (int k = 0; k < 6; ++k) numbers[k] = t.DlgNumbers[k]->Value();
  RoiPage->ToolToControls(t, t.Polygons, grid, numbers);
  RoiPage->StrArrEdit->SetAllowBrowse(true);
  RoiPage->StrArrEdit->UpdateLayout();
  FeatureEdit->ListTypeName = t.ClassName();
  // Editor and statistics get a pointer to the list inside the tool, not a copy, so what the
  // editor stores is what the statistics show.
  FeatureEdit->SetFeatureList(&t.Features());
  FeatureEdit->ListToControls();
  FeatureStatistics->SetFeatureList(&t.Features());
  // Fills every bound control, but enables nothing. The rules below see to that, since setting a
  // box from code sends no clicked signal.
  bindings_.ToControls(t);
  // There are two tabs, so a stored index outside 0 to 1 is pulled in: 5 shows the second tab and
  // -1 the first.
  pcWSelect->setCurrentIndex(std::clamp(t.WSelected->Value(), 0, 1));
  // the rules in the order the controls fill: a rule that changes a control filled after it
  // (the Sobel rule's threshold type and decimation, the bounding-box rule's convex hull) is
  // followed by that control's stored value, so showing and applying changes nothing
  cbSobelClick();
  // With Sobel and threshold type 3 both stored as on, the rule above has just selected type 0.
  // This puts 3 back, and the next call enables the percentile fields for it.
  bindings_.ToControls(t, {thresholdType_});
  ThresholdTypeClick();
  cbActiveProximityClick();
  cbActiveMaxBlobTimeClick();
  cbClusterBlobsClick();
  cbActiveBlobAngleClick();
  // The two rows are then enabled directly instead of through cbActiveDecimationClick. That rule
  // would untick interpolation if both were stored as on, and merely showing the tool would change
  // it.
  bindings_.ToControls(t, {cbActiveDecimation, cbActiveInterpolation});
  EnableRow(eDecimation, cbActiveDecimation->isChecked(), lDecimation);
  EnableRow(eInterpolation, cbActiveInterpolation->isChecked(), lInterpolation);
  cbLimitVisCountClick();
  cbAdditionalClick();
  bboxModeClick();
  cbActiveSmallHoleFilterClick();
  cbActiveLargeHoleFilterClick();
  cbActiveNoiseFilterClick();
  // With the blob axes chosen, bboxModeClick has just unticked this box; the stored value is put
  // back, while the box stays disabled.
  bindings_.ToControls(t, {cbConvexHullStrings});
  cbContourStringsClick();
  cbAutoSelectClick();
  // The shape to add is not stored in the tool, so each fill starts with the rectangle.
  RoiPage->rbRectangle->setChecked(true);
  OverlayColorSelector->SetShowGraphics(t.Visible);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  // The start tabs are picked on the first fill alone. Later fills, such as those from ShowTool,
  // leave the user on the page that is open.
  if (!filledOnce_) {
    pcConstraints->setCurrentIndex(0);
    RoiPage->pcROI->setCurrentWidget(RoiPage->tsROIPolys);
    filledOnce_ = true;
  }
  // Done last, when the box for the local search area shows its stored value, as the marking of
  // the search area depends on it.
  if (instance) {
    MarkTemplated(gbReference);
    if (cbLocalSearchArea->isChecked()) MarkTemplated(RoiPage->gbSearchArea);
  }
}

// The polygon page, the feature list and the bound fields are checked one after another. The
// bindings need a tool to check against, so that step falls away when none is bound.
void TBlob4Config::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  RoiPage->ValidateControls();
  FeatureEdit->CheckControls();
  if (TBlob4* t = Blob4()) bindings_.Validate(*t);
}

void TBlob4Config::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TBlob4* t = Blob4();
  // With no TBlob4 bound, the base class has done its part and there is nothing else to write to.
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  FeatureEdit->ControlsToList();
  std::string grid;
  float numbers[6];
  // The polygons go straight into the tool's list. Grid and numbers come back in local variables,
  // because the tool keeps them in variables of their own whose Constant is set below.
  RoiPage->ControlsToTool(t->Polygons, grid, numbers);
  t->GridString->Constant = grid;
  for (int k = 0; k < 6; ++k) t->DlgNumbers[k]->Constant = numbers[k];
  bindings_.ToTool(*t);
  // The open tab is stored as well, so it comes back with the tool; the index is 0 or 1 here.
  t->WSelected->Constant = pcWSelect->currentIndex();
  t->Visible = OverlayColorSelector->GetShowGraphics();
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

// ---- what the tool asks ---------------------------------------------------------------------

bool TBlob4Config::PolygonsPageShowing() const { return RoiPage->PolygonsPageShowing(); }
bool TBlob4Config::AddPageShowing() const { return RoiPage->AddPageShowing(); }
// One box is enough to ask, as cbDisableClick keeps the four alike.
bool TBlob4Config::ConstraintsDisabled() const { return cbDisable[0]->isChecked(); }

// Reads the open tab's fields as they stand on the screen, applied or not. On false the outputs
// are not to be used: if the second threshold cannot be read, lo is already overwritten while
// smooth and morph still hold the caller's values.
bool TBlob4Config::AutoselectSettings(float& lo, float& hi, std::string& morph, int& smooth) const {
  const bool first = pcWSelect->currentIndex() == 0;
  try {
    lo = GetEditSingle(first ? eWMinThreshold1 : eWMinThreshold2);
    hi = GetEditSingle(first ? eWMaxThreshold1 : eWMaxThreshold2);
    smooth = TextToInt((first ? eWSmooth1 : eWSmooth2)->text());
  } catch (const std::exception&) {
    return false;
  }
  // Taken as plain text without a check, so it stands outside the try block.
  morph = ToStd((first ? eWMorph1 : eWMorph2)->text());
  return true;
}

bool TBlob4Config::PasteToActive() { return RoiPage->StrArrEdit->PasteToActive(); }

// The same path as a click on the button, including its dependence on the page that is open.
void TBlob4Config::AddPolygonFromPage() { bAddPolygonClick(); }

void TBlob4Config::PostAutoselectCopy() {
  // once the current event is done, as a posted message would
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The tool is looked up when the call runs, not when it is posted, since the frame may be
        // bound to another one by then. If the frame is destroyed first, Qt drops the call,
        // because the frame is its context object.
        if (TBlob4* t = Blob4()) t->CopyRoiPoints(t->AutoselectPolygon, 0);
      },
      Qt::QueuedConnection);
}

// Reads the tool into the controls again; values typed in but not yet applied are replaced.
void TBlob4Config::ShowTool() {
  if (TBlob4* t = Blob4()) ToolToControls(*t);
}

// ---- enable rules -----------------------------------------------------------------------------

void TBlob4Config::EnableRow(QLineEdit* edit, bool on, QLabel* label) {
  edit->setEnabled(on);
  if (QPushButton* b = BrowseOf(edit)) b->setEnabled(on);
  if (label) label->setEnabled(on);
}

void TBlob4Config::ThresholdTypeClick() {
  // The id is -1 when no button is checked. Then none of the tests below holds and every dependent
  // field is disabled.
  const int type = thresholdType_->checkedId();
  const bool specify = type == 0, automatic = type == 1 || type == 2, percentile = type == 3 || type == 4,
             range = type == 5;
  EnableRow(eMinThreshold, specify, lMinThreshold);
  EnableRow(eMaxThreshold, specify, lMaxThreshold);
  cbInvertThreshold->setEnabled(specify);
  cbMaxInclusive->setEnabled(specify);
  cbBimodal->setEnabled(automatic);
  EnableRow(eThresholdPosition, automatic, lThresholdPosition);
  EnableRow(ePercentile, percentile);
  EnableRow(eOffset, percentile, lOffset);
  EnableRow(ePercentileLow, range, lPercentileLow);
  EnableRow(ePercentileHigh, range, lPercentileHigh);
  cbTops->setEnabled(range);
  // Called last because the fields for the histogram tops need type 5 as well as their own box,
  // and the type may just have changed.
  cbTopsClick();
}

void TBlob4Config::cbTopsClick() {
  // Both tests are needed: the box keeps its tick when another threshold type is chosen, and is
  // then merely disabled.
  const bool on = rbPercentileRange->isChecked() && cbTops->isChecked();
  // the "..." of the hysteresis and expansion stay as they are
  for (QWidget* w : std::initializer_list<QWidget*>{lExpand, eExpand, lHyst, eHyst, lMaxTops, eMaxTops}) w->setEnabled(on);
  if (QPushButton* b = BrowseOf(eMaxTops)) b->setEnabled(on);
}

// Sobel works with a given threshold at the original scale, so turning it on selects "Specify" and
// unticks decimation and interpolation. Turning it off enables the choices again but does not
// bring the old ones back: from type 3 with decimation on, a double click ends at type 0 with
// decimation off.
void TBlob4Config::cbSobelClick() {
  const bool sobel = cbSobel->isChecked();
  if (sobel) {
    rbSpecify->setChecked(true);
    cbActiveDecimation->setChecked(false);
    cbActiveInterpolation->setChecked(false);
  }
  // The casts give the list one common element type, since it mixes radio buttons and check boxes.
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(rbAutoDark), static_cast<QAbstractButton*>(rbAutoBright),
                             static_cast<QAbstractButton*>(rbPercentileDark), static_cast<QAbstractButton*>(rbPercentileBright),
                             static_cast<QAbstractButton*>(rbPercentileRange), static_cast<QAbstractButton*>(cbActiveDecimation),
                             static_cast<QAbstractButton*>(cbActiveInterpolation)})
    b->setEnabled(!sobel);
  // The changes above came from code and sent no clicked signal, so the dependent rules and rows
  // are brought up to date by hand.
  ThresholdTypeClick();
  EnableRow(eDecimation, cbActiveDecimation->isChecked(), lDecimation);
  EnableRow(eInterpolation, cbActiveInterpolation->isChecked(), lInterpolation);
}

void TBlob4Config::bboxModeClick() {
  const bool minimum = rbBoundingBoxMin->isChecked();
  // Unticked before it is disabled, so that a click on the blob axes also takes the strings out of
  // the results. Going back to the minimum box leaves it unticked.
  if (!minimum) cbConvexHullStrings->setChecked(false);
  cbConvexHullStrings->setEnabled(minimum);
}

void TBlob4Config::cbContourStringsClick() {
  // The chain runs downwards: the contour strings enable the "Simplify" box, and the next call
  // settles the tolerance from both.
  cbContourSimplify->setEnabled(cbContourStrings->isChecked());
  cbContourSimplifyClick();
}

void TBlob4Config::cbContourSimplifyClick() {
  // "Simplify" may keep its tick while the contour strings are off, so its own state does not
  // suffice.
  EnableRow(eContourTolerance, cbContourStrings->isChecked() && cbContourSimplify->isChecked(), lContourTolerance);
}

// Copies the state of the clicked box to the other three, which makes the four copies act as one
// switch.
void TBlob4Config::cbDisableClick(int k) {
  for (int i = 0; i < 4; ++i)
    if (i != k) cbDisable[i]->setChecked(cbDisable[k]->isChecked());
}

void TBlob4Config::cbClusterBlobsClick() {
  const bool on = cbClusterBlobs->isChecked();
  // The helper covers the fields that belong to the main box; the radio buttons follow separately,
  // and the time row comes last because it needs a second box too.
  EnableCheckBoxGroup(cbClusterBlobs, on);
  rbClustertReplace->setEnabled(on);
  rbClusterAdd->setEnabled(on);
  EnableRow(eMaxClusterTime, on && cbActiveMaxClusterTime->isChecked(), lMaxClusterTime);
}

void TBlob4Config::cbActiveNoiseFilterClick() { EnableCheckBoxGroup(cbActiveNoiseFilter, cbActiveNoiseFilter->isChecked()); }

void TBlob4Config::cbActiveProximityClick() {
  const bool on = cbActiveProximity->isChecked();
  EnableRow(eProximity, on);
  rbProximityKeepLargest->setEnabled(on);
  rbProximityKeepSmallest->setEnabled(on);
}

void TBlob4Config::cbActiveBlobAngleClick() { EnableRow(eBlobAngle, cbActiveBlobAngle->isChecked(), lBlobAngle); }

void TBlob4Config::cbActiveDecimationClick() {
  // A tick here takes away the one on interpolation, so a click cannot leave both on. Unticking
  // leaves the other as it is, which allows both to be off.
  if (cbActiveDecimation->isChecked()) cbActiveInterpolation->setChecked(false);
  EnableRow(eDecimation, cbActiveDecimation->isChecked(), lDecimation);
  // The other row has to be updated too, as its box may just have been unticked from code.
  EnableRow(eInterpolation, cbActiveInterpolation->isChecked(), lInterpolation);
}

void TBlob4Config::cbActiveInterpolationClick() {
  // The mirror image of cbActiveDecimationClick: the box clicked last wins.
  if (cbActiveInterpolation->isChecked()) cbActiveDecimation->setChecked(false);
  EnableRow(eDecimation, cbActiveDecimation->isChecked(), lDecimation);
  EnableRow(eInterpolation, cbActiveInterpolation->isChecked(), lInterpolation);
}

void TBlob4Config::cbAdditionalClick() {
  // Disabled but not unticked: the choice of a limit is still there when the additional results
  // are switched on again.
  cbActiveLimitAdditional->setEnabled(cbAdditional->isChecked());
  cbActiveLimitAdditionalClick();
}

void TBlob4Config::cbActiveLimitAdditionalClick() {
  EnableRow(eLimitAdditional, cbAdditional->isChecked() && cbActiveLimitAdditional->isChecked());
}

void TBlob4Config::cbActiveMaxBlobTimeClick() { EnableRow(eMaxBlobTime, cbActiveMaxBlobTime->isChecked(), lMaxBlobTime); }
void TBlob4Config::cbActiveSmallHoleFilterClick() { EnableRow(eSmallHoleFilterArea, cbActiveSmallHoleFilter->isChecked()); }
void TBlob4Config::cbActiveLargeHoleFilterClick() { EnableRow(eLargeHoleFilterArea, cbActiveLargeHoleFilter->isChecked()); }

void TBlob4Config::cbAutoSelectClick() {
  const bool on = cbAutoSelect->isChecked();
  pcWSelect->setEnabled(on);
  // Goes through both tabs, not just the open one, so the hidden fields are in the right state
  // when the user changes over.
  for (int i = 0; i < pcWSelect->count(); ++i) EnableChildControls(pcWSelect->widget(i), on);
}

void TBlob4Config::cbLimitVisCountClick() { EnableRow(eLimitVisCount, cbLimitVisCount->isChecked(), lLimitVisCount); }

// By the time clicked arrives the box has its new state. Ticking it merely marks the search area;
// unticking throws the local polygons away, so the user is asked first.
void TBlob4Config::cbLocalSearchAreaClick() {
  TBlob4* t = Blob4();
  if (cbLocalSearchArea->isChecked()) {
    MarkTemplated(RoiPage->gbSearchArea);
    return;
  }
  if (!AskYesNo("Replace local polygons and settings with values from template?", this)) {
    // The user said no, so the tick goes back. This sends no clicked signal and the question does
    // not come up a second time.
    cbLocalSearchArea->setChecked(true);
    return;
  }
  UnmarkTemplated(RoiPage->gbSearchArea);
  // the template's search area, read again at once
  if (t) {
    // Written to the tool directly, since the box itself gets there only through ControlsToTool,
    // and the flag has to be off before the template is loaded.
    t->LocalSearchArea->Constant = false;
    if (TToolTemplate* tmpl = t->Template()) LoadToolTemplate(*t, tmpl->FileName(), true);
  }
  Changed();
  // The tool is looked up again after the load and the change notice instead of trusting the old
  // pointer, and the controls are then filled with the template's values.
  if ((t = Blob4())) ToolToControls(*t);
}

// ---- the polygon page ---------------------------------------------------------------------------

void TBlob4Config::bAddPolygonClick() {
  TBlob4* t = Blob4();
  if (!t) return;
  // What the button does depends on the open page: on the add page it appends the shape described
  // there, on the polygon page it pastes a new one. On another page it does nothing.
  if (AddPageShowing()) {
    XYfArr shape;
    try {
      // The shape is read from the fields and can throw on bad input; the message is shown and the
      // list stays as it was.
      shape = RoiPage->rbRectangle->isChecked() ? RoiPage->RectangleShape() : RoiPage->CircleShape();
    } catch (const std::exception& e) {
      ShowError(QString::fromStdString(e.what()), this);
      return;
    }
    // A working copy, filled from the editor rather than the tool so that unapplied edits are
    // kept. The shape is appended to it and the page loaded from it; the tool's own list is not
    // written here.
    TXPolygonList list(t);
    list.Assign(RoiPage->StrArrEdit->Polygons());
    list.SetPolygonText(list.Add(), XYfArrToStr(shape, 1, 5));
    RoiPage->Reload(list);
    ClearClipboard();
    Changed();
  } else if (PolygonsPageShowing()) {
    RoiPage->StrArrEdit->PasteNew();
  }
}

void TBlob4Config::bBrowseFilenameClick() {
  const QString name = ZylPrompt().OpenFileName("", eFilename->text(), "All files (*)", this);
  // An empty name means that the dialog was cancelled; the field keeps its text.
  if (name.isEmpty()) return;
  // a file inside the configuration's folder is named relative to it
  const QString base = Checker() ? ToQ(Checker()->BasePath) : QString();
  // The added slash makes sure that whole folder names are compared. With the base "/cfg/a",
  // "/cfg/a/p/x.txt" becomes "p/x.txt", while "/cfg/ab/x.txt" stays as it is. An empty base is
  // left out, or else each absolute path would match and lose its first slash.
  if (!base.isEmpty() && name.startsWith(base + "/"))
    eFilename->setText(name.mid(base.size() + 1));
  else
    eFilename->setText(name);
}

void TBlob4Config::bLoadClick() {
  TBlob4* t = Blob4();
  if (!t) return;
  try {
    // Uses the name in the field, whether applied or not. A failure can come as false or as an
    // exception; in both cases the message is shown and the page is not reloaded.
    if (!t->LoadPolygonFile(ToStd(eFilename->text()))) {
      ShowError(QString("Error reading file: %1").arg(eFilename->text()), this);
      return;
    }
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
    return;
  }
  // The file was read into the tool's list, so the page has to be loaded from there before the
  // change is announced.
  RoiPage->Reload(t->Polygons);
  Changed();
}

void TBlob4Config::bSaveClick() {
  TBlob4* t = Blob4();
  if (!t) return;
  // The file is written from the tool's list, so the editor's polygons go in first, including
  // unapplied ones. They stay in the tool even if writing fails.
  t->Polygons.Assign(RoiPage->StrArrEdit->Polygons());
  try {
    if (!t->SavePolygonFile(ToStd(eFilename->text()))) ShowError(QString("Error writing file: %1").arg(eFilename->text()), this);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
  }
}

void TBlob4Config::PreviewAutoselect() {
  TBlob4* t = Blob4();
  // Applies just while the polygon page is open and autoselect is ticked; otherwise copied points
  // are left alone.
  if (!t || !PolygonsPageShowing() || !cbAutoSelect->isChecked()) return;
  int kind = 0;
  XYfArr points;
  if (!t->PasteRoiPoints(kind, points)) return;
  // the wizard's own outline on the clipboard does not start it again
  if (SameXYfArr(t->AutoselectPolygon, points)) return;
  t->SelectBlobAtClipboardPoint();
}

// ---- teaching the classifier ---------------------------------------------------------------------

bool TBlob4Config::FeatureEditCanGetReferences() {
  // References are measured on found blobs, so there must be a tool with a result count above
  // zero.
  TBlob4* t = Blob4();
  return t && t->GetResultFloat("Count") > 0;
}

void TBlob4Config::FeatureEditGetReferences(const std::vector<std::string>& classNames, const std::string& selected) {
  TBlob4* t = Blob4();
  if (!t) return;
  TReferenceDialogHooks hooks;
  // This hook holds the tool pointer itself, while the other three go through methods that look
  // the tool up on each call.
  hooks.ShowObject = [t](int number) { t->HighlightBlob(number); };
  hooks.ShowOptions = [this](int mode) { SelectDlgShowOpts(mode); };
  hooks.Count = [this] { return SelectDlgGetCount(); };
  hooks.SetReference = [this](const std::string& name, int index) { SelectDlgSetReference(name, index); };
  RunReferenceDialog(this, *FeatureEdit, classNames, selected, hooks);
  // The dialog may have left the display on rejected blobs, so it is set back. The tool is looked
  // up again, as it may have changed while the dialog was open.
  if (TBlob4* still = Blob4()) still->ShowRejectedOnly = false;
  Changed();
}

int TBlob4Config::SelectDlgGetCount() {
  TBlob4* t = Blob4();
  if (!t) return 0;
  // The count comes as a float result, so it is rounded and then held between 0 and kIndexedBlobs.
  // A count of 3 stays 3; anything above the bound gives the bound, so the dialog does not step
  // past the blobs with indexed results.
  return std::clamp(static_cast<int>(std::lround(t->GetResultFloat("Count"))), 0, TBlob4::kIndexedBlobs);
}

bool TBlob4Config::SelectDlgShowOpts(int mode) {
  ApplyReferenceShowOption(*FeatureEdit, mode);
  // Mode 2 shows the rejected blobs alone; any other mode switches that display off again. The
  // change notice follows so that the new choice takes effect.
  if (TBlob4* t = Blob4()) t->ShowRejectedOnly = mode == 2;
  Changed();
  return true;
}

void TBlob4Config::SelectDlgSetReference(const std::string& className, int index) {
  TBlob4* t = Blob4();
  if (!t) return;
  // The dialog counts blobs from 0 and the result names count from 1, so index 0 reads the results
  // of blob 1.
  const int i = index + 1;
  auto value = [&](const char* name) {
    // The start value 0 is what enters the reference if GetFloatValue leaves v untouched; the
    // center above all relies on the same default, (0, 0).
    double v = 0;
    bool valid = false;
    t->GetFloatValue(blob::IndexedName(name, i), v, valid);
    return static_cast<float>(v);
  };
  XYf center{0, 0};
  bool valid = false;
  t->GetPointValue(blob::IndexedName("Center", i), center, valid);
  // Twenty values without names: the position alone says which feature a value is, so the order
  // must match what FeatureEdit expects. A new feature cannot simply be put in between, as it
  // would shift those behind it. The center takes two places, counted from 0 the 11th for x and
  // the 12th for y.
  const std::vector<float> features{
      value("ContourArea"),   value("BlobArea"),     value("HoleCount"),      value("HoleArea"),
      value("Intensity"),     value("Circularity"),  value("AxisRatio"),      value("Angle"),
      value("Length"),        value("Width"),        value("Volume"),         center.x,
      center.y,               value("CenterDistance"), value("StdIntensity"), value("MinValue"),
      value("MaxValue"),      value("AlignedLengthX"), value("AlignedWidthY"), value("ContourSmooth")};
  FeatureEdit->AddReference(className, features);
}

// Both widgets work on the list inside the tool, so a refresh is enough and nothing has to be
// copied.
void TBlob4Config::FeatureEditFeatureListChanged() { FeatureStatistics->UpdateList(); }

}  // namespace zyl
