// deps: zyl_checker
// Tool-list execution overhead on a chain of 500 trivial tools, each the reference of the
// next (every tool provides a valid reference, so none is skipped as guarded): the list's
// ExecuteAll beside the bare job (each tool's Execute called directly), with and without the
// script protocol; execution per tool in lists of 10 … 10,000 tools; loading, running and
// saving the set; creating and running 1,000 tools; 10,000 tools run once beside a list of 10
// run 1,000 times, with and without a listener of change notices, beside the memory floor of
// that comparison (every cache line of the lists' spans written once).
// Every run counts the tools that executed; a run that executed fewer than it should fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/Signal.h"
#include "foundation/VrkXXInifile.h"

namespace zyl {
namespace {

long gExecuted = 0;

class TBenchTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TBenchTool"; }
  void DefineItems() override {
    ProvidedReferenceKinds.Kind2D = true;
    AddFloatResult("Value", "Value", 2, "");
  }
  bool Execute(void*) override {
    ++gExecuted;
    ReferenceValid = true;  // the next tool's reference holds
    return SetFloatValue("Value", 1.0);
  }
};

// Answers every script call at once as scripts that change nothing would: beginExecute and
// beforeExecute "0" (no skip), afterExecute and endExecute "1" (no repeat, no failure).
class TQuickHost : public IToolScriptHost {
 public:
  std::string EvalString(const std::string&, const std::string& text) override {
    return text.find(".afterExecute(") != std::string::npos || text.find(".endExecute(") != std::string::npos
               ? "1"
               : "0";
  }
  bool ExecStrings(const std::string&, const std::vector<std::string>&) override { return true; }
};

void Register() {
  static bool done = RegisterCheckerTool(990, ToolClassOf<TBenchTool>("TBenchTool"), 0);
  (void)done;
}

constexpr int kTools = 500;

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

// Runs the body and fails the benchmark unless every iteration executed `perRun` tools.
template <class F>
void Counted(benchmark::State& st, long perRun, F&& run) {
  gExecuted = 0;
  long runs = 0;
  for (auto _ : st) {
    run();
    ++runs;
  }
  if (gExecuted != perRun * runs) {
    const std::string msg = "executed " + std::to_string(gExecuted) + " of " + std::to_string(perRun * runs);
    st.SkipWithError(msg.c_str());
  }
  st.counters["tools_run"] = benchmark::Counter(static_cast<double>(gExecuted), benchmark::Counter::kAvgIterations);
}

struct ListFixture {
  TQuickHost host;
  TChecker list;
  explicit ListFixture(bool scripts, int tools = kTools) {
    Register();
    list.ScriptHost = &host;
    Fill(list, tools, scripts);
  }
};

void AddExecute(bool scripts) {
  const std::string topic = std::string("execute 500 tools") + (scripts ? ", scripts" : "");
  auto ours = [scripts](benchmark::State& st) {
    ListFixture f(scripts);
    Counted(st, kTools, [&] { f.list.ExecuteAll(-2); });
  };
  auto bare = [scripts](benchmark::State& st) {
    ListFixture f(scripts);
    Counted(st, kTools, [&] {
      for (int i = 0; i < f.list.Count(); ++i) f.list.GetTool(i)->Execute(nullptr);
    });
  };
  auto check = [scripts]() {
    ListFixture f(scripts);
    gExecuted = 0;
    f.list.ExecuteAll(-2);
    const long listed = gExecuted;
    gExecuted = 0;
    for (int i = 0; i < f.list.Count(); ++i) f.list.GetTool(i)->Execute(nullptr);
    char note[64];
    std::snprintf(note, sizeof note, "%ld and %ld of %d tools run", listed, gExecuted, kTools);
    return zylbench::Verdict{listed == kTools && gExecuted == kTools, note};
  };
  zylbench::Pair(topic, ours, bare, check, false, "bare");
}

// Flatness: 10,000 tools run once against the same 10,000 runs of a list of 10 (whose tools
// stay in the caches); told = with a listener of the list's change notices, as a view has.
void AddFlat(bool told) {
  constexpr int kLong = 10000, kShort = 10;
  const std::string topic = std::string("execute 10000 tools / 10") + (told ? ", told" : "");
  struct Listened {
    ListFixture f;
    long notices = 0;
    TConnection conn;
    Listened(int tools, bool told) : f(false, tools) {
      if (told) conn = f.list.OnToolChanged.Connect([this](int) { ++notices; });
    }
    void Run(int times) {
      for (int k = 0; k < times; ++k) f.list.ExecuteAll(-2);
    }
  };
  auto ours = [told](benchmark::State& st) {
    Listened l(kLong, told);
    Counted(st, kLong, [&] { l.Run(1); });
  };
  auto ten = [told](benchmark::State& st) {
    Listened l(kShort, told);
    Counted(st, kLong, [&] { l.Run(kLong / kShort); });
  };
  auto check = [told]() {
    Listened a(kLong, told), b(kShort, told);
    gExecuted = 0;
    a.Run(1);
    const long longRuns = gExecuted;
    gExecuted = 0;
    b.Run(kLong / kShort);
    bool same = longRuns == kLong && gExecuted == kLong && a.notices == b.notices &&
                a.notices == (told ? kLong : 0);
    for (TChecker* list : {&a.f.list, &b.f.list})
      for (int i = 0; i < list->Count(); ++i)
        same = same && list->GetTool(i)->GetResultFloat("Value") == 1.0 &&
               list->GetTool(i)->State() == toolstate::Executed;
    char note[96];
    std::snprintf(note, sizeof note, "%ld and %ld runs, %ld and %ld notices, all executed", longRuns, gExecuted,
                  a.notices, b.notices);
    return zylbench::Verdict{same, note};
  };
  zylbench::Pair(topic, ours, ten, check, false, "ten");
}

// The memory floor of the flatness pair: a list of 10,000 tools spans some megabytes (the tool
// objects with their values, allocated one after the other); writing one byte of every cache
// line of that span once, against the same number of lines of the span of 10 tools written
// 1,000 times over.
void AddMemoryFloor() {
  constexpr int kLong = 10000, kShort = 10;
  static size_t perTool = [] {
    ListFixture f(false, kLong);
    uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int i = 0; i < f.list.Count(); ++i) {
      const auto a = reinterpret_cast<uintptr_t>(f.list.GetTool(i));
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
    return ((hi - lo) / (kLong - 1) + 63) / 64 * 64;  // whole cache lines
  }();
  auto touch = [](std::vector<char>& bytes, int times) {
    long lines = 0;
    for (int k = 0; k < times; ++k)
      for (size_t at = 0; at < bytes.size(); at += 64, ++lines) bytes[at] = static_cast<char>(bytes[at] + 1);
    benchmark::DoNotOptimize(bytes.data());
    return lines;
  };
  auto ours = [touch](benchmark::State& st) {
    std::vector<char> bytes(perTool * kLong, 1);
    for (auto _ : st) touch(bytes, 1);
  };
  auto ten = [touch](benchmark::State& st) {
    std::vector<char> bytes(perTool * kShort, 1);
    for (auto _ : st) touch(bytes, kLong / kShort);
  };
  auto check = [touch]() {
    std::vector<char> a(perTool * kLong, 1), b(perTool * kShort, 1);
    const long la = touch(a, 1), lb = touch(b, kLong / kShort);
    char note[96];
    std::snprintf(note, sizeof note, "%zu bytes a tool, %ld and %ld lines", perTool, la, lb);
    return zylbench::Verdict{la == lb, note};
  };
  zylbench::Pair("touch 10000 tools' span / 10", ours, ten, check, false, "ten");
}

}  // namespace
}  // namespace zyl

