/*
 * Keeps one externally set text in the "Text" result, with the same reset and storage scheme for a
 * string that a number would need. SetText is the way in for the reset handler and for ReadConfig,
 * and Text reads the item back for WriteConfig. Execution does not touch the text.
 */
#include "tools/data/ExternalText.h"

#include "foundation/XInifile.h"

namespace zyl {

void TExternalText::DefineItems() {
  InitValueOnReset = false;
  Persistant = true;
  InitialValue.clear();
  KeepResults = true;
  OnInspectionReset = [this](void*) {
    // InitialValue is taken as it stands when the reset happens, not as it was when the handler
    // was set.
    if (InitValueOnReset) SetText(InitialValue);
  };
  AddTextResult("Text", "Text");
}

std::string TExternalText::Text(bool* valid) const {
  std::string t;
  bool ok = false;
  GetStringValue("Text", t, ok);
  if (valid) *valid = ok;
  return t;
}

void TExternalText::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  InitValueOnReset = store.ReadBool(section, "InitValueOnReset", InitValueOnReset);
  Persistant = store.ReadBool(section, "Persistant", Persistant);
  InitialValue = store.ReadString(section, "InitialValue", InitialValue);
  // A persistent tool without a stored "Text" starts from the InitialValue read just above, so the
  // order of the reads matters.
  SetText(Persistant ? store.ReadString(section, "Text", InitialValue) : InitialValue);
}

void TExternalText::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  store.WriteBool(section, "InitValueOnReset", InitValueOnReset);
  store.WriteBool(section, "Persistant", Persistant);
  store.WriteString(section, "InitialValue", InitialValue);
  if (Persistant) store.WriteString(section, "Text", Text());
}

bool TExternalText::Execute(void*) {
  ReferenceValid = true;
  return true;
}

}  // namespace zyl
