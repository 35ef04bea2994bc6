/*
 * Edits a dot grid calibration: it finds the dots in a grey image, fits a calibration to them and
 * shows the dots, residues and quality. ToolToControls copies the tool into the controls and
 * computes once; the buttons then work on the controls, image_ and working_, and ControlsToTool
 * writes everything back. Compute calls DetectGrid, packs the controls into a parameter tree and
 * passes it to ComputeCalibration, which replaces working_. All drawing shares overlay_, which
 * ClearResults empties, so drawing has to follow clearing. Points and boxes hold the row in x and
 * the column in y.
 */
#include "foundation/XBitmap.h"
#include "tools/calib/ui/CalibratorConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/GrayBitmap.h"
#include "foundation/NumberFormat.h"
#include "foundation/TextForms.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikDotGrid.h"
#include "platform/kravik/KravikPack.h"
#include "tools/calib/Calibrator.h"
#include "views/ArrOverlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

namespace {

// Colours are stored with blue in the high byte and red in the low one: 0xFF is red, 0xFF0000 is
// blue, and 0xFFFF mixes green and red into yellow.
constexpr uint32_t kGreen = 0x8000, kRed = 0xFF, kBlue = 0xFF0000, kYellow = 0xFFFF, kAxes = 0xFFFF00;
const char* const kNoResults = "No results";
const char* const kNumericFault = "Computational error. Wrong polynomial order?";

QLineEdit* NewEdit(QWidget* parent, const char* name, int width = 60) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaximumWidth(width);
  return e;
}
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}
QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  return l;
}

// Text that is no number ends in EConvertError, which the callers catch wherever half-typed input
// must not stop them.
double Num(const QLineEdit* e) { return StrToFloatAnySeparator(e->text().trimmed().toStdString()); }
// Reads the text as a floating number first and then refuses fractions: "12.0" gives 12, while
// "12.5" throws EConvertError.
int Int(const QLineEdit* e) {
  const double v = Num(e);
  if (v != std::floor(v)) throw EConvertError("'" + e->text().toStdString() + "' is not a valid integer value");
  return static_cast<int>(v);
}
QString Fmt(double v, int decimals) { return QString::fromStdString(FormatNumber("%.*f", decimals, v)); }
void SetNum(QLineEdit* e, double v, int decimals) { e->setText(Fmt(v, decimals)); }

// A label paints its Window colour only with autoFillBackground on; without it the state colours
// of the result panels would not show.
void SetPanel(QLabel* panel, const QString& text, const QColor& colour) {
  panel->setText(text);
  panel->setAutoFillBackground(true);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(p);
}

}  // namespace

