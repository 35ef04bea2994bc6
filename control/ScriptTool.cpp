/*
 * Gives Python scripts the type "Tool", whose objects stand for the checker's live tools. A proxy
 * holds a name, looks the tool up through its module's object handler and keeps the pointer until
 * the tool's life token expires. Apart from repr and the attribute "bound", script calls reach the
 * tool through TPyTool::Tool(), which raises when nothing is bound. Lambdas parse the Python
 * arguments, helpers convert between Python objects and tool values, and the result goes back as a
 * Python object, a 0/1 answer or None. RegisterToolType ties it together: named-value methods
 * first, then the other methods, then the attribute handlers.
 */
#include "control/ScriptTool.h"
#include "control/ScriptServices.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "checker/Checker.h"
#include "checker/ConfigVariantTool.h"
#include "checker/CustomCheckerTool.h"
#include "checker/CustomToolBox.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "checker/ToolViews.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/AsciiCase.h"
#include "foundation/NumberFormat.h"
#include "foundation/Paths.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonModule.h"
#include "views/OverlayImage.h"

namespace zyl {

// ---- the object ---------------------------------------------------------------------------

TCustomCheckerTool* TPyTool::Find() {
  // The life token is tested before tool_ is used, because the pointer dangles once the tool is
  // destroyed. With an expired token both fields are cleared and the name is looked up again, so a
  // proxy kept by a script picks up a new tool of the same name.
  if (tool_ && !life_.expired()) return tool_;
  tool_ = nullptr;
  life_.reset();
  std::any obj = FindObject(ObjectName());
  // any_cast matches the exact type only: a resolver has to put a TCustomCheckerTool* into the
  // any, since a pointer to a derived tool class would count as unbound here. An empty any gives
  // null as well, so tool_ stays null.
  if (TCustomCheckerTool** t = std::any_cast<TCustomCheckerTool*>(&obj); t && *t) Bind(**t);
  return tool_;
}

// The raising form of Find. The reference should not be kept beyond the current call, since a
// script may cause the tool to be freed afterwards.
TCustomCheckerTool& TPyTool::Tool() {
  if (TCustomCheckerTool* t = Find()) return *t;
  ThrowScriptError("Undefined tool: " + ObjectName());
}

// Pointer and token are set together; Find relies on the token belonging to the very tool that
// tool_ points at.
void TPyTool::Bind(TCustomCheckerTool& tool) {
  tool_ = &tool;
  life_ = tool.LifeToken();
}

// Wraps a tool that is already at hand. A null tool becomes None, so callers can pass on optional
// links such as Reference() unchecked; None is also the answer when the module has no ready "Tool"
// type.
py::object CreateToolObject(TZylPythonModule& module, TCustomCheckerTool* tool) {
  if (!tool) return py::none();
  TZylPythonType* type = module.FindType("Tool");
  if (!type || !type->PyType) return py::none();
  auto* obj = new TPyTool(type->weak_from_this(), tool->GetName());
  // Binding right away means the first access uses this tool and needs no lookup. The name serves
  // only after this tool is gone, and may then lead to another tool of that name.
  obj->Bind(*tool);
  // Python owns the proxy from here on and deletes it with the last reference; the tool itself is
  // not owned.
  return py::cast(obj, py::return_value_policy::take_ownership);
}

namespace {

// On a mismatch PyArg_ParseTuple has already set the Python error, and the throw hands it to the
// script. Each output must have the C type its format letter asks for, as nothing checks this at
// compile time. Texts read with "s" point into the argument objects, so they are valid only while
// args lives.
template <class... T>
void ParseArgs(const py::args& args, const char* format, T*... out) {
  if (!PyArg_ParseTuple(args.ptr(), format, out...)) throw py::error_already_set();
}

// A binding that takes py::args accepts any number of arguments, so the refusal is made by hand.
// Calling reset(1, 2) gives the TypeError "reset() takes no arguments (2 given)".
void NoArgs(const py::args& args, const char* name) {
  if (args.size() != 0) {
    PyErr_Format(PyExc_TypeError, "%s takes no arguments (%d given)", name, static_cast<int>(args.size()));
    throw py::error_already_set();
  }
}

// A proxy is created with a weak link to its type, so it can be left without a module; this is
// reported in the same words as an unbound tool.
TZylPythonModule& ModuleOf(const TPyTool& self) {
  TZylPythonModule* m = self.Module();
  if (!m) ThrowScriptError("Undefined tool: " + self.ObjectName());
  return *m;
}

// Makes a text such as "<Tool Edge1 at 0x1F40>". The address is that of the proxy, so two proxies
// of one tool differ, and the tool is not looked up, so an unbound proxy can still be printed. The
// name is joined outside the buffer, which holds only the short address part.
std::string Repr(const TPyTool& self) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " at 0x%zX>", reinterpret_cast<size_t>(&self));
  return "<Tool " + self.ObjectName() + buf;
}

// ---- variants -------------------------------------------------------------------------------

py::object ScriptVariantToPy(const TScriptVariant& v) {
  // The empty alternative, and any other not tested here, ends as None.
  if (std::holds_alternative<bool>(v)) return py::bool_(std::get<bool>(v));
  if (std::holds_alternative<int64_t>(v)) return py::int_(std::get<int64_t>(v));
  if (std::holds_alternative<double>(v)) return py::float_(std::get<double>(v));
  if (std::holds_alternative<std::string>(v)) return py::str(std::get<std::string>(v));
  return py::none();
}

// The bool test has to come before the integer test, because Python's bool is a subclass of int
// and True would otherwise arrive as 1. An integer beyond 64 bits makes the cast throw a C++
// exception, which setConfigValue answers with 0. Objects of other types are passed as their str()
// text.
TScriptVariant PyToScriptVariant(py::handle o) {
  if (o.is_none()) return std::monostate{};
  if (PyBool_Check(o.ptr())) return o.ptr() == Py_True;
  if (PyLong_Check(o.ptr())) return static_cast<int64_t>(py::cast<long long>(o));
  if (PyFloat_Check(o.ptr())) return PyFloat_AsDouble(o.ptr());
  return py::str(o).cast<std::string>();
}

// The frame's configuration handlers with the tool as sender.
struct TConfigCall {
  // Pushes the tool as sender for the lifetime of this object; the destructor pops it on each way
  // out, exceptions included, so the module's contexts stay balanced. The tool's address is kept,
  // so the tool must outlive the call.
  TConfigCall(TZylPythonModule& m, TCustomCheckerTool& tool) : module(m) {
    module.PushContext(TScriptConfigSender{&tool});
  }
  ~TConfigCall() { module.PopContext(); }
  TZylPythonModule& module;
};

