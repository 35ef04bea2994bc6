/*
 * Counts the open ports of a namespace by what is missing from a named semaphore that starts at
 * kStateMax. Acquire takes a unit and notes it in a shared table under the process's pid and start
 * time; Release posts the unit and lowers the note. A process that dies leaves its units taken, so
 * Acquire and CountOpen run RecoverStale before they try the semaphore. One guard semaphore,
 * common to the namespaces, is requested around these steps.
 */
#include "cameras/StateCounter.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace zyl {

namespace {

constexpr unsigned kStateMax = 2147483647u;
constexpr int kHolderSlots = 256;

// One process's units in a namespace; start identifies the process against pid reuse.
struct THolder {
  int32_t pid;
  int32_t units;
  uint64_t start;
};
struct THolderTable {
  THolder slots[kHolderSlots];
};

const char* kGuardName = "/ZYL_INSTANCE_COUNTER_";

std::string StateName(const std::string& ns) { return "/ZYL_INSTANCE_COUNTER_STATE_" + ns; }
std::string HolderName(const std::string& ns) { return "/ZYL_INSTANCE_COUNTER_HOLDERS_" + ns; }

// Start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat); 0
// when the process does not exist.
uint64_t ProcessStart(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::ifstream f(path);
  if (!f) return 0;
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or parentheses, so the
  // fields are counted from the last one.
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  // fields after the name start with field 3 (state); field 22 is the start time
  for (int i = 3; i < 22 && rest >> field; ++i) {
  }
  uint64_t start = 0;
  rest >> start;
  return start;
}

bool HolderAlive(const THolder& h) {
  if (h.pid <= 0) return false;
  // Signal 0 sends nothing and only tests for the process; EPERM means that it exists but belongs
  // to another user.
  if (kill(h.pid, 0) != 0 && errno != EPERM) return false;
  return ProcessStart(h.pid) == h.start;
}

sem_t* Guard() {
  static sem_t* guard = [] {
    sem_t* s = sem_open(kGuardName, O_CREAT, 0666, 1);
    return s == SEM_FAILED ? nullptr : s;
  }();
  return guard;
}

// Holds the guard for its scope when it was obtained within 1000 ms.
class TGuardLock {
 public:
  TGuardLock() {
    sem_t* g = Guard();
    if (!g) return;
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 1;
    // The deadline is an absolute time, so retrying after a signal does not lengthen the wait.
    while (sem_timedwait(g, &until) != 0) {
      if (errno != EINTR) return;
    }
    held_ = true;
  }
  ~TGuardLock() {
    if (held_) sem_post(Guard());
  }
  bool Held() const { return held_; }

 private:
  bool held_ = false;
};

THolderTable* MapHolders(const std::string& ns, bool create) {
  int fd = shm_open(HolderName(ns).c_str(), create ? (O_RDWR | O_CREAT) : O_RDWR, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A newly created object has size 0. Growing it fills it with zeros, which reads as a table of
  // free slots.
  if (fstat(fd, &st) != 0 || (st.st_size < static_cast<off_t>(sizeof(THolderTable)) &&
                              ftruncate(fd, sizeof(THolderTable)) != 0)) {
    close(fd);
    return nullptr;
  }
  void* p = mmap(nullptr, sizeof(THolderTable), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<THolderTable*>(p);
}

void UnmapHolders(THolderTable* t) {
  if (t) munmap(t, sizeof(THolderTable));
}

// Gives back the units of holders that no longer exist.
void RecoverStale(THolderTable* t, sem_t* sem) {
  if (!t) return;
  for (THolder& h : t->slots) {
    if (h.units <= 0 || HolderAlive(h)) continue;
    for (int i = 0; i < h.units; ++i) sem_post(sem);
    // Emptying the slot keeps the same units from being given back twice.
    h = THolder{};
  }
}

// Adds delta units to this process's slot.
void RecordUnits(THolderTable* t, int delta) {
  if (!t) return;
  const pid_t self = getpid();
  // cached per pid: a forked child must not take its parent's start time
  static pid_t cachedPid = 0;
  static uint64_t cachedStart = 0;
  if (cachedPid != self) cachedPid = self, cachedStart = ProcessStart(self);
  const uint64_t selfStart = cachedStart;
  THolder* free = nullptr;
  for (THolder& h : t->slots) {
    if (h.pid == self && h.start == selfStart) {
      h.units += delta;
      if (h.units <= 0) h = THolder{};
      return;
    }
    // Remembers the first free slot but searches on, as this process's own entry may come later.
    if (!free && h.units <= 0) free = &h;
  }
  if (delta > 0 && free) *free = THolder{self, delta, selfStart};
}

}  // namespace

TStateCounter::TStateCounter(const TCamera* owner, const std::string& nameSpace, bool open)
    : owner_(owner), nameSpace_(nameSpace) {
  {
    TGuardLock guard;
    // The initial value counts only when the semaphore is created; an existing one keeps its
    // present value.
    sem_t* s = sem_open(StateName(nameSpace_).c_str(), O_CREAT, 0666, kStateMax);
    if (s != SEM_FAILED) sem_ = s;
  }
  if (open) Acquire();
}

TStateCounter::~TStateCounter() {
  Release();
  if (sem_) sem_close(static_cast<sem_t*>(sem_));
}

bool TStateCounter::Acquire() {
  if (open_) return true;
  if (!sem_) return false;
  TGuardLock guard;
  sem_t* s = static_cast<sem_t*>(sem_);
  THolderTable* t = MapHolders(nameSpace_, true);
  // Must come before this process takes its unit, so that units left by dead holders are available
  // again.
  RecoverStale(t, s);
  if (sem_trywait(s) == 0) {
    open_ = true;
    RecordUnits(t, 1);
  }
  UnmapHolders(t);
  return open_;
}

void TStateCounter::Release() {
  if (!open_) return;
  TGuardLock guard;
  sem_post(static_cast<sem_t*>(sem_));
  THolderTable* t = MapHolders(nameSpace_, false);
  RecordUnits(t, -1);
  UnmapHolders(t);
  // Together with the test at the top, this makes a repeated Release harmless, including the one
  // from the destructor.
  open_ = false;
}

int TStateCounter::CountOpen(const std::string& nameSpace) {
  TGuardLock guard;
  if (!guard.Held()) return -1;
  // Without O_CREAT, a namespace nobody has used is reported as -1 instead of being created.
  sem_t* s = sem_open(StateName(nameSpace).c_str(), 0);
  if (s == SEM_FAILED) return -1;
  THolderTable* t = MapHolders(nameSpace, false);
  RecoverStale(t, s);
  UnmapHolders(t);
  int result = -1;
  if (sem_trywait(s) == 0) {
    int p = 0;
    sem_getvalue(s, &p);
    // The value was read with one unit taken by this call, hence the extra 1. With two ports open
    // it reads 2147483644, and 2147483647 - 1 - 2147483644 gives 2.
    if (sem_post(s) == 0) result = static_cast<int>(kStateMax - 1u - static_cast<unsigned>(p));
  } else if (errno == EAGAIN) {
    result = static_cast<int>(kStateMax);  // every unit taken
  }
  sem_close(s);
  return result;
}

void TStateCounter::Unlink(const std::string& nameSpace) {
  sem_unlink(StateName(nameSpace).c_str());
  shm_unlink(HolderName(nameSpace).c_str());
}

}  // namespace zyl
