/*
 * Gives the polygon tools their common parts: settings looked up by key name, the stored polygon
 * list, the text commands that edit it, the guarded run and the fitting of a clipboard polygon. A
 * tool passes its key table to AddKeys, which creates the variables and fills params_; F, I, B, S
 * and the setters then go through Param, so AddKeys must run first. Loading converts old keys,
 * reads the settings and then the polygons. Commands change polygons_ and refresh the open frame,
 * or go to the frame through FrameLink. RunExecute wraps the tool's own matching, and SnapToModel
 * later reads back the polygons that this matching drew in the overlay.
 */
#include "tools/polygon/PolygonToolBase.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "checker/ImageCache.h"
#include "checker/PolygonFile.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/OutsideInput.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/KeyedSettings.h"
#include "views/Overlay.h"

namespace zyl {

namespace {

// The colours hold red in the lowest byte and blue in the highest, so yellow, red plus green, is
// 0x00FFFF.
constexpr TOverlayColor kYellow = 0x00FFFF;
constexpr TOverlayColor kAqua = 0xFFFF00;

// A whole decimal number, sign allowed; false for anything else (and for huge numbers).
bool ParseWhole(const std::string& text, int& n) {
  if (text.empty()) return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Tested after each digit, so v cannot overflow however long the text is, and the result fits
    // an int. "-12" gives -12, a lone "+" was refused above, and n is written only on success.
    if (v > 1000000000LL) return false;
  }
  n = static_cast<int>(text[0] == '-' ? -v : v);
  return true;
}

}  // namespace

std::string SampleCaption(int polygonNumber) {
  return FormatInvariant("Trace line samples polygon %d", polygonNumber);
}

TPolygonToolBase::TPolygonToolBase(TChecker& checker, const std::string& name) : TVisualCheckerTool(checker, name) {}

TPolygonToolBase::~TPolygonToolBase() = default;

// The polygon list can refer to other tools too, so its references count as dependencies alongside
// those the base class knows.
bool TPolygonToolBase::DependsOn(const TCustomCheckerTool* tool) const {
  return TVisualCheckerTool::DependsOn(tool) || polygons_.UsesTool(tool);
}

// ---- keys --------------------------------------------------------------------------------

