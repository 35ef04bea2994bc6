// The script API functions every script module carries.
#include <cmath>
#include <cstdio>
#include <mutex>

#include "foundation/ArrBinding.h"
#include "foundation/DebugPrint.h"
#include "foundation/NumberFormat.h"
#include "scripting/PyHostInternal.h"
#include "scripting/ScriptDialogs.h"
#include "scripting/ScriptPyConvert.h"

namespace zyl {

// ---- dialogs ---------------------------------------------------------------------------------

namespace {
// Registers the functions that Python scripts call on a script module: dialogs, module variables,
// named and configuration values, host commands and images. RegisterApi runs the group functions,
// and their entries pass through Add, which wraps a lambda so that a call first finds its module
// through a weak reference. The lambda then parses the Python arguments, turns to a handler of the
// module or to the shared dialogs object, and builds a Python answer; values cross between the
// sides as TScriptVariant. A handler's refusal usually gives a warning and a neutral answer, while
// arguments that do not parse raise a Python exception.
std::mutex gDialogsMu;
std::shared_ptr<IScriptDialogs> gDialogs;
}  // namespace

// Installs a dialogs object and hands back the previous one, which the swap leaves in the
// parameter. The old object thus goes to the caller instead of being destroyed under the lock.
// Null is allowed: the dialog functions test for it and answer as if the user had cancelled.
std::shared_ptr<IScriptDialogs> SetScriptDialogs(std::shared_ptr<IScriptDialogs> dialogs) {
  std::lock_guard<std::mutex> lock(gDialogsMu);
  std::swap(gDialogs, dialogs);
  return dialogs;
}

// Answers a copy of the shared pointer, so a dialog that is open keeps its object alive even when
// SetScriptDialogs replaces it meanwhile. The lock covers the copy alone and is not held while a
// dialog waits for the user.
std::shared_ptr<IScriptDialogs> GetScriptDialogs() {
  std::lock_guard<std::mutex> lock(gDialogsMu);
  return gDialogs;
}

// ---- variants --------------------------------------------------------------------------------

py::object VariantToPy(const TScriptVariant& v) {
  // The case numbers are positions in TScriptVariant: 1 bool, 2 int64_t, 3 double, 4 std::string,
  // and the rest is the empty value. Reordering the alternatives would make std::get throw here
  // and in the other switches over index().
  switch (v.index()) {
    case 1: return py::bool_(std::get<bool>(v));
    case 2: return py::int_(std::get<int64_t>(v));
    case 3: return py::float_(std::get<double>(v));
    case 4: return py::str(std::get<std::string>(v));
    default: return py::none();
  }
}

// Converts a Python object to a variant, keeping its type: None becomes the empty value, and bool,
// int, float and str their own alternatives. Needs the GIL, and raises a Python exception for
// whatever does not fit.
TScriptVariant PyToVariant(py::handle o) {
  if (o.is_none()) return std::monostate{};
  // Must come before the integer test: bool is a subclass of int in Python, so True would
  // otherwise arrive as the integer 1.
  if (PyBool_Check(o.ptr())) return o.ptr() == Py_True;
  if (PyLong_Check(o.ptr())) {
    int overflow = 0;
    // On overflow this call sets the flag to 1 or -1 without raising, so the exception has to be
    // set by hand. 2**63 - 1 still passes, 2**63 raises OverflowError.
    long long v = PyLong_AsLongLongAndOverflow(o.ptr(), &overflow);
    if (overflow) {
      PyErr_SetString(PyExc_OverflowError, "integer too large for a value");
      throw py::error_already_set();
    }
    return static_cast<int64_t>(v);
  }
  if (PyFloat_Check(o.ptr())) return PyFloat_AsDouble(o.ptr());
  if (PyUnicode_Check(o.ptr())) return o.cast<std::string>();
  // Lists, tuples and bytes end here with a TypeError. SetResultValue avoids this by passing the
  // value's repr as text.
  PyErr_Format(PyExc_TypeError, "%s object cannot be passed as a value", Py_TYPE(o.ptr())->tp_name);
  throw py::error_already_set();
}

std::string VariantToText(const TScriptVariant& v) {
  switch (v.index()) {
    case 1: return std::get<bool>(v) ? "True" : "False";
    case 2: return std::to_string(std::get<int64_t>(v));
    case 3: return NumberToText(std::get<double>(v));
    case 4: return std::get<std::string>(v);
    default: return {};
  }
}

namespace {

// Reads any alternative as a number: bool gives 1 or 0, the empty value gives 0, and a text is
// parsed. A text that ParseNumber refuses raises ValueError, so callers must let Python exceptions
// through.
double VariantToDouble(const TScriptVariant& v) {
  switch (v.index()) {
    case 1: return std::get<bool>(v) ? 1.0 : 0.0;
    case 2: return static_cast<double>(std::get<int64_t>(v));
    case 3: return std::get<double>(v);
    case 4: {
      const std::string& s = std::get<std::string>(v);
      double d = 0;
      if (ParseNumber(s, d)) return d;
      PyErr_Format(PyExc_ValueError, "value \"%s\" is no number", s.c_str());
      throw py::error_already_set();
    }
    default: return 0.0;
  }
}

// Integers return directly, because a detour through double would lose digits above 2^53.
// Everything else goes through VariantToDouble and is rounded.
int64_t VariantToInt(const TScriptVariant& v) {
  if (v.index() == 2) return std::get<int64_t>(v);
  double d = VariantToDouble(v);
  // The limit lies just below 2^63, about 9.223e18, so the cast below is defined for every value
  // that passes. NaN and infinities are refused by the first test.
  if (!std::isfinite(d) || std::fabs(d) > 9.2e18) {
    PyErr_SetString(PyExc_OverflowError, "value out of the integer range");
    throw py::error_already_set();
  }
  // Rounds by the current floating-point mode, which by default sends halves to the even
  // neighbour: 2.5 gives 2 and 3.5 gives 4. A bare cast would cut 2.9 down to 2.
  return static_cast<int64_t>(std::nearbyint(d));
}

// ---- helpers -----------------------------------------------------------------------------------

using ModuleRef = std::weak_ptr<TZylPythonModule::Impl>;

// Turns the weak reference into a usable module or raises a script error. The caller supplies
// `hold` so that the Impl stays alive for the whole call and not just until this function returns.
TZylPythonModule& Live(const ModuleRef& ref, std::shared_ptr<TZylPythonModule::Impl>& hold) {
  hold = ref.lock();
  if (!hold || !hold->owner) ThrowScriptError("Script module is gone");
  return *hold->owner;
}

// The repr of a tuple brings its own parentheses, so a function name put in front reads like the
// call: "SetIntValue" with ('gain', 3) gives "SetIntValue('gain', 3)".
std::string ArgsText(const py::args& args) { return py::repr(args); }

// Wraps PyArg_ParseTuple, which cannot check the pointer types: each `out` must match its format
// letter, s with const char*, i with int, d with double, O with PyObject*. Texts and objects are
// borrowed from `args` and must not outlive it. Outputs after the | keep their initial value when
// the argument is absent, so they have to be initialised before the call.
template <class... T>
void ParseArgs(const py::args& args, const char* format, T*... out) {
  if (!PyArg_ParseTuple(args.ptr(), format, out...)) throw py::error_already_set();
}

// `fmt` may use one or two %s; a surplus argument is ignored by snprintf. Messages longer than
// 1023 bytes are cut, not overrun.
void Warn(TZylPythonModule& m, const char* fmt, const std::string& a, const std::string& b = {}) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, fmt, a.c_str(), b.c_str());
  m.DoWarning(buf);
}

