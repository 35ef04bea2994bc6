/*
 * Edits a TMultiArcFinder through four pages of plain edits, combo boxes and radio buttons. The
 * constructor builds the controls once and wires the click handlers; ToolToControls then fills
 * them from a tool, and ControlsToTool writes them back field by field. Each numeric parameter
 * therefore appears in three lists that must stay in step: loading, validating and storing. The
 * centre polygons take another road, through the StrArrEdit editor, which also receives a callback
 * from the tool. That callback captures the frame, so the destructor takes it off the tool again.
 */
#include "tools/edge/ui/MultiArcFinderConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/CheckerClassList.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/PolygonListEdit.h"
#include "tools/edge/MultiArcFinder.h"
#include "tools/edge/ui/EdgeConfigUnit.h"

namespace zyl {

using namespace edgeui;

namespace {

// Puts a caption in column 0 and the control in column 1. The label's parent is the widget the
// grid is installed on, so the grid must have been created on its group box before the first row
// is added.
void AddRow(QGridLayout* g, int row, const QString& label, QWidget* w) {
  g->addWidget(new QLabel(label, g->parentWidget()), row, 0);
  g->addWidget(w, row, 1);
}

// The order of the items matters: the current index is what ControlsToTool stores as the
// parameter's integer, so inserting or reordering entries changes the meaning of saved tools.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  return c;
}

}  // namespace

