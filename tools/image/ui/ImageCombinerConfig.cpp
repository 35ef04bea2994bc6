/*
 * Builds the settings frame of an image combining tool and moves values between its controls and
 * the tool. ToolToControls fills the controls and takes deep copies of the tool's stored images
 * into working_; ControlsToTool writes both back. In between, the add, replace and delete buttons
 * change working_ only, and each of them ends in SetTabs, which brings the tab bar, the preview
 * and the warnings in line with that list. The preview draws from shown_, a bitmap the frame owns
 * and PaintBox merely points to. The pixel count label is worked out from the edit texts, so it
 * follows typing before anything is stored.
 */
#include "tools/image/ui/ImageCombinerConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "checker/ui/DynVarEdits.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikCv.h"
#include "tools/image/ImageCombiner.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using namespace frameui;

namespace {

// One term of the combination: its box, sign and caption, the factor edit and its browser, in
// a panel of their own (the box enables the rest of its panel).
QWidget* Term(QWidget* parent, QCheckBox*& box, const char* boxName, const char* sign, const char* caption,
              QLineEdit*& edit, const char* editName, QPushButton*& browse, const char* browseName, bool times) {
  // The box, edit and browse button are handed back through the reference parameters, so the
  // constructor can store them in its members. The panel is returned for the caller to lay out.
  auto* panel = new QWidget(parent);
  auto* l = new QHBoxLayout(panel);
  l->setContentsMargins(0, 0, 0, 0);
  box = new QCheckBox("Active", panel);
  box->setObjectName(boxName);
  l->addWidget(box);
  l->addWidget(new QLabel(sign, panel));
  auto* c = new QLabel(caption, panel);
  // Every caption gets the same minimum width, measured in the panel's own font, so that the edits
  // of the terms stacked above each other start at about the same place.
  c->setMinimumWidth(c->fontMetrics().horizontalAdvance("Normalized img") + 4);
  l->addWidget(c);
  if (times) l->addWidget(new QLabel("x", panel));
  edit = Edit(panel, editName);
  browse = Browse(panel, browseName);
  l->addWidget(edit, 1);
  l->addWidget(browse);
  return panel;
}

// A number or the value of the result that the text names.
bool ValueOf(TChecker* list, const QString& text, double& v) {
  // The result lookup comes first, so a text that names a result takes that result's current
  // value. Only when nothing is found is the text parsed as a number; a parse that throws gives
  // false and leaves v as it was. Without a checker just plain numbers work.
  if (list)
    if (TVectorItem* item = list->FindResultItem(text.trimmed().toStdString())) {
      v = list->GetItemValue(item);
      return true;
    }
  try {
    v = TextToFloat(text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Creates all pages and widgets first and connects the signals last, so no handler can run while a
// widget it uses is still missing. The controls hold no tool values until ToolToControls runs.
TImageCombinerConfig::TImageCombinerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  // ---- Setup ----
  tsSetup = AddPage("tsSetup", "Setup");
  auto* page = new QHBoxLayout(tsSetup);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  page->addLayout(left, 1);
  page->addLayout(right, 1);
  auto* gbROI = new QGroupBox("ROI", tsSetup);
  gbROI->setObjectName("gbROI");
  auto* roiLay = new QVBoxLayout(gbROI);
  cbWholeImage = new QCheckBox("Whole image", gbROI);
  cbWholeImage->setObjectName("cbWholeImage");
  roiLay->addWidget(cbWholeImage);
  plROI = new QWidget(gbROI);
  plROI->setObjectName("plROI");
  auto* roi = new QGridLayout(plROI);
  roi->setContentsMargins(0, 0, 0, 0);
  eCenterX = Edit(plROI, "eCenterX");
  eCenterY = Edit(plROI, "eCenterY");
  edX = Edit(plROI, "edX");
  edY = Edit(plROI, "edY");
  bBrowseCenterX = Browse(plROI, "bBrowseCenterX");
  bBrowseCenterY = Browse(plROI, "bBrowseCenterY");
  bBrowsedX = Browse(plROI, "bBrowsedX");
  bBrowsedY = Browse(plROI, "bBrowsedY");
  const struct {
    const char* label;
    QLineEdit* e;
    QPushButton* b;
  } rows[] = {{"Center-X", eCenterX, bBrowseCenterX}, {"Center-Y", eCenterY, bBrowseCenterY}, {"dX", edX, bBrowsedX}, {"dY", edY, bBrowsedY}};
  // Counts the grid rows and is used again after the loop: with four entries it ends at 4, which
  // puts the copy and paste buttons in the row below the edits, across all three columns.
  int r = 0;
  for (const auto& row : rows) {
    roi->addWidget(new QLabel(row.label, plROI), r, 0);
    roi->addWidget(row.e, r, 1);
    roi->addWidget(row.b, r, 2);
    ++r;
  }
  auto* roiButtons = new QHBoxLayout;
  bCopyROI = Button(plROI, "bCopyROI", "Copy");
  bCopyROI->setToolTip("Copy ROI to Clipboard");
  bPasteROI = Button(plROI, "bPasteROI", "Paste");
  bPasteROI->setToolTip("Paste ROI from Clipboard");
  roiButtons->addWidget(bCopyROI);
  roiButtons->addWidget(bPasteROI);
  roiButtons->addStretch();
  roi->addLayout(roiButtons, r, 0, 1, 3);
  roiLay->addWidget(plROI);
  left->addWidget(gbROI);

  auto* gbOutput = new QGroupBox("Output image", tsSetup);
  gbOutput->setObjectName("gbOutput");
  auto* out = new QFormLayout(gbOutput);
  eDestImage = Edit(gbOutput, "eDestImage");
  eDestImage->setToolTip("insert image name");
  bBrowseDestImage = Browse(gbOutput, "bBrowseDestImage");
  auto* destRow = new QHBoxLayout;
  destRow->addWidget(eDestImage);
  destRow->addWidget(bBrowseDestImage);
  out->addRow("Output to image", destRow);
  ePitch = Edit(gbOutput, "ePitch");
  bBrowsePitch = Browse(gbOutput, "bBrowsePitch");
  auto* pitchRow = new QHBoxLayout;
  pitchRow->addWidget(ePitch);
  pitchRow->addWidget(bBrowsePitch);
  out->addRow("Pixel size (pitch)", pitchRow);
  lPixelCount = new QLabel("? x ?", gbOutput);
  lPixelCount->setObjectName("lPixelCount");
  out->addRow("Resulting image in pixels", lPixelCount);
  left->addWidget(gbOutput);

  auto* gbReference = new QGroupBox("Reference", tsSetup);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  left->addWidget(gbReference);
  auto* gbThreads = new QGroupBox("Multithreading", tsSetup);
  gbThreads->setObjectName("gbMultithreading");
  auto* threads = new QFormLayout(gbThreads);
  cbNThreads = new QComboBox(gbThreads);
  cbNThreads->setObjectName("cbNThreads");
  // "Auto" takes index 0, so the index of each later entry equals its thread count. ToolToControls
  // and ControlsToTool rely on this and use the index as the value; an entry inserted in between
  // would shift them.
  cbNThreads->addItem("Auto");
  for (int i = 1; i <= 16; ++i) cbNThreads->addItem(QString::number(i));
  threads->addRow("Thread count", cbNThreads);
  left->addWidget(gbThreads);
  left->addStretch();

  auto* gbCombination = new QGroupBox("Image combination", tsSetup);
  gbCombination->setObjectName("gbCombination");
  auto* comb = new QVBoxLayout(gbCombination);
  comb->addWidget(Term(gbCombination, cbIncomingActive, "cbIncomingActive", "", "Incoming image", eFactor1, "eFactor1",
                       bBrowseFactor1, "bBrowseFactor1", true));
  comb->addWidget(Term(gbCombination, cbStoredActive, "cbStoredActive", "-", "Stored image", eFactor3, "eFactor3",
                       bBrowseFactor3, "bBrowseFactor3", true));
  comb->addWidget(Term(gbCombination, cbOffsetActive, "cbOffsetActive", "+", "Constant", eOffset, "eOffset",
                       bBrowseOffset, "bBrowseOffset", false));
  comb->addWidget(Term(gbCombination, cbRunningActive, "cbRunningActive", "-", "Running avg", eFactor2, "eFactor2",
                       bBrowseFactor2, "bBrowseFactor2", true));
  comb->addWidget(Term(gbCombination, cbNormalizedActive, "cbNormalizedActive", "+", "Normalized img", eFactorN,
                       "eFactorN", bBrowseFactorN, "bBrowseFactorN", true));
  cbUseTimestamp = new QCheckBox("Inhibit processing for history list images", gbCombination);
  cbUseTimestamp->setObjectName("cbUseTimestamp");
  comb->addWidget(cbUseTimestamp);
  right->addWidget(gbCombination);

  auto* gbAverage = new QGroupBox("Running average", tsSetup);
  gbAverage->setObjectName("gbRunningAverage");
  auto* avg = new QGridLayout(gbAverage);
  plAverage = new QWidget(gbAverage);
  plAverage->setObjectName("plAverage");
  auto* radios = new QHBoxLayout(plAverage);
  radios->setContentsMargins(0, 0, 0, 0);
  rbIIR = new QRadioButton("Recursive", plAverage);
  rbIIR->setObjectName("rbIIR");
  rbFIR = new QRadioButton("True", plAverage);
  rbFIR->setObjectName("rbFIR");
  radios->addWidget(rbIIR);
  radios->addWidget(rbFIR);
  radios->addStretch();
  avg->addWidget(plAverage, 0, 0, 1, 3);
  lIIRFactor = new QLabel("Factor (0-1)", gbAverage);
  eIIRFactor = Edit(gbAverage, "eIIRFactor");
  bBrowseIIRFactor = Browse(gbAverage, "bBrowseIIRFactor");
  lFIRCount = new QLabel("Count", gbAverage);
  eFIRCount = Edit(gbAverage, "eFIRCount");
  bBrowseFIRCount = Browse(gbAverage, "bBrowseFIRCount");
  eAvgImage = Edit(gbAverage, "eAvgImage");
  eAvgImage->setToolTip("insert image name");
  bBrowseAvgImage = Browse(gbAverage, "bBrowseAvgImage");
  avg->addWidget(lIIRFactor, 1, 0);
  avg->addWidget(eIIRFactor, 1, 1);
  avg->addWidget(bBrowseIIRFactor, 1, 2);
  avg->addWidget(lFIRCount, 2, 0);
  avg->addWidget(eFIRCount, 2, 1);
  avg->addWidget(bBrowseFIRCount, 2, 2);
  avg->addWidget(new QLabel("Output to image", gbAverage), 3, 0);
  avg->addWidget(eAvgImage, 3, 1);
  avg->addWidget(bBrowseAvgImage, 3, 2);
  right->addWidget(gbAverage);
  right->addStretch();

  // ---- Stored images ----
  tsStoredImages = AddPage("tsStoredImages", "Stored images");
  auto* stored = new QHBoxLayout(tsStoredImages);
  auto* viewSide = new QVBoxLayout;
  tcStoredImages = new QTabBar(tsStoredImages);
  tcStoredImages->setObjectName("tcStoredImages");
  viewSide->addWidget(tcStoredImages);
  // The bitmap has to exist before PaintBox is built, because the widget receives its raw pointer.
  // Ownership stays with the frame.
  shown_ = std::make_unique<TBitmap>();
  PaintBox = new TOverlayImageWidget(tsStoredImages, shown_.get());
  PaintBox->setObjectName("PaintBox");
  PaintBox->setMinimumSize(240, 180);
  PaintBox->SetOptions(70);
  viewSide->addWidget(PaintBox, 1);
  SBZoom = new QStatusBar(tsStoredImages);
  SBZoom->setObjectName("SBZoom");
  SBZoom->setSizeGripEnabled(false);
  // Panels 0 and 3 carry fixed captions, and ShowZoom writes the sizes into 1 and 4. Panel 2 stays
  // empty and takes the stretch, which pushes the selection part to the right. Object names count
  // from 1, so SBZoomPanels[1] is named SBZoomPanel2.
  for (int i = 0; i < 5; ++i) {
    auto* panel = new QLabel(SBZoom);
    panel->setObjectName(QString("SBZoomPanel%1").arg(i + 1));
    SBZoom->addWidget(panel, i == 2 ? 1 : 0);
    SBZoomPanels.push_back(panel);
  }
  SBZoomPanels[0]->setText("Image");
  SBZoomPanels[3]->setText("Selection");
  viewSide->addWidget(SBZoom);
  lSizeWarning = new QLabel("Warning: stored images of different sizes", tsStoredImages);
  lSizeWarning->setObjectName("lSizeWarning");
  lZeroWarning = new QLabel("Warning: empty stored images", tsStoredImages);
  lZeroWarning->setObjectName("lZeroWarning");
  viewSide->addWidget(lSizeWarning);
  viewSide->addWidget(lZeroWarning);
  stored->addLayout(viewSide, 1);
  auto* buttons = new QVBoxLayout;
  bAddImage = Button(tsStoredImages, "bAddImage", "Add from ROI");
  bReplaceImage = Button(tsStoredImages, "bReplaceImage", "Replace from ROI");
  bAddFileImage = Button(tsStoredImages, "bAddFileImage", "Add from file...");
  bReplaceFileImage = Button(tsStoredImages, "bReplaceFileImage", "Replace from file...");
  bDelete = Button(tsStoredImages, "bDelete", "Delete");
  bDeleteAll = Button(tsStoredImages, "bDeleteAll", "Delete all");
  for (QPushButton* b : {bAddImage, bReplaceImage, bAddFileImage, bReplaceFileImage, bDelete, bDeleteAll})
    buttons->addWidget(b);
  buttons->addStretch();
  stored->addLayout(buttons);

  // ---- Visualization ----
  tsVisualization = AddPage("tsVisualization", "Visualization");
  auto* vis = new QVBoxLayout(tsVisualization);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);

  SetRoiSheet(tsSetup);
  RegionKind = 0;
  // clicked is emitted for user clicks but not for setChecked, so loading values into the boxes
  // and radio buttons does not run these handlers. ToolToControls therefore calls the same
  // functions itself after filling them.
  connect(cbWholeImage, &QCheckBox::clicked, this, [this] { cbWholeImageClick(); });
  // The box pointer is captured by value, since the loop variable is gone by the time the lambda
  // runs.
  for (QCheckBox* c : {cbIncomingActive, cbStoredActive, cbOffsetActive, cbRunningActive, cbNormalizedActive})
    connect(c, &QCheckBox::clicked, this, [c] { EnableCheckBoxGroup(c, c->isChecked()); });
  for (QRadioButton* rb : {rbIIR, rbFIR}) connect(rb, &QRadioButton::clicked, this, [this] { AverageClick(); });
  // Unlike clicked, textChanged also fires when the program sets the text, so the count is
  // refreshed several times during loading, at times with only some of the edits filled.
  for (QLineEdit* e : {edX, edY, ePitch}) connect(e, &QLineEdit::textChanged, this, [this] { UpdatePixelCount(); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { bPasteROIClick(); });
  connect(bCopyROI, &QPushButton::clicked, this, [this] { bCopyROIClick(); });
  connect(bAddImage, &QPushButton::clicked, this, [this] { bAddImageClick(); });
  connect(bReplaceImage, &QPushButton::clicked, this, [this] { bReplaceImageClick(); });
  connect(bAddFileImage, &QPushButton::clicked, this, [this] { bAddFileImageClick(); });
  connect(bReplaceFileImage, &QPushButton::clicked, this, [this] { bReplaceFileImageClick(); });
  connect(bDelete, &QPushButton::clicked, this, [this] { bDeleteClick(); });
  connect(bDeleteAll, &QPushButton::clicked, this, [this] { bDeleteAllClick(); });
  // Choosing a tab only changes the picture shown. The warnings depend on the list of images, not
  // on the selection, and are refreshed by SetTabs.
  connect(tcStoredImages, &QTabBar::currentChanged, this, [this] { ShowSelected(); });
  PaintBox->OnRegionChanged = [this](TOverlayImage&, const Box2f&) { ShowZoom(); };
}

// Brings everything that depends on the whole image box into line: the box edits, the sheet for
// region editing, the paste preview and the pixel count. With the whole image chosen there is no
// box to edit, hence the null sheet.
void TImageCombinerConfig::cbWholeImageClick() {
  plROI->setEnabled(!cbWholeImage->isChecked());
  SetRoiSheet(cbWholeImage->isChecked() ? nullptr : tsSetup);
  ShowPasteRoiPreview();
  UpdatePixelCount();
}

// Enables the label, edit and browse button of the chosen kind of average and disables those of
// the other. The image name row below serves both kinds and is left alone.
void TImageCombinerConfig::AverageClick() {
  const bool iir = rbIIR->isChecked(), fir = rbFIR->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(lIIRFactor), static_cast<QWidget*>(eIIRFactor),
                     static_cast<QWidget*>(bBrowseIIRFactor)})
    w->setEnabled(iir);
  for (QWidget* w : {static_cast<QWidget*>(lFIRCount), static_cast<QWidget*>(eFIRCount),
                     static_cast<QWidget*>(bBrowseFIRCount)})
    w->setEnabled(fir);
}

// Shows the size of the result as extent divided by pitch, each side rounded to a whole number.
// For dX 10, dY 5 and pitch 0.03 the quotients 333.33 and 166.67 give "333 x 167". The question
// marks are set first, so every early return leaves them standing.
void TImageCombinerConfig::UpdatePixelCount() {
  lPixelCount->setText("? x ?");
  double pitch = 0;
  // Written as a negated comparison so that a NaN pitch is turned away along with zero and
  // negative ones, before anything is divided by it.
  if (!ValueOf(Checker(), ePitch->text(), pitch) || !(pitch > 0)) return;
  if (!cbWholeImage->isChecked()) {
    double dx = 0, dy = 0;
    if (!ValueOf(Checker(), edX->text(), dx) || !ValueOf(Checker(), edY->text(), dy)) return;
    lPixelCount->setText(QString("%1 x %2")
                             .arg(static_cast<int>(std::nearbyint(dx / pitch)))
                             .arg(static_cast<int>(std::nearbyint(dy / pitch))));
    return;
  }
  auto* t = static_cast<TImageCombiner*>(Tool());
  if (!t) return;
  // The edits give no extent for the whole image, so it comes from the size the tool has cached.
  // Until that size is positive in both directions the label keeps its question marks.
  const XYi size = t->CachedSize();
  if (size.x <= 0 || size.y <= 0) return;
  // All four corners are mapped to local coordinates and enclosed in an upright box, because under
  // a rotation two opposite corners would not give the full extent. Without rotation, 640 x 480
  // pixels at 0.01 units each span 6.4 x 4.8, which at pitch 0.02 gives "320 x 240".
  const XYf corners[4] = {{0, 0}, {float(size.x), 0}, {float(size.x), float(size.y)}, {0, float(size.y)}};
  // The limits start far outside on the wrong side, so the first corner replaces all four of them.
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  for (const XYf& c : corners) {
    const XYf p = PixToLocalPoint(*t, ArrState(), c);
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  lPixelCount->setText(QString("%1 x %2")
                           .arg(static_cast<int>(std::nearbyint((x1 - x0) / pitch)))
                           .arg(static_cast<int>(std::nearbyint((y1 - y0) / pitch))));
}

void TImageCombinerConfig::bPasteROIClick() { PasteBoxROI(eCenterX, eCenterY, edX, edY, true); }

void TImageCombinerConfig::bCopyROIClick() { CopyBoxROI(eCenterX, eCenterY, edX, edY); }

// Matches the tab bar to a list of count images, then selects one and refreshes the view. working_
// must already have its new content, since ShowSelected reads it by tab index. Tabs are added and
// removed only at the end, so the captions run from 1 to count without renaming.
void TImageCombinerConfig::SetTabs(int count, int select) {
  // While tabs come and go the bar would report changes of the current index, and ShowSelected
  // would run for intermediate states. With its signals blocked, the explicit call below does this
  // once.
  const QSignalBlocker block(tcStoredImages);
  while (tcStoredImages->count() > count) tcStoredImages->removeTab(tcStoredImages->count() - 1);
  while (tcStoredImages->count() < count) tcStoredImages->addTab(QString::number(tcStoredImages->count() + 1));
  // An empty list selects nothing. Otherwise the wish is pulled into range: with count 3, a select
  // of 5 becomes 2 and -1 becomes 0.
  tcStoredImages->setCurrentIndex(count == 0 ? -1 : std::clamp(select, 0, count - 1));
  // tabs added while the page is hidden: the page's layout learns the bar's new height
  tcStoredImages->updateGeometry();
  ShowSelected();
  UpdateWarnings();
}

TImageCombinerConfig::~TImageCombinerConfig() {
  // PaintBox is a child widget and is deleted by the base class destructor, after the members of
  // this class, shown_ among them, are gone. Clearing the callback and the bitmap here keeps it
  // from reaching either one in that time.
  PaintBox->OnRegionChanged = nullptr;
  PaintBox->SetBitmap(nullptr);
}

// Converts the selected image of working_ for the preview. With no tab, an empty image or a type
// other than single channel 8 bit, picture stays null and a blank bitmap is shown instead.
void TImageCombinerConfig::ShowSelected() {
  const int i = tcStoredImages->currentIndex();
  const cv::Mat* m = i >= 0 && i < static_cast<int>(working_.size()) ? &working_[static_cast<size_t>(i)] : nullptr;
  std::unique_ptr<TBitmap> picture;
  if (m && !m->empty() && m->type() == CV_8U) {
    ArrScope scope(ArrState());
    picture = ArrayToBitmap(kravik::matToArr(ArrState(), *m, kravik::t::uint8));
  }
  if (picture)
    shown_->Assign(*picture);
  else
    shown_ = std::make_unique<TBitmap>();
  // The pointer is handed over again because the branch above may have replaced the bitmap object,
  // not just its content.
  PaintBox->SetBitmap(shown_.get());
  ShowZoom();
}

// Runs after each change of the picture and whenever the region in PaintBox changes. Without a
// picture both size panels are cleared, so no figures of the previous one remain.
void TImageCombinerConfig::ShowZoom() {
  if (PaintBox->IsEmpty()) {
    SBZoomPanels[1]->clear();
    SBZoomPanels[4]->clear();
    return;
  }
  const TBitmap* b = PaintBox->Bitmap();
  SBZoomPanels[1]->setText(QString("%1x%2").arg(b->Height()).arg(b->Width()));
  const Box2f& r = PaintBox->GetRegion();
  // The region has float limits, so its extent is rounded: from 10.25 to 50.5 is 40.25 and shows
  // as 40.
  SBZoomPanels[4]->setText(QString("%1x%2").arg(std::lround(r.max.x - r.min.x)).arg(std::lround(r.max.y - r.min.y)));
}

// Every image is compared with the first one, which is enough to find out whether all sizes agree.
// At most one warning is visible: an empty image beside a 640 x 480 one counts as different sizes,
// and the empty warning appears only when all images share a size that has no pixels.
void TImageCombinerConfig::UpdateWarnings() {
  bool differ = false, empty = false;
  for (const cv::Mat& m : working_) {
    if (m.rows != working_.front().rows || m.cols != working_.front().cols) differ = true;
    if (m.rows == 0 || m.cols == 0) empty = true;
  }
  lSizeWarning->setVisible(differ);
  lZeroWarning->setVisible(empty && !differ);
  // Replacing needs a selected tab, so both replace buttons are off while the list is empty.
  const bool tab = tcStoredImages->currentIndex() >= 0;
  bReplaceImage->setEnabled(tab);
  bReplaceFileImage->setEnabled(tab);
}

void TImageCombinerConfig::bAddImageClick() {
  Changed();
  auto* t = static_cast<TImageCombiner*>(Tool());
  if (!t || t->IncomingRoi().empty()) return;
  // A plain cv::Mat copy would share its pixels with the tool's matrix; the clone keeps the stored
  // image unchanged whatever the tool later does with its own.
  working_.push_back(t->IncomingRoi().clone());
  SetTabs(static_cast<int>(working_.size()), static_cast<int>(working_.size()) - 1);
}

void TImageCombinerConfig::bReplaceImageClick() {
  const int i = tcStoredImages->currentIndex();
  if (i < 0) return;
  Changed();
  auto* t = static_cast<TImageCombiner*>(Tool());
  if (!t || t->IncomingRoi().empty()) return;
  working_[static_cast<size_t>(i)] = t->IncomingRoi().clone();
  SetTabs(static_cast<int>(working_.size()), i);
}

// Asks for a file and returns it as a single channel 8 bit matrix, the one type that ShowSelected
// can display. A cancelled dialog, a failed load and a picture without pixels all give a 0 x 0
// matrix of that type.
cv::Mat TImageCombinerConfig::LoadPicture() {
  const QString name = ZylPrompt().OpenPictureName("Open picture", QString(), "Pictures (*.bmp *.png *.jpg *.jpeg)", this);
  QImage image;
  if (name.isEmpty() || !image.load(name) || image.width() <= 0 || image.height() <= 0)
    return cv::Mat(0, 0, CV_8U);
  // pictures of other formats are taken as their grey values
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  cv::Mat m(grey.height(), grey.width(), CV_8U);
  // Copied row by row because QImage pads its lines to multiples of four bytes, while the new
  // matrix is packed: a width of 10 takes 12 bytes per line in the one and 10 in the other.
  for (int r = 0; r < grey.height(); ++r) std::copy_n(grey.constScanLine(r), grey.width(), m.ptr<uint8_t>(r));
  return m;
}

void TImageCombinerConfig::bAddFileImageClick() {
  // An empty image goes in first, so the new tab exists and is selected while the file dialog is
  // open. The second SetTabs then shows what was loaded.
  working_.push_back(cv::Mat(0, 0, CV_8U));
  SetTabs(static_cast<int>(working_.size()), static_cast<int>(working_.size()) - 1);
  working_.back() = LoadPicture();
  SetTabs(static_cast<int>(working_.size()), static_cast<int>(working_.size()) - 1);
}

void TImageCombinerConfig::bReplaceFileImageClick() {
  const int i = tcStoredImages->currentIndex();
  if (i < 0) return;
  working_[static_cast<size_t>(i)] = LoadPicture();
  SetTabs(static_cast<int>(working_.size()), i);
}

void TImageCombinerConfig::bDeleteClick() {
  const int i = tcStoredImages->currentIndex();
  if (i < 0) return;
  working_.erase(working_.begin() + i);
  // The index stays, so the next image moves into view. Deleting the second of three (i = 1)
  // leaves two, and tab 2 now shows the former third. Deleting the last one steps back, and an
  // emptied list gives -1.
  SetTabs(static_cast<int>(working_.size()), std::min(i, static_cast<int>(working_.size()) - 1));
}

void TImageCombinerConfig::bDeleteAllClick() {
  working_.clear();
  SetTabs(0, -1);
}

// Loads the whole frame from the tool. The values go in first and the functions that enable or
// compute something from them follow, because setting a check box by program does not trigger its
// click handler.
void TImageCombinerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TImageCombiner&>(tool);
  FillToolReferenceCombo(tool, cbReference);
  // The value doubles as the list index, so it is limited to the entries there are: 20 is shown as
  // 16 and a negative value as "Auto".
  cbNThreads->setCurrentIndex(std::clamp(t.NThreads->Value(), 0, 16));
  DynBoolToCheckBox(cbWholeImage, *t.WholeImage);
  DynXYfToEdits(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t.Center, 3);
  DynXYfToEdits(edX, bBrowsedX, edY, bBrowsedY, *t.Size, 3);
  DynStringToEdit(eDestImage, bBrowseDestImage, *t.Destination);
  DynFloatToEdit(ePitch, bBrowsePitch, *t.Pitch, 3);
  DynBoolToCheckBox(cbIncomingActive, *t.IncomingActive);
  DynBoolToCheckBox(cbStoredActive, *t.StoredActive);
  DynBoolToCheckBox(cbOffsetActive, *t.OffsetActive);
  DynBoolToCheckBox(cbRunningActive, *t.RunningActive);
  DynBoolToCheckBox(cbNormalizedActive, *t.NormalizedActive);
  DynFloatToEdit(eFactor1, bBrowseFactor1, *t.Factor1, 3);
  DynFloatToEdit(eFactor3, bBrowseFactor3, *t.Factor3, 3);
  DynFloatToEdit(eOffset, bBrowseOffset, *t.Offset, 3);
  DynFloatToEdit(eFactor2, bBrowseFactor2, *t.Factor2, 3);
  DynFloatToEdit(eFactorN, bBrowseFactorN, *t.FactorN, 3);
  DynBoolToCheckBox(cbUseTimestamp, *t.UseTimestamp);
  rbIIR->setChecked(t.AverageType->Value() == 0);
  rbFIR->setChecked(t.AverageType->Value() == 1);
  DynFloatToEdit(eIIRFactor, bBrowseIIRFactor, *t.IIRFactor, 3);
  DynIntToEdit(eFIRCount, bBrowseFIRCount, *t.FIRCount);
  DynStringToEdit(eAvgImage, bBrowseAvgImage, *t.AvgDestination);
  for (QCheckBox* c : {cbIncomingActive, cbStoredActive, cbOffsetActive, cbRunningActive, cbNormalizedActive})
    EnableCheckBoxGroup(c, c->isChecked());
  AverageClick();
  working_.clear();
  // Deep copies let the user edit the list without touching the tool until ControlsToTool runs.
  // Empty images become 0 x 0 of the 8 bit type but keep their place, so tab numbers match
  // positions in the tool's list.
  for (const cv::Mat& m : t.StoredImages) working_.push_back(m.empty() ? cv::Mat(0, 0, CV_8U) : m.clone());
  SetTabs(static_cast<int>(working_.size()), static_cast<int>(working_.size()) - 1);
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // Comes after the box and its edits have been filled, as it reads them for the enabled state,
  // the preview and the pixel count.
  cbWholeImageClick();
  // The handler is stored in the tool, which may outlive this frame. QPointer turns null when the
  // frame is destroyed, and a later call then does nothing.
  QPointer<TImageCombinerConfig> self(this);
  t.PasteRoiHandler = [self] {
    if (self) self->bPasteROIClick();
  };
}

// Checks the numeric edits, each against the tool value that ControlsToTool will write it to. The
// two image name edits hold free text and are not checked here.
void TImageCombinerConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  auto* t = static_cast<TImageCombiner*>(Tool());
  if (!t) return;
  CheckDynFloatEdit(eCenterX, *t->Center->X);
  CheckDynFloatEdit(eCenterY, *t->Center->Y);
  CheckDynFloatEdit(edX, *t->Size->X);
  CheckDynFloatEdit(edY, *t->Size->Y);
  CheckDynFloatEdit(ePitch, *t->Pitch);
  CheckDynFloatEdit(eFactor1, *t->Factor1);
  CheckDynFloatEdit(eFactor3, *t->Factor3);
  CheckDynFloatEdit(eOffset, *t->Offset);
  CheckDynFloatEdit(eFactor2, *t->Factor2);
  CheckDynFloatEdit(eFactorN, *t->FactorN);
  CheckDynFloatEdit(eIIRFactor, *t->IIRFactor);
  CheckDynIntEdit(eFIRCount, *t->FIRCount);
}

