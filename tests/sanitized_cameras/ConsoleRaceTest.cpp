// Printing from several threads while the console sink is replaced, under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DebugPrint.h"

namespace zyl {
namespace {

struct TLines {
  std::mutex mutex;
  std::vector<std::string> lines;
  void Add(const std::string& t) {
    std::lock_guard lock(mutex);
    lines.push_back(t);
  }
};

TEST(TDebugPrintRaceTest, ThreadsPrintWhileTheSinkIsReplaced) {
  static TLines a, b;  // outlive every sink call
  a.lines.clear();
  b.lines.clear();
  constexpr int kThreads = 4, kLines = 300;
  std::atomic<bool> go{false};
  std::vector<std::thread> printers;
  for (int t = 0; t < kThreads; ++t)
    printers.emplace_back([&go, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kLines; ++i) DebugPrintFmt("%d:%d", t, i);
    });
  const ConsoleSink before = SetConsoleSink([](const std::string& s) { a.Add(s); });
  go = true;
  for (int i = 0; i < 200; ++i) {
    SetConsoleSink(i % 2 ? ConsoleSink([](const std::string& s) { a.Add(s); })
                         : ConsoleSink([](const std::string& s) { b.Add(s); }));
    EXPECT_TRUE(HasConsoleSink());
  }
  for (auto& p : printers) p.join();
  SetConsoleSink(before);
  // every line reached one of the sinks whole, with its line end
  std::lock_guard la(a.mutex), lb(b.mutex);
  EXPECT_EQ(a.lines.size() + b.lines.size(), static_cast<size_t>(kThreads * kLines));
  for (const auto* l : {&a.lines, &b.lines})
    for (const std::string& s : *l) EXPECT_TRUE(!s.empty() && s.back() == '\n') << s;
}

}  // namespace
}  // namespace zyl
