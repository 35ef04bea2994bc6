/*
 * Hands tasks to the main thread, either through an installed poster or through a first-in,
 * first-out queue drained by ProcessMainThreadQueue. One mutex guards the queue and the poster,
 * and neither tasks nor the poster run while it is held. The main thread's id is kept apart as an
 * atomic, so checking it takes no lock.
 */
#include "foundation/MainThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace zyl {
namespace {

struct Queue {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<MainThreadTask> tasks;
  std::shared_ptr<MainThreadPoster> poster;
  std::atomic<std::thread::id> mainId{std::this_thread::get_id()};
};

Queue& queue() {
  static Queue q;
  return q;
}

// Fixes the main thread as the one that loads the library.
struct MainThreadInit {
  // Building the queue at load time records the loading thread's id; otherwise the first thread to
  // use it would be recorded.
  MainThreadInit() { queue(); }
} gInit;

}  // namespace

void PostToMainThread(MainThreadTask task) {
  Queue& q = queue();
  std::shared_ptr<MainThreadPoster> poster;
  {
    std::lock_guard<std::mutex> lock(q.mu);
    // The shared pointer keeps the poster alive during the call below, even if another thread
    // replaces it meanwhile.
    poster = q.poster;
    if (!poster) {
      q.tasks.push_back(std::move(task));
      q.cv.notify_all();
      return;
    }
  }
  (*poster)(std::move(task));
}

MainThreadPoster SetMainThreadPoster(MainThreadPoster poster) {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mu);
  std::shared_ptr<MainThreadPoster> old = q.poster;
  // Tasks already queued are not passed to the new poster; they stay until ProcessMainThreadQueue
  // runs them.
  q.poster = poster ? std::make_shared<MainThreadPoster>(std::move(poster)) : nullptr;
  return old ? *old : MainThreadPoster();
}

int ProcessMainThreadQueue(std::chrono::milliseconds wait) {
  Queue& q = queue();
  std::deque<MainThreadTask> run;
  {
    std::unique_lock<std::mutex> lock(q.mu);
    if (q.tasks.empty() && wait.count() > 0) q.cv.wait_for(lock, wait, [&] { return !q.tasks.empty(); });
    // Swapping the list out lets a task post again without deadlock; what it adds to the queue
    // waits for the next call.
    run.swap(q.tasks);
  }
  int n = 0;
  for (auto& t : run) {
    t();
    ++n;
  }
  return n;
}

void SetMainThread() { queue().mainId.store(std::this_thread::get_id()); }

bool IsMainThread() { return queue().mainId.load() == std::this_thread::get_id(); }

bool MainThreadChecksEnabled() {
#ifndef NDEBUG
  return true;
#else
  static const bool enabled = [] {
    const char* v = std::getenv("ZYL_CHECK_MAIN_THREAD");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return enabled;
#endif
}

void MainThreadCheckFailed(const char* where) {
  std::fprintf(stderr, "ZYL_ASSERT_MAIN_THREAD failed: %s called outside the main thread\n",
               where ? where : "?");
  std::fflush(stderr);
  std::abort();
}

}  // namespace zyl
