/*
 * Builds the settings frame of the tool that makes a point cloud from up to four cameras, and
 * shows what the tool found at a selected point. The constructor creates the pages and ties their
 * controls to the tool's variables; enabling rules and button handlers later find those controls
 * by object name, so a renamed control must be renamed there too. ToolToControls hooks the frame
 * to the tool's OnDiagnostics, through which ShowDiagnostics receives windows, blob outlines and
 * the match curve. The hook is taken off when another tool is shown or the frame is destroyed.
 */
#include "tools/pointcloud/ui/CreatePointCloud3DConfig.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolPickers.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "tools/geometry3d/ui/Reference3DConfigs.h"
#include "tools/pointcloud/CreatePointCloud3D.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {

using namespace frameui;

namespace {
using T = TCreatePointCloud3D;
// A page of a page control with a grid.
QWidget* GridTab(QTabWidget* tabs, const char* name, const QString& caption) {
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  tabs->addTab(page, caption);
  return page;
}
QGridLayout* G(QWidget* w) { return TGeometry3DConfig::GridOf(w); }
// An empty QGridLayout still reports one row, so emptiness is judged by the item count; otherwise
// the first control would land in row 1.
int NextRow(QWidget* w) { return G(w)->count() == 0 ? 0 : G(w)->rowCount(); }
template <class Get>
auto X(Get get) {
  // Turns a getter for a two-part variable into the accessor of its X part, which is the form
  // AddFloat and AddInt take. The getter is captured by value because the accessor outlives this
  // call.
  return [get](TCustomCheckerTool& t) { return get(static_cast<T&>(t))->X; };
}
template <class Get>
auto Y(Get get) {
  return [get](TCustomCheckerTool& t) { return get(static_cast<T&>(t))->Y; };
}
}  // namespace

