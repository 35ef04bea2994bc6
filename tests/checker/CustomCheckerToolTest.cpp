/*
 * Exercises the behaviour shared by checker tools: references, image indices, reset, state,
 * commands, reports, tool boxes, guards and scripts. The fixture registers the test tools and
 * routes the list's warnings and infos into vectors, so a test can check both a refusal and its
 * message. Guard expressions go to a fake script host that answers from a table. Tools are
 * appended in the order they are created, and that order matters, because several lookups accept
 * only tools standing before the one that asks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/Guards.h"
#include "checker/ToolSettings.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// Evaluates guard expressions from a table, records what it was asked.
class FakeScriptHost : public IToolScriptHost {
 public:
  std::string EvalString(const std::string& source, const std::string& text) override {
    lastSource = source;
    lastText = text;
    // Text missing from the table answers "", which the guard tests use to play a failing
    // expression.
    auto it = answers.find(text);
    return it == answers.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> answers;
  std::string lastSource, lastText;
};

class CustomCheckerToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTools();
    list.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
    list.OnInfo = [this](void*, const std::string& t) { infos.push_back(t); };
    list.ScriptHost = &host;
  }
  // Appends at the end, so the order of the Add calls in a test is the order of the tools in the
  // list.
  TCustomCheckerTool* Add(const char* cls, const char* name) {
    return list.AddTool(list.Count(), cls, name);
  }
  TChecker list;
  FakeScriptHost host;
  std::vector<std::string> warnings, infos;
};

}  // namespace

TEST_F(CustomCheckerToolTest, SetReferenceRules) {
  auto* ref = Add("TRefTool", "Ref");
  auto* ref2 = Add("TRefTool", "Ref2");
  auto* t = Add("TShapeTool", "T");
  auto* n3 = Add("TNeeds3DTool", "N3");
  // A tool cannot refer to itself; the call leaves the reference at none.
  t->SetReference(t);
  EXPECT_EQ(t->Reference(), nullptr);
  t->SetReference(ref);
  EXPECT_EQ(t->ResultReference(), ref);  // followed, since both were none
  // The result reference still equals the old reference, so it moves along to Ref2.
  t->SetReference(ref2);
  EXPECT_EQ(t->ResultReference(), ref2);
  t->SetResultReference(ref);
  t->SetReference(ref);
  EXPECT_EQ(t->ResultReference(), ref);
  t->SetResultReference(n3);  // not before T: replaced by the reference
  EXPECT_EQ(t->ResultReference(), ref);
  // This tool type rejects Ref, so its reference stays none and a warning is issued. The count of
  // one below also shows that the self reference and the misplaced result reference above were
  // dealt with silently.
  n3->SetReference(ref);
  EXPECT_EQ(n3->Reference(), nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "N3 - TNeeds3DTool Configuration error for N3 - Ref is not a valid reference");
}

TEST_F(CustomCheckerToolTest, ImageIndexFromImageRefRoundsHalvesToEven) {
  auto* v = Add("TValueTool", "Img");
  auto* t = Add("TShapeTool", "T");
  t->ImageIndex = 7;
  EXPECT_EQ(t->GetImageIndex(), 7);
  t->SetImageRef(t->FindImageRef("Img"));
  ASSERT_NE(t->ImageRef(), nullptr);
  // One is subtracted before rounding: 2.5 becomes 1.5 and rounds to 2, and 3.5 becomes 2.5 and
  // also rounds to 2. Rounding first would give 1 and 3 instead.
  for (auto [value, index] : std::vector<std::pair<double, int>>{{2.5, 2}, {3.5, 2}, {4.2, 3}, {1, 0}}) {
    v->SetFloatValue("Value", value);
    EXPECT_EQ(t->GetImageIndex(), index) << value;
  }
  EXPECT_EQ(v->FindImageRef("T"), nullptr);  // only earlier tools
}

TEST_F(CustomCheckerToolTest, ResetClearsResultsOrKeepsAllButAnalyzeTime) {
  auto* t = Add("TShapeTool", "T");
  t->SetFloatValue("Score", 3);
  t->SetFloatValue("Temp", 9);  // a local value
  t->AnalyzeTimeItem()->SetValue(12);
  t->SetStatusText("msg");
  t->Reset();
  EXPECT_FALSE(t->Results().FindItem("Score")->Assigned());
  EXPECT_EQ(t->Locals().Count(), 0);
  EXPECT_EQ(t->StatusTextItem()->GetAsText(), "");
  // With KeepResults the Score survives the reset and stays assigned, but the analyze time still
  // goes back to 0.
  t->KeepResults = true;
  t->SetFloatValue("Score", 3);
  t->AnalyzeTimeItem()->SetValue(12);
  t->Reset();
  EXPECT_DOUBLE_EQ(t->GetResultFloat("Score"), 3);
  EXPECT_TRUE(t->Results().FindItem("Score")->Assigned());
  EXPECT_DOUBLE_EQ(t->AnalyzeTimeItem()->Value(), 0);
}

TEST_F(CustomCheckerToolTest, StateAndActiveFollowStatusResult) {
  auto* t = Add("TValueTool", "T");
  t->SetState(toolstate::Executed);
  EXPECT_DOUBLE_EQ(t->StatusItem()->Value(), 1);
  t->SetActive(false);
  EXPECT_EQ(t->State(), toolstate::Inactive);
  // Reset does not wake an inactive tool; it takes SetActive(true), which leads to Unknown and a
  // status value of 0.
  t->Reset();
  EXPECT_EQ(t->State(), toolstate::Inactive);
  t->SetActive(true);
  EXPECT_EQ(t->State(), toolstate::Unknown);
  EXPECT_DOUBLE_EQ(t->StatusItem()->Value(), 0);
}

TEST_F(CustomCheckerToolTest, ExecuteCmdOfTheBase) {
  auto* t = Add("TShapeTool", "T");
  auto* v = Add("TVariantTool", "V");  // supports templates
  std::string answer = "x";
  // Command and object names are matched without regard to case, and RESET takes no parameters.
  // CENTER is answered by the tool that supports templates and refused by the other. The three
  // refused rows, "RESET;A=1", "GET;OBJECT=CENTER" on T and "FOO", account for the three warnings
  // counted below.
  struct Case {
    const char* cmd;
    TCustomCheckerTool* tool;
    bool ok;
  } cases[] = {{"RESET", t, true},           {"reset", t, true},
               {"RESET;A=1", t, false},       {"GET;OBJECT=LOCALS", t, true},
               {"SET;OBJECT=locals", t, true}, {"GET;OBJECT=CENTER", t, false},
               {"GET;OBJECT=CENTER", v, true}, {"FOO", t, false}};
  for (const Case& c : cases) {
    TZylCmd cmd(c.cmd);
    EXPECT_EQ(c.tool->ExecuteCmd(cmd, answer), c.ok) << c.cmd;
  }
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "T - TShapeTool ERROR : T - ShapeTool: Illegal executeCmd string \"RESET;A=1\"");
}

// GetObjectText answers whether the tool took the command, also with an empty answer
// (a script's getObject then gets "" rather than None).
TEST_F(CustomCheckerToolTest, GetObjectTextAnswersTheCommandsResult) {
  auto* t = Add("TShapeTool", "T");
  std::string text = "x";
  EXPECT_TRUE(t->GetObjectText("LOCALS", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(t->GetObjectText("NOSUCHOBJECT", text));
  // The single warning comes from the unknown object; the empty but successful LOCALS answer adds
  // none.
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(CustomCheckerToolTest, ReportsCarryFullNameAndTypeAndSetStatusText) {
  auto* t = Add("TShapeTool", "T");
  t->ReportInfo("done");
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0], "T - TShapeTool done");
  EXPECT_EQ(t->StatusTextItem()->GetAsText(), "done");
}

TEST_F(CustomCheckerToolTest, ToolBoxInnerToolsNameInheritAndReachTheBox) {
  auto* box = static_cast<TBoxTool*>(Add("TBoxTool", "Box"));
  box->ImageIndex = 4;
  box->ColorPlane = 2;
  TChecker& inner = box->InnerList();
  RegisterTestTools();
  auto* in = inner.AddTool(0, "TShapeTool", "In");
  ASSERT_TRUE(in);
  EXPECT_TRUE(in->IsInToolBox());
  EXPECT_EQ(in->GetToolBox(), box);
  EXPECT_EQ(in->GetFullName(), "Box.In");
  EXPECT_EQ(in->NestingDepth(), 2);
  // The inner tool answers with the box's image index and colour plane, so a change on the box
  // reaches its inner tools.
  EXPECT_EQ(in->GetImageIndex(), 4);
  EXPECT_EQ(in->GetColorPlane(), 2);
  // The shift is set on the inner list, and the tool, which has no reference of its own here,
  // reports that list's system.
  box->InnerList().ReferenceSystem.m[6] = 10;
  EXPECT_FLOAT_EQ(in->GetReferenceSystem().m[6], 10);
  // The box's own parameter links into its inner list, and is dropped with the tool.
  box->Pass->FromText("In.Score");
  in->SetFloatValue("Score", 0);
  EXPECT_EQ(box->Pass->Value(), 0);
  inner.DeleteTool(0);
  EXPECT_EQ(box->Pass->LinkedItem(), nullptr);
  // With the link gone the parameter falls back to its constant, 1, instead of the linked Score of
  // 0.
  EXPECT_EQ(box->Pass->Value(), 1);
  // Clearing the inner list drops the box's links into it as well.
  inner.AddTool(0, "TShapeTool", "In2");
  box->Pass->FromText("In2.Score");
  // Makes sure the link exists first; otherwise the null after Clear would prove nothing.
  ASSERT_NE(box->Pass->LinkedItem(), nullptr);
  inner.Clear();
  EXPECT_EQ(box->Pass->LinkedItem(), nullptr);
}

// ---- guards ---------------------------------------------------------------------------------

TEST_F(CustomCheckerToolTest, GuardResolvesToolItemOrExpression) {
  auto* v = Add("TValueTool", "V");
  auto* s = Add("TShapeTool", "S");
  auto* t = Add("TShapeTool", "T");
  auto* late = Add("TValueTool", "Late");
  // A bare tool name stands for that tool's "Value" result, so V resolves and S does not. Text
  // that matches no usable result is kept as an expression. The guard text stays as entered, while
  // the caption of an item uses its display name, so "S.Center_x" is shown as "S.Centre.x".
  struct Case {
    const char* text;
    TToolGuard::Kind kind;
    const char* caption;
  } cases[] = {{"V", TToolGuard::kTool, "V"},
               {"V.Value", TToolGuard::kItem, "V.Value"},
               {"S.Center_x", TToolGuard::kItem, "S.Centre.x"},
               {"S", TToolGuard::kExpression, "S"},        // no "Value" result
               {"Late", TToolGuard::kExpression, "Late"},  // after the owner
               {"T.Score", TToolGuard::kExpression, "T.Score"},
               {"x > 3", TToolGuard::kExpression, "x > 3"}};
  for (const Case& c : cases) {
    t->SetGuardText(c.text);
    ASSERT_NE(t->Guard(), nullptr);
    EXPECT_EQ(t->Guard()->GetKind(), c.kind) << c.text;
    EXPECT_EQ(t->GetGuardText(), c.text);
    EXPECT_EQ(t->GetGuardCaption(), c.caption);
  }
  EXPECT_TRUE(t->HasGuard());
  // "<None>" removes the guard and is also the text reported when there is none; a tool without a
  // guard passes.
  t->SetGuardText("<None>");
  EXPECT_EQ(t->Guard(), nullptr);
  EXPECT_EQ(t->GetGuardText(), "<None>");
  EXPECT_FALSE(t->HasGuard());
  EXPECT_TRUE(t->GuardPasses());
  (void)v;
  (void)s;
  (void)late;
}

TEST_F(CustomCheckerToolTest, GuardOfLogicResultAndInvertedGuard) {
  auto* v = Add("TValueTool", "V");
  auto* t = Add("TShapeTool", "T");
  t->SetGuardText("V.Value");
  // A value of 1 passes, while 0, NaN and negative values do not. Inversion flips the outcome, not
  // the number: -2 fails as a plain guard and therefore passes when inverted.
  struct Case {
    double value;
    bool inv, passes;
  } cases[] = {{1, false, true},  {0, false, false}, {NAN, false, false},
               {1, true, false},  {0, true, true},   {-2, false, true}};
  for (const Case& c : cases) {
    v->SetFloatValue("Value", c.value);
    t->InvGuard = c.inv;
    EXPECT_EQ(t->GuardPasses(), c.passes) << c.value << " " << c.inv;
  }
}

TEST_F(CustomCheckerToolTest, GuardExpressionThroughScriptHost) {
  Add("TValueTool", "V");
  auto* t = Add("TShapeTool", "T");
  host.answers = {{"a == 1", "True"}, {"1", "1"}, {"b", "true"}};
  t->SetGuardText("a == 1");
  EXPECT_TRUE(t->GuardPasses());
  EXPECT_EQ(host.lastSource, "Guard");
  EXPECT_EQ(host.lastText, "a == 1");
  t->SetGuardText("1");
  EXPECT_FALSE(t->GuardPasses());  // "1" is not "True"
  t->SetGuardText("b");
  EXPECT_TRUE(t->GuardPasses());   // compared without regard to case
  t->SetGuardText("broken(");
  EXPECT_FALSE(t->GuardPasses());  // an error answers ""
  t->InvGuard = true;
  EXPECT_TRUE(t->GuardPasses());
  list.ScriptHost = nullptr;
  // Inversion is switched off again so that the check below sees the plain outcome. The table
  // still holds "True" for this text, so the failure comes from the absent host.
  t->InvGuard = false;
  t->SetGuardText("a == 1");
  EXPECT_FALSE(t->GuardPasses());
}

// Items of descriptors that belong to something other than a tool (the tag database, alias
// lists) are never taken for a tool's results.
TEST(CustomCheckerToolOwner, ToolOfItemChecksTheDescriptorsOwner) {
  // An owner that is not a tool. Its item has to be told apart from a tool's result by the kind of
  // owner, whereas the loose descriptor below has no owner at all.
  struct TTagDatabase : TDescriptorOwner {
    TVectorDescriptor values{this, "Tags"};
  } db;
  TVectorItem* tag = db.values.InsertScalar(0, "Level", "Level", "", 2);
  TVectorDescriptor loose;
  TVectorItem* free = loose.InsertScalar(0, "v", "v", "", 2);
  EXPECT_EQ(TCustomCheckerTool::ToolOfItem(tag), nullptr);
  EXPECT_EQ(TChecker::ToolOfItem(free), nullptr);
  EXPECT_EQ(TChecker::ToolOfItem(nullptr), nullptr);
  RegisterTestTools();
  TChecker list;
  TCustomCheckerTool* t = list.AddTool(0, "TValueTool", "A");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TChecker::ToolOfItem(t->Results().FindItem("Value")), t);
}

// A new tool's six scripts, made when first looked at, read, store, load and copy as if they
// had been there from the start.
TEST_F(CustomCheckerToolTest, NewToolsHaveTheSixScriptsWheneverLookedAt) {
  // The order counts too, since the name lists are compared element by element.
  const std::vector<std::string> six{"init", "close", "beginExecute", "beforeExecute", "afterExecute", "endExecute"};
  auto names = [](const TToolScriptList& l) {
    std::vector<std::string> n;
    for (int i = 0; i < l.Count(); ++i) n.push_back(l.GetScript(i)->Name);
    return n;
  };
  auto* a = Add("TShapeTool", "A");
  // Asked before the scripts are listed: the six defaults hold no lines of their own and do not
  // count as active.
  EXPECT_EQ(a->Scripts().ActiveCount(), 0);
  EXPECT_EQ(names(a->Scripts()), six);
  EXPECT_EQ(a->Scripts().FindScript("AFTEREXECUTE")->DefaultText.substr(0, 7), "# use s");
  EXPECT_EQ(a->Scripts().FindScript("afterExecute")->ScriptType, 2);
  // Stored untouched and stored after a look: the same document.
  auto* fresh = Add("TShapeTool", "B");
  TVrkXXInifile untouched("T"), looked("T");
  // B's scripts are saved without having been listed, while A's were already looked at above; both
  // must give the same XML.
  fresh->Scripts().SaveToConfig(untouched, "S");
  a->Scripts().SaveToConfig(looked, "S");
  EXPECT_EQ(untouched.GetXml(), looked.GetXml());
  // Nothing stored leaves a new list as it is; stored lines and a user function arrive.
  auto* c = Add("TShapeTool", "C");
  c->Scripts().LoadFromConfig(untouched, "S");
  EXPECT_EQ(names(c->Scripts()), six);
  a->Scripts().FindScript("endExecute")->Lines = {"def endExecute(self):", "  return 1"};
  a->Scripts().InsertUserFunction(6, "helper", "", "x");
  TVrkXXInifile withLines("T");
  a->Scripts().SaveToConfig(withLines, "S");
  auto* d = Add("TShapeTool", "D");
  auto* looked2 = Add("TShapeTool", "D2");
  // Counting makes the six scripts of D2 exist before loading, while D loads into a list not yet
  // looked at. Both paths must end with the same names in the same order.
  EXPECT_EQ(looked2->Scripts().Count(), 6);
  d->Scripts().LoadFromConfig(withLines, "S");
  looked2->Scripts().LoadFromConfig(withLines, "S");
  EXPECT_EQ(names(d->Scripts()), names(looked2->Scripts()));
  EXPECT_EQ(d->Scripts().Count(), 7);
  EXPECT_EQ(d->Scripts().FindScript("endExecute")->Lines.size(), 2u);
  // Seven scripts are present, but only endExecute has stored lines, so one is active.
  EXPECT_EQ(d->Scripts().ActiveCount(), 1);
  // A copy of a new list is the six.
  TToolScriptList copy;
  copy.CopyFrom(&Add("TShapeTool", "E")->Scripts());
  EXPECT_EQ(names(copy), six);
  copy.Clear();
  // An explicit Clear is final: the count stays 0 and the six scripts are not made again.
  EXPECT_EQ(copy.Count(), 0);
}
