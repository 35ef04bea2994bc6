/*
 * Builds the settings frames of the camera pose tools and moves their values between tool and
 * controls. Most controls are bound to tool variables when the constructor creates them. The
 * initial pose is not: the frame keeps its own copy, loaded by ToolToControls, changed by the two
 * buttons and written back by ControlsToTool. ShowInitialPose displays that copy and is virtual,
 * so that the derived frame can add a state line. Tab icons and gated limits are refreshed on user
 * clicks and after a tool is loaded.
 */
#include "tools/geometry3d/ui/PoseConfigs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "checker/DynVar.h"
#include "checker/ui/FrameWidgets.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "tools/geometry3d/CameraPose3D.h"

namespace zyl {

using namespace frameui;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string N(int i) { return std::to_string(i); }

QIcon ActiveIcon() { return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton); }
QIcon InactiveIcon() { return QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton); }

}  // namespace

TCameraPose3DConfig::TCameraPose3DConfig(QWidget* parent, const char* className)
    : TGeometry3DConfig(parent, className, false) {
  using T = TCameraPose3D;
  AddReferenceGroup();
  QGroupBox* points = AddGroup("gbPoints", "Points");
  pcPoints = new QTabWidget(points);
  pcPoints->setObjectName("pcPoints");
  pcPoints->setUsesScrollButtons(false);  // every point's tab in sight, none cut
  (new QVBoxLayout(points))->addWidget(pcPoints);
  for (int n = 0; n < T::kPairs; ++n) {
    // Names and captions count from 1, the tool's arrays from 0: n = 0 gives the tab "Point 1" and
    // the box cbPointActive1, bound to PointActive[0]. active_ has twelve entries, so kPairs must
    // not exceed that.
    const std::string k = N(n + 1);
    auto* page = new QWidget(pcPoints);
    page->setObjectName(Q("tsPoint" + k));
    (new QVBoxLayout(page))->addStretch(1);
    pcPoints->addTab(page, Q("Point " + k));
    QGroupBox* top = AddGroup(("gbPointActive" + k).c_str(), "", page);
    top->setFlat(true);
    active_[n] = AddBool(top, ("cbPointActive" + k).c_str(), Q("Point " + k + " active"),
                         [n](TCustomCheckerTool& t) { return As<T>(t).PointActive[n]; });
    // clicked is not emitted when code sets the box, so ToolToControls has to refresh the icons
    // itself.
    connect(active_[n], &QCheckBox::clicked, this, [this] { UpdateIcons(); });
    AddPicker(AddGroup(("gbCameraPoint" + k).c_str(), "Camera point", page), ("cbTool" + k).c_str(),
              ("cbResult" + k).c_str(),
              [n](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).ImagePoint[n]; }, TPickKind::Point,
              false);
    const std::string ex = "eX" + k, ey = "eY" + k, ez = "eZ" + k, bx = "bBrowseX" + k, by = "bBrowseY" + k,
                      bz = "bBrowseZ" + k;
    AddXYZ(AddGroup(("gbObjectPoint" + k).c_str(), "Object point", page), {"X", "Y", "Z"},
           {ex.c_str(), ey.c_str(), ez.c_str()}, {bx.c_str(), by.c_str(), bz.c_str()}, 3,
           [n](TCustomCheckerTool& t) { return As<T>(t).ObjectPoint[n]; });
    // the camera point beside the object point: the tabs are wide, a point page short
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    // Both groups are taken out of the page's column and put side by side with equal stretch.
    // removeWidget leaves a group's parent alone, and the new row gets its owner when insertLayout
    // places it directly below the "active" box.
    auto* pair = new QHBoxLayout;
    for (const std::string& name : {"gbCameraPoint" + k, "gbObjectPoint" + k}) {
      auto* g = page->findChild<QGroupBox*>(Q(name));
      column->removeWidget(g);
      pair->addWidget(g, 1, Qt::AlignTop);
    }
    column->insertLayout(column->indexOf(top) + 1, pair);
  }
  AddAxisGroup("3D axis visualization");
  AddRadios(AddGroup("rgToolMode", "Tool mode"), {"rbDynamic", "rbManual"}, {"Dynamic", "Manual - using initial pose"},
            Var(&T::ToolMode));
  QGroupBox* init = AddGroup("gbInitialPose", "Initial pose");
  QGridLayout* grid = GridOf(init);
  const char* names[6] = {"eInitTX", "eInitTY", "eInitTZ", "eInitRX", "eInitRY", "eInitRZ"};
  const char* captions[6] = {"t.X", "t.Y", "t.Z", "R.X", "R.Y", "R.Z"};
  for (int i = 0; i < 6; ++i) {
    initial_[i] = Edit(init, names[i]);
    initial_[i]->setReadOnly(true);
    ShowAsReadOnly(initial_[i]);
    // The first three values fill the left pair of columns, the rest the right pair. For i = 4
    // (R.Y) that is row 1, with the label in column 3 and the edit in column 4.
    AddLabel(init, captions[i], i % 3, 3 * (i / 3), initial_[i]);
    grid->addWidget(initial_[i], i % 3, 3 * (i / 3) + 1);
  }
  grid->setColumnMinimumWidth(0, 40);
  grid->setColumnMinimumWidth(3, 40);
  grid->setColumnStretch(4, 1);
  QPushButton* update = Button(init, "bUpdateNow", "Update now");
  QPushButton* clear = Button(init, "bClear", "Clear");
  grid->addWidget(update, 3, 1);
  grid->addWidget(clear, 3, 4);
  // Takes over the tool's last good pose. Without a tool of this type, or before it has a good
  // pose, the click changes nothing. The copy stays in the frame until ControlsToTool stores it.
  // The handler runs after construction, so ShowInitialPose reaches the override of the derived
  // frame.
  connect(update, &QPushButton::clicked, this, [this] {
    auto* t = dynamic_cast<TCameraPose3D*>(Tool());
    if (!t || !t->HaveLastGoodPose) return;
    initialRotation_ = t->LastGoodRotation;
    initialTranslation_ = t->LastGoodTranslation;
    haveInitial_ = true;
    ShowInitialPose();
  });
  // Resets to identity and zero as well as dropping the flag, so that no old pose is left behind
  // in the values that ControlsToTool writes.
  connect(clear, &QPushButton::clicked, this, [this] {
    initialRotation_ = IdentityM33f;
    initialTranslation_ = {0, 0, 0};
    haveInitial_ = false;
    ShowInitialPose();
  });
  AddBool(AddGroup("gbDynamicMode", "Dynamic mode"), "cbUsePreviousIfFail",
          "Fall back to previous pose if calculation fails or is rejected", Var(&T::UsePreviousIfFail));
  // The twelve point tabs take the page's width; the other settings stand in three columns
  // below them, so the page is as wide as the tabs and no higher than a screen.
  {
    // The groups named below must exist by now, since they are looked up by name and moved out of
    // the page's own column. Adding a filled column to the row also makes its groups children of
    // the new panel, which then goes in right under the point tabs.
    auto* page = qobject_cast<QVBoxLayout*>(tsSetup->layout());
    auto* below = new QWidget(tsSetup);
    below->setObjectName("pnPoseSettings");
    auto* row = new QHBoxLayout(below);
    row->setContentsMargins(0, 0, 0, 0);
    const std::vector<std::vector<const char*>> columns = {
        {"gbAxisSize"}, {"rgToolMode", "gbDynamicMode"}, {"gbInitialPose"}};
    for (const auto& names : columns) {
      auto* column = new QVBoxLayout;
      for (const char* name : names) {
        auto* g = findChild<QGroupBox*>(name);
        page->removeWidget(g);
        column->addWidget(g);
      }
      column->addStretch(1);
      row->addLayout(column, 1);
    }
    page->insertWidget(page->indexOf(points) + 1, below);
  }

  tsAdvanced = AddColumnPage("tsAdvanced", "Advanced");
  AddRadios(AddGroup("rgObjectPoints", "Object points", tsAdvanced), {"rbCoplanarAuto", "rbNotCoplanar", "rbCoplanar"},
            {"Auto - autodetect object point coplanarity", "Not coplanar - object points describe a 3D object",
             "Coplanar - object points are coplanar"},
            Var(&T::CoplanarMode));

  tsConstraints = AddColumnPage("tsConstraints", "Constraints");
  QGroupBox* limits = AddGroup("gbConstraints", "Dynamic mode", tsConstraints);
  const auto gate = [this, limits](const char* box, const QString& caption, std::function<TDynBool*(TCustomCheckerTool&)> on,
                                   const char* edit, const char* browse, QLineEdit* e) {
    QCheckBox* c = AddBool(limits, box, caption, std::move(on), -1, 1);
    // UpdateGates walks this list, so a limit registered here needs no further code to have its
    // edit and browse button follow the box.
    gates_.push_back({c, {e, BrowseOf(e)}});
    (void)edit, (void)browse;
    connect(c, &QCheckBox::clicked, this, [this] { UpdateGates(); });
    return c;
  };
  // Each limit: a check box and, beside it, its edit and "..." button.
  const auto row = [&](const char* box, const QString& caption, std::function<TDynBool*(TCustomCheckerTool&)> on,
                       const char* edit, const char* browse, std::function<TDynFloat*(TCustomCheckerTool&)> value) {
    // An empty QGridLayout reports one row, hence the test on count(). The row is read before the
    // edit and the box are added, because both must end up in it.
    const int r = GridOf(limits)->count() == 0 ? 0 : GridOf(limits)->rowCount();
    QLineEdit* e = AddFloat(limits, "", edit, browse, 3, std::move(value), r, 0);
    gate(box, caption, std::move(on), edit, browse, e);
    // gate has just appended its entry, so back() is the new check box. Adding a widget that is
    // already in a layout moves it, which brings the box to column 0 of the edit's row.
    GridOf(limits)->addWidget(gates_.back().first, r, 0);
  };
  row("cbMaxRMSActive", "Max RMS", Var(&T::MaxRMSActive), "eMaxRMS", "bBrowseMaxRMS", Var(&T::MaxRMS));
  {
    // The integer counterpart of row, which accepts float variables only. The RMS limit above has
    // already filled the grid, so no test for an empty one is needed.
    const int r = GridOf(limits)->rowCount();
    QLineEdit* e = AddInt(limits, "", "eMinValidPoints", "bBrowseMinValidPoints", Var(&T::MinValidPoints), r, 0);
    gate("cbMinValidPointsActive", "Min valid points", Var(&T::MinValidPointsActive), "", "", e);
    GridOf(limits)->addWidget(gates_.back().first, r, 0);
  }
  const char* axes[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    const std::string a = axes[i];
    // For i = 0 this makes cbMaxDTXActive and eMaxDTX, bound to MaxDTActive[0] and MaxDT[0]. The
    // rotation limits below follow the same pattern.
    row(("cbMaxDT" + a + "Active").c_str(), Q("Max t." + a + " difference"),
        [i](TCustomCheckerTool& t) { return As<T>(t).MaxDTActive[i]; }, ("eMaxDT" + a).c_str(),
        ("bBrowseMaxDT" + a).c_str(), [i](TCustomCheckerTool& t) { return As<T>(t).MaxDT[i]; });
  }
  for (int i = 0; i < 3; ++i) {
    const std::string a = axes[i];
    row(("cbMaxDR" + a + "Active").c_str(), Q("Max R." + a + " difference"),
        [i](TCustomCheckerTool& t) { return As<T>(t).MaxDRActive[i]; }, ("eMaxDR" + a).c_str(),
        ("bBrowseMaxDR" + a).c_str(), [i](TCustomCheckerTool& t) { return As<T>(t).MaxDR[i]; });
  }
  GridOf(limits)->setColumnMinimumWidth(0, 150);
}