TCreatePointCloud3DConfig::TCreatePointCloud3DConfig(QWidget* parent)
    : TPointCloud3DConfig(parent, "TCreatePointCloud3DConfig", false) {
  // ---- Setup ----
  QGroupBox* cams = AddGroup("gbCameras", "3D reference tools (one per camera image)");
  // Cameras are numbered from 1 in captions and object names but from 0 in the tool's array, hence
  // k - 1 in the accessor.
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    AddToolChoice(
        cams, QString::fromStdString("Camera " + n), ("cb3DRef" + n).c_str(),
        [](TCustomCheckerTool& t) {
          TTextList names;
          ListReferenceTools(t.Checker(), names, 2, &t);
          // The "none" entry goes in front of the listed tools, so a camera slot can also be left
          // without a tool.
          names.insert(names.begin(), kNoneEntry);
          return names;
        },
        [k](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return static_cast<T&>(t).Cameras[k - 1]; }, true);
  }
  QGroupBox* out = AddGroup("gb3DImage", "3D output  image");
  AddBool(out, "cbCreate3DImage", "Image", Var(&T::Create3DImage), 0, 1);
  AddImageCombo(out, "", "cb3DImage", Var(&T::Image3D), 0);
  AddRadios(out, {"rbCoordinates", "rbCoordinatesDeviation"},
            {"Output coordinates only", "Output coordinates, deviation and cameras used"}, Var(&T::Image3DType));

  QGroupBox* pos = AddGroup("gbPositions", "Point positions");
  pcPositions = new QTabWidget(pos);
  pcPositions->setObjectName("pcPositions");
  G(pos)->addWidget(pcPositions, 0, 0, 1, 2);  // across the stretching column: it fills its group
  QWidget* byTool = GridTab(pcPositions, "tsPositionTool", "2D multiple position tool");
  AddToolChoice(
      byTool, "Tool", "cbTool",
      [](TCustomCheckerTool& t) {
        // Offers just the tools that stand before this one in the checker's list. A tool in the
        // first place gets an empty list, because the loop then starts at -1.
        std::vector<std::string> names;
        TChecker& list = t.Checker();
        for (int i = list.IndexOf(&t) - 1; i >= 0; --i)  // nearest first
          if (TCustomCheckerTool* o = list.GetTool(i)) {
            // A tool qualifies when it can give "AllCenters" now or at least lists it among its
            // results. The second test also admits a tool that has the result but no value for it
            // yet.
            std::string text;
            bool valid = false;
            if (o->GetStringValue("AllCenters", text, valid) || o->Results().IndexOf("AllCenters") >= 0)
              names.push_back(o->GetName());
          }
        return names;
      },
      [](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return static_cast<T&>(t).PositionTool; }, false);
  G(byTool)->setRowStretch(1, 1);
  QWidget* grid = GridTab(pcPositions, "tsGrid", "Regular grid");
  AddFloat(grid, "Center X", "eGridCenterX", "bBrowseGridCenterX", 3, X([](T& t) { return t.GridCenter; }), 0, 0);
  AddFloat(grid, "Center Y", "eGridCenterY", "bBrowseGridCenterY", 3, Y([](T& t) { return t.GridCenter; }), 0, 3);
  AddFloat(grid, "Size X", "eGridSizeX", "bBrowseGridSizeX", 3, X([](T& t) { return t.GridSize; }), 1, 0);
  AddFloat(grid, "Size Y", "eGridSizeY", "bBrowseGridSizeY", 3, Y([](T& t) { return t.GridSize; }), 1, 3);
  AddInt(grid, "Count X", "eGridCountX", "bBrowseGridCountX", X([](T& t) { return t.GridCount; }), 2, 0);
  AddInt(grid, "Count Y", "eGridCountY", "bBrowseGridCountY", Y([](T& t) { return t.GridCount; }), 2, 3);
  // The camera group takes columns 0 to 3 of the row, which leaves 4 and 5 for the copy and paste
  // buttons.
  auto* inCam = new QGroupBox("In camera", grid);
  inCam->setObjectName("gbToolCam");
  G(grid)->addWidget(inCam, 3, 0, 1, 4);
  // The last list gives the values behind the buttons: the camera is stored as 1 to 4, not as the
  // button's position from 0.
  AddRadios(inCam, {"rbToolCam1", "rbToolCam2", "rbToolCam3", "rbToolCam4"}, {"Camera 1", "Camera 2", "Camera 3", "Camera 4"},
            Var(&T::ToolCam), 0, {1, 2, 3, 4});
  QPushButton* copy = Button(grid, "bCopy", "", "Copy to clipboard");
  QPushButton* paste = Button(grid, "bPaste", "", "Paste from clipboard");
  copy->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  paste->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  G(grid)->addWidget(copy, 3, 4);
  G(grid)->addWidget(paste, 3, 5);
  connect(copy, &QPushButton::clicked, this, [this] { bCopyClick(); });
  connect(paste, &QPushButton::clicked, this, [this] { bPasteClick(); });
  connect(pcPositions, &QTabWidget::currentChanged, this, [this] { MarkActiveTab(pcPositions); });
  // PointPositions 0 opens the tool page and any other value opens the grid page; what is stored
  // back is the page index, 0 or 1.
  Bind(
      [this](TCustomCheckerTool& t) {
        pcPositions->setCurrentIndex(static_cast<T&>(t).PointPositions->Constant == 0 ? 0 : 1);
        // Marked here as well because currentChanged is not sent when the page to show is already
        // the current one.
        MarkActiveTab(pcPositions);
      },
      [this](TCustomCheckerTool& t) { static_cast<T&>(t).PointPositions->Constant = pcPositions->currentIndex(); });

  QGroupBox* threads = AddGroup("gbThreads", "Multithreading");
  // "Auto" comes first so that a position in the list equals the thread count: position 0 is
  // automatic, position 4 is four threads.
  QStringList counts{"Auto"};
  for (int i = 1; i <= 16; ++i) counts << QString::number(i);
  AddIndexCombo(threads, "Thread count", "cbNThreads", counts, Var(&T::NThreads));

  // ---- Z search ----
  tsZSearch = AddColumnPage("tsZSearch", "Z search");
  QGroupBox* z = AddGroup("gbZSearch", "Z search", tsZSearch);
  G(z)->addWidget(Label(z, "lTemplate", "Template"), 0, 0);
  // "Size" and "SearchSize": x is the height (rows), y the width.
  AddFloat(z, "Height", "eSizeX", "bBrowseSizeX", 3, X([](T& t) { return t.Size; }), 1, 0);
  AddFloat(z, "Width", "eSizeY", "bBrowseSizeY", 3, Y([](T& t) { return t.Size; }), 1, 3);
  G(z)->addWidget(Label(z, "lSearchArea", "Search area"), 2, 0);
  AddFloat(z, "Height", "eSearchSizeX", "bBrowseSearchSizeX", 3, X([](T& t) { return t.SearchSize; }), 3, 0);
  AddFloat(z, "Width", "eSearchSizeY", "bBrowseSearchSizeY", 3, Y([](T& t) { return t.SearchSize; }), 3, 3);
  AddFloat(z, "Nominal", "eNomZ", "bBrowseNomZ", 3, Var(&T::NomZ), 4, 0);
  AddFloat(z, "Range", "eRangeZ", "bBrowseRangeZ", 3, Var(&T::RangeZ), 5, 0);
  AddFloat(z, "Step", "eStepZ", "bBrowseStepZ", 3, Var(&T::StepZ), 6, 0);
  AddBool(z, "cbSkipUsed", "Prohibit reuse of image points (single threaded only)", Var(&T::SkipUsed), 7, 6);
  // A limit that can be switched off is a tick box in the same row as an edit without a caption,
  // so the box's text serves as the label. UpdateEnabling ties such an edit to its box by their
  // object names.
  AddBool(z, "cbMinZCorr", "Min accepted correlation", Var(&T::ActiveMinZCorr), 8, 1);
  AddFloat(z, "", "eMinZCorr", "bBrowseMinZCorr", 3, Var(&T::MinZCorr), 8, 0);
  AddBool(z, "cbStdFilter1", "Min accepted Std ratio", Var(&T::StdFilter1), 9, 1);
  AddFloat(z, "", "eMinStdRatio1", "bBrowseMinStdRatio1", 3, Var(&T::MinStdRatio1), 9, 0);

  QGroupBox* hb = AddGroup("gbHeightBlob", "Z search blob analysis", tsZSearch);
  AddBool(hb, "cbActiveHeightBlob", "Height search blob analysis", Var(&T::ActiveHeightBlob), 0, 6);
  AddFloat(hb, "Minimum threshold", "eHeightMinThreshold", "bBrowseHeightMinThreshold", 3, Var(&T::HeightMinThreshold));
  AddFloat(hb, "Maximum threshold (inclusive)", "eHeightMaxThreshold", "bBrowseHeightMaxThreshold", 3,
           Var(&T::HeightMaxThreshold));
  AddTextEdit(hb, "Morphology [e=erode, d=dilate]", "eHeightMorph", Var(&T::HeightMorph));
  AddInt(hb, "Blob smooth factor", "eHeightSmooth", "bBrowseHeightSmooth", Var(&T::HeightSmooth));
  {
    // The row is asked for once and then used for both controls. Asking again after the box is
    // added would give the next row and separate the edit from its box.
    const int r = NextRow(hb);
    AddBool(hb, "cbActiveHeightBlobCircularity", "Blob circularity", Var(&T::ActiveHeightBlobCircularity), r, 1);
    AddFloat(hb, "Min", "eHeightBlobCircularity", "bBrowseHeightBlobCircularity", 3, Var(&T::HeightBlobCircularity), r,
             1);
    // Two limits share one box here, so the maximum goes in the row below the minimum.
    const int s = NextRow(hb);
    AddBool(hb, "cbActiveHeightBlobSize", "Blob size", Var(&T::ActiveHeightBlobSize), s, 1);
    AddFloat(hb, "Min", "eHeightMinBlobSize", "bBrowseHeightMinBlobSize", 3, Var(&T::HeightMinBlobSize), s, 1);
    AddFloat(hb, "Max", "eHeightMaxBlobSize", "bBrowseHeightMaxBlobSize", 3, Var(&T::HeightMaxBlobSize), s + 1, 1);
  }

  // ---- Advanced ----
  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  QGroupBox* match = AddGroup("gbMatch", "Match settings", tsAdvanced);
  AddFloat(match, "Pixel size in resampled images", "ePixSize", "bBrowsePixSize", 3, Var(&T::PixSize), 0);
  AddBool(match, "cbDecimate1", "Set template size in Z scan to", Var(&T::Decimate1), 1, 1);
  // This edit has no browse button, which leaves column 2 free for the "pix" label.
  AddInt(match, "", "eDecimatedSize1", nullptr, Var(&T::DecimatedSize1), 1, 0);
  G(match)->addWidget(Label(match, "lPix", "pix"), 1, 2);
  pcSearchType = new QTabWidget(match);
  pcSearchType->setObjectName("pcSearchType");
  G(match)->addWidget(pcSearchType, 2, 0, 1, 4);
  QWidget* corr = GridTab(pcSearchType, "tsCorrelation", "Correlation search");
  AddFloat(corr, "Min score for match (0-255)", "eMinMatch", "bBrowseMinMatch", 3, Var(&T::MinMatch), 0);
  AddBool(corr, "cbStdFilter", "Ignore images with lower Std ratio than", Var(&T::StdFilter), 1, 1);
  AddFloat(corr, "", "eMinStdRatio", "bBrowseMinStdRatio", 3, Var(&T::MinStdRatio), 1, 0);
  auto* tsel = new QGroupBox("Template selection", corr);
  tsel->setObjectName("gbTemplateCam");
  G(corr)->addWidget(tsel, 2, 0, 1, 3);
  AddRadios(tsel, {"rbTemplateAuto", "rbTemplateCam1", "rbTemplateCam2", "rbTemplateCam3", "rbTemplateCam4"},
            {"Auto", "Camera 1", "Camera 2", "Camera 3", "Camera 4"}, Var(&T::TemplateCam));
  G(corr)->setRowStretch(3, 1);
  QWidget* blob = GridTab(pcSearchType, "tsBlob", "Blob search");
  auto* tt = new QGroupBox(blob);
  tt->setObjectName("gbThresholdType");
  G(blob)->addWidget(tt, 0, 0, 1, 3);
  AddRadios(tt, {"rbUseThresholds", "rbAutoDark", "rbAutoBright"}, {"Use thresholds", "Auto (dark)", "Auto (bright)"},
            Var(&T::ThresholdType));
  AddFloat(blob, "Minimum threshold", "eMinThreshold", "bBrowseMinThreshold", 3, Var(&T::MinThreshold), 1);
  AddFloat(blob, "Maximum threshold (inclusive)", "eMaxThreshold", "bBrowseMaxThreshold", 3, Var(&T::MaxThreshold), 2);
  AddBool(blob, "cbBimodal", "Bimodal", Var(&T::Bimodal), 3);
  AddFloat(blob, "Position factor", "eThresholdPosition", "bBrowseThresholdPosition", 3, Var(&T::ThresholdPosition), 4);
  AddTextEdit(blob, "Morphology [e=erode, d=dilate]", "eMorph", Var(&T::Morph), 5);
  AddInt(blob, "Blob smooth factor", "eSmooth", "bBrowseSmooth", Var(&T::Smooth), 6);
  auto* sel = new QGroupBox(blob);
  sel->setObjectName("gbBlobSelect");
  G(blob)->addWidget(sel, 7, 0, 1, 3);
  // The values follow the tool's numbering and not the order on screen: "Single blob only" stands
  // first but is stored as 3, and "Largest", "Darkest" and "Brightest" are 0, 1 and 2. Reordering
  // the captions means reordering this list with them.
  AddRadios(sel, {"rbSingleBlob", "rbLargest", "rbDarkest", "rbBrightest"},
            {"Single blob only", "Largest", "Darkest", "Brightest"}, Var(&T::BlobSelect), 0, {3, 0, 1, 2});
  AddBool(blob, "cbActiveBlobCircularity", "Min blob circularity", Var(&T::ActiveBlobCircularity), 8, 1);
  AddFloat(blob, "", "eBlobCircularity", "bBrowseBlobCircularity", 3, Var(&T::BlobCircularity), 8, 0);
  AddBool(blob, "cbActiveBlobSize", "Blob size", Var(&T::ActiveBlobSize), 9, 1);
  AddFloat(blob, "", "eMinBlobSize", "bBrowseMinBlobSize", 3, Var(&T::MinBlobSize), 9, 0);
  AddFloat(blob, "", "eMaxBlobSize", "bBrowseMaxBlobSize", 3, Var(&T::MaxBlobSize), 10, 0);
  connect(pcSearchType, &QTabWidget::currentChanged, this, [this] { MarkActiveTab(pcSearchType); });
  // SearchType works like the position pages: 0 is the correlation search and any other value
  // shows the blob search. The explicit mark covers the case where the page does not change.
  Bind(
      [this](TCustomCheckerTool& t) {
        pcSearchType->setCurrentIndex(static_cast<T&>(t).SearchType->Constant == 0 ? 0 : 1);
        MarkActiveTab(pcSearchType);
      },
      [this](TCustomCheckerTool& t) { static_cast<T&>(t).SearchType->Constant = pcSearchType->currentIndex(); });
  AddBool(match, "cbStretchContrast", "Stretch image contrast", Var(&T::StretchContrast), 3, 1);
  QPushButton* defaults = Button(match, "bStretchDefaults", "Stretch defaults");
  G(match)->addWidget(defaults, 3, 1);
  AddFloat(match, "Percent level", "ePercentLevel", "bBrowsePercentLevel", 3, Var(&T::PercentLevel), 4);
  AddInt(match, "Min distance", "eMinDist", "bBrowseMinDist", Var(&T::MinDist), 5);
  connect(defaults, &QPushButton::clicked, this, [this] { bStretchDefaultsClick(); });

  QGroupBox* cons = AddGroup("gbConstraints", "Constraints", tsAdvanced);
  AddBool(cons, "cbActiveMaxDeviation", "Max deviation for accepted point", Var(&T::ActiveMaxDeviation), 0, 1);
  AddFloat(cons, "", "eMaxDeviation", "bBrowseMaxDeviation", 3, Var(&T::MaxDeviation), 0, 0);
  AddBool(cons, "cbActiveIgnoreRatio", "Ignore camera points with dev. ratio over [dB]", Var(&T::ActiveIgnoreRatio), 1, 1);
  AddFloat(cons, "", "eIgnoreRatio", "bBrowseIgnoreRatio", 3, Var(&T::IgnoreRatio), 1, 0);
  AddBool(cons, "cbActiveIgnoreValue", "Ignore camera points with deviation over", Var(&T::ActiveIgnoreValue), 2, 1);
  AddFloat(cons, "", "eIgnoreValue", "bBrowseIgnoreValue", 3, Var(&T::IgnoreValue), 2, 0);
  AddBool(cons, "cbActiveMinCameras", "Minimum number of active cameras", Var(&T::ActiveMinCameras), 3, 1);
  AddInt(cons, "", "eMinCameras", nullptr, Var(&T::MinCameras), 3, 0);
  G(cons)->setColumnMinimumWidth(0, 300);
  QGroupBox* dev = AddGroup("gbDevPercent", "Factor for calculating deviation", tsAdvanced);
  AddFloat(dev, "Weight percent deviation vs. 2D deviation", "eDevPercent", "bBrowseDevPercent", 3, Var(&T::DevPercent));
  QGroupBox* outl = AddGroup("gbOutliers", "Outlier filter", tsAdvanced);
  AddBool(outl, "cbActiveOutliers", "Filter outliers", Var(&T::ActiveOutliers), 0);
  AddFloat(outl, "Distance", "eOutlierDistance", "bBrowseOutlierDistance", 3, Var(&T::OutlierDistance), 1);
  AddInt(outl, "Min neighbour count", "eMinNeighbourCount", "bBrowseMinNeighbourCount", Var(&T::MinNeighbourCount), 2);
  frameui::AlignFirstColumns({cons, dev, outl});  // the limits' edits and buttons at one x
  AddBool(AddGroup("gbOutputString", "Output string", tsAdvanced), "cbCreateTuple", "Create Python output tuple",
          Var(&T::CreateTuple), 0);

  // ---- Views ----
  tsViews = AddColumnPage("tsViews", "Views");
  auto* viewsColumn = qobject_cast<QVBoxLayout*>(tsViews->layout());
  pcViews = new QTabWidget(tsViews);
  pcViews->setObjectName("pcViews");
  // The views go in front of whatever the page's layout already holds and take its spare height.
  viewsColumn->insertWidget(0, pcViews, 1);
  QWidget* resampling = GridTab(pcViews, "tsResampling", "Resampling");
  QGridLayout* rg = G(resampling);
  rg->setColumnMinimumWidth(0, 60);
  // The caption column gets no share of the extra width, and the two rows of views share the
  // height equally.
  rg->setColumnStretch(1, 0);
  rg->setRowStretch(1, 1);
  rg->setRowStretch(2, 1);
  rg->addWidget(Label(resampling, "lZSearchViews", "Z search"), 1, 0);
  rg->addWidget(Label(resampling, "lTemplateViews", "Template"), 2, 0);
  for (int k = 0; k < 4; ++k) {
    rg->addWidget(Label(resampling, QString("lCam%1").arg(k + 1), QString("Cam %1").arg(k + 1)), 0, k + 1, Qt::AlignHCenter);
    for (int row = 0; row < 2; ++row) {
      // Views 0 to 3 are the Z search windows and 4 to 7 the template windows of cameras 1 to 4.
      // The template view of camera 2 is 1 * 4 + 1 = 5. ShowDiagnostics relies on this numbering,
      // and blobs_ and bitmaps_ use it too.
      const int i = row * 4 + k;
      Views[i] = new TOverlayImageWidget(resampling);
      Views[i]->setObjectName(QString(row == 0 ? "imZSearch%1" : "imTemplate%1").arg(k + 1));
      Views[i]->setMinimumSize(96, 96);
      Views[i]->SetOptions(0);
      // The overlay is shared by the view that draws it and by blobs_, through which outlines are
      // added and deleted later.
      blobs_[i] = std::make_shared<TOverlay>("Blob");
      Views[i]->AddOverlay(blobs_[i]);
      rg->addWidget(Views[i], row + 1, k + 1);
    }
  }
  QWidget* curves = GridTab(pcViews, "tsCurves", "Curves");
  auto* zscan = new QGroupBox("Z scan match", curves);
  zscan->setObjectName("gbZScanMatch");
  G(curves)->addWidget(zscan, 0, 0);
  auto* chart = new QChart;
  Match = new QLineSeries;
  Match->setName("Match");
  // The chart takes ownership of the series and of the axes added below, so Match is a plain
  // pointer that must not be deleted here.
  chart->addSeries(Match);
  auto* ax = new QValueAxis;
  ax->setTitleText("Height (Z)");
  auto* ay = new QValueAxis;
  ay->setTitleText("Match");
  // The match axis has a fixed range, so curves of different points can be compared by eye; the
  // height axis is set anew with each curve.
  ay->setRange(0, 255);
  chart->addAxis(ax, Qt::AlignBottom);
  chart->addAxis(ay, Qt::AlignLeft);
  // Axes must belong to the chart before a series is attached to them. The height axis is attached
  // first because ShowDiagnostics sets the range of the first attached axis.
  Match->attachAxis(ax);
  Match->attachAxis(ay);
  chart->legend()->hide();
  chMatch = new QChartView(chart, zscan);
  chMatch->setObjectName("chMatch");
  chMatch->setMinimumSize(360, 220);
  (new QVBoxLayout(zscan))->addWidget(chMatch);
  QGroupBox* selp = AddGroup("gbSelectPoint", "Select point", tsViews);
  viewsColumn->setStretch(viewsColumn->count() - 1, 0);  // the views take the page's height
  AddInt(selp, "Point index", "ePointIndex", "bBrowsePointIndex", Var(&T::PointIndex), 0);
  G(selp)->addWidget(Label(selp, "lPointPosition", "Point position"), 1, 0);
  auto* xy = new QWidget(selp);
  auto* xyl = new QHBoxLayout(xy);
  xyl->setContentsMargins(0, 0, 0, 0);
  xyl->addWidget(Label(xy, "lX", "X"));
  lPointX = Label(xy, "lPointX", "");
  lPointX->setMinimumWidth(70);
  xyl->addWidget(lPointX);
  xyl->addWidget(Label(xy, "lY", "Y"));
  lPointY = Label(xy, "lPointY", "");
  lPointY->setMinimumWidth(70);
  xyl->addWidget(lPointY);
  xyl->addStretch(1);
  G(selp)->addWidget(xy, 1, 1, 1, 2);

  // clicked is sent for the user's choice and not when code checks a button, so filling the frame
  // does not run the rule through this connection; ToolToControls calls it for itself.
  for (QRadioButton* r : {findChild<QRadioButton*>("rbAutoDark"), findChild<QRadioButton*>("rbAutoBright"),
                          findChild<QRadioButton*>("rbUseThresholds")})
    connect(r, &QRadioButton::clicked, this, [this] { ThresholdTypeClick(); });
  EnableOnToggles();
}

