/*
 * Builds the settings pages of a TImageMerger and carries values between their edits and the tool.
 * ToolToControls fills the edits and ControlsToTool parses them back; both end in ShowCalibration,
 * which recalibrates and redraws the four calibration images with their marks. The image buttons
 * change the tool directly and then refill the page through ToolToControls. The flag filling_
 * keeps that refill from being taken for typing. The page owns the bitmaps and overlays while the
 * image views hold plain pointers to them, so the destructor has to detach the views.
 */
#include "tools/image/ui/ImageMergerConfig.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/image/ImageMerger.h"
#include "views/ArrOverlay.h"
#include "views/ui/OverlayImageWidget.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

using namespace frameui;

namespace {

// Whatever TextToFloat throws on unreadable text passes through to the caller.
float Single(QLineEdit* e) { return static_cast<float>(TextToFloat(e->text())); }
// Braces evaluate left to right, so with two bad texts the error comes from X.
XYf Point(QLineEdit* x, QLineEdit* y) { return {Single(x), Single(y)}; }
// setText emits textChanged when the text differs, so filling_ must be up when this writes to one
// of the watched edits.
void Show(QLineEdit* x, QLineEdit* y, XYf p, int decimals) {
  x->setText(FloatText(p.x, decimals));
  y->setText(FloatText(p.y, decimals));
}

}  // namespace

