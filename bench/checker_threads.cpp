// deps: zyl_checker
// Tool threads: eight tools that each do the same fixed job, run threaded (in parallel up to
// the barrier) against the same eight run one after another.  The ratio of the two is the
// gain of the tool threads on this machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"

namespace {

using namespace zyl;

class TWorkTool : public TCustomCheckerTool {
 public:
  TWorkTool(TChecker& c, const std::string& n) : TCustomCheckerTool(c, n) { ThreadingAllowed = true; }
  std::string ClassName() const override { return "TWorkTool"; }
  void DefineItems() override {}
  bool Execute(void*) override {
    double s = 0;
    for (int i = 1; i < 2000000; ++i) s += std::sqrt(static_cast<double>(i));
    Sum = s;
    return true;
  }
  double Sum = 0;
};

void RunEight(benchmark::State& state, bool threaded) {
  TChecker list;
  for (int i = 0; i < 8; ++i) {
    auto t = CreateCheckerTool<TWorkTool>(list, "W" + std::to_string(i));
    t->ImageIndex = -1;
    t->SetThreadExecute(threaded);
    list.InsertTool(list.Count(), std::move(t));
  }
  for (auto _ : state) {
    bool ok = list.ExecuteAll(-2);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("execution failed");
  }
}

void BM_EightToolsSequential(benchmark::State& state) { RunEight(state, false); }
void BM_EightToolsThreaded(benchmark::State& state) { RunEight(state, true); }

BENCHMARK(BM_EightToolsSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EightToolsThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
