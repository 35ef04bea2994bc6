#include "control/ScriptToolList.h"

#include <cstdio>
#include <filesystem>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "foundation/Paths.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"

namespace zyl {
namespace {

class TPyToolList : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
  // The list the path names; none when nothing is found (methods then answer 0).
  TChecker* Find() const {
    std::any obj = FindObject(ObjectName());
    TChecker** list = std::any_cast<TChecker*>(&obj);
    return list ? *list : nullptr;
  }
};

std::string Repr(const void* p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "<ToolList at 0x%zX>", reinterpret_cast<size_t>(p));
  return buf;
}

// first..last by tool names (0 and count − 1 when left out); false for an unknown name or
// an empty range.
bool Range(TChecker& list, const char* first, const char* last, int& a, int& b) {
  a = first && *first ? list.IndexOfTool(first) : 0;
  b = last && *last ? list.IndexOfTool(last) : list.Count() - 1;
  return a >= 0 && b >= a;
}

std::string Expanded(TChecker& list, const char* name) { return ExpandRelativePath(list.BasePath, name); }

}  // namespace

void RegisterToolListType(TZylPythonModule& module) {
  module.RegisterType("ToolList", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyToolList>(type, [](py::class_<TPyToolList, TZylPythonProxy>& cls) {
      cls.def("__repr__", [](TPyToolList& self) { return Repr(&self); })
          .def(
              "reset",
              [](TPyToolList& self, py::args args) {
                const char *first = nullptr, *last = nullptr;
                if (!PyArg_ParseTuple(args.ptr(), "|ss:reset([first,last])", &first, &last)) throw py::error_already_set();
                TChecker* list = self.Find();
                int a = 0, b = -1;
                if (!list || !Range(*list, first, last, a, b)) return 0;
                for (int i = a; i <= b; ++i) list->GetTool(i)->Reset();
                return 1;
              },
              "reset([first,last])")
          .def(
              "execute",
              [](TPyToolList& self, py::args args) {
                const char *first = nullptr, *last = nullptr;
                int all = 1;
                if (!PyArg_ParseTuple(args.ptr(), "|ssi:execute([first,last,all=1])", &first, &last, &all))
                  throw py::error_already_set();
                TChecker* list = self.Find();
                int a = 0, b = -1;
                if (!list || !Range(*list, first, last, a, b)) return 0;
                list->ExecuteRange(a, b, all != 0, -2);
                return 1;
              },
              "execute([first,last])")
          .def(
              "load",
              [](TPyToolList& self, py::args args) {
                const char* file = "";
                const char* section = "";
                if (!PyArg_ParseTuple(args.ptr(), "s|s:load(filename[,section])", &file, &section))
                  throw py::error_already_set();
                TChecker* list = self.Find();
                if (!list) return 0;
                const std::string name = Expanded(*list, file);
                std::error_code ec;
                if (!std::filesystem::is_regular_file(name, ec)) return 0;
                list->LoadFromFile(name, section);
                list->OnChanged.Emit(*list);
                return list->Count() > 0 ? 1 : 0;
              },
              "load(filename[,section])")
          .def(
              "save",
              [](TPyToolList& self, py::args args) {
                const char* file = "";
                const char* section = "";
                if (!PyArg_ParseTuple(args.ptr(), "s|s:save(filename[,section])", &file, &section))
                  throw py::error_already_set();
                if (TChecker* list = self.Find()) list->SaveToFile(Expanded(*list, file), section);
                return 1;
              },
              "save(filename[,section])")
          .def("__getattr__",
               [](TPyToolList& self, const std::string& name) -> py::object {
                 TChecker* list = self.Find();
                 if (name == "count") return py::int_(list ? list->Count() : 0);
                 ThrowUnknownAttribute(name);
               })
          .def("__setattr__", [](TPyToolList& self, const std::string& name, py::object) {
            self.Find();
            ThrowUnknownAttribute(name);
          });
    });
    AddNameFactory<TPyToolList>(type, "|s:GetToolList([name])");
  });
}

}  // namespace zyl
