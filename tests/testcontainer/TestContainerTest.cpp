// The test container's real dialog, offscreen, against the real control library loaded
// through the registration file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/ui/ScriptedPrompt.h"
#include "platform/com/ComRegistry.h"
#include "testcontainer/TestContainerDlg.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" | ").toStdString() << '}'; }
QT_END_NAMESPACE

using namespace zyl;
namespace fs = std::filesystem;

namespace {

class TContainer : public ::testing::Test {
 protected:
  fs::path dir, oldCwd;
  TScopedPrompt prompt;
  std::unique_ptr<CTestContainerDlg> dlg;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("zyltc" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    setenv("ZYL_COM_REGISTRY", (dir / "Registry.ini").c_str(), 1);
    std::string cmd = std::string(ZYL_BINARY_DIR) + "/bin/zylregsvr " + ZYL_BINARY_DIR + "/lib/libZylOstrel.so > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    oldCwd = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    dlg.reset();
    fs::current_path(oldCwd);
    unsetenv("ZYL_COM_REGISTRY");
    fs::remove_all(dir);
  }
  void Open(const QString& config = "ZYLImage.vrk") {
    dlg = std::make_unique<CTestContainerDlg>(config);
    dlg->show();
    ASSERT_TRUE(dlg->Control().Created()) << prompt->LastMessage().toStdString();
  }
  // The container's own control of that name (the embedded frame has buttons of the same
  // names on its pages).
  template <class T>
  T* Find(const char* name) {
    T* w = nullptr;
    for (T* c : dlg->findChildren<T*>(name)) {
      bool inFrame = false;
      for (QObject* p = c->parent(); p && !inFrame; p = p->parent()) inFrame = p->objectName() == "ImgView";
      if (!inFrame) {
        w = c;
        break;
      }
    }
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QStringList Lines() {
    QStringList l;
    for (int i = 0; i < dlg->EventList()->count(); ++i) l << dlg->EventList()->item(i)->text();
    return l;
  }
  void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
  void OpenSample() {
    fs::copy(fs::path(ZYL_SOURCE_DIR) / "samples" / "ZYLImage", dir / "sample", fs::copy_options::recursive);
    Open(QString::fromStdString((dir / "sample" / "ZYLImage.vrk").string()));
  }
  void Execute(const QString& command, const QString& params) {
    Find<QLineEdit>("eCommand")->setText(command);
    Find<QLineEdit>("eParams")->setText(params);
    Click("bExecute");
  }
  // Runs `body` while the dialog runs modally, as the program runs it, then closes it.
  void RunModal(const std::function<void()>& body) {
    dlg->hide();  // exec() makes modal only what it shows itself
    QTimer::singleShot(0, dlg.get(), [&] {
      EXPECT_EQ(QApplication::activeModalWidget(), dlg.get());
      body();
      dlg->reject();
    });
    dlg->exec();
  }
  static QWidget* Window(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  }
  // Input as the window system delivers it: what a modal window blocks does not arrive.
  static void Type(QWidget* window, const std::string& text) {
    for (char c : text) QTest::keyClick(window->windowHandle(), c);
  }
  static void ClickIn(QWidget* window, QWidget* control) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
  }
  static std::string FileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST_F(TContainer, StartsTheControlOnTheDefaultFileAndListsTheLoad) {
  EXPECT_EQ(ContainerConfigFile(1, nullptr), "ZYLImage.vrk");
  char a0[] = "prog", a1[] = "my", a2[] = "file.vrk";
  char* argv[] = {a0, a1, a2};
  EXPECT_EQ(ContainerConfigFile(3, argv), "my file.vrk");
  Open();
  EXPECT_EQ(dlg->windowTitle(), "Ostrel Test Container - ZYLImage.vrk");
  // The missing file gets a default camera, which needs a default driver (none here).
  EXPECT_EQ(Lines(), (QStringList{"[  1] INFO Configuration loaded [ZYLImage.vrk]",
                                  "[  0] ERROR No Cameras defined in system"}));
  EXPECT_TRUE(Find<QCheckBox>("cbImage")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbScripts")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("cbLiveVideo")->isChecked());
  QWidget* frame = dlg->findChild<QWidget*>("ImgView");
  ASSERT_NE(frame, nullptr);  // the control's widget is embedded
  EXPECT_TRUE(frame->isVisible());
}

TEST_F(TContainer, OpensWideEnoughForItsPathsWithinTheScreen) {
  struct TCase {
    QSize hint, screen, expected;
  } cases[] = {
      {{619, 720}, {1920, 1050}, {1280, 875}},  // a full-HD screen: room for the texts
      {{619, 720}, {1024, 740}, {682, 720}},    // small: the layout's own size
      {{619, 720}, {600, 700}, {600, 700}},     // smaller still: the screen
  };
  for (const auto& k : cases) EXPECT_EQ(ContainerOpeningSize(k.hint, k.screen), k.expected) << k.screen.width();
  OpenSample();
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  EXPECT_EQ(dlg->size(), ContainerOpeningSize(dlg->sizeHint(), screen));
}

TEST_F(TContainer, EventLinesCountUpNewestOnTopAndClearRestarts) {
  Open();
  Click("bClear");
  EXPECT_TRUE(Lines().isEmpty());
  auto* cmd = Find<QLineEdit>("eCommand");
  auto* params = Find<QLineEdit>("eParams");
  const char* events[][2] = {{"Info", "first"}, {"Command", "go"}, {"Error", "bad"}};
  for (auto& e : events) {
    cmd->setText(e[0]);
    params->setText(e[1]);
    Click("bExecute");
  }
  EXPECT_EQ(Lines(), (QStringList{"[  2] ERROR bad", "[  1] COMMAND go", "[  0] INFO first"}));
  Click("bClear");
  cmd->setText("");
  params->setText("");
  Click("bExecute");
  EXPECT_EQ(Lines(), QStringList{"[  0] ERROR Unknown ExecuteCmd ,"});
}

TEST_F(TContainer, TabCheckBoxesChangeOnlyTheirOwnBit) {
  Open();
  dlg->Control().SetTabMask(15);
  Click("cbScripts");  // unchecked before: checking sets bit 2 (already set)
  EXPECT_EQ(dlg->Control().GetTabMask(), 15);
  Click("cbScripts");
  EXPECT_EQ(dlg->Control().GetTabMask(), 13);
  Click("cbImage");  // checked at start: clears bit 1
  EXPECT_EQ(dlg->Control().GetTabMask(), 12);
  Click("cbMisc");
  Click("cbMisc");
  EXPECT_EQ(dlg->Control().GetTabMask(), 4);
  dlg->Control().SetTabMask(0);
  Click("cbCamera");
  EXPECT_EQ(dlg->Control().GetTabMask(), 4);
}

TEST_F(TContainer, OpenLoadsTheChosenFileAndCancelOnlyRefreshesTheTitle) {
  Open();
  prompt->FileNames.push_back(QString::fromStdString((dir / "sub" / "other.vrk").string()));
  Click("bOpen");
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + (dir / "sub" / "other.vrk").string());
  EXPECT_TRUE(Lines().first().contains("INFO Configuration loaded ["));
  EXPECT_FALSE(Lines().join("\n").contains("CHANGED"));  // loading by ConfigFile fires no change
  Click("bOpen");  // cancelled
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + (dir / "sub" / "other.vrk").string());
}

TEST_F(TContainer, SnapshotAndLiveVideoOnTheSampleRunTheScriptsAndListTheirEvents) {
  fs::copy(fs::path(ZYL_SOURCE_DIR) / "samples" / "ZYLImage", dir / "sample", fs::copy_options::recursive);
  Open(QString::fromStdString((dir / "sample" / "ZYLImage.vrk").string()));
  EXPECT_EQ(Lines().size(), 1) << Lines().join(" | ").toStdString();
  auto* snapshot = dlg->findChild<QAction*>("aSnapshot");
  auto* live = dlg->findChild<QAction*>("aLiveVideo");
  ASSERT_TRUE(snapshot && live);
  Click("bClear");
  Click("bSnapshot");
  EXPECT_FALSE(snapshot->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot->isEnabled(); }, 10000));
  EXPECT_EQ(Lines(), (QStringList{"[  2] INFO Cycle complete", "[  1] COMMAND Image Live", "[  0] COMMAND Image Part"}));

  Click("bClear");
  Click("cbLiveVideo");
  EXPECT_TRUE(live->isChecked());
  EXPECT_FALSE(snapshot->isEnabled());
  // At the stored rate (200 ms) a few cycles follow one another.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines().filter("Cycle complete").size() >= 2; }, 10000));
  Click("cbLiveVideo");
  EXPECT_FALSE(live->isChecked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot->isEnabled(); }, 10000));
  int after = Lines().size();
  QTest::qWait(500);  // stopped: no further cycle
  EXPECT_EQ(Lines().size(), after);
  EXPECT_FALSE(Lines().join("\n").contains("ERROR")) << Lines().join(" | ").toStdString();
}

