/*
 * Runs the user's Python lines through the script module of the tool's list. Outside a toolbox
 * Execute passes the lines on directly. Inside one, DefineFunction wraps them in a function under
 * a reserved name and Execute only calls it, so each change of the lines has to remove the old
 * function and define a new one. RunHooked surrounds this work and turns script errors into
 * reports of this tool.
 */
#include "tools/toolbox/PythonScript.h"

#include <ctime>
#include <map>

#include "checker/Checker.h"
#include "checker/ModuleScriptHost.h"
#include "foundation/StrUtils.h"
#include "foundation/XInifile.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ZylPythonModule.h"

namespace zyl {

namespace {

// Function names reserved per module: name → the tool holding it.
std::map<const TZylPythonModule*, std::map<std::string, const TPythonScript*>>& Reserved() {
  static std::map<const TZylPythonModule*, std::map<std::string, const TPythonScript*>> names;
  return names;
}

std::string CreatedLine() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string("#Created ") + buf;
}

}  // namespace

TPythonScript::~TPythonScript() {
  // Going quietly: the lists that would take a report may be going too.
  try {
    if (inToolBox_ && defined_)
      if (TZylPythonModule* module = Module()) module->DeleteName(GetFullName(), functionName_);
  } catch (...) {
  }
  // The name is freed only after the function has been deleted, so another tool cannot take it
  // while the old function still exists.
  ReleaseName();
}

void TPythonScript::DefineItems() {
  TVisualCheckerTool::DefineItems();
  inToolBox_ = IsInToolBox();
  // The "pass" line is needed because a comment alone is no valid function body in Python.
  lines_ = {CreatedLine(), "pass"};
  AddFloatResult("Value", "Value", 0, "");
  AddTextResult("Text", "Text");
}

TZylPythonModule* TPythonScript::Module() const {
  // Null when the list has no script host or one of another kind; callers have to check.
  auto* host = dynamic_cast<TModuleScriptHost*>(Checker().ScriptHost);
  return host ? host->Module() : nullptr;
}

void TPythonScript::ReleaseName() {
  // Uses the module the name was reserved in, not the current one. The entry is erased only if
  // this tool still holds it, and a module without names loses its map.
  if (!nameModule_) return;
  auto& names = Reserved()[nameModule_];
  auto it = names.find(functionName_);
  if (it != names.end() && it->second == this) names.erase(it);
  if (names.empty()) Reserved().erase(nameModule_);
  nameModule_ = nullptr;
}

bool TPythonScript::RunHooked(const std::function<bool(TZylPythonModule&)>& run) {
  TZylPythonModule* module = Module();
  if (!module) return false;
  // The handler belongs to the module and is shared, so the former one is put back on both the
  // normal and the throwing path. Until then it is still called, with the unshifted line and
  // message.
  TZylPythonModule::TScriptErrorEvent saved = module->OnScriptError;
  module->OnScriptError = [this, saved](TZylPythonModule& sender, int line, const std::string& context,
                                        const std::string& message) {
    std::string msg = message;
    int shown = line;
    if (inToolBox_ && line >= 0) {
      // The "def" line and the two-blank indent are not the user's.
      std::string a;
      ShiftErrorLine(msg, -1, a);
      ShiftErrorOffset(a, -2, msg);
      shown = line - 1;
    }
    ReportError("Python script error in " + GetFullName() + ": " + context + " - " + msg);
    if (OnShowError) OnShowError(shown, msg);
    if (saved) saved(sender, line, context, message);
  };
  bool ok = false;
  try {
    ok = run(*module);
  } catch (...) {
    module->OnScriptError = saved;
    throw;
  }
  module->OnScriptError = saved;
  return ok;
}

void TPythonScript::DefineFunction() {
  if (!inToolBox_) return;
  TZylPythonModule* module = Module();
  if (!module) return;
  // The own name is given back first, so that defining again can take the same one.
  ReleaseName();
  const std::string base = "py_" + ToPythonIdentifier(GetFullName());
  auto& names = Reserved()[module];
  std::string name = base + "_execute";
  // Different full names can give the same identifier, as "A.B" and "A_B" do. If "py_A_B_execute"
  // is taken, "py_A_B_2_execute" is tried next, then 3 and so on.
  for (int k = 2; names.count(name) && names[name] != this; ++k) name = base + "_" + std::to_string(k) + "_execute";
  names[name] = this;
  functionName_ = name;
  nameModule_ = module;
  std::vector<std::string> text;
  text.reserve(lines_.size() + 1);
  text.push_back("def " + functionName_ + "():");
  for (const std::string& l : lines_) text.push_back("  " + l);
  // Set even when the lines do not compile: each run then reports the missing function.
  RunHooked([&](TZylPythonModule& m) { return m.ExecStrings(GetFullName(), text); });
  defined_ = true;
}

void TPythonScript::RemoveFunction() {
  if (!inToolBox_ || !defined_) return;
  // The name stays reserved here; DefineFunction or the destructor releases it.
  defined_ = false;
  RunHooked([&](TZylPythonModule& m) { return m.DeleteName(GetFullName(), functionName_); });
}

void TPythonScript::SetLines(const std::vector<std::string>& lines) {
  // Removal comes first because DefineFunction may choose another function name, and the old
  // function could then no longer be found. Outside a toolbox both calls do nothing.
  RemoveFunction();
  lines_ = lines;
  DefineFunction();
}

void TPythonScript::ReadConfig(IXInifile& store, const std::string& section) {
  RemoveFunction();
  TVisualCheckerTool::ReadConfig(store, section);
  lines_ = FromCommaText(store.ReadString(section, "PythonScript", ""));
  DefineFunction();
}

void TPythonScript::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteString(section, "PythonScript", ToCommaText(lines_));
}

// The return value tells whether there was something to run. Errors raised by the lines themselves
// reach the user through the hooked handler.
bool TPythonScript::Execute(void*) {
  bool valid = true;
  IToolDrawContext* draw = Checker().ToolDraw;
  // Push and pop have to balance, so the tool is popped on the throwing path as well.
  if (draw) draw->PushTool(this);
  try {
    if (!Module()) {
      SetStatusText("No script module");
      valid = false;
    } else if (inToolBox_) {
      if (defined_)
        RunHooked([&](TZylPythonModule& m) { return m.ExecString(GetFullName(), functionName_ + "()"); });
      else
        valid = false;
    } else {
      RunHooked([&](TZylPythonModule& m) { return m.ExecStrings(GetFullName(), lines_); });
    }
  } catch (...) {
    if (draw) draw->PopTool();
    throw;
  }
  if (draw) draw->PopTool();
  ReferenceValid = valid;
  return valid;
}

}  // namespace zyl
