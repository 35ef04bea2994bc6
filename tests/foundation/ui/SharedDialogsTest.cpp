/*
 * Runs the shared input, question, file and edit dialogs against scripted prompts and checks both
 * what they return and what they leave alone. Functions that ask get their replies from the
 * prompt's queues; file dialogs go to a prompt that changes the current directory. The dialogs
 * with widgets are mostly driven directly, by clicks, keys and triggered actions, and their
 * buttons and actions are read after each step.
 */
#include "foundation/ui/SharedDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/CentredDialogs.h"

using namespace zyl;

TEST(InputQueries, IntegerAndFloatConvertOrKeepTheValue) {
  TScopedPrompt p;
  // Played in order: text that is no integer, a number with blanks around it, a cancel. Only the
  // second may change v.
  p->Inputs = {QString("12a"), QString(" 42 "), std::nullopt};
  int32_t v = 7;
  EXPECT_FALSE(InputInteger("Configuration", "Precision", v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(InputInteger("Configuration", "Precision", v));
  EXPECT_EQ(v, 42);
  EXPECT_FALSE(InputInteger("Configuration", "Precision", v));  // cancelled
  EXPECT_EQ(v, 42);
  EXPECT_EQ(p->Records[0].Text, "Precision");

  p->Inputs = {QString("2.5"), QString("x")};
  double d = 1.25;
  EXPECT_TRUE(InputFloatValue("T", "Gain", d));
  EXPECT_DOUBLE_EQ(d, 2.5);
  EXPECT_FALSE(InputFloatValue("T", "Gain", d));
  EXPECT_DOUBLE_EQ(d, 2.5);
}

TEST(ConfirmYesNoCancel, DefaultFollowsTheAnswerAndCancelKeepsIt) {
  TScopedPrompt p;
  // The bool goes in as the default button and comes out as the answer. It starts true, so Yes is
  // the default; the No makes it false and the next default No. Cancel returns false and leaves it
  // alone.
  p->Answers = {mrNo, mrYes, mrCancel};
  bool answer = true;
  EXPECT_TRUE(ConfirmYesNoCancel("Tool changed.", "Save it?", answer));
  EXPECT_FALSE(answer);
  EXPECT_EQ(p->Records[0].DefaultButton, mbYes);
  EXPECT_EQ(p->Records[0].Text, "Tool changed.\r\rSave it?");
  EXPECT_EQ(p->Records[0].Buttons, mbYesNoCancel);
  EXPECT_TRUE(ConfirmYesNoCancel("t", "q", answer));
  EXPECT_TRUE(answer);
  EXPECT_EQ(p->Records[1].DefaultButton, mbNo);  // the answer was false
  EXPECT_FALSE(ConfirmYesNoCancel("t", "q", answer));  // closed
  EXPECT_TRUE(answer);
}

namespace {
// A prompt whose file dialog wanders to another folder, as a user may.
class TWanderingPrompt : public TScriptedPrompt {
 public:
  std::filesystem::path To;
  bool Throw = false;
  QString OpenFileName(const QString&, const QString&, const QString&, QWidget*) override {
    std::filesystem::current_path(To);
    // Thrown after the directory has changed, so the caller must restore it while an exception
    // passes through as well.
    if (Throw) throw std::runtime_error("dialog failed");
    return QString::fromStdString((To / "a.bmp").string());
  }
  QString DirectoryName(const QString&, const QString&, QWidget*) override {
    std::filesystem::current_path(To);
    return QString::fromStdString(To.string());
  }
};
}  // namespace

TEST(FileDialogs, KeepTheCurrentDirectory) {
  const auto before = std::filesystem::current_path();
  const auto other = std::filesystem::temp_directory_path();
  auto prompt = std::make_unique<TWanderingPrompt>();
  // Ownership moves into SetZylPrompt, so this plain pointer is kept to reach the prompt while it
  // is installed.
  TWanderingPrompt* w = prompt.get();
  w->To = other;
  auto previous = SetZylPrompt(std::move(prompt));
  TOpenPictureDialogEx open;
  EXPECT_TRUE(open.Filter.contains("*.bmp"));
  EXPECT_TRUE(open.Execute());
  EXPECT_TRUE(open.FileName.endsWith("a.bmp"));
  EXPECT_EQ(std::filesystem::current_path(), before);
  // A start folder that does not exist is no obstacle; the chosen one replaces it.
  QString folder = "/no/such/folder";
  EXPECT_TRUE(BrowseForDirectory("Folder", folder));
  EXPECT_EQ(folder.toStdString(), other.string());
  EXPECT_EQ(std::filesystem::current_path(), before);
  w->Throw = true;
  TOpenDialogEx failing;
  EXPECT_THROW(failing.Execute(), std::runtime_error);
  EXPECT_EQ(std::filesystem::current_path(), before);
  // Puts the earlier prompt back for the tests that follow.
  SetZylPrompt(std::move(previous));
}

TEST(TextEditBrowseDlg, BrowseAndValidate) {
  TTextEditBrowseDlg d;
  EXPECT_EQ(d.windowTitle(), "Edit");
  EXPECT_FALSE(d.bBrowse->isEnabled());
  d.SetEditText("old");
  // The handler changes the text in place, and its true result lets the change reach the edit:
  // "old" becomes "old.bmp".
  d.SetBrowseHandler([](TTextEditBrowseDlg*, QString& text) {
    text += ".bmp";
    return true;
  });
  EXPECT_TRUE(d.bBrowse->isEnabled());
  QTest::mouseClick(d.bBrowse, Qt::LeftButton);
  EXPECT_EQ(d.GetEditText(), "old.bmp");
  // The check runs as soon as the handler is set: "old.bmp" converts to 0, so OK is disabled at
  // once. Typing "12" enables it again.
  d.SetValidateHandler([](TTextEditBrowseDlg*, const QString& t) { return t.toInt() > 0; });
  EXPECT_FALSE(d.bOK->isEnabled());
  d.eText->clear();
  QTest::keyClicks(d.eText, "12");
  EXPECT_TRUE(d.bOK->isEnabled());
  TScopedPrompt p;
  p->OnExec = [](QDialog& dlg) {
    // The click closes the dialog as a user would, so result() already holds Accepted when it is
    // returned.
    QTest::mouseClick(dlg.findChild<QPushButton*>("bOK"), Qt::LeftButton);
    return dlg.result();
  };
  EXPECT_EQ(ExecDialog(d), QDialog::Accepted);
}

TEST(CheckListboxDlg, MenuEntriesFollowTheSelection) {
  TCheckListboxDlg d;
  d.setWindowTitle("Tools");
  EXPECT_FALSE(d.aCheckAll->isEnabled());  // empty list
  d.SetItems({"Blob1", "Edge1", "Gauge1"});
  // Check and Uncheck work on selected rows and stay off without any; Check all needs only a list
  // that is not empty.
  EXPECT_FALSE(d.aCheck->isEnabled());
  EXPECT_FALSE(d.aUncheck->isEnabled());
  EXPECT_TRUE(d.aCheckAll->isEnabled());
  d.aCheckAll->trigger();
  EXPECT_EQ(d.CountWithState(true), 3);
  d.lb->item(0)->setSelected(true);
  d.lb->item(2)->setSelected(true);
  EXPECT_TRUE(d.aUncheck->isEnabled());
  // Only the selected rows 0 and 2 are unchecked, which leaves one checked and two unchecked.
  d.aUncheck->trigger();
  EXPECT_FALSE(d.ItemState(0));
  EXPECT_TRUE(d.ItemState(1));
  EXPECT_EQ(d.CountWithState(false), 2);
  // The popup goes through the prompt: a test picks the entry.
  TScopedPrompt p;
  p->OnPopup = [](QMenu& m) {
    QAction* a = m.findChild<QAction*>("aUncheckAll");
    // The hook triggers the entry itself and also returns it as the one picked.
    a->trigger();
    return a;
  };
  emit d.lb->customContextMenuRequested(QPoint(2, 2));
  EXPECT_EQ(d.CountWithState(true), 0);
}

TEST(SimpleReplaceDlg, OkNeedsAFindText) {
  TSimpleReplaceDlg d;
  EXPECT_EQ(d.windowTitle(), "Text substitute");
  EXPECT_FALSE(d.bOK->isEnabled());
  QTest::keyClicks(d.eFindText, "Blob");
  // Only the find text decides: OK is on although the replacement is still empty. It also follows
  // SetFindText, not just typing.
  EXPECT_TRUE(d.bOK->isEnabled());
  d.SetReplaceText("Edge");
  EXPECT_EQ(d.GetFindText(), "Blob");
  EXPECT_EQ(d.GetReplaceText(), "Edge");
  d.SetFindText("");
  EXPECT_FALSE(d.bOK->isEnabled());
}

TEST(VrkEditDlg, TextTravelsThroughTheEditorProperty) {
  TVrkEditDlg d;
  EXPECT_EQ(d.windowTitle(), "VRK Editor");
  const QString xml = "<?xml version=\"1.0\"?>\n<VRK name=\"Doc\"/>";
  d.SetText(xml);
  EXPECT_EQ(d.VrkEdit->property("VrkXml").toString(), xml);
  // Written past the dialog, straight to the editor: GetText must read the property and not a copy
  // kept by SetText.
  d.VrkEdit->setProperty("VrkXml", "<changed/>");
  EXPECT_EQ(d.GetText(), "<changed/>");
}

// The edit, replace and configuration text dialogs open centred on the screen, also when a
// window in a corner owns them.
TEST(SharedDialogs, OpenCentredOnTheScreen) {
  QWidget owner;
  // The owner's centre lies near (90, 70), so a dialog centred on its owner would not pass for one
  // centred on the screen.
  owner.setGeometry(10, 10, 160, 120);
  owner.show();
  TTextEditBrowseDlg edit(&owner);
  TSimpleReplaceDlg replace(&owner);
  TVrkEditDlg vrk(&owner);
  zyl::testing::ExpectOpenCentredOnTheScreen({&edit, &replace, &vrk});
}
