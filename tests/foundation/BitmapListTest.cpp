#include <gtest/gtest.h>

#include <vector>

#include "foundation/BitmapList.h"
#include "foundation/XBitmap.h"

using namespace zyl;

namespace {

// Notes its own destruction, so the list's ownership is visible.
class TrackedBitmap : public TBitmap {
 public:
  TrackedBitmap(int id, std::vector<int>& freed) : Id(id), freed_(freed) {}
  ~TrackedBitmap() override { freed_.push_back(Id); }
  int Id;

 private:
  std::vector<int>& freed_;
};

std::vector<int> Ids(const TBitmapList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) {
    auto* b = dynamic_cast<TrackedBitmap*>(list.GetBitmap(i));
    ids.push_back(b ? b->Id : -1);
  }
  return ids;
}

TEST(BitmapListTest, InsertPlacesBeforeTheIndexAndRefusesOutside) {
  std::vector<int> freed;
  {
    TBitmapList list;  // owning
    list.Add(new TrackedBitmap(1, freed));
    list.Add(new TrackedBitmap(2, freed));
    EXPECT_TRUE(list.Insert(0, new TrackedBitmap(0, freed)));
    EXPECT_TRUE(list.Insert(3, new TrackedBitmap(3, freed)));  // Count appends
    EXPECT_TRUE(list.Insert(2, nullptr));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, -1, 2, 3}));
    TrackedBitmap outside(9, freed);
    EXPECT_FALSE(list.Insert(-1, &outside));
    EXPECT_FALSE(list.Insert(6, &outside));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_TRUE(freed.empty());
  }
  // The refused bitmap went with its own scope (first); the list freed only what it took.
  EXPECT_EQ(freed, (std::vector<int>{9, 0, 1, 2, 3}));
}

TEST(BitmapListTest, ReplaceFreesTheOldItemOnlyWhenOwning) {
  struct Case {
    bool owns;
    std::vector<int> freedAfterReplace;
  };
  for (const Case& c : {Case{true, {1}}, Case{false, {}}}) {
    std::vector<int> freed;
    TrackedBitmap* a = new TrackedBitmap(0, freed);
    TrackedBitmap* b = new TrackedBitmap(1, freed);
    TrackedBitmap* n = new TrackedBitmap(5, freed);
    {
      TBitmapList list(c.owns);
      list.Add(a);
      list.Add(b);
      ASSERT_TRUE(list.Replace(1, n));
      EXPECT_EQ(Ids(list), (std::vector<int>{0, 5})) << c.owns;
      EXPECT_EQ(freed, c.freedAfterReplace) << c.owns;
      // The same bitmap again is not freed under the list.
      ASSERT_TRUE(list.Replace(0, a));
      EXPECT_EQ(freed, c.freedAfterReplace) << c.owns;
      EXPECT_FALSE(list.Replace(2, nullptr));
      EXPECT_FALSE(list.Replace(-1, nullptr));
      EXPECT_EQ(list.Count(), 2);
    }
    if (!c.owns) {
      EXPECT_TRUE(freed.empty());
      delete a;
      delete b;
      delete n;
    } else {
      EXPECT_EQ(freed, (std::vector<int>{1, 0, 5}));
    }
  }
}

}  // namespace