// ---- values -------------------------------------------------------------------------------

// A result by name, by caption, then a local value by name.
TVectorItem* FindValueItem(TCustomCheckerTool& tool, const std::string& name) {
  // A name wins over another item's caption, and a result wins over a local value of the same
  // name.
  if (TVectorItem* i = tool.Results().FindItem(name)) return i;
  if (TVectorItem* i = tool.Results().FindByCaption(name)) return i;
  return tool.Locals().FindItem(name);
}

// By name only.
TVectorItem* FindNamedItem(TCustomCheckerTool& tool, const std::string& name) {
  // Captions are left out, so a caption that getValue accepts finds nothing through getValid and
  // setValid, which use this lookup.
  if (TVectorItem* i = tool.Results().FindItem(name)) return i;
  return tool.Locals().FindItem(name);
}

// Null for a numeric item and for a null pointer alike.
const TTextVectorItem* AsText(const TVectorItem* item) { return dynamic_cast<const TTextVectorItem*>(item); }

// The item's class decides the Python type: a text item gives a str, another item gives a float. A
// numeric 3 therefore reaches the script as 3.0.
py::object ItemToPy(const TVectorItem& item) {
  if (const TTextVectorItem* t = AsText(&item)) return py::str(t->Text());
  return py::float_(item.Value());
}

// The values written by the typed writers: a number from a number, a boolean or a
// numeric text; false when the object is none of those.
bool PyToNumber(py::handle v, double& out) {
  // Tested before PyLong_Check, which accepts True and False too.
  if (PyBool_Check(v.ptr())) {
    out = v.ptr() == Py_True ? 1 : 0;
    return true;
  }
  if (PyLong_Check(v.ptr())) {
    int overflow = 0;
    long long n = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    // Integers too large for long long are still tried as a double: 10**30 becomes 1e30. For
    // 10**400 Python sets an OverflowError; it is cleared because the refusal is told by the false
    // answer, and a pending error would surface in some later, unrelated Python call.
    if (overflow) {
      out = PyLong_AsDouble(v.ptr());
      if (PyErr_Occurred()) {
        PyErr_Clear();
        return false;
      }
      return true;
    }
    // A double holds integers exactly up to 2**53; beyond that the nearest double is stored, so
    // 2**53 + 1 becomes 2**53.
    out = static_cast<double>(n);
    return true;
  }
  if (PyFloat_Check(v.ptr())) {
    out = PyFloat_AsDouble(v.ptr());
    return true;
  }
  if (PyUnicode_Check(v.ptr())) return ParseNumber(py::cast<std::string>(v), out);
  return false;
}

// Applies Python's str() to the object, so any type is accepted; an exception raised by the
// object's own __str__ passes through as error_already_set.
std::string PyText(py::handle v) { return py::str(v).cast<std::string>(); }

// Round half to even; false for values that cannot be an integer.
bool RoundEven(double v, long long& out) {
  // The limit lies just below 2**63, about 9.223e18, because casting a double outside the range of
  // long long is undefined. NaN and the infinities fail the first test.
  if (!std::isfinite(v) || std::fabs(v) > 9.2e18) return false;
  // nearbyint follows the current rounding mode, which is to-nearest-even by default: 2.5 gives 2,
  // 3.5 gives 4 and -0.5 gives 0.
  out = static_cast<long long>(std::nearbyint(v));
  return true;
}

enum TReadKind { rkValue, rkBool, rkInt, rkFloat, rkString, rkResult };

// Common body of the six scalar readers. A name that matches nothing gives None rather than an
// exception, so a script can probe for values.
py::object ReadTyped(TCustomCheckerTool& tool, const std::string& name, TReadKind kind) {
  TVectorItem* item = FindValueItem(tool, name);
  if (!item) return py::none();
  switch (kind) {
    case rkValue:
    case rkString:
      return ItemToPy(*item);
    case rkBool:
      return py::bool_(item->Value() != 0);
    case rkInt: {
      long long n = 0;
      // NaN, an infinity or a value out of range has no integer form and gives None.
      if (!RoundEven(item->Value(), n)) return py::none();
      return py::int_(n);
    }
    case rkFloat:
      return py::float_(item->Value());
    case rkResult: {
      const TTextVectorItem* t = AsText(item);
      if (!t) return py::float_(item->Value());
      // Literals only: a stored text (a read code, a host's text) never runs as code.
      try {
        // The text "[1, 2]" comes back as a list and "'abc'" as a str, while a bare abc is no
        // literal: literal_eval raises and the script gets None.
        return py::module_::import("ast").attr("literal_eval")(t->Text());
      } catch (py::error_already_set&) {
        return py::none();
      }
    }
  }
  return py::none();
}

enum TWriteKind { wkValue, wkBool, wkInt, wkFloat, wkString, wkResult };

// Common body of the six scalar writers, answering 1 or 0. A wrong number of arguments, or a value
// that cannot be converted, gives 0 without an exception, unlike the geometry writers, which
// raise. The first argument may be any object, as its str() is taken as the name.
int WriteTyped(TCustomCheckerTool& tool, const py::args& args, TWriteKind kind) {
  if (args.size() != 2) return 0;
  const std::string name = PyText(args[0]);
  py::handle v = args[1];
  double x = 0;
  switch (kind) {
    case wkValue:
      // Has to precede PyToNumber, which would turn True into 1 and so lose the boolean writer.
      if (PyBool_Check(v.ptr())) return tool.SetBoolValue(name, v.ptr() == Py_True) ? 1 : 0;
      if (!PyToNumber(v, x)) return 0;
      return tool.SetFloatValue(name, x) ? 1 : 0;
    case wkBool:
      if (!PyToNumber(v, x)) return 0;
      return tool.SetBoolValue(name, x != 0) ? 1 : 0;
    case wkInt: {
      long long n = 0;
      // The value is rounded before it is stored, so 2.5 is written as 2. The || order matters: x
      // is set only when PyToNumber succeeds.
      if (!PyToNumber(v, x) || !RoundEven(x, n)) return 0;
      return tool.SetFloatValue(name, static_cast<double>(n)) ? 1 : 0;
    }
    case wkFloat:
      if (!PyToNumber(v, x)) return 0;
      return tool.SetFloatValue(name, x) ? 1 : 0;
    case wkString:
      return tool.SetStringValue(name, PyText(v)) ? 1 : 0;
    // For the text 12 the repr is '12' with its quotes, so reading the literal gives a text again
    // and not the number 12. A value whose repr is no Python literal can be written but is read
    // back as None.
    case wkResult:
      // The literal form, so that getResultValue gives back the value written (texts too).
      return tool.SetStringValue(name, py::repr(v).cast<std::string>()) ? 1 : 0;
  }
  return 0;
}

