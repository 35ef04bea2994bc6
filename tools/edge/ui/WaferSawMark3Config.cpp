/*
 * Builds the pages of the saw mark tool and moves its many parameters between tool and controls.
 * Three mechanisms share the work: dyn_ holds the bound edits, checks_ pairs each check box with
 * the flag it shows, and the rest (references, line picker, radio buttons, image names) is
 * transferred by hand. The constructor fills both lists, and ToolToControls and ControlsToTool
 * then loop over them. GateClick derives what is enabled from the check boxes. The frame also owns
 * the sample chart that it lends to the loaded tool, and it takes it back when destroyed.
 */
#include "tools/edge/ui/WaferSawMark3Config.h"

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
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolPickers.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "checker/ui/SampleChartProvider.h"
#include "tools/edge/WaferSawMark3.h"
#include "tools/edge/ui/WaferConfigUnit.h"

namespace zyl {

using namespace waferui;
using edgeui::TDynEditBindings;
using T = TWaferSawMark3;

namespace {

// The first entry of the second reference list. It stands for a null Reference2 and is compared as
// text on storing, so the same constant must serve both directions.
constexpr const char* kSame = "<same>";
using TBoolVar = TDynBool* (*)(T&);

// Moves the buttons into a widget of their own. Radio buttons exclude each other among siblings,
// so the shared parent makes one choice of them and keeps them apart from other radio buttons in
// the same group box.
QWidget* RadioRow(QWidget* parent, std::initializer_list<QRadioButton*> buttons) {
  auto* row = new QWidget(parent);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  for (QRadioButton* r : buttons) {
    r->setParent(row);
    l->addWidget(r);
  }
  l->addStretch();
  return row;
}

}  // namespace

// The order of calls sets the layout, as each helper appends a row to its group. The check boxes
// must all be created before the loop near the end that connects them.
TWaferSawMark3Config::TWaferSawMark3Config(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TWaferSawMark3Config");
  sample_ = NewSampleChart(this, "Trace line samples");
  // There may be no sample chart, in which case chart_ stays null too and the trace button does
  // nothing.
  if (sample_) {
    sample_->Dialog()->setObjectName("SampleDlg");
    // The adapter is built on the raw pointer of the chart, so the chart has to live at least as
    // long as the adapter.
    chart_ = std::make_unique<TProfileChartAdapter>(sample_.get());
  }
  auto var = [](auto f) { return TDynEditBindings::Of<T>(f); };
  // The base of the helpers below: it makes the box and records it with its flag in checks_.
  // Through that entry the box is loaded, stored and connected, so a box made without it would
  // need all three by hand.
  auto bound = [this](QGroupBox* g, const char* name, const QString& caption, TBoolVar v) {
    QCheckBox* c = edgeui::Check(g, name, caption);
    checks_.push_back({c, v});
    return c;
  };
  auto check = [&](QGroupBox* g, const char* name, const QString& caption, TBoolVar v) {
    QCheckBox* c = bound(g, name, caption, v);
    AddRow(g, "", c);
    return c;
  };
  // Adds a check box and its bound edit in one row. The edit comes back through the reference, so
  // that a single call can set both members; enabling the edit is left to GateClick, which needs a
  // line for each new gate.
  auto gate = [&](QGroupBox* g, const char* box, const QString& caption, TBoolVar v, const char* edit,
                  TDynEditBindings::TVar ev, QLineEdit*& out) {
    QCheckBox* c = GateRow(dyn_, *this, g, box, caption, edit, std::move(ev), &out);
    checks_.push_back({c, v});
    return c;
  };
// Shorthand for a lambda that fetches one parameter from a tool. It uses the local var above, so
// it works only inside this constructor and is undefined at the end of the pages.
#define DYN(member) var([](T& t) { return t.member; })
// Captures nothing, so the lambda converts to the plain function pointer TBoolVar. The explicit
// return type makes the conversion match exactly.
#define BOOL(member) [](T& t) -> TDynBool* { return t.member; }

  // ---- Setup ----
  QWidget* setup = AddPage("tsSetup", "Setup");
  SetRoiSheet(setup);
  auto [left, right] = edgeui::Columns(setup);
  QGroupBox* gbReference = GridGroup(setup, left, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  AddRow(gbReference, "", cbReference);
  QGroupBox* gbLight = GridGroup(setup, left, "gbLightGeometry", "Light geometry");
  eLampHeight = DynRow(dyn_, *this, gbLight, "eLampHeight", "Height above bars (mm)", DYN(LampHeight));
  eLampDist = DynRow(dyn_, *this, gbLight, "eLampDist", "Horizontal distance from first bar (mm)", DYN(LampDist));
  QGroupBox* gbSecond = GridGroup(setup, left, "gbSecondImage", "Second image (without shadows)");
  eSecondImageName = DynRow(dyn_, *this, gbSecond, "eSecondImageName", "Image name", DYN(SecondImageName));
  cbReference2 = new QComboBox(gbSecond);
  cbReference2->setObjectName("cbReference2");
  AddRow(gbSecond, "Reference", cbReference2);
  cbNonLinearRef2 = check(gbSecond, "cbNonLinearRef2", "Nonlinear", BOOL(NonLinearRef2));
  QGroupBox* gbLine = GridGroup(setup, left, "gbFirstShadeLine", "Position of first shade line");
  cbLineTool = new QComboBox(gbLine);
  cbLineTool->setObjectName("cbLineTool");
  AddRow(gbLine, "Tool", cbLineTool);
  cbLineResult = new QComboBox(gbLine);
  cbLineResult->setObjectName("cbLineResult");
  AddRow(gbLine, "Result", cbLineResult);
  cbLineStartActive = gate(gbLine, "cbLineStartActive", "Start point", BOOL(LineStartActive), "eLineStart", DYN(LineStart), eLineStart);
  cbLineEndActive = gate(gbLine, "cbLineEndActive", "End point", BOOL(LineEndActive), "eLineEnd", DYN(LineEnd), eLineEnd);
  QGroupBox* gbNorm = GridGroup(setup, left, "gbNormalizedImage", "Normalized image");
  // Like gate, but with a plain edit: the image names are strings outside dyn_, so ToolToControls
  // and ControlsToTool copy them by hand. Box and edit are returned as a pair and unpacked by
  // std::tie.
  auto plainGate = [&](const char* box, const QString& caption, TBoolVar v, const char* edit) {
    QCheckBox* c = bound(gbNorm, box, caption, v);
    QLineEdit* e = edgeui::Edit(gbNorm, edit);
    const int row = GridOf(gbNorm)->rowCount();
    GridOf(gbNorm)->addWidget(c, row, 0);
    GridOf(gbNorm)->addWidget(e, row, 1);
    return std::pair{c, e};
  };
  std::tie(cbSaveNormalized, eNormalizedName) =
      plainGate("cbSaveNormalized", "Save normalized image", BOOL(SaveNormalized), "eNormalizedName");
  std::tie(cbOutputNormalized, eNormalizedDestination) =
      plainGate("cbOutputNormalized", "Output to image", BOOL(OutputNormalized), "eNormalizedDestination");
  left->addStretch();

  QGroupBox* gbEdge = GridGroup(setup, right, "gbEdgeJumps", "Edge jumps");
  cbLeftEdgeJumps = check(gbEdge, "cbLeftEdgeJumps", "Starting edge jumps", BOOL(LeftEdgeJumps));
  cbRightEdgeJumps = check(gbEdge, "cbRightEdgeJumps", "Ending edge jumps", BOOL(RightEdgeJumps));
  eEdgeMargin = DynRow(dyn_, *this, gbEdge, "eEdgeMargin", "Margin for measuring edge jumps (mm)", DYN(EdgeMargin));
  QGroupBox* gbSamples = GridGroup(setup, right, "gbSamples", "Trace line samples dialog");
  bShowTrace = edgeui::Button(gbSamples, "bShowTrace", "Show trace line popup");
  AddRow(gbSamples, "", bShowTrace);
  // Middle stands for SampleMode 0 and "Middle+edges" for 1.
  rbMiddle = edgeui::Radio(gbSamples, "rbMiddle", "Middle", 0);
  rbEdges = edgeui::Radio(gbSamples, "rbEdges", "Middle+edges", 1);
  AddRow(gbSamples, "", RadioRow(gbSamples, {rbMiddle, rbEdges}));
  QGroupBox* gbGain = GridGroup(setup, right, "gbGainCorrection", "Gain correction factor");
  cbUseGainCorr = gate(gbGain, "cbUseGainCorr", "Use correction factor", BOOL(UseGainCorr), "eGainCorr", DYN(GainCorr), eGainCorr);
  QGroupBox* gbSpeed = GridGroup(setup, right, "gbSpeed", "Speed/result options");
  cbShowEdges = check(gbSpeed, "cbShowEdges", "Visualize edges", BOOL(ShowEdges));
  cbShowProfile = check(gbSpeed, "cbShowProfile", "Visualize profile", BOOL(ShowProfile));
  cbProfileText = check(gbSpeed, "cbProfileText", "Profile text result", BOOL(ProfileText));
  cbShowRawEdges = check(gbSpeed, "cbShowRawEdges", "Visualize raw edges", BOOL(ShowRawEdges));
  right->addStretch();
  // Alignment follows the last row of both columns, because it measures the captions present at
  // that moment.
  AlignColumnGroups(left);
  AlignColumnGroups(right);
  // These groups are passed to MarkTemplated after each load. The sample and speed groups are left
  // out, so a new group has to be added here if it is to be marked.
  local_ = {gbReference, gbSecond, gbLine, gbNorm, gbLight, gbGain, gbEdge};

  // ---- Advanced ----
  QWidget* adv = AddPage("tsAdvanced", "Advanced");
  auto [aleft, aright] = edgeui::Columns(adv);
  QGroupBox* gbShadow = GridGroup(adv, aleft, "gbShadowLines", "Measure on shadow lines");
  eTraceStart = DynRow(dyn_, *this, gbShadow, "eTraceStart", "Trace line start (# bar distances)", DYN(TraceStart));
  eTraceEnd = DynRow(dyn_, *this, gbShadow, "eTraceEnd", "Trace line end (# bar distances)", DYN(TraceEnd));
  eSmoothing = DynRow(dyn_, *this, gbShadow, "eSmoothing", "Smoothing", DYN(Smoothing));
  eGradientThreshold = DynRow(dyn_, *this, gbShadow, "eGradientThreshold", "Gradient threshold", DYN(GradientThreshold));
  eWallStartPix = DynRow(dyn_, *this, gbShadow, "eWallStartPix", "Wall search start (pixels)", DYN(WallStartPix));
  eWallEndPix = DynRow(dyn_, *this, gbShadow, "eWallEndPix", "Wall search end (pixels)", DYN(WallEndPix));
  QGroupBox* gbFilter = GridGroup(adv, aleft, "gbFilter", "Filter");
  cbNoiseFilter = check(gbFilter, "cbNoiseFilter", "Noise filter", BOOL(NoiseFilter));
  eFilter = DynRow(dyn_, *this, gbFilter, "eFilter", "Count", DYN(Filter));
  const char* types[] = {"3", "5", "3/2"};
  // The position in the array is the FilterType value: 0 for "3", 1 for "5" and 2 for "3/2". The
  // load and the store depend on that order.
  for (int k = 0; k < 3; ++k) rbFilterType[k] = edgeui::Radio(gbFilter, ("rbFilterType" + std::to_string(k)).c_str(), types[k], k);
  AddRow(gbFilter, "Filter type", RadioRow(gbFilter, {rbFilterType[0], rbFilterType[1], rbFilterType[2]}));
  cbNotchFilter = check(gbFilter, "cbNotchFilter", "Trend filter", BOOL(NotchFilter));
  eNotchFactor = DynRow(dyn_, *this, gbFilter, "eNotchFactor", "Factor (0 to 1)", DYN(NotchFactor));
  QGroupBox* gbClass = GridGroup(adv, aleft, "gbClassification", "Sawmark classification");
  // Lays out one rule as a sentence over five columns, for example "Slope if", "Factor >", edit,
  // "and Stepval >", edit. AddRow knows only two columns, so the row is placed by hand, and both
  // edits are returned through the references.
  auto rule = [&](const QString& caption, const char* f, TDynEditBindings::TVar fv, const char* s, TDynEditBindings::TVar sv,
                  QLineEdit*& fe, QLineEdit*& se) {
    QGridLayout* g = GridOf(gbClass);
    const int row = g->rowCount();
    fe = dyn_.Add(*this, gbClass, f, std::move(fv));
    se = dyn_.Add(*this, gbClass, s, std::move(sv));
    g->addWidget(new QLabel(caption, gbClass), row, 0);
    g->addWidget(new QLabel("Factor >", gbClass), row, 1);
    g->addWidget(fe->parentWidget(), row, 2);
    g->addWidget(new QLabel("and Stepval >", gbClass), row, 3);
    g->addWidget(se->parentWidget(), row, 4);
  };
  rule("Slope if", "eSlopeFactor", DYN(SlopeFactor), "eSlopeStep", DYN(SlopeStep), eSlopeFactor, eSlopeStep);
  rule("Step if", "eStepFactor", DYN(StepFactor), "eStepStep", DYN(StepStep), eStepFactor, eStepStep);
  aleft->addStretch();
  QGroupBox* gbJumps = GridGroup(adv, aright, "gbJumps", "Jumps");
  eJumpCountThreshold = DynRow(dyn_, *this, gbJumps, "eJumpCountThreshold", "Threshold for jump counter (micron)", DYN(JumpCountThreshold));
  // Names and captions count from 1 and the array from 0: k = 2 makes "eJumpWidth3" for "Window
  // 3", bound to JumpWidth[2]. k is captured by value because the binding outlives the loop.
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k + 1);
    eJumpWidth[k] = DynRow(dyn_, *this, gbJumps, ("eJumpWidth" + n).c_str(), QString::fromStdString("Window " + n + " for measuring jumps (mm)"),
                           var([k](T& t) { return t.JumpWidth[k]; }));
  }
  QGroupBox* gbBar = GridGroup(adv, aright, "gbGlassBar", "Glass bar");
  eGroupLines = DynRow(dyn_, *this, gbBar, "eGroupLines", "Number of bars", DYN(GroupLines));
  eLineStep = DynRow(dyn_, *this, gbBar, "eLineStep", "Bar distance within group (mm)", DYN(LineStep));
  eBarWidth = DynRow(dyn_, *this, gbBar, "eBarWidth", "Bar width (mm)", DYN(BarWidth));
  QGroupBox* gbCurve = GridGroup(adv, aright, "gbProfileCurve", "Surface profile curve");
  eSurfaceProfileOverlayGain = DynRow(dyn_, *this, gbCurve, "eSurfaceProfileOverlayGain", "Scaling", DYN(SurfaceProfileOverlayGain));
  eSurfaceProfileOverlayPosition =
      DynRow(dyn_, *this, gbCurve, "eSurfaceProfileOverlayPosition", "Position", DYN(SurfaceProfileOverlayPosition));
  aright->addStretch();
  // the classification rows (two edits each) keep their own caption column
  frameui::AlignFirstColumns({gbShadow, gbFilter});
  AlignColumnGroups(aright);

