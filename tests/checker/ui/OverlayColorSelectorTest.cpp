// The overlay colour selector acts on the bound item list at once.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QColorDialog>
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

TEST(OverlayColorSelector, TheColourCellShowsASwatchWithTheNameBesideIt) {
  TOverlayItemControlList items(nullptr, false);
  items.AddItem("ROI", true, 0xFF0000);  // blue
  TOverlayColorSelector sel;
  sel.resize(400, 200);
  sel.SetItems(&items);
  sel.show();
  QApplication::processEvents();
  const QRect cell = sel.lv->visualItemRect(sel.lv->topLevelItem(0)) & QRect(sel.lv->columnViewportPosition(1), 0,
                                                                             sel.lv->columnWidth(1), 10000);
  const QImage shot = sel.lv->viewport()->grab().toImage();
  const int y = cell.center().y();
  auto blue = [&](int x) { return shot.pixelColor(x, y) == QColor(0, 0, 255); };
  // The swatch at the cell's left holds the colour; its name, right of it, is drawn in the
  // text colour (dark pixels), and the colour stops short of it.
  int swatchEnd = cell.left() + 4;
  while (swatchEnd < cell.right() && blue(swatchEnd)) ++swatchEnd;
  EXPECT_TRUE(blue(cell.left() + 6));
  EXPECT_LT(swatchEnd, cell.left() + cell.width() / 2);
  int dark = 0;
  for (int x = swatchEnd + 2; x < cell.right(); ++x)
    for (int dy = -4; dy <= 4; ++dy)
      if (QColor c = shot.pixelColor(x, y + dy); c.lightness() < 100 && !blue(x)) ++dark;
  EXPECT_GT(dark, 10) << "no name beside the swatch";
}

}  // namespace zyl
