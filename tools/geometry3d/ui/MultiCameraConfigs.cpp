/*
 * Builds and runs the settings frames of three tools: point location from several cameras, object
 * position in a 3D ROI, and matching of a database against positions. Each constructor creates
 * controls and ties them to tool members through accessors; ToolToControls then loads a tool and
 * ControlsToTool writes it back. The first two frames share the camera limits and the gates_ list,
 * which couples a check box to the widgets it opens. Their UpdateControls derives enabled states
 * from the controls after loads and clicks. Widgets are looked up by object name, so constructor
 * names and lookups must change together.
 */
#include "tools/geometry3d/ui/MultiCameraConfigs.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QRadioButton>
#include <QValueAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "checker/RoiCommands.h"
#include "views/ArrOverlay.h"
#include "views/ui/OverlayImageWidget.h"
#include "foundation/NamedValues.h"
#include "tools/geometry3d/Combine3D.h"
#include "tools/geometry3d/Locate3D.h"
#include "tools/geometry3d/ObjectPosition3D.h"
#include "foundation/ui/HandlerErrors.h"

namespace zyl {

using namespace frameui;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string N(int i) { return std::to_string(i); }

// A tab page whose groups stand in one column.
QWidget* ColumnPage(QTabWidget* tabs, const std::string& name, const QString& caption) {
  auto* page = new QWidget(tabs);
  // The layout starts with a stretch that has to stay its last item: groups are inserted at
  // count() - 1, just before it, and so stay packed at the top of the page.
  page->setObjectName(Q(name));
  (new QVBoxLayout(page))->addStretch(1);
  tabs->addTab(page, caption);
  return page;
}

// "<None>" and the tools before `t` that pass.
std::vector<std::string> NoneAndToolsBefore(TCustomCheckerTool& t, const std::function<bool(TCustomCheckerTool&)>& take) {
  // The none entry takes index 0, which is why the frames test currentIndex() > 0 to see whether a
  // tool is chosen.
  std::vector<std::string> names{kNoneEntry};
  TChecker& list = t.Checker();
  // Stopping before the tool's own index keeps it from choosing itself or a later tool. A tool at
  // index 3 is offered at most tools 0, 1 and 2; empty slots and tools that `take` refuses are
  // left out.
  for (int i = 0; i < list.IndexOf(&t); ++i)
    if (TCustomCheckerTool* o = list.GetTool(i); o && take(*o)) names.push_back(o->GetName());
  return names;
}

}  // namespace

// ---- shared parts ----

TMultiCameraConfig::TMultiCameraConfig(QWidget* parent, const char* className)
    : TGeometry3DConfig(parent, className, false) {}

// A name that matches no child gives a null entry instead of an error, so users of the result have
// to test each pointer. The search happens at once, so the widgets must exist before this is
// called.
std::vector<QWidget*> TMultiCameraConfig::Widgets(std::initializer_list<const char*> names) const {
  std::vector<QWidget*> out;
  for (const char* n : names) out.push_back(findChild<QWidget*>(n));
  return out;
}

namespace {
// The next free row of a group's grid.
int NextRow(QWidget* g) { return TGeometry3DConfig::GridOf(g)->count() == 0 ? 0 : TGeometry3DConfig::GridOf(g)->rowCount(); }
}  // namespace

void TMultiCameraConfig::AddCameraLimits(QWidget* page) {
  using T = TMultiCameraTool;
  // Each limit is a pair of calls given the same row number, which puts the check box and its edit
  // on one line. The row is asked for again before each pair because the grid has grown. NextRow
  // tests count() first since an empty QGridLayout already reports one row.
  QGroupBox* limits = AddGroup("gbConstraints", "Constraints", page);
  // each check box in the caption column, its edit beside it
  int row = NextRow(limits);
  QCheckBox* maxDev =
      AddBool(limits, "cbActiveMaxDeviation", "Max deviation for accepted point", Var(&T::ActiveMaxDeviation), row, 1);
  AddFloat(limits, "", "eMaxDeviation", "bBrowseMaxDeviation", 3, Var(&T::MaxDeviation), row, 0);
  row = NextRow(limits);
  QCheckBox* ratio = AddBool(limits, "cbActiveIgnoreRatio", "Ignore camera points with dev. ratio over [dB]",
                             Var(&T::ActiveIgnoreRatio), row, 1);
  AddFloat(limits, "", "eIgnoreRatio", "bBrowseIgnoreRatio", 3, Var(&T::IgnoreRatio), row, 0);
  row = NextRow(limits);
  QCheckBox* value = AddBool(limits, "cbActiveIgnoreValue", "Ignore camera points with deviation over",
                             Var(&T::ActiveIgnoreValue), row, 1);
  AddFloat(limits, "", "eIgnoreValue", "bBrowseIgnoreValue", 3, Var(&T::IgnoreValue), row, 0);
  row = NextRow(limits);
  QCheckBox* minCams =
      AddBool(limits, "cbActiveMinCameras", "Minimum number of active cameras", Var(&T::ActiveMinCameras), row, 1);
  AddInt(limits, "", "eMinCameras", nullptr, Var(&T::MinCameras), row, 0);  // not linkable: no "..."
  // The gates come after the edits because AddGate resolves the names immediately. Both the edit
  // and its browse button are listed, as each is enabled separately.
  AddGate(maxDev, {"eMaxDeviation", "bBrowseMaxDeviation"});
  AddGate(ratio, {"eIgnoreRatio", "bBrowseIgnoreRatio"});
  AddGate(value, {"eIgnoreValue", "bBrowseIgnoreValue"});
  AddGate(minCams, {"eMinCameras"});
}

// Call this after AddCameraLimits on the same page: the alignment looks for the limits group there
// and is skipped when it is not found.
void TMultiCameraConfig::AddDeviationFactor(QWidget* page) {
  using T = TMultiCameraTool;
  QGroupBox* factor = AddGroup("gbFactor", "Factor for calculating deviation", page);
  AddFloat(factor, "Weight percent deviation vs. 2D deviation", "eDevPercent", nullptr, 3, Var(&T::DevPercent));
  // the limits above and the factor put their edits at one x
  if (auto* limits = page->findChild<QGroupBox*>("gbConstraints")) AlignFirstColumns({limits, factor});
}

// Registering a gate changes nothing on screen and connects no signal. The constructors connect
// the boxes in one loop once the list is complete, and UpdateGates applies the states.
void TMultiCameraConfig::AddGate(QCheckBox* box, std::initializer_list<const char*> names) {
  gates_.push_back({box, Widgets(names)});
}