  // ---- Constraints ----
  QWidget* cons = AddPage("tsConstraints", "Constraints");
  auto [cleft, cright] = edgeui::Columns(cons);
  QGroupBox* gbWalls = GridGroup(cons, cleft, "gbInvalidatingWalls", "Invalidating walls");
  cbActiveMinShadePix = gate(gbWalls, "cbActiveMinShadePix", "Min shade width (pixels)", BOOL(ActiveMinShadePix), "eMinShadePix",
                             DYN(MinShadePix), eMinShadePix);
  cbActiveMaxShadePix = gate(gbWalls, "cbActiveMaxShadePix", "Max shade width (pixels)", BOOL(ActiveMaxShadePix), "eMaxShadePix",
                             DYN(MaxShadePix), eMaxShadePix);
  // This gate depends on the two above it: GateClick offers it only while a minimum or a maximum
  // width is active.
  cbActiveShadeWidthNeighb = gate(gbWalls, "cbActiveShadeWidthNeighb", "Also invalidate neighbours", BOOL(ActiveShadeWidthNeighb),
                                  "eShadeWidthNeighb", DYN(ShadeWidthNeighb), eShadeWidthNeighb);
  cbActiveExtNeighb = gate(gbWalls, "cbActiveExtNeighb", "Invalidate neighbours of extrapolated walls", BOOL(ActiveExtNeighb),
                           "eExtNeighb", DYN(ExtNeighb), eExtNeighb);
  cbActiveMaxGradient = gate(gbWalls, "cbActiveMaxGradient", "Invalidate steps larger than (pix/pix)", BOOL(ActiveMaxGradient),
                             "eMaxGradient", DYN(MaxGradient), eMaxGradient);
  // Depends on the gradient limit just above and is greyed without it. Its caption equals that of
  // the shade width gate, so the row's position tells the two apart.
  cbActiveMaxGradientNeighb = gate(gbWalls, "cbActiveMaxGradientNeighb", "Also invalidate neighbours", BOOL(ActiveMaxGradientNeighb),
                                   "eMaxGradientNeighb", DYN(MaxGradientNeighb), eMaxGradientNeighb);
  QGroupBox* gbPoints = GridGroup(cons, cleft, "gbInvalidPoints", "Invalid points");
  eMinValidWalls = DynRow(dyn_, *this, gbPoints, "eMinValidWalls", "Min number of valid walls for profile measure", DYN(MinValidWalls));
  cleft->addStretch();
  QGroupBox* gbCorr = GridGroup(cons, cright, "gbCombinedCorrelation", "Combined correlation");
  eCorrMinValidWalls =
      DynRow(dyn_, *this, gbCorr, "eCorrMinValidWalls", "Min number of valid walls for correlation measure", DYN(CorrMinValidWalls));
  eCorrMinSamples = DynRow(dyn_, *this, gbCorr, "eCorrMinSamples", "Min number of samples used at jump", DYN(CorrMinSamples));
  QGroupBox* gbJumpVal = GridGroup(cons, cright, "gbJumpValidation", "Jump validation/invalidation");
  cbActiveJumpMinGrad = gate(gbJumpVal, "cbActiveJumpMinGrad", "Min gradient for accepted jump", BOOL(ActiveJumpMinGrad), "eJumpMinGrad",
                             DYN(JumpMinGrad), eJumpMinGrad);
  cbActiveJumpMinCorr = gate(gbJumpVal, "cbActiveJumpMinCorr", "Min combined correlation for accepted jump", BOOL(ActiveJumpMinCorr),
                             "eJumpMinCorr", DYN(JumpMinCorr), eJumpMinCorr);
  cbActiveJumpMaxInvalid = gate(gbJumpVal, "cbActiveJumpMaxInvalid", "Max allowed invalid points within jump", BOOL(ActiveJumpMaxInvalid),
                                "eJumpMaxInvalid", DYN(JumpMaxInvalid), eJumpMaxInvalid);
  cbActiveJumpExtraNeighb = gate(gbJumpVal, "cbActiveJumpExtraNeighb", "Add neighbours when invalidating jumps",
                                 BOOL(ActiveJumpExtraNeighb), "eJumpExtraNeighb", DYN(JumpExtraNeighb), eJumpExtraNeighb);
  cright->addStretch();
  AlignColumnGroups(cleft);
  AlignColumnGroups(cright);
#undef DYN
#undef BOOL

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  // All the recorded boxes share one handler, including those that gate nothing. It recomputes
  // everything, so it does not need to know which box was clicked.
  for (const TCheckBinding& c : checks_) connect(c.Box, &QCheckBox::clicked, this, [this] { GateClick(); });
  // activated is emitted for a choice by the user and not for changes made in code, so filling the
  // picker during a load does not refresh the results a second time.
  connect(cbLineTool, &QComboBox::activated, this, [this] { cbLineToolChange(); });
  connect(bShowTrace, &QPushButton::clicked, this, [this] { bShowTraceClick(); });
}