// The diagnostics callback holds this frame's pointer, so it has to go before the frame does; the
// hooked tool must still exist at that time.
TCreatePointCloud3DConfig::~TCreatePointCloud3DConfig() {
  if (hooked_) static_cast<T*>(hooked_)->OnDiagnostics = nullptr;
  for (int i = 0; i < 8; ++i)
    if (Views[i]) {
      // The views are child widgets, which Qt destroys after the members of this class. They must
      // let go of the overlays and bitmaps here, or they would outlast the bitmaps they point to.
      Views[i]->RemoveOverlay(blobs_[i].get());
      Views[i]->SetBitmap(nullptr);
    }
}

void TCreatePointCloud3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TPointCloud3DConfig::ToolToControls(tool);
  ThresholdTypeClick();  // filling runs the threshold rule too: no blob choice the type rules out
  // When the frame moves on to another tool, the former one must stop reporting, or two tools
  // would draw into the same views.
  if (hooked_ && hooked_ != &tool) static_cast<T*>(hooked_)->OnDiagnostics = nullptr;
  hooked_ = &tool;
  static_cast<T&>(tool).OnDiagnostics = [this](const TCPCDiagnostics* d) { ShowDiagnostics(d); };
  // The curve belongs to the tool shown before; the new tool's curve comes with its first
  // diagnostics.
  Match->clear();
  pcViews->setCurrentIndex(0);
}

