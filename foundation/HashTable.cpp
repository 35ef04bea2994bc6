#include "foundation/HashTable.h"

namespace zyl {

int HashOfText(std::string_view key, int bucketCount) {
  if (bucketCount < 1) return 0;
  unsigned sum = 0;
  for (char c : key) sum += static_cast<unsigned char>(c);
  return static_cast<int>(sum % static_cast<unsigned>(bucketCount));
}

THashTable::THashTable(int bucketCount) : buckets_(bucketCount < 1 ? 1 : bucketCount) {}

void THashTable::Clear() {
  for (auto& b : buckets_) b.clear();
  count_ = 0;
}

void THashTable::Add(std::string_view key, int index) {
  buckets_[HashOfText(key, BucketCount())].push_back(THashItem{std::string(key), index});
  ++count_;
}

int THashTable::Find(std::string_view key) const {
  for (const THashItem& e : buckets_[HashOfText(key, BucketCount())])
    if (e.Key == key) return e.Index;
  return -1;
}

}  // namespace zyl
