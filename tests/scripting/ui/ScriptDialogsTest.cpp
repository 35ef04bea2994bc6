// The access dialogs driven by key and button events, and the script functions that open
// real dialogs once the widget dialogs are installed (cancelled answers otherwise).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <thread>

#include "foundation/ui/ScriptedPrompt.h"
#include "scripting/ScriptingTestSupport.h"
#include "scripting/ui/AccessDialogs.h"
#include "scripting/ui/ScriptDialogsUi.h"

namespace zyl {
namespace {

TEST(PinDialog, AcceptsAnyOfItsPinsTypedOnTheKeyboardOrKeypad) {
  for (const char* pin : {"1234", "907"}) {
    TPinDlg dlg(nullptr, {"1234", "907"});
    dlg.show();
    for (const char* c = pin; *c; ++c) QTest::keyClick(&dlg, Qt::Key(Qt::Key_0 + (*c - '0')));
    EXPECT_EQ(dlg.InfoPanel()->text(), QString(int(strlen(pin)), '*'));
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << pin;
    EXPECT_EQ(dlg.Typed(), pin);
  }
  TPinDlg dlg(nullptr, {"55"});
  dlg.show();
  QTest::mouseClick(dlg.Key("5"), Qt::LeftButton);
  QTest::keyClick(&dlg, Qt::Key_5, Qt::KeypadModifier);
  QTest::keyClick(&dlg, Qt::Key_7);
  QTest::keyClick(&dlg, Qt::Key_Backspace);
  EXPECT_EQ(dlg.Typed(), "55");
  QTest::mouseClick(dlg.Key("OK"), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(PinDialog, AWrongPinShowsTheMessageThenCancels) {
  TPinDlg dlg(nullptr, {"1234"});
  dlg.ErrorTimer()->setInterval(20);
  dlg.show();
  QTest::keyClick(&dlg, Qt::Key_9);
  QTest::keyClick(&dlg, Qt::Key_Delete);
  EXPECT_EQ(dlg.Typed(), "");
  QTest::keyClick(&dlg, Qt::Key_Return);  // nothing typed: refused
  EXPECT_EQ(dlg.InfoPanel()->text(), "Invalid PIN code");
  EXPECT_TRUE(dlg.isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(!dlg.isVisible(), 2000);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(dlg.InfoPanel()->text(), "");
  // an empty PIN in the list accepts no digits
  TPinDlg empty(nullptr, {"", "1"});
  empty.show();
  QTest::keyClick(&empty, Qt::Key_Enter);
  EXPECT_EQ(empty.result(), QDialog::Accepted);
}

TEST(PinDialog, WithUsersThePinMustBelongToTheSelectedUser) {
  TPinUserDlg dlg(nullptr, 1, {"11", "22"}, {"ann", "bob"});
  dlg.ErrorTimer()->setInterval(10);
  dlg.show();
  EXPECT_EQ(dlg.UserList()->currentText(), "bob");
  QTest::keyClicks(&dlg, "11");
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_EQ(dlg.InfoPanel()->text(), "Invalid PIN code");
  TPinUserDlg ok(nullptr, 1, {"11", "22"}, {"ann", "bob"});
  ok.show();
  QTest::keyClicks(&ok, "22");
  QTest::keyClick(&ok, Qt::Key_Return);
  EXPECT_EQ(ok.result(), QDialog::Accepted);
  // without users the user row is hidden
  TPinDlg plain(nullptr, {"1"});
  plain.show();
  EXPECT_FALSE(plain.findChild<QWidget*>("PanelUser")->isVisible());
}

TEST(LogonDialog, UsersDefaultUserAndCancel) {
  TLogonDlg none(nullptr, false, {});
  EXPECT_EQ(none.SelectedUser(), "");
  EXPECT_TRUE(none.CancelButton()->isHidden());
  TLogonDlg dlg(nullptr, true, {"Admin", "Operator"});
  EXPECT_EQ(dlg.SelectedUser(), "Admin");
  dlg.SetDefaultUser("operator");
  EXPECT_EQ(dlg.SelectedUser(), "Operator");
  dlg.SetDefaultUser("nobody");
  EXPECT_EQ(dlg.SelectedUser(), "Operator");
  dlg.show();
  EXPECT_FALSE(dlg.CancelButton()->isHidden());
  EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
  QTest::keyClicks(dlg.PasswordEdit(), "s3cret");
  QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Password(), "s3cret");
}

TEST(LogonDialog, EscapeAndTheCloseButtonCancelOnlyWhenAllowed) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    TLogonDlg dlg(nullptr, allowed, {"Admin"});
    dlg.show();
    QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Escape);
    EXPECT_EQ(dlg.isVisible(), !allowed);
    dlg.show();
    dlg.close();
    EXPECT_EQ(dlg.isVisible(), !allowed);
    if (!allowed) {
      EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }
    if (!allowed) {
      QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);  // only OK ends it
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_FALSE(dlg.isVisible());
    }
  }
}

