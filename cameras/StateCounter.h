// Port state across processes: every open port holds one unit of the named semaphore of
// its namespace, so any process can count the open ports of a namespace.  Beside the
// semaphore a shared table records which process holds how many units; units of a
// process that no longer exists are given back before counting.
#pragma once

#include <string>

namespace zyl {

class TCamera;

class TStateCounter {
 public:
  // owner: the camera whose port it counts (may be null).
  TStateCounter(const TCamera* owner, const std::string& nameSpace, bool open);
  ~TStateCounter();
  TStateCounter(const TStateCounter&) = delete;
  TStateCounter& operator=(const TStateCounter&) = delete;

  const TCamera* Owner() const { return owner_; }
  const std::string& NameSpace() const { return nameSpace_; }
  // Takes one unit (zero time-out); answers whether the state is open.
  bool Acquire();
  void Release();
  bool IsOpen() const { return open_; }

  // Open ports of the namespace over all processes; -1 when the guard is not obtained
  // within its time or no process has used the namespace.
  static int CountOpen(const std::string& nameSpace);
  // Removes the namespace's named objects (tests and tools; open handles stay valid).
  static void Unlink(const std::string& nameSpace);

 private:
  const TCamera* owner_;
  std::string nameSpace_;
  void* sem_ = nullptr;  // sem_t*
  bool open_ = false;
};

}  // namespace zyl
