/*
 * Tests the dynamic parameters of tools, which hold either a constant or a link to another tool's
 * result. The fixture puts a source tool and a tool with parameters into one list. Tests then set
 * parameters from text, change the source's results and read the parameters back. Further tests
 * cover storing and reloading, validity, and what becomes of links when a tool is renamed or
 * results and tools are deleted.
 */
#include <gtest/gtest.h>

#include "TestTools.h"
#include "checker/Checker.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

class DynVarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTools();
    src = static_cast<TShapeTool*>(list.AddTool(0, "TShapeTool", "Src"));
    dyn = static_cast<TDynTool*>(list.AddTool(1, "TDynTool", "Dyn"));
  }
  TChecker list;
  TShapeTool* src = nullptr;
  TDynTool* dyn = nullptr;
};

}  // namespace

TEST(DynVarSplitConfigPath, DottedKeysBecomeSubSections) {
  // The split is at the last dot, so "A.B.C" in section S gives section "S.A.B" and key "C". An
  // empty section adds no leading dot, and a key whose only dot comes first stays whole.
  struct Case {
    const char* section;
    const char* key;
    const char* outSection;
    const char* outKey;
  } cases[] = {{"S", "A.B.C", "S.A.B", "C"},  {"", "A.B.C", "A.B", "C"},
               {"S", "Center.X", "S.Center", "X"}, {"S", ".X", "S", ".X"},
               {"S", "Plain", "S", "Plain"}};
  for (const Case& c : cases) {
    std::string s = c.section, k = c.key;
    SplitConfigPath(s, k);
    EXPECT_EQ(s, c.outSection) << c.key;
    EXPECT_EQ(k, c.outKey) << c.key;
  }
}

TEST_F(DynVarTest, LinkedValuesFollowTheResult) {
  dyn->Threshold->FromText("Src.Score");
  dyn->Count->FromText("Src.Score");
  dyn->Label->FromText("Src.Code");
  dyn->Center->X->FromText("Src.Center_x");
  src->SetFloatValue("Score", -2.7);
  src->SetStringValue("Code", "Q7");
  src->SetPointValue("Center", {5, 6});
  EXPECT_FLOAT_EQ(dyn->Threshold->Value(), -2.7f);
  // The integer parameter cuts towards zero: -2.7 gives -2 and 2.7 gives 2, where rounding would
  // give -3 and 3.
  EXPECT_EQ(dyn->Count->Value(), -2);
  EXPECT_EQ(dyn->Label->Value(), "Q7");
  XYf c = dyn->Center->Value();
  EXPECT_FLOAT_EQ(c.x, 5);  // linked
  EXPECT_FLOAT_EQ(c.y, 2);  // constant
  src->SetFloatValue("Score", 2.7);
  EXPECT_EQ(dyn->Count->Value(), 2);
  EXPECT_TRUE(dyn->DependsOn(src));
  EXPECT_TRUE(dyn->Threshold->IsLinkedTo(src));
}

TEST_F(DynVarTest, TextFormsAndInvariantParsing) {
  struct Case {
    const char* text;
    float expected;
    bool linked;
  } cases[] = {{"1.5", 1.5f, false}, {"1,5", 0.5f, false}, {"abc", 0.5f, false},
               {"Src.Score", 0.5f, true}, {"-3e2", -300.0f, false}};
  for (const Case& c : cases) {
    // Set anew for each row, so a result of 0.5 shows that the text left the constant alone. "1,5"
    // is such a case, because only a point counts as decimal separator.
    dyn->Threshold->Constant = 0.5f;
    dyn->Threshold->FromText(c.text);
    EXPECT_FLOAT_EQ(dyn->Threshold->Constant, c.expected) << c.text;
    EXPECT_EQ(dyn->Threshold->LinkedItem() != nullptr, c.linked) << c.text;
  }
  dyn->Threshold->FromText("0.123456");
  EXPECT_EQ(dyn->Threshold->ToText(), "0.12346");
  dyn->Threshold->FromText("Src.Score");
  EXPECT_EQ(dyn->Threshold->ToText(), "Src.Score");
  dyn->Count->FromText("12");
  EXPECT_EQ(dyn->Count->ToText(), "12");
  dyn->Count->FromText("1.5");
  // "1.5" is not an integer, so the earlier 12 stays.
  EXPECT_EQ(dyn->Count->Constant, 12);
  dyn->Enabled->FromText("0");
  EXPECT_EQ(dyn->Enabled->ToText(), "0");
  dyn->Enabled->FromText("7");
  EXPECT_TRUE(dyn->Enabled->Value());
  dyn->Enabled->FromText("Src.Score");  // never linked
  EXPECT_EQ(dyn->Enabled->LinkedItem(), nullptr);
  dyn->Label->FromText("free text");
  EXPECT_EQ(dyn->Label->Value(), "free text");
}

