/*
 * Builds the setup pages for tools that construct, move, convert or compare 3D reference systems.
 * Each constructor adds groups of fields and binds them to members of its tool through accessors.
 * In the plane and move frames the index of the active tab is itself the stored setting, so the
 * order of the pages is part of the data. Enabled states and tab icons are derived from the
 * controls and must be refreshed after loading as well as after user input.
 */
#include "tools/geometry3d/ui/Reference3DConfigs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/CustomToolBox.h"
#include "checker/DynVar.h"
#include "checker/ToolPickers.h"
#include "checker/ui/EditValues.h"
#include "checker/ui/FrameWidgets.h"
#include "tools/geometry3d/ChangeReference3D.h"
#include "tools/geometry3d/ExternalReference3D.h"
#include "tools/geometry3d/GlobalPosition3D.h"
#include "tools/geometry3d/MoveReference3D.h"
#include "tools/geometry3d/ReferenceDiff3D.h"
#include "tools/geometry3d/ReferenceFromLines3D.h"
#include "tools/geometry3d/ReferenceFromPoints3D.h"
#include "tools/geometry3d/ReferenceOnPlane3D.h"

namespace zyl {

using namespace frameui;

// Sets the icon of every tab anew, giving the inactive ones an empty icon, so the mark of the
// previously active tab disappears. It has to run after each change of the current index; with no
// tabs it does nothing.
void MarkActiveTab(QTabWidget* tabs) {
  const QIcon active = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
  for (int i = 0; i < tabs->count(); ++i) tabs->setTabIcon(i, i == tabs->currentIndex() ? active : QIcon());
}

namespace {

// A page of a page control with its groups in one column.
QWidget* ColumnTab(QTabWidget* tabs, const char* name, const QString& caption) {
  // The stretch added to the layout keeps the groups at the top as long as they are inserted
  // before it. The tab widget takes over the page, and the page owns its layout.
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  (new QVBoxLayout(page))->addStretch(1);
  tabs->addTab(page, caption);
  return page;
}

// Collects the names of the tools that stand before t in the checker's list and pass the filter.
// For a tool at index 3 it looks at 2, 1 and 0, so neither the tool itself nor a later one can be
// offered. Empty places in the list are skipped, and the first tool gets an empty result.
std::vector<std::string> ToolsBefore(TCustomCheckerTool& t, const std::function<bool(TCustomCheckerTool&)>& take) {
  std::vector<std::string> names;
  TChecker& list = t.Checker();
  // Nearest first.
  for (int i = list.IndexOf(&t) - 1; i >= 0; --i)
    if (TCustomCheckerTool* o = list.GetTool(i); o && take(*o)) names.push_back(o->GetName());
  return names;
}

// "<None>" and the earlier global position tools.
std::vector<std::string> GlobalPositionTools(TCustomCheckerTool& t) {
  std::vector<std::string> names = ToolsBefore(t, [](TCustomCheckerTool& o) { return o.IsGlobalPositionTool(); });
  // The extra entry is inserted after the search so that it stands ahead of even the nearest tool.
  names.insert(names.begin(), kNoneEntry);
  return names;
}

}  // namespace

// ---- from points ----

TReferenceFromPoints3DConfig::TReferenceFromPoints3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TReferenceFromPoints3DConfig", false) {
  using T = TReferenceFromPoints3D;
  AddReferenceGroup("3D coordinate system", "cb3DRef");
  QGroupBox* c = AddGroup("gbConstraints", "Constraints");
  // ChoiceClick relies on the order of limits_: index 0 is the fit limit and index 1 the distance
  // limit. Each check box has its value field in the row below.
  limits_.push_back(AddBool(c, "cbActiveMaxFitRMS", "Max Fit RMS for accept", Var(&T::ActiveMaxFitRMS), 0));
  AddFloat(c, "", "eMaxFitRMS", "bBrowseMaxFitRMS", 3, Var(&T::MaxFitRMS), 1);
  limits_.push_back(AddBool(c, "cbActiveMaxDist", "Ignore points further from plane than", Var(&T::ActiveMaxDist), 2));
  AddFloat(c, "", "eMaxDist", "bBrowseMaxDist", 3, Var(&T::MaxDist), 3);
  // Limits and origin choice share one handler, since ChoiceClick works out all the enabled states
  // again from the current checks, whichever button was clicked.
  for (QCheckBox* box : limits_) connect(box, &QCheckBox::clicked, this, [this] { ChoiceClick(); });
  QGroupBox* o = AddGroup("gbOrigin", "Plane origin and direction");
  // The explicit choice must stay third, because ChoiceClick tests choice_[2].
  choice_ = AddRadios(o, {"rbFirstActive", "rbFirstAccepted", "rbExplicit"},
                      {"Calculate from first two active points", "Calculate from first two accepted points",
                       "Calculate from explicit points"},
                      Var(&T::OriginSelect));
  for (QRadioButton* r : choice_) connect(r, &QRadioButton::clicked, this, [this] { ChoiceClick(); });
  AddXYZ(o, {"First point X", "First point Y", "First point Z"}, {"eFirstX", "eFirstY", "eFirstZ"},
         {"bBrowseFirstX", "bBrowseFirstY", "bBrowseFirstZ"}, 3, Var(&T::First));
  AddXYZ(o, {"Second point X", "Second point Y", "Second point Z"}, {"eSecondX", "eSecondY", "eSecondZ"},
         {"bBrowseSecondX", "bBrowseSecondY", "bBrowseSecondZ"}, 3, Var(&T::Second));
  AddAxisGroup();
  ts3DPoints = AddColumnPage("ts3DPoints", "3D Points");
  QGroupBox* p = AddGroup("gbPoints", "3D points", ts3DPoints);
  AddLabel(p, "Tool", 0, 1, nullptr);
  AddLabel(p, "Result", 0, 2, nullptr);
  // Row 0 holds the column headings, so slot i goes to row i + 1, and its object names count from
  // 1. Slot 0 has cbActive1, cbTool1 and cbPoint1 in row 1 and is bound to Active[0] and
  // Points[0].
  for (int i = 0; i < T::kSlots; ++i) {
    const std::string n = std::to_string(i + 1);
    QCheckBox* box = AddBool(p, ("cbActive" + n).c_str(), QString::fromStdString("Point " + n),
                             [i](TCustomCheckerTool& t) { return As<T>(t).Active[i]; }, i + 1, 1);
    slots_.push_back(box);
    // The last function tells the picker whether its slot is in use. It captures the check box
    // pointer and asks for the state at each call, so it follows later clicks.
    AddPickerAt(p, i + 1, 1, ("cbTool" + n).c_str(), ("cbPoint" + n).c_str(),
                [i](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Points[i]; }, TPickKind::Point,
                [box] { return box->isChecked(); });
    // The slot number is captured by value, as the loop variable is gone by the time of a click.
    connect(box, &QCheckBox::clicked, this, [this, i] { SlotClick(i); });
  }
}

