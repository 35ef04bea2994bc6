/*
 * Runs one tool's Execute on a worker thread and turns the outcome into the tool's state. The
 * constructor swaps a new array state into the tool, Start launches Run unless a thread is still
 * joinable, and the destructor joins before it puts the saved state back. Run catches what Execute
 * throws, since an exception leaving the thread function would terminate the process.
 */
#include "checker/ToolThread.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "checker/CustomCheckerTool.h"
#include "foundation/ArrBinding.h"

namespace zyl {

namespace {
thread_local TToolThread* currentThread = nullptr;
}

TToolThread* TToolThread::Current() { return currentThread; }

TToolThread::TToolThread(TCustomCheckerTool& tool, int64_t elapsedNs, void* image)
    : tool_(tool), image_(image), savedState_(tool.ArrState), elapsedNs_(elapsedNs) {
  threadState_ = NewThreadArrState();
  if (threadState_) tool_.ArrState = threadState_;
}

TToolThread::~TToolThread() {
  Join();
  // Join must come first, as Execute may still be working in the thread's state; the tool has its
  // saved state back before the other is deleted.
  tool_.ArrState = savedState_;
  if (threadState_) delArrState(threadState_, savedState_);
}

void TToolThread::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void TToolThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TToolThread::Run() {
  currentThread = this;
  auto t0 = std::chrono::steady_clock::now();
  try {
    succeeded_ = tool_.Execute(image_);
    tool_.SetState(succeeded_ ? toolstate::Executed : toolstate::Error);
  } catch (const std::exception& e) {
    succeeded_ = false;
    tool_.SetState(toolstate::Error);
    tool_.ReferenceValid = false;
    char buf[1024];
    std::snprintf(buf, sizeof buf, "ERROR EXECUTING %s [%s] (%s)", tool_.GetName().c_str(),
                  tool_.ClassName().c_str(), e.what());
    tool_.ReportError(buf);
  } catch (...) {
    succeeded_ = false;
    tool_.SetState(toolstate::Error);
    tool_.ReferenceValid = false;
    tool_.ReportError("ERROR EXECUTING " + tool_.GetName() + " [" + tool_.ClassName() +
                      "] (unknown exception)");
  }
  // Not atomic, so read the time and the success flag only after Join.
  elapsedNs_ += std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - t0)
                    .count();
  currentThread = nullptr;
}

}  // namespace zyl
