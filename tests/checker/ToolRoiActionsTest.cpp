/*
 * Drives the ROI, centre, clipboard and calibration helpers of a visual tool and checks what
 * reaches the tool. The test tool turns command text back into fields, so the setters and the "Set
 * ROI" action are judged by what its ExecuteCmd parsed. The fixture puts a reference tool at index
 * 0 and the tool under test at index 1, and records the index sent with each change. Clipboard
 * text is emptied before and after each test, since it is reached through a global accessor and
 * would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolClipboard.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCalib.h"
#include "views/OverlayImage.h"
#include "TestTools.h"

namespace zyl {
namespace {

using namespace testtools;

// A region of points and a centre, both through the command protocol.
class TRoiTestTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TRoiTestTool"; }
  bool Execute(void*) override { return true; }
  // The handlers are tried in turn and the first that recognises the command ends the search.
  // Point lists come first, so the plain-text branch sees only ROI values that did not parse as
  // points, such as "circle". False means the command was refused.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override {
    // Recorded before any matching, so commands.back() also shows the text of a refused command.
    commands.push_back(cmd.GetText());
    bool closed = false;
    if (GetSetRoiPoints(cmd, roi, closed)) return true;
    if (GetSetCenter(cmd, cx, cy, angle)) return true;
    if (ReplyCenter(cmd, cx, cy, angle, answer)) return true;
    if (IsSetRoiCmd(cmd)) {  // a value that is no point list
      std::string v;
      GetSetRoiValue(cmd, v);
      plain = v;
      return true;
    }
    return false;
  }
  XYfArr roi;
  std::string plain;
  float cx = 0, cy = 0, angle = 0;
  std::vector<std::string> commands;
};

struct RoiFixture : ::testing::Test {
  TChecker list;
  TRoiTestTool* tool = nullptr;
  TCustomCheckerTool* ref = nullptr;
  std::vector<int> changed;
  TConnection conn;
  void SetUp() override {
    RegisterTestTools();
    ref = list.AddTool(0, "TRefTool", "Ref");
    // Index 1 is the value the change handler is later expected to report. The cast relies on
    // InsertTool returning the tool that was just created.
    tool = static_cast<TRoiTestTool*>(
        list.InsertTool(1, CreateCheckerTool<TRoiTestTool>(list, "Roi")));
    ASSERT_TRUE(ref && tool);
    conn = list.OnToolChanged.Connect([this](int i) { changed.push_back(i); });
    ClipboardText().SetText("");
  }
  void TearDown() override { ClipboardText().SetText(""); }
  // Returns null when no action carries this caption, so callers assert the result before using
  // it.
  const TToolAction* SetRoiAction() const {
    for (const auto& a : tool->Actions())
      if (a.Caption == "Set ROI") return &a;
    return nullptr;
  }
};

TEST_F(RoiFixture, RoiAndCentreObjectsByValue) {
  // The coordinates travel as text, so precision is lost on the way: 123456 comes back as 123460.
  ASSERT_TRUE(tool->SetRoiPoints({{1.5f, 2}, {30, 40}, {-5, 123456}}));
  ASSERT_EQ(tool->roi.size(), 3u) << tool->commands.back();
  EXPECT_FLOAT_EQ(tool->roi[0].x, 1.5f);
  EXPECT_FLOAT_EQ(tool->roi[2].y, 123460);  // five significant digits
  // A single point replaces the three stored before; it is not appended to them.
  ASSERT_TRUE(tool->SetRoiPoint({7, 8}));
  ASSERT_EQ(tool->roi.size(), 1u);
  EXPECT_FLOAT_EQ(tool->roi[0].y, 8);

  ASSERT_TRUE(tool->SetCenter({10.25f, -3}, 45));
  float x = 0, y = 0, a = 0;
  // The values come from a query to the tool, which the check of the last command confirms.
  ASSERT_TRUE(tool->GetCenter(x, y, a));
  EXPECT_FLOAT_EQ(x, 10.25f);
  EXPECT_FLOAT_EQ(y, -3);
  EXPECT_FLOAT_EQ(a, 45);
  EXPECT_EQ(tool->commands.back(), "GET;OBJECT=CENTER");
  // A tool without a centre answers false.
  x = 1;
  // x was set to 1 just before, so the zero below proves that a failing call resets its outputs.
  EXPECT_FALSE(ref->GetCenter(x, y, a));
  EXPECT_EQ(x, 0);
}

TEST_F(RoiFixture, ClipboardPointsComeInTheIncomingSystemAndGoBackInPixels) {
  tool->SetReference(ref);
  // This system maps pixels to local coordinates by subtracting (10, 20). The pasted (15;25)
  // becomes (5;5) and (35;45) becomes (25;25); copying runs the inverse, so local (1, 2) is
  // written as (11;22).
  ref->ChildSystem = TranslationM33f(-10, -20);
  ClipboardText().SetText("[(15;25)(35;45)]");
  int kind = -1;
  XYfArr pts;
  ASSERT_TRUE(tool->PasteRoiPoints(kind, pts));
  // The kind reports which outer brackets the text used; the same kind of value picks the brackets
  // when copying.
  EXPECT_EQ(kind, lkBracket);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_FLOAT_EQ(pts[0].x, 5);
  EXPECT_FLOAT_EQ(pts[1].y, 25);
  XYfArr again;
  EXPECT_TRUE(tool->PasteRoi(again));
  EXPECT_EQ(again.size(), 2u);

  tool->CopyRoiPoints({{0, 0}, {1, 2}}, lkBrace);
  EXPECT_EQ(tool->PasteText(), "{(10;20)(11;22)}");
  // An empty list leaves an empty text, not an empty pair of braces, and replaces the list copied
  // before.
  tool->CopyRoiPoints({}, lkBrace);
  EXPECT_EQ(tool->PasteText(), "");
  ClipboardText().SetText("no points here");
  // The failed paste must also empty pts, which still holds the two points from the first paste.
  EXPECT_FALSE(tool->PasteRoiPoints(kind, pts));
  EXPECT_TRUE(pts.empty());
}

// A view whose checked reference system is pixels shifted by (100, 200) and doubled.
class TScaledView : public TOverlayImage {
 public:
  // The two mappings must stay exact inverses: pixel (115, 225) gives (30, 50) here, and RefToPix
  // brings it back.
  XYf PixToRef(XYf p) override { return {(p.x - 100) * 2, (p.y - 200) * 2}; }
  XYf RefToPix(XYf p) override { return {p.x / 2 + 100, p.y / 2 + 200}; }
};

// Two mappings are chained. Pasting goes through the view's system first and the tool's incoming
// system second, and copying takes them in reverse. Swapping them would turn (30;50) into (110,
// 215).
TEST_F(RoiFixture, ClipboardPointsGoThroughTheViewsCheckedReferenceSystem) {
  TScaledView view;
  list.OnGetOverlayImage = [&](TChecker&, int) -> TOverlayImage* { return &view; };
  tool->SetReference(ref);
  ref->ChildSystem = TranslationM33f(-10, -20);
  // (30; 50) in the view's system is pixel (115; 225), local (105; 205).
  ClipboardText().SetText("[(30;50)]");
  int kind = -1;
  XYfArr pts;
  ASSERT_TRUE(tool->PasteRoiPoints(kind, pts));
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_FLOAT_EQ(pts[0].x, 105);
  EXPECT_FLOAT_EQ(pts[0].y, 205);
  // Local (0; 0) is pixel (10; 20), in the view's system (-180; -360).
  tool->CopyRoiPoints({{0, 0}}, lkBrace);
  EXPECT_EQ(tool->PasteText(), "{(-180;-360)}");
  // The handler captures the local view, while the list belongs to the fixture and outlives it, so
  // the handler is dropped before the view goes.
  list.OnGetOverlayImage = nullptr;
}

TEST_F(RoiFixture, SetRoiActionPastesTheClipboardAndClearsIt) {
  const TToolAction* action = SetRoiAction();
  ASSERT_NE(action, nullptr);
  ClipboardText().SetText("((1;2)(3;4)(5;6))");
  ASSERT_TRUE(tool->ExecuteAction(*action));
  ASSERT_EQ(tool->roi.size(), 3u);
  EXPECT_FLOAT_EQ(tool->roi[2].x, 5);
  // The tool gets the clipboard's content in the command itself; the SOURCE part has been resolved
  // before ExecuteCmd runs.
  EXPECT_EQ(tool->commands.back().find("SOURCE"), std::string::npos);
  EXPECT_EQ(ClipboardText().GetText(), "");  // points pasted: cleared
  ASSERT_EQ(changed.size(), 1u);             // flag bit 0: announced
  EXPECT_EQ(changed[0], 1);

  // Plain text goes through as it is and stays on the clipboard.
  ClipboardText().SetText("circle");
  ASSERT_TRUE(tool->ExecuteAction(*action));
  EXPECT_EQ(tool->plain, "circle");
  EXPECT_EQ(ClipboardText().GetText(), "circle");

  // With an open frame the frame hears of the change, not the list.
  int frameChanges = 0;
  tool->OnConfigFrameChanged = [&] { ++frameChanges; };
  tool->ConfigFrameOpen = true;
  ClipboardText().SetText("((1;1)(2;2)(3;1))");
  ASSERT_TRUE(tool->ExecuteAction(*action));
  tool->ConfigFrameOpen = false;
  EXPECT_EQ(frameChanges, 1);
  // The two entries come from the first point paste and from "circle"; the third successful action
  // went to the frame alone.
  EXPECT_EQ(changed.size(), 2u);

  // A refused command announces nothing and leaves the clipboard.
  TToolAction bad{"Bad", "FROB;SOURCE=CLIPBOARD", 3, ""};
  ClipboardText().SetText("((1;1))");
  // The action's flag value 3 has bit 0 set, so the missing announcement is due to the refusal,
  // not to the flag.
  EXPECT_FALSE(tool->ExecuteAction(bad));
  EXPECT_EQ(ClipboardText().GetText(), "((1;1))");
  EXPECT_EQ(changed.size(), 2u);
}

TEST_F(RoiFixture, CalibrationToolIsTheOwnerOfTheCalibrationInUse) {
  EXPECT_EQ(tool->GetCalibrationTool(), nullptr);
  ArrState s = newArrState(0, 0, 0);
  const float dist[5] = {240, 320, 0, 0, 400};
  void* calib = _newCalibration(s, ScalingM33f(0.1f, 0.1f), IdentityM33f, dist);
  ref->SetCalibration(calib);
  tool->SetReference(ref);
  // The tool has no calibration of its own, so the answer is found through its reference. A tool
  // that owns one names itself.
  EXPECT_EQ(tool->GetCalibrationTool(), ref);
  EXPECT_EQ(ref->GetCalibrationTool(), ref);
  tool->SetReference(nullptr);
  EXPECT_EQ(tool->GetCalibrationTool(), nullptr);
  // Teardown order matters: the tool lets go of the calibration, then the objects made under the
  // state are deleted, and the state itself goes last.
  ref->SetCalibration(nullptr);
  _deleteUnkept(s, 1);
  delArrState(s, nullptr);
}

}  // namespace
}  // namespace zyl
