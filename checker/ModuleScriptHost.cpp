#include "checker/ModuleScriptHost.h"

#ifdef ZYL_HAVE_SCRIPTING
#include "scripting/ZylPythonModule.h"
#endif

namespace zyl {

std::string TModuleScriptHost::EvalString(const std::string& source, const std::string& text) {
#ifdef ZYL_HAVE_SCRIPTING
  std::string result;
  if (module_ && module_->EvalString(source, text, result)) return result;
#else
  (void)source;
  (void)text;
#endif
  return std::string();
}

bool TModuleScriptHost::ExecStrings(const std::string& source,
                                    const std::vector<std::string>& lines) {
#ifdef ZYL_HAVE_SCRIPTING
  return module_ && module_->ExecStrings(source, lines);
#else
  (void)source;
  (void)lines;
  return false;
#endif
}

}  // namespace zyl