void TReferenceFromPoints3DConfig::ChoiceClick() {
  // The fields are found by object name, so this list must follow the names given in the
  // constructor. A name that is not found is skipped.
  const bool explicitPoints = choice_[2]->isChecked();
  for (const char* name : {"eFirstX", "eFirstY", "eFirstZ", "eSecondX", "eSecondY", "eSecondZ", "bBrowseFirstX",
                           "bBrowseFirstY", "bBrowseFirstZ", "bBrowseSecondX", "bBrowseSecondY", "bBrowseSecondZ",
                           "lFirstX", "lFirstY", "lFirstZ", "lSecondX", "lSecondY", "lSecondZ"})
    if (QWidget* w = findChild<QWidget*>(name)) w->setEnabled(explicitPoints);
  // Unlike the loop above, these lookups are used without a null check, so the four names must
  // match the widgets created in the constructor.
  const bool rms = limits_[0]->isChecked(), dist = limits_[1]->isChecked();
  findChild<QWidget*>("eMaxFitRMS")->setEnabled(rms);
  findChild<QWidget*>("bBrowseMaxFitRMS")->setEnabled(rms);
  findChild<QWidget*>("eMaxDist")->setEnabled(dist);
  findChild<QWidget*>("bBrowseMaxDist")->setEnabled(dist);
}

// Takes a slot counted from 0 and finds its combos under names counted from 1: slot 2 means
// cbTool3 and cbPoint3. The slot must be a valid index of slots_.
void TReferenceFromPoints3DConfig::SlotClick(int slot) {
  const std::string n = std::to_string(slot + 1);
  QComboBox* tool = findChild<QComboBox*>(("cbTool" + n).c_str());
  QComboBox* item = findChild<QComboBox*>(("cbPoint" + n).c_str());
  // The picker is set up before the combos are enabled or disabled, so the check box has the last
  // word on their state.
  SetupPickerOf(tool);
  tool->setEnabled(slots_[slot]->isChecked());
  item->setEnabled(slots_[slot]->isChecked());
}

