// What the configuration frame tests share: the frame registered for a tool's frame class,
// filled from the tool and shown as the configuration dialog would, and its controls reached
// by objectName and driven by real events.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSize>
#include <QTest>

#include <memory>
#include <string_view>

#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"

namespace zyl::test {

template <class F>
class TFrameTester {
 protected:
  std::unique_ptr<F> frame;

  // Replaces any frame open before; size: the frame's size when given.
  void OpenFrame(TCustomCheckerTool& tool, std::string_view frameClass, QSize size = QSize()) {
    frame.reset();
    auto factory = CheckerClassList().FindConfigFrame(frameClass);
    ASSERT_TRUE(factory);
    frame.reset(qobject_cast<F*>(factory(tool, nullptr)));
    ASSERT_TRUE(frame);
    frame->ToolToControls(tool);
    if (size.isValid()) frame->resize(size);
    frame->show();
  }
  template <class W>
  W* Find(const char* name) {
    W* w = frame->template findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  // Selects the edit's text and types over it.
  void Type(const char* edit, const QString& text) {
    QLineEdit* e = Find<QLineEdit>(edit);
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  // Check boxes and radio buttons take clicks on their indicator, so they are clicked there.
  void Click(const char* name) {
    QAbstractButton* b = Find<QAbstractButton>(name);
    const bool check = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, check ? QPoint(6, b->height() / 2) : QPoint());
  }
};

}  // namespace zyl::test
