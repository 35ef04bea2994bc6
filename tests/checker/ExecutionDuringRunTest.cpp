// Execution beside an open configuration frame and a tool-set load asked for during a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ToolSettings.h"
#include "foundation/VrkXXInifile.h"

namespace zyl {
namespace {

// Answers "inst.script()" calls from a table and counts them.
class TTableScriptHost : public IToolScriptHost {
 public:
  std::string EvalString(const std::string&, const std::string& text) override {
    size_t dot = text.find('.');
    size_t paren = text.find('(');
    std::string script = text.substr(dot + 1, paren - dot - 1);
    ++Calls[script];
    auto it = Answers.find(script);
    return it == Answers.end() ? "" : it->second;
  }
  bool ExecStrings(const std::string&, const std::vector<std::string>&) override { return true; }
  std::map<std::string, std::string> Answers;
  std::map<std::string, int> Calls;
};

class TFrameThreadTool : public TCustomCheckerTool {
 public:
  TFrameThreadTool(TChecker& c, const std::string& n) : TCustomCheckerTool(c, n) {
    ThreadingAllowed = true;
  }
  std::string ClassName() const override { return "TFrameThreadTool"; }
  void DefineItems() override {}
  bool Execute(void*) override {
    ++Runs;
    if (Action) Action();
    return true;
  }
  int Runs = 0;
  std::function<void()> Action;
};

struct ExecutionFixture : ::testing::Test {
  TTableScriptHost host;
  std::vector<std::string> messages;
  TVrkXXInifile store{"Vrk"};
  TChecker list;
  ExecutionFixture() {
    list.ScriptHost = &host;
    auto note = [this](void*, const std::string& t) { messages.push_back(t); };
    list.OnInfo = note;
    list.OnWarning = note;
    list.OnError = note;
    list.OnGetConfigStore = [this](TChecker&, IXInifile*& st, std::string& sec) {
      st = &store;
      sec = "Tools";
    };
  }
  TFrameThreadTool* Add(const std::string& name) {
    auto t = CreateCheckerTool<TFrameThreadTool>(list, name);
    t->ImageIndex = -1;
    return static_cast<TFrameThreadTool*>(list.InsertTool(list.Count(), std::move(t)));
  }
  void Script(TCustomCheckerTool& t, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      TToolScript* s = t.Scripts().FindScript(n);
      ASSERT_NE(s, nullptr);
      s->Lines = {std::string("def ") + n + "(self):", "  return 0"};
    }
    ASSERT_TRUE(t.RegisterScriptClass());
  }
};

// A threaded tool that runs directly because its configuration frame is open skips the
// end-of-run steps: no "endExecute" and no timing; the thread path still runs them.
TEST_F(ExecutionFixture, ThreadedToolWithOpenFrameSkipsEndSteps) {
  auto* t = Add("T");
  t->SetThreadExecute(true);
  ASSERT_TRUE(t->ThreadExecute);
  Script(*t, {"endExecute"});
  host.Answers["endExecute"] = "0";

  t->ConfigFrameOpen = true;
  EXPECT_TRUE(list.ExecuteAll(-2));
  EXPECT_EQ(t->Runs, 1);
  EXPECT_EQ(list.ThreadQueueCount(), 0);
  EXPECT_EQ(host.Calls["endExecute"], 0);
  EXPECT_EQ(t->State(), toolstate::Executed);

  t->ConfigFrameOpen = false;
  EXPECT_FALSE(list.ExecuteAll(-2));  // collected at the barrier, where "0" fails it
  EXPECT_EQ(t->Runs, 2);
  EXPECT_EQ(host.Calls["endExecute"], 1);
  EXPECT_EQ(t->State(), toolstate::Error);
}

// Loading a tool-set file while the list executes is refused before the list's store is
// touched: the store keeps mirroring the tools that stay.
TEST_F(ExecutionFixture, LoadFromFileDuringARunIsRefusedAndKeepsTheStore) {
  auto* a = Add("A");
  Add("B");
  std::string text;
  list.SaveToText(text);
  ASSERT_TRUE(store.SectionExists("Tools.A"));
  const std::string before = store.GetSectionXml("Tools");
  std::string missing =
      (std::filesystem::temp_directory_path() / "zyl_rexec_no_such_set.vrk").string();
  std::filesystem::remove(missing);
  bool answer = true;
  a->Action = [&] { answer = list.LoadFromFile(missing, ""); };
  list.ExecuteAll(-2);
  EXPECT_FALSE(answer);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(store.GetSectionXml("Tools"), before);
  EXPECT_FALSE(messages.empty());
}

}  // namespace
}  // namespace zyl
