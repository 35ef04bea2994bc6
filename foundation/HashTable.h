// A small hash table from text keys to integer indices with a fixed number of buckets.
#pragma once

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
  int Count() const { return count_; }
  int BucketCount() const { return static_cast<int>(buckets_.size()); }
  const std::vector<THashItem>& Bucket(int i) const { return buckets_.at(i); }

 private:
  std::vector<std::vector<THashItem>> buckets_;
  int count_ = 0;
};

}  // namespace zyl
