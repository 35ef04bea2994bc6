// The test container's real dialog, offscreen, against the real control library loaded
// through the registration file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QAction>
#include <QTabBar>
#include <QScrollArea>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "foundation/ui/ScriptedPrompt.h"
#include "platform/com/ComRegistry.h"
#include "testcontainer/TestContainerDlg.h"
#include "tests/testcontainer/RegisteredFolder.h"

// GoogleTest looks for PrintTo in the namespace of the printed type, so both overloads stand where
// Qt's classes live, which is a namespace of its own only when Qt was built with one. With them a
// failed comparison shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" | ").toStdString() << '}'; }
QT_END_NAMESPACE

using namespace zyl;
namespace fs = std::filesystem;

namespace {

// Each test calls Open or OpenSample itself, since some first write files that the dialog has to
// find. `prompt` stands in for the user; its OnExec and Answers are set before the click that
// needs them.
class TContainer : public ::testing::Test {
 protected:
  test::TRegisteredFolder folder;
  fs::path dir;
  TScopedPrompt prompt;
  std::unique_ptr<CTestContainerDlg> dlg;

  void SetUp() override {
    // A failure here skips the test body but not TearDown. Remove copes with that: when the
    // registration failed, oldCwd is still empty and the current folder is left as it is.
    ASSERT_TRUE(folder.Create("zyltc"));
    dir = folder.dir;
  }
  void TearDown() override {
    // The dialog goes before the folder, because Remove unsets the registry variable and deletes
    // the files the dialog was opened on.
    dlg.reset();
    folder.Remove();
  }
  // The default name is relative, so it means a file in the private folder, which is current. A
  // failed ASSERT leaves only this method; the calling test goes on.
  void Open(const QString& config = "ZYLImage.vrk") {
    // The new dialog is built before the assignment drops an old one, so a test that wants a true
    // restart resets dlg first.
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
      // Climbs from the widget's parent towards the top and stops at the first ancestor called
      // ImgView. A hit means that the widget belongs to the embedded control, and the search goes
      // on with the next of that name.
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
  // Sends the click straight to the widget, so it arrives even where a modal window would block a
  // user; ClickIn is the way to test for that.
  void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
  void OpenSample() {
    // Works on a copy, as some tests make the program save its configuration and tools, which must
    // not reach the source tree.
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
    // The timer fires once exec() runs its event loop, and the captured references stay valid
    // because exec() is still waiting for the reject below. A failed ASSERT inside `body` returns
    // from `body` alone, so the dialog is closed all the same.
    QTimer::singleShot(0, dlg.get(), [&] {
      EXPECT_EQ(QApplication::activeModalWidget(), dlg.get());
      body();
      dlg->reject();
    });
    dlg->exec();
  }
  static QWidget* Window(const char* name) {
    // A hidden window counts as absent, so waiting for null covers both a window that was closed
    // and one that was deleted.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  }
  // Input as the window system delivers it: what a modal window blocks does not arrive.
  static void Type(QWidget* window, const std::string& text) {
    // The keys reach the widget that has the focus in that window, so a click or setFocus has to
    // come before. One char makes one key, which fits plain ASCII text.
    for (char c : text) QTest::keyClick(window->windowHandle(), c);
  }
  static void ClickIn(QWidget* window, QWidget* control) {
    // A dialog bigger than its screen scrolls: bring the control into view first, as a user would.
    for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(control);
    // The position is taken after the scrolling, which moves the control within the window.
    // `window` must be an ancestor of the control and have a native window, or there is no handle
    // to click on.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
  }
  // Types a file name into a file dialog and confirms it with Return; answers its result.
  static int Choose(QDialog& d, const fs::path& file) {
    // This is the object name of the edit in Qt's own file dialog; a dialog without it counts as
    // cancelled.
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    if (!name) return QDialog::Rejected;
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(file.string()));
    QTest::keyClick(name, Qt::Key_Return);
    return d.result();
  }
  static std::string FileText(const fs::path& file) {
    // A file that cannot be opened reads as an empty text, so a search in it finds nothing and the
    // check on it fails.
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
  // the tail as it stands: quotes and blanks are the name's
  char q1[] = "\"my", q2[] = "file.vrk\"", q3[] = " two  blanks ";
  char* quoted[] = {a0, q1, q2, q3};
  // The arguments are joined by one blank each. The last one begins with a blank of its own, so
  // two stand before "two", and its trailing blank is kept.
  EXPECT_EQ(ContainerConfigFile(4, quoted), "\"my file.vrk\"  two  blanks ");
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
  // The expected figures fit two thirds of the screen's width and five sixths of its height, not
  // below the hint and not above the screen. 1920 x 1050 gives 1280 x 875. 1024 x 740 gives 682
  // wide, but 616 high is less than the hint's 720. 600 x 700 gives 400 x 583, raised to 619 x 720
  // and cut to 600 x 700.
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
  // With neither command nor parameters the message still shows the comma between the two empty
  // texts. Its number 0 proves that the clear reset the counter as well as the list.
  cmd->setText("");
  params->setText("");
  Click("bExecute");
  EXPECT_EQ(Lines(), QStringList{"[  0] ERROR Unknown ExecuteCmd ,"});
}

TEST_F(TContainer, TabCheckBoxesChangeOnlyTheirOwnBit) {
  Open();
  // The bits are 1 image, 2 scripts, 4 camera and 8 misc. Setting the mask directly leaves the
  // check boxes as they were, so box and bit can differ, and a click must change its own bit
  // instead of rebuilding the mask from the boxes. The mask runs 15, 15, 13, 12 and, after two
  // clicks on the unticked misc box, 4.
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
  fs::create_directories(dir / "sub");
  // a name without extension gets ".vrk"; a new file is opened when the user agrees
  const fs::path other = dir / "sub" / "other.vrk";
  QStringList filters;
  QString suffix;
  // Acts for the user while the dialog is up. Filters and suffix are copied to locals, because the
  // dialog may be gone once the click returns.
  prompt->OnExec = [&](QDialog& d) {
    auto* files = qobject_cast<QFileDialog*>(&d);
    if (!files) return int(QDialog::Rejected);
    filters = files->nameFilters();
    suffix = files->defaultSuffix();
    return Choose(*files, dir / "sub" / "other");
  };
  prompt->Answers.push_back(mrYes);
  Click("bOpen");
  EXPECT_EQ(suffix, "vrk");
  EXPECT_EQ(filters, (QStringList{"VRK Files (*.vrk)", "Any file (*)"}));
  // The path in the question already ends in .vrk, so the suffix is added before the file is
  // looked for.
  EXPECT_EQ(prompt->LastMessage().toStdString(), other.string() + "\nThis file does not exist.\nCreate the file?");
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + other.string());
  EXPECT_TRUE(Lines().first().contains("INFO Configuration loaded ["));
  EXPECT_FALSE(Lines().join("\n").contains("CHANGED"));  // loading by ConfigFile fires no change
  // declining to create a new file, or naming one in a folder that is not there, opens nothing
  prompt->OnExec = [&](QDialog& d) {
    return Choose(d, dir / "new.vrk");
  };
  prompt->Answers.push_back(mrNo);
  Click("bOpen");
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + other.string());
  prompt->OnExec = [&](QDialog& d) {
    return Choose(d, dir / "none" / "x.vrk");
  };
  Click("bOpen");
  EXPECT_EQ(prompt->LastMessage().toStdString(), (dir / "none" / "x.vrk").string() + "\nThe path does not exist.");
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + other.string());
  prompt->OnExec = nullptr;
  Click("bOpen");  // cancelled
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Ostrel Test Container - " + other.string());
}

