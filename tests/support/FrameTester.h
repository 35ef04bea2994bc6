// What the configuration frame tests share: the frame registered for a tool's frame class,
// filled from the tool and shown as the configuration dialog would, and its controls reached
// by objectName and driven by real events.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSize>
#include <QStringList>
#include <QHeaderView>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"

namespace zyl::test {

// The named child of `in`; a failure when there is none.
template <class W = QWidget>
W* FindIn(const QObject* in, const char* name) {
  W* w = in ? in->findChild<W*>(name) : nullptr;
  EXPECT_TRUE(w) << name;
  return w;
}

// Focuses the edit, clears it and types the text, as a user does.
inline void TypeInto(QLineEdit* e, const QString& text) {
  ASSERT_TRUE(e);
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// Check boxes and radio buttons take clicks on their indicator, so they are clicked there;
// anything else in its middle.
inline void ClickOn(QWidget* w) {
  ASSERT_TRUE(w);
  const bool check = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, check ? QPoint(6, w->height() / 2) : w->rect().center());
}

// Walks the combo with the arrow keys (as a user does) to the entry with the text; false
// when there is none.
inline bool ChooseIn(QComboBox* c, const QString& text) {
  if (!c || c->findText(text) < 0) return false;
  c->setFocus();
  QTest::keyClick(c, Qt::Key_Home);
  for (int i = 0; i < c->count() && c->currentText() != text; ++i) QTest::keyClick(c, Qt::Key_Down);
  return c->currentText() == text;
}

// Makes every tab page that holds the widget the current one, so that it can be seen.
inline void ShowPagesOf(QWidget* w) {
  for (QWidget* p = w; p && p->parentWidget(); p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()); tabs && tabs->indexOf(p) >= 0)
      tabs->setCurrentWidget(p);
}

// The titles of a page's own groups, in order.
inline std::vector<std::string> GroupTitles(const QWidget* page) {
  std::vector<std::string> out;
  if (page)
    for (const QGroupBox* g : page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
      out.push_back(g->title().toStdString());
  return out;
}

// Every "bBrowse…" button of a frame shows "...".
inline void ExpectBrowseButtonsLabelled(const QWidget* frame) {
  for (const QAbstractButton* b : frame->findChildren<QAbstractButton*>())
    if (b->objectName().startsWith("bBrowse")) {
      EXPECT_EQ(b->text(), "...") << b->objectName().toStdString();
    }
}

// Every column of the list is as wide as its caption and the texts (with icons) of its rows:
// nothing is cut to "…".  A list that is shown is checked as laid out; the stretched last
// column by the width it has.
inline void ExpectColumnsShowTheirText(const QTreeWidget* lv) {
  ASSERT_TRUE(lv);
  for (int c = 0; c < lv->columnCount(); ++c) {
    if (lv->isColumnHidden(c)) continue;
    const int width = lv->columnWidth(c);
    EXPECT_GE(width, lv->header()->sectionSizeHint(c)) << lv->objectName().toStdString() << " caption of " << c;
    for (int r = 0; r < lv->topLevelItemCount(); ++r) {
      const QTreeWidgetItem* row = lv->topLevelItem(r);
      const int text = lv->fontMetrics().horizontalAdvance(row->text(c)) +
                       (row->icon(c).isNull() ? 0 : lv->iconSize().width() > 0 ? lv->iconSize().width() : 16);
      EXPECT_GE(width, text) << lv->objectName().toStdString() << ": " << row->text(c).toStdString();
    }
  }
}

// The named fields (in different groups of one page) start at one x once the page is shown.
inline void ExpectFieldsStartAtOneX(QWidget* frame, const std::vector<const char*>& names) {
  ASSERT_FALSE(names.empty());
  QWidget* first = FindIn<QWidget>(frame, names[0]);
  ASSERT_TRUE(first);
  ShowPagesOf(first);
  QApplication::processEvents();
  const int x = first->mapTo(frame, QPoint(0, 0)).x();
  for (const char* n : names)
    if (QWidget* w = FindIn<QWidget>(frame, n)) {
      EXPECT_EQ(w->mapTo(frame, QPoint(0, 0)).x(), x) << n;
    }
}

// A number edit a number wide (room for "-1000.000", at most 160 px), its browse button (when
// given) right beside it.
inline void ExpectNumberWide(const QWidget* edit, const QWidget* browse = nullptr) {
  ASSERT_TRUE(edit);
  EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance("-1000.000")) << edit->objectName().toStdString();
  EXPECT_LE(edit->width(), 160) << edit->objectName().toStdString();
  if (browse) {
    EXPECT_LE(browse->x() - (edit->x() + edit->width()), 12) << edit->objectName().toStdString();
  }
}

