// What the colour frame tests share: real clicks on tool bar buttons and list rows, popup
// entries chosen by name, and the rows a list shows.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>

#include "checker/CheckerClassList.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "support/FrameTester.h"
#include "views/Overlay.h"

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

// The tool's frame opened as the configuration dialog opens it: the page `page` is shown before
// the tool's settings reach the controls.
template <class F>
std::unique_ptr<F> OpenAsTheDialogDoes(TCustomCheckerTool& tool, const char* page) {
  std::unique_ptr<F> frame(qobject_cast<F*>(CheckerClassList().FindConfigFrameFor(tool)(tool, nullptr)));
  if (!frame) return frame;
  QTabWidget* pages = frame->PageControl();
  pages->setCurrentIndex(pages->indexOf(FindIn<QWidget>(frame.get(), page)));
  frame->ToolToControls(tool);
  frame->show();
  return frame;
}

// No vertex lies within `margin` of the corners of the box of all vertices: the outline is no
// axis-parallel rectangle.
inline bool MissesTheCornersOfItsBox(const TOverlayPolygon& p, float margin = 1) {
  if (p.vertices.empty()) return false;
  XYf lo = p.vertices[0].point, hi = lo;
  for (const TVertex& v : p.vertices) {
    lo = {std::min(lo.x, v.point.x), std::min(lo.y, v.point.y)};
    hi = {std::max(hi.x, v.point.x), std::max(hi.y, v.point.y)};
  }
  return std::none_of(p.vertices.begin(), p.vertices.end(), [&](const TVertex& v) {
    const bool xEnd = std::abs(v.point.x - lo.x) < margin || std::abs(v.point.x - hi.x) < margin;
    const bool yEnd = std::abs(v.point.y - lo.y) < margin || std::abs(v.point.y - hi.y) < margin;
    return xEnd && yEnd;
  });
}

// The corners of a 40 × 20 box centred at (50, 50), turned by 30 degrees.
inline const char* const kTurnedBox = "((62.32;68.66),(72.32;51.34),(37.68;31.34),(27.68;48.66))";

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
  // the texture settings' decimation and DC weight edits are number-wide too
  for (QLineEdit* e : frame->findChildren<QLineEdit*>())
    if (e->objectName().endsWith("Decimation") || e->objectName() == "eTextureDCWeight") {
      ShowPagesOf(e);
      QApplication::processEvents();
      EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance("-1000.000")) << e->objectName().toStdString();
      EXPECT_LE(e->width(), 160) << e->objectName().toStdString();
    }
}

// Every edit of the frame holds a text that is no number, and every enabled button of every page
// is clicked (push and tool buttons first, then check boxes and radio buttons), then every
// enabled action is triggered, each input box answered with a text that is no number: no
// handler lets an exception out (it would end the program). Answers the names of the buttons
// and actions that did.
inline QStringList ButtonsThatThrowOnEditsThatAreNoNumber(QWidget* frame, TScriptedPrompt* prompt = nullptr) {
  QStringList threw;
  for (bool checkable : {false, true}) {
    for (QLineEdit* e : frame->findChildren<QLineEdit*>())
      if (!e->isReadOnly()) e->setText("x");
    for (QAbstractButton* b : frame->findChildren<QAbstractButton*>()) {
      if (b->objectName().isEmpty() || b->objectName().startsWith("qt_") || b->isCheckable() != checkable) continue;
      ShowPagesOf(b);
      QApplication::processEvents();
      if (!b->isEnabled() || !b->isVisible()) continue;
      try {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
      } catch (const std::exception&) {
        threw << b->objectName();
      }
    }
  }
  if (!prompt) return threw;
  for (QLineEdit* e : frame->findChildren<QLineEdit*>())
    if (!e->isReadOnly()) e->setText("x");
  for (QAction* a : frame->findChildren<QAction*>()) {
    if (a->objectName().isEmpty() || !a->isEnabled()) continue;
    prompt->Inputs.assign(8, std::optional<QString>(QString("x")));
    try {
      a->trigger();
      QApplication::processEvents();
    } catch (const std::exception&) {
      threw << a->objectName();
    }
  }
  prompt->Inputs.clear();
  return threw;
}

inline QString Current(QTreeWidget* tree) { return tree && tree->currentItem() ? tree->currentItem()->text(0) : QString(); }

}  // namespace zyl::test
