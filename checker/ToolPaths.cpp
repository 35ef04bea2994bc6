/*
 * Turns dotted path texts into tools, tool lists and result items by walking nested toolboxes. The
 * chain functions climb from a tool or list through the owning toolboxes and then reverse what
 * they gathered, so index 0 is the outermost. ResolveToolPath picks a start list from the path's
 * prefix and descends name by name; ResolveToolList and ResolveItemPath build on it. A path that
 * names nothing gives a null pointer.
 */
#include "checker/ToolPaths.h"

#include <algorithm>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"

namespace zyl {

int LeadingDotCount(const std::string& path) {
  int n = 0;
  while (n < static_cast<int>(path.size()) && path[n] == '.') ++n;
  return n;
}

std::string ToolListOwnerName(const TChecker& list) {
  TCustomToolBox* box = list.OwnerToolBox();
  return box ? box->GetName() : std::string();
}

int ToolNestingDepth(const TCustomCheckerTool& tool) {
  int d = 1;
  for (TCustomToolBox* box = tool.GetToolBox(); box; box = box->GetToolBox()) ++d;
  return d;
}

int ToolListDepth(const TChecker& list) {
  TCustomToolBox* box = list.OwnerToolBox();
  return box ? ToolNestingDepth(*box) + 1 : 1;
}

std::vector<TCustomCheckerTool*> ToolChain(TCustomCheckerTool& tool) {
  std::vector<TCustomCheckerTool*> chain{&tool};
  for (TCustomToolBox* box = tool.GetToolBox(); box; box = box->GetToolBox()) chain.push_back(box);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

std::vector<TChecker*> ToolListChain(TChecker& list) {
  std::vector<TChecker*> chain{&list};
  for (TCustomToolBox* box = list.OwnerToolBox(); box; box = box->Checker().OwnerToolBox())
    chain.push_back(&box->Checker());
  std::reverse(chain.begin(), chain.end());
  return chain;
}

TCustomCheckerTool* ResolveToolPath(TChecker& list, const std::string& path) {
  if (path.empty()) return nullptr;
  std::string rest = path;
  TChecker* search = &list;
  if (rest[0] == ':') {
    search = ToolListChain(list).front();
    rest.erase(0, 1);
  } else if (rest[0] == '.') {
    const int n = LeadingDotCount(rest);
    std::vector<TChecker*> chain = ToolListChain(list);
    const int size = static_cast<int>(chain.size());
    if (size >= n) {
      const int at = size - n;
      // With a chain of 3 lists, ".A" starts at index 2, the given list, and "..A" at index 1, its
      // parent.
      search = chain[at];
      // Only full stops: the path means the toolbox that owns the chosen list, so that toolbox's
      // name is looked up one list further out. The top list has no owner, so the name is empty,
      // the loop below is skipped and the result is null.
      if (n == static_cast<int>(rest.size())) {
        rest = ToolListOwnerName(*search);
        if (at > 0) search = chain[at - 1];
      } else {
        rest.erase(0, n);
      }
    }
  }
  TCustomCheckerTool* current = nullptr;
  while (!rest.empty()) {
    // Searching from 1 keeps the name from being empty, so the rest shrinks on every pass.
    size_t dot = rest.find('.', 1);
    std::string name = dot == std::string::npos ? rest : rest.substr(0, dot);
    rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    TChecker* where = search;
    if (auto* box = dynamic_cast<TCustomToolBox*>(current)) where = &box->InnerList();
    current = where->FindTool(name);
    if (!current) return nullptr;
  }
  return current;
}

TChecker* ResolveToolList(TChecker& list, const std::string& path) {
  if (path.empty()) return &list;
  if (path == ":") return ToolListChain(list).front();
  if (auto* box = dynamic_cast<TCustomToolBox*>(ResolveToolPath(list, path))) return &box->InnerList();
  // Full stops that climb exactly to the top list name no toolbox, so ResolveToolPath gives null
  // for them. From a list at depth 2, "." has already given the list itself and ".." arrives here.
  const int n = LeadingDotCount(path);
  if (n == static_cast<int>(path.size()) && n == ToolListDepth(list)) return ToolListChain(list).front();
  return nullptr;
}

TVectorItem* FindToolItem(TCustomCheckerTool& tool, const std::string& name) {
  if (TVectorItem* i = tool.Results().FindItem(name)) return i;
  if (TVectorItem* i = tool.Locals().FindItem(name)) return i;
  if (TVectorItem* i = tool.Results().FindByCaption(name)) return i;
  return tool.Locals().FindByCaption(name);
}

TVectorItem* ResolveItemPath(TChecker& list, const std::string& path) {
  const size_t first = path.find('.');
  if (TCustomToolBox* box = list.OwnerToolBox()) {
    if (path.substr(0, first) == "TOOLBOX")
      return FindToolItem(*box, first == std::string::npos ? std::string() : path.substr(first + 1));
  }
  if (first == std::string::npos) return nullptr;
  std::string toolPart = path.substr(0, path.rfind('.'));
  TCustomCheckerTool* tool = nullptr;
  // "A.B.c" is tried as tool "A.B" with item "c", then as tool "A" with item "B.c", so an item
  // name may contain full stops.
  while (!toolPart.empty() && !(tool = ResolveToolPath(list, toolPart))) {
    size_t dot = toolPart.rfind('.');
    toolPart = dot == std::string::npos ? std::string() : toolPart.substr(0, dot);
  }
  if (!tool) return nullptr;
  return FindToolItem(*tool, path.substr(toolPart.size() + 1));
}

}  // namespace zyl
