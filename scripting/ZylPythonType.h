// Binding script types and functions into a script module (pybind11; keep out of Qt units).
//
// A script type's C++ class derives from TZylPythonProxy and is bound once per process;
// every module that registers it gets the same Python class and its own factory.
//   module.RegisterType("Timer", "Get", [](TZylPythonType& t) {
//     BindProxyType<TPyTimer>(t, [](auto& cls) { cls.def("__repr__", ...); });
//     AddNameFactory<TPyTimer>(t, "s:GetTimer");
//   });
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <string>

#include "scripting/ZylPythonModule.h"

#ifndef ZYL_PY_API
#define ZYL_PY_API __attribute__((visibility("default")))
#endif

namespace zyl {

namespace py = pybind11;

class ZYL_PY_API TZylPythonType : public std::enable_shared_from_this<TZylPythonType> {
 public:
  using TObjectChangedEvent = std::function<void(TZylPythonProxy& sender, const std::any& obj)>;

  TZylPythonType(TZylPythonModule& module, std::string typeName, std::string prefix);

  const std::string& TypeName() const { return typeName_; }
  const std::string& Prefix() const { return prefix_; }
  std::string FactoryName() const { return prefix_ + typeName_; }
  TZylPythonModule& Module() const { return *module_; }
  // The Python module being built (valid from Initialize on).
  py::module_ PyModule() const;

  // Calls the module's OnGetObject with the proxy as sender; empty when unset or none.
  std::any FindObject(TZylPythonProxy& proxy, const std::string& name) const;
  bool SetObject(TZylPythonProxy& proxy, const std::string& name, const std::any& obj) const;
  void NotifyObjectChanged(TZylPythonProxy& proxy, const std::any& obj) const;
  TObjectChangedEvent OnObjectChanged;

  // The Python class bound for this type (set by BindProxyType; lives for the process).
  PyObject* PyType = nullptr;

 private:
  TZylPythonModule* module_;
  std::string typeName_;
  std::string prefix_;
};

// The Python module object of a script module (after Initialize has begun).
ZYL_PY_API py::module_ ScriptModuleObject(TZylPythonModule& module);

// Adds a Python function to the module being initialised; `%s` in doc is the module name.
ZYL_PY_API void AddModuleFunction(TZylPythonModule& module, const std::string& name, py::cpp_function fn);
ZYL_PY_API void AddModuleFunction(TZylPythonModule& module, const std::string& name,
                       std::function<py::object(py::args)> fn, const std::string& doc);

// The class every proxy class derives from in Python.
ZYL_PY_API py::object ProxyBaseClass();

// Binds P (derived from Base, itself bound already) as type.TypeName() once per process and
// puts the class into the module; `define` adds the members on first binding.
template <class P, class Base, class Define>
void BindDerivedType(TZylPythonType& type, Define define) {
  if (!py::detail::get_type_info(typeid(P))) {
    py::options opts;  // methods' __doc__ is their doc text alone
    opts.disable_function_signatures();
    py::class_<P, Base> cls(type.PyModule(), type.TypeName().c_str());
    define(cls);
  }
  type.PyType = reinterpret_cast<PyObject*>(py::detail::get_type_info(typeid(P))->type);
  type.PyModule().attr(type.TypeName().c_str()) = py::handle(type.PyType);
}

// The same for P derived from TZylPythonProxy directly.
template <class P, class Define>
void BindProxyType(TZylPythonType& type, Define define) {
  ProxyBaseClass();
  BindDerivedType<P, TZylPythonProxy>(type, define);
}

// Adds the factory prefix + type name: parses its arguments with `format` (PyArg rules,
// one text, or "" to ignore the arguments) and answers a P(type, name).
template <class P>
void AddNameFactory(TZylPythonType& type, const std::string& format) {
  std::weak_ptr<TZylPythonType> weak = type.weak_from_this();
  std::string fmt = format;
  AddModuleFunction(
      type.Module(), type.FactoryName(),
      [weak, fmt](py::args args) -> py::object {
        const char* name = "";
        if (!fmt.empty() && !PyArg_ParseTuple(args.ptr(), fmt.c_str(), &name)) throw py::error_already_set();
        return py::cast(new P(weak, name ? name : ""), py::return_value_policy::take_ownership);
      },
      "Creates a new instance of type " + type.TypeName());
}

// Raises the Python error held by a failed C API call; a helper for bound functions.
[[noreturn]] ZYL_PY_API void ThrowPythonError();

}  // namespace zyl
