// The script types "TimerList" and "Timer": names only, the timer list looked up on
// every access.
#include <cstdio>

#include "scripting/ScriptPyConvert.h"
#include "scripting/ScriptTimers.h"
#include "scripting/ZylPythonType.h"

namespace zyl {
namespace {

std::string Address(const void* p) {
  // A 64-bit address needs 19 characters at most: "0x", 16 hex digits and the terminator.
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%zx", reinterpret_cast<size_t>(p));
  return buf;
}

TTimerList& FindTimerList(const TZylPythonProxy& proxy) {
  std::any obj = proxy.FindObject(std::string());
  // The pointer form of any_cast answers null on a type mismatch instead of throwing. The any must
  // hold exactly a TTimerList*, and an empty any, another type or a null pointer all raise the
  // same script error.
  TTimerList** list = std::any_cast<TTimerList*>(&obj);
  if (!list || !*list) ThrowScriptError("Undefined Timers");
  return **list;
}

class TPyTimerList : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

// Because it finds its timer by name, a script may keep this object after the timer is killed.
// Access then raises "Undefined Timer", and works again once a timer of that name is added.
class TPyTimer : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
  // Use the reference only within the current access, since killTimer frees the timer behind it.
  TXTimer& Find() const {
    TXTimer* t = FindTimerList(*this).FindTimer(ObjectName());
    if (!t) ThrowScriptError("Undefined Timer: " + ObjectName());
    return *t;
  }
};

// A Timer object for the name, made through the module's Timer type.
py::object TimerObject(const TZylPythonProxy& from, const std::string& name) {
  TZylPythonModule* m = from.Module();
  // The type is looked up when a script calls, so TimerList may be registered before Timer.
  TZylPythonType* t = m ? m->FindType("Timer") : nullptr;
  if (!t) ThrowScriptError("Undefined Timer: " + name);
  // Python owns the new proxy and deletes it with its last reference; the timer itself stays with
  // the list.
  return py::cast(new TPyTimer(t->weak_from_this(), name), py::return_value_policy::take_ownership);
}

}  // namespace

void RegisterTimerTypes(TZylPythonModule& module) {
  module.RegisterType("TimerList", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyTimerList>(type, [](py::class_<TPyTimerList, TZylPythonProxy>& cls) {
      cls.def("__repr__", [](TPyTimerList& self) { return "<TimerList at " + Address(&self) + ">"; })
          .def(
              "addTimer",
              [](TPyTimerList& self, py::args args) -> py::object {
                const char* name = "";
                int interval = 0;
                // The name points into a string held by args, so it is good only while args lives.
                if (!PyArg_ParseTuple(args.ptr(), "s|i:TimerList.addTimer", &name, &interval)) throw py::error_already_set();
                TTimerList& list = FindTimerList(self);
                // A taken name answers None even if the list allows duplicates. Case is ignored,
                // so adding "tick" after "Tick" makes no timer.
                if (list.FindTimer(name)) return py::none();
                TXTimer* t = list.AddTimer(name);
                if (!t) return py::none();
                // Without a positive interval the timer keeps its initial 1000 ms: addTimer("a")
                // and addTimer("a", 0) tick each second, addTimer("a", 250) four times a second.
                if (interval > 0) t->SetInterval(interval);
                return TimerObject(self, name);
              },
              "addTimer(name,[interval])")
          .def(
              "getTimer",
              [](TPyTimerList& self, py::args args) -> py::object {
                const char* name = "";
                if (!PyArg_ParseTuple(args.ptr(), "s:TimerList.getTimer", &name)) throw py::error_already_set();
                // A missing timer answers None here, whereas using a Timer object whose timer is
                // gone raises an error.
                if (!FindTimerList(self).FindTimer(name)) return py::none();
                return TimerObject(self, name);
              },
              "getTimer(name)")
          .def(
              "killTimer",
              [](TPyTimerList& self, py::args args) {
                const char* name = "";
                if (!PyArg_ParseTuple(args.ptr(), "s:TimerList.killTimer", &name)) throw py::error_already_set();
                return FindTimerList(self).KillTimer(name) ? 1 : 0;
              },
              "killTimer(name)")
          .def("__getattr__",
               [](TPyTimerList& self, const std::string& name) -> py::object {
                 // Python calls __getattr__ only after normal lookup fails, so the methods above
                 // do not pass through here. The list is fetched first, so a missing list is
                 // reported even for an unknown attribute.
                 TTimerList& list = FindTimerList(self);
                 if (name == "name") return py::str(list.Name);
                 if (name == "count") return py::int_(list.Count());
                 ThrowUnknownAttribute(name);
               })
          .def("__setattr__", [](TPyTimerList& self, const std::string& name, py::object) {
            // Called only for its error when the list is missing; with a list present, every
            // assignment ends in AttributeError.
            FindTimerList(self);
            ThrowUnknownAttribute(name);
          });
    });
    AddNameFactory<TPyTimerList>(type, "");
  });

  module.RegisterType("Timer", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyTimer>(type, [](py::class_<TPyTimer, TZylPythonProxy>& cls) {
      cls.def("__repr__", [](TPyTimer& self) { return "<Timer " + self.ObjectName() + " at " + Address(&self) + ">"; })
          .def("__getattr__",
               [](TPyTimer& self, const std::string& name) -> py::object {
                 TXTimer& t = self.Find();
                 // Answers the name this object holds, which may differ in case from the timer's
                 // own TimerName.
                 if (name == "name") return py::str(self.ObjectName());
                 if (name == "interval") return py::int_(t.Interval());
                 if (name == "active") return py::int_(t.Enabled() ? 1 : 0);
                 // The timer code does not change Count or Tag on a tick; they keep what a handler
                 // or script stored.
                 if (name == "count") return py::int_(t.Count);
                 if (name == "tag") return py::int_(t.Tag);
                 ThrowUnknownAttribute(name);
               })
          .def("__setattr__", [](TPyTimer& self, const std::string& name, py::object value) {
            TXTimer& t = self.Find();
            // Checking the name before the value gives an unknown attribute its AttributeError
            // whatever the value is. It also means only "tag" can reach the final else below.
            if (name != "interval" && name != "active" && name != "count" && name != "tag") ThrowUnknownAttribute(name);
            int v = 0;
            if (!ParseIntAttribute(self, name, value, v)) throw py::error_already_set();
            if (name == "interval")
              t.SetInterval(v);
            else if (name == "active")
              t.SetEnabled(v != 0);
            else if (name == "count")
              t.Count = v;
            else
              t.Tag = v;
          });
    });
    AddNameFactory<TPyTimer>(type, "s:GetTimer");
  });
}

}  // namespace zyl
