// The script view wired to a real script module the way the control does: new, apply,
// rename, delete, order, activate, run, copy and paste of named scripts, and a syntax
// error that reaches the view with its line and marks it in the editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QFile>
#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include "foundation/AsciiCase.h"
#include "foundation/Paths.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "scripting/ScriptingTestSupport.h"
#include "scripting/ui/ScriptEditor.h"
#include "scripting/ui/ScriptView.h"

namespace zyl {
namespace {

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// The control's eight scripts.
void InsertControlScripts(TScriptList& l) {
  l.InsertBlock(0, "OnInit", "#Initial script after configuration load#%pass");
  l.InsertBlock(1, "OnClose", "#Initial script before configuration unload#%pass");
  l.InsertBlock(2, "OnImage", "#Called after each new image#%pass");
  l.InsertFunction(3, "OnImageComplete",
                   "#Image : VT_BSTR - name of image#Return 0 for default handling#Return 1 if handled by script%return 0",
                   "Image");
}

struct ScriptViewFixture : ::testing::Test {
  test::ModuleFixture f{"ScriptViewModule"};
  TScriptView view;
  std::string running;  // the script whose text the module runs now
  std::vector<std::pair<std::string, std::string>> executed;
  int changes = 0;
  std::vector<int> errorLines;

  void SetUp() override {
    InsertControlScripts(view.List());
    f.module->OnScriptError = [this](TZylPythonModule&, int line, const std::string&, const std::string& msg) {
      errorLines.push_back(line);
      view.ShowScriptError(running, msg, line);
    };
    view.OnDefineScript = [this](TScriptView* v, const std::string& name) {
      running = name;
      const bool ok = f.module->ExecStrings(name, v->List().FindScript(name)->Lines);
      running.clear();
      return ok;
    };
    view.OnUndefineScript = [this](TScriptView*, const std::string& name) {
      return f.module->DeleteName(name, name);
    };
    view.SetOnExecuteScript([this](TScriptView*, const std::string& name, const std::string& text) {
      executed.emplace_back(name, text);
      return true;
    });
    view.OnChange = [this](TScriptView*) { ++changes; };
    view.Update();
    view.resize(400, 300);
    view.show();
  }
  void TearDown() override {
    view.UndefineAll();
    view.OnUndefineScript = nullptr;
  }
  // Applies the editor's active tab the way its Apply button does.
  void ApplyActive() {
    ASSERT_TRUE(view.Editor());
    view.Editor()->Action("aApply")->trigger();
  }
};

TEST_F(ScriptViewFixture, NewScriptJoinsTheListWhenAppliedAndIsDefinedInPython) {
  TScopedPrompt p;
  p->Inputs = {QString("Tally")};
  view.Action("aNew")->trigger();
  TScriptEditor* e = view.Editor();
  ASSERT_TRUE(e);
  TScriptEditSheet* sheet = e->FindSheet("Tally");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Editor->Lines(), (QStringList{"def Tally():", "  pass"}));
  EXPECT_TRUE(sheet->Editor->Modified());
  EXPECT_FALSE(view.List().FindScript("Tally"));
  sheet->Editor->SetLines(QStringList{"def Tally():", "  return 41 + 1"});
  ApplyActive();
  TScript* s = view.List().FindScript("Tally");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ScriptType, TScript::stUserFunction);
  EXPECT_EQ(s->ScriptState, TScript::ssOk);
  EXPECT_EQ(view.List().IndexOf(s), 4);  // after the predefined scripts
  EXPECT_EQ(f.Eval("Tally()"), "42");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(view.ListView()->topLevelItem(4)->text(1), "User");
  EXPECT_EQ(view.ListView()->topLevelItem(4)->text(2), "2");
  // a used name is refused silently
  p->Inputs = {QString("tally")};
  view.Action("aNew")->trigger();
  EXPECT_EQ(view.Editor()->SheetCount(), 1);
}

