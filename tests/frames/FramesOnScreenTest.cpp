// Every registered tool frame opens in its configuration dialog inside the screen (the suite
// runs on a 1920 x 1080 and on a 1366 x 768 screen), and on a full-HD screen the dialog at its
// natural size is at most 1000 pixels high (room for a title and a task bar); the 3D tools'
// frames never scroll sideways.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QGroupBox>
#include <QTabWidget>

#include <memory>
#include <string>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomToolBox.h"
#include "checker/ui/ToolListViewFactory.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "frames/RegisterAllFrames.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace zyl {
namespace {

std::string RectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

TEST(FramesOnScreen, EveryFrameOpensInsideTheScreenAndFitsAFullHdOne) {
  test::RegisterAllToolFrames();
  TScopedPrompt prompt;  // a frame's message never waits on a modal box
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QRect room = screen->availableGeometry();
  ASSERT_TRUE(room.width() == 1920 || room.width() == 1366) << RectText(room) << ": run with a screen file";
  const bool fullHd = room.height() >= 1080;
  int frames = 0;
  for (const TCheckerToolClass& cls : test::ToolClassesWithFrames()) {
    SCOPED_TRACE(cls->ConfigFrameClass);
    // shown (laid out and placed) but never painted: the offscreen platform cannot flush the
    // 3D frames' GL views
    test::TFrameOfTool opened = test::OpenFrameOf(cls);
    ASSERT_TRUE(opened.dlg) << cls->ClassName;
    std::unique_ptr<TCheckerToolConfigDlg>& dlg = opened.dlg;
    ++frames;
    EXPECT_TRUE(room.contains(dlg->frameGeometry())) << RectText(dlg->frameGeometry()) << " on " << RectText(room);
    if (ToolGroupOfClass(cls->ClassName) == "3D") {
      // the 3D tools' frames fit the screen's width: none scrolls sideways
      auto* area = dlg->findChild<QScrollArea*>("sbFrame");
      ASSERT_TRUE(area && area->widget());
      EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width()) << "scrolls sideways";
    }
    if (fullHd) {
      // the natural height: the dialog with the whole frame, unscrolled
      auto* area = dlg->findChild<QScrollArea*>("sbFrame");
      ASSERT_TRUE(area && area->widget());
      const int natural = dlg->frameGeometry().height() - area->height() + area->widget()->sizeHint().height();
      EXPECT_LE(natural, 1000) << "natural height " << natural;
    }
    dlg.reset();
  }
  EXPECT_GT(frames, 100);
}

// The lowest bottom of a page's own groups (and other controls), in the page.
int ContentBottom(const QWidget* page) {
  int bottom = 0;
  for (const QWidget* c : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!c->isHidden() && !c->isWindow()) bottom = std::max(bottom, c->geometry().bottom() + 1);
  return bottom;
}

// The 3D and point-cloud frames' own pages are filled at the dialog's opening size: their
// groups leave at most half of a page empty, unless the page is no higher than the common
// pages make it (a short page of a short dialog), its groups could not fill half of even
// that, or it holds no group at all (an empty page).  The mono pose's Setup page (twelve
// point tabs above the pose settings) and the 3D calibrator's (the grid and its state) are
// as short as they get: their Advanced pages, a little under half filled, stay as they are.
TEST(FramesOnScreen, No3DPageIsLeftHalfEmpty) {
  EXPECT_TRUE(RegisterGeometry3DTools());
  EXPECT_TRUE(RegisterPointCloudTools());
  EXPECT_TRUE(RegisterGeometry3DToolFrames());
  EXPECT_TRUE(RegisterPointCloudToolFrames());
  TScopedPrompt prompt;
  int pages = 0;
  for (int i = 0; i < CheckerClassList().Count(); ++i) {
    TCheckerToolClass cls = CheckerClassList().GetClass(i);
    const std::string frameClass = cls->ConfigFrameClass;
    if (frameClass.empty() || !CheckerClassList().FindConfigFrame(frameClass)) continue;
    TChecker list;
    TCustomCheckerTool* tool = list.AddTool(0, cls->ClassName, "Tool1");
    ASSERT_TRUE(tool) << cls->ClassName;
    if (!tool->Is3DTool() && ToolGroupOfClass(cls->ClassName) != "3D") continue;
    SCOPED_TRACE(frameClass);
    auto dlg = std::make_unique<TCheckerToolConfigDlg>(nullptr, *tool);
    dlg->show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTabWidget* tabs = dlg->Frame()->PageControl();
    // the height the common pages alone would give the pages
    int common = 0;
    for (const char* name : {"tsGeneral", "tsResults"})
      if (QWidget* p = tabs->findChild<QWidget*>(name)) common = std::max(common, p->sizeHint().height());
    for (int k = 0; k < tabs->count(); ++k) {
      QWidget* page = tabs->widget(k);
      const QString name = page->objectName();
      if (name == "tsGeneral" || name == "tsResults" || page->findChildren<QGroupBox*>().isEmpty()) continue;
      tabs->setCurrentIndex(k);
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      ++pages;
      if (page->height() <= common + 12 || 2 * ContentBottom(page) < common) continue;
      const std::string at = frameClass + "." + name.toStdString();
      if (at == "TMonoPose3DConfig.tsAdvanced" || at == "TCalibrator3DConfig.tsAdvanced") continue;
      EXPECT_GE(2 * ContentBottom(page), page->height())
          << name.toStdString() << ": groups down to " << ContentBottom(page) << " of " << page->height();
    }
  }
  EXPECT_GT(pages, 40);
}