TEST_F(TContainer, TheTabMaskDecidesWhichPagesOfTheFrameShow) {
  Open();
  auto* tabs = dlg->findChild<QTabBar*>("TabCtrl");
  auto* images = dlg->findChild<QWidget*>("ImageView");
  ASSERT_TRUE(tabs && images);
  EXPECT_FALSE(tabs->isVisible());  // one tab: the page sits on the frame
  EXPECT_TRUE(images->isVisible());
  dlg->Control().SetTabMask(15);
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(3), "Misc");
  tabs->setCurrentIndex(1);
  EXPECT_FALSE(images->isVisible());
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(images->isVisible());
  dlg->Control().SetTabMask(0);
  EXPECT_FALSE(images->isVisible());
  EXPECT_EQ(tabs->count(), 0);
}

TEST_F(TContainer, TheScriptEditorTakesInputWhileTheContainerIsModal) {
  OpenSample();
  dlg->Control().SetTabMask(15);
  dlg->findChild<QTabBar*>("TabCtrl")->setCurrentIndex(1);
  RunModal([&] {
    auto* list = dlg->findChild<QTreeWidget*>("ListView");
    ASSERT_TRUE(list && list->topLevelItemCount() > 0);
    QTreeWidgetItem* onInit = list->topLevelItem(0);
    ASSERT_EQ(onInit->text(0), "OnInit");
    const QPoint at = list->visualItemRect(onInit).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([] { return Window("TScriptEditor") != nullptr; }, 5000));
    QPointer<QWidget> editor = Window("TScriptEditor");
    QTest::keyClick(editor->windowHandle(), Qt::Key_End);
    Type(editor, "  # typed");
    ClickIn(editor, editor->findChild<QPushButton*>("bApply"));
    // The applied script is saved with the configuration.
    EXPECT_NE(FileText(dir / "sample" / "ZYLImage.vrk").find("# typed"), std::string::npos);
    ClickIn(editor, editor->findChild<QPushButton*>("bClose"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }, 5000));
  });
}

