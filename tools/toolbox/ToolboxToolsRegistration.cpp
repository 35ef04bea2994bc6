/*
 * Enters four tool classes in the checker's class registry, at library load or at an earlier call,
 * and reports whether the registry knows them.
 */
#include "tools/toolbox/ToolboxToolsRegistration.h"

#include "checker/CheckerClassList.h"
#include "tools/toolbox/DataImport.h"
#include "tools/toolbox/PythonScript.h"
#include "tools/toolbox/ToolBox.h"
#include "tools/toolbox/ToolImport.h"

namespace zyl {

namespace {

constexpr TToolGroup kBasic = 0;
constexpr TToolGroup kData = 1;

const char* const kClassNames[] = {TToolBox::ToolClassName, TDataImport::ToolClassName, TToolImport::ToolClassName,
                                   TPythonScript::ToolClassName};

void RegisterOnce() {
  RegisterCheckerTool(92, ToolClassOf<TToolBox>(), kData);
  RegisterCheckerTool(93, ToolClassOf<TDataImport>(), kData);
  RegisterCheckerTool(94, ToolClassOf<TToolImport>(), kData);
  RegisterCheckerTool(3, ToolClassOf<TPythonScript>(), kBasic);
}

// Runs when the library is loaded.
const bool registered = RegisterToolboxTools();

}  // namespace

bool RegisterToolboxTools() {
  // A function-local static runs its initialiser once, whichever caller comes first; the comma
  // gives the void call a value to store.
  static const bool once = (RegisterOnce(), true);
  (void)once;
  // Looked up anew on each call, so the result reflects the registry and not just that
  // RegisterOnce ran.
  for (const char* name : kClassNames)
    if (!CheckerClassList().FindClass(name)) return false;
  return true;
}

}  // namespace zyl
