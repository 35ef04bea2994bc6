// Every geometry and reference frame: its defined controls and groups, its reference
// combos, its result pickers and its linked-value edits, each taken back into the tool and
// shown again.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

#include "GeometryFrameFixture.h"
#include "checker/DynVar.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "tools/geometry/CenterLineFromLines.h"
#include "tools/geometry/ChangeLineReference.h"
#include "tools/geometry/ChangePointReference.h"
#include "tools/geometry/ChangeReference.h"
#include "tools/geometry/CircleCircleIntersect.h"
#include "tools/geometry/CircleLineIntersect.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/LineReference.h"
#include "tools/geometry/MoveLine.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MovePolygon.h"
#include "tools/geometry/MoveReference.h"
#include "tools/geometry/NearestPointOnLine.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PointDistanceTool.h"
#include "tools/geometry/PointFromLines.h"
#include "tools/geometry/PointLineReference.h"
#include "tools/geometry/PointOnLine.h"
#include "tools/geometry/PolarLine.h"
#include "tools/geometry/ScaleReference.h"

namespace zyl::geotest {
namespace {

// One row per tool class, shared by the tests that walk through all frames. Controls are object
// names that must exist, and further controls in a frame are not reported. Groups, in contrast,
// must match in full: number, order and spelling.
struct TFrameCase {
  const char* Tool;
  std::vector<const char*> Controls;
  std::vector<const char*> Groups;  // captions of the setup page's groups, in order
  // True when the frame shows the group for the result system; the reference test then also uses
  // its combo.
  bool ResultReference;
};

// The table is built on the first call and shared afterwards. Captions are compared exactly, so
// the leading space in " Original coordinate system" is part of the expected text.
const std::vector<TFrameCase>& FrameCases() {
  static const std::vector<TFrameCase> cases = {
      {"TLineFromPoints", {"cbTool1", "cbPoint1", "cbTool2", "cbPoint2", "cbReference"},
       {"Point-1", "Point-2", "Coordinate system"}, true},
      {"TCenterLineFromLines",
       {"cbTool1", "cbLine1", "cbTool2", "cbLine2", "cbReference", "rbEnds", "rbFromLine1", "rbFromLine2", "eLength",
        "bBrowseLength", "eStart", "bBrowseStart", "cbRelative"},
       {"Line 1", "Line 2", "Coordinate system", "Resulting line", "Line adjustment"}, true},
      {"TNormalLine",
       {"cbTool", "cbLine", "cbReference", "eLength", "bBrowseLength", "cbRelative", "rbStartNormal", "rbMidNormal",
        "rbEndNormal", "eStart", "bBrowseStart", "rbExternalPoint", "plExternalPoint", "cbExternalTool",
        "cbExternalPoint"},
       {"Baseline", "Coordinate system", "Result line"}, true},
      {"TPolarLine", {"cbTool1", "cbLine", "cbReference"}, {"Line", "Coordinate system"}, false},
      {"TPointFromLines", {"cbTool1", "cbLine1", "cbTool2", "cbLine2", "cbReference"},
       {"Line-1", "Line-2", "Coordinate system"}, true},
      {"TNearestPointOnLine", {"cbTool1", "cbPoint", "cbTool2", "cbLine", "cbReference"},
       {"Point", "Line", "Coordinate system"}, true},
      {"TPointOnLine", {"cbTool1", "cbPoint1", "cbReference", "ePosition", "bBrowsePosition", "rbRelative", "rbReference"},
       {"Line", "Coordinate system", "Point position"}, true},
      {"TPointDistanceTool", {"cbTool1", "cbPoint1", "cbTool2", "cbPoint2", "cbReference"},
       {"Point-1", "Point-2", "Coordinate system"}, false},
      {"TCircleCircleIntersect", {"cbCircle1Tool", "cbCircle1Result", "cbCircle2Tool", "cbCircle2Result", "cbReference"},
       {"Circle 1", "Circle 2", "Coordinate system"}, true},
      {"TCircleLineIntersect", {"cbCircleTool", "cbCircleResult", "cbLineTool", "cbLineResult", "cbReference"},
       {"Circle", "Line", "Coordinate system"}, true},
      {"TMovePolygon", {"cbReference", "eTranslationX", "eTranslationY", "ePolygon", "bBrowsePolygon"},
       {"Coordinate system", "Movement", "Polygon"}, true},
      {"TMoveLine", {"cbReference", "eTranslationX", "eTranslationY", "cbTool1", "cbLine1"},
       {"Coordinate system", "Movement", "Line"}, true},
      {"TMovePoint", {"cbReference", "eTranslationX", "eTranslationY", "cbTool1", "cbPoint1"},
       {"Coordinate system", "Movement", "Point"}, true},
      {"TChangeReference",
       {"cbReference", "eTranslationX", "eTranslationY", "eRotation", "eScale", "cbUseCenter", "cbCentered", "eCenterX",
        "eCenterY", "bPasteROI", "bCopyROI"},
       {"Coordinate system", "New coordinate system"}, false},
      {"TMoveReference",
       {"cbReference", "eOriginX", "eAX", "eBX", "eOriginY", "eAY", "eBY", "eRotation", "eAR", "eBR", "bPasteROI",
        "bCopyROI"},
       {"Coordinate system", "New coordinate system"}, true},
      {"TScaleReference", {"cbReference", "eScaleX", "eScaleY"}, {"Coordinate system", "New scaling coordinate axis"},
       false},
      {"TModifyReference", {"cbReference", "cbFromReference", "cbToReference"},
       {" Original coordinate system", "Coordinate system modification"}, false},
      {"TChangeLineReference", {"cbTool1", "cbLine", "cbReference"}, {"Line", "Coordinate system"}, false},
      {"TChangePointReference", {"cbTool1", "cbPoint", "cbReference"}, {"Point", "Coordinate system"}, false},
      {"TLineReference", {"cbTool", "cbLine", "cbReference"}, {"Line", "Coordinate system"}, true},
      {"TPointLineReference",
       {"cbTool1", "cbItem1", "rbPoint1", "rbLine1", "cbTool2", "cbItem2", "rbPoint2", "rbLine2", "cbReference",
        "cbRotate", "eAngle", "bBrowseAngleVID", "cbRotateResult"},
       {"Point/Line 1", "Point/Line 2", "Coordinate system", "Rotation"}, true},
  };
  return cases;
}

// The tests here are driven by tables. Each row adds a fresh tool at the end of the list, opens
// its frame, works the controls and compares the tool with what the frame shows after Reopen,
// which applies the frame and opens it again. Tools from earlier rows stay in the list, so later
// combos may offer them beside Src; that is why most combo checks use contains instead of a full
// comparison.
class GeometryFramesTest : public GeometryFrameFixture {};

TEST_F(GeometryFramesTest, EveryFrameHasItsControlsGroupsAndPages) {
  // A row lost from the table would otherwise pass unnoticed, as the loops just do less. Adding a
  // frame means adding its row and raising this number.
  ASSERT_EQ(FrameCases().size(), 21u);
  for (const TFrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.Tool);
    // The list grows by one with each row, so its count makes a new name: with n tools present the
    // next one is "Tn".
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    // The frame's object name is the tool class plus "Config", for example "TMoveLineConfig".
    EXPECT_EQ(frame->objectName().toStdString(), std::string(c.Tool) + "Config");
    // findChild searches the whole tree, so a control is found on whichever page or group it sits.
    for (const char* name : c.Controls) EXPECT_TRUE(frame->findChild<QWidget*>(name)) << name;
    QWidget* setup = Find<QWidget>("tsSetup");
    ASSERT_TRUE(setup);
    std::vector<std::string> groups;
    // Direct children leave out groups nested in other groups. They come in the order of the
    // page's child list, so the comparison tests that order and not the positions on screen.
    for (QGroupBox* g : setup->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
      groups.push_back(g->title().toStdString());
    // The captions are copied into std::string because comparing const char* values would compare
    // addresses.
    EXPECT_EQ(groups, std::vector<std::string>(c.Groups.begin(), c.Groups.end()));
    // Setup, then Visualisation, before Results.
    QTabWidget* pages = frame->PageControl();
    // indexOf gives -1 for a widget that is no page, and the tab text for -1 is empty, so a
    // missing page fails the title checks below.
    const int s = pages->indexOf(setup), v = pages->indexOf(Find<QWidget>("tsVisualisation"));
    EXPECT_EQ(pages->tabText(s), "Setup");
    EXPECT_EQ(pages->tabText(v), "Visualisation");
    EXPECT_LT(s, v);
    EXPECT_LT(v, pages->indexOf(frame->tsResults));
    EXPECT_TRUE(frame->findChild<TOverlayColorSelector*>("OverlayColorSelector"));
    // isHidden tells whether the group itself was hidden. isVisible would also be false for a
    // shown group on a page that is not the current one.
    EXPECT_EQ(!frame->gbResultReference->isHidden(), c.ResultReference);
    // Every "..." button is labelled so.
    for (QPushButton* b : frame->findChildren<QPushButton*>())
      if (b->objectName().startsWith("bBrowse")) {
        EXPECT_EQ(b->text(), "...") << b->objectName().toStdString();
      }
  }
}

// The reference combo lists "<Pixels>" and the earlier tools that offer a 2D system; the
// choice is the tool's Reference, and "<Pixels>" takes it back.
TEST_F(GeometryFramesTest, ReferenceComboRoundTripsInEveryFrame) {
  for (const TFrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.Tool);
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    const QStringList items = Items("cbReference");
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first(), "<Pixels>");
    EXPECT_TRUE(items.contains("Src"));
    EXPECT_FALSE(items.contains(QString::fromStdString(t->GetName())));  // never itself
    ASSERT_TRUE(Choose("cbReference", "Src"));
    if (c.ResultReference) {
      // Pixels for the result while Reference is Src makes the two settings differ, so a frame
      // that mixed them up would fail the checks after Reopen.
      ASSERT_TRUE(Choose("cbResultReference", "<Pixels>"));
    }
    Reopen();
    EXPECT_EQ(t->Reference(), src);
    EXPECT_EQ(Find<QComboBox>("cbReference")->currentText(), "Src");
    if (c.ResultReference) {
      EXPECT_EQ(t->ResultReference(), nullptr);
      // "<Incoming>" ties the result system back to the tool's Reference, which is why the last
      // check compares the two with each other.
      ASSERT_TRUE(Choose("cbResultReference", "<Incoming>"));
    }
    ASSERT_TRUE(Choose("cbReference", "<Pixels>"));
    Apply();
    // "<Pixels>" is stored as no tool at all, so null must replace the Src pointer that was set
    // above.
    EXPECT_EQ(t->Reference(), nullptr);
    if (c.ResultReference) {
      EXPECT_EQ(t->ResultReference(), t->Reference());
    }
  }
}