// All pointer members are assigned here and have no default in the class, so a control must be
// created before any line that uses it. Many are assigned inside the argument of AddRow or
// addWidget, which creates, stores and places the control in one go.
TMultiArcFinderConfig::TMultiArcFinderConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TMultiArcFinderConfig");

  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto* cols = new QHBoxLayout(setup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  cols->addLayout(left, 1);
  cols->addLayout(right);
  gbReference = Group(setup, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip("reference for baseline");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  gbCenters = Group(setup, "gbCenters", "Search centers");
  StrArrEdit = new TStrArrEdit4(gbCenters);
  StrArrEdit->setObjectName("StrArrEdit");
  (new QVBoxLayout(gbCenters))->addWidget(StrArrEdit);
  left->addWidget(gbCenters, 1);
  QGroupBox* gbTrace = Group(setup, "gbTraceLines", "Trace lines");
  auto* tg = new QGridLayout(gbTrace);
  AddRow(tg, 0, "Sector angle", eSectorA = Edit(gbTrace, "eSectorA"));
  AddRow(tg, 1, "Sector width", eSectorB = Edit(gbTrace, "eSectorB"));
  AddRow(tg, 2, "Inner radius", eInnerRange = Edit(gbTrace, "eInnerRange"));
  AddRow(tg, 3, "Outer radius", eOuterRange = Edit(gbTrace, "eOuterRange"));
  AddRow(tg, 4, "Angle step", eCombStep = Edit(gbTrace, "eCombStep"));
  AddRow(tg, 5, "Trace step (pixels)", eSampleStep = Edit(gbTrace, "eSampleStep"));
  right->addWidget(gbTrace);
  right->addStretch();

  // ---- Advanced ----
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [al, ar] = Columns(adv);
  QGroupBox* gbFilter = Group(adv, "gbFilter", "Filter");
  auto* fg = new QGridLayout(gbFilter);
  AddRow(fg, 0, "Smooth base", eSmoothBase = Edit(gbFilter, "eSmoothBase"));
  AddRow(fg, 1, "Smooth counter", eSmoothCount = Edit(gbFilter, "eSmoothCount"));
  AddRow(fg, 2, "Differentiation", eDifferentiation = Edit(gbFilter, "eDifferentiation"));
  AddRow(fg, 3, "Mode", cbMode = Combo(gbFilter, "cbMode", {"Peaks", "Threshold"}));
  al->addWidget(gbFilter);
  QGroupBox* gbFit = Group(adv, "gbArcFit", "Arc fit");
  auto* ag = new QGridLayout(gbFit);
  AddRow(ag, 0, "Fit tolerance", eFitTolerance = Edit(gbFit, "eFitTolerance"));
  // The unit buttons stand in row 1 under the tolerance edit, which is why the goodness row is
  // number 2. The pair maps to the single flag ToleranceInPixels.
  ag->addWidget(Units(gbFit, "pFitUnits", rbFitRef, "rbFitRef", rbFitPix, "rbFitPix", true), 1, 1);
  AddRow(ag, 2, "Goodness (points)", eGoodPoints = Edit(gbFit, "eGoodPoints"));
  al->addWidget(gbFit);
  al->addStretch();
  QGroupBox* gbSearch = Group(adv, "gbArcSearch", "Arc search parameters");
  auto* sg = new QGridLayout(gbSearch);
  rbRisk = Radio(gbSearch, "rbRisk", "Search risk (PPM)", 1);
  rbMaxSearchCount = Radio(gbSearch, "rbMaxSearchCount", "Max search count", 0);
  sg->addWidget(rbRisk, 0, 0);
  sg->addWidget(eRisk = Edit(gbSearch, "eRisk"), 0, 1);
  sg->addWidget(rbMaxSearchCount, 1, 0);
  sg->addWidget(eMaxSearchCount = Edit(gbSearch, "eMaxSearchCount"), 1, 1);
  AddRow(sg, 2, "Match select", cbMatchSelect = Combo(gbSearch, "cbMatchSelect", {"Best match", "First match"}));
  ar->addWidget(gbSearch);
  QGroupBox* gbEdge = Group(adv, "gbEdgeDetection", "Edge detection");
  auto* eg = new QGridLayout(gbEdge);
  eThreshold = Edit(gbEdge, "eThreshold");
  eThreshold->setToolTip("threshold for edge detection");
  AddRow(eg, 0, "Threshold", eThreshold);
  cbPolarity = Combo(gbEdge, "cbPolarity", {"Dark to light", "Light to dark", "All transitions"});
  cbPolarity->setToolTip("edge transition polarity");
  AddRow(eg, 1, "Polarity", cbPolarity);
  cbRemoveCloseActive = Check(gbEdge, "cbRemoveCloseActive", "Remove points closer than");
  eg->addWidget(cbRemoveCloseActive, 2, 0);
  eg->addWidget(eCloseDistance = Edit(gbEdge, "eCloseDistance"), 2, 1);
  eg->addWidget(Units(gbEdge, "pCloseUnits", rbCloseRef, "rbCloseRef", rbClosePix, "rbClosePix", true), 3, 1);
  ar->addWidget(gbEdge);
  ar->addStretch();

  // ---- Constraints ----
  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto* cl = new QVBoxLayout(cons);
  QGroupBox* gbRadius = Group(cons, "gbRadius", "Radius");
  auto* rg = new QGridLayout(gbRadius);
  cRadiusActive = Check(gbRadius, "cRadiusActive", "Active");
  rg->addWidget(cRadiusActive, 0, 0, 1, 2);
  AddRow(rg, 1, "Min", eRadiusMin = Edit(gbRadius, "eRadiusMin"));
  AddRow(rg, 2, "Max", eRadiusMax = Edit(gbRadius, "eRadiusMax"));
  auto* row = new QHBoxLayout;
  // The stretch after the group keeps it at its natural width on the left instead of letting it
  // fill the page.
  row->addWidget(gbRadius);
  row->addStretch();
  cl->addLayout(row);
  cl->addStretch();

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  StrArrEdit->OnApply = [this](TStrArrEdit4*) { StrArrEditApply(); };
  // The clicked signal comes from the user only; setChecked does not send it. Loading a tool thus
  // does not run these handlers, and ToolToControls has to call them itself.
  connect(cbRemoveCloseActive, &QCheckBox::clicked, this, [this] { cbRemoveCloseActiveClick(); });
  connect(cRadiusActive, &QCheckBox::clicked, this, [this] { cRadiusActiveClick(); });
  for (QRadioButton* r : {rbRisk, rbMaxSearchCount}) connect(r, &QRadioButton::clicked, this, [this] { SearchModeClick(); });
}

// The callback set in ToolToControls holds a pointer to this frame, and the tool can live longer
// than the frame. The dynamic_cast also covers a frame that has no tool, since casting a null
// pointer gives null.
TMultiArcFinderConfig::~TMultiArcFinderConfig() {
  if (auto* t = dynamic_cast<TMultiArcFinder*>(Tool())) t->OnPasteToActive = nullptr;
}

// An edit in the polygon editor only marks the frame as changed; the polygons reach the tool
// later, in ControlsToTool.
bool TMultiArcFinderConfig::StrArrEditApply() {
  Changed();
  return true;
}

// The distance and both of its unit buttons follow the check box. Their contents are kept while
// disabled, and ControlsToTool still stores them.
void TMultiArcFinderConfig::cbRemoveCloseActiveClick() {
  const bool on = cbRemoveCloseActive->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(eCloseDistance), static_cast<QWidget*>(rbCloseRef),
                     static_cast<QWidget*>(rbClosePix)})
    w->setEnabled(on);
}

