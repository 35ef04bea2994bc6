/*
 * Checks two tools that compute one number from other results: a two-operand calculator with
 * postprocessing, and a linear scaling. The tests build a tool list, feed it through external
 * scalars or constants, run it and read the value and its validity. Links are checked while
 * running, after a linked tool is switched off or deleted, and after the settings were stored and
 * read into a fresh list.
 */
#include <cmath>

#include "DataToolsFixture.h"
#include "checker/DynVar.h"
#include "foundation/VrkXXInifile.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ExternalText.h"
#include "tools/data/LinearScaleTool.h"
#include "tools/data/LogicTool.h"
#include "tools/data/SimpleMathTool.h"

using namespace zyl;
using namespace zyl::datatest;

namespace {

class TSimpleMathToolTest : public DataToolsFixture {
 protected:
  void SetUp() override {
    DataToolsFixture::SetUp();
    a = Add<TExternalScalar>("TExternalScalar", "A");
    b = Add<TExternalScalar>("TExternalScalar", "B");
    m = Add<TSimpleMathTool>("TSimpleMathTool", "Math");
  }
  // Runs the list after a reset; the math tool's value, or NaN when it is not valid.
  double Calc() {
    // The reset clears the previous value, so a failing case can't pass with an older number. NaN
    // equals nothing, so comparing Calc() with a number also proves that the result was valid.
    list.ResetAll();
    Run(list);
    return m->ReferenceValid ? m->GetResultFloat("Value") : std::nan("");
  }
  TExternalScalar *a, *b;
  TSimpleMathTool* m;
};

}  // namespace

TEST_F(TSimpleMathToolTest, EveryOperatorOnConstants) {
  // Codes 0 to 2 are sum, difference and product, 3 is the quotient and 4 a percentage: 100 * 1 /
  // 4 = 25. 5 is the power, where a negative base works with a whole exponent; 6 takes the smaller
  // and 7 the larger operand. Unknown codes, here 8 and -1, give a valid 0.
  struct Case {
    int op;
    double a, b, expect;
  } cases[] = {
      {0, 2, 3, 5},    {1, 2, 3, -1},   {2, 2, 3, 6},    {3, 3, 4, 0.75},
      {4, 1, 4, 25},   {5, 2, 3, 8},    {5, -2, 3, -8},  {5, 4, 0.5, 2},
      {6, 2, 3, 2},    {6, 3, 2, 2},    {7, 2, 3, 3},    {7, -1, -5, -1},
      {8, 2, 3, 0},    {-1, 2, 3, 0},
  };
  for (const Case& k : cases) {
    m->Operator = k.op;
    m->ValueA = k.a;
    m->ValueB = k.b;
    EXPECT_DOUBLE_EQ(Calc(), k.expect) << "op " << k.op << " " << k.a << "," << k.b;
  }
}

TEST_F(TSimpleMathToolTest, PostprocessingStepsAndAbsoluteValues) {
  // The order is operator, step 1, step 2, each followed by its own optional absolute value. Step
  // 1: 1 squares, 2 takes the root, 3 is 10 * log10 (100 gives 20), 4 is 20 * log10 (10 gives 20).
  // Step 2: 1 rounds halves to even (2.5 to 2, 3.5 to 4), 2 keeps the signed fraction, 3 cuts
  // towards zero. With AbsOperator, -16 becomes 16 before the root gives 4.
  struct Case {
    double a;
    int step1, step2;
    bool absOp, abs1, abs2;
    double expect;
  } cases[] = {
      {-3, 1, 0, false, false, false, 9},     {16, 2, 0, false, false, false, 4},
      {100, 3, 0, false, false, false, 20},   {10, 4, 0, false, false, false, 20},
      {2.5, 0, 1, false, false, false, 2},    {3.5, 0, 1, false, false, false, 4},
      {-2.5, 0, 1, false, false, false, -2},  {-1.25, 0, 2, false, false, false, -0.25},
      {-1.75, 0, 3, false, false, false, -1}, {-16, 2, 0, true, false, false, 4},
      {0.1, 3, 0, false, true, false, 10},    {-1.25, 0, 2, false, false, true, 0.25},
      {-1.75, 0, 3, false, false, true, 1},
  };
  // ValueB stays at its initial 0, so adding passes ValueA unchanged to the steps.
  m->Operator = TSimpleMathTool::opAdd;
  for (const Case& k : cases) {
    m->ValueA = k.a;
    m->Step1 = k.step1;
    m->Step2 = k.step2;
    m->AbsOperator = k.absOp;
    m->AbsStep1 = k.abs1;
    m->AbsStep2 = k.abs2;
    EXPECT_NEAR(Calc(), k.expect, 1e-12) << k.a << " s1 " << k.step1 << " s2 " << k.step2;
  }
}

