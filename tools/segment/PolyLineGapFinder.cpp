/*
 * Declares the tool's parameters, results, overlay items and actions, and moves its search lines
 * between the configuration, a definition file and the polygon list. DefineItems has to run first,
 * because the other methods look parameters up by the names registered there. ReadConfig then
 * fills the parameters and the list Polygons, which the file methods and the ROI commands also
 * change. ExecuteCmd handles the polygon adjustment itself, offers other commands to the shared
 * ROI handler and passes what is left to the base class. Execute checks the image and runs
 * FindGaps inside the shared execution frame.
 */
#include "tools/segment/PolyLineGapFinder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/PolygonFile.h"
#include "foundation/OutsideInput.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

namespace {

using segment::TParamDef;

// Every setting, in the order the parameter list reads and writes them.
const TParamDef kParams[] = {
    {"Pathfile", 's', 0, false, ""},     {"ReadFileAtStartup", 'b', 0, false},
    {"OffsetX", 'f', 0, true},           {"OffsetY", 'f', 0, true},
    {"LongSearch", 'b', 1, false},       {"Step", 'f', 1, true},
    {"Width", 'i', 0, true},             {"Base", 'i', 3, true},
    {"Count", 'i', 0, true},             {"Threshold", 'f', 10, true},
    {"Polarity", 'i', 0, false},         {"ShortTrace", 'b', 0, false},
    {"ShortSearch", 'b', 0, false},      {"ShortStep", 'f', 1, true},
    {"ShortWidth", 'i', 0, true},        {"ShortBase", 'i', 3, true},
    {"ShortCount", 'i', 0, true},        {"ShortThreshold", 'f', 5, true},
    {"ShortPolarity", 'i', 0, false},    {"ShortLength", 'f', 3, true},
    {"ResampleCount", 'i', 5, true},     {"Above", 'b', 1, false},
    {"BlobThreshold", 'f', 50, true},    {"Percent", 'b', 1, false},
    {"MinBlobArea", 'f', 6, true},       {"AllowSmall", 'b', 0, false},
    {"WideBlob", 'b', 0, false},         {"ActiveMinBlobCount", 'b', 1, false},
    {"ActiveMaxBlobCount", 'b', 0, false}, {"MinBlobCount", 'i', 1, true},
    {"MaxBlobCount", 'i', 1, true},      {"GridString", 's', 0, false, "[(2;2)(0;0)(100;100)(-10;-10)]"},
    {"Selection", 's', 0, false, "1"},   {"WTraceStart", 'f', -10, false},
    {"WTraceStop", 'f', 10, false},      {"WTraceLineCount", 'i', 10, false},
    {"WTraceWidth", 'i', 0, false},      {"WSmoothBase", 'i', 3, false},
    {"WSmoothCount", 'i', 1, false},     {"WDifferentiation", 'i', 1, false},
    {"WPThresholdActive", 'b', 0, false}, {"WPThreshold", 'f', 50, false},
    {"WThreshold", 'f', 10, false},      {"WPolarity", 'i', 0, false},
    {"WEdgeMode", 'i', 0, false},        {"WGoodCount", 'i', 6, false},
    {"WGapMax", 'i', 1, false},          {"WFitTolerance", 'f', 0.5, false},
    {"AutoFit", 'b', 0, false},          {"WShow", 'b', 0, false},
};

}  // namespace

// A linear search; an empty list gives false.
bool IsIndexInList(int value, const std::vector<int>& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

TPolyLineGapFinder::TPolyLineGapFinder(TChecker& checker, const std::string& name)
    : TSegmentTool(checker, name) {}

TPolyLineGapFinder::~TPolyLineGapFinder() = default;

void TPolyLineGapFinder::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = TReferenceKinds{};
  // Two points are the least that make a search line with one segment.
  Polygons.SetMinPoints(2);
  // F, I, B and P.S find settings by the literal names in kParams, so renaming an entry there
  // means changing each lookup, and stored configurations use the names too.
  P.Add(*this, kParams);
  AddFloatResult("Gaps", "No of gaps", 0, "");
  AddTextResult("GapCenters", "Gap centers");
  AddFloatResult("MaxGapLength", "Longest gap", 1, "");
  AddFloatResult("MaxGapPathIndex", "Line index longest gap", 0, "");
  struct TItem {
    const char* Name;
    bool Visible;
    TItemColor Color;
  };
  const TItem items[] = {{"Path", true, 0xFF0000},          {"Gap", true, 255},
                         {"GapCenter", false, 255},         {"ShortGap", true, 255},
                         {"ShortGapCenter", false, 255},    {"TraceLines", false, 0xFFFF},
                         {"InsideBlob", false, 0x8000},     {"OutsideBlob", false, 255},
                         {"BlobPolygon", true, 0xFF0000},   {"PathNumber", false, 0x8000},
                         {"PathNumberOnGap", false, 255},   {"CenterAxes", false, 128}};
  for (const TItem& i : items) OverlayItems().AddItem(i.Name, i.Visible, i.Color);
  // Each action carries a complete command text, for n = 3
  // "SET;OBJECT=ROI;NUMBER=3;SOURCE=CLIPBOARD". The shortcut digit is n % 10, so polygon 10 gets
  // Ctrl+0.
  for (int n = 1; n <= 10; ++n) {
    char command[128];
    std::snprintf(command, sizeof command, "%s;%s=%s;%s=%d;%s=%s", "SET", "OBJECT", "ROI", "NUMBER", n, "SOURCE",
                  "CLIPBOARD");
    AddAction(FormatInvariant("%s %d", "Set polygon", n), command, 1, "Ctrl+" + std::to_string(n % 10));
  }
  // The same numbering as above with Shift added; the command needs no source, as in
  // "CLEAR;OBJECT=ROI;NUMBER=3".
  for (int n = 1; n <= 10; ++n) {
    char command[128];
    std::snprintf(command, sizeof command, "%s;%s=%s;%s=%d", "CLEAR", "OBJECT", "ROI", "NUMBER", n);
    AddAction(FormatInvariant("%s %d", "Clear polygon", n), command, 1, "Ctrl+Shift+" + std::to_string(n % 10));
  }
  // The command text must stay equal to the name ExecuteCmd compares with.
  AddAction("Adjust polygon", "ClipboardWizard", 0, "Ctrl+Shift+W");
}

