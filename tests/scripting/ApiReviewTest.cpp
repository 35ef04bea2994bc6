#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "ScriptingTestSupport.h"
#include "foundation/MainThread.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ScriptTimers.h"

namespace zyl {
namespace {

using namespace std::chrono_literals;

class ScriptApiReviewTest : public ::testing::Test {
 protected:
  ScriptApiReviewTest() : list(false, nullptr) {
    RegisterTimerTypes(*f.module);
    f.module->OnGetObject = [this](TZylPythonProxy&, const std::string&, std::any& obj) {
      obj = &list;
      return true;
    };
  }
  std::string Eval(const std::string& e) { return f.Eval(e); }
  test::ModuleFixture f{"ReviewModule"};
  TTimerList list;
};

// A function's __doc__ is its own doc text (module name filled in), nothing added.
TEST_F(ScriptApiReviewTest, DocTextsAreExactlyTheGivenTexts) {
  struct {
    const char* expr;
    const char* doc;
  } cases[] = {
      {"GetCurSource.__doc__", "Get current source name"},
      {"InputStr.__doc__", "InputStr(caption,prompt,default"},
      {"SetVar.__doc__", "Set variable in ReviewModule"},
      {"GetValue.__doc__", "Get value from ReviewModule Tagdatabase"},
      {"SetImageMatr.__doc__", "SetImageMatr in ReviewModule"},
      {"GetTimer.__doc__", "Creates a new instance of type Timer"},
      {"GetTimerList().addTimer.__doc__", "addTimer(name,[interval])"},
      {"GetTimerList().killTimer.__doc__", "killTimer(name)"},
  };
  for (auto& c : cases) EXPECT_EQ(Eval(c.expr), c.doc) << c.expr;
  EXPECT_TRUE(f.errors.empty());
}

// SetTagValue is SetValue under another name: its failure reports name SetValue, as
// GetTagValue's argument errors name GetValue.
TEST_F(ScriptApiReviewTest, SetTagValueReportsAsSetValue) {
  EXPECT_EQ(Eval("SetTagValue('a')"), "");
  ASSERT_EQ(f.errorMsgs.size(), 1u);
  EXPECT_EQ(f.errorMsgs[0], "Error in Test SetValue('a',)");
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("SetValue expects 2 arguments"), std::string::npos) << f.errors[0].message;
}

// A setter whose handler fails reports "<function>" + the arguments text and answers 0.
TEST_F(ScriptApiReviewTest, TypedSettersReportAHandlerFailureAndAnswerZero) {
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

// "%g" without a precision gives 15 significant digits also inside a longer format.
TEST(ScriptConvertReviewTest, FormatFloatInvariantGivesFifteenDigitsAnywhereInTheFormat) {
  struct {
    const char* format;
    float value;
    const char* expected;
  } cases[] = {
      {"x=%g", 10.7f, "x=10.6999998092651"},
      {"(%G)", 0.1f, "(0.100000001490116)"},
      {"%8g|", 1.5f, "     1.5|"},
      {"%.3g", 10.7f, "10.7"},
      {"100%% %g", 2.0f, "100% 2"},
  };
  for (auto& c : cases) EXPECT_EQ(FormatFloatInvariant(c.format, c.value), c.expected) << c.format;
}

// Set while a destructor of a tick handler's capture runs.
bool gHandlerFreed = false;
struct FreeProbe {
  ~FreeProbe() { gHandlerFreed = true; }
};

// A one-shot timer kills itself from its own tick; its handler must stay alive until the
// tick returns.
TEST(TTimerListReviewTest, TimerKilledFromItsOwnTickKeepsItsHandlerUntilTheTickEnds) {
  gHandlerFreed = false;
  bool freedDuringTick = true;
  int ticks = 0;
  TTimerList* listPtr = nullptr;
  auto probe = std::make_shared<FreeProbe>();
  TTimerList list(false, [&, probe](TXTimer& t) {
    ++ticks;
    std::string name = t.TimerName();
    listPtr->KillTimer(name);
    freedDuringTick = gHandlerFreed;
  });
  listPtr = &list;
  probe.reset();
  list.AddTimer("Once")->SetInterval(5);
  list.OnTimer = nullptr;  // only the timer holds the handler now
  auto end = std::chrono::steady_clock::now() + 300ms;
  while (ticks == 0 && std::chrono::steady_clock::now() < end) ProcessMainThreadQueue(5ms);
  ASSERT_EQ(ticks, 1);
  EXPECT_FALSE(freedDuringTick);
  EXPECT_TRUE(gHandlerFreed);  // and freed once the tick is over
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace zyl
