// The timer functions of the script module: their doc texts and how the setters report.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "ScriptingTestSupport.h"
#include "foundation/MainThread.h"
#include "scripting/ScriptTimers.h"

namespace zyl {
namespace {

using namespace std::chrono_literals;

class ScriptApiTimerFunctions : public ::testing::Test {
 protected:
  ScriptApiTimerFunctions() : list(false, nullptr) {
    RegisterTimerTypes(*f.module);
    f.module->OnGetObject = [this](TZylPythonProxy&, const std::string&, std::any& obj) {
      obj = &list;
      return true;
    };
  }
  std::string Eval(const std::string& e) { return f.Eval(e); }
  test::ModuleFixture f{"TimerFunctionsModule"};
  TTimerList list;
};

// A function's __doc__ is its own doc text (module name filled in), nothing added.
TEST_F(ScriptApiTimerFunctions, DocTextsAreExactlyTheGivenTexts) {
  struct {
    const char* expr;
    const char* doc;
  } cases[] = {
      {"GetCurSource.__doc__", "Get current source name"},
      {"InputStr.__doc__", "InputStr(caption,prompt,default"},
      {"SetVar.__doc__", "Set variable in TimerFunctionsModule"},
      {"GetValue.__doc__", "Get value from TimerFunctionsModule Tagdatabase"},
      {"SetImageMatr.__doc__", "SetImageMatr in TimerFunctionsModule"},
      {"GetTimer.__doc__", "Creates a new instance of type Timer"},
      {"GetTimerList().addTimer.__doc__", "addTimer(name,[interval])"},
      {"GetTimerList().killTimer.__doc__", "killTimer(name)"},
  };
  for (auto& c : cases) EXPECT_EQ(Eval(c.expr), c.doc) << c.expr;
  EXPECT_TRUE(f.errors.empty());
}

// SetTagValue is SetValue under another name: its failure reports name SetValue, as
// GetTagValue's argument errors name GetValue.
TEST_F(ScriptApiTimerFunctions, SetTagValueReportsAsSetValue) {
  EXPECT_EQ(Eval("SetTagValue('a')"), "");
  ASSERT_EQ(f.errorMsgs.size(), 1u);
  EXPECT_EQ(f.errorMsgs[0], "Error in Test SetValue('a',)");
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("SetValue expects 2 arguments"), std::string::npos) << f.errors[0].message;
}

// A setter whose handler fails reports "<function>" + the arguments text and answers 0.
TEST_F(ScriptApiTimerFunctions, TypedSettersReportAHandlerFailureAndAnswerZero) {
  f.module->OnSetValue = [](TZylPythonModule&, const std::string&, const TScriptVariant&) -> bool {
    throw std::runtime_error("store broken");
  };
  struct {
    const char* expr;
    const char* report;
  } cases[] = {
      {"SetBoolValue('a', 2)", "Error in Test SetBoolValue('a', 2)"},
      {"SetIntValue('a', 1)", "Error in Test SetIntValue('a', 1)"},
      {"SetFloatValue('a', 1.5)", "Error in Test SetFloatValue('a', 1.5)"},
      {"SetStringValue('a', 'x')", "Error in Test SetStringValue('a', 'x')"},
      {"SetResultValue('a', (1, 2))", "Error in Test SetResultValue('a', (1, 2))"},
  };
  for (auto& c : cases) {
    f.errorMsgs.clear();
    EXPECT_EQ(Eval(c.expr), "0") << c.expr;
    ASSERT_EQ(f.errorMsgs.size(), 1u) << c.expr;
    EXPECT_EQ(f.errorMsgs[0], c.report);
  }
  EXPECT_TRUE(f.errors.empty());
}

}  // namespace
}  // namespace zyl
