// The overlay colour selector acts on the bound item list at once.
#include <QCheckBox>
#include <QColorDialog>
#include <QTreeWidget>

#include "checker/OverlayItemList.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace zyl {

TEST(OverlayColorSelector, RowsCheckBoxesAndColours) {
  TOverlayItemControlList items(nullptr, false);
  items.SetDefaultColor(0x00FFFF);
  items.AddItem("Edge", true, 0x00FFFF);
  items.AddItem("Text", false, 0x0000FF);
  TOverlayColorSelector sel;
  EXPECT_FALSE(sel.lv->isEnabled());
  sel.SetItems(&items);
  ASSERT_EQ(sel.lv->topLevelItemCount(), 2);
  EXPECT_TRUE(sel.lv->isEnabled());
  EXPECT_EQ(sel.lv->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(sel.lv->topLevelItem(1)->text(1), QString::fromStdString(ColorToString(0x0000FF)));
  sel.lv->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(items.GetItemVisible("Edge"));

  // A new default colour reaches only the items still in the old one.
  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 255, 0));
    return int(QDialog::Accepted);
  };
  sel.bChangeColorClick();
  EXPECT_EQ(items.DefaultColor(), 0x00FF00u);
  EXPECT_EQ(items.GetItemColor("Edge"), 0x00FF00u);
  EXPECT_EQ(items.GetItemColor("Text"), 0x0000FFu);

  // A double click colours only that item.
  p->OnExec = [](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 0, 255));
    return int(QDialog::Accepted);
  };
  sel.lvDblClick(sel.lv->topLevelItem(1));
  EXPECT_EQ(items.GetItemColor("Text"), 0xFF0000u);
  EXPECT_EQ(items.GetItemColor("Edge"), 0x00FF00u);
}

TEST(OverlayColorSelector, ColourConversionKeepsWindowsByteOrder) {
  EXPECT_EQ(ItemColorToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(QColorToItemColor(QColor(0, 0, 255)), 0xFF0000u);
}

}  // namespace zyl