// A missing handler counts the same as an unknown name: a warning and false. Callers must not use
// `v` after false.
bool GetNamed(TZylPythonModule& m, const std::string& name, TScriptVariant& v) {
  bool ok = m.OnGetValue ? m.OnGetValue(m, name, v) : false;
  if (!ok) Warn(m, "Parameter %s dont exist", name);
  return ok;
}

py::object SetNamed(TZylPythonModule& m, const std::string& name, const TScriptVariant& v) {
  bool ok = m.OnSetValue ? m.OnSetValue(m, name, v) : false;
  if (!ok) Warn(m, "Parameter %s dont exist", name);
  return py::int_(ok ? 1 : 0);
}

using ApiFn = std::function<py::object(TZylPythonModule&, const py::args&)>;

// The lambda keeps a weak reference, so a script that stores the function does not keep the
// module's Impl alive. The Impl must already be owned by a shared_ptr here; otherwise
// weak_from_this gives an empty reference and every later call ends in Live's error.
void Add(TZylPythonModule& module, const char* name, const char* doc, ApiFn fn) {
  ModuleRef ref = module.impl().weak_from_this();
  AddModuleFunction(
      module, name,
      [ref, fn](py::args args) -> py::object {
        std::shared_ptr<TZylPythonModule::Impl> hold;
        TZylPythonModule& m = Live(ref, hold);
        return fn(m, args);
      },
      doc);
}

