// Every 3D frame: its defined controls, groups and pages, its reference combo, its result
// pickers and its linked-value edits, each taken back into the tool and shown again.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

#include "Geometry3DFrameFixture.h"
#include "checker/DynVar.h"
#include "checker/ui/OverlayColorSelector.h"
#include "tools/geometry3d/Angle3D.h"
#include "tools/geometry3d/ChangeReference3D.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "tools/geometry3d/MoveLine3D.h"
#include "tools/geometry3d/MovePoint3D.h"
#include "tools/geometry3d/NearestPointOnLine3D.h"
#include "tools/geometry3d/NearestPointOnPlane3D.h"
#include "tools/geometry3d/PlaneLineIntersect3D.h"
#include "tools/geometry3d/PlanePlaneIntersect3D.h"
#include "tools/geometry3d/Point2DFrom3D.h"
#include "tools/geometry3d/PointFromLines3D.h"
#include "tools/geometry3d/PointOnLine3D.h"
#include "tools/geometry3d/ReferenceFromLines3D.h"
#include "tools/geometry3d/ReferenceOnPlane3D.h"

namespace zyl::geo3dtest {
namespace {

using test::ShowPagesOf;
using test::TypeInto;

// Drives the 3D tool frames from two tables: one row per tool with the controls and captions its
// frame must have, and one row per tool-and-result picker. The tests walk a table, add the row's
// tool to the end of the list, open its frame, and act on the controls by object name. What was
// entered goes back to the tool through Apply or Reopen, and is then checked both in the tool's
// fields and in the frame shown again. Tools pile up in the list during a test, so later rows see
// more earlier tools than the first did.
struct TFrameCase {
  const char* Tool;
  std::vector<const char*> Controls;
  std::vector<const char*> Groups;  // captions of the setup page's own groups, in order
  bool ResultReference, Visualisation;
  const char* Reference;  // the Reference combo, or none
};

// Shared by the rows whose frame has the axis size edits. The names come in pairs, an "e" edit and
// its "bBrowse" button with the same ending, which is the pairing the value edit test relies on.
const std::vector<const char*> kAxis = {"eAxisX", "eAxisY", "eAxisZ", "bBrowseAxisX", "bBrowseAxisY", "bBrowseAxisZ"};

// Takes the first list by value, so a braced list in the table becomes a vector that can be
// extended and returned, while the second stays untouched. With({"cbReference"}, kAxis), for
// instance, gives seven names, the axis ones last.
std::vector<const char*> With(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<TFrameCase>& FrameCases() {
  // Built on the first call and kept for the whole run, so the tests may hold references to its
  // rows. The first call comes from a test body, when kAxis has long been initialised.
  static const std::vector<TFrameCase> cases = {
      {"TLineFromPoints3D", With({"cbTool1", "cbPoint1", "cbTool2", "cbPoint2", "cb3DReference"}, kAxis),
       {"3D Point 1", "3D Point 2", "3D coordinate system", "Axis size"}, true, true, "cb3DReference"},
      {"TPointFromLines3D", With({"cbTool1", "cbLine1", "cbTool2", "cbLine2", "cb3DReference"}, kAxis),
       {"3D Line 1", "3D Line 2", "3D coordinate system", "Axis size"}, true, true, "cb3DReference"},
      {"TNearestPointOnLine3D", With({"cbPointTool", "cbPointResult", "cbLineTool", "cbLineResult"}, kAxis),
       {"3D Point", "3D Line", "3D coordinate system (for visualization)", "Axis size"}, true, true, "cb3DReference"},
      {"TNearestPointOnPlane3D",
       With({"cbPointTool", "cbPointResult", "cbPlaneTool", "cbPlaneResult", "eCircleSize", "bBrowseCircleSize",
             "cbRotateChildRef"},
            kAxis),
       {"3D Point", "3D Plane", "3D coordinate system", "Plane visualization", "Axis size", "Child reference"}, true,
       true, "cb3DReference"},
      {"TPointOnLine3D", With({"cbTool1", "cbLine1", "ePosition", "bBrowsePosition", "rbRelative", "rbReference"}, kAxis),
       {"3D Line", "3D coordinate system", "Axis size", "Point position"}, true, true, "cb3DReference"},
      {"TPlaneLineIntersect3D", With({"cbPlaneTool", "cbPlaneResult", "cbLineTool", "cbLineResult"}, kAxis),
       {"Plane", "Line", "3D coordinate system", "Axis size"}, true, true, "cb3DReference"},
      {"TPlanePlaneIntersect3D",
       With({"cbTool1", "cbResult1", "cbTool2", "cbResult2", "rbConstraintX", "rbConstraintY", "rbConstraintZ", "eMinX",
             "eMaxX", "eMinY", "eMaxY", "eMinZ", "eMaxZ", "bBrowseMinZ", "bBrowseMaxZ"},
            kAxis),
       {"Plane 1", "Plane 2", "3D coordinate system", "Line constraints", "Axis size"}, true, true, "cb3DReference"},
      {"TAngle3D",
       {"cbTool1", "cbLineVector1", "cbReverse1", "rbLine1", "rbVector1", "cbTool2", "cbLineVector2", "cbReverse2",
        "rbLine2", "rbVector2", "cbReference", "eArcRadius", "eOriginX", "eOriginY", "eOriginZ", "bBrowseOriginX"},
       {"3D Line/vector 1", "3D Line/vector 2", "3D coordinate system", "Visualization"}, false, true, "cbReference"},
      {"TMoveLine3D", With({"eTranslationX", "eTranslationY", "eTranslationZ", "bBrowseTranslationZ", "cbTool1", "cbLine1"}, kAxis),
       {"3D coordinate system", "Movement", "Line", "Axis size"}, true, true, "cb3DReference"},
      {"TMovePoint3D", With({"eTranslationX", "eTranslationY", "eTranslationZ", "cbTool1", "cbPoint1"}, kAxis),
       {"3D coordinate system", "Movement", "Point", "Axis size"}, true, true, "cb3DReference"},
      {"TPoint2DFrom3D",
       {"rbUseValues", "rbUseToolResult", "plValues", "plToolResult", "e3DPointX", "e3DPointY", "e3DPointZ", "cbTool",
        "cbPoint", "cb3DReference"},
       {"3D point", "3D coordinate system"}, true, true, "cb3DReference"},
      {"TPoint3DFrom2D", With({"cb2DReference", "cb3DReference", "ePointX", "ePointY", "ePointZ", "bPasteROI", "bCopyROI"}, kAxis),
       {"References", "Point to convert", "Axis visualization"}, false, true, "cb3DReference"},
      {"TExternalPoint3D",
       {"eInitX", "eInitY", "eInitZ", "cbPersistant", "cbInitValueOnReset", "bTransferToResults", "bTransferToInitial"},
       {"External data", "3D coordinate system (for visualization)"}, false, true, "cb3DReference"},
      {"TExternalLine3D",
       {"cbPersistant", "cbInitValueOnReset", "ePX", "ePY", "ePZ", "eVX", "eVY", "eVZ", "LabelInitVX", "LabelInitVY",
        "LabelInitVZ", "bTransferToResults", "bTransferToInitial", "rgMode"},
       {"External data", "Line", "Mode", "3D coordinate system"}, false, true, "cb3DReference"},
      {"TReferenceFromPoints3D",
       With({"cb3DRef", "cbActiveMaxFitRMS", "eMaxFitRMS", "cbActiveMaxDist", "eMaxDist", "rbFirstActive",
             "rbFirstAccepted", "rbExplicit", "eFirstX", "eSecondZ", "cbActive1", "cbTool12", "cbPoint12", "ts3DPoints"},
            kAxis),
       {"3D coordinate system", "Constraints", "Plane origin and direction", "Axis size"}, false, true, "cb3DRef"},
      {"TReferenceFromLines3D", With({"cbTool1", "cbLine1", "cbTool2", "cbLine2", "cb3DReference"}, kAxis),
       {"3D Line 1", "3D Line 2", "3D coordinate system", "Axis size"}, true, true, "cb3DReference"},
      {"TReferenceOnPlane3D",
       With({"cbPlaneTool", "cbPlaneResult", "pcProjectee", "cbRefTool", "rbRefOriginNearest", "rbRefOriginZ",
             "rbRefDirX", "rbRefDirZ", "cbLineTool", "cbLineResult", "rbLineMeet", "cbPoint1Tool", "cbPoint1Result",
             "cbPoint2Tool", "cbPoint2Result", "rbPoint2"},
            kAxis),
       {"Plane to project onto", "Item to project onto plane", "3D coordinate system", "Axis size"}, true, true,
       "cb3DReference"},
      {"TGlobalPosition3D",
       {"eRotationX", "eRotationY", "eRotationZ", "bBrowseRotationX", "rbXYZ", "rbZYX", "eTranslationX", "eTranslationZ",
        "rbTranslateRotate", "rbRotateTranslate"},
       {"Global 3D rotation", "Global 3D translation", "Order"}, false, false, nullptr},
      {"TMoveReference3D",
       With({"cbReference", "pcMoveType", "cbGlobalPosition", "eTranslationX", "eRotationZ", "rbZYX", "rbXYZ",
             "rbRotateTranslate", "eTranslationAX", "eAxisAX", "eAngleA", "rbRotateTranslateA", "eQuatReal", "eQuatI",
             "eQuatJ", "eQuatK", "eTranslationQZ", "rbTranslateRotateQ"},
            kAxis),
       {"3D reference tool", "Axis size"}, true, true, "cbReference"},
      {"TExternalReference3D",
       With({"pcPoints", "e3Dx1", "e3Dy1", "e3Dz1", "e2Dx1", "e2Dy1", "cbActive1", "lMaxDeviation1", "bCopyPoint1",
             "bPastePoint1", "e3Dz18", "e2Dy18", "bActivePoints1", "bInactivePoints3", "cbImportActive18",
             "cbImportTool18", "cbImportResult18", "bActiveImports2", "cbReference", "cbGlobalPosition"},
            kAxis),
       {"Coordinate system", "Axis size", "Global position"}, false, true, "cbReference"},
      {"TNormalizedPinholeReference", {"cbReference"}, {"3D coordinate system"}, false, true, "cbReference"},
      {"TExternalCoordinates3D",
       With({"pcPoints", "eLocX1", "eLocY1", "eLocZ1", "eExtX1", "eExtY1", "eExtZ1", "cbActive1", "lMaxDeviation1",
             "eExtZ18", "cbImportActive1", "cbImportTool1", "cbImportResult1", "cbReference"},
            kAxis),
       {"Coordinate system", "3D axis size"}, false, true, "cbReference"},
      {"TReferenceDiff3D", With({"cbReference", "cbOrigReference"}, kAxis),
       {"From reference", "To reference", "Axis size"}, false, true, "cbReference"},
      {"TChangePointReference3D", With({"cbTool1", "cbPoint", "cbReference"}, kAxis),
       {"Point", "Coordinate system", "Axis size (visualization)"}, false, true, "cbReference"},
      {"TChangeLineReference3D", With({"cbTool1", "cbLine", "cbReference"}, kAxis),
       {"Line", "Coordinate system", "Axis size (visualization)"}, false, true, "cbReference"},
      {"TPlaneFit3D",
       {"eCenterX", "eSizeZ", "eAngleY", "eDecimation", "cb3DReference", "cbActiveContrast", "eContrastMin",
        "eContrastMax", "eMaxTries", "eMinPoints", "eMaxDist", "cbRANSACType", "eRMSFactor", "cbActiveMaxFitRMS",
        "eMaxFitRMS", "cbActiveMinFitPct", "eMinFitPct", "cbActiveMinFitPts", "eMinFitPts", "cbActiveMaxOriginDist",
        "cbActiveMinOriginDist", "cbActiveMinPointDist", "cbActiveMaxPointDist", "ePointX", "cbActiveDirection",
        "eMaxAngleDeviation", "eDirectionZ", "tsConstraints"},
       {"ROI", "Point cloud decimation (x && y)", "3D coordinate system", "Point cloud filter", "Initial search (RANSAC)"},
       true, true, "cb3DReference"},
  };
  // The rows are read by three tests. A new row must therefore also hold for the reference combo
  // and the value edits: give a null Reference if the frame has no such combo, as
  // TGlobalPosition3D does.
  return cases;
}

// Adds nothing to the fixture. It gives these tests a suite name of their own, since GoogleTest
// wants one fixture class per suite name.
class Geometry3DFramesTest : public Geometry3DFrameFixture {};

// Checks the structure of a freshly opened frame without entering anything. Most checks are
// EXPECTs, so one run reports several missing names for a tool, while an ASSERT ends the whole
// test because the following lines would use a null pointer.
TEST_F(Geometry3DFramesTest, EveryFrameHasItsControlsGroupsAndPages) {
  // Guards the table itself: a row dropped by mistake would otherwise just go untested. Change the
  // number together with the rows.
  ASSERT_EQ(FrameCases().size(), 26u);
  for (const TFrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.Tool);
    // The name is built from the count before the tool is added, so it grows with the list: with
    // three tools present the new one is "T3". Distinct names matter in the tests that look for a
    // tool's own name in a combo.
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    // The frame is named after the tool class, for example "TAngle3DConfig" for "TAngle3D".
    EXPECT_EQ(frame->objectName().toStdString(), std::string(c.Tool) + "Config");
    // Searching for QObject accepts a child of whatever type, as the list mixes edits, labels,
    // panels and page controls. The search goes down through all levels, so pages not in front are
    // covered too.
    for (const char* name : c.Controls) EXPECT_TRUE(frame->findChild<QObject*>(name)) << name;
    QWidget* setup = Find<QWidget>("tsSetup");
    ASSERT_TRUE(setup);
    // Both the captions and their order must match. The expected pointers are turned into
    // std::string first, because comparing const char* values would compare addresses. Captions
    // are the raw Qt titles, hence "x && y" in the TPlaneFit3D row, where Qt shows a doubled
    // ampersand as one.
    EXPECT_EQ(test::GroupTitles(setup), std::vector<std::string>(c.Groups.begin(), c.Groups.end()));
    QTabWidget* pages = frame->PageControl();
    EXPECT_EQ(pages->tabText(pages->indexOf(setup)), "Setup");
    QWidget* vis = frame->findChild<QWidget*>("tsVisualisation");
    // Compared with the flag in both directions, so a visualisation page that appears where the
    // row says false fails as well.
    EXPECT_EQ(vis != nullptr, c.Visualisation);
    if (vis) {
      EXPECT_EQ(pages->tabText(pages->indexOf(vis)), "Visualisation");
      // Together with the next check this fixes the page order as Setup, Visualisation, Results;
      // other pages may stand between them.
      EXPECT_LT(pages->indexOf(setup), pages->indexOf(vis));
      EXPECT_LT(pages->indexOf(vis), pages->indexOf(frame->tsResults));
      EXPECT_TRUE(frame->findChild<TOverlayColorSelector*>("OverlayColorSelector"));
    }
    // isHidden() tells whether the group itself was hidden. isVisible() would also be false for a
    // group that merely lies on a page not in front.
    EXPECT_EQ(!frame->gbResultReference->isHidden(), c.ResultReference);
    test::ExpectBrowseButtonsLabelled(frame.get());
  }
}

// The Reference combo lists the earlier tools that provide what the tool needs, never the tool
// itself; the choice is the Reference, and choosing again takes it.
TEST_F(Geometry3DFramesTest, ReferenceComboRoundTripsInEveryFrame) {
  for (const TFrameCase& c : FrameCases()) {
    // TGlobalPosition3D is the one row without a reference combo, so it is passed over here.
    if (!c.Reference) continue;
    SCOPED_TRACE(c.Tool);
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    const QStringList items = Items(c.Reference);
    EXPECT_TRUE(items.contains("Src"));
    // This relies on the names being distinct: an earlier tool with the same name could rightly be
    // listed and would fail the check.
    EXPECT_FALSE(items.contains(QString::fromStdString(t->GetName())));
    EXPECT_NE(items.first(), "<Global>");  // a plain image: reference tools only
    // A combo without the entry ends the test here, since the checks after Reopen would then say
    // nothing about the choice.
    ASSERT_TRUE(Choose(c.Reference, "Src"));
    Reopen();
    // The pointer is checked in the tool and the text in the new frame, so both directions are
    // covered: frame to tool, and tool to frame.
    EXPECT_EQ(t->Reference(), src);
    EXPECT_EQ(Text(c.Reference), "Src");
  }
  // On a point cloud a 3D tool may also compute globally.
  UseCloud({{0, 0, 0}});
  TCustomCheckerTool* t = AddAndOpen("TLineFromPoints3D", "OnCloud");
  // The frame that AddAndOpen opened dates from before the run. The tool is run and the frame
  // opened again, so the entries are read from a frame filled after the tool has met the cloud.
  Run(*t);
  OpenFrame(*t);
  EXPECT_EQ(Items("cb3DReference").first(), "<Global>");
  // Src is chosen before <Global> on purpose: the null reference expected at the end then has to
  // come from the second choice and cannot be a value that was null all along.
  ASSERT_TRUE(Choose("cb3DReference", "Src"));
  Apply();
  EXPECT_EQ(t->Reference(), src);
  ASSERT_TRUE(Choose("cb3DReference", "<Global>"));
  Apply();
  // Computing globally is stored as no reference at all, so "<Global>" must turn into a null
  // pointer and not into a tool.
  EXPECT_EQ(t->Reference(), nullptr);
}

using TRefOf = std::function<TVectorPointItem&(TCustomCheckerTool&)>;

// Turns a pointer to member into a function that finds that member in a tool known only by its
// base class, so pickers of different tool classes fit in one table. T is deduced from the member
// pointer; if the member is inherited, T is the base that declares it.
template <class T>
TRefOf RefOf(TVectorPointItem T::*member) {
  // The cast is unchecked, so a row's Tool string must name a class that really is a T. The
  // spelled-out return type matters: without it the lambda would return a copy instead of the
  // tool's own item.
  return [member](TCustomCheckerTool& t) -> TVectorPointItem& { return static_cast<T&>(t).*member; };
}

// One picker: a combo for the tool and one for that tool's result, plus the way to the item they
// fill. Offered needs at least two entries, because the test chooses the second.
struct TPickerCase {
  const char* Tool;
  const char* ToolCombo;
  const char* ItemCombo;
  TRefOf Ref;
  QStringList Offered;  // the source's results of the picker's kind
};

// Takes each picker through a whole cycle: no tool, Src with one of its results, the frame shown
// again, and back to no tool. A fresh tool is added per row, so two pickers of one class, such as
// cbTool1 and cbTool2, do not affect each other.
TEST_F(Geometry3DFramesTest, EveryPickerStoresAndShowsItsResult) {
  const QStringList points{"P1", "P2", "P3", "P4"}, lines{"L1", "L2"}, planes{"E1", "E2"};
  const std::vector<TPickerCase> cases = {
      {"TLineFromPoints3D", "cbTool1", "cbPoint1", RefOf(&TLineFromPoints3D::Point1), points},
      {"TLineFromPoints3D", "cbTool2", "cbPoint2", RefOf(&TLineFromPoints3D::Point2), points},
      {"TPointFromLines3D", "cbTool1", "cbLine1", RefOf(&TPointFromLines3D::Line1), lines},
      {"TPointFromLines3D", "cbTool2", "cbLine2", RefOf(&TPointFromLines3D::Line2), lines},
      {"TNearestPointOnLine3D", "cbPointTool", "cbPointResult", RefOf(&TNearestPointOnLine3D::Point), points},
      {"TNearestPointOnLine3D", "cbLineTool", "cbLineResult", RefOf(&TNearestPointOnLine3D::Line), lines},
      {"TNearestPointOnPlane3D", "cbPlaneTool", "cbPlaneResult", RefOf(&TNearestPointOnPlane3D::Plane), planes},
      {"TPointOnLine3D", "cbTool1", "cbLine1", RefOf(&TPointOnLine3D::Line), lines},
      {"TPlaneLineIntersect3D", "cbPlaneTool", "cbPlaneResult", RefOf(&TPlaneLineIntersect3D::Plane), planes},
      {"TPlaneLineIntersect3D", "cbLineTool", "cbLineResult", RefOf(&TPlaneLineIntersect3D::Line), lines},
      {"TPlanePlaneIntersect3D", "cbTool2", "cbResult2", RefOf(&TPlanePlaneIntersect3D::Plane2), planes},
      {"TAngle3D", "cbTool1", "cbLineVector1", RefOf(&TAngle3D::Input1), lines},
      {"TMoveLine3D", "cbTool1", "cbLine1", RefOf(&TMoveLine3D::Line), lines},
      {"TMovePoint3D", "cbTool1", "cbPoint1", RefOf(&TMovePoint3D::Point), points},
      {"TPoint2DFrom3D", "cbTool", "cbPoint", RefOf(&TPoint2DFrom3D::Point), points},
      {"TReferenceFromLines3D", "cbTool2", "cbLine2", RefOf(&TReferenceFromLines3D::Line2), lines},
      {"TReferenceOnPlane3D", "cbPlaneTool", "cbPlaneResult", RefOf(&TReferenceOnPlane3D::Plane), planes},
      {"TReferenceOnPlane3D", "cbPoint2Tool", "cbPoint2Result", RefOf(&TReferenceOnPlane3D::Point2), points},
      {"TChangePointReference3D", "cbTool1", "cbPoint", RefOf(&TChangePointReference3D::Point), points},
      {"TChangeLineReference3D", "cbTool1", "cbLine", RefOf(&TChangeLineReference3D::Line), lines},
  };
  for (const TPickerCase& c : cases) {
    SCOPED_TRACE(std::string(c.Tool) + " " + c.ToolCombo);
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    // The picker may lie on an inner page that is not in front, so its pages are brought up before
    // events are sent to it.
    if (QWidget* w = frame->findChild<QWidget*>(c.ToolCombo)) ShowPagesOf(w);
    // This tool takes its point either from typed values or from a tool result, so the result mode
    // has to be chosen before its picker is used.
    if (std::string(c.Tool) == "TPoint2DFrom3D") Click("rbUseToolResult");
    const QStringList tools = Items(c.ToolCombo);
    ASSERT_FALSE(tools.isEmpty());
    EXPECT_EQ(tools.first(), "<None>");
    EXPECT_TRUE(tools.contains("Src"));
    EXPECT_FALSE(tools.contains(QString::fromStdString(t->GetName())));
    ASSERT_TRUE(Choose(c.ToolCombo, "Src"));
    // Read after the tool is chosen, because the result combo is filled from that tool's results.
    const QStringList items = Items(c.ItemCombo);
    for (const QString& o : c.Offered) EXPECT_TRUE(items.contains(o)) << o.toStdString();
    // Lists are compared by content, so this singles out the rows expecting points. Lines and
    // planes must match exactly, for example "L1", "L2" and nothing else.
    if (c.Offered != points) {
      EXPECT_EQ(items, c.Offered);  // points also offer the lines' start, direction and end
    }
    // The second entry is used, such as "P2" or "E2", so a combo that simply settles on its first
    // entry cannot pass.
    ASSERT_TRUE(Choose(c.ItemCombo, c.Offered[1]));
    Reopen();
    EXPECT_EQ(c.Ref(*t).Tool, src);
    EXPECT_EQ(c.Ref(*t).Name, c.Offered[1].toStdString());
    EXPECT_EQ(Text(c.ToolCombo), "Src");
    EXPECT_EQ(Text(c.ItemCombo), c.Offered[1]);
    ASSERT_TRUE(Choose(c.ToolCombo, "<None>"));
    // Checked before Apply: the result combo must empty as soon as the tool is deselected, while
    // the stored item is looked at only after Apply.
    EXPECT_TRUE(Items(c.ItemCombo).isEmpty());
    Apply();
    EXPECT_EQ(c.Ref(*t).Tool, nullptr);
  }
}

// Every linked-value edit of every frame takes a number (with "." or ","), a result's
// caption as a link, and refuses other text before writing anything.
TEST_F(Geometry3DFramesTest, EveryValueEditTakesANumberOrALink) {
  // The edits are found from the frame itself and not from the table, so a new linkable edit is
  // covered without a new row.
  for (const TFrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.Tool);
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    // The edits of linkable parameters are those with a "..." button beside them.
    std::vector<std::string> edits;
    // Drops the seven letters of "bBrowse" and puts "e" in front: "bBrowseAxisX" leads to
    // "eAxisX". Names are kept instead of pointers, as the loop below reopens the frame between
    // its steps.
    for (QPushButton* b : frame->findChildren<QPushButton*>())
      if (b->objectName().startsWith("bBrowse")) edits.push_back(("e" + b->objectName().mid(7)).toStdString());
    for (const std::string& name : edits) {
      SCOPED_TRACE(name);
      // Some are in use only with a choice made: the test types into them all the same.
      auto edit = [&] {
        // Looked up on every call, so the pages and the enabled state are set up again on the edit
        // of the current frame after a Reopen.
        QLineEdit* e = Find<QLineEdit>(name.c_str());
        if (e) {
          ShowPagesOf(e);
          e->setEnabled(true);
        }
        return e;
      };
      // These four hold whole numbers and get "7". The others get "1,25" and must show "1.25",
      // which proves that the comma was read as a decimal point. A new whole-number edit with a
      // browse button has to be added here, or it will be given a fraction.
      const bool integer = name == "eDecimation" || name == "eMaxTries" || name == "eMinPoints" || name == "eMinFitPts";
      TypeInto(edit(), integer ? "7" : "1,25");
      Reopen();
      EXPECT_EQ(edit()->text(), integer ? "7" : "1.25");
      // The caption is the tool's name, a dot and the result's name. It must come back as the same
      // text, not as the number behind it.
      TypeInto(edit(), "Src.N");
      Reopen();
      EXPECT_EQ(edit()->text(), "Src.N");
      TypeInto(edit(), "twelve");
      EXPECT_THROW(frame->ValidateControls(), std::exception);
      // Replaces the refused text, which must not stay behind for the next edit's Reopen, and also
      // ends the link to Src.N.
      TypeInto(edit(), "0");
      Apply();
    }
    // By now the edits tried above have gone through number, link and zero, and the tool's
    // parameters must still be valid as a set.
    EXPECT_TRUE(t->DynParamsValid());
  }
}

}  // namespace
}  // namespace zyl::geo3dtest
