// Region copy and paste through the clipboard in the region protocol's text forms, and the
// preview of a paste.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

#include "checker/ui/EditValues.h"
#include "checker/ui/FrameFixture.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/DummyTool.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::uitest {

namespace {
void Clip(const QString& s) { QGuiApplication::clipboard()->setText(s); }
// The overload without an argument reads the clipboard, the one with an argument sets it.
QString Clip() { return QGuiApplication::clipboard()->text(); }
double Num(QLineEdit& e) { return TextToFloat(e.text()); }
}  // namespace

class RegionTest : public FrameFixture {
 protected:
  // These edits belong to no page of the frame; the copy and paste methods work on whichever edits
  // they are handed.
  QLineEdit x, y, len, ang, inner, outer, sx, sy;
};

TEST_F(RegionTest, LinePasteTakesAPointOrATwoPointLineOnly) {
  // The 9s are markers: a single point carries no length, so a paste of one must leave that edit
  // alone.
  x.setText("0"), y.setText("0"), len.setText("9"), ang.setText("9");
  Clip("{(3;4)}");
  EXPECT_TRUE(frame->PasteLineROI(&x, &y, &len, &ang, false));
  EXPECT_DOUBLE_EQ(Num(x), 3);
  EXPECT_DOUBLE_EQ(Num(y), 4);
  EXPECT_DOUBLE_EQ(Num(len), 9);
  Clip("{(1;1)(2;2)(3;3)}");
  // Three points are no line, so the paste returns false and x keeps the 3 from the paste before.
  EXPECT_FALSE(frame->PasteLineROI(&x, &y, &len, &ang, false));
  EXPECT_DOUBLE_EQ(Num(x), 3);
}

TEST_F(RegionTest, CircleTravelsAsCentreAndAPointOnIt) {
  x.setText("5"), y.setText("5"), len.setText("10");
  // A null angle edit selects the circle form, in which the third edit is the radius: centre
  // (5;5), radius 10. The paste recovers the radius as the distance between the two points.
  frame->CopyLineROI(&x, &y, &len, nullptr);
  QLineEdit cx("0"), cy("0"), r("0");
  EXPECT_TRUE(frame->PasteLineROI(&cx, &cy, &r, nullptr, false));
  EXPECT_NEAR(Num(cx), 5, 1e-3);
  EXPECT_NEAR(Num(cy), 5, 1e-3);
  EXPECT_NEAR(Num(r), 10, 1e-3);
}

TEST_F(RegionTest, RadialPasteKeepsTheRingWidth) {
  Clip("{(0;0)(20;0)}");
  x.setText("1"), y.setText("1");
  // The two points are 20 apart and the ring is 4 wide, so the radii are 20 - 2 = 18 and 20 + 2 =
  // 22. The line runs along x, which gives angle 0.
  EXPECT_TRUE(frame->PasteRadialLineROI(&x, &y, &inner, &outer, &ang, 4, false));
  EXPECT_NEAR(Num(inner), 18, 1e-3);
  EXPECT_NEAR(Num(outer), 22, 1e-3);
  EXPECT_NEAR(Num(ang), 0, 1e-3);
  EXPECT_NEAR(Num(x), 0, 1e-3);
}

TEST_F(RegionTest, BoxPasteOfFourNumbersLeavesTheCornersOnTheClipboard) {
  Clip("10,20,30,40");
  // The four numbers are centre x, centre y, width and height. The last argument says whether the
  // clipboard is emptied after the paste; with false the box is copied back as a polygon.
  EXPECT_TRUE(frame->PasteBoxROI(&x, &y, &sx, &sy, false));
  EXPECT_DOUBLE_EQ(Num(x), 10);
  EXPECT_DOUBLE_EQ(Num(y), 20);
  EXPECT_DOUBLE_EQ(Num(sx), 30);
  EXPECT_DOUBLE_EQ(Num(sy), 40);
  // The clipboard now holds the box as a polygon that pastes back to the same box.
  EXPECT_NE(Clip(), "10,20,30,40");
  QLineEdit a("0"), b("0"), c("0"), d("0");
  // With true the paste empties the clipboard, as the last check shows.
  EXPECT_TRUE(frame->PasteBoxROI(&a, &b, &c, &d, true));
  EXPECT_NEAR(Num(c), 30, 1e-3);
  EXPECT_NEAR(Num(d), 40, 1e-3);
  EXPECT_TRUE(Clip().isEmpty());
}

TEST_F(RegionTest, RotatedBoxPasteAddsTheAngleOffset) {
  Clip("{(0;0)(10;0)}");
  // Two points say nothing about the height, so that edit is filled beforehand.
  sy.setText("3");
  // The centre is the midpoint (5;0), the width the distance 10, and the angle the line's 0 plus
  // the offset of -90.
  EXPECT_TRUE(frame->PasteRotatedBoxROI(&x, &y, &sx, &sy, &ang, -90, false));
  EXPECT_NEAR(Num(ang), -90, 1e-3);
  EXPECT_NEAR(Num(x), 5, 1e-3);
  EXPECT_NEAR(Num(sx), 10, 1e-3);
}

