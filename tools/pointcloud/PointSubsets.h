// The object handles of point subsets: a connected-components tool keeps the runs of its
// pieces and publishes a handle for each; tools after it name a subset by that handle.  A
// handle is valid only while its owner keeps the subset; anything else is refused here,
// before it can reach the library.
#pragma once

#include <string>

namespace zyl {

class TCustomCheckerTool;

namespace subsets {

// Enters the runs (an "XYZi" vector, owned by the caller until Release) of the owner's piece
// number `piece` and answers their handle (never 0): the same handle for the same piece of
// the same owner on every run, so that a stored handle names that piece after the next run.
int Register(const TCustomCheckerTool* owner, int piece, const void* runs);
// The runs of a handle, null when no kept subset has it.
const void* Find(int handle);
// The owner keeps no subset now (its handles stay its own, naming nothing until registered).
void Release(const TCustomCheckerTool* owner);
// Forgets every handle of the owner (it goes).
void Forget(const TCustomCheckerTool* owner);
// The text a tool reports for a handle that names no kept subset.
std::string UnknownText(int handle);

}  // namespace subsets
}  // namespace zyl
