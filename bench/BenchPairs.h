// Paired benchmarks: ours beside OpenCV (or beside the bare job) doing the same work, each at
// one thread and at all threads, repetitions interleaved at random, both outputs checked
// against each other before anything is timed.  The summary prints one line per pair:
// median times, the ratio ours / theirs at each thread count, and the check's verdict.
//
//   zylbench::Pair("Integral 2048", ours, theirs, check);
//   return zylbench::Main(argc, argv, "title");
//
// A body receives the benchmark state; the thread count is already set (cv::setNumThreads,
// which our parallel loops follow too) and is st.range(0).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

namespace zylbench {

using Body = std::function<void(benchmark::State&)>;

// A check answers whether both sides agree, with a short note ("identical", "max |d| 1").
struct Verdict {
  bool ok = false;
  std::string note;
};
using Check = std::function<Verdict()>;

inline int AllThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

struct PairInfo {
  std::string topic, ours, theirs, oursName, theirsName;
  Check check;
  Verdict verdict;
};

inline std::vector<PairInfo>& Pairs() {
  static std::vector<PairInfo> p;
  return p;
}

// Sets OpenCV's (and so our) thread count for one benchmark run.
class Threads {
 public:
  explicit Threads(int n) : old_(cv::getNumThreads()) { cv::setNumThreads(n); }
  ~Threads() { cv::setNumThreads(old_); }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;

 private:
  int old_;
};

inline void Register(const std::string& name, Body body, bool allThreads) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& st) {
    Threads scope(static_cast<int>(st.range(0)));
    body(st);
  });
  b->Arg(1);
  if (allThreads && AllThreads() > 1) b->Arg(AllThreads());
  b->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// theirsLabel names the other side in the table ("OpenCV" unless said otherwise).
inline void Pair(const std::string& topic, Body ours, Body theirs, Check check, bool allThreads = true,
                 const std::string& theirsLabel = "cv") {
  std::string key;
  for (char c : topic) key += (c == ' ' || c == '/' || c == ',') ? '_' : c;
  PairInfo info{topic, "ours", theirsLabel, "Ours_" + key, (theirsLabel == "cv" ? "Cv_" : "Bare_") + key,
                std::move(check), {}};
  Register(info.oursName, std::move(ours), allThreads);
  Register(info.theirsName, std::move(theirs), allThreads);
  Pairs().push_back(std::move(info));
}

inline std::map<std::string, double>& ItemsOf() {
  static std::map<std::string, double> m;
  return m;
}

// A single benchmark without partner (scaling rows); listed with its time, and with the time
// per item when items > 0.
inline void Single(const std::string& name, Body body, bool allThreads = true, double items = 0) {
  if (items > 0) ItemsOf()[name] = items;
  Register(name, std::move(body), allThreads);
}

