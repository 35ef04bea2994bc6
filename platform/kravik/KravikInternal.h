// Helpers for the library's own routines: errors, tracing, argument checks, result arrays.
// Each routine lives in a file of its own and uses only these and the public header.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

namespace kravik::detail {

// Records an error in the state (text, trace, error callback); always answers null so a
// routine can write `return fail(state, "...")`.
void* fail(ArrState state, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Sends a log note to the state's log callback.
void log(ArrState state, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Pushes a routine name on the state's trace stack for the duration of a call; an error
// recorded meanwhile keeps the stack as it stood, for `_printTraceStack`.
class Trace {
 public:
  Trace(ArrState state, const char* name);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 private:
  ArrState state_;
};

// Argument checks; on failure they record "<routine>: <what>" and answer false.
bool checkState(ArrState state);
bool checkArr(ArrState state, const void* a, const char* routine);
bool checkMatr(ArrState state, const void* a, TypeDesc type, const char* routine);
bool checkVec(ArrState state, const void* a, TypeDesc type, const char* routine);

// The array a routine writes its result into: `input` itself when it was marked with
// `_overwrite` and has the wanted type and shape (the mark is then cleared), else a new one.
void* resultMatr(ArrState state, void* input, TypeDesc type, int rows, int cols);
void* resultVec(ArrState state, void* input, TypeDesc type, int length);

// Grows or shrinks a vector's capacity; the data may move (the old pointer is then invalid).
void* reallocVec(ArrState state, void* a, int capacity);

// The state's pseudo-random generator word (a thread's own word for a null state).
uint64_t& randomState(ArrState state);

// Number of arrays alive in the process (all states), for leak checks.
long liveArrays();

// True when the array was marked reusable.
bool isOverwrite(const void* a);
bool isKept(const void* a);

}  // namespace kravik::detail
