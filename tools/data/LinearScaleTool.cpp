/*
 * Computes a linear function of one number result of the Reference tool. The input is a bare
 * pointer into that tool's results: SetInput finds it by name, and ForgetItems clears it when the
 * item goes away. Without an input, Execute reports the tool invalid and does not write "Value".
 */
#include "tools/data/LinearScaleTool.h"

#include "checker/DynVar.h"
#include "foundation/NamedValues.h"
#include "foundation/XInifile.h"

namespace zyl {

void TLinearScaleTool::DefineItems() {
  Input = nullptr;
  Coefficient = AddDynFloat("Coefficient", true, 1.0f);
  Offset = AddDynFloat("Offset", true, 0.0f);
  AddFloatResult("Value", "Value", 0, "");
}

bool TLinearScaleTool::SetInput(const std::string& name) {
  Input = (Reference() && !name.empty()) ? Reference()->Results().FindItem(name) : nullptr;
  if (dynamic_cast<TTextVectorItem*>(Input)) Input = nullptr;  // a text is no number input
  return Input != nullptr;
}

void TLinearScaleTool::ReadConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::ReadConfig(store, section);
  std::string name = store.ReadString(section, "Parameter", "");
  Coefficient->Read(store, section);
  Offset->Read(store, section);
  // Reported only when a stored name fails to resolve in an existing Reference; an empty name
  // simply means that no input was chosen.
  if (!SetInput(name) && !name.empty() && Reference())
    ReportError("Configuration error: result \"" + name + "\" not found");
}

void TLinearScaleTool::WriteConfig(IXInifile& store, const std::string& section) {
  TCustomCheckerTool::WriteConfig(store, section);
  store.WriteString(section, "Parameter", Input ? Input->Name() : std::string());
  Coefficient->Write(store, section);
  Offset->Write(store, section);
}

bool TLinearScaleTool::Execute(void*) {
  ReferenceValid = Input != nullptr;
  if (ReferenceValid) {
    double x = Input->Value();
    // Both factors are widened first so that the sum is formed in double: coefficient 2, input 3.5
    // and offset 1 give 8.
    SetResultFloat("Value", static_cast<double>(Coefficient->Value()) * x +
                                static_cast<double>(Offset->Value()));
  }
  return ReferenceValid;
}

void TLinearScaleTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TCustomCheckerTool::ForgetItems(items);
  // Only addresses are compared, so the items are not read here.
  for (const TVectorItem* it : items)
    if (Input == it) Input = nullptr;
}

}  // namespace zyl
