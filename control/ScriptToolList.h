// The script types "ToolList" and "ToolClassList".  A ToolList object holds a list path and
// looks its list up through the module's object handler on every use (an unresolved list
// answers None for every attribute); ToolClassList works on the process-wide tool-class
// registry.
#pragma once

namespace zyl {

class TZylPythonModule;

// Registers "ToolList" (factory GetToolList) in the module.
void RegisterToolListType(TZylPythonModule& module);
// Registers "ToolClassList" (factory GetToolClassList) in the module.
void RegisterToolClassListType(TZylPythonModule& module);

}  // namespace zyl
