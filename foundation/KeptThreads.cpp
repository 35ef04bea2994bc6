/*
 * Shares the numbered parts of a job between the caller and a pool of detached threads. The job
 * sits on the caller's stack and is queued by pointer; the caller and the kept threads draw part
 * numbers from one atomic counter, so no part runs twice. One mutex guards the queue, the running
 * counts and the thread count, and bodies run with it released.
 */
#include "foundation/KeptThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zyl {

namespace {

struct TJob {
  const std::function<void(int)>* body = nullptr;
  int n = 0;
  std::atomic<int> next{1};  // the next part to hand out (part 0 is the caller's)
  int running = 0;           // parts kept threads are running (under the pool's lock)
};

class TKeptThreads {
 public:
  void Run(int n, const std::function<void(int)>& body) {
    TJob job;
    job.body = &body, job.n = n;
    {
      std::lock_guard<std::mutex> g(m_);
      jobs_.push_back(&job);
      for (; threads_ < n - 1 && threads_ < kMaxThreads; ++threads_) std::thread([this] { Loop(); }).detach();
    }
    work_.notify_all();
    body(0);
    for (int p; (p = job.next.fetch_add(1)) < n;) body(p);
    // The queue points into this stack frame, so the job must be out of it before Run returns. A
    // kept thread may have dropped it already, so not finding it is normal.
    std::unique_lock<std::mutex> lk(m_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if (*it == &job) {
        jobs_.erase(it);
        break;
      }
    done_.wait(lk, [&] { return job.running == 0; });
  }

 private:
  static constexpr int kMaxThreads = 255;

  void Loop() {
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      TJob* job = nullptr;
      while (!jobs_.empty() && !job) {
        if (jobs_.front()->next.load() < jobs_.front()->n)
          job = jobs_.front();
        else
          jobs_.pop_front();
      }
      if (!job) {
        work_.wait(lk);
        continue;
      }
      // Drawing the number and raising running happen under one hold of the lock, so the caller
      // cannot see 0 running in between. The caller draws without the lock, hence the second test
      // against n.
      const int p = job->next.fetch_add(1);
      if (p >= job->n) continue;
      ++job->running;
      lk.unlock();
      (*job->body)(p);
      lk.lock();
      if (--job->running == 0) done_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable work_, done_;
  std::deque<TJob*> jobs_;
  int threads_ = 0;
};

}  // namespace

void RunOnKeptThreads(int n, const std::function<void(int)>& body) {
  if (n <= 1) {
    if (n == 1) body(0);
    return;
  }
  // never destroyed: its threads wait on it until the process ends
  static TKeptThreads* const pool = new TKeptThreads;
  pool->Run(n, body);
}

void RunRangeOnKeptThreads(int threads, int count, int chunk, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  chunk = std::max(1, chunk);
  // Rounded up: count 10 with chunk 4 gives 3 pieces, [0, 4), [4, 8) and [8, 10).
  const int pieces = (count + chunk - 1) / chunk;
  std::atomic<int> next{0};
  RunOnKeptThreads(std::clamp(threads, 1, pieces), [&](int) {
    for (int k; (k = next.fetch_add(1)) < pieces;) body(k * chunk, std::min(count, (k + 1) * chunk));
  });
}

}  // namespace zyl