TCalibratorConfig::TCalibratorConfig(QWidget* parent)
    : TCustomCheckerToolConfig(parent),
      image_(std::make_unique<TBitmap>()),
      overlay_(std::make_unique<TArrOverlay>("Calibration")) {
  setObjectName("TCalibratorConfig");

  // ---- Setup ----
  tsSetup = AddPage("tsSetup", "Setup");
  auto* setup = new QHBoxLayout(tsSetup);
  pbImage = new TOverlayImageWidget(tsSetup);
  pbImage->setObjectName("pbImage");
  pbImage->setMinimumSize(320, 240);
  pbImage->SetOptions(71);
  // The widget gets plain pointers to the bitmap and the overlay, both owned by this frame; the
  // destructor therefore withdraws them before the members are destroyed.
  pbImage->SetBitmap(image_.get());
  pbImage->AddOverlay(overlay_.get());
  setup->addWidget(pbImage, 1);
  auto* side = new QVBoxLayout;
  setup->addLayout(side);

  gbGrid = new QGroupBox("Grid", tsSetup);
  gbGrid->setObjectName("gbGrid");
  auto* gg = new QGridLayout(gbGrid);
  eRows = NewEdit(gbGrid, "eRows");
  eCols = NewEdit(gbGrid, "eCols");
  eRowSpacing = NewEdit(gbGrid, "eRowSpacing");
  eColSpacing = NewEdit(gbGrid, "eColSpacing");
  eUnit = NewEdit(gbGrid, "eUnit");
  gg->addWidget(NewLabel(gbGrid, "lRows", "Rows"), 0, 0);
  gg->addWidget(eRows, 0, 1);
  gg->addWidget(NewLabel(gbGrid, "lCols", "Columns"), 1, 0);
  gg->addWidget(eCols, 1, 1);
  gg->addWidget(NewLabel(gbGrid, "lRowSpacing", "Row spacing"), 0, 2);
  gg->addWidget(eRowSpacing, 0, 3);
  gg->addWidget(NewLabel(gbGrid, "lColSpacing", "Col spacing"), 1, 2);
  gg->addWidget(eColSpacing, 1, 3);
  gg->addWidget(NewLabel(gbGrid, "lUnit", "Unit"), 2, 2);
  gg->addWidget(eUnit, 2, 3);
  bCount = NewButton(gbGrid, "bCount", "Count");
  cbAuto = NewCheck(gbGrid, "cbAuto", "Auto");
  gg->addWidget(bCount, 2, 0);
  gg->addWidget(cbAuto, 2, 1);
  side->addWidget(gbGrid);

  auto* row2 = new QHBoxLayout;
  gbImage = new QGroupBox("Calibration image", tsSetup);
  gbImage->setObjectName("gbImage");
  auto* gi = new QHBoxLayout(gbImage);
  bLoad = NewButton(gbImage, "bLoad", "Load");
  bGetCurrent = NewButton(gbImage, "bGetCurrent", "Get current");
  bSave = NewButton(gbImage, "bSave", "Save");
  gi->addWidget(bLoad);
  gi->addWidget(bGetCurrent);
  gi->addWidget(bSave);
  row2->addWidget(gbImage);
  bCompute = NewButton(tsSetup, "bCompute", "Compute");
  row2->addWidget(bCompute);
  side->addLayout(row2);

  auto* row3 = new QHBoxLayout;
  gbOrder = new QGroupBox("Polynomial order", tsSetup);
  gbOrder->setObjectName("gbOrder");
  auto* go = new QHBoxLayout(gbOrder);
  eOrder = NewEdit(gbOrder, "eOrder", 40);
  cbLinescan = NewCheck(gbOrder, "cbLinescan", "Linescan");
  go->addWidget(eOrder);
  go->addWidget(cbLinescan);
  row3->addWidget(gbOrder);
  gbDeviation = new QGroupBox("Deviation visualisation", tsSetup);
  gbDeviation->setObjectName("gbDeviation");
  auto* gd = new QGridLayout(gbDeviation);
  eFitScale = NewEdit(gbDeviation, "eFitScale");
  eDistScale = NewEdit(gbDeviation, "eDistScale");
  gd->addWidget(NewLabel(gbDeviation, "lFitScale", "Model-fit residues"), 0, 0);
  gd->addWidget(eFitScale, 0, 1);
  gd->addWidget(NewLabel(gbDeviation, "lDistScale", "Non-linear distortion"), 1, 0);
  gd->addWidget(eDistScale, 1, 1);
  row3->addWidget(gbDeviation);
  side->addLayout(row3);

  gbResult = new QGroupBox("Result of model-fit", tsSetup);
  gbResult->setObjectName("gbResult");
  auto* gr = new QGridLayout(gbResult);
  struct TRes {
    const char* caption;
    QLabel** label;
    const char* name;
  };
  // Each row carries the address of the member that receives its value label, so one loop creates
  // the labels and fills lRMS to lMaxCorrection. ClearResults and ComputeCalibration use these
  // members later.
  const TRes results[] = {{"Med deviation, RMS", &lRMS, "lRMS"},
                          {"Max deviation", &lMaxDev, "lMaxDev"},
                          {"Missing points", &lMissing, "lMissing"},
                          {"Rejected points", &lRejected, "lRejected"},
                          {"Max correction, pixels", &lMaxCorrection, "lMaxCorrection"}};
  int r = 0;
  for (const TRes& res : results) {
    gr->addWidget(new QLabel(res.caption, gbResult), r, 0);
    *res.label = NewLabel(gbResult, res.name, "--");
    (*res.label)->setMinimumWidth(60);
    gr->addWidget(*res.label, r++, 1);
  }
  // After the five result rows r is 5, so the message takes row 5 across two columns, and the
  // panels to the right span r + 1 = 6 rows.
  lMessage = NewLabel(gbResult, "lMessage", "");
  gr->addWidget(lMessage, r, 0, 1, 2);
  auto* panels = new QVBoxLayout;
  pGauging = NewLabel(gbResult, "pGauging", kNoResults);
  pRobotVision = NewLabel(gbResult, "pRobotVision", kNoResults);
  for (QLabel* p : {pGauging, pRobotVision}) {
    p->setAlignment(Qt::AlignCenter);
    p->setMinimumSize(90, 24);
    p->setFrameShape(QFrame::Panel);
  }
  panels->addWidget(new QLabel("Gauging", gbResult));
  panels->addWidget(pGauging);
  panels->addWidget(new QLabel("Robot vision", gbResult));
  panels->addWidget(pRobotVision);
  gr->addLayout(panels, 0, 2, r + 1, 1);
  side->addWidget(gbResult);

  gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* gro = new QGridLayout(gbROI);
  eTop = NewEdit(gbROI, "eTop");
  eLeft = NewEdit(gbROI, "eLeft");
  eBottom = NewEdit(gbROI, "eBottom");
  eRight = NewEdit(gbROI, "eRight");
  lTop = NewLabel(gbROI, "lTop", "Top");
  lLeft = NewLabel(gbROI, "lLeft", "Left");
  lBottom = NewLabel(gbROI, "lBottom", "Bottom");
  lRight = NewLabel(gbROI, "lRight", "Right");
  gro->addWidget(lTop, 0, 0);
  gro->addWidget(eTop, 0, 1);
  gro->addWidget(lLeft, 0, 2);
  gro->addWidget(eLeft, 0, 3);
  gro->addWidget(lBottom, 1, 0);
  gro->addWidget(eBottom, 1, 1);
  gro->addWidget(lRight, 1, 2);
  gro->addWidget(eRight, 1, 3);
  cbROIActive = NewCheck(gbROI, "cbROIActive", "Active");
  bWhole = NewButton(gbROI, "bWhole", "Whole");
  bPasteROI = NewButton(gbROI, "bPasteROI", "Paste ROI from Clipboard");
  bCopyROI = NewButton(gbROI, "bCopyROI", "Copy ROI to Clipboard");
  gro->addWidget(cbROIActive, 2, 0);
  gro->addWidget(bWhole, 2, 1);
  gro->addWidget(bPasteROI, 3, 0, 1, 2);
  gro->addWidget(bCopyROI, 3, 2, 1, 2);
  side->addWidget(gbROI);
  side->addStretch(1);

  // ---- Advanced ----
  tsAdvanced = AddPage("tsAdvanced", "Advanced");
  auto* adv = new QVBoxLayout(tsAdvanced);
  gbBlobSearch = new QGroupBox("Blob search parameters", tsAdvanced);
  gbBlobSearch->setObjectName("gbBlobSearch");
  auto* gb = new QGridLayout(gbBlobSearch);
  cbSpecifyValues = NewCheck(gbBlobSearch, "cbSpecifyValues", "Active");
  gb->addWidget(cbSpecifyValues, 0, 0);
  // Label and edit are passed as references to the member pointers, because UpdateEnables greys
  // some of these pairs later. Both become children of gbBlobSearch, which lets it reach them
  // through findChildren.
  auto addRow = [&](int row, QLabel*& label, const char* lname, const char* caption, QLineEdit*& edit, const char* ename) {
    label = NewLabel(gbBlobSearch, lname, caption);
    edit = NewEdit(gbBlobSearch, ename);
    gb->addWidget(label, row, 0);
    gb->addWidget(edit, row, 1);
  };
  addRow(1, lThreshold, "lThreshold", "Gradient threshold (minimum)", eThreshold, "eThreshold");
  cbSobel = NewCheck(gbBlobSearch, "cbSobel", "Use Sobel filtering (gradient search)");
  gb->addWidget(cbSobel, 2, 0, 1, 2);
  addRow(3, lThreshold1, "lThreshold1", "Lower threshold", eThreshold1, "eThreshold1");
  addRow(4, lThreshold2, "lThreshold2", "Upper threshold", eThreshold2, "eThreshold2");
  cbSearchOutside = NewCheck(gbBlobSearch, "cbSearchOutside", "Search outside thresholds");
  gb->addWidget(cbSearchOutside, 5, 0, 1, 2);
  addRow(6, lMorphology, "lMorphology", "Morphology (e=erode, d=dilate)", eMorphology, "eMorphology");
  addRow(7, lSmoothFactor, "lSmoothFactor", "Smooth factor (count)", eSmoothFactor, "eSmoothFactor");
  addRow(8, lCircularity, "lCircularity", "Required circularity (max 1.0)", eCircularity, "eCircularity");
  cbMinDiameter = NewCheck(gbBlobSearch, "cbMinDiameter", "Active");
  eMinDiameter = NewEdit(gbBlobSearch, "eMinDiameter");
  gb->addWidget(new QLabel("Minimum diameter (pixels)", gbBlobSearch), 9, 0);
  gb->addWidget(eMinDiameter, 9, 1);
  gb->addWidget(cbMinDiameter, 9, 2);
  cbMaxDiameter = NewCheck(gbBlobSearch, "cbMaxDiameter", "Active");
  eMaxDiameter = NewEdit(gbBlobSearch, "eMaxDiameter");
  gb->addWidget(new QLabel("Maximum diameter (pixels)", gbBlobSearch), 10, 0);
  gb->addWidget(eMaxDiameter, 10, 1);
  gb->addWidget(cbMaxDiameter, 10, 2);
  addRow(11, lMinFoundPerc, "lMinFoundPerc", "Minimum found blobs (percent of rows*coumns)", eMinFoundPerc, "eMinFoundPerc");
  addRow(12, lMinMatchedPerc, "lMinMatchedPerc", "Minimum matched blobs (percent of found blobs)", eMinMatchedPerc,
         "eMinMatchedPerc");
  bRestoreDefaults = NewButton(gbBlobSearch, "bRestoreDefaults", "Restore default values");
  gb->addWidget(bRestoreDefaults, 13, 0);
  adv->addWidget(gbBlobSearch);
  auto* advRow = new QHBoxLayout;
  gbAutoGrid = new QGroupBox("Auto grid settings", tsAdvanced);
  gbAutoGrid->setObjectName("gbAutoGrid");
  auto* ga = new QHBoxLayout(gbAutoGrid);
  eSectorAngle = NewEdit(gbAutoGrid, "eSectorAngle");
  ga->addWidget(new QLabel("Sector angle for neighbour search", gbAutoGrid));
  ga->addWidget(eSectorAngle);
  advRow->addWidget(gbAutoGrid, 0, Qt::AlignTop);
  gbOrigin = new QGroupBox("Output reference system", tsAdvanced);
  gbOrigin->setObjectName("gbOrigin");
  auto* gor = new QGridLayout(gbOrigin);
  const char* origins[4] = {"Top left circle", "Image top left", "Image center", "Specify (pixel coordinates)"};
  for (int i = 0; i < 4; ++i) {
    rbOrigin[i] = new QRadioButton(origins[i], gbOrigin);
    rbOrigin[i]->setObjectName(QString("rbOrigin%1").arg(i));
    // The tag equals the button's index and is what ControlsToTool stores as OriginType, while
    // Compute uses the index itself; the order of the captions therefore fixes the meaning of the
    // stored number.
    rbOrigin[i]->setProperty("Tag", i);
    gor->addWidget(rbOrigin[i], i, 0, 1, 2);
    // The toggled signal also fires when code calls setChecked, so loading a tool with another
    // origin updates the X and Y fields without further help.
    connect(rbOrigin[i], &QRadioButton::toggled, this, [this] { UpdateEnables(); });
  }
  lSpecOriginX = NewLabel(gbOrigin, "lSpecOriginX", "X");
  lSpecOriginY = NewLabel(gbOrigin, "lSpecOriginY", "Y");
  eSpecOriginX = NewEdit(gbOrigin, "eSpecOriginX");
  eSpecOriginY = NewEdit(gbOrigin, "eSpecOriginY");
  gor->addWidget(lSpecOriginX, 4, 0);
  gor->addWidget(eSpecOriginX, 4, 1);
  gor->addWidget(lSpecOriginY, 5, 0);
  gor->addWidget(eSpecOriginY, 5, 1);
  cbZeroAngle = NewCheck(gbOrigin, "cbZeroAngle", "Zero angle - adjust for grid rotation");
  gor->addWidget(cbZeroAngle, 6, 0, 1, 2);
  advRow->addWidget(gbOrigin);
  adv->addLayout(advRow);
  auto* note = new QLabel("Note: you must recompute when any settings are changed on this page", tsAdvanced);
  note->setObjectName("lNote");
  adv->addWidget(note);
  adv->addStretch(1);

  tsVisualisation = AddPage("tsVisualisation", "Visualisation");
  OverlayColorSelector = new TOverlayColorSelector(tsVisualisation);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  (new QVBoxLayout(tsVisualisation))->addWidget(OverlayColorSelector);

  // ---- events ----
  connect(bLoad, &QPushButton::clicked, this, [this] { bLoadClick(); });
  connect(bGetCurrent, &QPushButton::clicked, this, [this] { bGetCurrentClick(); });
  connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
  connect(bWhole, &QPushButton::clicked, this, [this] { bWholeClick(); });
  connect(bCount, &QPushButton::clicked, this, [this] { bCountClick(); });
  connect(bCompute, &QPushButton::clicked, this, [this] { bComputeClick(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  connect(bRestoreDefaults, &QPushButton::clicked, this, [this] { bRestoreDefaultsClick(); });
  // Unlike toggled, clicked is not sent by setChecked. Methods that set these boxes from code,
  // such as ToolToControls and bRestoreDefaultsClick, therefore have to call UpdateEnables
  // themselves.
  for (QCheckBox* c : {cbAuto, cbSpecifyValues, cbSobel, cbMinDiameter, cbMaxDiameter})
    connect(c, &QCheckBox::clicked, this, [this] { UpdateEnables(); });
  // Switching the region on or off also changes whether a clipboard region may be pasted.
  // UpdateEnables can only turn the paste button off; ClipboardPreview decides whether to turn it
  // on.
  connect(cbROIActive, &QCheckBox::clicked, this, [this] {
    UpdateEnables();
    ClipboardPreview();
  });
  // The subscription is keyed by this frame and captures its pointer, so the destructor must
  // cancel it under the same condition.
  if (QApplication::instance()) SubscribeClipboardChange(this, [this](const void*) { ClipboardPreview(); });
  // Comes after all labels and the overlay exist, since it writes to them; it sets the "--" and
  // "No results" placeholders.
  ClearResults(false);
  ClipboardPreview();
}

// The tool can live longer than the frame, and its two handlers capture this frame, so they are
// taken away first. The working tree belongs to the frame; ControlsToTool has only given the tool
// a copy.
TCalibratorConfig::~TCalibratorConfig() {
  if (QApplication::instance()) UnsubscribeClipboardChange(this);
  if (TCalibrator* t = CalTool()) {
    t->OnPasteRoiFromClipboard = nullptr;
    t->OnCompute = nullptr;
  }
  pbImage->RemoveOverlay(overlay_.get());
  pbImage->SetBitmap(nullptr);
  if (working_) _delArrTree(ArrState(), working_);
}

// Gives null when no tool is attached or when it is of another class, so callers test the result
// before they use it.
TCalibrator* TCalibratorConfig::CalTool() const { return dynamic_cast<TCalibrator*>(Tool()); }

// A null image is replaced by an empty bitmap. image_ is therefore never null, and the other
// methods need only ask whether it is Empty.
void TCalibratorConfig::SetFrameImage(std::unique_ptr<TBitmap> image) {
  image_ = image ? std::move(image) : std::make_unique<TBitmap>();
  pbImage->SetBitmap(image_.get());
}

// Installs the handlers through which the tool reaches the open frame, and fills the controls. The
// tool's own calibration tree is not loaded: working_ is made anew by the Compute call at the end.
void TCalibratorConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TCalibrator&>(tool);
  t.OnPasteRoiFromClipboard = [this] { bPasteROIClick(); };
  t.OnCompute = [this] { Compute(false); };
  SetFrameImage(ToGrayBitmap(&t.CalibrationImage()));
  cbROIActive->setChecked(t.ROIActive);
  // The box stores rows in x and columns in y, so min.x is the top and min.y the left edge;
  // ControlsToTool packs them in the same order.
  SetNum(eTop, t.ROIbox.min.x, 0);
  SetNum(eLeft, t.ROIbox.min.y, 0);
  SetNum(eBottom, t.ROIbox.max.x, 0);
  SetNum(eRight, t.ROIbox.max.y, 0);
  SetNum(eRows, t.Rows, 0);
  SetNum(eCols, t.Cols, 0);
  SetNum(eRowSpacing, t.RowSpacing, 3);
  SetNum(eColSpacing, t.ColSpacing, 3);
  eUnit->setText(QString::fromStdString(t.Unit));
  cbAuto->setChecked(t.AutoGrid);
  SetNum(eSectorAngle, t.SectorAngle, 3);
  SetNum(eOrder, t.Order, 0);
  SetNum(eDistScale, t.DistScale, 3);
  SetNum(eFitScale, t.FitScale, 3);
  cbSpecifyValues->setChecked(t.SpecifyValues);
  cbSobel->setChecked(t.Sobel);
  SetNum(eThreshold, t.Threshold, 3);
  SetNum(eThreshold1, t.Threshold1, 3);
  SetNum(eThreshold2, t.Threshold2, 3);
  cbSearchOutside->setChecked(t.SearchOutside);
  eMorphology->setText(QString::fromStdString(t.Morphology));
  SetNum(eSmoothFactor, t.SmoothFactor, 0);
  SetNum(eCircularity, t.Circularity, 3);
  cbMinDiameter->setChecked(t.MinDiameterActive);
  cbMaxDiameter->setChecked(t.MaxDiameterActive);
  SetNum(eMinDiameter, t.MinDiameter, 3);
  SetNum(eMaxDiameter, t.MaxDiameter, 3);
  SetNum(eMinFoundPerc, t.MinFoundPerc, 3);
  SetNum(eMinMatchedPerc, t.MinMatchedPerc, 3);
  // The range check protects the array index; a stored number outside 0 to 3 leaves the radio
  // buttons as they are.
  if (t.OriginType >= 0 && t.OriginType < 4) rbOrigin[t.OriginType]->setChecked(true);
  SetNum(eSpecOriginX, t.SpecOrigin.x, 3);
  SetNum(eSpecOriginY, t.SpecOrigin.y, 3);
  cbZeroAngle->setChecked(t.ZeroAngle);
  cbLinescan->setChecked(t.Linescan);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // The grid angle has no control of its own and travels through dAngle_ until ControlsToTool
  // returns it.
  dAngle_ = t.DAngle;
  UpdateEnables();
  // Must be last, as it reads the controls set above. Passing false keeps the calibration time
  // stamp of the tool unchanged when the frame is merely opened.
  Compute(false);
}

// Converts each number field and drops the value; the first unreadable one throws. Both lists
// together cover the number fields that ControlsToTool converts, so a new field belongs here too:
// in the first list if it must be whole, otherwise in the second. Run beforehand, this keeps a bad
// field from stopping ControlsToTool halfway with the tool partly changed.
void TCalibratorConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eTop, eLeft, eBottom, eRight, eRows, eCols, eOrder, eSmoothFactor}) Int(e);
  for (QLineEdit* e : {eRowSpacing, eColSpacing, eSectorAngle, eDistScale, eFitScale, eThreshold, eThreshold1,
                       eThreshold2, eCircularity, eMinDiameter, eMaxDiameter, eMinFoundPerc, eMinMatchedPerc,
                       eSpecOriginX, eSpecOriginY})
    Num(e);
}

void TCalibratorConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TCalibrator* t = CalTool();
  if (!t) return;
  t->ROIActive = cbROIActive->isChecked();
  t->ROIbox = Box2i{{Int(eTop), Int(eLeft)}, {Int(eBottom), Int(eRight)}};
  t->Rows = Int(eRows);
  t->Cols = Int(eCols);
  t->RowSpacing = static_cast<float>(Num(eRowSpacing));
  t->ColSpacing = static_cast<float>(Num(eColSpacing));
  t->Unit = eUnit->text().toStdString();
  t->AutoGrid = cbAuto->isChecked();
  t->SectorAngle = static_cast<float>(Num(eSectorAngle));
  t->Order = Int(eOrder);
  t->DistScale = static_cast<float>(Num(eDistScale));
  t->FitScale = static_cast<float>(Num(eFitScale));
  t->SpecifyValues = cbSpecifyValues->isChecked();
  t->Sobel = cbSobel->isChecked();
  t->Threshold = static_cast<float>(Num(eThreshold));
  t->Threshold1 = static_cast<float>(Num(eThreshold1));
  t->Threshold2 = static_cast<float>(Num(eThreshold2));
  t->SearchOutside = cbSearchOutside->isChecked();
  t->Morphology = eMorphology->text().toStdString();
  t->SmoothFactor = Int(eSmoothFactor);
  t->Circularity = static_cast<float>(Num(eCircularity));
  t->MinDiameterActive = cbMinDiameter->isChecked();
  t->MaxDiameterActive = cbMaxDiameter->isChecked();
  t->MinDiameter = static_cast<float>(Num(eMinDiameter));
  t->MaxDiameter = static_cast<float>(Num(eMaxDiameter));
  t->MinFoundPerc = static_cast<float>(Num(eMinFoundPerc));
  t->MinMatchedPerc = static_cast<float>(Num(eMinMatchedPerc));
  for (int i = 0; i < 4; ++i)
    if (rbOrigin[i]->isChecked()) t->OriginType = rbOrigin[i]->property("Tag").toInt();
  t->SpecOrigin = XYf{static_cast<float>(Num(eSpecOriginX)), static_cast<float>(Num(eSpecOriginY))};
  t->ZeroAngle = cbZeroAngle->isChecked();
  t->Linescan = cbLinescan->isChecked();
  t->DAngle = dAngle_;
  // The size is given as rows, then columns: an image 640 wide and 480 high is stored as {480,
  // 640}, and an empty one as {0, 0}.
  t->ImageSize = image_->Empty() ? XYi{0, 0} : XYi{image_->Height(), image_->Width()};
  t->Visible = OverlayColorSelector->GetShowGraphics();
  t->CalibrationImage().Assign(*image_);
  // The tool receives its own copy, since the frame goes on using working_ and deletes it later.
  // Without a working calibration the tool's tree is left alone.
  if (working_) t->SetCalibrationTree(_copyArrTree(ArrState(), working_));
}

