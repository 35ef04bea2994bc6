// Every registered tool frame, opened in its configuration dialog at its opening size and at
// its least size: each list's columns show their captions and their rows' texts uncut, and
// each tool bar's buttons look like buttons (an icon, or framed text).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "frames/RegisterAllFrames.h"
#include "support/FrameTester.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace zyl {
namespace {

std::string Where(const QWidget* w) {
  std::string s;
  for (; w && !w->isWindow(); w = w->parentWidget())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) s = w->objectName().toStdString() + (s.empty() ? "" : "/" + s);
  return s;
}

// The columns of a shown list or table: each as wide as its caption and as its first rows
// (their text, icon and check box as the view draws them).
void ExpectColumnsUncut(const QAbstractItemView* view) {
  const QHeaderView* header = nullptr;
  int indent = 0;
  if (auto* tree = qobject_cast<const QTreeView*>(view)) {
    header = tree->header();
    indent = tree->rootIsDecorated() ? tree->indentation() : 0;
  } else if (auto* table = qobject_cast<const QTableView*>(view)) {
    header = table->horizontalHeader();
  }
  if (!header || !view->model()) return;
  const QAbstractItemModel* model = view->model();
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c) || header->sectionSize(c) == 0) continue;
    const int width = header->sectionSize(c);
    if (header->isVisible()) {
      // the caption's text and margins, and the sort arrow in the sorted column
      const QString caption = model->headerData(c, Qt::Horizontal).toString();
      const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
      const bool arrow = header->isSortIndicatorShown() && header->sortIndicatorSection() == c;
      const int need = header->fontMetrics().horizontalAdvance(caption) + 2 * margin + (arrow ? header->height() : 0);
      EXPECT_GE(width, need)
          << Where(view) << " caption \"" << model->headerData(c, Qt::Horizontal).toString().toStdString() << "\"";
    }
    const int rows = std::min(model->rowCount(view->rootIndex()), 50);
    for (int r = 0; r < rows; ++r) {
      const QModelIndex index = model->index(r, c, view->rootIndex());
      const int need = view->sizeHintForIndex(index).width() + (c == 0 ? indent : 0);
      EXPECT_GE(width, need) << Where(view) << " row " << r << " \"" << index.data().toString().toStdString() << "\"";
    }
  }
}

// Tool bar buttons show an icon, or their text framed as a button.
void ExpectToolBarButtonsLookLikeButtons(const QWidget* in) {
  for (const QToolBar* bar : in->findChildren<QToolBar*>()) {
    if (bar->isWindow()) continue;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      auto* b = qobject_cast<const QToolButton*>(bar->widgetForAction(a));
      if (!b) continue;
      const bool icon = !b->icon().isNull() && b->toolButtonStyle() != Qt::ToolButtonTextOnly;
      EXPECT_TRUE(icon || !b->autoRaise()) << Where(bar) << ": \"" << a->text().toStdString() << "\" is plain text";
    }
  }
}

void CheckEveryList(QWidget* dlg) {
  for (QAbstractItemView* view : dlg->findChildren<QAbstractItemView*>()) {
    if (!qobject_cast<QTreeView*>(view) && !qobject_cast<QTableView*>(view)) continue;
    test::ShowPagesOf(view);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!view->isVisibleTo(dlg)) continue;
    ExpectColumnsUncut(view);
  }
}

TEST(FramesFinish, EveryListShowsItsColumnsAndEveryToolBarItsButtons) {
  test::RegisterAllToolFrames();
  TScopedPrompt prompt;
  int frames = 0;
  for (const TCheckerToolClass& cls : test::ToolClassesWithFrames()) {
    SCOPED_TRACE(cls->ConfigFrameClass);
    test::TFrameOfTool opened = test::OpenFrameOf(cls);
    ASSERT_TRUE(opened.dlg) << cls->ClassName;
    std::unique_ptr<TCheckerToolConfigDlg>& dlg = opened.dlg;
    ++frames;
    ExpectToolBarButtonsLookLikeButtons(dlg.get());
    {
      SCOPED_TRACE("opening size");
      CheckEveryList(dlg.get());
    }
    if (dlg->minimumSize() != dlg->size()) {
      SCOPED_TRACE("least size");
      dlg->resize(dlg->minimumSize());
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      CheckEveryList(dlg.get());
    }
    dlg.reset();
  }
  EXPECT_GT(frames, 100);
}

