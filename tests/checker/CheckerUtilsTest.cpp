/*
 * Checks the checker's small helpers: index-list parsing, masks, point sorting, matrix and suffix
 * tests, and tool groups. Most cases are plain calls compared with expected values. The group case
 * runs on a TChecker whose Groups pointer refers to a vector owned by the test, so names added
 * through SetGroup can be read back there.
 */
#include <gtest/gtest.h>

#include "TestTools.h"
#include "checker/Checker.h"
#include "checker/CheckerUtils.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;
using namespace zyl::testtools;

TEST(CheckerUtilsIndexList, Table) {
  // A reversed range comes out ascending, so "8-5" gives 5, 6, 7, 8, and repeated numbers are
  // kept.
  struct Case {
    const char* text;
    std::vector<int> expected;
  } cases[] = {{"3 5-8", {3, 5, 6, 7, 8}}, {"8-5", {5, 6, 7, 8}}, {"1;4", {1, 4}},
               {"abc", {}},                 {"-3", {}},              {"2 2 1", {2, 2, 1}},
               {"7-", {}},                  {"", {}}};
  for (const Case& c : cases) EXPECT_EQ(ParseIndexNumbers(c.text), c.expected) << c.text;
  EXPECT_THROW(ParseIndexNumbers("1, 4"), EConvertError);
  EXPECT_THROW(ParseIndexNumbers(" 1"), EConvertError);
}

TEST(CheckerUtilsIndexList, ArrayVectorInState) {
  ArrState s = NewThreadArrState();
  void* v = ParseIndexList(s, "3 5-6");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(VecLength(v), 3);
  const int32_t* p = static_cast<const int32_t*>(v);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(p[2], 6);
  EXPECT_EQ(ParseIndexList(s, "none"), nullptr);
  delArrState(s, nullptr);
}

TEST(CheckerUtilsMisc, ExcludeMaskSortAndMatrices) {
  EXPECT_EQ(ExcludeMask(3, {1, 7}), (std::vector<bool>{true, false, true}));
  // Within the tolerance of 0.5 the x values 0 and 0.2 count as equal, so y decides and index 1 (y
  // 1) precedes index 0 (y 5).
  EXPECT_EQ(SortPointIndicesXY({{0, 5}, {0.2f, 1}, {10, 0}}, 0.5f), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(SortPointIndicesXY({{3, 0}}, 1), (std::vector<int>{0}));
  M33f m = IdentityM33f;
  m.m[6] = 3;
  m.m[7] = -2;
  EXPECT_TRUE(IsIntegerTranslation(m));
  m.m[6] = 3.5f;
  EXPECT_TRUE(IsTranslationOnly(m));
  EXPECT_FALSE(IsIntegerTranslation(m));
  m.m[0] = 2;
  EXPECT_FALSE(IsTranslationOnly(m));
  EXPECT_TRUE(EndsWith("P_x", "_x"));
  EXPECT_FALSE(EndsWith("P_X", "_x"));
  EXPECT_TRUE(EndsWith("abc", ""));
  EXPECT_FALSE(EndsWith("x", "_x"));
}

TEST(CheckerUtilsMisc, GroupsAndStores) {
  RegisterTestTools();
  std::vector<std::string> groups{"Alpha"};
  TChecker list;
  list.Groups = &groups;
  auto* a = list.AddTool(0, "TValueTool", "A");
  auto* b = list.AddTool(1, "TValueTool", "B");
  auto* c = list.AddTool(2, "TValueTool", "C");
  a->SetGroup("ALPHA");
  EXPECT_EQ(a->Group(), "Alpha");  // the list's spelling
  // An unknown name joins the shared vector, while "alpha" below matches "Alpha" without regard to
  // case and adds nothing.
  b->SetGroup("beta");
  c->SetGroup("alpha");
  EXPECT_EQ(groups, (std::vector<std::string>{"Alpha", "beta"}));
  EXPECT_EQ(CountToolsInGroup(list, "ALPHA"), 2);
  EXPECT_EQ(ToolIndicesOfGroups(list, {"Beta", "Alpha"}), (std::vector<int>{0, 1, 2}));
  TVrkXXInifile* store = nullptr;
  std::string section;
  EXPECT_FALSE(GetToolStore(*a, store, section));
}
