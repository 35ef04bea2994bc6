// The geometry tool list fixture with a tool's frame opened on it, driven by real events.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <ostream>

#include "checker/CheckerClassList.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/geometry/GeometryFixture.h"
#include "tools/geometry/ui/GeometryToolFrames.h"

// Readable QString failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zyl::geotest {

class GeometryFrameFixture : public GeometryFixture {
 protected:
  void SetUp() override {
    GeometryFixture::SetUp();
    ASSERT_TRUE(RegisterGeometryToolFrames());
  }
  void TearDown() override {
    frame.reset();
    GeometryFixture::TearDown();
  }

  // Adds the tool after the source and opens its frame.
  TCustomCheckerTool* AddAndOpen(const char* cls, const std::string& name = "Tool") {
    TCustomCheckerTool* t = list.AddTool(list.Count(), cls, name);
    EXPECT_TRUE(t) << cls;
    if (t) Open(*t);
    return t;
  }
  void Open(TCustomCheckerTool& t) {
    frame.reset();
    auto factory = CheckerClassList().FindConfigFrame(CheckerClassList().ConfigFrameClassOf(t.ClassName()));
    ASSERT_TRUE(factory) << t.ClassName();
    frame.reset(qobject_cast<TCustomCheckerToolConfig*>(factory(t, nullptr)));
    ASSERT_TRUE(frame);
    frame->ToolToControls(t);
    frame->show();
  }
  // Validate and write, as the dialog applies.
  void Apply() {
    frame->ValidateControls();
    frame->ControlsToTool();
  }
  // Applies and opens the frame anew on the same tool.
  void Reopen() {
    TCustomCheckerTool* t = frame->Tool();
    Apply();
    Open(*t);
  }

  template <class W>
  W* Find(const char* name) {
    W* w = frame->findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  void Type(const char* edit, const QString& text) {
    QLineEdit* e = Find<QLineEdit>(edit);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
  void Click(const char* name) {
    QAbstractButton* b = Find<QAbstractButton>(name);
    const bool check = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, check ? QPoint(6, b->height() / 2) : QPoint());
  }
  // Walks the combo with the arrow keys (as a user does) to the entry with the text; false
  // when there is none.
  bool Choose(const char* combo, const QString& text) {
    QComboBox* c = Find<QComboBox>(combo);
    if (!c || c->findText(text) < 0) return false;
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Home);
    for (int i = 0; i < c->count() && c->currentText() != text; ++i) QTest::keyClick(c, Qt::Key_Down);
    return c->currentText() == text;
  }
  QStringList Items(const char* combo) {
    QStringList out;
    if (QComboBox* c = Find<QComboBox>(combo))
      for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  QString Text(const char* edit) {
    QLineEdit* e = Find<QLineEdit>(edit);
    return e ? e->text() : QString();
  }

  std::unique_ptr<TCustomCheckerToolConfig> frame;
};

}  // namespace zyl::geotest
