/*
 * Enters the code-reading tools in the tool registry as static data is initialised, each under its
 * own number and a group.
 */
#include "tools/code/CodeToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/code/BarCodeReader.h"
#include "tools/code/EasyBarCode.h"
#include "tools/code/EasyMatrixCode.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;
constexpr TToolGroup kThirdParty = 8;

void RegisterOnce() {
  RegisterCheckerTool(56, ToolClassOf<TBarCodeReader>(), kBasic);
  RegisterCheckerTool(72, ToolClassOf<TEasyBarCode>(), kThirdParty);
  RegisterCheckerTool(73, ToolClassOf<TEasyMatrixCode>(), kThirdParty);
}

// Runs when the library is loaded.
const bool registered = RegisterCodeTools();

}  // namespace

bool RegisterCodeTools() {
  // The function-local static runs RegisterOnce on the first call only; later calls just check
  // that the class names can be found.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  for (const char* name : {TBarCodeReader::ToolClassName, TEasyBarCode::ToolClassName, TEasyMatrixCode::ToolClassName})
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
