/*
 * Holds a 3D point or line that is set from outside rather than measured, so executing the tool
 * only draws it and succeeds. The current value lives in the result "Value", which DefineItems
 * must declare before a configuration is read, because reading sets it. The shared base handles
 * the two switches and the inspection reset and leaves the value's own keys to the point and line
 * classes. Those store a value as nested sub-sections, with the initial value as the fallback for
 * the current one.
 */
#include "tools/geometry3d/ExternalPoint3D.h"

#include "foundation/LinesPlanes.h"
#include "foundation/XInifile.h"

namespace zyl {

namespace geo3d {

namespace {
std::string Sub(const std::string& section, const std::string& key) { return section + "." + key; }
float ReadF(IXInifile& store, const std::string& s, const char* key, float def) {
  return static_cast<float>(store.ReadFloat(s, key, def));
}
}  // namespace

XYZf ReadPointKey(IXInifile& store, const std::string& section, const std::string& key, XYZf def) {
  const std::string s = Sub(section, key);
  return {ReadF(store, s, "X", def.x), ReadF(store, s, "Y", def.y), ReadF(store, s, "Z", def.z)};
}

void WritePointKey(IXInifile& store, const std::string& section, const std::string& key, XYZf value) {
  const std::string s = Sub(section, key);
  store.WriteFloat(s, "X", value.x);
  store.WriteFloat(s, "Y", value.y);
  store.WriteFloat(s, "Z", value.z);
}

// Sections nest by a dot: section "A" with key "Value" puts the first point under "A.Value.Start".
// "Stop" carries the second vector of the line as it is, so no subtraction or addition happens
// here or in WriteLineKey.
Lin3f ReadLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin3f& def) {
  const std::string s = Sub(section, key);
  return {ReadPointKey(store, s, "Start", def.p), ReadPointKey(store, s, "Stop", def.d)};
}

void WriteLineKey(IXInifile& store, const std::string& section, const std::string& key, const Lin3f& value) {
  const std::string s = Sub(section, key);
  WritePointKey(store, s, "Start", value.p);
  WritePointKey(store, s, "Stop", value.d);
}

}  // namespace geo3d

using namespace geo3d;

void TExternalValue3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  KeepResults = true;
  InitValueOnReset = false;
  Persistant = true;
  // The switch is tested when the reset happens, not here, so a later change of InitValueOnReset
  // takes effect without registering the handler again.
  OnInspectionReset = [this](TChecker*) {
    if (InitValueOnReset) ResetValue();
  };
  OverlayItems().AddItem("Value", true, kYellow);
}

void TExternalValue3D::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  InitValueOnReset = store.ReadBool(section, "InitValueOnReset", InitValueOnReset);
  Persistant = store.ReadBool(section, "Persistant", Persistant);
  // Comes after the switches because ReadValues looks at Persistant to choose where the value
  // starts.
  ReadValues(store, section);
}

void TExternalValue3D::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteBool(section, "InitValueOnReset", InitValueOnReset);
  store.WriteBool(section, "Persistant", Persistant);
  WriteValues(store, section);
}

// ---- point ----

void TExternalPoint3D::DefineItems() {
  TExternalValue3D::DefineItems();
  InitialValue = {0, 0, 0};
  AddPoint3DResult("Value", "Value", 2, "");
}

// The valid flag is dropped; p keeps its zeros if the lookup writes nothing.
XYZf TExternalPoint3D::Value() const {
  XYZf p{0, 0, 0};
  bool valid = false;
  GetPoint3DValue("Value", p, valid);
  return p;
}

void TExternalPoint3D::ReadValues(IXInifile& store, const std::string& section) {
  InitialValue = ReadPointKey(store, section, "InitialValue", InitialValue);
  // InitialValue has to be read first, being the default for a missing "Value". Without Persistant
  // a stored "Value" is ignored and the tool starts from the initial value.
  SetValue(Persistant ? ReadPointKey(store, section, "Value", InitialValue) : InitialValue);
}

void TExternalPoint3D::WriteValues(IXInifile& store, const std::string& section) {
  WritePointKey(store, section, "InitialValue", InitialValue);
  // Without Persistant the key is not written, and one already in the store is not removed here;
  // ReadValues passes over it while the switch is off.
  if (Persistant) WritePointKey(store, section, "Value", Value());
}

// The value as set from outside, in the incoming frame; its valid flags are not tested.
bool TExternalPoint3D::Core() {
  const XYZf p = OwnPoint3D("Value");
  DrawPoint(p, "Value");
  return true;
}

// ---- line ----

void TExternalLine3D::DefineItems() {
  TExternalValue3D::DefineItems();
  InitialValue = {{0, 0, 0}, {0, 0, 0}};
  LineMode = 0;
  AddLineEx3DResult("Value", "Value", 2, "");
}

Lin3f TExternalLine3D::Value() const {
  Lin3f l{{0, 0, 0}, {0, 0, 0}};
  bool valid = false;
  GetLine3DValue("Value", l, valid);
  return l;
}

// Missing keys keep the current InitialValue and LineMode, so the defaults set in DefineItems hold
// for an empty section. The order matters as for the point: the initial value is the fallback of
// "Value".
void TExternalLine3D::ReadValues(IXInifile& store, const std::string& section) {
  InitialValue = ReadLineKey(store, section, "InitialValue", InitialValue);
  LineMode = store.ReadInteger(section, "LineMode", LineMode);
  SetValue(Persistant ? ReadLineKey(store, section, "Value", InitialValue) : InitialValue);
}

void TExternalLine3D::WriteValues(IXInifile& store, const std::string& section) {
  WriteLineKey(store, section, "InitialValue", InitialValue);
  store.WriteInteger(section, "LineMode", LineMode);
  if (Persistant) WriteLineKey(store, section, "Value", Value());
}

bool TExternalLine3D::Core() {
  // LineMode plays no part in the drawing; the line is drawn as stored.
  DrawLine(Value(), "Value");
  return true;
}

}  // namespace zyl
