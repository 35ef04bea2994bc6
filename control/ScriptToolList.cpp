#include "control/ScriptToolList.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolPaths.h"
#include "checker/VisualCheckerTool.h"
#include "control/ScriptServices.h"
#include "control/ScriptTool.h"
#include "foundation/Paths.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"

namespace zyl {
namespace {

class TPyToolList : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
  // The list the path names now; none when nothing is found.
  TChecker* Find() const { return ResolveScriptObject<TChecker>(*this); }
  // Methods run only on a resolved list (the attribute read found it first); a list that
  // went away in between answers the script error.
  TChecker& List() const { return RequireScriptObject<TChecker>(*this, "Undefined tool list: %s"); }
};

class TPyToolClassList : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

std::string Repr(const char* type, const void* p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "<%s at 0x%zX>", type, reinterpret_cast<size_t>(p));
  return buf;
}

template <class... T>
void ParseArgs(const py::args& args, const char* format, T*... out) {
  if (!PyArg_ParseTuple(args.ptr(), format, out...)) throw py::error_already_set();
}

// first..last by tool names (0 and count − 1 when left out); false for an unknown name or
// an empty range.
bool Range(TChecker& list, const char* first, const char* last, int& a, int& b) {
  a = first && *first ? list.IndexOfTool(first) : 0;
  b = last && *last ? list.IndexOfTool(last) : list.Count() - 1;
  return a >= 0 && b >= a;
}

std::string Expanded(TChecker& list, const char* name) { return ExpandRelativePath(list.BasePath, name); }

// The refusal of a change that frees or replaces tools of a running list, in the list's
// own words (the list reports it).
bool RefusedWhileExecuting(TChecker& list, const char* what) {
  if (!list.IsExecuting()) return false;
  list.Report(rkError, &list, std::string(what) + " refused: the tool list is executing");
  return true;
}

// A type id written as a whole integer: decimal, or hexadecimal after "$" or "0x".
bool ReadTypeId(const std::string& text, long& id) {
  if (text.empty()) return false;
  const char* s = text.c_str();
  int base = 10;
  if (s[0] == '$') {
    ++s;
    base = 16;
  } else if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s += 2;
    base = 16;
  }
  if (!*s) return false;
  char* end = nullptr;
  errno = 0;
  id = std::strtol(s, &end, base);
  return errno == 0 && end && *end == '\0';
}

py::object AddTool(TPyToolList& self, int index, const char* type, const char* name, int notify) {
  TChecker& list = self.List();
  std::string cls;
  long id = 0;
  const TCheckerClassList& classes = CheckerClassList();
  if (ReadTypeId(type, id)) {
    const int i = classes.IndexOfId(static_cast<int32_t>(id));
    if (i >= 0) cls = classes.GetClass(i)->ClassName;
  }
  if (cls.empty()) cls = std::string("T") + type;
  if (index > list.Count()) index = list.Count();
  TCustomCheckerTool* tool = nullptr;
  {
    TChecker::TQuietScope quiet(list, notify == 0);
    tool = list.AddTool(index, cls, name);
  }
  if (!tool) return py::none();
  return CreateToolObject(*self.Module(), tool);
}