TEST_F(ScriptViewFixture, ASyntaxErrorMarksItsLineAndReachesTheErrorHandler) {
  TScript* s = view.List().InsertUserFunction(4, "Broken", "", "");
  view.Update();
  view.SelectScript(s);
  view.Action("aEdit")->trigger();  // an empty user function opens with its header
  TScriptEditSheet* sheet = view.Editor()->FindSheet("Broken");
  ASSERT_TRUE(sheet);
  sheet->Editor->SetLines(QStringList{"def Broken():", "  a = 1", "  b = = 2"});
  sheet->Editor->SetModified(true);
  view.Editor()->Action("aClose")->trigger();
  Settle();
  ASSERT_EQ(errorLines, std::vector<int>{3});
  EXPECT_EQ(s->ScriptState, TScript::ssError);
  EXPECT_EQ(view.ListView()->topLevelItem(4)->data(0, Qt::UserRole).toInt(), TScript::ssError);
  // the tab stays open with the message and the marked line
  ASSERT_EQ(view.Editor()->SheetCount(), 1);
  EXPECT_EQ(sheet->Editor->ErrorLine(), 3);
  EXPECT_TRUE(view.Editor()->PanelText(2).contains("SyntaxError")) << view.Editor()->PanelText(2).toStdString();
  // typing removes the mark; the corrected script applies and its tab closes
  sheet->Editor->Editor()->setFocus();
  sheet->Editor->Editor()->setCursorPosition(2, 5);
  QTest::keyClick(sheet->Editor->Editor(), Qt::Key_Delete);
  QTest::keyClick(sheet->Editor->Editor(), Qt::Key_Delete);
  EXPECT_EQ(sheet->Editor->ErrorLine(), 0);
  view.Editor()->Action("aClose")->trigger();
  Settle();
  EXPECT_EQ(s->ScriptState, TScript::ssOk);
  EXPECT_EQ(s->Lines.back(), "  b = 2");
}

TEST_F(ScriptViewFixture, EditingAnEmptyPredefinedFunctionGivesItsTemplate) {
  view.SelectScript(view.List().FindScript("OnImageComplete"));
  view.EditSelected();
  TScriptEditSheet* sheet = view.Editor()->FindSheet("OnImageComplete");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Editor->Lines(), (QStringList{"def OnImageComplete(Image):", "  #Image : VT_BSTR - name of image",
                                                 "  #Return 0 for default handling", "  #Return 1 if handled by script",
                                                 "  return 0"}));
  EXPECT_TRUE(sheet->Editor->Modified());
}

TEST_F(ScriptViewFixture, RenameDeleteAndOrderFollowTheRules) {
  TScopedPrompt p;
  TScript* a = view.List().InsertUserFunction(4, "Alpha", "", "");
  a->Lines = {"def Alpha():", "  return 1"};
  TScript* b = view.List().InsertUserFunction(5, "Beta", "", "");
  b->Lines = {"def Beta():", "  return 2"};
  view.DefineScript(a);
  view.DefineScript(b);
  view.Update();
  // up stops below the last predefined script
  view.SelectScript(a);
  EXPECT_FALSE(view.Action("aUp")->isEnabled());
  EXPECT_TRUE(view.Action("aDown")->isEnabled());
  view.SelectScript(b);
  view.Action("aUp")->trigger();
  EXPECT_EQ(view.List().IndexOf(b), 4);
  // a predefined script cannot be renamed or moved
  view.SelectScript(view.List().FindScript("OnImage"));
  EXPECT_FALSE(view.Action("aRename")->isEnabled());
  EXPECT_FALSE(view.Action("aUp")->isEnabled());
  // rename undefines the old name and defines the new one
  view.SelectScript(a);
  p->Inputs = {QString("Gamma")};
  view.Action("aRename")->trigger();
  EXPECT_EQ(a->Name, "Gamma");
  EXPECT_EQ(view.ListView()->topLevelItem(view.List().IndexOf(a))->text(0), "Gamma");
  // delete: a user function goes, a predefined one is emptied
  TScript* img = view.List().FindScript("OnImage");
  img->Lines = {"pass"};
  view.Update();
  view.SelectScript(a);
  view.Action("aDelete")->trigger();
  EXPECT_FALSE(view.List().FindScript("Gamma"));
  view.SelectScript(img);
  view.Action("aDelete")->trigger();
  ASSERT_TRUE(view.List().FindScript("OnImage"));
  EXPECT_TRUE(img->Lines.empty());
}