// ---- pickers ----

using TRefOf = std::function<TVectorPointItem&(TCustomCheckerTool&)>;

// Turns a pointer to a member of one tool class into a function on the base class, so that one
// table can hold items of many classes. T is deduced from the member pointer. The cast is
// unchecked: the Tool name in a row must create an object of that class, or the access is
// undefined.
template <class T>
TRefOf RefOf(TVectorPointItem T::*member) {
  // The return type has to be written out. Without it the lambda would return a copy instead of
  // the item inside the tool.
  return [member](TCustomCheckerTool& t) -> TVectorPointItem& { return static_cast<T&>(t).*member; };
}

// A picker is a pair of combos: ToolCombo chooses the earlier tool and ItemCombo one of its
// results. Ref reads the item back from the tool, so the test can check what was stored apart from
// what is shown.
struct TPickerCase {
  const char* Tool;
  const char* ToolCombo;
  const char* ItemCombo;
  TRefOf Ref;
  QStringList Offered;  // the source's results of the picker's kind
};

TEST_F(GeometryFramesTest, EveryPickerStoresAndShowsItsResult) {
  const QStringList points{"P1", "P2"}, lines{"L1", "L2"}, circles{"C1", "C2"};
  // The rows of TPointLineReference expect lines, because both of its items start as lines and
  // this test leaves the radio buttons alone.
  const std::vector<TPickerCase> cases = {
      {"TLineFromPoints", "cbTool1", "cbPoint1", RefOf(&TLineFromPoints::Point1), points},
      {"TLineFromPoints", "cbTool2", "cbPoint2", RefOf(&TLineFromPoints::Point2), points},
      {"TCenterLineFromLines", "cbTool1", "cbLine1", RefOf(&TCenterLineFromLines::Line1), lines},
      {"TCenterLineFromLines", "cbTool2", "cbLine2", RefOf(&TCenterLineFromLines::Line2), lines},
      {"TNormalLine", "cbTool", "cbLine", RefOf(&TNormalLine::BaseLine), lines},
      {"TPolarLine", "cbTool1", "cbLine", RefOf(&TPolarLine::Line), lines},
      {"TPointFromLines", "cbTool1", "cbLine1", RefOf(&TPointFromLines::Line1), lines},
      {"TPointFromLines", "cbTool2", "cbLine2", RefOf(&TPointFromLines::Line2), lines},
      {"TNearestPointOnLine", "cbTool1", "cbPoint", RefOf(&TNearestPointOnLine::Point), points},
      {"TNearestPointOnLine", "cbTool2", "cbLine", RefOf(&TNearestPointOnLine::Line), lines},
      {"TPointOnLine", "cbTool1", "cbPoint1", RefOf(&TPointOnLine::Line), lines},
      {"TPointDistanceTool", "cbTool1", "cbPoint1", RefOf(&TPointDistanceTool::Point1), points},
      {"TPointDistanceTool", "cbTool2", "cbPoint2", RefOf(&TPointDistanceTool::Point2), points},
      {"TCircleCircleIntersect", "cbCircle1Tool", "cbCircle1Result", RefOf(&TCircleCircleIntersect::Circle1), circles},
      {"TCircleCircleIntersect", "cbCircle2Tool", "cbCircle2Result", RefOf(&TCircleCircleIntersect::Circle2), circles},
      {"TCircleLineIntersect", "cbCircleTool", "cbCircleResult", RefOf(&TCircleLineIntersect::Circle), circles},
      {"TCircleLineIntersect", "cbLineTool", "cbLineResult", RefOf(&TCircleLineIntersect::Line), lines},
      {"TMoveLine", "cbTool1", "cbLine1", RefOf(&TMoveLine::Line), lines},
      {"TMovePoint", "cbTool1", "cbPoint1", RefOf(&TMovePoint::Point), points},
      {"TChangeLineReference", "cbTool1", "cbLine", RefOf(&TChangeLineReference::Line), lines},
      {"TChangePointReference", "cbTool1", "cbPoint", RefOf(&TChangePointReference::Point), points},
      {"TLineReference", "cbTool", "cbLine", RefOf(&TLineReference::Line), lines},
      {"TPointLineReference", "cbTool1", "cbItem1", RefOf(&TPointLineReference::Item1), lines},
      {"TPointLineReference", "cbTool2", "cbItem2", RefOf(&TPointLineReference::Item2), lines},
  };
  for (const TPickerCase& c : cases) {
    SCOPED_TRACE(std::string(c.Tool) + " " + c.ToolCombo);
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    const QStringList tools = Items(c.ToolCombo);
    ASSERT_FALSE(tools.isEmpty());
    EXPECT_EQ(tools.first(), "<None>");
    EXPECT_TRUE(tools.contains("Src"));
    EXPECT_FALSE(tools.contains(QString::fromStdString(t->GetName())));
    // While "<None>" is chosen there is no tool to take results from, so the item combo must be
    // empty.
    EXPECT_TRUE(Items(c.ItemCombo).isEmpty());
    ASSERT_TRUE(Choose(c.ToolCombo, "Src"));  // the change handler fills the results
    const QStringList items = Items(c.ItemCombo);
    // This loop alone is the test for points, where extra entries are allowed; for lines and
    // circles the exact comparison follows.
    for (const QString& o : c.Offered) EXPECT_TRUE(items.contains(o)) << o.toStdString();
    // Lines and circles offer nothing else; points also offer the line and circle points.
    if (c.Offered != points) {
      EXPECT_EQ(items, c.Offered);
    }
    // The second entry is taken, for example "L2", so a picker that just fell back to its first
    // entry would be noticed.
    ASSERT_TRUE(Choose(c.ItemCombo, c.Offered[1]));
    Reopen();
    // The item is read from the tool first and from the reopened frame after that, which tells a
    // failure to store from a failure to show.
    EXPECT_EQ(c.Ref(*t).Tool, src);
    EXPECT_EQ(c.Ref(*t).Name, c.Offered[1].toStdString());
    EXPECT_EQ(Find<QComboBox>(c.ToolCombo)->currentText(), "Src");
    EXPECT_EQ(Find<QComboBox>(c.ItemCombo)->currentText(), c.Offered[1]);
    ASSERT_TRUE(Choose(c.ToolCombo, "<None>"));
    // The results must go as soon as the tool is deselected, before Apply; the tool's own item is
    // checked after it.
    EXPECT_TRUE(Items(c.ItemCombo).isEmpty());
    Apply();
    EXPECT_EQ(c.Ref(*t).Tool, nullptr);
  }
}