void TCalibratorConfig::UpdateEnables() {
  const bool roi = cbROIActive->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{eTop, eLeft, eBottom, eRight, lTop, lLeft, lBottom, lRight, bWhole,
                                                    bCopyROI})
    w->setEnabled(roi);
  // Only the off direction is handled here, because enabling the button also needs a usable region
  // on the clipboard.
  if (!roi) bPasteROI->setEnabled(false);
  const bool autoGrid = cbAuto->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{eRows, eCols, bCount}) w->setEnabled(!autoGrid);
  // These two labels have no member pointers and are found by object name, so renaming them in the
  // constructor would leave them enabled in automatic mode.
  for (QLabel* l : gbGrid->findChildren<QLabel*>())
    if (l->objectName() == "lRows" || l->objectName() == "lCols") l->setEnabled(!autoGrid);
  const bool ownValues = cbSpecifyValues->isChecked(), sobel = cbSobel->isChecked();
  // This sweep sets each control of the group, labels included, except the box that governs it.
  // The lines below then set single controls again by search mode, so they have to come after it.
  for (QWidget* w : gbBlobSearch->findChildren<QWidget*>())
    if (w != cbSpecifyValues) w->setEnabled(ownValues);
  for (QWidget* w : std::initializer_list<QWidget*>{eThreshold, lThreshold}) w->setEnabled(sobel && ownValues);
  for (QWidget* w : std::initializer_list<QWidget*>{eThreshold1, lThreshold1, eThreshold2, lThreshold2, cbSearchOutside})
    w->setEnabled(!sobel && ownValues);
  for (QWidget* w : std::initializer_list<QWidget*>{eMorphology, lMorphology}) w->setEnabled(!sobel);
  eMinDiameter->setEnabled(cbMinDiameter->isChecked() && ownValues);
  eMaxDiameter->setEnabled(cbMaxDiameter->isChecked() && ownValues);
  const bool specify = rbOrigin[3]->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{eSpecOriginX, eSpecOriginY, lSpecOriginX, lSpecOriginY})
    w->setEnabled(specify);
}

// Sets the controls to the same Sobel, threshold, smoothing and circularity values that DetectGrid
// uses when own values are off, with both diameter limits inactive. Neither cbSpecifyValues nor
// the present calibration is touched; the new values count from the next Compute on.
void TCalibratorConfig::bRestoreDefaultsClick() {
  cbSobel->setChecked(true);
  SetNum(eThreshold, 15, 3);
  SetNum(eThreshold1, 0, 3);
  SetNum(eThreshold2, 100, 3);
  cbSearchOutside->setChecked(false);
  eMorphology->clear();
  SetNum(eSmoothFactor, 1, 0);
  SetNum(eCircularity, 0.9, 3);
  cbMinDiameter->setChecked(false);
  cbMaxDiameter->setChecked(false);
  SetNum(eMinDiameter, 10, 3);
  SetNum(eMaxDiameter, 100, 3);
  SetNum(eMinFoundPerc, 50, 3);
  SetNum(eMinMatchedPerc, 90, 3);
  UpdateEnables();
}

// Resets labels, panels, message and overlay. With keepCalibration true, as DetectGrid calls it,
// working_ survives, so merely counting dots does not lose a fit; otherwise the tree is deleted
// and the pointer nulled, which the later tests of working_ rely on.
void TCalibratorConfig::ClearResults(bool keepCalibration) {
  SetPanel(pGauging, kNoResults, Qt::white);
  SetPanel(pRobotVision, kNoResults, Qt::white);
  for (QLabel* l : {lRMS, lMaxDev, lMissing, lRejected, lMaxCorrection}) {
    l->setText("--");
    l->setAlignment(Qt::AlignCenter);
  }
  lMessage->clear();
  if (!keepCalibration && working_) {
    _delArrTree(ArrState(), working_);
    working_ = nullptr;
  }
  overlay_->Clear();
  pbImage->Invalidate();
}