TEST_F(TContainer, TheOpenDialogStartsAtTheCurrentFileWithEveryColumnShown) {
  OpenSample();
  const QString current = dlg->Control().GetConfigFile();
  // The dialog has an owner here and dlg as its parent, so it must be destroyed before dlg. It is,
  // because locals go at the end of the test body and dlg only in TearDown.
  std::unique_ptr<QFileDialog> open = MakeOpenConfigDialog(current, dlg.get());
  open->show();
  EXPECT_EQ(open->windowTitle(), "Open");
  EXPECT_EQ(QFileInfo(open->selectedFiles().value(0)).fileName(), "ZYLImage.vrk");
  auto* tree = open->findChild<QTreeView*>("treeView");
  ASSERT_NE(tree, nullptr);
  // Qt's file dialog fills its list in the background, so the rows arrive some time after show();
  // widths measured earlier would miss their texts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) >= 3; }, 5000));
  FitFileDialogColumns(*open);  // as each loaded folder does
  int need = 0;
  for (int c = 0; c < tree->header()->count(); ++c) {
    if (tree->header()->isSectionHidden(c)) continue;
    // The wider of the header's text and the column's contents. The cast is needed because
    // QTreeView makes sizeHintForColumn protected, while its base class has it public.
    const int w = std::max(tree->header()->sectionSizeHint(c), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c));
    EXPECT_GE(tree->header()->sectionSize(c), w) << c;
    need += w;
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return tree->viewport()->width() >= need; }, 5000))
      << tree->viewport()->width() << " < " << need;
  // and the places beside it show their names whole
  auto* side = open->findChild<QListView*>("sidebar");
  ASSERT_NE(side, nullptr);
  EXPECT_GE(side->viewport()->width(), static_cast<QAbstractItemView*>(side)->sizeHintForColumn(0));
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
  // The action is disabled during a cycle and enabled again at its end, so its state serves as the
  // signal that the lines are complete.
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
  // Switching off may leave a cycle running. Counting before it has ended would take its last
  // lines for a new cycle.
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot->isEnabled(); }, 10000));
  int after = Lines().size();
  // 500 ms spans two periods of 200 ms, so a timer still running would add lines.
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
  // All four bits give four tabs in the order of the bits, with the images at 0, the scripts at 1
  // and Misc at 3. Other tests use these indexes to reach a page.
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
    // visualItemRect answers in the viewport's coordinates, so the viewport and not the list gets
    // the clicks. The first click selects the row, the double click opens its editor.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([] { return Window("TScriptEditor") != nullptr; }, 5000));
    QPointer<QWidget> editor = Window("TScriptEditor");
    // The cursor goes to the end of its line and the typed text is a Python comment, so the script
    // still does the same when it is applied.
    QTest::keyClick(editor->windowHandle(), Qt::Key_End);
    Type(editor, "  # typed");
    ClickIn(editor, editor->findChild<QPushButton*>("bApply"));
    // The applied script is saved with the configuration.
    EXPECT_NE(FileText(dir / "sample" / "ZYLImage.vrk").find("# typed"), std::string::npos);
    ClickIn(editor, editor->findChild<QPushButton*>("bClose"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor || !editor->isVisible(); }, 5000));
  });
}

