// The console window over the console model: text printed on other threads arrives
// through the main-thread hook without any window being made there; the command line,
// freezing, the history length and saving.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/DebugPrint.h"
#include "foundation/MainThread.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "scripting/Console.h"
#include "scripting/ui/ConsoleWindow.h"
#include "tests/support/FileLimit.h"

namespace zyl {
namespace {

// Handling one event can post another, so a single round might leave work behind; three rounds let
// such short chains finish.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The console window, the poster and the command handler are global, so each test starts without a
// window and puts the poster back when it ends.
struct ConsoleWindowFixture : ::testing::Test {
  MainThreadPoster previous;
  void SetUp() override {
    DestroyConsoleWindow();
    // Queues each task on the application object, so it runs on the main thread when events are
    // processed. That is why the tests call Settle before they look at printed text.
    previous = SetMainThreadPoster([](MainThreadTask t) {
      QMetaObject::invokeMethod(qApp, std::move(t), Qt::QueuedConnection);
    });
  }
  void TearDown() override {
    DestroyConsoleWindow();
    SetMainThreadPoster(previous);
    // The setter hands back the former handler through `old`, which is of no use here. Installing
    // null drops a test's handler, which may refer to that test's local variables.
    TConsoleCommandHandler old;
    SetConsoleCommandHandler("", old, nullptr);
  }
};

TEST_F(ConsoleWindowFixture, PrintsFromAnotherThreadArriveWithoutAWindowMadeThere) {
  // Makes the console without its window, so the worker's text has somewhere to go before any
  // window exists.
  CreateConsole();
  std::thread worker([] {
    DebugPrint("from a worker");
    // Text passed straight to the sink gets no line end of its own. The carriage return makes the
    // next text overwrite the line, so of "10%" and "20%" only the latter remains.
    CallConsoleSink("10%\r");
    CallConsoleSink("20%\r");
  });
  // Joining first ensures that all three texts were printed before the window is made, so the
  // window must pick up what is already there.
  worker.join();
  EXPECT_EQ(ConsoleWindow(), nullptr);  // printing made no window
  TConsoleWindow* w = CreateConsoleWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->thread(), qApp->thread());
  Settle();
  EXPECT_EQ(w->TextBox()->toPlainText(), "from a worker\n20%");
  EXPECT_EQ(w->windowTitle(), "Console messages");
  // a line printed later from a thread shows as well
  std::thread([] { DebugPrint("later"); }).join();
  // The window exists by now, so this covers the other path: text that reaches an open window from
  // a thread.
  Settle();
  EXPECT_TRUE(w->TextBox()->toPlainText().endsWith("later")) << w->TextBox()->toPlainText().toStdString();
}

TEST_F(ConsoleWindowFixture, VisibilityFollowsTheRequests) {
  SetConsoleVisible(true);
  EXPECT_TRUE(IsConsoleVisible());
  // Must give the window that is already showing, not a new hidden one.
  TConsoleWindow* w = CreateConsoleWindow();
  EXPECT_TRUE(w->isVisible());
  SetConsoleVisible(false);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(ConsoleWindowFixture, CommandLineRunsTheHandlerAndListsACommandOnce) {
  std::vector<std::vector<std::string>> ran;
  TConsoleCommandHandler old;
  // The first argument becomes the tool tip of the command line, and the handler receives the
  // entered command as a list of lines.
  SetConsoleCommandHandler("Press any Python expression and press RETURN", old,
                           [&](const std::vector<std::string>& lines) { ran.push_back(lines); });
  TConsoleWindow* w = CreateConsoleWindow();
  w->show();
  Settle();
  EXPECT_TRUE(w->CommandPanel()->isVisible());
  EXPECT_EQ(w->CommandLine()->toolTip(), "Press any Python expression and press RETURN");
  QLineEdit* line = w->CommandLine()->lineEdit();
  line->setFocus();
  QTest::keyClick(line, Qt::Key_Return);  // empty: nothing
  EXPECT_TRUE(ran.empty());
  // The blanks around the command tell two things apart: the handler gets the trimmed "print(1)",
  // while the field keeps the text as typed.
  QTest::keyClicks(line, " print(1) ");
  QTest::keyClick(line, Qt::Key_Return);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], std::vector<std::string>{"print(1)"});
  // The whole text stays selected after a run, so Return repeats the command and typing replaces
  // it. The repeat below runs the handler again but adds no second entry to the list.
  EXPECT_EQ(line->selectedText(), " print(1) ");
  QTest::keyClick(line, Qt::Key_Return);
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_EQ(w->CommandLine()->count(), 1);
  // Shift+Enter does not run
  QTest::keyClick(line, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(ConsoleWindowFixture, FreezeHoldsTextBackAndUnfreezeShowsItInOrder) {
  TConsoleWindow* w = CreateConsoleWindow();
  w->PopupMenu();
  w->MenuItem("miFreeze")->trigger();
  EXPECT_TRUE(w->windowTitle().endsWith("[ Freeze ]"));
  DebugPrint("one");
  DebugPrint("two");
  // Lets the queued prints through, so that the empty box below is due to the freeze and not to
  // events still waiting.
  Settle();
  EXPECT_EQ(w->TextBox()->toPlainText(), "");
  // The same menu item lifts the freeze; the held text then appears in the order of printing and
  // the title loses its suffix.
  w->MenuItem("miFreeze")->trigger();
  Settle();
  EXPECT_EQ(w->TextBox()->toPlainText(), "one\ntwo");
  EXPECT_EQ(w->windowTitle(), "Console messages");
  w->MenuItem("miClear")->trigger();
  EXPECT_EQ(w->TextBox()->toPlainText(), "");
}

TEST_F(ConsoleWindowFixture, HistoryLengthFromTheMenuLimitsTheLines) {
  TScopedPrompt p;
  TConsoleWindow* w = CreateConsoleWindow();
  // Answers the prompt that the menu item opens, so that no real dialog waits for a user.
  p->Inputs = {QString("3")};
  w->MenuItem("miHistoryLength")->trigger();
  EXPECT_EQ(Console()->HistoryLength(), 3);
  // Five lines against a limit of three: line1 and line2 are dropped from the top.
  for (int i = 1; i <= 5; ++i) DebugPrint("line" + std::to_string(i));
  Settle();
  EXPECT_EQ(w->TextBox()->toPlainText(), "line3\nline4\nline5");
  // Input that is not a number leaves the length at 3.
  p->Inputs = {QString("many")};
  w->MenuItem("miHistoryLength")->trigger();
  EXPECT_EQ(Console()->HistoryLength(), 3);
}

TEST_F(ConsoleWindowFixture, SaveWritesTheLinesAndKeepsTheCurrentFolder) {
  QTemporaryDir dir;
  TScopedPrompt p;
  TConsoleWindow* w = CreateConsoleWindow();
  DebugPrint("saved text");
  Settle();
  const QString cwd = QDir::currentPath();
  // The name has no extension, and the test then expects the file as "out.txt".
  p->FileNames = {dir.filePath("out")};
  w->MenuItem("miSave")->trigger();
  QFile f(dir.filePath("out.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The saved file ends its last line with a line break, which the text box does not show.
  EXPECT_EQ(QString::fromUtf8(f.readAll()), "saved text\n");
  EXPECT_EQ(QDir::currentPath(), cwd);
  // copy is offered only with a selection
  w->PreparePopup();
  // PreparePopup brings the menu items up to date with the window, so it has to run again after
  // the selection changes.
  EXPECT_FALSE(w->MenuItem("miCopy")->isEnabled());
  w->TextBox()->selectAll();
  w->PreparePopup();
  EXPECT_TRUE(w->MenuItem("miCopy")->isEnabled());
}

// Save writes beside the file and renames over it: a planted link is replaced, never written
// through, and a write that fails part-way keeps the old file whole.
TEST_F(ConsoleWindowFixture, SaveReplacesALinkAndAFailedWriteKeepsTheOldFile) {
  namespace fs = std::filesystem;
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  // Reads in binary, so the comparison sees the exact bytes on disk.
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  TScopedPrompt p;
  TConsoleWindow* w = CreateConsoleWindow();
  DebugPrint("console line");
  Settle();
  { std::ofstream(folder / "victim") << "outside"; }
  // Opening link.txt for writing would follow the link and overwrite "victim"; the checks below
  // show that the link itself became a plain file.
  fs::create_symlink(folder / "victim", folder / "link.txt");
  p->FileNames = {dir.filePath("link.txt")};
  w->MenuItem("miSave")->trigger();
  EXPECT_EQ(read(folder / "victim"), "outside");
  EXPECT_FALSE(fs::is_symlink(folder / "link.txt"));
  EXPECT_EQ(read(folder / "link.txt"), "console line\n");
  EXPECT_TRUE(p->Messages().isEmpty()) << p->Messages().join("|").toStdString();

  // A hundred lines of 50 characters plus line ends come to about 5100, far beyond the limit of
  // 512 set below, so the write cannot complete.
  for (int i = 0; i < 100; ++i) DebugPrint("a longer line of console text to go past the limit");
  Settle();
  { std::ofstream(folder / "old.txt") << "old\n"; }
  p->FileNames = {dir.filePath("old.txt")};
  // The lambda returns true when the save was reported as failed, with exactly one message that
  // names the file. Success here therefore means that the error was shown.
  EXPECT_TRUE(test::SucceedsWithFileLimit(512, [&] {
    w->MenuItem("miSave")->trigger();
    return p->Messages().size() == 1 && p->Messages()[0].startsWith("Cannot create file \"" + dir.filePath("old.txt") + "\". ");
  }));
  EXPECT_EQ(read(folder / "old.txt"), "old\n");
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) (void)e, ++files;
  // The three are victim, link.txt and old.txt.
  EXPECT_EQ(files, 3);  // no temporary left behind
}

TEST_F(ConsoleWindowFixture, PrintSendsTheTextToTheChosenPrinterTitledWithTheApplication) {
  QTemporaryDir dir;
  TScopedPrompt p;
  TConsoleWindow* w = CreateConsoleWindow();
  DebugPrint("printed line");
  Settle();
  const QString pdf = dir.filePath("console.pdf");
  QString docName;
  int asked = 0;
  // Takes the place of the user in the print dialog: the first call cancels and the second sends
  // the output to a PDF file, so no printer is needed.
  p->OnExec = [&](QDialog& d) {
    ++asked;
    // The cast to a reference throws if some other dialog is opened.
    auto& dlg = dynamic_cast<QPrintDialog&>(d);
    // Read before the printer is changed here, so the title must have been set before the dialog
    // was shown.
    docName = dlg.printer()->docName();
    if (asked == 1) return int(QDialog::Rejected);  // cancelled: nothing printed
    dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
    dlg.printer()->setOutputFileName(pdf);
    return int(QDialog::Accepted);
  };
  w->MenuItem("miPrint")->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(QFile::exists(pdf));
  w->MenuItem("miPrint")->trigger();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(docName, QCoreApplication::applicationName());
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A PDF file starts with this signature, so real output was written and not merely an empty file
  // created.
  EXPECT_TRUE(f.read(5).startsWith("%PDF"));
  EXPECT_GT(f.size(), 100);
}

TEST_F(ConsoleWindowFixture, AlwaysOnTopTogglesAndTheMenuShowsIt) {
  TConsoleWindow* w = CreateConsoleWindow();
  SetConsoleVisible(true);
  Settle();
  ASSERT_TRUE(w->isVisible());
  QAction* onTop = w->MenuItem("miAlwaysOnTop");
  ASSERT_NE(onTop, nullptr);
  // The check mark is brought up to date when the menu is prepared, hence the call before each
  // look at it.
  w->PreparePopup();
  EXPECT_FALSE(onTop->isChecked());
  // Qt hides a window when its flags are changed, so the toggle has to show it again.
  onTop->trigger();
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w->isVisible());  // changing the style keeps a shown window shown
  w->PreparePopup();
  EXPECT_TRUE(onTop->isChecked());
  onTop->trigger();
  EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  w->PreparePopup();
  EXPECT_FALSE(onTop->isChecked());
  SetConsoleVisible(false);
}

}  // namespace
}  // namespace zyl