TImageMergerConfig::TImageMergerConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  // ---- Setup ----
  tsSetup = AddPage("tsSetup", "Setup");
  auto* setup = new QVBoxLayout(tsSetup);
  auto* gbOutput = new QGroupBox("Output image", tsSetup);
  gbOutput->setObjectName("gbOutput");
  auto* out = new QFormLayout(gbOutput);
  eDestImage = Edit(gbOutput, "eDestImage");
  eDestImage->setToolTip("insert image name");
  out->addRow("Output to image", eDestImage);
  setup->addWidget(gbOutput);
  auto* gbReference = new QGroupBox("Reference", tsSetup);
  gbReference->setObjectName("gbReference");
  cbReference = new QComboBox(gbReference);
  cbReference->setObjectName("cbReference");
  (new QVBoxLayout(gbReference))->addWidget(cbReference);
  setup->addWidget(gbReference);
  auto* gbGrid = new QGroupBox("Grid calculation", tsSetup);
  gbGrid->setObjectName("gbGridCalculation");
  auto* grid = new QFormLayout(gbGrid);
  eStartX = Edit(gbGrid, "eStartX");
  eStartY = Edit(gbGrid, "eStartY");
  eEndX = Edit(gbGrid, "eEndX");
  eEndY = Edit(gbGrid, "eEndY");
  eOverlapX = Edit(gbGrid, "eOverlapX");
  eOverlapY = Edit(gbGrid, "eOverlapY");
  eGridSizeX = Edit(gbGrid, "eGridSizeX");
  eGridSizeY = Edit(gbGrid, "eGridSizeY");
  // The grid size is a result: ShowCalibration writes it and ControlsToTool does not read it back.
  eGridSizeX->setEnabled(false);
  eGridSizeY->setEnabled(false);
  auto* axes = new QWidget(gbGrid);
  auto* axesLay = new QHBoxLayout(axes);
  axesLay->setContentsMargins(0, 0, 0, 0);
  axesLay->addWidget(new QLabel("X", axes), 1);
  axesLay->addWidget(new QLabel("Y", axes), 1);
  grid->addRow("", axes);
  grid->addRow("Image start", Row(gbGrid, eStartX, eStartY));
  grid->addRow("Image end", Row(gbGrid, eEndX, eEndY));
  grid->addRow("Overlap (%)", Row(gbGrid, eOverlapX, eOverlapY));
  grid->addRow("Grid size", Row(gbGrid, eGridSizeX, eGridSizeY));
  setup->addWidget(gbGrid);
  setup->addStretch();

  // ---- Calibration ----
  tsCalibration = AddPage("tsCalibration", "Calibration");
  auto* cal = new QHBoxLayout(tsCalibration);
  auto* left = new QVBoxLayout;
  cal->addLayout(left);
  auto* gbDetails = new QGroupBox("Input images details", tsCalibration);
  gbDetails->setObjectName("gbInputImagesDetails");
  auto* details = new QGridLayout(gbDetails);
  ePitchX = Edit(gbDetails, "ePitchX");
  ePitchY = Edit(gbDetails, "ePitchY");
  eImgSizeX = Edit(gbDetails, "eImgSizeX");
  eImgSizeY = Edit(gbDetails, "eImgSizeY");
  // Also a result, taken from the tool's ImgSize, so it is closed to typing.
  eImgSizeX->setEnabled(false);
  eImgSizeY->setEnabled(false);
  details->addWidget(new QLabel("X (down)", gbDetails), 0, 1);
  details->addWidget(new QLabel("Y (across)", gbDetails), 0, 2);
  details->addWidget(new QLabel("Pitch", gbDetails), 1, 0);
  details->addWidget(ePitchX, 1, 1);
  details->addWidget(ePitchY, 1, 2);
  details->addWidget(new QLabel("Size", gbDetails), 2, 0);
  details->addWidget(eImgSizeX, 2, 1);
  details->addWidget(eImgSizeY, 2, 2);
  left->addWidget(gbDetails);
  auto* gbPositions = new QGroupBox("Calibration positions", tsCalibration);
  gbPositions->setObjectName("gbCalibrationPositions");
  auto* pos = new QGridLayout(gbPositions);
  pos->addWidget(new QLabel("Position", gbPositions), 0, 1, 1, 2);
  pos->addWidget(new QLabel("Robot", gbPositions), 0, 3, 1, 2);
  // k counts from 0 while names, labels and the click handler count from 1: k = 0 makes ePos1X and
  // calls bSetCalibImageClick(1). The headers take grid row 0, so the four positions fill rows 1
  // to 4 and the input row below goes to 5.
  for (int k = 0; k < 4; ++k) {
    const QString n = QString::number(k + 1);
    pos->addWidget(new QLabel(n, gbPositions), k + 1, 0);
    ePosX[static_cast<size_t>(k)] = Edit(gbPositions, "ePos" + n + "X");
    ePosY[static_cast<size_t>(k)] = Edit(gbPositions, "ePos" + n + "Y");
    eRobotX[static_cast<size_t>(k)] = Edit(gbPositions, "eRobot" + n + "X");
    eRobotY[static_cast<size_t>(k)] = Edit(gbPositions, "eRobot" + n + "Y");
    bSetCalibImage[static_cast<size_t>(k)] = new QPushButton("Set", gbPositions);
    bSetCalibImage[static_cast<size_t>(k)]->setObjectName("bSetCalibImage" + n);
    pos->addWidget(ePosX[static_cast<size_t>(k)], k + 1, 1);
    pos->addWidget(ePosY[static_cast<size_t>(k)], k + 1, 2);
    pos->addWidget(eRobotX[static_cast<size_t>(k)], k + 1, 3);
    pos->addWidget(eRobotY[static_cast<size_t>(k)], k + 1, 4);
    pos->addWidget(bSetCalibImage[static_cast<size_t>(k)], k + 1, 5);
    // k is captured by value because the loop variable is gone when the click comes. The handler
    // parses edits and can throw, and an exception must not escape into Qt's event loop, hence
    // RunShowingError.
    connect(bSetCalibImage[static_cast<size_t>(k)], &QPushButton::clicked, this, [this, k] { RunShowingError(this, [=, this] { bSetCalibImageClick(k + 1); }); });
  }
  eCalibInput = Edit(gbPositions, "eCalibInput");
  pos->addWidget(new QLabel("Input", gbPositions), 5, 0);
  pos->addWidget(eCalibInput, 5, 1, 1, 2);
  OKImage = new QLabel("Calibrated", gbPositions);
  OKImage->setObjectName("OKImage");
  OKImage->setStyleSheet("color: green; font-weight: bold");
  ErrImage = new QLabel("Calibrated", gbPositions);
  ErrImage->setObjectName("ErrImage");
  ErrImage->setStyleSheet("color: red; text-decoration: line-through");
  // Both labels share one cell; ShowCalibration makes exactly one of them visible.
  pos->addWidget(OKImage, 5, 3, 1, 2);
  pos->addWidget(ErrImage, 5, 3, 1, 2);
  left->addWidget(gbPositions);
  auto* gbBlob = new QGroupBox("Blob analysis", tsCalibration);
  gbBlob->setObjectName("gbBlobAnalysis");
  auto* blob = new QFormLayout(gbBlob);
  eThreshold1 = Edit(gbBlob, "eThreshold1");
  eThreshold2 = Edit(gbBlob, "eThreshold2");
  blob->addRow("Threshold (Low, High)", Row(gbBlob, eThreshold1, eThreshold2));
  eMorphology = Edit(gbBlob, "eMorphology");
  blob->addRow("Morphology (e=erode, d=dilate)", eMorphology);
  eSmoothFactor = Edit(gbBlob, "eSmoothFactor");
  blob->addRow("Smooth factor (count)", eSmoothFactor);
  left->addWidget(gbBlob);
  left->addStretch();
  auto* gbImages = new QGroupBox("Calibration images", tsCalibration);
  gbImages->setObjectName("gbCalibrationImages");
  auto* images = new QVBoxLayout(gbImages);
  pcCalibImages = new QTabWidget(gbImages);
  pcCalibImages->setObjectName("pcCalibImages");
  for (size_t k = 0; k < 4; ++k) {
    // The bitmap must exist before the view is built on its address. The unique_ptr keeps
    // ownership here; the view gets only the raw pointer, as it does for the overlay below.
    bitmaps_[k] = std::make_unique<TBitmap>();
    auto* view = new TOverlayImageWidget(pcCalibImages, bitmaps_[k].get());
    view->setObjectName("pbImage" + QString::number(k + 1));
    view->setMinimumSize(200, 160);
    view->SetOptions(118);
    view->SetShowClipboard(false);
    blobs_[k] = std::make_unique<TArrOverlay>("Blob");
    view->AddOverlay(blobs_[k].get());
    pbImage[k] = view;
    // Tabs are added in array order, so a tab's index is also the index into CalibImages;
    // bDeleteCalibImageClick relies on that.
    pcCalibImages->addTab(view, QString::number(k + 1));
  }
  images->addWidget(pcCalibImages, 1);
  auto* del = new QHBoxLayout;
  bDeleteCalibImage = new QPushButton("Delete this", gbImages);
  bDeleteCalibImage->setObjectName("bDeleteCalibImage");
  bDeleteCalibImages = new QPushButton("Delete all", gbImages);
  bDeleteCalibImages->setObjectName("bDeleteCalibImages");
  del->addWidget(bDeleteCalibImage);
  del->addWidget(bDeleteCalibImages);
  del->addStretch();
  images->addLayout(del);
  cal->addWidget(gbImages, 1);

  tsVisualization = AddPage("tsVisualization", "Visualization");
  auto* vis = new QVBoxLayout(tsVisualization);
  OverlayColorSelector = new TOverlayColorSelector(tsVisualization);
  OverlayColorSelector->setObjectName("OverlayColorSelector");
  vis->addWidget(OverlayColorSelector);

  // the grid follows the typing
  for (QLineEdit* e : {eStartX, eStartY, eEndX, eEndY, eOverlapX, eOverlapY, ePitchX, ePitchY})
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      // ToolToControls sets these edits one after another, and each altered text lands here.
      // Without the flag, Changed would run while later edits still show old values.
      if (filling_) return;
      try {
        // Only a test whether this edit's text can be read; the number is dropped. While typing
        // leaves it unreadable, no change is reported and no error is shown.
        TextToFloat(e->text());
      } catch (const std::exception&) {
        return;
      }
      Changed();
    });
  connect(bDeleteCalibImage, &QPushButton::clicked, this, [this] { bDeleteCalibImageClick(); });
  connect(bDeleteCalibImages, &QPushButton::clicked, this, [this] { bDeleteCalibImagesClick(); });
}

