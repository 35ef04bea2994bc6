/*
 * Checks that the data tools work together in one list: registration, a logic result that guards
 * another tool, results linked as inputs, and a tool set that is saved, loaded and looped. The
 * tests put values into external tools at the head of the list and run it from the top. Later
 * tools read the results of earlier ones through links, so list order decides what a tool sees.
 * Values and jump counts outlive a run, so ResetAll is called wherever a test needs the state of a
 * new inspection.
 */
#include <algorithm>
#include <cmath>

#include "DataToolsFixture.h"
#include "checker/CheckerClassList.h"
#include "checker/DynVar.h"
#include "checker/Guards.h"
#include "tools/data/ExternalLogic.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/Goto.h"
#include "tools/data/LinearScaleTool.h"
#include "tools/data/LogicPackTool.h"
#include "tools/data/LogicTool.h"
#include "tools/data/SimpleMathTool.h"

using namespace zyl;
using namespace zyl::datatest;

TEST(DataToolsRegistrationTest, EveryClassIsRegisteredWithItsIdGroupAndFrame) {
  // No fixture registers the classes for this test, so it does so itself. The fixture's SetUp
  // makes the same call before each of its tests, so the call has to succeed again when the
  // classes are already registered in the process.
  ASSERT_TRUE(RegisterDataTools());
  struct Entry {
    const char* cls;
    int id;
    const char* group;
    const char* frame;
  } entries[] = {
      {"TLogicTool", 1, "Basic", "TLogicToolConfig"},
      {"TLogicPackTool", 18, "Data", "TLogicPackToolConfig"},
      {"TGoto", 59, "Basic", "TGotoConfig"},
      {"TSeparator", 102, "Basic", "TSeparatorConfig"},
      {"TExternalScalar", 2, "Data", "TExternalScalarConfig"},
      {"TExternalLogic", 14, "Data", "TExternalScalarConfig"},
      {"TExternalText", 40, "Data", "TExternalTextConfig"},
      {"TSimpleMathTool", 21, "Basic", "TSimpleMathToolConfig"},
      {"TLinearScaleTool", 4, "Data", "TLinearScaleToolConfig"},
  };
  TCheckerClassList& reg = CheckerClassList();
  TChecker list;
  for (const Entry& e : entries) {
    ASSERT_NE(reg.FindClass(e.cls), nullptr) << e.cls;
    EXPECT_EQ(reg.GetId(e.cls), e.id) << e.cls;
    EXPECT_EQ(ToolGroupName(reg.GetGroup(e.cls)), e.group) << e.cls;
    EXPECT_EQ(DataToolConfigFrameClass(e.cls), e.frame);
    // Creating a tool of each class goes further than the lookups above: it shows that the
    // registered entry really builds an object of that class.
    TCustomCheckerTool* t = list.AddTool(list.Count(), e.cls, std::string("T") + e.cls);
    ASSERT_NE(t, nullptr) << e.cls;
    EXPECT_EQ(t->ClassName(), e.cls);
  }
  EXPECT_EQ(ToolTypeName("TLogicTool"), "LogicTool");
  EXPECT_EQ(ToolTypeName("TGoto"), "Goto");
  EXPECT_EQ(DataToolConfigFrameClass("TNotADataTool"), "");
}

namespace {

class DataToolsIntegrationTest : public DataToolsFixture {};

}  // namespace

TEST_F(DataToolsIntegrationTest, LogicResultGuardsAnotherTool) {
  auto* flag = Add<TExternalLogic>("TExternalLogic", "Flag");
  auto* logic = Add<TLogicTool>("TLogicTool", "Logic");
  auto* m = Add<TSimpleMathTool>("TSimpleMathTool", "Math");
  TLogicItem c;
  c.Parameter = flag->Results().FindItem("Value");
  logic->Items = {c};
  m->ValueA = 1;
  m->ValueB = 2;
  m->SetGuardText("Logic");
  ASSERT_EQ(m->Guard()->Tool(), logic);
  EXPECT_TRUE(m->DependsOn(logic));

  flag->SetValue(1);
  list.ResetAll();
  EXPECT_EQ(Run(list), (std::vector<std::string>{"Flag", "Logic", "Math"}));
  EXPECT_EQ(m->GetResultFloat("Value"), 3);

  // Run lists only tools that ended as Executed or Error, so the guarded Math is missing from the
  // order.
  flag->SetValue(0);
  list.ResetAll();
  EXPECT_EQ(Run(list), (std::vector<std::string>{"Flag", "Logic"}));
  EXPECT_EQ(m->State(), toolstate::Guarded);
  EXPECT_TRUE(logic->ReferenceValid);  // valid also when its outcome is 0

  // The external logic value itself guards as well; inverted guard runs on 0.
  m->SetGuardText("Flag");
  m->InvGuard = true;
  list.ResetAll();
  EXPECT_EQ(Run(list).back(), "Math");
}