// Writes the controls back in the same pairing of widget and value that ToolToControls uses. A
// setting added to one of the two has to be added to the other as well, or it is lost between
// loading and storing.
void TImageCombinerConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TImageCombiner*>(Tool());
  if (!t) return;
  // Both values are read before anything is written, because the comparison further down needs the
  // state from before this call.
  const int oldType = t->AverageType->Value(), oldCount = t->FIRCount->Value();
  ApplyReferenceCombo(*t, cbReference);
  // currentIndex is -1 when nothing is selected, and this is stored as 0, the index of "Auto".
  t->NThreads->Constant = std::max(0, cbNThreads->currentIndex());
  CheckBoxToDynBool(cbWholeImage, *t->WholeImage);
  EditsToDynXYf(eCenterX, bBrowseCenterX, eCenterY, bBrowseCenterY, *t->Center);
  EditsToDynXYf(edX, bBrowsedX, edY, bBrowsedY, *t->Size);
  EditToDynString(eDestImage, bBrowseDestImage, *t->Destination);
  EditToDynFloat(ePitch, bBrowsePitch, *t->Pitch);
  CheckBoxToDynBool(cbIncomingActive, *t->IncomingActive);
  CheckBoxToDynBool(cbStoredActive, *t->StoredActive);
  CheckBoxToDynBool(cbOffsetActive, *t->OffsetActive);
  CheckBoxToDynBool(cbRunningActive, *t->RunningActive);
  CheckBoxToDynBool(cbNormalizedActive, *t->NormalizedActive);
  EditToDynFloat(eFactor1, bBrowseFactor1, *t->Factor1);
  EditToDynFloat(eFactor3, bBrowseFactor3, *t->Factor3);
  EditToDynFloat(eOffset, bBrowseOffset, *t->Offset);
  EditToDynFloat(eFactor2, bBrowseFactor2, *t->Factor2);
  EditToDynFloat(eFactorN, bBrowseFactorN, *t->FactorN);
  EditToDynFloat(eIIRFactor, bBrowseIIRFactor, *t->IIRFactor);
  EditToDynInt(eFIRCount, bBrowseFIRCount, *t->FIRCount);
  CheckBoxToDynBool(cbUseTimestamp, *t->UseTimestamp);
  // one of the two is always checked: the tool refuses other types
  t->AverageType->Constant = rbFIR->isChecked() ? 1 : 0;
  EditToDynString(eAvgImage, bBrowseAvgImage, *t->AvgDestination);
  // The average starts over only when its type or count has changed, for example from 10 to 20
  // images. A new factor or image name alone keeps what has been gathered. The test must follow
  // the writes above, as it reads the new values.
  if (t->AverageType->Value() != oldType || t->FIRCount->Value() != oldCount) t->ResetAverage();
  t->StoredImages.clear();
  // Cloned again, so that the frame can stay open and go on editing working_ without altering the
  // images now held by the tool.
  for (const cv::Mat& m : working_) t->StoredImages.push_back(m.empty() ? cv::Mat() : m.clone());
  // Called once the list is complete, so the tool is told about the full new set and not about a
  // half filled one.
  t->StoredImagesChanged();
  t->RebuildGrids();
  t->Visible = OverlayColorSelector->GetShowGraphics();
}

}  // namespace zyl
