// Values published under alias names: the alias results of a tool, copying a mapped tool's
// value into them, and writing scalar, logic and text values back into the mapped result.
#pragma once

#include <functional>

#include "foundation/ArrBinding.h"
#include "tools/toolbox/ParameterAlias.h"

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TVectorItem;

// One result per alias, kept together in alias order at the place of the first one; a mapped
// alias takes the display settings of its source result in `source` (when given) and stays
// movable. Every result of `tool` reports its changes to `onChange`.
void BuildAliasResults(TCustomCheckerTool& tool, const TParameterAliasList& aliases, TChecker* source,
                       const std::function<void(TVectorItem*)>& onChange);

// How 2D points and lines of the source tool are carried into the receiving tool; none: as they are.
struct TAliasPlaneMap {
  std::function<XYf(const XYf&)> Point;
  std::function<Lin2f(const Lin2f&)> Line;
};

// Copies the value the alias maps onto from `source` into `target`'s result of the alias name.
void CopyAliasValue(TCustomCheckerTool& target, const TParameterAlias& alias, const TCustomCheckerTool& source,
                    const TAliasPlaneMap* map = nullptr);

// Writes a changed scalar, logic or text alias result back into the result it maps onto in `list`.
void WriteBackAliasValue(const TParameterAliasList& aliases, TVectorItem* item, TChecker& list);

// Sets a flag for its lifetime (the "importing" guard of alias copies).
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace zyl
