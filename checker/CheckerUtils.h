// Small shared routines of the tool framework: index lists, exclusion masks, point ordering,
// reference-matrix tests, group lookups and the tool set's configuration store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kravik/Kravik.h"
#include "foundation/ArrBinding.h"

namespace zyl {

class IXInifile;
class TChecker;
class TCustomCheckerTool;
class TVrkXXInifile;

// An int32 vector in `state` with the numbers the text lists ("3 5-8" gives 3,5,6,7,8);
// none when it lists none.  An empty field raises EConvertError.
void* ParseIndexList(kravik::ArrState state, const std::string& text);
// The same numbers as a program-side list (what ParseIndexList puts in its vector).
std::vector<int> ParseIndexNumbers(const std::string& text);

// `count` entries, true except at the listed indices inside 0..count-1.
std::vector<bool> ExcludeMask(int count, const std::vector<int>& indices);

// Indices 0..n-1 ordered by x, runs within `tolerance` of their first x ordered by y.
std::vector<int> SortPointIndicesXY(const std::vector<XYf>& points, float tolerance);
// The same as an index vector of the array library in `state`.
void* SortPointIndicesXY(kravik::ArrState state, const std::vector<XYf>& points, float tolerance);

int CountToolsInGroup(TChecker& list, std::string_view group);
std::vector<int> ToolIndicesOfGroups(TChecker& list, const std::vector<std::string>& groups);

bool IsTranslationOnly(const M33f& m);
bool IsIntegerTranslation(const M33f& m);

// Exact; true for an empty suffix.
bool EndsWith(std::string_view text, std::string_view suffix);

// The store of the tool set when the list's store event answers a TVrkXXInifile.
bool GetCheckerStore(TChecker& list, TVrkXXInifile*& store, std::string& section);
// The same with the tool's own section (path and tool name joined with ".").
bool GetToolStore(TCustomCheckerTool& tool, TVrkXXInifile*& store, std::string& section);

bool ToolSupportsTemplates(const TCustomCheckerTool* tool);

}  // namespace zyl
