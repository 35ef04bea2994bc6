// What the colour frame tests share: real clicks on tool bar buttons and list rows, popup
// entries chosen by name, and the rows a list shows.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "foundation/ui/ScriptedPrompt.h"
#include "support/FrameTester.h"

namespace zyl::test {

// Clicks the tool bar button of an action (named "tb" + the action's name without its "a").
inline void ClickTool(QWidget* in, const char* name) {
  auto* b = FindIn<QToolButton>(in, name);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isEnabled()) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

inline void ClickRow(QTreeWidget* tree, int row) {
  ASSERT_TRUE(tree);
  ASSERT_LT(row, tree->topLevelItemCount());
  QTreeWidgetItem* item = tree->topLevelItem(row);
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Right-clicks the row; the prompt's popup answer triggers the named entry of the menu.
inline void PopupEntry(TScriptedPrompt& p, QTreeWidget* tree, int row, const char* action) {
  p.OnPopup = [action](QMenu& m) -> QAction* {
    for (QAction* a : m.actions())
      if (a->objectName() == action) {
        a->trigger();
        return a;
      }
    ADD_FAILURE() << "no entry " << action << " in " << m.objectName().toStdString();
    return nullptr;
  };
  QTreeWidgetItem* item = tree->topLevelItem(row);
  const QPoint at = tree->visualItemRect(item).center();
  tree->setCurrentItem(item);
  emit tree->customContextMenuRequested(at);
  p.OnPopup = nullptr;
}

inline QStringList Column(QTreeWidget* tree, int column = 0) {
  QStringList out;
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(column);
  return out;
}

// A matcher frame at its smallest size: the class and reference lists show every column whole
// ("Created" with its time), the tool bar's actions look like buttons, and the classification
// constraint edits are as wide as a number (not squeezed to a digit, not stretched over the page).
inline void ExpectMatcherFrameShowsItsTexts(QWidget* frame, QTreeWidget* classes, QTreeWidget* refs) {
  ASSERT_TRUE(frame && classes && refs);
  frame->resize(frame->minimumSizeHint());
  QApplication::processEvents();
  ExpectColumnsShowTheirText(classes);
  ExpectColumnsShowTheirText(refs);
  ASSERT_GT(refs->topLevelItemCount(), 0);
  EXPECT_TRUE(refs->topLevelItem(0)->text(1).contains(':')) << refs->topLevelItem(0)->text(1).toStdString();
  ExpectFramedToolButtons(frame);
  ShowPagesOf(FindIn<QWidget>(frame, "eMinDistance"));
  QApplication::processEvents();
  for (const char* name : {"eMinDistance", "eMaxDistance", "eMinSeparation"}) {
    auto* e = FindIn<QLineEdit>(frame, name);
    ASSERT_TRUE(e);
    EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance("-1000.000")) << name;
    EXPECT_LE(e->width(), 160) << name;
  }
}

inline QString Current(QTreeWidget* tree) { return tree && tree->currentItem() ? tree->currentItem()->text(0) : QString(); }

}  // namespace zyl::test