// ---- geometry kinds -----------------------------------------------------------------------

struct TPointKind {
  using T = XYf;
  // The kinds below share the names T, Get, Set, ToPy and FromPy, which is all the four Def
  // templates need; a further geometry type takes one such struct and its registrations. Get's
  // return value tells whether there is a value to read, while ok carries its valid flag; the two
  // are separate answers.
  static bool Get(TCustomCheckerTool& t, const std::string& n, T& v, bool& ok) { return t.GetPointValue(n, v, ok); }
  static bool Set(TCustomCheckerTool& t, const std::string& n, const T& v, bool ok) { return t.SetPointValue(n, v, ok); }
  static py::object ToPy(const T& v) { return FloatPointToPy(v); }
  // When FromPy answers false it must have set a Python error, since DefGeometryWriter then throws
  // error_already_set, which fetches the pending error.
  static bool FromPy(py::handle h, T& v) { return TupleToXYf(h, v); }
};
struct TLineKind {
  using T = Lin2f;
  static bool Get(TCustomCheckerTool& t, const std::string& n, T& v, bool& ok) { return t.GetLineValue(n, v, ok); }
  static bool Set(TCustomCheckerTool& t, const std::string& n, const T& v, bool ok) { return t.SetLineValue(n, v, ok); }
  static py::object ToPy(const T& v) { return FloatRectToPy(v); }
  static bool FromPy(py::handle h, T& v) { return TupleToLin2f(h, v); }
};
struct TPoint3DKind {
  using T = XYZf;
  static bool Get(TCustomCheckerTool& t, const std::string& n, T& v, bool& ok) { return t.GetPoint3DValue(n, v, ok); }
  static bool Set(TCustomCheckerTool& t, const std::string& n, const T& v, bool ok) { return t.SetPoint3DValue(n, v, ok); }
  static py::object ToPy(const T& v) { return XYZfToPy(v); }
  static bool FromPy(py::handle h, T& v) { return TupleToXYZf(h, v); }
};
struct TLine3DKind {
  using T = Lin3f;
  static bool Get(TCustomCheckerTool& t, const std::string& n, T& v, bool& ok) { return t.GetLine3DValue(n, v, ok); }
  static bool Set(TCustomCheckerTool& t, const std::string& n, const T& v, bool ok) { return t.SetLine3DValue(n, v, ok); }
  static py::object ToPy(const T& v) { return Lin3fToPy(v); }
  static bool FromPy(py::handle h, T& v) { return TupleToLin3f(h, v); }
};
struct TCircleKind {
  using T = Cir2f;
  static bool Get(TCustomCheckerTool& t, const std::string& n, T& v, bool& ok) { return t.GetCircleValue(n, v, ok); }
  static bool Set(TCustomCheckerTool& t, const std::string& n, const T& v, bool ok) { return t.SetCircleValue(n, v, ok); }
  static py::object ToPy(const T& v) { return Cir2fToPy(v); }
  static bool FromPy(py::handle h, T& v) { return TupleToCir2f(h, v); }
};
struct TSphereKind {
  using T = Cir3f;
  static bool Get(TCustomCheckerTool& t, const std::string& n, T& v, bool& ok) { return t.GetSphere3DValue(n, v, ok); }
  static bool Set(TCustomCheckerTool& t, const std::string& n, const T& v, bool ok) { return t.SetSphere3DValue(n, v, ok); }
  static py::object ToPy(const T& v) { return Cir3fToPy(v); }
  static bool FromPy(py::handle h, T& v) { return TupleToCir3f(h, v); }
};
struct TPlaneKind {
  using T = XYZWf;
  static bool Get(TCustomCheckerTool& t, const std::string& n, T& v, bool& ok) { return t.GetPlane3DValue(n, v, ok); }
  static bool Set(TCustomCheckerTool& t, const std::string& n, const T& v, bool ok) { return t.SetPlane3DValue(n, v, ok); }
  static py::object ToPy(const T& v) { return XYZWfToPy(v); }
  static bool FromPy(py::handle h, T& v) { return TupleToXYZWf(h, v); }
};

using TCls = py::class_<TPyTool, TZylPythonProxy>;

// Registers a reader for kind K, with the method name serving as its doc text too. The lambda
// keeps the format pointer and not a copy, so format must live as long as the type; the string
// literals passed in DefineValueMethods do.
template <class K>
void DefGeometryReader(TCls& cls, const char* name, const char* format) {
  cls.def(
      name,
      [format](TPyTool& self, py::args args) -> py::object {
        const char* n = "";
        ParseArgs(args, format, &n);
        TCustomCheckerTool& tool = self.Tool();
        typename K::T v{};
        bool valid = false;
        // Only a missing value gives None. A value whose valid flag is off is returned all the
        // same, so a script that cares has to ask the matching getValid method.
        if (!K::Get(tool, n, v, valid)) return py::none();
        return K::ToPy(v);
      },
      name);
}

// Registers a writer for kind K. The same lifetime rule holds for format as in DefGeometryReader.
// A value of the wrong shape raises, whereas a refusal by the tool answers 0.
template <class K>
void DefGeometryWriter(TCls& cls, const char* name, const char* doc, const char* format) {
  cls.def(
      name,
      [format](TPyTool& self, py::args args) {
        const char* n = "";
        PyObject* value = nullptr;
        ParseArgs(args, format, &n, &value);
        TCustomCheckerTool& tool = self.Tool();
        typename K::T v{};
        if (!K::FromPy(value, v)) throw py::error_already_set();
        // Writing a value also marks it valid; a setValid method is needed afterwards to store an
        // invalid one.
        return K::Set(tool, n, v, true) ? 1 : 0;
      },
      doc);
}

// Registers the valid-flag reader for kind K. A missing value and an invalid one both answer
// False, so this call cannot tell them apart.
template <class K>
void DefValidReader(TCls& cls, const char* name, const char* doc, const char* format) {
  cls.def(
      name,
      [format](TPyTool& self, py::args args) {
        const char* n = "";
        ParseArgs(args, format, &n);
        TCustomCheckerTool& tool = self.Tool();
        typename K::T v{};
        bool valid = false;
        return K::Get(tool, n, v, valid) && valid;
      },
      doc);
}

