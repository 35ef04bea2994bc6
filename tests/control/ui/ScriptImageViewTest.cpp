// The image-view script types on the real main frame: views found by name, zoom through the
// overlay image's history, overlay switches, the views' bitmaps and the overviews' panels.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptUiControlsTestSupport.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageView.h"

using namespace zyl;
using namespace zyl::scripttest;

namespace {

// Checks that what scripts read and write through the image view's Python objects agrees with the
// live widgets. SetUp adds one simulated camera with two images and waits for a snapshot, so view
// 0 is "Top" and view 1 is "Side". The tests then run statements in the frame's script module and
// compare the answers with the widgets reached through View() and Image(). Names that Exec defines
// stay available to later Eval and Error calls of the same test.
class TScriptImageView : public TScriptUiFrame {
 protected:
  // The base must build the frame before a camera can be added, and the zoom test needs the
  // picture size of 160 by 120. The asserts are fatal because View() and Image() dereference
  // without a check.
  void SetUp() override {
    TScriptUiFrame::SetUp();
    AddCamera({"Top", "Side"}, 160, 120);
    ASSERT_TRUE(Snapshot());
    ASSERT_NE(frame->ImageView(), nullptr);
    ASSERT_EQ(frame->ImageView()->GetViewCount(), 2);
  }
  TImageView& View() { return *frame->ImageView(); }
  TOverlayImageWidget& Image(int i) { return *View().GetView(i)->OverlayImage(); }
};

}  // namespace

TEST_F(TScriptImageView, TheImageViewHandsOutItsViews) {
  // With an overview present, the lookups below can show that getView does not find overviews and
  // getCustomPanel does not find views.
  View().AddOverview("Both");
  ASSERT_TRUE(Exec("iv = GetImageView()"));
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<ImageView at 0x[0-9a-f]+>', repr(iv)))"), "True");
  EXPECT_EQ(Eval("iv.mode"), "0");
  View().SetImageMode(true);
  EXPECT_EQ(Eval("iv.mode"), "1");
  View().SetImageMode(false);
  // The lookup is case-sensitive, so 'top' misses "Top". A miss gives None instead of raising.
  EXPECT_EQ(Eval("(type(iv.getView('Top')).__name__, iv.getView('top'), iv.getView('Both'))"),
            "('OverlayImageView', None, None)");
  EXPECT_EQ(Eval("(type(iv.getImageViewer('Side')).__name__, iv.getImageViewer('Nope'))"), "('ImageViewer2D', None)");
  EXPECT_EQ(Eval("(type(iv.getCustomPanel('Both')).__name__, iv.getCustomPanel('Top'))"), "('ImageViewCustomPanel', None)");
  EXPECT_EQ(Eval("(iv.pageControl.type, iv.pageControl.pageCount)"),
            "('PageControl', " + std::to_string(View().PageControl()->count()) + ")");
  EXPECT_EQ(Error("iv.getView()"), "TypeError: getView(name)() takes exactly 1 argument (0 given)");
  // Scripts can read the mode but not set it; the assignment is reported like an unknown
  // attribute.
  EXPECT_EQ(StmtError("iv.mode = 1"), "AttributeError: Unknown attribute \"mode\"");
  EXPECT_EQ(Error("iv.nothing"), "AttributeError: Unknown attribute \"nothing\"");
}

TEST_F(TScriptImageView, ZoomGoesThroughTheViewsHistory) {
  ASSERT_TRUE(Exec("v = GetImageView().getView('Top')"));
  EXPECT_EQ(Eval("bool(re.fullmatch(r'<OverlayImageView at [0-9a-f]+>', repr(v)))"), "True");
  // Image coordinates: x down the rows, y along the columns (160 wide, 120 high).
  EXPECT_EQ(Eval("(v.zoomRect, v.zoomCenter, v.zoomSize)"), "(((0.0, 0.0), (120.0, 160.0)), (60.0, 80.0), (120.0, 160.0))");
  // Unzoomed, centre and size stay as they are.
  ASSERT_TRUE(Exec("v.zoomSize = (10, 10)\nv.zoomCenter = (5, 5)"));
  EXPECT_EQ(Eval("v.zoomRect"), "((0.0, 0.0), (120.0, 160.0))");
  // The rectangle is the centre plus and minus half the size: x 100 ± 20 gives 80 to 120, just
  // reaching the lower edge, and y 50 ± 10 gives 40 to 60.
  EXPECT_EQ(Eval("v.zoomAt((100, 50), (40, 20))"), "True");
  EXPECT_EQ(Eval("v.zoomRect"), "((80.0, 40.0), (120.0, 60.0))");
  EXPECT_EQ(Image(0).ZoomDepth(), 1);
  // The size of 40 by 20 is kept around the new centre: 60 ± 20 and 60 ± 10.
  ASSERT_TRUE(Exec("v.zoomCenter = (60, 60)"));
  EXPECT_EQ(Eval("v.zoomRect"), "((40.0, 50.0), (80.0, 70.0))");
  // Now the centre is kept and the size changes: 60 ± 10 and 60 ± 5.
  ASSERT_TRUE(Exec("v.zoomSize = (20, 10)"));
  EXPECT_EQ(Eval("v.zoomRect"), "((50.0, 55.0), (70.0, 65.0))");
  ASSERT_TRUE(Exec("v.zoomRect = ((10, 20), (50, 40))"));
  EXPECT_EQ(Eval("(v.zoomRect, v.zoomCenter, v.zoomSize)"), "(((10.0, 20.0), (50.0, 40.0)), (30.0, 30.0), (40.0, 20.0))");
  // The three assignments changed the current zoom in place, so the depth is still 1 and one
  // unzoom() leads back to the whole image.
  EXPECT_EQ(Image(0).ZoomDepth(), 1);
  ASSERT_TRUE(Exec("v.zoomLock = 1"));
  EXPECT_EQ(Image(0).LockDepth(), 1);
  ASSERT_TRUE(Exec("v.zoomLock = 0"));
  EXPECT_EQ(Image(0).LockDepth(), 0);
  EXPECT_EQ(Eval("v.unzoom()"), "True");
  EXPECT_EQ(Eval("v.zoomRect"), "((0.0, 0.0), (120.0, 160.0))");
  EXPECT_EQ(Image(0).ZoomDepth(), 0);
  for (const char* stmt : {"v.zoomRect = (1, 2)", "v.zoomCenter = 'middle'", "v.showOverlays = 'yes'", "v.bogus = 1"}) {
    // Cuts the attribute name out of the statement: in "v.zoomRect = (1, 2)" the space is at index
    // 10, so 8 characters are taken from index 2.
    const std::string attr = std::string(stmt).substr(2, std::string(stmt).find(' ') - 2);
    EXPECT_EQ(StmtError(stmt), "AttributeError: Unknown attribute \"" + attr + "\"") << stmt;
  }
  EXPECT_EQ(Error("v.zoomAt((1, 2))"), "TypeError: zoomAt(center,size)() takes exactly 2 arguments (1 given)");
}

