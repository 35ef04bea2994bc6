/*
 * Fills text lists with the tools, results and images that a tool may refer to, and converts
 * "tool.item" texts between storage and display names. Most fillers take their candidates from
 * ToolsBefore, test each one and add its name, at the front when an asking tool is given, so that
 * the nearest earlier tool ends up on top. The fillers add to the caller's list without clearing
 * it, so entries already there remain. The translators return their input text when nothing
 * matches, so a caller can't tell a miss from a name equal to its caption.
 */
#include "checker/ToolPickers.h"

#include <algorithm>

#include "checker/Checker.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ImageCache.h"
#include "cameras/CustomImageSource.h"
#include "foundation/NamedValues.h"

namespace zyl {

// "a.b.c" splits into "a" and "b.c", and "a." succeeds with an empty item name. On failure both
// outputs keep their old contents. The text must not view the storage of toolName, because it is
// read again after toolName is written.
bool SplitItemName(std::string_view text, std::string& toolName, std::string& itemName) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  toolName.assign(text.substr(0, dot));
  itemName.assign(text.substr(dot + 1));
  return true;
}

std::string ItemToolName(std::string_view text) {
  std::string t, i;
  return SplitItemName(text, t, i) ? t : std::string();
}

// Empty both for a text that does not split and for "tool.", whose item part is empty; the return
// value of SplitItemName tells the two apart.
std::string ItemResultName(std::string_view text) {
  std::string t, i;
  return SplitItemName(text, t, i) ? i : std::string();
}

bool IsLogicItem(const TVectorItem* item) { return item && HasItemFlag(item, kLogicItemFlag); }

bool IsLogicTool(const TCustomCheckerTool* tool) {
  if (!tool) return false;
  // The reported class name is compared, so a subclass that reports a different name does not
  // count as a logic tool.
  const std::string c = tool->ClassName();
  return c == "TLogicTool" || c == "TExternalLogic" || c == "TPythonScript";
}

// Null both without a tool and for a tool that has no result named "Value", which lets
// HasValueItem accept a null tool too.
TVectorItem* ToolValueItem(const TCustomCheckerTool* tool) {
  return tool ? tool->Results().FindItem("Value") : nullptr;
}

bool HasValueItem(const TCustomCheckerTool* tool) { return ToolValueItem(tool) != nullptr; }

// The first match in result order wins. If two items share a caption, translating the second one's
// name to its caption and back gives the first one's name.
std::string TranslateScalarName(const TCustomCheckerTool& tool, std::string_view name, bool toDisplay) {
  const TVectorDescriptor& r = tool.Results();
  for (int i = 0; i < r.Count(); ++i) {
    const TVectorItem* it = r.GetItem(i);
    if (toDisplay ? it->Name() == name : it->Caption() == name) return toDisplay ? it->Caption() : it->Name();
  }
  return std::string(name);
}

namespace {

// Shared by the compound translators, which differ only in the entry list they pass. That list is
// a temporary of the caller, so the text is returned as a copy and not as a view into an entry.
std::string TranslateEntry(const std::vector<TVectorPointItem>& entries, std::string_view name, bool toDisplay) {
  const int i = toDisplay ? IndexOfRefByName(entries, name) : IndexOfRefByCaption(entries, name);
  if (i < 0) return std::string(name);
  return toDisplay ? entries[i].Caption : entries[i].Name;
}

}  // namespace

std::string TranslatePointName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay,
                               bool is3D) {
  return TranslateEntry(tool.ListPointItems(is3D), baseName, toDisplay);
}
std::string TranslateLineName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay,
                              bool is3D) {
  return TranslateEntry(tool.ListLineItems(is3D), baseName, toDisplay);
}
std::string TranslatePlaneName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay) {
  return TranslateEntry(tool.ListPlaneItems(), baseName, toDisplay);
}
std::string TranslateCircleName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay) {
  return TranslateEntry(tool.ListCircleItems(), baseName, toDisplay);
}
std::string TranslateSphereName(const TCustomCheckerTool& tool, std::string_view baseName, bool toDisplay) {
  return TranslateEntry(tool.ListSphereItems(), baseName, toDisplay);
}