TEST_F(TContainer, TheConsoleOpensShowsPrintsAndRunsItsCommandLineUnderTheModalContainer) {
  OpenSample();
  dlg->Control().SetTabMask(15);
  dlg->findChild<QTabBar*>("TabCtrl")->setCurrentIndex(3);
  RunModal([&] {
    EXPECT_EQ(Window("TConsoleForm"), nullptr);
    auto* toggle = dlg->findChild<QPushButton*>("bConsole");
    ASSERT_TRUE(toggle && toggle->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QWidget* console = Window("TConsoleForm");
    ASSERT_NE(console, nullptr);
    // The frame that showed it is the command line's target: the line shows at once.
    auto* line = console->findChild<QComboBox*>("ComboBox");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, 5000));
    auto* memo = console->findChild<QPlainTextEdit*>("Memo");
    Execute("Script", "print('from a script')");
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("from a script"); }, 5000));
    line->setFocus();
    Type(console, "print(6*7)");
    QTest::keyClick(console->windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("42"); }, 5000)) << memo->toPlainText().toStdString();
    Execute("Console", "hide");
    EXPECT_EQ(Window("TConsoleForm"), nullptr);
    Execute("Console", "SHOW");
    EXPECT_NE(Window("TConsoleForm"), nullptr);
  });
  EXPECT_FALSE(Lines().join("\n").contains("ERROR")) << Lines().join(" | ").toStdString();
}

TEST_F(TContainer, AToolEditedAndAppliedWithOkIsThereAfterARestart) {
  OpenSample();
  auto editDisc = [&]() -> QWidget* {
    Execute("EditTool", "Disc");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->findChild<QWidget*>("CheckerToolConfigDlg") != nullptr; }, 5000));
    return dlg->findChild<QWidget*>("CheckerToolConfigDlg");
  };
  RunModal([&] {
    QWidget* edit = editDisc();
    ASSERT_NE(edit, nullptr);
    auto* description = edit->findChild<QPlainTextEdit*>("mDescription");
    ASSERT_NE(description, nullptr);
    description->setPlainText("kept across a restart");
    Click("bClear");
    QTest::mouseClick(edit->findChild<QPushButton*>("bOK"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->findChild<QWidget*>("CheckerToolConfigDlg") == nullptr; }, 5000));
  });
  // Applying saved the tools beside the configuration and ran the inspection.
  EXPECT_EQ(Lines().filter("INFO Tools.vrk saved with Disc").size(), 1) << Lines().join(" | ").toStdString();
  EXPECT_FALSE(Lines().join("\n").contains("ERROR")) << Lines().join(" | ").toStdString();
  dlg.reset();  // the program closes

  Open(QString::fromStdString((dir / "sample" / "ZYLImage.vrk").string()));
  RunModal([&] {
    QWidget* edit = editDisc();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->findChild<QPlainTextEdit*>("mDescription")->toPlainText(), "kept across a restart");
  });
}
