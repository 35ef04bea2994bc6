// The script editor window: tabs per script, apply / cancel / close / execute through the
// owner's events, errors that keep a tab open, the posted close and the shared buttons
// setting.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include "foundation/ui/ScriptedPrompt.h"
#include "scripting/ui/ScriptEditor.h"

namespace zyl {
namespace {

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

struct ScriptEditorFixture : ::testing::Test {
  TScriptEditor editor;
  std::vector<QString> applied, run;
  int closed = 0;
  // set by a test: the owner reports this error for the applied script
  QString errorFor;
  void SetUp() override {
    editor.OnApply = [this](TScriptEditor* e, const QString& name) {
      applied.push_back(name);
      if (name == errorFor) e->ShowScript(name, {}, 2, "SyntaxError: invalid syntax");
      else if (auto* s = e->FindSheet(name)) s->Editor->SetModified(false);
    };
    editor.OnRun = [this](TScriptEditor*, const QString& name) { run.push_back(name); };
    editor.OnClosed = [this](TScriptEditor*) { ++closed; };
  }
  TScriptEditSheet* Open(const QString& name, const QStringList& lines = {"pass"}) {
    return editor.OpenScript(name, lines);
  }
};

TEST_F(ScriptEditorFixture, EditingAnOpenScriptActivatesItsTabAndKeepsItsText) {
  TScriptEditSheet* a = Open("A", {"x = 1"});
  Open("B");
  a->Editor->Editor()->setText("x = 2");
  editor.ShowScript("A", {"x = 1"}, -1, "");
  EXPECT_EQ(editor.ActiveSheet(), a);
  EXPECT_EQ(a->Editor->Lines(), QStringList{"x = 2"});
  EXPECT_EQ(editor.SheetCount(), 2);
  EXPECT_TRUE(editor.isVisible());
}

TEST_F(ScriptEditorFixture, CloseAppliesAModifiedTabWithoutAsking) {
  TScopedPrompt p;
  TScriptEditSheet* a = Open("A");
  a->Editor->Editor()->setText("y = 1");
  editor.Action("aClose")->trigger();
  EXPECT_EQ(applied, std::vector<QString>{"A"});
  EXPECT_TRUE(p->Records.empty());
  EXPECT_EQ(editor.SheetCount(), 1);  // freed by the posted close only
  Settle();
  EXPECT_EQ(editor.SheetCount(), 0);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(editor.isVisible());
}

TEST_F(ScriptEditorFixture, CancelAsksAndCancelKeepsTheTab) {
  TScopedPrompt p;
  TScriptEditSheet* a = Open("A");
  a->Editor->Editor()->setText("y = 1");
  p->Answers = {mrCancel};
  editor.Action("aCancel")->trigger();
  Settle();
  ASSERT_EQ(p->Records.size(), 1u);
  EXPECT_EQ(p->Records[0].Text, "Script \"A\" is modified. Save changes before exit?");
  EXPECT_EQ(editor.SheetCount(), 1);
  EXPECT_EQ(a->Editor->Lines(), QStringList{"y = 1"});
  EXPECT_TRUE(applied.empty());
  // No discards and closes
  p->Answers = {mrNo};
  editor.Action("aCancel")->trigger();
  Settle();
  EXPECT_EQ(editor.SheetCount(), 0);
  EXPECT_TRUE(applied.empty());
}

TEST_F(ScriptEditorFixture, AnErrorReportedWhileClosingKeepsTheTabWithTheMarkedLine) {
  errorFor = "Bad";
  TScriptEditSheet* s = Open("Bad", {"def Bad():", "  x = = 1"});
  s->Editor->SetModified(true);
  editor.show();
  editor.Action("aClose")->trigger();
  Settle();
  EXPECT_EQ(editor.SheetCount(), 1);
  EXPECT_EQ(editor.PanelText(2), "SyntaxError: invalid syntax");
  EXPECT_EQ(s->ErrorText, "SyntaxError: invalid syntax");
  EXPECT_EQ(s->Editor->ErrorLine(), 2);
  // execute does not run a script that fails to apply
  editor.Action("aExecute")->trigger();
  EXPECT_TRUE(run.empty());
  // corrected, it closes
  errorFor.clear();
  editor.Action("aClose")->trigger();
  Settle();
  EXPECT_EQ(editor.SheetCount(), 0);
}

TEST_F(ScriptEditorFixture, ExecuteAppliesThenRuns) {
  Open("A");
  editor.Action("aExecute")->trigger();
  EXPECT_EQ(applied, std::vector<QString>{"A"});
  EXPECT_EQ(run, std::vector<QString>{"A"});
}

TEST_F(ScriptEditorFixture, CloseAllFreesEveryTabAfterOnePost) {
  Open("A");
  Open("B");
  Open("C");
  editor.show();
  editor.Action("aCloseAll")->trigger();
  EXPECT_EQ(editor.PendingClose().size(), 3);
  Settle();
  EXPECT_EQ(editor.SheetCount(), 0);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(editor.isVisible());
}

TEST_F(ScriptEditorFixture, APostedCloseWithNothingPendingHidesAnEmptyWindow) {
  editor.show();
  QTest::mouseClick(editor.findChild<QPushButton*>("bCloseAll"), Qt::LeftButton);
  EXPECT_TRUE(editor.PendingClose().isEmpty());
  Settle();
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(closed, 1);
}

TEST_F(ScriptEditorFixture, ClosingTheActiveLastTabActivatesTheNewLast) {
  Open("A");
  TScriptEditSheet* b = Open("B");
  Open("C");
  editor.Action("aClose")->trigger();
  Settle();
  EXPECT_EQ(editor.SheetCount(), 2);
  EXPECT_EQ(editor.ActiveSheet(), b);
  editor.Action("aCloseAllButThis")->trigger();
  Settle();
  EXPECT_EQ(editor.SheetCount(), 1);
  EXPECT_EQ(editor.ActiveSheet(), b);
}

TEST(ScriptEditorButtons, HidingButtonsCarriesToTheNextWindow) {
  {
    TScriptEditor first;
    EXPECT_TRUE(first.ShowButtons());
    first.Action("aShowButtons")->trigger();
    EXPECT_FALSE(first.ShowButtons());
    EXPECT_EQ(first.Action("aShowButtons")->text(), "Show buttons");
  }
  TScriptEditor second;
  EXPECT_FALSE(second.ShowButtons());
  second.SetShowButtons(true);
  EXPECT_EQ(second.Action("aShowButtons")->text(), "Hide buttons");
}

TEST_F(ScriptEditorFixture, StatusBarShowsPositionModifiedMarkAndErrorOnDoubleClick) {
  TScopedPrompt p;
  TScriptEditSheet* s = Open("A", {"abc", "def"});
  editor.show();
  s->Editor->Editor()->setCursorPosition(1, 2);
  QTest::qWait(20);  // the editor reports its caret once it has updated
  EXPECT_EQ(editor.PanelText(0), "   2:   3");
  s->Editor->Editor()->insert("x");
  EXPECT_EQ(editor.PanelText(1), "Modified");
  QStatusBar* bar = editor.findChild<QStatusBar*>("StatusBar");
  QTest::mouseDClick(bar, Qt::LeftButton);
  EXPECT_TRUE(p->Messages().isEmpty());
  editor.ShowScript("A", {}, 1, "NameError: x");
  QTest::mouseDClick(editor.findChild<QLabel*>("Panel2"), Qt::LeftButton);
  EXPECT_EQ(p->Messages(), QStringList{"NameError: x"});
}

}  // namespace
}  // namespace zyl
