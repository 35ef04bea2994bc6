// deps: zyl_scripting
// The cost of one call from C++ into a trivial script function, and of one GetValue
// made by a script (the loop runs in Python; the time is per GetValue).
#include <benchmark/benchmark.h>

#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"

namespace {

zyl::TZylPythonModule& Module() {
  static zyl::TZylPythonModule* m = [] {
    zyl::TZylPythonModule* mod = zyl::GetPythonEngine().AppendModule("Bench");
    mod->OnGetValue = [](zyl::TZylPythonModule&, const std::string&, zyl::TScriptVariant& v) {
      v = 1.5;
      return true;
    };
    mod->ExecString("Setup",
                    "def Trivial(x):\n  return x\n"
                    "def ManyGets(n):\n  for _ in range(n):\n    GetValue('Tool1.Value')\n  return n\n");
    return mod;
  }();
  return *m;
}

void BM_CallTrivialScriptFunction(benchmark::State& state) {
  zyl::TZylPythonModule& m = Module();
  std::string r;
  for (auto _ : state) {
    m.CallFunction("Bench", "Trivial", {int64_t{1}}, r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CallTrivialScriptFunction)->Unit(benchmark::kMicrosecond);

void BM_EvalTrivialCallText(benchmark::State& state) {
  zyl::TZylPythonModule& m = Module();
  std::string r;
  for (auto _ : state) {
    m.EvalString("Bench", "Trivial(1)", r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_EvalTrivialCallText)->Unit(benchmark::kMicrosecond);

void BM_GetValueFromScript(benchmark::State& state) {
  zyl::TZylPythonModule& m = Module();
  constexpr int kPerRun = 1000;
  std::string r;
  for (auto _ : state) {
    m.CallFunction("Bench", "ManyGets", {int64_t{kPerRun}}, r);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kPerRun);
  state.counters["us_per_GetValue"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kPerRun), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetValueFromScript)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