// The buttons of every tool bar of the widget look like buttons (framed, not flat text).
inline void ExpectFramedToolButtons(const QWidget* in) {
  ASSERT_TRUE(in);
  int n = 0;
  for (const QToolBar* bar : in->findChildren<QToolBar*>())
    for (const QAction* a : bar->actions())
      if (auto* b = qobject_cast<const QToolButton*>(bar->widgetForAction(const_cast<QAction*>(a)))) {
        EXPECT_FALSE(b->autoRaise()) << b->objectName().toStdString();
        ++n;
      }
  EXPECT_GT(n, 0) << "no tool bar buttons";
}

// The frame registered for the tool's class, filled from the tool and not shown; none, with a
// failure, when there is no such frame of class F.
template <class F>
std::unique_ptr<F> MakeFrameFor(TCustomCheckerTool& tool) {
  auto make = CheckerClassList().FindConfigFrameFor(tool);
  EXPECT_TRUE(static_cast<bool>(make)) << tool.ClassName();
  std::unique_ptr<F> f(make ? qobject_cast<F*>(make(tool, nullptr)) : nullptr);
  EXPECT_NE(f, nullptr);
  if (f) f->ToolToControls(tool);
  return f;
}

template <class F>
class TFrameTester {
 protected:
  std::unique_ptr<F> frame;
  // Looked through before the whole frame, for names a frame's common pages use again.
  std::vector<QWidget*> lookFirstIn;

  // Replaces any frame open before; size: the frame's size when given.
  void OpenFrame(TCustomCheckerTool& tool, std::string_view frameClass, QSize size = QSize()) {
    Bind(tool, CheckerClassList().FindConfigFrame(frameClass), frameClass, size);
  }
  // The same with the frame class the tool's class names.
  void OpenFrame(TCustomCheckerTool& tool, QSize size = QSize()) {
    Bind(tool, CheckerClassList().FindConfigFrameFor(tool), tool.ClassName(), size);
  }
  // Validates and writes, as the dialog applies.
  void Apply() {
    frame->ValidateControls();
    frame->ControlsToTool();
  }
  // Applies and opens a new frame on the same tool.
  void Reopen() {
    TCustomCheckerTool* t = frame->Tool();
    ASSERT_TRUE(t);
    Apply();
    OpenFrame(*t, frame->size());
  }

  // The named child of `in`, else of the pages looked through first, else of the frame.
  template <class W = QWidget>
  W* Find(const char* name, const QObject* in = nullptr) {
    if (in) return FindIn<W>(in, name);
    for (QWidget* page : lookFirstIn)
      if (W* w = page->findChild<W*>(name)) return w;
    return FindIn<W>(frame.get(), name);
  }
  void Type(const char* edit, const QString& text) { TypeInto(Find<QLineEdit>(edit), text); }
  // B: the kind of button, where other kinds carry the same name.
  template <class B = QAbstractButton>
  void Click(const char* name) {
    ClickOn(Find<B>(name));
  }
  bool Choose(const char* combo, const QString& text) { return ChooseIn(Find<QComboBox>(combo), text); }
  void ShowPage(const char* name) { ShowPagesOf(Find<QWidget>(name)); }
  // Sets an edit's text without key events (a paste, a program's change).
  void SetText(const char* edit, const QString& text) {
    if (QLineEdit* e = Find<QLineEdit>(edit)) e->setText(text);
  }
  // What an edit, label, button or combo shows.
  QString Text(const char* name) {
    QWidget* w = Find<QWidget>(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (w) ADD_FAILURE() << name << " shows no text";
    return QString();
  }
  QStringList Items(const char* combo) {
    QStringList out;
    if (QComboBox* c = Find<QComboBox>(combo))
      for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }

 private:
  void Bind(TCustomCheckerTool& tool, const TConfigFrameFactory& factory, std::string_view what, QSize size) {
    frame.reset();
    lookFirstIn.clear();
    ASSERT_TRUE(factory) << what;
    frame.reset(qobject_cast<F*>(factory(tool, nullptr)));
    ASSERT_TRUE(frame) << what;
    frame->ToolToControls(tool);
    if (size.isValid()) frame->resize(size);
    frame->show();
  }
};

}  // namespace zyl::test
