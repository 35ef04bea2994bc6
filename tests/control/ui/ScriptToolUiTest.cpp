// The frame's script services that need its views: the overlay types find the views'
// script overlays, and result names are picked from the tool list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"
#include "checker/Checker.h"
#include "control/ui/ImgViewQt.h"
#include "control/ui/ScriptNamePicker.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "foundation/ui/TagNameSelectDlg.h"
#include "scripting/Console.h"
#include "scripting/ZylPythonModule.h"
#include "scripting/ui/ScriptView.h"
#include "tests/checker/TestTools.h"

using namespace zyl;
namespace fs = std::filesystem;

namespace {

// Runs a whole main frame on a private copy of the sample configuration and checks the services
// that join scripts to it: overlay managers, the result name picker, the console and the tool edit
// handle. SetUp copies the sample, makes it the working directory and builds the frame in a host
// widget; TearDown undoes this in reverse. Run() executes Python in the frame's module, where a
// failed Python assert fails the test. Dialogs are answered through the prompt's OnExec hook
// instead of by a user.
class TFrameScriptUi : public ::testing::Test {
 protected:
  fs::path dir, oldCwd;
  std::string ns = "ZylScriptUi" + std::to_string(getpid());
  TScopedPrompt prompt;
  std::unique_ptr<TImgViewQt> frame;
  std::unique_ptr<QWidget> host;
  // Filled by the frame's OnError callback. This vector is destroyed before the frame by member
  // order, so TearDown has to reset the frame first.
  std::vector<std::string> errors;

  // The process id in the directory and counter names keeps test processes that run at the same
  // time apart. A directory left by an earlier process with the same id is removed before copying.
  void SetUp() override {
    testtools::RegisterTestTools();
    dir = fs::temp_directory_path() / ("zylscriptui" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(ZYL_SOURCE_DIR) / "samples" / "ZYLImage", dir / "sample", fs::copy_options::recursive);
    oldCwd = fs::current_path();
    fs::current_path(dir / "sample");
    // Gives the frames of successive tests in one process different names.
    static int n = 0;
    frame = std::make_unique<TImgViewQt>("ScriptUi" + std::to_string(++n));
    frame->Cameras().SetCounterName(ns);
    frame->OnError = [this](const std::string& t) { errors.push_back(t); };
    host = std::make_unique<QWidget>();
    host->resize(800, 600);
    frame->Widget(host.get())->resize(800, 600);
    host->show();
  }
  // The frame goes before its host widget and before the files it works on. The working directory
  // is restored before the removal, because the process would otherwise stand in a deleted
  // directory.
  void TearDown() override {
    frame.reset();
    host.reset();
    fs::current_path(oldCwd);
    fs::remove_all(dir);
    TStateCounter::Unlink(ns);
  }
  // Old errors are dropped first, so the failure message shows an error of this code and not of an
  // earlier run.
  void Run(const std::string& code) {
    errors.clear();
    EXPECT_TRUE(frame->Module()->ExecString("test", code)) << code << (errors.empty() ? "" : "\n" + errors.back());
  }
  static QStringList Items(QListWidget* l) {
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    return r;
  }
};

}  // namespace

TEST_F(TFrameScriptUi, OverlayObjectsFindTheScriptOverlaysOfTheViewsByImageName) {
  frame->SetConfigFile((dir / "sample" / "ZYLImage.vrk").string());
  ASSERT_EQ(frame->CameraImages().Count(), 2);
  // If no error comes, the AssertionError is caught by the same except clause, and the text
  // comparison then fails with "no error" as its message.
  Run(R"py(
m = GetOverlayMgr("Part")
o = m.addOverlay("zylMarks")
assert o is not None and m.getOverlay("zylMarks") is not None
try:
    GetOverlayMgr("NoSuchImage").addOverlay("x")
    raise AssertionError("no error")
except Exception as e:
    assert str(e) == "Undefined image: NoSuchImage", str(e)
)py");
}

