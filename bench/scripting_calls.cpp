// deps: zyl_scripting
// The cost of one call from C++ into a trivial script function beside the bare C API doing
// the same in the same interpreter (the interpreter lock taken, the function looked up in
// __main__ by name, called with (1,), its result turned into a text); of evaluating the
// call as text; and of one GetValue made by a script (the loop runs in Python; the time is
// per GetValue).
#include <Python.h>

#include <string>

#include "bench/BenchPairs.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"

namespace {

zyl::TZylPythonModule& Module() {
  static zyl::TZylPythonModule* m = [] {
    zyl::TZylPythonModule* mod = zyl::GetPythonEngine().AppendModule("Bench");
    mod->OnGetValue = [](zyl::TZylPythonModule&, const std::string&, zyl::TScriptVariant& v) {
      v = 1.5;
      return true;
    };
    mod->ExecString("Setup",
                    "def Trivial(x):\n  return x\n"
                    "def ManyGets(n):\n  for _ in range(n):\n    GetValue('Tool1.Value')\n  return n\n");
    return mod;
  }();
  return *m;
}

std::string OursCall() {
  std::string r;
  Module().CallFunction("Bench", "Trivial", {int64_t{1}}, r);
  return r;
}

// As lean as the C API allows: __main__'s namespace found once, the argument passed
// without a tuple.
std::string BareCall() {
  static PyObject* main = [] {
    PyGILState_STATE gil = PyGILState_Ensure();
    PyObject* d = PyModule_GetDict(PyImport_AddModule("__main__"));
    PyGILState_Release(gil);
    return d;
  }();
  std::string r;
  PyGILState_STATE gil = PyGILState_Ensure();
  if (PyObject* f = PyDict_GetItemString(main, "Trivial")) {
    PyObject* arg = PyLong_FromLongLong(1);
    PyObject* res = PyObject_CallOneArg(f, arg);
    Py_DECREF(arg);
    if (res) {
      PyObject* s = PyObject_Str(res);
      Py_ssize_t n = 0;
      if (const char* u = s ? PyUnicode_AsUTF8AndSize(s, &n) : nullptr) r.assign(u, static_cast<size_t>(n));
      Py_XDECREF(s);
      Py_DECREF(res);
    }
  }
  if (PyErr_Occurred()) PyErr_Clear();
  PyGILState_Release(gil);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  zylbench::Pair(
      "call trivial script function",
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(OursCall());
      },
      [](benchmark::State& st) {
        for (auto _ : st) benchmark::DoNotOptimize(BareCall());
      },
      [] {
        const std::string ours = OursCall(), bare = BareCall();
        return zylbench::Verdict{ours == "1" && bare == "1", "\"" + ours + "\" and \"" + bare + "\""};
      },
      false, "bare");
  zylbench::Single("eval trivial call text", [](benchmark::State& st) {
    std::string r;
    for (auto _ : st) {
      Module().EvalString("Bench", "Trivial(1)", r);
      benchmark::DoNotOptimize(r);
    }
  }, false);
  constexpr int kPerRun = 1000;
  zylbench::Single("GetValue from a script", [](benchmark::State& st) {
    std::string r;
    for (auto _ : st) {
      Module().CallFunction("Bench", "ManyGets", {int64_t{kPerRun}}, r);
      benchmark::DoNotOptimize(r);
    }
  }, false, kPerRun);
  return zylbench::Main(argc, argv, "script calls");
}
