/*
 * Builds script modules from registered types and runs script text, function calls and name
 * deletions on their behalf. A proxy reaches its type through a weak link, and the type asks the
 * module's handlers for the host object behind a name. The Run methods share one path: note the
 * source name, copy the module's public names into __main__, let Python work, then report a
 * failure and answer false. Types and initializers must be registered before the first successful
 * Initialize, which is what calls them. The stack of source names is what reports, warnings and
 * errors use to say where they come from.
 */
#include "scripting/ZylPythonModule.h"

#include <array>
#include <vector>

#include "foundation/DebugPrint.h"
#include "foundation/MainThread.h"
#include "scripting/PyHostInternal.h"

namespace zyl {

// ---- proxies --------------------------------------------------------------------------------

TZylPythonProxy::TZylPythonProxy(std::weak_ptr<TZylPythonType> type, std::string name)
    : type_(std::move(type)), name_(std::move(name)) {}

TZylPythonProxy::~TZylPythonProxy() = default;

// The proxy does not keep its type alive. Once the module is destroyed and its types are gone, the
// name comes back empty, Module() null and FindObject an empty value.
std::string TZylPythonProxy::TypeName() const {
  auto t = type_.lock();
  return t ? t->TypeName() : std::string();
}

TZylPythonModule* TZylPythonProxy::Module() const {
  auto t = type_.lock();
  return t ? &t->Module() : nullptr;
}

std::any TZylPythonProxy::FindObject() const { return FindObject(name_); }

std::any TZylPythonProxy::FindObject(const std::string& name) const {
  auto t = type_.lock();
  if (!t) return {};
  return t->FindObject(const_cast<TZylPythonProxy&>(*this), name);
}

void TZylPythonProxy::NotifyObjectChanged(const std::any& obj) {
  if (auto t = type_.lock()) t->NotifyObjectChanged(*this, obj);
}

// ---- types ------------------------------------------------------------------------------------

TZylPythonType::TZylPythonType(TZylPythonModule& module, std::string typeName, std::string prefix)
    : module_(&module), typeName_(std::move(typeName)), prefix_(std::move(prefix)) {}

py::module_ TZylPythonType::PyModule() const { return ScriptModuleObject(*module_); }

std::any TZylPythonType::FindObject(TZylPythonProxy& proxy, const std::string& name) const {
  std::any obj;
  if (module_->OnGetObject) module_->OnGetObject(proxy, name, obj);
  return obj;
}

bool TZylPythonType::SetObject(TZylPythonProxy& proxy, const std::string& name, const std::any& obj) const {
  return module_->OnSetObject ? module_->OnSetObject(proxy, name, obj) : false;
}

void TZylPythonType::NotifyObjectChanged(TZylPythonProxy& proxy, const std::any& obj) const {
  if (OnObjectChanged) OnObjectChanged(proxy, obj);
}

py::module_ ScriptModuleObject(TZylPythonModule& module) { return module.impl().pyModule(); }

void AddModuleFunction(TZylPythonModule& module, const std::string& name, py::cpp_function fn) {
  module.impl().pyModule().add_object(name.c_str(), fn, true);
}

void AddModuleFunction(TZylPythonModule& module, const std::string& name, std::function<py::object(py::args)> fn,
                       const std::string& doc) {
  std::string text = doc;
  // The search resumes behind the inserted name, so a "%s" within the name itself is not expanded
  // again. With module "tools", "%s.run()" becomes "tools.run()" and the search goes on at
  // position 5.
  for (size_t p = text.find("%s"); p != std::string::npos; p = text.find("%s", p + module.Name().size()))
    text.replace(p, 2, module.Name());
  py::module_ m = module.impl().pyModule();
  py::options opts;  // __doc__ is the doc text alone
  opts.disable_function_signatures();
  m.add_object(name.c_str(), py::cpp_function(std::move(fn), py::name(name.c_str()), py::scope(m), py::doc(text.c_str())),
               true);
}

void ThrowPythonError() { throw py::error_already_set(); }

// ---- module -------------------------------------------------------------------------------------

TZylPythonModule::TZylPythonModule(std::string name) : impl_(std::make_shared<Impl>()) {
  impl_->owner = this;
  impl_->name = std::move(name);
  // This comes before the GIL is taken, because the first call may have to start the interpreter
  // that owns it.
  TZylPythonEngine& engine = GetPythonEngine();
  py::gil_scoped_acquire gil;
  try {
    py::dict main = engine.impl().mainDict();
    // AppendModule has already entered the name by now. A second entry would outlive the module,
    // since ZYL_RemoveModuleName takes out one occurrence.
    if (!py::bool_(main["ZYL_ModuleExists"](impl_->name))) main["ZYL_Modules"].attr("append")(impl_->name);
  } catch (py::error_already_set& e) {
    e.restore();
    PyErr_Clear();
  }
}

TZylPythonModule::~TZylPythonModule() {
  TZylPythonEngine& engine = GetPythonEngine();
  engine.Modules().Remove(this);
  py::gil_scoped_acquire gil;
  try {
    engine.impl().mainDict()["ZYL_RemoveModuleName"](impl_->name);
    py::dict modules = py::module_::import("sys").attr("modules");
    // A module that was never initialised put nothing into sys.modules, so an entry of the same
    // name there belongs to something else and stays.
    if (impl_->initialized && modules.contains(impl_->name)) modules.attr("pop")(impl_->name);
  } catch (py::error_already_set& e) {
    e.restore();
    PyErr_Clear();
  }
  // impl_ is shared and may outlive this object, so holders must see that the owner is gone.
  // Clearing the types makes the proxies' weak links expire. All of this needs the GIL taken
  // above, as Python references are dropped.
  impl_->owner = nullptr;
  impl_->types.clear();
  impl_->definers.clear();
  impl_->inits.clear();
  Py_CLEAR(impl_->pyModuleObj);
  impl_.reset();
}

const std::string& TZylPythonModule::Name() const { return impl_->name; }

TZylPythonType& TZylPythonModule::RegisterType(const std::string& typeName, const std::string& prefix,
                                               TTypeDefiner definer) {
  auto type = std::make_shared<TZylPythonType>(*this, typeName, prefix);
  impl_->types.push_back(type);
  // types and definers stay in step: Initialize pairs them by index and passes over an empty
  // definer. The returned reference stays valid as the list grows, because the type is held by
  // pointer.
  impl_->definers.push_back(std::move(definer));
  return *type;
}

void TZylPythonModule::ReportException(const EPythonError& err) {
  DebugPrintFmt("Python exception in \"%s\" - %s", SourceList().c_str(), err.what());
  if (OnScriptError) DoScriptError(err);
}

// The third argument depends on the error: the offending line's text for a syntax error, the
// innermost function's name with a traceback, and otherwise an empty string with line -1.
void TZylPythonModule::DoScriptError(const EPythonError& err) {
  if (!OnScriptError) return;
  if (err.IsSyntaxError)
    OnScriptError(*this, err.LineNo, err.LineText, err.what());
  else if (err.HasTraceback)
    OnScriptError(*this, err.LineNo, err.FunctionName, err.what());
  else
    OnScriptError(*this, -1, std::string(), err.what());
}

PyObject* TZylPythonModule::FindTypeObject(const std::type_info& proxyClass) const {
  py::gil_scoped_acquire gil;
  // pybind11 knows the class for the whole process, so a hit here may belong to another module. It
  // is returned only if one of this module's types carries it, as a borrowed reference.
  const py::detail::type_info* info = py::detail::get_type_info(proxyClass);
  if (!info) return nullptr;
  PyObject* type = reinterpret_cast<PyObject*>(info->type);
  for (auto& t : impl_->types)
    if (t->PyType == type) return type;
  return nullptr;
}

TZylPythonType* TZylPythonModule::FindType(const std::string& typeName) const {
  for (auto& t : impl_->types)
    if (t->TypeName() == typeName) return t.get();
  return nullptr;
}

void TZylPythonModule::AddInitializer(std::function<void(TZylPythonModule&)> init) {
  impl_->inits.push_back(std::move(init));
}

bool TZylPythonModule::Initialized() const { return impl_->initialized; }

void TZylPythonModule::Initialize() {
  // The second flag stops recursion when a definer or initializer comes back here. An ImportModule
  // made from one of them therefore throws, as the module is not initialised yet.
  if (impl_->initialized || impl_->initializing) return;
  GetPythonEngine();
  py::gil_scoped_acquire gil;
  impl_->initializing = true;
  try {
    py::module_ m = py::reinterpret_steal<py::module_>(PyModule_New(impl_->name.c_str()));
    if (!m) throw py::error_already_set();
    // The module object is stored first, so the definers, the initializers and RegisterApi all run
    // with pyModuleObj set.
    impl_->pyModuleObj = py::object(m).release().ptr();
    for (size_t i = 0; i < impl_->types.size(); ++i)
      if (impl_->definers[i]) impl_->definers[i](*impl_->types[i]);
    for (auto& init : impl_->inits) init(*this);
    RegisterApi(*this);
    // Entered last, so a script's import statement cannot find a module whose set-up failed
    // halfway.
    py::module_::import("sys").attr("modules")[py::str(impl_->name)] = m;
    impl_->initialized = true;
  } catch (py::error_already_set& e) {
    EPythonError err = TakePythonError(e);
    DebugPrintFmt("Script module %s not initialised - %s", impl_->name.c_str(), err.what());
  } catch (const std::exception& e) {
    DebugPrintFmt("Script module %s not initialised - %s", impl_->name.c_str(), e.what());
  }
  impl_->initializing = false;
}

namespace {

// A namespace's version: it changes with every change of the namespace.  0 where the
// interpreter keeps none, so every import runs in full.
uint64_t NamespaceVersion(PyObject* dict) {
#if PY_VERSION_HEX < 0x030C0000
  return reinterpret_cast<PyDictObject*>(dict)->ma_version_tag;
#else
  (void)dict;
  return 0;
#endif
}

}  // namespace

void TZylPythonModule::ImportModule() {
  if (!impl_->initialized) Initialize();
  if (!impl_->initialized) throw EPythonError("Script module " + impl_->name + " is not initialised");
  py::gil_scoped_acquire gil;
  // "from <module> import *" without building code from the name.
  PyObject* main = GetPythonEngine().impl().mainDictObj;
  PyObject* d = PyModule_GetDict(impl_->pyModuleObj);
  // Neither namespace changed since this module's last import: __main__ holds its names.
  const uint64_t mainVersion = NamespaceVersion(main), moduleVersion = NamespaceVersion(d);
  // A script that assigns any global changes the version of __main__, so the next import copies
  // again and puts back module names the script had overwritten. A version of 0 means the
  // interpreter offers none and must not pass for a match.
  if (mainVersion != 0 && mainVersion == impl_->importedMainVersion && moduleVersion == impl_->importedModuleVersion)
    return;
  PyObject *key, *value;
  Py_ssize_t pos = 0;
  while (PyDict_Next(d, &pos, &key, &value)) {
    if (!PyUnicode_Check(key)) continue;
    // Names with a leading underscore stay private to the module. An empty key is harmless here,
    // as Python strings end in a nul.
    if (PyUnicode_READ_CHAR(key, 0) == '_') continue;
    if (PyDict_SetItem(main, key, value) < 0) {
      impl_->importedMainVersion = 0;
      throw TakePythonError();
    }
  }
  // Read again after the loop, because the copying itself changes the version of __main__; the
  // value from before would not match next time.
  impl_->importedMainVersion = NamespaceVersion(main);
  impl_->importedModuleVersion = NamespaceVersion(d);
}

namespace {

enum class RunKind { Eval, Exec, Call, Delete };

// result must not be null for Eval and Call, nor args for Call; Exec and Delete use neither.
// Failures that are standard exceptions end in false and an empty result.
bool Run(TZylPythonModule& m, RunKind kind, const std::string& source, const std::string& text, std::string* result,
         const std::vector<TScriptVariant>* args = nullptr) {
  ZYL_ASSERT_MAIN_THREAD();
  TZylPythonEngine& engine = GetPythonEngine();
  py::gil_scoped_acquire gil;
  // Scripts can nest: a host function called from "main" may run "child", and the stack then holds
  // both. The push must be matched by the pop at the end.
  m.impl().sources.push_back(source);
  bool ok = true;
  try {
    m.ImportModule();
    if (kind == RunKind::Eval) {
      *result = engine.EvalString(text, source);
    } else if (kind == RunKind::Exec) {
      engine.ExecString(text, source);
    } else {
      PyObject* main = engine.impl().mainDictObj;
      py::object key = py::reinterpret_steal<py::object>(
          PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
      if (!key) throw TakePythonError();
      // Only __main__ is searched, not the builtins, and the text is one plain key: "len" or
      // "obj.method" ends in a NameError unless __main__ holds exactly that name.
      PyObject* fn = PyDict_GetItemWithError(main, key.ptr());  // borrowed
      if (!fn) {
        if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%s' is not defined", text.c_str());
        throw TakePythonError();
      }
      if (kind == RunKind::Delete) {
        if (PyDict_DelItem(main, key.ptr()) < 0) throw TakePythonError();
      } else {
        py::object f = py::reinterpret_borrow<py::object>(fn);  // the call may rebind the name
        // The arguments as references the call borrows: on the stack for the usual few.
        constexpr size_t kOnStack = 8;
        // values owns the references and argv only borrows them, so values must live until the
        // call returns. Up to 8 arguments use the arrays and leave both vectors empty; 9 make the
        // vectors hold all nine.
        const size_t count = args->size();
        std::array<py::object, kOnStack> few;
        std::vector<py::object> many(count > kOnStack ? count : 0);
        py::object* values = count > kOnStack ? many.data() : few.data();
        std::array<PyObject*, kOnStack> fewPtrs{};
        std::vector<PyObject*> manyPtrs(count > kOnStack ? count : 0);
        PyObject** argv = count > kOnStack ? manyPtrs.data() : fewPtrs.data();
        for (size_t i = 0; i < count; ++i) {
          values[i] = VariantToPy((*args)[i]);
          argv[i] = values[i].ptr();
        }
        py::object r = py::reinterpret_steal<py::object>(PyObject_Vectorcall(f.ptr(), argv, count, nullptr));
        if (!r) throw TakePythonError();
        py::object s = py::reinterpret_steal<py::object>(PyObject_Str(r.ptr()));
        if (!s) throw TakePythonError();
        Py_ssize_t n = 0;
        // u points into s, so the bytes are copied while s is alive. The explicit length keeps
        // text after an embedded nul.
        const char* u = PyUnicode_AsUTF8AndSize(s.ptr(), &n);
        if (!u) throw TakePythonError();
        result->assign(u, static_cast<size_t>(n));
      }
    }
  } catch (const EPythonError& e) {
    ok = false;
    if (result) result->clear();
    try {
      // The source is still on the stack, so the report can name it. OnScriptError is host code,
      // and an exception escaping from it would skip the pop below and leave a stale source name
      // behind.
      m.ReportException(e);
    } catch (const std::exception& inner) {
      DebugPrintFmt("Script error handler failed - %s", inner.what());
    }
  } catch (const std::exception& e) {
    ok = false;
    if (result) result->clear();
    DebugPrintFmt("Python exception in \"%s\" - %s", m.SourceList().c_str(), e.what());
  }
  m.impl().sources.pop_back();
  return ok;
}

}  // namespace

bool TZylPythonModule::EvalString(const std::string& source, const std::string& text, std::string& result) {
  return Run(*this, RunKind::Eval, source, text, &result);
}

bool TZylPythonModule::ExecString(const std::string& source, const std::string& text) {
  return Run(*this, RunKind::Exec, source, text, nullptr);
}

bool TZylPythonModule::ExecStrings(const std::string& source, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  return Run(*this, RunKind::Exec, source, text, nullptr);
}

bool TZylPythonModule::CallFunction(const std::string& source, const std::string& function,
                                    const std::vector<TScriptVariant>& args, std::string& result) {
  return Run(*this, RunKind::Call, source, function, &result, &args);
}

bool TZylPythonModule::DeleteName(const std::string& source, const std::string& name) {
  return Run(*this, RunKind::Delete, source, name, nullptr);
}

int TZylPythonModule::PushContext(std::any obj) {
  impl_->contexts.push_back(std::move(obj));
  return static_cast<int>(impl_->contexts.size());
}

int TZylPythonModule::PopContext() {
  if (!impl_->contexts.empty()) impl_->contexts.pop_back();
  return static_cast<int>(impl_->contexts.size());
}

std::any TZylPythonModule::Context() const { return impl_->contexts.empty() ? std::any() : impl_->contexts.back(); }

std::string TZylPythonModule::Source() const { return impl_->sources.empty() ? "Unknown" : impl_->sources.back(); }

// Outermost source first: "child" run from within "main" gives "main,child".
std::string TZylPythonModule::SourceList() const {
  std::string r;
  for (const std::string& s : impl_->sources) {
    if (!r.empty()) r += ',';
    r += s;
  }
  return r;
}

int TZylPythonModule::SourceDepth() const { return static_cast<int>(impl_->sources.size()); }

// Unlike Source(), this answers an empty string, not "Unknown", when nothing is running.
std::string CurrentSource(TZylPythonModule& module) {
  return module.impl().sources.empty() ? std::string() : module.impl().sources.back();
}

void TZylPythonModule::DoWarning(const std::string& msg) {
  if (OnWarning) OnWarning(*this, "Error in " + Source() + " " + msg);
}

void TZylPythonModule::DoError(const std::string& msg) {
  if (OnError) OnError(*this, "Error in " + Source() + " " + msg);
}

}  // namespace zyl
