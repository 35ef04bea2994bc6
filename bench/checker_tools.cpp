// deps: zyl_checker
// Tool-list bookkeeping: building lists of 10 … 10,000 trivial tools (appended one by one,
// each checked against every name already in the list, each referring to the one before it),
// inside and outside an update, per tool; lookups by name and dependency checks at 1,000 tools.
// Building should grow linearly: the time per tool stays flat across the scaling rows, and a
// list of 10,000 is built in the time of 1,000 lists of 10.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchPairs.h"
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
int Fill(TChecker& list, int n, bool update) {
  if (update) list.BeginUpdate();
  for (int i = 0; i < n; ++i) {
    TCustomCheckerTool* t = list.AddTool(i, "TBenchTool", "Tool" + std::to_string(i));
    if (i > 0) t->SetReference(list.GetTool(i - 1));
  }
  if (update) list.EndUpdate();
  return list.Count();
}

void AddBuild(int n, bool update) {
  char name[64];
  std::snprintf(name, sizeof name, "build %s %05d tools", update ? "in update " : "one by one", n);
  zylbench::Single(name, [n, update](benchmark::State& st) {
    Register();
    for (auto _ : st) {
      TChecker list;
      if (Fill(list, n, update) != n) st.SkipWithError("tools missing");
      benchmark::DoNotOptimize(list.Count());
    }
  }, false, n);
}

// Flatness: a list of 10,000 tools built (and freed) against 1,000 lists of 10 built one
// after another, one by one in both.
void AddFlatBuild() {
  constexpr int kLong = 10000, kShort = 10;
  auto ours = [](benchmark::State& st) {
    Register();
    for (auto _ : st) {
      TChecker list;
      if (Fill(list, kLong, false) != kLong) st.SkipWithError("tools missing");
    }
  };
  auto ten = [](benchmark::State& st) {
    Register();
    for (auto _ : st)
      for (int k = 0; k < kLong / kShort; ++k) {
        TChecker list;
        if (Fill(list, kShort, false) != kShort) st.SkipWithError("tools missing");
      }
  };
  auto check = []() {
    Register();
    TChecker a, b;
    const int built = Fill(a, kLong, false) + Fill(b, kShort, false);
    bool same = built == kLong + kShort;
    for (TChecker* list : {&a, &b})
      for (int i = 0; i < list->Count(); ++i)
        same = same && list->FindTool("Tool" + std::to_string(i)) == list->GetTool(i) &&
               list->GetTool(i)->Reference() == (i > 0 ? list->GetTool(i - 1) : nullptr);
    return zylbench::Verdict{same, std::to_string(built) + " tools, names and references found"};
  };
  zylbench::Pair("build 10000 tools / 10", ours, ten, check, false, "ten");
}

}  // namespace

int main(int argc, char** argv) {
  AddFlatBuild();
  for (bool update : {false, true})
    for (int n : {10, 100, 1000, 10000}) AddBuild(n, update);
  zylbench::Single("find 143 names at 1000 tools", [](benchmark::State& st) {
    Register();
    TChecker list;
    Fill(list, 1000, true);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; i += 7) names.push_back("Tool" + std::to_string(i));
    for (auto _ : st)
      for (const std::string& n : names) benchmark::DoNotOptimize(list.FindTool(n));
  }, false, 143);
  zylbench::Single("find result item at 1000 tools", [](benchmark::State& st) {
    Register();
    TChecker list;
    Fill(list, 1000, true);
    for (auto _ : st) benchmark::DoNotOptimize(list.FindResultItem("Tool777.Value"));
  }, false);
  zylbench::Single("can delete one of 1000 tools", [](benchmark::State& st) {
    Register();
    TChecker list;
    Fill(list, 1000, true);
    for (auto _ : st) benchmark::DoNotOptimize(list.CanDeleteTools({500}));
  }, false);
  zylbench::Single("move limit at 1000 tools", [](benchmark::State& st) {
    Register();
    TChecker list;
    Fill(list, 1000, true);
    for (auto _ : st) benchmark::DoNotOptimize(list.MoveLimit({999}, true));
  }, false);
  return zylbench::Main(argc, argv, "tool lists");
}