void TCreatePointCloud3DConfig::ControlsToTool() {
  TPointCloud3DConfig::ControlsToTool();
  auto* t = static_cast<T*>(Tool());
  if (!t) return;
  // The camera that looks at the tool's image is its Reference (the last such slot wins).
  if (TCustomCheckerTool* c = t->OwnImageCamera()) t->SetReference(c);
}

// Applies the dependences between the controls from their present state alone, so it can be run at
// any time and in any number. An edit follows the box that switches its limit on, and names must
// match the object names given in the constructor.
void TCreatePointCloud3DConfig::UpdateEnabling() {
  EnableNamed({"cb3DImage", "rbCoordinates", "rbCoordinatesDeviation"}, IsChecked("cbCreate3DImage"));
  EnableNamed({"eMaxDeviation"}, IsChecked("cbActiveMaxDeviation"));
  EnableNamed({"eMinCameras"}, IsChecked("cbActiveMinCameras"));
  EnableNamed({"eOutlierDistance", "eMinNeighbourCount"}, IsChecked("cbActiveOutliers"));
  EnableNamed({"eDecimatedSize1", "lPix"}, IsChecked("cbDecimate1"));
  EnableNamed({"eMinZCorr"}, IsChecked("cbMinZCorr"));
  EnableNamed({"eMinStdRatio1"}, IsChecked("cbStdFilter1"));
  EnableNamed({"eMinStdRatio"}, IsChecked("cbStdFilter"));
  EnableNamed({"bStretchDefaults", "ePercentLevel", "eMinDist"}, IsChecked("cbStretchContrast"));
  EnableNamed({"eBlobCircularity"}, IsChecked("cbActiveBlobCircularity"));
  EnableNamed({"eMinBlobSize", "eMaxBlobSize"}, IsChecked("cbActiveBlobSize"));
  EnableNamed({"eIgnoreRatio"}, IsChecked("cbActiveIgnoreRatio"));
  EnableNamed({"eIgnoreValue"}, IsChecked("cbActiveIgnoreValue"));
  // The height-blob group follows its first box; circularity and size also need theirs.
  const bool hb = IsChecked("cbActiveHeightBlob");
  EnableNamed({"eHeightMinThreshold", "eHeightMaxThreshold", "eHeightMorph", "eHeightSmooth",
               "cbActiveHeightBlobCircularity", "cbActiveHeightBlobSize"},
              hb);
  EnableNamed({"eHeightBlobCircularity"}, hb && IsChecked("cbActiveHeightBlobCircularity"));
  EnableNamed({"eHeightMinBlobSize", "eHeightMaxBlobSize"}, hb && IsChecked("cbActiveHeightBlobSize"));
  // Thresholds are used with "Use thresholds"; bimodal and the position factor otherwise.
  const bool fixed = IsChecked("rbUseThresholds");
  EnableNamed({"eMinThreshold", "eMaxThreshold"}, fixed);
  EnableNamed({"cbBimodal", "eThresholdPosition"}, !fixed);
  // Automatic dark rules out "Brightest" and automatic bright rules out "Darkest"; with fixed
  // thresholds both stay open. ThresholdTypeClick moves a choice that has just been ruled out.
  EnableNamed({"rbBrightest"}, !IsChecked("rbAutoDark"));
  EnableNamed({"rbDarkest"}, !IsChecked("rbAutoBright"));
}

