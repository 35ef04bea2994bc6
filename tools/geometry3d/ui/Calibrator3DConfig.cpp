/*
 * Lets the user gather images of a grid, find the grid corners in each, and fit one calibration to
 * them. The work is done on images_, a private copy that ToolToControls fills and ControlsToTool
 * writes back. A click handler usually changes an entry or the reference, calls ClearCalibration
 * because the old result no longer fits, and ends with UpdateControls for button and label states
 * and Redraw for the overlays. The current tab picks the entry the handlers work on, so tabs and
 * images_.Items must keep the same order and length. Corners must be computed for the active
 * entries before CalibrateClick can run.
 */
#include "tools/geometry3d/ui/Calibrator3DConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/GrayBitmap.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Clipboard.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/KravikPack.h"
#include "views/ArrOverlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using namespace frameui;
using namespace geo3d;

namespace {

// The values index buttons_, kButtonNames and kButtonCaptions, so a new button needs an entry at
// the same position in both tables and a larger count wherever 13 is used.
enum TButton {
  kLoadAsNew, kSave, kGetCurrentAsNew, kLoad, kGetCurrent, kNew, kDelete, kPickPoints, kUnpickPoints, kCompute,
  kComputeAll, kSetOrigin, kCalibrate
};
const char* const kButtonNames[13] = {"bLoadAsNew", "bSave",         "bGetCurrentAsNew", "bLoad",     "bGetCurrent",
                                      "bNew",       "bDelete",       "bPickPoints",      "bUnpickPoints", "bCompute",
                                      "bComputeAll", "bSetOrigin",   "bCalibrate"};
const char* const kButtonCaptions[13] = {"Load as new", "Save",         "Get current as new", "Load",    "Get current",
                                         "New",         "Delete",       "Pick points",        "Unpick points", "Compute",
                                         "Compute all", "Set origin",   "Calibrate"};
// Indexed by the combo box position, so the order must match the items added in the constructor.
// That position is also what the tool stores as FocalModelIndex.
const char* const kFocalDescriptions[3] = {"F32: Full focal model: rectangular pixels, skew",
                                           "F22: Rectangular pixel model, no skew", "F12: Square pixel model, no skew"};
// The same rule holds here for DistortModelIndex: position 0 is D32 and position 4 is D1, as in
// the combo box.
const char* const kDistortDescriptions[5] = {"D32: 3 radial and 2 tangential distortion parameters",
                                             "D22: 2 radial and 2 tangential distortion parameters",
                                             "D30: 3 radial distortion parameters", "D20: 2 radial distortion parameters",
                                             "D1: Fast distortion model, single radial parameter"};
// Red sits in the lowest byte, then green, then blue: 0x0000FF is red, and 0xFFFF00 is blue plus
// green, which gives cyan.
constexpr TOverlayColor kRedColour = 0x0000FF, kGreen = 0x8000, kYellowColour = 0xFFFF, kCyanColour = 0xFFFF00;
const char* const kFilter = "Bitmaps (*.bmp)";

// Shows the system's wait cursor while it lives.
class TWaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair to
  // a scope keeps them balanced when a handler returns early or an exception passes through.
  TWaitCursor() {
    if (QApplication::instance()) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TWaitCursor() {
    if (QApplication::instance()) QApplication::restoreOverrideCursor();
  }
};

// The state must be 0 to 3, as the index is not checked. For tabs, 0 is an inactive image, 1 a
// good one, 2 the reference and 3 an active one without a good grid. The calibration state uses
// just 0 and 1.
QIcon StateIcon(int state) {
  static const QStyle::StandardPixmap icons[4] = {QStyle::SP_DialogCancelButton, QStyle::SP_DialogApplyButton,
                                                  QStyle::SP_DialogYesButton, QStyle::SP_MessageBoxWarning};
  return QApplication::style()->standardIcon(icons[state]);
}

}  // namespace

