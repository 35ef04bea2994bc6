// Result item flags and the record naming a compound result of a tool.
#pragma once

#include <cstdint>
#include <string>

namespace zyl {

class TCustomCheckerTool;
class TVectorDescriptor;
class TVectorItem;

// Flag bits of result items.
constexpr uint32_t kLogicItemFlag = 1;  // a logic value, offered as guard
constexpr uint32_t kUserItemFlag = 2;   // a user-defined result (may be renamed and moved)

bool HasItemFlag(const TVectorItem* item, uint32_t flag);
void SetItemFlag(TVectorItem* item, uint32_t flag);
void ClearItemFlag(TVectorItem* item, uint32_t flag);

// A typed result of a tool: base name, base caption and the index of its first component
// item in the tool's results (-1 when not found).
struct TVectorPointItem {
  TCustomCheckerTool* Tool = nullptr;
  std::string Name;
  std::string Caption;
  int Index = -1;
};

// Moves `count` items from `from` so that the block starts at `to`, order kept; false when
// from == to or to + count is not below the item count.
bool MoveResultItems(TVectorDescriptor& list, int from, int to, int count);

}  // namespace zyl