// A gated widget is enabled when its box is checked, the box itself is enabled, and `open`, if
// given, agrees. QWidget::isEnabled is also false when a parent is disabled, so a box in a
// disabled group closes its widgets too. Callers must therefore set the state of boxes and groups
// before calling this.
void TMultiCameraConfig::UpdateGates(const std::function<bool(QCheckBox*)>& open) {
  for (auto& [box, widgets] : gates_)
    for (QWidget* w : widgets)
      if (w) w->setEnabled(box->isChecked() && box->isEnabled() && (!open || open(box)));
}

// ---- multi-camera location ----

TLocate3DConfig::TLocate3DConfig(QWidget* parent) : TMultiCameraConfig(parent, "TLocate3DConfig") {
  using T = TLocate3D;
  QGroupBox* cams = AddGroup("gb3DRefs", "3D reference tools (one per camera image)");
  for (int c = 0; c < T::kCameras; ++c) {
    cameras_[c] = AddToolChoice(
        cams, Q("Camera " + N(c + 1)), ("cbCamera" + N(c + 1)).c_str(),
        [](TCustomCheckerTool& t) {
          // The candidate test belongs to the edited tool, so the inner lambda refers to `t`; that
          // is fine because NoneAndToolsBefore uses it up before returning.
          return NoneAndToolsBefore(t, [&t](TCustomCheckerTool& o) { return As<T>(t).IsCameraCandidate(&o); });
        },
        [c](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).Cameras[c]; }, true);
    // QComboBox::activated comes from a user's choice and not from setting the index in code, so
    // loading a tool does not run CameraChanged. The index c is captured by value because the loop
    // variable is gone when the signal arrives.
    connect(cameras_[c], &QComboBox::activated, this, [this, c] { CameraChanged(c); });
  }

  QGroupBox* points = AddGroup("gbPoints", "2D points");
  pcPoints = new QTabWidget(points);
  pcPoints->setObjectName("pcPoints");
  pcPoints->setUsesScrollButtons(false);
  (new QVBoxLayout(points))->addWidget(pcPoints);
  // The point pages are added first, so page n belongs to point n. UpdateControls sets the tab
  // icons by that index.
  for (int n = 0; n < T::kPoints; ++n) {
    QWidget* page = ColumnPage(pcPoints, "tsPoint" + N(n + 1), Q(N(n + 1)));
    QGroupBox* g = AddGroup(("gbPoint" + N(n + 1)).c_str(), Q("Point " + N(n + 1)), page);
    active_[n] = AddBool(g, ("cbActive" + N(n + 1)).c_str(), "Active",
                         [n](TCustomCheckerTool& t) { return As<T>(t).Active[n]; }, 0);
    // QCheckBox::clicked is not sent by setChecked, so a load does not pass through here;
    // ToolToControls calls UpdateControls itself.
    connect(active_[n], &QCheckBox::clicked, this, [this] { UpdateControls(); });
    for (int c = 0; c < T::kCameras; ++c) {
      QComboBox* cam = cameras_[c];
      // Row 0 holds the Active check box, so camera c goes to row c + 1.
      AddLabel(g, Q("Cam " + N(c + 1)), c + 1, 0, nullptr);
      // The names join camera and point, both counted from 1: camera index 1 with point index 0
      // gives cbCam2Tool1 and cbCam2Result1. CameraChanged and UpdateControls build the same names
      // to find these boxes. The last lambda ties the picker to the camera choice, reading the
      // combo box live rather than the stored tool.
      AddPickerAt(
          g, c + 1, 1, ("cbCam" + N(c + 1) + "Tool" + N(n + 1)).c_str(), ("cbCam" + N(c + 1) + "Result" + N(n + 1)).c_str(),
          [c, n](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).PointRefs[c][n]; }, TPickKind::Point,
          [cam] { return cam->currentIndex() > 0; }, false);
    }
  }
  // This page follows the point pages and so has index kPoints, which ToolToControls and
  // UpdateControls use to open and mark it.
  QWidget* tools = ColumnPage(pcPoints, "tsTools", "Tools");
  QGroupBox* lists = AddGroup("gbPointLists", "Point lists", tools);
  listActive_ = AddBool(lists, "cbActivePointsTool", "Active", Var(&T::ActivePointsTool), 0);
  connect(listActive_, &QCheckBox::clicked, this, [this] { UpdateControls(); });
  for (int c = 0; c < T::kCameras; ++c) {
    pointsTools_[c] = AddToolChoice(
        lists, Q("Tool, cam " + N(c + 1)), ("cbPointsTool" + N(c + 1)).c_str(),
        [](TCustomCheckerTool& t) {
          // A tool is offered if CentreArrayOf finds an array of centres in it, which shows as an
          // index of zero or more.
          return NoneAndToolsBefore(t, [](TCustomCheckerTool& o) { return T::CentreArrayOf(&o).Index >= 0; });
        },
        [c](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).PointsTools[c]; }, true);
  }
  // PointsArrays has no control of its own, so nothing is done on load. On store it is derived
  // from the tools chosen above, which keeps each array in step with its PointsTools entry.
  Bind([](TCustomCheckerTool&) {},
       [](TCustomCheckerTool& t) {
         for (int c = 0; c < T::kCameras; ++c) As<T>(t).PointsArrays[c] = T::CentreArrayOf(As<T>(t).PointsTools[c]);
       });

  QGroupBox* match = AddGroup("gbMatching", "Matching");
  autoMatch_ = AddBool(match, "cbAutoMatch", "Automatically connect matching points", Var(&T::AutoMatch));
  AddFloat(match, "Maxdev", "eMaxDev3D", "bBrowseMaxDev3D", 3, Var(&T::MaxDev3D));
  QCheckBox* z = AddBool(match, "cbActiveZRange", "Z range", Var(&T::ActiveZRange));
  AddFloat(match, "Min", "eMinZ", "bBrowseMinZ", 3, Var(&T::MinZ));
  AddFloat(match, "Max", "eMaxZ", "bBrowseMaxZ", 3, Var(&T::MaxZ));
  samePoints_ = AddBool(match, "cbSamePoints", "All points are the same - calculate mean point", Var(&T::SamePoints));
  // Both mode boxes share one handler, which is told which of them was clicked so that it can
  // clear the other.
  connect(autoMatch_, &QCheckBox::clicked, this, [this] { ModeClicked(autoMatch_); });
  connect(samePoints_, &QCheckBox::clicked, this, [this] { ModeClicked(samePoints_); });
  QGroupBox* same = AddGroup("gbSameConstraints", "Constraints for mean point");
  int row = NextRow(same);
  QCheckBox* spread = AddBool(same, "cbActiveMaxDeviationSame", "Max deviation (spread) for accepted point",
                              Var(&T::ActiveMaxDeviationSame), row, 1);
  AddFloat(same, "", "eMaxDeviationSame", "bBrowseMaxDeviationSame", 3, Var(&T::MaxDeviationSame), row, 0);
  row = NextRow(same);
  QCheckBox* minPoints = AddBool(same, "cbActiveMinPointsSame", "Minimum number of accepted points",
                                 Var(&T::ActiveMinPointsSame), row, 1);
  AddInt(same, "", "eMinPointsSame", nullptr, Var(&T::MinPointsSame), row, 0);  // not linkable: no "..."

  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  AddCameraLimits(tsAdvanced);
  QGroupBox* include = AddGroup("gbInclude", "Include in on-screen description", tsAdvanced);
  AddBool(include, "cbIncludeNumber", "Point number", Var(&T::IncludeNumber));
  AddBool(include, "cbIncludeCoordinates", "3D Coordinates", Var(&T::IncludeCoordinates));
  AddBool(include, "cbIncludeDeviation", "Deviation/spread", Var(&T::IncludeDeviation));
  AddDeviationFactor(tsAdvanced);

  // The labels are listed with the edits so that the captions grey out together with the fields
  // they describe.
  AddGate(z, {"eMinZ", "bBrowseMinZ", "lMinZ", "eMaxZ", "bBrowseMaxZ", "lMaxZ"});
  AddGate(spread, {"eMaxDeviationSame", "bBrowseMaxDeviationSame"});
  AddGate(minPoints, {"eMinPointsSame"});
  // This has to follow the last AddGate, including those made inside AddCameraLimits; a gate added
  // later would not react to clicks.
  for (auto& g : gates_) connect(g.first, &QCheckBox::clicked, this, [this] { UpdateControls(); });
}

