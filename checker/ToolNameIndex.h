// Tool names to list positions: an open-addressed table of (tag, position) slots, the tag a
// 32-bit hash of the name.  The table holds no names: a lookup asks the caller whether the
// name at a candidate position is the one sought, so a name absent from the list is answered
// from the table alone and adding a tool allocates nothing but an occasional larger table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zyl {

class TToolNameIndex {
 public:
  static constexpr int kAbsent = -1;
  // A slot of the name's tag held a position of another name: the tags collide, or a name
  // changed after it was entered.
  static constexpr int kStale = -2;

  static uint32_t Tag(std::string_view name);

  void Clear();
  // Room for n names without growing.
  void Reserve(size_t n);
  size_t Count() const { return count_; }

  // The lowest position entered for the tag whose name `matches(position)` confirms; kAbsent
  // when no slot of the tag is in use, else kStale.
  template <class Matches>
  int Find(uint32_t tag, Matches matches) const {
    if (slots_.empty()) return kAbsent;
    int found = kAbsent;
    bool other = false;
    for (size_t s = tag & mask_; slots_[s].position >= 0; s = (s + 1) & mask_) {
      const TSlot& slot = slots_[s];
      if (slot.tag != tag || (found >= 0 && slot.position > found)) continue;
      if (matches(slot.position))
        found = slot.position;
      else
        other = true;
    }
    return found >= 0 ? found : other ? kStale : kAbsent;
  }

  // Enters the position unless a slot of the tag already holds a matching name (the first of
  // equal names stays); false then.
  template <class Matches>
  bool Add(uint32_t tag, int position, Matches matches) {
    if (2 * (count_ + 1) > slots_.size()) Grow(2 * (count_ + 1));
    size_t s = tag & mask_;
    for (; slots_[s].position >= 0; s = (s + 1) & mask_)
      if (slots_[s].tag == tag && matches(slots_[s].position)) return false;
    slots_[s] = TSlot{tag, position};
    ++count_;
    return true;
  }

 private:
  struct TSlot {
    uint32_t tag = 0;
    int32_t position = -1;  // -1: free
  };
  // Re-enters every slot into a table of at least `slots` slots (a power of two).
  void Grow(size_t slots);

  std::vector<TSlot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace zyl
