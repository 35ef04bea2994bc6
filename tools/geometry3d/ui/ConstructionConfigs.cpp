/*
 * Builds the controls of ten settings frames for 3D construction tools, from a line through two
 * points to the angle between two inputs. Each constructor adds its groups and pickers through
 * helpers inherited from TGeometry3DConfig, and ties each control to a tool member by a member
 * pointer or a small function. No tool exists at that point: the binding is handed a tool later.
 * The angle frame alone has behaviour of its own here, because its pickers and origin edits depend
 * on which radio buttons are checked.
 */
#include "tools/geometry3d/ui/ConstructionConfigs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "tools/geometry3d/Angle3D.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "tools/geometry3d/MoveLine3D.h"
#include "tools/geometry3d/MovePoint3D.h"
#include "tools/geometry3d/NearestPointOnLine3D.h"
#include "tools/geometry3d/NearestPointOnPlane3D.h"
#include "tools/geometry3d/PlaneLineIntersect3D.h"
#include "tools/geometry3d/PlanePlaneIntersect3D.h"
#include "tools/geometry3d/PointFromLines3D.h"
#include "tools/geometry3d/PointOnLine3D.h"

namespace zyl {

TLineFromPoints3DConfig::TLineFromPoints3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TLineFromPoints3DConfig", true) {
  using T = TLineFromPoints3D;
  // The kind passed last has to fit the member that RefOf names: Point1 and Point2 take point
  // results, while the frames below pass Line or Plane for their own inputs.
  AddPicker(AddGroup("gbPoint1", "3D Point 1"), "cbTool1", "cbPoint1", RefOf(&T::Point1), TPickKind::Point);
  AddPicker(AddGroup("gbPoint2", "3D Point 2"), "cbTool2", "cbPoint2", RefOf(&T::Point2), TPickKind::Point);
  AddReferenceGroup();
  AddAxisGroup();
}

TPointFromLines3DConfig::TPointFromLines3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TPointFromLines3DConfig", true) {
  using T = TPointFromLines3D;
  AddPicker(AddGroup("gbLine1", "3D Line 1"), "cbTool1", "cbLine1", RefOf(&T::Line1), TPickKind::Line);
  AddPicker(AddGroup("gbLine2", "3D Line 2"), "cbTool2", "cbLine2", RefOf(&T::Line2), TPickKind::Line);
  AddReferenceGroup();
  AddAxisGroup();
}

TNearestPointOnLine3DConfig::TNearestPointOnLine3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TNearestPointOnLine3DConfig", true) {
  using T = TNearestPointOnLine3D;
  AddPicker(AddGroup("gbPoint", "3D Point"), "cbPointTool", "cbPointResult", RefOf(&T::Point), TPickKind::Point);
  AddPicker(AddGroup("gbLine", "3D Line"), "cbLineTool", "cbLineResult", RefOf(&T::Line), TPickKind::Line);
  // This frame passes its own captions; frames that call these helpers without arguments get the
  // default ones.
  AddReferenceGroup("3D coordinate system (for visualization)");
  AddAxisGroup("Axis size", "Axis vis. length");
}

TNearestPointOnPlane3DConfig::TNearestPointOnPlane3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TNearestPointOnPlane3DConfig", true) {
  using T = TNearestPointOnPlane3D;
  AddPicker(AddGroup("gbPoint", "3D Point"), "cbPointTool", "cbPointResult", RefOf(&T::Point), TPickKind::Point);
  AddPicker(AddGroup("gbPlane", "3D Plane"), "cbPlaneTool", "cbPlaneResult", RefOf(&T::Plane), TPickKind::Plane);
  AddReferenceGroup();
  AddFloat(AddGroup("gbPlaneVisualization", "Plane visualization"), "Circle size", "eCircleSize", "bBrowseCircleSize",
           3, Var(&T::CircleSize));
  AddAxisGroup();
  AddBool(AddGroup("gbChildReference", "Child reference"), "cbRotateChildRef",
          "Rotate child reference to coincide with plane", Var(&T::RotateChildRef));
}

