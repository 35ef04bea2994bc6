#include "foundation/KeptThreads.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zyl {
namespace {

// Every part runs once, part 0 on the caller, whatever the count.
TEST(KeptThreads, RunsEveryPartOnceAndPartZeroOnTheCaller) {
  for (int n : {0, 1, 2, 7, 40}) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(n));
    std::thread::id zero;
    RunOnKeptThreads(n, [&](int p) {
      ++runs[static_cast<size_t>(p)];
      if (p == 0) zero = std::this_thread::get_id();
    });
    for (int p = 0; p < n; ++p) EXPECT_EQ(runs[static_cast<size_t>(p)].load(), 1) << n << " #" << p;
    if (n > 0) {
      EXPECT_EQ(zero, std::this_thread::get_id());
    }
  }
}

std::set<long> TasksOfProcess() {
  std::set<long> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(std::stol(e.path().filename()));
  return ids;
}

// The threads are kept: the parts of a later run run on threads that were there before it.
TEST(KeptThreads, KeepsItsThreadsBetweenRuns) {
  std::mutex m;
  std::set<long> ran;
  auto part = [&](int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard<std::mutex> g(m);
    ran.insert(static_cast<long>(gettid()));
  };
  RunOnKeptThreads(6, part);
  const std::set<long> before = TasksOfProcess();
  ran.clear();
  for (int k = 0; k < 5; ++k) RunOnKeptThreads(6, part);
  EXPECT_GT(ran.size(), 1u);
  for (long id : ran) EXPECT_TRUE(before.count(id)) << "part on a new thread " << id;
}

// Parts that run nested and concurrent runs of their own all finish: a part no kept thread
// is free for runs on its caller.
TEST(KeptThreads, NestedAndConcurrentRunsFinish) {
  std::atomic<int> inner{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      RunOnKeptThreads(8, [&](int) { RunOnKeptThreads(8, [&](int) { ++inner; }); });
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(inner.load(), 4 * 8 * 8);
}

// Ranges: every index in exactly one piece, pieces no longer than asked.
TEST(KeptThreads, RangesCoverEveryIndexOnce) {
  const struct {
    int threads, count, chunk;
  } cases[] = {{4, 1000, 7}, {15, 256, 32}, {1, 10, 3}, {8, 5, 100}, {3, 0, 4}, {4, 9, 0}};
  for (const auto& c : cases) {
    std::vector<std::atomic<int>> hits(static_cast<size_t>(c.count));
    std::atomic<bool> longPiece{false};
    RunRangeOnKeptThreads(c.threads, c.count, c.chunk, [&](int begin, int end) {
      if (end - begin > std::max(1, c.chunk) || end <= begin) longPiece = true;
      for (int i = begin; i < end; ++i) ++hits[static_cast<size_t>(i)];
    });
    EXPECT_FALSE(longPiece) << c.count << " / " << c.chunk;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(hits[static_cast<size_t>(i)].load(), 1) << c.count << " #" << i;
  }
}

}  // namespace
}  // namespace zyl
