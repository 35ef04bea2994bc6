/*
 * Stores entries in one vector, each with its bucket number, and finds keys in one of two ways. Up
 * to 15 entries Find scans the vector; the sixteenth Add links the entries into bucket chains,
 * which Find follows from then on. Both ways meet duplicates in insertion order, so the oldest one
 * wins.
 */
#include "foundation/HashTable.h"

#include <stdexcept>

namespace zyl {

int HashOfText(std::string_view key, int bucketCount) {
  if (bucketCount < 1) return 0;
  unsigned sum = 0;
  for (char c : key) sum += static_cast<unsigned char>(c);
  return static_cast<int>(sum % static_cast<unsigned>(bucketCount));
}

THashTable::THashTable(int bucketCount) : bucketCount_(bucketCount < 1 ? 1 : bucketCount) {}

void THashTable::Clear() {
  entries_.clear();
  heads_.clear();
  // Empty heads also mean that no chains exist, so the table goes back to scanning until it grows
  // again.
  tails_.clear();
}

void THashTable::Chain(int32_t entry) {
  const int32_t b = entries_[static_cast<size_t>(entry)].bucket;
  if (tails_[static_cast<size_t>(b)] < 0)
    heads_[static_cast<size_t>(b)] = entry;
  else
    entries_[static_cast<size_t>(tails_[static_cast<size_t>(b)])].next = entry;
  tails_[static_cast<size_t>(b)] = entry;
}

void THashTable::Add(std::string_view key, int index) {
  entries_.push_back(Entry{THashItem{std::string(key), index}, HashOfText(key, bucketCount_), -1});
  const int32_t added = static_cast<int32_t>(entries_.size() - 1);
  if (!heads_.empty()) {
    Chain(added);
  } else if (entries_.size() >= kChainedFrom) {
    heads_.assign(static_cast<size_t>(bucketCount_), -1);
    tails_.assign(static_cast<size_t>(bucketCount_), -1);
    // Links the older entries too, oldest first, which keeps each chain in insertion order.
    for (int32_t e = 0; e <= added; ++e) Chain(e);
  }
}

int THashTable::Find(std::string_view key) const {
  const int32_t b = HashOfText(key, bucketCount_);
  if (heads_.empty()) {
    for (const Entry& e : entries_)
      if (e.bucket == b && e.item.Key == key) return e.item.Index;
    return -1;
  }
  // Different keys can share a bucket ("ab" and "ba" have equal sums), so the key itself is
  // compared.
  for (int32_t i = heads_[static_cast<size_t>(b)]; i >= 0; i = entries_[static_cast<size_t>(i)].next)
    if (entries_[static_cast<size_t>(i)].item.Key == key) return entries_[static_cast<size_t>(i)].item.Index;
  return -1;
}

std::vector<THashItem> THashTable::Bucket(int i) const {
  if (i < 0 || i >= bucketCount_) throw std::out_of_range("THashTable.Bucket: bad index");
  std::vector<THashItem> items;
  for (const Entry& e : entries_)
    if (e.bucket == i) items.push_back(e.item);
  return items;
}

}  // namespace zyl
