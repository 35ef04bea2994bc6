/*
 * Builds the settings pages of the bar code reader and moves values between their controls and the
 * tool. The constructor creates the widgets, without values from a tool. ToolToControls fills them
 * from the tool's Settings and from the few fields kept on the tool itself, and ControlsToTool
 * writes them back. ValidateControls runs the same text parsers without storing anything. A new
 * setting therefore needs its widget in the constructor and a line in both transfer methods, plus
 * an entry in ValidateControls if it is typed as a number.
 */
#include "tools/code/ui/BarCodeReaderConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/code/BarCodeReader.h"

namespace zyl {

using namespace frameui;

namespace {

// Narrows the parsed number to float, the precision in which the settings take it.
float Single(QLineEdit* e) { return static_cast<float>(TextToFloat(e->text())); }
// Unsigned settings: a negative text is taken as 0.
int Unsigned(QLineEdit* e) { return std::max(0, TextToInt(e->text())); }

}  // namespace

// Builds the pages in the order Setup, Advanced, Symbologies, Visualisation. The widget pointers
// have no initial values in the class, so each must be assigned here before another method uses
// it. Qt's parent ownership deletes the widgets together with the frame.
TBarCodeReaderConfig::TBarCodeReaderConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  tsSetup = AddPage("tsSetup", "Setup");
  auto* setup = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // Equal stretch factors share the page width evenly between the two columns.
  setup->addLayout(left, 1);
  setup->addLayout(right, 1);
  auto* gbReference = Group(tsSetup, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip("reference for baseline");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  auto* gbTrace = Group(tsSetup, "gbTraceLines", "Trace lines");
  auto* trace = new QFormLayout(gbTrace);
  eTraceStep = Edit(gbTrace, "eTraceStep", "number of trace points along the trace line");
  eTraceWidth = Edit(gbTrace, "eTraceWidth", "trace line width");
  eTraceLineCount = Edit(gbTrace, "eTraceLineCount");
  trace->addRow("Trace step (pixels)", eTraceStep);
  trace->addRow("Line width (pixels)", eTraceWidth);
  trace->addRow("Count", eTraceLineCount);
  left->addWidget(gbTrace);
  auto* gbSearch = Group(tsSetup, "gbSearchCriteria", "Search criteria");
  auto* search = new QFormLayout(gbSearch);
  eThreshold = Edit(gbSearch, "eThreshold", "terskel for deteksjon av kant");
  eSeparation = Edit(gbSearch, "eSeparation");
  cbMode = new QComboBox(gbSearch);
  cbMode->setObjectName("cbMode");
  // The order of the entries is part of the data: the index is stored directly as Settings.Mode,
  // so 0 is "Peak" and 1 is "Threshold". Inserting or reordering entries would change the meaning
  // of stored modes.
  cbMode->addItems({"Peak", "Threshold"});
  cbAutoThreshold = Check(gbSearch, "cbAutoThreshold", "Auto threshold detection");
  search->addRow("Threshold", eThreshold);
  search->addRow("Smallest edge separation (pixels)", eSeparation);
  search->addRow("Search mode", cbMode);
  search->addRow(cbAutoThreshold);
  left->addWidget(gbSearch);
  // The stretch takes up the spare height, so the groups stay together at the top of the column.
  left->addStretch();
  auto* gbPosition = Group(tsSetup, "gbPosition", "Position");
  auto* position = new QFormLayout(gbPosition);
  eX = Edit(gbPosition, "eX");
  eY = Edit(gbPosition, "eY");
  eWidth = Edit(gbPosition, "eWidth");
  eLength = Edit(gbPosition, "eLength");
  position->addRow("Center-X", eX);
  position->addRow("Center-Y", eY);
  position->addRow("Width", eWidth);
  position->addRow("Length", eLength);
  right->addWidget(gbPosition);
  auto* gbAngle = Group(tsSetup, "gbAngle", "Angle");
  auto* angle = new QFormLayout(gbAngle);
  eAngle = Edit(gbAngle, "eAngle");
  cbAutoAngle = Check(gbAngle, "cbAutoAngle", "Auto angle detection");
  eActivityThreshold = Edit(gbAngle, "eActivityThreshold");
  angle->addRow("Angle", eAngle);
  angle->addRow(cbAutoAngle);
  angle->addRow("Activity threshold for angle detection", eActivityThreshold);
  right->addWidget(gbAngle);
  right->addStretch();

  tsAdvanced = AddPage("tsAdvanced", "Advanced");
  auto* advanced = new QVBoxLayout(tsAdvanced);
  auto* gbFilter = Group(tsAdvanced, "gbFilter", "Filter");
  auto* filter = new QFormLayout(gbFilter);
  eSmoothBase = Edit(gbFilter, "eSmoothBase");
  eSmoothCount = Edit(gbFilter, "eSmoothCount");
  eDifferentiation = Edit(gbFilter, "eDifferentiation");
  filter->addRow("Smooth base", eSmoothBase);
  filter->addRow("Smooth count", eSmoothCount);
  filter->addRow("Differentiation", eDifferentiation);
  advanced->addWidget(gbFilter);
  auto* gbLog = Group(tsAdvanced, "gbConsoleLogging", "Console logging");
  auto* log = new QHBoxLayout(gbLog);
  cbLogProgress = Check(gbLog, "cbLogProgress", "Progress");
  cbLogResult = Check(gbLog, "cbLogResult", "Result");
  cbLogStatistics = Check(gbLog, "cbLogStatistics", "Statistics");
  log->addWidget(cbLogProgress);
  log->addWidget(cbLogResult);
  log->addWidget(cbLogStatistics);
  log->addStretch();
  advanced->addWidget(gbLog);
  auto* gbOptions = Group(tsAdvanced, "gbDecodingOptions", "Decoding options");
  auto* options = new QFormLayout(gbOptions);
  cbCollapse = Check(gbOptions, "cbCollapse", "Attempt collapsing lines");
  cbSingle = Check(gbOptions, "cbSingle", "Search each line separately");
  cbLineMiddle = Check(gbOptions, "cbLineMiddle", "Adjust bars/gaps for uniform widths");
  eMaxTries = Edit(gbOptions, "eMaxTries");
  options->addRow(cbCollapse);
  options->addRow(cbSingle);
  options->addRow(cbLineMiddle);
  options->addRow("Max number of attempts per search line", eMaxTries);
  advanced->addWidget(gbOptions);
  advanced->addStretch();

  tsSymbologies = AddPage("tsSymbologies", "Symbologies");
  auto* symbologies = new QVBoxLayout(tsSymbologies);
  auto* gbSymbologies = Group(tsSymbologies, "gbSymbologies", "Symbologies to search for");
  auto* sym = new QVBoxLayout(gbSymbologies);
  cbCode39 = Check(gbSymbologies, "cbCode39", "Code 39");
  cbCode128 = Check(gbSymbologies, "cbCode128", "Code 128");
  cbEAN8 = Check(gbSymbologies, "cbEAN8", "EAN-8");
  cbEAN13 = Check(gbSymbologies, "cbEAN13", "EAN-13");
  cbUPCA = Check(gbSymbologies, "cbUPCA", "UPC-A");
  // The list sets the order on the page; a box missing from it would not be placed in the layout.
  for (QCheckBox* c : {cbCode39, cbCode128, cbEAN8, cbEAN13, cbUPCA}) sym->addWidget(c);
  symbologies->addWidget(gbSymbologies);
  symbologies->addStretch();

  tsVisualisation = AddPage("tsVisualisation", "Visualisation");
  auto* vis = new QVBoxLayout(tsVisualisation);
  // Has no items yet; ToolToControls supplies them once a tool is known.
  OverlayColorSelector = new TOverlayColorSelector(tsVisualisation);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);
}

