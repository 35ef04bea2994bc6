#include "tools/geometry3d/ui/MultiCameraConfigs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/NamedValues.h"
#include "tools/geometry3d/Combine3D.h"
#include "tools/geometry3d/Locate3D.h"

namespace zyl {

using namespace frameui;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string N(int i) { return std::to_string(i); }

// A tab page whose groups stand in one column.
QWidget* ColumnPage(QTabWidget* tabs, const std::string& name, const QString& caption) {
  auto* page = new QWidget(tabs);
  page->setObjectName(Q(name));
  (new QVBoxLayout(page))->addStretch(1);
  tabs->addTab(page, caption);
  return page;
}

// "<None>" and the tools before `t` that pass.
std::vector<std::string> NoneAndToolsBefore(TCustomCheckerTool& t, const std::function<bool(TCustomCheckerTool&)>& take) {
  std::vector<std::string> names{kNoneEntry};
  TChecker& list = t.Checker();
  for (int i = 0; i < list.IndexOf(&t); ++i)
    if (TCustomCheckerTool* o = list.GetTool(i); o && take(*o)) names.push_back(o->GetName());
  return names;
}

}  // namespace

// ---- multi-camera location ----

TLocate3DConfig::TLocate3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TLocate3DConfig", false) {
  using T = TLocate3D;
  QGroupBox* cams = AddGroup("gb3DRefs", "3D reference tools (one per camera image)");
  for (int c = 0; c < T::kCameras; ++c) {
    cameras_[c] = AddToolChoice(
        cams, Q("Camera " + N(c + 1)), ("cbCamera" + N(c + 1)).c_str(),
        [](TCustomCheckerTool& t) {
          return NoneAndToolsBefore(t, [&t](TCustomCheckerTool& o) { return As<T>(t).IsCameraCandidate(&o); });
        },
        [c](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).Cameras[c]; }, true);
    connect(cameras_[c], &QComboBox::activated, this, [this, c] { CameraChanged(c); });
  }

  QGroupBox* points = AddGroup("gbPoints", "2D points");
  pcPoints = new QTabWidget(points);
  pcPoints->setObjectName("pcPoints");
  pcPoints->setUsesScrollButtons(false);
  (new QVBoxLayout(points))->addWidget(pcPoints);
  for (int n = 0; n < T::kPoints; ++n) {
    QWidget* page = ColumnPage(pcPoints, "tsPoint" + N(n + 1), Q(N(n + 1)));
    QGroupBox* g = AddGroup(("gbPoint" + N(n + 1)).c_str(), Q("Point " + N(n + 1)), page);
    active_[n] = AddBool(g, ("cbActive" + N(n + 1)).c_str(), "Active",
                         [n](TCustomCheckerTool& t) { return As<T>(t).Active[n]; }, 0);
    connect(active_[n], &QCheckBox::clicked, this, [this] { UpdateControls(); });
    for (int c = 0; c < T::kCameras; ++c) {
      QComboBox* cam = cameras_[c];
      AddLabel(g, Q("Cam " + N(c + 1)), c + 1, 0, nullptr);
      AddPickerAt(
          g, c + 1, 1, ("cbCam" + N(c + 1) + "Tool" + N(n + 1)).c_str(), ("cbCam" + N(c + 1) + "Result" + N(n + 1)).c_str(),
          [c, n](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).PointRefs[c][n]; }, TPickKind::Point,
          [cam] { return cam->currentIndex() > 0; }, false);
    }
  }
  QWidget* tools = ColumnPage(pcPoints, "tsTools", "Tools");
  QGroupBox* lists = AddGroup("gbPointLists", "Point lists", tools);
  listActive_ = AddBool(lists, "cbActivePointsTool", "Active", Var(&T::ActivePointsTool), 0);
  connect(listActive_, &QCheckBox::clicked, this, [this] { UpdateControls(); });
  for (int c = 0; c < T::kCameras; ++c) {
    pointsTools_[c] = AddToolChoice(
        lists, Q("Tool, cam " + N(c + 1)), ("cbPointsTool" + N(c + 1)).c_str(),
        [](TCustomCheckerTool& t) {
          return NoneAndToolsBefore(t, [](TCustomCheckerTool& o) { return T::CentreArrayOf(&o).Index >= 0; });
        },
        [c](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).PointsTools[c]; }, true);
  }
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
  connect(autoMatch_, &QCheckBox::clicked, this, [this] { ModeClicked(autoMatch_); });
  connect(samePoints_, &QCheckBox::clicked, this, [this] { ModeClicked(samePoints_); });
  QGroupBox* same = AddGroup("gbSameConstraints", "Constraints for mean point");
  QCheckBox* spread = AddBool(same, "cbActiveMaxDeviationSame", "Max deviation (spread) for accepted point",
                              Var(&T::ActiveMaxDeviationSame));
  AddFloat(same, "", "eMaxDeviationSame", "bBrowseMaxDeviationSame", 3, Var(&T::MaxDeviationSame));
  QCheckBox* minPoints = AddBool(same, "cbActiveMinPointsSame", "Minimum number of accepted points",
                                 Var(&T::ActiveMinPointsSame));
  AddInt(same, "", "eMinPointsSame", nullptr, Var(&T::MinPointsSame));

  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  QGroupBox* limits = AddGroup("gbConstraints", "Constraints", tsAdvanced);
  QCheckBox* maxDev = AddBool(limits, "cbActiveMaxDeviation", "Max deviation for accepted point", Var(&T::ActiveMaxDeviation));
  AddFloat(limits, "", "eMaxDeviation", "bBrowseMaxDeviation", 3, Var(&T::MaxDeviation));
  QCheckBox* ratio = AddBool(limits, "cbActiveIgnoreRatio", "Ignore camera points with dev. ratio over [dB]",
                             Var(&T::ActiveIgnoreRatio));
  AddFloat(limits, "", "eIgnoreRatio", "bBrowseIgnoreRatio", 3, Var(&T::IgnoreRatio));
  QCheckBox* value = AddBool(limits, "cbActiveIgnoreValue", "Ignore camera points with deviation over",
                             Var(&T::ActiveIgnoreValue));
  AddFloat(limits, "", "eIgnoreValue", "bBrowseIgnoreValue", 3, Var(&T::IgnoreValue));
  QCheckBox* minCams = AddBool(limits, "cbActiveMinCameras", "Minimum number of active cameras", Var(&T::ActiveMinCameras));
  AddInt(limits, "", "eMinCameras", nullptr, Var(&T::MinCameras));
  QGroupBox* include = AddGroup("gbInclude", "Include in on-screen description", tsAdvanced);
  AddBool(include, "cbIncludeNumber", "Point number", Var(&T::IncludeNumber));
  AddBool(include, "cbIncludeCoordinates", "3D Coordinates", Var(&T::IncludeCoordinates));
  AddBool(include, "cbIncludeDeviation", "Deviation/spread", Var(&T::IncludeDeviation));
  QGroupBox* factor = AddGroup("gbFactor", "Factor for calculating deviation", tsAdvanced);
  AddFloat(factor, "Weight percent deviation vs. 2D deviation", "eDevPercent", nullptr, 3, Var(&T::DevPercent));

  const auto widgets = [this](std::initializer_list<const char*> names) {
    std::vector<QWidget*> out;
    for (const char* n : names) out.push_back(findChild<QWidget*>(n));
    return out;
  };
  gates_ = {{z, widgets({"eMinZ", "bBrowseMinZ", "lMinZ", "eMaxZ", "bBrowseMaxZ", "lMaxZ"})},
            {spread, widgets({"eMaxDeviationSame", "bBrowseMaxDeviationSame"})},
            {minPoints, widgets({"eMinPointsSame"})},
            {maxDev, widgets({"eMaxDeviation", "bBrowseMaxDeviation"})},
            {ratio, widgets({"eIgnoreRatio", "bBrowseIgnoreRatio"})},
            {value, widgets({"eIgnoreValue", "bBrowseIgnoreValue"})},
            {minCams, widgets({"eMinCameras"})}};
  for (auto& g : gates_) connect(g.first, &QCheckBox::clicked, this, [this] { UpdateControls(); });
}