TEST_F(DataToolsIntegrationTest, ArithmeticInputLinkedToAnExternalScalar) {
  auto* x = Add<TExternalScalar>("TExternalScalar", "X");
  auto* gain = Add<TExternalScalar>("TExternalScalar", "Gain");
  auto* m = Add<TSimpleMathTool>("TSimpleMathTool", "Math");
  auto* s = Add<TLinearScaleTool>("TLinearScaleTool", "Scale");
  ASSERT_TRUE(m->LinkA("X.Value"));
  m->ValueB = 10;
  m->Operator = TSimpleMathTool::opPercent;  // X as a percentage of 10
  s->SetReference(m);
  ASSERT_TRUE(s->SetInput("Value"));
  s->Coefficient->FromText("Gain.Value");
  ASSERT_EQ(s->Coefficient->LinkedItem(), gain->Results().FindItem("Value"));
  // 2 is 20 percent of 10, and Scale multiplies that by the linked 0.5 to give 10. With X at 5 it
  // is 50 percent, scaled to 25.
  x->SetValue(2);
  gain->SetValue(0.5);
  list.ResetAll();
  Run(list);
  EXPECT_EQ(m->GetResultFloat("Value"), 20);
  EXPECT_EQ(s->GetResultFloat("Value"), 10);
  x->SetValue(5);
  list.ResetAll();
  Run(list);
  EXPECT_EQ(s->GetResultFloat("Value"), 25);
}

// A tool set of only these tools, saved, reloaded into a fresh list and run headless.
TEST_F(DataToolsIntegrationTest, ToolSetSavedReloadedAndExecuted) {
  auto* limit = Add<TExternalScalar>("TExternalScalar", "Limit");
  auto* counter = Add<TExternalScalar>("TExternalScalar", "Counter");
  auto* inc = Add<TSimpleMathTool>("TSimpleMathTool", "Inc");
  Add("TSeparator", "Sep");
  auto* ok = Add<TLogicTool>("TLogicTool", "Ok");
  auto* big = Add<TLogicTool>("TLogicTool", "Big");
  auto* pack = Add<TLogicPackTool>("TLogicPackTool", "Pack");
  auto* loop = Add<TGoto>("TGoto", "Loop");
  // Limit is saved without its current value, so the loaded tool starts from InitialValue 3. That
  // 3 serves both as the minimum of Big and as the jump limit of Loop.
  limit->Persistant = false;
  limit->InitialValue = 3;
  counter->InitValueOnReset = true;
  counter->InitialValue = 0;
  inc->LinkA("Counter.Value");
  inc->ValueB = 1;
  TLogicItem c;
  c.Parameter = inc->Results().FindItem("Value");
  c.UseMaxValue = true;
  c.MaxValue = 2;
  ok->Items = {c};
  // Ok holds its own copy of c, and c still carries those settings, so the maximum is switched off
  // before c becomes the condition of Big.
  c.UseMaxValue = false;
  c.UseMinValue = true;
  c.MinParam = limit->Results().FindItem("Value");
  big->Items = {c};
  // Item order fixes the bits: Ok is bit 0 and the inverted Big is bit 1, so two set bits give 1 +
  // 2 = 3.
  pack->Items = {{ok, false}, {big, true}};
  loop->Destination->Constant = "Inc";
  loop->MaxCnt->SetLinkedItem(limit->Results().FindItem("Value"));

  TChecker fresh;
  // Hooked before loading, so that configuration errors raised by the load are collected as well.
  Hook(fresh);
  Load(fresh, Save(list));
  ASSERT_EQ(fresh.Count(), 8);
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto* rc = dynamic_cast<TExternalScalar*>(fresh.FindTool("Counter"));
  auto* rinc = dynamic_cast<TSimpleMathTool*>(fresh.FindTool("Inc"));
  auto* rpack = dynamic_cast<TLogicPackTool*>(fresh.FindTool("Pack"));
  auto* rloop = dynamic_cast<TGoto*>(fresh.FindTool("Loop"));
  ASSERT_TRUE(rc && rinc && rpack && rloop);

  // Inc computes Counter + 1 but nothing writes it back: each pass gives 1, so Ok stays
  // true and Big (Inc >= Limit = 3) false; the loop runs the block Limit + 1 times.
  fresh.ResetAll();
  auto order = Run(fresh);
  EXPECT_EQ(std::count(order.begin(), order.end(), "Inc"), 4);
  EXPECT_EQ(rinc->GetResultFloat("Value"), 1);
  EXPECT_EQ(rpack->GetResultFloat("Value"), 3);  // Ok = 1, Big inverted = 1
  EXPECT_EQ(rpack->GetResultFloat("NOk"), 2);
  EXPECT_EQ(rloop->GetResultFloat("Count"), 3);

  // A script raises the counter; the host's inspection reset sets it back to 0.
  rc->SetValue(5);
  Run(fresh);  // no reset: the loop limit is used up, one pass
  EXPECT_EQ(rinc->GetResultFloat("Value"), 6);
  EXPECT_EQ(rpack->GetResultFloat("Value"), 0);  // Ok false, Big true inverted
  fresh.ResetAll();
  EXPECT_EQ(rc->Value(), 0);
}
