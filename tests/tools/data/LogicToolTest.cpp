/*
 * Tests the logic tool, which combines conditions on other tools' results into 0 or 1, and the
 * logic pack, which gathers such outcomes as bits of one number. A condition goes through fixed
 * stages: the value is tested against its limits or for non-zero, an undefined value takes
 * TrueOnUndef instead, then the condition's own inversion applies. The tool then joins the
 * conditions by AND or OR, inverts the whole if asked, and lets the manual setting override it.
 * Conditions and pack items refer to tools by pointer, so the tests also follow them through
 * loading and deletion.
 */
#include <cmath>
#include <limits>

#include "DataToolsFixture.h"
#include "foundation/VrkXXInifile.h"
#include "tools/data/ExternalLogic.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/LogicPackTool.h"
#include "tools/data/LogicTool.h"

using namespace zyl;
using namespace zyl::datatest;

namespace {

class TLogicToolTest : public DataToolsFixture {
 protected:
  // The inputs are added before Logic on purpose: a run refreshes them first, and ReadConfig
  // accepts only results that come before the tool.
  void SetUp() override {
    DataToolsFixture::SetUp();
    x = Add<TExternalScalar>("TExternalScalar", "X");
    lo = Add<TExternalScalar>("TExternalScalar", "Lo");
    flag = Add<TExternalLogic>("TExternalLogic", "Flag");
    logic = Add<TLogicTool>("TLogicTool", "Logic");
  }
  // With its other fields left at their defaults, such a condition is true for a number, which has
  // no limits to fail, and tests a logic value for non-zero.
  TLogicItem On(TCustomCheckerTool* t) {
    TLogicItem c;
    c.Parameter = t->Results().FindItem("Value");
    return c;
  }
  // The reference must be valid whatever the outcome: 0 is a proper result and not a failure.
  // There is no reset here, so the inputs keep what the test has set.
  bool Eval() {
    Run(list);
    EXPECT_TRUE(logic->ReferenceValid);
    return logic->GetResultFloat("Value") != 0;
  }
  TExternalScalar *x, *lo;
  TExternalLogic* flag;
  TLogicTool* logic;
};

}  // namespace

TEST_F(TLogicToolTest, LimitsIncludeBoundsAndNanFailsOnlyTheMinimum) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    bool useMin;
    double min;
    bool useMax;
    double max;
    bool inverted;
    bool expect;
  } cases[] = {
      {5, true, 5, true, 5, false, true},     {4.999, true, 5, true, 5, false, false},
      {5.001, true, 5, true, 5, false, false}, {-3, false, 0, true, 0, false, true},
      {3, true, 2, false, 0, false, true},    {1, true, 2, false, 0, false, false},
      {1, true, 2, false, 0, true, true},     {7, false, 0, false, 0, false, true},
      {nan, true, 0, false, 0, false, false}, {nan, false, 0, true, 0, false, true},
  };
  for (const Case& k : cases) {
    x->SetValue(k.value);
    TLogicItem c = On(x);
    c.UseMinValue = k.useMin;
    c.MinValue = k.min;
    c.UseMaxValue = k.useMax;
    c.MaxValue = k.max;
    c.Inverted = k.inverted;
    logic->Items = {c};
    EXPECT_EQ(Eval(), k.expect) << k.value << " [" << k.min << "," << k.max << "]";
  }
}

TEST_F(TLogicToolTest, CombinationInversionAndManualOverride) {
  struct Case {
    bool andOp, inverted, manual, manualTrue;
    int conditions;  // 0: none, 1: one true, 2: one true and one false
    // Without conditions AND gives 1 and OR gives 0, before the tool's inversion. With one true
    // and one false, AND gives 0, which inversion turns into 1. The last row shows the override at
    // work: its single condition is true, yet Manual with ManualTrue off gives 0.
    bool expect;
  } cases[] = {
      {true, false, false, true, 0, true},   {false, false, false, true, 0, false},
      {true, true, false, true, 0, false},   {false, true, false, true, 0, true},
      {true, false, false, true, 2, false},  {false, false, false, true, 2, true},
      {true, false, false, true, 1, true},   {true, true, false, true, 2, true},
      {true, true, true, true, 2, true},     {false, false, true, false, 1, false},
  };
  flag->SetValue(1);
  x->SetValue(10);
  for (const Case& k : cases) {
    logic->AndOperator = k.andOp;
    logic->Inverted = k.inverted;
    logic->Manual = k.manual;
    logic->ManualTrue = k.manualTrue;
    logic->Items.clear();
    if (k.conditions >= 1) logic->Items.push_back(On(flag));
    if (k.conditions >= 2) {
      TLogicItem c = On(x);
      c.UseMaxValue = true;
      c.MaxValue = 5;  // 10 > 5: false
      logic->Items.push_back(c);
    }
    EXPECT_EQ(Eval(), k.expect) << k.andOp << k.inverted << k.manual << k.conditions;
  }
}

