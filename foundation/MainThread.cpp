#include "foundation/MainThread.h"

#include <condition_variable>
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
  std::thread::id mainId = std::this_thread::get_id();
};

Queue& queue() {
  static Queue q;
  return q;
}

// Fixes the main thread as the one that loads the library.
struct MainThreadInit {
  MainThreadInit() { queue(); }
} gInit;

}  // namespace

void PostToMainThread(MainThreadTask task) {
  Queue& q = queue();
  std::shared_ptr<MainThreadPoster> poster;
  {
    std::lock_guard<std::mutex> lock(q.mu);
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
  q.poster = poster ? std::make_shared<MainThreadPoster>(std::move(poster)) : nullptr;
  return old ? *old : MainThreadPoster();
}

int ProcessMainThreadQueue(std::chrono::milliseconds wait) {
  Queue& q = queue();
  std::deque<MainThreadTask> run;
  {
    std::unique_lock<std::mutex> lock(q.mu);
    if (q.tasks.empty() && wait.count() > 0) q.cv.wait_for(lock, wait, [&] { return !q.tasks.empty(); });
    run.swap(q.tasks);
  }
  int n = 0;
  for (auto& t : run) {
    t();
    ++n;
  }
  return n;
}

void SetMainThread() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mu);
  q.mainId = std::this_thread::get_id();
}

bool IsMainThread() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mu);
  return q.mainId == std::this_thread::get_id();
}

}  // namespace zyl
