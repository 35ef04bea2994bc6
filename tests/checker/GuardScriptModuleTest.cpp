// Guard expressions evaluated by a real script module.
#include <gtest/gtest.h>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/ModuleScriptHost.h"
#include "foundation/DebugPrint.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"

using namespace zyl;
using namespace zyl::testtools;

// A guard passes only on a real True: "1" counts as true in Python and is still refused. InvGuard
// turns the False of "2 > 3" into a pass, while an expression that raises gives false and is
// reported through OnScriptError.
TEST(GuardScriptModule, PythonTrueOnlyPassesAndErrorsGiveFalse) {
  RegisterTestTools();
  auto oldSink = SetConsoleSink([](const std::string&) {});
  TZylPythonModule* module = GetPythonEngine().AppendModule("CheckerGuards");
  int scriptErrors = 0;
  module->OnScriptError = [&](TZylPythonModule&, int, const std::string&, const std::string&) {
    ++scriptErrors;
  };
  TModuleScriptHost host(module);
  TChecker list;
  list.ScriptHost = &host;
  auto* t = list.AddTool(0, "TShapeTool", "T");
  struct Case {
    const char* expr;
    bool inv, passes;
  } cases[] = {{"1 == 1", false, true}, {"1", false, false},    {"2 > 3", false, false},
               {"2 > 3", true, true},   {"undefined_name", false, false}};
  for (const Case& c : cases) {
    t->SetGuardText(c.expr);
    t->InvGuard = c.inv;
    EXPECT_EQ(t->GuardPasses(), c.passes) << c.expr;
  }
  EXPECT_EQ(scriptErrors, 1);
  // The error handler refers to the local scriptErrors, so the module has to go before the test
  // returns. The console sink is shared as well and gets its old value back.
  GetPythonEngine().RemoveModule(module, true);
  SetConsoleSink(oldSink);
}