TPointOnLine3DConfig::TPointOnLine3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TPointOnLine3DConfig", true) {
  using T = TPointOnLine3D;
  AddPicker(AddGroup("gbLine", "3D Line"), "cbTool1", "cbLine1", RefOf(&T::Line), TPickKind::Line);
  AddReferenceGroup();
  AddAxisGroup();
  QGroupBox* g = AddGroup("gbPointPosition", "Point position");
  // The number means different things under the two radio buttons below. With "Relative to line",
  // 0.5 is halfway between start and end; with "Reference units", 0.5 is a length of half a unit.
  AddFloat(g, "Position", "ePosition", "bBrowsePosition", 3, Var(&T::Position));
  // Names and captions are matched by position, so both lists must be reordered together.
  AddRadios(g, {"rbRelative", "rbReference"},
            {"Relative to line (0=line start, 1=line end)", "Reference units (absolute length)"}, Var(&T::Unit));
}

TPlaneLineIntersect3DConfig::TPlaneLineIntersect3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TPlaneLineIntersect3DConfig", true) {
  using T = TPlaneLineIntersect3D;
  AddPicker(AddGroup("gbPlane", "Plane"), "cbPlaneTool", "cbPlaneResult", RefOf(&T::Plane), TPickKind::Plane);
  AddPicker(AddGroup("gbLine", "Line"), "cbLineTool", "cbLineResult", RefOf(&T::Line), TPickKind::Line);
  AddReferenceGroup();
  AddAxisGroup();
}

TPlanePlaneIntersect3DConfig::TPlanePlaneIntersect3DConfig(QWidget* parent)
    : TGeometry3DConfig(parent, "TPlanePlaneIntersect3DConfig", true) {
  using T = TPlanePlaneIntersect3D;
  AddPicker(AddGroup("gbPlane1", "Plane 1"), "cbTool1", "cbResult1", RefOf(&T::Plane1), TPickKind::Plane);
  AddPicker(AddGroup("gbPlane2", "Plane 2"), "cbTool2", "cbResult2", RefOf(&T::Plane2), TPickKind::Plane);
  AddReferenceGroup();
  QGroupBox* g = AddGroup("gbLineConstraints", "Line constraints");
  // One row per coordinate: its radio button, then its "Min" and "Max" edits.
  AddRadios(g, {"rbConstraintX", "rbConstraintY", "rbConstraintZ"}, {"X", "Y", "Z"}, Var(&T::Constraint), 0);
  // These name tables are indexed by the same k as Min and Max in the tool, so their X, Y, Z order
  // must stay that of the array elements and of the radio buttons above.
  static const char* const minEdits[3] = {"eMinX", "eMinY", "eMinZ"}, *const maxEdits[3] = {"eMaxX", "eMaxY", "eMaxZ"};
  static const char* const minBrowse[3] = {"bBrowseMinX", "bBrowseMinY", "bBrowseMinZ"},
                           *const maxBrowse[3] = {"bBrowseMaxX", "bBrowseMaxY", "bBrowseMaxZ"};
  for (int k = 0; k < 3; ++k) {
    // k is captured by value because the function runs with a tool after the loop variable is
    // gone. For k = 1, eMinY edits Min[1] and shares its row with eMaxY, which edits Max[1].
    AddFloat(g, "Min", minEdits[k], minBrowse[k], 3, [k](TCustomCheckerTool& t) { return As<T>(t).Min[k]; }, k, 3);
    AddFloat(g, "Max", maxEdits[k], maxBrowse[k], 3, [k](TCustomCheckerTool& t) { return As<T>(t).Max[k]; }, k, 6);
  }
  // With stretch 0, column 1 gets no spare width while another column can still grow.
  GridOf(g)->setColumnStretch(1, 0);
  GridOf(g)->setColumnMinimumWidth(0, 0);
  AddAxisGroup();
}

TMoveLine3DConfig::TMoveLine3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TMoveLine3DConfig", true) {
  using T = TMoveLine3D;
  AddReferenceGroup();
  // One binding to Translation serves all three edits, unlike the Min and Max edits above, which
  // are bound element by element.
  AddXYZ(AddGroup("gbMovement", "Movement"), {"Translation X", "Translation Y", "Translation Z"},
         {"eTranslationX", "eTranslationY", "eTranslationZ"},
         {"bBrowseTranslationX", "bBrowseTranslationY", "bBrowseTranslationZ"}, 3, Var(&T::Translation));
  AddPicker(AddGroup("gbLine", "Line"), "cbTool1", "cbLine1", RefOf(&T::Line), TPickKind::Line);
  AddAxisGroup("Axis size", "Axis vis. length");
}