// Produces the area to search: the typed box when the region is active, else the whole image. On
// failure it returns false with the text for the user in message, and box must not be used.
bool TCalibratorConfig::SearchBox(Box2i& box, std::string& message) {
  const int h = image_->Height(), w = image_->Width();
  if (cbROIActive->isChecked()) {
    try {
      box = Box2i{{Int(eTop), Int(eLeft)}, {Int(eBottom), Int(eRight)}};
    } catch (const EConvertError&) {
      message = "Illegal search area";
      return false;
    }
  } else {
    box = Box2i{{0, 0}, {h, w}};
  }
  // Tested before the image limits. An empty image gives the box {0, 0} to {0, 0} and so ends here
  // as well when the region is off.
  if (box.min.x >= box.max.x || box.min.y >= box.max.y) {
    message = "Illegal search area";
    return false;
  }
  // The far edges may equal the image size: for 480 rows a bottom of 480 passes, while 481 is
  // outside.
  if (box.min.x < 0 || box.min.y < 0 || box.max.x > h || box.max.y > w) {
    message = "Search area outside image";
    return false;
  }
  return true;
}

// Draws the centres, accepted contours and rejected contours of a result tree, which remains the
// caller's. Both DetectGrid and ComputeCalibration use it, so children that are absent are simply
// skipped.
void TCalibratorConfig::DrawDots(void* result) {
  TOverlay& o = *overlay_;
  if (void* c = _calibChild(result, "dotCenters")) {
    o.SetPen(5, kGreen, 1);
    o.SetVertexStyle(3, kGreen, 3);
    o.AddPolygon(vecData<XYf>(c), vecLen(c));
  }
  auto polygons = [&](const char* name, uint32_t colour) {
    void* v = _calibChild(result, name);
    if (!v || arrType(v) != t::arr) return;
    o.SetPen(0, colour, 1);
    o.SetVertexStyle(0, colour, 1);
    // Elements that are not point vectors are passed over. The first point is appended again to
    // close each outline, so a contour of 20 points is drawn with 21.
    for (int i = 0; i < vecLen(v); ++i)
      if (void* p = vecData<void*>(v)[i]; isVec(p) && arrType(p) == t::XYf) {
        std::vector<XYf> pts(vecData<XYf>(p), vecData<XYf>(p) + vecLen(p));
        if (!pts.empty()) pts.push_back(pts.front());
        o.AddPolygon(pts);
      }
  };
  polygons("dotContours", kGreen);
  polygons("rejectedDotContours", kRed);
}

// Draws four corners plus the first one again, which closes the rectangle.
void TCalibratorConfig::DrawSearchBox(const Box2i& b) {
  overlay_->SetPen(2, kBlue, 1);  // dotted
  overlay_->SetVertexStyle(0, kBlue, 1);
  overlay_->AddPolygon(std::vector<XYf>{{float(b.min.x), float(b.min.y)}, {float(b.max.x), float(b.min.y)},
                                        {float(b.max.x), float(b.max.y)}, {float(b.min.x), float(b.max.y)},
                                        {float(b.min.x), float(b.min.y)}});
}

// Finds the dots with the present controls and derives the grid from their centres. Each early
// return hands back a result that DetectDotGrid has not filled, with the reason in lMessage, so
// callers look at Success before trusting the numbers.
TGridDetection TCalibratorConfig::DetectGrid() {
  TGridDetection d;
  ClearResults(true);
  Box2i box;
  std::string message;
  // Drawn before the box is checked, so that an area lying outside the image can still be seen.
  // Unreadable numbers are passed over here because SearchBox reports them just below.
  if (cbROIActive->isChecked()) {
    try {
      DrawSearchBox(Box2i{{Int(eTop), Int(eLeft)}, {Int(eBottom), Int(eRight)}});
    } catch (const EConvertError&) {
    }
  }
  if (!SearchBox(box, message)) {
    lMessage->setText(QString::fromStdString(message));
    return d;
  }
  const bool ownValues = cbSpecifyValues->isChecked();
  // These values apply while own values are off; the block below replaces them from the controls.
  bool sobel = true, minOn = false, maxOn = false;
  std::string morph;
  float thr = 15, circ = 0.9f, minD = 0, maxD = 0;
  int smooth = 1;
  try {
    if (ownValues) {
      sobel = cbSobel->isChecked();
      // Morphology applies only to the threshold search, so with Sobel it is sent empty; Compute
      // does the same.
      morph = sobel ? "" : eMorphology->text().toStdString();
      thr = static_cast<float>(Num(eThreshold));
      smooth = Int(eSmoothFactor);
      circ = static_cast<float>(Num(eCircularity));
      minOn = cbMinDiameter->isChecked(), maxOn = cbMaxDiameter->isChecked();
      minD = static_cast<float>(Num(eMinDiameter)), maxD = static_cast<float>(Num(eMaxDiameter));
    }
    kravik::ArrState s = ArrState();
    ArrScope scope(s);
    void* m = BitmapToArray(s, image_.get());
    // An empty text gives a vector of length 0, while the argument after the length is kept at 1
    // or more; the other vectors that may be empty are made the same way.
    void* mv = _newVecAlign(s, t::Char, static_cast<int>(morph.size()), std::max<int>(1, static_cast<int>(morph.size())), 0);
    std::copy(morph.begin(), morph.end(), vecData<char>(mv));
    void* dots = m ? kravik::_findCircularDots(s, m, box.min.x, box.min.y, box.max.x, box.max.y, smooth, sobel, mv, thr,
                                               static_cast<float>(Num(eThreshold1)), static_cast<float>(Num(eThreshold2)),
                                               cbSearchOutside->isChecked(), circ, minOn, maxOn, minD, maxD)
                   : nullptr;
    if (!dots) {
      _clearErr(s);
      lMessage->setText("Internal error -- check console messages");
      return d;
    }
    DrawDots(dots);
    void* c = _calibChild(dots, "dotCenters");
    // The centres are copied out because the tree that holds them is deleted on the next line,
    // while they are still needed for the grid detection and the guide lines.
    std::vector<XYf> centres(vecData<XYf>(c), vecData<XYf>(c) + vecLen(c));
    _delArrTree(s, dots);
    d = DetectDotGrid(centres, Num(eSectorAngle));
    if (d.Success) {
      // The sector guide lines around the centre dot.
      const XYf c0 = centres[static_cast<size_t>(d.CentreDot)];
      // a quarter of the image along each direction: its width across, its height down
      const float slope = static_cast<float>(d.Slope);
      // For an image 640 wide and 480 high, qy is 160 columns and qx is 120 rows.
      const float qy = image_->Width() / 4.0f, qx = image_->Height() / 4.0f;
      overlay_->SetPen(0, kYellow, 1);
      overlay_->SetVertexStyle(0, kYellow, 1);
      // Each polyline is a V with its tip in the centre dot. With slope 0.5 and qy 160 this one
      // ends 160 columns to the right, 80 rows above and 80 below. The next three open to the
      // left, downwards and upwards.
      overlay_->AddPolygon(std::vector<XYf>{{c0.x - slope * qy, c0.y + qy}, c0, {c0.x + slope * qy, c0.y + qy}});
      overlay_->AddPolygon(std::vector<XYf>{{c0.x - slope * qy, c0.y - qy}, c0, {c0.x + slope * qy, c0.y - qy}});
      overlay_->AddPolygon(std::vector<XYf>{{c0.x + qx, c0.y - slope * qx}, c0, {c0.x + qx, c0.y + slope * qx}});
      overlay_->AddPolygon(std::vector<XYf>{{c0.x - qx, c0.y - slope * qx}, c0, {c0.x - qx, c0.y + slope * qx}});
    }
  } catch (const EConvertError& e) {
    lMessage->setText(e.what());
  }
  pbImage->Invalidate();
  return d;
}

