// The Python editor frame driven by real key events: toolbar rules, block comments, the
// error line, find and replace with their setups, indenting, settings shared by frames
// and loading files that are not text.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FileLimit.h"
#include "scripting/ui/FindTextDlg.h"
#include "scripting/ui/PythonEditor.h"

namespace zyl {
namespace {

QStringList Text(const TPythonEditor& e) { return e.Lines(); }

// Provides a visible editor for each test. The find and replace setups are shared by all frames,
// so they are reset first; otherwise the search text or options of one test would leak into the
// next. The window must be exposed before key events and visibility checks can be relied on.
struct EditorFixture : ::testing::Test {
  void SetUp() override {
    FindSetup() = TFindTextSetup{};
    ReplaceSetup() = TFindTextSetup{};
    editor.resize(500, 300);
    editor.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
  }
  QsciScintilla* sci() { return editor.Editor(); }
  TPythonEditor editor;
};

TEST_F(EditorFixture, ButtonsShowOnlyForAssignedEvents) {
  // only OnApply: Apply shows, neither divider does
  editor.SetOnApply([](TPythonEditor*) {});
  EXPECT_TRUE(editor.Action("aApply")->isVisible());
  EXPECT_FALSE(editor.Action("aExecute")->isVisible());
  EXPECT_FALSE(editor.Action("aNew")->isVisible());
  EXPECT_FALSE(editor.Divider("tbDividerApply")->isVisible());
  EXPECT_FALSE(editor.Divider("tbDividerCut")->isVisible());
  editor.SetOnNew([](TPythonEditor*) {});
  // A divider needs buttons to divide: with New and Apply both assigned the two dividers show, and
  // dropping Apply hides tbDividerCut again.
  EXPECT_TRUE(editor.Divider("tbDividerApply")->isVisible());
  EXPECT_TRUE(editor.Divider("tbDividerCut")->isVisible());
  editor.SetOnApply(nullptr);
  EXPECT_FALSE(editor.Divider("tbDividerCut")->isVisible());
  EXPECT_FALSE(editor.Divider("tbDividerUser")->isVisible());  // no user buttons registered
}

// Every button of the tool bar looks like a button: framed, whether it shows its icon or,
// where the platform has none (Cut, Copy, Paste, Find …), its caption.
TEST(EditorToolBar, EveryButtonIsFramedTheUsersToo) {
  // Has to come before the frame is constructed, because the frame picks up the registered buttons
  // then.
  RegisterUserButton({"", "Tally", "", QIcon(), [] {}});
  TPythonEditor editor;
  // The frame keeps the button it already has, as the check for "Tally" shows, while frames made
  // later do not get it.
  ClearUserButtons();
  const TPythonEditor::TNotify none = [](TPythonEditor*) {};
  editor.SetOnNew(none);
  editor.SetOnOpen(none);
  editor.SetOnSave(none);
  editor.SetOnPrint(none);
  editor.SetOnApply(none);
  editor.SetOnExecute(none);
  editor.SetOnInsert([](TPythonEditor*, QString&) { return false; });
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  auto* bar = editor.findChild<QToolBar*>("ToolBar");
  ASSERT_TRUE(bar);
  QStringList shown;
  for (QAction* a : bar->actions()) {
    // Separators and hidden actions have no visible button to examine.
    if (a->isSeparator() || !a->isVisible()) continue;
    auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_TRUE(b) << a->objectName().toStdString();
    EXPECT_TRUE(b->isVisible()) << a->objectName().toStdString();
    // In Qt an auto-raised tool button draws its frame only under the mouse, which makes it look
    // flat.
    EXPECT_FALSE(b->autoRaise()) << a->objectName().toStdString() << " \"" << a->text().toStdString() << "\" is flat";
    shown << a->text();
  }
  // The loop above skips hidden actions without complaint, so a button that is missing altogether
  // is caught here.
  for (const char* caption : {"New", "Apply", "Cut", "Copy", "Paste", "Undo", "Find", "Replace", "Insert..", "Tally"})
    EXPECT_TRUE(shown.contains(caption)) << caption;
}

TEST_F(EditorFixture, CutCopyNeedASelectionApplyRunsTheEvent) {
  int applied = 0;
  editor.SetOnApply([&](TPythonEditor*) { ++applied; });
  editor.SetLines(QStringList{"abc"});
  EXPECT_FALSE(editor.Action("aCopy")->isEnabled());
  // Positions are line and column counted from 0 and the end is exclusive, so this selects "ab".
  sci()->setSelection(0, 0, 0, 2);
  EXPECT_TRUE(editor.Action("aCopy")->isEnabled());
  EXPECT_TRUE(editor.Action("aIndent")->isEnabled());
  editor.Action("aApply")->trigger();
  EXPECT_EQ(applied, 1);
}

TEST_F(EditorFixture, CommentAndUncommentBlock) {
  editor.SetLines(QStringList{"a = 1", "", "    b", "x = 2 # note"});
  // Covers the first three lines and leaves out the fourth, which must stay as it is.
  sci()->setSelection(0, 0, 2, 5);
  editor.CommentBlock();
  // The sign goes before the first character that is not blank, so the indent of "    b" is kept,
  // and the empty line gets no sign.
  EXPECT_EQ(Text(editor), (QStringList{"#a = 1", "", "    #b", "x = 2 # note"}));
  sci()->setSelection(0, 0, 3, 3);
  editor.UncommentBlock();
  // a line with code before its comment stays
  EXPECT_EQ(Text(editor), (QStringList{"a = 1", "", "    b", "x = 2 # note"}));
  // no selection: nothing happens
  sci()->setCursorPosition(0, 0);
  // With false, selectAll removes the selection instead of making one.
  sci()->selectAll(false);
  editor.CommentBlock();
  EXPECT_EQ(Text(editor).front(), "a = 1");
}

TEST_F(EditorFixture, TypingClearsTheErrorLine) {
  QStringList lines;
  // QString::arg replaces both %1 marks at once, giving "x1 = 1" up to "x14 = 14".
  for (int i = 1; i <= 14; ++i) lines << QString("x%1 = %1").arg(i);
  editor.SetLines(lines);
  editor.ShowErrorLine(12);
  editor.GotoLine(12);
  EXPECT_EQ(editor.ErrorLine(), 12);
  EXPECT_NE(sci()->markersAtLine(11), 0u);
  int line = 0, col = 0;
  sci()->getCursorPosition(&line, &col);
  EXPECT_EQ(line, 11);
  sci()->setFocus();
  QTest::keyClick(sci(), Qt::Key_A);
  EXPECT_EQ(editor.ErrorLine(), 0);
  EXPECT_EQ(sci()->markersAtLine(11), 0u);
  // a line outside the text marks nothing
  editor.ShowErrorLine(99);
  // Index 13 is the last of the 14 lines: the number 99 is not clamped to it.
  EXPECT_EQ(sci()->markersAtLine(13), 0u);
}

TEST_F(EditorFixture, CtrlGGoesToTheTypedLine) {
  editor.SetLines(QStringList{"a", "b", "c", "d"});
  sci()->setFocus();
  TScopedPrompt p;
  // The answers are used in order, one for each press of Ctrl+G.
  p->Inputs = {QString("3"), QString("99")};
  QTest::keyClick(sci(), Qt::Key_G, Qt::ControlModifier);
  int line = 0, col = 0;
  sci()->getCursorPosition(&line, &col);
  // The typed 3 counts from 1 and becomes index 2. The 99 below is clamped to the last of the four
  // lines, index 3.
  EXPECT_EQ(line, 2);
  QTest::keyClick(sci(), Qt::Key_G, Qt::ControlModifier);  // past the end: the last line
  sci()->getCursorPosition(&line, &col);
  EXPECT_EQ(line, 3);
  ASSERT_EQ(p->Records.size(), 2u);
  EXPECT_EQ(p->Records[0].Text, "Line number");
}

TEST_F(EditorFixture, TabIndentsAndShiftTabUnindentsTheSelection) {
  editor.SetLines(QStringList{"a", "b", "c"});
  sci()->setFocus();
  sci()->setSelection(0, 0, 1, 1);
  QTest::keyClick(sci(), Qt::Key_Tab);
  EXPECT_EQ(Text(editor), (QStringList{"  a", "  b", "c"}));
  // Qt reports Shift+Tab as its own key, Key_Backtab, and not as Key_Tab with a modifier.
  QTest::keyClick(sci(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Text(editor), (QStringList{"a", "b", "c"}));
  // a typed tab becomes blanks
  sci()->setCursorPosition(2, 0);
  // Without a selection the key types text at the caret, and the indent of two blanks is inserted
  // in place of a tab character.
  QTest::keyClick(sci(), Qt::Key_Tab);
  EXPECT_EQ(Text(editor)[2], "  c");
}

TEST_F(EditorFixture, CtrlFPresetsTheSelectedWordAndSelectedScope) {
  editor.SetLines(QStringList{"alpha beta gamma", "beta"});
  sci()->setFocus();
  // Columns 6 up to 10 of "alpha beta gamma" hold "beta".
  sci()->setSelection(0, 6, 0, 10);
  TScopedPrompt p;
  QString seen;
  bool scoped = false;
  // Looks at the dialog as it was preset and then cancels it, so no search moves the selection.
  p->OnExec = [&](QDialog& d) {
    seen = d.findChild<QComboBox*>("cbFind")->currentText();
    scoped = d.findChild<QRadioButton*>("rbSelectedText")->isChecked();
    EXPECT_FALSE(d.findChild<QComboBox*>("cbReplace")->isVisible());
    return int(QDialog::Rejected);
  };
  QTest::keyClick(sci(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(seen, "beta");
  EXPECT_TRUE(scoped);
  ASSERT_EQ(p->Records.size(), 1u);
  EXPECT_EQ(p->Records[0].Text, "TFindTextDlg");
}

TEST_F(EditorFixture, F3AndShiftF3FindNextAndPrevious) {
  editor.SetLines(QStringList{"foo bar", "bar foo", "foo"});
  FindSetup().FindText = "foo";
  sci()->setFocus();
  sci()->setCursorPosition(0, 1);
  QTest::keyClick(sci(), Qt::Key_F3);
  int lf, if_, lt, it;
  sci()->getSelection(&lf, &if_, &lt, &it);
  EXPECT_EQ(lf, 1);
  EXPECT_EQ(if_, 4);
  QTest::keyClick(sci(), Qt::Key_F3);
  sci()->getSelection(&lf, &if_, &lt, &it);
  EXPECT_EQ(lf, 2);
  QTest::keyClick(sci(), Qt::Key_F3, Qt::ShiftModifier);
  sci()->getSelection(&lf, &if_, &lt, &it);
  EXPECT_EQ(lf, 1);
  EXPECT_EQ(if_, 4);
  // nothing more ahead: the selection collapses to its end
  FindSetup().FindText = "zzz";
  EXPECT_FALSE(editor.DoSearch(FindSetup(), false));
  EXPECT_FALSE(sci()->hasSelectedText());
}

TEST_F(EditorFixture, ReplaceDialogReplacesAllAndKeepsItsHistory) {
  editor.SetLines(QStringList{"a1 a2", "A3"});
  sci()->setCursorPosition(0, 0);
  TScopedPrompt p;
  // Fills in the dialog as a user would and clicks Replace All; the result that the click set is
  // passed on as the outcome of the dialog.
  p->OnExec = [](QDialog& d) {
    d.findChild<QComboBox*>("cbFind")->setEditText("a");
    d.findChild<QComboBox*>("cbReplace")->setEditText("b");
    d.findChild<QRadioButton*>("rbEntireScope")->setChecked(true);
    QTest::mouseClick(d.findChild<QPushButton*>("bReplaceAll"), Qt::LeftButton);
    return d.result();
  };
  editor.Find(true);
  // "A3" became "b3" as well, since the reset setup does not match case.
  EXPECT_EQ(Text(editor), (QStringList{"b1 b2", "b3"}));
  EXPECT_EQ(ReplaceSetup().FindHistory.front(), "a");
  // The clicked button is recorded in the options of the shared setup, together with the history
  // of searched texts.
  EXPECT_TRUE(ReplaceSetup().Options & soReplaceAll);
}

TEST_F(EditorFixture, PromptedReplaceSkipsEqualTextsAndObeysAnswers) {
  editor.SetLines(QStringList{"x y x"});
  TScopedPrompt p;
  TFindTextSetup s;
  s.FindText = "x";
  s.ReplaceText = "x";
  // Case has to match here, so replacing "x" by "x" could change nothing and no question is worth
  // asking.
  s.Options = soReplace | soReplaceAll | soPrompt | soEntireScope | soCaseSensitive;
  editor.DoSearch(s, false);
  EXPECT_TRUE(p->Records.empty());  // nothing asked
  EXPECT_EQ(Text(editor).front(), "x y x");
  // No for the first, Yes for the second
  s.ReplaceText = "z";
  // One answer for each match: the first "x" is kept and the second becomes "z", giving "x y z".
  p->Answers = {mrNo, mrYes};
  editor.DoSearch(s, false);
  EXPECT_EQ(Text(editor).front(), "x y z");
  ASSERT_EQ(p->Records.size(), 2u);
  EXPECT_EQ(p->Records[0].Text, "Replace text x with z");
  // regular expressions with groups
  editor.SetLines(QStringList{"v1 v22"});
  TFindTextSetup r;
  r.FindText = "v([0-9]+)";
  // The C++ literal stands for w\1, where \1 is the text of the first group: "v22" matches with
  // the group "22" and becomes "w22".
  r.ReplaceText = "w\\1";
  r.RegularExpressions = true;
  r.Options = soReplace | soReplaceAll | soEntireScope;
  editor.DoSearch(r, false);
  EXPECT_EQ(Text(editor).front(), "w1 w22");
}

TEST(FindHistory, KeepsTheLastTextFirstOnceWhateverItsCase) {
  QComboBox box;
  box.setEditable(true);
  box.addItems({"Beta", "alpha"});
  box.setEditText("ALPHA");
  // "ALPHA" equals the old "alpha" apart from case, so the old entry goes and the new spelling
  // takes first place. "Beta" moves to second and the count stays at 2.
  PushHistory(&box);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(0), "ALPHA");
  EXPECT_EQ(box.itemText(1), "Beta");
  // An empty text is not worth remembering and leaves the list as it was.
  box.setEditText("");
  PushHistory(&box);
  EXPECT_EQ(box.count(), 2);
}

TEST(EditorSettingsShared, AFontChangeReachesEveryFrame) {
  // Changes are made through the global call or through `a` and checked on `b`, which proves that
  // the settings are not kept for each frame.
  TPythonEditor a, b;
  SetEditorSettings("DejaVu Sans Mono", 13, false);
  EXPECT_EQ(b.EditorFont().pointSize(), 13);
  EXPECT_EQ(b.EditorFont().family(), "DejaVu Sans Mono");
  EXPECT_FALSE(b.ShowLineNumbers());
  a.ToggleLineNumbers();
  EXPECT_TRUE(b.ShowLineNumbers());
  // The settings outlive both frames, so the test does not leave its own font behind for the tests
  // that follow.
  SetEditorSettings("Courier New", 10, true);
}

TEST_F(EditorFixture, InsertReplacesTheSelectionWithTheOwnersText) {
  editor.SetLines(QStringList{"value = X"});
  // `v` works both ways: it comes in as the selected text and goes out as the replacement, and
  // returning true asks for it to be inserted.
  editor.SetOnInsert([](TPythonEditor*, QString& v) {
    v = "GetValue('" + v + "')";
    return true;
  });
  EXPECT_TRUE(editor.Action("aInsert")->isVisible());
  sci()->setSelection(0, 8, 0, 9);
  editor.Insert();
  EXPECT_EQ(Text(editor).front(), "value = GetValue('X')");
  // The inserted text stays selected, so the user sees what was put in.
  EXPECT_EQ(sci()->selectedText(), "GetValue('X')");
}

TEST_F(EditorFixture, DottedWordAtCaretKeepsFullStops) {
  editor.SetLines(QStringList{"x = os.path.join(a)"});
  // Column 9 lies inside "path". The word reaches out over full stops on both sides and ends at
  // the blank before "os" and at the bracket after "join".
  sci()->setCursorPosition(0, 9);
  EXPECT_EQ(editor.DottedWordAtCaret(), "os.path.join");
}

TEST_F(EditorFixture, FilesThatAreNotTextAreRefusedAndTheTextStays) {
  QTemporaryDir dir;
  // The QFile is closed when the lambda returns, so the data is on disk before LoadFromFile opens
  // the path.
  auto write = [&](const char* name, const QByteArray& data) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return dir.filePath(name);
  };
  editor.SetLines(QStringList{"keep = 1"});
  QString err;
  // The length of 5 is given because the data contains a zero byte; without it QByteArray would
  // stop after "ab" and the file would be plain text.
  EXPECT_FALSE(editor.LoadFromFile(write("bin.py", QByteArray("ab\0cd", 5)), err));
  EXPECT_TRUE(err.contains("not a text file")) << err.toStdString();
  // The byte FF never occurs in UTF-8, and E9 would need continuation bytes after it, so the
  // content cannot be decoded.
  EXPECT_FALSE(editor.LoadFromFile(write("latin.py", QByteArray("x = '\xe9\xff'\n")), err));
  EXPECT_TRUE(err.contains("not valid UTF-8")) << err.toStdString();
  EXPECT_FALSE(editor.LoadFromFile(dir.filePath("missing.py"), err));
  // None of the three failed loads may touch the text already in the editor.
  EXPECT_EQ(Text(editor), QStringList{"keep = 1"});
  // Starts with a UTF-8 byte order mark and uses CR LF line ends. Neither shows in the lines, and
  // the final line end adds no empty third line.
  EXPECT_TRUE(editor.LoadFromFile(write("ok.py", QByteArray("\xef\xbb\xbfs = '\xc3\xa9'\r\nt = 2\r\n")), err));
  EXPECT_EQ(Text(editor), (QStringList{QString::fromUtf8("s = '\xc3\xa9'"), "t = 2"}));
  EXPECT_FALSE(editor.Modified());
}

// Saving writes beside the file and renames over it: a planted link is replaced, never
// written through, and a write that fails part-way keeps the old file whole.
TEST_F(EditorFixture, SavingReplacesALinkAndAFailedWriteKeepsTheOldFile) {
  QTemporaryDir dir;
  namespace fs = std::filesystem;
  const fs::path folder = dir.path().toStdString();
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  { std::ofstream(folder / "victim") << "outside"; }
  // Writing through this link would change "victim", which holds other text so that the difference
  // would show.
  fs::create_symlink(folder / "victim", folder / "link.py");
  editor.SetLines(QStringList{"x = 1"});
  QString err;
  ASSERT_TRUE(editor.SaveToFile(dir.filePath("link.py"), err)) << err.toStdString();
  EXPECT_EQ(read(folder / "victim"), "outside");
  EXPECT_FALSE(fs::is_symlink(folder / "link.py"));
  // The text is saved as it stands, with no line end added after the last line.
  EXPECT_EQ(read(folder / "link.py"), "x = 1");

  { std::ofstream(folder / "old.py") << "old = 1\n"; }
  // 200 lines of 40 characters make more than 8000, so the write is bound to hit the limit of 512.
  editor.SetLines(QStringList(200, QString("long_line_of_text = 12345678901234567890")));
  // The lambda returns the result of SaveToFile itself, so false means that the failed write was
  // reported to the caller.
  EXPECT_FALSE(test::SucceedsWithFileLimit(512, [&] {
    QString why;
    return editor.SaveToFile(dir.filePath("old.py"), why);
  }));
  EXPECT_EQ(read(folder / "old.py"), "old = 1\n");
  // Names the permitted files one by one, so a leftover is printed by its path.
  for (const auto& e : fs::directory_iterator(folder))  // no temporary left behind
    EXPECT_TRUE(e.path().filename() == "victim" || e.path().filename() == "link.py" ||
                e.path().filename() == "old.py") << e.path();
  // A folder of that name cannot be replaced: the error names the file.
  fs::create_directory(folder / "dir.py");
  // A rename cannot put a plain file in the place of a folder, so this failure comes at the last
  // step of saving, not while the text is being written.
  EXPECT_FALSE(editor.SaveToFile(dir.filePath("dir.py"), err));
  EXPECT_TRUE(err.startsWith("Cannot write file \"" + dir.filePath("dir.py") + "\": ")) << err.toStdString();
}

}  // namespace
}  // namespace zyl