int main(int argc, char** argv) {
  using namespace zyl;
  AddExecute(false);
  AddExecute(true);
  AddFlat(false);
  AddFlat(true);
  AddMemoryFloor();
  zylbench::Single("load, execute, save 500 tools", [](benchmark::State& st) {
    Register();
    TChecker source;
    Fill(source, kTools, false);
    TVrkXXInifile store("Vrk");
    source.SaveTools(store, "Tools");
    Counted(st, kTools, [&] {
      TChecker list;
      list.LoadTools(store, "Tools");
      list.ExecuteAll(-2);
      list.SaveTools(store, "Tools");
    });
  }, false, kTools);
  // Execution per tool should stay flat from short lists to long ones.
  for (int n : {10, 100, 1000, 10000}) {
    char name[64];
    std::snprintf(name, sizeof name, "execute %05d tools", n);
    zylbench::Single(name, [n](benchmark::State& st) {
      ListFixture f(false, n);
      Counted(st, n, [&] { f.list.ExecuteAll(-2); });
    }, false, n);
  }
  zylbench::Single("create and execute 1000 tools", [](benchmark::State& st) {
    Register();
    Counted(st, 1000, [&] {
      TChecker list;
      for (int i = 0; i < 1000; ++i) {
        TCustomCheckerTool* t = list.AddTool(list.Count(), "TBenchTool", "T" + std::to_string(i));
        t->ImageIndex = -1;
      }
      list.ExecuteAll(-2);
    });
  }, false, 1000);
  return zylbench::Main(argc, argv, "tool-list execution");
}
