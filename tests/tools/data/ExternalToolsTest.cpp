/*
 * Tests the external tools, which hold a number, a logic value or a text set from outside the
 * list. Their value has three sources: a direct set by a script or host, the stored value on
 * loading, and InitialValue. Persistant chooses between the last two on loading, while
 * InitValueOnReset decides whether ResetAll returns to InitialValue. The other tests cover the
 * logic variant, the command strings and unreadable stored numbers.
 */
#include "DataToolsFixture.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/data/ExternalLogic.h"
#include "tools/data/ExternalScalar.h"
#include "tools/data/ExternalText.h"

using namespace zyl;
using namespace zyl::datatest;

namespace {

class TExternalScalarTest : public DataToolsFixture {};

}  // namespace

TEST_F(TExternalScalarTest, ValueSetFromOutsideSurvivesResetUnlessInitValueOnReset) {
  auto* s = Add<TExternalScalar>("TExternalScalar", "S");
  auto* t = Add<TExternalText>("TExternalText", "T");
  s->InitialValue = 1.5;
  t->InitialValue = "init";
  s->SetFloatValue("Value", 42);  // what a script or the host does
  t->SetStringValue("Text", "from host");
  TZylCmd reset("RESET");
  std::string answer;
  EXPECT_TRUE(s->ExecuteCmd(reset, answer));  // the tool's own reset keeps the value
  // InitValueOnReset is still off, so neither this reset nor the run that follows may touch the
  // values; the run only marks the tools valid.
  list.ResetAll();
  Run(list);
  bool valid = false;
  EXPECT_EQ(s->Value(&valid), 42);
  EXPECT_TRUE(valid);
  EXPECT_EQ(t->Text(&valid), "from host");
  EXPECT_TRUE(valid && s->ReferenceValid && t->ReferenceValid);

  s->InitValueOnReset = t->InitValueOnReset = true;
  s->ExecuteCmd(reset, answer);
  EXPECT_EQ(s->Value(), 42);  // only the list's inspection reset restores
  list.ResetAll();
  EXPECT_EQ(s->Value(&valid), 1.5);
  EXPECT_TRUE(valid);
  EXPECT_EQ(t->Text(), "init");
}

TEST_F(TExternalScalarTest, PersistantDecidesWhatALoadedToolSetStartsFrom) {
  for (bool persist : {false, true}) {
    TChecker src;
    auto* s = Add<TExternalScalar>("TExternalScalar", "S", &src);
    auto* l = Add<TExternalLogic>("TExternalLogic", "L", &src);
    auto* t = Add<TExternalText>("TExternalText", "T", &src);
    s->Persistant = l->Persistant = t->Persistant = persist;
    s->InitialValue = -2.25;
    l->InitialValue = 0;
    t->InitialValue = "start";
    // Set on S alone, so that the checks below can tell a loaded flag from a default one.
    s->InitValueOnReset = true;
    s->SetValue(9.75);
    l->SetValue(1);
    // The equals sign and semicolon also separate the parts of command strings, so the text must
    // come back whole and not be cut at them.
    t->SetText("typed by the host; with = and ;");
    TChecker dst;
    Load(dst, Save(src));
    auto* rs = dynamic_cast<TExternalScalar*>(dst.FindTool("S"));
    auto* rl = dynamic_cast<TExternalLogic*>(dst.FindTool("L"));
    auto* rt = dynamic_cast<TExternalText*>(dst.FindTool("T"));
    ASSERT_TRUE(rs && rl && rt);
    EXPECT_EQ(rs->Persistant, persist);
    EXPECT_TRUE(rs->InitValueOnReset);
    EXPECT_FALSE(rl->InitValueOnReset);
    EXPECT_EQ(rs->InitialValue, -2.25);
    EXPECT_EQ(rt->InitialValue, "start");
    bool valid = false;
    // Read without a ResetAll after loading. S has InitValueOnReset set, so a reset would give
    // -2.25 in both passes and hide what Persistant does.
    EXPECT_EQ(rs->Value(&valid), persist ? 9.75 : -2.25);
    EXPECT_TRUE(valid);
    EXPECT_EQ(rl->Value(), persist ? 1 : 0);
    EXPECT_EQ(rt->Text(), persist ? "typed by the host; with = and ;" : "start");
  }
}

TEST_F(TExternalScalarTest, LogicVariantIsAnIntegerLogicItem) {
  auto* s = Add<TExternalScalar>("TExternalScalar", "S");
  auto* l = Add<TExternalLogic>("TExternalLogic", "L");
  TVectorItem* sv = s->Results().FindItem("Value");
  TVectorItem* lv = l->Results().FindItem("Value");
  // Precision tells the two apart: 0 marks the integer item that counts as a logic result, -1 the
  // plain number that does not.
  EXPECT_EQ(sv->Precision(), -1);
  EXPECT_EQ(lv->Precision(), 0);
  EXPECT_FALSE(TCustomCheckerTool::IsLogicResultItem(sv));
  EXPECT_TRUE(TCustomCheckerTool::IsLogicResultItem(lv));
  EXPECT_EQ(std::string(TExternalLogic::ConfigFrameClass), "TExternalScalarConfig");
}

TEST_F(TExternalScalarTest, OnlyTheBaseCommandsAreAnswered) {
  auto* s = Add<TExternalScalar>("TExternalScalar", "S");
  auto* t = Add<TExternalText>("TExternalText", "T");
  // Filled beforehand, so that the check sees the command empty the answer rather than leave it
  // alone.
  std::string answer = "x";
  TZylCmd locals("GET;OBJECT=LOCALS");
  EXPECT_TRUE(s->ExecuteCmd(locals, answer));
  EXPECT_EQ(answer, "");
  TZylCmd bad("SET;OBJECT=VALUE;VALUE=3");
  EXPECT_FALSE(s->ExecuteCmd(bad, answer));
  EXPECT_FALSE(t->ExecuteCmd(bad, answer));
  // One warning for each refused command, in call order, each naming the tool and its type.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("S - ExternalScalar"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("Illegal executeCmd string"), std::string::npos);
  EXPECT_NE(warnings[1].find("T - ExternalText"), std::string::npos) << warnings[1];
}

TEST_F(TExternalScalarTest, ATextWhereANumberIsStoredFallsBackToTheDefault) {
  auto* s = Add<TExternalScalar>("TExternalScalar", "S");
  TVrkXXInifile store("Tools");
  std::vector<std::string> storeErrors;
  // The store reports unreadable numbers through its own event, not through the list's, so they
  // are collected separately.
  store.OnError = [&](TXVrk2*, const std::string& msg) { storeErrors.push_back(msg); };
  store.WriteString("S", "InitialValue", "twelve");
  store.WriteString("S", "Value", "abc");
  s->ReadConfig(store, "S");
  EXPECT_EQ(s->InitialValue, 0);
  bool valid = false;
  EXPECT_EQ(s->Value(&valid), 0);
  // The fallback 0 counts as a valid value; only the store's error shows that the text was not a
  // number.
  EXPECT_TRUE(valid);
  EXPECT_FALSE(storeErrors.empty());
}