namespace polygonkeys {

TKeys Join(std::initializer_list<TKeys> parts) {
  TKeys out;
  for (const TKeys& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TKeys TraceKeys(bool linkable) {
  // A null link makes AddKeys create plain variables; "VI" makes it create linked ones whose link
  // key is the key plus "VI", such as "TraceLinesVI".
  const char* vi = linkable ? "VI" : nullptr;
  return {{'b', "UseTraceLineCount", 1}, {'i', "TraceLines", 21, vi}, {'f', "StepLength", 10, vi},
          {'b', "PixStep", 1},           {'f', "TraceStart", -10, vi}, {'f', "TraceStop", 10, vi},
          {'f', "TraceStep", 1, vi},      {'i', "TraceWidth", 0, vi},   {'i', "Base", 3, vi},
          {'i', "Count", 1, vi},          {'i', "Differentiation", 1, vi}};
}

// With ownThresholdLinks the two thresholds store their links under "PThresholdVID" and
// "ThresholdVID". ReadOlderMatchKeys reads and writes exactly these names, so they must stay the
// same in both places.
TKeys EdgeAndBaseKeys(bool ownThresholdLinks) {
  const char* pLink = ownThresholdLinks ? "PThresholdVID" : "VI";
  const char* tLink = ownThresholdLinks ? "ThresholdVID" : "VI";
  return {{'b', "PThresholdActive", 0}, {'f', "PThreshold", 50, pLink}, {'f', "Threshold", 10, tLink},
          {'b', "MaxThresholdActive", 0}, {'f', "MaxThreshold", 150, "VI"}, {'i', "Polarity", 0},
          {'i', "EdgeMode", 0},           {'i', "EdgeSelect", 1},          {'b', "PPMinMatchActive", 0},
          {'f', "PPMinMatch", 50, "VI"},  {'b', "BaseActive", 0},          {'i', "CenterSelect", 0},
          {'i', "CenterPolygon", 0}};
}

TKeys PolygonFileKeys() {
  return {{'b', "ClosedPolygons", 0},
          {'t', "Pathfile", 0, nullptr, ""},
          {'b', "ReadFileAtStartup", 0},
          {'i', "SampleMode", 0},
          {'t', "Selection", 0, nullptr, "1"},
          {'i', "PolygonNumber", 1},
          {'t', "GridString", 0, nullptr, "[(2;2)(0;0)(100;100)(-10;-10)]"}};
}

TKeys PassKeys(bool ownCountLink) {
  return {{'i', "EdgeMatchCount", 2, ownCountLink ? "EdgeMatchCountVID" : "VI"},
          {'i', "EdgeMatchType", 0},
          {'f', "KeepPercent", 90, "VI"},
          {'f', "StopPercent", 50, "VI"},
          {'b', "StopPercentActive", 0},
          {'b', "StopIfWorseActive", 0},
          {'i', "MatchSelect", 0},
          {'f', "RMSFactor", 50, "VI"},
          {'f', "Hysteresis", 5, "VI"}};
}

TKeys AcceptanceKeys() {
  return {{'b', "FinalFitActive", 1},       {'f', "FinalFitDistance", 3, "VI"}, {'b', "FinalFitPixels", 1},
          {'b', "MinPercentActive", 1},     {'f', "MinPercent", 50, "VI"},      {'b', "MaxRMSActive", 0},
          {'f', "MaxRMS", 1, "VI"},         {'b', "StrMaxAngleActive", 0},      {'f', "StrMaxAngle", 5, "VI"},
          {'b', "StrMaxDistanceActive", 0}, {'f', "StrMaxDistance", 5, "VI"},   {'b', "StrMaxOffsetXActive", 0},
          {'f', "StrMaxOffsetX", 3, "VI"},  {'b', "StrMaxOffsetYActive", 0},    {'f', "StrMaxOffsetY", 3, "VI"},
          {'b', "HideMatchOnError", 1},     {'b', "ShowPercent", 1},            {'b', "ShowOffset", 1},
          {'b', "ShowAngle", 1},            {'b', "ShowScale", 0},              {'b', "FittedPointsString", 0},
          {'b', "FittedModelString", 0}};
}

TKeys AutoFitKeys() {
  return {{'b', "AutoFit", 0}, {'f', "WStepLength", 5}, {'f', "WTraceStart", -15}, {'f', "WTraceStop", 15}};
}

TKeys ShapeKeys() {
  return {{'f', "DlgNumbers.eX", 100},  {'f', "DlgNumbers.eY", 100}, {'f', "DlgNumbers.edX", 100},
          {'f', "DlgNumbers.edY", 100}, {'f', "DlgNumbers.eA", 0},   {'f', "DlgNumbers.eR", 50}};
}

}  // namespace polygonkeys

// Starts from empty maps, so a repeated call does not leave pointers to earlier variables behind.
// params_ serves the lookup by name, while keys_ keeps the order of the table.
void TPolygonToolBase::AddKeys(const std::vector<TPolygonKeyDef>& table) {
  params_.clear();
  keys_.clear();
  auto enter = [this](const std::string& key, TDynVar* v) {
    params_[key] = v;
    keys_.push_back(key);
  };
  for (const TPolygonKeyDef& k : table) {
    const std::string key = k.Key;
    const bool linkable = k.Link != nullptr;
    // Three cases: no link gives an empty name, "VI" is appended to the key ("MinPercent" becomes
    // "MinPercentVI"), and other text is the full link name, as with "EdgeMatchCountVID".
    const std::string link = !linkable ? std::string() : std::string(k.Link) == "VI" ? key + "VI" : std::string(k.Link);
    switch (k.Kind) {
      case 'b': enter(key, AddDynBool(k.Def != 0, key)); break;
      case 'i':
        enter(key, linkable ? AddDynIntLinked(static_cast<int32_t>(k.Def), key, link)
                            : AddDynInt(static_cast<int32_t>(k.Def), key, false));
        break;
      case 'f':
        enter(key, linkable ? AddDynFloatLinked(key, link, static_cast<float>(k.Def))
                            : AddDynFloat(key, false, static_cast<float>(k.Def)));
        break;
      case 't':
        enter(key, linkable ? AddDynStringLinked(k.Text, key, link) : AddDynString(k.Text, key, false));
        break;
      // A point stored under one key; its halves are reached as the key plus ".X" and ".Y".
      case 'p': {
        TDynXYf* p = AddDynXYf({static_cast<float>(k.Def), static_cast<float>(k.Def2)}, key, linkable);
        enter(key + ".X", p->X);
        enter(key + ".Y", p->Y);
        break;
      }
      // A point stored under two separate keys, such as "OriginX" and "OriginY", each with its own
      // default and link name. Both halves are entered under those plain names.
      case 'q': {
        const XYf def{static_cast<float>(k.Def), static_cast<float>(k.Def2)};
        TDynXYf* p = linkable ? AddDynXYfLinked(def, key, k.Key2, link, k.Link2) : AddDynXYfKeys(def, key, k.Key2);
        enter(key, p->X);
        enter(k.Key2, p->Y);
        break;
      }
      default: break;
    }
  }
}

// Gives null for a key that is not in the tool's table, so code shared by several tools can ask
// for a setting that one of them lacks.
TDynVar* TPolygonToolBase::Param(const std::string& key) const {
  auto it = params_.find(key);
  return it == params_.end() ? nullptr : it->second;
}

float TPolygonToolBase::F(const std::string& key) const { return KeyedFloat(Param(key)); }

int32_t TPolygonToolBase::I(const std::string& key) const {
  TDynVar* v = Param(key);
  if (!v) return 0;
  if (v->GetKind() == TDynVar::kInt) return static_cast<TDynInt*>(v)->Value();
  if (v->GetKind() == TDynVar::kBool) return static_cast<TDynBool*>(v)->Value() ? 1 : 0;
  const float f = F(key);
  // A float setting is cut towards zero, so 2.9 gives 2 and -2.9 gives -2; NaN and infinity give
  // 0, as converting them to an integer is undefined.
  return std::isfinite(f) ? static_cast<int32_t>(std::trunc(f)) : 0;
}

bool TPolygonToolBase::B(const std::string& key) const { return KeyedBool(Param(key)); }

std::string TPolygonToolBase::S(const std::string& key) const { return KeyedText(Param(key)); }

bool TPolygonToolBase::SetParam(const std::string& key, double value) { return SetKeyedValue(Param(key), value); }

bool TPolygonToolBase::SetText(const std::string& key, const std::string& value) {
  return SetKeyedText(Param(key), value);
}

// ---- stored settings ----------------------------------------------------------------------

void TPolygonToolBase::ReadOlderMatchKeys(IXInifile& store, const std::string& section) {
  // The casts rely on the kinds in the key tables: the switches must be 'b' entries and the values
  // 'f' entries.
  auto* pActive = static_cast<TDynBool*>(Param("PThresholdActive"));
  auto* percent = static_cast<TDynFloat*>(Param("PThreshold"));
  auto* threshold = static_cast<TDynFloat*>(Param("Threshold"));
  // The key "PercentThreshold" marks the old layout, where one "Threshold" held either a
  // percentage or an absolute value. It is deleted below, so the conversion is not repeated on the
  // converted store.
  if (pActive && percent && threshold && store.ValueExists(section, "PercentThreshold")) {
    const bool on = store.ReadBool(section, "PercentThreshold", pActive->Constant);
    pActive->Constant = on;
    const std::string linkName = store.ReadString(section, "ThresholdVID", "");
    // The link belongs to whichever meaning "Threshold" had, so it is looked up once and given to
    // that variable below.
    TVectorItem* link = linkName.empty() ? nullptr : Checker().FindResultItem(linkName);
    if (on) {
      // With PercentThreshold on, Threshold 40 and MinThreshold 8, PThreshold becomes 40 and takes
      // the link, while Threshold becomes 8 without one.
      percent->Constant = static_cast<float>(store.ReadFloat(section, "Threshold", percent->Constant));
      percent->SetLinkedItem(link);
      threshold->Constant = static_cast<float>(store.ReadFloat(section, "MinThreshold", threshold->Constant));
      threshold->SetLinkedItem(nullptr);
    } else {
      threshold->Constant = static_cast<float>(store.ReadFloat(section, "Threshold", threshold->Constant));
      threshold->SetLinkedItem(link);
    }
    store.DeleteKey(section, "PercentThreshold");
    store.DeleteKey(section, "MinThreshold");
    // In the percent case the old value and link must leave their keys, which now belong to the
    // absolute threshold; otherwise the percentage would be read back as that. In the other case
    // both keys already have the right meaning and stay.
    if (on) {
      store.DeleteKey(section, "Threshold");
      store.DeleteKey(section, "ThresholdVID");
      store.WriteString(section, "PThresholdVID", linkName);
    }
  }
  auto* finalActive = static_cast<TDynBool*>(Param("FinalFitActive"));
  auto* finalDistance = static_cast<TDynFloat*>(Param("FinalFitDistance"));
  auto* finalPixels = static_cast<TDynBool*>(Param("FinalFitPixels"));
  // "PixFit" marks the old layout of the final fit. There "FinalFitDistance" held the on/off
  // switch and "FitDistance" the number, so the former is read as a bool here and then deleted, or
  // the switch would later be taken for a distance.
  if (finalActive && finalDistance && finalPixels && store.ValueExists(section, "PixFit")) {
    finalActive->Constant = store.ReadBool(section, "FinalFitDistance", finalActive->Constant);
    finalDistance->Constant = static_cast<float>(store.ReadFloat(section, "FitDistance", finalDistance->Constant));
    finalPixels->Constant = store.ReadBool(section, "PixFit", finalPixels->Constant);
    for (const char* k : {"FinalFitDistance", "FitDistance", "PixFit"}) store.DeleteKey(section, k);
  }
}

void TPolygonToolBase::ReadPolygons(IXInifile& store, const std::string& section, bool oldPathKey) {
  // The old "Path" key wins over "PolygonList" and is removed once its text has been taken over.
  if (oldPathKey && store.ValueExists(section, "Path")) {
    polygons_.SetPolygonsText(store.ReadString(section, "Path", ""));
    store.DeleteKey(section, "Path");
  } else if (!polygons_.LoadFromText(store.ReadString(section, "PolygonList", ""))) {
    // A stored text that cannot be loaded leaves an empty list, not the polygons from before.
    polygons_.Clear();
  }
  // The settings must be loaded by now. A file read here replaces the stored polygons, while an
  // empty Pathfile leaves them as they are.
  if (!B("ReadFileAtStartup")) return;
  const std::string file = S("Pathfile");
  try {
    LoadPathFile(file);
  } catch (const std::exception& e) {
    // the tool set still loads, with the polygons as stored
    ReportConfigError("Error reading file: " + file + " (" + e.what() + ")");
  }
}

bool TPolygonToolBase::LoadPathFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::string path, why;
  // The name has to resolve to a place inside the checker's BasePath. A refusal is thrown, so a
  // false return only means that the name was empty.
  if (!ResolveInsideFolder(Checker().BasePath, fileName, path, &why))
    throw std::runtime_error("Polygon file \"" + fileName + "\" refused: " + why);
  // The file is read completely before the list is touched, so an exception while reading leaves
  // the old polygons in place.
  SetPolygonsFromFile(polygons_, ReadPolygonFile(path, fileName), fileName);
  return true;
}

bool TPolygonToolBase::SavePathFile(const std::string& fileName) {
  if (fileName.empty()) return false;
  std::string path, why;
  if (!ResolveInsideFolder(Checker().BasePath, fileName, path, &why))
    throw std::runtime_error("Polygon file \"" + fileName + "\" refused: " + why);
  // A failed write is thrown with its reason; as in LoadPathFile, false stands for an empty name
  // only.
  if (!WriteFileAtomic(path, polygons_.GetPolygonsText(), &why))
    throw std::runtime_error("Cannot write file \"" + fileName + "\": " + why);
  return true;
}

// ---- actions and commands -----------------------------------------------------------------

void TPolygonToolBase::AddPolygonActions(bool adjust) {
  // The remainder maps the tenth action to the 0 key: polygon 3 gets Ctrl+3 and polygon 10 gets
  // Ctrl+0. The clear actions below follow the same rule.
  for (int i = 1; i <= 10; ++i)
    AddAction(FormatInvariant("%s %d", "Set polygon", i),
              FormatInvariant("%s;%s=%s;%s=%d;%s=%s", "SET", "OBJECT", "ROI", "NUMBER", i, "SOURCE", "CLIPBOARD"), 1,
              "Ctrl+" + std::to_string(i % 10));
  for (int i = 1; i <= 10; ++i)
    AddAction(FormatInvariant("%s %d", "Clear polygon", i),
              FormatInvariant("%s;%s=%s;%s=%d", "CLEAR", "OBJECT", "ROI", "NUMBER", i), 1,
              "Ctrl+Shift+" + std::to_string(i % 10));
  if (adjust) AddAction("Adjust polygon", "ClipboardWizard", 0, "Ctrl+Shift+W");
}

// Accepts numbers from 1 to limit and reports the error itself, so callers only pass the failure
// on. With a limit of 0, as for an empty list, every number is out of range.
bool TPolygonToolBase::CommandNumber(const TZylCmd& cmd, int limit, int& n) {
  const std::string text = cmd.GetValue("NUMBER");
  if (!ParseWhole(text, n)) {
    ReportError("ERROR: ExecuteCmd index \"" + text + "\" not valid");
    return false;
  }
  if (n < 1 || n > limit) {
    ReportError(FormatInvariant("ERROR: ExecuteCmd index \"%d\" out of range", n));
    return false;
  }
  return true;
}

bool TPolygonToolBase::PolygonCommand(TZylCmd& cmd, std::string& answer, bool& result,
                                      const TCommandOptions& options) {
  // Returns true when the command was taken, with its outcome in result; false leaves it to the
  // caller, which can try its base class. The branches compare the exact number of keys, so their
  // order and conditions decide which form of a command is meant.
  answer.clear();
  const int keys = cmd.GetCount();
  const bool roi = cmd.ValueEquals("OBJECT", "ROI");
  const bool setRoi = cmd.IsCommand("SET") && roi && cmd.HasKey("VALUE") && keys >= 2;
  const bool addRoi = cmd.IsCommand("ADD") && roi && cmd.HasKey("VALUE") && keys == 2;
  // a malformed points text changes nothing, in the list or in the frame's editor
  if ((setRoi && (keys == 2 || (keys == 3 && cmd.HasKey("NUMBER")))) || addRoi) {
    const std::string error = PolygonCommandError(cmd.GetValue("VALUE"));
    if (!error.empty()) {
      ReportError(error);
      result = false;
      return true;
    }
  }
  if (setRoi && keys == 3 && cmd.HasKey("NUMBER")) {
    // a NUMBER that names no polygon never reaches the list (nor the frame's editor)
    int n = 0;
    // SET may name a polygon beyond the end of the list, so the limit is kMaxCommandNumber here
    // and not the present count, as it is for GET and CLEAR. It also bounds how many polygons the
    // loop below can add.
    if (!CommandNumber(cmd, kMaxCommandNumber, n)) {
      result = false;
      return true;
    }
    if (FrameShowsPolygons() && FrameLink.PlaceActive) {
      result = FrameLink.PlaceActive(cmd.GetValue("VALUE"));
      return true;
    }
    if (StrToXYfArr(cmd.GetValue("VALUE")).empty()) return false;
    while (polygons_.Count() < n) polygons_.Add();
    // The list has been filled up with new polygons until number n exists: with two polygons and
    // NUMBER 5, three are added and the points go to index 4.
    polygons_.PlaceOne(n - 1, cmd.GetValue("VALUE"));
    ReloadFrame();
    result = true;
    return true;
  }
  if (setRoi && FrameShowsPolygons() && FrameLink.PlaceActive) {
    // the value given, not whatever the clipboard holds now
    result = FrameLink.PlaceActive(cmd.GetValue("VALUE"));
    return true;
  }
  // An open frame does the snapping itself if it has set the callback; otherwise the tool's stored
  // list is changed directly.
  if (options.SnapToModel && cmd.IsCommand("SNAPTOMODEL")) {
    if (FrameLink.SnapToModel)
      FrameLink.SnapToModel();
    else
      SnapToModel(polygons_);
    result = true;
    return true;
  }
  if (IsSetCenterCmd(cmd)) {
    float x = 0, y = 0, a = 0;
    // The form with an angle is tried first; a command that gives only a point moves the polygons
    // with angle 0.
    if (!GetSetCenter(cmd, x, y, a)) {
      if (!GetSetCenterPoint(cmd, x, y)) return false;
      a = 0;
    }
    polygons_.MoveAll(true, x, y, a);
    ReloadFrame();
    result = true;
    return true;
  }
  if (setRoi && keys == 2) {
    if (StrToXYfArr(cmd.GetValue("VALUE")).empty()) return false;
    // An empty list gets one polygon first, so that there is something to take the points.
    if (polygons_.Count() == 0) polygons_.Add();
    polygons_.PlaceAll(cmd.GetValue("VALUE"));
    ReloadFrame();
    result = true;
    return true;
  }
  if (addRoi) {
    polygons_.SetPolygonText(polygons_.Add(), cmd.GetValue("VALUE"));
    ReloadFrame();
    result = true;
    return true;
  }
  if (IsGetCenterCmd(cmd)) {
    XYf o{0, 0};
    double angle = 0;
    polygons_.GetOrigin(o, angle);
    result = ReplyCenter(cmd, o.x, o.y, static_cast<float>(angle), answer);
    return result;
  }
  if (cmd.IsCommand("GET") && keys == 1 && cmd.ValueEquals("OBJECT", "COUNT")) {
    answer = std::to_string(polygons_.Count());
    result = true;
    return true;
  }
  const bool tuple = cmd.ValueEquals("OBJECT", "TUPLE");
  // GET works on the polygon's text or its tuple form, CLEAR only on ROI. Here the polygon must
  // already exist, so the limit is the present count.
  if (keys == 2 && cmd.HasKey("NUMBER") &&
      ((cmd.IsCommand("GET") && (roi || tuple)) || (cmd.IsCommand("CLEAR") && roi))) {
    int n = 0;
    result = CommandNumber(cmd, polygons_.Count(), n);
    if (!result) return true;
    if (cmd.IsCommand("CLEAR")) {
      // Clearing empties the points but keeps the entry, so the polygons after it keep their
      // numbers. DELETEALL below removes the entries themselves.
      polygons_.SetPolygonText(n - 1, "[]");
      ReloadFrame();
    } else if (tuple) {
      answer = XYfArrToTuple(polygons_.GetPoints(n - 1), 5);
    } else {
      answer = polygons_.GetPolygonText(n - 1);
    }
    return true;
  }
  if (cmd.IsCommand("DELETEALL") && keys == 0) {
    polygons_.Clear();
    ReloadFrame();
    result = true;
    return true;
  }
  if (options.Wizard && cmd.IsCommand("ClipboardWizard")) {
    AdjustClipboardPolygon();
    result = true;
    return true;
  }
  return false;
}

// ---- execution ------------------------------------------------------------------------------

bool TPolygonToolBase::RunExecute(void* image, const std::function<bool(void* image)>& core) {
  // Cleared first, so a bad image or a failure in core cannot leave the reference of an earlier
  // run marked as valid.
  ReferenceValid = false;
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  bool result = false;
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  {
    ArrScope scope(state);
    try {
      // The overlay is emptied before core draws, so items of the previous run do not mix with the
      // new ones.
      if (TCheckerToolOverlay* o = Overlay()) o->Clear();
      result = core(image);
    } catch (const std::exception& e) {
      // Exceptions from core end here: they are reported and become a failed run.
      ReportError(std::string("EXCEPTION: ") + e.what());
      result = false;
    }
    // A pending array error is reported and cleared so that it is not met again by the next run.
    // It does not change result, so core has to return false itself when such an error makes its
    // outcome useless.
    if (const char* err = kravik::_errStr(state)) {
      ReportError(std::string("Kravik ERROR: ") + err);
      kravik::_clearErr(state);
    }
  }
  ReferenceValid = result;
  return result;
}

// ---- "Adjust polygon" and snapping ----------------------------------------------------------

bool TPolygonToolBase::AdjustSettings(TPolylineFitSettings& s) {
  // The step and the search range come from the keys starting with "W", so adjusting can search
  // wider than the match; the other values are the ones the match uses.
  s.StepLength = F("WStepLength");
  s.TraceStart = F("WTraceStart");
  s.TraceStop = F("WTraceStop");
  s.TraceStep = F("TraceStep");
  s.TraceWidth = I("TraceWidth");
  s.SmoothBase = I("Base");
  s.SmoothCount = I("Count");
  s.Differentiation = I("Differentiation");
  s.PThresholdActive = B("PThresholdActive");
  s.PThreshold = F("PThreshold");
  s.EdgeThreshold = F("Threshold");
  s.MaxThresholdActive = HasMaxThresholdKeys && B("MaxThresholdActive");
  s.MaxThreshold = HasMaxThresholdKeys ? F("MaxThreshold") : 0.0f;
  s.Polarity = I("Polarity");
  s.EdgeMode = I("EdgeMode");
  if (FrameLink.AdjustSettings) {
    // An open frame may change the step and range or supply a custom trace; false from it means
    // that no adjustment is to be made.
    floatArr custom;
    if (!FrameLink.AdjustSettings(s.StepLength, s.TraceStart, s.TraceStop, custom)) return false;
    s = AutoFitFromCustomTrace(s, custom);
    // The custom trace has just replaced s, so the upper threshold is switched off again for tools
    // without those keys.
    if (!HasMaxThresholdKeys) s.MaxThresholdActive = false;
  }
  return true;
}

// Fits the polygon found by PasteRoi to the edges of the tool's image and passes the result to the
// open frame, or to CopyRoiPoints without one. It returns true only when a fitted polygon was
// produced; the stored list is not changed here.
bool TPolygonToolBase::AdjustClipboardPolygon() {
  TCheckerToolOverlay* o = Overlay();
  if (o) {
    o->DeleteItem("tracelines");
    o->DeleteItem("edgepoints");
  }
  // Called on each way out, because the old markers are already deleted and the display has to
  // follow even when nothing is fitted.
  auto refresh = [o] {
    if (o) o->Refresh();
  };
  TImageCache* cache = Checker().ImageCache;
  // Taken before the matrix is fetched and held until the function returns, as the fit works on
  // the cache's own image.
  auto lock = LockImages();
  void* image = cache ? cache->GetMatrix(GetImageIndex(), 3) : nullptr;
  if (!image) {
    refresh();
    return false;
  }
  XYfArr points;
  // A fit needs at least one segment, so fewer than two points end here.
  if (!PasteRoi(points) || points.size() < 2) {
    refresh();
    return false;
  }
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  TPolylineFitSettings s;
  XYfArr fitted;
  std::vector<Lin2f> lines;
  XYfArr edges;
  try {
    if (AdjustSettings(s)) {
      // the corners are found once the points are mapped back
      s.MinLines = AdjustMinLines;
      s.RemoveCollinear = false;
      // The pasted points are in local coordinates while the fit works on image pixels, so they
      // are mapped here and the result is mapped back below.
      const XYfArr pix = LocalToPixXYfArr(*this, state, points);
      fitted = AutoFitPolyline(state, image, pix, s, &lines, &edges, 1);
    }
  } catch (const std::exception&) {
    // A partly finished fit is dropped as a whole, so neither markers nor a polygon come from it.
    fitted.clear();
    lines.clear();
    edges.clear();
  }
  // This code does not run inside RunExecute, so it has to clear a pending array error itself.
  if (kravik::_errStr(state)) kravik::_clearErr(state);
  if (o) {
    // The markers get the names that the start of the function deletes, so a repeated adjustment
    // replaces them.
    for (const Lin2f& l : lines)
      if (TOverlayPolygon* p = o->AddLineMarker(l, 14, 0, 1, kYellow, 3)) p->name = "tracelines";
    for (const XYf& e : edges)
      if (TOverlayPolygon* p = o->AddMarker(e, 5, kAqua, 3)) p->name = "edgepoints";
  }
  bool done = false;
  if (!fitted.empty()) {
    // Collinear points are removed only after mapping back, so the tolerance 0.03 applies in local
    // units and not in pixels.
    AdjustedPolygon = RemoveCollinearPolyline(PixToLocalXYfArr(*this, state, fitted), 0.03);
    if (FrameLink.PolygonAdjusted)
      FrameLink.PolygonAdjusted();
    else
      CopyRoiPoints(AdjustedPolygon, lkBrace);
    done = true;
  }
  refresh();
  return done;
}

// Takes the matched polygons from the overlay, so it depends on what the last run drew. Inactive
// polygons, and those without a "MatchedPolygon" item, for instance after a rejected match, keep
// their points.
void TPolygonToolBase::SnapToModel(TXPolygonList& list) {
  TCheckerToolOverlay* o = Overlay();
  if (!o) return;
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.GetActive(i)) continue;
    // Item names count from 1 and the list from 0: index 0 belongs to "MatchedPolygon.1". The cast
    // gives null for a missing item or one that is not a polygon.
    auto* item = dynamic_cast<TOverlayPolygon*>(o->FindItem("MatchedPolygon." + std::to_string(i + 1)));
    if (!item) continue;
    XYfArr local;
    for (const TVertex& v : item->vertices) local.push_back(PixToLocalPoint(*this, state, v.point));
    // The overlay's pixel points are mapped back to local ones and written in the same list
    // notation that the polygon's text already had.
    list.SetPolygonText(i, XYfArrToStr(local, GetListKind(list.Item(i).Text), 5));
  }
}

std::vector<int> TPolygonToolBase::SampleSelection() const {
  try {
    // A selection text that cannot be parsed counts as an empty selection, so a typing mistake
    // does not stop the run.
    return ParseIndexNumbers(S("Selection"));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace zyl
