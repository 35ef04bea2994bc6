#include "foundation/StrUtils.h"
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <map>
#include <tuple>
#include <stdexcept>
#include <thread>

#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ImageCache.h"
#include "checker/ToolSettings.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikSampling.h"
#include "TestTools.h"

namespace zyl {
namespace {

// Answers "inst.script()" calls from a table; counts the calls per script.
class TFakeScriptHost : public IToolScriptHost {
 public:
  std::string EvalString(const std::string&, const std::string& text) override {
    size_t dot = text.find('.');
    size_t paren = text.find('(');
    std::string script = text.substr(dot + 1, paren - dot - 1);
    ++Calls[script];
    if (OnCall) OnCall(script);
    if (auto e = EvalErrors.find(script); e != EvalErrors.end()) throw std::runtime_error(e->second);
    auto it = Answers.find(script);
    return it == Answers.end() ? "" : it->second;
  }
  bool ExecStrings(const std::string&, const std::vector<std::string>& lines) override {
    if (!ExecError.empty()) throw std::runtime_error(ExecError);
    Executed.insert(Executed.end(), lines.begin(), lines.end());
    return true;
  }
  std::map<std::string, std::string> Answers;
  std::map<std::string, int> Calls;
  std::vector<std::string> Executed;
  std::function<void(const std::string&)> OnCall;
  // Faults that reach the tool: of the class text, and of one script's call.
  std::string ExecError;
  std::map<std::string, std::string> EvalErrors;
};

class TCountTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return "TCountTool"; }
  void DefineItems() override {}
  bool Execute(void*) override {
    ++Runs;
    if (Action) Action(*this);
    return Answer;
  }
  int Runs = 0;
  bool Answer = true;
  std::function<void(TCountTool&)> Action;
};