// A dialog opens as large whichever page it opens on (a page that was hidden when the dialog
// was laid out, its tab bar given icons meanwhile, made it narrower until that page was shown).
TEST(FramesOnScreen, ADialogOpensAsLargeOnEveryPage) {
  test::RegisterAllToolFrames();
  TScopedPrompt prompt;
  int frames = 0;
  for (const TCheckerToolClass& cls : test::ToolClassesWithFrames()) {
    SCOPED_TRACE(cls->ConfigFrameClass);
    QSize first;
    for (int page = 1;; ++page) {
      test::TFrameOfTool opened = test::OpenFrameOf(cls, page);
      ASSERT_TRUE(opened.tool) << cls->ClassName;
      if (!opened.dlg) break;
      std::unique_ptr<TCheckerToolConfigDlg>& dlg = opened.dlg;
      if (page == 1) {
        first = dlg->size();
        ++frames;
      } else {
        EXPECT_EQ(dlg->size(), first) << "on page " << page << ": " << dlg->width() << "x" << dlg->height() << ", on the first "
                                      << first.width() << "x" << first.height();
      }
    }
  }
  EXPECT_GT(frames, 100);
}

// The dialog of a tool inside a toolbox opens beside the toolbox's dialog; a wide one (Blob4)
// is moved so that it lies wholly on the screen, its buttons too, wherever the toolbox's
// dialog stands.
TEST(FramesOnScreen, AnInnerToolsDialogOpensWhollyOnTheScreen) {
  EXPECT_TRUE(RegisterBlobTools());
  EXPECT_TRUE(RegisterToolboxTools());
  EXPECT_TRUE(RegisterBlobToolFrames());
  EXPECT_TRUE(RegisterToolboxToolFrames());
  TScopedPrompt prompt;
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  TChecker list;
  auto* box = dynamic_cast<TCustomToolBox*>(list.AddTool(0, "TToolBox", "Box"));
  ASSERT_TRUE(box);
  for (const int x : {0, room.width() / 2, room.width() - 300}) {
    SCOPED_TRACE(x);
    // a new tool each time: a tool keeps the place its dialog had
    TCustomCheckerTool* blob = box->InnerList().AddTool(0, "TBlob4", "Parts" + std::to_string(x));
    ASSERT_TRUE(blob);
    TCheckerToolConfigDlg outer(nullptr, *box);
    outer.show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    outer.move(room.x() + x, room.y());
    ASSERT_EQ(outer.x(), room.x() + x) << RectText(outer.frameGeometry());
    auto* frame = qobject_cast<TToolBoxConfig*>(outer.Frame());
    ASSERT_TRUE(frame && frame->CheckerToolView());
    ASSERT_TRUE(frame->CheckerToolView()->EditTool(*blob));
    TCheckerToolConfigDlg* inner = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<TCheckerToolConfigDlg*>(w); d && d != &outer && d->isVisible()) inner = d;
    ASSERT_TRUE(inner);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(room.contains(inner->frameGeometry())) << RectText(inner->frameGeometry()) << " on " << RectText(room);
    // and it fits even a 1366 x 768 screen whole, without scrolling
    auto* area = inner->findChild<QScrollArea*>("sbFrame");
    ASSERT_TRUE(area);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << RectText(inner->frameGeometry());
    inner->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace zyl