// Loading sets the check boxes and radio buttons in code, which does not emit clicked. The
// dependent states are therefore worked out here, after the base has loaded the values, once for
// the choices and once for each slot.
void TReferenceFromPoints3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  ChoiceClick();
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) SlotClick(i);
}

// ---- from lines ----

TReferenceFromLines3DConfig::TReferenceFromLines3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TReferenceFromLines3DConfig", true) {
  using T = TReferenceFromLines3D;
  // Both pickers accept lines; the numbers in their object names keep the two pairs of combos
  // apart in lookups by name.
  AddPicker(AddGroup("gbLine1", "3D Line 1"), "cbTool1", "cbLine1", RefOf(&T::Line1), TPickKind::Line);
  AddPicker(AddGroup("gbLine2", "3D Line 2"), "cbTool2", "cbLine2", RefOf(&T::Line2), TPickKind::Line);
  AddReferenceGroup();
  AddAxisGroup();
}

// ---- on a plane ----

TReferenceOnPlane3DConfig::TReferenceOnPlane3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TReferenceOnPlane3DConfig", true) {
  using T = TReferenceOnPlane3D;
  AddPicker(AddGroup("gbPlane", "Plane to project onto"), "cbPlaneTool", "cbPlaneResult", RefOf(&T::Plane),
            TPickKind::Plane);
  QGroupBox* item = AddGroup("gbItem", "Item to project onto plane");
  pcProjectee = new QTabWidget(item);
  pcProjectee->setObjectName("pcProjectee");
  pcProjectee->setUsesScrollButtons(false);  // every tab in sight
  (new QVBoxLayout(item))->addWidget(pcProjectee);
  // The order of the three pages defines the stored ItemType: 0 is the tool reference, 1 the line,
  // 2 the points. Inserting or moving a page would change the meaning of stored settings.
  QWidget* tr = ColumnTab(pcProjectee, "tsToolReference", "Tool reference");
  QWidget* tl = ColumnTab(pcProjectee, "tsLine", "Line");
  QWidget* tp = ColumnTab(pcProjectee, "tsPoints", "Points");
  QGroupBox* g = AddGroup("gbRefTool", "Reference tool", tr);
  // Offers earlier tools that provide a 3D reference, nearest first. The list has no extra entry
  // at its front, and the last argument is false, unlike the choices in this file that begin with
  // a none or incoming entry.
  AddToolChoice(
      g, "Tool", "cbRefTool",
      [](TCustomCheckerTool& t) { return ToolsBefore(t, [](TCustomCheckerTool& o) { return o.ProvidedReferenceKinds.Kind3D; }); },
      [](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).RefTool; }, false);
  AddRadios(AddGroup("gbRefToolOrigin", "Child refsys origin", tr),
            {"rbRefOriginNearest", "rbRefOriginX", "rbRefOriginY", "rbRefOriginZ"},
            {"Origin nearest point on plane", "X axis/plane intersection", "Y axis/plane intersection",
             "Z axis/plane intersection"},
            Var(&T::RefToolOrigin));
  AddRadios(AddGroup("gbRefToolDir", "Child refsys direction", tr), {"rbRefDirX", "rbRefDirY", "rbRefDirZ"},
            {"Projection of X axis", "Projection of Y axis", "Projection of Z axis"}, Var(&T::RefToolDir));
  QGroupBox* l = AddGroup("gbLineItem", "Line", tl);
  AddPicker(l, "cbLineTool", "cbLineResult", RefOf(&T::Line), TPickKind::Line);
  AddRadios(l, {"rbLineStart", "rbLineEnd", "rbLineMeet"},
            {"Line start nearest point on plane", "Line end nearest point on plane", "Line/plane intersection"},
            Var(&T::LineOrigin));
  QGroupBox* p = AddGroup("gbPointsItem", "Points", tp);
  AddPicker(p, "cbPoint1Tool", "cbPoint1Result", RefOf(&T::Point1), TPickKind::Point);
  AddPicker(p, "cbPoint2Tool", "cbPoint2Result", RefOf(&T::Point2), TPickKind::Point);
  AddRadios(p, {"rbPoint1", "rbPoint2"}, {"Point 1 nearest point on plane", "Point 2 nearest point on plane"},
            Var(&T::PointsOrigin));
  // A stored value outside the pages is brought to the nearest one: 7 opens page 2 and -1 opens
  // page 0. Saving then stores the index of the open page.
  Bind([this](TCustomCheckerTool& t) {
         pcProjectee->setCurrentIndex(std::clamp(As<T>(t).ItemType->Constant, 0, 2));
         // Qt does not emit currentChanged when the index stays the same, as when page 0 is loaded
         // while already open, so the icon is set explicitly here.
         MarkActivePage();
       },
       [this](TCustomCheckerTool& t) { As<T>(t).ItemType->Constant = pcProjectee->currentIndex(); });
  // Covers the tab changes made by the user.
  connect(pcProjectee, &QTabWidget::currentChanged, this, [this] { MarkActivePage(); });
  AddReferenceGroup();
  AddAxisGroup();
}