class TSleepTool : public TCustomCheckerTool {
 public:
  TSleepTool(TChecker& c, const std::string& n) : TCustomCheckerTool(c, n) {
    ThreadingAllowed = true;
  }
  std::string ClassName() const override { return "TSleepTool"; }
  void DefineItems() override {}
  bool Execute(void*) override {
    int now = ++Running;
    int seen = MaxRunning.load();
    while (now > seen && !MaxRunning.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ExecState = ArrState;
    // A kept array must survive the end of the thread.
    Kept = _keepArr(ArrState, NewVecAlign(ArrState, ElementTypeTable[ti_float], 4));
    --Running;
    ReportInfo("slept");
    return true;
  }
  static inline std::atomic<int> Running{0}, MaxRunning{0};
  kravik::ArrState ExecState = nullptr;
  void* Kept = nullptr;
};

void AddScript(TCustomCheckerTool& t, const std::string& name) {
  TToolScript* s = t.Scripts().FindScript(name);
  ASSERT_NE(s, nullptr);
  s->Lines = {"def " + name + "(self):", "  return 1"};
}

struct ExecFixture : ::testing::Test {
  TFakeScriptHost host;  // outlives the list, whose tools unregister on destruction
  std::vector<std::string> infos, warnings, errors;
  TChecker list;
  ExecFixture() {
    list.ScriptHost = &host;
    list.OnInfo = [this](void*, const std::string& t) { infos.push_back(t); };
    list.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
  }
  template <class T>
  T* Add(const std::string& name) {
    // Image -1: runs without an image cache.
    auto t = CreateCheckerTool<T>(list, name);
    t->ImageIndex = -1;
    return static_cast<T*>(list.InsertTool(list.Count(), std::move(t)));
  }
  // Gives the tool a script class with the named scripts.
  void Script(TCustomCheckerTool& t, std::initializer_list<const char*> names) {
    for (const char* n : names) AddScript(t, n);
    ASSERT_TRUE(t.RegisterScriptClass());
  }
};

TEST_F(ExecFixture, ToolExecutionRunsToolsInOrderAndSetsStates) {
  auto* a = Add<TCountTool>("A");
  auto* b = Add<TCountTool>("B");
  auto* c = Add<TCountTool>("C");
  b->Answer = false;
  c->SetActive(false);
  EXPECT_FALSE(list.ExecuteAll(-2));
  EXPECT_EQ(a->State(), toolstate::Executed);
  EXPECT_EQ(b->State(), toolstate::Error);
  EXPECT_EQ(c->State(), toolstate::Inactive);
  EXPECT_EQ(c->Runs, 0);
  EXPECT_EQ(list.ExecutionDepth(), 0);
  EXPECT_GE(a->GetResultFloat("AnalyzeTime"), 0.0);
}

TEST_F(ExecFixture, ToolExecutionImageIndexSelectsTools) {
  // Without images: tools of image -1 run for -1 and all-images; image-bound tools never.
  auto* none = Add<TCountTool>("None");
  none->ImageIndex = -1;
  auto* img0 = Add<TCountTool>("Img0");
  img0->ImageIndex = 0;
  list.ExecuteAll(-1);
  EXPECT_EQ(none->Runs, 1);
  EXPECT_EQ(img0->Runs, 0);
  list.ExecuteAll(-2147483647);
  EXPECT_EQ(none->Runs, 2);
  EXPECT_EQ(img0->Runs, 0);  // image beyond the cache: left as it was
  EXPECT_EQ(img0->State(), toolstate::Unknown);
  list.ExecuteAll(1);
  EXPECT_EQ(none->Runs, 2);
}

TEST_F(ExecFixture, ToolExecutionJumpsAndRangeEnds) {
  auto* a = Add<TCountTool>("A");
  auto* b = Add<TCountTool>("B");
  auto* c = Add<TCountTool>("C");
  a->Action = [&](TCountTool&) { list.SetNextIndex(2); };
  list.ExecuteAll(-2);
  EXPECT_EQ(b->Runs, 0);
  EXPECT_EQ(c->Runs, 1);
  a->Action = [&](TCountTool&) { list.SetNextIndex(-1); };
  list.ExecuteAll(-2);
  EXPECT_EQ(c->Runs, 1);
  a->Action = [&](TCountTool&) { list.SetNextIndex(0); };  // own index: no jump
  list.ExecuteAll(-2);
  EXPECT_EQ(a->Runs, 3);
  EXPECT_EQ(b->Runs, 1);
  a->Action = nullptr;
  list.ExecuteRange(1, 0, false, -2);  // last below first: only the first tool
  EXPECT_EQ(b->Runs, 2);
  EXPECT_EQ(c->Runs, 2);
}

// Each run tool is told as changed under its own index, also when it jumped elsewhere before
// the notice and when a tool of the list is run on its own.
TEST_F(ExecFixture, ChangeNoticesCarryTheRunToolsIndexThroughJumps) {
  std::vector<int> changed;
  TConnection conn = list.OnToolChanged.Connect([&](int i) { changed.push_back(i); });
  auto* a = Add<TCountTool>("A");
  Add<TCountTool>("B");
  auto* c = Add<TCountTool>("C");
  Add<TCountTool>("D");
  a->Action = [&](TCountTool&) { list.SetNextIndex(2); };
  c->Action = [&](TCountTool& t) {
    if (t.Runs == 1) list.SetNextIndex(1);
  };
  list.ExecuteAll(-2);
  EXPECT_EQ(changed, (std::vector<int>{0, 2, 1, 2, 3}));
  changed.clear();
  c->Action = [&](TCountTool&) { list.SetNextIndex(3); };  // beyond the range of one
  EXPECT_TRUE(list.ExecuteThisTool(*c));
  EXPECT_EQ(changed, (std::vector<int>{2}));
}

TEST_F(ExecFixture, ToolExecutionManualExecuteNeedsForce) {
  auto* a = Add<TCountTool>("A");
  a->ManualExecute = true;  // image -1: not tested for these
  a->ImageIndex = -1;
  list.ExecuteAll(-2);
  EXPECT_EQ(a->Runs, 1);
  EXPECT_TRUE(list.ExecuteThisTool(*a));
  EXPECT_EQ(a->Runs, 2);
}

// A manual tool on image 0 runs only when forced (ExecuteThisTool), and then on image 0.
TEST_F(ExecFixture, ToolExecutionManualToolOnImageZeroRunsOnlyWhenForced) {
  TBitmapList images;
  auto* bmp = new TXBitmap("g");
  bmp->SetPixelFormat(pf8bit);
  bmp->SetPalette(CreateGrayPalette());
  bmp->SetSize(6, 4);
  images.Add(std::unique_ptr<TBitmap>(bmp));
  TImageCache cache(&images);
  list.SetImageCache(&cache);
  auto* manual = Add<TCountTool>("Manual");
  manual->ImageIndex = 0;
  manual->ManualExecute = true;
  auto* plain = Add<TCountTool>("Plain");
  plain->ImageIndex = 0;
  void* seen = nullptr;
  manual->Action = [&](TCountTool&) { seen = cache.GetMatrix(0, manual->GetColorPlane()); };
  list.ExecuteAll(0);
  list.ExecuteAll(-2);
  EXPECT_EQ(manual->Runs, 0);
  EXPECT_EQ(plain->Runs, 2);
  EXPECT_TRUE(list.ExecuteThisTool(*manual));
  EXPECT_EQ(manual->Runs, 1);
  EXPECT_EQ(manual->State(), toolstate::Executed);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(plain->Runs, 2);
  EXPECT_TRUE(errors.empty());
  list.SetImageCache(nullptr);
}

// A threaded tool that throws: reported on this thread at the barrier, the thread ends
// normally and the next tool runs.
TEST_F(ExecFixture, ToolThreadExceptionIsReportedAtTheBarrier) {
  class TThrowTool : public TCountTool {
   public:
    TThrowTool(TChecker& c, const std::string& n) : TCountTool(c, n) { ThreadingAllowed = true; }
  };
  auto* bad = Add<TThrowTool>("Bad");
  bad->SetThreadExecute(true);
  bad->Action = [](TCountTool&) { throw std::runtime_error("worker failed"); };
  auto* next = Add<TCountTool>("Next");
  EXPECT_FALSE(list.ExecuteAll(-2));
  EXPECT_EQ(bad->Runs, 1);
  EXPECT_EQ(bad->State(), toolstate::Error);
  EXPECT_EQ(next->State(), toolstate::Executed);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("ERROR EXECUTING Bad [TCountTool] (worker failed)"), std::string::npos);
  EXPECT_EQ(list.ThreadQueueCount(), 0);
}

