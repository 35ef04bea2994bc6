/*
 * Runs script tools against a real Python module and checks them from outside, through tool
 * results, through expressions evaluated in that module and through the errors it reports. A
 * script's SetValue call reaches the module's OnSetValue handler, which writes the number into the
 * matching result item of a tool. Errors are seen twice: as text in the fixture's errors list and
 * as line numbers in the module's own handler. The module, its handlers and the script host are
 * set up before a test adds tools, since setting a tool's lines can already define a function and
 * report an error.
 */
#include "ToolboxFixture.h"
#include "checker/ModuleScriptHost.h"
#include "foundation/DebugPrint.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"
#include "tools/toolbox/PythonScript.h"

namespace zyl::toolboxtest {
namespace {

// A tool list whose scripts run in a real module; SetValue('Tool.Result', x) sets results
// the way the host's tag database does.
class PythonScript : public ToolboxFixture {
 protected:
  void SetUp() override {
    ToolboxFixture::SetUp();
    // The earlier sink is kept for TearDown; until then console output is swallowed.
    oldSink = SetConsoleSink([](const std::string&) {});
    module = GetPythonEngine().AppendModule("ToolboxScripts");
    module->OnScriptError = [this](TZylPythonModule&, int line, const std::string&, const std::string&) {
      moduleErrorLines.push_back(line);
    };
    module->OnSetValue = [this](TZylPythonModule&, const std::string& name, const TScriptVariant& v) {
      // The outer list is asked first, then the inner list of each toolbox in it until an item
      // turns up. The handler itself goes down one level only.
      TVectorItem* item = list.FindResultItem(name);
      if (!item)
        for (int i = 0; i < list.Count() && !item; ++i)
          if (auto* box = dynamic_cast<TToolBox*>(list.GetTool(i))) item = box->InnerList().FindResultItem(name);
      if (!item) return false;
      // Python integers and floats come as different alternatives of the variant, so both are
      // brought to double: an integer 30 is stored as 30.0.
      if (const double* d = std::get_if<double>(&v)) item->SetValue(*d);
      if (const int64_t* n = std::get_if<int64_t>(&v)) item->SetValue(static_cast<double>(*n));
      return true;
    };
    // The list gets a bare pointer; the fixture keeps ownership of the host.
    host = std::make_unique<TModuleScriptHost>(module);
    list.ScriptHost = host.get();
  }
  void TearDown() override {
    ToolboxFixture::TearDown();
    // The module goes after the base teardown, because a tool that is deleted takes its function
    // out of the module and needs it to be there still.
    GetPythonEngine().RemoveModule(module, true);
    SetConsoleSink(oldSink);
  }
  // Sees the module's globals, so it can read top-level variables and look up function names. The
  // answer is text: compare with "3" or "True".
  std::string Eval(const std::string& expr) {
    std::string r;
    module->EvalString("Test", expr, r);
    return r;
  }
  TPythonScript* AddScript(TChecker& into, const std::string& name, const std::vector<std::string>& lines) {
    auto* t = Add<TPythonScript>(into, "TPythonScript", name);
    // The lines come after the tool has its list and name, as both form part of the function name.
    if (t) t->SetLines(lines);
    return t;
  }
  // Counts by message text, so other entries in errors do not disturb the tests.
  int ScriptErrors() const {
    int n = 0;
    for (const std::string& e : errors)
      if (e.find("Python script error in") != std::string::npos) ++n;
    return n;
  }