// Keeps the blob choice in line with the threshold type: with "Auto (dark)" a checked "Brightest"
// becomes "Darkest", and with "Auto (bright)" the reverse. The choice moves before the enabling is
// refreshed, so a ruled-out button is not left both checked and disabled.
void TCreatePointCloud3DConfig::ThresholdTypeClick() {
  auto* bright = findChild<QRadioButton*>("rbBrightest");
  auto* dark = findChild<QRadioButton*>("rbDarkest");
  if (IsChecked("rbAutoDark") && bright->isChecked()) dark->setChecked(true);
  if (IsChecked("rbAutoBright") && dark->isChecked()) bright->setChecked(true);
  UpdateEnabling();
}

// Centre and size are read from the edits, so what is copied is what the frame shows, stored in
// the tool or not.
void TCreatePointCloud3DConfig::bCopyClick() {
  CopyBoxROI(findChild<QLineEdit*>("eGridCenterX"), findChild<QLineEdit*>("eGridCenterY"),
             findChild<QLineEdit*>("eGridSizeX"), findChild<QLineEdit*>("eGridSizeY"));
}

// Takes the edits in the same order as bCopyClick, so a copied grid comes back into the fields it
// came from.
void TCreatePointCloud3DConfig::bPasteClick() {
  PasteBoxROI(findChild<QLineEdit*>("eGridCenterX"), findChild<QLineEdit*>("eGridCenterY"),
              findChild<QLineEdit*>("eGridSizeX"), findChild<QLineEdit*>("eGridSizeY"), false);
}