// Keeps every repetition's time per iteration; the summary takes medians.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        times[r.run_name.function_name + "/" + r.run_name.args].push_back(r.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(runs);
  }
  double Median(const std::string& name, int threads) const {
    auto it = times.find(name + "/" + std::to_string(threads));
    if (it == times.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> times;
};

inline void PrintTime(double t) {
  if (t < 0)
    std::printf(" %10s", "-");
  else if (t >= 10000)
    std::printf(" %8.1fms", t / 1000);
  else
    std::printf(" %8.1fus", t);
}

// What a program's runs take unless the command line says otherwise; long runs want more
// repetitions, a longer minimum time or a warm-up.
struct Defaults {
  int repetitions = 5;
  double minTime = 0.1;  // seconds per repetition
  double warmup = 0;     // seconds before the first
};

// Runs the checks, then the benchmarks (interleaved repetitions unless the command line says
// otherwise), then prints the table.  A failed check is printed, and its pair still timed.
inline int Main(int argc, char** argv, const char* title, const Defaults& d = {}) {
  std::vector<std::string> args(argv, argv + argc);
  auto has = [&](const char* flag) {
    return std::any_of(args.begin(), args.end(), [&](const std::string& a) { return a.rfind(flag, 0) == 0; });
  };
  if (!has("--benchmark_repetitions")) args.push_back("--benchmark_repetitions=" + std::to_string(d.repetitions));
  if (!has("--benchmark_enable_random_interleaving")) args.push_back("--benchmark_enable_random_interleaving=true");
  if (!has("--benchmark_min_time")) args.push_back("--benchmark_min_time=" + std::to_string(d.minTime));
  if (d.warmup > 0 && !has("--benchmark_min_warmup_time"))
    args.push_back("--benchmark_min_warmup_time=" + std::to_string(d.warmup));
  if (!has("--benchmark_report_aggregates_only")) args.push_back("--benchmark_report_aggregates_only=false");
  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  int n = static_cast<int>(cargs.size());
  benchmark::Initialize(&n, cargs.data());
  if (benchmark::ReportUnrecognizedArguments(n, cargs.data())) return 1;
  // Checks only for the pairs the filter keeps.
  std::string filter = ".";
  for (const std::string& a : args)
    if (a.rfind("--benchmark_filter=", 0) == 0) filter = a.substr(19);
  const std::regex keep(filter);
  bool allOk = true;
  for (PairInfo& p : Pairs()) {
    if (!std::regex_search(p.oursName + "/1", keep) && !std::regex_search(p.theirsName + "/1", keep)) continue;
    p.verdict = p.check ? p.check() : Verdict{true, "-"};
    allOk = allOk && p.verdict.ok;
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const int all = AllThreads();
  std::printf("\n%s (median of the repetitions; ratio = ours / theirs)\n", title);
  std::printf("%-34s %10s %10s %6s   %10s %10s %6s   %s\n", "routine", "ours 1t", "theirs 1t", "ratio",
              ("ours " + std::to_string(all) + "t").c_str(), ("theirs " + std::to_string(all) + "t").c_str(), "ratio",
              "output check");
  for (const PairInfo& p : Pairs()) {
    const double o1 = collector.Median(p.oursName, 1), c1 = collector.Median(p.theirsName, 1);
    const double oa = collector.Median(p.oursName, all), ca = collector.Median(p.theirsName, all);
    if (o1 < 0 && c1 < 0 && oa < 0 && ca < 0) continue;  // filtered out
    std::printf("%-34s", p.topic.c_str());
    PrintTime(o1);
    PrintTime(c1);
    if (o1 > 0 && c1 > 0) std::printf(" %6.2f", o1 / c1); else std::printf(" %6s", "-");
    std::printf("  ");
    PrintTime(oa);
    PrintTime(ca);
    if (oa > 0 && ca > 0) std::printf(" %6.2f", oa / ca); else std::printf(" %6s", "-");
    std::printf("   %s%s\n", p.verdict.ok ? "" : "FAILED: ", p.verdict.note.c_str());
  }
  bool singles = false;
  for (const auto& [name, v] : collector.times) {
    bool paired = false;
    for (const PairInfo& p : Pairs())
      if (name.rfind(p.oursName + "/", 0) == 0 || name.rfind(p.theirsName + "/", 0) == 0) paired = true;
    if (paired) continue;
    if (!singles) std::printf("\nunpaired (median):\n");
    singles = true;
    const size_t slash = name.rfind('/');
    const std::string base = name.substr(0, slash);
    std::printf("  %-40s %3st", base.c_str(), name.substr(slash + 1).c_str());
    const double t = collector.Median(base, std::stoi(name.substr(slash + 1)));
    PrintTime(t);
    if (auto it = ItemsOf().find(base); it != ItemsOf().end() && t > 0)
      std::printf("   %9.3fus per item (%.0f items)", t / it->second, it->second);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return allOk ? 0 : 2;
}

}  // namespace zylbench
