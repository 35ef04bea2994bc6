// The script editor of a tool frame asks the tool list for a value name to insert
// (OnBrowseValue): the editor's own "Insert.." command, through the frame that owns it.
#include <QAction>
#include <QTest>

#include <Qsci/qsciscintilla.h>

#include "checker/ui/FrameFixture.h"
#include "scripting/ScriptList.h"
#include "scripting/ui/PythonEditor.h"
#include "scripting/ui/ScriptEditor.h"
#include "scripting/ui/ScriptView.h"

namespace zyl::uitest {

namespace {

class ScriptInsertTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    frame->ToolToControls(*dyn);
    TScriptView* view = frame->ScriptView;
    ASSERT_GT(view->List().Count(), 0);
    view->SelectScript(view->List().GetScript(0));
    view->EditSelected();
    ASSERT_NE(view->Editor(), nullptr);
    ASSERT_NE(view->Editor()->ActiveSheet(), nullptr);
    editor = view->Editor()->ActiveSheet()->Editor;
    editor->SetLines(QStringList{"x = ", "return"});
    insert = editor->Action("aInsert");
    ASSERT_NE(insert, nullptr);
  }
  void TearDown() override {
    list.OnBrowseValue = nullptr;
    FrameFixture::TearDown();
  }
  TPythonEditor* editor = nullptr;
  QAction* insert = nullptr;
};

}  // namespace

TEST_F(ScriptInsertTest, PickedValueNameLandsAtTheCaretOrOverTheSelection) {
  QWidget* sender = nullptr;
  std::vector<std::string> asked;
  std::string answer = "Shape.Score";
  list.OnBrowseValue = [&](QWidget* s, std::string& text) {
    sender = s;
    asked.push_back(text);
    text = answer;
    return true;
  };
  EXPECT_TRUE(insert->isVisible());  // the frame always offers it

  editor->Editor()->setCursorPosition(0, 4);
  insert->trigger();
  EXPECT_EQ(sender, frame.get());  // the frame asks, on behalf of its editor
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "");  // nothing selected: the picker starts empty
  EXPECT_EQ(editor->Lines().value(0), "x = Shape.Score");
  EXPECT_EQ(editor->Lines().value(1), "return");

  // A selection goes to the picker as the current name and is replaced by the pick.
  editor->Editor()->setSelection(0, 4, 0, 9);  // "Shape"
  answer = "A.Value";
  insert->trigger();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], "Shape");
  EXPECT_EQ(editor->Lines().value(0), "x = A.Value.Score");
}

TEST_F(ScriptInsertTest, CancelledOrUnansweredRequestsChangeNothing) {
  int asks = 0;
  list.OnBrowseValue = [&](void*, std::string& text) {
    ++asks;
    text = "ignored";
    return false;  // the user cancelled the picker
  };
  editor->Editor()->setCursorPosition(1, 0);
  insert->trigger();
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(editor->Lines(), (QStringList{"x = ", "return"}));

  // No picker behind the tool list: the request answers false.
  list.OnBrowseValue = nullptr;
  insert->trigger();
  EXPECT_EQ(editor->Lines(), (QStringList{"x = ", "return"}));

  // A frame bound to no tool has nothing to ask.
  TCustomCheckerToolConfig unbound;
  QString value = "kept";
  ASSERT_TRUE(static_cast<bool>(unbound.ScriptView->OnInsertText));
  EXPECT_FALSE(unbound.ScriptView->OnInsertText(editor, value));
  EXPECT_EQ(value, "kept");
}

}  // namespace zyl::uitest