// Sets the two edits of the stretch settings and leaves the box that switches the stretch on as it
// is.
void TCreatePointCloud3DConfig::bStretchDefaultsClick() {
  findChild<QLineEdit*>("ePercentLevel")->setText("0");
  findChild<QLineEdit*>("eMinDist")->setText("128");
}

// Shows a gray window in one of the eight views by way of a temporary array. An empty window, or
// an array that cannot be made, leaves the view's picture unchanged.
void TCreatePointCloud3DConfig::ShowWindow(int view, const TGrayWindow& w) {
  if (w.Empty()) return;
  void* m = NewMatrAlign(ArrState(), kravik::t::uint8, w.Rows, w.Cols);
  if (!m) return;
  // Copied row by row because the aligned array may pad its rows while the window's pixels are
  // packed: with 32 columns, row 2 starts at pixel 64 of the source.
  for (int r = 0; r < w.Rows; ++r)
    std::copy_n(w.Pixels.data() + static_cast<size_t>(r) * w.Cols, w.Cols, kravik::matrRow<uint8_t>(m, r));
  // The bitmap is made once per view and then refilled. It has to stay alive after this call
  // because the view is given a plain pointer to it.
  if (!bitmaps_[view]) bitmaps_[view] = std::make_unique<TXBitmap>();
  if (ArrayToBitmapInto(m, *bitmaps_[view])) Views[view]->SetBitmap(bitmaps_[view].get());
  // The temporary array is released whether or not the conversion worked; the bitmap is what
  // remains.
  kravik::_delArr(ArrState(), m);
}

