/*
 * Hashes names into 32-bit tags and rebuilds the slot table, keeping its size a power of two so
 * that masking wraps a probe around the end.
 */
#include "checker/ToolNameIndex.h"

#include <functional>

namespace zyl {

uint32_t TToolNameIndex::Tag(std::string_view name) {
  const uint64_t h = std::hash<std::string_view>{}(name);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void TToolNameIndex::Clear() {
  slots_.clear();
  mask_ = 0;
  count_ = 0;
}

void TToolNameIndex::Reserve(size_t n) {
  if (2 * n > slots_.size()) Grow(2 * n);
}

void TToolNameIndex::Grow(size_t slots) {
  // Reserve(17) asks for 34 slots, which rounds up to 64.
  size_t size = 16;
  while (size < slots) size *= 2;
  std::vector<TSlot> old;
  old.swap(slots_);
  slots_.assign(size, TSlot{});
  mask_ = size - 1;
  for (const TSlot& slot : old) {
    if (slot.position < 0) continue;
    size_t s = slot.tag & mask_;
    while (slots_[s].position >= 0) s = (s + 1) & mask_;
    slots_[s] = slot;
  }
}

}  // namespace zyl