// The pickers of a camera were given a condition on its combo box, so after a new choice the
// picker of each point for that camera is set up again. The enabled states follow from
// UpdateControls.
void TLocate3DConfig::CameraChanged(int camera) {
  for (int n = 0; n < TLocate3D::kPoints; ++n)
    SetupPickerOf(findChild<QComboBox*>(Q("cbCam" + N(camera + 1) + "Tool" + N(n + 1))));
  UpdateControls();
}

// Checking one mode clears the other, while unchecking leaves both off, which is allowed. The
// setChecked call sends no clicked signal, so this does not call itself for the other box.
void TLocate3DConfig::ModeClicked(QCheckBox* clicked) {
  QCheckBox* other = clicked == autoMatch_ ? samePoints_ : autoMatch_;
  if (clicked->isChecked()) other->setChecked(false);
  UpdateControls();
}

// Points come either from the single point pages or from the list page, and in both cases only for
// cameras that are chosen. With the list off, camera 1 set and camera 2 at none, the camera 1
// pickers are open, those of camera 2 are closed, and the list tools are closed for both.
void TLocate3DConfig::UpdateControls() {
  const bool list = listActive_->isChecked();
  for (int n = 0; n < TLocate3D::kPoints; ++n) {
    active_[n]->setEnabled(!list);
    for (int c = 0; c < TLocate3D::kCameras; ++c) {
      const bool on = !list && cameras_[c]->currentIndex() > 0;
      findChild<QWidget*>(Q("cbCam" + N(c + 1) + "Tool" + N(n + 1)))->setEnabled(on);
      findChild<QWidget*>(Q("cbCam" + N(c + 1) + "Result" + N(n + 1)))->setEnabled(on);
    }
  }
  for (int c = 0; c < TLocate3D::kCameras; ++c) pointsTools_[c]->setEnabled(list && cameras_[c]->currentIndex() > 0);
  // The two matching modes exclude each other.
  samePoints_->setEnabled(!autoMatch_->isChecked());
  autoMatch_->setEnabled(!samePoints_->isChecked());
  const bool autoMatch = autoMatch_->isChecked(), same = samePoints_->isChecked();
  // These are the settings that apply to automatic matching alone. The Z range box is among them,
  // and its own edits follow through the gates below.
  for (const char* n : {"eMaxDev3D", "bBrowseMaxDev3D", "lMaxDev3D", "cbActiveZRange"})
    if (QWidget* w = findChild<QWidget*>(n)) w->setEnabled(autoMatch);
  // The group must get its state before UpdateGates runs: a disabled group makes its check boxes
  // report disabled, and that closes their edits.
  findChild<QWidget*>("gbSameConstraints")->setEnabled(same);
  findChild<QWidget*>("cbIncludeNumber")->setEnabled(!same);
  UpdateGates([autoMatch](QCheckBox* box) { return box->objectName() != "cbActiveZRange" || autoMatch; });
  // The pages in use carry a mark.
  const QIcon used = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
  // A point page is marked when its point is active and the list is off. Passing an empty QIcon
  // removes a mark left from the previous state.
  for (int n = 0; n < TLocate3D::kPoints; ++n) pcPoints->setTabIcon(n, !list && active_[n]->isChecked() ? used : QIcon());
  pcPoints->setTabIcon(TLocate3D::kPoints, list ? used : QIcon());
}

void TLocate3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  // The base loads the controls first, since the page choice and the enabled states below read the
  // check boxes and not the tool.
  TMultiCameraConfig::ToolToControls(tool);
  // Opens the page in use: the list page when point lists are active, otherwise the first point.
  pcPoints->setCurrentIndex(listActive_->isChecked() ? TLocate3D::kPoints : 0);
  UpdateControls();
}

void TLocate3DConfig::ControlsToTool() {
  TMultiCameraConfig::ControlsToTool();
  // The tool's own reference is brought up to date after the base has stored the controls, so that
  // it sees the new camera choices. The cast yields null, and the step is skipped, when there is
  // no tool of this type.
  if (auto* t = dynamic_cast<TLocate3D*>(Tool())) t->UpdateOwnReference();
}

// ---- object position ----

