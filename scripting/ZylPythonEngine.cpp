/*
 * Starts or joins the process's Python interpreter, runs text in __main__ and turns Python
 * failures into EPythonError. The constructor settles the library name, runs the bootstrap text
 * and, where no earlier host has done so, points Python's standard streams at the output object.
 * Executed text, module names and data references all meet in the __main__ dictionary afterwards.
 * The engine's methods that touch Python take the GIL themselves, while the code cache and the
 * TakePythonError functions rely on a caller that holds it.
 */
#include "scripting/ZylPythonEngine.h"

#include <pybind11/embed.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "foundation/AsciiCase.h"
#include "foundation/DebugPrint.h"
#include "scripting/HostIni.h"
#include "scripting/PyHostInternal.h"

#ifndef ZYL_PYTHON_LIBRARY
#define ZYL_PYTHON_LIBRARY "libpython3.so"
#endif

namespace zyl {
namespace {

TZylPythonEngine* gEngine = nullptr;
TPythonOutput* gOutput = nullptr;  // the engine's output object, set before redirecting

// Run once per engine in __main__.  Later hosts of the same interpreter find sys.old_stdout
// and keep the lists of the first.
const char* const kBootstrap = R"PY(
import sys
def IsOutputRedirected():
    return 1 if hasattr(sys, 'old_stdout') else 0
def ZYL_ModuleExists(name):
    return name in ZYL_Modules
def ZYL_AppendModuleName(name):
    if name not in ZYL_Modules:
        ZYL_Modules.append(name)
        return name
    for i in range(1, 100):
        n = name + str(i)
        if n not in ZYL_Modules:
            ZYL_Modules.append(n)
            return n
    return None
def ZYL_RemoveModuleName(name):
    if name in ZYL_Modules:
        ZYL_Modules.remove(name)
def ZYL_GetDataRef(name):
    for r in ZYL_DataRefs:
        if r[0] == name:
            return r
    return None
def ZYL_AddDataRef(name, magic, addr):
    for r in ZYL_DataRefs:
        if r[0] == name:
            return 0
    ZYL_DataRefs.append((name, magic, addr))
    return 1
def ZYL_DelDataRef(name):
    for i, r in enumerate(ZYL_DataRefs):
        if r[0] == name:
            del ZYL_DataRefs[i]
            return 1
    return 0
def PrintTraceBack(msg=''):
    try:
        import traceback
        print('----------stack----------')
        if msg:
            print('PrintTraceBack:' + msg)
        for f in traceback.extract_stack()[:-1]:
            print(f.filename, f.lineno, f.name, f.line)
        print('--------end stack--------')
    except Exception as e:
        print(msg, e.__class__, e)
global ZYL_Modules, ZYL_DataRefs
if IsOutputRedirected() == 0:
    ZYL_Modules = ['__main__']
    ZYL_DataRefs = []
)PY";

// gOutput must be set before this runs, since Output() hands back that pointer and pybind11
// refuses a null one. Setting sys.old_stdout also leaves the mark that IsOutputRedirected looks
// for, so a later host leaves the streams alone.
const char* const kRedirect = R"PY(
import sys, _zylhost
_zyl_out = _zylhost.Output()
sys.old_stdin, sys.old_stdout, sys.old_stderr = sys.stdin, sys.stdout, sys.stderr
sys.stdin = sys.stdout = sys.stderr = _zyl_out
del _zyl_out
)PY";

std::string PyVersionText() { return std::to_string(PY_MAJOR_VERSION) + "." + std::to_string(PY_MINOR_VERSION); }

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string ProgramPath() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

}  // namespace

// ---- output ------------------------------------------------------------------------------