TEST_F(ExecFixture, ToolScriptProtocolBeginExecuteSkips) {
  auto* a = Add<TCountTool>("A");
  Script(*a, {"beginExecute"});
  host.Answers["beginExecute"] = "1";
  EXPECT_FALSE(list.ExecuteAll(-2));
  EXPECT_EQ(a->Runs, 0);
  EXPECT_EQ(a->State(), toolstate::Unknown);
}

TEST_F(ExecFixture, ToolScriptProtocolBeforeExecuteReplaces) {
  auto* a = Add<TCountTool>("A");
  Script(*a, {"beforeExecute"});
  host.Answers["beforeExecute"] = "1";
  EXPECT_TRUE(list.ExecuteAll(-2));
  EXPECT_EQ(a->Runs, 0);
  EXPECT_EQ(host.Calls["beforeExecute"], 1);
}

TEST_F(ExecFixture, ToolScriptProtocolAfterExecuteLoopsAndWarnsOnce) {
  auto* a = Add<TCountTool>("A");
  Script(*a, {"afterExecute"});
  host.Answers["afterExecute"] = "0";
  list.ExecuteAll(-2);
  EXPECT_EQ(a->Runs, 16384);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "A.afterExecute looped 16384 times");
  // "0" twice, then "1": three runs.
  int n = 0;
  a->Runs = 0;
  warnings.clear();
  host.OnCall = [&](const std::string& s) {
    if (s == "afterExecute") host.Answers[s] = ++n < 3 ? "0" : "1";
  };
  list.ExecuteAll(-2);
  EXPECT_EQ(a->Runs, 3);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ExecFixture, ToolScriptProtocolEndExecuteZeroFails) {
  auto* a = Add<TCountTool>("A");
  Script(*a, {"endExecute"});
  host.Answers["endExecute"] = "0";
  a->ReferenceValid = true;
  EXPECT_FALSE(list.ExecuteAll(-2));
  EXPECT_EQ(a->State(), toolstate::Error);
  EXPECT_FALSE(a->ReferenceValid);
  host.Answers["endExecute"] = "";  // a failed script counts as neither
  EXPECT_TRUE(list.ExecuteAll(-2));
  EXPECT_EQ(a->State(), toolstate::Executed);
}

