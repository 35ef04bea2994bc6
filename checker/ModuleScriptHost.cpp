/*
 * Passes script evaluation and execution on to the script module, answering an empty string or
 * false when the module pointer is null or the module reports failure.
 */
#include "checker/ModuleScriptHost.h"

#include "scripting/ZylPythonModule.h"

namespace zyl {

std::string TModuleScriptHost::EvalString(const std::string& source, const std::string& text) {
  std::string result;
  if (module_ && module_->EvalString(source, text, result)) return result;
  return std::string();
}

bool TModuleScriptHost::ExecStrings(const std::string& source,
                                    const std::vector<std::string>& lines) {
  return module_ && module_->ExecStrings(source, lines);
}

}  // namespace zyl