TEST_F(RegionTest, BoxCopyReadsResultNamesInTheEdits) {
  // The frame is given a tool first so that "Shape.Score" can be resolved; Shape stands before Dyn
  // in the list. The copy writes the value 12, not the name.
  frame->ToolToControls(*dyn);
  shape->SetFloatValue("Score", 12);
  x.setText("Shape.Score"), y.setText("0"), sx.setText("4"), sy.setText("2");
  frame->CopyBoxROI(&x, &y, &sx, &sy);
  QLineEdit a, b, c, d;
  EXPECT_TRUE(frame->PasteBoxROI(&a, &b, &c, &d, true));
  EXPECT_NEAR(Num(a), 12, 1e-3);
}

TEST_F(RegionTest, ABoxOfOneToolPastesAsRotatedBoxAndCentreIntoOthers) {
  TCustomCheckerToolConfig other;
  frame->ToolToControls(*dyn);
  // The two frames edit different tools and share only the clipboard, so the shape has to survive
  // as text.
  other.ToolToControls(*shape);
  x.setText("50"), y.setText("40"), sx.setText("20"), sy.setText("10");
  frame->CopyBoxROI(&x, &y, &sx, &sy);
  QLineEdit cx, cy, w, h, angle;
  ASSERT_TRUE(other.PasteRotatedBoxROI(&cx, &cy, &w, &h, &angle, 0, true));
  EXPECT_NEAR(Num(cx), 50, 1e-3);
  EXPECT_NEAR(Num(cy), 40, 1e-3);
  // Larger and smaller side are compared because a rotated box may describe the same rectangle
  // with its sides swapped and the angle turned by 90 degrees.
  EXPECT_NEAR(std::max(Num(w), Num(h)), 20, 1e-3);
  EXPECT_NEAR(std::min(Num(w), Num(h)), 10, 1e-3);
  frame->CopyPointROI(&x, &y);
  QLineEdit px, py, len2;
  // A lone point pasted in the circle form sets the centre only.
  ASSERT_TRUE(other.PasteLineROI(&px, &py, &len2, nullptr, false));
  EXPECT_NEAR(Num(px), 50, 1e-3);
  EXPECT_NEAR(Num(py), 40, 1e-3);
}

TEST_F(RegionTest, CopyOfANonNumberShowsTheConversionErrorAndLeavesTheClipboard) {
  TScopedPrompt prompt;
  // Each of these copies reads x, so one bad value there is enough to make them all fail.
  const std::function<void()> copies[] = {
      [&] { frame->CopyPointROI(&x, &y); },
      [&] { frame->CopyLineROI(&x, &y, &len, &ang); },
      [&] { frame->CopyLineROI(&x, &y, &len, nullptr); },
      [&] { frame->CopyCenterLineROI(&x, &y, &len, &ang); },
      [&] { frame->CopyRadialLineROI(&x, &y, &inner, &outer, &ang); },
      [&] { frame->CopyOriginROI(&x, &y, &ang); },
      [&] { frame->CopyBoxROI(&x, &y, &sx, &sy); },
      [&] { frame->CopyRotatedBoxROI(&x, &y, &sx, &sy, &ang, 0); },
  };
  // All edits are valid except x, set next, so the message can only be about 'abc'.
  for (QLineEdit* e : {&x, &y, &len, &ang, &inner, &outer, &sx, &sy}) e->setText("1");
  x.setText("abc");
  for (const auto& copy : copies) {
    Clip("keep");
    // Messages pile up in the prompt, so the count is taken before each copy to prove that it adds
    // exactly one.
    const qsizetype told = prompt->Messages().size();
    EXPECT_NO_THROW(copy());
    ASSERT_EQ(prompt->Messages().size(), told + 1);
    EXPECT_EQ(prompt->LastMessage(), "'abc' is not a valid floating point value");
    EXPECT_EQ(Clip(), "keep");
  }
  // a box paste of a point keeps the size edits, and their copy back shows the error
  sx.setText("wide");
  Clip("{(3;4)}");
  // The paste itself succeeds: x becomes 3 and the width edit keeps "wide". Only the copy back
  // fails on that text, so the clipboard still holds the point.
  EXPECT_TRUE(frame->PasteBoxROI(&x, &y, &sx, &sy, false));
  EXPECT_NEAR(Num(x), 3, 1e-3);
  EXPECT_TRUE(prompt->LastMessage().contains("'wide'"));
  EXPECT_EQ(Clip(), "{(3;4)}");
}

TEST_F(RegionTest, SetRoiSheetTwiceLeavesOneHookPerTabWidget) {
  QWidget* page = frame->AddPage("tsRegion", "Region");
  auto* inner = new QTabWidget(page);
  (new QVBoxLayout(page))->addWidget(inner);
  auto* sheet = new QWidget;
  inner->addTab(sheet, "Box");
  frame->SetRoiSheet(sheet);
  // The sheet lies inside two nested tab widgets, the frame's page control and the inner one, and
  // a page change in either can show or hide it.
  EXPECT_EQ(frame->RoiHookCount(), 2);
  frame->SetRoiSheet(page);
  // The page sits directly in the page control, so one hook remains; the hook on the inner widget
  // must be dropped, not kept beside the new one.
  EXPECT_EQ(frame->RoiHookCount(), 1);
}