// Registers the valid-flag writer for kind K. The tool's setters take value and flag together, so
// the present value is read first and written back with the new flag; passing the fresh v alone
// would overwrite the coordinates with zeros.
template <class K>
void DefValidWriter(TCls& cls, const char* name, const char* doc, const char* format) {
  cls.def(
      name,
      [format](TPyTool& self, py::args args) {
        const char* n = "";
        int valid = 0;
        ParseArgs(args, format, &n, &valid);
        TCustomCheckerTool& tool = self.Tool();
        typename K::T v{};
        bool old = false;
        // Nothing is written when there is no value to keep.
        if (!K::Get(tool, n, v, old)) return false;
        return K::Set(tool, n, v, valid != 0);
      },
      doc);
}

// ---- the named-value methods (first in the type) -------------------------------------------

void DefineValueMethods(TCls& cls) {
  // One row per scalar reader: Method is the Python name, Word builds the doc and format texts,
  // and Kind selects the case in ReadTyped. A new row needs a matching TReadKind.
  struct TReader {
    const char* Method;
    const char* Word;
    TReadKind Kind;
  };
  static const TReader readers[] = {{"getValue", "", rkValue},        {"getBoolValue", "Bool", rkBool},
                                    {"getIntValue", "Int", rkInt},     {"getFloatValue", "Float", rkFloat},
                                    {"getStringValue", "String", rkString}, {"getResultValue", "Result", rkResult}};
  for (const TReader& r : readers) {
    const std::string doc = std::string("Get") + r.Word + "Value(name)";
    // For the word Bool this gives "s:Tool.GetBoolValue(name)". Python shows the part after the
    // colon as the function name in its argument errors.
    const std::string format = "s:Tool." + doc;
    const TReadKind kind = r.Kind;
    cls.def(
        r.Method,
        [format, kind](TPyTool& self, py::args args) {
          const char* n = "";
          ParseArgs(args, format.c_str(), &n);
          return ReadTyped(self.Tool(), n, kind);
        },
        doc.c_str());
  }
  DefGeometryReader<TPointKind>(cls, "getPointValue", "s:getPointValue(name)");
  DefGeometryReader<TLineKind>(cls, "getLineValue", "s:getLineValue(name)");
  DefGeometryReader<TPoint3DKind>(cls, "getPointValue3D", "s:getPointValue3D(name)");
  DefGeometryReader<TLine3DKind>(cls, "getLineValue3D", "s:getLineValue3D(name)");
  DefGeometryReader<TCircleKind>(cls, "getCircleValue", "s:getCircleValue(name)");
  DefGeometryReader<TSphereKind>(cls, "getSphereValue3D", "s:getSphereValue3D(name)");
  DefGeometryReader<TPlaneKind>(cls, "getPlaneValue3D", "s:getPlaneValue3D(name)");

  // The writers' table, built like the readers' one but without a format text, as WriteTyped
  // checks its arguments itself.
  struct TWriter {
    const char* Method;
    const char* Word;
    TWriteKind Kind;
  };
  static const TWriter writers[] = {{"setValue", "", wkValue},        {"setBoolValue", "Bool", wkBool},
                                    {"setIntValue", "Int", wkInt},     {"setFloatValue", "Float", wkFloat},
                                    {"setStringValue", "String", wkString}, {"setResultValue", "Result", wkResult}};
  for (const TWriter& w : writers) {
    const std::string doc = std::string("Set") + w.Word + "Value(name,value)";
    const TWriteKind kind = w.Kind;
    // self.Tool() is evaluated before WriteTyped looks at the arguments, so an unbound tool raises
    // even when the argument count is wrong.
    cls.def(
        w.Method, [kind](TPyTool& self, py::args args) { return WriteTyped(self.Tool(), args, kind); },
        doc.c_str());
  }
  DefGeometryWriter<TPointKind>(cls, "setPointValue", "setPointValue(name,value)", "sO:setPointValue(name,value)");
  DefGeometryWriter<TLineKind>(cls, "setLineValue", "setLineValue(name,value)", "sO:setLineValue(name,value)");
  DefGeometryWriter<TPoint3DKind>(cls, "setPointValue3D", "setPointValue3D(name,value)",
                                  "sO:setPointValue3D(name,value)");
  DefGeometryWriter<TLine3DKind>(cls, "setLineValue3D", "setLineValue3D(name,value)", "sO:setLineValue3D(name,value)");
  DefGeometryWriter<TCircleKind>(cls, "setCircleValue", "setCircleValue(name,value)", "sO:setCircleValue(name,value)");
  DefGeometryWriter<TSphereKind>(cls, "setSphereValue3D", "setSphereValue3D(name,value)",
                                 "sO:setSphereValue3D(name,value)");
  DefGeometryWriter<TPlaneKind>(cls, "setPlaneValue3D", "setPlaneValue3D(name,value)",
                                "sO:setPlaneValue3D(name,value)");

  cls.def(
      "getValid",
      [](TPyTool& self, py::args args) {
        const char* n = "";
        ParseArgs(args, "s:getValid(name)", &n);
        TVectorItem* item = FindNamedItem(self.Tool(), n);
        // An unknown name answers False, just like an item that is not assigned.
        return item && item->Assigned();
      },
      "getValid(name)");
  DefValidReader<TPointKind>(cls, "getValidPoint", "getValidPoint(name)", "s:getValidPoint(name)");
  DefValidReader<TLineKind>(cls, "getValidLine", "getValidLine(name)", "s:getValidLine(name)");
  DefValidReader<TPoint3DKind>(cls, "getValidPoint3D", "getValidPoint3D(name)", "s:getValidPoint3D(name)");
  DefValidReader<TLine3DKind>(cls, "getValidLine3D", "getValidLine3D(name)", "s:getValidLine3D(name)");
  DefValidReader<TCircleKind>(cls, "getValidCircle", "getValidCircle(name)", "s:getValidCircle(name)");
  DefValidReader<TSphereKind>(cls, "getValidSphere3D", "getValidSphere3D(name)", "s:getValidSphere3D(name)");
  DefValidReader<TPlaneKind>(cls, "getValidPlane3D", "getValidPlane3D(name)", "s:pyGetValidPlane3D(name)");
  cls.def(
      "setValid",
      [](TPyTool& self, py::args args) {
        const char* n = "";
        int valid = 0;
        ParseArgs(args, "si:setValid(name,valid)", &n, &valid);
        TVectorItem* item = FindNamedItem(self.Tool(), n);
        if (!item) return false;
        // Changes the flag alone, without passing a value. Python's True and False are accepted
        // for "i", and any nonzero number counts as valid.
        item->SetAssigned(valid != 0);
        return true;
      },
      "setValid(name,valid)");
  DefValidWriter<TPointKind>(cls, "setValidPoint", "setValidPoint(name,valid)", "si:setValidPoint(name,valid)");
  DefValidWriter<TLineKind>(cls, "setValidLine", "setValidLine(name,valid)", "si:setValidLine(name,valid)");
  DefValidWriter<TPoint3DKind>(cls, "setValidPoint3D", "setValidPoint3D(name,valid)", "si:setValidPoint3D(name,valid)");
  DefValidWriter<TLine3DKind>(cls, "setValidLine3D", "setValidLine3D(name,valid)", "si:setValidLine3D(name,valid)");
  DefValidWriter<TCircleKind>(cls, "setValidCircle", "setValidCircle(name,valid)", "si:setValidCircle(name,valid)");
  DefValidWriter<TSphereKind>(cls, "setValidSphere3D", "setValidSphere3D(name,valid)",
                              "si:setValidSphere3D(name,valid)");
  DefValidWriter<TPlaneKind>(cls, "setValidPlane3D", "setValidPlane3D(name,valid)", "si:setValidPlane3D(name,valid)");
}