TWaferSawMark3Config::~TWaferSawMark3Config() {
  // The tool may outlive this frame while still holding a pointer to chart_, so the pointer is
  // cleared before the members are destroyed. The dynamic_cast also copes with a frame that has no
  // tool.
  if (auto* t = dynamic_cast<T*>(Tool())) t->ProfileChart = nullptr;
}

// Sets the enabled state only; check marks and texts stay as they are, so switching a gate off and
// on again brings back the earlier entry.
void TWaferSawMark3Config::GateClick() {
  using edgeui::EnableRow;
  EnableRow(eLineStart, cbLineStartActive->isChecked());
  EnableRow(eLineEnd, cbLineEndActive->isChecked());
  // The two name edits have no row widget of their own, so they are enabled directly. EnableRow is
  // for edits made through dyn_.
  eNormalizedName->setEnabled(cbSaveNormalized->isChecked());
  eNormalizedDestination->setEnabled(cbOutputNormalized->isChecked());
  EnableRow(eGainCorr, cbUseGainCorr->isChecked());
  EnableRow(eMinShadePix, cbActiveMinShadePix->isChecked());
  EnableRow(eMaxShadePix, cbActiveMaxShadePix->isChecked());
  // A second-level gate: with the minimum on and the maximum off the neighbour box can be used,
  // and its edit as well once the box is checked. With both off, box and edit are grey even if the
  // box is still checked.
  const bool shade = cbActiveMinShadePix->isChecked() || cbActiveMaxShadePix->isChecked();
  cbActiveShadeWidthNeighb->setEnabled(shade);
  EnableRow(eShadeWidthNeighb, shade && cbActiveShadeWidthNeighb->isChecked());
  EnableRow(eExtNeighb, cbActiveExtNeighb->isChecked());
  EnableRow(eMaxGradient, cbActiveMaxGradient->isChecked());
  cbActiveMaxGradientNeighb->setEnabled(cbActiveMaxGradient->isChecked());
  // Both levels are tested, because a greyed neighbour box can still be checked.
  EnableRow(eMaxGradientNeighb, cbActiveMaxGradient->isChecked() && cbActiveMaxGradientNeighb->isChecked());
  EnableRow(eFilter, cbNoiseFilter->isChecked());
  // The noise filter box rules the filter type as well as the count, so the three buttons follow
  // it.
  for (QRadioButton* r : rbFilterType) r->setEnabled(cbNoiseFilter->isChecked());
  EnableRow(eNotchFactor, cbNotchFilter->isChecked());
  EnableRow(eJumpMinGrad, cbActiveJumpMinGrad->isChecked());
  EnableRow(eJumpMinCorr, cbActiveJumpMinCorr->isChecked());
  EnableRow(eJumpMaxInvalid, cbActiveJumpMaxInvalid->isChecked());
  EnableRow(eJumpExtraNeighb, cbActiveJumpExtraNeighb->isChecked());
}

