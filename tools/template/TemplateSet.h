// What the template finders that keep a named set of taught templates share: the byte
// matrices teaching cuts, the polygon list text as their documents keep it, the document's
// XML loaded, their ROI commands, their count results, and the set's queries and edits by name.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "checker/RoiCommands.h"
#include "foundation/ArrBinding.h"
#include "foundation/OutsideInput.h"
#include "foundation/XVrk2.h"
#include "foundation/ZylCmd.h"
#include "platform/vrk/Vrk2.h"
#include "tools/template/TemplateDocument.h"

namespace zyl {

class IVrk2;
class TCachedResampleTool;
class TCustomCheckerTool;
class TKeyedSettings;
class TXVrk2;

// A uint8 matrix of the size; none for an empty size.
void* NewU8Matrix(ArrState state, int rows, int cols);
// The rows r0 … r1 − 1 and columns c0 … c1 − 1 of a uint8 matrix, copied; none for an empty part.
void* CopyU8Part(ArrState state, const void* m, int r0, int c0, int r1, int c1);

// The polygon list text with the characters XML would take apart written as words, and back.
std::string EscapePolygonText(std::string s);
std::string UnescapePolygonText(std::string s);

// One section of a document's store, each value read with its default where the key is missing.
struct TSectionValues {
  IVrk2& Store;
  std::string Section;
  bool Has(const char* key) const;
  bool B(const char* key, bool def) const;
  int I(const char* key, int def) const;
  float F(const char* key, float def) const;
  std::string Text(const char* key, const char* def = "") const;
};

// What every taught template of a set keeps at the head of its section: whether it is
// searched, its name and date, and its clip rectangle (rows, columns; ends exclusive).
struct TTemplateHead {
  bool Active = true;
  std::string Name;
  std::string Date = "-";
  bool ClipActive = false, ClipZoom = false;
  Box2i Clip{{0, 0}, {0, 0}};
  // Active, TemplateName, TemplateDate, ClipActive, ClipZoom, ClipTop … ClipRight, in that order.
  void WriteHead(IVrk2& v, const std::string& section) const;
  // The same back; the clip is the middle third of an h x w template where it is missing.
  void ReadHead(const TSectionValues& r, int h, int w);
};

// The document cleared and named as a template set, then per template the section
// "Template<n>" with its head and what rest(template, section) adds.
template <class T, class Rest>
void WriteTemplateSections(TXVrk2& document, const std::vector<T>& templates, Rest&& rest) {
  IVrk2& v = document.Vrk();
  v.Clear();
  document.SetName(TemplateDocumentName);
  for (size_t n = 0; n < templates.size(); ++n) {
    const std::string s = "Template" + std::to_string(n);
    v.AddSection("", s);
    templates[n].WriteHead(v, s);
    rest(templates[n], s);
  }
}

// Per section "Template0", "Template1", … up to the first one missing: a template from add(),
// with the statistics of `kept`'s entry of its index unless `resetStatistics`, its head, then
// read(template, values, height, width) with the section's "Height" and "Width".
template <class Stats, class Add, class Read>
void ReadTemplateSections(IVrk2& v, const std::vector<Stats>& kept, bool resetStatistics, Add&& add, Read&& read) {
  for (int n = 0;; ++n) {
    const std::string s = "Template" + std::to_string(n);
    if (!v.SectionExists("", s)) break;
    const TSectionValues r{v, s};
    auto& t = add();
    if (!resetStatistics && static_cast<size_t>(n) < kept.size()) t.Stats = kept[static_cast<size_t>(n)];
    const int H = r.I("Height", 0), W = r.I("Width", 0);
    t.ReadHead(r, H, W);
    read(t, r, H, W);
  }
}

// Loads the XML text into the document, its error reports caught; the error, empty when loaded.
std::string LoadDocumentXml(TXVrk2& document, const std::string& xml);

// What a finder does with a ROI command.
enum class TFinderRoiCmd { None, Done, PassOn };
// The ROI commands of a finder that keeps its ROI as "Center.X", "Center.Y" and the two size
// keys: a ROI pasted while its frame is open goes to the frame (`onPaste`); a new centre, box
// or centre point is set, then `changed` is called.  PassOn for such a command that does not
// parse (the base tool's to answer), None for any other command.
TFinderRoiCmd FinderRoiCommand(TKeyedSettings& keys, const TZylCmd& cmd, bool frameOpen,
                               const std::function<void()>& onPaste, const char* sizeA, const char* sizeB,
                               const std::function<void()>& changed);

// FinderRoiCommand for a finder whose ROI change redraws its ROI (`drawRoi`) and clears its
// grid cache: the command's answer (the base tool's for one that does not parse), none for
// any other command.
std::optional<bool> AnswerFinderRoiCmd(TCachedResampleTool& tool, TKeyedSettings& keys, TZylCmd& cmd, bool frameOpen,
                                       const std::function<void()>& onPaste, const char* sizeA, const char* sizeB,
                                       const std::function<void()>& drawRoi, std::string& answer);

// The count and score results of the finders that count their initial matches, in order.
struct TCountResult {
  const char* Name;
  const char* Caption;
  int Digits;
};
inline constexpr TCountResult kMatchCountResults[] = {
    {"Count", "Number of matches", 0},          {"RawCount", "No of matches raw", 0},
    {"NonAcceptCount", "No of matches below threshold", 0}, {"InitialCount", "No of initial matches", 0},
    {"MaxScore", "Best score", 0},              {"MinAcceptedScore", "Lowest accepted score", 0},
    {"MeanAcceptedScore", "Mean accepted score", 1}};

// The run's "Count" and "NonAcceptCount", and with any accepted match the lowest, best and
// mean accepted score (from the scores' sum).
void SetMatchScoreResults(TCustomCheckerTool& tool, int count, float minScore, float maxScore, float sum, int low);

// The first template of the name; none when there is none.
template <class T>
T* FindTemplateNamed(std::vector<T>& templates, const std::string& name) {
  auto it = std::find_if(templates.begin(), templates.end(), [&](const T& t) { return t.Name == name; });
  return it == templates.end() ? nullptr : &*it;
}

// A new template of the name appended with the type's defaults, its polygons owned by `owner`.
template <class T>
T& AppendTemplate(std::vector<T>& templates, const std::string& name, TCustomCheckerTool* owner) {
  T& t = templates.emplace_back();
  t.Name = name;
  t.Polygons->SetOwner(owner);
  return t;
}

// Sets the active flag of the templates of the name; with `unique` every other one is made inactive.
template <class T>
void SetTemplateActive(std::vector<T>& templates, const std::string& name, bool active, bool unique) {
  for (T& t : templates) {
    if (t.Name == name)
      t.Active = active;
    else if (unique)
      t.Active = false;
  }
}

// Removes the templates of the name; false when there was none.
template <class T>
bool EraseTemplatesNamed(std::vector<T>& templates, const std::string& name) {
  return std::erase_if(templates, [&](const T& t) { return t.Name == name; }) > 0;
}

// Answers "GET" of "TEMPLATENAMES" (a tuple of Python string literals), "TEMPLATECOUNT" and
// "ACTIVE" (a tuple of 1 and 0); false, the answer untouched, for any other command.
template <class T>
bool ReplyTemplateSetQuery(const TZylCmd& cmd, const std::vector<T>& templates, std::string& answer) {
  if (IsGetCmd(cmd, "TEMPLATENAMES")) {
    // each name a Python string literal, so that a script's ast.literal_eval gives the names
    std::vector<std::string> names;
    for (const T& t : templates) names.push_back(t.Name);
    answer = PyStringTuple(names, '"');
    return true;
  }
  if (IsGetCmd(cmd, "TEMPLATECOUNT")) {
    answer = std::to_string(templates.size());
    return true;
  }
  if (IsGetCmd(cmd, "ACTIVE")) {
    answer = "(";
    for (const T& t : templates) answer += t.Active ? "1," : "0,";
    answer += ")";
    return true;
  }
  return false;
}

// "LOAD" or "SAVE" of the "TEMPLATEFILE" a "NAME" names.
bool IsTemplateFileCmd(const TZylCmd& cmd);
// Whether the file such a command names stays inside the configuration's folder; where it
// does not, the reason is the tool's error.
bool TemplateFileCmdInside(TCustomCheckerTool& tool, const TZylCmd& cmd);

// The set's commands of a finder with the ROI "Center.X", "Center.Y" and the two size keys:
// "GET" of the ROI's centre and box and ReplyTemplateSetQuery's, "DELETE" of the templates of
// a name and "DELETEALL", after which `changed(resetStatistics)` is called.  The command's
// answer (the base tool's for a name the set does not have), none for any other command.
template <class Finder>
std::optional<bool> AnswerTemplateSetCmd(Finder& f, TZylCmd& cmd, const char* sizeA, const char* sizeB,
                                         const std::function<void(bool)>& changed, std::string& answer) {
  auto* cX = static_cast<TDynFloat*>(f.Param("Center.X"));
  auto* cY = static_cast<TDynFloat*>(f.Param("Center.Y"));
  if (IsGetCenterCmd(cmd)) return ReplyDynCenterPoint(cmd, *cX, *cY, answer);
  if (IsGetRoiCmd(cmd)) return ReplyRoiBox(cmd, cX->Value(), cY->Value(), f.F(sizeA), f.F(sizeB), answer);
  if (ReplyTemplateSetQuery(cmd, f.Templates, answer)) return true;
  if (cmd.IsCommand("DELETE") && cmd.ValueEquals("OBJECT", "TEMPLATE") && cmd.HasKey("NAME")) {
    if (!EraseTemplatesNamed(f.Templates, cmd.GetValue("NAME"))) return f.TCachedResampleTool::ExecuteCmd(cmd, answer);
    changed(false);
    return true;
  }
  if (cmd.IsCommand("DELETEALL")) {
    f.ClearTemplates(true);
    changed(true);
    return true;
  }
  return std::nullopt;
}

}  // namespace zyl
