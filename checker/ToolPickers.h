// The lists from which a tool chooses other tools and result values (references, guards,
// variants, linked values, image references), and the name routines of results addressed as
// "tool.item".  Every list holds only tools before the asking tool; with a tool given, the
// nearest earlier tool comes first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checker/ToolValues.h"

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TVectorItem;

using TTextList = std::vector<std::string>;

// Fixed entries of the pickers.
inline constexpr const char* kNoneEntry = "<None>";
inline constexpr const char* kPixelsEntry = "<Pixels>";
inline constexpr const char* kGlobalEntry = "<Global>";
inline constexpr const char* kIncomingEntry = "<Incoming>";
inline constexpr const char* kUngroupedEntry = "UNGROUPED";

// ---- names ----
// Splits at the first full stop; false when there is none or it is the first character.
bool SplitItemName(std::string_view text, std::string& toolName, std::string& itemName);
std::string ItemToolName(std::string_view text);
std::string ItemResultName(std::string_view text);
bool IsLogicItem(const TVectorItem* item);
// TLogicTool, TExternalLogic and TPythonScript (exact class names).
bool IsLogicTool(const TCustomCheckerTool* tool);
TVectorItem* ToolValueItem(const TCustomCheckerTool* tool);
bool HasValueItem(const TCustomCheckerTool* tool);
// Storage name (item name) <-> display name (item caption) of a tool's result: toDisplay
// gives the caption of the item named so, otherwise the name of the item captioned so; a
// text that matches no item comes back unchanged.
std::string TranslateScalarName(const TCustomCheckerTool& tool, std::string_view name, bool toDisplay);
// The same for the base names and captions of the tool's compound results (first match).
std::string TranslatePointName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay,
                               bool is3D);
std::string TranslateLineName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay,
                              bool is3D);
std::string TranslatePlaneName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay);
std::string TranslateCircleName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay);
std::string TranslateSphereName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay);
// By value type (TValueType): points 1 and 5 (3D), lines 2 and 6 (3D), circle 7, sphere 8,
// plane 9, the scalar translation for the others; types above 15 leave the name unchanged.
std::string TranslateValueName(const TCustomCheckerTool& tool, std::string_view name, int valueType,
                               bool toDisplay);
// "tool.item" with the item part translated when the text splits and the tool exists; the
// text unchanged otherwise.
std::string TranslateToolItemName(TChecker& list, std::string_view text, int valueType, bool toDisplay);
int IndexOfRefByName(const std::vector<TVectorPointItem>& entries, std::string_view name);
int IndexOfRefByCaption(const std::vector<TVectorPointItem>& entries, std::string_view caption);

// ---- list fillers (tools after `tool` never appear; none lists the whole list) ----
void ListToolsBefore(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool);
// Compound kinds of the result pickers.
enum class TPickKind { Point, Line, Plane, Circle, Text, Array };
// The compound results of one kind a tool offers; `extra` is the 3D flag (point, line) or
// the array kind (1 float, 2 point, 3 3D point arrays).
std::vector<TVectorPointItem> ListKindItems(const TCustomCheckerTool& tool, TPickKind kind,
                                            int extra);
// Earlier tools with at least one result of the kind, the last considered first, "<None>"
// at the top.
void ListKindResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                         TPickKind kind, int extra);
void ListPointResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                          bool is3D);
void ListLineResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                         bool is3D);
void ListPlaneResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool);
void ListCircleResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool);
void ListTextResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool);
void ListArrayResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                          int arrayKind);
void ListGuardCandidates(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool);
void ListConfigVariantTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool);
// Tools before the tool providing every needed kind (bits 0 2D, 1 3D).
void ListReferenceTools(TChecker& list, TTextList& texts, int neededKinds,
                        const TCustomCheckerTool* tool);
void ListValueTools(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts);
void ListToolResultNames(const TCustomCheckerTool& tool, TTextList& texts);
void ListToolResultCaptions(const TCustomCheckerTool& tool, TTextList& texts);
void ListToolResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions);
// Names (or captions) of one tool's text results, and the base names (or base captions) of
// its point and line results.
void ListToolTextResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions);
void ListToolPointResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions, bool is3D);
void ListToolLineResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions, bool is3D);
// The entry of a value-name picker: a tool's name answers that tool and appends the names of
// all tools of the list; otherwise a word that differs from the name and names a result (by
// storage name, else display name) answers the result's tool and appends that tool's result
// storage names ("tool.item").  Else nothing is appended and the answer is none.
TCustomCheckerTool* ResolvePickerEntry(TChecker& list, std::string_view name, std::string_view word,
                                       TTextList& texts);
// Storage (or display) names of every result of every tool before the tool, nearest
// tool's block first.
void ListResultNames(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts);
void ListResultCaptions(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts);
void ListResults(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts,
                 bool captions);

// ---- image names (the tool list's image cache and its image source) ----
class TCustomImageSource;
int IndexOfImageName(TCustomImageSource* source, std::string_view name);
// -1 without cache or source.
int ImageIndexOfName(const TCustomCheckerTool& tool, std::string_view name);
void ListImageNames(const TCustomCheckerTool& tool, TTextList& texts);

// Bit set of reference kinds (bit 0 2D, bit 1 3D).
int KindBits(bool kind2D, bool kind3D);

}  // namespace zyl
