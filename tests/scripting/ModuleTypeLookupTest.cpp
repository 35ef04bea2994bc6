/*
 * Two services of a script module are checked without running a failing script: finding the Python
 * class of a registered C++ proxy type, and reporting an exception. The lookup compares a module
 * that registered the type with one that did not. The reports use hand-filled EPythonError
 * objects, so each combination of flags can be tried alone.
 */
#include <gtest/gtest.h>

#include "ScriptingTestSupport.h"
#include "scripting/ZylPythonType.h"

namespace zyl {
namespace {

using test::ConsoleCapture;
using test::ModuleFixture;

class TPyLookupProbe : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};
// Stays without any binding, so the lookup must also cope with a C++ type that Python has never
// seen.
class TPyNeverBound : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

TEST(TZylPythonModuleTypes, FindTypeObjectAnswersTheRegisteredTypesClass) {
  ModuleFixture with("LookupWith");
  ModuleFixture without("LookupWithout");
  // The type is registered before Initialize, and only on one of the two modules.
  with.module->RegisterType("LookupProbe", "Get", [](TZylPythonType& type) {
    BindProxyType<TPyLookupProbe>(type, [](py::class_<TPyLookupProbe, TZylPythonProxy>&) {});
  });
  with.module->Initialize();
  without.module->Initialize();
  PyObject* type = with.module->FindTypeObject<TPyLookupProbe>();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type, with.module->FindType("LookupProbe")->PyType);
  EXPECT_EQ(with.Eval("LookupProbe.__name__"), "LookupProbe");
  // Bound in the process, but not registered by this module.
  EXPECT_EQ(without.module->FindTypeObject<TPyLookupProbe>(), nullptr);
  EXPECT_EQ(with.module->FindTypeObject<TPyNeverBound>(), nullptr);
}

TEST(TZylPythonModuleTypes, ReportExceptionPrintsAndHandsTheRightContextOn) {
  ConsoleCapture cap;
  ModuleFixture f("ReportProbe");
  struct Case {
    bool syntax, traceback;
    int wantLine;
    const char* wantContext;
  };
  // The flags decide which fields count: a syntax error hands on the line text, a traceback the
  // function name, and neither gives -1 and an empty context, although LineNo is 7.
  const Case cases[] = {{true, false, 3, "c = = 3"}, {false, true, 7, "Inner"}, {false, false, -1, ""}};
  for (const Case& c : cases) {
    EPythonError e("ValueError: probe");
    e.IsSyntaxError = c.syntax;
    e.HasTraceback = c.traceback;
    e.LineNo = c.syntax ? 3 : 7;
    e.LineText = "c = = 3";
    e.FunctionName = "Inner";
    f.errors.clear();
    f.module->ReportException(e);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0].line, c.wantLine);
    EXPECT_EQ(f.errors[0].context, c.wantContext);
    EXPECT_EQ(f.errors[0].message, "ValueError: probe");
  }
  // Nothing is running during these reports, so the quoted source list is empty.
  EXPECT_TRUE(cap.Contains("Python exception in \"\" - ValueError: probe")) << cap.Text();
  // Without a handler only the console hears of it.
  f.module->OnScriptError = nullptr;
  f.errors.clear();
  EPythonError e("KeyError: k");
  f.module->ReportException(e);
  f.module->DoScriptError(e);
  EXPECT_TRUE(f.errors.empty());
  EXPECT_TRUE(cap.Contains("KeyError: k"));
}

}  // namespace
}  // namespace zyl
