// A small hash table from text keys to integer indices with a fixed number of buckets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

struct THashItem {
  std::string Key;
  int Index;
};

// Sum of the key's 8-bit character codes modulo the bucket count; an empty key gives 0.
int HashOfText(std::string_view key, int bucketCount);

// The entries are kept in one list in the order they were added, each chained to the next of
// its bucket.  A small table is searched along the list (the bucket compared first); the
// chains' heads are made once it grows, so an empty or small table costs no buckets.
class THashTable {
 public:
  // A bucket count below 1 is taken as 1.
  explicit THashTable(int bucketCount);

  // Empties every bucket; Count becomes 0.
  void Clear();
  // Appends an entry to the key's bucket; duplicate keys are kept in insertion order.
  void Add(std::string_view key, int index);
  // The index of the first entry whose key equals the key exactly (case-sensitive); -1 when none.
  int Find(std::string_view key) const;

  // Entries added since the last Clear.
  int Count() const { return static_cast<int>(entries_.size()); }
  int BucketCount() const { return bucketCount_; }
  // The entries of one bucket in the order they were added.
  std::vector<THashItem> Bucket(int i) const;

 private:
  static constexpr size_t kChainedFrom = 16;  // entries from which the buckets' chains are used
  struct Entry {
    THashItem item;
    int32_t bucket;
    int32_t next;  // the bucket's next entry, -1 at its end
  };
  void Chain(int32_t entry);

  int bucketCount_;
  std::vector<Entry> entries_;
  std::vector<int32_t> heads_, tails_;  // per bucket: first and last entry, -1 when empty
};

}  // namespace zyl
