/*
 * Keeps one externally set number in the "Value" result and carries it through list resets and
 * configuration storage. The reset handler and ReadConfig both write through SetValue, so the
 * result item holds the current number and no second copy has to be kept in step. Execution leaves
 * the number alone and marks the tool valid.
 */
#include "tools/data/ExternalScalar.h"

#include "foundation/XInifile.h"

namespace zyl {

void TExternalScalar::DefineItems() {
  InitValueOnReset = false;
  Persistant = true;
  InitialValue = 0;
  KeepResults = true;
  OnInspectionReset = [this](void*) {
    // The flag is tested at reset time, so a value read from the configuration later still takes
    // effect.
    if (InitValueOnReset) SetValue(InitialValue);
  };
  AddFloatResult("Value", "Value", -1, "");
}

double TExternalScalar::Value(bool* valid) const {
  double v = 0;
  bool ok = false;
  GetFloatValue("Value", v, ok);
  if (valid) *valid = ok;
  return v;
}

void TExternalScalar::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  InitValueOnReset = store.ReadBool(section, "InitValueOnReset", InitValueOnReset);
  Persistant = store.ReadBool(section, "Persistant", Persistant);
  InitialValue = store.ReadFloat(section, "InitialValue", InitialValue);
  // InitialValue must be read before this line, as it is also the fallback when no "Value" is
  // stored.
  SetValue(Persistant ? store.ReadFloat(section, "Value", InitialValue) : InitialValue);
}

void TExternalScalar::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  store.WriteBool(section, "InitValueOnReset", InitValueOnReset);
  store.WriteBool(section, "Persistant", Persistant);
  store.WriteFloat(section, "InitialValue", InitialValue);
  if (Persistant) store.WriteFloat(section, "Value", Value());
}

bool TExternalScalar::Execute(void*) {
  ReferenceValid = true;
  return true;
}

}  // namespace zyl
