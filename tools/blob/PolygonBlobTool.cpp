/*
 * Holds what polygon tools share: the polygon list, thresholds that may be linked to results of
 * other tools, limit groups, their storage and the commands that edit the list. The read and write
 * methods are separate pieces that a derived tool calls from its own ReadConfig and WriteConfig.
 * Commands pass through the member PolygonCommand, which first serves an open editor frame and
 * then hands over to the free function of the same name. That function works on any tool and list
 * given to it and tells through its handled flag whether the command was one of its own.
 */
#include "tools/blob/PolygonBlobTool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/PolygonFile.h"
#include "checker/RoiCommands.h"
#include "foundation/NamedValues.h"
#include "foundation/OutsideInput.h"
#include "foundation/SectionPath.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

namespace blob {

std::string IndexedName(const std::string& name, int index) { return name + "[" + std::to_string(index) + "]"; }

// The format must contain exactly one conversion for an int. Texts longer than 159 characters are
// cut off by the buffer size.
std::string FormatInt(const char* format, int value) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Turns a refused name into an exception, so loading and saving cannot go on with an unresolved
// path.
std::string PolygonFilePath(const TCustomCheckerTool& tool, const std::string& fileName) {
  std::string path, why;
  if (!ResolveInsideFolder(tool.Checker().BasePath, fileName, path, &why))
    throw std::runtime_error("Polygon file \"" + fileName + "\" refused: " + why);
  return path;
}

}  // namespace blob

namespace {
// The position of a key is the index into DlgNumbers.
const char* const kDlgNumberKeys[6] = {"eX", "eY", "edX", "edY", "eA", "eR"};
// The most polygons a command may make a list hold.
constexpr int kMaxPolygons = 10000;
const char* const kOldDlgKeys[] = {"erX", "erY", "erdX", "erdY", "erA", "esX", "esY",
                                   "esR", "epX", "epY", "epA", "epR", "epN"};
}  // namespace

TPolygonBlobTool::TPolygonBlobTool(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name), Polygons(this) {
  Polygons.SetUseCenterOfGravity(true);
  // The rows follow the order of the limit groups, as do the keys in LimitGroupKey; a new group
  // needs an entry at the same place in both.
  const double defaults[lgCount][2] = {{0, 1000}, {0, 1000}, {1, 1},   {0, 1000},  {100, 200},
                                       {0.9, 1.0}, {1, 2},   {-20, 20}, {100, 200}, {50, 100}};
  for (int g = 0; g < lgCount; ++g) Limits[g].Min = defaults[g][0], Limits[g].Max = defaults[g][1];
}

// The texts are section names in the configuration. Renaming one makes limits stored under the old
// name unreachable. A group out of range gives an empty text.
const char* TPolygonBlobTool::LimitGroupKey(int group) const {
  static const char* const keys[lgCount] = {"ContourArea", "BlobArea",  "HoleCount", "HoleArea",  "Intensity",
                                            "Circularity", "AxisRatio", "Angle",     "BoxLength", "BoxWidth"};
  return group >= 0 && group < lgCount ? keys[group] : "";
}

// A linked result takes precedence over the fixed number and is read anew at each call. The fixed
// number is kept and applies again once the link is gone.
float TPolygonBlobTool::MinThreshold() const {
  return MinLink ? static_cast<float>(MinLink->Value()) : ThresholdMin;
}
float TPolygonBlobTool::MaxThreshold() const {
  return MaxLink ? static_cast<float>(MaxLink->Value()) : ThresholdMax;
}

bool TPolygonBlobTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  // Stops a null tool here, before the owners of the linked items are compared with it.
  if (!tool) return false;
  return (MinLink && TChecker::ToolOfItem(MinLink) == tool) || (MaxLink && TChecker::ToolOfItem(MaxLink) == tool) ||
         Polygons.UsesTool(tool);
}

// Clears the links to items in the list, so that MinThreshold and MaxThreshold fall back to the
// fixed numbers instead of reading through a stale pointer. Only addresses are compared; the items
// are not accessed here.
void TPolygonBlobTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (const TVectorItem* i : items) {
    if (i == MinLink) MinLink = nullptr;
    if (i == MaxLink) MaxLink = nullptr;
  }
}

// The file is read completely before SetPolygonsFromFile is called, so an exception while reading
// leaves the list as it was. False means only that no name was given; other failures are thrown.
bool TPolygonBlobTool::LoadPolygonFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  blob::SetPolygonsFromFile(Polygons, blob::ReadPolygonFile(blob::PolygonFilePath(*this, fileName), fileName), fileName);
  return true;
}

bool TPolygonBlobTool::SavePolygonFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  // a failed write keeps the file as it was
  std::string why;
  if (!WriteFileAtomic(blob::PolygonFilePath(*this, fileName), Polygons.GetPolygonsText(), &why))
    throw std::runtime_error("Cannot write file \"" + fileName + "\": " + why);
  return true;
}