TEST_F(ExecFixture, ToolScriptProtocolBeginExecuteNotRerunWhenNested) {
  auto* a = Add<TCountTool>("A");
  Script(*a, {"beginExecute"});
  host.Answers["beginExecute"] = "0";
  int depth = 0;
  a->Action = [&](TCountTool& t) {
    if (++depth == 1) list.ExecuteTool(t, nullptr, false);
  };
  list.ExecuteAll(-2);
  EXPECT_EQ(a->Runs, 2);
  EXPECT_EQ(host.Calls["beginExecute"], 1);
}

TEST_F(ExecFixture, ToolExecutionExceptionIsReportedAsErrorAndRangeGoesOn) {
  auto* a = Add<TCountTool>("A");
  auto* b = Add<TCountTool>("B");
  a->Action = [](TCountTool&) { throw std::runtime_error("boom"); };
  EXPECT_FALSE(list.ExecuteAll(-2));
  EXPECT_EQ(a->State(), toolstate::Error);
  EXPECT_EQ(b->State(), toolstate::Executed);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "ERROR EXECUTING A [TCountTool] (boom)");
  EXPECT_TRUE(infos.empty());
}

TEST_F(ExecFixture, ToolExecutionArrayFaultsAreReportedAndChainsCleared) {
  auto* a = Add<TCountTool>("A");
  a->Action = [](TCountTool& t) { _newArrChain(t.ArrState); };  // a scope left open
  int before = GlobalArrState->chainCount;
  EXPECT_FALSE(list.ExecuteAll(-2));
  EXPECT_EQ(a->State(), toolstate::Error);
  EXPECT_EQ(GlobalArrState->chainCount, before);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("KRAVIK ERROR after A.Execute [TCountTool] - (1/0)"),
            std::string::npos);
  // Scopes open around the run are not the tool's fault and stay open.
  errors.clear();
  a->Action = nullptr;
  {
    ArrScope outer(GlobalArrState);
    EXPECT_TRUE(list.ExecuteAll(-2));
    EXPECT_EQ(GlobalArrState->chainCount, before + 1);
  }
  EXPECT_TRUE(errors.empty());
}

// A library routine failing inside its trace: the box does not fit the matrix.
const char* FailSubMatr(kravik::ArrState st) {
  void* m = NewMatrAlign(st, ElementTypeTable[ti_uint8], 4, 4);
  EXPECT_EQ(kravik::_subMatr(st, m, 0, 0, 8, 8), nullptr);
  kravik::_delArr(st, m);
  return kravik::_errStr(st);
}

TEST_F(ExecFixture, ToolThatHandledTheLibraryErrorPassesAndALeftErrorIsReported) {
  auto* a = Add<TCountTool>("A");
  auto* b = Add<TCountTool>("B");
  // A reports and clears the library's error itself, as tools do, and goes on.
  a->Action = [](TCountTool& t) {
    const char* err = FailSubMatr(t.ArrState);
    ASSERT_NE(err, nullptr);
    t.ReportInfo(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(t.ArrState);
  };
  EXPECT_TRUE(list.ExecuteAll(-2));
  EXPECT_EQ(a->State(), toolstate::Executed);
  EXPECT_EQ(b->State(), toolstate::Executed);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(GlobalArrState->traceDepth, 0);
  // B leaves it: the framework reports text, open chains and trace depth, prints the trace
  // and clears them.
  a->Action = nullptr;
  b->Action = [](TCountTool& t) { FailSubMatr(t.ArrState); };
  static std::vector<std::string> printed;
  printed.clear();
  const kravik::ArrLogFunc savedLog = GlobalArrState->logFunc;
  kravik::_setLogFunc(GlobalArrState, [](const char* text) { printed.push_back(text); });
  EXPECT_FALSE(list.ExecuteAll(-2));
  kravik::_setLogFunc(GlobalArrState, savedLog);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].find("_subMatr"), std::string::npos) << printed[0];
  EXPECT_EQ(a->State(), toolstate::Executed);
  EXPECT_EQ(b->State(), toolstate::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("KRAVIK ERROR after B.Execute [TCountTool] - (_subMatr: box (0,0)-(8,8) "
                           "outside the 4 x 4 matrix/0/1)"),
            std::string::npos)
      << errors[0];
  EXPECT_EQ(_errStr(GlobalArrState), nullptr);
  EXPECT_EQ(GlobalArrState->traceDepth, 0);
  // Then the state is clean for the next run.
  errors.clear();
  b->Action = nullptr;
  EXPECT_TRUE(list.ExecuteAll(-2));
  EXPECT_TRUE(errors.empty());
}

