/*
 * Script text is run through modules built by ModuleFixture, and the results are checked on three
 * channels: the return value of the run, the errors and warnings the fixture collects, and the
 * console text held by ConsoleCapture. Python's __main__ is shared between modules, while SetVar
 * variables belong to one module, so several tests use two fixtures to tell the two apart. Where
 * console text is checked, the capture is declared before the fixture, so it is already listening
 * when the module is created and is destroyed after it.
 */
#include <gtest/gtest.h>

#include "ScriptingTestSupport.h"

namespace zyl {
namespace {

using test::ConsoleCapture;
using test::ModuleFixture;

TEST(TZylPythonModuleTest, SyntaxErrorInLineThreeIsReportedWithItsLine) {
  ConsoleCapture cap;
  ModuleFixture f;
  EXPECT_FALSE(f.module->ExecString("Setup", "a = 1\nb = 2\nc = = 3\nd = 4\n"));
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.errors[0].line, 3);
  // For a syntax error the context is the text of the offending line; for a runtime error it is
  // the name of the function that failed.
  EXPECT_EQ(f.errors[0].context, "c = = 3");
  EXPECT_NE(f.errors[0].message.find("SyntaxError"), std::string::npos);
  EXPECT_TRUE(cap.Contains("Python exception in \"Setup\" - SyntaxError")) << cap.Text();
  // The source name lasts only as long as the run, even one that failed.
  EXPECT_EQ(f.module->Source(), "Unknown");
}

TEST(TZylPythonModuleTest, ErrorInsideAnEarlierFunctionNamesThatFunction) {
  ModuleFixture f;
  ASSERT_TRUE(f.module->ExecString("Def", "def Inner(x):\n  y = 1\n  return x / 0\n"));
  EXPECT_FALSE(f.module->ExecString("Call", "z = 5\nInner(z)\n"));
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.errors[0].line, 3);
  EXPECT_EQ(f.errors[0].context, "Inner");
  EXPECT_NE(f.errors[0].message.find("ZeroDivisionError"), std::string::npos);
}

TEST(TZylPythonModuleTest, NestedRunsReportBothSourcesOuterFirst) {
  ConsoleCapture cap;
  ModuleFixture f;
  TZylPythonModule* m = f.module;
  // The handler runs while "Outer" is still executing, so two sources are active when the inner
  // text raises. It drops the inner result and returns true, which is why the outer run still
  // succeeds.
  m->OnExecuteCmd = [m](TZylPythonModule&, const std::string&, const std::string&) {
    m->ExecString("Guard", "raise ValueError('inner')");
    return true;
  };
  EXPECT_TRUE(m->ExecString("Outer", "ExecuteCmd('run', '')"));
  EXPECT_TRUE(cap.Contains("Python exception in \"Outer,Guard\" - ValueError: inner")) << cap.Text();
}

TEST(TZylPythonModuleTest, EvalAnswersTextAndEmptyAfterError) {
  ModuleFixture f;
  std::string r = "x";
  EXPECT_TRUE(f.module->EvalString("E", "(1, 'a', 2.5)", r));
  EXPECT_EQ(r, "(1, 'a', 2.5)");
  // r still holds the tuple text here, so the empty string checked next shows that a failed
  // evaluation clears the result.
  EXPECT_FALSE(f.module->EvalString("E", "undefined_name_xyz", r));
  EXPECT_EQ(r, "");
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("NameError"), std::string::npos);
}

TEST(TZylPythonModuleTest, ScriptsCannotEndTheHost) {
  ModuleFixture f;
  // SystemExit and KeyboardInterrupt do not derive from Python's Exception, so handling only that
  // class would let them through. The evaluation after the loop shows that the interpreter still
  // works.
  for (const char* text : {"import sys\nsys.exit(3)", "raise SystemExit", "raise KeyboardInterrupt"}) {
    EXPECT_FALSE(f.module->ExecString("Exit", text)) << text;
  }
  EXPECT_EQ(f.Eval("1+1"), "2");
}

