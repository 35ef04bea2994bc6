// The way engine code reaches the user-interface thread.  The control installs a poster
// that queues onto the Qt event loop; without one, work waits in a plain queue until the
// main thread calls ProcessMainThreadQueue (headless use and tests).
#pragma once

#include <chrono>
#include <functional>

namespace zyl {

using MainThreadTask = std::function<void()>;
using MainThreadPoster = std::function<void(MainThreadTask)>;

// Runs `task` later on the main thread; safe from any thread.
void PostToMainThread(MainThreadTask task);

// Installs the poster (empty restores the plain queue); answers the previous one.
MainThreadPoster SetMainThreadPoster(MainThreadPoster poster);

// Runs the queued tasks (plain queue only); waits up to `wait` for the first one.
// Answers the number of tasks run.
int ProcessMainThreadQueue(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// Marks the calling thread as the main thread (the loading thread by default).
void SetMainThread();
bool IsMainThread();

// Main-thread-only entry points assert it: always in debug builds, and in other builds when
// the environment sets ZYL_CHECK_MAIN_THREAD (the tests do).  A failed check names the
// entry point on stderr and aborts.
bool MainThreadChecksEnabled();
void MainThreadCheckFailed(const char* where);

}  // namespace zyl

#define ZYL_ASSERT_MAIN_THREAD()                                               \
  do {                                                                         \
    if (::zyl::MainThreadChecksEnabled() && !::zyl::IsMainThread())            \
      ::zyl::MainThreadCheckFailed(__func__);                                  \
  } while (false)

namespace zyl {

}  // namespace zyl