// The cast is unchecked, so the frame must be given a TBarCodeReader; its registration under that
// tool's ConfigFrameClass pairs the two. Settings are read through a const reference, so filling
// the controls cannot alter them by way of s.
void TBarCodeReaderConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TBarCodeReader&>(tool);
  const barcode::TBarCodeSettings& s = t.Settings;
  FillToolReferenceCombo(tool, cbReference);
  eTraceStep->setText(FloatText(s.Step, 3));
  eTraceWidth->setText(QString::number(s.TraceWidth));
  eTraceLineCount->setText(QString::number(s.TraceLineCount));
  // Separation belongs to the tool and not to its Settings, as do LogResult and Visible further
  // down.
  eThreshold->setText(FloatText(s.Threshold, 3));
  eSeparation->setText(FloatText(t.Separation, 3));
  // A mode outside the list selects no entry: with two entries, 0 and 1 are shown as they are,
  // while 2 or -1 gives index -1.
  cbMode->setCurrentIndex(s.Mode >= 0 && s.Mode < cbMode->count() ? s.Mode : -1);
  cbAutoThreshold->setChecked(s.AutoThreshold);
  eX->setText(FloatText(s.CenterX, 3));
  eY->setText(FloatText(s.CenterY, 3));
  eWidth->setText(FloatText(s.Width, 3));
  eLength->setText(FloatText(s.Length, 3));
  eAngle->setText(FloatText(s.Angle, 3));
  cbAutoAngle->setChecked(s.AutoAngle);
  eActivityThreshold->setText(FloatText(s.ActivityThreshold, 3));
  eSmoothBase->setText(QString::number(s.SmoothBase));
  eSmoothCount->setText(QString::number(s.SmoothCount));
  eDifferentiation->setText(QString::number(s.Differentiation));
  cbLogProgress->setChecked(s.Progress);
  cbLogResult->setChecked(t.LogResult);
  cbLogStatistics->setChecked(s.Statistics);
  cbCollapse->setChecked(s.Collapse);
  cbSingle->setChecked(s.Single);
  cbLineMiddle->setChecked(s.LineMiddle);
  eMaxTries->setText(QString::number(s.MaxTries));
  cbCode39->setChecked(s.Code39);
  cbCode128->setChecked(s.Code128);
  cbEAN8->setChecked(s.EAN8);
  cbEAN13->setChecked(s.EAN13);
  cbUPCA->setChecked(s.UPCA);
  // The selector gets the address of the tool's own item list. ControlsToTool has no matching step
  // for the items and fetches only the Visible switch from the selector.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
}

