// Conversions between Python values and the system's records and arrays, and the
// attribute parsers of script objects (pybind11; keep out of Qt units).
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "platform/kravik/KravikRecords.h"

// Python-typed functions must be exported explicitly: pybind11's namespace is hidden.
#ifndef ZYL_PY_API
#define ZYL_PY_API __attribute__((visibility("default")))
#endif

namespace zyl {

namespace py = pybind11;
class TZylPythonProxy;

// When `condition` holds, sets Exception(message) and answers true; the caller then
// returns no value to Python (throw py::error_already_set()).
ZYL_PY_API bool RaisePythonErrorIf(bool condition, const std::string& message);
// Raises Exception(message) into the calling script.
[[noreturn]] ZYL_PY_API void ThrowScriptError(const std::string& message);
// AttributeError "Unknown attribute \"name\"".
[[noreturn]] ZYL_PY_API void ThrowUnknownAttribute(const std::string& name);

// Attribute setters' parsers: the error text names "<type>.<attribute>".  A failed parse
// leaves Python's error set and answers false.
ZYL_PY_API bool ParseIntAttribute(const TZylPythonProxy& obj, const std::string& attr, py::handle value, int& out);
ZYL_PY_API bool ParseIntAttributeInRange(const TZylPythonProxy& obj, const std::string& attr, py::handle value, int& out,
                              int minimum, int maximum);
ZYL_PY_API bool ParseFloatAttribute(const TZylPythonProxy& obj, const std::string& attr, py::handle value, double& out);
ZYL_PY_API bool ParseStringAttribute(const TZylPythonProxy& obj, const std::string& attr, py::handle value, std::string& out);

// Records as tuples of floats.
ZYL_PY_API py::tuple FloatPointToPy(const kravik::XYf& v);
ZYL_PY_API py::tuple FloatRectToPy(const kravik::Lin2f& v);
ZYL_PY_API py::tuple Box2fToPy(const kravik::Box2f& v);
ZYL_PY_API py::tuple XYZfToPy(const kravik::XYZf& v);
ZYL_PY_API py::tuple XYZWfToPy(const kravik::XYZWf& v);
ZYL_PY_API py::tuple Lin3fToPy(const kravik::Lin3f& v);
ZYL_PY_API py::tuple M33fToPy(const kravik::M33f& v);
ZYL_PY_API py::tuple Cir2fToPy(const kravik::Cir2f& v);
ZYL_PY_API py::tuple Cir3fToPy(const kravik::Cir3f& v);

// Tuples to records: the exact shape or false with Python's argument error set.
ZYL_PY_API bool TupleToXYf(py::handle t, kravik::XYf& v);
ZYL_PY_API bool TupleToXYZf(py::handle t, kravik::XYZf& v);
ZYL_PY_API bool TupleToXYZWf(py::handle t, kravik::XYZWf& v);
ZYL_PY_API bool TupleToLin2f(py::handle t, kravik::Lin2f& v);
ZYL_PY_API bool TupleToLin2f(py::handle t, kravik::Box2f& v);
ZYL_PY_API bool TupleToLin2fChecked(py::handle t, kravik::Lin2f& v);
ZYL_PY_API bool TupleToLin3f(py::handle t, kravik::Lin3f& v);
ZYL_PY_API bool TupleToM33f(py::handle t, kravik::M33f& v);
ZYL_PY_API bool TupleToCir2f(py::handle t, kravik::Cir2f& v);
ZYL_PY_API bool TupleToCir3f(py::handle t, kravik::Cir3f& v);

// Arrays as Python array objects of the array extension.  PyArrFromArr answers a new
// object owning a copy of the array (made in the global array state); PyArrAsArr answers
// the array an array object holds, or a new array (in the current scope of the global
// state) copied from any buffer of numbers; null when the object holds none.  Both raise
// a Python error when the extension is not loaded.
ZYL_PY_API py::object PyArrFromArr(void* array);
ZYL_PY_API void* PyArrAsArr(py::handle obj);

}  // namespace zyl