void TReferenceOnPlane3DConfig::MarkActivePage() { MarkActiveTab(pcProjectee); }

// ---- global position ----

TGlobalPosition3DConfig::TGlobalPosition3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TGlobalPosition3DConfig", false, false) {
  using T = TGlobalPosition3D;
  QGroupBox* r = AddGroup("gbRotation", "Global 3D rotation");
  AddXYZ(r, {"Rotation X", "Rotation Y", "Rotation Z"}, {"eRotationX", "eRotationY", "eRotationZ"},
         {"bBrowseRotationX", "bBrowseRotationY", "bBrowseRotationZ"}, 3, Var(&T::Rotation));
  // These captions start with XYZ, while the move frame below lists ZYX first; keep that
  // difference in mind when copying code between the two.
  AddRadios(r, {"rbXYZ", "rbZYX"}, {"XYZ (axes)", "ZYX (roll/pitch/yaw)"}, Var(&T::RotationOrder));
  AddXYZ(AddGroup("gbTranslation", "Global 3D translation"), {"Translation X", "Translation Y", "Translation Z"},
         {"eTranslationX", "eTranslationY", "eTranslationZ"},
         {"bBrowseTranslationX", "bBrowseTranslationY", "bBrowseTranslationZ"}, 3, Var(&T::Translation));
  QGroupBox* o = AddGroup("gbOrder", "Order");
  GridOf(o)->addWidget(Label(o, "lOrder", "Order of transform"), 0, 0, 1, 3);
  AddRadios(o, {"rbTranslateRotate", "rbRotateTranslate"}, {"Translate/rotate", "Rotate/translate"},
            Var(&T::TransformOrder));
}

void TGlobalPosition3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  // Results are calculated on loading too, so they match the tool's settings before the first
  // edit.
  As<TGlobalPosition3D>(tool).SetResults();
}

// The base stores the controls in the tool first; SetResults must follow, or it would work with
// the values from before the edit.
void TGlobalPosition3DConfig::ControlsToTool() {
  TGeometry3DConfig::ControlsToTool();
  if (auto* t = dynamic_cast<TGlobalPosition3D*>(Tool())) t->SetResults();
}

// ---- moved reference ----