namespace {

// Columns side by side at the end of a page's column, each taking groups as a page does.
std::vector<QWidget*> SplitColumns(QWidget* page, int n) {
  // The row of columns goes in before the page's final stretch, and each column gets a stretch of
  // its own at the end. The columns thereby keep the same layout rule as a page and can take
  // groups in the same way.
  auto* row = new QWidget(page);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  std::vector<QWidget*> out;
  for (int i = 0; i < n; ++i) {
    auto* c = new QWidget(row);
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(0, 0, 0, 0);
    v->addStretch(1);
    h->addWidget(c, 1, Qt::AlignTop);
    out.push_back(c);
  }
  // The cast is unchecked: the page must already have a QVBoxLayout with at least one item in it,
  // which ColumnPage provides.
  auto* column = static_cast<QVBoxLayout*>(page->layout());
  column->insertWidget(column->count() - 1, row);
  return out;
}

// Radio buttons of one grid laid out that many to a row, in their order.
void RadiosInRows(const std::vector<QRadioButton*>& radios, int perRow) {
  // The grid is taken from the parent of the first button, so the buttons must share one parent.
  // An empty list or another kind of layout leaves everything as it was.
  auto* grid = radios.empty() ? nullptr : qobject_cast<QGridLayout*>(radios.front()->parentWidget()->layout());
  if (!grid) return;
  for (QRadioButton* r : radios) grid->removeWidget(r);
  // Integer division gives the row and the remainder the column: with three to a row, button 4
  // (the fifth) lands in row 1, column 1. Cells are counted from row 0, so the grid should hold
  // nothing but these buttons.
  for (size_t i = 0; i < radios.size(); ++i)
    grid->addWidget(radios[i], static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
  // Old stretch factors are cleared first, so that the empty column after the last button is the
  // one that takes the spare width.
  for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnStretch(c, 0);
  grid->setColumnStretch(perRow, 1);  // the buttons side by side, the room right of them
}

// A chart of one series over "Height (Z)".
QChartView* Curve(QWidget* page, const char* name, const QString& title, const QString& series, const QString& axis) {
  auto* chart = new QChart;
  chart->setTitle(title);
  auto* line = new QLineSeries;
  line->setName(series);
  // The order matters in Qt Charts: the series and both axes must belong to the chart before
  // attachAxis can join them. The chart then owns series and axes, and the view created below owns
  // the chart.
  chart->addSeries(line);
  auto* x = new QValueAxis;
  x->setTitleText("Height (Z)");
  auto* y = new QValueAxis;
  y->setTitleText(axis);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  line->attachAxis(x);
  line->attachAxis(y);
  auto* view = new QChartView(chart, page);
  view->setObjectName(name);
  view->setMinimumSize(360, 300);
  return view;
}

void ShowCurve(QChartView* view, const std::vector<XYf>& points) {
  // The cast relies on Curve having put exactly one QLineSeries into the chart.
  auto* line = static_cast<QLineSeries*>(view->chart()->series().front());
  QList<QPointF> list;
  for (XYf p : points) list.append(QPointF(p.x, p.y));
  // Replacing the whole list swaps the curve in one step instead of notifying the chart for each
  // point.
  line->replace(list);
  const auto axes = view->chart()->axes();
  // No points clear the line but keep the previous axis ranges, and front() below needs at least
  // one point.
  if (points.empty()) return;
  float x0 = points.front().x, x1 = x0, y0 = points.front().y, y1 = y0;
  for (XYf p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // A range of zero width is widened by 1, and the lower end of the value axis is pulled down to
  // zero when the values are positive. A single point (10, 3) gives 10 to 11 across and 0 to 4
  // upwards; values from -5 to -2 keep that range as it is.
  for (QAbstractAxis* a : axes) {
    if (a->alignment() == Qt::AlignBottom)
      a->setRange(x0, x1 > x0 ? x1 : x0 + 1);
    else
      a->setRange(std::min(0.f, y0), y1 > y0 ? y1 : y0 + 1);
  }
}

}  // namespace

// One ROI image box: the picture and its blob outlines.
struct TObjectPosition3DConfig::TBox {
  TBitmap Bitmap;
  TArrOverlay Overlay{"Blob"};
};

TObjectPosition3DConfig::TObjectPosition3DConfig(QWidget* parent) : TMultiCameraConfig(parent, "TObjectPosition3DConfig") {
  using T = TObjectPosition3D;
  // The left column takes the cameras and the height blob group, the right one the ROI. Groups
  // appear in the order they are added to their column.
  const std::vector<QWidget*> setup = SplitColumns(tsSetup, 2);
  QGroupBox* cams = AddGroup("gb3DRefs", "3D reference tools (one per camera image)", setup[0]);
  for (int c = 0; c < T::kCameras; ++c)
    AddToolChoice(
        cams, Q("Camera " + N(c + 1)), ("cbCamera" + N(c + 1)).c_str(),
        [](TCustomCheckerTool& t) {
          return NoneAndToolsBefore(t, [&t](TCustomCheckerTool& o) { return As<T>(t).IsCameraCandidate(&o); });
        },
        [c](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).Cameras[c]; }, true);

  QGroupBox* roi = AddGroup("gbROI", "ROI (3D)", setup[1]);  // the cameras and the blob group beside it
  AddXYZ(roi, {"Center X", "Center Y", "Center Z"}, {"eCenterX", "eCenterY", "eCenterZ"},
         {"bBrowseCenterX", "bBrowseCenterY", "bBrowseCenterZ"}, 3, Var(&T::Center));
  QCheckBox* coord2D = AddBool(roi, "cb2DCoord", "Use 2D coordinates (X,Y)", Var(&T::Coord2D));
  QCheckBox* searchZ = AddBool(roi, "cbSearchZ", "Search Z", Var(&T::SearchZ));
  AddFloat(roi, "Nominal", "eNomZ", "bBrowseNomZ", 3, Var(&T::NomZ));
  AddFloat(roi, "Range", "eRangeZ", "bBrowseRangeZ", 3, Var(&T::RangeZ));
  AddFloat(roi, "Step", "eStepZ", "bBrowseStepZ", 3, Var(&T::StepZ));
  // Makes an accessor for one half of a TDynXYf member, so that each edit binds to a single value.
  // Note the pairing below: X is the height and Y the width, for the template and the search area
  // alike.
  const auto axis = [](TDynXYf* T::*member, bool x) {
    return [member, x](TCustomCheckerTool& t) { return x ? (As<T>(t).*member)->X : (As<T>(t).*member)->Y; };
  };
  QGroupBox* tmpl = Group(roi, "gbTemplateSize", "Template");
  AddFloat(tmpl, "Height", "eSizeX", "bBrowseSizeX", 3, axis(&T::Size, true));
  AddFloat(tmpl, "Width", "eSizeY", "bBrowseSizeY", 3, axis(&T::Size, false));
  QGroupBox* area = Group(roi, "gbSearchArea", "Search area");
  AddFloat(area, "Height", "eSearchSizeX", "bBrowseSearchSizeX", 3, axis(&T::SearchSize, true));
  AddFloat(area, "Width", "eSearchSizeY", "bBrowseSearchSizeY", 3, axis(&T::SearchSize, false));
  // The two groups share one row below the rows so far, spanning the three columns of the grid;
  // rowCount() is the first row after them.
  GridOf(roi)->addWidget(Row(roi, tmpl, area), GridOf(roi)->rowCount(), 0, 1, 3);
  bCopyROI = Button(roi, "bCopyROI", "Copy to clipboard");
  bPasteROI = Button(roi, "bPasteROI", "Paste from clipboard");
  GridOf(roi)->addWidget(Row(roi, bCopyROI, bPasteROI), GridOf(roi)->rowCount(), 0, 1, 3);
  connect(bCopyROI, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { CopyRoi(); }); });
  connect(bPasteROI, &QPushButton::clicked, this, [this] { RunShowingError(this, [this] { PasteRoi(); }); });
  // Search Z may be chosen only with 2D coordinates, so leaving that mode also clears it. Left
  // checked, it would be disabled yet keep Center Z locked, since UpdateControls goes by its check
  // mark.
  connect(coord2D, &QCheckBox::clicked, this, [this, searchZ](bool on) {
    if (!on) searchZ->setChecked(false);
    UpdateControls();
  });
  connect(searchZ, &QCheckBox::clicked, this, [this] { UpdateControls(); });

  QGroupBox* height = AddGroup("gbHeightBlob", "Height search blob analysis", setup[0]);
  height->setCheckable(true);
  // The check mark in the group's title takes the place of a separate box, so it is bound by hand:
  // loading shows the current Value(), storing writes the Constant.
  Bind([height](TCustomCheckerTool& t) { height->setChecked(As<T>(t).ActiveHeightBlob->Value()); },
       [height](TCustomCheckerTool& t) { As<T>(t).ActiveHeightBlob->Constant = height->isChecked(); });
  AddFloat(height, "Minimum threshold", "eHeightMinThreshold", "bBrowseHeightMinThreshold", 0, Var(&T::HeightMinThreshold));
  AddFloat(height, "Maximum threshold (inclusive)", "eHeightMaxThreshold", "bBrowseHeightMaxThreshold", 0,
           Var(&T::HeightMaxThreshold));
  NarrowLikeNumbers(
      AddString(height, "Morphology [e=erode, d=dilate]", "eHeightMorph", "bBrowseHeightMorph", Var(&T::HeightMorph)));
  AddInt(height, "Blob smooth factor", "eHeightSmooth", "bBrowseHeightSmooth", Var(&T::HeightSmooth));
  QCheckBox* hCirc = AddBool(height, "cbActiveHeightBlobCircularity", "Blob circularity", Var(&T::ActiveHeightBlobCircularity));
  AddFloat(height, "Min", "eHeightBlobCircularity", "bBrowseHeightBlobCircularity", 3, Var(&T::HeightBlobCircularity));
  QCheckBox* hSize = AddBool(height, "cbActiveHeightBlobSize", "Blob size", Var(&T::ActiveHeightBlobSize));
  AddFloat(height, "Min", "eHeightMinBlobSize", "bBrowseHeightMinBlobSize", 3, Var(&T::HeightMinBlobSize));
  AddFloat(height, "Max", "eHeightMaxBlobSize", "bBrowseHeightMaxBlobSize", 3, Var(&T::HeightMaxBlobSize));
  AddGate(hCirc, {"eHeightBlobCircularity", "bBrowseHeightBlobCircularity", "lHeightBlobCircularity"});
  AddGate(hSize, {"eHeightMinBlobSize", "bBrowseHeightMinBlobSize", "lHeightMinBlobSize", "eHeightMaxBlobSize",
                  "bBrowseHeightMaxBlobSize", "lHeightMaxBlobSize"});
  // A checkable QGroupBox switches its children on and off itself. The gates are applied again
  // afterwards because a gated edit also depends on its own check box.
  connect(height, &QGroupBox::toggled, this, [this] { UpdateControls(); });

  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  const std::vector<QWidget*> advanced = SplitColumns(tsAdvanced, 2);
  QGroupBox* match = AddGroup("gbMatchSettings", "Match settings", advanced[0]);
  AddFloat(match, "Pixel size in resampled images", "ePixSize", "bBrowsePixSize", 3, Var(&T::PixSize));
  QCheckBox* dec1 = AddBool(match, "cbDecimate1", "Set template size in Z scan to", Var(&T::Decimate1));
  AddInt(match, "", "eDecimatedSize1", nullptr, Var(&T::DecimatedSize1));
  // The unit goes into the row AddInt has just filled, which is rowCount() - 1, so this line must
  // follow it directly.
  GridOf(match)->addWidget(Label(match, "lDecimatedSize1Unit", "pix"), GridOf(match)->rowCount() - 1, 2);
  QCheckBox* stretch = AddBool(match, "cbStretchContrast", "Stretch image contrast", Var(&T::StretchContrast));
  AddFloat(match, "Percent level", "ePercentLevel", "bBrowsePercentLevel", 3, Var(&T::PercentLevel));
  AddInt(match, "Min distance", "eMinDist", "bBrowseMinDist", Var(&T::MinDist));
  QPushButton* defaults = Button(match, "bStretchDefaults", "Stretch defaults");
  GridOf(match)->addWidget(defaults, GridOf(match)->rowCount(), 1);
  // The defaults go into the edits alone; the tool receives them when the controls are stored.
  connect(defaults, &QPushButton::clicked, this, [this] {
    SetEditSingle(findChild<QLineEdit*>("ePercentLevel"), 0);
    SetEditSingle(findChild<QLineEdit*>("eMinDist"), 128);
  });
  AddGate(dec1, {"eDecimatedSize1"});
  AddGate(stretch, {"ePercentLevel", "bBrowsePercentLevel", "lPercentLevel", "eMinDist", "bBrowseMinDist", "lMinDist",
                    "bStretchDefaults"});

  QGroupBox* search = AddGroup("gbSearch", "Search", advanced[0]);
  pcSearchType = new QTabWidget(search);
  pcSearchType->setObjectName("pcSearchType");
  (new QVBoxLayout(search))->addWidget(pcSearchType);
  // The page order is part of the stored data: the tab index is written to SearchType, so
  // correlation must stay 0 and blob 1.
  QWidget* corr = ColumnPage(pcSearchType, "tsCorrelation", "Correlation search");
  QWidget* blobPage = ColumnPage(pcSearchType, "tsBlob", "Blob search");
  const std::vector<QWidget*> blobColumns = SplitColumns(blobPage, 2);
  // Places a group on a page or column just before its final stretch. It casts the layout
  // unchecked, so it suits only what ColumnPage and SplitColumns have made.
  const auto inPage = [](QWidget* page, const char* name, const QString& caption) {
    QGroupBox* g = Group(page, name, caption);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    column->insertWidget(column->count() - 1, g);
    return g;
  };
  QGroupBox* cs = inPage(corr, "gbCorrelation", "Correlation");
  AddFloat(cs, "Min score for match (0-255)", "eMinMatch", "bBrowseMinMatch", 0, Var(&T::MinMatch));
  QCheckBox* std = AddBool(cs, "cbStdFilter", "Ignore images with lower Std ratio than", Var(&T::StdFilter));
  AddFloat(cs, "", "eMinStdRatio", "bBrowseMinStdRatio", 3, Var(&T::MinStdRatio));
  QCheckBox* dec2 = AddBool(cs, "cbDecimate2", "Run first search with template size", Var(&T::Decimate2));
  AddInt(cs, "", "eDecimatedSize2", nullptr, Var(&T::DecimatedSize2));
  GridOf(cs)->addWidget(Label(cs, "lDecimatedSize2Unit", "pix"), GridOf(cs)->rowCount() - 1, 2);
  AddGate(std, {"eMinStdRatio", "bBrowseMinStdRatio"});
  AddGate(dec2, {"eDecimatedSize2"});
  // The five buttons fall into a row of three and a row of two.
  RadiosInRows(AddRadios(inPage(corr, "rgTemplateCam", "Template selection"),
                         {"rbTemplateAuto", "rbTemplateCam1", "rbTemplateCam2", "rbTemplateCam3", "rbTemplateCam4"},
                         {"Auto", "Camera 1", "Camera 2", "Camera 3", "Camera 4"}, Var(&T::TemplateCam)),
               3);
  QGroupBox* th = inPage(blobColumns[0], "gbThresholds", "Thresholds");
  // Later code addresses these buttons by position: 0 is fixed thresholds, 1 automatic dark, 2
  // automatic bright. Reordering them would break ThresholdTypeClicked and UpdateControls.
  thresholdType_ = AddRadios(th, {"rbUseThresholds", "rbAutoDark", "rbAutoBright"},
                             {"Use thresholds", "Auto (dark)", "Auto (bright)"}, Var(&T::ThresholdType));
  AddFloat(th, "Minimum threshold", "eMinThreshold", "bBrowseMinThreshold", 0, Var(&T::MinThreshold));
  AddFloat(th, "Maximum threshold (inclusive)", "eMaxThreshold", "bBrowseMaxThreshold", 0, Var(&T::MaxThreshold));
  AddBool(th, "cbBimodal", "Bimodal", Var(&T::Bimodal));
  AddFloat(th, "Position factor", "eThresholdPosition", "bBrowseThresholdPosition", 3, Var(&T::ThresholdPosition));
  for (QRadioButton* r : thresholdType_) connect(r, &QRadioButton::clicked, this, [this] { ThresholdTypeClicked(); });
  QGroupBox* bs = inPage(blobColumns[1], "gbBlobs", "Blobs");
  AddString(bs, "Morphology [e=erode, d=dilate]", "eMorph", "bBrowseMorph", Var(&T::Morph));
  AddInt(bs, "Blob smooth factor", "eSmooth", "bBrowseSmooth", Var(&T::Smooth));
  QCheckBox* circ = AddBool(bs, "cbActiveBlobCircularity", "Min blob circularity", Var(&T::ActiveBlobCircularity));
  AddFloat(bs, "", "eBlobCircularity", "bBrowseBlobCircularity", 3, Var(&T::BlobCircularity));
  QCheckBox* size = AddBool(bs, "cbActiveBlobSize", "Blob size", Var(&T::ActiveBlobSize));
  AddFloat(bs, "Min", "eMinBlobSize", "bBrowseMinBlobSize", 3, Var(&T::MinBlobSize));
  AddFloat(bs, "Max", "eMaxBlobSize", "bBrowseMaxBlobSize", 3, Var(&T::MaxBlobSize));
  AddGate(circ, {"eBlobCircularity", "bBrowseBlobCircularity"});
  AddGate(size, {"eMinBlobSize", "bBrowseMinBlobSize", "lMinBlobSize", "eMaxBlobSize", "bBrowseMaxBlobSize", "lMaxBlobSize"});
  // Positions 1 (darkest) and 2 (brightest) are used by index in the same way and have to match
  // the dark and bright threshold types.
  blobSelect_ = AddRadios(inPage(blobColumns[0], "rgBlobSelect", "Blob choice"),
                          {"rbLargest", "rbDarkest", "rbBrightest", "rbSingleBlob"},
                          {"Largest", "Darkest", "Brightest", "Single blob only"}, Var(&T::BlobSelect));
  RadiosInRows(blobSelect_, 2);  // the search pages no higher than the match settings leave room for
  // A SearchType other than 1 opens the correlation page, so an unexpected value still gives a
  // valid tab.
  Bind([this](TCustomCheckerTool& t) { pcSearchType->setCurrentIndex(As<T>(t).SearchType->Value() == 1 ? 1 : 0); },
       [this](TCustomCheckerTool& t) { As<T>(t).SearchType->Constant = pcSearchType->currentIndex(); });
  // Unlike clicked, currentChanged is also sent when code changes the page, and already when the
  // first tab is added. Connecting here ensures that the threshold and blob buttons UpdateControls
  // reads have been built.
  connect(pcSearchType, &QTabWidget::currentChanged, this, [this] { UpdateControls(); });

  AddCameraLimits(advanced[1]);
  AddDeviationFactor(advanced[1]);
  QGroupBox* include = AddGroup("gbInclude", "Include in on-screen description", advanced[1]);
  AddBool(include, "cbIncludeCoordinates", "3D Coordinates", Var(&T::IncludeCoordinates));
  AddBool(include, "cbIncludeDeviation", "Deviation", Var(&T::IncludeDeviation));
  AddBool(include, "cbIncludeMatch", "Match", Var(&T::IncludeMatch));
  // Placed after the last AddGate of this constructor so that the camera limits are connected as
  // well.
  for (auto& g : gates_) connect(g.first, &QCheckBox::clicked, this, [this] { UpdateControls(); });

  tsResampling = AddColumnPage("tsResampling", "Resampling");
  // The first pass builds the Z search pictures and the second the template pictures, with one
  // column per camera.
  for (int row = 0; row < 2; ++row) {
    QGroupBox* g = AddGroup(row == 0 ? "gbZSearch" : "gbTemplate", row == 0 ? "Z search" : "Template", tsResampling);
    auto* grid = new QGridLayout(g);
    for (int c = 0; c < T::kCameras; ++c) {
      auto box = std::make_unique<TBox>();
      auto* w = new TOverlayImageWidget(g);
      w->setObjectName(Q((row == 0 ? "pbZSearch" : "pbTemplate") + N(c + 1)));
      w->setMinimumSize(160, 180);
      // The widget is handed the addresses of the bitmap and the overlay. Each box is allocated by
      // itself, so these addresses hold while boxes_ grows.
      w->SetBitmap(&box->Bitmap);
      w->AddOverlay(&box->Overlay);
      grid->addWidget(Label(g, Q((row == 0 ? "lZSearch" : "lTemplate") + N(c + 1)), Q("Cam " + N(c + 1))), 0, c);
      grid->addWidget(w, 1, c);
      (row == 0 ? pbZSearch : pbTemplate)[c] = w;
      // The boxes end up as one flat list: Z search for camera c at c, template at kCameras + c.
      // The destructor and ShowPictures rely on this order.
      boxes_.push_back(std::move(box));
    }
    grid->setRowStretch(1, 1);
  }
  // the pictures take the page's height
  for (const char* name : {"gbZSearch", "gbTemplate"})
    static_cast<QVBoxLayout*>(tsResampling->layout())->setStretchFactor(findChild<QGroupBox*>(name), 1);
  // The page's last item gives up its stretch so that it does not share the free height with the
  // two groups.
  static_cast<QVBoxLayout*>(tsResampling->layout())->setStretch(tsResampling->layout()->count() - 1, 0);
  tsCurves = AddColumnPage("tsCurves", "Curves");
  QGroupBox* curves = AddGroup("gbCurves", "Z scan", tsCurves);
  auto* cl = new QVBoxLayout(curves);
  chZScanMatch = Curve(curves, "chZScanMatch", "Z scan match", "Match", "Match");
  chZScanDiff = Curve(curves, "chZScanDiff", "Z scan differences", "Matchdiff", "Difference");
  cl->addWidget(chZScanMatch);
  cl->addWidget(chZScanDiff);
  // the curves take the page's width and height, as large as the other pages leave them (a
  // hidden chart measures otherwise than a shown one)
  for (QChartView* c : {chZScanMatch, chZScanDiff}) {
    c->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    c->setMinimumHeight(180);
  }
  // The same exchange as on the resampling page: the group gets the stretch and the last item
  // loses it.
  static_cast<QVBoxLayout*>(tsCurves->layout())->setStretchFactor(curves, 1);
  static_cast<QVBoxLayout*>(tsCurves->layout())->setStretch(tsCurves->layout()->count() - 1, 0);
}