// The parsed numbers are dropped; the calls matter only for how the parsers respond to text they
// cannot read. Ranges are not checked here.
void TBarCodeReaderConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  // These edits are read as floats in ControlsToTool and those in the next list as integers. Keep
  // each edit in the list that matches its conversion there, or the check would apply the wrong
  // number format.
  for (QLineEdit* e : {eTraceStep, eThreshold, eSeparation, eX, eY, eWidth, eLength, eAngle, eActivityThreshold})
    TextToFloat(e->text());
  for (QLineEdit* e : {eTraceWidth, eTraceLineCount, eSmoothBase, eSmoothCount, eDifferentiation, eMaxTries})
    TextToInt(e->text());
}

// Counterpart of ToolToControls. The values go through a reference straight into the tool's
// Settings, one after the other, so a conversion that threw midway would leave the earlier ones
// already changed. Running ValidateControls first finds such text before anything is written.
void TBarCodeReaderConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TBarCodeReader*>(Tool());
  // Without a tool there is nothing to write to; only the base class part has run by then.
  if (!t) return;
  barcode::TBarCodeSettings& s = t->Settings;
  ApplyReferenceCombo(*t, cbReference);
  s.Step = Single(eTraceStep);
  // Negative input is clamped: "-3" is stored as 0. The smoothing and differentiation edits below
  // are treated likewise.
  s.TraceWidth = Unsigned(eTraceWidth);
  // Not clamped, unlike the line width: a negative count reaches the settings with its sign. The
  // same holds for MaxTries.
  s.TraceLineCount = TextToInt(eTraceLineCount->text());
  s.Threshold = Single(eThreshold);
  t->Separation = Single(eSeparation);
  // Stores the position in the list, the reverse of the selection made in ToolToControls.
  s.Mode = cbMode->currentIndex();
  s.AutoThreshold = cbAutoThreshold->isChecked();
  s.CenterX = Single(eX);
  s.CenterY = Single(eY);
  s.Width = Single(eWidth);
  s.Length = Single(eLength);
  s.Angle = Single(eAngle);
  s.AutoAngle = cbAutoAngle->isChecked();
  s.ActivityThreshold = Single(eActivityThreshold);
  s.SmoothBase = Unsigned(eSmoothBase);
  s.SmoothCount = Unsigned(eSmoothCount);
  s.Differentiation = Unsigned(eDifferentiation);
  s.Progress = cbLogProgress->isChecked();
  t->LogResult = cbLogResult->isChecked();
  s.Statistics = cbLogStatistics->isChecked();
  s.Collapse = cbCollapse->isChecked();
  s.Single = cbSingle->isChecked();
  s.LineMiddle = cbLineMiddle->isChecked();
  s.MaxTries = TextToInt(eMaxTries->text());
  s.Code39 = cbCode39->isChecked();
  s.Code128 = cbCode128->isChecked();
  s.EAN8 = cbEAN8->isChecked();
  s.EAN13 = cbEAN13->isChecked();
  s.UPCA = cbUPCA->isChecked();
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