// ---- executeCmd ---------------------------------------------------------------------------

py::list ExecuteCommand(TCustomCheckerTool& tool, const std::string& cmdText, const std::string& params) {
  // Joins command and parameters with ";", so "Move" and "X=1" become "Move;X=1". Runs the command
  // on the tool, with the clipboard as optional source of a VALUE parameter and as optional
  // destination of the answer. The script gets the list [1 or 0, answer].
  const std::string text = params.empty() ? cmdText : cmdText + ";" + params;
  TZylCmd cmd(text, [&tool](TZylCmd*, const std::string& msg) {
    tool.ReportError(FormatInvariant("ZylCmd ERROR for %s - %s", tool.GetName().c_str(), msg.c_str()));
  });
  const std::string source = FormatInvariant("%s=%s", "SOURCE", "CLIPBOARD");
  const std::string destination = FormatInvariant("%s=%s", "DESTINATION", "CLIPBOARD");
  // Clipboard points are in the checked reference system of the view that shows the tool.
  TOverlayImage* view = GetOverlayImage(tool);
  bool toClipboard = false;
  // Runs from the last parameter down because Delete(i) moves the later ones forward; counting up
  // would skip the parameter after a deleted one.
  for (int i = cmd.GetCount() - 1; i >= 0; --i) {
    const std::string p = cmd.GetParam(i);
    if (SameText(p, source)) {
      const std::string pasted = tool.PasteText();
      int kind = 0;
      XYfArr points = StrToXYfArrWithKind(pasted, 0, kind);
      if (!points.empty()) {
        // Pasted points go from the view's reference system to pixels and then to the tool's local
        // system. Without a view the reference step drops out and the points are taken as pixels.
        for (XYf& q : points) q = PixToLocalPoint(tool, tool.ArrState, view ? view->RefToPix(q) : q);
        cmd.SetParam(i, "VALUE=" + XYfArrToStr(points, kind, 5));
      } else {
        // Text that does not parse as points is handed over unchanged.
        cmd.SetParam(i, "VALUE=" + pasted);
      }
    } else if (SameText(p, destination)) {
      // The destination is handled here and not by the tool, so its parameter is removed before
      // the command runs.
      cmd.Delete(i);
      toClipboard = true;
    }
  }
  std::string answer;
  const bool ok = tool.ExecuteCmd(cmd, answer);
  // The clipboard is left alone when the command fails. The points take the way of the paste in
  // reverse, local to pixel and then to the reference system; the list returned below still holds
  // the answer as the tool gave it, in local coordinates.
  if (ok && toClipboard) {
    int kind = 0;
    XYfArr points = StrToXYfArrWithKind(answer, 0, kind);
    if (!points.empty()) {
      for (XYf& q : points) {
        q = LocalToPixPoint(tool, tool.ArrState, q);
        if (view) q = view->PixToRef(q);
      }
      tool.CopyText(XYfArrToStr(points, kind, 5));
    } else {
      tool.CopyText(answer);
    }
  }
  py::list out;
  out.append(py::int_(ok ? 1 : 0));
  out.append(py::str(answer));
  return out;
}

// ---- execute, load, save ------------------------------------------------------------------

// The tool's own copy of an image handed in by a script, freed after the run: the script
// may drop or change its array meanwhile (a tool script of the run, say).
class TImageCopy {
 public:
  // Leaves copy_ null when the object gives no array or the clone fails; there is no exception of
  // its own, so the user of Get() has to expect null.
  explicit TImageCopy(PyObject* obj) {
    ArrScope scope(GlobalArrState);  // frees the conversion's temporary, if any
    void* a = PyArrAsArr(obj);
    if (!a || !IsArray(a)) return;
    copy_ = _cloneArr(GlobalArrState, a);
    if (!copy_) return;
    _copyArrData(GlobalArrState, a, copy_);
    // Takes the copy out of the state's chain so that the scope's cleanup does not free it with
    // the temporaries; from here on the destructor is its owner.
    _unchainArr(GlobalArrState, copy_);
  }
  ~TImageCopy() {
    if (copy_) _delArr(GlobalArrState, copy_);
  }
  TImageCopy(const TImageCopy&) = delete;
  TImageCopy& operator=(const TImageCopy&) = delete;
  void* Get() const { return copy_; }

 private:
  void* copy_ = nullptr;
};

// Runs the tool through its list and answers 1 or 0. The image is a private copy of the script's
// array, or, when the argument is absent or None, the one the list's cache holds for the tool's
// image index and colour plane. An object that gives no array leaves the image null; it does not
// fall back to the cache.
int ExecuteTool(TCustomCheckerTool& tool, PyObject* imageMatr) {
  TChecker& list = tool.Checker();
  // Remembered before the run, so that a tool that was inactive can be set back to inactive on
  // both the normal and the raising way out.
  const TToolState state = tool.State();
  std::unique_ptr<TImageCopy> given;
  void* image = nullptr;
  if (imageMatr && imageMatr != Py_None) {
    given = std::make_unique<TImageCopy>(imageMatr);
    image = given->Get();
  } else {
    // An index outside the cache, or a list without a cache, leaves the image null, and the tool
    // is still run with it.
    const int index = tool.GetImageIndex();
    // A tool that writes in place gets the cache's own copy, never the bitmap's rows.
    if (index >= 0 && list.ImageCache && index < list.ImageCache->Count())
      image = tool.WritesImageInPlace() ? list.ImageCache->GetWritableMatrix(index, tool.GetColorPlane())
                                        : list.ImageCache->GetMatrix(index, tool.GetColorPlane());
  }
  int answer = 0;
  try {
    answer = list.ExecuteTool(tool, image, false) ? 1 : 0;
    // Brings the overlay in line with the tool's visibility after the run; tools that are not
    // visual, or have no overlay, are passed over.
    if (auto* v = dynamic_cast<TVisualCheckerTool*>(&tool))
      if (TOverlay* o = v->Overlay()) o->Show(v->IsVisible());
  } catch (py::error_already_set&) {
    // This handler must stand before the one for std::exception, which is a base of
    // error_already_set: a Python error has to reach the calling script, while other C++
    // exceptions become the answer 0. The state is put back here too, as the throw skips the line
    // after the try block.
    if (state == toolstate::Inactive) tool.SetState(toolstate::Inactive);
    throw;
  } catch (const std::exception&) {
    answer = 0;
  }
  if (state == toolstate::Inactive) tool.SetState(toolstate::Inactive);
  return answer;
}

