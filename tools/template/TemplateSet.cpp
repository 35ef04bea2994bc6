/*
 * Serves finders that keep named taught templates, from cutting byte matrices to storing template
 * heads and answering ROI commands. TTemplateHead writes its fields straight to the store and
 * reads them back through TSectionValues, which substitutes a default for each missing key, so the
 * key names on both sides must match. ROI commands enter through AnswerFinderRoiCmd, which leaves
 * parsing and key changes to FinderRoiCommand and turns its verdict into an answer. Loading and
 * file checks hand failures back as text or as a tool error instead of throwing.
 */
#include "tools/template/TemplateSet.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "checker/CachedResampleTool.h"
#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/DynVar.h"
#include "foundation/XVrk2.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/vrk/Vrk2.h"
#include "tools/template/KeyedSettings.h"

namespace zyl {

namespace {

// The search resumes behind the inserted text, so a replacement is never scanned again. `from`
// must not be empty, because an empty string matches at every position.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// None of the words contains one of the five characters, so a later pass of the escaping cannot
// alter what an earlier one wrote: a<b becomes a_LT_b, and unescaping restores it.
const std::pair<const char*, const char*> kEscapes[] = {
    {"_AMP_", "&"}, {"_LT_", "<"}, {"_GT_", ">"}, {"_DQUOTE_", "\""}, {"_SQUOTE_", "'"}};

}  // namespace

void* NewU8Matrix(ArrState state, int rows, int cols) {
  if (rows <= 0 || cols <= 0) return nullptr;
  return NewMatrAlign(state, kravik::t::uint8, rows, cols);
}

// The part is not checked against the size of `m`, so the caller must pass bounds inside it. Rows
// 2 to 5 give three rows, with source row 2 landing in row 0; reversed bounds count as empty.
void* CopyU8Part(ArrState state, const void* m, int r0, int c0, int r1, int c1) {
  void* out = NewU8Matrix(state, r1 - r0, c1 - c0);
  if (!out) return nullptr;
  for (int r = r0; r < r1; ++r) {
    const uint8_t* src = kravik::matrRow<uint8_t>(m, r);
    std::copy(src + c0, src + c1, kravik::matrRow<uint8_t>(out, r - r0));
  }
  return out;
}

std::string EscapePolygonText(std::string s) {
  for (const auto& [word, c] : kEscapes) ReplaceAll(s, c, word);
  return s;
}

std::string UnescapePolygonText(std::string s) {
  for (const auto& [word, c] : kEscapes) ReplaceAll(s, word, c);
  return s;
}

bool TSectionValues::Has(const char* key) const { return Store.PropertyExists(Section, key) != 0; }
bool TSectionValues::B(const char* key, bool def) const { return Has(key) ? Store.GetBool(Section, key) : def; }
int TSectionValues::I(const char* key, int def) const { return Has(key) ? Store.GetInteger(Section, key) : def; }
float TSectionValues::F(const char* key, float def) const {
  return Has(key) ? static_cast<float>(Store.GetFloat(Section, key)) : def;
}
std::string TSectionValues::Text(const char* key, const char* def) const {
  return Has(key) ? Store.GetText(Section, key) : std::string(def);
}

// Rows are kept in x and columns in y, hence Top and Bottom come from x, Left and Right from y.
void TTemplateHead::WriteHead(IVrk2& v, const std::string& s) const {
  v.AddBool(s, "Active", Active);
  v.AddText(s, "TemplateName", Name);
  v.AddText(s, "TemplateDate", Date);
  v.AddBool(s, "ClipActive", ClipActive);
  v.AddBool(s, "ClipZoom", ClipZoom);
  v.AddInteger(s, "ClipTop", Clip.min.x);
  v.AddInteger(s, "ClipLeft", Clip.min.y);
  v.AddInteger(s, "ClipBottom", Clip.max.x);
  v.AddInteger(s, "ClipRight", Clip.max.y);
}

// Integer division rounds the default down, and the + 1 keeps the exclusive end above the start: h
// = 100 gives rows 33 to 67, and h = 0 still gives 0 to 1.
void TTemplateHead::ReadHead(const TSectionValues& r, int h, int w) {
  Active = r.B("Active", true);
  Name = r.Text("TemplateName", "");
  Date = r.Text("TemplateDate", "-");
  ClipActive = r.B("ClipActive", false);
  ClipZoom = r.B("ClipZoom", false);
  Clip = {{r.I("ClipTop", h / 3), r.I("ClipLeft", w / 3)}, {r.I("ClipBottom", 2 * h / 3 + 1), r.I("ClipRight", 2 * w / 3 + 1)}};
}

void SetMatchScoreResults(TCustomCheckerTool& tool, int count, float minScore, float maxScore, float sum, int low) {
  tool.SetFloatValue("Count", count);
  // Guards the division for the mean; without a match the three score results are not written
  // here.
  if (count > 0) {
    tool.SetFloatValue("MinAcceptedScore", minScore);
    tool.SetFloatValue("MaxScore", maxScore);
    tool.SetFloatValue("MeanAcceptedScore", sum / static_cast<float>(count));
  }
  tool.SetFloatValue("NonAcceptCount", low);
}

// The temporary handler refers to the local `error`, so the previous one must be back in place
// before returning. With several reports the last one is kept.
std::string LoadDocumentXml(TXVrk2& document, const std::string& xml) {
  std::string error;
  auto saved = document.OnError;
  document.OnError = [&error](TXVrk2*, const std::string& msg) { error = msg; };
  try {
    document.SetXml(xml);
  } catch (const std::exception& e) {
    error = e.what();
  }
  document.OnError = saved;
  return error;
}

TFinderRoiCmd FinderRoiCommand(TKeyedSettings& keys, const TZylCmd& cmd, bool frameOpen,
                               const std::function<void()>& onPaste, const char* sizeA, const char* sizeB,
                               const std::function<void()>& changed) {
  // Must come before the general ROI branch, which would accept the same command and overwrite the
  // stored ROI. `changed` is not called here, since the keys stay as they are.
  if (IsSetRoiCmd(cmd) && cmd.HasKey("VALUE") && frameOpen && onPaste) {
    onPaste();
    return TFinderRoiCmd::Done;
  }
  if (IsSetCenterCmd(cmd)) {
    if (!SetDynCenterPoint(cmd, *keys.Param("Center.X"), *keys.Param("Center.Y"))) return TFinderRoiCmd::PassOn;
    changed();
    return TFinderRoiCmd::Done;
  }
  if (IsSetRoiCmd(cmd)) {
    float x, y, a, b;
    // The box form is tried first; a bare point moves the centre and leaves both sizes alone.
    // `changed` runs once, after all keys are set, so it never sees a half-updated ROI.
    if (GetSetRoiBox(cmd, x, y, a, b)) {
      keys.SetParam("Center.X", x), keys.SetParam("Center.Y", y), keys.SetParam(sizeA, a), keys.SetParam(sizeB, b);
    } else if (GetSetRoiPoint(cmd, x, y)) {
      keys.SetParam("Center.X", x), keys.SetParam("Center.Y", y);
    } else {
      return TFinderRoiCmd::PassOn;
    }
    changed();
    return TFinderRoiCmd::Done;
  }
  return TFinderRoiCmd::None;
}

bool IsTemplateFileCmd(const TZylCmd& cmd) {
  return (cmd.IsCommand("LOAD") || cmd.IsCommand("SAVE")) && cmd.ValueEquals("OBJECT", "TEMPLATEFILE") &&
         cmd.HasKey("NAME");
}

// Call it after IsTemplateFileCmd, which makes sure that the command has a NAME.
bool TemplateFileCmdInside(TCustomCheckerTool& tool, const TZylCmd& cmd) {
  std::string path, why;
  if (ResolveInsideFolder(tool.Checker().BasePath, cmd.GetValue("NAME"), path, &why)) return true;
  tool.ReportError(why);
  return false;
}

std::optional<bool> AnswerFinderRoiCmd(TCachedResampleTool& tool, TKeyedSettings& keys, TZylCmd& cmd, bool frameOpen,
                                       const std::function<void()>& onPaste, const char* sizeA, const char* sizeB,
                                       const std::function<void()>& drawRoi, std::string& answer) {
  const auto roiChanged = [&] {
    drawRoi();
    tool.ClearCache();
  };
  switch (FinderRoiCommand(keys, cmd, frameOpen, onPaste, sizeA, sizeB, roiChanged)) {
    case TFinderRoiCmd::Done:
      return true;
    case TFinderRoiCmd::PassOn:
      // The qualified call skips virtual dispatch, so a finder that overrides ExecuteCmd and calls
      // this function is not entered again.
      return tool.TCachedResampleTool::ExecuteCmd(cmd, answer);
    case TFinderRoiCmd::None:
      break;
  }
  // Distinct from false, which would be an answer: the caller goes on to its other commands.
  return std::nullopt;
}

}  // namespace zyl
