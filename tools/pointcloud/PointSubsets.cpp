/*
 * Keeps a process-wide, mutex-guarded table from integer handles to the point runs of a tool's
 * pieces. Register fills or refreshes an entry, Find reads it, Release empties an owner's entries
 * but keeps their numbers reserved, and Forget removes them so the numbers can be used again.
 */
#include "tools/pointcloud/PointSubsets.h"

#include <map>
#include <mutex>

namespace zyl::subsets {

namespace {

struct TEntry {
  const TCustomCheckerTool* owner;
  int piece;
  const void* runs;  // null while the owner keeps no subset of that piece
};

struct TRegistry {
  std::mutex lock;
  std::map<int, TEntry> entries;
  int next = 1;
};

TRegistry& Registry() {
  static TRegistry r;
  return r;
}

// Handles stay exact as results (floats): below 2^24, reused only once free.
constexpr int kLimit = 1 << 24;

}  // namespace

int Register(const TCustomCheckerTool* owner, int piece, const void* runs) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.lock);
  // Released entries match too, which is how a piece gets its old number back on the next run.
  for (auto& [h, e] : r.entries)
    if (e.owner == owner && e.piece == piece) {
      e.runs = runs;
      return h;
    }
  while (r.entries.count(r.next)) r.next = r.next % (kLimit - 1) + 1;
  const int h = r.next;
  r.entries[h] = {owner, piece, runs};
  // The counter goes from 16777215 back to 1, so 0 is never given out.
  r.next = r.next % (kLimit - 1) + 1;
  return h;
}

const void* Find(int handle) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.lock);
  const auto it = r.entries.find(handle);
  // Null covers both an unknown handle and one whose owner has released its runs.
  return it == r.entries.end() ? nullptr : it->second.runs;
}

void Release(const TCustomCheckerTool* owner) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.lock);
  for (auto& [h, e] : r.entries)
    if (e.owner == owner) e.runs = nullptr;
}

void Forget(const TCustomCheckerTool* owner) {
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.lock);
  for (auto it = r.entries.begin(); it != r.entries.end();)
    it = it->second.owner == owner ? r.entries.erase(it) : std::next(it);
}

std::string UnknownText(int handle) {
  return "Subset " + std::to_string(handle) + " is no subset kept by a ConnectedComponents3D tool";
}

}  // namespace zyl::subsets
