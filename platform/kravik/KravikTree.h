// An array owned together with every array below it: freed by _delArrTree when the owner goes
// (an "arr" vector read from a file holds its items, and they hold theirs).
#pragma once

#include <utility>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

namespace kravik {

class ArrTree {
 public:
  ArrTree() = default;
  // Takes `a` (may be null) out of every scope of the state.
  ArrTree(ArrState state, void* a) { Reset(state, a); }
  ~ArrTree() { Reset(); }
  ArrTree(ArrTree&& o) noexcept : state_(o.state_), a_(std::exchange(o.a_, nullptr)) {}
  ArrTree& operator=(ArrTree&& o) noexcept {
    if (this != &o) {
      Reset();
      state_ = o.state_;
      a_ = std::exchange(o.a_, nullptr);
    }
    return *this;
  }
  ArrTree(const ArrTree&) = delete;
  ArrTree& operator=(const ArrTree&) = delete;

  void* Get() const { return a_; }
  explicit operator bool() const { return a_ != nullptr; }
  // Hands the array over: the caller frees it.
  void* Release() { return std::exchange(a_, nullptr); }
  // Frees the tree held, then takes `a`.
  void Reset(ArrState state = nullptr, void* a = nullptr) {
    if (a_) _delArrTree(state_, a_);
    state_ = state;
    a_ = a;
    if (a_) Unchain(a_);
  }

 private:
  // Every array of the tree leaves the scopes, so none is freed twice.
  void Unchain(void* a) {
    _unchainArr(state_, a);
    if (isVec(a) && arrType(a) == t::arr)
      for (int i = 0; i < vecLen(a); ++i)
        if (void* item = static_cast<void**>(a)[i]; isArr(item)) Unchain(item);
  }
  ArrState state_ = nullptr;
  void* a_ = nullptr;
};

}  // namespace kravik