// Shows the pose kept in the frame, with the rotation matrix turned into Euler angles in degrees.
// The text is never read back, so rounding to three decimals does not touch the stored pose.
void TCameraPose3DConfig::ShowInitialPose() {
  const XYZf deg = RadToDegXYZf(EulerAnglesFromM33f(initialRotation_, false));
  // The order must match the edits made in the constructor: translation first, then angles. A
  // value of -0.0004 is shown as "0.000", while -0.0006 keeps its sign and becomes "-0.001".
  const float v[6] = {initialTranslation_.x, initialTranslation_.y, initialTranslation_.z, deg.x, deg.y, deg.z};
  // a value that rounds to nought is written without a sign ("0.000", not "-0.000")
  for (int i = 0; i < 6; ++i) initial_[i]->setText(Q(FormatInvariant("%.3f", std::fabs(v[i]) < 0.0005f ? 0.0f : v[i])));
}

void TCameraPose3DConfig::UpdateIcons() {
  // Tabs were added in the order of the points, so tab n belongs to active_[n].
  for (int n = 0; n < TCameraPose3D::kPairs; ++n)
    pcPoints->setTabIcon(n, active_[n]->isChecked() ? ActiveIcon() : InactiveIcon());
}

void TCameraPose3DConfig::UpdateGates() {
  for (auto& [box, widgets] : gates_)
    for (QWidget* w : widgets)
      if (w) w->setEnabled(box->isChecked());
}

