/*
 * Exercises the polygon list editor through its buttons, memo, list box and the clipboard, and
 * checks that the stored polygons, the list items and the memo agree. Text typed in the memo is
 * taken as soon as it parses, but it is refused with a message or redisplayed only on a commit,
 * which selecting another row or calling GetActiveIndex triggers. Dialogs are answered by
 * prompt->OnExec, which has to be set before the click that opens them. Separate tests cover the
 * grid dialog, the line editor, polygons linked to another tool's result and the highlight drawn
 * in a tool's overlay.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "foundation/TextForms.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "checker/ui/PolygonListEdit.h"
#include "foundation/NamedValues.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "ToolUiFixture.h"
#include "checker/CheckerClassList.h"
#include "checker/ToolMapping.h"
#include "checker/VisualCheckerTool.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

template <class T>
T* Find(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Visibility and state are checked first, because a click on a disabled button would simply do
// nothing. ASSERT leaves only this helper, so the calling test goes on.
void Click(QWidget& w, const char* name) {
  auto* b = Find<QPushButton>(w, name);
  ASSERT_TRUE(b->isVisible()) << name;
  ASSERT_TRUE(b->isEnabled()) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

// visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the list
// itself. The centre of the row selects it without touching the check box at its left.
void ClickItem(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void TypeInto(QWidget& w, const char* name, const QString& text) {
  auto* e = Find<QLineEdit>(w, name);
  e->selectAll();
  QTest::keyClicks(e, text);
}

void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

class PolygonListEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clipboard outlives a single test, and the paste and move buttons depend on it, so it
    // starts out empty.
    SetClipboard({});
    edit.resize(500, 420);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // Connected last, so that changes counts nothing from the set-up itself.
    edit.OnChange = [this](TStrArrEdit4*) { ++changes; };
  }
  // Fills the editor with the given polygon texts.
  void Fill(std::initializer_list<const char*> texts) {
    TXPolygonList l;
    for (const char* t : texts) l.SetPolygonText(l.Add(), t);
    // l is gone when Fill returns, so the later reads through edit.Polygons() count on the editor
    // not keeping this pointer.
    edit.SetPolygons(&l);
  }
  QListWidget* List() { return Find<QListWidget>(edit, "clbVecNum"); }
  QPlainTextEdit* Memo() { return Find<QPlainTextEdit>(edit, "mSingleVec"); }
  // The grid dialog driven by typing its edits, closed with the button named.
  void RunGrid(std::vector<std::pair<const char*, QString>> edits, const char* button) {
    // The handler runs inside the click on bGrid below, so the dialog is finished by the time
    // RunGrid returns.
    prompt->OnExec = [edits, button](QDialog& d) {
      for (auto& [name, text] : edits) TypeInto(d, name, text);
      QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
      return d.result();
    };
    Click(edit, "bGrid");
  }

  TScopedPrompt prompt;
  TStrArrEdit4 edit;
  int changes = 0;
};

TEST_F(PolygonListEditTest, NewDeleteAndReorderFollowTheSelection) {
  Click(edit, "bNew");
  Click(edit, "bNew");
  Click(edit, "bNew");
  ASSERT_EQ(edit.Polygons().Count(), 3);
  ASSERT_EQ(List()->count(), 3);
  EXPECT_EQ(List()->item(2)->text(), "3");
  EXPECT_EQ(edit.GetActiveIndex(), 2);
  EXPECT_GE(changes, 3);

  // Give every polygon its own text by typing into the memo.
  for (int i = 0; i < 3; ++i) {
    // Each polygon gets its own first x, 0 to 2, so the later checks can tell which one sits
    // where.
    ClickItem(List(), i);
    Memo()->selectAll();
    QTest::keyClicks(Memo(), QString("((%1;0)(1;1)(2;2))").arg(i));
  }
  EXPECT_EQ(edit.Polygons().Item(1).Text, "((1;0)(1;1)(2;2))");

  ClickItem(List(), 2);
  // The order goes from 0, 1, 2 to 0, 2, 1 and the selection moves along, so bDown is usable and
  // restores the order; on the last row it is disabled.
  Click(edit, "bUp");
  EXPECT_EQ(edit.GetActiveIndex(), 1);
  EXPECT_EQ(edit.Polygons().Item(1).Text, "((2;0)(1;1)(2;2))");
  EXPECT_EQ(Memo()->toPlainText(), "((2;0)(1;1)(2;2))");
  EXPECT_TRUE(Find<QPushButton>(edit, "bDown")->isEnabled());
  Click(edit, "bDown");
  EXPECT_EQ(edit.GetActiveIndex(), 2);
  EXPECT_EQ(edit.Polygons().Item(2).Text, "((2;0)(1;1)(2;2))");
  EXPECT_FALSE(Find<QPushButton>(edit, "bDown")->isEnabled());

  Click(edit, "bDelete");  // the last one: the selection moves to the new last
  EXPECT_EQ(edit.Polygons().Count(), 2);
  EXPECT_EQ(edit.GetActiveIndex(), 1);
  EXPECT_EQ(edit.Polygons().Item(1).Text, "((1;0)(1;1)(2;2))");

  ClickItem(List(), 0);
  // New puts an empty polygon at index 1, which pushes the one that was there to index 2.
  Click(edit, "bNew");  // inserted after the selection
  EXPECT_EQ(edit.GetActiveIndex(), 1);
  EXPECT_EQ(edit.Polygons().Item(1).Text, "[]");
  EXPECT_EQ(edit.Polygons().Item(2).Text, "((1;0)(1;1)(2;2))");
}

TEST_F(PolygonListEditTest, CheckBoxOfAnItemSetsActive) {
  Fill({"((0;0)(1;0)(1;1))", "((5;5)(6;5)(6;6))"});
  ClickItem(List(), 1);
  QTest::keyClick(List(), Qt::Key_Space);  // toggles the selected item's check box
  EXPECT_FALSE(edit.Polygons().GetActive(1));
  EXPECT_TRUE(edit.Polygons().GetActive(0));
}

// Bad texts typed into the memo are refused on the next commit with a message; the list
// keeps the polygon as it was.
TEST_F(PolygonListEditTest, BadMemoTextIsRefusedAndTheListKept) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"((1;2)(3;4)", "closing bracket"},
      {"((1;2)(3;4", "closing bracket"},
      {"((1;2)(abc;4))", "\"abc\" is not a number"},
      {"((1;2)(3,5))", "two numbers"},
      {"", "empty"},
      {"()", "no points"},
      {"hello", "neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fill({"((0;0)(10;0)(10;10))", "((5;5)(6;5)(6;6))"});
    ClickItem(List(), 0);
    const std::string before = edit.Polygons().SaveToText();
    const int messages = prompt->Messages().size();
    Memo()->selectAll();
    // Deletes explicitly: for the empty case keyClicks sends no keys, and the old text would stay
    // in the memo.
    QTest::keyClick(Memo(), Qt::Key_Delete);
    QTest::keyClicks(Memo(), c.text);
    ClickItem(List(), 1);  // commits
    // Stops here on a wrong count, since LastMessage could then belong to an earlier case.
    ASSERT_EQ(prompt->Messages().size(), messages + 1);
    EXPECT_TRUE(prompt->LastMessage().contains(c.message)) << prompt->LastMessage().toStdString();
    EXPECT_EQ(edit.Polygons().SaveToText(), before);
  }
}

// While typing, the memo passes through many incomplete texts; those must raise no message, and
// the list takes the text once it parses.
TEST_F(PolygonListEditTest, GoodTextsAreTakenWhileTyping) {
  Fill({"[]"});
  Memo()->selectAll();
  changes = 0;
  // With semicolons between the coordinates a comma is a decimal sign, so 1,5 is read as 1.5; in
  // the tuple further down the commas separate the numbers.
  QTest::keyClicks(Memo(), "((1,5;2)(3;4)(5;6))");
  EXPECT_EQ(edit.Polygons().GetPoints(0).size(), 3u);
  EXPECT_FLOAT_EQ(edit.Polygons().GetPoints(0)[0].x, 1.5f);
  EXPECT_GT(changes, 0);
  // A script tuple is taken and shown as a list.
  Memo()->selectAll();
  QTest::keyClicks(Memo(), "((7,8),(9,10))");
  EXPECT_EQ(edit.Polygons().GetPoints(0).size(), 2u);
  EXPECT_EQ(prompt->Messages().size(), 0);
}

// With decimals set, what the memo shows and what it writes has that many decimals: a typed
// value with more shows rounded once taken; a stored text is rounded only for showing; result
// names stay as they are.
TEST_F(PolygonListEditTest, DecimalsRoundWhatTheMemoShowsAndWrites) {
  Fill({"((1.234;2)(3;4.96)(5;6))", "Tool.Result", "((1,25;2)(3;4))"});
  // -1 means no rounding: texts are shown and stored as they are.
  EXPECT_EQ(edit.Decimals(), -1);
  EXPECT_EQ(Memo()->toPlainText(), "((1.234;2)(3;4.96)(5;6))");
  edit.SetDecimals(1);
  EXPECT_EQ(Memo()->toPlainText(), "((1.2;2.0)(3.0;5.0)(5.0;6.0))");
  ClickItem(List(), 1);
  EXPECT_EQ(Memo()->toPlainText(), "Tool.Result");
  // Leaving the row and coming back commits; a memo that was only viewed must not write its
  // rounded text over the stored one.
  ClickItem(List(), 0);
  EXPECT_EQ(edit.Polygons().Item(0).Text, "((1.234;2)(3;4.96)(5;6))") << "only viewed";
  EXPECT_EQ(edit.Polygons().Item(1).Text, "Tool.Result");

  Memo()->selectAll();
  // Rounding to one decimal gives 10.3 for 10.26, -40.1 for -40.07 and 60.6 for 60.56; the decimal
  // comma in 20,04 is written back as a point.
  QTest::keyClicks(Memo(), "((10.26;20,04)(30;-40.07)(50;60.56))");
  // taken while typing: the list holds the rounded numbers, the memo what was typed
  EXPECT_EQ(edit.Polygons().Item(0).Text, "((10.3;20.0)(30.0;-40.1)(50.0;60.6))");
  EXPECT_EQ(Memo()->toPlainText(), "((10.26;20,04)(30;-40.07)(50;60.56))");
  EXPECT_EQ(edit.GetActiveIndex(), 0);  // commits: the memo shows what was taken
  EXPECT_EQ(Memo()->toPlainText(), "((10.3;20.0)(30.0;-40.1)(50.0;60.6))");
  const XYfArr p = edit.Polygons().GetPoints(0);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_FLOAT_EQ(p[0].x, 10.3f);
  EXPECT_FLOAT_EQ(p[1].y, -40.1f);
  EXPECT_FLOAT_EQ(p[2].y, 60.6f);

  // a tuple pasted from a script is written as a rounded list of the polygon's kind
  ClickItem(List(), 2);
  SetClipboard("((7.77,8.01),(9.05,10.5),(1,2))");
  Click(edit, "bPaste");
  EXPECT_EQ(edit.Polygons().Item(2).Text, "((7.8;8.0)(9.1;10.5)(1.0;2.0))");
  EXPECT_EQ(prompt->Messages().size(), 0);

  // two decimals, then back to texts as they are
  edit.SetDecimals(2);
  EXPECT_EQ(Memo()->toPlainText(), "((7.80;8.00)(9.10;10.50)(1.00;2.00))");
  edit.SetDecimals(-1);
  Memo()->selectAll();
  QTest::keyClicks(Memo(), "((1.23456;2)(3;4)(5;6))");
  EXPECT_EQ(edit.GetActiveIndex(), 2);
  EXPECT_EQ(edit.Polygons().Item(2).Text, "((1.23456;2)(3;4)(5;6))");
  EXPECT_EQ(Memo()->toPlainText(), "((1.23456;2)(3;4)(5;6))");
}

TEST_F(PolygonListEditTest, GridReplaceGivesRectanglesInRowOrder) {
  // The grid button must be shown, or the check in Click fails.
  edit.SetGridVisible(true);
  Fill({"((0;0)(1;0)(1;1))"});
  // Two columns and three rows over 100 by 60 give six cells of 50 by 20. They run along y first,
  // so item 1 starts at (0, 20) and the second column begins with item 3.
  RunGrid({{"egxc", "2"}, {"egyc", "3"}, {"egx0", "0"}, {"egy0", "0"}, {"egx1", "100"}, {"egy1", "60"},
           {"egxo", "0"}, {"egyo", "0"}},
          "bReplace");
  const TXPolygonList& l = edit.Polygons();
  ASSERT_EQ(l.Count(), 6);
  EXPECT_EQ(l.Item(0).Text, "((0.00;0.00)(50.00;0.00)(50.00;20.00)(0.00;20.00))");
  EXPECT_EQ(l.Item(1).Text, "((0.00;20.00)(50.00;20.00)(50.00;40.00)(0.00;40.00))");
  EXPECT_EQ(l.Item(3).Text, "((50.00;0.00)(100.00;0.00)(100.00;20.00)(50.00;20.00))");
  EXPECT_EQ(List()->count(), 6);
  // GridText keeps the dialog's settings as four pairs: counts, first corner, far corner and
  // offsets.
  EXPECT_EQ(StrToXYfArr(edit.GridText, 0).size(), 4u);
}

TEST_F(PolygonListEditTest, DefaultGridAddsFourSquaresWithGaps) {
  edit.SetGridVisible(true);
  Fill({"((0;0)(1;0)(1;1))"});
  // The defaults are a 2 by 2 grid from 0 to 200 with an offset of -10. The cells are (200 - 10) /
  // 2 = 95 wide and start 95 + 10 = 105 apart, so the last one ends exactly at 200.
  RunGrid({}, "bAdd");
  const TXPolygonList& l = edit.Polygons();
  ASSERT_EQ(l.Count(), 5);  // added behind the one there was
  EXPECT_EQ(l.Item(1).Text, "((0.00;0.00)(95.00;0.00)(95.00;95.00)(0.00;95.00))");
  EXPECT_EQ(l.Item(4).Text, "((105.00;105.00)(200.00;105.00)(200.00;200.00)(105.00;200.00))");
}

TEST_F(PolygonListEditTest, GridWithANonNumberIsRefused) {
  edit.SetGridVisible(true);
  Fill({"((0;0)(1;0)(1;1))"});
  const std::string before = edit.Polygons().SaveToText();
  RunGrid({{"egx1", "lots"}}, "bReplace");
  EXPECT_EQ(prompt->Messages().size(), 1);
  EXPECT_EQ(edit.Polygons().SaveToText(), before);
  // A cancelled dialog changes nothing either.
  RunGrid({}, "bCancel");
  EXPECT_EQ(edit.Polygons().SaveToText(), before);
}

TEST_F(PolygonListEditTest, GridDialogTextForms) {
  TRegularGridDlg d;
  // Text that is no grid gives the default settings.
  d.SetGridText("not a grid");
  EXPECT_EQ(d.GetGridText(), PolygonPointsToText({{2, 2}, {0, 0}, {200, 200}, {-10, -10}}, 2));
  d.SetGridText("((3.7;4)(1.23456;2)(50;60)(1;1))");
  // Counts are cut to whole numbers, 3.7 becoming 3, and coordinates are written with three
  // decimals, 1.23456 becoming 1.235.
  EXPECT_EQ(d.findChild<QLineEdit*>("egxc")->text(), "3");
  EXPECT_EQ(StrToXYfArr(d.GetGridText(), 0)[1].x, 1.235f);
  d.findChild<QLineEdit*>("egyo")->setText("x");
  EXPECT_THROW(d.GetGridText(), EConvertError);
}

TEST_F(PolygonListEditTest, PasteNewOnAnEmptyListAppliesAndEmptiesTheClipboard) {
  int applied = 0;
  edit.OnApply = [&](TStrArrEdit4*) { ++applied; };
  edit.SetPolygons(nullptr);
  SetClipboard("((1;2)(3;4)(5;6))");
  Click(edit, "bPasteNew");
  ASSERT_EQ(edit.Polygons().Count(), 1);
  EXPECT_EQ(edit.Polygons().GetPoints(0).size(), 3u);
  EXPECT_EQ(List()->item(0)->text(), "1");
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// The buttons react to the clipboard change itself, with no click in between: several points
// enable pasting, a single point enables moving.
TEST_F(PolygonListEditTest, PasteAndMoveStatesFollowTheClipboard) {
  Fill({"((0;0)(10;0)(10;10))"});
  auto* paste = Find<QPushButton>(edit, "bPaste");
  auto* move = Find<QPushButton>(edit, "bMove");
  SetClipboard("((1;1)(2;2)(3;3))");
  EXPECT_TRUE(paste->isEnabled());
  EXPECT_FALSE(move->isEnabled());
  SetClipboard("((1;1))");
  EXPECT_FALSE(paste->isEnabled());
  EXPECT_TRUE(move->isEnabled());
  // One point moves the origin there.
  Click(edit, "bMove");
  const XYfArr p = edit.Polygons().GetPoints(0);
  ASSERT_EQ(p.size(), 3u);
  // The move adds (1;1) to the coordinates: x of the second point goes from 10 to 11, and so does
  // y of the third.
  EXPECT_NEAR(p[0].x, 1, 1e-4);
  EXPECT_NEAR(p[1].x, 11, 1e-4);
  EXPECT_NEAR(p[2].y, 11, 1e-4);
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(PolygonListEditTest, PasteOfABadClipboardIsRefused) {
  Fill({"((0;0)(10;0)(10;10))"});
  // The bad number must not disable bPaste, since Click insists on an enabled button; the refusal
  // comes as a message after the click.
  SetClipboard("((1;1)(2;zz)(3;3))");
  const std::string before = edit.Polygons().SaveToText();
  Click(edit, "bPaste");
  EXPECT_EQ(prompt->Messages().size(), 1);
  EXPECT_EQ(edit.Polygons().SaveToText(), before);
  SetClipboard("((1;1)(2;2)(3;3))");
  Click(edit, "bPaste");
  EXPECT_EQ(edit.Polygons().GetPoints(0)[2].x, 3);
  EXPECT_EQ(Memo()->toPlainText().toStdString(), edit.Polygons().Item(0).Text);
}

TEST_F(PolygonListEditTest, CustomTraceMarksTheItemAndSetsTheKind) {
  Fill({"((0;0)(10;0)(10;10))", "((5;5)(6;5)(6;6))"});
  floatArr closed(kCustomTraceLength, 0.f);
  closed[0] = 4;
  // Entry 1 switches on closed polygons, which is what turns the text into list kind 1.
  closed[1] = 1;
  // A seed other than empty text, so that the check below proves the handler ran and was given an
  // empty old record.
  std::string seen = "unset";
  edit.OnCustomTrace = [&](TStrArrEdit4*, const std::string& old, std::string& now) {
    seen = old;
    now = PolygonFloatsToText(closed);
  };
  edit.OnCustomMatch = [&](TStrArrEdit4*, const std::string&, std::string& now) { now = "((4)(1)(80)(0))"; };
  ClickItem(List(), 0);
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(List()->item(0)).center());
  EXPECT_EQ(seen, "");
  EXPECT_EQ(edit.Polygons().GetCustomTrace(0).size(), 21u);
  EXPECT_EQ(GetListKind(edit.Polygons().Item(0).Text), 1);  // closed polygon
  EXPECT_EQ(List()->item(0)->text(), "1 T");
  EXPECT_EQ(List()->item(0)->foreground().color(), QColor(Qt::red));

  Find<QAction>(edit, "aCustomMatch")->trigger();
  EXPECT_EQ(List()->item(0)->text(), "1 TM");
  EXPECT_EQ(edit.Polygons().GetCustomMatch(0).size(), 4u);

  auto* defaultTrace = Find<QAction>(edit, "aDefaultTrace");
  ASSERT_TRUE(defaultTrace->isEnabled());
  defaultTrace->trigger();
  EXPECT_TRUE(edit.Polygons().GetCustomTrace(0).empty());
  // Without its trace record the polygon falls back from kind 1 to kind 2.
  EXPECT_EQ(GetListKind(edit.Polygons().Item(0).Text), 2);
  EXPECT_EQ(List()->item(0)->text(), "1 M");
  EXPECT_FALSE(defaultTrace->isEnabled());
  ClickItem(List(), 1);
  EXPECT_FALSE(Find<QAction>(edit, "aDefaultMatch")->isEnabled());
}

TEST_F(PolygonListEditTest, DeleteEmptyKeepsPolygonsWithPoints) {
  Fill({"[]", "((0;0)(10;0)(10;10))", "{}", "((1;1))"});
  // Both empty bracket forms go, while the single point in the last text is enough to stay.
  Find<QAction>(edit, "aDeleteEmpty")->trigger();
  ASSERT_EQ(edit.Polygons().Count(), 2);
  EXPECT_EQ(edit.Polygons().Item(1).Text, "((1;1))");
  Find<QAction>(edit, "aDeleteAll")->trigger();
  EXPECT_EQ(edit.Polygons().Count(), 0);
  EXPECT_FALSE(Memo()->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(edit, "bDelete")->isEnabled());
}

TEST_F(PolygonListEditTest, DefaultKindRewritesPolygonsWithoutTrace) {
  Fill({"((0;0)(10;0)(10;10))"});
  // The polygon has no trace record to fix its kind, so the new default kind rewrites it, here
  // into the braces of kind 0.
  edit.SetDefaultKind(0);
  EXPECT_EQ(GetListKind(edit.Polygons().Item(0).Text), 0);
  EXPECT_TRUE(Memo()->toPlainText().startsWith("{"));
}

TEST_F(PolygonListEditTest, HighlightHandlerGetsTheSelectedText) {
  Fill({"((0;0)(10;0)(10;10))", "((5;5)(6;5)(6;6))"});
  std::vector<std::pair<bool, std::string>> calls;
  edit.OnHighlight = [&](TStrArrEdit4*, bool on, const std::string& text) { calls.emplace_back(on, text); };
  QTest::mouseClick(Find<QCheckBox>(edit, "cbHighlight"), Qt::LeftButton);
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(calls.back().first);
  EXPECT_EQ(StrToXYfArr(calls.back().second, 0)[1].x, 10);
  ClickItem(List(), 1);
  EXPECT_EQ(StrToXYfArr(calls.back().second, 0)[0].x, 5);
}

TEST(Lin2fConfigTest, CenterModeShowsTheMiddleAndReadsBack) {
  TLin2fConfig f;
  f.SetCenterMode(true);
  // A line is a start point p and a direction d. Centre mode shows p + d / 2, here (5, 0).
  f.SetLine(Lin2f{{0, 0}, {10, 0}});
  EXPECT_EQ(f.findChild<QLineEdit*>("eX")->text(), "5");
  EXPECT_EQ(f.findChild<QLineEdit*>("eY")->text(), "0");
  EXPECT_EQ(f.findChild<QLineEdit*>("eLength")->text(), "10");
  EXPECT_EQ(f.findChild<QLineEdit*>("eAngle")->text(), "0");
  f.findChild<QLineEdit*>("eAngle")->setText("90");
  // Turning to 90 degrees keeps the centre (5, 0) and the length 10, so d becomes (0, 10) and p
  // moves to (5, -5).
  const Lin2f l = f.GetLine();
  EXPECT_NEAR(l.p.x, 5, 1e-4);
  EXPECT_NEAR(l.p.y, -5, 1e-4);
  EXPECT_NEAR(l.d.y, 10, 1e-4);
  f.findChild<QLineEdit*>("eLength")->setText("ten");
  EXPECT_THROW(f.GetLine(), EConvertError);
  f.SetCenterMode(false);
  // Without centre mode the start point itself is shown, and d = (0, 3) gives 90 degrees.
  f.SetLine(Lin2f{{1, 2}, {0, 3}});
  EXPECT_EQ(f.findChild<QLineEdit*>("eX")->text(), "1");
  EXPECT_EQ(f.findChild<QLineEdit*>("eAngle")->text(), "90");
}

}  // namespace
}  // namespace zyl

namespace zyl::uitest {
namespace {

class PolygonLinkTest : public ToolUiFixture {};

// "..." offers the earlier tools' text and point-array results; the chosen name links the
// polygon, which then reads the result's points and survives "Delete empty vectors".
TEST_F(PolygonLinkTest, BrowsedResultNameLinksThePolygon) {
  // The order of the two calls matters, as only results of earlier tools are offered; nothing of
  // User itself may appear.
  TCustomCheckerTool* source = Add("TExternalScalar", "Src");
  TCustomCheckerTool* user = Add("TExternalScalar", "User");
  source->Results().InsertXYfArray(source->Results().Count(), "Pts", "Pts", "", 2)->SetValues(
      XYfArr{{1, 2}, {3, 4}, {5, 7}});
  // A scalar is neither text nor points, so it must be missing from the offered names.
  source->Results().InsertScalar(source->Results().Count(), "Area", "Area", "", 2);
  TXPolygonList polygons(user);
  polygons.SetPolygonText(polygons.Add(), "((0;0)(1;0)(1;1))");
  TStrArrEdit4 edit;
  edit.SetTool(user);
  edit.SetAllowBrowse(true);
  edit.SetPolygons(&polygons);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  QStringList offered;
  prompt->OnExec = [&](QDialog& d) {
    auto* picker = dynamic_cast<TTagNameSelectDlg*>(&d);
    EXPECT_NE(picker, nullptr);
    // ASSERT cannot be used in a lambda that returns a value, so a wrong dialog is reported and
    // then cancelled.
    if (!picker) return int(QDialog::Rejected);
    offered = picker->TagNames();
    picker->SetTagName("Src.Pts");
    return int(QDialog::Accepted);
  };
  auto* browse = edit.findChild<QPushButton*>("bBrowsePolygon");
  ASSERT_TRUE(browse->isVisible());
  QTest::mouseClick(browse, Qt::LeftButton);
  EXPECT_TRUE(offered.contains("Src.Pts"));
  EXPECT_FALSE(offered.contains("Src.Area"));
  EXPECT_FALSE(offered.join(" ").contains("User."));
  // The polygon's text is now the name, not a copy of the points, and GetPoints yields the points
  // of that result.
  EXPECT_EQ(edit.Polygons().Item(0).Text, "Src.Pts");
  const XYfArr p = edit.Polygons().GetPoints(0);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[2].y, 7, 1e-4);
  edit.findChild<QAction*>("aDeleteEmpty")->trigger();
  ASSERT_EQ(edit.Polygons().Count(), 1);
  EXPECT_EQ(edit.findChild<QListWidget*>("clbVecNum")->item(0)->text(), "1");
}

// A visual tool with its own overlay and nothing to run.
class TPolygonHostTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  static constexpr const char* ToolClassName = "TPolygonHostTool";
  std::string ClassName() const override { return ToolClassName; }
  bool Execute(void*) override { return true; }
};

class PolygonHighlightTest : public ToolUiFixture {
 protected:
  void SetUp() override {
    ToolUiFixture::SetUp();
    // The test creates the host tool by its class name, so the class has to be registered before
    // the test body runs.
    RegisterCheckerTool(9177, ToolClassOf<TPolygonHostTool>(), static_cast<TToolGroup>(0));
  }
};

TEST_F(PolygonHighlightTest, CheckedBoxDrawsTheSelectionInTheToolOverlay) {
  auto* tool = dynamic_cast<TVisualCheckerTool*>(Add("TPolygonHostTool", "Host"));
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(tool->Overlay(), nullptr);
  TXPolygonList polygons(tool);
  polygons.SetPolygonText(polygons.Add(), "[(0;0)(10;0)(10;10)]");
  polygons.SetPolygonText(polygons.Add(), "((3;3)(4;3))");
  TStrArrEdit4 edit;
  edit.SetTool(tool);
  edit.SetPolygons(&polygons);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  auto* box = edit.findChild<QCheckBox*>("cbHighlight");
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  auto* item = dynamic_cast<TOverlayPolygon*>(tool->Overlay()->FindItem("Highlight"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->closed);  // a "[" list
  EXPECT_EQ(item->edgeColor, 255u);
  ASSERT_EQ(item->vertices.size(), 3u);
  // The item's vertices are in pixels. The expected point goes through LocalToPixPoint as well,
  // with the tool's own ArrState or else the global one, so the test does not depend on a
  // particular mapping.
  const XYf expected = LocalToPixPoint(*tool, tool->ArrState ? tool->ArrState : GlobalArrState, XYf{10, 0});
  EXPECT_NEAR(item->vertices[1].point.x, expected.x, 1e-4);
  EXPECT_NEAR(item->vertices[1].point.y, expected.y, 1e-4);

  // Selecting another polygon replaces the one item.
  auto* list = edit.findChild<QListWidget*>("clbVecNum");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  int count = 0;
  // FindItem returns just one item, so a leftover would go unnoticed without counting them by
  // name.
  for (int i = 0; i < tool->Overlay()->GetCount(); ++i) count += tool->Overlay()->GetItem(i)->name == "Highlight";
  EXPECT_EQ(count, 1);
  // Looked up again because the earlier item was replaced and its pointer may no longer be valid.
  item = dynamic_cast<TOverlayPolygon*>(tool->Overlay()->FindItem("Highlight"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->closed);
  EXPECT_EQ(item->vertices.size(), 2u);

  // The second click unchecks the box, which must remove the item.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  EXPECT_EQ(tool->Overlay()->FindItem("Highlight"), nullptr);
}

}  // namespace
}  // namespace zyl::uitest
