// The script type "ToolList" over the frame's tool lists: the object holds a list path and
// looks its list up through the module's find-object handler on every use.  Methods:
// count, load, save, execute and reset.
#pragma once

namespace zyl {

class TZylPythonModule;

// Registers "ToolList" (factory GetToolList) in the module.
void RegisterToolListType(TZylPythonModule& module);

}  // namespace zyl
