// A write that fails part-way: the work runs in a child process whose files cannot grow past
// a limit, so the write stops with an error (EFBIG, not a signal) after some bytes went out.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <functional>

namespace zyl::test {

// Whether `write` succeeded in the child (false also when it threw or the child died).
inline bool SucceedsWithFileLimit(size_t limit, const std::function<bool()>& write) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    int code = 3;
    try {
      code = write() ? 0 : 4;
    } catch (...) {
      code = 5;
    }
    _exit(code);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zyl::test
