// A few lines of user Python run as a step of the tool list.  At top level the lines run as
// they are; inside a toolbox they become the body of a function of their own, defined when
// the settings are read or applied and called at every run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TZylPythonModule;

class TPythonScript : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TPythonScript";
  static constexpr const char* ConfigFrameClass = "TPythonScriptConfig";
  static bool ClassSupportsTemplates() { return true; }
  using TVisualCheckerTool::TVisualCheckerTool;
  ~TPythonScript() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  const std::vector<std::string>& Lines() const { return lines_; }
  // New lines; inside a toolbox the old function goes and the new one is defined.
  void SetLines(const std::vector<std::string>& lines);
  bool InToolBox() const { return inToolBox_; }
  bool Defined() const { return defined_; }
  // "py_<full name>_execute" with non-alphanumerics as "_"; a name another script tool of
  // the module already holds gets a number, so no tool's function replaces another's.
  const std::string& FunctionName() const { return functionName_; }

  // Set by the open configuration frame: shows an error (line, message) in its editor.
  std::function<void(int line, const std::string& message)> OnShowError;

 private:
  TZylPythonModule* Module() const;
  void DefineFunction();
  void RemoveFunction();
  void ReleaseName();
  // Runs code with the tool's error handler hooked into the module.
  bool RunHooked(const std::function<bool(TZylPythonModule&)>& run);

  std::vector<std::string> lines_;
  bool inToolBox_ = false;
  bool defined_ = false;
  std::string functionName_;
  TZylPythonModule* nameModule_ = nullptr;  // where functionName_ is reserved
};

}  // namespace zyl