TEST_F(TSimpleMathToolTest, ArithmeticFailuresGiveUndefOrAnInvalidResult) {
  // Besides divisions by zero, a root of -4 and logarithms of 0 and -1, overflow counts as a
  // failure: 10 to the power 400 and 1e200 * 1e200 exceed the range of a double.
  struct Case {
    int op, step1;
    double a, b;
  } cases[] = {
      {3, 0, 1, 0},  {3, 0, 0, 0},    {4, 0, 5, 0},   {5, 0, -8, 1.0 / 3},
      {5, 0, 0, -1}, {5, 0, 10, 400}, {0, 2, -4, 0},  {0, 3, 0, 0},
      {0, 4, -1, 0}, {2, 1, 1e200, 1e200},
  };
  for (const Case& k : cases) {
    m->Operator = k.op;
    m->Step1 = k.step1;
    m->ValueA = k.a;
    m->ValueB = k.b;
    // Must be set back here, because the second half of the previous case left it on.
    m->UseUndef = false;
    EXPECT_TRUE(std::isnan(Calc())) << k.op << " " << k.step1 << " " << k.a << "," << k.b;
    EXPECT_EQ(m->GetResultFloat("Value"), 0);  // left as the reset made it
    m->UseUndef = true;
    m->Undef = -999;
    EXPECT_EQ(Calc(), -999) << k.op << " " << k.step1;
  }
}

TEST_F(TSimpleMathToolTest, LinkedOperandsFollowTheirToolsValidity) {
  ASSERT_TRUE(m->LinkA("A.Value"));
  a->SetValue(6);
  m->ValueB = 4;
  m->Operator = TSimpleMathTool::opMul;
  // 6 * 4 = 24; below, 2.5 * 4 = 10, and once B is linked its 3 replaces the constant 4: 7.5.
  EXPECT_EQ(Calc(), 24);
  a->SetValue(2.5);  // the link reads the current value
  EXPECT_EQ(Calc(), 10);
  ASSERT_TRUE(m->LinkB("B.Value"));
  b->SetValue(3);
  EXPECT_EQ(Calc(), 7.5);
  EXPECT_TRUE(m->DependsOn(a));
  EXPECT_TRUE(m->DependsOn(b));

  // A linked operand whose tool did not run makes the tool invalid (or Undef).
  b->SetActive(false);
  EXPECT_TRUE(std::isnan(Calc()));
  m->UseUndef = true;
  m->Undef = 1;
  EXPECT_EQ(Calc(), 1);
  EXPECT_TRUE(m->ReferenceValid);

  // Deleting the linked tool leaves the constant.
  list.DeleteTool(list.IndexOf(b));
  // The link is cleared with the tool, so m keeps no pointer to it. Don't use b from here on.
  EXPECT_EQ(m->ParamB, nullptr);
  m->ValueB = 2;
  // UseUndef is still on with Undef 1, so 5 = 2.5 * 2 shows a real calculation.
  EXPECT_EQ(Calc(), 5);
}

TEST_F(TSimpleMathToolTest, ATextResultIsNoOperand) {
  auto* t = Add<TExternalText>("TExternalText", "Txt");
  (void)t;
  // At the front the text tool stands before m, so its place in the list can't be the cause of the
  // refusal.
  list.MoveTool(list.IndexOf(t), 0);
  EXPECT_FALSE(m->LinkA("Txt.Text"));
  EXPECT_EQ(m->ParamA, nullptr);
  EXPECT_FALSE(m->LinkA("Nobody.Value"));
  TVrkXXInifile store("Tools");
  store.WriteString("M", "ToolA", "Txt");
  store.WriteString("M", "ParameterA", "Text");
  m->ReadConfig(store, "M");
  EXPECT_EQ(m->ParamA, nullptr);
}