// The refusal of a change that would free or replace tools of a running list.
bool RefusedWhileExecuting(TChecker& list, const char* what) {
  // Callers ask this before touching a tool. True means the refusal has already been reported to
  // the list, so they only need to return.
  if (!list.IsExecuting()) return false;
  list.Report(rkError, &list, std::string(what) + " refused: the tool list is executing");
  return true;
}

// Reads one section of a settings file into the tool; a relative name is resolved against the
// list's BasePath. The checks run before anything is changed: a missing file answers 0 without a
// report, while a running list and an unreadable file are reported.
int LoadTool(TCustomCheckerTool& tool, const std::string& file, const std::string& section) {
  TChecker& list = tool.Checker();
  const std::string name = ExpandRelativePath(list.BasePath, file);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return 0;
  if (RefusedWhileExecuting(list, "LoadToolSettings")) return 0;
  TVrkXXInifile doc("tools");
  if (!doc.LoadFromFile(name)) {
    list.Report(rkError, &list, "Load error for tool " + tool.GetName());
    return 0;
  }
  list.LoadToolSettings(doc, section, tool);
  return 1;
}

// Answers 0 when the file could not be written (reported by the list).
int SaveTool(TCustomCheckerTool& tool, const std::string& file, const std::string& section) {
  TChecker& list = tool.Checker();
  const std::string name = ExpandRelativePath(list.BasePath, file);
  TVrkXXInifile doc("tools");
  std::error_code ec;
  // An existing file is loaded first so that its other sections are written out again together
  // with this tool's. A file that does not exist yet is no error: saving then starts from an empty
  // document.
  if (std::filesystem::is_regular_file(name, ec) && !doc.LoadFromFile(name)) {
    // Keeping the other sections is the point: an unreadable file is not overwritten.
    list.Report(rkError, &list, "Save error for tool " + tool.GetName());
    return 0;
  }
  list.SaveToolSettings(doc, section, tool);
  if (!doc.SaveToFile(name)) {
    list.Report(rkError, &list, "Save error for tool " + tool.GetName() + ": cannot write " + name);
    return 0;
  }
  return 1;
}

// ---- attributes ---------------------------------------------------------------------------

py::object ReadResultDict(TCustomCheckerTool& tool) {
  // Builds a new dictionary from the results and then the local values. Changing it does not
  // change the tool until it is assigned back to the attribute. Names are the keys, so a local
  // value replaces a result of the same name.
  py::dict d;
  for (const TVectorDescriptor* desc : {&tool.Results(), &tool.Locals()})
    for (int i = 0; i < desc->Count(); ++i) {
      const TVectorItem* item = desc->GetItem(i);
      d[py::str(item->Name())] = ItemToPy(*item);
    }
  return d;
}

// Walks the tool's items and not the dictionary, so unknown keys are ignored and items without a
// key keep their value. Only a value that differs is written: after r = t.result, r["x"] = 2,
// t.result = r, the setter runs for x alone, and not at all if x was 2 already.
void WriteResultDict(TCustomCheckerTool& tool, py::handle value) {
  if (!PyDict_Check(value.ptr())) {
    PyErr_SetString(PyExc_TypeError, "Tool.result: a dictionary is required");
    throw py::error_already_set();
  }
  py::dict d = py::reinterpret_borrow<py::dict>(value);
  for (TVectorDescriptor* desc : {&tool.Results(), &tool.Locals()})
    for (int i = 0; i < desc->Count(); ++i) {
      TVectorItem* item = desc->GetItem(i);
      // The entry is a borrowed reference, kept alive by d; it must not be released here.
      PyObject* entry = PyDict_GetItemString(d.ptr(), item->Name().c_str());
      if (!entry) continue;
      if (auto* t = dynamic_cast<TTextVectorItem*>(item)) {
        std::string text;
        try {
          text = PyText(entry);
        } catch (py::error_already_set&) {
          // An entry whose str() fails is passed over, and the remaining items are still written.
          // Numeric entries that cannot be converted are treated likewise below.
          continue;
        }
        if (text != t->Text()) t->SetAsText(text);
        continue;
      }
      double x = 0;
      if (!PyToNumber(entry, x)) continue;
      const double old = item->Value();
      // NaN never compares equal, so without its own test it would always look like a change; an
      // item is left as it is when either side is NaN.
      if (std::isnan(x) || std::isnan(old) || x == old) continue;
      item->SetValue(x);
    }
}

// Lists the names in the order in which ReadResultDict visits the items, results before local
// values.
py::list ParamNames(TCustomCheckerTool& tool) {
  py::list l;
  for (const TVectorDescriptor* desc : {&tool.Results(), &tool.Locals()})
    for (int i = 0; i < desc->Count(); ++i) l.append(py::str(desc->GetItem(i)->Name()));
  return l;
}