// Sets up a frame on a tool with an overlay, where the paste preview appears as the item
// "PasteROI". The frame draws it, but it lives in the tool's overlay, so it can be checked after
// the frame is gone.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes first because AddTool creates the tool from its class name.
    ASSERT_TRUE(RegisterDataTools());
    tool = dynamic_cast<TDummyTool*>(list.AddTool(0, "TDummyTool", "D"));
    ASSERT_NE(tool, nullptr);
    frame = std::make_unique<TCustomCheckerToolConfig>();
    frame->ToolToControls(*tool);
    sheet = frame->AddPage("tsRegion", "Region");
    frame->SetRoiSheet(sheet);
  }
  // A tool without an overlay counts as having no preview.
  bool HasPreview() const { return tool->Overlay() && tool->Overlay()->FindItem("PasteROI"); }
  TChecker list;
  TDummyTool* tool = nullptr;
  std::unique_ptr<TCustomCheckerToolConfig> frame;
  QWidget* sheet = nullptr;
};

TEST_F(PreviewTest, ShownWhileTheRegionPageIsShownAndTheShapeFits) {
  ASSERT_NE(tool->Overlay(), nullptr);
  // The region page must be current before the preview is asked for, as none is shown for a hidden
  // page.
  frame->PageControl()->setCurrentWidget(sheet);
  Clip("{(10;10)(30;10)(30;20)(10;20)}");
  frame->ShowPasteRoiPreview();
  EXPECT_TRUE(HasPreview());
  frame->PageControl()->setCurrentIndex(0);  // the page change hook redraws
  EXPECT_FALSE(HasPreview());
}

TEST_F(PreviewTest, CircleKindIgnoresAFourPointPolygon) {
  // In this kind two points stand for the centre and a point on the circle; four points do not
  // fit, so nothing is drawn.
  frame->RegionKind = 2;
  frame->PageControl()->setCurrentWidget(sheet);
  Clip("{(10;10)(30;10)(30;20)(10;20)}");
  frame->ShowPasteRoiPreview();
  EXPECT_FALSE(HasPreview());
  Clip("{(10;10)(20;10)}");
  frame->ShowPasteRoiPreview();
  EXPECT_TRUE(HasPreview());
  // The tool outlives the frame, so a preview left behind would stay in its overlay.
  frame.reset();  // the frame removes its preview when it goes
  EXPECT_FALSE(HasPreview());
}

}  // namespace zyl::uitest

namespace zyl::uitest {

// The frame's clipboard is the one of the view that shows the tool's image: that view's own
// or plain texts only, and what the frame copies is tagged with that view.
TEST_F(PreviewTest, TheClipboardIsTheToolsImageViews) {
  TOverlayImageWidget mine, other;
  // The handler holds the local view by reference and is cleared at the end of the test, because
  // the list outlives that view.
  list.OnGetOverlayImage = [&](TChecker&, int) -> TOverlayImage* { return &mine; };
  frame->PageControl()->setCurrentWidget(sheet);
  other.SetClipboardText("{(10;10)(30;10)(30;20)(10;20)}");
  QCoreApplication::processEvents();
  frame->ShowPasteRoiPreview();
  EXPECT_FALSE(HasPreview());  // another view's polygon
  QLineEdit x, y;
  EXPECT_FALSE(frame->PastePointROI(&x, &y, false));
  mine.SetClipboardText("{(10;10)(30;10)(30;20)(10;20)}");
  QCoreApplication::processEvents();
  frame->ShowPasteRoiPreview();
  EXPECT_TRUE(HasPreview());
  Clip("{(1;2)}");  // plain text from elsewhere is anyone's
  ASSERT_TRUE(frame->PastePointROI(&x, &y, false));
  EXPECT_EQ(x.text(), "1");

  QLineEdit cx, cy, sx, sy;
  // Centre (20;15) and size 20 by 10 give x from 10 to 30 and y from 10 to 20, the four corners
  // expected below.
  SetEditSingle(&cx, 20);
  SetEditSingle(&cy, 15);
  SetEditSingle(&sx, 20);
  SetEditSingle(&sy, 10);
  frame->CopyBoxROI(&cx, &cy, &sx, &sy);
  EXPECT_TRUE(mine.IsOwnClipboardText());
  EXPECT_FALSE(other.IsOwnClipboardText());
  EXPECT_EQ(mine.GetClipboardText(), "[(10;10)(30;10)(30;20)(10;20)]");
  // The other view reads an empty text, not the foreign polygon, since the copy is tagged with the
  // first view.
  EXPECT_EQ(other.GetClipboardText(), "");
  list.OnGetOverlayImage = nullptr;
}

}  // namespace zyl::uitest