TEST_F(TSimpleMathToolTest, SettingsRoundTripKeepBothSteps) {
  m->LinkA("A.Value");
  m->ValueA = 1.25;
  m->ValueB = -7.5;
  m->Operator = TSimpleMathTool::opPower;
  m->Step1 = TSimpleMathTool::s1Log20;
  m->Step2 = TSimpleMathTool::s2Frac;
  m->AbsOperator = true;
  m->AbsStep2 = true;
  m->UseUndef = true;
  m->Undef = 3.5;
  std::string xml = Save(list);
  TChecker fresh;
  Load(fresh, xml);
  auto* r = dynamic_cast<TSimpleMathTool*>(fresh.FindTool("Math"));
  ASSERT_NE(r, nullptr);
  // The link is restored by name and must point into fresh, not into the saved list.
  EXPECT_EQ(r->ParamA, fresh.FindResultItem("A.Value"));
  EXPECT_EQ(r->ParamB, nullptr);
  EXPECT_EQ(r->ValueA, 1.25);
  EXPECT_EQ(r->ValueB, -7.5);
  EXPECT_EQ(r->Operator, TSimpleMathTool::opPower);
  EXPECT_EQ(r->Step1, TSimpleMathTool::s1Log20);
  EXPECT_EQ(r->Step2, TSimpleMathTool::s2Frac);
  EXPECT_TRUE(r->AbsOperator);
  EXPECT_FALSE(r->AbsStep1);
  EXPECT_TRUE(r->AbsStep2);
  EXPECT_TRUE(r->UseUndef);
  EXPECT_EQ(r->Undef, 3.5);

  // The stored keys as other readers expect them: "Step2" carries step 1's code, an
  // unlinked operand has empty tool and parameter texts.
  TVrkXXInifile store("Tools");
  m->WriteConfig(store, "M");
  EXPECT_EQ(store.ReadInteger("M", "Step2", -1), TSimpleMathTool::s1Log20);
  EXPECT_EQ(store.ReadString("M", "ToolA", "?"), "A");
  EXPECT_EQ(store.ReadString("M", "ParameterA", "?"), "Value");
  // A missing key would return the default "?", so the empty text shows that the key was written.
  EXPECT_EQ(store.ReadString("M", "ToolB", "?"), "");

  // A tool set stored without the step 2 key leaves step 2 as it was.
  store.DeleteKey("M", "PostStep2");
  store.WriteInteger("M", "Step2", 2);
  // Differs from the s2Frac loaded earlier, so the check below shows that reading leaves the
  // current value alone.
  r->Step2 = TSimpleMathTool::s2Int;
  r->ReadConfig(store, "M");
  EXPECT_EQ(r->Step1, 2);
  EXPECT_EQ(r->Step2, TSimpleMathTool::s2Int);
}

// ---- linear scale -------------------------------------------------------------------------

namespace {

class TLinearScaleToolTest : public DataToolsFixture {};

}  // namespace

TEST_F(TLinearScaleToolTest, ScalesTheReferenceResultWithLinkedCoefficient) {
  auto* x = Add<TExternalScalar>("TExternalScalar", "X");
  auto* k = Add<TExternalScalar>("TExternalScalar", "K");
  auto* s = Add<TLinearScaleTool>("TLinearScaleTool", "Scale");
  EXPECT_FALSE(s->Execute(nullptr));  // no input selected
  EXPECT_FALSE(s->ReferenceValid);
  // The reference comes first, because the input is chosen by name among its results.
  s->SetReference(x);
  ASSERT_EQ(s->Reference(), x);
  ASSERT_TRUE(s->SetInput("Value"));
  x->SetValue(4);
  Run(list);
  EXPECT_EQ(s->GetResultFloat("Value"), 4);  // defaults 1 and 0
  s->Offset->Constant = 0.5f;
  s->Coefficient->SetLinkedItem(k->Results().FindItem("Value"));
  k->SetValue(-2);
  Run(list);
  EXPECT_TRUE(s->ReferenceValid);
  // 4 * -2 + 0.5 = -7.5: the coefficient applies before the offset; the other order would give -9.
  EXPECT_EQ(s->GetResultFloat("Value"), -7.5);
  EXPECT_TRUE(s->DependsOn(k));
  EXPECT_TRUE(s->DependsOn(x));

  // The tool's own keys into a fresh list whose Reference is set as the list's settings
  // would set it before the tool reads them.
  TChecker fresh;
  Load(fresh, Save(list));
  auto* r = dynamic_cast<TLinearScaleTool*>(fresh.FindTool("Scale"));
  ASSERT_NE(r, nullptr);
  r->SetReference(fresh.FindTool("X"));
  TVrkXXInifile store("Tools");
  s->WriteConfig(store, "S");
  r->ReadConfig(store, "S");
  EXPECT_EQ(r->Input, fresh.FindResultItem("X.Value"));
  EXPECT_EQ(r->Coefficient->LinkedItem(), fresh.FindResultItem("K.Value"));
  EXPECT_EQ(r->Offset->Constant, 0.5f);
  EXPECT_EQ(store.ReadString("S", "Parameter", "?"), "Value");
  EXPECT_EQ(store.ReadString("S", "CoefficientVI", "?"), "K.Value");
  EXPECT_EQ(store.ReadString("S", "OffsetVI", "?"), "");
}

TEST_F(TLinearScaleToolTest, MissingOrTextInputIsReportedAtLoad) {
  auto* t = Add<TExternalText>("TExternalText", "T");
  auto* s = Add<TLinearScaleTool>("TLinearScaleTool", "Scale");
  s->SetReference(t);
  TVrkXXInifile store("Tools");
  for (const char* name : {"Missing", "Text"}) {
    store.WriteString("S", "Parameter", name);
    s->ReadConfig(store, "S");
    EXPECT_EQ(s->Input, nullptr);
    EXPECT_FALSE(s->Execute(nullptr));
  }
  // One message for each failed read; asserted so that errors[0] exists.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Scale - TLinearScaleTool Configuration error: result \"Missing\" not found");
  // Without a Reference an unknown name is not reported.
  s->SetReference(nullptr);
  s->ReadConfig(store, "S");
  EXPECT_EQ(errors.size(), 2u);
}
