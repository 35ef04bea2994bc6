// Internal pieces shared by the scripting host's Python units (pybind11).
#pragma once

#include <pybind11/pybind11.h>

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "scripting/ScriptValue.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"
#include "scripting/ZylPythonType.h"

namespace zyl {

namespace py = pybind11;

// The engine's input/output object: one line buffer per thread; each complete line goes
// to the console with DebugPrint.
class TPythonOutput {
 public:
  void Write(const std::string& text);
  void Flush();

 private:
  std::mutex mu_;
  std::unordered_map<std::thread::id, std::string> buffers_;
};

// Compiled texts by mode, file name and text, so that a text run again (a script event, a
// tool's script test) is not compiled again.  Code objects are immutable; texts that do not
// compile are not kept.  Used with the interpreter lock held; the code objects are held for
// the process, like __main__'s namespace.
class TCodeCache {
 public:
  // A new reference to the code, or null with the compiler's error set.
  PyObject* Compile(const std::string& text, const std::string& fileName, int mode);

 private:
  static constexpr size_t kMaxEntries = 512;
  std::unordered_map<std::string, PyObject*> codes_;
};

struct TZylPythonEngine::Impl {
  TPythonOutput output;
  PyObject* mainDictObj = nullptr;  // __main__'s namespace (held for the process)
  py::dict mainDict() const { return py::reinterpret_borrow<py::dict>(mainDictObj); }
  PyThreadState* released = nullptr;
  TCodeCache codes;
};

struct TZylPythonModule::Impl : std::enable_shared_from_this<TZylPythonModule::Impl> {
  TZylPythonModule* owner = nullptr;
  std::string name;
  std::vector<std::string> sources;
  std::vector<std::any> contexts;
  std::vector<std::shared_ptr<TZylPythonType>> types;
  std::vector<TZylPythonModule::TTypeDefiner> definers;
  std::vector<std::function<void(TZylPythonModule&)>> inits;
  PyObject* pyModuleObj = nullptr;  // owned; released with the interpreter lock held
  py::module_ pyModule() const { return py::reinterpret_borrow<py::module_>(pyModuleObj); }
  bool initialized = false;
  bool initializing = false;
  // The versions of __main__'s and the module's namespaces right after this module's last
  // import (0: none yet); while both hold, __main__ still has every name the import gave.
  uint64_t importedMainVersion = 0, importedModuleVersion = 0;
};

// Builds an EPythonError from the error set in the interpreter, printing Python's own report
// to sys.stderr first; clears the error.
EPythonError TakePythonError();
EPythonError TakePythonError(py::error_already_set& e);

// Python values and variants.
py::object VariantToPy(const TScriptVariant& v);
// Raises TypeError for an object without a variant form, OverflowError for a too big int.
TScriptVariant PyToVariant(py::handle o);
std::string VariantToText(const TScriptVariant& v);

// The 33 script API functions (added at Initialize).
void RegisterApi(TZylPythonModule& module);

// The innermost running source of the module, "" when none.
std::string CurrentSource(TZylPythonModule& module);

}  // namespace zyl