// Answers attributes that Python did not find by itself. The order of checks matters: "bound"
// comes first since it must not raise for an unbound tool, then unknown names are refused, and
// only then is the tool required.
py::object GetAttribute(TPyTool& self, const std::string& name) {
  if (name == "bound") return py::bool_(self.Find() != nullptr);
  // Methods are found by Python before this handler is asked; anything else needs the tool.
  static const char* const known[] = {"name", "fullname", "level", "type", "active", "manual", "imageNo",
                                      "colorPlane", "state", "refSys", "childRefSys", "reference",
                                      "resultReference", "configVariant", "guard", "group", "calibTool",
                                      "calib", "index", "config", "hedit", "visible", "count", "params",
                                      "result"};
  bool isKnown = false;
  for (const char* k : known) isKnown = isKnown || name == k;
  // Names are checked before the tool is looked up, so a misspelt attribute is reported as such
  // even on an unbound proxy. A name added to the list needs its own branch below, or it would
  // fall through to the last line and answer the result dictionary.
  if (!isKnown) ThrowUnknownAttribute(name);
  TCustomCheckerTool& tool = self.Tool();
  TZylPythonModule& module = ModuleOf(self);
  if (name == "name") return py::str(tool.GetName());
  if (name == "fullname") return py::str(tool.GetFullName());
  if (name == "level") return py::int_(tool.NestingDepth());
  if (name == "type") return py::str(ToolTypeName(tool.ClassName()));
  if (name == "active") return py::int_(tool.GetActive() ? 1 : 0);
  if (name == "manual") return py::int_(tool.ManualExecute ? 1 : 0);
  if (name == "imageNo") return py::int_(tool.GetImageIndex());
  if (name == "colorPlane") return py::int_(static_cast<int>(tool.GetColorPlane()));
  if (name == "state") return py::int_(static_cast<int>(tool.State()));
  if (name == "refSys") return M33fToPy(tool.GetReferenceSystem());
  if (name == "childRefSys") return M33fToPy(tool.ChildSystem);
  if (name == "reference") return CreateToolObject(module, tool.Reference());
  if (name == "resultReference") return CreateToolObject(module, tool.ResultReference());
  if (name == "configVariant") return CreateToolObject(module, tool.ConfigVariant());
  if (name == "guard") return py::str(tool.GetGuardText());
  if (name == "group") return py::str(tool.Group());
  if (name == "calibTool") return CreateToolObject(module, tool.GetCalibrationTool());
  // The calibration's address as a number, 0 when there is none. It identifies the object but does
  // not keep it alive.
  if (name == "calib") return py::int_(reinterpret_cast<size_t>(tool.GetCalibration()));
  if (name == "index") return py::int_(tool.Checker().IndexOfTool(self.ObjectName()));
  if (name == "config") return py::str(tool.GetConfigText());
  if (name == "hedit") return py::int_(tool.ConfigFrameHandle ? tool.ConfigFrameHandle() : uintptr_t{0});
  if (name == "visible") {
    auto* v = dynamic_cast<TVisualCheckerTool*>(&tool);
    // A tool that is not visual answers 0, the same as a hidden one.
    return py::int_(v && v->IsVisible() ? 1 : 0);
  }
  if (name == "count") {
    auto* box = dynamic_cast<TCustomToolBox*>(&tool);
    // -1 marks a tool that is no toolbox, as opposed to 0 for an empty box.
    return py::int_(box ? box->InnerList().Count() : -1);
  }
  if (name == "params") return ParamNames(tool);
  return ReadResultDict(tool);  // "result"
}

// Handles assignments from scripts. Only the names listed here can be written; the other readable
// attributes, such as "name" or "state", are refused as unknown. As in GetAttribute, a newly
// listed name needs its own branch, since the final else takes the value for a result dictionary.
void SetAttribute(TPyTool& self, const std::string& name, py::handle value) {
  static const char* const known[] = {"active", "manual",  "imageNo", "colorPlane",
                                      "childRefSys", "config", "visible", "result"};
  bool isKnown = false;
  for (const char* k : known) isKnown = isKnown || name == k;
  if (!isKnown) ThrowUnknownAttribute(name);
  TCustomCheckerTool& tool = self.Tool();
  int i = 0;
  if (name == "active") {
    // A false answer means that a Python error is pending, and the throw passes it on. The tool
    // has not been changed at that point.
    if (!ParseIntAttribute(self, name, value, i)) throw py::error_already_set();
    tool.SetActive(i != 0);
  } else if (name == "manual") {
    if (!ParseIntAttribute(self, name, value, i)) throw py::error_already_set();
    tool.ManualExecute = i != 0;
  } else if (name == "imageNo") {
    if (!ParseIntAttribute(self, name, value, i)) throw py::error_already_set();
    tool.ImageIndex = i;
  } else if (name == "colorPlane") {
    if (!ParseIntAttribute(self, name, value, i)) throw py::error_already_set();
    // Only 0 to 3 are taken over. Another number is ignored without an error, so a script has to
    // read the attribute back to see whether it took effect.
    if (i >= 0 && i <= 3) tool.ColorPlane = static_cast<TColorPlane>(i);
  } else if (name == "childRefSys") {
    M33f m{};
    // The matrix is read into a local first, so a malformed value leaves ChildSystem untouched.
    if (!TupleToM33f(value, m)) throw py::error_already_set();
    tool.ChildSystem = m;
  } else if (name == "config") {
    std::string text;
    if (!ParseStringAttribute(self, name, value, text)) throw py::error_already_set();
    tool.SetConfigText(text);
  } else if (name == "visible") {
    if (!ParseIntAttribute(self, name, value, i)) throw py::error_already_set();
    if (auto* v = dynamic_cast<TVisualCheckerTool*>(&tool)) {
      v->Visible = i != 0;
      // The overlay follows at once; otherwise it would change only with the next run, when
      // ExecuteTool shows it by visibility. For a tool that is not visual the assignment has no
      // effect.
      if (TOverlay* o = v->Overlay()) o->SetVisible(v->Visible);
    }
  } else {
    WriteResultDict(tool, value);
  }
}

// ---- the methods of the type --------------------------------------------------------------

