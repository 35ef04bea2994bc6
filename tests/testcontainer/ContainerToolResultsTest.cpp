// A tool's result dialog in the real test container: opened from the tool's configuration
// dialog, refreshed by each execution and gone with the tool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "foundation/ui/ScriptedPrompt.h"
#include "testcontainer/TestContainerDlg.h"
#include "tests/testcontainer/RegisteredFolder.h"

using namespace zyl;
namespace fs = std::filesystem;

namespace {

// Drives the container dialog on a copy of the sample through its command fields, its buttons and
// a modal event loop. Commands go in through Execute, their outcome is read from the event list,
// and the windows they open are found by object name. Each test gets its own registered folder and
// dialog, and the dialog is destroyed before its folder.
class TContainerResults : public ::testing::Test {
 protected:
  test::TRegisteredFolder folder;
  fs::path dir;
  TScopedPrompt prompt;
  std::unique_ptr<CTestContainerDlg> dlg;

  void SetUp() override {
    ASSERT_TRUE(folder.Create("zyltcr"));
    dir = folder.dir;
    // The container opens this copy, so changes beside the configuration file do not touch the
    // source tree.
    fs::copy(fs::path(ZYL_SOURCE_DIR) / "samples" / "ZYLImage", dir / "sample", fs::copy_options::recursive);
    dlg = std::make_unique<CTestContainerDlg>(QString::fromStdString((dir / "sample" / "ZYLImage.vrk").string()));
    dlg->show();
    ASSERT_TRUE(dlg->Control().Created()) << prompt->LastMessage().toStdString();
  }
  void TearDown() override {
    // The dialog was opened on a file in the folder, so it goes before the folder does.
    dlg.reset();
    folder.Remove();
  }
  template <class T>
  T* Find(const char* name) {
    // The same object name may also occur inside the "ImgView" widget, so a match with that
    // ancestor is passed over and the container's own control is returned.
    for (T* c : dlg->findChildren<T*>(name)) {
      bool inFrame = false;
      for (QObject* p = c->parent(); p && !inFrame; p = p->parent()) inFrame = p->objectName() == "ImgView";
      if (!inFrame) return c;
    }
    ADD_FAILURE() << name;
    return nullptr;
  }
  void Execute(const QString& command, const QString& params) {
    Find<QLineEdit>("eCommand")->setText(command);
    Find<QLineEdit>("eParams")->setText(params);
    QTest::mouseClick(Find<QPushButton>("bExecute"), Qt::LeftButton);
  }
  QStringList Lines() {
    QStringList l;
    for (int i = 0; i < dlg->EventList()->count(); ++i) l << dlg->EventList()->item(i)->text();
    return l;
  }
  void RunModal(const std::function<void()>& body) {
    // Qt applies a change of modality to a window only when it is shown anew, so the dialog is
    // hidden before exec() shows it as modal.
    dlg->hide();
    // Queued before exec(), the body runs inside its event loop. A failed ASSERT in the body
    // leaves only the body, so reject() still ends the loop. The captured references stay valid
    // because exec() returns after that.
    QTimer::singleShot(0, dlg.get(), [&] {
      body();
      dlg->reject();
    });
    dlg->exec();
  }
  // A window that exists but is hidden counts as absent.
  static QWidget* Window(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  }
  // The marker tells a missing window or row from a row whose value is empty.
  static QString Row(QWidget* window, const QString& name) {
    auto* rows = window ? window->findChild<QTreeWidget*>("ListView") : nullptr;
    for (int i = 0; rows && i < rows->topLevelItemCount(); ++i)
      if (rows->topLevelItem(i)->text(0) == name) return rows->topLevelItem(i)->text(1);
    return "<none>";
  }
};

}  // namespace

TEST_F(TContainerResults, TheResultDialogFollowsExecutionsAndGoesWithTheTool) {
  // Images first, so that the tool has something to run on.
  auto* snapshot = dlg->findChild<QAction*>("aSnapshot");
  ASSERT_NE(snapshot, nullptr);
  QTest::mouseClick(Find<QPushButton>("bSnapshot"), Qt::LeftButton);
  // Waits for both the action to be enabled again and exactly one event line containing "Cycle
  // complete", for at most ten seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot->isEnabled() && Lines().filter("Cycle complete").size() == 1; }, 10000));
  RunModal([&] {
    Execute("EditTool", "Disc");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->findChild<QWidget*>("CheckerToolConfigDlg") != nullptr; }, 5000));
    QWidget* edit = dlg->findChild<QWidget*>("CheckerToolConfigDlg");
    QTest::mouseClick(edit->findChild<QToolButton*>("tbResultDialog"), Qt::LeftButton);
    // The QPointer turns null when the widget is destroyed, so the later checks never touch a
    // deleted dialog.
    QPointer<QWidget> shown = Window("ResultDialog");
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown->windowTitle(), "Results for Disc");
    // Executed from the dialog: the rows show the run's state.
    QTest::mouseClick(edit->findChild<QToolButton*>("tbExecute"), Qt::LeftButton);
    EXPECT_EQ(Row(shown, "Status"), "1");
    QTest::mouseClick(edit->findChild<QPushButton*>("bOK"), Qt::LeftButton);
    // findChild also finds hidden children, so this waits until the configuration dialog is
    // destroyed, not merely closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->findChild<QWidget*>("CheckerToolConfigDlg") == nullptr; }, 5000));
    // The tool keeps its dialog after its configuration dialog went; deleting the tool
    // closes it, and the inspection that follows reads no freed results.
    EXPECT_TRUE(!shown.isNull() && shown->isVisible());
    Execute("Script", "GetToolList().delete('Disc')");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 5000));
    // The null pointer above covers the dialog opened first; this rules out another visible one
    // under the same name.
    EXPECT_EQ(Window("ResultDialog"), nullptr);
    Execute("Inspect", "");
    QApplication::processEvents();
  });
  // Checked after the modal loop, so lines logged by the deletion and the inspection are covered
  // too.
  EXPECT_FALSE(Lines().join("\n").contains("ERROR EXECUTING")) << Lines().join(" | ").toStdString();
}