// The members in boxes_ are destroyed before the base class deletes the child widgets, so the
// overlays are taken off the widgets while both still exist.
TObjectPosition3DConfig::~TObjectPosition3DConfig() {
  for (int c = 0; c < TObjectPosition3D::kCameras; ++c) {
    pbZSearch[c]->RemoveOverlay(&boxes_[c]->Overlay);
    pbTemplate[c]->RemoveOverlay(&boxes_[TObjectPosition3D::kCameras + c]->Overlay);
  }
  if (auto* t = dynamic_cast<TObjectPosition3D*>(Tool())) {
    // The callback captured this frame, so it must not stay in the tool after the frame is gone.
    // Diagnostics are switched off as well, since ToolToControls turned them on for this display.
    t->OnFramePasteRoi = nullptr;
    t->CollectDiagnostics = false;
  }
}

void TObjectPosition3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TMultiCameraConfig::ToolToControls(tool);
  auto& t = As<TObjectPosition3D>(tool);
  // Lets the tool start a paste by pressing the frame's own button, so that both ways run the same
  // handler. The destructor removes the callback.
  t.OnFramePasteRoi = [this] { bPasteROI->click(); };
  // ShowPictures draws from the Diagnostics member, and this flag asks the tool to collect it
  // while the frame is attached.
  t.CollectDiagnostics = true;
  UpdateControls();
  ShowPictures();
}