// The views are Qt children and are deleted by the base class, after the members bitmaps_ and
// blobs_ are gone. Detaching them here keeps them from holding dangling pointers in between.
TImageMergerConfig::~TImageMergerConfig() {
  // The cast gives null both for no tool and for a tool of another type, so either case skips the
  // calibration.
  if (auto* t = dynamic_cast<TImageMerger*>(Tool())) t->Calibrate();
  for (size_t k = 0; k < 4; ++k) {
    pbImage[k]->RemoveOverlay(blobs_[k].get());
    pbImage[k]->SetBitmap(nullptr);
  }
}

// Replaces the marks on image k, an index from 0. The old items are removed by name first,
// otherwise each refresh would add another pair. An empty contour adds nothing, so a mark that is
// no longer found disappears.
void TImageMergerConfig::ShowBlob(size_t k, const XYfArr& contour, XYf center) {
  TOverlay& o = *blobs_[k];
  o.DeleteItem("Blob");
  o.DeleteItem("Center");
  if (!contour.empty()) {
    o.SetVertexStyle(0, 0x8000, 0);
    o.SetPen(0, 0x8000, 1);
    // The name is what DeleteItem looks for on the next call; an unnamed item would stay on the
    // image.
    if (TOverlayPolygon* p = o.AddPolygon(contour)) p->name = "Blob";
    o.SetVertexStyle(4, 0x8000, 5);
    // The centre is drawn as a polygon of one point, with its own vertex style set just before.
    if (TOverlayPolygon* p = o.AddPolygon(XYfArr{center})) p->name = "Center";
  }
  o.Refresh();
  pbImage[k]->Invalidate();
}