// The base call fills the bound controls first, because the icons and gates are read from the
// check boxes. The cast is unchecked, so the tool must be a TCameraPose3D. The initial pose has to
// be copied before it is shown.
void TCameraPose3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  auto& t = static_cast<TCameraPose3D&>(tool);
  initialRotation_ = t.InitialRotation;
  initialTranslation_ = t.InitialTranslation;
  haveInitial_ = t.HaveInitialPose->Value();
  ShowInitialPose();
  UpdateIcons();
  UpdateGates();
  pcPoints->setCurrentIndex(0);
}

// The base class stores the bound controls; the initial pose has no binding and is written here.
// If the current tool is missing or of another type, that part is skipped.
void TCameraPose3DConfig::ControlsToTool() {
  TGeometry3DConfig::ControlsToTool();
  if (auto* t = dynamic_cast<TCameraPose3D*>(Tool())) {
    t->InitialRotation = initialRotation_;
    t->InitialTranslation = initialTranslation_;
    t->HaveInitialPose->Constant = haveInitial_;
  }
}

TMonoPose3DConfig::TMonoPose3DConfig(QWidget* parent) : TCameraPose3DConfig(parent, "TMonoPose3DConfig") {
  QGroupBox* init = findChild<QGroupBox*>("gbInitialPose");
  stateImage_ = Label(init, "imInitialPose", "");
  state_ = Label(init, "lInitialPoseState", "");
  // Row 4 lies below the two buttons in row 3; the text spans columns 1 to 4.
  GridOf(init)->addWidget(stateImage_, 4, 0);
  GridOf(init)->addWidget(state_, 4, 1, 1, 4);
  AddRadios(AddGroup("rgReportedPose", "Reported results", tsAdvanced), {"rbCameraPose", "rbObjectPose"},
            {"Camera pose", "Object pose"}, [](TCustomCheckerTool& t) { return As<TMonoPose3D>(t).ReportedPose; });
}

// Extends the base display with an icon and a text for the state. The edits are cleared last,
// because the base call has just written numbers into them: without a defined pose they would
// otherwise read as a real pose of zeros.
void TMonoPose3DConfig::ShowInitialPose() {
  TCameraPose3DConfig::ShowInitialPose();
  const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
  stateImage_->setPixmap((haveInitial_ ? ActiveIcon() : InactiveIcon()).pixmap(size, size));
  state_->setText(haveInitial_ ? "Defined" : "No initial pose");
  if (!haveInitial_)
    for (const char* n : {"eInitTX", "eInitTY", "eInitTZ", "eInitRX", "eInitRY", "eInitRZ"})
      findChild<QLineEdit*>(n)->clear();
}

}  // namespace zyl