void TPythonOutput::Write(const std::string& text) {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Unfinished lines are kept apart by thread, so pieces from two threads do not mix within a
    // line. print('a') writes 'a' and the newline separately, and the first waits here for the
    // second.
    std::string& buf = buffers_[std::this_thread::get_id()];
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(std::move(buf));
        buf.clear();
        continue;
      }
      // Control characters other than tab are dropped, so "ab\r\n" comes out as "ab". Without the
      // unsigned cast, bytes of 128 and above, which make up UTF-8 characters, could count as
      // negative and be lost too.
      if (static_cast<unsigned char>(c) < 32 && c != '\t') continue;
      buf += c;
      if (buf.size() > 256) {
        lines.push_back(std::move(buf));
        buf.clear();
      }
    }
    if (buf.empty()) buffers_.erase(std::this_thread::get_id());
  }
  for (const std::string& l : lines) DebugPrint(l);
}

void TPythonOutput::Flush() {}

// The body runs when _zylhost is first imported, as kRedirect and ProxyBaseClass do. The nodelete
// holder leaves the output object to the engine when Python drops its wrapper. An empty string
// from readline means end of input, so input() raises EOFError instead of waiting.
PYBIND11_EMBEDDED_MODULE(_zylhost, m) {
  py::class_<TPythonOutput, std::unique_ptr<TPythonOutput, py::nodelete>>(m, "Output")
      .def(py::init([] { return gOutput; }))
      .def("write",
           [](TPythonOutput& o, py::object text) {
             // str() needs the GIL and so comes first; after that only the C++ copy is used, and
             // other Python threads may run while the text is printed.
             std::string s = py::str(text);
             py::gil_scoped_release unlock;
             o.Write(s);
             return s.size();
           })
      .def("writelines",
           [](TPythonOutput& o, py::iterable lines) {
             for (py::handle l : lines) o.Write(py::str(l));
           })
      .def("flush", [](TPythonOutput& o) { o.Flush(); })
      .def("isatty", [](TPythonOutput&) { return false; })
      .def("readline", [](TPythonOutput&) { return std::string(); })
      .def_property_readonly("encoding", [](TPythonOutput&) { return "utf-8"; });
  py::class_<TZylPythonProxy>(m, "ScriptObject")
      .def_property_readonly("objectName", &TZylPythonProxy::ObjectName);
}

py::object ProxyBaseClass() { return py::module_::import("_zylhost").attr("ScriptObject"); }

// ---- errors ------------------------------------------------------------------------------

EPythonError TakePythonError(py::error_already_set& e) {
  // The parts are read before restore() hands the error back to Python and PyErr_Clear drops it,
  // so the calls below start with no error pending.
  py::object type = e.type(), value = e.value(), trace = e.trace();
  e.restore();
  PyErr_Clear();
  std::string typeName = type ? py::str(type.attr("__name__")).cast<std::string>() : std::string("Error");
  std::string text;
  try {
    text = value ? std::string(py::str(value)) : std::string();
  } catch (...) {
    PyErr_Clear();
  }
  EPythonError err(text.empty() ? typeName : typeName + ": " + text);
  // Syntax errors carry their position in attributes of the exception. One that is missing or None
  // leaves its field at the default, and a failed conversion keeps what was read before it.
  if (type && PyErr_GivenExceptionMatches(type.ptr(), PyExc_SyntaxError) && value) {
    err.IsSyntaxError = true;
    try {
      if (py::hasattr(value, "lineno") && !value.attr("lineno").is_none()) err.LineNo = value.attr("lineno").cast<int>();
      if (py::hasattr(value, "offset") && !value.attr("offset").is_none()) err.Offset = value.attr("offset").cast<int>();
      if (py::hasattr(value, "text") && !value.attr("text").is_none()) err.LineText = Trim(value.attr("text").cast<std::string>());
    } catch (...) {
      PyErr_Clear();
    }
  } else if (trace && !trace.is_none()) {
    // tb_next leads from the outermost frame inwards, and the last one is where the error was
    // raised: a failure inside f() reports f and the line within it, not the line that called f().
    py::object tb = trace;
    while (!tb.attr("tb_next").is_none()) tb = tb.attr("tb_next");
    err.HasTraceback = true;
    err.LineNo = tb.attr("tb_lineno").cast<int>();
    err.FunctionName = tb.attr("tb_frame").attr("f_code").attr("co_name").cast<std::string>();
  }
  // Python's own report, to sys.stderr (the console once redirected); never exits.
  PyErr_Display(type.ptr(), value ? value.ptr() : Py_None, trace ? trace.ptr() : nullptr);
  PyErr_Clear();
  return err;
}

