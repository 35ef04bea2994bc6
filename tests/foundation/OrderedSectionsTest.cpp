/*
 * Checks how an ini keeps the order of its subsections: an index section maps each name to a
 * position, and reading sorts the names by it. Saving takes two calls, WriteSectionIndex for the
 * positions and DeleteUnlistedSections for children no longer wanted. The last tests cover column
 * widths stored as text and flags packed into an int.
 */
#include "foundation/OrderedSections.h"

#include <gtest/gtest.h>

#include "foundation/VrkXInifile.h"

namespace {

using namespace zyl;
using Names = std::vector<std::string>;

class OrderedSectionsIndex : public ::testing::Test {
 protected:
  void Child(const std::string& name) { ini.WriteInteger("Base.Overview." + name, "V", 1); }
  TVrkXInifile ini;
};

TEST_F(OrderedSectionsIndex, ReadsInStoredOrder) {
  for (const char* n : {"a", "b", "c"}) Child(n);
  ini.WriteInteger("Base.[:XIndex]", "a", 2);
  ini.WriteInteger("Base.[:XIndex]", "b", 0);
  ini.WriteInteger("Base.[:XIndex]", "c", 1);
  // The old entry shows that the call replaces the list instead of adding to it.
  Names l{"stale"};
  ReadIndexedSections(ini, "Base.Overview", "Base.[:XIndex]", l);
  EXPECT_EQ(l, (Names{"b", "c", "a"}));
}

TEST_F(OrderedSectionsIndex, UnindexedChildSortsLastAndIsIndexed) {
  for (const char* n : {"d", "a", "b", "c"}) Child(n);
  ini.WriteInteger("Base.[:XIndex]", "a", 0);
  ini.WriteInteger("Base.[:XIndex]", "b", 1);
  ini.WriteInteger("Base.[:XIndex]", "c", 2);
  Names l;
  ReadIndexedSections(ini, "Base.Overview", "Base.[:XIndex]", l);
  EXPECT_EQ(l, (Names{"a", "b", "c", "d"}));
  // Reading also writes: d had no position, so it gets 3, its place in the returned list.
  EXPECT_EQ(ini.Vrk().GetInteger("Base.[:XIndex]", "d"), 3);
}

TEST_F(OrderedSectionsIndex, EmptyContainerWritesNothing) {
  Names l{"x"};
  ReadIndexedSections(ini, "Base.Overview", "Base.[:XIndex]", l);
  EXPECT_TRUE(l.empty());
  EXPECT_TRUE(ini.Vrk().SectionNames("").empty());
}

TEST_F(OrderedSectionsIndex, WriteIndexKeepsExactlyTheListedNames) {
  ini.WriteInteger("Base.XIndex", "old", 5);
  ini.WriteInteger("Base.XIndex", "Y", 9);
  WriteSectionIndex(ini, "Base.XIndex", {"x", "y"});
  // Names match without regard to case, so y reuses the key Y with its spelling and place while
  // the value goes from 9 to 1; old is dropped and x is added behind.
  EXPECT_EQ(ini.Vrk().PropertyNames("Base.XIndex"), (Names{"Y", "x"}));
  EXPECT_EQ(ini.ReadInteger("Base.XIndex", "x", -1), 0);
  EXPECT_EQ(ini.ReadInteger("Base.XIndex", "y", -1), 1);
}

TEST_F(OrderedSectionsIndex, SaveThenLoadKeepsTheCallersOrder) {
  Names order{"Zoom", "Cam2", "cam1", "Overview 3"};
  for (const auto& n : order) Child(n);
  Child("Gone");
  WriteSectionIndex(ini, "Base.[:XIndex]", order);
  EXPECT_EQ(DeleteUnlistedSections(ini, "Base.Overview", order), 1);
  Names l;
  ReadIndexedSections(ini, "Base.Overview", "Base.[:XIndex]", l);
  EXPECT_EQ(l, order);
}

TEST_F(OrderedSectionsIndex, DeleteUnlistedIgnoresCase) {
  for (const char* n : {"a", "b", "c"}) Child(n);
  EXPECT_EQ(DeleteUnlistedSections(ini, "Base.Overview", {"A", "B"}), 1);
  EXPECT_EQ(ini.Vrk().SectionNames("Base.Overview"), (Names{"a", "b"}));
  ini.WriteInteger("", "Top", 1);
  ini.WriteInteger("Keep", "k", 1);
  // Base still has a and b below it but counts as one deletion, and the key Top is not a section,
  // so the result is 1.
  EXPECT_EQ(DeleteUnlistedSections(ini, "", {"keep"}), 1);  // the root's children
  EXPECT_EQ(ini.Vrk().SectionNames(""), Names{"Keep"});
  ini.WriteInteger("Keep", "K2", 1);
  ini.WriteInteger("Keep", "k3", 1);
  EXPECT_EQ(DeleteUnlistedKeys(ini, "Keep", {"K", "k2"}), 1);
  EXPECT_EQ(ini.Vrk().PropertyNames("Keep"), (Names{"k", "K2"}));
  EXPECT_EQ(DeleteUnlistedKeys(ini, "Missing", {}), 0);
}

TEST(OrderedSectionsColumns, WidthsTextRoundTripAndRejects) {
  TVrkXInifile ini;
  std::vector<int> w{80, 120, 40};
  ReadColumnWidths(ini, "List", "Cols", 20, w);  // missing: defaults written back
  EXPECT_EQ(ini.Vrk().GetText("List", "Cols"), "80;120;40");
  ini.WriteString("List", "Cols", "100;5;60");
  ReadColumnWidths(ini, "List", "Cols", 20, w);
  // The 5 lies under the minimum of 20 and is raised to it.
  EXPECT_EQ(w, (std::vector<int>{100, 20, 60}));
  // A wrong count, a non-number or an empty field rejects the whole text, and the caller's widths
  // stay.
  for (const char* bad : {"1;2", "1;2;3;4", "1;x;3", "", "1;;3"}) {
    ini.WriteString("List", "Cols", bad);
    std::vector<int> keep{7, 8, 9};
    ReadColumnWidths(ini, "List", "Cols", 0, keep);
    EXPECT_EQ(keep, (std::vector<int>{7, 8, 9})) << bad;
  }
  WriteColumnWidths(ini, "List", "Cols", {1, 22, 333});
  EXPECT_EQ(ini.Vrk().GetText("List", "Cols"), "1;22;333");
}

TEST(OrderedSectionsBits, PackAndTest) {
  // Entry i becomes bit i: 1 + 4 + 8 = 13.
  EXPECT_EQ(PackBits({true, false, true, true}), 13);
  EXPECT_EQ(PackBits({}), 0);
  EXPECT_TRUE(BitIsSet(13, 2));
  EXPECT_FALSE(BitIsSet(13, 1));
  EXPECT_TRUE(BitIsSet(13, 34));  // modulo 32
  std::vector<bool> all(32, true);
  // With all 32 bits set the signed result is -1, so bit 31 is usable too.
  EXPECT_EQ(PackBits(all), -1);
  EXPECT_TRUE(BitIsSet(-1, 31));
}

}  // namespace