// Builds the controls, binds them to the tool's variables and connects the buttons. The bitmaps
// and overlays are made in the initializer list because the image widgets below are given raw
// pointers to them.
TCalibrator3DConfig::TCalibrator3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TCalibrator3DConfig", false),
      view_(std::make_unique<TBitmap>()),
      lens_(std::make_unique<TBitmap>()),
      overlay_(std::make_unique<TArrOverlay>("Calibration")),
      lensOverlay_(std::make_unique<TArrOverlay>("LensCalibration")) {
  using T = TCalibrator3D;
  QGroupBox* image = AddGroup("gbCurrentImage", "Current calibration image");
  QGridLayout* g = GridOf(image);
  // Each button starts as a child of the image group. Those later added to the layout of the state
  // group are moved to that parent by Qt.
  for (int b = 0; b < 13; ++b) buttons_[b] = Button(image, kButtonNames[b], kButtonCaptions[b]);
  const int order[7] = {kLoadAsNew, kSave, kGetCurrentAsNew, kLoad, kGetCurrent, kNew, kDelete};
  // Four buttons go on a row: position 3 (Load) ends row 0, and position 4 (Get current) starts
  // row 1 at column 0.
  for (int i = 0; i < 7; ++i) g->addWidget(buttons_[order[i]], i / 4, i % 4);
  QGroupBox* grid = AddGroup("gbGrid", "Grid");
  AddFloat(grid, "Grid size odd", "eGridSizeOdd", nullptr, 6, Var(&T::GridSizeOdd));
  AddFloat(grid, "Grid size even", "eGridSizeEven", nullptr, 6, Var(&T::GridSizeEven));
  QLineEdit* unit = Edit(grid, "eUnit");
  AddLabel(grid, "Unit", GridOf(grid)->rowCount(), 0, unit);
  // Adding the label has already made the new row, so the edit takes rowCount() - 1 to land beside
  // it.
  GridOf(grid)->addWidget(unit, GridOf(grid)->rowCount() - 1, 1);
  // The first function copies the tool's value to the control, the second writes the control back
  // to the tool. The other Bind calls below follow the same pattern.
  Bind([unit](TCustomCheckerTool& t) { unit->setText(ToQ(As<T>(t).Unit->Constant)); },
       [unit](TCustomCheckerTool& t) { As<T>(t).Unit->Constant = ToStd(unit->text()); });
  auto* focal = new QComboBox(grid);
  focal->setObjectName("cbFocalModel");
  focal->addItems({"F32", "F22", "F12"});
  auto* distort = new QComboBox(grid);
  distort->setObjectName("cbDistortModel");
  distort->addItems({"D32", "D22", "D30", "D20", "D1"});
  for (QComboBox* c : {focal, distort}) {
    const int r = GridOf(grid)->rowCount();
    AddLabel(grid, c == focal ? "Focal model" : "Distort model", r, 0, c);
    GridOf(grid)->addWidget(c, r, 1);
  }
  // the edits and models a number wide, the room left after them
  for (const char* n : {"eGridSizeOdd", "eGridSizeEven"}) NumberWide(grid->findChild<QLineEdit*>(n));
  NumberWide(unit);
  // The combo boxes copy the width of the unit edit, so its NumberWide call has to come first.
  for (QComboBox* c : {focal, distort}) c->setFixedWidth(unit->minimumWidth());
  GridOf(grid)->setColumnStretch(1, 0);
  GridOf(grid)->setColumnStretch(2, 1);
  // The tool's value may lie outside the list, so it is clamped: 7 selects item 2 and -1 selects
  // item 0. The write back takes the item then selected.
  Bind([focal](TCustomCheckerTool& t) { focal->setCurrentIndex(std::clamp(As<T>(t).FocalModelIndex->Value(), 0, 2)); },
       [focal](TCustomCheckerTool& t) { As<T>(t).FocalModelIndex->Constant = focal->currentIndex(); });
  Bind([distort](TCustomCheckerTool& t) { distort->setCurrentIndex(std::clamp(As<T>(t).DistortModelIndex->Value(), 0, 4)); },
       [distort](TCustomCheckerTool& t) { As<T>(t).DistortModelIndex->Constant = distort->currentIndex(); });
  // Qt sends activated when the user picks an item, not on setCurrentIndex, so loading a tool
  // leaves the status line alone.
  connect(focal, &QComboBox::activated, this, [this](int i) { SetStatus(kFocalDescriptions[std::clamp(i, 0, 2)], false); });
  connect(distort, &QComboBox::activated, this,
          [this](int i) { SetStatus(kDistortDescriptions[std::clamp(i, 0, 4)], false); });

  QGroupBox* state = AddGroup("gbState", "Grid state");
  QGridLayout* sg = GridOf(state);
  // Makes a caption and, one column to its right, the value label that is returned. The value
  // shows "-?-" until UpdateControls has a picked, active image to report on.
  const auto display = [&](const char* name, const char* caption, int row, int column) {
    QLabel* v = Label(state, name, "-?-");
    sg->addWidget(Label(state, QString("l") + caption, caption), row, column);
    sg->addWidget(v, row, column + 1);
    return v;
  };
  rows_ = display("lRowsValue", "Rows:", 0, 0);
  cols_ = display("lColsValue", "Cols:", 0, 2);
  found_ = display("lFoundValue", "Found:", 1, 0);
  imageStatus_ = Label(state, "lImageStatus", "-?-");
  sg->addWidget(imageStatus_, 1, 2, 1, 2);
  sg->addWidget(Label(state, "lStatusCaption", "Status:"), 2, 0);
  stateImage_ = Label(state, "imCalibrated", "");
  state_ = Label(state, "lCalibrated", "Not calibrated");
  auto* stateRow = new QHBoxLayout;
  stateRow->addWidget(stateImage_);
  stateRow->addWidget(state_, 1);
  sg->addLayout(stateRow, 2, 1, 1, 3);
  status_ = Label(state, "lStatusLine", "");
  sg->addWidget(status_, 3, 0, 1, 4);
  const int act[6] = {kPickPoints, kUnpickPoints, kCompute, kComputeAll, kSetOrigin, kCalibrate};
  // Fills rows 4 and 5 from column 1, three to a row. Position 4 (Set origin) gives row 4 + 1 = 5
  // and column 1 + 1 = 2.
  for (int i = 0; i < 6; ++i) sg->addWidget(buttons_[act[i]], 4 + i / 3, i % 3 + 1);
  rbReference_ = Radio(state, "rbReference", "Image is reference");
  // UpdateControls sets and clears this button from reference_. Without auto-exclusion it does so
  // independently of other radio buttons under the same parent.
  rbReference_->setAutoExclusive(false);
  cbActive_ = Check(state, "cbActive", "Image is active");
  sg->addWidget(rbReference_, 6, 0, 1, 2);
  sg->addWidget(cbActive_, 6, 2, 1, 2);
  QCheckBox* residuals = AddBool(state, "cbShowResiduals", "Show residuals", Var(&T::ShowResidual), 7, 1);
  AddFloat(state, "Gain", "eResidualGain", nullptr, 3, Var(&T::ResidualGain), 7, 2);
  // These three boxes are not bound to the tool. ComputeEntry looks them up by object name, so a
  // change shows at the next computation and not at once.
  QCheckBox* counting = Check(state, "cbShowCounting", "Show counting details");
  QCheckBox* corners = Check(state, "cbShowCorners", "Show corner details");
  QCheckBox* traces = Check(state, "cbShowTracelines", "Show tracelines");
  sg->addWidget(counting, 8, 0, 1, 2);
  sg->addWidget(corners, 8, 2, 1, 2);
  sg->addWidget(traces, 9, 0, 1, 2);

  QGroupBox* views = AddGroup("gbViews", "Images");
  pcViews = new QTabWidget(views);
  pcViews->setObjectName("pcViews");
  (new QVBoxLayout(views))->addWidget(pcViews);
  auto* calPage = new QWidget(pcViews);
  calPage->setObjectName("tsCalibration");
  auto* calLayout = new QVBoxLayout(calPage);
  tcImages = new QTabBar(calPage);
  tcImages->setObjectName("tcImages");
  tcImages->setExpanding(false);
  calLayout->addWidget(tcImages);
  pbCalibration = new TOverlayImageWidget(calPage);
  pbCalibration->setObjectName("pbCalibration");
  pbCalibration->setMinimumSize(400, 300);
  pbCalibration->SetOptions(71);
  // Code that puts a new bitmap in view_ has to call SetBitmap again, as ShowNewView does, or the
  // widget would be left with the bitmap just destroyed.
  pbCalibration->SetBitmap(view_.get());
  pbCalibration->AddOverlay(overlay_.get());
  calLayout->addWidget(pbCalibration, 1);
  pcViews->addTab(calPage, "Calibration");
  auto* lensPage = new QWidget(pcViews);
  lensPage->setObjectName("tsLensCorrection");
  auto* lensLayout = new QVBoxLayout(lensPage);
  pbLens = new TOverlayImageWidget(lensPage);
  pbLens->setObjectName("pbLens");
  pbLens->setMinimumSize(400, 300);
  pbLens->SetOptions(70);
  pbLens->SetBitmap(lens_.get());
  pbLens->AddOverlay(lensOverlay_.get());
  lensLayout->addWidget(pbLens, 1);
  auto* gainBox = new QWidget(lensPage);
  lensLayout->addWidget(gainBox);
  AddFloat(gainBox, "Distortion visualization gain", "eDistortGain", nullptr, 3, Var(&T::DistortGain));
  pcViews->addTab(lensPage, "Lens correction");

  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  QGroupBox* settings = AddGroup("gbCalibrationSettings", "Calibration settings", tsAdvanced);
  AddFloat(settings, "Focal distance", "eFocalDist", nullptr, 3, Var(&T::FocalDist));
  AddFloat(settings, "Iris", "eIris", nullptr, 3, Var(&T::Iris));
  AddFloat(settings, "CCD pixel  (um)", "eCCDPix", nullptr, 3, Var(&T::CCDPix));
  QGroupBox* axis = AddGroup("gbAxisSize", "3D axis size", tsAdvanced);
  GridOf(axis)->addWidget(Label(axis, "lAxisLength", "Axis visualization length"), 0, 0, 1, 3);
  AddXYZ(axis, {"X", "Y", "Z"}, {"eAxisX", "eAxisY", "eAxisZ"},
         {"bBrowseAxisX", "bBrowseAxisY", "bBrowseAxisZ"}, 3, [](TCustomCheckerTool& t) { return As<T>(t).AxisLength; });

  tsTracelines = AddColumnPage("tsTracelines", "Tracelines");
  QGroupBox* r = AddGroup("gbCounting", "Counting rectangles", tsTracelines);
  AddFloat(r, "Trace comb start", "eRTraceStart", nullptr, 3, Var(&T::RTraceStart));
  AddFloat(r, "Trace comb end", "eRTraceEnd", nullptr, 3, Var(&T::RTraceEnd));
  AddInt(r, "Trace line count", "eRTraceLineCount", nullptr, Var(&T::RTraceLineCount));
  AddFloat(r, "Trace line elongation", "eRTraceLineElongation", nullptr, 3, Var(&T::RTraceLineElongation));
  // The members are matched by position to the fields of TTraceVars. Several share a type, so
  // swapping two of them could compile and still bind an edit to the wrong variable.
  QCheckBox* rp = AddTraceSettings(r, 'R', {&T::RLineWidth, &T::RSampleStep, &T::RSmoothBase, &T::RSmoothCount,
                                             &T::RThreshold, &T::RPThresholdActive, &T::RPThreshold, &T::RFitTolerance,
                                             &T::RGoodCount});
  QGroupBox* c = AddGroup("gbCorners", "Finding corners", tsTracelines);
  AddFloat(c, "Trace comb width/length", "eCSize", nullptr, 3, Var(&T::CSize));
  AddFloat(c, "Trace line distance", "eCTraceLineDist", nullptr, 3, Var(&T::CTraceLineDist));
  QCheckBox* cp = AddTraceSettings(c, 'C', {&T::CLineWidth, &T::CSampleStep, &T::CSmoothBase, &T::CSmoothCount,
                                             &T::CThreshold, &T::CPThresholdActive, &T::CPThreshold, &T::CFitTolerance,
                                             &T::CGoodCount});
  // the two groups side by side: one above the other they made every page as high as both
  FlowGroupsIntoColumns(tsTracelines, 2);
  // "Percent threshold" opens its edit and turns the absolute one into the minimum.
  for (auto [box, edit, label] : {std::tuple{rp, "eRPThreshold", "lRThreshold"}, std::tuple{cp, "eCPThreshold", "lCThreshold"}}) {
    // The captures are copies because the function outlives this loop. It runs only when the box
    // changes, so UpdateControls sets the same state for a box that a newly loaded tool leaves as
    // it was.
    const auto follow = [this, box, edit, label] {
      findChild<QWidget*>(edit)->setEnabled(box->isChecked());
      findChild<QLabel*>(label)->setText(box->isChecked() ? "Min threshold" : "Threshold");
    };
    connect(box, &QCheckBox::toggled, this, follow);
  }

  connect(buttons_[kNew], &QPushButton::clicked, this, [this] { NewClick(); });
  connect(buttons_[kDelete], &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(buttons_[kGetCurrent], &QPushButton::clicked, this, [this] { GetCurrentClick(); });
  connect(buttons_[kLoad], &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(buttons_[kSave], &QPushButton::clicked, this, [this] { SaveClick(); });
  // NewClick appends an entry and selects its tab, so the second call works on the new entry. The
  // order matters for the next button too, where cancelling the file prompt leaves the new entry
  // without an image.
  connect(buttons_[kGetCurrentAsNew], &QPushButton::clicked, this, [this] { NewClick(); GetCurrentClick(); });
  connect(buttons_[kLoadAsNew], &QPushButton::clicked, this, [this] { NewClick(); LoadClick(); });
  connect(buttons_[kPickPoints], &QPushButton::clicked, this, [this] { PickPointsClick(); });
  connect(buttons_[kUnpickPoints], &QPushButton::clicked, this, [this] { UnpickPointsClick(); });
  connect(buttons_[kCompute], &QPushButton::clicked, this, [this] { ComputeClick(); });
  connect(buttons_[kComputeAll], &QPushButton::clicked, this, [this] { ComputeAllClick(); });
  connect(buttons_[kSetOrigin], &QPushButton::clicked, this, [this] { SetOriginClick(); });
  connect(buttons_[kCalibrate], &QPushButton::clicked, this, [this] { CalibrateClick(); });
  // Connected to clicked rather than toggled, so the setChecked calls in UpdateControls and
  // ShowEntryImage do not run these handlers.
  connect(rbReference_, &QRadioButton::clicked, this, [this] { ReferenceClick(); });
  connect(cbActive_, &QCheckBox::clicked, this, [this] { ActiveClick(); });
  connect(residuals, &QCheckBox::clicked, this, [this] { Redraw(); });
  connect(tcImages, &QTabBar::currentChanged, this, [this] {
    // RebuildTabs removes and adds tabs one by one, and in between the tab index does not match
    // images_. The flag keeps this handler from acting on such a half-built state.
    if (updating_) return;
    ShowEntryImage();
    UpdateControls();
    Redraw();
  });
  // Picking points and setting the origin depend on how many points the clipboard holds, so button
  // states are worked out again whenever it changes. The subscription is keyed by this object and
  // is ended in the destructor.
  if (QApplication::instance()) SubscribeClipboardChange(this, [this](const void*) { UpdateControls(); });
}

// The image widgets are Qt children and die in the base class destructor, after the members here
// are gone. Overlays and bitmaps are therefore detached first, so that no widget is left with a
// pointer to a destroyed one.
TCalibrator3DConfig::~TCalibrator3DConfig() {
  if (QApplication::instance()) UnsubscribeClipboardChange(this);
  pbCalibration->RemoveOverlay(overlay_.get());
  pbCalibration->SetBitmap(nullptr);
  pbLens->RemoveOverlay(lensOverlay_.get());
  pbLens->SetBitmap(nullptr);
  ClearCalibration();
}

// Null when there is no tool or it is of another type, so callers must check the result.
TCalibrator3D* TCalibrator3DConfig::CalTool() const { return dynamic_cast<TCalibrator3D*>(Tool()); }

// Gives -1 when no tab is current, and also when the tab index lies beyond the image list.
int TCalibrator3DConfig::Selected() const {
  const int i = tcImages->currentIndex();
  return i >= 0 && i < static_cast<int>(images_.Items.size()) ? i : -1;
}

// The entry stays owned by images_.Items. The pointer survives growth of the list, because the
// items are held by unique_ptr, but not the erasure of that entry or a reload of the images.
TSaveData* TCalibrator3DConfig::Entry() {
  const int i = Selected();
  return i >= 0 ? images_.Items[static_cast<size_t>(i)].get() : nullptr;
}

void TCalibrator3DConfig::SelectImage(int index) { tcImages->setCurrentIndex(index); }

void TCalibrator3DConfig::SetStatus(const QString& text, bool error) {
  status_->setText(text);
  status_->setStyleSheet(error ? "color: red; font-weight: bold;" : "");
}

// Adds the same nine settings for either group, with the letter inside each object name: 'R' gives
// "eRLineWidth" and 'C' gives "eCLineWidth". ReadEdits finds the controls by these names, so both
// places must agree. The percent box is returned for the caller to connect.
QCheckBox* TCalibrator3DConfig::AddTraceSettings(QGroupBox* g, char letter, const TTraceVars& v) {
  const std::string p(1, letter);
  const auto name = [&p](const char* lead, const char* rest) { return lead + p + rest; };
  AddInt(g, "Line width", name("e", "LineWidth").c_str(), nullptr, Var(v.LineWidth));
  AddFloat(g, "Sample step", name("e", "SampleStep").c_str(), nullptr, 3, Var(v.SampleStep));
  AddInt(g, "Smooth base", name("e", "SmoothBase").c_str(), nullptr, Var(v.SmoothBase));
  AddInt(g, "Smooth counter", name("e", "SmoothCount").c_str(), nullptr, Var(v.SmoothCount));
  AddFloat(g, "Threshold", name("e", "Threshold").c_str(), nullptr, 3, Var(v.Threshold));
  QCheckBox* percent =
      AddBool(g, name("cb", "PThresholdActive").c_str(), "Percent threshold", Var(v.PThresholdActive), -1, 1);
  // Placed on the last row already in use instead of a new one, so that the percent edit sits
  // beside its check box.
  AddFloat(g, "", name("e", "PThreshold").c_str(), nullptr, 3, Var(v.PThreshold), GridOf(g)->rowCount() - 1, 0);
  AddFloat(g, "Fit tolerance", name("e", "FitTolerance").c_str(), nullptr, 3, Var(v.FitTolerance));
  AddInt(g, "Minimum number of points", name("e", "GoodCount").c_str(), nullptr, Var(v.GoodCount));
  return percent;
}

// Starts from the tool's settings, or defaults without a tool, and lays the current control values
// over them. Computing and calibrating therefore use what is on screen before it is applied, and a
// setting without a control here keeps the tool's value.
TCalibSettings TCalibrator3DConfig::ReadEdits() const {
  TCalibSettings s = CalTool() ? SettingsOf(*CalTool()) : TCalibSettings{};
  // The text is read as a floating number and cast to the field's own type, so an integer field
  // given 2.7 takes 2. A name with no matching edit leaves the field as it was.
  const auto num = [this](const char* name, auto& field) {
    if (auto* e = findChild<QLineEdit*>(name)) try {
        field = static_cast<std::decay_t<decltype(field)>>(TextToFloat(e->text()));
      } catch (const std::exception&) {
        // an edit that is not a number keeps the tool's value
      }
  };
  num("eGridSizeOdd", s.GridSizeOdd);
  num("eGridSizeEven", s.GridSizeEven);
  num("eFocalDist", s.FocalDist);
  num("eIris", s.Iris);
  num("eCCDPix", s.CCDPix);
  num("eRTraceStart", s.RTraceStart);
  num("eRTraceEnd", s.RTraceEnd);
  num("eRTraceLineCount", s.RTraceLineCount);
  num("eRTraceLineElongation", s.RTraceLineElongation);
  num("eRLineWidth", s.R.LineWidth);
  num("eRSampleStep", s.RSampleStep);
  num("eRSmoothBase", s.R.SmoothBase);
  num("eRSmoothCount", s.R.SmoothCount);
  num("eRThreshold", s.R.Threshold);
  num("eRPThreshold", s.R.PThreshold);
  // The edit called fit tolerance fills GoodFit, while the count of points below goes to
  // GoodCount.
  num("eRFitTolerance", s.R.GoodFit);
  num("eRGoodCount", s.R.GoodCount);
  num("eCSize", s.CSize);
  num("eCTraceLineDist", s.CTraceLineDist);
  num("eCLineWidth", s.C.LineWidth);
  num("eCSampleStep", s.CSampleStep);
  num("eCSmoothBase", s.C.SmoothBase);
  num("eCSmoothCount", s.C.SmoothCount);
  num("eCThreshold", s.C.Threshold);
  num("eCPThreshold", s.C.PThreshold);
  num("eCFitTolerance", s.C.GoodFit);
  num("eCGoodCount", s.C.GoodCount);
  // From here on the lookups are used without a null test, so these controls must exist under
  // exactly these names.
  s.R.PThresholdActive = findChild<QCheckBox*>("cbRPThresholdActive")->isChecked();
  s.C.PThresholdActive = findChild<QCheckBox*>("cbCPThresholdActive")->isChecked();
  s.Unit = ToStd(findChild<QLineEdit*>("eUnit")->text());
  s.FocalModelIndex = findChild<QComboBox*>("cbFocalModel")->currentIndex();
  s.DistortModelIndex = findChild<QComboBox*>("cbDistortModel")->currentIndex();
  return s;
}

// Drops the calibration and the lines derived from it for all images, since one result covers the
// whole set. It also blanks the status line, so a message meant to stay must be set after this
// call. run_ keeps its old figures, but calibrated_ marks them as not to be used.
void TCalibrator3DConfig::ClearCalibration() {
  // calib_ is an array that holds further arrays, so the whole tree is freed.
  if (calib_) kravik::_delArrTree(GlobalArrState, calib_);
  calib_ = nullptr;
  calibrated_ = false;
  images_.DistLines.clear();
  images_.HasDistLines = false;
  for (auto& e : images_.Items) {
    e->ResLines.clear();
    e->HasResLines = false;
  }
  if (status_) SetStatus("", false);
}

// Makes one tab per image, captioned from 1, and shows the selected one. The selection is clamped:
// 5 with three images gives 2, and an empty list gives -1.
void TCalibrator3DConfig::RebuildTabs(int select) {
  updating_ = true;
  while (tcImages->count() > 0) tcImages->removeTab(0);
  for (size_t i = 0; i < images_.Items.size(); ++i) tcImages->addTab(QString::number(i + 1));
  updating_ = false;
  tcImages->setCurrentIndex(images_.Items.empty() ? -1 : std::clamp(select, 0, static_cast<int>(images_.Items.size()) - 1));
  // Called directly because Qt sends no change signal when the index is already current. The first
  // tab added becomes current by itself, so selecting 0 would otherwise show nothing new.
  ShowEntryImage();
}

// Loads the selected entry's picture into view_, or an empty bitmap when there is none. Search
// details go first because they belong to the image shown before.
void TCalibrator3DConfig::ShowEntryImage() {
  ClearDetails();
  const TSaveData* e = Entry();
  if (e && e->Image)
    ArrayToBitmapInto(e->Image, *view_);
  else
    view_->Assign(TBitmap());
  pbCalibration->SetBitmap(view_.get());
  updating_ = true;
  cbActive_->setChecked(e && e->Active);
  updating_ = false;
}

// Writes the displayed bitmap back to the selected entry as an array, or null when the view is
// empty. view_ must thus already hold the entry's new picture.
void TCalibrator3DConfig::StoreViewImage() {
  TSaveData* e = Entry();
  if (!e) return;
  void* m = view_->Empty() ? nullptr : BitmapToArray(GlobalArrState, view_.get());
  // The array is unchained before it is used further, as are the others this class creates, and is
  // freed below once SetImage has had it.
  if (m) kravik::_unchainArr(GlobalArrState, m);
  e->SetImage(m);
  if (m) kravik::_delArr(GlobalArrState, m);
}

// A new entry has neither image nor corners, and it changes the set, so the calibration goes. The
// last tab is selected to make the new entry the current one.
void TCalibrator3DConfig::NewClick() {
  images_.Items.push_back(std::make_unique<TSaveData>());
  ClearCalibration();
  RebuildTabs(static_cast<int>(images_.Items.size()) - 1);
  UpdateControls();
  Redraw();
}

void TCalibrator3DConfig::DeleteClick() {
  const int i = Selected();
  if (i < 0) return;
  images_.Items.erase(images_.Items.begin() + i);
  ClearCalibration();
  // The tab that moves into the gap is selected, or the new last one: deleting index 2 of three
  // gives min(2, 1) = 1, and deleting the only image gives -1.
  const int selected = std::min(i, static_cast<int>(images_.Items.size()) - 1);
  RebuildTabs(selected);
  // The reference index stays unless it lies above the new selection or names an inactive
  // image (or none is left).
  if (reference_ < 0 || reference_ > selected ||
      reference_ >= static_cast<int>(images_.Items.size()) || !images_.Items[static_cast<size_t>(reference_)]->Active) {
    // With reference 2 of four images, deleting index 1 keeps 1 selected, and since 2 > 1 the
    // reference is dropped. The message comes after ClearCalibration, which would have blanked it.
    reference_ = -1;
    SetStatus("No reference image", false);
  }
  UpdateControls();
  Redraw();
}

// Call this after view_ has been given a new picture. Corners and the picked state described the
// old picture, so they are reset together with the calibration.
void TCalibrator3DConfig::ShowNewView(TSaveData& e) {
  ClearDetails();
  pbCalibration->SetBitmap(view_.get());
  e.Picked = e.Good = false;
  e.HasCorners = false;
  ClearCalibration();
}

// Takes a gray version of the image the tool currently has in the checker's cache. When the cache
// or the image is absent, the view and the entry's corner state stay as they are.
void TCalibrator3DConfig::GetCurrentClick() {
  TSaveData* e = Entry();
  TCustomCheckerTool* t = Tool();
  if (!e || !t) return;
  if (TImageCache* cache = t->Checker().ImageCache)
    if (TBitmap* b = cache->GetImage(t->GetImageIndex())) {
      // The assignment destroys the previous bitmap while pbCalibration is still set to it, so
      // ShowNewView has to follow at once.
      view_ = ToGrayBitmap(b);
      ShowNewView(*e);
    }
  StoreViewImage();
  UpdateControls();
  Redraw();
}

void TCalibrator3DConfig::LoadClick() {
  TSaveData* e = Entry();
  if (!e) return;
  const QString name = ZylPrompt().OpenPictureName("Load", QString(), kFilter, this);
  if (name.isEmpty()) return;
  // Emptied before loading, so a file that is missing or cannot be read leaves the entry without
  // an image instead of with the old one. Cancelling the prompt has returned before this and
  // changes nothing.
  view_->Assign(TBitmap());
  if (QFileInfo::exists(name)) {
    TBitmap loaded;
    try {
      loaded.LoadFromFile(name.toStdString());
      view_ = ToGrayBitmap(&loaded);
    } catch (const std::exception&) {
      if (Tool()) Tool()->ReportError(FormatLocal("Cannot open file %s", name.toStdString().c_str()));
    }
  }
  ShowNewView(*e);
  StoreViewImage();
  UpdateControls();
  Redraw();
}

void TCalibrator3DConfig::SaveClick() {
  if (!Entry()) return;
  QString name = ZylPrompt().SavePictureName("Save", QString(), kFilter, this);
  if (name.isEmpty()) return;
  // A name typed without an extension gets one: "grid" becomes "grid.bmp", while a name that has a
  // suffix is kept.
  if (QFileInfo(name).suffix().isEmpty()) name += ".bmp";
  try {
    view_->SaveToFile(name.toStdString());
  } catch (const std::exception& ex) {
    if (Tool()) Tool()->ReportError(ex.what());
  }
}

// Takes the four outer points from the clipboard polygon and searches the grid at once. The old
// corners are dropped first, so an unusable clipboard leaves the entry unpicked.
void TCalibrator3DConfig::PickPointsClick() {
  TSaveData* e = Entry();
  if (!e) return;
  TWaitCursor wait;
  e->Picked = e->Good = false;
  e->HasCorners = false;
  ClearCalibration();
  XYfArr points;
  int kind = 0;
  if (pbCalibration->ReadClipboardPolygon(points, kind) && OrderPickedCorners(points, e->P)) {
    // Clearing the text uses the points up: the clipboard no longer holds four of them, so the
    // button is disabled until new ones are copied.
    pbCalibration->SetClipboardText("");
    e->Picked = true;
    // The origin is an index into Qs, which the search fills anew, so an older index would point
    // to an unrelated corner.
    e->OrigIx = 0;
    ComputeEntry(*e, true);
  }
  UpdateControls();
  Redraw();
}

void TCalibrator3DConfig::UnpickPointsClick() {
  TSaveData* e = Entry();
  if (!e) return;
  // The four picked points go back to the clipboard before the entry is reset, so they can be
  // adjusted and picked again.
  pbCalibration->SetClipboardText(XYfArrToStr(XYfArr(e->P, e->P + 4), lkParen, 5));
  ClearDetails();
  e->Picked = e->Good = false;
  e->HasCorners = false;
  e->Qs.clear();
  e->Qi.clear();
  ClearCalibration();
  UpdateControls();
  Redraw();
}

// Runs the grid search for one entry with the values on screen. Pass draw only for the entry on
// display, since overlay_ lies over that picture. Callers clear the calibration beforehand,
// because doing it afterwards would wipe the status set here.
void TCalibrator3DConfig::ComputeEntry(TSaveData& e, bool draw) {
  TGridOutcome out;
  try {
    out = ComputeGrid(GlobalArrState, e, ReadEdits());
  } catch (const std::exception&) {
    // The error state of the array interpreter outlives the exception, so it is cleared here and
    // after a normal return, before later calls can meet it. Good is false, which keeps Calibrate
    // disabled.
    kravik::_clearErr(GlobalArrState);
    e.Good = false;
    SetStatus("Exception finding corners", true);
    return;
  }
  kravik::_clearErr(GlobalArrState);
  if (!out.Status.empty()) SetStatus(ToQ(out.Status), true);
  if (!draw) return;
  // Results of the previous search are removed before new ones are added. DeleteItem is repeated
  // per name until it finds nothing more, as many markers share one name.
  ClearDetails();
  for (const char* n : {"Corners", "ResLines"})
    while (overlay_->DeleteItem(n)) {
    }
  const bool traces = findChild<QCheckBox*>("cbShowTracelines")->isChecked();
  // Draws one stretch of each result list, from the first index up to but not including the
  // second. Empty stretches add nothing, and trace lines also need their own box checked.
  const auto details = [&](size_t t0, size_t t1, size_t l0, size_t l1, size_t p0, size_t p1) {
    if (traces && t1 > t0)
      if (TOverlayPolygon* p = overlay_->AddLineMarkers(out.TraceLines.data() + t0, static_cast<int>(t1 - t0), 0, 1))
        p->name = "Tracelines";
    if (l1 > l0)
      if (TOverlayPolygon* p = overlay_->AddLineMarkers(out.Lines.data() + l0, static_cast<int>(l1 - l0), 0, 1))
        p->name = "Lines";
    for (size_t k = p0; k < p1; ++k)
      if (TOverlayPolygon* p = overlay_->AddMarker(out.EdgePoints[k], 1, kCyanColour, 2)) p->name = "Edgepoints";
  };
  // Each list holds the counting phase first and the corner phase after it, split at the Counting
  // values. With 10 trace lines and a split of 4, this call draws 0 to 3 and the corner call draws
  // 4 to 9.
  if (findChild<QCheckBox*>("cbShowCounting")->isChecked())
    details(0, out.CountingTraceLines, 0, out.CountingLines, 0, out.CountingEdgePoints);
  if (findChild<QCheckBox*>("cbShowCorners")->isChecked()) {
    details(out.CountingTraceLines, out.TraceLines.size(), out.CountingLines, out.Lines.size(), out.CountingEdgePoints,
            out.EdgePoints.size());
    for (XYf p : out.RawPoints)
      if (TOverlayPolygon* m = overlay_->AddMarker(p, 4, kGreen, 3)) m->name = "Rawpoints";
  }
}

void TCalibrator3DConfig::ComputeClick() {
  TSaveData* e = Entry();
  if (!e || !e->Active || !e->Picked) return;
  TWaitCursor wait;
  // Must precede ComputeEntry, whose error message would otherwise be blanked.
  ClearCalibration();
  ComputeEntry(*e, true);
  UpdateControls();
  Redraw();
}

// Searches each image that is active and picked, but draws details for the displayed one alone.
// The status line is shared, so the last message set is the one that remains.
void TCalibrator3DConfig::ComputeAllClick() {
  TWaitCursor wait;
  ClearCalibration();
  for (auto& e : images_.Items)
    if (e->Active && e->Picked) ComputeEntry(*e, e.get() == Entry());
  UpdateControls();
  Redraw();
}

// Needs exactly one point on the clipboard and corners already found. The origin becomes the
// corner nearest to that point, so the point need not be exact.
void TCalibrator3DConfig::SetOriginClick() {
  TSaveData* e = Entry();
  XYfArr points;
  int kind = 0;
  if (!e || !e->HasCorners || e->Qs.empty() || !pbCalibration->ReadClipboardPolygon(points, kind) || points.size() != 1)
    return;
  // The comparison is strict, so the lower index wins a tie: distances 5, 2, 2 give corner 1.
  int best = 0;
  for (size_t j = 1; j < e->Qs.size(); ++j)
    if (DistXYf(e->Qs[j], points[0]) < DistXYf(e->Qs[static_cast<size_t>(best)], points[0])) best = static_cast<int>(j);
  e->OrigIx = best;
  pbCalibration->SetClipboardText("");
  ClearCalibration();
  UpdateControls();
  Redraw();
}

// Choosing another reference makes the calibration stale, while clicking the present one keeps it.
// UpdateControls then restores the check mark from reference_, so a click cannot leave the
// reference image unmarked.
void TCalibrator3DConfig::ReferenceClick() {
  const int i = Selected();
  if (i >= 0 && i != reference_) {
    reference_ = i;
    ClearCalibration();
  }
  UpdateControls();
  Redraw();
}

void TCalibrator3DConfig::ActiveClick() {
  TSaveData* e = Entry();
  if (!e) return;
  e->Active = cbActive_->isChecked();
  // Cleared before the message below is set. The reference must be an active image, so
  // deactivating it leaves none until the user picks another.
  ClearCalibration();
  if (!e->Active && Selected() == reference_) {
    reference_ = -1;
    SetStatus("No reference image", false);
  }
  UpdateControls();
  Redraw();
}

// Fits the calibration to the active images. If one of them lacks corners or a picture, it returns
// before the existing calibration is touched. After that point the old result is gone, whether or
// not the run succeeds.
void TCalibrator3DConfig::CalibrateClick() {
  TWaitCursor wait;
  const TCalibSettings settings = ReadEdits();
  for (const auto& e : images_.Items)
    if (e->Active && (!e->HasCorners || !e->Image)) return;
  ClearCalibration();
  try {
    TCalibrationRun run;
    if (RunCalibration(images_, reference_, settings, run)) {
      calib_ = run.Calibration;
      // Ownership passes to calib_, and the run's pointer is nulled so that the same tree is not
      // held in two places.
      run.Calibration = nullptr;
      // The run lists residuals for active images only, in order, so k advances on those alone.
      // With images 0 and 2 active, list 0 goes to image 0 and list 1 to image 2.
      size_t k = 0;
      for (auto& e : images_.Items)
        if (e->Active && k < run.ResLines.size()) {
          e->ResLines = run.ResLines[k++];
          e->HasResLines = true;
        }
      images_.DistLines = run.DistLines;
      images_.HasDistLines = true;
      // Moved only after the line lists have been copied out, as the move may leave them empty.
      run_ = std::move(run);
      // Marks the figures in run_ as belonging to calib_. A calibration loaded from the tool
      // leaves this false, so ControlsToTool does not write figures for it.
      calibrated_ = true;
      SetStatus(FormatInvariant("Calibrated, RMS=%.4f", run_.Rms).c_str(), false);
    }
  } catch (const std::exception&) {
    // The interpreter has printed its traceback.
    ClearCalibration();
  }
  kravik::_clearErr(GlobalArrState);
  UpdateControls();
  Redraw();
}

// Works out button states, labels and icons from the images, the reference, the calibration and
// the clipboard. It changes none of these, so it can be called after any change and from the
// clipboard notice.
void TCalibrator3DConfig::UpdateControls() {
  for (int b : {kNew, kLoadAsNew, kGetCurrentAsNew}) buttons_[b]->setEnabled(true);
  XYfArr clip;
  int kind = 0;
  // A clipboard without a polygon counts as 0 points. Picking needs 4 and setting the origin needs
  // 1, so both buttons are then off.
  const int clipCount = pbCalibration->ReadClipboardPolygon(clip, kind) ? static_cast<int>(clip.size()) : 0;
  TSaveData* e = Entry();
  const int sel = Selected();
  for (int b : {kDelete, kGetCurrent, kLoad, kSave, kComputeAll}) buttons_[b]->setEnabled(e != nullptr);
  buttons_[kPickPoints]->setEnabled(e && clipCount == 4);
  buttons_[kUnpickPoints]->setEnabled(e && e->Picked);
  buttons_[kCompute]->setEnabled(e && e->Picked);
  // This asks for a good grid in all images, so an inactive one without it also keeps Calibrate
  // disabled. An empty list is not good either.
  bool allGood = !images_.Items.empty();
  int active = 0;
  for (const auto& x : images_.Items) {
    allGood = allGood && x->Good;
    active += x->Active ? 1 : 0;
  }
  // Calibration needs at least two active images and a chosen reference.
  buttons_[kCalibrate]->setEnabled(e && allGood && active > 1 && reference_ >= 0);
  // Everything about the grid is first put in its unknown state and then filled in below, so
  // nothing lingers from the image shown before.
  buttons_[kSetOrigin]->setEnabled(false);
  rbReference_->setEnabled(false);
  rbReference_->setChecked(false);
  imageStatus_->setStyleSheet("");
  rows_->setText("-?-");
  cols_->setText("-?-");
  found_->setText("-?-");
  imageStatus_->setText("-?-");
  if (e && e->Active && e->Picked) {
    rows_->setText(QString::number(e->NRows));
    cols_->setText(QString::number(e->NCols));
    // Shows corners found against corners expected: 33 found in a grid of 5 rows and 7 columns
    // reads "33/35".
    found_->setText(QString("%1/%2").arg(e->Qs.size()).arg(e->NRows * e->NCols));
    if (e->Good) {
      imageStatus_->setText("OK");
      rbReference_->setEnabled(true);
      rbReference_->setChecked(sel == reference_);
      buttons_[kSetOrigin]->setEnabled(sel == reference_ && clipCount == 1);
    } else {
      imageStatus_->setText("Fail");
      imageStatus_->setStyleSheet("color: red; font-weight: bold;");
    }
  }
  const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  stateImage_->setPixmap(StateIcon(calib_ ? 1 : 0).pixmap(size, size));
  state_->setText(calib_ ? "Calibrated" : "Not calibrated");
  for (int i = 0; i < static_cast<int>(images_.Items.size()) && i < tcImages->count(); ++i) {
    const TSaveData& x = *images_.Items[static_cast<size_t>(i)];
    // The tests run in order of weight: inactive hides the rest, and a failed grid shows the
    // warning even on the reference image.
    tcImages->setTabIcon(i, StateIcon(!x.Active ? 0 : !x.Good ? 3 : i == reference_ ? 2 : 1));
  }
  // Loading a tool may leave a box unchanged, and then toggled is not sent. The edits and captions
  // are therefore set here as well.
  const bool rp = findChild<QCheckBox*>("cbRPThresholdActive")->isChecked();
  const bool cp = findChild<QCheckBox*>("cbCPThresholdActive")->isChecked();
  findChild<QWidget*>("eRPThreshold")->setEnabled(rp);
  findChild<QWidget*>("eCPThreshold")->setEnabled(cp);
  findChild<QLabel*>("lRThreshold")->setText(rp ? "Min threshold" : "Threshold");
  findChild<QLabel*>("lCThreshold")->setText(cp ? "Min threshold" : "Threshold");
}

void TCalibrator3DConfig::ClearDetails() {
  for (const char* n : {"Tracelines", "Lines", "Edgepoints", "Rawpoints"})
    while (overlay_->DeleteItem(n)) {
    }
}

// Rebuilds the corner, origin and residual markers and the whole lens view from the current state.
// Details drawn by ComputeEntry are left in place.
void TCalibrator3DConfig::Redraw() {
  try {
    // The grid search's details stay until the next search or another image.
    for (const char* n : {"Corners", "Origin", "ResLines"})
      while (overlay_->DeleteItem(n)) {
      }
    lensOverlay_->Clear();
    const TSaveData* e = Entry();
    if (e && e->Image) {
      const int rows = MatrRows(e->Image), cols = MatrCols(e->Image);
      // The lens view is half as large again as the image, with the image centred. For 480 by 640
      // it is 720 by 960 with offsets 120 and 160, which leaves an equal margin on all sides for
      // lines that reach past the image.
      const int lr = static_cast<int>(std::lround(1.5 * rows)), lc = static_cast<int>(std::lround(1.5 * cols));
      const int r0 = static_cast<int>(std::nearbyint(0.25 * rows)), c0 = static_cast<int>(std::nearbyint(0.25 * cols));
      void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, lr, lc, 0);
      if (m) {
        kravik::_unchainArr(GlobalArrState, m);
        for (int r = 0; r < lr; ++r)
          for (int c = 0; c < lc; ++c)
            matrRow<uint8_t>(m, r)[c] = r >= r0 && r < r0 + rows && c >= c0 && c < c0 + cols ? 145 : 128;
        ArrayToBitmapInto(m, *lens_);
        kravik::_delArr(GlobalArrState, m);
        pbLens->SetBitmap(lens_.get());
      }
      // The first component counts rows and the second columns. Positions given in image
      // coordinates need this shift before they are drawn on the larger lens view.
      const XYf offset{static_cast<float>(r0), static_cast<float>(c0)};
      if (calib_) {
        // Element 1 of the calibration is an array of doubles, and its items 3 and 4 give the
        // optical axis as row and column in the image.
        const double* F = vecData<double>(vecData<void*>(calib_)[1]);
        if (TOverlayPolygon* p = lensOverlay_->AddMarker(
                AddXYf({static_cast<float>(F[3]), static_cast<float>(F[4])}, offset), 3, kYellowColour, 5))
          p->name = "OpticalAxis";
      }
      const float distortGain = GetEditSingle(findChild<QLineEdit*>("eDistortGain"));
      if (images_.HasDistLines && !images_.DistLines.empty()) {
        // The shift is applied to a copy. Moving the stored lines would add the offset again at
        // each redraw.
        std::vector<Lin2f> moved = images_.DistLines;
        for (Lin2f& l : moved) l.p = AddXYf(l.p, offset);
        lensOverlay_->SetVertexStyle(14, kYellowColour, 3);
        if (TOverlayPolygon* p = lensOverlay_->AddLineMarkers(moved.data(), static_cast<int>(moved.size()), 0, distortGain))
          p->name = "DistLines";
      }
      if (e->Picked && e->HasCorners) {
        for (XYf q : e->Qs)
          if (TOverlayPolygon* p = overlay_->AddMarker(q, 2, kRedColour, 5)) p->name = "Corners";
        // The origin matters on the reference image alone. The range test covers an index that
        // does not fit the corners now present.
        if (Selected() == reference_ && e->OrigIx >= 0 && e->OrigIx < static_cast<int>(e->Qs.size()))
          if (TOverlayPolygon* p = overlay_->AddMarker(e->Qs[static_cast<size_t>(e->OrigIx)], 5, kCyanColour, 5))
            p->name = "Origin";
        if (findChild<QCheckBox*>("cbShowResiduals")->isChecked() && e->HasResLines && !e->ResLines.empty()) {
          overlay_->SetVertexStyle(14, kRedColour, 3);
          const float gain = GetEditSingle(findChild<QLineEdit*>("eResidualGain"));
          if (TOverlayPolygon* p =
                  overlay_->AddLineMarkers(e->ResLines.data(), static_cast<int>(e->ResLines.size()), 0, gain))
            p->name = "ResLines";
        }
      }
    }
  } catch (const std::exception&) {
    // drawing errors are ignored
  }
  pbCalibration->Invalidate();
  pbLens->Invalidate();
}

// Discards the dialog's state and loads the tool's. The base class fills the bound controls first,
// then the images and the calibration are copied, and the tabs are rebuilt last because they show
// what was copied.
void TCalibrator3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  view_->Assign(TBitmap());
  TGeometry3DConfig::ToolToControls(tool);
  auto& t = static_cast<TCalibrator3D&>(tool);
  ClearCalibration();
  images_.Assign(t.Images);
  reference_ = t.ReferenceImage->Value();
  // A reference past the end of the list counts as none: index 3 with three images becomes -1.
  if (reference_ >= static_cast<int>(images_.Items.size())) reference_ = -1;
  if (const void* c = t.OwnCalibrationArray()) {
    // A deep copy lets the dialog drop its calibration on an edit while the tool keeps its own
    // until the changes are applied.
    calib_ = kravik::_copyArrTree(GlobalArrState, const_cast<void*>(c));
    if (calib_) kravik::_unchainArr(GlobalArrState, calib_);
  }
  PageControl()->setCurrentIndex(0);
  RebuildTabs(0);
  UpdateControls();
  Redraw();
}

