/*
 * Holds a line as start point and direction in the result "Value" and converts it to and from two
 * other forms: end point, or length with angle. Loading and an inspection reset write a line
 * through SetValue and then call UpdateLine(0), which takes the direction as it stands. A run
 * passes LineMode instead, so the components named by that mode overrule the rest before the line
 * is drawn and the reference is marked valid. UpdateLine also places ChildSystem, so a caller that
 * changes the line has to go through it to keep the two together.
 */
#include "tools/external/ExternalLine.h"

#include <cmath>

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/external/ExternalCommon.h"

namespace zyl {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
}

// From p = (10, 10), mode 1 with (20, 10) gives direction (10, 0), and mode 2 with length 10 and
// angle 90 gives about (0, 10). A mode other than 1 or 2 takes the pair as the direction itself.
Lin2f MakeLineByMode(XYf p, int mode, double s1, double s2) {
  switch (mode) {
    case 1:
      return {p, {static_cast<float>(s1 - p.x), static_cast<float>(s2 - p.y)}};
    case 2:
      return {p, {static_cast<float>(s1 * std::cos(s2 * kDegToRad)), static_cast<float>(s1 * std::sin(s2 * kDegToRad))}};
    default:
      return {p, {static_cast<float>(s1), static_cast<float>(s2)}};
  }
}

// Inverse of MakeLineByMode: start (10, 10) with direction (10, 0) gives (20, 10) in mode 1, and
// length 10 with angle 0 in mode 2. Angles come back between -180 and 180, so 270 returns as -90.
void LineSecondPair(const Lin2f& l, int mode, double& s1, double& s2) {
  switch (mode) {
    case 1:
      s1 = static_cast<double>(l.p.x) + l.d.x;
      s2 = static_cast<double>(l.p.y) + l.d.y;
      break;
    case 2:
      s1 = std::hypot(static_cast<double>(l.d.x), static_cast<double>(l.d.y));
      s2 = std::atan2(static_cast<double>(l.d.y), static_cast<double>(l.d.x)) / kDegToRad;
      break;
    default:
      s1 = l.d.x;
      s2 = l.d.y;
  }
}

void TExternalLine::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  KeepResults = true;
  external::DefaultValueFlags(InitValueOnReset, Persistant, TransferPaste);
  InitialValue = {{10, 10}, {10, 0}};
  LineMode = 1;
  // UpdateLine has to follow SetValue here, or ChildSystem would still lie along the line from
  // before the reset.
  OnInspectionReset = [this](TChecker*) {
    if (!InitValueOnReset) return;
    SetValue(InitialValue);
    UpdateLine(0);
  };
  AddLineExResult("Value", "Value", 2, "");
  OverlayItems().AddItem("Value", true, 0xFFFF);
}

Lin2f TExternalLine::Value(bool* valid) const {
  Lin2f l{{0, 0}, {0, 0}};
  XYf q{};
  double len = 0, angle = 0;
  bool ok = false;
  GetLineExValue("Value", l, q, len, angle, ok);
  if (valid) *valid = ok;
  return l;
}

Lin2f TExternalLine::UpdateLine(int mode) {
  Lin2f l{{0, 0}, {0, 0}};
  XYf q{};
  double len = 0, angle = 0;
  bool ok = false;
  GetLineExValue("Value", l, q, len, angle, ok);
  // The end point wins: with p = (10, 10) and q = (10, 30) the direction becomes (0, 20), whatever
  // it was before.
  if (mode == 1) l = MakeLineByMode(l.p, 1, q.x, q.y);
  if (mode == 2) l = MakeLineByMode(l.p, 2, len, angle);
  SetValue(l);
  ChildSystem = external::SystemAlong(GetReferenceSystem(), l);
  return l;
}

void TExternalLine::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  // Tools stored before the line modes existed worked on p and v.
  if (store.ValueExists(section, "Persistant") && !store.ValueExists(section, "LineMode")) LineMode = 0;
  external::ReadValueFlags(store, section, InitValueOnReset, Persistant, TransferPaste);
  InitialValue = external::ReadLineKey(store, section, "InitialValue", InitialValue);
  // The current LineMode serves as the default, so the 0 chosen above for old settings survives
  // this read.
  LineMode = store.ReadInteger(section, "LineMode", LineMode);
  // InitialValue must have been read by now, since it stands in for a missing "Value" as well as
  // for a line that is not persistent.
  SetValue(Persistant ? external::ReadLineKey(store, section, "Value", InitialValue) : InitialValue);
  UpdateLine(0);
}

void TExternalLine::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  external::WriteValueFlags(store, section, InitValueOnReset, Persistant, TransferPaste);
  external::WriteLineKey(store, section, "InitialValue", InitialValue);
  store.WriteInteger(section, "LineMode", LineMode);
  if (Persistant) external::WriteLineKey(store, section, "Value", Value());
}

bool TExternalLine::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (external::RunFramePaste(cmd, OnFramePasteRoi)) return true;
  if (IsGetRoiCmd(cmd) && cmd.GetCount() == 1) {
    double len = 0, angle = 0;
    // GET ROI answers the initial line, not the current result, as start, length and angle.
    LineSecondPair(InitialValue, 2, len, angle);
    return ReplyRoiLine(cmd, InitialValue.p.x, InitialValue.p.y, static_cast<float>(len), static_cast<float>(angle),
                        answer);
  }
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TExternalLine::Execute(void*) {
  // A LineMode of 5, for instance, runs as mode 0.
  const Lin2f l = UpdateLine(LineMode >= 0 && LineMode <= 2 ? LineMode : 0);
  if (TCheckerToolOverlay* o = Overlay()) {
    o->Clear();
    AddOverlayLines({LocalToPixLine(*this, ArrState, l)}, "Value", 5, 0, 14, 3, false);
  }
  ReferenceValid = true;
  return true;
}

}  // namespace zyl