TEST_F(DynVarTest, StoredWithKeyConventionAndLinksResolvedOnRead) {
  TVrkXXInifile store("Tools");
  dyn->Center->X->FromText("Src.Center_x");
  dyn->Center->Y->Constant = 9;
  dyn->Threshold->Constant = 0.25f;
  dyn->WriteDynParams(store, "Dyn");
  EXPECT_FLOAT_EQ(store.ReadFloat("Dyn.Center", "Y", 0), 9);
  // Links are stored beside the constants under a name with "VI" added. For a dotted name the
  // addition goes to the part before the dot, so Center.X has its link in section "Dyn.CenterVI"
  // under "X". An unlinked parameter stores an empty link, and Enabled, which cannot be linked,
  // stores none.
  EXPECT_EQ(store.ReadString("Dyn.CenterVI", "X", "?"), "Src.Center_x");
  EXPECT_EQ(store.ReadString("Dyn.CenterVI", "Y", "?"), "");
  EXPECT_EQ(store.ReadString("Dyn", "ThresholdVI", "?"), "");
  EXPECT_FALSE(store.ValueExists("Dyn", "EnabledVI"));
  // A second tool reads the same settings back.
  auto* other = static_cast<TDynTool*>(list.AddTool(2, "TDynTool", "Other"));
  other->ReadDynParams(store, "Dyn");
  EXPECT_EQ(other->Center->X->LinkedItem(), src->Results().FindItem("Center_x"));
  EXPECT_EQ(other->Center->Y->LinkedItem(), nullptr);
  EXPECT_FLOAT_EQ(other->Center->Y->Constant, 9);
  EXPECT_FLOAT_EQ(other->Threshold->Constant, 0.25f);
  EXPECT_EQ(other->Threshold->LinkedItem(), nullptr);
  // A stored link naming nothing leaves the parameter a constant.
  store.WriteString("Dyn", "ThresholdVI", "Gone.Score");
  other->ReadDynParams(store, "Dyn");
  EXPECT_EQ(other->Threshold->LinkedItem(), nullptr);
}

TEST_F(DynVarTest, ParamsValidFollowsLinkedResultValidity) {
  EXPECT_TRUE(dyn->DynParamsValid());
  dyn->Threshold->FromText("Src.Score");
  // A link to a result that has not been assigned makes the parameters invalid. Setting Score
  // cures that, Reset brings it back, and a constant needs no result.
  EXPECT_FALSE(dyn->DynParamsValid());
  src->SetFloatValue("Score", 1);
  EXPECT_TRUE(dyn->DynParamsValid());
  src->Reset();
  EXPECT_FALSE(dyn->DynParamsValid());
  dyn->Threshold->FromText("2");
  EXPECT_TRUE(dyn->DynParamsValid());
}

TEST_F(DynVarTest, LinksSurviveRenameAndAreClearedWhenResultsGo) {
  dyn->Threshold->FromText("Src.Score");
  ASSERT_TRUE(list.RenameTool(*src, "Source"));
  // The text follows the linked item's present tool name, not the text once entered.
  EXPECT_EQ(dyn->Threshold->ToText(), "Source.Score");
  // Removing the linked result drops the link.
  int i = src->Results().IndexOf("Score");
  src->DeleteResultItems(i, 1);
  EXPECT_EQ(dyn->Threshold->LinkedItem(), nullptr);
  EXPECT_FALSE(dyn->DependsOn(src));
  // Deleting the linked tool drops links too.
  dyn->Center->X->FromText("Source.Center_x");
  // The list reports that Src is still in use, yet DeleteTool below does not refuse; it removes
  // the tool and drops the link. The src pointer must not be used after that.
  EXPECT_FALSE(list.CanDeleteTools({0}));
  list.DeleteTool(0);
  EXPECT_EQ(dyn->Center->X->LinkedItem(), nullptr);
  // Without the link, x falls back to its constant of 1.
  EXPECT_FLOAT_EQ(dyn->Center->Value().x, 1);
}
