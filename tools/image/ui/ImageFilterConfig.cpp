/*
 * Builds the pages for a TImageFilter and carries its region, output and filter chain settings to
 * the widgets and back. A filter stage is identified by a letter that ties together its check box,
 * its group box and its row in the order list. The check mark exists twice, on the stage's group
 * and in the list; StageBoxClick brings both in line, with syncing_ stopping the list's change
 * signal from feeding back. Region and pitch fields accept either a number or the caption of a
 * result item, resolved through the checker. ControlsToTool stores everything and then has the
 * tool rebuild its derived data.
 */
#include "tools/image/ui/ImageFilterConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/image/ImageFilter.h"

namespace zyl {

using namespace frameui;

namespace {

// Int and Single are shorthands for ControlsToTool. A failed conversion leaves as an exception
// with the earlier fields already stored, so a field read through them should also be listed in
// ValidateControls.
int Int(QLineEdit* e) { return TextToInt(e->text()); }
float Single(QLineEdit* e) { return static_cast<float>(TextToFloat(e->text())); }

// Data role under which a list row carries its stage letter. It lies above Qt::UserRole, so it
// cannot collide with the roles Qt uses for text or check state.
constexpr int LetterRole = Qt::UserRole + 1;

}  // namespace

// Creates all widgets page by page and connects them at the end. That order matters: the
// connections look up the stage boxes through StageBox, which returns members that have no value
// before they are assigned here.
TImageFilterConfig::TImageFilterConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  // ---- Setup ----
  tsSetup = AddPage("tsSetup", "Setup");
  auto* setup = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  setup->addLayout(left, 1);
  auto* gbReference = Group(tsSetup, "gbReference", "Reference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  cbWholeImage = Check(tsSetup, "cbWholeImage", "Whole image");
  left->addWidget(cbWholeImage);
  // Groups the region fields and buttons so that cbWholeImageClick can disable them with one call.
  plROI = new QWidget(tsSetup);
  plROI->setObjectName("plROI");
  auto* roi = new QFormLayout(plROI);
  roi->setContentsMargins(0, 0, 0, 0);
  eCenterX = Edit(plROI, "eCenterX");
  eCenterY = Edit(plROI, "eCenterY");
  eDX = Edit(plROI, "eDX");
  eDY = Edit(plROI, "eDY");
  bBrowseXVI = Browse(plROI, "bBrowseXVI");
  bBrowseYVI = Browse(plROI, "bBrowseYVI");
  bBrowseDXVI = Browse(plROI, "bBrowseDXVI");
  bBrowseDYVI = Browse(plROI, "bBrowseDYVI");
  roi->addRow("Center-X", Row(plROI, eCenterX, bBrowseXVI));
  roi->addRow("Center-Y", Row(plROI, eCenterY, bBrowseYVI));
  roi->addRow("dX", Row(plROI, eDX, bBrowseDXVI));
  roi->addRow("dY", Row(plROI, eDY, bBrowseDYVI));
  bCopyROI = new QPushButton("Copy ROI to Clipboard", plROI);
  bCopyROI->setObjectName("bCopyROI");
  bPasteROI = new QPushButton("Paste ROI from Clipboard", plROI);
  bPasteROI->setObjectName("bPasteROI");
  roi->addRow(bCopyROI);
  roi->addRow(bPasteROI);
  left->addWidget(plROI);
  auto* out = new QFormLayout;
  cbDestination = new QComboBox(tsSetup);
  cbDestination->setObjectName("cbDestination");
  out->addRow("Output to image", cbDestination);
  ePitch = Edit(tsSetup, "ePitch");
  bBrowsePitch = Browse(tsSetup, "bBrowsePitch");
  out->addRow("Pixel size (pitch)", Row(tsSetup, ePitch, bBrowsePitch));
  left->addLayout(out);
  left->addStretch();

  auto* gbFilterOrder = Group(tsSetup, "gbFilterOrder", "Filter order");
  auto* order = new QVBoxLayout(gbFilterOrder);
  // Shows one checkable row per stage in the order of execution. A row's check mark doubles the
  // "Apply" box on the filter pages.
  lbFilterOrder = new QListWidget(gbFilterOrder);
  lbFilterOrder->setObjectName("lbFilterOrder");
  order->addWidget(lbFilterOrder);
  auto* moves = new QHBoxLayout;
  bFilterUp = new QPushButton("Up", gbFilterOrder);
  bFilterUp->setObjectName("bFilterUp");
  bFilterDown = new QPushButton("Down", gbFilterOrder);
  bFilterDown->setObjectName("bFilterDown");
  moves->addWidget(bFilterUp);
  moves->addWidget(bFilterDown);
  order->addLayout(moves);
  setup->addWidget(gbFilterOrder, 1);

  // ---- Filters (1): trend, median, FIR ----
  tsFilters1 = AddPage("tsFilters1", "Filters (1)");
  auto* f1 = new QVBoxLayout(tsFilters1);
  auto* gbTrend = Group(tsFilters1, "gbTrend", "Trend removal");
  auto* trend = new QFormLayout(gbTrend);
  // A stage's check box must have the stage's group box as its direct parent, because StageGroup
  // finds the group through parentWidget. This holds for all nine stages.
  cbRemoveTrend = Check(gbTrend, "cbRemoveTrend", "Remove image trend (lowpass component)");
  trend->addRow(cbRemoveTrend);
  eDivisions = Edit(gbTrend, "eDivisions");
  trend->addRow("Number of horiz/vert divisions", eDivisions);
  rbMean = Radio(gbTrend, "rbMean", "Mean value");
  rbMedian = Radio(gbTrend, "rbMedian", "Median/hybrid filter");
  eHybridLength = Edit(gbTrend, "eHybridLength");
  trend->addRow(rbMean);
  trend->addRow(rbMedian);
  trend->addRow("Length", eHybridLength);
  f1->addWidget(gbTrend);
  auto* gbMedian = Group(tsFilters1, "gbMedian", "Median filter");
  auto* median = new QFormLayout(gbMedian);
  cbMedianActive = Check(gbMedian, "cbMedianActive", "Apply median filter");
  median->addRow(cbMedianActive);
  eMedianRows = Edit(gbMedian, "eMedianRows");
  eMedianCols = Edit(gbMedian, "eMedianCols");
  ePercentile = Edit(gbMedian, "ePercentile");
  // The caption gives the formula for the length: an entry of 2 stands for 1 + 2 * 2 = 5 rows.
  median->addRow("Filter length, rows (1+2*)", eMedianRows);
  median->addRow("Filter length, columns (1+2*)", eMedianCols);
  median->addRow("Percentile", ePercentile);
  f1->addWidget(gbMedian);
  auto* gbFIR = Group(tsFilters1, "gbFIR", "General FIR filter");
  auto* fir = new QFormLayout(gbFIR);
  cbFIRActive = Check(gbFIR, "cbFIRActive", "Apply FIR filter");
  fir->addRow(cbFIRActive);
  mFIRCoeffs = new QPlainTextEdit(gbFIR);
  mFIRCoeffs->setObjectName("mFIRCoeffs");
  // Leaves room for five lines plus 12 pixels for the border. With a line spacing of 16 the height
  // is 92.
  mFIRCoeffs->setFixedHeight(mFIRCoeffs->fontMetrics().lineSpacing() * 5 + 12);
  fir->addRow(mFIRCoeffs);
  eFIRA = Edit(gbFIR, "eFIRA");
  eFIRB = Edit(gbFIR, "eFIRB");
  fir->addRow("Scale", eFIRA);
  fir->addRow("Offset", eFIRB);
  f1->addWidget(gbFIR);
  f1->addStretch();

  // ---- Filters (2): lowpass/highpass, Sobel, contrast ----
  tsFilters2 = AddPage("tsFilters2", "Filters (2)");
  auto* f2 = new QVBoxLayout(tsFilters2);
  auto* gbFilter = Group(tsFilters2, "gbFilter", "Lowpass/highpass filter");
  auto* filter = new QFormLayout(gbFilter);
  cbFilterActive = Check(gbFilter, "cbFilterActive", "Apply filter");
  filter->addRow(cbFilterActive);
  eSmoothBaseX = Edit(gbFilter, "eSmoothBaseX");
  eSmoothBaseY = Edit(gbFilter, "eSmoothBaseY");
  eSmoothCountX = Edit(gbFilter, "eSmoothCountX");
  eSmoothCountY = Edit(gbFilter, "eSmoothCountY");
  eDifferentiationX = Edit(gbFilter, "eDifferentiationX");
  eDifferentiationY = Edit(gbFilter, "eDifferentiationY");
  filter->addRow("Smooth base (odd numbers best)", Row(gbFilter, eSmoothBaseX, eSmoothBaseY));
  filter->addRow("Smooth count", Row(gbFilter, eSmoothCountX, eSmoothCountY));
  filter->addRow("Differentiation", Row(gbFilter, eDifferentiationX, eDifferentiationY));
  eLowpassPercent = Edit(gbFilter, "eLowpassPercent");
  // Display field: it shows the remainder to 100 of the lowpass share, is kept disabled and is not
  // read back by ControlsToTool.
  eHighpassPercent = Edit(gbFilter, "eHighpassPercent");
  eFilterScale = Edit(gbFilter, "eFilterScale");
  eFilterOffset = Edit(gbFilter, "eFilterOffset");
  filter->addRow("Lowpass component (%)", eLowpassPercent);
  filter->addRow("Highpass component (%)", eHighpassPercent);
  filter->addRow("Scale", eFilterScale);
  filter->addRow("Offset", eFilterOffset);
  f2->addWidget(gbFilter);
  auto* gbSobel = Group(tsFilters2, "gbSobel", "Sobel filter");
  auto* sobel = new QFormLayout(gbSobel);
  cbSobelActive = Check(gbSobel, "cbSobelActive", "Apply Sobel transform");
  sobel->addRow(cbSobelActive);
  rbSobelAmplitude = Radio(gbSobel, "rbSobelAmplitude", "Amplitude");
  rbSobelAngle = Radio(gbSobel, "rbSobelAngle", "Direction");
  // Adding the radio buttons to this widget's layout moves them from gbSobel to sobelKind. They
  // still share one parent, so they stay mutually exclusive, and StageBoxClick reaches them by
  // disabling this one child.
  auto* sobelKind = new QWidget(gbSobel);
  auto* sk = new QHBoxLayout(sobelKind);
  sk->setContentsMargins(0, 0, 0, 0);
  sk->addWidget(rbSobelAmplitude);
  sk->addWidget(rbSobelAngle);
  sk->addStretch();
  sobel->addRow(sobelKind);
  eSobelScale = Edit(gbSobel, "eSobelScale");
  eSobelOffset = Edit(gbSobel, "eSobelOffset");
  sobel->addRow("Scale", eSobelScale);
  sobel->addRow("Offset", eSobelOffset);
  f2->addWidget(gbSobel);
  auto* gbContrast = Group(tsFilters2, "gbContrast", "Contrast adjustment");
  auto* contrast = new QFormLayout(gbContrast);
  cbContrastActive = Check(gbContrast, "cbContrastActive", "Apply contrast adjustment");
  contrast->addRow(cbContrastActive);
  eContrastScale = Edit(gbContrast, "eContrastScale");
  eContrastOffset = Edit(gbContrast, "eContrastOffset");
  contrast->addRow("Scale", eContrastScale);
  contrast->addRow("Offset", eContrastOffset);
  f2->addWidget(gbContrast);
  f2->addStretch();

  // ---- Filters (3): Canny, fast median, stretch ----
  tsFilters3 = AddPage("tsFilters3", "Filters (3)");
  auto* f3 = new QVBoxLayout(tsFilters3);
  auto* gbCanny = Group(tsFilters3, "gbCanny", "Canny filter");
  auto* canny = new QFormLayout(gbCanny);
  cbCannyActive = Check(gbCanny, "cbCannyActive", "Apply Canny transform");
  canny->addRow(cbCannyActive);
  eCannyThreshold1 = Edit(gbCanny, "eCannyThreshold1");
  eCannyThreshold2 = Edit(gbCanny, "eCannyThreshold2");
  eCannyAperture = Edit(gbCanny, "eCannyAperture");
  canny->addRow("Threshold 1", eCannyThreshold1);
  canny->addRow("Threshold 2", eCannyThreshold2);
  canny->addRow("Aperture size", eCannyAperture);
  f3->addWidget(gbCanny);
  auto* gbMedian2 = Group(tsFilters3, "gbMedian2", "Median filter (fast)");
  auto* median2 = new QFormLayout(gbMedian2);
  cbMedian2Active = Check(gbMedian2, "cbMedian2Active", "Apply median filter");
  median2->addRow(cbMedian2Active);
  eMedian2Aperture = Edit(gbMedian2, "eMedian2Aperture");
  median2->addRow("Aperture", eMedian2Aperture);
  f3->addWidget(gbMedian2);
  auto* gbStretch = Group(tsFilters3, "gbStretch", "Contrast stretch auto");
  auto* stretch = new QFormLayout(gbStretch);
  cbStretchActive = Check(gbStretch, "cbStretchActive", "Apply contrast stretch");
  stretch->addRow(cbStretchActive);
  rbStretchAuto = Radio(gbStretch, "rbStretchAuto", "Contrast stretch auto");
  rbEqualize = Radio(gbStretch, "rbEqualize", "Histogram equalize");
  stretch->addRow(rbStretchAuto);
  stretch->addRow(rbEqualize);
  eStretchRows = Edit(gbStretch, "eStretchRows");
  eStretchCols = Edit(gbStretch, "eStretchCols");
  eStretchLevel = Edit(gbStretch, "eStretchLevel");
  eStretchMinDist = Edit(gbStretch, "eStretchMinDist");
  stretch->addRow("Rows", eStretchRows);
  stretch->addRow("Cols", eStretchCols);
  // Created by hand instead of through addRow's text so that the labels can be stored and greyed
  // together with their fields.
  auto* levelLabel = new QLabel("Percent level", gbStretch);
  auto* distLabel = new QLabel("Min dist. value", gbStretch);
  labelStretchLevel = levelLabel;
  labelStretchMinDist = distLabel;
  stretch->addRow(levelLabel, eStretchLevel);
  stretch->addRow(distLabel, eStretchMinDist);
  f3->addWidget(gbStretch);
  f3->addStretch();

  // ---- Visualization ----
  tsVisualization = AddPage("tsVisualization", "Visualization");
  auto* vis = new QVBoxLayout(tsVisualization);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);

