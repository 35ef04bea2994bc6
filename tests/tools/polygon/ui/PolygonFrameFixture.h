// A list with one polygon tool over a drawn picture, its frame opened as the dialog opens it,
// and what the polygon frames' tests check alike: every key-bound control driven by real
// events and applied, and the enabling of a table of switches.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#include <cmath>
#include <string>

#include "checker/DynVar.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolygonToolBase.h"
#include "tools/polygon/ui/PolygonFrameBase.h"

namespace zyl::polytest {

template <class F>
class PolygonFrameFixture : public PolygonToolFixture, public test::TFrameTester<F> {
 protected:
  using Tester = test::TFrameTester<F>;
  void SetUpTool(const char* className) {
    PolygonToolFixture::SetUp();
    ASSERT_TRUE(RegisterPolygonFrames());
    tool = Add<TPolygonToolBase>(className, "T");
    ASSERT_TRUE(tool);
  }
  void TearDown() override {
    Tester::frame.reset();
    PolygonToolFixture::TearDown();
  }
  void Open(QSize size = QSize(1000, 700)) { Tester::OpenFrame(*tool, size); }
  void SetClipboard(const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); }
  std::string Clipboard() const { return QApplication::clipboard()->text().toStdString(); }

  // Makes the binding's switch chain let it be edited (checking or unchecking each switch
  // with a click).
  void Enable(const TPolygonBinding& b) {
    if (!b.EnabledBy) return;
    const bool invert = b.EnabledBy[0] == '!';
    const std::string sw = b.EnabledBy + (invert ? 1 : 0);
    for (const TPolygonBinding& o : Tester::frame->Bindings())
      if (sw == o.Name) Enable(o);
    auto* button = Tester::template Find<QAbstractButton>(sw.c_str());
    if (!button) return;
    if (button->isChecked() == invert) {
      test::ShowPagesOf(button);
      test::ClickOn(button);
    }
  }

  // Every key-bound control given a new value by the user's events, applied, and found in
  // the tool; then the frame opened again shows the tool's values.
  void EveryControlReachesItsKey() {
    F& f = *Tester::frame;
    int driven = 0;
    for (const TPolygonBinding& b : f.Bindings()) {
      if (!*b.Key || b.Kind == 'R') continue;
      SCOPED_TRACE(b.Name);
      TDynVar* v = tool->Param(b.Key);
      ASSERT_TRUE(v) << b.Key;
      Enable(b);
      QWidget* w = Tester::template Find<QWidget>(b.Name);
      ASSERT_TRUE(w);
      test::ShowPagesOf(w);
      if (!w->isVisible()) continue;  // hidden for this tool's version
      ASSERT_TRUE(w->isEnabled());
      switch (b.Kind) {
        case 'f':
        case 'F': test::TypeInto(qobject_cast<QLineEdit*>(w), "12.5"); break;
        case 'i': test::TypeInto(qobject_cast<QLineEdit*>(w), "7"); break;
        case 't': test::TypeInto(qobject_cast<QLineEdit*>(w), "3-5"); break;
        case 'm': qobject_cast<QPlainTextEdit*>(w)->setPlainText("[(1;2)(3;4)]"); break;
        case 'x': {
          auto* c = qobject_cast<QComboBox*>(w);
          if (c->count() < 1) continue;
          ASSERT_TRUE(test::ChooseIn(c, c->itemText(c->count() - 1)));
          break;
        }
        default: test::ClickOn(w); break;
      }
      Tester::Apply();
      ++driven;
      switch (b.Kind) {
        case 'f':
        case 'F': EXPECT_FLOAT_EQ(tool->F(b.Key), 12.5f); break;
        case 'i': EXPECT_EQ(tool->I(b.Key), 7); break;
        case 't': EXPECT_EQ(tool->S(b.Key), "3-5"); break;
        case 'm': EXPECT_EQ(tool->S(b.Key), "[(1;2)(3;4)]"); break;
        case 'x': EXPECT_EQ(tool->I(b.Key), qobject_cast<QComboBox*>(w)->count() - 1); break;
        case 'c': EXPECT_EQ(tool->B(b.Key), qobject_cast<QAbstractButton*>(w)->isChecked()); break;
        case 'r': EXPECT_EQ(tool->I(b.Key), b.Tag); break;
        default: break;
      }
    }
    EXPECT_GT(driven, 20);
    // what the tool holds now, shown again
    Tester::Reopen();
    for (const TPolygonBinding& b : Tester::frame->Bindings()) {
      if (!*b.Key) continue;
      SCOPED_TRACE(b.Name);
      QWidget* w = Tester::template Find<QWidget>(b.Name);
      if (b.Kind == 'f' && !tool->Param(b.Key)->LinkedItem()) {
        EXPECT_FLOAT_EQ(static_cast<float>(qobject_cast<QLineEdit*>(w)->text().toDouble()), tool->F(b.Key));
      } else if (b.Kind == 'c') {
        EXPECT_EQ(qobject_cast<QAbstractButton*>(w)->isChecked(), tool->B(b.Key));
      } else if (b.Kind == 'r') {
        EXPECT_EQ(qobject_cast<QAbstractButton*>(w)->isChecked(), tool->I(b.Key) == b.Tag);
      } else if (b.Kind == 'x') {
        EXPECT_EQ(qobject_cast<QComboBox*>(w)->currentIndex(), tool->I(b.Key));
      }
    }
  }

  // A switch clicked by the user enables (or disables) what it governs.
  struct EnableCase {
    const char* sw;
    std::vector<const char*> follow;  // enabled exactly when the switch is checked
    std::vector<const char*> reverse;  // enabled exactly when it is not
  };
  void SwitchesGovern(const std::vector<EnableCase>& cases) {
    for (const EnableCase& c : cases) {
      SCOPED_TRACE(c.sw);
      auto* sw = Tester::template Find<QAbstractButton>(c.sw);
      ASSERT_TRUE(sw);
      for (const TPolygonBinding& b : Tester::frame->Bindings())
        if (std::string(b.Name) == c.sw) Enable(b);
      test::ShowPagesOf(sw);
      for (int k = 0; k < 2; ++k) {
        if (qobject_cast<QRadioButton*>(sw) && sw->isChecked()) break;
        test::ClickOn(sw);
        const bool on = sw->isChecked();
        for (const char* n : c.follow) EXPECT_EQ(Tester::template Find<QWidget>(n)->isEnabled(), on) << n;
        for (const char* n : c.reverse) EXPECT_EQ(Tester::template Find<QWidget>(n)->isEnabled(), !on) << n;
      }
    }
  }

  TPolygonToolBase* tool = nullptr;
};

}  // namespace zyl::polytest