void TLocate3DConfig::CameraChanged(int camera) {
  for (int n = 0; n < TLocate3D::kPoints; ++n)
    SetupPickerOf(findChild<QComboBox*>(Q("cbCam" + N(camera + 1) + "Tool" + N(n + 1))));
  UpdateControls();
}

void TLocate3DConfig::ModeClicked(QCheckBox* clicked) {
  QCheckBox* other = clicked == autoMatch_ ? samePoints_ : autoMatch_;
  if (clicked->isChecked()) other->setChecked(false);
  UpdateControls();
}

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
  for (const char* n : {"eMaxDev3D", "bBrowseMaxDev3D", "lMaxDev3D", "cbActiveZRange"})
    if (QWidget* w = findChild<QWidget*>(n)) w->setEnabled(autoMatch);
  findChild<QWidget*>("gbSameConstraints")->setEnabled(same);
  findChild<QWidget*>("cbIncludeNumber")->setEnabled(!same);
  for (auto& [box, widgets] : gates_) {
    const bool zGate = box->objectName() == "cbActiveZRange";
    for (QWidget* w : widgets)
      if (w) w->setEnabled(box->isChecked() && (!zGate || autoMatch));
  }
  // The pages in use carry a mark.
  const QIcon used = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
  for (int n = 0; n < TLocate3D::kPoints; ++n) pcPoints->setTabIcon(n, !list && active_[n]->isChecked() ? used : QIcon());
  pcPoints->setTabIcon(TLocate3D::kPoints, list ? used : QIcon());
}

void TLocate3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  pcPoints->setCurrentIndex(listActive_->isChecked() ? TLocate3D::kPoints : 0);
  UpdateControls();
}

void TLocate3DConfig::ControlsToTool() {
  TGeometry3DConfig::ControlsToTool();
  if (auto* t = dynamic_cast<TLocate3D*>(Tool())) t->UpdateOwnReference();
}

// ---- object matching ----

TCombine3DConfig::TCombine3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TCombine3DConfig", false) {
  using T = TCombine3D;
  AddReferenceGroup("3D coordinate system", "cbReference");
  AddPicker(AddGroup("gbDatabase", "Database dictionary"), "cbDatabaseTool", "cbDatabaseItem", RefOf(&T::Database),
            TPickKind::Text, false);
  AddPicker(AddGroup("gbPositions", "Positions dictionary"), "cbPositionsTool", "cbPositionsItem",
            RefOf(&T::Positions), TPickKind::Text, false);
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
  AddRadios(pick, {"rbSortZ", "rbSortX"}, {"By Z coordinate", "By X coordinate"}, Var(&T::SortType));
  AddBool(pick, "cbInvSort", "Sort in opposite order", Var(&T::InvSort));
  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
}

}  // namespace zyl
