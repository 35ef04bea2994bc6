#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/ToolNameIndex.h"

namespace zyl {
namespace {

// Names by position; tags given by the test so that they collide at will.
struct TNames {
  std::vector<std::string> at;
  auto Is(const std::string& name) const {
    return [this, name](int i) { return i >= 0 && i < static_cast<int>(at.size()) && at[i] == name; };
  }
};

TEST(ToolNameIndex, CollidingTagsAreToldApartByTheirNames) {
  TNames names;
  TToolNameIndex index;
  EXPECT_EQ(index.Find(7, names.Is("x")), TToolNameIndex::kAbsent);
  // Three tags for 400 names: long shared probe runs, wrapping round the table as it grows.
  const uint32_t tags[] = {5, 0xFFFFFFFFu, 5 + (1u << 20)};
  for (int i = 0; i < 400; ++i) {
    names.at.push_back("N" + std::to_string(i));
    ASSERT_TRUE(index.Add(tags[i % 3], i, names.Is(names.at[i])));
  }
  EXPECT_EQ(index.Count(), 400u);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(index.Find(tags[i % 3], names.Is(names.at[i])), i);
  // A name not entered: absent under an unused tag, stale under a used one.
  EXPECT_EQ(index.Find(6, names.Is("N1")), TToolNameIndex::kAbsent);
  EXPECT_EQ(index.Find(5, names.Is("other")), TToolNameIndex::kStale);
  // The same name again is refused, under its tag only.
  EXPECT_FALSE(index.Add(tags[4 % 3], 400, names.Is("N4")));
  EXPECT_EQ(index.Count(), 400u);
}

TEST(ToolNameIndex, NamesChangedAfterEntryAreStaleAndTheLowestMatchWins) {
  TNames names{{"A", "B", "C"}};
  TToolNameIndex index;
  for (int i = 0; i < 3; ++i) index.Add(9, i, names.Is(names.at[i]));
  names.at[0] = "Z";  // renamed behind the index
  EXPECT_EQ(index.Find(9, names.Is("A")), TToolNameIndex::kStale);
  names.at[2] = "B";  // two matches: the first position is the answer
  EXPECT_EQ(index.Find(9, names.Is("B")), 1);
  names.at[1] = "Q";
  EXPECT_EQ(index.Find(9, names.Is("B")), 2);
  index.Clear();
  EXPECT_EQ(index.Count(), 0u);
  EXPECT_EQ(index.Find(9, names.Is("B")), TToolNameIndex::kAbsent);
  index.Reserve(1000);
  EXPECT_TRUE(index.Add(TToolNameIndex::Tag("B"), 2, names.Is("B")));
  EXPECT_EQ(index.Find(TToolNameIndex::Tag("B"), names.Is("B")), 2);
}

}  // namespace
}  // namespace zyl
