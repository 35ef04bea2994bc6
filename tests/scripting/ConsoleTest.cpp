/*
 * Follows text into the script console and checks which lines the form ends up with. Text from the
 * sink, DebugPrint or Python's print is delivered when the main-thread queue is processed, so a
 * test must drain that queue before it reads the lines. The console is shared by the whole
 * process, and the fixture therefore creates it before a test and destroys it afterwards. Command
 * handling, freezing and visibility are checked on the same console.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "ScriptingTestSupport.h"
#include "foundation/MainThread.h"
#include "scripting/Console.h"

namespace zyl {
namespace {

// A console of its own per test, drained on the main thread.
class TConsoleFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Work left over from an earlier test runs before the new console exists, so it cannot add
    // lines to it. TearDown drains once more while the form is still there.
    ProcessMainThreadQueue();
    form = CreateConsole();
  }
  void TearDown() override {
    ProcessMainThreadQueue();
    DestroyConsole();
  }
  std::vector<std::string> Drain() {
    // Repeats until a pass handles nothing, because handling one item may queue another.
    while (ProcessMainThreadQueue() > 0) {
    }
    return form->Lines();
  }
  // Not owned here: DestroyConsole ends its life, so it must not be used after TearDown.
  TConsoleForm* form = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(TConsoleFormTest, LineEndsSplitAndReturnsOverwrite) {
  // A lone return makes the next text replace the line, so "10%" followed by "20%" leaves only
  // "20%". A return with a line feed is a single line end, and text without a line end, such as
  // "z", is still listed.
  struct Case {
    std::vector<std::string> writes;
    Lines expected;
  } cases[] = {
      {{"a", "b\n", "c\r\n"}, {"ab", "c"}},
      {{"10%\r", "20%\r"}, {"20%"}},
      {{"x\ny\n"}, {"x", "y"}},
      {{"\r\n", "z"}, {"", "z"}},
      {{"one\rtwo\n"}, {"two"}},
  };
  for (const Case& c : cases) {
    form->Clear();
    for (const std::string& w : c.writes) CallConsoleSink(w.c_str());
    EXPECT_EQ(Drain(), c.expected) << c.writes[0];
  }
  // After a line feed the next print opens a new line.
  form->Clear();
  for (const char* w : {"a", "b\n", "c\r\n", "d"}) CallConsoleSink(w);
  EXPECT_EQ(Drain(), (Lines{"ab", "c", "d"}));
}

TEST_F(TConsoleFormTest, HistoryDropsTheOldestLine) {
  // One more than the default history of 250, so exactly the first line has to go.
  for (int i = 1; i <= 251; ++i) DebugPrint("line " + std::to_string(i));
  Lines lines = Drain();
  ASSERT_EQ(lines.size(), 250u);
  EXPECT_EQ(lines.front(), "line 2");
  EXPECT_EQ(lines.back(), "line 251");
}

TEST_F(TConsoleFormTest, FrozenHoldsTextUntilThawed) {
  form->SetTitle("Console [host]");
  form->SetFrozen(true);
  EXPECT_EQ(form->Caption(), "Console [host] [ Freeze ]");
  DebugPrint("first");
  DebugPrint("second");
  EXPECT_TRUE(Drain().empty());
  form->SetFrozen(false);
  EXPECT_EQ(form->Caption(), "Console [host]");
  EXPECT_EQ(Drain(), (Lines{"first", "second"}));
}

TEST_F(TConsoleFormTest, CommandLineRunsTheHandlerAndListsOnce) {
  std::vector<Lines> calls;
  TConsoleCommandHandler previous;
  // previous receives the handler that was in place, and the second call below puts it back.
  SetConsoleCommandHandler("Press any Python expression and press RETURN", previous,
                           [&](const Lines& l) { calls.push_back(l); });
  EXPECT_TRUE(form->CommandLineVisible);
  EXPECT_EQ(form->Hint, "Press any Python expression and press RETURN");
  EXPECT_FALSE(form->EnterCommand("   "));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(form->EnterCommand(" print(1) "));
  EXPECT_TRUE(form->EnterCommand(" PRINT(1) "));
  EXPECT_TRUE(form->EnterCommand("x=1\ny=2"));
  ASSERT_EQ(calls.size(), 3u);
  // The handler gets the text trimmed and split into lines, while the history keeps it as typed,
  // blanks included.
  EXPECT_EQ(calls[0], Lines{"print(1)"});
  EXPECT_EQ(calls[2], (Lines{"x=1", "y=2"}));
  // Newest first. " PRINT(1) " ran but is not listed again, because it differs from an earlier
  // entry only in case.
  EXPECT_EQ(form->CommandHistory(), (Lines{"x=1\ny=2", " print(1) "}));
  TConsoleCommandHandler mine;
  SetConsoleCommandHandler("", mine, previous);
  EXPECT_FALSE(form->CommandLineVisible);
}

TEST_F(TConsoleFormTest, ConcurrentPrintsKeepEveryLineWhole) {
  constexpr int kThreads = 8, kLines = 400;
  // The test prints 8 * 400 + 4 * 200 = 4000 lines; the default history would drop most of them.
  form->SetHistoryLength(100000);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) DebugPrint("thread " + std::to_string(t) + " line " + std::to_string(i) + " end");
    });
  // Python threads print through the engine's per-thread line buffers.
  GetPythonEngine().ExecString(
      "import threading\n"
      "def _w(n):\n"
      "    for i in range(200):\n"
      "        print('py', n, 'line', i, 'end')\n"
      "_ts = [threading.Thread(target=_w, args=(n,)) for n in range(4)]\n"
      "for _t in _ts: _t.start()\n"
      "for _t in _ts: _t.join()\n");
  // All writers must have finished before the drain. The Python threads were already joined inside
  // their script.
  for (auto& th : threads) th.join();
  Lines lines = Drain();
  std::set<std::string> seen(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines + 4 * 200));
  // The printed lines all differ, so equal sizes mean that none came twice.
  EXPECT_EQ(seen.size(), lines.size());
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kLines; i += 97)
      EXPECT_TRUE(seen.count("thread " + std::to_string(t) + " line " + std::to_string(i) + " end"));
  EXPECT_TRUE(seen.count("py 3 line 199 end"));
  for (const std::string& l : lines) ASSERT_EQ(l.substr(l.size() - 3), "end") << l;
}

TEST(TConsoleGlobalsTest, VisibilityIsRememberedBeforeTheConsoleExists) {
  DestroyConsole();
  int shown = 0;
  // Showing adds 1 and hiding subtracts 100, so a total of 1 can only mean one show and no hide.
  SetConsoleVisibleHandler([&](bool v) { shown += v ? 1 : -100; });
  SetConsoleVisible(true);
  EXPECT_TRUE(IsConsoleVisible());
  // Without a console the wish is only stored and the handler is not called; after CreateConsole
  // the same call reaches it.
  EXPECT_EQ(shown, 0);
  CreateConsole();
  SetConsoleVisible(true);
  EXPECT_EQ(shown, 1);
  SetConsoleVisible(false);
  EXPECT_FALSE(IsConsoleVisible());
  // The handler refers to a local variable, so it has to be removed before the test returns.
  SetConsoleVisibleHandler(nullptr);
  DestroyConsole();
  EXPECT_FALSE(HasConsoleSink());
}

}  // namespace
}  // namespace zyl