// The result list belongs to the chosen tool, so it is refilled whenever another tool is picked.
void TWaferSawMark3Config::cbLineToolChange() { RefreshLineItems(cbLineTool, cbLineResult, false); }

void TWaferSawMark3Config::bShowTraceClick() {
  // show() does not block, so the dialog stays open beside the frame while the user goes on
  // working.
  if (sample_) sample_->Dialog()->show();
}

QDialog* TWaferSawMark3Config::SampleDlg() const { return sample_ ? sample_->Dialog() : nullptr; }

// Loads in dependency order: lists are filled before an entry is selected, and check boxes are set
// before GateClick reads them. The tool must be a TWaferSawMark3, as the cast is unchecked.
void TWaferSawMark3Config::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<T&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  TTextList names;
  ListReferenceTools(t.Checker(), names, 1, &t);
  // The list is rebuilt on each load, as the tools of the checker may have changed; without the
  // clear the entries would pile up.
  cbReference2->clear();
  cbReference2->addItem(kSame);
  for (const std::string& n : names) cbReference2->addItem(QString::fromStdString(n));
  // No second reference gives 0, the "<same>" entry. findText returns -1 for a name that is not in
  // the list, and the max below turns that into 0 as well.
  const int r2 = t.Reference2() ? cbReference2->findText(QString::fromStdString(t.Reference2()->GetName())) : 0;
  cbReference2->setCurrentIndex(std::max(r2, 0));
  SetupLinePicker(cbLineTool, cbLineResult, t.Line, false, true);
  dyn_.ToControls(t);
  // Each recorded box fetches its own flag from the tool, so this one loop covers the boxes on all
  // pages.
  for (const TCheckBinding& c : checks_) DynBoolToCheckBox(c.Box, *c.Var(t));
  eNormalizedName->setText(QString::fromStdString(t.NormalizedName->Constant));
  eNormalizedDestination->setText(QString::fromStdString(t.NormalizedDestination->Constant));
  (t.SampleMode->Constant == 0 ? rbMiddle : rbEdges)->setChecked(true);
  // The clamp protects the array index: a stored 5 selects button 2 and a negative value button 0.
  rbFilterType[std::clamp(t.FilterType->Constant, 0, 2)]->setChecked(true);
  // Needed since setChecked emits no clicked signal; the rows would otherwise show the state of
  // the tool loaded before.
  GateClick();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Lends the chart to the tool, or a null pointer when there is none. The frame keeps ownership,
  // which is why the destructor resets this pointer.
  t.ProfileChart = chart_.get();
  for (QGroupBox* g : local_) MarkTemplated(g);
}

