// What the image tools share: the execution frame around a tool's core, and values that are a
// constant or a link to a result of an earlier tool.
#pragma once

#include <functional>
#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class IXInifile;

// "Bad image pointer" for an image that is no matrix (unless `checkImage` is off: the core tests
// it); else the core inside a scope of the tool's array state, an exception of the core reported
// as "EXCEPTION: %s" and an error it left in the state as "Kravik ERROR: %s" (answering false
// unless `errorKeepsResult`).
bool RunImageToolFramed(TVisualCheckerTool& tool, void* image, const std::function<bool(void* image)>& core,
                        bool errorKeepsResult = false, bool checkImage = true);

// Whether the image name is the one the tool reads (its image index in the list's image cache).
bool NamesOwnImage(const TCustomCheckerTool& tool, const std::string& name);

// A constant, or the current value of a named result ("tool.item") while the name resolves.
struct TLinkedValue {
  float Constant = 0;
  std::string Link;

  // The linked result's value when the link resolves in the tool's list, else the constant.
  float Value(const TCustomCheckerTool& tool) const;
  // Whether the link names a result of the tool's list.
  bool Linked(const TCustomCheckerTool& tool) const;
};

}  // namespace zyl