TMoveReference3DConfig::TMoveReference3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TMoveReference3DConfig", true) {
  using T = TMoveReference3D;
  AddReferenceGroup("3D reference tool", "cbReference", "3D Reference");
  AddAxisGroup();
  pcMoveType = new QTabWidget(tsSetup);
  pcMoveType->setObjectName("pcMoveType");
  pcMoveType->setUsesScrollButtons(false);  // every tab in sight
  auto* column = qobject_cast<QVBoxLayout*>(tsSetup->layout());
  // Puts the tabs before the last item of the setup page's layout, and so after the items already
  // there. The layout must be a QVBoxLayout for the cast above to succeed.
  column->insertWidget(column->count() - 1, pcMoveType);
  // The page order defines the stored MoveType: 0 global position, 1 Euler angles, 2 axis and
  // angle, 3 quaternion. The Bind call below reads and writes the plain index.
  QWidget* pg = ColumnTab(pcMoveType, "tsGlobalPosition", "Global position");
  QWidget* pe = ColumnTab(pcMoveType, "tsEuler", "Euler angles");
  QWidget* pa = ColumnTab(pcMoveType, "tsAxisAngle", "Axis + angle");
  QWidget* pq = ColumnTab(pcMoveType, "tsQuaternion", "Quaternion");
  // The list function puts the none entry in front, which goes with the final true.
  AddToolChoice(AddGroup("gbGlobalPosition", "Global position tool", pg), "Tool name", "cbGlobalPosition",
                GlobalPositionTools, [](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<T>(t).GlobalPosition; },
                true);
  // Translation and order groups of a page, their names suffixed per page.
  auto translation = [this](QWidget* page, const std::string& sfx, std::function<TDynXYZf*(TCustomCheckerTool&)> var) {
    // The suffix keeps object names unique across the pages, so a lookup by name finds the right
    // field: "A" gives eTranslationAX, an empty suffix eTranslationX. The strings are named locals
    // because the c_str() pointers passed below must stay valid during the call.
    const std::string x = "eTranslation" + sfx + "X", y = "eTranslation" + sfx + "Y", z = "eTranslation" + sfx + "Z";
    const std::string bx = "bBrowseTranslation" + sfx + "X", by = "bBrowseTranslation" + sfx + "Y",
                      bz = "bBrowseTranslation" + sfx + "Z";
    AddXYZ(AddGroup(("gbTranslation" + sfx).c_str(), "Translation", page), {"Translation X", "Translation Y", "Translation Z"},
           {x.c_str(), y.c_str(), z.c_str()}, {bx.c_str(), by.c_str(), bz.c_str()}, 3, std::move(var));
  };
  auto order = [this](QWidget* page, const std::string& sfx, std::function<TDynInt*(TCustomCheckerTool&)> var) {
    QGroupBox* o = AddGroup(("gbOrder" + sfx).c_str(), "Order", page);
    GridOf(o)->addWidget(Label(o, ("lOrder" + sfx).c_str(), "Order of transform"), 0, 0, 1, 3);
    // Here too the suffixed names live in locals, so that their c_str() pointers hold until
    // AddRadios returns.
    const std::string a = "rbTranslateRotate" + sfx, b = "rbRotateTranslate" + sfx;
    AddRadios(o, {a.c_str(), b.c_str()}, {"Translate/rotate", "Rotate/translate"}, std::move(var));
  };
  // Each of the three pages with a translation has its own variables for translation and order, so
  // editing one page leaves the values of the others alone.
  translation(pe, "", Var(&T::Translation));
  QGroupBox* angles = AddGroup("gbAngles", "Angles", pe);
  AddXYZ(angles, {"Rotation X", "Rotation Y", "Rotation Z"}, {"eRotationX", "eRotationY", "eRotationZ"},
         {"bBrowseRotationX", "bBrowseRotationY", "bBrowseRotationZ"}, 3, Var(&T::Rotation));
  // The two buttons appear in the reverse of the order used by the global position frame, and the
  // list {1, 0} goes with that reversal. Change the captions and this list together.
  AddRadios(angles, {"rbZYX", "rbXYZ"}, {"ZYX (roll/pitch/yaw)", "XYZ (axes)"}, Var(&T::RotationOrder), 0, {1, 0});
  order(pe, "", Var(&T::TransformOrder));
  translation(pa, "A", Var(&T::TranslationA));
  QGroupBox* axis = AddGroup("gbAxisAngle", "Axis and angle", pa);
  // Pointers to members let one loop bind all four components. The angle is the W part of the same
  // variable that holds the axis in X, Y and Z.
  TDynFloat* TDynXYZWf::*parts[4] = {&TDynXYZWf::X, &TDynXYZWf::Y, &TDynXYZWf::Z, &TDynXYZWf::W};
  const char* axisNames[4] = {"eAxisAX", "eAxisAY", "eAxisAZ", "eAngleA"};
  const char* axisBrowse[4] = {"bBrowseAxisAX", "bBrowseAxisAY", "bBrowseAxisAZ", "bBrowseAngleA"};
  const QString axisLabels[4] = {"Axis X", "Axis Y", "Axis Z", "Angle"};
  for (int k = 0; k < 4; ++k) {
    // The accessor runs after the constructor has returned, when the local array no longer exists,
    // so it captures a copy of the member pointer.
    auto part = parts[k];
    AddFloat(axis, axisLabels[k], axisNames[k], axisBrowse[k], 3,
             [part](TCustomCheckerTool& t) { return As<T>(t).AxisA->*part; });
  }
  order(pa, "A", Var(&T::TransformOrderA));
  // Real, I, J, K: w, x, y, z.
  QGroupBox* q = AddGroup("gbQuaternion", "Quaternion", pq);
  // W comes first here because the page starts with the real part, whereas the axis page above
  // ends with W. This array must stay in step with the names and labels below.
  TDynFloat* TDynXYZWf::*qparts[4] = {&TDynXYZWf::W, &TDynXYZWf::X, &TDynXYZWf::Y, &TDynXYZWf::Z};
  const char* qNames[4] = {"eQuatReal", "eQuatI", "eQuatJ", "eQuatK"};
  const char* qBrowse[4] = {"bBrowseQuatReal", "bBrowseQuatI", "bBrowseQuatJ", "bBrowseQuatK"};
  const QString qLabels[4] = {"Real", "I", "J", "K"};
  for (int k = 0; k < 4; ++k) {
    auto part = qparts[k];
    AddFloat(q, qLabels[k], qNames[k], qBrowse[k], 6, [part](TCustomCheckerTool& t) { return As<T>(t).Quaternion->*part; });
  }
  translation(pq, "Q", Var(&T::TranslationQ));
  order(pq, "Q", Var(&T::TransformOrderQ));
  Bind([this](TCustomCheckerTool& t) {
         const int type = As<T>(t).MoveType->Constant;
         // Values 0 to 2 open their own page and everything else opens the quaternion page: 3
         // gives 3, but so do 8 and -1.
         pcMoveType->setCurrentIndex(type >= 0 && type <= 2 ? type : 3);
         // Marks the tab directly, since loading the index that is already current emits no
         // currentChanged.
         MarkActiveTab(pcMoveType);
       },
       [this](TCustomCheckerTool& t) { As<T>(t).MoveType->Constant = pcMoveType->currentIndex(); });
  connect(pcMoveType, &QTabWidget::currentChanged, this, [this] { MarkActiveTab(pcMoveType); });
  // the pages' fields under the axis size's
  for (QWidget* page : {pg, pe, pa, pq})
    for (QGroupBox* g : page->findChildren<QGroupBox*>()) KeepFieldsUnder(findChild<QLineEdit*>("eAxisX"), g);
}