// A ROIString with content wins over PolygonList. If the latter does not load, the list is cleared
// and does not keep the polygons of an earlier configuration.
void TPolygonBlobTool::ReadPolygons(IXInifile& store, const std::string& section) {
  const std::string roiString = store.ReadString(section, "ROIString", "");
  if (!roiString.empty())
    Polygons.SetPolygonsText(roiString);
  else if (!Polygons.LoadFromText(store.ReadString(section, "PolygonList", "")))
    Polygons.Clear();
  PathFile = store.ReadString(section, "Pathfile", PathFile);
  ReadFileAtStartup = store.ReadBool(section, "ReadFileAtStartup", ReadFileAtStartup);
}

// ROIString is overwritten along with the list, because ReadPolygons looks at it first and an old
// text there would hide the polygons just written.
void TPolygonBlobTool::WritePolygons(IXInifile& store, const std::string& section) {
  store.WriteString(section, "PolygonList", Polygons.SaveToText());
  store.WriteString(section, "ROIString", "");
  store.WriteString(section, "Pathfile", PathFile);
  store.WriteBool(section, "ReadFileAtStartup", ReadFileAtStartup);
}

void TPolygonBlobTool::ReadThreshold(IXInifile& store, const std::string& section) {
  const std::string th = JoinSectionPath({section, "Threshold"});
  ThresholdMin = static_cast<float>(store.ReadFloat(th, "Min", ThresholdMin));
  ThresholdMax = static_cast<float>(store.ReadFloat(th, "Max", ThresholdMax));
  InvertThreshold = store.ReadBool(th, "Invert", InvertThreshold);
  // Absent means false here, whatever the present value is; the other settings of this section
  // keep theirs.
  MaxInclusive = store.ReadBool(th, "MaxInclusive", false);
  // Links are stored as full item names. The present link is the default for an absent key, while
  // an empty text removes the link.
  auto link = [&](const char* key, TVectorItem* current) -> TVectorItem* {
    const std::string text = store.ReadString(th, key, current ? current->GetFullName() : "");
    return text.empty() ? nullptr : Checker().FindResultItem(text);
  };
  MinLink = link("MinParam", MinLink);
  MaxLink = link("MaxParam", MaxLink);
}

void TPolygonBlobTool::WriteThreshold(IXInifile& store, const std::string& section) {
  const std::string th = JoinSectionPath({section, "Threshold"});
  store.WriteFloat(th, "Min", ThresholdMin);
  store.WriteFloat(th, "Max", ThresholdMax);
  store.WriteBool(th, "Invert", InvertThreshold);
  store.WriteBool(th, "MaxInclusive", MaxInclusive);
  store.WriteString(th, "MinParam", MinLink ? MinLink->GetFullName() : "");
  store.WriteString(th, "MaxParam", MaxLink ? MaxLink->GetFullName() : "");
}

void TPolygonBlobTool::ReadLimits(IXInifile& store, const std::string& section) {
  for (int g = 0; g < lgCount; ++g) {
    const std::string ls = JoinSectionPath({section, LimitGroupKey(g)});
    TLimit& l = Limits[g];
    l.ActiveMin = store.ReadBool(ls, "ActiveMin", l.ActiveMin);
    l.ActiveMax = store.ReadBool(ls, "ActiveMax", l.ActiveMax);
    // The casts through uint32_t make the round trip exact: a stored -1 becomes 4294967295, and
    // WriteLimits turns that back into -1. Converting such a double straight to int32_t would be
    // out of range.
    if (g == lgHoleCount) {
      // compared unsigned: a negative stored number is a very large one
      l.Min = static_cast<uint32_t>(store.ReadInteger(ls, "Min", static_cast<int32_t>(static_cast<uint32_t>(l.Min))));
      l.Max = static_cast<uint32_t>(store.ReadInteger(ls, "Max", static_cast<int32_t>(static_cast<uint32_t>(l.Max))));
    } else {
      l.Min = store.ReadFloat(ls, "Min", l.Min);
      l.Max = store.ReadFloat(ls, "Max", l.Max);
    }
    l.Invert = store.ReadBool(ls, "Invert", l.Invert);
  }
}

void TPolygonBlobTool::WriteLimits(IXInifile& store, const std::string& section) {
  for (int g = 0; g < lgCount; ++g) {
    const std::string ls = JoinSectionPath({section, LimitGroupKey(g)});
    const TLimit& l = Limits[g];
    store.WriteBool(ls, "ActiveMin", l.ActiveMin);
    store.WriteBool(ls, "ActiveMax", l.ActiveMax);
    if (g == lgHoleCount) {
      store.WriteInteger(ls, "Min", static_cast<int32_t>(static_cast<uint32_t>(l.Min)));
      store.WriteInteger(ls, "Max", static_cast<int32_t>(static_cast<uint32_t>(l.Max)));
    } else {
      store.WriteFloat(ls, "Min", l.Min);
      store.WriteFloat(ls, "Max", l.Max);
    }
    store.WriteBool(ls, "Invert", l.Invert);
  }
}

