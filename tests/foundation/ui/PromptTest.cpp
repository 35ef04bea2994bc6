/*
 * Replaces the installed prompt with a scripted one and checks that questions, inputs, errors and
 * dialogs are answered from it without waiting for a user. A TScopedPrompt installs the script for
 * its scope; the test fills its queues or sets OnExec, calls the code that asks, then reads what
 * was recorded. The bridge test takes the same way through a QObject found by name.
 */
#include "foundation/ui/ScriptedPrompt.h"
#include "foundation/ui/PromptBridge.h"
#include "foundation/ui/HandlerErrors.h"
#include "foundation/ArrBinding.h"

#include <QApplication>

#include <QDialog>
#include <QLineEdit>

#include <stdexcept>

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
  // The std::nullopt entry plays a cancelled input: the call returns false and v keeps "abc".
  EXPECT_FALSE(ZylPrompt().InputQuery("Caption", "Name:", v));
  EXPECT_EQ(v, "abc");
  ShowError("Bad number");
  EXPECT_EQ(p->Messages(), QStringList({"Replace?", "Again?", "Bad number"}));
  // Records holds inputs as well, in call order: two questions, then the first input at index 2.
  // Messages() leaves the inputs out, hence three texts.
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
  // OnExec runs in place of the modal loop, and its return value becomes the dialog's result.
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

TEST(PromptBridge, PluginsReachTheInstalledPromptByTheBridgesName) {
  // Installed at the application's start: a plug-in finds it by name alone.
  QObject* bridge = qApp->findChild<QObject*>("ZylPromptBridge", Qt::FindDirectChildrenOnly);
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge, zyl::PromptBridge());
  zyl::InstallPromptBridge();  // a second install keeps the one bridge
  EXPECT_EQ(qApp->findChildren<zyl::TPromptBridge*>().size(), 1);

  zyl::TScopedPrompt p;
  QString seen;
  p->OnExec = [&](QDialog& d) {
    seen = d.objectName();
    // 42 is neither Accepted nor Rejected, so finding it in result proves that the value came from
    // here.
    return 42;
  };
  QDialog dialog;
  dialog.setObjectName("PluginDialog");
  int result = 0;
  // The method is looked up by name at run time, so a caller needs no header of the bridge. The
  // direct connection runs it at once, which the return argument requires.
  ASSERT_TRUE(QMetaObject::invokeMethod(bridge, "ExecDialog", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                        Q_ARG(QDialog*, &dialog)));
  EXPECT_EQ(result, 42);
  EXPECT_EQ(seen, "PluginDialog");
  ASSERT_TRUE(QMetaObject::invokeMethod(bridge, "ExecDialog", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                        Q_ARG(QDialog*, nullptr)));
  EXPECT_EQ(result, int(QDialog::Rejected));
}

TEST(ScriptedPrompt, HandlerWorkShowsItsErrorAndTheProgramGoesOn) {
  zyl::TScopedPrompt p;
  int ran = 0;
  EXPECT_TRUE(zyl::RunShowingError(nullptr, [&] { ++ran; }));
  EXPECT_TRUE(p->Messages().isEmpty());
  EXPECT_FALSE(zyl::RunShowingError(nullptr, [&] {
    ++ran;
    throw zyl::EConvertError("'abc' is not a valid floating point value");
  }));
  EXPECT_FALSE(zyl::RunShowingError(nullptr, [] { throw std::out_of_range("index 7 out of range"); }));
  // Only the first two handlers count; the third just throws.
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(p->Messages(), QStringList({"'abc' is not a valid floating point value", "index 7 out of range"}));
  EXPECT_EQ(p->Records.front().Type, zyl::TMsgDlgType::mtError);
}
