// A check for pages whose groups read as one table (the template finders' frames).
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "tests/support/FrameTester.h"

namespace zyl::test {

// The named fields, in groups of one page, read as one table once the page is shown: every
// field at one x within its group, and its "bBrowse…" button (where it has one) right beside
// it, at one x too.
inline void ExpectGroupColumnsAlign(QWidget* frame, const std::vector<const char*>& fields) {
  ASSERT_FALSE(fields.empty());
  ShowPagesOf(FindIn<QWidget>(frame, fields[0]));
  QApplication::processEvents();
  auto inGroup = [](const QWidget* w) { return w->mapTo(w->parentWidget(), QPoint(0, 0)).x(); };
  std::optional<int> fieldX, browseX;
  for (const char* n : fields) {
    auto* e = FindIn<QWidget>(frame, n);
    ASSERT_TRUE(e) << n;
    if (!fieldX) fieldX = inGroup(e);
    EXPECT_EQ(inGroup(e), *fieldX) << n;
    auto* b = frame->findChild<QWidget*>(QString("bBrowse").append(n + 1));
    if (!b) continue;
    if (!browseX) browseX = inGroup(b);
    EXPECT_EQ(inGroup(b), *browseX) << n;
    EXPECT_LE(inGroup(b) - (inGroup(e) + e->width()), 10) << n << ": a gap between the field and its button";
  }
}

}  // namespace zyl::test