// Writes the edited state to the tool: bound controls first, then images, reference and
// calibration. Without a calibration tool it stops after the base class part.
void TCalibrator3DConfig::ControlsToTool() {
  TGeometry3DConfig::ControlsToTool();
  TCalibrator3D* t = CalTool();
  if (!t) return;
  t->Images.Assign(images_);
  t->ReferenceImage->Constant = reference_;
  void* copy = nullptr;
  if (calib_) {
    copy = kravik::_copyArrTree(GlobalArrState, calib_);
    if (copy) kravik::_unchainArr(GlobalArrState, copy);
  }
  // The tool is given a separate tree, so calib_ stays with the dialog for further work. Null is
  // passed when there is no calibration, which is how a cleared one reaches the tool.
  t->SetOwnCalibration(copy);
  if (calibrated_) {
    // What the run gave, now that it is applied.
    t->RMS->Constant = run_.Rms;
    t->PixelSize->X->Constant = run_.PixelSize.x;
    t->PixelSize->Y->Constant = run_.PixelSize.y;
    t->FocalLength->Constant = run_.Phys[0];
    t->A->Constant = run_.Phys[1];
    t->S->Constant = run_.Phys[2];
    t->U0->Constant = run_.Phys[3];
    t->V0->Constant = run_.Phys[4];
  }
  // Comes last, so that what is shown rests on the calibration and figures just stored.
  t->ShowCalibration(zyl::GetCalibration(*t));
}

}  // namespace zyl