EPythonError TakePythonError() {
  py::error_already_set e;
  return TakePythonError(e);
}

// ---- module list ----------------------------------------------------------------------------

int TZylPythonModuleList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Name() == name) return static_cast<int>(i);
  return -1;
}

TZylPythonModule* TZylPythonModuleList::Find(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)];
}

TZylPythonModule* TZylPythonModuleList::Add(const std::string& name) {
  if (IndexOf(name) >= 0) return nullptr;
  auto* m = new TZylPythonModule(name);
  items_.push_back(m);
  return m;
}

void TZylPythonModuleList::Remove(TZylPythonModule* module) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (*it == module) {
      items_.erase(it);
      return;
    }
}

// ---- engine ---------------------------------------------------------------------------------

const std::vector<TZylPythonEngine::VersionRow>& TZylPythonEngine::VersionTable() {
  // The row below stores a bare pointer into this string, so it must be static and made before the
  // rows.
  static const std::string version = PyVersionText();
  static const std::vector<VersionRow> rows = {{ZYL_PYTHON_LIBRARY, version.c_str(), PYTHON_API_VERSION}};
  return rows;
}

std::vector<std::string> TZylPythonEngine::CommandLine() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string item;
  while (std::getline(in, item, '\0')) args.push_back(item);
  return args;
}

std::string TZylPythonEngine::SettingsFileName() {
  std::string p = ProgramPath();
  size_t slash = p.rfind('/');
  size_t dot = p.rfind('.');
  // A dot counts as an extension only after the last slash: /opt/app.d/host becomes
  // /opt/app.d/host.ini, while /opt/host.bin becomes /opt/host.ini.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  return p + ".ini";
}

bool TZylPythonEngine::FindPythonDllArgument(const std::vector<std::string>& args, std::string& name) {
  for (const std::string& a : args) {
    if (StartsText("--python", a)) {
      // The two dashes go and the rest names the library: "--Python3.11" gives "libpython3.11.so".
      // Later items are not looked at.
      name = "lib" + LowerCase(a.substr(2)) + ".so";
      return true;
    }
  }
  return false;
}

void TZylPythonEngine::ReadPythonDllName(const std::string& file, std::string& name) {
  std::string v;
  name = IniReadString(file, "Python", "DllName", v) && !v.empty() ? v : std::string(ZYL_PYTHON_LIBRARY);
}

void TZylPythonEngine::WritePythonDllName(const std::string& file, const std::string& name) {
  IniWriteString(file, "Python", "DllName", name);
}

bool TZylPythonEngine::StorePythonDllName() {
  try {
    WritePythonDllName(SettingsFileName(), dllName_);
    return true;
  } catch (const std::exception& e) {
    DebugPrintFmt("Python settings not stored: %s", e.what());
    return false;
  }
}

