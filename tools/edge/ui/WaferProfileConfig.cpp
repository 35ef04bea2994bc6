/*
 * Implements the configuration frames of two tools, each following the same cycle. The constructor
 * builds the pages and binds edits to tool parameters through dyn_, ToolToControls loads a tool,
 * ValidateControls checks the texts, and ControlsToTool writes them back. EnableClick derives the
 * greyed rows from the check boxes and radio buttons, both on clicks and at the end of a load. The
 * profile frame also has plain edits outside dyn_, which are converted by hand, and a button that
 * runs a calibration through the whole cycle.
 */
#include "tools/edge/ui/WaferProfileConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/OverlayColorPage.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/edge/WaferProfile.h"
#include "tools/edge/WaferThickness.h"
#include "tools/edge/ui/WaferConfigUnit.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

using namespace waferui;
using edgeui::TDynEditBindings;

namespace {

// A memo that asks for five lines and grows into what its page leaves, so that it does not set
// the height of the frame's pages.
class TShortMemo : public QPlainTextEdit {
 public:
  explicit TShortMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Five text lines plus the frame on both sides and 8 pixels of slack: with a line spacing of
    // 16 and a frame width of 1 this is 80 + 2 + 8 = 90.
    setMinimumHeight(fontMetrics().lineSpacing() * 5 + 2 * frameWidth() + 8);
  }
  // Keeps the usual width but reports the minimum height, as the default hint of a text edit is
  // taller and would raise the page's own hint.
  QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), minimumHeight()}; }
};

// A plain integer edit of a non-linkable parameter.
void IntToEdit(QLineEdit* e, const TDynInt& v) { e->setText(QString::number(v.Constant)); }

}  // namespace

// ---- wafer profile -----------------------------------------------------------------------------

