/*
 * Checks the named values of a checker tool: how results are declared, how setting and reading by
 * name choose between declared results and local values, and how results are listed, renamed,
 * moved and given display settings. A point or similar value is kept as neighbouring scalar items
 * with suffixes such as _x and _y, so many checks look at item order and indexes. Each test gets a
 * fresh tool that already has the results Value, StatusText, Status and AnalyzeTime.
 */
#include <gtest/gtest.h>

#include "TestTools.h"
#include "checker/Checker.h"

using namespace zyl;
using namespace zyl::testtools;

namespace {

// Collects the names in item order, so that one comparison covers both the content and the order.
std::vector<std::string> ItemNames(const TVectorDescriptor& d) {
  std::vector<std::string> n;
  for (int i = 0; i < d.Count(); ++i) n.push_back(d.GetItem(i)->Name());
  return n;
}

class ToolValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTools();
    tool = list.AddTool(0, "TValueTool", "T");
  }
  TChecker list;
  TCustomCheckerTool* tool = nullptr;
};

}  // namespace

TEST_F(ToolValuesTest, RunTimeDeclarationsGoBeforeStandardResults) {
  // The final true marks the result as a user result, which the range check below and the renaming
  // and moving tests depend on.
  tool->AddPointResult("P", "P", 2, "mm", true);
  EXPECT_EQ(ItemNames(tool->Results()),
            (std::vector<std::string>{"Value", "P_x", "P_y", "StatusText", "Status", "AnalyzeTime"}));
  // P_x and P_y sit at 1 and 2. The other range starts at 0 with Value, which is a standard
  // result, and so fails.
  EXPECT_TRUE(tool->AreUserResultItems(1, 2));
  EXPECT_FALSE(tool->AreUserResultItems(0, 1));
  EXPECT_TRUE(TCustomCheckerTool::IsLogicResultItem(tool->Results().FindItem("Value")));
  // A type number that is not supported gives null and adds nothing to work with.
  EXPECT_EQ(tool->AddResultOfType("X", "X", 16, 2, ""), nullptr);
  auto* l = tool->AddResultOfType("Flag", "Flag", 4, 5, "mm");
  ASSERT_NE(l, nullptr);
  // A logic result ignores the requested precision of 5 and gets 0.
  EXPECT_EQ(l->Precision(), 0);
  EXPECT_TRUE(TCustomCheckerTool::IsLogicResultItem(l));
}

TEST_F(ToolValuesTest, SetWithLocalFallbackAndGetFindsIt) {
  // No result is called Tmp, so the value becomes a local one with precision -1. Setting it again
  // reuses that item, hence the unchanged count.
  EXPECT_TRUE(tool->SetFloatValue("Tmp", 2.5));
  ASSERT_EQ(tool->Locals().Count(), 1);
  EXPECT_EQ(tool->Locals().GetItem(0)->Precision(), -1);
  EXPECT_TRUE(tool->SetFloatValue("Tmp", 3.5));
  EXPECT_EQ(tool->Locals().Count(), 1);
  double v = 0;
  bool valid = false;
  EXPECT_TRUE(tool->GetFloatValue("Tmp", v, valid));
  EXPECT_DOUBLE_EQ(v, 3.5);
  EXPECT_TRUE(valid);
  // The flag was true from the call before, so this also shows that a failed lookup clears it.
  EXPECT_FALSE(tool->GetFloatValue("Missing", v, valid));
  EXPECT_FALSE(valid);
  // Declared results take the value, not the locals.
  EXPECT_TRUE(tool->SetBoolValue("Value", true));
  EXPECT_EQ(tool->Locals().Count(), 1);
  bool b = false;
  EXPECT_TRUE(tool->GetBoolValue("Value", b, valid));
  EXPECT_TRUE(b);
  // A compound with one invalid component reads as invalid.
  tool->SetPointValue("Pt", {1, 2});
  // The point lives in the locals as Pt_x and Pt_y, so one half can be made invalid by itself.
  tool->Locals().FindItem("Pt_y")->SetAssigned(false);
  XYf p;
  // The return value tells that the name was found, the flag whether the value may be used; here
  // they differ.
  EXPECT_TRUE(tool->GetPointValue("Pt", p, valid));
  EXPECT_FALSE(valid);
}