// Calibrates first, so images, marks and state shown below belong to the tool's current settings.
// It does not update the grid: a caller that changed grid inputs must call UpdateGrid before this.
void TImageMergerConfig::ShowCalibration() {
  auto* t = static_cast<TImageMerger*>(Tool());
  if (!t) return;
  t->Calibrate();
  for (size_t k = 0; k < 4; ++k) {
    const cv::Mat& m = t->CalibImages[k];
    // Declared outside the block because the bitmap has to outlive the ArrScope. It stays null for
    // an empty image, which leads to a fresh blank bitmap below.
    std::unique_ptr<TBitmap> shown;
    if (!m.empty()) {
      ArrScope scope(ArrState());
      shown = ArrayToBitmap(kravik::matToArr(ArrState(), m, kravik::t::uint8));
    }
    if (shown)
      bitmaps_[k]->Assign(*shown);
    else
      bitmaps_[k] = std::make_unique<TBitmap>();
    // Needed after the blank case above, where the assignment destroyed the bitmap the view was
    // still pointing to.
    pbImage[k]->SetBitmap(bitmaps_[k].get());
    // each image its own mark, found or not, whether the calibration as a whole holds or not
    ShowBlob(k, t->MarkContours[k], t->MarkPoints[k]);
  }
  OKImage->setVisible(t->Calibrated);
  ErrImage->setVisible(!t->Calibrated);
  eGridSizeX->setText(QString::number(t->GridSize.x));
  eGridSizeY->setText(QString::number(t->GridSize.y));
  eImgSizeX->setText(QString::number(t->ImgSize.x));
  eImgSizeY->setText(QString::number(t->ImgSize.y));
}

// The cast to TImageMerger is unchecked, so the caller must pass a tool of that type.
void TImageMergerConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& t = static_cast<TImageMerger&>(tool);
  filling_ = true;
  FillToolReferenceCombo(tool, cbReference);
  eDestImage->setText(QString::fromStdString(t.Destination));
  Show(eStartX, eStartY, t.ImageStart, 3);
  Show(eEndX, eEndY, t.ImageEnd, 3);
  Show(eOverlapX, eOverlapY, t.Overlap, 3);
  // Pitch gets seven decimals because the shown text is what ControlsToTool reads back: with
  // three, 0.0012345 would return as 0.001.
  Show(ePitchX, ePitchY, t.Pitch, 7);
  for (size_t k = 0; k < 4; ++k) {
    Show(ePosX[k], ePosY[k], t.Position[k], 3);
    Show(eRobotX[k], eRobotY[k], t.Robot[k], 3);
  }
  eCalibInput->setText(QString::fromStdString(t.CalibInput));
  eThreshold1->setText(FloatText(t.Threshold1, 3));
  eThreshold2->setText(FloatText(t.Threshold2, 3));
  eMorphology->setText(QString::fromStdString(t.Morphology));
  eSmoothFactor->setText(QString::number(t.SmoothFactor));
  // The selector receives the address of the tool's item list, not a copy; of the selector's
  // state, ControlsToTool copies back only the Visible switch.
  OverlayColorSelector->SetItems(&t.OverlayItems());
  OverlayColorSelector->SetShowGraphics(t.Visible);
  // The flag can drop before ShowCalibration, since the edits written there are not among the
  // watched ones.
  filling_ = false;
  ShowCalibration();
}

