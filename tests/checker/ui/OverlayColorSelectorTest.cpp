// The overlay colour selector acts on the bound item list at once.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QColorDialog>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include "checker/OverlayItemList.h"
#include "checker/ui/OverlayColorSelector.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"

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

// Long item names are shown whole: the name column fits them and the list is as wide as its
// columns.
TEST(OverlayColorSelector, LongItemNamesAreShownWhole) {
  TOverlayItemControlList items(nullptr, false);
  items.AddItem("traceLineSamples.normalDirectionMarks", true, 0x00FFFF);
  items.AddItem("Edge", true, 0x0000FF);
  TOverlayColorSelector sel;
  sel.SetItems(&items);
  test::ExpectColumnsShowTheirText(sel.lv);
  EXPECT_GE(sel.lv->minimumWidth(), sel.lv->columnWidth(0) + sel.lv->columnWidth(1));
}

TEST(OverlayColorSelector, ColourConversionKeepsWindowsByteOrder) {
  EXPECT_EQ(ItemColorToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(QColorToItemColor(QColor(0, 0, 255)), 0xFF0000u);
}

// The colour cell is one swatch: a black frame 2 px inside the cell (the right edge 4 px
// inside the column), filled with the item's colour, and no colour name.
TEST(OverlayColorSelector, TheColourCellIsAFramedSwatchWithoutText) {
  TOverlayItemControlList items(nullptr, false);
  items.AddItem("ROI", true, 0xFF0000);  // blue
  TOverlayColorSelector sel;
  sel.resize(400, 200);
  sel.SetItems(&items);
  sel.show();
  QApplication::processEvents();
  const QRect row = sel.lv->visualItemRect(sel.lv->topLevelItem(0));
  const int left = sel.lv->columnViewportPosition(1);
  const int width = sel.lv->columnWidth(1);
  const QImage shot = sel.lv->viewport()->grab().toImage();
  const int y = row.center().y();
  const QColor blue(0, 0, 255), black(0, 0, 0);
  EXPECT_EQ(shot.pixelColor(left + 2, y), black);
  EXPECT_EQ(shot.pixelColor(left + width - 5, y), black);
  EXPECT_EQ(shot.pixelColor(left + width / 2, row.top() + 2), black);
  EXPECT_EQ(shot.pixelColor(left + width / 2, row.bottom() - 2), black);
  // Inside the frame only the colour: the name is not drawn over it.
  for (int x = left + 3; x <= left + width - 6; ++x)
    for (int yy = row.top() + 3; yy <= row.bottom() - 3; ++yy)
      ASSERT_EQ(shot.pixelColor(x, yy), blue) << x << "," << yy;
  EXPECT_NE(shot.pixelColor(left + width - 3, y), blue);
}


// With real clicks: a row's check box sets its item's visibility, a double click on a row
// colours only that item, and a click on the colour panel acts as "Edit".
TEST(OverlayColorSelector, RealClicksOnRowsAndPanel) {
  TOverlayItemControlList items(nullptr, false);
  items.SetDefaultColor(0x00FFFF);
  items.AddItem("Edge", true, 0x00FFFF);
  items.AddItem("Text", true, 0x0000FF);
  TOverlayColorSelector sel;
  sel.resize(400, 240);
  sel.SetItems(&items);
  sel.show();
  QApplication::processEvents();
  QTreeWidget* lv = sel.findChild<QTreeWidget*>("lv");
  ASSERT_TRUE(lv);
  QTreeWidgetItem* text = lv->topLevelItem(1);
  QStyleOptionViewItem opt;
  opt.initFrom(lv);
  opt.rect = lv->visualItemRect(text);
  opt.features = QStyleOptionViewItem::HasCheckIndicator;
  const QRect check = lv->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, lv);
  QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, check.center());
  EXPECT_FALSE(items.GetItemVisible("Text"));
  EXPECT_TRUE(items.GetItemVisible("Edge"));

  TScopedPrompt p;
  p->OnExec = [](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 0, 255));
    return int(QDialog::Accepted);
  };
  const QRect name = lv->visualItemRect(text);
  QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, QPoint(name.left() + 60, name.center().y()));
  EXPECT_EQ(items.GetItemColor("Text"), 0xFF0000u);
  EXPECT_EQ(items.GetItemColor("Edge"), 0x00FFFFu);
  EXPECT_EQ(text->text(1), QString::fromStdString(ColorToString(0xFF0000)));

  p->OnExec = [](QDialog& d) {
    static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 255, 0));
    return int(QDialog::Accepted);
  };
  QWidget* panel = sel.findChild<QWidget*>("pColor");
  ASSERT_TRUE(panel);
  QTest::mouseClick(panel, Qt::LeftButton);
  EXPECT_EQ(items.DefaultColor(), 0x00FF00u);
  EXPECT_EQ(items.GetItemColor("Edge"), 0x00FF00u);
  EXPECT_EQ(items.GetItemColor("Text"), 0xFF0000u);
}

}  // namespace zyl
