/*
 * Checks the state, the vector and the amount before handing the reallocation to the internal
 * layer.
 */
#include "platform/kravik/KravikVec.h"

#include <climits>

#include "platform/kravik/KravikInternal.h"

namespace kravik {

void* _resizeVec(ArrState state, void* vec, int amount) {
  detail::Trace trace(state, "_resizeVec");
  if (!detail::checkState(state)) return nullptr;
  if (!detail::checkVec(state, vec, nullptr, "_resizeVec")) return nullptr;
  if (amount < 0) return detail::fail(state, "_resizeVec: negative amount %d", amount);
  // Subtracting avoids overflow in the test itself, which holds only because negative amounts were
  // refused above.
  if (vecCap(vec) > INT_MAX - amount) return detail::fail(state, "_resizeVec: capacity too large");
  return detail::reallocVec(state, vec, vecCap(vec) + amount);
}

}  // namespace kravik