// Parses each numeric edit and drops the result, so bad text throws while the tool is still
// untouched. The names, the calibration input and the morphology text are not checked.
void TImageMergerConfig::ValidateControls() {
  TCustomCheckerToolConfig::ValidateControls();
  for (QLineEdit* e : {eStartX, eStartY, eEndX, eEndY, eOverlapX, eOverlapY, ePitchX, ePitchY, eThreshold1, eThreshold2})
    TextToFloat(e->text());
  for (size_t k = 0; k < 4; ++k)
    for (QLineEdit* e : {ePosX[k], ePosY[k], eRobotX[k], eRobotY[k]}) TextToFloat(e->text());
  TextToInt(eSmoothFactor->text());
}

// Writes field by field while parsing, so the edits should have passed ValidateControls; a throw
// halfway would leave the earlier fields already changed.
void TImageMergerConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  auto* t = static_cast<TImageMerger*>(Tool());
  if (!t) return;
  ApplyReferenceCombo(*t, cbReference);
  t->Destination = eDestImage->text().trimmed().toStdString();
  t->ImageStart = Point(eStartX, eStartY);
  t->ImageEnd = Point(eEndX, eEndY);
  t->Overlap = Point(eOverlapX, eOverlapY);  // no step to tile with (100 % or more) keeps the grid
  t->Pitch = Point(ePitchX, ePitchY);
  for (size_t k = 0; k < 4; ++k) {
    t->Position[k] = Point(ePosX[k], ePosY[k]);
    t->Robot[k] = Point(eRobotX[k], eRobotY[k]);
  }
  t->CalibInput = eCalibInput->text().trimmed().toStdString();
  t->Threshold1 = Single(eThreshold1);
  t->Threshold2 = Single(eThreshold2);
  // Taken exactly as typed, without the trimming that the image names get.
  t->Morphology = eMorphology->text().toStdString();
  t->SmoothFactor = TextToInt(eSmoothFactor->text());
  t->Visible = OverlayColorSelector->GetShowGraphics();
  // Both calls need the new field values, so they come after all assignments. ShowCalibration then
  // reads GridSize, which must be up to date by that point.
  t->Calibrate();
  t->UpdateGrid();
  ShowCalibration();
}

// k counts from 1; anything outside 1 to 4 is ignored, as is a click without a tool.
void TImageMergerConfig::bSetCalibImageClick(int k) {
  auto* t = static_cast<TImageMerger*>(Tool());
  if (!t || k < 1 || k > 4) return;
  Changed();
  // For k = 3 the index is 2: the edits named eRobot3X and ePos3X are read, SetCalibImage still
  // gets 3, and the tab at index 2 is brought forward.
  const size_t i = static_cast<size_t>(k - 1);
  t->SetCalibImage(k, eCalibInput->text().trimmed().toStdString(), Point(eRobotX[i], eRobotY[i]), Point(ePosX[i], ePosY[i]));
  // Refills all edits from the tool, so typed text that the tool has not taken by now is replaced.
  ToolToControls(*t);
  pcCalibImages->setCurrentIndex(k - 1);
}

// Empties the image on the current tab but keeps its slot, so the other images keep their numbers
// and the position and robot values stay.
void TImageMergerConfig::bDeleteCalibImageClick() {
  auto* t = static_cast<TImageMerger*>(Tool());
  if (!t) return;
  const int page = pcCalibImages->currentIndex();
  // currentIndex is -1 when no tab is current, hence the lower bound. A released cv::Mat reports
  // empty, which makes ShowCalibration put up a blank bitmap.
  if (page >= 0 && page < 4) t->CalibImages[static_cast<size_t>(page)].release();
  t->Calibrate();
  t->UpdateGrid();
  ToolToControls(*t);
  pcCalibImages->setCurrentIndex(page);
}

void TImageMergerConfig::bDeleteCalibImagesClick() {
  auto* t = static_cast<TImageMerger*>(Tool());
  if (!t) return;
  const int page = pcCalibImages->currentIndex();
  // The reference matters: releasing a copy would leave the tool's own image in place.
  for (cv::Mat& m : t->CalibImages) m.release();
  // Calibration and grid are renewed before the refill, because ToolToControls shows the grid size
  // but does not compute it.
  t->Calibrate();
  t->UpdateGrid();
  ToolToControls(*t);
  pcCalibImages->setCurrentIndex(page);
}

}  // namespace zyl