// Null empties the labels, the curve, the pictures and the outlines. Other diagnostics replace the
// labels and the curve but add their outlines to those already there, so outlines of an earlier
// point go with a null call in between.
void TCreatePointCloud3DConfig::ShowDiagnostics(const TCPCDiagnostics* d) {
  if (!d) {
    lPointX->clear();
    lPointY->clear();
    Match->clear();
    for (int i = 0; i < 8; ++i) {
      Views[i]->SetBitmap(nullptr);
      // Several outlines can carry the name "Blobs", so deleting goes on until none is found.
      while (blobs_[i]->DeleteItem("Blobs")) {
      }
      Views[i]->Invalidate();
    }
    return;
  }
  lPointX->setText(QString::fromStdString(d->X));
  lPointY->setText(QString::fromStdString(d->Y));
  QList<QPointF> curve;
  float lo = 0, hi = 0;
  for (size_t i = 0; i < d->MatchCurve.size(); ++i) {
    curve << QPointF(d->MatchCurve[i].x, d->MatchCurve[i].y);
    // The first point sets both ends of the range. Starting from 0 would stretch a curve between
    // heights 12 and 18 to 0 to 18.
    lo = i ? std::min(lo, d->MatchCurve[i].x) : d->MatchCurve[i].x;
    hi = i ? std::max(hi, d->MatchCurve[i].x) : d->MatchCurve[i].x;
  }
  Match->replace(curve);
  // A curve with a single height would give an axis without length, so it is widened by 1: height
  // 5 is shown from 5 to 6. An empty curve leaves the axis as it was.
  if (!curve.isEmpty() && !Match->attachedAxes().isEmpty()) Match->attachedAxes().front()->setRange(lo, hi > lo ? hi : lo + 1);
  // The diagnostics number the cameras from 1 and the views from 0, hence k + 1: camera 3 has k =
  // 2 and goes to views 2 and 6.
  for (int k = 0; k < 4; ++k) {
    ShowWindow(k, d->ZWindows[k + 1]);
    ShowWindow(4 + k, d->FinalWindows[k + 1]);
    const std::vector<XYfArr>& polys = d->CamBlobPolygons[k + 1];
    // The chosen blob comes last and also stands among the visited ones: drawn once, in lime.
    auto isLast = [&polys](const XYfArr& a) {
      // back() needs at least one polygon, which holds because the test is made only inside the
      // loop over them. Comparing addresses keeps the last polygon from matching itself and being
      // left out.
      const XYfArr& b = polys.back();
      return &a != &b && a.size() == b.size() &&
             std::equal(a.begin(), a.end(), b.begin(), [](XYf u, XYf v) { return u.x == v.x && u.y == v.y; });
    };
    for (size_t i = 0; i < polys.size(); ++i)
      if (isLast(polys[i])) continue;
      else if (TOverlayPolygon* p = blobs_[4 + k]->AddPolygon(polys[i])) {
        p->name = "Blobs";
        p->closed = true;
        // The last polygon is the chosen blob and gets a colour of its own; the visited ones
        // before it share another.
        p->edgeColor = i + 1 == polys.size() ? 0x00FF00 : 0x0000FF;
      }
    // The height search gives at most one outline per camera, drawn in the upper row of views.
    if (!d->HeightBlobPolygons[k + 1].empty())
      if (TOverlayPolygon* p = blobs_[k]->AddPolygon(d->HeightBlobPolygons[k + 1])) {
        p->name = "Blobs";
        p->closed = true;
        p->edgeColor = 0xFFFF00;
      }
    // Outlines can change while the picture does not, as with an empty window, so both views are
    // repainted in either case.
    Views[k]->Invalidate();
    Views[4 + k]->Invalidate();
  }
}

}  // namespace zyl
