// A worker thread that runs one tool's Execute in an array state of its own; created when
// the tool is queued and started, joined and destroyed at the tool list's barrier.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "checker/ReportKind.h"
#include "platform/kravik/Kravik.h"

namespace zyl {

class TCustomCheckerTool;

class TToolThread {
 public:
  struct TReport {
    TReportKind Kind;
    TReportSender* Sender;
    std::string Text;
  };

  // Saves the tool's state and gives the tool a new one (NewThreadArrState).
  TToolThread(TCustomCheckerTool& tool, int64_t elapsedNs, void* image);
  // Joins, deletes the thread's state (kept arrays pass to the tool's own state) and gives
  // the tool its state back.
  ~TToolThread();
  TToolThread(const TToolThread&) = delete;
  TToolThread& operator=(const TToolThread&) = delete;

  void Start();
  void Join();
  TCustomCheckerTool& Tool() const { return tool_; }
  // Time before the thread plus the time of its Execute.
  int64_t ElapsedNs() const { return elapsedNs_; }
  bool Succeeded() const { return succeeded_; }
  // Reports the tool made on the worker, fired on the main thread at the barrier.
  std::vector<TReport>& Reports() { return reports_; }
  // The thread of the calling worker; none on other threads.
  static TToolThread* Current();

 private:
  void Run();
  TCustomCheckerTool& tool_;
  void* image_;
  kravik::ArrState savedState_;
  kravik::ArrState threadState_;
  int64_t elapsedNs_;
  bool succeeded_ = false;
  std::thread thread_;
  std::vector<TReport> reports_;
};

}  // namespace zyl
