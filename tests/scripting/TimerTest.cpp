/*
 * Exercises timer lists first directly from C++ and then through Python scripts that reach the
 * same kind of list by way of the module's OnGetObject hook. Ticks arrive as work queued for the
 * main thread, so a test sees none until it drains that queue, usually through Pump. Tests that
 * expect silence therefore give queued ticks a chance to run before they check. The last test
 * covers the lifetime of a handler whose timer is removed while that handler is still running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ScriptingTestSupport.h"
#include "foundation/MainThread.h"
#include "scripting/ScriptTimers.h"

namespace zyl {
namespace {

using namespace std::chrono_literals;

// Runs queued main-thread work for about `d`.
void Pump(std::chrono::milliseconds d) {
  // The deadline is tested between queue calls, so the wait can overrun `d` a little but does not
  // end early.
  auto end = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < end) ProcessMainThreadQueue(5ms);
}

TEST(TTimerListTest, TicksRunOnTheMainThreadAndDuplicatesAreRefused) {
  std::vector<std::string> ticks;
  bool onMain = true;
  // The false argument makes the list refuse a second timer of the same name, ignoring case:
  // "FAST" yields null once "Fast" exists.
  TTimerList list(false, [&](TXTimer& t) {
    ticks.push_back(t.TimerName());
    onMain = onMain && IsMainThread();
  });
  TXTimer* fast = list.AddTimer("Fast");
  ASSERT_NE(fast, nullptr);
  EXPECT_EQ(fast->Interval(), 1000);
  EXPECT_TRUE(fast->Enabled());
  EXPECT_EQ(list.AddTimer("FAST"), nullptr);
  EXPECT_EQ(list.Count(), 1);
  fast->SetInterval(20);
  // At 20 ms there is room for about ten ticks; only three are demanded, so a loaded machine does
  // not fail the test.
  Pump(200ms);
  EXPECT_GE(ticks.size(), 3u);
  EXPECT_TRUE(onMain);
  // Interval 0 stops the ticks without disabling.
  fast->SetInterval(0);
  // Runs a tick that may have been queued before the interval became 0, so that `n` is a settled
  // count to compare against.
  ProcessMainThreadQueue();
  size_t n = ticks.size();
  Pump(100ms);
  EXPECT_EQ(ticks.size(), n);
  EXPECT_TRUE(fast->Enabled());
  EXPECT_TRUE(list.KillTimer("fast"));
  EXPECT_FALSE(list.KillTimer("fast"));
  // With true the list accepts names that are equal or differ in case only. The null handler is no
  // matter here, as the queue is not drained again.
  TTimerList dup(true, nullptr);
  EXPECT_NE(dup.AddTimer("A"), nullptr);
  EXPECT_NE(dup.AddTimer("a"), nullptr);
  EXPECT_EQ(dup.Count(), 2);
}

TEST(TTimerListTest, KilledTimerNeverTicksAgain) {
  int ticks = 0;
  // Held by pointer so that the list can be destroyed in the middle of the test while its ticks
  // are still queued.
  auto list = std::make_unique<TTimerList>(false, [&](TXTimer&) { ++ticks; });
  list->AddTimer("T")->SetInterval(5);
  // Sleeping instead of pumping lets several 5 ms ticks pile up undelivered. Destroying the list
  // must cancel those as well, which the later Pump proves.
  std::this_thread::sleep_for(50ms);  // ticks are queued meanwhile
  list.reset();
  Pump(50ms);
  EXPECT_EQ(ticks, 0);
}

// Joins a script module to a C++ timer list. `list` is declared after `f`, so it is destroyed
// before the module is removed.
class TPyTimerTest : public ::testing::Test {
 protected:
  TPyTimerTest() : list(false, [this](TXTimer& t) { fired.push_back(t.TimerName()); }) {
    RegisterTimerTypes(*f.module);
    // Supplies the C++ object behind a script object: both the list and a single timer resolve to
    // the list, and a timer is then found in it by name. Setting `hide` plays the case where no
    // list is available.
    f.module->OnGetObject = [this](TZylPythonProxy& sender, const std::string&, std::any& obj) {
      if (sender.TypeName() != "Timer" && sender.TypeName() != "TimerList") return false;
      if (!hide) obj = &list;
      return !hide;
    };
  }
  std::string Eval(const std::string& e) { return f.Eval(e); }
  test::ModuleFixture f{"TimerModule"};
  TTimerList list;
  std::vector<std::string> fired;
  bool hide = false;
};

TEST_F(TPyTimerTest, ScriptsAddReadWriteAndKillTimers) {
  ASSERT_TRUE(f.module->ExecString("S", "tl = GetTimerList()\nt = tl.addTimer('Blink', 250)\n"));
  EXPECT_EQ(Eval("tl.addTimer('BLINK')"), "None");
  EXPECT_EQ(Eval("tl.count"), "1");
  EXPECT_EQ(Eval("t.interval, t.active, t.count, t.tag"), "(250, 1, 0, 0)");
  // The name comes back as it was asked for, "blink", although the timer was added as "Blink".
  EXPECT_EQ(Eval("tl.getTimer('blink').name"), "blink");
  EXPECT_EQ(Eval("tl.getTimer('other')"), "None");
  ASSERT_TRUE(f.module->ExecString("S", "t.count = 5\nt.tag = 9\nt.active = 0\nt.interval = 0\n"));
  TXTimer* timer = list.FindTimer("Blink");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Count, 5);
  EXPECT_EQ(timer->Tag, 9);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 0);
  // A negative interval given to addTimer falls back to the default of 1000, while the 0 assigned
  // above is kept as 0.
  EXPECT_EQ(Eval("tl.addTimer('Slow', -5).interval"), "1000");
  EXPECT_EQ(Eval("repr(t).startswith('<Timer Blink at 0x')"), "True");
  EXPECT_EQ(Eval("tl.killTimer('blink'), tl.killTimer('blink')"), "(1, 0)");
  EXPECT_EQ(f.errors.size(), 0u);
}

TEST_F(TPyTimerTest, BadAccessRaisesTheDefinedErrors) {
  ASSERT_TRUE(f.module->ExecString("S", "tl = GetTimerList()\nt = tl.addTimer('Gone')\ntl.killTimer('Gone')\n"));
  struct {
    const char* expr;
    const char* message;
  } cases[] = {
      {"t.interval", "Exception: Undefined Timer: Gone"},
      {"tl.nothing", "AttributeError: Unknown attribute \"nothing\""},
      {"setattr(tl, 'count', 3)", "AttributeError: Unknown attribute \"count\""},
      {"tl.addTimer(5)", "TypeError"},
      {"GetTimer()", "TypeError"},
  };
  // Clearing the errors before each case makes the count of one belong to that expression alone.
  // The expected message is searched for as a part of the text, so "TypeError" matches whatever
  // details follow it.
  for (auto& c : cases) {
    f.errors.clear();
    EXPECT_EQ(Eval(c.expr), "") << c.expr;
    ASSERT_EQ(f.errors.size(), 1u) << c.expr;
    EXPECT_NE(f.errors[0].message.find(c.message), std::string::npos) << f.errors[0].message;
  }
  ASSERT_TRUE(f.module->ExecString("S", "t2 = tl.addTimer('Live')"));
  f.errors.clear();
  // Two different refusals: `name` cannot be assigned at all, while `interval` can but does not
  // take a string.
  EXPECT_EQ(Eval("setattr(t2, 'name', 'x')"), "");
  EXPECT_EQ(Eval("setattr(t2, 'interval', 'fast')"), "");
  ASSERT_EQ(f.errors.size(), 2u);
  EXPECT_NE(f.errors[0].message.find("Unknown attribute \"name\""), std::string::npos);
  EXPECT_NE(f.errors[1].message.find("TypeError"), std::string::npos);
  // A new timer of the same name makes a kept object work again; no list: "Undefined Timers".
  ASSERT_TRUE(f.module->ExecString("S", "tl.addTimer('GONE')"));
  EXPECT_EQ(Eval("t.interval"), "1000");
  hide = true;
  f.errors.clear();
  EXPECT_EQ(Eval("tl.count"), "");
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].message.find("Undefined Timers"), std::string::npos);
}

TEST_F(TPyTimerTest, TickRunsTheScriptHandlerOnTheMainThread) {
  // What the control shell does with a tick: call OnTimer("name") with the name as data.
  ASSERT_TRUE(f.module->ExecString("S", "seen = []\ndef OnTimer(Timer):\n  seen.append(Timer)\n"));
  // Set before AddTimer, because a timer keeps the handler that the list had when it was added.
  list.OnTimer = [this](TXTimer& t) {
    std::string r;
    f.module->CallFunction("OnTimer", "OnTimer", {t.TimerName()}, r);
  };
  // The name holds a quote and a division by zero. Pasted into a call's source text it would run
  // as code and raise an error; passed as an argument it must reach the script unchanged.
  list.AddTimer("Tick\")+str(1/0)+(\"")->SetInterval(10);
  Pump(100ms);
  list.KillTimer("Tick\")+str(1/0)+(\"");
  EXPECT_EQ(f.errors.size(), 0u);
  EXPECT_NE(Eval("len(seen)"), "0");
  EXPECT_EQ(Eval("seen[0]"), "Tick\")+str(1/0)+(\"");
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

using namespace std::chrono_literals;

// Set while a destructor of a tick handler's capture runs.
bool gHandlerFreed = false;
// Reports the moment when the last copy of a handler's captures is destroyed.
struct FreeProbe {
  ~FreeProbe() { gHandlerFreed = true; }
};

// A one-shot timer kills itself from its own tick; its handler must stay alive until the
// tick returns.
TEST(TTimerListOwnTick, TimerKilledFromItsOwnTickKeepsItsHandlerUntilTheTickEnds) {
  gHandlerFreed = false;
  bool freedDuringTick = true;
  int ticks = 0;
  TTimerList* listPtr = nullptr;
  auto probe = std::make_shared<FreeProbe>();
  // `probe` is captured by value, so the handler shares ownership of it; the rest is captured by
  // reference.
  TTimerList list(false, [&, probe](TXTimer& t) {
    ++ticks;
    std::string name = t.TimerName();
    listPtr->KillTimer(name);
    // Reads captures after the kill, which works only if the running handler is still alive. The
    // flag starts as true, so a tick that never gets here fails the test.
    freedDuringTick = gHandlerFreed;
  });
  listPtr = &list;
  // Gives up the test's own share, without which the probe would outlive the handler and
  // gHandlerFreed would stay false.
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