TMovePoint3DConfig::TMovePoint3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TMovePoint3DConfig", true) {
  using T = TMovePoint3D;
  AddReferenceGroup();
  AddXYZ(AddGroup("gbMovement", "Movement"), {"Translation X", "Translation Y", "Translation Z"},
         {"eTranslationX", "eTranslationY", "eTranslationZ"},
         {"bBrowseTranslationX", "bBrowseTranslationY", "bBrowseTranslationZ"}, 3, Var(&T::Translation));
  AddPicker(AddGroup("gbPoint", "Point"), "cbTool1", "cbPoint1", RefOf(&T::Point), TPickKind::Point);
  AddAxisGroup("Axis size", "Axis vis. length");
}

// ---- angles ----

TAngle3DConfig::TAngle3DConfig(QWidget* parent) : TGeometry3DConfig(parent, "TAngle3DConfig", false) {
  using T = TAngle3D;
  for (int i = 0; i < 2; ++i) {
    // Control names count from 1 while i counts from 0: i = 0 creates cbTool1, the name
    // InputSelectorClick(0) searches for.
    const QString n = QString::number(i + 1);
    QGroupBox* g = AddGroup(("gbInput" + n).toUtf8().constData(), "3D Line/vector " + n);
    // The input's kind goes first, so that the picker below shows that kind.
    const std::string line = "rbLine" + n.toStdString(), vector = "rbVector" + n.toStdString();
    // The order of the buttons matters: index 0 is "Line" and index 1 is "Vector", and later code
    // tests index 1.
    kind_[i] = AddRadios(g, {line.c_str(), vector.c_str()}, {"Line", "Vector"},
                         i == 0 ? Var(&T::InputType1) : Var(&T::InputType2));
    // Qt emits clicked for a user's click but not for setChecked, so loading a tool does not run
    // this handler.
    for (QRadioButton* r : kind_[i]) connect(r, &QRadioButton::clicked, this, [this, i] { InputSelectorClick(i); });
    const std::string tool = "cbTool" + n.toStdString(), item = "cbLineVector" + n.toStdString();
    // The reference names the member kind_[i], not a local copy, so the function given to the
    // picker below stays valid after the constructor and sees the current choice.
    std::vector<QRadioButton*>& kinds = kind_[i];
    // The kind is a function here, not a constant, since it can change while the frame is open. A
    // vector input is picked from point results, a line input from line results.
    AddPicker(g, tool.c_str(), item.c_str(), i == 0 ? RefOf(&T::Input1) : RefOf(&T::Input2),
              [&kinds] { return kinds[1]->isChecked() ? TPickKind::Point : TPickKind::Line; });
    const std::string reverse = "cbReverse" + n.toStdString();
    AddBool(g, reverse.c_str(), "Reverse", i == 0 ? Var(&T::Reverse1) : Var(&T::Reverse2));
  }
  AddReferenceGroup("3D coordinate system", "cbReference");
  QGroupBox* v = AddGroup("gbVisualization", "Visualization");
  AddFloat(v, "Arc radius", "eArcRadius", nullptr, 3, Var(&T::ArcRadius));
  AddXYZ(v, {"Origin X", "Origin Y", "Origin Z"}, {"eOriginX", "eOriginY", "eOriginZ"},
         {"bBrowseOriginX", "bBrowseOriginY", "bBrowseOriginZ"}, 3, Var(&T::Origin));
  // The widgets are looked up by name, so this must follow the AddXYZ call that creates them.
  // findChild gives null for a name it does not find, and InputSelectorClick skips such entries.
  for (const char* name : {"eOriginX", "eOriginY", "eOriginZ", "lOriginX", "lOriginY", "lOriginZ", "bBrowseOriginX",
                           "bBrowseOriginY", "bBrowseOriginZ"})
    origin_.push_back(v->findChild<QWidget*>(name));
}

// Refreshes the picker of one input, then works out the origin state from both inputs, so it is
// right whichever one changed. The origin controls are enabled for vector and vector only; line
// and vector leaves them disabled.
void TAngle3DConfig::InputSelectorClick(int input) {
  QComboBox* tool = findChild<QComboBox*>(input == 0 ? "cbTool1" : "cbTool2");
  if (tool) RefreshPicker(tool);
  const bool vectors = kind_[0][1]->isChecked() && kind_[1][1]->isChecked();
  for (QWidget* w : origin_)
    if (w) w->setEnabled(vectors);
}

// The base call comes first because the two calls after it read the radio buttons. Both are
// needed, as each refreshes only its own input's picker.
void TAngle3DConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometry3DConfig::ToolToControls(tool);
  InputSelectorClick(0);
  InputSelectorClick(1);
}

}  // namespace zyl
