// The array library's Python extension: a built-in module named after the interpreter's
// version ("pyKravik311" for Python 3.11) whose "Arr" objects hold arrays and offer them
// through the buffer protocol (numpy.asarray works without copying).
#pragma once

#include <string>

namespace zyl {

// The module name for an interpreter version text ("3.11" → "pyKravik311"; "" for none).
std::string ArrayExtensionName(const std::string& registryVersion);
// Binds the entry points and imports the module; true when both are bound.  A failed
// import is reported on the console and raises EPythonError.
bool LoadArrayExtension();
bool ArrayExtensionLoaded();
// Clears the entry points; answers true.
bool UnloadArrayExtension();

}  // namespace zyl