  decltype(SetConsoleSink(nullptr)) oldSink;
  TZylPythonModule* module = nullptr;
  std::unique_ptr<TModuleScriptHost> host;
  // Lines as counted in the compiled text, which for a tool in a toolbox starts with the function
  // header.
  std::vector<int> moduleErrorLines;
};

TEST_F(PythonScript, NewToolStartsWithCreatedLineAndPass) {
  auto* t = Add<TPythonScript>(list, "TPythonScript", "Py");
  ASSERT_EQ(t->Lines().size(), 2u);
  // rfind from position 0 matches at the start only, so this is a prefix test.
  EXPECT_EQ(t->Lines()[0].rfind("#Created ", 0), 0u);
  EXPECT_EQ(t->Lines()[1], "pass");
  EXPECT_FALSE(t->InToolBox());
}

TEST_F(PythonScript, TopLevelLinesRunAtEveryExecutionAndSetResults) {
  // Globals outlive an execution: the first run meets the NameError and sets 1, the next two count
  // to 3, and the last run writes 3 * 10 = 30.
  AddScript(list, "Py", {"try:", "  runs += 1", "except NameError:", "  runs = 1", "SetValue('Py.Value', runs * 10)"});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(RunAll());
  EXPECT_EQ(Eval("runs"), "3");
  EXPECT_EQ(Float(*list.FindTool("Py"), "Value"), 30);
  EXPECT_EQ(ScriptErrors(), 0);
}

TEST_F(PythonScript, InsideAToolboxTheLinesAreAFunctionWhoseResultsLaterToolsRead) {
  TToolBox* box = AddBox(list, "Box");
  auto* py = AddScript(box->InnerList(), "Check", {"boxlocal = 5", "SetValue('Check.Value', boxlocal + 1)"});
  ASSERT_TRUE(py->InToolBox());
  EXPECT_EQ(py->FunctionName(), "py_Box_Check_execute");
  EXPECT_TRUE(py->Defined());
  box->Exports().Add("V", 0, "Check.Value");
  // Makes the result V from the alias; the run then brings 5 + 1 = 6 into it.
  box->BuildExports();
  EXPECT_TRUE(RunAll());
  EXPECT_EQ(Float(*box, "V"), 6);
  // A function body keeps its variables local, unlike the top-level script, whose runs counter
  // stays in the module.
  EXPECT_EQ(Eval("'boxlocal' in globals()"), "False");
  // New lines replace the function.
  py->SetLines({"SetValue('Check.Value', 9)"});
  EXPECT_TRUE(RunAll());
  EXPECT_EQ(Float(*box, "V"), 9);
  // Stored and loaded, commas and quotes kept.
  py->SetLines({"s = 'a, \"b\"'", "SetValue('Check.Value', len(s))"});
  Save();
  Load();
  // The tools are looked up by name again, as box and py point to those from before Load.
  auto* loaded = dynamic_cast<TPythonScript*>(dynamic_cast<TToolBox*>(list.FindTool("Box"))->InnerList().FindTool("Check"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Lines().size(), 2u);
  EXPECT_EQ(loaded->Lines()[0], "s = 'a, \"b\"'");
  EXPECT_TRUE(RunAll());
  // The string holds six characters (a, comma, space, quote, b, quote), and 6 differs from the 9
  // of the run before.
  EXPECT_EQ(Float(*list.FindTool("Box"), "V"), 6);
}

TEST_F(PythonScript, SyntaxErrorInAToolboxIsReportedWithTheUsersLineAndEachRunCallsTheMissingFunction) {
  TToolBox* box = AddBox(list, "Box");
  auto* py = AddScript(box->InnerList(), "Check", {"a = 1", "b = = 2"});
  // Defined does not mean compiled: it is true even though Python refused the text.
  EXPECT_TRUE(py->Defined());
  ASSERT_EQ(ScriptErrors(), 1);
  bool line2 = false;
  for (const std::string& e : errors) line2 = line2 || (e.find("Box.Check") != std::string::npos && e.find("line 2") != std::string::npos);
  EXPECT_TRUE(line2);
  // The module's own handler still gets the error as it came.
  ASSERT_EQ(moduleErrorLines.size(), 1u);
  EXPECT_EQ(moduleErrorLines[0], 3);
  // Each run calls the function that never compiled: reported, the tool stays valid.
  for (int i = 0; i < 3; ++i) RunAll();
  // One error from the definition and one from each of the three runs.
  EXPECT_EQ(ScriptErrors(), 4);
  EXPECT_TRUE(py->ReferenceValid);
  EXPECT_NE(py->State(), toolstate::Error);
  // Empty lines make a header without body: refused, yet defined and called at each run.
  errors.clear();
  py->SetLines({});
  EXPECT_TRUE(py->Defined());
  // The number of errors from the definition is left open, so it serves as the base for the one
  // error the run adds.
  const int defineErrors = ScriptErrors();
  EXPECT_GE(defineErrors, 1);
  RunAll();
  EXPECT_EQ(ScriptErrors(), defineErrors + 1);
}

// "X_A" + "B" and "X" + "A_B" map to the same identifier; each keeps its own function.
TEST_F(PythonScript, CollidingIdentifiersGetDistinctFunctions) {
  TToolBox* b1 = AddBox(list, "X_A");
  TToolBox* b2 = AddBox(list, "X");
  // The global statement lets Eval see which function ran last; without it who would be local to
  // the call.
  auto* first = AddScript(b1->InnerList(), "B", {"global who", "who = 'first'"});
  auto* second = AddScript(b2->InnerList(), "A_B", {"global who", "who = 'second'"});
  // Joined plainly, both would be py_X_A_B_execute.
  EXPECT_NE(first->FunctionName(), second->FunctionName());
  EXPECT_TRUE(list.ExecuteTool(*b1, nullptr, true));
  EXPECT_EQ(Eval("who"), "first");
  EXPECT_TRUE(list.ExecuteTool(*b2, nullptr, true));
  EXPECT_EQ(Eval("who"), "second");
  // Running the first box again shows that the second definition did not replace its function.
  EXPECT_TRUE(list.ExecuteTool(*b1, nullptr, true));
  EXPECT_EQ(Eval("who"), "first");
  // A tool that goes removes its own function only.
  const std::string gone = first->FunctionName();
  b1->InnerList().DeleteTool(0);
  EXPECT_EQ(Eval("'" + gone + "' in globals()"), "False");
  EXPECT_EQ(Eval("'" + second->FunctionName() + "' in globals()"), "True");
}

}  // namespace
}  // namespace zyl::toolboxtest