py::tuple Failed(py::object second) { return py::make_tuple(0, second); }

// A dot counts only behind the last slash or backslash. In "C:/v1.2/data" the dot at 5 precedes
// the slash at 7, so the answer is empty, while "data.tar.gz" gives "gz" without the dot.
std::string ExtensionOf(const std::string& fileName) {
  size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return fileName.substr(dot + 1);
}

py::object SelectFile(bool save, const py::args& args) {
  const char* fileName = "";
  const char* filter = nullptr;
  int options = -1;
  ParseArgs(args, "s|si:SelectFile(filename[,filter,options])", &fileName, &filter, &options);
  // At most 255 bytes of the script's filter are kept, and the any-file entry is always appended:
  // "Bitmap|*.bmp" becomes "Bitmap|*.bmp|Any File (*.*)|*.*".
  std::string f = filter && *filter ? std::string(filter).substr(0, 255) + "|Any File (*.*)|*.*" : "Any File (*.*)|*.*";
  std::string chosen;
  auto d = GetScriptDialogs();
  if (d && d->SelectFile(save, fileName, ExtensionOf(fileName), f, options, chosen)) return py::make_tuple(1, chosen);
  return Failed(py::str(""));
}

// The typed setters: parse, send, report a handler's failure as an error.
template <class V>
py::object TypedSet(TZylPythonModule& m, const py::args& args, const char* format, const char* errName) {
  // `name` and a text `value` point into the strings held by `args`, which lives until the call
  // ends. V has to agree with the second letter of `format`. With int, a Python number outside the
  // C int range raises OverflowError during parsing, whereas SetValue takes the full 64 bits.
  const char* name = "";
  V value{};
  ParseArgs(args, format, &name, &value);
  try {
    TScriptVariant v;
    if constexpr (std::is_same_v<V, const char*>)
      v = std::string(value ? value : "");
    else if constexpr (std::is_same_v<V, double>)
      v = value;
    else
      v = static_cast<int64_t>(value);
    // Reduces any nonzero number to 1, so SetBoolValue(name, 5) stores the integer 1, not a bool.
    if (std::string(errName) == "SetBoolValue") v = static_cast<int64_t>(value ? 1 : 0);
    return SetNamed(m, name, v);
  } catch (py::error_already_set&) {
    throw;
  } catch (const std::exception&) {
    m.DoError(errName + ArgsText(args));
    return py::int_(0);
  }
}

// Keeps the stored type in the answer. An unknown name gives 0.0 here, whereas the typed getters
// such as GetIntValue give None.
py::object GetAny(TZylPythonModule& m, const py::args& args, const char* format) {
  const char* name = "";
  ParseArgs(args, format, &name);
  TScriptVariant v;
  if (!GetNamed(m, name, v)) return py::float_(0.0);
  return VariantToPy(v);
}

// Takes the arguments without a format string because the value may have any type PyToVariant
// accepts. A wrong count is both reported through DoError and raised as TypeError.
py::object SetAny(TZylPythonModule& m, const py::args& args, const char* errName) {
  if (args.size() != 2) {
    m.DoError(errName + ArgsText(args));
    PyErr_Format(PyExc_TypeError, "%s expects 2 arguments (%d given)", errName, static_cast<int>(args.size()));
    throw py::error_already_set();
  }
  std::string name = py::str(args[0]);
  return SetNamed(m, name, PyToVariant(args[1]));
}