std::string TranslateValueName(const TCustomCheckerTool& tool, std::string_view name, int valueType,
                               bool toDisplay) {
  switch (valueType) {
    case vtPoint: return TranslatePointName(tool, name, toDisplay, false);
    case vtPoint3D: return TranslatePointName(tool, name, toDisplay, true);
    case vtLine: return TranslateLineName(tool, name, toDisplay, false);
    case vtLine3D: return TranslateLineName(tool, name, toDisplay, true);
    case vtCircle: return TranslateCircleName(tool, name, toDisplay);
    case vtSphere3D: return TranslateSphereName(tool, name, toDisplay);
    case vtPlane3D: return TranslatePlaneName(tool, name, toDisplay);
    default: break;
  }
  // Types up to 15 without a case above, such as 3, go on to the scalar lookup; 16 and higher come
  // back unchanged.
  if (valueType > 15) return std::string(name);
  return TranslateScalarName(tool, name, toDisplay);
}

std::string TranslateToolItemName(TChecker& list, std::string_view text, int valueType, bool toDisplay) {
  std::string toolName, itemName;
  if (!SplitItemName(text, toolName, itemName)) return std::string(text);
  TCustomCheckerTool* tool = list.FindTool(toolName);
  if (!tool) return std::string(text);
  // The tool part is taken from the tool found, not from the text. With an item "a" captioned
  // "Area" in tool "T", "T.a" becomes "T.Area" for display.
  return tool->GetName() + "." + TranslateValueName(*tool, itemName, valueType, toDisplay);
}

int IndexOfRefByName(const std::vector<TVectorPointItem>& entries, std::string_view name) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Name == name) return static_cast<int>(i);
  return -1;
}

int IndexOfRefByCaption(const std::vector<TVectorPointItem>& entries, std::string_view caption) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Caption == caption) return static_cast<int>(i);
  return -1;
}

namespace {

// The tools before `tool` in list order (all tools without one).
std::vector<TCustomCheckerTool*> ToolsBefore(TChecker& list, const TCustomCheckerTool* tool) {
  std::vector<TCustomCheckerTool*> out;
  for (int i = 0; i < list.Count(); ++i) {
    TCustomCheckerTool* t = list.GetTool(i);
    // Tools are compared by address, so another tool of the same name does not end the walk. The
    // result runs from the first tool of the list to the nearest one before the asking tool.
    if (tool && t == tool) break;
    out.push_back(t);
  }
  // A tool that is not in the list limits nothing it could name.
  if (tool && list.IndexOf(tool) < 0) out.clear();
  return out;
}

// Repeated calls reverse the order of insertion: A, B, C come out as C, B, A, above whatever the
// list already held.
void InsertTop(TTextList& texts, const std::string& s) { texts.insert(texts.begin(), s); }

bool Contains(const TTextList& texts, const std::string& s) {
  return std::find(texts.begin(), texts.end(), s) != texts.end();
}

}  // namespace

// The first of equal names wins, and -1 stands for both a missing source and an unknown name.
int IndexOfImageName(TCustomImageSource* source, std::string_view name) {
  if (!source) return -1;
  const int n = source->GetCount();
  for (int i = 0; i < n; ++i)
    if (source->GetName(i) == name) return i;
  return -1;
}

namespace {
// Null when the tool's list has no image cache or the cache has no source; the callers handle both
// cases with one check.
TCustomImageSource* SourceOf(const TCustomCheckerTool& tool) {
  TImageCache* cache = tool.Checker().ImageCache;
  return cache ? cache->ImageSource : nullptr;
}
}  // namespace

int ImageIndexOfName(const TCustomCheckerTool& tool, std::string_view name) {
  return IndexOfImageName(SourceOf(tool), name);
}

// Names are appended in source order, so if the list was empty on entry, a position in it is also
// the image's index in the source.
void ListImageNames(const TCustomCheckerTool& tool, TTextList& texts) {
  TCustomImageSource* source = SourceOf(tool);
  if (!source) return;
  const int n = source->GetCount();
  for (int i = 0; i < n; ++i) texts.push_back(source->GetName(i));
}

int KindBits(bool kind2D, bool kind3D) { return (kind2D ? 1 : 0) | (kind3D ? 2 : 0); }

