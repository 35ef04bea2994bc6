/*
 * Turns kravik records into nested Python tuples and back, and reports failures as Python errors.
 * Attribute parsers wrap a single value in a one-element tuple so that PyArg_ParseTuple does the
 * type check, while the tuple readers go through one template that first makes sure it has a
 * tuple. The throwing helpers set Python's error and then throw error_already_set, which pybind11
 * passes back to the calling script. The calling thread must hold the GIL.
 */
#include "scripting/ScriptPyConvert.h"

#include <cstring>

#include "scripting/ZylPythonModule.h"

namespace zyl {

bool RaisePythonErrorIf(bool condition, const std::string& message) {
  if (condition) PyErr_SetString(PyExc_Exception, message.c_str());
  return condition;
}

void ThrowScriptError(const std::string& message) {
  // The error must be set before the throw, because error_already_set picks up Python's current
  // error when it is constructed.
  PyErr_SetString(PyExc_Exception, message.c_str());
  throw py::error_already_set();
}

void ThrowUnknownAttribute(const std::string& name) {
  PyErr_Format(PyExc_AttributeError, "Unknown attribute \"%s\"", name.c_str());
  throw py::error_already_set();
}

namespace {

// Builds a PyArg_ParseTuple format, where the text after the colon names the function in error
// messages. Code 'i', type name "Timer" and attribute "interval" give "i:Timer.interval".
std::string AttrFormat(char code, const TZylPythonProxy& obj, const std::string& attr) {
  return std::string(1, code) + ":" + obj.TypeName() + "." + attr;
}

py::tuple One(py::handle value) { return py::make_tuple(py::reinterpret_borrow<py::object>(value)); }

}  // namespace

bool ParseIntAttribute(const TZylPythonProxy& obj, const std::string& attr, py::handle value, int& out) {
  py::tuple t = One(value);
  return PyArg_ParseTuple(t.ptr(), AttrFormat('i', obj, attr).c_str(), &out) != 0;
}

bool ParseIntAttributeInRange(const TZylPythonProxy& obj, const std::string& attr, py::handle value, int& out,
                              int minimum, int maximum) {
  // Parsing into a local keeps out unchanged on failure. Both bounds are inclusive: for 0 to 10,
  // 10 is stored and 11 is refused.
  int v = 0;
  if (!ParseIntAttribute(obj, attr, value, v)) return false;
  if (v < minimum || v > maximum) return false;
  out = v;
  return true;
}

bool ParseFloatAttribute(const TZylPythonProxy& obj, const std::string& attr, py::handle value, double& out) {
  py::tuple t = One(value);
  return PyArg_ParseTuple(t.ptr(), AttrFormat('d', obj, attr).c_str(), &out) != 0;
}

bool ParseStringAttribute(const TZylPythonProxy& obj, const std::string& attr, py::handle value, std::string& out) {
  py::tuple t = One(value);
  // Code 's' yields a pointer into the Python string's own buffer, so the text is copied to out
  // while the tuple still holds the string.
  const char* s = nullptr;
  if (!PyArg_ParseTuple(t.ptr(), AttrFormat('s', obj, attr).c_str(), &s)) return false;
  out = s ? s : "";
  return true;
}

// ---- records to tuples ----------------------------------------------------------------------

namespace {
// Python floats are doubles, so a record's 0.1f shows up in a script as 0.10000000149011612.
py::float_ F(float v) { return py::float_(static_cast<double>(v)); }
}  // namespace

py::tuple FloatPointToPy(const kravik::XYf& v) { return py::make_tuple(F(v.x), F(v.y)); }
py::tuple FloatRectToPy(const kravik::Lin2f& v) { return py::make_tuple(FloatPointToPy(v.p), FloatPointToPy(v.d)); }
py::tuple Box2fToPy(const kravik::Box2f& v) { return py::make_tuple(FloatPointToPy(v.min), FloatPointToPy(v.max)); }
py::tuple XYZfToPy(const kravik::XYZf& v) { return py::make_tuple(F(v.x), F(v.y), F(v.z)); }
py::tuple XYZWfToPy(const kravik::XYZWf& v) { return py::make_tuple(F(v.x), F(v.y), F(v.z), F(v.w)); }
py::tuple Lin3fToPy(const kravik::Lin3f& v) { return py::make_tuple(XYZfToPy(v.p), XYZfToPy(v.d)); }
// The nine floats are grouped in threes in storage order, so m[3] opens the second inner tuple.
py::tuple M33fToPy(const kravik::M33f& v) {
  return py::make_tuple(py::make_tuple(F(v.m[0]), F(v.m[1]), F(v.m[2])), py::make_tuple(F(v.m[3]), F(v.m[4]), F(v.m[5])),
                        py::make_tuple(F(v.m[6]), F(v.m[7]), F(v.m[8])));
}
py::tuple Cir2fToPy(const kravik::Cir2f& v) { return py::make_tuple(py::make_tuple(F(v.x), F(v.y)), F(v.r)); }
py::tuple Cir3fToPy(const kravik::Cir3f& v) { return py::make_tuple(py::make_tuple(F(v.x), F(v.y), F(v.z)), F(v.r)); }

// ---- tuples to records ----------------------------------------------------------------------

namespace {

// PyArg_ParseTuple needs a tuple; anything else gets the same argument error.
template <class... T>
bool Parse(py::handle t, const char* format, T*... out) {
  if (!t || !PyTuple_Check(t.ptr())) {
    // The name for the message comes from the format itself: "ff:TupleToXYf" gives "TupleToXYf()
    // argument must be a tuple".
    const char* name = std::strchr(format, ':');
    PyErr_Format(PyExc_TypeError, "%s() argument must be a tuple", name ? name + 1 : "function");
    return false;
  }
  // The pointers must match the format codes in number and type, which the compiler does not
  // check. Values are written as they are converted, so (1.0, "x") read as "ff" fails with the
  // first float already stored.
  return PyArg_ParseTuple(t.ptr(), format, out...) != 0;
}

}  // namespace

bool TupleToXYf(py::handle t, kravik::XYf& v) { return Parse(t, "ff:TupleToXYf", &v.x, &v.y); }
bool TupleToXYZf(py::handle t, kravik::XYZf& v) { return Parse(t, "fff:TupleToXYZf", &v.x, &v.y, &v.z); }
bool TupleToXYZWf(py::handle t, kravik::XYZWf& v) { return Parse(t, "ffff:TupleToXYZWf", &v.x, &v.y, &v.z, &v.w); }
bool TupleToLin2f(py::handle t, kravik::Lin2f& v) {
  return Parse(t, "(ff)(ff):TupleToLin2f", &v.p.x, &v.p.y, &v.d.x, &v.d.y);
}
bool TupleToLin2f(py::handle t, kravik::Box2f& v) {
  // Reads the same shape as the Lin2f overload, but the second pair is the max corner. Nothing
  // here checks that min lies below max.
  return Parse(t, "(ff)(ff):TupleToLin2f", &v.min.x, &v.min.y, &v.max.x, &v.max.y);
}
bool TupleToLin2fChecked(py::handle t, kravik::Lin2f& v) {
  // Parses into a copy, so a tuple that fails halfway leaves v as it was.
  kravik::Lin2f tmp = v;
  if (!TupleToLin2f(t, tmp)) return false;
  v = tmp;
  return true;
}
bool TupleToLin3f(py::handle t, kravik::Lin3f& v) {
  return Parse(t, "(fff)(fff):TupleToLin3f", &v.p.x, &v.p.y, &v.p.z, &v.d.x, &v.d.y, &v.d.z);
}
bool TupleToM33f(py::handle t, kravik::M33f& v) {
  // Fills the array in the order M33fToPy reads it, so a matrix survives the round trip.
  float* m = v.m;
  return Parse(t, "(fff)(fff)(fff):TupleToM33f", m, m + 1, m + 2, m + 3, m + 4, m + 5, m + 6, m + 7, m + 8);
}
bool TupleToCir2f(py::handle t, kravik::Cir2f& v) { return Parse(t, "(ff)f:TupleToCir2f", &v.x, &v.y, &v.r); }
bool TupleToCir3f(py::handle t, kravik::Cir3f& v) { return Parse(t, "(fff)f:TupleToCir3f", &v.x, &v.y, &v.z, &v.r); }

}  // namespace zyl