// The script functions of dialogs and the current source.
void RegisterDialogFunctions(TZylPythonModule& module) {
  Add(module, "GetCurSource", "Get current source name",
      [](TZylPythonModule& m, const py::args&) -> py::object { return py::str(CurrentSource(m)); });
  Add(module, "SelectDirectory", "SelectDirectory", [](TZylPythonModule&, const py::args& args) -> py::object {
    const char* dir = "";
    int options = 0;
    ParseArgs(args, "s|i:SelectDirectory(directory[,options])", &dir, &options);
    std::string chosen;
    auto d = GetScriptDialogs();
    if (d && d->SelectDirectory(dir, chosen)) return py::make_tuple(1, chosen);
    return Failed(py::str(""));
  });
  Add(module, "SelectFileOpen", "SelectFileOpen",
      [](TZylPythonModule&, const py::args& args) { return SelectFile(false, args); });
  Add(module, "SelectFileSave", "SelectFileSave",
      [](TZylPythonModule&, const py::args& args) { return SelectFile(true, args); });
  Add(module, "InputStr", "InputStr(caption,prompt,default", [](TZylPythonModule&, const py::args& args) -> py::object {
    const char *caption = "", *prompt = "", *def = "";
    ParseArgs(args, "ss|s:InputQuery(prompt[,default])", &caption, &prompt, &def);
    // The dialog edits this copy. When it is cancelled the untouched default is answered, so
    // changes made before cancelling are dropped.
    std::string value = def;
    auto d = GetScriptDialogs();
    if (d && d->InputQuery(caption, prompt, value)) return py::make_tuple(1, value);
    return Failed(py::str(def));
  });
  Add(module, "InputInt", "InputInt(caption,prompt,default", [](TZylPythonModule&, const py::args& args) -> py::object {
    const char *caption = "", *prompt = "";
    int def = 0;
    ParseArgs(args, "ss|i:InputQuery(caption,prompt[,default])", &caption, &prompt, &def);
    int value = def;
    auto d = GetScriptDialogs();
    if (d && d->InputInteger(caption, prompt, value)) return py::make_tuple(1, value);
    return Failed(py::int_(def));
  });
  Add(module, "InputFloat", "InputFloat(caption,prompt,default", [](TZylPythonModule&, const py::args& args) -> py::object {
    const char *caption = "", *prompt = "";
    double def = 0.0;
    ParseArgs(args, "ss|d:InputQuery(caption,prompt[,default])", &caption, &prompt, &def);
    double value = def;
    auto d = GetScriptDialogs();
    if (d && d->InputFloat(caption, prompt, value)) return py::make_tuple(1, value);
    return Failed(py::float_(def));
  });
  Add(module, "MessageDlg", "MessageDlg(msg[,type,buttons]", [](TZylPythonModule&, const py::args& args) -> py::object {
    const char* msg = "";
    int type = 2, buttons = 4;
    ParseArgs(args, "s|ii:MessageDlg(msg[,type,buttons])", &msg, &type, &buttons);
    auto d = GetScriptDialogs();
    // Only the low eleven bits of `buttons` reach the dialog: 0x1804 becomes 0x004. Without a
    // dialogs object the answer is 0.
    return py::int_(d ? d->MessageDlg(msg, type, buttons & 0x7FF) : 0);
  });
  Add(module, "LogonDialog", "LogonDialog(((usr1:pw1)(usr2:pw2)),defusr)",
      [](TZylPythonModule&, const py::args& args) -> py::object {
        PyObject* users = nullptr;
        const char* defUser = "";
        int cancel = 1;
        ParseArgs(args, "O|si", &users, &defUser, &cancel);
        // str and bytes are sequences too and must be excluded, or "ab" would be taken as two
        // users, "a" and "b".
        if (!PySequence_Check(users) || PyUnicode_Check(users) || PyBytes_Check(users)) return py::none();
        std::vector<std::string> names;
        py::sequence seq = py::reinterpret_borrow<py::sequence>(users);
        for (py::handle item : seq) {
          if (!PyUnicode_Check(item.ptr())) return py::none();
          names.push_back(item.cast<std::string>());
        }
        std::string user, password;
        auto d = GetScriptDialogs();
        bool ok = d && d->LogonDialog(names, defUser, cancel != 0, user, password);
        return py::make_tuple(ok ? 1 : 0, user, password);
      });
  Add(module, "PinDialog", "PinDialog(pw1,pw2..pw3", [](TZylPythonModule&, const py::args& args) -> py::object {
    PyObject* arg = nullptr;
    ParseArgs(args, "O", &arg);
    std::vector<std::string> pins;
    // The text test comes first because a str is also a sequence and would be split into one PIN
    // per character. In a sequence, items that are not texts are skipped, and if nothing remains
    // the answer is None without a dialog.
    if (PyUnicode_Check(arg)) {
      pins.push_back(py::reinterpret_borrow<py::str>(arg).cast<std::string>());
    } else if (PySequence_Check(arg) && !PyBytes_Check(arg)) {
      for (py::handle item : py::reinterpret_borrow<py::sequence>(arg))
        if (PyUnicode_Check(item.ptr())) pins.push_back(item.cast<std::string>());
    }
    if (pins.empty()) return py::none();
    std::string typed;
    auto d = GetScriptDialogs();
    bool ok = d && d->PinDialog(pins, typed);
    return py::make_tuple(ok ? 1 : 0, typed);
  });

}

