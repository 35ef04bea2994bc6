/*
 * Holds one point in the result "Value", which loading, an inspection reset or an outside caller
 * sets through SetValue. A run changes no coordinates: it draws the point, puts ChildSystem there
 * and marks both the result and the reference valid. ChildSystem is placed during the run alone,
 * so a point set between runs moves it at the next one.
 */
#include "tools/external/ExternalPoint.h"

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/external/ExternalCommon.h"

namespace zyl {

void TExternalPoint::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  KeepResults = true;
  external::DefaultValueFlags(InitValueOnReset, Persistant, TransferPaste);
  InitialValue = {0, 0};
  // With InitValueOnReset off, the point set last stays in place across the reset.
  OnInspectionReset = [this](TChecker*) {
    if (InitValueOnReset) SetValue(InitialValue);
  };
  AddPointResult("Value", "Value", 2, "");
  OverlayItems().AddItem("Value", true, 0xFFFF);
}

XYf TExternalPoint::Value(bool* valid) const {
  XYf p{0, 0};
  bool ok = false;
  GetPointValue("Value", p, ok);
  if (valid) *valid = ok;
  return p;
}

void TExternalPoint::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  external::ReadValueFlags(store, section, InitValueOnReset, Persistant, TransferPaste);
  InitialValue = external::ReadPointKey(store, section, "InitialValue", InitialValue);
  // InitialValue is read before this line because it replaces a missing "Value", and also the
  // stored one when Persistant is off.
  SetValue(Persistant ? external::ReadPointKey(store, section, "Value", InitialValue) : InitialValue);
}

void TExternalPoint::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  external::WriteValueFlags(store, section, InitValueOnReset, Persistant, TransferPaste);
  external::WritePointKey(store, section, "InitialValue", InitialValue);
  if (Persistant) external::WritePointKey(store, section, "Value", Value());
}

bool TExternalPoint::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (external::RunFramePaste(cmd, OnFramePasteRoi)) return true;
  // The reply carries the initial point, even if "Value" has moved since. A GET with further keys
  // goes on to the base class.
  if (IsGetRoiCmd(cmd) && cmd.GetCount() == 1) return ReplyRoiPoint(cmd, InitialValue.x, InitialValue.y, answer);
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TExternalPoint::Execute(void*) {
  const XYf p = Value();
  if (TCheckerToolOverlay* o = Overlay()) {
    o->Clear();
    AddOverlayPolygon({LocalToPixPoint(*this, ArrState, p)}, "Value", 5, 1, 4, 3, false);
  }
  ChildSystem = external::SystemAt(GetReferenceSystem(), p);
  bool valid = false;
  XYf v{};
  GetPointValue("Value", v, valid);
  // Writing the same coordinates back raises the valid flag, so a point that was never set comes
  // out of the run as a valid result.
  SetPointValue("Value", v, true);
  ReferenceValid = true;
  return true;
}

}  // namespace zyl