// Reading also tidies the store: keys that are no longer used are deleted if present. Numbers
// without a stored value keep their present one.
void TPolygonBlobTool::ReadDialogSettings(IXInifile& store, const std::string& section) {
  const std::string dlg = JoinSectionPath({section, "DlgNumbers"});
  for (const char* k : kOldDlgKeys)
    if (store.ValueExists(dlg, k)) store.DeleteKey(dlg, k);
  for (int i = 0; i < 6; ++i) DlgNumbers[i] = static_cast<float>(store.ReadFloat(dlg, kDlgNumberKeys[i], DlgNumbers[i]));
  GridString = store.ReadString(section, "GridString", GridString);
}

void TPolygonBlobTool::WriteDialogSettings(IXInifile& store, const std::string& section) {
  const std::string dlg = JoinSectionPath({section, "DlgNumbers"});
  for (int i = 0; i < 6; ++i) store.WriteFloat(dlg, kDlgNumberKeys[i], DlgNumbers[i]);
  store.WriteString(section, "GridString", GridString);
}

// Must run after ReadPolygons, which sets the switch and the path used here. An exception from the
// file is reported and goes no further.
void TPolygonBlobTool::ReadPolygonFileAtStartup() {
  if (!ReadFileAtStartup) return;
  try {
    LoadPolygonFile(PathFile);
  } catch (const std::exception& e) {
    // the tool set still loads; the polygons stay as stored
    ReportConfigError(std::string("Error reading file: ") + PathFile + " (" + e.what() + ")");
  }
}

void TPolygonBlobTool::AddPolygonActions(const char* clearShortcutPrefix) {
  blob::AddPolygonActions(*this, clearShortcutPrefix);
}

bool TPolygonBlobTool::CommandNumber(TZylCmd& cmd, int high, int& number) {
  return blob::CommandNumber(*this, cmd, high, number);
}

// While the polygon page is hidden or the command has no VALUE, a SET goes on to the list itself.
bool TPolygonBlobTool::FramePastesRoi(const TZylCmd& cmd) const {
  return RoiFrame && RoiFrame->PolygonsPageShowing() && cmd.HasKey("VALUE");
}

// Returns success, while handled says whether the command was meant for polygons at all; the
// caller passes it on to its base class if not. ADDPOLYGON is served only with the frame open.
bool TPolygonBlobTool::PolygonCommand(TZylCmd& cmd, std::string& answer, bool& handled, bool withCenter) {
  if (RoiFrame) {
    handled = true;
    if (IsSetRoiCmd(cmd) && FramePastesRoi(cmd)) return RoiFrame->PasteToActive();
    if (cmd.IsCommand("ADDPOLYGON")) {
      RoiFrame->AddPolygonFromPage();
      return true;
    }
  }
  const bool ok = blob::PolygonCommand(*this, Polygons, cmd, answer, handled, withCenter);
  // The frame is refreshed after a successful change. A GET changes nothing, so it leaves the page
  // alone.
  if (handled && ok && RoiFrame && !cmd.IsCommand("GET")) RoiFrame->ShowTool();
  return ok;
}

namespace blob {

// Offers actions for polygons 1 to 10. The shortcut digit is i % 10, so polygon 10 gets Ctrl+0.
// The first command reads "SET;OBJECT=ROI;NUMBER=1;SOURCE=CLIPBOARD".
void AddPolygonActions(TVisualCheckerTool& tool, const char* clearShortcutPrefix) {
  for (int i = 1; i <= 10; ++i) {
    char command[128];
    std::snprintf(command, sizeof command, "%s;%s=%s;%s=%d;%s=%s", "SET", "OBJECT", "ROI", "NUMBER", i, "SOURCE",
                  "CLIPBOARD");
    tool.AddAction(FormatInt("Set polygon %d", i), command, 1, "Ctrl+" + std::to_string(i % 10));
  }
  for (int i = 1; i <= 10; ++i) {
    char command[128];
    std::snprintf(command, sizeof command, "%s;%s=%s;%s=%d", "CLEAR", "OBJECT", "ROI", "NUMBER", i);
    tool.AddAction(FormatInt("Clear polygon %d", i), command, 1, clearShortcutPrefix + std::to_string(i % 10));
  }
  tool.AddAction("Add polygon", "addpolygon", 1, std::string(clearShortcutPrefix) + "A");
}

// Accepts a whole number from 1 to high, where a high of 0 means no upper limit. The entire text
// must be used up, so "12a" is refused. number is written only on success; each failure is
// reported on the tool.
bool CommandNumber(TCustomCheckerTool& tool, TZylCmd& cmd, int high, int& number) {
  const std::string text = cmd.GetValue("NUMBER");
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end != 0) {
    tool.ReportError("ERROR: ExecuteCmd index \"" + text + "\" not valid");
    return false;
  }
  if (v < 1 || (high > 0 && v > high)) {
    tool.ReportError(FormatInt("ERROR: ExecuteCmd index \"%d\" out of range", static_cast<int>(v)));
    return false;
  }
  number = static_cast<int>(v);
  return true;
}