TEST_F(TContainer, TheScriptEditorOffersThePythonHelpFileBesideTheControl) {
  OpenSample();
  // The control names its interpreter library in the host's settings file.
  const QString settings = QFileInfo(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()))
                               .absoluteFilePath()
                               .replace(QRegularExpression("\\.[^./]*$"), "") +
                           ".ini";
  // The settings file lies beside the test program under its name: /b/prog.x and /b/prog both give
  // /b/prog.ini. The pattern allows neither dot nor slash after the dot it matches, so a dot in a
  // folder's name is left alone.
  const QString dll = QSettings(settings, QSettings::IniFormat).value("Python/DllName").toString();
  ASSERT_FALSE(dll.isEmpty()) << settings.toStdString();
  const fs::path docs = fs::path(ZYL_BINARY_DIR) / "lib" / "Documentation";
  // The folder is in the build tree and may be there already; only one that this test made is
  // removed at the end.
  const bool hadDocs = fs::exists(docs);
  fs::create_directories(docs);
  const fs::path help = docs / fs::path(dll.toStdString()).replace_extension(".chm");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // editor opens.
  std::ofstream(help) << "help";
  dlg->Control().SetTabMask(15);
  dlg->findChild<QTabBar*>("TabCtrl")->setCurrentIndex(1);
  auto* list = dlg->findChild<QTreeWidget*>("ListView");
  ASSERT_TRUE(list && list->topLevelItemCount() > 0);
  const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  // The checks from here on do not leave the test, and a missing editor is handled as null, so the
  // help file is removed in either case.
  EXPECT_TRUE(QTest::qWaitFor([] { return Window("TScriptEditor") != nullptr; }, 5000));
  QWidget* editor = Window("TScriptEditor");
  QAction* pythonHelp = editor ? editor->findChild<QAction*>("aPythonHelp") : nullptr;
  EXPECT_TRUE(pythonHelp && pythonHelp->isVisible() && pythonHelp->isEnabled());
  if (editor) editor->close();
  fs::remove(help);
  if (!hadDocs) fs::remove_all(docs);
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
    // 42 does not occur in the typed line, so an echo of the input cannot satisfy this.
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
  // Opens the tool's dialog by command and answers it, or null with a failure recorded. findChild
  // finds hidden widgets too, so the later wait for null means that the dialog was deleted, not
  // just closed.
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

