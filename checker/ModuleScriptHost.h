// The tool list's script host over a script module of the scripting host.
#pragma once

#include "checker/Checker.h"

namespace zyl {

class TZylPythonModule;

class TModuleScriptHost : public IToolScriptHost {
 public:
  explicit TModuleScriptHost(TZylPythonModule* module) : module_(module) {}
  // The module reports its own errors; an error answers "".
  std::string EvalString(const std::string& source, const std::string& text) override;
  bool ExecStrings(const std::string& source, const std::vector<std::string>& lines) override;
  TZylPythonModule* Module() const { return module_; }

 private:
  TZylPythonModule* module_;
};

}  // namespace zyl