void TObjectPosition3DConfig::ControlsToTool() {
  TMultiCameraConfig::ControlsToTool();
  if (auto* t = dynamic_cast<TObjectPosition3D*>(Tool())) t->UpdateOwnReference();
}

// A refresh redraws the pictures and curves from the tool's current diagnostics after the base has
// done its part; the enabled states are not recomputed here.
void TObjectPosition3DConfig::Update() {
  TMultiCameraConfig::Update();
  ShowPictures();
}

void TObjectPosition3DConfig::ShowPictures() {
  auto* t = dynamic_cast<TObjectPosition3D*>(Tool());
  if (!t) return;
  // Refills one box in place. Old outlines are cleared first, so an empty picture leaves neither
  // image nor outlines behind.
  const auto show = [](const geo3d::TRoiPicture& pic, TBox& box, TOverlayImageWidget* w) {
    box.Overlay.Clear();
    if (pic.Empty()) {
      box.Bitmap.Assign(TBitmap());
    } else {
      // The array only carries the pixels to the bitmap. It is allocated by hand and has to be
      // released by the _delArr call once the bitmap is filled.
      void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, pic.Rows, pic.Cols, 0);
      // The source rows lie packed one after another, so row 2 of a picture 100 wide starts at
      // pixel 200, while matrRow finds the matching row in the array. The index is widened to
      // size_t before the multiplication.
      for (int r = 0; r < pic.Rows; ++r)
        std::copy_n(&pic.Pixels[static_cast<size_t>(r) * pic.Cols], pic.Cols, matrRow<uint8_t>(m, r));
      ArrayToBitmapInto(m, box.Bitmap);
      kravik::_delArr(GlobalArrState, m);
      for (const auto& o : pic.Blobs)
        if (TOverlayPolygon* p = box.Overlay.AddPolygon(o.Points)) {
          p->name = "Blobs";
          p->edgeColor = o.Color;
          p->closed = true;
        }
    }
    w->SetBitmap(&box.Bitmap);
    w->update();
  };
  for (int c = 0; c < TObjectPosition3D::kCameras; ++c) {
    show(t->Diagnostics.ZSearch[c], *boxes_[c], pbZSearch[c]);
    show(t->Diagnostics.Template[c], *boxes_[TObjectPosition3D::kCameras + c], pbTemplate[c]);
  }
  ShowCurve(chZScanMatch, t->Diagnostics.MatchCurve);
  ShowCurve(chZScanDiff, t->Diagnostics.DiffCurve);
}