// Each branch asks for an exact number of parameters, counted without the command word:
// GET;OBJECT=COUNT has 1. False with handled set means a known command that failed; false with
// handled cleared means the command belongs to someone else.
bool PolygonCommand(TCustomCheckerTool& tool, TXPolygonList& list, TZylCmd& cmd, std::string& answer,
                    bool& handled, bool withCenter) {
  handled = true;
  const int params = cmd.GetCount();
  float x, y, a = 0;
  // Tries a centre with angle first, then a plain point. The angle is reset in between, as the
  // first attempt may have left a value in it.
  if (withCenter && IsSetCenterCmd(cmd) && (GetSetCenter(cmd, x, y, a) || (a = 0, GetSetCenterPoint(cmd, x, y)))) {
    list.MoveAll(true, x, y, a);
    return true;
  }
  // a malformed points text changes nothing
  const auto wellFormed = [&](const std::string& value) {
    const std::string error = PolygonCommandError(value);
    if (!error.empty()) tool.ReportError(error);
    return error.empty();
  };
  if (IsSetRoiCmd(cmd) && ((params == 3 && cmd.HasKey("NUMBER")) || params == 2)) {
    // Text and number are both checked before the list grows, so a refused command leaves it
    // unchanged. NUMBER=5 on a list of 2 appends three polygons and places the last. Without a
    // number, at least one polygon is ensured and PlaceAll gets the text.
    if (!wellFormed(cmd.GetValue("VALUE"))) return false;
    int n = 1;
    // a number that would append polygons without end is out of range
    if (params == 3 && !CommandNumber(tool, cmd, kMaxPolygons, n)) return false;
    while (list.Count() < n) list.Add();
    if (params == 3)
      list.PlaceOne(n - 1, cmd.GetValue("VALUE"));
    else
      list.PlaceAll(cmd.GetValue("VALUE"));
    return true;
  }
  if (cmd.IsCommand("ADD") && cmd.ValueEquals("OBJECT", "ROI") && cmd.HasKey("VALUE") && params == 2) {
    if (!wellFormed(cmd.GetValue("VALUE"))) return false;
    list.SetPolygonText(list.Add(), SetListKind(cmd.GetValue("VALUE"), 1));
    return true;
  }
  if (withCenter && IsGetCenterCmd(cmd)) {
    XYf o;
    double angle;
    list.GetOrigin(o, angle);
    return ReplyCenter(cmd, o.x, o.y, static_cast<float>(angle), answer);
  }
  if (cmd.IsCommand("GET") && params == 1 && cmd.ValueEquals("OBJECT", "COUNT")) {
    answer = std::to_string(list.Count());
    return true;
  }
  // a polygon of the list: 1 … count (none in an empty list)
  const auto listed = [&](int& n) {
    // The upper bound is at least 1 because CommandNumber takes 0 as unlimited. On an empty list
    // NUMBER=1 passes that check and is refused by the comparison with the count below.
    if (!CommandNumber(tool, cmd, std::max(list.Count(), 1), n)) return false;
    if (n <= list.Count()) return true;
    tool.ReportError(FormatInt("ERROR: ExecuteCmd index \"%d\" out of range", n));
    return false;
  };
  if (cmd.IsCommand("GET") && params == 2 && cmd.HasKey("NUMBER") &&
      (cmd.ValueEquals("OBJECT", "ROI") || cmd.ValueEquals("OBJECT", "TUPLE"))) {
    int n;
    if (!listed(n)) return false;
    answer = cmd.ValueEquals("OBJECT", "ROI") ? list.GetPolygonText(n - 1)
                                               : XYfArrToTuple(list.GetPoints(n - 1), 5);
    return true;
  }
  if (cmd.IsCommand("CLEAR") && params == 2 && cmd.ValueEquals("OBJECT", "ROI") && cmd.HasKey("NUMBER")) {
    int n;
    if (!listed(n)) return false;
    // The polygon is emptied but keeps its place, so the numbers of the following ones do not
    // shift.
    list.SetPolygonText(n - 1, "[]");
    return true;
  }
  if (cmd.IsCommand("DELETEALL") && params == 0) {
    list.Clear();
    return true;
  }
  handled = false;
  return false;
}

}  // namespace blob

}  // namespace zyl
