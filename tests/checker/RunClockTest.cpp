#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/RunClock.h"

namespace zyl {
namespace {

using std::chrono::milliseconds;

// The rate is measured to a few parts in 100,000; the bounds allow ten times that and the
// reads' own microsecond.
constexpr double kRateTolerance = 5e-4;
constexpr int64_t kReadNs = 2000;

TEST(RunClock, IntervalsAgreeWithTheSteadyClockAroundThem) {
  for (int ms : {1, 20}) {
    const int64_t s0 = TRunClock::SteadyNs();
    const int64_t r0 = TRunClock::Now();
    std::this_thread::sleep_for(milliseconds(ms));
    const int64_t r1 = TRunClock::Now();
    const int64_t s1 = TRunClock::SteadyNs();
    const double inner = static_cast<double>(r1 - r0), outer = static_cast<double>(s1 - s0);
    // The sleep lies inside the clock's interval, which lies inside the steady clock's.
    EXPECT_GE(inner, ms * 1e6 * (1 - kRateTolerance) - kReadNs) << ms << " ms";
    EXPECT_LE(inner, outer * (1 + kRateTolerance) + kReadNs) << ms << " ms";
  }
  if (TRunClock::ReadsCounter()) {
    EXPECT_GT(TRunClock::NanosecondsPerTick(), 0.0);
  }
}

TEST(RunClock, ReadingsNeverGoBackOnAThreadAndFollowTheSteadyClock) {
  auto check = [] {
    int64_t last = TRunClock::Now();
    int back = 0;
    for (int i = 0; i < 200000; ++i) {
      const int64_t now = TRunClock::Now();
      back += now < last;
      last = now;
    }
    return back;
  };
  EXPECT_EQ(check(), 0);
  int other = -1;
  std::thread([&] { other = check(); }).join();
  EXPECT_EQ(other, 0);
  // Same origin as the steady clock: readings of both at one moment are close.
  const int64_t s = TRunClock::SteadyNs(), r = TRunClock::Now();
  EXPECT_NEAR(static_cast<double>(r - s), 0.0, 1e6);
}

class TNapTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TNapTool"; }
  void DefineItems() override {}
  bool Execute(void*) override {
    std::this_thread::sleep_for(milliseconds(Nap));
    return true;
  }
  int Nap = 0;
};

// A tool's reported run time covers its work and lies within the steady clock's interval
// around the whole list run.
TEST(RunClock, ToolRunTimesLieWithinTheListRun) {
  TChecker list;
  std::vector<TNapTool*> tools;
  for (int nap : {0, 3, 1, 6}) {
    auto t = CreateCheckerTool<TNapTool>(list, "Nap" + std::to_string(nap));
    t->ImageIndex = -1;
    t->Nap = nap;
    tools.push_back(static_cast<TNapTool*>(list.InsertTool(list.Count(), std::move(t))));
  }
  const int64_t s0 = TRunClock::SteadyNs();
  ASSERT_TRUE(list.ExecuteAll(-2));
  const double outerMs = (TRunClock::SteadyNs() - s0) / 1e6;
  double sum = 0;
  for (TNapTool* t : tools) {
    const double ms = t->GetResultFloat("AnalyzeTime");
    EXPECT_GE(ms, t->Nap * (1 - kRateTolerance)) << t->GetName();
    sum += ms;
  }
  EXPECT_LE(sum, outerMs * (1 + kRateTolerance) + kReadNs / 1e6);
}

}  // namespace
}  // namespace zyl