TEST_F(ScriptViewFixture, ActivateDeactivateAndRunByName) {
  TScript* img = view.List().FindScript("OnImage");
  img->Lines = {"x = 1"};
  view.Update();
  view.SelectScript(img);
  EXPECT_EQ(view.Action("aActive")->text(), "Deactivate");
  view.Action("aActive")->trigger();
  EXPECT_EQ(img->ScriptState, TScript::ssInactive);
  EXPECT_EQ(view.Action("aActive")->text(), "Activate");
  EXPECT_FALSE(view.RunScript("OnImage", ""));
  EXPECT_TRUE(executed.empty());
  view.Action("aActive")->trigger();
  EXPECT_EQ(img->ScriptState, TScript::ssNotRun);
  EXPECT_TRUE(view.RunScript("onimage", ""));
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].second, "x = 1");
}

TEST_F(ScriptViewFixture, InteractiveRunAsksForParameters) {
  TScopedPrompt p;
  TScript* s = view.List().InsertUserFunction(4, "Scale", "", "");
  s->Lines = {"def Scale(a,b):", "  return a*b"};
  view.Update();
  view.SelectScript(s);
  p->Inputs = {QString("2,3")};
  view.Action("aExecute")->trigger();
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].second, "2,3");
  ASSERT_FALSE(p->Records.empty());
  EXPECT_EQ(p->Records.back().Text, "Insert parameters for Scale(a,b)");
  // a header with a blank after the comma is not found: nothing runs
  s->Lines = {"def Scale(a, b):", "  return a*b"};
  view.Action("aExecute")->trigger();
  EXPECT_EQ(executed.size(), 1u);
}

TEST_F(ScriptViewFixture, PasteReplacesTextKeepsTypeAndPlace) {
  TScript* img = view.List().FindScript("OnImage");
  img->Lines = {"y = 2"};
  TScript* u = view.List().InsertUserFunction(4, "Helper", "", "");
  u->Lines = {"def Helper():", "  return 5"};
  view.Update();
  view.SelectScript(img);
  view.Action("aCopy")->trigger();
  const QString xml = QApplication::clipboard()->text();
  EXPECT_TRUE(xml.contains("OnImage"));
  img->Lines = {"changed"};
  view.Action("aPaste")->trigger();
  EXPECT_EQ(img->Lines, std::vector<std::string>{"y = 2"});
  EXPECT_EQ(img->ScriptType, TScript::stBlock);
  EXPECT_EQ(view.List().IndexOf(img), 2);
  // text that is no script document changes nothing
  TScopedPrompt p;
  QApplication::clipboard()->setText("not a document");
  view.Action("aPaste")->trigger();
  EXPECT_EQ(p->Messages().size(), 1);
  EXPECT_EQ(img->Lines, std::vector<std::string>{"y = 2"});
}

// Records the topics asked of the help viewer.
struct TTopicRecorder : IHelpViewer {
  std::vector<std::string> topics;
  bool ShowTopic(const std::string&, const std::string& topic) override {
    topics.push_back(topic);
    return true;
  }
  void CloseAll() override {}
};

TEST(ScriptViewHelp, OfferedOnlyForAnExistingTopicAndShowsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("Scripts"));
  QFile page(dir.filePath("Scripts/Control.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<html></html>");
  page.close();
  const std::string oldHelp = GetHelpFile();
  SetHelpFile(dir.path().toStdString());
  TTopicRecorder viewer;
  SetHelpViewer(&viewer);
  TScriptView view;
  view.SetHelp("Scripts", "Missing");
  EXPECT_FALSE(view.Action("aHelp")->isVisible());
  view.SetHelp("scripts", "control");  // topics match without regard to case
  EXPECT_TRUE(view.Action("aHelp")->isVisible());
  view.Action("aHelp")->trigger();
  SetHelpViewer(nullptr);
  SetHelpFile(oldHelp);
  ASSERT_EQ(viewer.topics.size(), 1u);
  EXPECT_EQ(viewer.topics[0], "Scripts/Control.htm");  // as the help folder spells it
}

}  // namespace
}  // namespace zyl