// Fills in rows and columns for manual mode and remembers the angle. When detection fails, the
// typed numbers and the earlier angle stay as they were.
void TCalibratorConfig::bCountClick() {
  TGridDetection d = DetectGrid();
  if (!d.Success) return;
  SetNum(eRows, d.Rows, 0);
  SetNum(eCols, d.Cols, 0);
  dAngle_ = static_cast<float>(d.Angle);
}

// Rates one RMS value against two pairs of limits, the gauging pair being stricter. The limits are
// exclusive: 0.15 is already "Acceptable" for gauging, and 0.25 is "Bad" for gauging but "OK" for
// robot vision.
void TCalibratorConfig::ShowPanels(double rms) {
  auto panel = [](QLabel* p, double v, double ok, double acceptable) {
    if (v < ok) SetPanel(p, "OK", QColor(0, 255, 0));
    else if (v < acceptable) SetPanel(p, "Acceptable", QColor(255, 255, 0));
    else SetPanel(p, "Bad", QColor(255, 0, 0));
  };
  panel(pGauging, rms, 0.15, 0.2);
  panel(pRobotVision, rms, 0.3, 0.4);
}

// Runs the fit, takes the calibration out of the result tree and displays the figures. It returns
// true when a calibration was made. The parameter tree stays with the caller, whereas the result
// tree is deleted on each path that received one.
bool TCalibratorConfig::ComputeCalibration(void* params, bool pressed) {
  kravik::ArrState s = ArrState();
  void* res = kravik::_calibrateGridImage(s, params);
  if (!res) {
    lMessage->setText("Internal error -- check console messages");
    _clearErr(s);
    return false;
  }
  DrawDots(res);
  bool made = false;
  // A fit that ran into a numeric fault answers values that are no numbers.
  auto finite = [&](const char* name) {
    void* v = _calibChild(res, name);
    // An absent or empty child counts as finite, so only a value that exists and is NaN or
    // infinite is treated as a numeric fault.
    return !v || vecLen(v) < 1 || std::isfinite(*vecData<float>(v));
  };
  // Checked before the calibration is taken over, so a fit with meaningless figures never becomes
  // working_.
  if (_calibChild(res, "calib") && (!finite("RMS") || !finite("maxDeviation"))) {
    lMessage->setText(kNumericFault);
    _clearErr(s);
    _delArrTree(s, res);
    return false;
  }
  if (void* calib = _calibChild(res, "calib")) {
    // The calibration leaves the result tree and becomes the working one.
    for (int i = 0; i < vecLen(res); ++i)
      if (vecData<void*>(res)[i] == calib) vecData<void*>(res)[i] = nullptr;
    // Because its slot in the result was nulled above, the calibration is not freed along with res
    // at the end. _keepArr holds it for the frame, as working_ has to outlast the ArrScope opened
    // in Compute.
    if (working_) _delArrTree(s, working_);
    working_ = _keepArr(s, calib);
    made = true;
    TCalibrator* t = CalTool();
    // Only a press of the button stamps a new calibration time. Opening the frame or a compute
    // request from the tool passes false and leaves the stamp alone.
    if (pressed && t) {
      t->Calibration = CalibrationTimeStamp();
      t->SetStringValue("Calibration", t->Calibration);
    }
    // Draws one set of lines and returns the greatest length among them, or 0 without lines. The
    // length comes from the vectors as delivered, so {3, 4} counts as 5; stop affects the drawing
    // only.
    auto markers = [&](const char* name, uint32_t colour, double stop) {
      void* v = _calibChild(res, name);
      if (!v || arrType(v) != t::Lin2f) return 0.0;
      overlay_->SetPen(5, colour, 1);
      overlay_->SetVertexStyle(14, colour, 2);
      overlay_->AddLineMarkers(vecData<Lin2f>(v), vecLen(v), 0, static_cast<float>(stop));
      double longest = 0;
      for (int i = 0; i < vecLen(v); ++i) {
        const Lin2f& l = vecData<Lin2f>(v)[i];
        longest = std::max(longest, std::hypot(double(l.d.x), double(l.d.y)));
      }
      return longest;
    };
    // Line markers run along the unit direction: the scale times the length is drawn.
    double fit = 1, dist = 1;
    // The scales affect only the drawing here, so unreadable text does not stop the display of the
    // results.
    try {
      fit = Num(eFitScale), dist = Num(eDistScale);
    } catch (const EConvertError&) {
    }
    markers("misfitLines", kRed, fit);
    const double maxCorrection = markers("distortionLines", kYellow, dist);
    const double rms = *vecData<float>(_calibChild(res, "RMS"));
    lRMS->setText(Fmt(rms, 3));
    lMaxDev->setText(Fmt(*vecData<float>(_calibChild(res, "maxDeviation")), 3));
    int contours = 0, rejected = 0;
    if (void* c = _calibChild(res, "dotContours")) contours = vecLen(c);
    if (void* c = _calibChild(res, "rejectedDotContours")) rejected = vecLen(c);
    int rows = 0, cols = 0;
    try {
      rows = Int(eRows), cols = Int(eCols);
    } catch (const EConvertError&) {
    }
    // The grid size is compared with the accepted contours: 10 rows by 12 columns expect 120 dots,
    // so 117 contours mean 3 missing. Rejected contours are not included and have their own label.
    lMissing->setText(QString::number(rows * cols - contours));
    lRejected->setText(QString::number(rejected));
    lMaxCorrection->setText(Fmt(maxCorrection, 2));
    for (QLabel* l : {lRMS, lMaxDev, lMissing, lRejected, lMaxCorrection}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShowPanels(rms);
  }
  // Looked up separately from the calibration, so a message can appear with or without a fit.
  // Codes start at 1 while the table starts at 0: code 4 reads texts[3], "Bad grid". The order of
  // the texts must therefore follow the codes, and the upper limit of 10 must match their number.
  if (void* e = _calibChild(res, "errorcode")) {
    static const char* const texts[] = {"Too few points found", "Too many points found", "Too few points match",
                                        "Bad grid", "Cannot find row", "Found row too short", "Too many points in row",
                                        "Cannot estimate left blob position", "Cannot estimate mid blob position",
                                        "Points too close in row"};
    const int code = *vecData<int>(e);
    lMessage->setText(code >= 1 && code <= 10 ? texts[code - 1] : "Unknown error code");
  }
  _delArrTree(s, res);
  return made;
}

// Performs the full cycle: detect, fit, apply the origin and draw the axes. Pressed is true only
// for the user's button and is passed on for the time stamp. Problems are shown in lMessage
// instead of being thrown to the caller.
void TCalibratorConfig::Compute(bool pressed) {
  TCalibrator* t = CalTool();
  kravik::ArrState s = ArrState();
  ArrScope scope(s);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restoring the cursor in a destructor covers the early return below as well as exceptions; each
  // override needs exactly one restore.
  struct TRestore {
    ~TRestore() { QApplication::restoreOverrideCursor(); }
  } restore;
  // Runs in manual mode too, because the grid angle is taken from it in both modes.
  TGridDetection d = DetectGrid();
  // In automatic mode the detected counts go into the fields, from which gridSize is read later.
  // In manual mode the sorted rows are dropped, so no "sorted" parameter is sent and the fit works
  // from the typed counts.
  if (cbAuto->isChecked()) {
    SetNum(eRows, d.Rows, 0);
    SetNum(eCols, d.Cols, 0);
  } else {
    d.Sorted.clear();
  }
  dAngle_ = static_cast<float>(d.Angle);
  // Comes after DetectGrid, whose drawings and message it removes together with the previous
  // calibration. From here on working_ is null unless the fit succeeds.
  ClearResults(false);
  Box2i box;
  std::string message;
  if (!SearchBox(box, message)) {
    lMessage->setText(QString::fromStdString(message));
    return;
  }
  try {
    std::vector<void*> items;
    // Gives each parameter its name tag and collects it for the tree. _keepArr is applied because
    // the parent will refer to it until the whole tree is deleted.
    auto add = [&](void* a, const char* tag) {
      _ownTagArr(s, a, tag);
      items.push_back(_keepArr(s, a));
    };
    auto i32 = [&](int v, const char* tag) {
      void* a = _newVecAlign(s, t::Int, 1, 1, 0);
      *vecData<int>(a) = v;
      add(a, tag);
    };
    auto f32 = [&](double v, const char* tag) {
      void* a = _newVecAlign(s, t::Float, 1, 1, 0);
      *vecData<float>(a) = static_cast<float>(v);
      add(a, tag);
    };
    // With zero set, the text gets a terminating 0 that counts in the length: "mm" becomes 3
    // characters. Without it, the length of the vector alone marks the end.
    auto chars = [&](const std::string& text, bool zero, const char* tag) {
      const int n = static_cast<int>(text.size()) + (zero ? 1 : 0);
      void* a = _newVecAlign(s, t::Char, n, std::max(n, 1), 0);
      std::copy(text.begin(), text.end(), vecData<char>(a));
      if (zero) vecData<char>(a)[n - 1] = 0;
      add(a, tag);
    };
    void* img = BitmapToArray(s, image_.get());
    // Thrown as a conversion error so that the first handler below shows this text to the user.
    if (!img) throw EConvertError("no image");
    add(img, "image");
    void* b = _newVecAlign(s, t::Box2i, 1, 1, 0);
    *vecData<Box2i>(b) = box;
    add(b, "ROIbox");
    void* gs = _newVecAlign(s, t::XYi, 1, 1, 0);
    *vecData<XYi>(gs) = XYi{Int(eRows), Int(eCols)};
    add(gs, "gridSize");
    void* st = _newVecAlign(s, t::XYf, 1, 1, 0);
    *vecData<XYf>(st) = XYf{static_cast<float>(Num(eRowSpacing)), static_cast<float>(Num(eColSpacing))};
    add(st, "gridStep");
    // One number carries two settings: 100 is added for linescan, so order 3 is sent as 103.
    i32(Int(eOrder) + (cbLinescan->isChecked() ? 100 : 0), "order");
    chars(eUnit->text().toStdString(), true, "unitTag");
    f32(Num(eDistScale), "distortScale");
    f32(Num(eFitScale), "misFitScale");
    i32(cbSpecifyValues->isChecked(), "specifyValues");
    i32(cbSobel->isChecked(), "Sobel");
    f32(Num(eThreshold), "Threshold");
    f32(Num(eThreshold1), "Threshold1");
    f32(Num(eThreshold2), "Threshold2");
    i32(cbSearchOutside->isChecked(), "SearchOutside");
    chars(cbSobel->isChecked() ? std::string() : eMorphology->text().toStdString(), false, "Morphology");
    i32(Int(eSmoothFactor), "SmoothFactor");
    f32(Num(eCircularity), "Circularity");
    i32(cbMinDiameter->isChecked(), "MinDiameterActive");
    i32(cbMaxDiameter->isChecked(), "MaxDiameterActive");
    f32(Num(eMinDiameter), "MinDiameter");
    f32(Num(eMaxDiameter), "MaxDiameter");
    f32(Num(eMinFoundPerc), "MinFoundPerc");
    f32(Num(eMinMatchedPerc), "MinMatchedPerc");
    // Each grid row becomes a vector of its own, since rows may differ in length; a parent array
    // then refers to them all.
    if (!d.Sorted.empty()) {
      const int n = static_cast<int>(d.Sorted.size());
      void* rows = _newVecAlign(s, t::arr, n, n, 0);
      for (int i = 0; i < n; ++i) {
        const int m = static_cast<int>(d.Sorted[i].size());
        void* row = _newVecAlign(s, t::Int, m, std::max(m, 1), 0);
        std::copy(d.Sorted[i].begin(), d.Sorted[i].end(), vecData<int>(row));
        vecData<void*>(rows)[i] = _keepArr(s, row);
      }
      add(rows, "sorted");
    }
    void* params = _newVecAlign(s, t::arr, static_cast<int>(items.size()), static_cast<int>(items.size()), 0);
    for (size_t i = 0; i < items.size(); ++i) vecData<void*>(params)[i] = items[i];
    // ClearResults has erased the box drawn during detection, so it is drawn again, this time from
    // the checked values and also when the whole image is searched.
    DrawSearchBox(box);
    ComputeCalibration(params, pressed);
    // Deleting the tree also releases the parameters collected in items, which must not be used
    // afterwards.
    _delArrTree(s, params);
  } catch (const EConvertError& e) {
    lMessage->setText(e.what());
    _clearErr(s);
  } catch (const std::overflow_error&) {
    // Overflow, underflow, domain and range errors share this message. Their handlers have to
    // stand before the one for std::exception, which would otherwise catch them first.
    lMessage->setText(kNumericFault);
    _clearErr(s);
  } catch (const std::underflow_error&) {
    lMessage->setText(kNumericFault);
    _clearErr(s);
  } catch (const std::domain_error&) {
    lMessage->setText(kNumericFault);
    _clearErr(s);
  } catch (const std::range_error&) {
    lMessage->setText(kNumericFault);
    _clearErr(s);
  } catch (const std::exception&) {
    lMessage->setText("Internal error -- check console messages");
    _clearErr(s);
  }
  // Also runs after a failed fit, with working_ null, so that the axes are still drawn. Only an
  // illegal search area returns before this point.
  if (t) {
    int origin = 0;
    for (int i = 0; i < 4; ++i)
      if (rbOrigin[i]->isChecked()) origin = i;
    XYf givenOrigin{0, 0};
    try {
      givenOrigin = XYf{static_cast<float>(Num(eSpecOriginX)), static_cast<float>(Num(eSpecOriginY))};
    } catch (const EConvertError&) {
    }
    const XYi size = image_->Empty() ? XYi{0, 0} : XYi{image_->Height(), image_->Width()};
    // Passes the settings from the controls, not from the tool's fields, which stay older until
    // ControlsToTool runs.
    t->ApplyOrigin(working_, origin, dAngle_, cbZeroAngle->isChecked(), givenOrigin, size);
    // The axes of the tool's own system in pixels: through the working calibration when
    // there is one, else through the tool's own mapping.
    {
      // Each axis is a point and a direction: the first runs along y, the columns, and the second
      // along x, the rows.
      const Lin2f axes[2] = {{{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}};
      Lin2f pix[2];
      for (int i = 0; i < 2; ++i) {
        Lin2f l;
        if (!working_) {
          l = LocalToPixLineIn(*t, s, axes[i], t->ChildSystem);
        } else if (!kravik::_objToPixLin2f(s, working_, axes[i], t->ChildSystem, l)) {
          // When the conversion fails, its error is cleared and the axis is drawn with its
          // unconverted coordinates.
          _clearErr(s);
          l = axes[i];
        }
        // Directions are cut to length 1, {3, 4} becoming {0.6, 0.8}, so the axes have the same
        // length in the image whatever the calibration scale. A zero direction is kept as it is to
        // avoid dividing by zero.
        const double len = std::hypot(double(l.d.x), double(l.d.y));
        pix[i] = len > 0 ? Lin2f{l.p, XYf{float(l.d.x / len), float(l.d.y / len)}} : l;
      }
      overlay_->SetPen(5, kAxes, 1);
      overlay_->SetVertexStyle(14, kAxes, 3);
      // With unit directions the markers reach from 7 pixels before the origin to 70 pixels past
      // it.
      overlay_->AddLineMarkers(pix, 2, -7, 70);
    }
  }
  pbImage->Invalidate();
}

// A new image makes the earlier calibration meaningless: its time stamp and working_ are dropped
// and the acquisition time is set. No fit is started; that waits for Compute. For an empty image
// nothing changes.
void TCalibratorConfig::AfterNewImage() {
  if (image_->Empty()) return;
  if (TCalibrator* t = CalTool()) {
    t->ImageAquisition = CalibrationTimeStamp();
    t->Calibration.clear();
    t->SetStringValue("ImageAquisition", t->ImageAquisition);
    t->SetStringValue("Calibration", "");
  }
  ClampRoi();
  ClearResults(false);
  pbImage->Invalidate();
}

// Fits the typed region to the new image. For 480 rows a top of 500 becomes 479 and a bottom of
// 600 becomes 480, which leaves one row. The fields are handled in turn, so an unreadable one
// leaves itself and those after it unchanged.
void TCalibratorConfig::ClampRoi() {
  const int h = image_->Height(), w = image_->Width();
  try {
    SetNum(eTop, std::clamp(Int(eTop), 0, std::max(0, h - 1)), 0);
    SetNum(eLeft, std::clamp(Int(eLeft), 0, std::max(0, w - 1)), 0);
    SetNum(eBottom, std::min(Int(eBottom), h), 0);
    SetNum(eRight, std::min(Int(eRight), w), 0);
  } catch (const EConvertError&) {
  }
}

void TCalibratorConfig::bLoadClick() {
  const QString name = ZylPrompt().OpenPictureName("Load", QString(), "Bitmaps (*.bmp)", this);
  if (name.isEmpty()) return;
  TBitmap loaded;
  try {
    loaded.LoadFromFile(name.toStdString());
  } catch (const std::exception&) {
    if (TCalibrator* t = CalTool()) t->ReportError(FormatNumber("Cannot open file %s", name.toStdString().c_str()));
    // A file that cannot be loaded leaves the frame with an empty image, not with the previous
    // one, and AfterNewImage is not called.
    SetFrameImage(nullptr);
    return;
  }
  SetFrameImage(ToGrayBitmap(&loaded));
  AfterNewImage();
}

void TCalibratorConfig::bGetCurrentClick() {
  TCalibrator* t = CalTool();
  if (!t || !t->Checker().ImageCache) return;
  TImageCache* cache = t->Checker().ImageCache;
  TBitmap* b = cache->GetImage(t->GetImageIndex());
  if (!b) return;
  // The frame works on its own grey bitmap, so later changes in the image cache do not reach it.
  SetFrameImage(ToGrayBitmap(b));
  AfterNewImage();
}

void TCalibratorConfig::bSaveClick() {
  const QString name = ZylPrompt().SavePictureName("Save", QString(), "Bitmaps (*.bmp)", this);
  if (name.isEmpty()) return;
  QString file = name;
  // The ending is added only when there is none: "grid" becomes "grid.bmp", but "grid.a" keeps its
  // name.
  if (QFileInfo(file).suffix().isEmpty()) file += ".bmp";
  try {
    image_->SaveToFile(file.toStdString());
  } catch (const std::exception& e) {
    ShowError(e.what(), this);
  }
}

// Writes the largest area that SearchBox accepts into the fields; nothing is recomputed.
void TCalibratorConfig::bWholeClick() {
  const bool empty = image_->Empty();
  SetNum(eTop, 0, 0);
  SetNum(eLeft, 0, 0);
  SetNum(eBottom, empty ? 0 : image_->Height(), 0);
  SetNum(eRight, empty ? 0 : image_->Width(), 0);
}

// Shows where a paste would place the region and enables the button accordingly. One point moves
// the present box to that centre, four or more define a new box, and two or three are ignored. The
// old outline is removed by name first, so at most one is shown.
void TCalibratorConfig::ClipboardPreview() {
  overlay_->DeleteItem("PasteROI");
  clipboardRoiValid_ = false;
  clipboardPoints_.clear();
  if (cbROIActive->isChecked()) {
    XYfArr pts;
    int kind = 0;
    if (pbImage->ReadClipboardPolygon(pts, kind) && (pts.size() == 1 || pts.size() >= 4)) {
      Box2f box;
      if (pts.size() == 1) {
        try {
          // Half the present size is laid around the point: rows 100 to 200 give hx 50, so a point
          // at row 300 previews rows 250 to 350.
          const float hx = (Int(eBottom) - Int(eTop)) / 2.0f, hy = (Int(eRight) - Int(eLeft)) / 2.0f;
          box = Box2f{{pts[0].x - hx, pts[0].y - hy}, {pts[0].x + hx, pts[0].y + hy}};
        } catch (const EConvertError&) {
          // Without a readable size the preview shrinks to the point itself.
          box = Box2f{pts[0], pts[0]};
        }
      } else {
        box = Box2f{pts[0], pts[0]};
        for (XYf p : pts) {
          box.min.x = std::min(box.min.x, p.x), box.min.y = std::min(box.min.y, p.y);
          box.max.x = std::max(box.max.x, p.x), box.max.y = std::max(box.max.y, p.y);
        }
      }
      overlay_->SetPen(0, kBlue, 1);
      overlay_->SetVertexStyle(0, kBlue, 1);
      if (TOverlayPolygon* p = overlay_->AddPolygon(std::vector<XYf>{
              box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}, box.min}))
        p->name = "PasteROI";
      clipboardRoiValid_ = true;
      clipboardPoints_ = pts;
    }
  }
  // The flag can be true only while the region is active, so this line never enables the button
  // for an inactive one.
  bPasteROI->setEnabled(clipboardRoiValid_);
  pbImage->Invalidate();
}

// Reads the clipboard again instead of using the stored points, since the tool's handler can call
// it as well as the button. The rules for the number of points are those of ClipboardPreview.
void TCalibratorConfig::bPasteROIClick() {
  if (!cbROIActive->isChecked()) return;
  XYfArr pts;
  int kind = 0;
  if (!pbImage->ReadClipboardPolygon(pts, kind)) return;
  if (pts.size() >= 4) {
    Box2f box{pts[0], pts[0]};
    for (XYf p : pts) {
      box.min.x = std::min(box.min.x, p.x), box.min.y = std::min(box.min.y, p.y);
      box.max.x = std::max(box.max.x, p.x), box.max.y = std::max(box.max.y, p.y);
    }
    // The fields must hold whole numbers for Int, and std::round takes halves away from zero: 12.5
    // becomes 13.
    SetNum(eTop, std::round(box.min.x), 0);
    SetNum(eLeft, std::round(box.min.y), 0);
    SetNum(eBottom, std::round(box.max.x), 0);
    SetNum(eRight, std::round(box.max.y), 0);
    pbImage->SetClipboardText("");
  } else if (pts.size() == 1) {
    try {
      // Both halves are read before any field is written, so the size comes from the old box and
      // an unreadable field leaves all four unchanged. Rows 100 to 201 give hx 50.5; around row
      // 300 this makes 250 to 351, again 101 rows.
      const double hx = (Int(eBottom) - Int(eTop)) / 2.0, hy = (Int(eRight) - Int(eLeft)) / 2.0;
      SetNum(eTop, std::round(pts[0].x - hx), 0);
      SetNum(eLeft, std::round(pts[0].y - hy), 0);
      SetNum(eBottom, std::round(pts[0].x + hx), 0);
      SetNum(eRight, std::round(pts[0].y + hy), 0);
    } catch (const EConvertError&) {
    }
  }
  ClipboardPreview();
}

void TCalibratorConfig::bCopyROIClick() {
  try {
    // Top 10, left 20, bottom 30 and right 40 are written as (10, 20), (30, 20), (30, 40), (10,
    // 40), row first. Four corners are enough for a paste to take them as an area. Unreadable
    // fields leave the clipboard untouched.
    const float t = Int(eTop), l = Int(eLeft), b = Int(eBottom), r = Int(eRight);
    pbImage->SetClipboardText(XYfArrToStr(XYfArr{{t, l}, {b, l}, {b, r}, {t, r}}, GetListKind("["), 5));
  } catch (const EConvertError&) {
  }
}

}  // namespace zyl