void TMultiArcFinderConfig::cRadiusActiveClick() {
  eRadiusMin->setEnabled(cRadiusActive->isChecked());
  eRadiusMax->setEnabled(cRadiusActive->isChecked());
}

// Only the edit beside the chosen radio button can be typed in. The other keeps its number, so
// switching back restores the earlier limit.
void TMultiArcFinderConfig::SearchModeClick() {
  eRisk->setEnabled(rbRisk->isChecked());
  eMaxSearchCount->setEnabled(rbMaxSearchCount->isChecked());
}

// The static_cast is unchecked: the frame must be given a TMultiArcFinder, which the registration
// at the end of the file pairs it with.
void TMultiArcFinderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TMultiArcFinder&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  StrArrEdit->SetTool(&t);
  StrArrEdit->SetPolygons(&t.Polygons());
  StrArrEdit->GridText = t.GridString;
  StrArrEdit->SetCustomTraceEnabled(false);
  StrArrEdit->SetCustomMatchEnabled(false);
  StrArrEdit->SetDefaultTraceEnabled(false);
  StrArrEdit->SetDefaultMatchEnabled(false);
  StrArrEdit->SetGridVisible(true);  // the tool keeps the grid definition
  StrArrEdit->SetDecimals(0);
  StrArrEdit->UpdateLayout();
  // Pasting on the tool's side is forwarded to the editor in this frame. The string argument is
  // ignored, and the editor's answer is passed back to the tool.
  t.OnPasteToActive = [this](const std::string&) { return StrArrEdit->PasteToActive(); };
  SetEditFloat(eSectorA, t.Sector);
  SetEditFloat(eSectorB, t.SectorWid);
  SetEditFloat(eInnerRange, t.InnerRange);
  SetEditFloat(eOuterRange, t.OuterRange);
  SetEditFloat(eCombStep, t.CombStep);
  SetEditFloat(eSampleStep, t.SampleStep);
  SetEditInt(eSmoothBase, t.SmoothBase);
  SetEditInt(eSmoothCount, t.SmoothCount);
  SetEditInt(eDifferentiation, t.Differentiation);
  // Clamping keeps the index on an existing entry. An EdgeMode of 5 is shown as 1, "Threshold",
  // and the next ControlsToTool stores that 1 in the tool.
  cbMode->setCurrentIndex(std::clamp(t.EdgeMode, 0, 1));
  SetEditFloat(eFitTolerance, t.FitTolerance);
  (t.ToleranceInPixels ? rbFitPix : rbFitRef)->setChecked(true);
  SetEditInt(eGoodPoints, t.GoodPoints);
  (t.RiskMode == 0 ? rbMaxSearchCount : rbRisk)->setChecked(true);
  SetEditFloat(eRisk, t.Risk);
  SetEditInt(eMaxSearchCount, t.MaxSearchCount);
  cbMatchSelect->setCurrentIndex(std::clamp(t.MatchMode, 0, 1));
  SetEditFloat(eThreshold, t.Threshold);
  cbPolarity->setCurrentIndex(std::clamp(t.Polarity, 0, 2));
  cbRemoveCloseActive->setChecked(t.RemoveClose);
  SetEditFloat(eCloseDistance, t.CloseDistance);
  (t.PixelClose ? rbClosePix : rbCloseRef)->setChecked(true);
  cRadiusActive->setChecked(t.RadiusActive);
  SetEditFloat(eRadiusMin, t.RadiusMin);
  SetEditFloat(eRadiusMax, t.RadiusMax);
  // The enabled states are derived from the check boxes and radio buttons, so these calls must
  // come after all of those have been set above.
  cbRemoveCloseActiveClick();
  cRadiusActiveClick();
  SearchModeClick();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  if (!t.TemplateName().empty()) MarkTemplated(gbReference);
}