// For the list A, B, C, asking with C gives B, A, while asking without a tool gives A, B, C.
void ListToolsBefore(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool) {
  for (TCustomCheckerTool* t : ToolsBefore(list, tool)) {
    if (tool)
      InsertTop(texts, t->GetName());
    else
      texts.push_back(t->GetName());
  }
}

// The extra argument is a yes/no 3D flag for points and lines, is passed through as the kind for
// arrays, and is ignored for planes, circles and texts.
std::vector<TVectorPointItem> ListKindItems(const TCustomCheckerTool& tool, TPickKind kind,
                                            int extra) {
  switch (kind) {
    case TPickKind::Point: return tool.ListPointItems(extra != 0);
    case TPickKind::Line: return tool.ListLineItems(extra != 0);
    case TPickKind::Plane: return tool.ListPlaneItems();
    case TPickKind::Circle: return tool.ListCircleItems();
    case TPickKind::Text: return tool.ListTextItems();
    case TPickKind::Array: return tool.ListArrayItems(extra);
  }
  return {};
}

void ListKindResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                         TPickKind kind, int extra) {
  for (TCustomCheckerTool* t : ToolsBefore(list, tool))
    if (!ListKindItems(*t, kind, extra).empty()) InsertTop(texts, t->GetName());
  // Inserted last so that it lands above the tools. It is added even when no tool qualifies, so
  // the picker has at least this entry. Tools go to the front here even without an asking tool: A,
  // B give "<None>", B, A.
  InsertTop(texts, kNoneEntry);
}

void ListPointResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                          bool is3D) {
  ListKindResultTools(list, texts, tool, TPickKind::Point, is3D ? 1 : 0);
}
void ListLineResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                         bool is3D) {
  ListKindResultTools(list, texts, tool, TPickKind::Line, is3D ? 1 : 0);
}
void ListPlaneResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool) {
  ListKindResultTools(list, texts, tool, TPickKind::Plane, 0);
}
void ListCircleResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool) {
  ListKindResultTools(list, texts, tool, TPickKind::Circle, 0);
}
void ListTextResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool) {
  ListKindResultTools(list, texts, tool, TPickKind::Text, 0);
}
void ListArrayResultTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool,
                          int arrayKind) {
  ListKindResultTools(list, texts, tool, TPickKind::Array, arrayKind);
}

// Collects in two passes: first the logic tools and logic results before the asking tool, then the
// guards already in use. A logic tool is offered by its own name, and the continue keeps its
// single results out of the list.
void ListGuardCandidates(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool) {
  for (TCustomCheckerTool* t : ToolsBefore(list, tool)) {
    if (IsLogicTool(t)) {
      InsertTop(texts, t->GetName());
      continue;
    }
    // One by one, like the tool names: with a tool each goes to the top.
    const TVectorDescriptor& r = t->Results();
    for (int i = 0; i < r.Count(); ++i) {
      if (!IsLogicItem(r.GetItem(i))) continue;
      if (tool)
        InsertTop(texts, r.GetItem(i)->GetFullCaption());
      else
        texts.push_back(r.GetItem(i)->GetFullCaption());
    }
  }
  // This pass covers the whole list, including the asking tool and those after it, so a guard in
  // use stays selectable even if the first pass did not offer it. It has to run second, because
  // Contains compares against the entries of the first pass to avoid repeating them.
  for (int i = 0; i < list.Count(); ++i) {
    TCustomCheckerTool* t = list.GetTool(i);
    if (!t->HasGuard()) continue;
    const std::string g = t->GetGuardCaption();
    if (!g.empty() && !Contains(texts, g)) InsertTop(texts, g);
  }
}

void ListConfigVariantTools(TChecker& list, TTextList& texts, const TCustomCheckerTool* tool) {
  for (TCustomCheckerTool* t : ToolsBefore(list, tool)) {
    // The cast also accepts subclasses, unlike the class name comparison in IsLogicTool.
    if (!dynamic_cast<TConfigVariantTool*>(t)) continue;
    if (tool)
      InsertTop(texts, t->GetName());
    else
      texts.push_back(t->GetName());
  }
}