// The choice is moved before UpdateControls disables the opposite button; otherwise a disabled
// button would stay selected. With Auto (dark) clicked while Brightest is set, Darkest is selected
// and Brightest then greyed out. Largest and Single blob only are left alone.
void TObjectPosition3DConfig::ThresholdTypeClicked() {
  // An automatic threshold picks dark or bright blobs: the opposite choice goes.
  if (thresholdType_[1]->isChecked() && blobSelect_[2]->isChecked()) blobSelect_[1]->setChecked(true);
  if (thresholdType_[2]->isChecked() && blobSelect_[1]->isChecked()) blobSelect_[2]->setChecked(true);
  UpdateControls();
}

// The lookups are used without a null test, so the names here must match those given in the
// constructor.
void TObjectPosition3DConfig::UpdateControls() {
  auto* coord2D = findChild<QCheckBox*>("cb2DCoord");
  auto* searchZ = findChild<QCheckBox*>("cbSearchZ");
  searchZ->setEnabled(coord2D->isChecked());
  const bool scan = searchZ->isChecked();
  // Center Z and the three scan fields exclude each other: a Z search works from nominal, range
  // and step, a fixed position from Center Z.
  for (const char* n : {"eCenterZ", "bBrowseCenterZ"}) findChild<QWidget*>(n)->setEnabled(!scan);
  for (const char* n : {"eNomZ", "bBrowseNomZ", "lNomZ", "eRangeZ", "bBrowseRangeZ", "lRangeZ", "eStepZ", "bBrowseStepZ", "lStepZ"})
    findChild<QWidget*>(n)->setEnabled(scan);
  const bool fixed = thresholdType_[0]->isChecked();
  for (const char* n : {"eMinThreshold", "bBrowseMinThreshold", "lMinThreshold", "eMaxThreshold", "bBrowseMaxThreshold",
                        "lMaxThreshold"})
    findChild<QWidget*>(n)->setEnabled(fixed);
  for (const char* n : {"cbBimodal", "eThresholdPosition", "bBrowseThresholdPosition", "lThresholdPosition"})
    findChild<QWidget*>(n)->setEnabled(!fixed);
  // Darkest is barred under Auto (bright) and Brightest under Auto (dark); with fixed thresholds
  // both are open.
  blobSelect_[1]->setEnabled(!thresholdType_[2]->isChecked());
  blobSelect_[2]->setEnabled(!thresholdType_[1]->isChecked());
  UpdateGates();
  // The active search page carries a mark.
  const QIcon used = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
  for (int i = 0; i < pcSearchType->count(); ++i) pcSearchType->setTabIcon(i, i == pcSearchType->currentIndex() ? used : QIcon());
}