// ---- linked-value edits ----

using TVarOf = std::function<TDynFloat*(TCustomCheckerTool&)>;

// Ties an edit to the variable it should write. Var is called on the new tool, and the test then
// compares that variable's constant and link with the text in Edit.
struct TValueCase {
  const char* Tool;
  const char* Edit;
  TVarOf Var;
  // With three decimals 1.2345678 becomes 1.235, and with the six of TScaleReference 1.234568. The
  // scale of TChangeReference has three like the other edits.
  const char* Shown;  // 1.2345678 as the frame shows it (rounded to its decimals)
};

// The rows must name T, as in VarOf<CL>, because it cannot be deduced from a lambda passed as a
// std::function. As in RefOf the cast is unchecked, so the named class must be the one that the
// row's Tool creates.
template <class T>
TVarOf VarOf(std::function<TDynFloat*(T&)> f) {
  // f is captured by value, since the parameter is gone by the time the table is used.
  return [f](TCustomCheckerTool& t) { return f(static_cast<T&>(t)); };
}

// Takes one edit through four entries in a row: a number, a link, a bad text and a number again.
// The order matters, because each step checks what the one before left behind, such as the
// constant that outlives the link.
TEST_F(GeometryFramesTest, EveryValueEditTakesANumberOrALinkAndShowsIt) {
  using CL = TCenterLineFromLines;
  using NL = TNormalLine;
  using CR = TChangeReference;
  using MR = TMoveReference;
  const std::vector<TValueCase> cases = {
      {"TCenterLineFromLines", "eLength", VarOf<CL>([](CL& t) { return t.LengthValue; }), "1.235"},
      {"TCenterLineFromLines", "eStart", VarOf<CL>([](CL& t) { return t.Start; }), "1.235"},
      {"TNormalLine", "eLength", VarOf<NL>([](NL& t) { return t.LengthValue; }), "1.235"},
      {"TNormalLine", "eStart", VarOf<NL>([](NL& t) { return t.Start; }), "1.235"},
      {"TPointOnLine", "ePosition", VarOf<TPointOnLine>([](TPointOnLine& t) { return t.Position; }), "1.235"},
      {"TMovePolygon", "eTranslationX", VarOf<TMovePolygon>([](TMovePolygon& t) { return t.Translation->X; }), "1.235"},
      {"TMoveLine", "eTranslationY", VarOf<TMoveLine>([](TMoveLine& t) { return t.Translation->Y; }), "1.235"},
      {"TMovePoint", "eTranslationX", VarOf<TMovePoint>([](TMovePoint& t) { return t.Translation->X; }), "1.235"},
      {"TMovePoint", "eTranslationY", VarOf<TMovePoint>([](TMovePoint& t) { return t.Translation->Y; }), "1.235"},
      {"TChangeReference", "eTranslationX", VarOf<CR>([](CR& t) { return t.Translation->X; }), "1.235"},
      {"TChangeReference", "eTranslationY", VarOf<CR>([](CR& t) { return t.Translation->Y; }), "1.235"},
      {"TChangeReference", "eRotation", VarOf<CR>([](CR& t) { return t.Rotation; }), "1.235"},
      {"TChangeReference", "eScale", VarOf<CR>([](CR& t) { return t.Scale; }), "1.235"},
      {"TChangeReference", "eCenterX", VarOf<CR>([](CR& t) { return t.Center->X; }), "1.235"},
      {"TChangeReference", "eCenterY", VarOf<CR>([](CR& t) { return t.Center->Y; }), "1.235"},
      {"TMoveReference", "eOriginX", VarOf<MR>([](MR& t) { return t.Origo->X; }), "1.235"},
      {"TMoveReference", "eOriginY", VarOf<MR>([](MR& t) { return t.Origo->Y; }), "1.235"},
      {"TMoveReference", "eAX", VarOf<MR>([](MR& t) { return t.OrigoA->X; }), "1.235"},
      {"TMoveReference", "eAY", VarOf<MR>([](MR& t) { return t.OrigoA->Y; }), "1.235"},
      {"TMoveReference", "eBX", VarOf<MR>([](MR& t) { return t.OrigoB->X; }), "1.235"},
      {"TMoveReference", "eBY", VarOf<MR>([](MR& t) { return t.OrigoB->Y; }), "1.235"},
      {"TMoveReference", "eRotation", VarOf<MR>([](MR& t) { return t.Rotation; }), "1.235"},
      {"TMoveReference", "eAR", VarOf<MR>([](MR& t) { return t.RotationA; }), "1.235"},
      {"TMoveReference", "eBR", VarOf<MR>([](MR& t) { return t.RotationB; }), "1.235"},
      {"TScaleReference", "eScaleX", VarOf<TScaleReference>([](TScaleReference& t) { return t.ScaleValue->X; }),
       "1.234568"},
      {"TScaleReference", "eScaleY", VarOf<TScaleReference>([](TScaleReference& t) { return t.ScaleValue->Y; }),
       "1.234568"},
      {"TPointLineReference", "eAngle", VarOf<TPointLineReference>([](TPointLineReference& t) { return t.Angle; }),
       "1.235"},
  };
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.Tool) + " " + c.Edit);
    TCustomCheckerTool* t = AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count()));
    ASSERT_TRUE(t);
    // The pointer is taken once and used across every Reopen, so applying a frame must change this
    // variable in place and not replace it.
    TDynFloat* v = c.Var(*t);
    // findChild gives null in a frame without the box, so the click is skipped there. The box
    // starts unchecked in a new tool, hence one click turns the rotation on.
    if (frame->findChild<QCheckBox*>("cbRotate")) Click("cbRotate");  // enables eAngle
    // The centre edits are in use while cbUseCenter is checked and cbCentered is not. The click
    // just toggles, so it relies on a new tool starting with both boxes checked.
    if (frame->findChild<QCheckBox*>("cbCentered")) Click("cbCentered");  // enables the centre
    // A comma number is the constant.
    Type(c.Edit, "1,2345678");
    Reopen();
    // The constant keeps the digits as typed: FLOAT_EQ allows a few units in the last place, so
    // the rounded 1.235 from the display would fail.
    EXPECT_FLOAT_EQ(v->Constant, 1.2345678f);
    EXPECT_EQ(v->LinkedItem(), nullptr);
    EXPECT_EQ(Text(c.Edit), c.Shown);
    // A value's full caption links it; the constant stays.
    Type(c.Edit, "Src.N");
    Reopen();
    EXPECT_EQ(v->LinkedItem(), list.FindResultItem("Src.N"));
    // The frame was showing 1.235 before the link was typed, so this also proves that setting a
    // link does not write the rounded display back into the constant.
    EXPECT_FLOAT_EQ(v->Constant, 1.2345678f);
    EXPECT_EQ(Text(c.Edit), "Src.N");
    // Other text is refused before anything is written.
    Type(c.Edit, "twelve");
    // Validation is called by itself here, without an apply. The bad text stays in the edit, so it
    // has to be replaced before the Apply below.
    EXPECT_THROW(frame->ValidateControls(), std::exception);
    EXPECT_EQ(v->LinkedItem(), list.FindResultItem("Src.N"));
    // A number clears the link.
    Type(c.Edit, "-3");
    // One number does two things: it removes the link and becomes the new constant, so no separate
    // step is needed to unlink.
    Apply();
    EXPECT_EQ(v->LinkedItem(), nullptr);
    EXPECT_FLOAT_EQ(v->Constant, -3.0f);
  }
}

