/*
 * Keeps a list of polygons that command strings can edit and shows polygons as the results "Count"
 * and "Polygon[n]". A command goes to an open frame's paste first, then to PolygonListCommand,
 * then to the base class. TExternalPolygon copies its list into the results during a run, while
 * TExternalPolygon2 fills them on loading or reset and in a run just draws what they hold. Both do
 * their work inside RunFrame, which turns exceptions and pending Kravik errors into reports.
 * Polygons are numbered from 1 in commands and results but from 0 in the list.
 */
#include "tools/external/ExternalPolygon.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "checker/DynVar.h"
#include "checker/PolygonFile.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/Kravik.h"

namespace zyl {

namespace {

// Beyond this a NUMBER would only make the list grow without bound.
constexpr int kMaxNumber = 4096;

// Accepts an optional sign followed by digits and nothing else: "12" and "+12" give 12, while "",
// "-" and "12a" are refused. n keeps its old value on failure.
bool ParseNumber(const std::string& text, int& n) {
  if (text.empty()) return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Checked after each digit, so v is at most 1000000000 before the next multiplication. Neither
    // the long long nor the later cast to int can overflow, however long the text is.
    if (v > 1000000000LL) return false;
  }
  n = static_cast<int>(text[0] == '-' ? -v : v);
  return true;
}

void IndexNotValid(TCustomCheckerTool& tool, const std::string& text) {
  tool.ReportError("ERROR: ExecuteCmd index \"" + text + "\" not valid");
}

void IndexOutOfRange(TCustomCheckerTool& tool, int n) {
  tool.ReportError("ERROR: ExecuteCmd index \"" + std::to_string(n) + "\" out of range");
}

// The NUMBER of the command as a polygon index from 0, checked against 1..limit.
bool CommandIndex(TCustomCheckerTool& tool, const TZylCmd& cmd, int limit, int& index) {
  // With a limit of 5, "3" gives index 2, while "0" and "6" are reported as out of range. index is
  // written on success alone, and the text is kept for the error message.
  const std::string text = cmd.GetValue("NUMBER");
  int n = 0;
  if (!ParseNumber(text, n)) {
    IndexNotValid(tool, text);
    return false;
  }
  if (n < 1 || n > limit) {
    IndexOutOfRange(tool, n);
    return false;
  }
  index = n - 1;
  return true;
}

// A lone point "(x;y)" counts as a one-point list.
std::string AsPointsValue(std::string value) {
  // "(1;2)" becomes "((1;2))". Text that already parses as a list, or has a second opening
  // bracket, is left as it came.
  if (StrToXYfArr(value).empty() && value.size() > 2 && value.front() == '(' && value.back() == ')' &&
      value.find('(', 1) == std::string::npos)
    value = "(" + value + ")";
  return value;
}

// A malformed points text is reported and changes nothing.
bool WellFormed(TCustomCheckerTool& tool, const std::string& value) {
  const std::string error = PolygonCommandError(value);
  if (!error.empty()) tool.ReportError(error);
  return error.empty();
}

// An empty polygon takes the value as its points; others are placed by it.
void PlaceFrom(TXPolygonList& list, int i, const std::string& value) {
  // When PlaceOne refuses the value, the polygon's points are replaced instead, as for an empty
  // one.
  if (list.GetPoints(i).empty() || !list.PlaceOne(i, value)) list.SetPolygonText(i, value);
}

}  // namespace