TZylPythonEngine::TZylPythonEngine(const std::vector<std::string>& args, const std::string& settingsFile)
    : impl_(std::make_unique<Impl>()) {
  if (!FindPythonDllArgument(args, requestedName_)) ReadPythonDllName(settingsFile, requestedName_);
  // The interpreter is the one this build links; an unknown name keeps it as the default.
  const VersionRow& linked = VersionTable().front();
  dllName_ = linked.libraryName;
  registryVersion_ = linked.registryVersion;
  apiVersion_ = linked.apiVersion;
  for (const VersionRow& row : VersionTable()) {
    if (SameText(requestedName_, row.libraryName)) {
      dllName_ = row.libraryName;
      registryVersion_ = row.registryVersion;
      apiVersion_ = row.apiVersion;
      break;
    }
  }

  bool ownInterpreter = !Py_IsInitialized();
  // no program folder or current folder ('') in front of sys.path: a module imported later
  // must not be taken from wherever the program happens to run
  if (ownInterpreter) py::initialize_interpreter(false, 0, nullptr, false);
  {
    py::gil_scoped_acquire gil;
    impl_->mainDictObj = py::object(py::module_::import("__main__").attr("__dict__")).release().ptr();
    std::string redirectedText = "0";
    try {
      // ExecString runs in mainDictObj, so that must be stored first. If either call fails, the
      // text is "0" and the engine goes on to redirect.
      ExecString(kBootstrap, "<bootstrap>");
      redirectedText = EvalString("IsOutputRedirected()", "<bootstrap>");
    } catch (const std::exception&) {
      redirectedText = "0";
    }
    if (redirectedText == "0") {
      gOutput = &impl_->output;
      try {
        ExecString(kRedirect, "<bootstrap>");
        redirected_ = true;
      } catch (const std::exception& e) {
        DebugPrintFmt("Python output not redirected: %s", e.what());
      }
      AddDataRef("ZylPythonEngine", 1, reinterpret_cast<uintptr_t>(this));
      // No console sink exists yet while the engine starts.
      AddDataRef("DebugMsgProc", 1, 0);
    }
  }
  // The thread that starts the interpreter holds the GIL. Giving it up here lets
  // gil_scoped_acquire succeed on other threads, which would otherwise wait for as long as this
  // one kept it.
  if (ownInterpreter) impl_->released = PyEval_SaveThread();
}

TZylPythonEngine::~TZylPythonEngine() = default;

TZylPythonEngine& GetPythonEngine() {
  static std::once_flag once;
  // Other threads wait in call_once until the constructor is done. The constructor must not reach
  // GetPythonEngine itself, as entering call_once again on the same flag would deadlock.
  std::call_once(once, [] { gEngine = new TZylPythonEngine(TZylPythonEngine::CommandLine(), TZylPythonEngine::SettingsFileName()); });
  return *gEngine;
}

// Returns a new reference that the caller must drop, or null with the Python error still set.
// Failed compilations are not cached.
PyObject* TCodeCache::Compile(const std::string& text, const std::string& fileName, int mode) {
  std::string key;
  key.reserve(fileName.size() + text.size() + 2);
  // Mode, file name and text together identify a code object. Py_file_input is 257 and
  // Py_eval_input 258, so '0' (48) plus the mode, cut to a char, gives '1' or '2'. The nul keeps
  // name "ab" with text "c" apart from name "a" with text "bc".
  key += static_cast<char>('0' + mode);
  key += fileName;
  key += '\0';
  key += text;
  if (auto it = codes_.find(key); it != codes_.end()) {
    Py_INCREF(it->second);
    return it->second;
  }
  PyObject* code = Py_CompileString(text.c_str(), fileName.c_str(), mode);
  if (!code) return nullptr;
  // A full cache is emptied whole, with no record of use. Code objects still running survive,
  // because their callers hold references of their own.
  if (codes_.size() >= kMaxEntries) {
    for (auto& [k, c] : codes_) Py_DECREF(c);
    codes_.clear();
  }
  Py_INCREF(code);
  codes_.emplace(std::move(key), code);
  return code;
}

void TZylPythonEngine::ExecString(const std::string& text, const std::string& fileName) {
  py::gil_scoped_acquire gil;
  PyObject* code = impl_->codes.Compile(text, fileName, Py_file_input);
  if (!code) throw TakePythonError();
  // One dictionary serves as globals and locals, so what the text assigns becomes a global of
  // __main__ and is there for later calls.
  PyObject* r = PyEval_EvalCode(code, impl_->mainDictObj, impl_->mainDictObj);
  Py_DECREF(code);
  if (!r) throw TakePythonError();
  Py_DECREF(r);
}

std::string TZylPythonEngine::EvalString(const std::string& expr, const std::string& fileName) {
  py::gil_scoped_acquire gil;
  PyObject* code = impl_->codes.Compile(expr, fileName, Py_eval_input);
  if (!code) throw TakePythonError();
  PyObject* r = PyEval_EvalCode(code, impl_->mainDictObj, impl_->mainDictObj);
  Py_DECREF(code);
  if (!r) throw TakePythonError();
  py::object result = py::reinterpret_steal<py::object>(r);
  PyObject* s = PyObject_Str(r);
  if (!s) throw TakePythonError();
  return py::reinterpret_steal<py::str>(s).cast<std::string>();
}

