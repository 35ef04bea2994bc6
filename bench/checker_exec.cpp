// deps: zyl_checker
// Tool-list execution overhead: loading, running and saving a 500-tool set, the per-tool
// cost with and without the script protocol, and creating + running 1,000 trivial tools.
#include <benchmark/benchmark.h>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/VrkXXInifile.h"

namespace zyl {
namespace {

class TBenchTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TBenchTool"; }
  void DefineItems() override { AddFloatResult("Value", "Value", 2, ""); }
  bool Execute(void*) override { return SetFloatValue("Value", 1.0); }
};

// Answers every script call at once, as a module would for "return 1".
class TQuickHost : public IToolScriptHost {
 public:
  std::string EvalString(const std::string&, const std::string& text) override {
    return text.find(".afterExecute(") != std::string::npos ? "1" : "0";
  }
  bool ExecStrings(const std::string&, const std::vector<std::string>&) override { return true; }
};

void Register() {
  static bool done = RegisterCheckerTool(990, ToolClassOf<TBenchTool>("TBenchTool"), 0);
  (void)done;
}

void Fill(TChecker& list, int n, bool scripts) {
  for (int i = 0; i < n; ++i) {
    TCustomCheckerTool* t = list.AddTool(list.Count(), "TBenchTool", "T" + std::to_string(i));
    t->ImageIndex = -1;
    if (i > 0) t->SetReference(list.GetTool(i - 1));
    if (scripts) {
      for (const char* s : {"beginExecute", "beforeExecute", "afterExecute", "endExecute"})
        t->Scripts().FindScript(s)->Lines = {std::string("def ") + s + "(self):", "  return 0"};
      t->RegisterScriptClass();
    }
  }
}

void BM_LoadExecuteSave500(benchmark::State& state) {
  Register();
  TChecker source;
  Fill(source, 500, false);
  TVrkXXInifile store("Vrk");
  source.SaveTools(store, "Tools");
  for (auto _ : state) {
    TChecker list;
    list.LoadTools(store, "Tools");
    list.ExecuteAll(-2);
    list.SaveTools(store, "Tools");
  }
}
BENCHMARK(BM_LoadExecuteSave500)->Unit(benchmark::kMillisecond);

void BM_ExecutePerTool(benchmark::State& state) {
  Register();
  TQuickHost host;
  TChecker list;
  list.ScriptHost = &host;
  Fill(list, 500, state.range(0) != 0);
  for (auto _ : state) list.ExecuteAll(-2);
  // Seconds per tool (the time per run divided by the 500 tools).
  state.counters["s_per_tool"] = benchmark::Counter(
      500, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExecutePerTool)->Arg(0)->Arg(1)->ArgName("scripts")->Unit(benchmark::kMicrosecond);

void BM_CreateAndExecute1000(benchmark::State& state) {
  Register();
  for (auto _ : state) {
    TChecker list;
    for (int i = 0; i < 1000; ++i) {
      TCustomCheckerTool* t = list.AddTool(list.Count(), "TBenchTool", "T" + std::to_string(i));
      t->ImageIndex = -1;
    }
    list.ExecuteAll(-2);
  }
}
BENCHMARK(BM_CreateAndExecute1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyl

BENCHMARK_MAIN();