TEST_F(TContainer, InsideAToolboxTheNewToolDialogAndAnInnerToolsDialogTakeInput) {
  // The sample with a toolbox after its tools.
  fs::copy(fs::path(ZYL_SOURCE_DIR) / "samples" / "ZYLImage", dir / "sample", fs::copy_options::recursive);
  const fs::path tools = dir / "sample" / "Tools.vrk";
  std::string text = FileText(tools);
  const size_t index = text.find("  <Section name=\"[:XIndex]\">");
  ASSERT_NE(index, std::string::npos);
  text.insert(index, "  <Section name=\"Box\">\n    <Text name=\"Tool\">TToolBox</Text>\n  </Section>\n");
  // Searched after the first insertion, which shifts every later position. The new section has an
  // end line of its own, but that stands before the index, so the last match is still the index's.
  const size_t last = text.rfind("  </Section>");  // the end of the index
  ASSERT_NE(last, std::string::npos);
  text.insert(last, "    <Integer name=\"Box\">3</Integer>\n");
  std::ofstream(tools) << text;
  Open(QString::fromStdString((dir / "sample" / "ZYLImage.vrk").string()));
  RunModal([&] {
    Execute("EditTool", "Box");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->findChild<QWidget*>("CheckerToolConfigDlg") != nullptr; }, 5000));
    QWidget* outer = dlg->findChild<QWidget*>("CheckerToolConfigDlg");
    QWidget* view = outer->findChild<QWidget*>("CheckerToolView");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));  // the "Toolbox" page
    auto* bNew = view->findChild<QToolButton*>("bNew");
    ASSERT_TRUE(bNew && bNew->isEnabled());
    // From here most input goes through ClickIn and Type: a window blocked by a modal one would
    // not get it, which a direct Click would hide.
    ClickIn(outer, bNew);
    QWidget* newTool = Window("TCheckerToolDlg");
    ASSERT_NE(newTool, nullptr);
    EXPECT_TRUE(newTool->isEnabled());
    auto* name = newTool->findChild<QLineEdit*>("eToolName");
    ClickIn(newTool, name);
    Type(newTool, "Inner");
    EXPECT_EQ(name->text(), "Inner");
    // the class Blob4 among all classes
    auto* groups = newTool->findChild<QTreeWidget*>("lvGroup");
    QTreeWidgetItem* all = groups->topLevelItem(groups->topLevelItemCount() - 1);
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(all).center());
    auto* classes = newTool->findChild<QTreeWidget*>("lvTool");
    const QList<QTreeWidgetItem*> blob4 = classes->findItems("Blob4", Qt::MatchExactly);
    ASSERT_EQ(blob4.size(), 1);
    // Scrolling comes first: the row's rectangle depends on the scroll position, and a row out of
    // view cannot be clicked.
    classes->scrollToItem(blob4[0]);
    QTest::mouseClick(classes->viewport(), Qt::LeftButton, {}, classes->visualItemRect(blob4[0]).center());
    auto* image = newTool->findChild<QLineEdit*>("eImageIndex");
    auto* ok = newTool->findChild<QPushButton*>("bOK");
    EXPECT_TRUE(ok->isEnabled());  // the image inherited from the toolbox
    auto* inherit = newTool->findChild<QCheckBox*>("cbInheritImageIndex");
    ASSERT_TRUE(inherit->isChecked());
    ClickIn(newTool, inherit);
    EXPECT_TRUE(image->isEnabled());
    ClickIn(newTool, image);
    // Select all, so that the typed value replaces the old one. An index of -1 locks OK and 0
    // frees it, so the lower limit lies between the two.
    QTest::keyClick(newTool->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    Type(newTool, "-1");
    EXPECT_EQ(image->text(), "-1");
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClick(newTool->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    Type(newTool, "0");
    EXPECT_TRUE(ok->isEnabled());
    ClickIn(newTool, ok);
    ASSERT_TRUE(QTest::qWaitFor([] { return Window("TCheckerToolDlg") == nullptr; }, 5000));
    auto* lv = view->findChild<QTreeView*>("lv");
    ASSERT_EQ(lv->model()->rowCount(), 1);
    EXPECT_EQ(lv->model()->index(0, 2).data().toString(), "Inner");

    // Escape closes a reopened New Tool dialog; the outer frame takes input again.
    ClickIn(outer, bNew);
    ASSERT_NE(Window("TCheckerToolDlg"), nullptr);
    QTest::keyClick(Window("TCheckerToolDlg")->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return Window("TCheckerToolDlg") == nullptr; }, 5000));
    EXPECT_TRUE(view->isEnabled());

    // The inner tool's own dialog (double-click its row) takes input and closes with Cancel.
    const QPoint row = lv->visualRect(lv->model()->index(0, 2)).center();
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(QTest::qWaitFor([] { return Window("TCheckerToolConfigDlg") != nullptr; }, 5000));
    QWidget* inner = Window("TCheckerToolConfigDlg");
    EXPECT_FALSE(view->isEnabled());  // the outer toolbox waits meanwhile
    EXPECT_TRUE(inner->isEnabled());
    QPointer<QWidget> innerAlive = inner;
    ClickIn(inner, inner->findChild<QPushButton*>("bClose"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !innerAlive || !innerAlive->isVisible(); }, 5000));
    EXPECT_TRUE(view->isEnabled());

    Click("bClear");
    ClickIn(outer, outer->findChild<QPushButton*>("bOK"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->findChild<QWidget*>("CheckerToolConfigDlg") == nullptr; }, 5000));
  });
  EXPECT_EQ(Lines().filter("INFO Tools.vrk saved with Box").size(), 1) << Lines().join(" | ").toStdString();
  const std::string saved = FileText(tools);
  const size_t inner = saved.find("<Section name=\"Inner\">");
  ASSERT_NE(inner, std::string::npos);
  // The search starts at the section Inner, so a tool of this class further up in the file does
  // not count. The file names the class TBlob4, the dialog Blob4.
  EXPECT_NE(saved.find("<Text name=\"Tool\">TBlob4</Text>", inner), std::string::npos);
}
