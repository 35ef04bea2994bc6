/*
 * Runs against the live Qt clipboard to check that ClipboardText() and the desktop clipboard hold
 * the same text once InstallSystemClipboardText() has run. Tools copied from one list travel
 * through it as text into another list, and a worker thread's write reaches the desktop only when
 * the main thread processes events. The fixture installs the link and empties the clipboard around
 * each test.
 */
#include "checker/ui/SystemClipboardText.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "checker/Checker.h"
#include "checker/TestTools.h"
#include "checker/ToolClipboard.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// The clipboard outlives a single test, so it is cleared on both sides; otherwise a text left by
// one test could be read by the next.
struct SystemClipboardFixture : ::testing::Test {
  SystemClipboardFixture() {
    InstallSystemClipboardText();
    QGuiApplication::clipboard()->clear();
  }
  ~SystemClipboardFixture() override { QGuiApplication::clipboard()->clear(); }
};

}  // namespace

TEST_F(SystemClipboardFixture, ToolClipboardTextIsTheSystemClipboard) {
  ASSERT_TRUE(SystemClipboardTextInstalled());
  // Both directions, with texts beyond ASCII kept as UTF-8.
  ClipboardText().SetText("Größe 1,5");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Größe 1,5"));
  QGuiApplication::clipboard()->setText(QString::fromUtf8("Fläche µm"));
  EXPECT_EQ(ClipboardText().GetText(), "Fläche µm");
  // An emptied clipboard has to read as an empty string, not as the last text that went through
  // ClipboardText().
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(ClipboardText().GetText(), "");
}

TEST_F(SystemClipboardFixture, ToolsCopiedFromOneListPasteIntoAnother) {
  RegisterTestTools();
  TChecker source, target;
  ASSERT_TRUE(source.AddTool(0, "TValueTool", "A"));
  ASSERT_TRUE(source.AddTool(1, "TValueTool", "B"));
  TCheckerClipboard copier(&source);
  // Index 1 is B, so the target must end up with one tool named B while A stays behind.
  ASSERT_EQ(copier.CopyToClipboard({1}), 1);
  // What another application would read: the tool-set document as text.
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.contains("Tools")) << text.toStdString();
  EXPECT_TRUE(text.contains("TValueTool")) << text.toStdString();

  TCheckerClipboard paster(&target);
  ASSERT_TRUE(paster.IsValidContent());
  bool replaced = false;
  EXPECT_TRUE(paster.PasteTools(0, {0}, replaced));
  ASSERT_EQ(target.Count(), 1);
  EXPECT_EQ(target.GetTool(0)->GetName(), "B");

  // Foreign text on the system clipboard is no tool content, and pastes nothing.
  QGuiApplication::clipboard()->setText("<not a tool set");
  EXPECT_FALSE(paster.IsValidContent());
  EXPECT_EQ(paster.ToolCount(), 0);
}

TEST_F(SystemClipboardFixture, OtherThreadsNeitherBlockNorTouchTheClipboardDirectly) {
  QGuiApplication::clipboard()->setText("from the desktop");
  std::string seen;
  std::thread reader([&] { seen = ClipboardText().GetText(); });
  // The UI thread waits in join() and handles no events here, so a read that needed an answer from
  // it would never return.
  reader.join();
  EXPECT_EQ(seen, "from the desktop");

  std::thread writer([] { ClipboardText().SetText("from a script"); });
  writer.join();
  // The system clipboard gets the thread's text on the UI thread's next turn.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "from the desktop");
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "from a script");
  EXPECT_EQ(ClipboardText().GetText(), "from a script");
}