// The values read here are thrown away; the calls are made for the conversion itself, so that text
// which is not a number is found before ControlsToTool has changed part of the tool. A new numeric
// edit must be added to the list that fits its type.
void TMultiArcFinderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eSectorA, eSectorB, eInnerRange, eOuterRange, eCombStep, eSampleStep, eFitTolerance, eRisk,
                       eThreshold, eCloseDistance, eRadiusMin, eRadiusMax})
    GetEditFloat(e);
  for (QLineEdit* e : {eSmoothBase, eSmoothCount, eDifferentiation, eGoodPoints, eMaxSearchCount}) GetEditInt(e);
}

// Without a tool only the base class part runs. The fields are assigned one after another, so a
// conversion that throws midway would leave the tool half updated.
void TMultiArcFinderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TMultiArcFinder*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  // This must stay ahead of the two reads below, or the text last typed would be missing from the
  // stored polygons. The returned index is not needed.
  StrArrEdit->GetActiveIndex();  // commits what is typed in the memo
  t->Polygons().Assign(StrArrEdit->Polygons());
  t->GridString = StrArrEdit->GridText;
  StrArrEdit->SetHighlight(false);
  t->Sector = GetEditFloat(eSectorA);
  t->SectorWid = GetEditFloat(eSectorB);
  t->InnerRange = GetEditFloat(eInnerRange);
  t->OuterRange = GetEditFloat(eOuterRange);
  t->CombStep = GetEditFloat(eCombStep);
  t->SampleStep = GetEditFloat(eSampleStep);
  t->SmoothBase = GetEditInt(eSmoothBase);
  t->SmoothCount = GetEditInt(eSmoothCount);
  t->Differentiation = GetEditInt(eDifferentiation);
  t->EdgeMode = cbMode->currentIndex();
  t->FitTolerance = GetEditFloat(eFitTolerance);
  t->ToleranceInPixels = rbFitPix->isChecked();
  t->GoodPoints = GetEditInt(eGoodPoints);
  // Loading treats every RiskMode other than 0 as the risk search, so a tool that came in with 2
  // goes back with 1.
  t->RiskMode = rbMaxSearchCount->isChecked() ? 0 : 1;
  t->Risk = GetEditFloat(eRisk);
  t->MaxSearchCount = GetEditInt(eMaxSearchCount);
  t->MatchMode = cbMatchSelect->currentIndex();
  t->Threshold = GetEditFloat(eThreshold);
  t->Polarity = cbPolarity->currentIndex();
  t->RemoveClose = cbRemoveCloseActive->isChecked();
  t->CloseDistance = GetEditFloat(eCloseDistance);
  t->PixelClose = rbClosePix->isChecked();
  t->RadiusActive = cRadiusActive->isChecked();
  t->RadiusMin = GetEditFloat(eRadiusMin);
  t->RadiusMax = GetEditFloat(eRadiusMax);
  // Of the visualisation page only this flag is copied back; the selector was given a pointer to
  // the tool's own overlay items when the tool was loaded.
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

namespace {
// The constant exists for the sake of its initialiser, which runs during static initialisation and
// registers the frame under the class name the tool declares. Nothing in this file reads the
// value.
const bool registered = [] {
  RegisterConfigFrameOf<TMultiArcFinderConfig>(TMultiArcFinder::ConfigFrameClass);
  return true;
}();
}

}  // namespace zyl