// The script functions of module variables.
void RegisterVariableFunctions(TZylPythonModule& module) {
  Add(module, "SetVar", "Set variable in %s", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    PyObject* var = nullptr;
    ParseArgs(args, "sO:AddVar(name,var)", &name, &var);
    // The C call reports failure by a negative result with a Python exception pending. It is
    // cleared before going on, since returning a value with an exception still set is an error in
    // Python.
    if (PyObject_SetAttrString(m.impl().pyModuleObj, name, var) < 0) {
      PyErr_Clear();
      m.DoError("SetVar:" + ArgsText(args));
      return py::int_(0);
    }
    return py::int_(1);
  });
  Add(module, "GetVar", "Get variable in %s", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetVar(name)", &name);
    py::module_ mod = m.impl().pyModule();
    if (!py::hasattr(mod, name)) return py::none();
    try {
      return mod.attr(name);
    } catch (py::error_already_set& e) {
      // Hands the error back to Python and drops it at once, so the script sees None and the host
      // gets the message through DoError.
      e.restore();
      PyErr_Clear();
      m.DoError("GetVar:" + ArgsText(args));
      return py::none();
    }
  });
  Add(module, "DelVar", "Delete variable in %s", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:DelVar(name)", &name);
    PyObject* d = m.impl().pyModuleObj ? PyModule_GetDict(m.impl().pyModuleObj) : nullptr;
    if (!d) {
      PyErr_Clear();
      m.DoError("DelVar:" + ArgsText(args));
      return py::int_(0);
    }
    // Looking first avoids the KeyError that deleting an absent name would set. Deleting a name
    // that does not exist therefore still answers 1.
    if (PyDict_GetItemString(d, name)) PyDict_DelItemString(d, name);
    return py::int_(1);
  });

}