TEST_F(TScriptImageView, OverlaySwitchesOfOneViewAndOfAll) {
  ASSERT_TRUE(Exec("iv = GetImageView()\ntop = iv.getView('Top')\nside = iv.getView('Side')"));
  EXPECT_EQ(Eval("(top.showOverlays, side.showOverlays)"), "(True, True)");
  EXPECT_EQ(Eval("iv.showOverlays(0)"), "True");
  EXPECT_FALSE(Image(0).ShowOverlays());
  EXPECT_FALSE(Image(1).ShowOverlays());
  EXPECT_EQ(Eval("(top.showOverlays, side.showOverlays)"), "(False, False)");
  ASSERT_TRUE(Exec("top.showOverlays = 1"));
  EXPECT_EQ(Eval("(top.showOverlays, side.showOverlays)"), "(True, False)");
  // An unusable argument makes the method return False, whereas assigning a text to a view's
  // showOverlays raises.
  EXPECT_EQ(Eval("iv.showOverlays('x')"), "False");
  EXPECT_EQ(Eval("(iv.showImages(1), iv.showImages('x'))"), "(True, False)");
}

TEST_F(TScriptImageView, AViewsImageIsItsBitmapAndARenamedViewIsGone) {
  ASSERT_TRUE(Exec("v = GetImageView().getView('Side')\nbm = v.image"));
  EXPECT_EQ(Eval("(type(bm).__name__, bm.width, bm.height)"), "('Bitmap', 160, 120)");
  // The script object goes by the view's name, so a new caption cuts it off although the widget
  // still exists.
  View().SetViewCaption(1, "Renamed");
  for (const char* expr : {"v.zoomRect", "v.image", "v.zoomAt((1, 1), (2, 2))"})
    EXPECT_EQ(Error(expr), "Exception: Undefined View") << expr;
  // A lost view shows in different ways: reads and zoomAt raise, an assignment reports the
  // attribute as unknown, and unzoom() returns False.
  EXPECT_EQ(StmtError("v.showOverlays = 1"), "AttributeError: Unknown attribute \"showOverlays\"");
  EXPECT_EQ(Eval("v.unzoom()"), "False");
  EXPECT_EQ(Error("GetOverlayImageView('Nope').showOverlays"), "Exception: Undefined View");
}

TEST_F(TScriptImageView, AnOverviewsCustomPanelTakesItsModeAndControls) {
  TOverview* both = View().AddOverview("Both");
  ASSERT_NE(both, nullptr);
  ASSERT_TRUE(Exec("cp = GetImageView().getCustomPanel('Both')"));
  EXPECT_EQ(Eval("(cp.mode, cp.type)"), "(0, 'Panel')");
  ASSERT_TRUE(Exec("cp.mode = 3"));
  EXPECT_EQ(both->PanelMode, 3);
  EXPECT_EQ(StmtError("cp.mode = 4"), "ValueError: ImageViewCustomPanel.mode: 4 is not 0 to 3");
  EXPECT_EQ(both->PanelMode, 3);
  ASSERT_TRUE(Exec("b = cp.addControl('Button', 4, 6)\nb.caption = 'Go'"));
  // Finding the button below CustomPanel() proves that the script's control landed in this
  // overview's own panel.
  auto* button = both->CustomPanel()->findChild<QPushButton*>("Button1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Go");
  EXPECT_EQ(Eval("b.parent.type"), "'Panel'");
  // Made without an overview, the type is a plain panel: "mode" is no attribute of it.
  EXPECT_EQ(Error("GetImageViewCustomPanel('Nowhere').mode"), "Exception: Unknown control: Nowhere");
  View().DeleteOverview("Both");
  // The script still holds cp after the overview is deleted, so its use must raise. Only the start
  // of the message is compared.
  EXPECT_EQ(Text("_err(lambda: cp.mode).startswith('Exception: Unknown control: ')"), "True");
}