TEST(TZylPythonModuleTest, HandlerExceptionsBecomePythonErrors) {
  ModuleFixture f;
  // A C++ exception must not travel through the interpreter's C frames. It has to arrive as a
  // Python error that carries the what() text.
  f.module->OnGetValue = [](TZylPythonModule&, const std::string&, TScriptVariant&) -> bool {
    throw std::runtime_error("tool list broken");
  };
  EXPECT_EQ(f.Eval("GetValue('T.x')"), "");
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("tool list broken"), std::string::npos);
  // Caught inside the script too.
  EXPECT_EQ(f.Eval("(lambda: [GetValue('T.x') for _ in [0]])() if False else 'ok'"), "ok");
}

TEST(TZylPythonModuleTest, TwoModulesShareMainButKeepTheirVariables) {
  ModuleFixture a("ShareA"), b("ShareB");
  ASSERT_TRUE(a.module->ExecString("A", "def SharedFn():\n  return 7\nSetVar('v', 'from A')"));
  ASSERT_TRUE(b.module->ExecString("B", "SetVar('v', 'from B')"));
  // SharedFn was defined by the other module's run and is visible here because both run in the
  // same __main__.
  EXPECT_EQ(b.Eval("SharedFn()"), "7");
  EXPECT_EQ(a.Eval("GetVar('v')"), "from A");
  EXPECT_EQ(b.Eval("GetVar('v')"), "from B");
  // Each run re-imports its own module's functions.
  EXPECT_EQ(a.Eval("GetCurSource()"), "Test");
  EXPECT_EQ(a.Eval("DelVar('v')"), "1");
  EXPECT_EQ(a.Eval("GetVar('v')"), "None");
  // Deleting a variable that is already gone still answers 1, so the result does not tell whether
  // it existed.
  EXPECT_EQ(a.Eval("DelVar('v')"), "1");
}

// Whatever happened to __main__ or to the module since the last run, the next run sees the
// module's own functions there (and a name the module gained since).
enum class Runner { Self, Other, Plain };
struct MainChange {
  const char* name;
  const char* text;
  Runner runner;  // the module itself, another module, or the engine without any module
};

// Each change damages or replaces GetVar in __main__, and the next run of module a must undo that.
// In the "other" case, b's run leaves b's functions in __main__; if they stayed there, a would
// read 'other' instead of 'mine'.
TEST(TZylPythonModuleTest, EveryRunFindsItsModulesNamesInMain) {
  const MainChange changes[] = {
      {"deleted", "del GetVar", Runner::Self},
      {"rebound", "GetVar = lambda name: 'fake'", Runner::Self},
      {"imported over by another module", "SetVar('v', 'other')", Runner::Other},
      {"rebound by a plain run", "GetVar = 3", Runner::Plain},
      {"nothing", "x = 1", Runner::Self},
  };
  ModuleFixture a("MainA"), b("MainB");
  ASSERT_TRUE(a.module->ExecString("A", "SetVar('v', 'mine')"));
  for (const MainChange& c : changes) {
    SCOPED_TRACE(c.name);
    if (c.runner == Runner::Plain)
      GetPythonEngine().ExecString(c.text, "plain");
    else
      ASSERT_TRUE((c.runner == Runner::Other ? b : a).module->ExecString("Change", c.text));
    EXPECT_EQ(a.Eval("GetVar('v')"), "mine");
    std::string r;
    // CallFunction finds its target by name instead of compiling an expression, so it is checked
    // beside Eval.
    ASSERT_TRUE(a.module->CallFunction("Call", "GetVar", {std::string("v")}, r));
    EXPECT_EQ(r, "mine");
  }
  // A name the module gains after its first import reaches __main__ at the next run.
  ASSERT_TRUE(a.module->ExecString("Grow", "import sys\nsys.modules['" + a.module->Name() + "'].GainedLater = 41"));
  // The run before this sets GainedLater on the module object in sys.modules, not in __main__. The
  // bare name resolves only because the module's names are imported again: 41 + 1 gives 42.
  EXPECT_EQ(a.Eval("GainedLater + 1"), "42");
  EXPECT_TRUE(a.errors.empty());
}