void TZylPythonEngine::ExecStrings(const std::vector<std::string>& lines, const std::string& fileName) {
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  ExecString(text, fileName);
}

// ---- module names and data references ---------------------------------------------------------

TZylPythonModule* TZylPythonEngine::AppendModule(const std::string& name) {
  std::string unique = name;
  {
    py::gil_scoped_acquire gil;
    // Python picks the free name: with "tools" taken it answers "tools1". If the call raises, the
    // name is used as given.
    try {
      py::object r = impl_->mainDict()["ZYL_AppendModuleName"](name);
      // All of name, name1 … name99 in use: no module.
      if (r.is_none()) return nullptr;
      unique = py::str(r);
    } catch (py::error_already_set& e) {
      e.restore();
      PyErr_Clear();
    }
  }
  // The constructor that Add runs finds the name in ZYL_Modules already and does not enter it
  // twice. The list will not delete the module.
  return modules_.Add(unique);
}

void TZylPythonEngine::RemoveModule(TZylPythonModule*& module, bool free) {
  if (!module) return;
  // A Python failure is held back until the module is off the list and, with free, deleted;
  // throwing at once would leave it half removed.
  std::string error;
  {
    py::gil_scoped_acquire gil;
    try {
      impl_->mainDict()["ZYL_RemoveModuleName"](module->Name());
    } catch (py::error_already_set& e) {
      error = e.what();
      e.restore();
      PyErr_Clear();
    }
  }
  modules_.Remove(module);
  if (free) {
    delete module;
    module = nullptr;
  }
  if (!error.empty()) throw EPythonError(error);
}

bool TZylPythonEngine::AddDataRef(const std::string& name, int magic, uintptr_t address) {
  char addr[32];
  std::snprintf(addr, sizeof addr, "%08" PRIXPTR, address);
  py::gil_scoped_acquire gil;
  try {
    impl_->mainDict()["ZYL_AddDataRef"](name, magic, std::string(addr));
    return true;
  } catch (py::error_already_set& e) {
    e.restore();
    PyErr_Clear();
    return false;
  }
}

bool TZylPythonEngine::GetDataRef(const std::string& name, int magic, uintptr_t& address) {
  std::string text;
  {
    py::gil_scoped_acquire gil;
    try {
      // This works on str() of the tuple, such as "('Sink', 1, '0000ABCD')". An unknown name gives
      // "None", which fails the parenthesis test below.
      text = py::str(impl_->mainDict()["ZYL_GetDataRef"](name));
    } catch (py::error_already_set& e) {
      e.restore();
      PyErr_Clear();
      return false;
    }
  }
  if (text.size() <= 2 || text.front() != '(' || text.back() != ')') return false;
  std::string inner;
  // Dropping the quotes and splitting at commas leaves Sink, 1 and 0000ABCD. The name must
  // therefore contain no comma or apostrophe to be found.
  for (char c : text.substr(1, text.size() - 2))
    if (c != '\'') inner += c;
  std::vector<std::string> fields;
  std::stringstream ss(inner);
  std::string f;
  while (std::getline(ss, f, ',')) fields.push_back(Trim(f));
  // getline yields no empty field after a final comma, so it is added by hand to make the count
  // right.
  if (inner.empty() || inner.back() == ',') fields.push_back("");
  if (fields.size() != 3 || fields[0] != name || fields[1] != std::to_string(magic) || fields[2].empty()) return false;
  try {
    size_t used = 0;
    unsigned long long v = std::stoull(fields[2], &used, 16);
    // The number must fill the whole field: "12G" stops after two characters and is refused.
    // address is written only on success.
    if (used != fields[2].size()) return false;
    address = static_cast<uintptr_t>(v);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace zyl