void DefineToolList(py::class_<TPyToolList, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyToolList& self) { return Repr("ToolList", &self); })
      .def(
          "indexof",
          [](TPyToolList& self, py::args args) {
            const char* name = "";
            ParseArgs(args, "s:indexof(name)", &name);
            return self.List().IndexOfTool(name);
          },
          "indexof(tool)")
      .def(
          "get",
          [](TPyToolList& self, py::args args) -> py::object {
            const char* name = "";
            ParseArgs(args, "s:get(tool)", &name);
            return CreateToolObject(*self.Module(), self.List().FindTool(name));
          },
          "get(name)")
      .def(
          "tool",
          [](TPyToolList& self, py::args args) -> py::object {
            int index = 0;
            ParseArgs(args, "i:tool(index)", &index);
            TChecker& list = self.List();
            if (index < 0 || index >= list.Count()) return py::none();
            return CreateToolObject(*self.Module(), list.GetTool(index));
          },
          "tool(index)")
      .def(
          "reset",
          [](TPyToolList& self, py::args args) {
            const char *first = nullptr, *last = nullptr;
            ParseArgs(args, "|ss:reset([first,last])", &first, &last);
            TChecker& list = self.List();
            int a = 0, b = -1;
            if (!Range(list, first, last, a, b)) return 0;
            for (int i = a; i <= b; ++i) list.GetTool(i)->Reset();
            return 1;
          },
          "reset([first,last])")
      .def(
          "clearOverlays",
          [](TPyToolList& self, py::args args) {
            const char *first = nullptr, *last = nullptr;
            ParseArgs(args, "|ss:clearOverlays([first,last])", &first, &last);
            TChecker& list = self.List();
            int a = 0, b = -1;
            if (!Range(list, first, last, a, b)) return 0;
            for (int i = a; i <= b; ++i)
              if (auto* v = dynamic_cast<TVisualCheckerTool*>(list.GetTool(i)))
                if (TOverlay* o = v->Overlay()) {
                  o->Clear();
                  o->Refresh();
                }
            return 1;
          },
          "clearOverlays([first,last])")
      .def(
          "execute",
          [](TPyToolList& self, py::args args) {
            const char *first = nullptr, *last = nullptr;
            int all = 1;
            ParseArgs(args, "|ssi:execute([first,last,all=1])", &first, &last, &all);
            TChecker& list = self.List();
            int a = 0, b = -1;
            if (!Range(list, first, last, a, b)) return 0;
            list.ExecuteRange(a, b, all != 0, -2);
            return 1;
          },
          "execute([first,last])")
      .def(
          "load",
          [](TPyToolList& self, py::args args) {
            const char *file = "", *section = "";
            ParseArgs(args, "s|s:load(filename[,section])", &file, &section);
            TChecker& list = self.List();
            const std::string name = Expanded(list, file);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(name, ec)) return 0;
            // Refused by the list itself while it executes (and then it keeps its tools).
            if (!list.LoadFromFile(name, section)) return 0;
            list.OnChanged.Emit(list);
            return list.Count() > 0 ? 1 : 0;
          },
          "load(filename[,section])")
      .def(
          "save",
          [](TPyToolList& self, py::args args) {
            const char *file = "", *section = "";
            ParseArgs(args, "s|s:save(filename[,section])", &file, &section);
            TChecker& list = self.List();
            // A file that cannot be written is reported by the list and answered 0.
            return list.SaveToFile(Expanded(list, file), section) ? 1 : 0;
          },
          "save(filename[,section])")
      .def(
          "add",
          [](TPyToolList& self, py::args args) {
            const char *type = "", *name = "";
            int notify = 1;
            ParseArgs(args, "ss|i:add(type,name,notify=1)", &type, &name, &notify);
            return AddTool(self, self.List().Count(), type, name, notify);
          },
          "add(type,name,notify=1)")
      .def(
          "insert",
          [](TPyToolList& self, py::args args) -> py::object {
            int index = 0;
            const char *type = "", *name = "";
            int notify = 1;
            ParseArgs(args, "iss|i:insert(index,type,name,notify=1)", &index, &type, &name, &notify);
            if (index < 0) return py::none();
            return AddTool(self, index, type, name, notify);
          },
          "insert(index,type,name,notify=1)")
      .def(
          "delete",
          [](TPyToolList& self, py::args args) {
            const char* name = "";
            int notify = 1;
            ParseArgs(args, "s|i:delete(name,notify=1)", &name, &notify);
            TChecker& list = self.List();
            const int i = list.IndexOfTool(name);
            if (i < 0) return 0;
            if (RefusedWhileExecuting(list, "DeleteTool")) return 0;
            if (!list.CanDeleteTools({i})) return 0;
            TChecker::TQuietScope quiet(list, notify == 0);
            list.DeleteTool(i);
            return 1;
          },
          "delete(name,notify=1)")
      .def(
          "deleteAll",
          [](TPyToolList& self, py::args args) {
            int notify = 1;
            ParseArgs(args, "|i:deleteAll(notify=1)", &notify);
            TChecker& list = self.List();
            if (RefusedWhileExecuting(list, "Clear")) return 0;
            {
              TChecker::TQuietScope quiet(list, notify == 0);
              list.Clear();
            }
            if (notify) list.OnChanged.Emit(list);
            return 1;
          },
          "deleteAll(notify=1)")
      .def(
          "changeNotify",
          [](TPyToolList& self, py::args args) {
            ParseArgs(args, ":changeNotify()");
            TChecker& list = self.List();
            list.OnChanged.Emit(list);
            return 1;
          },
          "changeNotify()");

  // Every attribute read looks the list up first; an unresolved list answers None for any
  // name, its methods' names included (Python's own double-underscore names excepted).
  cls.def("__getattribute__", [](py::object selfObj, const std::string& name) -> py::object {
    // Held for the process (never released after the interpreter has gone).
    static py::handle base = py::object(py::module_::import("builtins").attr("object").attr("__getattribute__")).release();
    if (name.size() > 1 && name[0] == '_' && name[1] == '_') return base(selfObj, name);
    TPyToolList& self = selfObj.cast<TPyToolList&>();
    TChecker* list = self.Find();
    if (!list) return py::none();
    if (name == "count") return py::int_(list->Count());
    if (name == "name") return py::str(ToolListOwnerName(*list));
    if (name == "next") {
      const int i = list->CurrentIndex;
      return py::str(i >= 0 && i < list->Count() ? list->GetTool(i)->GetName() : std::string());
    }
    if (name == "recursiveCount") return py::int_(list->ExecutionDepth());
    try {
      return base(selfObj, name);
    } catch (py::error_already_set& e) {
      if (!e.matches(PyExc_AttributeError)) throw;
    }
    ThrowUnknownAttribute(name);
  });
  cls.def("__setattr__", [](TPyToolList& self, const std::string& name, py::object value) {
    TChecker* list = self.Find();
    if (!list) ThrowScriptError("Undefined tool list: " + self.ObjectName());
    if (name != "next") ThrowUnknownAttribute(name);
    std::string tool;
    if (!ParseStringAttribute(self, name, value, tool)) throw py::error_already_set();
    const int i = list->IndexOfTool(tool);
    if (i < 0) ThrowScriptError("Undefined tool: " + tool);
    list->SetNextIndex(i);
  });
}