void ListReferenceTools(TChecker& list, TTextList& texts, int neededKinds,
                        const TCustomCheckerTool* tool) {
  // Bits other than 2D and 3D are dropped, as no tool could provide them and the test below would
  // then reject every tool.
  neededKinds &= 3;
  for (TCustomCheckerTool* t : ToolsBefore(list, tool)) {
    const int provided =
        KindBits(t->ProvidedReferenceKinds.Kind2D, t->ProvidedReferenceKinds.Kind3D);
    // All needed bits must be present: with 3 needed, a tool providing only 2D gives 1 and is left
    // out. With 0 needed, every earlier tool passes.
    if ((provided & neededKinds) == neededKinds) InsertTop(texts, t->GetName());
  }
}

void ListValueTools(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts) {
  for (TCustomCheckerTool* t : ToolsBefore(list, tool)) {
    if (!HasValueItem(t)) continue;
    if (tool)
      InsertTop(texts, t->GetName());
    else
      texts.push_back(t->GetName());
  }
}

// Texts are appended in result order, so in a list that was empty on entry, position i belongs to
// result item i.
void ListToolResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions) {
  const TVectorDescriptor& r = tool.Results();
  for (int i = 0; i < r.Count(); ++i)
    texts.push_back(captions ? r.GetItem(i)->Caption() : r.GetItem(i)->Name());
}
void ListToolResultNames(const TCustomCheckerTool& tool, TTextList& texts) {
  ListToolResults(tool, texts, false);
}
void ListToolResultCaptions(const TCustomCheckerTool& tool, TTextList& texts) {
  ListToolResults(tool, texts, true);
}

namespace {

void ListEntries(const std::vector<TVectorPointItem>& entries, TTextList& texts, bool captions) {
  for (const TVectorPointItem& e : entries) texts.push_back(captions ? e.Caption : e.Name);
}

}  // namespace

void ListToolTextResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions) {
  ListEntries(tool.ListTextItems(), texts, captions);
}
void ListToolPointResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions, bool is3D) {
  ListEntries(tool.ListPointItems(is3D), texts, captions);
}
void ListToolLineResults(const TCustomCheckerTool& tool, TTextList& texts, bool captions, bool is3D) {
  ListEntries(tool.ListLineItems(is3D), texts, captions);
}

TCustomCheckerTool* ResolvePickerEntry(TChecker& list, std::string_view name, std::string_view word,
                                       TTextList& texts) {
  if (TCustomCheckerTool* tool = list.FindTool(name)) {
    for (int i = 0; i < list.Count(); ++i) texts.push_back(list.GetTool(i)->GetName());
    return tool;
  }
  // The name has just failed as a tool name, so an identical word ends the search without being
  // tried as a result.
  if (word == name) return nullptr;
  TVectorItem* item = list.FindResultItem(word);
  if (!item) item = list.FindResultItemByCaption(word);
  // An item for which no owning tool is found is treated like no item, and the list stays
  // untouched.
  TCustomCheckerTool* tool = item ? TChecker::ToolOfItem(item) : nullptr;
  if (!tool) return nullptr;
  const TVectorDescriptor& r = tool->Results();
  for (int i = 0; i < r.Count(); ++i) texts.push_back(r.GetItem(i)->GetFullName());
  return tool;
}

void ListResults(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts,
                 bool captions) {
  for (TCustomCheckerTool* t : ToolsBefore(list, tool)) {
    // Gathering a tool's results in a block keeps their order when the block goes to the front.
    // With A holding a1, a2 and B holding b1, b2, a later tool sees b1, b2, a1, a2; inserting one
    // by one would give b2, b1, a2, a1.
    TTextList block;
    const TVectorDescriptor& r = t->Results();
    for (int i = 0; i < r.Count(); ++i)
      block.push_back(captions ? r.GetItem(i)->GetFullCaption() : r.GetItem(i)->GetFullName());
    if (tool)
      texts.insert(texts.begin(), block.begin(), block.end());
    else
      texts.insert(texts.end(), block.begin(), block.end());
  }
}
void ListResultNames(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts) {
  ListResults(list, tool, texts, false);
}
void ListResultCaptions(TChecker& list, const TCustomCheckerTool* tool, TTextList& texts) {
  ListResults(list, tool, texts, true);
}

}  // namespace zyl