TEST_F(TLogicToolTest, UndefinedValuesTakeTheirStateBeforeInversion) {
  x->SetValue(3);
  TLogicItem c = On(x);
  c.UseMinValue = true;
  c.MinValue = 1;
  logic->Items = {c};
  // The held 3 would pass the minimum of 1, so a result of 0 with both flags off proves that the
  // value is not used. TrueOnUndef sets the outcome and Inverted then flips it, so both flags on
  // give 0 again.
  x->SetActive(false);  // X does not run: its value is undefined
  x->ReferenceValid = false;
  for (bool undef : {false, true})
    for (bool inv : {false, true}) {
      logic->Items[0].TrueOnUndef = undef;
      logic->Items[0].Inverted = inv;
      EXPECT_EQ(Eval(), undef != inv);
    }
}

TEST_F(TLogicToolTest, LinkedLimitFollowsItsToolAndItsValidity) {
  x->SetValue(3);
  TLogicItem c = On(x);
  c.UseMinValue = true;
  // 3 would fail against 100, so the first check can pass only if the linked 2 is used.
  c.MinValue = 100;  // ignored while linked
  c.MinParam = lo->Results().FindItem("Value");
  logic->Items = {c};
  lo->SetValue(2);
  EXPECT_TRUE(Eval());
  lo->SetValue(4);
  EXPECT_FALSE(Eval());
  // An undefined limit makes the whole condition undefined, even though the measured value itself
  // is still valid.
  lo->SetActive(false);
  lo->ReferenceValid = false;
  EXPECT_FALSE(Eval());
  logic->Items[0].TrueOnUndef = true;
  EXPECT_TRUE(Eval());
  // Both the measured tool and the tool that supplies a limit count as dependencies; Flag is in
  // the list but not in any condition.
  EXPECT_TRUE(logic->DependsOn(lo));
  EXPECT_TRUE(logic->DependsOn(x));
  EXPECT_FALSE(logic->DependsOn(flag));
}

TEST_F(TLogicToolTest, LogicValuesTestNonZeroAndNanCountsAsFalse) {
  logic->Items = {On(flag)};
  // NaN compares unequal to 0 in C++, so a bare non-zero test would take it as true. It has to be
  // ruled out explicitly.
  for (auto [v, expect] : std::vector<std::pair<double, bool>>{
           {1, true}, {0, false}, {-2, true}, {std::nan(""), false}}) {
    flag->SetValue(v);
    EXPECT_EQ(Eval(), expect) << v;
  }
}

TEST_F(TLogicToolTest, SettingsRoundTripIntoAFreshList) {
  TLogicItem a = On(x);
  a.UseMinValue = a.UseMaxValue = true;
  a.MinValue = -1.5;
  a.MaxValue = 7.25;
  a.MaxParam = lo->Results().FindItem("Value");
  a.TrueOnUndef = true;
  TLogicItem b = On(flag);
  b.Inverted = true;
  logic->Items = {a, b};
  logic->AndOperator = false;
  logic->Inverted = true;
  logic->Manual = true;
  logic->ManualTrue = false;
  std::string xml = Save(list);

  TChecker fresh;
  Load(fresh, xml);
  auto* l = dynamic_cast<TLogicTool*>(fresh.FindTool("Logic"));
  ASSERT_NE(l, nullptr);
  EXPECT_FALSE(l->AndOperator);
  EXPECT_TRUE(l->Inverted);
  EXPECT_TRUE(l->Manual);
  EXPECT_FALSE(l->ManualTrue);
  ASSERT_EQ(l->Items.size(), 2u);
  const TLogicItem& ra = l->Items[0];
  // The links are stored by name and must lead to the new list's own results, not to those of the
  // list that was saved.
  EXPECT_EQ(ra.Parameter, fresh.FindResultItem("X.Value"));
  EXPECT_TRUE(ra.UseMinValue && ra.UseMaxValue && ra.TrueOnUndef);
  EXPECT_DOUBLE_EQ(ra.MinValue, -1.5);
  EXPECT_DOUBLE_EQ(ra.MaxValue, 7.25);
  // Only the maximum was linked, and its constant 7.25 is kept beside the link, so neither
  // replaces the other.
  EXPECT_EQ(ra.MinParam, nullptr);
  EXPECT_EQ(ra.MaxParam, fresh.FindResultItem("Lo.Value"));
  EXPECT_EQ(l->Items[1].Parameter, fresh.FindResultItem("Flag.Value"));
  EXPECT_TRUE(l->Items[1].Inverted);

  // Writing a shorter list leaves no stale condition behind.
  l->Items.resize(1);
  TChecker again;
  Load(again, Save(fresh));
  EXPECT_EQ(dynamic_cast<TLogicTool*>(again.FindTool("Logic"))->Items.size(), 1u);
}