TEST_F(ExecFixture, ToolThreadsRunInParallelAndTheNextToolWaits) {
  TSleepTool::MaxRunning = 0;
  std::vector<TSleepTool*> threaded;
  for (int i = 0; i < 8; ++i) {
    auto* t = Add<TSleepTool>("S" + std::to_string(i));
    t->SetThreadExecute(true);
    threaded.push_back(t);
  }
  auto* after = Add<TCountTool>("After");
  int doneWhenAfterRan = -1;
  after->Action = [&](TCountTool&) {
    doneWhenAfterRan = 0;
    for (auto* t : threaded) doneWhenAfterRan += t->State() == toolstate::Executed;
  };
  EXPECT_TRUE(list.ExecuteAll(-2));
  EXPECT_GT(TSleepTool::MaxRunning.load(), 1);  // the wall-clock gain is measured in bench/
  EXPECT_EQ(doneWhenAfterRan, 8);
  EXPECT_EQ(list.ThreadQueueCount(), 0);
  for (auto* t : threaded) {
    EXPECT_NE(t->ExecState, GlobalArrState);  // ran in a state of its own
    EXPECT_EQ(t->ArrState, GlobalArrState);   // and got its own back
    EXPECT_TRUE(isVec(t->Kept));              // kept arrays survive the thread
    EXPECT_GE(t->GetResultFloat("AnalyzeTime"), 45.0);
    _delArr(GlobalArrState, t->Kept);
  }
  // Reports made on the workers arrive on this thread, one per tool, each from its tool.
  EXPECT_EQ(infos.size(), 8u);
  std::vector<TCustomCheckerTool*> senders;
  list.OnInfo = [&](TReportSender* s, const std::string&) {
    senders.push_back(dynamic_cast<TCustomCheckerTool*>(s));
  };
  EXPECT_TRUE(list.ExecuteAll(-2));
  ASSERT_EQ(senders.size(), 8u);
  std::sort(senders.begin(), senders.end());
  std::vector<TCustomCheckerTool*> want(threaded.begin(), threaded.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(senders, want);
  for (auto* t : threaded) _delArr(GlobalArrState, t->Kept);
}

// A list that forbids threads runs its threaded tools on the calling thread, with their end
// steps; the flag reaches the inner lists of toolboxes at every depth.
TEST_F(ExecFixture, ForbiddenThreadsRunThreadedToolsOnTheCallingThread) {
  auto* s = Add<TSleepTool>("S");
  s->SetThreadExecute(true);
  auto* box = Add<testtools::TBoxTool>("Box");
  auto* inner = static_cast<testtools::TBoxTool*>(
      box->InnerList().InsertTool(0, CreateCheckerTool<testtools::TBoxTool>(box->InnerList(), "Inner")));
  list.SetThreadsAllowed(false);
  EXPECT_FALSE(box->InnerList().ThreadingAllowed);
  EXPECT_FALSE(inner->InnerList().ThreadingAllowed);
  EXPECT_TRUE(s->ThreadExecute);  // the tool's own setting is kept
  list.ExecuteAll(-2);
  EXPECT_EQ(s->ExecState, GlobalArrState);
  EXPECT_EQ(s->State(), toolstate::Executed);
  EXPECT_EQ(list.ThreadQueueCount(), 0);
  EXPECT_GE(s->GetResultFloat("AnalyzeTime"), 45.0);
  _delArr(GlobalArrState, s->Kept);
  list.SetThreadsAllowed(true);
  EXPECT_TRUE(inner->InnerList().ThreadingAllowed);
  EXPECT_TRUE(list.ExecuteAll(-2));
  EXPECT_NE(s->ExecState, GlobalArrState);
  _delArr(GlobalArrState, s->Kept);
}

TEST_F(ExecFixture, ToolThreadsHaveNoLimitAtTheBarrier) {
  std::vector<TSleepTool*> threaded;
  for (int i = 0; i < 70; ++i) {
    auto* t = Add<TSleepTool>("S" + std::to_string(i));
    t->SetThreadExecute(true);
    threaded.push_back(t);
  }
  EXPECT_TRUE(list.ExecuteAll(-2));
  for (auto* t : threaded) {
    EXPECT_EQ(t->State(), toolstate::Executed);
    _delArr(GlobalArrState, t->Kept);
  }
}

TEST_F(ExecFixture, ToolExecutionRefusesToFreeToolsWhileRunning) {
  auto* a = Add<TCountTool>("A");
  auto* b = Add<TCountTool>("B");
  TVrkXXInifile store("Vrk");
  a->Action = [&](TCountTool&) {
    list.DeleteTool(1);
    EXPECT_FALSE(list.DeleteTools({0}));
    list.Clear();
    EXPECT_FALSE(list.LoadTools(store, "Tools"));
  };
  list.ExecuteAll(-2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(b->Runs, 1);
  EXPECT_EQ(errors.size(), 4u);
  // Afterwards the edits work again.
  list.DeleteTool(1);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(ExecFixture, ToolScriptClassNamesAreUniqueAndRegisteredOnlyWithScripts) {
  auto* a = Add<TCountTool>("a.b");
  auto* b = Add<TCountTool>("a_b");
  EXPECT_FALSE(a->RegisterScriptClass());  // no script with text
  EXPECT_TRUE(a->ScriptInstance.empty());
  std::string answer;
  EXPECT_FALSE(a->RunScript("beginExecute", "", answer));
  Script(*a, {"init"});
  Script(*b, {"init"});
  EXPECT_EQ(a->ScriptInstance, "pya_b");
  EXPECT_EQ(b->ScriptInstance, "pya_b1");
  EXPECT_EQ(host.Calls["init"], 2);  // run after each registration
}

// A fault that reaches the tool is told in the script's own terms (its line, the offset
// without the class's indent) to the open frame's script view and in the report.
TEST_F(ExecFixture, ToolScriptFaultsAreToldAtTheScriptsOwnLine) {
  auto* a = Add<TCountTool>("A");
  std::vector<std::tuple<std::string, std::string, int>> told;
  a->OnScriptError = [&](const std::string& s, const std::string& m, int line) { told.emplace_back(s, m, line); };
  AddScript(*a, "init");
  AddScript(*a, "beginExecute");
  // The class text: 3 lines of its own, "init" on lines 4 and 5, "beginExecute" on 6 and 7.
  host.ExecError = "SyntaxError: invalid syntax (A, line 7) offset 11";
  EXPECT_FALSE(a->RegisterScriptClass());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::make_tuple(std::string("beginExecute"),
                                     std::string("SyntaxError: invalid syntax (A, line 2) offset 9"), 2));
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(EndsWith(errors.back(),
                       "Error registering tool script class for A - Error in beginExecute - SyntaxError: "
                       "invalid syntax (A, line 2) offset 9"))
      << errors.back();
  EXPECT_EQ(a->Scripts().FindScript("beginExecute")->RunState, 2);

  host.ExecError.clear();
  ASSERT_TRUE(a->RegisterScriptClass());
  told.clear();
  host.EvalErrors["beginExecute"] = "NameError: name 'x' is not defined (line 7)";
  std::string answer;
  EXPECT_FALSE(a->RunScript("beginExecute", "", answer));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::make_tuple(std::string("beginExecute"),
                                     std::string("NameError: name 'x' is not defined (line 2)"), 2));
  EXPECT_TRUE(EndsWith(errors.back(), "Error executing script A.beginExecute - NameError: name 'x' is not defined (line 2)"))
      << errors.back();
}

TEST(ToolScriptListTest, CommaTextRoundTrips) {
  std::vector<std::vector<std::string>> cases = {
      {}, {"a"}, {"def f(self):", "  return 1"}, {"", "x"}, {"say \"hi\", then", ""}};
  for (const auto& c : cases) EXPECT_EQ(FromCommaText(ToCommaText(c)), c);
  EXPECT_EQ(FromCommaText("a,b c"), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace zyl