// ---- difference ----

TReferenceDiff3DConfig::TReferenceDiff3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TReferenceDiff3DConfig", false) {
  // The source reference uses the standard reference group, while the target needs its own tool
  // choice, as the tool keeps it in the separate member ToReference.
  AddReferenceGroup("From reference", "cbReference", "3D Reference", "gbFromReference");
  AddToolChoice(
      AddGroup("gbToReference", "To reference"), "3D Reference", "cbOrigReference",
      [](TCustomCheckerTool& t) {
        TTextList names;
        ListReferenceTools(t.Checker(), names, KindBits(true, true), &t);
        // The front entry depends on where the tool lives: inside a tool box it is the incoming
        // entry, otherwise the none entry. The list is built from the tool passed in, so the same
        // frame can serve both cases.
        names.insert(names.begin(), t.IsInToolBox() ? kIncomingEntry : kNoneEntry);
        return names;
      },
      [](TCustomCheckerTool& t) -> TCustomCheckerTool*& { return As<TReferenceDiff3D>(t).ToReference; }, true);
  AddAxisGroup();
}

// ---- point and line references ----


TChangePointReference3DConfig::TChangePointReference3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TChangePointReference3DConfig", false) {
  // The picked point and the coordinate system are separate choices; the axis group below concerns
  // the display, as its caption says.
  AddPicker(AddGroup("gbPoint", "Point"), "cbTool1", "cbPoint", RefOf(&TChangePointReference3D::Point), TPickKind::Point);
  // The tool tip is set on what AddReferenceGroup returns, so that call must not return null.
  AddReferenceGroup("Coordinate system", "cbReference")->setToolTip("reference for baseline");
  AddAxisGroup("Axis size (visualization)", "Axis length");
}

TChangeLineReference3DConfig::TChangeLineReference3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TChangeLineReference3DConfig", false) {
  // Same layout as the point frame, with a picker for lines. The first combo is called cbTool1 in
  // both frames, so code that looks it up by name works with either.
  AddPicker(AddGroup("gbLine", "Line"), "cbTool1", "cbLine", RefOf(&TChangeLineReference3D::Line), TPickKind::Line);
  AddReferenceGroup("Coordinate system", "cbReference")->setToolTip("reference for baseline");
  AddAxisGroup("Axis size (visualization)", "Axis length");
}

TNormalizedPinholeReferenceConfig::TNormalizedPinholeReferenceConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TNormalizedPinholeReferenceConfig", false) {
  // This tool's page consists of the reference choice alone, with no axis group.
  AddReferenceGroup("3D coordinate system", "cbReference");
}

}  // namespace zyl