TWaferProfileConfig::TWaferProfileConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TWaferProfileConfig");
  using T = TWaferProfile;
  // Wraps a lambda on the concrete tool type into the form the bindings take. The parameter is
  // looked up from the tool passed in, so no tool is needed while the frame is being built.
  auto var = [](auto f) { return TDynEditBindings::Of<T>(f); };

  // the coordinate system and the geometry beside the input data, so that neither column is
  // mostly empty
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto [left, right] = edgeui::Columns(setup);
  QGroupBox* coords = GridGroup(setup, left, "gbCoordinateSystem", "Coordinate system");
  cbReference = new QComboBox(coords);
  cbReference->setObjectName("cbReference");
  AddRow(coords, "Reference", cbReference);
  QGroupBox* params = GridGroup(setup, left, "gbParameters", "Parameters");
  eMidX = DynRow(dyn_, *this, params, "eMidX", "Mid X (pix)", var([](T& t) { return t.MidX; }));
  eHCam = DynRow(dyn_, *this, params, "eHCam", "H Camera", var([](T& t) { return t.HCam; }));
  eXLamp = DynRow(dyn_, *this, params, "eXLamp", "X Lamp", var([](T& t) { return t.XLamp; }));
  eYLamp = DynRow(dyn_, *this, params, "eYLamp", "Y Lamp", var([](T& t) { return t.YLamp; }));
  cbFlipWaf = edgeui::Check(params, "cbFlipWaf", "Reverse analysis");
  AddRow(params, "", cbFlipWaf);
  left->addStretch();
  QGroupBox* input = GridGroup(setup, right, "gbInputData", "Input data");
  eSawmark = DynRow(dyn_, *this, input, "eSawmark", "Sawmark profile", var([](T& t) { return t.Sawmark; }));
  // Point headings span both columns, and the rows that follow belong to them by position only.
  // Moving a row past a heading changes what its "X" or "Y" seems to mean.
  GridOf(input)->addWidget(new QLabel("Point A", input), GridOf(input)->rowCount(), 0, 1, 2);
  ePointAX = DynRow(dyn_, *this, input, "ePointAX", "X", var([](T& t) { return t.PointA->X; }));
  ePointAY = DynRow(dyn_, *this, input, "ePointAY", "Y", var([](T& t) { return t.PointA->Y; }));
  eDistanceA = DynRow(dyn_, *this, input, "eDistanceA", "Distance", var([](T& t) { return t.DistanceA; }));
  GridOf(input)->addWidget(new QLabel("Point B", input), GridOf(input)->rowCount(), 0, 1, 2);
  ePointBX = DynRow(dyn_, *this, input, "ePointBX", "X", var([](T& t) { return t.PointB->X; }));
  ePointBY = DynRow(dyn_, *this, input, "ePointBY", "Y", var([](T& t) { return t.PointB->Y; }));
  eDistanceB = DynRow(dyn_, *this, input, "eDistanceB", "Distance", var([](T& t) { return t.DistanceB; }));
  right->addStretch();

  QWidget* offset = AddPage("tsOffsetCalib", "Offset calib");
  auto [oleft, oright] = edgeui::Columns(offset);
  QGroupBox* oc = GridGroup(offset, oleft, "gbOffsetCalibration", "Offset calibration");
  // The two radio buttons stand for BaseSelect 0 and 1; the load and the store both rely on this
  // pairing.
  rbSetBase = edgeui::Radio(oc, "rbSetBase", "Set base", 0);
  AddRow(oc, "", rbSetBase);
  rbUseBase = edgeui::Radio(oc, "rbUseBase", "Use base", 1);
  // GateRow makes a check box, but here a radio button gates the edit, so the row is laid out by
  // hand: the button in column 0 and the edit's row widget in column 1.
  eBase = dyn_.Add(*this, oc, "eBase", var([](T& t) { return t.Base; }));
  {
    QGridLayout* g = GridOf(oc);
    const int row = g->rowCount();
    g->addWidget(rbUseBase, row, 0);
    g->addWidget(eBase->parentWidget(), row, 1);
  }
  cbLP = edgeui::Check(oc, "cbLP", "Lowpass");
  AddRow(oc, "", cbLP);
  // The label is kept in a member so that EnableClick can grey the caption along with the edit.
  // "Length" occurs twice on this page, once for the lowpass and once for the median.
  eLPL = DynRow(dyn_, *this, oc, "eLPL", "Length", var([](T& t) { return t.LPL; }), &lLPL_);
  eLPC = DynRow(dyn_, *this, oc, "eLPC", "Count", var([](T& t) { return t.LPC; }), &lLPC_);
  cbMedian = edgeui::Check(oc, "cbMedian", "Median");
  AddRow(oc, "", cbMedian);
  eMedianL = DynRow(dyn_, *this, oc, "eMedianL", "Length", var([](T& t) { return t.MedianL; }), &lMedianL_);
  bRunCalibration = edgeui::Button(oc, "bRunCalibration", "Run calibration");
  AddRow(oc, "", bRunCalibration);
  oleft->addStretch();
  // The right column holds nothing but a stretch, which keeps the calibration group to its half of
  // the page.
  oright->addStretch();

  QWidget* gain = AddPage("tsGainCalib", "Gain calib");
  auto* gl = new QVBoxLayout(gain);
  QGroupBox* gc = GridGroup(gain, gl, "gbGainCorrection", "Gain correction data");
  // From here on the edits are plain and not known to dyn_. ToolToControls and ControlsToTool have
  // to name each one, and the integers among them are listed in ValidateControls too.
  eNHeights = PlainRow(gc, "eNHeights", "No of heights");
  eNomHeight = PlainRow(gc, "eNomHeight", "Nom height index");
  eMaxPix = PlainRow(gc, "eMaxPix", "Max pixels");
  eNPos = PlainRow(gc, "eNPos", "No of measures");
  eHeights = PlainRow(gc, "eHeights", "Heights");
  ePixPos = PlainRow(gc, "ePixPos", "Measure positions");
  mCorrData = new TShortMemo(gc);
  mCorrData->setObjectName("mCorrData");
  GridOf(gc)->addWidget(new QLabel("Correction data", gc), GridOf(gc)->rowCount(), 0, 1, 2);
  AddRow(gc, "", mCorrData);
  // the memo takes the height the other pages leave
  GridOf(gc)->setRowStretch(GridOf(gc)->rowCount() - 1, 1);
  cbFlipGain = edgeui::Check(gc, "cbFlipGain", "Underside (reverse sign)");
  AddRow(gc, "", cbFlipGain);
  cbQuadratic = edgeui::Check(gc, "cbQuadratic", "Use quadratic model for correction");
  AddRow(gc, "", cbQuadratic);

  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));

  // The signal is clicked and not toggled, so loading a tool does not run EnableClick once per
  // button; ToolToControls calls it once when all are set.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbSetBase, rbUseBase, cbLP, cbMedian})
    connect(b, &QAbstractButton::clicked, this, [this] { EnableClick(); });
  // Validation and calibration run inside RunShowingError, with this frame as parent, so an error
  // raised on the way is reported to the user there.
  connect(bRunCalibration, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { bRunCalibrationClick(); }); });
}