TEST_F(TLogicToolTest, ReadingDropsUnknownOrLaterResultsAndConvertsLogicLimits) {
  TVrkXXInifile store("Tools");
  store.WriteInteger("L", "NoOfItems", 4);
  store.WriteString("L.Item0", "Parameter", "Nobody.Value");
  store.WriteString("L.Item1", "Parameter", "Logic.Value");  // its own result: not before
  store.WriteString("L.Item2", "Parameter", "Flag.Value");
  store.WriteBool("L.Item2", "Inverted", true);
  store.WriteBool("L.Item2", "UseMinValue", true);
  store.WriteFloat("L.Item2", "MinValue", 0.5);
  store.WriteString("L.Item3", "Parameter", "Flag.Value");
  store.WriteBool("L.Item3", "UseMaxValue", true);
  store.WriteFloat("L.Item3", "MaxValue", 0.5);
  store.WriteString("L.Item3", "MaxParam", "Nobody.Value");
  logic->ReadConfig(store, "L");
  // Item0 and Item1 are dropped, so the entries kept at 0 and 1 are the stored Item2 and Item3.
  ASSERT_EQ(logic->Items.size(), 2u);
  EXPECT_FALSE(logic->Items[0].Inverted);  // "not below 0.5" meant plain true
  EXPECT_TRUE(logic->Items[1].Inverted);   // "not above 0.5" meant false
  // A logic value needs no limits, so after the conversion they are switched off and cleared,
  // together with any link.
  for (const TLogicItem& c : logic->Items) {
    EXPECT_FALSE(c.UseMinValue || c.UseMaxValue);
    EXPECT_EQ(c.MinValue, 0);
    EXPECT_EQ(c.MaxParam, nullptr);
  }
  // One error for each dropped condition. The unknown limit link of Item3 adds none, because that
  // condition stays and only loses its limit.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Logic - TLogicTool Configuration error: unknown result Nobody.Value");
  EXPECT_EQ(errors[1], "Logic - TLogicTool Configuration error: unknown result Logic.Value");
}

TEST_F(TLogicToolTest, DeletingTheMeasuredToolDropsItsConditions) {
  TLogicItem a = On(x);
  a.MinParam = lo->Results().FindItem("Value");
  logic->Items = {a, On(flag)};
  // Losing the tool behind a limit only clears the link and keeps the condition. Losing the
  // measured tool, as further down, removes the condition, since nothing is left to test. Either
  // way no pointer to a deleted tool remains.
  list.DeleteTool(list.IndexOf(lo));
  ASSERT_EQ(logic->Items.size(), 2u);
  EXPECT_EQ(logic->Items[0].MinParam, nullptr);
  list.DeleteTool(list.IndexOf(x));
  ASSERT_EQ(logic->Items.size(), 1u);
  EXPECT_EQ(logic->Items[0].Parameter, flag->Results().FindItem("Value"));
}

// ---- logic pack ---------------------------------------------------------------------------

namespace {

class TLogicPackToolTest : public DataToolsFixture {
 protected:
  // Needs no input tools, so the pack tests can choose each outcome directly.
  TLogicTool* Logic(const std::string& name, bool value) {
    auto* l = Add<TLogicTool>("TLogicTool", name);
    l->AndOperator = value;  // no conditions: AND gives 1, OR gives 0
    return l;
  }
};

}  // namespace

