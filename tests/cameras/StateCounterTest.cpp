/*
 * Checks that TStateCounter counts open units per namespace name, within one process and across
 * two. The process tests fork after the parent has taken its own unit, and two pipes fix the
 * order: the child reports its unit, the parent counts, then the child counts and ends. Whether
 * the child releases first decides what the parent must cope with after waitpid.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CameraTestUtil.h"
#include "cameras/StateCounter.h"

namespace zyl {
namespace {

TEST(TStateCounterTest, CountsAcquiredUnitsOfItsNamespace) {
  camtest::PrivateNamespace ns("Count");
  // -1 means that no counter exists under this name yet; once counters are constructed the answer
  // becomes 0, even though none has acquired.
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), -1);  // never used
  TStateCounter a(nullptr, ns.name, false), b(nullptr, ns.name, false);
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 0);
  EXPECT_TRUE(a.Acquire());
  EXPECT_TRUE(a.Acquire());  // already open: no second unit
  EXPECT_TRUE(b.Acquire());
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 2);
  b.Release();
  // A second release must not give back a unit of a: the count below stays at 1.
  b.Release();
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 1);
  {
    TStateCounter c(nullptr, ns.name, true);
    EXPECT_TRUE(c.IsOpen());
    EXPECT_EQ(TStateCounter::CountOpen(ns.name), 2);
  }
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 1);
  camtest::PrivateNamespace other("Other");
  TStateCounter d(nullptr, other.name, true);
  EXPECT_EQ(TStateCounter::CountOpen(other.name), 1);
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 1);
}

// The child acquires one unit, tells the parent, waits for its word, then releases (or
// ends without releasing).
void RunChild(const std::string& ns, int toParent, int fromParent, bool release) {
  // Created with new so that releasing is a choice: only the delete below runs the destructor, and
  // _exit would run none.
  TStateCounter* c = new TStateCounter(nullptr, ns, true);
  char ok = c->IsOpen() ? 'o' : 'x';
  if (write(toParent, &ok, 1) != 1) _exit(2);
  char go;
  if (read(fromParent, &go, 1) != 1) _exit(3);
  int seen = TStateCounter::CountOpen(ns);
  if (write(toParent, &seen, sizeof seen) != sizeof seen) _exit(4);
  if (release) delete c;
  _exit(0);
}

TEST(TStateCounterTest, TwoProcessesSeeEachOthersOpenPorts) {
  camtest::PrivateNamespace ns("Fork");
  TStateCounter mine(nullptr, ns.name, true);
  int up[2], down[2];
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // RunChild ends in _exit on every path, so the child never goes on into the parent's part of the
  // test or destroys its copy of mine.
  if (pid == 0) RunChild(ns.name, up[1], down[0], true);
  char ok = 0;
  ASSERT_EQ(read(up[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'o');
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 2);
  char go = 'g';
  ASSERT_EQ(write(down[1], &go, 1), 1);
  int childSeen = 0;
  ASSERT_EQ(read(up[0], &childSeen, sizeof childSeen), static_cast<ssize_t>(sizeof childSeen));
  EXPECT_EQ(childSeen, 2);
  int status = 0;
  // Waiting for the child's end makes the next count definite; before that its release might still
  // be under way.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 1);
  mine.Release();
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 0);
  for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
}

TEST(TStateCounterTest, UnitsOfAProcessThatEndedWithoutReleasingAreRecovered) {
  camtest::PrivateNamespace ns("Crash");
  TStateCounter mine(nullptr, ns.name, true);
  int up[2], down[2];
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) RunChild(ns.name, up[1], down[0], false);
  char ok = 0;
  ASSERT_EQ(read(up[0], &ok, 1), 1);
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 2);
  char go = 'g';
  ASSERT_EQ(write(down[1], &go, 1), 1);
  int seen = 0;
  ASSERT_EQ(read(up[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
  waitpid(pid, nullptr, 0);
  // the child's unit is still taken in the semaphore, but its holder is gone
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 1);
  // Counted twice, so that recovering the lost unit is shown not to take away the parent's unit on
  // the next call.
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 1);
  mine.Release();
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 0);
  for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
}

}  // namespace
}  // namespace zyl