// The "..." buttons open the value browser over the earlier tools' values and put the
// chosen name into their edit.
TEST_F(GeometryFramesTest, BrowseButtonsPutThePickedValueIntoTheirEdit) {
  // Each row names a button and the edit it must fill. The names do not always follow from each
  // other: bBrowseAngleVID belongs to eAngle.
  const struct {
    const char* Tool;
    const char* Button;
    const char* Edit;
  } cases[] = {{"TCenterLineFromLines", "bBrowseLength", "eLength"}, {"TCenterLineFromLines", "bBrowseStart", "eStart"},
               {"TNormalLine", "bBrowseLength", "eLength"},          {"TNormalLine", "bBrowseStart", "eStart"},
               {"TPointOnLine", "bBrowsePosition", "ePosition"},     {"TMovePoint", "bBrowseTranslationY", "eTranslationY"},
               {"TChangeReference", "bBrowseScale", "eScale"},       {"TMoveReference", "bBrowseAR", "eAR"},
               {"TScaleReference", "bBrowseScaleX", "eScaleX"},      {"TPointLineReference", "bBrowseAngleVID", "eAngle"},
               {"TMovePolygon", "bBrowsePolygon", "ePolygon"}};
  // One scripted prompt serves the whole table; its handler is replaced twice in each pass, first
  // to accept and then to cancel.
  TScopedPrompt prompt;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Tool) + " " + c.Button);
    ASSERT_TRUE(AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count())));
    // The angle's button is disabled until cbRotate is checked, and a click on it would then open
    // nothing.
    if (frame->findChild<QCheckBox*>("cbRotate")) Click("cbRotate");
    QStringList offered;
    // The polygon edit is given another source value than the number edits. Tool is a const char*,
    // so it is wrapped in a std::string to compare the text and not the address.
    const char* pick = std::string(c.Tool) == "TMovePolygon" ? "Src.T" : "Src.N";
    // Stands in for the user while the browser is open, so it runs inside the click below. It
    // refers to the local offered, and the cancelling handler replaces it before that local goes
    // out of scope.
    prompt->OnExec = [&offered, pick](QDialog& d) {
      // A cast to a reference throws when the button opens some other kind of dialog, so the wrong
      // dialog cannot pass as the browser.
      auto& dlg = dynamic_cast<TTagNameSelectDlg&>(d);
      // The names are copied out here, because the dialog may be gone by the time the click
      // returns.
      offered = dlg.TagNames();
      dlg.SetTagName(pick);
      return int(QDialog::Accepted);
    };
    Click(c.Button);
    EXPECT_TRUE(offered.contains("Src.N"));
    EXPECT_EQ(Text(c.Edit), pick);
    prompt->OnExec = [](QDialog&) { return int(QDialog::Rejected); };
    // The 7 differs from the name picked before, so a cancelled browser that still wrote its
    // choice would show.
    Type(c.Edit, "7");
    Click(c.Button);
    EXPECT_EQ(Text(c.Edit), "7");  // cancelled: unchanged
  }
}