TEST_F(TLogicPackToolTest, PacksBitsAndCountsValidTools) {
  auto* a = Logic("A", true);
  auto* b = Logic("B", false);
  auto* c = Logic("C", true);
  auto* pack = Add<TLogicPackTool>("TLogicPackTool", "Pack");
  pack->Items = {{a, false}, {b, false}, {c, false}};
  Run(list);
  EXPECT_TRUE(pack->ReferenceValid);
  // Item i supplies bit i: A gives 1 and C gives 4, together 5. NOk counts valid tools and not
  // true ones, so B adds to the 3 although its outcome is 0. Inverting B below adds its 2 and
  // makes 7.
  EXPECT_EQ(pack->GetResultFloat("Value"), 5);
  EXPECT_EQ(pack->GetResultFloat("NOk"), 3);
  EXPECT_EQ(pack->GetResultFloat("NFail"), 0);
  pack->Items[1].Inverted = true;
  Run(list);
  EXPECT_EQ(pack->GetResultFloat("Value"), 7);

  // B does not run: it counts as failed, its bit follows the value it holds (0 after the
  // list's reset of the skipped tool, inverted to 1).
  b->SetActive(false);
  Run(list);
  EXPECT_FALSE(b->ReferenceValid);
  EXPECT_EQ(pack->GetResultFloat("Value"), 7);
  EXPECT_EQ(pack->GetResultFloat("NOk"), 2);
  EXPECT_EQ(pack->GetResultFloat("NFail"), 1);
  b->SetResultFloat("Value", 1);  // a value left from elsewhere
  // The pack is executed alone, because a run of the list would reset the skipped B and lose the 1
  // just set. Inverted, that 1 clears bit 1, so 7 falls to 5, while B still counts as failed.
  EXPECT_TRUE(pack->Execute(nullptr));
  EXPECT_EQ(pack->GetResultFloat("Value"), 5);
  EXPECT_EQ(pack->GetResultFloat("NFail"), 1);
}

TEST_F(TLogicPackToolTest, MaskIsSignedThirtyTwoBitsAndEmptyGivesZero) {
  auto* on = Logic("On", true);
  auto* off = Logic("Off", false);
  auto* pack = Add<TLogicPackTool>("TLogicPackTool", "Pack");
  Run(list);
  EXPECT_EQ(pack->GetResultFloat("Value"), 0);
  EXPECT_EQ(pack->GetResultFloat("NOk"), 0);
  EXPECT_EQ(pack->GetResultFloat("NFail"), 0);
  // The same tool may fill many items. 31 zero bits put the next item on bit 31, the sign bit of
  // the mask, so the value comes out negative.
  pack->Items.assign(31, {off, false});
  pack->Items.push_back({on, false});  // item 31
  Run(list);
  EXPECT_EQ(pack->GetResultFloat("Value"), static_cast<double>(INT32_MIN));
  pack->Items.push_back({on, false});
  pack->Items.insert(pack->Items.begin(), {on, false});
  Run(list);
  // 34 items: item 0 is on, the two "on" items now at 32 and 33 are shifted out.
  EXPECT_EQ(pack->GetResultFloat("Value"), 1.0);
  EXPECT_EQ(pack->GetResultFloat("NFail"), 0);
}

TEST_F(TLogicPackToolTest, ReadingTwiceGivesTheItemsOnceAndDropsWrongTools) {
  auto* a = Logic("A", true);
  Add("TExternalScalar", "S");
  auto* b = Logic("B", true);
  auto* pack = Add<TLogicPackTool>("TLogicPackTool", "Pack");
  pack->Items = {{a, true}, {b, false}};
  TVrkXXInifile store("Tools");
  pack->WriteConfig(store, "P");
  // Raising the count makes the reader look for two more items: S exists but is not a logic tool,
  // and Missing does not exist at all.
  store.WriteInteger("P", "NoOfItems", 4);
  store.WriteString("P.Item2", "Tool", "S");
  store.WriteString("P.Item3", "Tool", "Missing");
  pack->ReadConfig(store, "P");
  // Reading has to replace the items and not append to them, otherwise this second call would
  // leave four. Each call reports its two bad entries again, hence four errors.
  pack->ReadConfig(store, "P");
  ASSERT_EQ(pack->Items.size(), 2u);
  EXPECT_EQ(pack->Items[0].Tool, a);
  EXPECT_TRUE(pack->Items[0].Inverted);
  EXPECT_EQ(pack->Items[1].Tool, b);
  EXPECT_FALSE(pack->Items[1].Inverted);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "Pack - TLogicPackTool Configuration error: unknown or wrong tool S");
  EXPECT_EQ(errors[1], "Pack - TLogicPackTool Configuration error: unknown or wrong tool Missing");
  EXPECT_TRUE(pack->DependsOn(a));
  // The pack must drop its entry with the tool, or its next run would follow a pointer to a
  // deleted one.
  list.DeleteTool(list.IndexOf(a));
  ASSERT_EQ(pack->Items.size(), 1u);
  EXPECT_EQ(pack->Items[0].Tool, b);
}
