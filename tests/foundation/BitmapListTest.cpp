/*
 * Pins down who frees a bitmap in the two kinds of list. Tracked bitmaps write their id to a
 * shared vector as they are destroyed, so each test can compare both the list's content and the
 * exact order of destruction. TBitmapList owns its entries, while TBitmapViewList only points at
 * bitmaps held elsewhere.
 */
#include <gtest/gtest.h>

#include <memory>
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
  // A reference, so the vector must outlive the bitmaps. The tests therefore declare it before any
  // list or bitmap.
  std::vector<int>& freed_;
};

std::vector<int> Ids(const TCustomBitmapList& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) {
    auto* b = dynamic_cast<TrackedBitmap*>(list.GetBitmap(i));
    // Empty entries show up as -1.
    ids.push_back(b ? b->Id : -1);
  }
  return ids;
}

std::unique_ptr<TBitmap> Tracked(int id, std::vector<int>& freed) {
  return std::make_unique<TrackedBitmap>(id, freed);
}

TEST(BitmapListTest, InsertPlacesBeforeTheIndexAndRefusesOutside) {
  std::vector<int> freed;
  {
    TBitmapList list;
    list.Add(Tracked(1, freed));
    list.Add(Tracked(2, freed));
    EXPECT_TRUE(list.Insert(0, Tracked(0, freed)));
    EXPECT_TRUE(list.Insert(3, Tracked(3, freed)));  // Count appends
    EXPECT_TRUE(list.Insert(2, nullptr));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, -1, 2, 3}));
    // A refused bitmap is freed at once, never left to leak.
    EXPECT_FALSE(list.Insert(-1, Tracked(8, freed)));
    // With five entries, 5 would be the last accepted index.
    EXPECT_FALSE(list.Insert(6, Tracked(9, freed)));
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(freed, (std::vector<int>{8, 9}));
  }
  // Destroying the list frees the rest from front to back and passes over the empty entry.
  EXPECT_EQ(freed, (std::vector<int>{8, 9, 0, 1, 2, 3}));
}

TEST(BitmapListTest, ReplaceDeleteAndExtractFreeOnlyWhatLeavesTheList) {
  std::vector<int> freed;
  {
    TBitmapList list;
    list.Add(Tracked(0, freed));
    list.Add(Tracked(1, freed));
    list.Add(Tracked(2, freed));
    ASSERT_TRUE(list.Replace(1, Tracked(5, freed)));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 5, 2}));
    // Only the bitmap that was replaced is freed; its successor takes over the position.
    EXPECT_EQ(freed, std::vector<int>{1});
    EXPECT_FALSE(list.Replace(3, Tracked(6, freed)));
    EXPECT_FALSE(list.Replace(-1, nullptr));
    EXPECT_EQ(freed, (std::vector<int>{1, 6}));
    std::unique_ptr<TBitmap> out = list.Extract(0);
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 2}));
    EXPECT_EQ(freed, (std::vector<int>{1, 6}));  // handed back, not freed
    EXPECT_EQ(list.Extract(7), nullptr);
    // After the extraction the list holds 5 and 2, so index 1 is the bitmap with id 2.
    list.Delete(1);
    EXPECT_EQ(freed, (std::vector<int>{1, 6, 2}));
    out.reset();
    EXPECT_EQ(freed, (std::vector<int>{1, 6, 2, 0}));
  }
  EXPECT_EQ(freed, (std::vector<int>{1, 6, 2, 0, 5}));
}

TEST(BitmapListTest, ViewListFreesNothingAndHandsReplacementsToItsOwner) {
  std::vector<int> freed;
  TrackedBitmap a(0, freed), b(1, freed);
  // Declared outside the block because it owns the replacement that the view points at.
  std::unique_ptr<TBitmap> kept;
  {
    TBitmapViewList view;
    view.Add(&a);
    view.Add(&b);
    EXPECT_FALSE(view.Replace(0, Tracked(4, freed)));  // no owner: refused and freed
    EXPECT_EQ(freed, std::vector<int>{4});
    // The handler accepts a replacement by moving it out of the reference. When it returns false
    // the bitmap has not been taken, and the view frees it.
    view.OnReplace = [&](int index, std::unique_ptr<TBitmap>& bitmap) {
      if (index != 1) return false;
      kept = std::move(bitmap);
      return true;
    };
    EXPECT_FALSE(view.Replace(0, Tracked(5, freed)));  // the owner refuses index 0
    ASSERT_TRUE(view.Replace(1, Tracked(6, freed)));
    EXPECT_EQ(Ids(view), (std::vector<int>{0, 6}));
    EXPECT_EQ(view.GetBitmap(1), kept.get());
    EXPECT_FALSE(view.Replace(2, Tracked(7, freed)));
    EXPECT_EQ(freed, (std::vector<int>{4, 5, 7}));
    // Set only swaps the pointer, so nothing is freed and no handler is needed.
    EXPECT_TRUE(view.Set(0, &b));
    EXPECT_FALSE(view.Set(2, &b));
    view.Clear();
    EXPECT_EQ(view.Count(), 0);
  }
  EXPECT_EQ(freed, (std::vector<int>{4, 5, 7}));  // a, b and the kept one belong to others
}

}  // namespace