  // ---- behaviour ----
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { cbWholeImageClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  // Pairs each browse button with the edit it fills. The lambda copies the pointer with e = edit,
  // as a structured binding cannot be captured by its plain name before C++20.
  const std::pair<QPushButton*, QLineEdit*> browsers[] = {
      {bBrowseXVI, eCenterX}, {bBrowseYVI, eCenterY}, {bBrowseDXVI, eDX}, {bBrowseDYVI, eDY}, {bBrowsePitch, ePitch}};
  for (auto [button, edit] : browsers) connect(button, &QPushButton::clicked, this, [this, e = edit] { BrowseValueEdit(e); });
  // Each box gets a handler with its own copy of the letter. StageBox is used without a null test
  // here and in the load and store loops, so a stage added to FilterStages needs a case there.
  for (const TFilterStageInfo& s : FilterStages) {
    const char letter = s.Letter;
    connect(StageBox(letter), &QCheckBox::clicked, this, [this, letter] { StageBoxClick(letter); });
  }
  // The choice between stretch and equalize decides whether the level fields can be used, so it
  // goes through the same rules as the stage box.
  for (QRadioButton* r : {rbStretchAuto, rbEqualize})
    connect(r, &QRadioButton::clicked, this, [this] { StageBoxClick('E'); });
  // Ticking a row is passed on to the stage's box. The signal also fires for changes made in code:
  // while loading, a row gets its letter before its check state, and an unguarded handler would
  // act on the unfinished row.
  connect(lbFilterOrder, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (syncing_ || !item) return;
    const char letter = static_cast<char>(item->data(LetterRole).toInt());
    if (QCheckBox* box = StageBox(letter)) {
      // setChecked does not emit clicked, so the enable rules have to be called separately.
      box->setChecked(item->checkState() == Qt::Checked);
      StageBoxClick(letter);
    }
  });
  connect(lbFilterOrder, &QListWidget::currentRowChanged, this, [this] { UpdateOrderButtons(); });
  connect(bFilterUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(bFilterDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  // textChanged fires for typing and for setText alike, so the highpass field follows in both
  // cases.
  connect(eLowpassPercent, &QLineEdit::textChanged, this, [this] { eLowpassPercentChange(); });
}

// Maps a stage letter to its "Apply" box and is the one place where this link is defined. Unknown
// letters give null, which StageGroup, StageBoxClick and the list handler test for.
QCheckBox* TImageFilterConfig::StageBox(char letter) const {
  switch (letter) {
    case 'T': return cbRemoveTrend;
    case 'M': return cbMedianActive;
    case 'F': return cbFIRActive;
    case 'L': return cbFilterActive;
    case 'S': return cbSobelActive;
    case 'C': return cbContrastActive;
    case 'A': return cbCannyActive;
    case '2': return cbMedian2Active;
    case 'E': return cbStretchActive;
    default: return nullptr;
  }
}

// Derives the group from the box's parent, so no second letter table has to be kept. The result is
// null for an unknown letter or when the parent is not a group box.
QGroupBox* TImageFilterConfig::StageGroup(char letter) const {
  QCheckBox* box = StageBox(letter);
  return box ? qobject_cast<QGroupBox*>(box->parentWidget()) : nullptr;
}

// Brings a stage's group and its list row in line with the stage's check box. It is called for
// clicks on the box, for ticks in the list, for the two stretch radio buttons and for each stage
// after loading.
void TImageFilterConfig::StageBoxClick(char letter) {
  QCheckBox* box = StageBox(letter);
  QGroupBox* group = StageGroup(letter);
  if (!box || !group) return;
  const bool on = box->isChecked();
  // The box itself is left out, otherwise switching a stage off would make it impossible to switch
  // on again. Containers made for two fields pass the disabled state on to their children.
  for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != box) w->setEnabled(on);
  // The loop above has just enabled this field along with the others, so it is disabled again: its
  // value is derived from the lowpass percentage.
  if (letter == 'L') eHighpassPercent->setEnabled(false);
  if (letter == 'E') {
    // Level and minimum distance are usable just for the automatic stretch. With the stage on and
    // "Histogram equalize" selected, rows and columns stay enabled while these two fields and
    // their labels are greyed.
    const bool levels = on && rbStretchAuto->isChecked();
    for (QWidget* w : {labelStretchLevel, static_cast<QWidget*>(eStretchLevel), labelStretchMinDist,
                       static_cast<QWidget*>(eStretchMinDist)})
      w->setEnabled(levels);
  }
  // Setting a check state emits itemChanged, whose handler would call this method again. The flag
  // covers the whole loop and is reset afterwards so that user ticks are handled.
  syncing_ = true;
  for (int i = 0; i < lbFilterOrder->count(); ++i) {
    QListWidgetItem* item = lbFilterOrder->item(i);
    if (item->data(LetterRole).toInt() == letter) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  syncing_ = false;
}

// In a list of nine rows, row 0 can only move down and row 8 only up. With no row selected the
// index is -1 and both buttons are disabled.
void TImageFilterConfig::UpdateOrderButtons() {
  const int row = lbFilterOrder->currentRow();
  bFilterUp->setEnabled(row > 0);
  bFilterDown->setEnabled(row >= 0 && row < lbFilterOrder->count() - 1);
}

void TImageFilterConfig::MoveSelected(int delta) {
  const int row = lbFilterOrder->currentRow();
  const int to = row + delta;
  // The test of row is needed besides the range of to: with nothing selected, row is -1 and a move
  // down would give the valid looking target 0.
  if (row < 0 || to < 0 || to >= lbFilterOrder->count()) return;
  syncing_ = true;
  // takeItem hands the item over to the caller and insertItem gives it back to the list. The
  // target index fits both directions: moving row 2 down takes it out, the former row 3 becomes
  // row 2, and inserting at 3 places the item behind it.
  QListWidgetItem* item = lbFilterOrder->takeItem(row);
  lbFilterOrder->insertItem(to, item);
  // The selection follows the moved item, so repeated clicks carry the same stage further.
  lbFilterOrder->setCurrentRow(to);
  syncing_ = false;
  UpdateOrderButtons();
}

// Shows 100 minus the lowpass share, so 70 gives 30. Text that is not a number, as happens while
// typing, is not reported here; the field then shows 100.
void TImageFilterConfig::eLowpassPercentChange() {
  bool ok = false;
  double v = 0;
  try {
    v = TextToFloat(eLowpassPercent->text());
    ok = true;
  } catch (const std::exception&) {
  }
  eHighpassPercent->setText(FloatText(ok ? 100 - v : 100, 1));
}

// The ROI page is set before the paste preview is refreshed. ToolToControls calls this too,
// because setChecked does not trigger the click handler.
void TImageFilterConfig::cbWholeImageClick() {
  plROI->setEnabled(!cbWholeImage->isChecked());
  SetRoiSheet(cbWholeImage->isChecked() ? nullptr : tsSetup);
  ShowPasteRoiPreview();
}

void TImageFilterConfig::bPasteROIClick() { PasteBoxROI(eCenterX, eCenterY, eDX, eDY, true); }

void TImageFilterConfig::bCopyROIClick() { CopyBoxROI(eCenterX, eCenterY, eDX, eDY); }

// Shows the caption of the linked result item, or the constant when there is no link, no checker
// or no item under that link.
void TImageFilterConfig::ShowLinked(QLineEdit* edit, const TLinkedValue& value) {
  TVectorItem* item = value.Link.empty() || !Checker() ? nullptr : Checker()->FindResultItem(value.Link);
  edit->setText(item ? QString::fromStdString(item->GetFullCaption()) : FloatText(value.Constant, 3));
}

// Reverses ShowLinked: a text that matches an item's caption becomes a link by full name, anything
// else must be a number. Setting a link leaves the constant as it was.
void TImageFilterConfig::ApplyLinked(QLineEdit* edit, TLinkedValue& value) {
  const std::string text = edit->text().trimmed().toStdString();
  if (TVectorItem* item = Checker() ? Checker()->FindResultItemByCaption(text) : nullptr) {
    value.Link = item->GetFullName();
    return;
  }
  // The conversion comes before the link is cleared, so a text that cannot be read throws with
  // both parts of the value unchanged.
  value.Constant = static_cast<float>(TextToFloat(edit->text()));
  value.Link.clear();
}

// Requires a TImageFilter, since the cast is unchecked. Values are loaded first, and the enable
// rules, the highpass field and the move buttons are brought up to date after that, because they
// are derived from the loaded widgets.
void TImageFilterConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TImageFilter&>(tool);
  const TFilterChainSettings& c = t.Chain;
  FillToolReferenceCombo(tool, cbReference);
  cbWholeImage->setChecked(t.WholeImage);
  ShowLinked(eCenterX, t.CenterX);
  ShowLinked(eCenterY, t.CenterY);
  ShowLinked(eDX, t.SizeX);
  ShowLinked(eDY, t.SizeY);
  ShowLinked(ePitch, t.Pitch);
  TTextList names;
  ListImageNames(tool, names);
  cbDestination->clear();
  for (const std::string& n : names) cbDestination->addItem(QString::fromStdString(n));
  // An unknown destination gives index -1 and thus an empty selection, in place of the first name
  // that filling the combo selects.
  cbDestination->setCurrentIndex(cbDestination->findText(QString::fromStdString(t.Destination)));
  // Filling the list would otherwise trigger the itemChanged handler for half-prepared rows.
  syncing_ = true;
  lbFilterOrder->clear();
  // The position of a letter in FilterOrder becomes its row. Letters without a caption get no row.
  for (char letter : c.FilterOrder) {
    const char* caption = FilterStageCaption(letter);
    if (!caption) continue;
    // Passing the list to the constructor appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(caption, lbFilterOrder);
    item->setData(LetterRole, static_cast<int>(letter));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(*c.StageSwitch(letter) ? Qt::Checked : Qt::Unchecked);
  }
  syncing_ = false;
  for (const TFilterStageInfo& s : FilterStages) StageBox(s.Letter)->setChecked(*c.StageSwitch(s.Letter));
  eDivisions->setText(QString::number(c.Divisions));
  (c.TrendType == 1 ? rbMedian : rbMean)->setChecked(true);
  eHybridLength->setText(QString::number(c.HybridLength));
  eMedianRows->setText(QString::number(c.MedianRows));
  eMedianCols->setText(QString::number(c.MedianCols));
  ePercentile->setText(QString::number(c.Percentile));
  mFIRCoeffs->setPlainText(QString::fromStdString(c.FIRCoeffs));
  eFIRA->setText(FloatText(c.FIRA, 3));
  eFIRB->setText(FloatText(c.FIRB, 3));
  eSmoothBaseX->setText(QString::number(c.SmoothBase.x));
  eSmoothBaseY->setText(QString::number(c.SmoothBase.y));
  eSmoothCountX->setText(QString::number(c.SmoothCount.x));
  eSmoothCountY->setText(QString::number(c.SmoothCount.y));
  eDifferentiationX->setText(QString::number(c.Differentiation.x));
  eDifferentiationY->setText(QString::number(c.Differentiation.y));
  eLowpassPercent->setText(FloatText(c.LowpassPercent, 1));
  eFilterScale->setText(FloatText(c.FilterScale, 3));
  eFilterOffset->setText(FloatText(c.FilterOffset, 3));
  (c.SobelType == 1 ? rbSobelAngle : rbSobelAmplitude)->setChecked(true);
  eSobelScale->setText(FloatText(c.SobelScale, 3));
  eSobelOffset->setText(FloatText(c.SobelOffset, 3));
  eContrastScale->setText(FloatText(c.ContrastScale, 3));
  eContrastOffset->setText(FloatText(c.ContrastOffset, 3));
  eCannyThreshold1->setText(FloatText(c.CannyThreshold1, 1));
  eCannyThreshold2->setText(FloatText(c.CannyThreshold2, 1));
  eCannyAperture->setText(QString::number(c.CannyAperture));
  eMedian2Aperture->setText(QString::number(c.Median2Aperture));
  (c.StretchType == 1 ? rbEqualize : rbStretchAuto)->setChecked(true);
  eStretchRows->setText(QString::number(c.StretchRows));
  eStretchCols->setText(QString::number(c.StretchCols));
  eStretchLevel->setText(FloatText(c.StretchLevel, 3));
  eStretchMinDist->setText(QString::number(c.StretchMinDist));
  // Needs the stage boxes and the stretch radio buttons in their final state, as both decide what
  // is enabled.
  for (const TFilterStageInfo& s : FilterStages) StageBoxClick(s.Letter);
  // textChanged is not emitted when the new text equals the old one, so the highpass field is
  // refreshed here in any case.
  eLowpassPercentChange();
  lbFilterOrder->setCurrentRow(-1);
  UpdateOrderButtons();
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  cbWholeImageClick();
  // The tool keeps this callback and can outlive the frame; the QPointer is then null and the
  // paste request is ignored.
  QPointer<TImageFilterConfig> self(this);
  t.PasteRoiHandler = [self] {
    if (self) self->bPasteROIClick();
  };
}

// The converted numbers are discarded: the calls matter because a conversion that fails throws.
// Fields of stages that are switched off are checked as well, since ControlsToTool stores them
// too.
void TImageFilterConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  TChecker* list = Checker();
  // A region or pitch field passes when its trimmed text is the caption of a result item; if not,
  // or without a checker, it has to be a number.
  for (QLineEdit* e : {eCenterX, eCenterY, eDX, eDY, ePitch})
    if (!list || !list->FindResultItemByCaption(e->text().trimmed().toStdString())) TextToFloat(e->text());
  for (QLineEdit* e : {eDivisions, eHybridLength, eMedianRows, eMedianCols, ePercentile, eSmoothBaseX, eSmoothBaseY,
                       eSmoothCountX, eSmoothCountY, eDifferentiationX, eDifferentiationY, eCannyAperture,
                       eMedian2Aperture, eStretchRows, eStretchCols, eStretchMinDist})
    TextToInt(e->text());
  for (QLineEdit* e : {eFIRA, eFIRB, eLowpassPercent, eFilterScale, eFilterOffset, eSobelScale, eSobelOffset,
                       eContrastScale, eContrastOffset, eCannyThreshold1, eCannyThreshold2, eStretchLevel})
    TextToFloat(e->text());
}