void DefineToolMethods(TCls& cls) {
  cls.def(
         "getObject",
         [](TPyTool& self, py::args args) -> py::object {
           const char* n = "";
           ParseArgs(args, "s:getObject(name)", &n);
           std::string text;
           // None tells a script that there is no such object text, which an empty text would not.
           if (!self.Tool().GetObjectText(n, text)) return py::none();
           return py::str(text);
         },
         "getObject(name)")
      .def(
          "setObject",
          [](TPyTool& self, py::args args) {
            const char *n = "", *v = "";
            ParseArgs(args, "ss:setObject(name,value)", &n, &v);
            return self.Tool().SetObjectText(n, v);
          },
          "setObject(name,value)")
      .def(
          "objToPix",
          [](TPyTool& self, py::args args) {
            XYf p{};
            // The inner parentheses ask for one argument that is a pair, as in objToPix((10, 20));
            // objToPix(10, 20) raises a TypeError. The letter "f" stores a C float, matching the
            // members of XYf.
            ParseArgs(args, "(ff):objToPix(p)", &p.x, &p.y);
            return FloatPointToPy(LocalToPixPoint(self.Tool(), GlobalArrState, p));
          },
          "objToPix(p)")
      .def(
          "pixToObj",
          [](TPyTool& self, py::args args) {
            XYf p{};
            ParseArgs(args, "(ff):pixToObj(p)", &p.x, &p.y);
            return FloatPointToPy(PixToLocalPoint(self.Tool(), GlobalArrState, p));
          },
          "pixToObj(p)")
      .def(
          "getConfigValue",
          [](TPyTool& self, py::args args) -> py::object {
            const char* n = "";
            ParseArgs(args, "s:GetConfigValue(name)", &n);
            TCustomCheckerTool& tool = self.Tool();
            TZylPythonModule& m = ModuleOf(self);
            if (!m.OnGetConfigValue) return py::none();
            TScriptVariant v;
            // The handler finds the tool through this context, so it must be in place before the
            // call. It is popped when the lambda returns.
            TConfigCall call(m, tool);
            if (!m.OnGetConfigValue(m, n, v)) return py::none();
            return ScriptVariantToPy(v);
          },
          "getConfigValue(name)")
      .def(
          "setConfigValue",
          [](TPyTool& self, py::args args) {
            const char* n = "";
            PyObject* value = nullptr;
            // Stays 1 when the script leaves out the third argument, as the "|" makes it optional.
            int update = 1;
            ParseArgs(args, "sO|i:SetConfigValue(name,value,[update=1])", &n, &value, &update);
            TCustomCheckerTool& tool = self.Tool();
            TZylPythonModule& m = ModuleOf(self);
            if (!m.OnSetConfigValue) return 0;
            try {
              // Converted inside the try block, because an integer beyond 64 bits throws here, and
              // before the context is pushed.
              const TScriptVariant v = PyToScriptVariant(value);
              TConfigCall call(m, tool);
              return m.OnSetConfigValue(m, n, v, update != 0) ? 1 : 0;
            } catch (py::error_already_set&) {
              // Caught first because error_already_set is itself a std::exception; without this
              // the next handler would turn a Python error into the answer 0.
              throw;
            } catch (const std::exception&) {
              return 0;
            }
          },
          "setConfigValue(name,value)")
      .def(
          "reset",
          [](TPyTool& self, py::args args) {
            NoArgs(args, "reset()");
            self.Tool().Reset();
            return 1;
          },
          "reset()")
      .def(
          "load",
          [](TPyTool& self, py::args args) {
            const char *file = "", *section = "";
            ParseArgs(args, "s|s:load(filename[,section])", &file, &section);
            return LoadTool(self.Tool(), file, section);
          },
          "load(filename[,section])")
      .def(
          "save",
          [](TPyTool& self, py::args args) {
            const char *file = "", *section = "";
            ParseArgs(args, "s|s:save(filename[,section])", &file, &section);
            return SaveTool(self.Tool(), file, section);
          },
          "save(filename[,section])")
      .def(
          "edit",
          [](TPyTool& self, py::args args) {
            NoArgs(args, "edit()");
            TCustomCheckerTool& tool = self.Tool();
            TChecker& list = tool.Checker();
            // Answers 0 when the list has no edit handler, and otherwise what the handler reports.
            return list.OnEditTool && list.OnEditTool(list, tool) ? 1 : 0;
          },
          "edit()")
      .def(
          "clearOverlay",
          [](TPyTool& self, py::args args) {
            NoArgs(args, "clearOverlay()");
            // A tool without an overlay has nothing to clear and still answers 1.
            if (auto* v = dynamic_cast<TVisualCheckerTool*>(&self.Tool()))
              if (TOverlay* o = v->Overlay()) {
                o->Clear();
                o->Refresh();
              }
            return 1;
          },
          "clearOverlay()")
      .def(
          "execute",
          [](TPyTool& self, py::args args) {
            // Stays null when the argument is omitted; ExecuteTool treats that like None and takes
            // the image from the cache.
            PyObject* matr = nullptr;
            ParseArgs(args, "|O:execute(imageMatr)", &matr);
            return ExecuteTool(self.Tool(), matr);
          },
          "execute([imageMatr])")
      .def(
          "executeCmd",
          [](TPyTool& self, py::args args) {
            const char *cmd = "", *params = "";
            ParseArgs(args, "s|s:executeCmd(cmd,params)", &cmd, &params);
            return ExecuteCommand(self.Tool(), cmd, params ? params : "");
          },
          "executeCmd(cmd[,params])")
      .def(
          "get",
          [](TPyTool& self, py::args args) -> py::object {
            const char* n = "";
            ParseArgs(args, "s:get(name)", &n);
            auto* box = dynamic_cast<TCustomToolBox*>(&self.Tool());
            if (!box) return py::none();
            // Only the toolbox's own inner list is asked. FindTool's null becomes None in
            // CreateToolObject, as for a tool that is no toolbox.
            return CreateToolObject(ModuleOf(self), box->InnerList().FindTool(n));
          },
          "get(name)")
      .def(
          "tool",
          [](TPyTool& self, py::args args) -> py::object {
            int index = 0;
            ParseArgs(args, "i:tool(index)", &index);
            auto* box = dynamic_cast<TCustomToolBox*>(&self.Tool());
            // The range is checked before GetTool is called. Negative indexes do not count from
            // the end as in Python lists; they give None.
            if (!box || index < 0 || index >= box->InnerList().Count()) return py::none();
            return CreateToolObject(ModuleOf(self), box->InnerList().GetTool(index));
          },
          "tool(index)");
}

}  // namespace

// Enters the type in the module; the callback fills in the Python class. CreateToolObject finds
// the type by the same name "Tool", so the two must agree.
void RegisterToolType(TZylPythonModule& module) {
  module.RegisterType("Tool", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyTool>(type, [](TCls& cls) {
      cls.def("__repr__", [](TPyTool& self) { return Repr(self); });
      DefineValueMethods(cls);
      DefineToolMethods(cls);
      // Python calls __getattr__ only after the normal lookup fails, so methods never reach
      // GetAttribute. __setattr__ is called for every assignment, so a script cannot add
      // attributes of its own to a proxy.
      cls.def("__getattr__", [](TPyTool& self, const std::string& name) { return GetAttribute(self, name); })
          .def("__setattr__",
               [](TPyTool& self, const std::string& name, py::object value) { SetAttribute(self, name, value); });
    });
    // Lets scripts make a proxy from a name alone; the tool is then looked up on first use and not
    // here.
    AddNameFactory<TPyTool>(type, "s:GetTool");
  });
}

}  // namespace zyl