// Recomputes all the gated rows from the current buttons, so it can be called at any time and in
// any order. The base value has no separate label, as its radio button is its caption, hence
// EnableRow in place of EnableDynRow.
void TWaferProfileConfig::EnableClick() {
  edgeui::EnableRow(eBase, rbUseBase->isChecked());
  EnableDynRow(eLPL, lLPL_, cbLP->isChecked());
  EnableDynRow(eLPC, lLPC_, cbLP->isChecked());
  EnableDynRow(eMedianL, lMedianL_, cbMedian->isChecked());
}

void TWaferProfileConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // The cast is unchecked: this frame must be given a TWaferProfile.
  auto& t = static_cast<TWaferProfile&>(tool);
  FillReferenceCombo(tool, 1, cbReference);
  ShowResultReference();
  dyn_.ToControls(t);
  DynBoolToCheckBox(cbFlipWaf, *t.FlipWaf);
  (t.BaseSelect->Constant == 1 ? rbUseBase : rbSetBase)->setChecked(true);
  DynBoolToCheckBox(cbLP, *t.LP);
  DynBoolToCheckBox(cbMedian, *t.Median);
  // The integers and strings below show the stored Constant directly, as they are not linked to
  // other results.
  IntToEdit(eNHeights, *t.NHeights);
  IntToEdit(eNomHeight, *t.NomHeight);
  IntToEdit(eMaxPix, *t.MaxPix);
  IntToEdit(eNPos, *t.NPos);
  eHeights->setText(QString::fromStdString(t.Heights->Constant));
  ePixPos->setText(QString::fromStdString(t.PixPos->Constant));
  mCorrData->setPlainText(QString::fromStdString(t.CorrData->Constant));
  DynBoolToCheckBox(cbFlipGain, *t.FlipGain);
  DynBoolToCheckBox(cbQuadratic, *t.Quadratic);
  // Must follow the check boxes and radio buttons set above, because setChecked does not emit
  // clicked and the rows would keep the state of the tool shown before.
  EnableClick();
  // The selector gets the address of the tool's own item list, so it has to be set again whenever
  // another tool is loaded.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

void TWaferProfileConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  if (auto* t = Tool()) dyn_.Check(*t);
  // The numbers are dropped on purpose. ControlsToTool makes the same conversion, so a text that
  // TextToInt rejects is met here, before any parameter has been written.
  for (QLineEdit* e : {eNHeights, eNomHeight, eMaxPix, eNPos}) (void)TextToInt(e->text());
}

void TWaferProfileConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TWaferProfile*>(Tool());
  // Without a tool there is nothing to write; the base class part has already run by then.
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  ApplyResultReference();
  dyn_.ToTool(*t);
  CheckBoxToDynBool(cbFlipWaf, *t->FlipWaf);
  // Writes 0 or 1 only. A stored value other than 1 is shown as "Set base" on loading and so comes
  // back as 0.
  t->BaseSelect->Constant = rbUseBase->isChecked() ? 1 : 0;
  CheckBoxToDynBool(cbLP, *t->LP);
  CheckBoxToDynBool(cbMedian, *t->Median);
  t->NHeights->Constant = TextToInt(eNHeights->text());
  t->NomHeight->Constant = TextToInt(eNomHeight->text());
  t->MaxPix->Constant = TextToInt(eMaxPix->text());
  t->NPos->Constant = TextToInt(eNPos->text());
  // Heights, positions and correction data are handed over as raw text; this frame does not parse
  // them.
  t->Heights->Constant = eHeights->text().toStdString();
  t->PixPos->Constant = ePixPos->text().toStdString();
  t->CorrData->Constant = mCorrData->toPlainText().toStdString();
  CheckBoxToDynBool(cbFlipGain, *t->FlipGain);
  CheckBoxToDynBool(cbQuadratic, *t->Quadratic);
  t->Visible = OverlayColorSelector->GetShowGraphics();
  OverlayColorSelector->SetItems(&t->OverlayItems());
  // Has to stay behind the assignments above, so that the tables are built from the values just
  // entered and not from the earlier ones.
  t->RebuildTables();
}

void TWaferProfileConfig::bRunCalibrationClick() {
  auto* t = static_cast<TWaferProfile*>(Tool());
  if (!t) return;
  // Validation comes first so that a rejected text ends the click with the tool's parameters
  // unchanged. The store must then precede the calibration, which works on the tool and not on the
  // controls.
  ValidateControls();
  ControlsToTool();
  t->OffsetCalibrate();
  // Reloads all the controls from the tool, as the calibration changes values that the edits still
  // show in their old form.
  ToolToControls(*t);
}

// ---- wafer thickness ---------------------------------------------------------------------------

