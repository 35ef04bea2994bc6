// The script type "Tool" (factory GetTool): one vision tool of a tool list seen from Python.
// The object keeps the name it was made with and finds its tool through the module's
// object handler; once found it keeps the tool (also across a rename) until the tool is
// destroyed, then looks the name up again.  It never owns, frees or renames a tool.
// (pybind11; keep out of Qt units.)
#pragma once

#include <memory>
#include <string>

#include "scripting/ZylPythonType.h"

namespace zyl {

class TCustomCheckerTool;

class TPyTool : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
  // The tool: the kept one while it lives, else the one the name resolves to now (kept
  // from then on); null when none.
  TCustomCheckerTool* Find();
  // Find, or the script error "Undefined tool: %s" with the stored name.
  TCustomCheckerTool& Tool();
  // Keeps the tool (an object made from a tool starts bound).
  void Bind(TCustomCheckerTool& tool);

 private:
  TCustomCheckerTool* tool_ = nullptr;  // valid only while life_ has not expired
  std::weak_ptr<const int> life_;
};

// Registers "Tool" in the module; call before the module is initialised.
void RegisterToolType(TZylPythonModule& module);
// A new Tool object of the module bound to the tool; None when the tool is null or the
// module has no "Tool" type.
py::object CreateToolObject(TZylPythonModule& module, TCustomCheckerTool* tool);

}  // namespace zyl
