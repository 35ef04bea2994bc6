/*
 * Drives a TRadioGroup by mouse clicks and by its setters, and compares ItemIndex() with the state
 * of its buttons.
 */
#include "foundation/ui/RadioGroup.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zyl;

TEST(RadioGroup, ClickSetsIndexAndSignalsOnlyOnChange) {
  TRadioGroup g("Mode", {"&First", "&Second", "&Third"});
  g.setObjectName("rgMode");
  g.show();
  QSignalSpy changed(&g, &TRadioGroup::ItemIndexChanged);
  QSignalSpy clicked(&g, &TRadioGroup::Clicked);
  EXPECT_EQ(g.ItemIndex(), -1);
  // Setting the object name after construction still names the buttons: group name, underscore,
  // zero-based index.
  ASSERT_NE(g.findChild<QRadioButton*>("rgMode_1"), nullptr);
  QTest::mouseClick(g.Button(1), Qt::LeftButton);
  EXPECT_EQ(g.ItemIndex(), 1);
  QTest::mouseClick(g.Button(1), Qt::LeftButton);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(clicked.count(), 2);
}

TEST(RadioGroup, SetItemIndexChecksAndClearsAndIgnoresOutOfRange) {
  TRadioGroup g("Mode", {"a", "b"});
  g.SetItemIndex(1);
  EXPECT_TRUE(g.Button(1)->isChecked());
  // Index 5 of two items means no selection, so the earlier 1 is dropped, not kept.
  g.SetItemIndex(5);
  EXPECT_EQ(g.ItemIndex(), -1);
  EXPECT_FALSE(g.Button(0)->isChecked());
  EXPECT_FALSE(g.Button(1)->isChecked());
  g.SetItemIndex(0);
  g.SetItems({"x"});  // the index survives when it still names an item
  EXPECT_EQ(g.ItemIndex(), 0);
  EXPECT_TRUE(g.Button(0)->isChecked());
}

TEST(RadioGroup, ColumnsFillColumnByColumn) {
  TRadioGroup g("Mode", {"a", "b", "c", "d"});
  // Four items in two columns put a and b on the left, c and d on the right.
  g.SetColumns(2);
  g.show();
  EXPECT_EQ(g.Button(0)->x(), g.Button(1)->x());
  EXPECT_LT(g.Button(0)->x(), g.Button(2)->x());
}
