// What the segment frames' tests share: a list with one tool of the family whose frame is
// opened, a drawn scene as the tool's last image, and the round trip of every setting of a
// frame's table through its controls by real events.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <map>
#include <string>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/EditValues.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tools/segment/SegmentParams.h"
#include "tools/segment/SegmentToolsRegistration.h"
#include "tools/segment/ui/CircleSegmentorConfig.h"
#include "tools/segment/ui/SegmentFrameParts.h"

namespace zyl::segtest {

template <class F, class T>
class TSegmentFrameFixture : public ::testing::Test, public test::TFrameTester<F> {
 protected:
  using Tester = test::TFrameTester<F>;
  void SetUp() override {
    ASSERT_TRUE(RegisterSegmentTools());
    ASSERT_TRUE(RegisterSegmentToolFrames());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
  }
  void TearDown() override {
    this->frame.reset();
  }
  T* AddTool(const char* cls, const char* name) {
    auto* t = dynamic_cast<T*>(list.AddTool(list.Count(), cls, name));
    EXPECT_TRUE(t);
    return t;
  }
  void Open(T& t) { Tester::OpenFrame(t, T::ConfigFrameClass, QSize(1000, 720)); }

  // Makes the control usable: its pages shown and the switches its table row names set.
  void Reach(const segmentui::TKeyBinding& b, int depth = 0) {
    QWidget* w = this->frame->K.Control(b.Name);
    test::ShowPagesOf(w);
    if (w->isEnabled() || !b.EnabledBy || depth > 4) return;
    std::string rule = b.EnabledBy;
    size_t start = 0;
    while (start <= rule.size()) {
      size_t end = rule.find('&', start);
      if (end == std::string::npos) end = rule.size();
      std::string term = rule.substr(start, end - start);
      const bool invert = !term.empty() && term[0] == '!';
      if (invert) term.erase(0, 1);
      for (const segmentui::TKeyBinding& s : this->frame->K.Table())
        if (term == s.Name) Reach(s, depth + 1);
      auto* sw = qobject_cast<QAbstractButton*>(this->frame->K.Control(term));
      if (sw && sw->isChecked() == invert) {
        test::ShowPagesOf(sw);
        test::ClickOn(sw);
      }
      start = end + 1;
    }
    test::ShowPagesOf(w);
  }

  static bool IsText(const segmentui::TKeyBinding& b) { return b.Kind == 't' || b.Kind == 'T'; }

  // The value a control shows, as its setting would hold it.
  double Shown(const segmentui::TKeyBinding& b) {
    QWidget* w = this->frame->K.Control(b.Name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return TextToFloat(e->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
    return qobject_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0;
  }

  // Every row of the frame's table driven by events (a new number typed, a switch clicked, a
  // radio chosen, another combo entry), applied, and shown again by a new frame.  Rows that
  // that stay disabled fail the test.
  void RoundTripEveryBinding(T& t, const std::function<void(const segmentui::TKeyBinding&)>& before = {}) {
    int n = 0;
    std::vector<std::string> skipped;
    for (const segmentui::TKeyBinding& b : this->frame->K.Table()) {
      ++n;
      if (before) before(b);
      Reach(b);
      QWidget* w = this->frame->K.Control(b.Name);
      if (!w->isEnabled()) {
        skipped.push_back(b.Name);
        continue;
      }
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const bool integer = b.Kind == 'i' || b.Kind == 'I';
        test::TypeInto(e, integer ? QString::number(n + 1) : QString::number(n + 0.25, 'f', 2));
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        test::ChooseIn(c, c->itemText((c->currentIndex() + 1) % c->count()));
      } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        if (!r->isChecked()) test::ClickOn(r);
      } else {
        test::ClickOn(w);
      }
    }
    EXPECT_TRUE(skipped.empty()) << "not reached: " << skipped.size() << ", the first " << (skipped.empty() ? "" : skipped[0]);
    std::map<std::string, double> shown;
    std::map<std::string, std::string> texts;
    for (const segmentui::TKeyBinding& b : this->frame->K.Table())
      if (IsText(b))
        texts[b.Name] = qobject_cast<QLineEdit*>(this->frame->K.Control(b.Name))->text().toStdString();
      else if (b.Kind != 'r' || qobject_cast<QRadioButton*>(this->frame->K.Control(b.Name))->isChecked())
        shown[b.Name] = b.Kind == 'r' ? b.Tag : Shown(b);
    ASSERT_NO_THROW(this->Apply());
    for (const segmentui::TKeyBinding& b : this->frame->K.Table()) {
      if (texts.count(b.Name)) {
        EXPECT_EQ(t.P.S(b.Key), texts[b.Name]) << b.Name << " -> " << b.Key;
      }
      if (!shown.count(b.Name)) continue;
      EXPECT_NEAR(t.P.F(b.Key), shown[b.Name], 1e-4) << b.Name << " -> " << b.Key;
    }
    Open(t);
    for (const segmentui::TKeyBinding& b : this->frame->K.Table()) {
      if (texts.count(b.Name)) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(this->frame->K.Control(b.Name))->text().toStdString(), texts[b.Name]) << b.Name;
      }
      if (!shown.count(b.Name)) continue;
      if (b.Kind == 'r')
        EXPECT_TRUE(qobject_cast<QRadioButton*>(this->frame->K.Control(b.Name))->isChecked()) << b.Name;
      else
        EXPECT_NEAR(Shown(b), shown[b.Name], 1e-4) << b.Name;
    }
  }

  TChecker list;
  TScopedPrompt prompt;
  std::vector<std::string> errors;
};

}  // namespace zyl::segtest