// "Show graphics" on the Visualisation page is the tool's visible flag.
TEST_F(GeometryFramesTest, ShowGraphicsIsTheVisibleFlag) {
  for (const TFrameCase& c : FrameCases()) {
    SCOPED_TRACE(c.Tool);
    // Visible is a member of TVisualCheckerTool, which not every tool pointer has to be. The cast
    // gives null both for a tool of another kind and for one that could not be added, and the
    // ASSERT below catches either.
    auto* t = dynamic_cast<TVisualCheckerTool*>(AddAndOpen(c.Tool, std::string("T") + std::to_string(list.Count())));
    ASSERT_TRUE(t);
    // The flag must start as true, or finding it false at the end would prove nothing.
    ASSERT_TRUE(t->Visible);
    auto* selector = Find<TOverlayColorSelector>("OverlayColorSelector");
    ASSERT_TRUE(selector);
    EXPECT_TRUE(selector->GetShowGraphics());
    // The selector's setter is used in place of a click, so this tests the way from selector to
    // tool and not the check box itself.
    selector->SetShowGraphics(false);
    Reopen();
    EXPECT_FALSE(t->Visible);
    // The selector is looked up again, since the earlier pointer belongs to the frame as it was
    // before Reopen.
    EXPECT_FALSE(Find<TOverlayColorSelector>("OverlayColorSelector")->GetShowGraphics());
  }
}

}  // namespace
}  // namespace zyl::geotest
