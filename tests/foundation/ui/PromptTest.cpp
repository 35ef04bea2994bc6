#include "foundation/ui/ScriptedPrompt.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zyl;

TEST(ScriptedPrompt, AnswersFromQueuesAndRecords) {
  TScopedPrompt p;
  p->Answers = {mrYes};
  EXPECT_TRUE(AskYesNo("Replace?"));
  EXPECT_FALSE(AskYesNo("Again?"));  // empty queue: No
  p->Inputs = {QString("abc"), std::nullopt};
  QString v = "init";
  EXPECT_TRUE(ZylPrompt().InputQuery("Caption", "Name:", v));
  EXPECT_EQ(v, "abc");
  EXPECT_FALSE(ZylPrompt().InputQuery("Caption", "Name:", v));
  EXPECT_EQ(v, "abc");
  ShowError("Bad number");
  EXPECT_EQ(p->Messages(), QStringList({"Replace?", "Again?", "Bad number"}));
  EXPECT_EQ(p->Records[2].Kind, TScriptedPrompt::TRecord::TKind::Input);
}

TEST(ScriptedPrompt, DrivesDialogsWithoutModalLoop) {
  TScopedPrompt p;
  QDialog d;
  d.setObjectName("TestDlg");
  auto* e = new QLineEdit(&d);
  e->setObjectName("eName");
  p->OnExec = [](QDialog& dlg) {
    dlg.findChild<QLineEdit*>("eName")->setText("typed");
    return int(QDialog::Accepted);
  };
  EXPECT_EQ(ExecDialog(d), QDialog::Accepted);
  EXPECT_EQ(e->text(), "typed");
  EXPECT_EQ(p->Records.back().Text, "TestDlg");
}

TEST(ScriptedPrompt, ScopeRestoresPrevious) {
  IPrompt* before = &ZylPrompt();
  {
    TScopedPrompt p;
    EXPECT_NE(&ZylPrompt(), before);
  }
  EXPECT_EQ(&ZylPrompt(), before);
}
