// The pages of one page control share the tallest one's height: a tall stack of groups beside
// short pages takes more columns, as long as they fill alike and stay within the width.
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "checker/ui/FrameWidgets.h"

namespace zyl {
namespace {

// A page of groups stacked as the frames build them, each group holding that many edits.
QWidget* StackPage(QTabWidget* tabs, const char* name, const std::vector<int>& groups) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* column = new QVBoxLayout(page);
  for (size_t g = 0; g < groups.size(); ++g) {
    auto* box = new QGroupBox(QString("Group %1").arg(g + 1), page);
    auto* form = new QFormLayout(box);
    for (int e = 0; e < groups[g]; ++e) form->addRow(QString("Field %1").arg(e + 1), new QLineEdit(box));
    column->addWidget(box);
  }
  column->addStretch(1);
  tabs->addTab(page, name);
  return page;
}

struct TCase {
  const char* Name;
  std::vector<int> Tall;   // the tall page's groups
  std::vector<int> Short;  // the other page's
  int MaxWidth;
  int Columns;  // the tall page's columns afterwards
};

TEST(PageBalance, ATallStackBesideShortPagesTakesColumnsThatFillAlike) {
  const TCase cases[] = {
      {"four like groups beside a short page", {6, 6, 6, 6}, {3}, 2000, 2},
      {"one big group: a column would stay half empty", {20, 2}, {3}, 2000, 1},
      {"no room for a second column", {6, 6, 6, 6}, {3}, 200, 1},
      {"the other page nearly as high", {6, 6, 6, 6}, {20}, 2000, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto tabs = std::make_unique<QTabWidget>();
    QWidget* tall = StackPage(tabs.get(), "tsTall", c.Tall);
    QWidget* other = StackPage(tabs.get(), "tsShort", c.Short);
    const int before = tall->sizeHint().height();
    EXPECT_EQ(frameui::BalancePageHeights(tabs.get(), c.MaxWidth), c.Columns - 1);
    EXPECT_EQ(frameui::FlowedColumns(tall), c.Columns);
    EXPECT_EQ(frameui::FlowedColumns(other), 1);
    if (c.Columns == 1) {
      // left as it was: one stack, as high as before
      EXPECT_TRUE(qobject_cast<QVBoxLayout*>(tall->layout()));
      EXPECT_EQ(tall->sizeHint().height(), before);
    } else {
      ASSERT_TRUE(qobject_cast<QHBoxLayout*>(tall->layout()));
      EXPECT_LT(tall->sizeHint().height(), before * 2 / 3);
      EXPECT_LE(tall->sizeHint().width(), c.MaxWidth);
      for (int k = 0; k < tall->layout()->count(); ++k)
        EXPECT_EQ(tall->layout()->itemAt(k)->layout()->count(), 3) << "two groups and the stretch in column " << k;
    }
    EXPECT_EQ(tall->findChildren<QGroupBox*>().size(), c.Tall.size());
  }
}

// A flowed page goes back to one stack, its groups in their order.
TEST(PageBalance, AFlowedPageStacksAgain) {
  QTabWidget tabs;
  QWidget* page = StackPage(&tabs, "tsPage", {4, 4, 4});
  const int before = page->sizeHint().height();
  ASSERT_TRUE(frameui::FlowGroupsIntoColumns(page, 3));
  EXPECT_EQ(frameui::FlowedColumns(page), 3);
  ASSERT_TRUE(frameui::FlowGroupsIntoColumns(page, 1));
  EXPECT_EQ(frameui::FlowedColumns(page), 1);
  auto* column = qobject_cast<QVBoxLayout*>(page->layout());
  ASSERT_TRUE(column);
  ASSERT_EQ(column->count(), 4);
  for (int g = 0; g < 3; ++g)
    EXPECT_EQ(static_cast<QGroupBox*>(column->itemAt(g)->widget())->title(), QString("Group %1").arg(g + 1));
  EXPECT_TRUE(column->itemAt(3)->spacerItem());
  EXPECT_EQ(page->sizeHint().height(), before);
}

}  // namespace
}  // namespace zyl