TWaferThicknessConfig::TWaferThicknessConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TWaferThicknessConfig");
  using T = TWaferThickness;
  auto var = [](auto f) { return TDynEditBindings::Of<T>(f); };
  QWidget* setup = AddPage("tsSetup", "Setup");
  auto [left, right] = edgeui::Columns(setup);
  QGroupBox* input = GridGroup(setup, left, "gbInputProfiles", "Input profiles");
  // Six edits from one loop: the first three are top profiles and the rest bottom ones. For i = 4
  // the edit is named "eProfile5", its caption is "Bottom profile 2" (4 % 3 + 1), and it is bound
  // to Profile[4].
  for (int i = 0; i < 6; ++i) {
    const std::string name = "eProfile" + std::to_string(i + 1);
    const QString caption = QString(i < 3 ? "Top profile %1" : "Bottom profile %1").arg(i % 3 + 1);
    // The index is captured by value because the lambda is kept in the bindings and called long
    // after the loop variable is gone.
    eProfile[i] = DynRow(dyn_, *this, input, name.c_str(), caption, var([i](T& t) { return t.Profile[i]; }));
  }
  left->addStretch();
  QGroupBox* filter = GridGroup(setup, right, "gbProfileFilter", "Profile filter");
  cbLP = edgeui::Check(filter, "cbLP", "Lowpass");
  AddRow(filter, "", cbLP);
  eLPL = DynRow(dyn_, *this, filter, "eLPL", "Length", var([](T& t) { return t.LPL; }), &lLPL_);
  eLPC = DynRow(dyn_, *this, filter, "eLPC", "Count", var([](T& t) { return t.LPC; }), &lLPC_);
  cbMedian = edgeui::Check(filter, "cbMedian", "Median");
  AddRow(filter, "", cbMedian);
  eMedianL = DynRow(dyn_, *this, filter, "eMedianL", "Length", var([](T& t) { return t.MedianL; }), &lMedianL_);
  QGroupBox* thickness = GridGroup(setup, right, "gbThickness", "Thickness");
  eBaseHeight = DynRow(dyn_, *this, thickness, "eBaseHeight", "Base height", var([](T& t) { return t.BaseHeight; }));
  QGroupBox* decimation = GridGroup(setup, right, "gbDecimation", "Decimation of output string");
  cbDecimate = edgeui::Check(decimation, "cbDecimate", "Decimate");
  AddRow(decimation, "", cbDecimate);
  eFactor = DynRow(dyn_, *this, decimation, "eFactor", "Factor", var([](T& t) { return t.Factor; }), &lFactor_);
  right->addStretch();
  // Runs after the last row has been added, since the common caption width depends on all the
  // captions. The left column has a single group and needs no alignment.
  AlignColumnGroups(right);
  OverlayColorSelector = AddOverlayColorSelector(AddPage("tsVisualisation", "Visualisation"));
  for (QCheckBox* c : {cbLP, cbMedian, cbDecimate}) connect(c, &QCheckBox::clicked, this, [this] { EnableClick(); });
}

// Each check box rules its own rows: the lowpass governs length and count, the median its length,
// and decimation the factor.
void TWaferThicknessConfig::EnableClick() {
  EnableDynRow(eLPL, lLPL_, cbLP->isChecked());
  EnableDynRow(eLPC, lLPC_, cbLP->isChecked());
  EnableDynRow(eMedianL, lMedianL_, cbMedian->isChecked());
  EnableDynRow(eFactor, lFactor_, cbDecimate->isChecked());
}

void TWaferThicknessConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  // The cast is unchecked: this frame must be given a TWaferThickness.
  auto& t = static_cast<TWaferThickness&>(tool);
  ShowResultReference();
  dyn_.ToControls(t);
  DynBoolToCheckBox(cbLP, *t.LP);
  DynBoolToCheckBox(cbMedian, *t.Median);
  DynBoolToCheckBox(cbDecimate, *t.Decimate);
  // Called after the three boxes are set, since loading them emits no clicked signal.
  EnableClick();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

void TWaferThicknessConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  // The edits here all belong to dyn_, so one check covers them; with no tool loaded there is
  // nothing to check against.
  if (auto* t = Tool()) dyn_.Check(*t);
}

void TWaferThicknessConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TWaferThickness*>(Tool());
  if (!t) return;
  ApplyResultReference();
  // Values are written without another check, so ValidateControls is expected to have passed
  // before this method runs.
  dyn_.ToTool(*t);
  CheckBoxToDynBool(cbLP, *t->LP);
  CheckBoxToDynBool(cbMedian, *t->Median);
  CheckBoxToDynBool(cbDecimate, *t->Decimate);
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // The selector is handed the item list again after the store, the same list it was given on
  // loading.
  OverlayColorSelector->SetItems(&t->OverlayItems());
}

}  // namespace zyl
