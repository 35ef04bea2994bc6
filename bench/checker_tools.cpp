// deps: zyl_checker
// Tool-list bookkeeping at 1,000 trivial tools: creation, lookup by name, dependency checks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"

namespace {

using namespace zyl;

class TBenchTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TBenchTool"; }
  void DefineItems() override { AddLogicResult("Value", "Value"); }
  bool Execute(void*) override { return true; }
};

void Register() {
  static bool done = RegisterCheckerTool(990, ToolClassOf<TBenchTool>("TBenchTool"), 0);
  (void)done;
}

// Each tool refers to the one before it, as a chain of references.
void Fill(TChecker& list, int n) {
  list.BeginUpdate();
  for (int i = 0; i < n; ++i) {
    TCustomCheckerTool* t = list.AddTool(i, "TBenchTool", "Tool" + std::to_string(i));
    if (i > 0) t->SetReference(list.GetTool(i - 1));
  }
  list.EndUpdate();
}

void BM_CreateTools(benchmark::State& state) {
  Register();
  for (auto _ : state) {
    TChecker list;
    Fill(list, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateTools)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FindToolByName(benchmark::State& state) {
  Register();
  TChecker list;
  Fill(list, 1000);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; i += 7) names.push_back("Tool" + std::to_string(i));
  for (auto _ : state)
    for (const std::string& n : names) benchmark::DoNotOptimize(list.FindTool(n));
  state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_FindToolByName);

void BM_FindResultItem(benchmark::State& state) {
  Register();
  TChecker list;
  Fill(list, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(list.FindResultItem("Tool777.Value"));
}
BENCHMARK(BM_FindResultItem);

void BM_CanDeleteOneTool(benchmark::State& state) {
  Register();
  TChecker list;
  Fill(list, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(list.CanDeleteTools({500}));
}
BENCHMARK(BM_CanDeleteOneTool)->Unit(benchmark::kMicrosecond);

void BM_MoveLimitUp(benchmark::State& state) {
  Register();
  TChecker list;
  Fill(list, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(list.MoveLimit({999}, true));
}
BENCHMARK(BM_MoveLimitUp);

}  // namespace

BENCHMARK_MAIN();