// The script functions of named values, results, tags and configuration values.
void RegisterValueFunctions(TZylPythonModule& module) {
  Add(module, "GetValue", "Get value from %s Tagdatabase",
      [](TZylPythonModule& m, const py::args& args) { return GetAny(m, args, "s:GetValue(name)"); });
  Add(module, "SetValue", "Set value in %s Tagdatabase",
      [](TZylPythonModule& m, const py::args& args) { return SetAny(m, args, "SetValue"); });
  Add(module, "GetBoolValue", "Get bool value from %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetBoolValue(name)", &name);
    TScriptVariant v;
    if (!GetNamed(m, name, v)) return py::none();
    // Judges by numeric value, so a stored 0.5 gives 1. The answer is the integer 1 or 0, not a
    // Python bool.
    return py::int_(VariantToDouble(v) != 0.0 ? 1 : 0);
  });
  Add(module, "SetBoolValue", "Set bool value in %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) {
    return TypedSet<int>(m, args, "si:SetBoolValue(name,value)", "SetBoolValue");
  });
  Add(module, "GetIntValue", "Get int value from %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetIntValue(name)", &name);
    TScriptVariant v;
    if (!GetNamed(m, name, v)) return py::none();
    return py::int_(VariantToInt(v));
  });
  Add(module, "SetIntValue", "Set int value in %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) {
    return TypedSet<int>(m, args, "si:SetIntValue(name,value)", "SetIntValue");
  });
  Add(module, "GetFloatValue", "Get float value from %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetFloatValue(name)", &name);
    TScriptVariant v;
    if (!GetNamed(m, name, v)) return py::none();
    return py::float_(VariantToDouble(v));
  });
  Add(module, "SetFloatValue", "Set float value in %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) {
    return TypedSet<double>(m, args, "sd:SetFloatValue(name,value)", "SetFloatValue");
  });
  Add(module, "GetStringValue", "Get string value from %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetStringValue(name)", &name);
    TScriptVariant v;
    if (!GetNamed(m, name, v)) return py::none();
    return py::str(VariantToText(v));
  });
  Add(module, "SetStringValue", "Set string value in %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) {
    return TypedSet<const char*>(m, args, "ss:SetStringValue(name,value)", "SetStringValue");
  });
  Add(module, "GetResultValue", "Get tuple value from %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetResultValue(name)", &name);
    TScriptVariant v;
    if (!GetNamed(m, name, v)) return py::none();
    std::string text = VariantToText(v);
    if (text.empty()) return py::none();
    // Literals only: a stored text never runs as code.
    return py::module_::import("ast").attr("literal_eval")(text);
  });
  Add(module, "SetResultValue", "Set tuple value in %s Tagdatabase", [](TZylPythonModule& m, const py::args& args) -> py::object {
    if (args.size() != 2) return py::int_(0);
    std::string name = py::str(args[0]);
    // Stores the value as its Python literal text: (1, 'a') is kept as "(1, 'a')", and
    // GetResultValue rebuilds the tuple from it. Objects whose repr is not a literal can be
    // stored, but reading them back raises.
    std::string text = py::repr(args[1]);
    try {
      return SetNamed(m, name, text);
    } catch (py::error_already_set&) {
      throw;
    } catch (const std::exception&) {
      m.DoError("SetResultValue" + ArgsText(args));
      return py::int_(0);
    }
  });
  Add(module, "GetTagValue", "Get TagValue from %s Tagdatabase",
      [](TZylPythonModule& m, const py::args& args) { return GetAny(m, args, "s:GetValue(name)"); });
  Add(module, "SetTagValue", "Set TagValue in %s Tagdatabase",
      [](TZylPythonModule& m, const py::args& args) { return SetAny(m, args, "SetValue"); });

  Add(module, "GetConfigValue", "Get ConfigValue from %s Module", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetConfigValue(name)", &name);
    // A missing handler raises here, while a name the handler does not know only warns and gives
    // 0.0.
    if (!m.OnGetConfigValue) ThrowScriptError("GetConfigValue: no configuration values available");
    TScriptVariant v;
    if (!m.OnGetConfigValue(m, name, v)) {
      Warn(m, "Parameter %s dont exist", name);
      return py::float_(0.0);
    }
    return VariantToPy(v);
  });
  Add(module, "SetConfigValue", "Set ConfigValue in %s Module", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    PyObject* value = nullptr;
    int update = 1;
    ParseArgs(args, "sO|i:SetConfigValue(name,value,[update=1])", &name, &value, &update);
    if (!m.OnSetConfigValue) {
      m.DoError("SetConfigValue" + ArgsText(args));
      ThrowScriptError("SetConfigValue: no configuration values available");
    }
    // Converted outside the try block, so a value of an unsupported type raises its own TypeError
    // instead of being wrapped as a handler failure.
    TScriptVariant v = PyToVariant(value);
    bool ok = false;
    try {
      ok = m.OnSetConfigValue(m, name, v, update != 0);
    } catch (const std::exception& e) {
      m.DoError("SetConfigValue" + ArgsText(args));
      ThrowScriptError(std::string("SetConfigValue: ") + e.what());
    }
    if (!ok) {
      Warn(m, "Parameter %s dont exist", name);
      return py::int_(0);
    }
    return py::int_(1);
  });
}