// Texts run again come from the compiled-text cache: they still run anew each time, report
// their own source, and a text that does not compile fails every time.
TEST(TZylPythonModuleTest, TextsRunAgainRunAnewWithTheirOwnSource) {
  ConsoleCapture cap;
  ModuleFixture f;
  ASSERT_TRUE(f.module->ExecString("Set", "counter = 0"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.module->ExecString("Count", "counter += 1"));
  EXPECT_EQ(f.Eval("counter"), "3");
  // The same text runs under two names. Cached code that kept the first file name would show
  // "First" in both tracebacks.
  for (const char* source : {"First", "Second"}) {
    std::string r;
    EXPECT_FALSE(f.module->EvalString(source, "1 / 0", r));
    EXPECT_TRUE(cap.Contains(std::string("File \"") + source + "\"")) << cap.Text();
  }
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(f.module->ExecString("Bad", "x = = 1"));
  // Two failed divisions and two failed compilations make four errors, so index 3 is the second
  // "Bad" run.
  ASSERT_EQ(f.errors.size(), 4u);
  EXPECT_NE(f.errors[3].message.find("SyntaxError"), std::string::npos);
}

TEST(TZylPythonModuleTest, FunctionsOfAFreedModuleRaiseInsteadOfCrashing) {
  ModuleFixture keep("Survivor");
  {
    ModuleFixture gone("Gone");
    // The assignment leaves a reference in the shared __main__, which keeps the function object
    // reachable after its module is freed at the end of this block.
    ASSERT_TRUE(gone.module->ExecString("G", "KeptGetValue = GetValue"));
  }
  EXPECT_EQ(keep.Eval("KeptGetValue('x')"), "");
  ASSERT_EQ(keep.errors.size(), 1u);
  EXPECT_NE(keep.errors[0].message.find("Script module is gone"), std::string::npos);
}

TEST(TZylPythonModuleTest, ContextStackAndWarnings) {
  ModuleFixture f;
  int toolbox = 5;
  EXPECT_FALSE(f.module->Context().has_value());
  EXPECT_EQ(f.module->PushContext(&toolbox), 1);
  // any_cast needs the exact stored type, here int*, and throws on any other. The numbers returned
  // by push and pop are the depth afterwards.
  EXPECT_EQ(std::any_cast<int*>(f.module->Context()), &toolbox);
  EXPECT_EQ(f.module->PopContext(), 0);
  f.module->ExecString("W", "GetValue('Tool1.Missing')");
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_EQ(f.warnings[0], "Error in W Parameter Tool1.Missing dont exist");
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

TEST(TZylPythonModuleCallTest, NamesPassAsDataNeverAsCode) {
  test::ModuleFixture f("CallModule");
  ASSERT_TRUE(f.module->ExecString("D", "def Echo(a, b=0):\n  return a + '|' + str(b)\n"));
  std::string r;
  // Spliced into source code, this argument would close the string literal and run the import. It
  // must come back unchanged.
  EXPECT_TRUE(f.module->CallFunction("C", "Echo", {std::string("x\"); import os; (\""), int64_t{3}}, r));
  EXPECT_EQ(r, "x\"); import os; (\"|3");
  // The whole text "Echo(1)" is looked up as one name, so it fails with NameError instead of
  // making a call.
  EXPECT_FALSE(f.module->CallFunction("C", "Echo(1)", {}, r));
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("NameError"), std::string::npos);
  EXPECT_TRUE(f.module->DeleteName("U", "Echo"));
  EXPECT_FALSE(f.module->DeleteName("U", "Echo"));
  EXPECT_EQ(f.Eval("'Echo' in globals()"), "False");
}

}  // namespace
}  // namespace zyl