// Numbers and logic values land on the declared item with their valid flag, firing its change
// event only for a new value; a text result of that name is not a number and goes untouched.
TEST_F(ToolValuesTest, DeclaredNumbersAreWrittenInPlaceWithTheirValidFlag) {
  tool->AddFloatResult("Score", "Score", 1, "", true);
  tool->AddTextResult("Label", "Label", true);
  TVectorItem* score = tool->Results().FindItem("Score");
  TVectorItem* value = tool->Results().FindItem("Value");
  int changes = 0;
  // Only Score is watched, so writes to Value never move the counter.
  score->OnChange = [&](TVectorItem*) { ++changes; };
  struct Case {
    bool logic;
    const char* name;
    double x;
    bool valid;
    TVectorItem* item;
    double want;
    // Running total after the case, not the number of events within it.
    int changes;
  };
  // The order matters, as each case starts from the state left by the one before. Score goes to
  // 2.5 (1 event), gets the same number as invalid (still 1), then -1 (2) and logic true as 1 (3).
  // The last three write to the unwatched Value, so the total stays 3.
  const Case cases[] = {
      {false, "Score", 2.5, true, score, 2.5, 1},  {false, "Score", 2.5, false, score, 2.5, 1},
      {false, "Score", -1, true, score, -1, 2},    {true, "Score", 1, true, score, 1, 3},
      {true, "Value", 0, false, value, 0, 3},      {true, "Value", 1, true, value, 1, 3},
      {false, "Value", 7.25, true, value, 7.25, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x));
    EXPECT_TRUE(c.logic ? tool->SetBoolValue(c.name, c.x != 0, c.valid) : tool->SetFloatValue(c.name, c.x, c.valid));
    EXPECT_EQ(c.item->Value(), c.want);
    EXPECT_EQ(c.item->Assigned(), c.valid);
    EXPECT_EQ(changes, c.changes);
  }
  EXPECT_EQ(tool->Locals().Count(), 0);
  // Succeeds although the text result is skipped, because the number 4 goes into a local value of
  // the same name.
  EXPECT_TRUE(tool->SetFloatValue("Label", 4));
  EXPECT_FALSE(tool->Results().FindItem("Label")->Assigned());
  ASSERT_EQ(tool->Locals().Count(), 1);
  EXPECT_EQ(tool->Locals().GetItem(0)->Value(), 4);
}

TEST_F(ToolValuesTest, ListsOfPointListsReachTheirDeclaredResult) {
  tool->AddXYArrArrResult("Lists", "Lists", 2, "", true);
  const XYfArrArr lists{{{1, 2}, {3, 4}}, {{5, 6}}};
  EXPECT_TRUE(tool->SetXYArrArrValue("Lists", lists, true));
  EXPECT_EQ(tool->Locals().Count(), 0);
  // The cast also proves the kind of the declared item; a result of another kind would give null.
  auto* item = dynamic_cast<TXYfArrArrVectorItem*>(tool->Results().FindItem("Lists"));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->Values().size(), 2u);
  // Second list, first point {5, 6}, so y is 6.
  EXPECT_EQ(item->Values()[1][0].y, 6);
  // an undeclared name still becomes a local value of that kind, once
  EXPECT_TRUE(tool->SetXYArrArrValue("More", lists, true));
  EXPECT_TRUE(tool->SetXYArrArrValue("More", lists, true));
  EXPECT_EQ(tool->Locals().Count(), 1);
}

TEST_F(ToolValuesTest, ListingsSlideOverResults) {
  tool->AddPoint3DResult("A", "A", 2, "");
  tool->AddLineResult("L", "L", 2, "");
  tool->AddCircleResult("C", "C", 2, "");
  tool->AddTextResult("S", "S");
  tool->AddXYArrayResult("Poly", "Poly", 2, "");
  auto names = [](const std::vector<TVectorPointItem>& v) {
    std::vector<std::string> n;
    for (auto& p : v) n.push_back(p.Name);
    return n;
  };
  // The line counts as two points, its start L_p and its vector L_v, and the circle gives its
  // centre C. The 3D point A is not listed, although its A_x and A_y alone would look like a 2D
  // point.
  EXPECT_EQ(names(tool->ListPointItems(false)), (std::vector<std::string>{"L_p", "L_v", "C"}));
  EXPECT_EQ(names(tool->ListPointItems(true)), (std::vector<std::string>{"A"}));
  EXPECT_EQ(names(tool->ListLineItems(false)), (std::vector<std::string>{"L"}));
  EXPECT_EQ(names(tool->ListCircleItems()), (std::vector<std::string>{"C"}));
  EXPECT_EQ(names(tool->ListTextItems()), (std::vector<std::string>{"S", "StatusText"}));
  EXPECT_EQ(names(tool->ListArrayItems(2)), (std::vector<std::string>{"Poly"}));
  EXPECT_TRUE(tool->ListArrayItems(1).empty());
  // The index of a compound is that of its first scalar item.
  EXPECT_EQ(tool->ListLineItems(false)[0].Index, tool->Results().IndexOf("L_p_x"));
}