// The return value and result answer different questions: true with result false means the command
// was recognised but failed, and the caller must not pass it on. The key counts are matched
// exactly, so an additional key makes a command fall through to the end. When false is returned,
// result has not been written.
bool PolygonListCommand(TCustomCheckerTool& tool, TXPolygonList& list, TZylCmd& cmd, std::string& answer,
                        bool& result) {
  const int keys = cmd.GetCount();
  const bool roi = cmd.ValueEquals("OBJECT", "ROI");
  if (cmd.IsCommand("SET") && roi && cmd.HasKey("VALUE") && keys == 2) {
    const std::string value = AsPointsValue(cmd.GetValue("VALUE"));
    // The text is checked before the list is touched, so a malformed value cannot leave a new
    // polygon behind.
    result = WellFormed(tool, value);
    if (!result) return true;
    if (list.Count() == 0) list.Add();
    PlaceFrom(list, 0, value);
    return true;
  }
  if (cmd.IsCommand("SET") && roi && cmd.HasKey("VALUE") && cmd.HasKey("NUMBER") && keys == 3) {
    const std::string value = AsPointsValue(cmd.GetValue("VALUE"));
    int i = 0;
    // The points are checked first, and a malformed value ends the test before NUMBER is looked
    // at. The limit is kMaxNumber rather than the count because this form may extend the list:
    // NUMBER=5 on two polygons adds three and sets index 4.
    result = WellFormed(tool, value) && CommandIndex(tool, cmd, kMaxNumber, i);
    if (result) {
      while (list.Count() <= i) list.Add();
      PlaceFrom(list, i, value);
    }
    return true;
  }
  if (cmd.IsCommand("ADD") && roi && cmd.HasKey("VALUE") && keys == 2) {
    result = WellFormed(tool, cmd.GetValue("VALUE"));
    if (result) list.SetPolygonText(list.Add(), cmd.GetValue("VALUE"));
    return true;
  }
  if (cmd.IsCommand("GET") && keys == 1 && cmd.ValueEquals("OBJECT", "COUNT")) {
    answer = std::to_string(list.Count());
    result = true;
    return true;
  }
  const bool tuple = cmd.ValueEquals("OBJECT", "TUPLE");
  if ((cmd.IsCommand("GET") && (roi || tuple)) || (cmd.IsCommand("DELETE") && roi)) {
    if (keys != 2 || !cmd.HasKey("NUMBER")) return false;
    int i = 0;
    // The limit is the present count, so an empty list refuses any number.
    result = CommandIndex(tool, cmd, list.Count(), i);
    if (!result) return true;
    if (cmd.IsCommand("DELETE"))
      list.Delete(i);
    else if (tuple)
      answer = XYfArrToTuple(list.GetPoints(i), 5);
    else
      answer = list.GetPolygonText(i);
    return true;
  }
  if (cmd.IsCommand("DELETEALL") && keys == 0) {
    list.Clear();
    result = true;
    return true;
  }
  return false;
}

void TExternalPolygonBase::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  // Defining the items starts from an empty list, and ReadConfig fills it afterwards.
  polygons_.Clear();
  AddFloatResult("Count", "Count", 0, "");
  for (int i = 1; i <= kMaxPolygons; ++i)
    AddXYArrayResult(IndexedName("Polygon", i), IndexedName("Polygon", i), 2, "");
  OverlayItems().AddItem("Polygon", true, 0xFFFF);
}

bool TExternalPolygonBase::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // An open frame takes over SET ROI completely: its answer is returned, and NUMBER is not looked
  // at on this path.
  if (cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "ROI") && cmd.HasKey("VALUE") && cmd.GetCount() >= 2 &&
      OnFramePasteRoi)
    return OnFramePasteRoi();
  bool result = false;
  if (PolygonListCommand(*this, polygons_, cmd, answer, result)) return result;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TExternalPolygonBase::RunFrame(const std::function<void()>& core) {
  // Cleared before the work starts and set again at the end, so the reference does not count as
  // valid while core runs.
  ReferenceValid = false;
  bool result = false;
  {
    ArrScope scope(ArrState);
    try {
      if (TCheckerToolOverlay* o = Overlay()) o->Clear();
      core();
      result = true;
    } catch (const std::exception& e) {
      ReportError(std::string("EXCEPTION: ") + e.what());
      result = false;
    }
    // Asked inside the block, while the array scope is still open. Clearing the error after
    // reporting it keeps it from showing up again in a later run.
    if (ArrState) {
      if (const char* err = kravik::_errStr(ArrState)) {
        ReportError(std::string("Kravik ERROR: ") + err);
        kravik::_clearErr(ArrState);
      }
    }
  }
  ReferenceValid = result;
  return result;
}

void TExternalPolygonBase::DrawPolygon(int number, const XYfArr& points) {
  // An empty polygon draws nothing but keeps its number, so the overlay names still match the
  // results.
  if (points.empty() || !Overlay()) return;
  AddOverlayPolygon(LocalToPixXYfArr(*this, ArrState, points), "Polygon." + std::to_string(number), 0, 1, 0, 0, true);
}