struct ScriptDialogFixture : ::testing::Test {
  test::ModuleFixture f{"DialogModule"};
  std::shared_ptr<IScriptDialogs> previous;
  void SetUp() override {
    previous = GetScriptDialogs();
    ASSERT_TRUE(InstallScriptDialogs());
  }
  void TearDown() override { SetScriptDialogs(previous); }
};

TEST_F(ScriptDialogFixture, InputFunctionsAnswerTheirTuples) {
  TScopedPrompt p;
  p->Inputs = {std::nullopt, QString("abc"), QString("42"), QString("2,5"), QString("hello")};
  EXPECT_EQ(f.Eval("InputInt('C','P',7)"), "(0, 7)");
  EXPECT_EQ(f.Eval("InputInt('C','P',7)"), "(0, 7)");
  EXPECT_EQ(f.Eval("InputInt('C','P',7)"), "(1, 42)");
  EXPECT_EQ(f.Eval("InputFloat('C','P')"), "(1, 2.5)");
  EXPECT_EQ(f.Eval("InputStr('C','P','d')"), "(1, 'hello')");
}

TEST_F(ScriptDialogFixture, MessageDlgShowsAnInformationBoxWithOK) {
  TScopedPrompt p;
  p->Answers = {mrOk};
  EXPECT_EQ(f.Eval("MessageDlg('x')"), "1");
  ASSERT_EQ(p->Records.size(), 1u);
  EXPECT_EQ(p->Records[0].Text, "x");
  EXPECT_EQ(p->Records[0].Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(p->Records[0].Buttons, TMsgDlgButtons(mbOK));
  p->Answers = {mrNo};
  EXPECT_EQ(f.Eval("MessageDlg('q', 3, 3)"), "7");
  EXPECT_EQ(p->Records[1].Buttons, TMsgDlgButtons(mbYes | mbNo));
}

TEST_F(ScriptDialogFixture, PinAndLogonDialogsFromAScript) {
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    if (auto* pin = qobject_cast<TPinUserDlg*>(&d)) {
      QTest::keyClicks(pin, "4711");
      QTest::keyClick(pin, Qt::Key_Return);
    } else if (auto* logon = qobject_cast<TLogonDlg*>(&d)) {
      EXPECT_TRUE(logon->CancelButton()->isHidden());
      logon->PasswordEdit()->setText("pw");
      logon->accept();
    }
    return d.result();
  };
  EXPECT_EQ(f.Eval("PinDialog(('1','4711'))"), "(1, '4711')");
  EXPECT_EQ(f.Eval("PinDialog('4711')"), "(1, '4711')");
  EXPECT_EQ(f.Eval("LogonDialog(('ann','bob'),'BOB',0)"), "(1, 'bob', 'pw')");
}

TEST_F(ScriptDialogFixture, FileDialogsGetTheDefaultExtensionAndFilter) {
  TScopedPrompt p;
  QString suffix;
  QStringList filters;
  p->OnExec = [&](QDialog& d) {
    auto& fd = static_cast<QFileDialog&>(d);
    suffix = fd.defaultSuffix();
    filters = fd.nameFilters();
    return int(QDialog::Rejected);
  };
  EXPECT_EQ(f.Eval("SelectFileOpen('/tmp/x.bmp')"), "(0, '')");
  EXPECT_EQ(suffix, "bmp");
  EXPECT_EQ(filters, QStringList{"Any File (*.*)"});
  EXPECT_EQ(FilterToQt("Bitmap|*.bmp|Any File (*.*)|*.*"), (QStringList{"Bitmap (*.bmp)", "Any File (*.*)"}));
}

TEST_F(ScriptDialogFixture, CallsFromAnotherThreadAnswerCancelled) {
  auto d = GetScriptDialogs();
  std::string value = "v";
  bool answered = true;
  std::thread([&] { answered = d->InputQuery("c", "p", value); }).join();
  EXPECT_FALSE(answered);
  // headless: no dialogs installed, the functions answer as cancelled
  SetScriptDialogs(nullptr);
  EXPECT_EQ(f.Eval("InputStr('C','P','d')"), "(0, 'd')");
  EXPECT_EQ(f.Eval("MessageDlg('x')"), "0");
}

}  // namespace
}  // namespace zyl