// The feature editor's reference list (a column per feature) stands below the class list and
// the weights, as wide as the editor: where the page is wide enough, every column shows
// without scrolling.
// On a full-HD screen no page of a frame scrolls inside its dialog at the opening size, and
// choosing a page never makes the dialog scroll sideways (on a smaller screen the dialog may
// scroll).
TEST(FramesFinish, NoPageScrollsAtTheOpeningSize) {
  test::RegisterAllToolFrames();
  TScopedPrompt prompt;
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  if (room.width() < 1920 || room.height() < 1080) GTEST_SKIP() << "a full-HD screen's check";
  for (const TCheckerToolClass& cls : test::ToolClassesWithFrames()) {
    SCOPED_TRACE(cls->ConfigFrameClass);
    test::TFrameOfTool opened = test::OpenFrameOf(cls);
    ASSERT_TRUE(opened.dlg) << cls->ClassName;
    std::unique_ptr<TCheckerToolConfigDlg>& dlg = opened.dlg;
    auto* frameArea = dlg->findChild<QScrollArea*>("sbFrame");
    ASSERT_TRUE(frameArea && frameArea->widget());
    EXPECT_LE(frameArea->widget()->minimumSizeHint().width(), frameArea->viewport()->width()) << "the dialog opens too narrow";
    for (QTabWidget* tabs : dlg->findChildren<QTabWidget*>())
      for (int p = 0; p < tabs->count(); ++p) {
        test::ShowPagesOf(tabs->widget(p));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_LE(frameArea->widget()->minimumSizeHint().width(), frameArea->viewport()->width())
            << Where(tabs->widget(p)) << " widens the dialog";
      }
    for (QScrollArea* area : dlg->findChildren<QScrollArea*>()) {
      if (area == frameArea || !area->widget()) continue;
      test::ShowPagesOf(area);
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      if (!area->isVisibleTo(dlg.get())) continue;
      EXPECT_LE(area->widget()->minimumSizeHint().height(), area->viewport()->height()) << Where(area) << " scrolls down";
      EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width()) << Where(area) << " scrolls sideways";
    }
  }
}

// The widest teaching frames open whole on a 1366 x 768 screen: their dialogs do not scroll.
TEST(FramesFinish, TheTeachingFramesFitASmallScreenWhole) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  if (room.width() != 1366) GTEST_SKIP() << "a 1366 x 768 screen's check";
  test::RegisterAllToolFrames();
  TScopedPrompt prompt;
  for (const char* cls : {"TBlob4", "TSurfaceAnalyzer"}) {
    SCOPED_TRACE(cls);
    test::TFrameOfTool opened = test::OpenFrameOf(CheckerClassList().FindClass(cls));
    ASSERT_TRUE(opened.dlg) << cls;
    std::unique_ptr<TCheckerToolConfigDlg>& dlg = opened.dlg;
    auto* area = dlg->findChild<QScrollArea*>("sbFrame");
    ASSERT_TRUE(area && area->widget());
    EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width()) << "scrolls sideways";
    EXPECT_LE(area->widget()->minimumSizeHint().height(), area->viewport()->height()) << "scrolls down";
  }
}

TEST(FramesFinish, FeatureReferenceListsSpanTheEditor) {
  test::RegisterAllToolFrames();
  TScopedPrompt prompt;
  for (const auto& [cls, whole] : std::vector<std::pair<const char*, bool>>{
           {"TBlob4", false}, {"TLineFinder2", false}, {"TPolyLineEdgeFaults2", true}, {"TSurfaceAnalyzer", true}}) {
    SCOPED_TRACE(cls);
    test::TFrameOfTool opened = test::OpenFrameOf(CheckerClassList().FindClass(cls));
    ASSERT_TRUE(opened.dlg) << cls;
    std::unique_ptr<TCheckerToolConfigDlg>& dlg = opened.dlg;
    auto* edit = dlg->findChild<QWidget*>("FeatureEdit");
    ASSERT_TRUE(edit);
    auto* refs = edit->findChild<QTreeView*>("lvReferences");
    ASSERT_TRUE(refs);
    test::ShowPagesOf(refs);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(refs->width(), edit->width());
    EXPECT_GE(refs->height(), 64);
    if (whole) {
      EXPECT_LE(refs->header()->length(), refs->viewport()->width()) << refs->header()->count() << " columns";
    }
  }
}

}  // namespace
}  // namespace zyl