void TExternalPolygonBase::SetPolygonResult(int number, const XYfArr& points) {
  SetXYArrayValue(IndexedName("Polygon", number), points, !points.empty());
}

void TExternalPolygon::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string text = store.ReadString(section, "PolygonList", "");
  // Clearing after a failed load drops whatever the list held before or took in from the bad text.
  if (text.empty() || !polygons_.LoadFromText(text)) polygons_.Clear();
}

void TExternalPolygon::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteString(section, "PolygonList", polygons_.SaveToText());
}

bool TExternalPolygon::Execute(void*) {
  return RunFrame([this] {
    SetFloatValue("Count", polygons_.Count(), true);
    for (int i = 0; i < polygons_.Count(); ++i) {
      const XYfArr pts = polygons_.GetPoints(i);
      DrawPolygon(i + 1, pts);
      SetPolygonResult(i + 1, pts);
    }
  });
}

void TExternalPolygon2::DefineItems() {
  TExternalPolygonBase::DefineItems();
  KeepResults = true;
  results_.Clear();
  // These pointers are null until DefineItems has run. Loading, storing and the reset handler use
  // them without a test, so it has to come first.
  InitValueOnReset = AddDynBool(false, "InitValueOnReset");
  Persistent = AddDynBool(true, "Persistent");
  OnInspectionReset = [this](TChecker*) {
    if (!InitValueOnReset->Value()) return;
    results_.Assign(polygons_);
    SetResultsFrom(results_);
    // SetResultsFrom touches just the numbers its list has. With three polygons, this loop
    // invalidates 4 to 64, which could otherwise remain from a longer set.
    for (int i = results_.Count() + 1; i <= kMaxPolygons; ++i)
      SetXYArrayValue(IndexedName("Polygon", i), {}, false);
  };
}

void TExternalPolygon2::SetResultsFrom(const TXPolygonList& list) {
  SetFloatValue("Count", list.Count(), true);
  for (int i = 0; i < list.Count(); ++i) SetPolygonResult(i + 1, list.GetPoints(i));
}

void TExternalPolygon2::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  // Has to precede the use of Persistent below, which decides whether the stored results or the
  // initial list are published. Both lists are loaded either way.
  ReadDynParams(store, section);
  std::string text = store.ReadString(section, "PolygonList", "");
  if (text.empty() || !polygons_.LoadFromText(text)) polygons_.Clear();
  text = store.ReadString(section, "ResultList", "");
  if (text.empty() || !results_.LoadFromText(text)) results_.Clear();
  SetResultsFrom(Persistent->Value() ? results_ : polygons_);
}

void TExternalPolygon2::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  // The stored list is rebuilt from the results as they are now, because they can change without
  // results_ being updated. An invalid "Count" stores an empty list.
  results_.Clear();
  double count = 0;
  bool valid = false;
  if (GetFloatValue("Count", count, valid) && valid) {
    // "Count" is kept as a floating value; rounding turns 2.9999 into 3, where a plain cast would
    // give 2.
    const int n = static_cast<int>(std::nearbyint(count));
    for (int i = 1; i <= n; ++i) {
      XYfArr pts;
      bool v = false;
      // The valid flag is not consulted: an invalid polygon also gets an entry, so the ones after
      // it keep their numbers.
      GetXYArrayValue(IndexedName("Polygon", i), pts, v);
      results_.SetPolygonText(results_.Add(), XYfArrToStr(pts, 2, 5));
    }
  }
  store.WriteString(section, "PolygonList", polygons_.SaveToText());
  store.WriteString(section, "ResultList", results_.SaveToText());
}

bool TExternalPolygon2::Execute(void*) {
  return RunFrame([this] {
    double count = 0;
    bool valid = false;
    // Without a valid "Count" there is nothing to draw, but the run still succeeds and the
    // reference becomes valid.
    if (!GetFloatValue("Count", count, valid) || !valid) return;
    const int n = static_cast<int>(std::nearbyint(count));
    for (int i = 1; i <= n; ++i) {
      XYfArr pts;
      bool v = false;
      if (GetXYArrayValue(IndexedName("Polygon", i), pts, v) && v) DrawPolygon(i, pts);
    }
  });
}

}  // namespace zyl