TEST_F(ToolValuesTest, RenameAndMoveOnlyUserResults) {
  tool->AddPointResult("R", "R", 2, "", true);
  tool->AddFloatResult("Fixed", "Fixed", 2, "");
  // The last argument is 1 for point results and 0 for the float result below. Every component is
  // renamed: the name becomes S_y, while the caption joins with a dot.
  EXPECT_TRUE(tool->RenameResult("R", "R", "S", "Ess", 1));
  EXPECT_NE(tool->Results().FindItem("S_x"), nullptr);
  EXPECT_EQ(tool->Results().FindItem("S_y")->Caption(), "Ess.y");
  // Declared without the final true, so it is not a user result and keeps its name.
  EXPECT_FALSE(tool->RenameResult("Fixed", "Fixed", "F2", "F2", 0));
  tool->AddPointResult("T", "T", 2, "", true);
  EXPECT_FALSE(tool->RenameResult("S", "Ess", "T", "T", 1));  // clash
  EXPECT_FALSE(tool->RenameResult("Nope", "Nope", "X", "X", 1));
}

TEST_F(ToolValuesTest, MoveResultItemsKeepsBlockOrder) {
  // Value, A_x, A_y, A_z, B, C_x, C_y, C_z, StatusText ...
  tool->AddFloatResult("Pad1", "Pad1", 2, "", true);
  tool->AddFloatResult("Pad2", "Pad2", 2, "", true);
  tool->AddFloatResult("Pad3", "Pad3", 2, "", true);
  tool->AddFloatResult("Pad4", "Pad4", 2, "", true);
  tool->AddPoint3DResult("U", "U", 2, "", true);
  // Value is at 0 and the four pads at 1 to 4, so the block of three starts at 5.
  ASSERT_EQ(tool->Results().IndexOf("U_x"), 5);
  // The 5 is not the start index: it stays the same below, when the block starts at 1. The last
  // argument is the wanted index of the first item.
  EXPECT_TRUE(tool->MoveResult("U", 5, 1));
  EXPECT_EQ(ItemNames(tool->Results())[1], "U_x");
  EXPECT_EQ(ItemNames(tool->Results())[2], "U_y");
  EXPECT_EQ(ItemNames(tool->Results())[3], "U_z");
  EXPECT_EQ(ItemNames(tool->Results())[4], "Pad1");
  EXPECT_FALSE(tool->MoveResult("U", 5, 1));       // already there
  EXPECT_FALSE(tool->MoveResult("Value", 4, 3));   // not a user result
  // The target counts in the finished order: Value and Pad1 to Pad3 fill 0 to 3, the block takes 4
  // to 6 and Pad4 follows.
  EXPECT_TRUE(tool->MoveResult("U", 5, 4));        // down
  EXPECT_EQ(ItemNames(tool->Results())[4], "U_x");
  EXPECT_EQ(ItemNames(tool->Results())[6], "U_z");
  // With 11 items the target is 8, which would put the block behind StatusText, Status and
  // AnalyzeTime, so the move is refused.
  EXPECT_FALSE(MoveResultItems(tool->Results(), 4, tool->Results().Count() - 3, 3));
}

TEST_F(ToolValuesTest, CopyDisplaySettingsAndIndexedName) {
  auto* other = list.AddTool(1, "TShapeTool", "O");
  tool->AddPointResult("P", "P", 5, "px");
  // The target starts with "px" and precision 5, so finding "mm" and 2 afterwards shows that both
  // were taken from the other tool.
  EXPECT_TRUE(tool->CopyResultDisplaySettings(*other, "Center", "P", 1));
  EXPECT_EQ(tool->Results().FindItem("P_y")->MeasurementUnit(), "mm");
  EXPECT_EQ(tool->Results().FindItem("P_y")->Precision(), 2);
  EXPECT_FALSE(tool->CopyResultDisplaySettings(*other, "Nope", "P", 1));
  EXPECT_EQ(TCustomCheckerTool::IndexedName("Blob", 3), "Blob[3]");
}
