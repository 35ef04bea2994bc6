/*
 * Checks a list of named overlay items, each with a visibility and a colour, that drawing code can
 * ask by dotted name. A lookup tries the full name and then drops parts from the end until a
 * declared item matches; a name without a match takes the defaults or, in a list built with
 * auto-add, becomes a new item. Items whose colour equals the default follow when the default
 * changes, which also matters when a stored configuration is loaded. Colours keep red in the
 * lowest byte, so 0x0000FF is red.
 */
#include <gtest/gtest.h>

#include "checker/OverlayItemList.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;

TEST(OverlayItemListFind, DottedNamesFallBackToShorterDeclaredNames) {
  TOverlayItemControlList list(nullptr, false);
  list.AddItem("A", true, 0x111111);
  list.AddItem("A.B", false, 0x222222);
  struct Case {
    const char* name;
    const char* found;
  } cases[] = {{"A.B.3", "A.B"}, {"A.C", "A"}, {"A", "A"}, {"A.B", "A.B"}, {"B", nullptr},
               {"a.b", nullptr}};
  // "A.B.3" loses its last part and stops at "A.B", the longest declared name, not at "A". Names
  // are shortened only from the end, so "B" finds nothing, and "a.b" shows that case counts.
  for (const Case& c : cases) {
    TOverlayItemControl* item = list.FindItem(c.name);
    if (c.found) {
      ASSERT_NE(item, nullptr) << c.name;
      EXPECT_EQ(item->Name, c.found) << c.name;
    } else {
      EXPECT_EQ(item, nullptr) << c.name;
    }
  }
  // The lookups, failed ones included, added no items, because the list was built without
  // auto-add.
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItemColor("A.B.3"), 0x222222u);
  EXPECT_FALSE(list.GetItemVisible("A.B.3"));
  EXPECT_TRUE(list.GetItemVisible("A.X"));
}

TEST(OverlayItemListFind, UndeclaredNamesTakeDefaultsOrAreAddedWithAutoAdd) {
  TOverlayItemControlList fixed(nullptr, false);
  EXPECT_EQ(fixed.DefaultColor(), 0x0000FFu);
  EXPECT_EQ(fixed.GetItemColor("X"), 0x0000FFu);
  EXPECT_FALSE(fixed.GetItemVisible("X"));
  // Without auto-add, setting the colour of an undeclared name is dropped silently; no item
  // appears.
  fixed.SetItemColor("X", 0x123456);
  EXPECT_EQ(fixed.Count(), 0);

  TOverlayItemControlList grows(nullptr, true);
  grows.DefaultVisible = true;
  // With auto-add even a read creates the item, under the full name asked for and with the
  // defaults of the moment. The second request for "X.1" finds the first item, so the count stays
  // at 2.
  grows.GetItemColor("X.1");
  grows.GetItemVisible("X.2");
  grows.GetItemColor("X.1");
  ASSERT_EQ(grows.Count(), 2);
  EXPECT_EQ(grows.GetItemName(0), "X.1");
  EXPECT_TRUE(grows.Item(1).Visible);
  EXPECT_EQ(grows.Item(1).Color, 0x0000FFu);
}

TEST(OverlayItemListDefaults, NewDefaultColourReplacesOnlyItemsInTheOldDefault) {
  TOverlayItemControlList list(nullptr, false);
  // The list compares colours and does not remember how an item got its own. An item given the
  // default colour on purpose therefore changes along with the default.
  list.AddItem("Same", true, 0x0000FF);
  list.AddItem("Own", true, 0x00FF00);
  list.SetDefaultColor(0x00FFFF);
  EXPECT_EQ(list.GetItemColor("Same"), 0x00FFFFu);
  EXPECT_EQ(list.GetItemColor("Own"), 0x00FF00u);
  EXPECT_EQ(list.GetItemColor("Unknown"), 0x00FFFFu);
}

TEST(OverlayItemListColorText, NamesAndHexForms) {
  struct Case {
    TItemColor color;
    const char* text;
  } cases[] = {{0x0000FF, "clRed"},     {0x00FFFF, "clYellow"}, {0x000000, "clBlack"},
               {0x1FFFFFFF, "clNone"},  {0x00A5FF, "$0000A5FF"}, {0xFF00000F, "clBtnFace"},
               {0x123456, "$00123456"}};
  // Each text must lead back to the same number. A colour with a name is written by name, others
  // as $ and eight hex digits. Red is the low byte, so 0x00FFFF, red plus green, is yellow.
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToString(c.color), c.text);
    TItemColor back = 0;
    ASSERT_TRUE(TryStringToColor(c.text, back)) << c.text;
    EXPECT_EQ(back, c.color) << c.text;
  }
  TItemColor v = 7;
  EXPECT_TRUE(TryStringToColor("CLLIME", v));
  EXPECT_EQ(v, 0x00FF00u);
  EXPECT_TRUE(TryStringToColor("255", v));
  EXPECT_EQ(v, 255u);
  EXPECT_TRUE(TryStringToColor("0xff00", v));
  EXPECT_EQ(v, 0xFF00u);
  // A failed conversion must leave the output alone, so 7 has to survive the whole loop. "12abc"
  // starts with a valid number and still fails: the complete text has to be a number.
  v = 7;
  for (const char* bad : {"", "clPink", "$", "$12G", "12abc"}) EXPECT_FALSE(TryStringToColor(bad, v)) << bad;
  EXPECT_EQ(v, 7u);
}