void TWaferSawMark3Config::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  // Covers the bound edits. The two image names are free text and are stored as typed.
  if (auto* t = Tool()) dyn_.Check(*t);
}

// Mirrors ToolToControls and returns early when no tool is loaded. A parameter handled by hand
// there needs its counterpart here.
void TWaferSawMark3Config::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<T*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  const QString r2 = cbReference2->currentText();
  // An empty text, as in a list not yet filled, and "<same>" both mean no second reference. Other
  // entries are tool names and are looked up in the tool's own checker.
  t->SetReference2(r2.isEmpty() || r2 == kSame ? nullptr : t->Checker().FindTool(r2.toStdString()));
  // Tool and result are read together from the two lists, so the result list must match the chosen
  // tool; cbLineToolChange sees to that.
  t->Line = GetPickedLine(cbLineTool, cbLineResult, false);
  dyn_.ToTool(*t);
  for (const TCheckBinding& c : checks_) CheckBoxToDynBool(c.Box, *c.Var(*t));
  t->NormalizedName->Constant = eNormalizedName->text().toStdString();
  t->NormalizedDestination->Constant = eNormalizedDestination->text().toStdString();
  // A stored mode other than 0 is shown as "Middle+edges" and is therefore written back as 1.
  t->SampleMode->Constant = rbEdges->isChecked() ? 1 : 0;
  // Button 0 is the fallback: the result is 1 for "5", 2 for "3/2" and 0 otherwise, also if no
  // button is checked.
  t->FilterType->Constant = rbFilterType[1]->isChecked() ? 1 : rbFilterType[2]->isChecked() ? 2 : 0;
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // Passes the selector the tool's item list again, so that it goes on working with the list of
  // the tool just written.
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

}  // namespace zyl
