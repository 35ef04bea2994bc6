// Tool paths: names of tools, tool lists and result values across nested toolboxes.  A path
// is a chain of tool names joined by "."; a leading ":" starts at the top list, leading full
// stops climb from the given list ("." the list itself, ".." its parent …), and "TOOLBOX"
// names the enclosing toolbox's own values.
#pragma once

#include <string>
#include <vector>

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TVectorItem;

int LeadingDotCount(const std::string& path);
// The name of the toolbox owning the list; empty for the top list.
std::string ToolListOwnerName(const TChecker& list);
// 1 plus the number of toolboxes around the tool.
int ToolNestingDepth(const TCustomCheckerTool& tool);
// 1 for the top list, the owning toolbox's depth plus 1 for an inner list.
int ToolListDepth(const TChecker& list);
// The enclosing toolboxes from the outermost down to the tool itself.
std::vector<TCustomCheckerTool*> ToolChain(TCustomCheckerTool& tool);
// The lists from the top list down to the list itself.
std::vector<TChecker*> ToolListChain(TChecker& list);

TCustomCheckerTool* ResolveToolPath(TChecker& list, const std::string& path);
TChecker* ResolveToolList(TChecker& list, const std::string& path);
// A result named `name`, a local value named so, a result captioned so, a local value
// captioned so; none when all fail.
TVectorItem* FindToolItem(TCustomCheckerTool& tool, const std::string& name);
// A tool path, a full stop and an item name (the longest leading part that names a tool
// wins); none when it names nothing.
TVectorItem* ResolveItemPath(TChecker& list, const std::string& path);

}  // namespace zyl