TEST(OverlayItemListConfig, SaveAndLoadRoundTrip) {
  TVrkXXInifile store("Test");
  TOverlayItemControlList saved(nullptr, false);
  saved.AddItem("Edges", true, 0x00A5FF);
  saved.AddItem("Edges.Found", false, 0x0000FF);
  saved.SetDefaultColor(0x00FFFF);  // "Edges.Found" had the old default
  saved.SaveToConfig(store, "Tool.Visualization");
  EXPECT_EQ(store.ReadInteger("Tool.Visualization", "NoOfItems", -1), 2);
  EXPECT_EQ(store.ReadString("Tool.Visualization", "Default", ""), "clYellow");
  EXPECT_EQ(store.ReadString("Tool.Visualization.Item0", "Color", ""), "$0000A5FF");
  EXPECT_EQ(store.ReadString("Tool.Visualization.Item1", "Name", ""), "Edges.Found");

  TOverlayItemControlList loaded(nullptr, false);
  // Visibility is declared opposite to the saved list and the colours differ too, so equal values
  // after loading can only have come from the store.
  loaded.AddItem("Edges", false, 0x0000FF);
  loaded.AddItem("Edges.Found", true, 0x0000FF);
  loaded.LoadFromConfig(store, "Tool.Visualization");
  EXPECT_EQ(loaded.DefaultColor(), 0x00FFFFu);
  ASSERT_EQ(loaded.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded.Item(i).Name, saved.Item(i).Name);
    EXPECT_EQ(loaded.Item(i).Visible, saved.Item(i).Visible);
    EXPECT_EQ(loaded.Item(i).Color, saved.Item(i).Color);
  }
}

TEST(OverlayItemListConfig, StoredNamesMatchDeclaredKindsAndEmptyListStillSetsDefault) {
  TVrkXXInifile store("Test");
  store.WriteInteger("V", "NoOfItems", 2);
  store.WriteString("V", "Default", "clAqua");
  store.WriteString("V.Item0", "Name", "Blob.7");
  store.WriteBool("V.Item0", "Visible", false);
  store.WriteString("V.Item0", "Color", "clLime");
  store.WriteString("V.Item1", "Name", "Unknown");
  store.WriteString("V.Item1", "Color", "clBlue");
  TOverlayItemControlList list(nullptr, false);
  list.AddItem("Blob", true, 0x0000FF);
  // The stored "Blob.7" reaches the declared "Blob" by the same shortening as a lookup. "Unknown"
  // matches nothing and is left out, so the count stays 1.
  list.LoadFromConfig(store, "V");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.Item(0).Visible);
  EXPECT_EQ(list.Item(0).Color, 0x00FF00u);
  EXPECT_EQ(list.DefaultColor(), 0xFFFF00u);

  TVrkXXInifile empty("Test");
  empty.WriteInteger("V", "NoOfItems", 0);
  empty.WriteString("V", "Default", "clGreen");
  TOverlayItemControlList other(nullptr, false);
  other.AddItem("Old", true, 0x0000FF);
  // No stored items does not mean nothing to load: the default is still read, and "Old", which had
  // the old default colour, moves to the new one.
  other.LoadFromConfig(empty, "V");
  EXPECT_EQ(other.DefaultColor(), 0x008000u);
  EXPECT_EQ(other.Item(0).Color, 0x008000u);
}

TEST(OverlayItemListDelete, RemovesOnlyTheExactNameOnce) {
  TOverlayItemControlList list(nullptr, false);
  list.AddItem("A", true, 0x111111);
  list.AddItem("A.B", false, 0x222222);
  list.AddItem("C", true, 0x333333);
  EXPECT_FALSE(list.DeleteItem("a"));
  // Deleting does not shorten names the way FindItem does; otherwise a request for "A.B.1" would
  // remove "A.B" and with it the settings of its other children.
  EXPECT_FALSE(list.DeleteItem("A.B.1"));
  EXPECT_TRUE(list.DeleteItem("A.B"));
  EXPECT_FALSE(list.DeleteItem("A.B"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItemName(0), "A");
  EXPECT_EQ(list.GetItemName(1), "C");
  // The dotted lookup now falls back to "A".
  EXPECT_EQ(list.GetItemColor("A.B.3"), 0x111111u);
  EXPECT_TRUE(list.DeleteItem("A"));
  EXPECT_EQ(list.FindDeclared("A"), nullptr);
  EXPECT_EQ(list.Count(), 1);
}