TEST_F(TFrameScriptUi, TheToolListsNamePickerOffersResultNamesAndTakesTheChoice) {
  TChecker& list = *frame->ToolList();
  list.AddTool(0, "TValueTool", "A");
  list.AddTool(1, "TShapeTool", "B");
  ASSERT_TRUE(list.OnBrowseValue);
  QStringList objects, values, ofEntry;
  // Plays the user: the tool is selected first because the result list depends on it. A lambda
  // that returns int cannot use ASSERT, so missing lists are handled by an explicit return.
  prompt->OnExec = [&](QDialog& d) {
    auto* names = d.findChild<QListWidget*>("lbNames");
    auto* params = d.findChild<QListWidget*>("lbParams");
    EXPECT_TRUE(names && params);
    if (!names || !params) return int(QDialog::Rejected);
    objects = Items(names);
    names->setCurrentRow(objects.indexOf("B"));
    values = Items(params);
    params->setCurrentRow(values.indexOf("Score"));
    QTest::mouseClick(d.findChild<QPushButton*>("bOK"), Qt::LeftButton);
    return d.result();
  };
  // Blank text names no tool, so the picker starts from the full list and the choice replaces the
  // blanks.
  std::string text = "  ";
  ASSERT_TRUE(list.OnBrowseValue(nullptr, text));
  EXPECT_TRUE(objects.contains("A") && objects.contains("B")) << objects.join(",").toStdString();
  EXPECT_TRUE(values.contains("Score")) << values.join(",").toStdString();
  EXPECT_EQ(text, "B.Score");

  // An entry that names a tool offers the tools; Cancel keeps the text.
  prompt->OnExec = [&](QDialog& d) {
    auto* dlg = dynamic_cast<TTagNameSelectDlg*>(&d);
    EXPECT_NE(dlg, nullptr);
    if (dlg) ofEntry = dlg->TagNames();
    return int(QDialog::Rejected);
  };
  // The blanks around the name do not hinder the lookup, and they are still there after Cancel.
  text = " A ";
  EXPECT_FALSE(list.OnBrowseValue(nullptr, text));
  EXPECT_EQ(text, " A ");
  EXPECT_EQ(ofEntry, (QStringList{"A", "B"}));
  // The editor's word at the caret that names a result offers that tool's results only.
  auto picker = MakeValueNamePicker(nullptr, list, "Val", "A.Value");
  EXPECT_TRUE(picker->TagNames().contains("A.Value")) << picker->TagNames().join(",").toStdString();
  EXPECT_FALSE(picker->TagNames().contains("B.Score"));
  // The camera dialogs and the script editor ask the same picker.
  ASSERT_TRUE(frame->Cameras().OnBrowseTag);
  EXPECT_TRUE(frame->ScriptView().OnInsertText);
}

TEST_F(TFrameScriptUi, TheConsoleRunsTypedLinesInTheFrameThatWasEnteredLast) {
  // Starts at 100 to stay clear of the names that SetUp counts up from 1.
  static int n = 100;
  auto other = std::make_unique<TImgViewQt>("ScriptUiOther" + std::to_string(++n));
  QWidget otherHost;
  other->Widget(&otherHost);
  otherHost.show();
  other->EnterConsole();
  // Focus into this frame makes it the target.
  host->activateWindow();
  frame->FrameWidget()->setFocus();
  // Focus changes arrive as events, so they must be processed before the command is sent.
  QCoreApplication::processEvents();
  // Each frame's lines see its own tool list.
  frame->ToolList()->AddTool(0, "TValueTool", "Only");
  // The count of 1 tells the frames apart, since only this one was given a tool.
  RunConsoleCommand({"zylConsoleHit = GetToolList().count"});
  std::string r;
  ASSERT_TRUE(frame->Module()->EvalString("t", "zylConsoleHit", r));
  EXPECT_EQ(r, "1");
  // A frame that is gone no longer runs anything.
  other->EnterConsole();
  other.reset();
  RunConsoleCommand({"zylConsoleHit = 'gone'"});
  ASSERT_TRUE(frame->Module()->EvalString("t", "zylConsoleHit", r));
  EXPECT_EQ(r, "1");
}

TEST_F(TFrameScriptUi, AToolsEditHandleIsTheOpenDialogsWindowAndZeroOtherwise) {
  frame->SetConfigFile((dir / "sample" / "ZYLImage.vrk").string());
  ASSERT_NE(frame->ToolList()->FindTool("Disc"), nullptr);
  Run("assert GetTool('Disc').hedit == 0");
  frame->ExecuteCmd("EditTool", "Disc");
  // The dialog may open only once events are processed, so the test waits up to two seconds;
  // closing is awaited the same way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ToolDialog() != nullptr; }, 2000));
  Run("h = GetTool('Disc').hedit\nassert isinstance(h, int) and h != 0, h");
  frame->ExecuteCmd("EditTool", "Disc");  // closes the open dialog
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->ToolDialog() == nullptr; }, 2000));
  Run("assert GetTool('Disc').hedit == 0");
}
