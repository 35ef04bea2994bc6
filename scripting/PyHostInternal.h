// Internal pieces shared by the scripting host's Python units (pybind11).
#pragma once

#include <pybind11/pybind11.h>

#include <any>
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

struct TZylPythonEngine::Impl {
  TPythonOutput output;
  PyObject* mainDictObj = nullptr;  // __main__'s namespace (held for the process)
  py::dict mainDict() const { return py::reinterpret_borrow<py::dict>(mainDictObj); }
  PyThreadState* released = nullptr;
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