// Stores the frame in the tool, with the settings of inactive stages included so that they survive
// switching a stage off and on. Without a tool it ends after the base class part.
void TImageFilterConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TImageFilter*>(Tool());
  if (!t) return;
  TFilterChainSettings& c = t->Chain;
  ApplyReferenceCombo(*t, cbReference);
  t->WholeImage = cbWholeImage->isChecked();
  ApplyLinked(eCenterX, t->CenterX);
  ApplyLinked(eCenterY, t->CenterY);
  ApplyLinked(eDX, t->SizeX);
  ApplyLinked(eDY, t->SizeY);
  ApplyLinked(ePitch, t->Pitch);
  t->Destination = cbDestination->currentText().toStdString();
  // Builds the letter sequence from the rows, top to bottom, translating each caption back to its
  // letter. A caption without a letter yields 0 and is skipped, and the string is normalized
  // before it is stored.
  std::string order;
  for (int i = 0; i < lbFilterOrder->count(); ++i)
    if (const char letter = FilterStageLetter(lbFilterOrder->item(i)->text().toStdString())) order += letter;
  c.FilterOrder = NormalizeFilterOrder(order);
  // The switches are taken from the group boxes, not from the list; StageBoxClick keeps the two
  // equal.
  for (const TFilterStageInfo& s : FilterStages) *c.StageSwitch(s.Letter) = StageBox(s.Letter)->isChecked();
  c.Divisions = Int(eDivisions);
  // The two-way choices are stored as 0 or 1. ToolToControls selects the second button for 1 and
  // the first for any other value, so a 5 would be shown as "Mean value" and stored as 0.
  c.TrendType = rbMedian->isChecked() ? 1 : 0;
  c.HybridLength = Int(eHybridLength);
  c.MedianRows = Int(eMedianRows);
  c.MedianCols = Int(eMedianCols);
  c.Percentile = Int(ePercentile);
  // the memo's empty lines are dropped
  QStringList lines = mFIRCoeffs->toPlainText().split('\n');
  // Lines with nothing but blanks count as empty, so two coefficient rows with a blank line
  // between them are stored as two lines.
  lines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
  c.FIRCoeffs = lines.join('\n').toStdString();
  c.FIRA = Single(eFIRA);
  c.FIRB = Single(eFIRB);
  c.SmoothBase = {Int(eSmoothBaseX), Int(eSmoothBaseY)};
  c.SmoothCount = {Int(eSmoothCountX), Int(eSmoothCountY)};
  c.Differentiation = {Int(eDifferentiationX), Int(eDifferentiationY)};
  c.LowpassPercent = Single(eLowpassPercent);
  c.FilterScale = Single(eFilterScale);
  c.FilterOffset = Single(eFilterOffset);
  c.SobelType = rbSobelAngle->isChecked() ? 1 : 0;
  c.SobelScale = Single(eSobelScale);
  c.SobelOffset = Single(eSobelOffset);
  c.ContrastScale = Single(eContrastScale);
  c.ContrastOffset = Single(eContrastOffset);
  c.CannyThreshold1 = Single(eCannyThreshold1);
  c.CannyThreshold2 = Single(eCannyThreshold2);
  c.CannyAperture = Int(eCannyAperture);
  c.Median2Aperture = Int(eMedian2Aperture);
  c.StretchType = rbEqualize->isChecked() ? 1 : 0;
  c.StretchRows = Int(eStretchRows);
  c.StretchCols = Int(eStretchCols);
  c.StretchLevel = Single(eStretchLevel);
  c.StretchMinDist = Int(eStretchMinDist);
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // Both rebuilds come last so that they work with the newly stored settings and not the previous
  // ones.
  t->RebuildFirKernel();
  t->RebuildGrids();
}

}  // namespace zyl