void DefineToolClassList(py::class_<TPyToolClassList, TZylPythonProxy>& cls) {
  cls.def("__repr__", [](TPyToolClassList& self) { return Repr("ToolClassList", &self); })
      .def(
          "getId",
          [](TPyToolClassList&, py::args args) {
            const char* name = "";
            ParseArgs(args, "s:getId(cls)", &name);
            const TCheckerClassList& classes = CheckerClassList();
            const int i = classes.IndexOf(name);
            return i < 0 ? -1 : static_cast<int>(classes.IdAt(i));
          },
          "getId(cls)")
      .def(
          "getClass",
          [](TPyToolClassList&, py::args args) {
            int id = 0;
            ParseArgs(args, "i:getClass(id)", &id);
            const TCheckerClassList& classes = CheckerClassList();
            const int i = classes.IndexOfId(id);
            return i < 0 ? std::string() : ToolTypeName(classes.GetClass(i)->ClassName);
          },
          "getClass(id)")
      .def("__getattr__",
           [](TPyToolClassList&, const std::string& name) -> py::object {
             if (name == "count") return py::int_(CheckerClassList().Count());
             ThrowUnknownAttribute(name);
           })
      .def("__setattr__", [](TPyToolClassList&, const std::string& name, py::object) { ThrowUnknownAttribute(name); });
}

}  // namespace

void RegisterToolListType(TZylPythonModule& module) {
  module.RegisterType("ToolList", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyToolList>(type, DefineToolList);
    AddNameFactory<TPyToolList>(type, "|s:GetToolList([name])");
  });
}

void RegisterToolClassListType(TZylPythonModule& module) {
  module.RegisterType("ToolClassList", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyToolClassList>(type, DefineToolClassList);
    AddNameFactory<TPyToolClassList>(type, "");
  });
}

}  // namespace zyl
