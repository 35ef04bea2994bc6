// A process-wide stack of named stopwatches printing nested timings to the console.
// For one thread at a time.
#pragma once

namespace zyl {

// Starts a named timing (only the first 10 levels are timed; deeper pushes are counted).
void TimerPush(const char* name);
// Ends the innermost timing and prints "outer-inner-name :    12.34 ms".
void TimerPop();
// Current depth, pushes beyond 10 included.
int TimerDepth();

}  // namespace zyl