// The script functions of host commands.
void RegisterCommandFunctions(TZylPythonModule& module) {
  Add(module, "ExecuteCmd", "Execute Command in %s", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char *cmd = "", *params = "";
    ParseArgs(args, "ss:ExecuteCmd(cmd,params)", &cmd, &params);
    if (m.OnExecuteCmd && m.OnExecuteCmd(m, cmd, params)) return py::int_(1);
    Warn(m, "Command %s;%s failed", cmd, params);
    return py::int_(0);
  });
  Add(module, "Execute", "Execute in %s", [](TZylPythonModule& m, const py::args& args) -> py::object {
    // Tested before parsing, so without a handler the answer is the integer 0 whatever the
    // arguments are. With a handler it is a text, and an empty result is replaced by "Error".
    if (!m.OnExecute) return py::int_(0);
    const char* cmd = "";
    ParseArgs(args, "s:Execute(CommandString)", &cmd);
    std::string result;
    m.OnExecute(cmd, result);
    return py::str(result.empty() ? std::string("Error") : result);
  });
}

// The script functions of images.
void RegisterImageFunctions(TZylPythonModule& module) {
  Add(module, "GetImageMatr", "GetImageMatr in %s", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    ParseArgs(args, "s:GetImageMatr(Name)", &name);
    if (!m.OnGetImage) return py::none();
    try {
      void* image = nullptr;
      bool copy = false;
      // The array test guards the conversion, so a handler that succeeds but leaves `image` unset
      // leads to None.
      if (m.OnGetImage(m, name, image, copy) && IsArray(image)) return PyArrFromArr(image);
    } catch (py::error_already_set& e) {
      // The message is copied while `e` still holds the error. Failures go to the debug output
      // only; the script just gets None.
      std::string msg = e.what();
      e.restore();
      PyErr_Clear();
      DebugPrintFmt("GetImageMatr(%s) error - %s", name, msg.c_str());
    } catch (const std::exception& e) {
      DebugPrintFmt("GetImageMatr(%s) error - %s", name, e.what());
    }
    return py::none();
  });
  Add(module, "SetImageMatr", "SetImageMatr in %s", [](TZylPythonModule& m, const py::args& args) -> py::object {
    const char* name = "";
    PyObject* matr = nullptr;
    ParseArgs(args, "sO:SetImageMatr(Name,Matr)", &name, &matr);
    try {
      // Opened before the conversion and closed at the end of the try block, so the scope spans
      // both PyArrAsArr and the OnSetImage call.
      ArrScope scope(GlobalArrState);
      void* image = PyArrAsArr(matr);
      if (IsArray(image) && m.OnSetImage && m.OnSetImage(m, name, image)) return py::int_(1);
    } catch (py::error_already_set& e) {
      std::string msg = e.what();
      e.restore();
      PyErr_Clear();
      DebugPrintFmt("SetImageMatr(%s) error - %s", name, msg.c_str());
    } catch (const std::exception& e) {
      DebugPrintFmt("SetImageMatr(%s) error - %s", name, e.what());
    }
    return py::int_(0);
  });
}

}  // namespace

// Entry point for one module. A new group of functions needs its call here, and its entries should
// go through Add to get the check that the module still exists.
void RegisterApi(TZylPythonModule& module) {
  RegisterDialogFunctions(module);
  RegisterVariableFunctions(module);
  RegisterValueFunctions(module);
  RegisterCommandFunctions(module);
  RegisterImageFunctions(module);
}

}  // namespace zyl