// Collects the stored values only; edits in an open frame are laid over them by ClipboardWizard. A
// new setting needs an entry in kParams, a field in the struct and a line here.
TGapWizardSettings TPolyLineGapFinder::WizardParams() const {
  TGapWizardSettings s;
  s.TraceStart = F("WTraceStart"), s.TraceStop = F("WTraceStop"), s.TraceLineCount = I("WTraceLineCount");
  s.TraceWidth = I("WTraceWidth"), s.SmoothBase = I("WSmoothBase"), s.SmoothCount = I("WSmoothCount");
  s.Differentiation = I("WDifferentiation"), s.PThresholdActive = B("WPThresholdActive");
  s.PThreshold = F("WPThreshold"), s.Threshold = F("WThreshold"), s.Polarity = I("WPolarity");
  s.EdgeMode = I("WEdgeMode"), s.GoodCount = I("WGoodCount"), s.GapMax = I("WGapMax");
  s.FitTolerance = F("WFitTolerance");
  return s;
}

// ---- the definition file ----

std::string TPolyLineGapFinder::PathFilePath(const std::string& fileName) const {
  std::string path, why;
  // The name is resolved against the configuration's folder, and a refusal becomes an exception
  // carrying the reason. Loading and saving both come through here, so the same limit holds for
  // both.
  if (!ResolveInsideFolder(Checker().BasePath, fileName, path, &why))
    throw std::runtime_error("Line definition file \"" + fileName + "\" refused: " + why);
  return path;
}

bool TPolyLineGapFinder::LoadPathFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  // The path check and the read are arguments and finish before the call begins, so a refused name
  // or a failed read throws while the list is still untouched.
  SetPolygonsFromFile(Polygons, ReadPolygonFile(PathFilePath(fileName), fileName), fileName);
  return true;
}

bool TPolyLineGapFinder::SavePathFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::string why;
  // The text written is that of GetPolygonsText, not the SaveToText form kept in the
  // configuration.
  if (!WriteFileAtomic(PathFilePath(fileName), Polygons.GetPolygonsText(), &why))
    throw std::runtime_error("Cannot write file \"" + fileName + "\": " + why);
  return true;
}

// ---- settings ----

void TPolyLineGapFinder::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  // Must come before the lookups below, which need the values read from this section.
  ReadDynParams(store, section);
  const TDynVar& ox = P.At("OffsetX");
  const TDynVar& oy = P.At("OffsetY");
  // An offset linked to another item does not count as fixed even if its value is 0 now, because
  // the link can deliver another value later. The flag is computed only here.
  OffsetsFixed = !ox.LinkedItem() && !oy.LinkedItem() && F("OffsetX") == 0 && F("OffsetY") == 0;
  // A non-empty "Path" key wins over "PolygonList", which is then not read. The key is deleted
  // only after its text has been taken over; from then on WriteConfig stores the lines under
  // "PolygonList".
  const std::string legacy = store.ValueExists(section, "Path") ? store.ReadString(section, "Path", "") : std::string();
  if (!legacy.empty()) {
    Polygons.SetPolygonsText(legacy);
    store.DeleteKey(section, "Path");
  } else {
    Polygons.LoadFromText(store.ReadString(section, "PolygonList", ""));
  }
  // Runs last so that the file's lines replace those just read from the configuration. With an
  // empty Pathfile, LoadPathFile returns false and the stored lines stay without a report.
  if (B("ReadFileAtStartup")) {
    try {
      LoadPathFile(P.S("Pathfile"));
    } catch (const std::exception& e) {
      // the tool set still loads; the stored search lines stay
      ReportConfigError(std::string("Error reading file: ") + P.S("Pathfile") + " (" + e.what() + ")");
    }
  }
}

void TPolyLineGapFinder::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  // SaveToText is the counterpart of the LoadFromText call in ReadConfig, so the two have to
  // change together.
  store.WriteString(section, "PolygonList", Polygons.SaveToText());
}

// ---- commands and execution ----

bool TPolyLineGapFinder::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (cmd.IsCommand("ClipboardWizard")) {
    answer.clear();
    // The result is ignored: the command counts as done, with an empty answer, even when there was
    // no usable polygon.
    ClipboardWizard();
    return true;
  }
  bool handled = false, changed = false;
  // handled tells whether the command was a ROI command at all and ok whether it succeeded, so a
  // failed ROI command returns false here and does not go on to the base class.
  const bool ok = segment::RoiListCommand(*this, Polygons, Frame, cmd, answer, handled, changed);
  if (!handled) return TVisualCheckerTool::ExecuteCmd(cmd, answer);
  // placing by a centre does not show the frame again
  if (changed && Frame && !cmd.ValueEquals("OBJECT", "CENTER")) Frame->ShowTool();
  return ok;
}

bool TPolyLineGapFinder::Execute(void* image) {
  // Checked before the execution frame starts, so a bad pointer ends with a status text and
  // FindGaps is not called.
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  return segment::RunExecuteFrame(*this, [&] { return FindGaps(image); });
}

}  // namespace zyl
