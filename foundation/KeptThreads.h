// Threads kept for the life of the process, for work dealt over several threads many times a
// second (starting a thread costs tens of microseconds).
#pragma once

#include <functional>

namespace zyl {

// Runs body(0 … n−1) and returns when every part has returned: body(0) on the calling
// thread, the others on kept threads (started as needed, at most 255).  A part no kept thread
// has taken by the time the caller's own part is done runs on the caller, so nested and
// concurrent calls never wait for one another.  body must not throw.
void RunOnKeptThreads(int n, const std::function<void(int)>& body);

// Runs body(begin, end) over [0, count) in pieces of `chunk` (the last one shorter) on up to
// `threads` threads as above, each taking the next piece as it comes free.
void RunRangeOnKeptThreads(int threads, int count, int chunk, const std::function<void(int, int)>& body);

}  // namespace zyl