// Puts a copied point into Center X and Y. PastePointROI fills the two edits first; in 2D mode
// they are then finished, otherwise the values count as 2D and are turned into 3D at the height in
// Center Z. Without a tool or its Reference nothing happens.
void TObjectPosition3DConfig::PasteRoi() {
  auto* t = dynamic_cast<TObjectPosition3D*>(Tool());
  if (!t || !t->Reference()) return;
  auto* ex = findChild<QLineEdit*>("eCenterX");
  auto* ey = findChild<QLineEdit*>("eCenterY");
  // The old texts are kept because the paste overwrites the edits before it is known whether the
  // conversion succeeds.
  const QString oldX = ex->text(), oldY = ey->text();
  if (!PastePointROI(ex, ey, true) || findChild<QCheckBox*>("cb2DCoord")->isChecked()) return;
  // A point of the Reference's 2D system: where its view line meets Center Z.
  XYf at{};
  // If no point is found at that height, both edits get their old texts back, so no unconverted 2D
  // values remain in 3D fields.
  if (!t->ViewLineAtZ({GetEditSingle(ex), GetEditSingle(ey)}, GetEditSingle(findChild<QLineEdit*>("eCenterZ")), at)) {
    ex->setText(oldX);
    ey->setText(oldY);
    return;
  }
  // Three decimals are written, so 12.3456 appears as 12.346.
  ex->setText(Q(FormatInvariant("%.3f", at.x)));
  ey->setText(Q(FormatInvariant("%.3f", at.y)));
}

// The counterpart of PasteRoi: the clipboard receives a 2D point in either mode. In 2D mode the
// edits hold one already and are copied as they stand.
void TObjectPosition3DConfig::CopyRoi() {
  auto* t = dynamic_cast<TObjectPosition3D*>(Tool());
  if (!t || !t->Reference()) return;
  auto* ex = findChild<QLineEdit*>("eCenterX");
  auto* ey = findChild<QLineEdit*>("eCenterY");
  if (findChild<QCheckBox*>("cb2DCoord")->isChecked()) {
    CopyPointROI(ex, ey);
    return;
  }
  // The point is built from the edits, not from the tool, so changes that have not been stored yet
  // are copied too.
  const XYZf p{GetEditSingle(ex), GetEditSingle(ey), GetEditSingle(findChild<QLineEdit*>("eCenterZ"))};
  const XYf local = Child3DToLocalPoint(*t->Reference(), ArrState(), p);
  std::string answer;
  // The text is made as the answer to a GET command for the ROI; if no answer can be formed, the
  // clipboard is left as it was.
  if (ReplyRoiPoint(TZylCmd("GET;OBJECT=ROI"), local.x, local.y, answer)) CopyText(answer);
}

// ---- object matching ----

TCombine3DConfig::TCombine3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TCombine3DConfig", false) {
  using T = TCombine3D;
  // The two dictionary pickers below take text results, while the reference group supplies the
  // coordinate system.
  AddReferenceGroup("3D coordinate system", "cbReference");
  AddPicker(AddGroup("gbDatabase", "Database dictionary"), "cbDatabaseTool", "cbDatabaseItem", RefOf(&T::Database),
            TPickKind::Text, false);
  AddPicker(AddGroup("gbPositions", "Positions dictionary"), "cbPositionsTool", "cbPositionsItem",
            RefOf(&T::Positions), TPickKind::Text, false);
  // Both pickers caption their second field "Result". The labels are searched group by group, so
  // each gets its own object name, lDatabaseItem or lPositionsItem, along with the new caption.
  for (const char* group : {"Database", "Positions"})
    for (QLabel* l : findChild<QWidget*>(Q(std::string("gb") + group))->findChildren<QLabel*>())
      if (l->text() == "Result") {
        l->setText("Text item");
        l->setObjectName(Q(std::string("l") + group + "Item"));
      }
  QGroupBox* match = AddGroup("gbMatchCriteria", "Match criteria");
  AddFloat(match, "Max RMS", "eMaxRMS", "bBrowseMaxRMS", 3, Var(&T::MaxRMS));
  AddInt(match, "Min count", "eMinPointCount", "bBrowseMinPointCount", Var(&T::MinPointCount));
  AddBool(match, "cbQuick", "Quick: do not perform exhaustive search for best RMS", Var(&T::Quick));
  QGroupBox* pick = AddGroup("gbPickObject", "Pick object");
  // The order of the buttons matters, as the choice is bound to the single value SortType; the
  // check box below reverses the sort for either axis.
  AddRadios(pick, {"rbSortZ", "rbSortX"}, {"By Z coordinate", "By X coordinate"}, Var(&T::SortType));
  AddBool(pick, "cbInvSort", "Sort in opposite order", Var(&T::InvSort));
  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
}

}  // namespace zyl
