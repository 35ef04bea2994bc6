// Display, zoom, pan, mouse gestures, status texts, measuring and reference systems of the
// overlay image widget, driven by real mouse and key events.
#include <QKeyEvent>
#include <QWheelEvent>

#include <chrono>
#include <cmath>

#include "ViewsUiFixture.h"
#include "foundation/ui/ScriptedPrompt.h"

namespace zyl {
namespace {

using namespace zyl::test;

TEST(OverlayImageGeometry, DestinationRectangleAndMapping) {
  // A case holds the bitmap size, the widget size and the rectangle the picture should fill. The
  // picture is scaled by the smaller ratio and centred: 640 x 480 in 400 x 400 uses 0.625, so it
  // is 300 high and starts 50 down. For 1000 x 10 in 50 x 50 the height of 0.5 drops to 0 and the
  // rectangle is empty.
  struct Case { int bw, bh, W, H; TIntRect dest; };
  const Case cases[] = {
      {640, 480, 400, 400, {0, 50, 400, 350}},
      {480, 640, 400, 400, {50, 0, 350, 400}},
      {100, 100, 300, 200, {50, 0, 250, 200}},
      {100, 100, 201, 201, {0, 0, 201, 201}},
      {1000, 10, 50, 50, {0, 25, 50, 25}},
  };
  for (const Case& c : cases) {
    auto b = GreyBitmap(c.bw, c.bh);
    TOverlayImageWidget w(nullptr, b.get());
    Show(w, c.W, c.H);
    const TIntRect d = w.GetDestRect();
    EXPECT_EQ(d, c.dest) << c.bw << "x" << c.bh << " in " << c.W << "x" << c.H << ": " << d.left << "," << d.top
                         << "," << d.right << "," << d.bottom;
  }
  auto b = GreyBitmap(640, 480);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  // Whole image coordinates lie at pixel centres. At 0.625 screen pixels per image pixel, half a
  // pixel is 0.3125, added to the rectangle's left 0 and top 50.
  const XYf s = w.ImageToScreen({0, 0});
  EXPECT_FLOAT_EQ(s.x, 0.3125f);
  EXPECT_FLOAT_EQ(s.y, 50.3125f);
  XYf p{9, 9};
  // The rectangle's corner maps to -0.5, the outer edge of the first pixel. The start value 9
  // reveals a call that writes nothing.
  w.ScreenToImage(0, 50, p);
  EXPECT_FLOAT_EQ(p.x, -0.5f);
  EXPECT_FLOAT_EQ(p.y, -0.5f);
  // Round trip at a zoomed region.
  w.ZoomTo({{100, 200}, {150, 300}});
  // Image coordinates name the row first and the column second, while screen coordinates are the
  // other way round. The region starts at a different row and column, so an exchanged offset would
  // not survive the round trip.
  const XYf q = w.ImageToScreen({120.25f, 250.75f});
  w.ScreenToImage(q.x, q.y, p);
  EXPECT_NEAR(p.x, 120.25f, 1e-3);
  EXPECT_NEAR(p.y, 250.75f, 1e-3);
}

TEST(OverlayImageZoom, RubberBandZoomsAndClickGoesBack) {
  auto b = GreyBitmap(400, 400);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  std::vector<Box2f> seen;
  w.OnRegionChanged = [&](TOverlayImage&, const Box2f& r) { seen.push_back(r); };
  Press(&w, Qt::LeftButton, {}, {100, 100});
  EXPECT_TRUE(w.BandActive());
  Move(&w, {200, 200}, Qt::LeftButton);
  // The region is already reported while the band is being drawn, before the release adds a zoom
  // level.
  ASSERT_FALSE(seen.empty());
  EXPECT_FLOAT_EQ(seen.back().max.x, 200);
  Release(&w, Qt::LeftButton, {}, {200, 200});
  EXPECT_FALSE(w.BandActive());
  EXPECT_EQ(w.ZoomDepth(), 1);
  // Image and widget are both 400 x 400, so screen and region numbers agree. Region corners are
  // pixel edges and carry no half pixel.
  const Box2f r = w.GetRegion();
  EXPECT_FLOAT_EQ(r.min.x, 100);
  EXPECT_FLOAT_EQ(r.min.y, 100);
  EXPECT_FLOAT_EQ(r.max.x, 200);
  EXPECT_FLOAT_EQ(r.max.y, 200);
  EXPECT_TRUE(w.PanView()->isVisible());
  // A band under 5 pixels is a click: one level back.
  Press(&w, Qt::LeftButton, {}, {50, 50});
  // The band measures 3 x 2 pixels. Without the limit, a hand that shakes during a click would
  // zoom into a tiny region.
  Move(&w, {53, 52}, Qt::LeftButton);
  Release(&w, Qt::LeftButton, {}, {53, 52});
  EXPECT_EQ(w.ZoomDepth(), 0);
  EXPECT_FLOAT_EQ(w.GetRegion().max.y, 400);
  EXPECT_FALSE(w.PanView()->isVisible());
  // Locked at its depth, a click does nothing.
  w.ZoomAndLock({{0, 0}, {100, 100}});
  Click(&w, Qt::LeftButton, {}, {50, 50});
  EXPECT_EQ(w.ZoomDepth(), 1);
  // The argument true also leaves the locked level, so the depth returns to 0.
  w.UnlockZoom(true);
  EXPECT_EQ(w.ZoomDepth(), 0);
}

TEST(OverlayImageZoom, HistoryLimitAndBitmapSize) {
  auto b = GreyBitmap(400, 400);
  auto same = GreyBitmap(400, 400, 7);
  auto other = GreyBitmap(300, 200);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  // The history holds 20 levels. The 21st zoom, with i = 20, is refused, so the region still
  // starts at 19 from i = 19; dropping the oldest level instead would have given 20.
  for (int i = 0; i < 21; ++i) w.ZoomTo({{float(i), float(i)}, {float(200 - i), float(200 - i)}});
  EXPECT_EQ(w.ZoomDepth(), 20);
  EXPECT_FLOAT_EQ(w.GetRegion().min.x, 19);
  // Stored regions still fit a bitmap of the same size, so the zoom survives a change of picture.
  // A different size clears the history.
  w.SetBitmap(same.get());
  EXPECT_EQ(w.ZoomDepth(), 20);
  EXPECT_FLOAT_EQ(w.GetRegion().min.x, 19);
  w.SetBitmap(other.get());
  EXPECT_EQ(w.ZoomDepth(), 0);
  // The whole 300 x 200 bitmap is 200 rows by 300 columns, and the row comes first.
  EXPECT_FLOAT_EQ(w.GetRegion().max.x, 200);
  EXPECT_FLOAT_EQ(w.GetRegion().max.y, 300);
}

TEST(OverlayImageZoom, BandKeepsPaintBoxAspectInsideBitmap) {
  auto b = GreyBitmap(400, 200);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 200);
  // The band is 10 x 10 but the paint box is twice as wide as high, so the columns grow to 20
  // about their middle 105 and start at 95. The rows stay 50 to 60.
  Box2f r = w.BandRegion({100, 50}, {110, 60});
  EXPECT_FLOAT_EQ(r.max.x - r.min.x, 10);
  EXPECT_FLOAT_EQ(r.max.y - r.min.y, 20);
  EXPECT_FLOAT_EQ(r.min.x, 50);
  EXPECT_FLOAT_EQ(r.min.y, 95);
  // Crossing the top-left corner: shifted inside, size kept.
  r = w.BandRegion({0, 0}, {10, 10});
  // Widening gives columns -5 to 15; the shift makes that 0 to 20.
  EXPECT_FLOAT_EQ(r.min.x, 0);
  EXPECT_FLOAT_EQ(r.min.y, 0);
  EXPECT_FLOAT_EQ(r.max.y, 20);
  // Without KeepAspect the band is clipped.
  w.KeepAspect = false;
  // On screen the band runs to column 420 and row 230, past the bitmap's 400 and 200, and is cut
  // off there.
  r = w.BandRegion({390, 190}, {420, 230});
  EXPECT_FLOAT_EQ(r.max.x, 200);
  EXPECT_FLOAT_EQ(r.max.y, 400);
  // Wholly outside: still one pixel inside the bitmap.
  r = w.BandRegion({-50, -50}, {-20, -20});
  // A region without any size could not be scaled to the screen, so at least one pixel is kept.
  EXPECT_GE(r.max.x - r.min.x, 1);
  EXPECT_GE(r.min.x, 0);
}

TEST(OverlayImagePan, PanStopsAtEdgesAndAutoPans) {
  auto b = GreyBitmap(400, 400);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  int regionEvents = 0;
  w.OnRegionChanged = [&](TOverlayImage&, const Box2f&) { ++regionEvents; };
  w.AutoPan(5, 200);  // not zoomed
  EXPECT_FLOAT_EQ(w.GetRegion().min.y, 0);
  w.ZoomTo({{100, 100}, {200, 200}});
  // Counting starts anew after the zoom, so the check below covers panning alone: PanBy() does not
  // raise the event.
  regionEvents = 0;
  // A region 100 columns wide in a 400 wide bitmap can start at 300 at most. The pan stops there
  // and keeps the size instead of cutting the region.
  w.PanBy({0, 1000});
  EXPECT_FLOAT_EQ(w.GetRegion().min.y, 300);
  EXPECT_FLOAT_EQ(w.GetRegion().max.y, 400);
  EXPECT_FLOAT_EQ(w.GetRegion().max.x - w.GetRegion().min.x, 100);
  EXPECT_EQ(regionEvents, 0);
  w.PanBy({0, -200});
  w.AutoPan(8, 200);  // 2 % from the left edge
  // The step is 20 of the 100 columns shown, so the region goes from 100 to 80. The middle of the
  // widget, tried next, causes no step.
  EXPECT_FLOAT_EQ(w.GetRegion().min.y, 80);
  w.AutoPan(200, 200);
  EXPECT_FLOAT_EQ(w.GetRegion().min.y, 80);
  // The switch is static and holds for the whole class, so it is turned on again for the tests
  // that follow.
  TOverlayImageWidget::SetAutoPanning(false);
  w.AutoPan(8, 200);
  EXPECT_FLOAT_EQ(w.GetRegion().min.y, 80);
  TOverlayImageWidget::SetAutoPanning(true);
}

TEST(OverlayImagePan, AltDragPansOnlyWhenZoomed) {
  auto b = GreyBitmap(400, 400);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  Press(&w, Qt::LeftButton, Qt::AltModifier, {200, 200});
  // With the whole image in view there is nowhere to pan, and Alt also keeps the press from
  // starting a band.
  EXPECT_FALSE(w.Panning());
  EXPECT_FALSE(w.BandActive());
  Release(&w, Qt::LeftButton, Qt::AltModifier, {200, 200});
  w.ZoomTo({{100, 100}, {200, 200}});
  Press(&w, Qt::LeftButton, Qt::AltModifier, {200, 200});
  EXPECT_TRUE(w.Panning());
  Move(&w, {240, 200}, Qt::LeftButton, Qt::AltModifier);
  // 100 columns fill 400 screen pixels, so 40 pixels to the right are 10 columns. The picture
  // follows the mouse, which makes the region start at 90 instead of 100. Panning adds no zoom
  // level.
  EXPECT_FLOAT_EQ(w.GetRegion().min.y, 90);
  Release(&w, Qt::LeftButton, Qt::AltModifier, {240, 200});
  EXPECT_FALSE(w.Panning());
  EXPECT_EQ(w.ZoomDepth(), 1);
}

TEST(OverlayImageZoom, WheelAndKeys) {
  auto b = GreyBitmap(400, 400);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  const QPoint at(100, 300);
  XYf before{0, 0};
  w.ScreenToImage(100, 300, before);
  // An angle of 120 is one notch of an ordinary wheel.
  QWheelEvent in(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &in);
  EXPECT_EQ(w.ZoomDepth(), 1);
  XYf after{0, 0};
  w.ScreenToImage(100, 300, after);
  EXPECT_NEAR(after.x, before.x, 0.5);  // the point under the cursor stays
  EXPECT_NEAR(after.y, before.y, 0.5);
  // One notch in shows 0.8 of the former size: 400 x 0.8 = 320.
  EXPECT_NEAR(w.GetRegion().max.x - w.GetRegion().min.x, 320, 0.01);
  QWheelEvent out(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &out);
  EXPECT_EQ(w.ZoomDepth(), 0);
  QTest::keyClick(&w, Qt::Key_Plus);
  QTest::keyClick(&w, Qt::Key_Plus);
  EXPECT_EQ(w.ZoomDepth(), 2);
  QTest::keyClick(&w, Qt::Key_Minus);
  EXPECT_EQ(w.ZoomDepth(), 1);
  QTest::keyClick(&w, Qt::Key_0);
  EXPECT_EQ(w.ZoomDepth(), 0);
  // A box with unequal sides reveals exchanged axes: at one to one it shows 100 rows and 200
  // columns.
  Show(w, 200, 100);
  QTest::keyClick(&w, Qt::Key_1);  // one image pixel per screen pixel
  EXPECT_FLOAT_EQ(w.GetRegion().max.x - w.GetRegion().min.x, 100);
  EXPECT_FLOAT_EQ(w.GetRegion().max.y - w.GetRegion().min.y, 200);
  EXPECT_EQ(w.GetDestRect(), (TIntRect{0, 0, 200, 100}));
  const float y0 = w.GetRegion().min.y;
  QTest::keyClick(&w, Qt::Key_Right);
  // The arrow key moves the view by 20 of the 200 columns shown, provided the region has that much
  // room to the right.
  EXPECT_FLOAT_EQ(w.GetRegion().min.y, y0 + 20);
}

// A 400 × 400 image shown 1:1 with one overlay.
struct DragFixture : ::testing::Test {
  // The bitmap is declared before the widget, which takes its address on construction and is
  // destroyed first.
  std::unique_ptr<TXBitmap> bmp = GreyBitmap(400, 400);
  TOverlayImageWidget w{nullptr, bmp.get()};
  TOverlay overlay{"Results"};
  // The widget's event counts finished drags and the overlay's event counts item changes, so a
  // test can tell the two reports apart.
  int moved = 0, changed = 0;
  void SetUp() override {
    Show(w, 400, 400);
    w.AddOverlay(&overlay);
    w.OnItemMoved = [this](TOverlayImageWidget&, TOverlayItem*) { ++moved; };
    overlay.OnItemChanged = [this](TOverlayImage*, TOverlayItem*) { ++changed; };
  }
  // Members are destroyed in reverse order, the overlay before the widget, so it has to be
  // detached first.
  void TearDown() override { w.RemoveOverlay(&overlay); }
  // The corners run from top left over top right and bottom right to bottom left, since the first
  // coordinate is the row. The tests rely on these indices.
  TOverlayPolygon* Rect(int mode) {
    TOverlayPolygon* p = overlay.AddPolygon(std::vector<XYf>{{100, 100}, {100, 200}, {200, 200}, {200, 100}});
    p->editMode = static_cast<uint8_t>(mode);
    return p;
  }
  // Performs the whole gesture in screen coordinates: hover with Alt, press, move, release. With
  // releaseAltFirst the move and the release come without Alt while the button is still down.
  void Drag(QPoint from, QPoint to, bool releaseAltFirst = false) {
    Move(&w, from, Qt::NoButton, Qt::AltModifier);
    Press(&w, Qt::LeftButton, Qt::AltModifier, from);
    Move(&w, to, Qt::LeftButton, releaseAltFirst ? Qt::NoModifier : Qt::AltModifier);
    Release(&w, Qt::LeftButton, releaseAltFirst ? Qt::NoModifier : Qt::AltModifier, to);
  }
};

TEST_F(DragFixture, CornerOfRectangleKeepsRightAngles) {
  TOverlayPolygon* p = Rect(1);
  Drag({100, 100}, {80, 90});
  ASSERT_EQ(moved, 1);
  EXPECT_EQ(changed, 1);
  const TVertices& v = p->vertices;
  // The corner goes to the mouse position itself: screen 80, 90 is row 90 - 0.5 = 89.5 and column
  // 80 - 0.5 = 79.5. Both neighbours follow in the one coordinate they share with it, and the
  // opposite corner stays.
  EXPECT_FLOAT_EQ(v[0].point.x, 89.5f);
  EXPECT_FLOAT_EQ(v[0].point.y, 79.5f);
  EXPECT_FLOAT_EQ(v[1].point.x, 89.5f);
  EXPECT_FLOAT_EQ(v[1].point.y, 200);
  EXPECT_FLOAT_EQ(v[3].point.x, 200);
  EXPECT_FLOAT_EQ(v[3].point.y, 79.5f);
  EXPECT_FLOAT_EQ(v[2].point.x, 200);
}

TEST_F(DragFixture, FreeEditingMovesOnlyTheCorner) {
  TOverlayPolygon* p = Rect(3);
  Drag({100, 100}, {80, 90});
  EXPECT_FLOAT_EQ(p->vertices[0].point.x, 89.5f);
  // In this mode the neighbours keep their places, so the shape need not remain a rectangle.
  EXPECT_FLOAT_EQ(p->vertices[1].point.x, 100);
  EXPECT_FLOAT_EQ(p->vertices[3].point.y, 100);
}

TEST_F(DragFixture, EdgeDragMovesTheWholeItem) {
  TOverlayPolygon* p = Rect(3);
  // The press hits the top edge, halfway between corners 0 and 1. Moving 10 right and 30 down adds
  // 30 to the rows and 10 to the columns of the item. Only the difference counts here, so no half
  // pixel appears.
  Drag({150, 100}, {160, 130});
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(p->vertices[i].point.x, (i == 0 || i == 1 ? 100 : 200) + 30.0f) << i;
  }
  EXPECT_FLOAT_EQ(p->vertices[0].point.y, 110);
}

TEST_F(DragFixture, CtrlDragRotatesEditModeTwoRectangle) {
  TOverlayPolygon* p = Rect(2);
  Move(&w, {100, 100}, Qt::NoButton, Qt::AltModifier);
  Press(&w, Qt::LeftButton, Qt::AltModifier, {100, 100});
  // Ctrl is added after the press: the grab needs Alt alone, and Ctrl turns the running drag into
  // a rotation.
  Move(&w, {90, 110}, Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier);
  Release(&w, Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier, {90, 110});
  ASSERT_EQ(moved, 1);
  // Turned a little about the centre: side lengths kept, corner moved.
  auto len = [&](int a, int b) {
    return std::hypot(p->vertices[a].point.x - p->vertices[b].point.x, p->vertices[a].point.y - p->vertices[b].point.y);
  };
  EXPECT_NEAR(len(0, 1), 100, 1e-3);
  EXPECT_NEAR(len(1, 2), 100, 1e-3);
  EXPECT_GT(std::fabs(p->vertices[0].point.x - 100), 0.1);
  // The corner turned towards the mouse.
  const double before = std::hypot(109.5 - 100, 89.5 - 100);
  // Screen 90, 110 is row 109.5 and column 89.5. A rotation in the wrong direction would also keep
  // the side lengths, so the distance to the mouse is compared too.
  EXPECT_LT(std::hypot(109.5 - p->vertices[0].point.x, 89.5 - p->vertices[0].point.y), before);
  const float cx = (p->vertices[0].point.x + p->vertices[2].point.x) / 2;
  // The middle of the diagonal is the centre of the turn and must not wander.
  EXPECT_NEAR(cx, 150, 1e-3);
}

TEST_F(DragFixture, LineMarkerEndAndSegment) {
  TOverlayPolygon* m = overlay.AddLineMarker({{100, 100}, {0, 100}}, 8, 0, 1, 0xFF, 3);
  m->editMode = 1;
  Drag({200, 100}, {250, 120});  // the end, p + d
  EXPECT_FLOAT_EQ(m->vertices[0].point.x, 100);
  EXPECT_FLOAT_EQ(m->vertices[0].point.y, 100);
  // The end lands on row 119.5 and column 249.5. Taken relative to the fixed start 100, 100 this
  // is 19.5, 149.5.
  EXPECT_FLOAT_EQ(m->vertices[0].direction.x, 19.5f);
  EXPECT_FLOAT_EQ(m->vertices[0].direction.y, 149.5f);
  // Restores the level line so that the next press at column 150 hits the segment.
  m->vertices[0].direction = {0, 100};
  Drag({150, 100}, {160, 110});  // the segment
  EXPECT_FLOAT_EQ(m->vertices[0].point.x, 110);
  EXPECT_FLOAT_EQ(m->vertices[0].point.y, 110);
  EXPECT_FLOAT_EQ(m->vertices[0].direction.y, 100);
  EXPECT_EQ(moved, 2);
}

TEST_F(DragFixture, ReleasingAltFirstAbandonsAndFixedItemsPan) {
  TOverlayPolygon* p = Rect(1);
  Drag({100, 100}, {80, 90}, true);
  // The drag is dropped without a report and the corner is where it was.
  EXPECT_EQ(moved, 0);
  EXPECT_FLOAT_EQ(p->vertices[0].point.x, 100);
  p->editMode = 0;
  // Zooming to the full region changes nothing on screen but adds a level, and panning needs one.
  // The press on an item that may not be edited then falls through to panning.
  w.ZoomTo({{0, 0}, {400, 400}});
  Move(&w, {100, 100}, Qt::NoButton, Qt::AltModifier);
  Press(&w, Qt::LeftButton, Qt::AltModifier, {100, 100});
  EXPECT_EQ(w.DraggedItem(), nullptr);
  EXPECT_TRUE(w.Panning());
  Release(&w, Qt::LeftButton, Qt::AltModifier, {100, 100});
}

TEST(OverlayImageStatus, PositionTextsForGreyAndColour) {
  auto grey = GreyBitmap(100, 100, 128);
  // The last three arguments are in the order blue, green, red, as the read-outs below show.
  auto colour = ColourBitmap(100, 100, pf24bit, 0, 0, 255);
  auto colour32 = ColourBitmap(100, 100, pf32bit, 255, 0, 0);
  TOverlayImageWidget w(nullptr, grey.get());
  Show(w, 400, 400);
  // The scale is 4, so screen 82, 42 is column 82 / 4 - 0.5 = 20 and row 42 / 4 - 0.5 = 10. X
  // shows the row and Y the column.
  Move(&w, {82, 42});
  EXPECT_EQ(w.GetStatusText(), "[Pixels] X:10.0 Y:20.0  Pixelvalue 128  ");
  w.SetBitmap(colour.get());
  Move(&w, {82, 42});
  // The last of the HSI values is the mean of the three channels, 255 / 3 = 85.
  EXPECT_EQ(w.GetStatusText(), "[Pixels] X:10.0 Y:20.0  RGB[255,0,0]  HSI[0,255,85]  ");
  w.SetBitmap(colour32.get());
  Move(&w, {82, 42});
  EXPECT_EQ(w.GetStatusText(), "[Pixels] X:10.0 Y:20.0  RGB[0,0,255]  HSI[171,255,85]  ");
  // The item path closes the text.
  TOverlay o("Results");
  o.AddMarker({10, 20}, 1, 0xFF, 3)->name = "Spot";
  w.AddOverlay(&o);
  Move(&w, {82, 42});
  EXPECT_EQ(w.ItemPathAt(82, 42), "Results.Spot.Vertex0");
  EXPECT_NE(w.GetStatusText().find("  Results.Spot.Vertex0"), std::string::npos);
  w.RemoveOverlay(&o);
}

TEST(OverlayImageStatus, PixelReadOutAtBorders) {
  auto b = GreyBitmap(100, 100);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  Move(&w, {399, 42});
  // The test bitmap holds row plus column in each pixel: 10 + 99 = 109. Screen column 399 is 99.25
  // in the image and belongs to column 99, the last one.
  EXPECT_EQ(w.GetPixelAt(10, 99).v[0], 109);
  EXPECT_NE(w.GetStatusText().find("Pixelvalue 109"), std::string::npos);
  // Positions outside are moved to the nearest pixel, here row 99 and column 0.
  EXPECT_EQ(w.GetPixelAt(500, -3), w.GetPixelAt(99, 0));
  EXPECT_EQ(w.GetPixelAt(500, -3).format, pf8bit);
  TOverlayImageWidget none;
  // Without a bitmap the pixel has format 0, and PixelText() turns that into an empty text.
  EXPECT_EQ(none.GetPixelAt(1, 1).format, 0);
  EXPECT_EQ(TOverlayImageWidget::PixelText(none.GetPixelAt(1, 1)), "");
  EXPECT_EQ(none.GetDecimals(), std::make_pair(-1, -1));
}

TEST(OverlayImageMeasure, OriginEndAndText) {
  auto b = GreyBitmap(100, 100);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  w.SetMeasureOrigin({10, 10});
  EXPECT_TRUE(w.IsMeasuring());
  Move(&w, {82, 42});
  EXPECT_FLOAT_EQ(w.MeasureEnd().y, 20);
  // From 10, 10 to 10, 20 the row does not change, so the length is 10. The angle counts from the
  // X direction, which runs down the image, and is 90 for a line to the right.
  EXPECT_EQ(w.GetStatusText(), "[Pixels] Origin X:10.0 Y:10.0  dX:0.0 dY:10.0  Length:10.0 Angle:90.0");
  // While frozen, the mouse no longer moves the end of the line.
  w.SetFreeze(true);
  Move(&w, {200, 200});
  EXPECT_FLOAT_EQ(w.MeasureEnd().y, 20);
  // Keys held: the end stays.
  w.SetFreeze(false);
  Move(&w, {300, 300}, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(w.MeasureEnd().y, 20);
  w.SetMeasure(false);
  EXPECT_FALSE(w.IsFrozen());
  Move(&w, {82, 42});
  EXPECT_EQ(w.GetStatusText().rfind("[Pixels] X:", 0), 0u);
  // The measure line is drawn inverted between origin and end.
  w.SetMeasureOrigin({10, 10});
  // On screen the line runs along row (10 + 0.5) x 4 = 42 from column 42 to column 242, which is
  // the stretch compared below.
  w.SetMeasureEnd({10, 60});
  QImage img(400, 400, QImage::Format_RGB32);
  w.PaintTo(img);
  QImage plain(400, 400, QImage::Format_RGB32);
  w.SetMeasure(false);
  w.PaintTo(plain);
  int differ = 0;
  for (int x = 42; x < 242; ++x) differ += img.pixel(x, 42) != plain.pixel(x, 42);
  EXPECT_GT(differ, 50);
}

TEST(OverlayImageRefSys, ConversionsAndClipboardRewrite) {
  auto b = GreyBitmap(100, 100);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  EXPECT_EQ(w.GetReferenceSystem(), "Pixels");
  int changes = 0;
  w.OnReferenceSystemChanged = [&](TOverlayImageWidget&) { ++changes; };
  auto scale = [](float f) {
    // The factor is captured by value because it has to outlive the call to scale().
    return [f](TOverlayImageWidget&, const std::string&, XYf& p) { p = {p.x * f, p.y * f}; };
  };
  w.AddReferenceSystem("mm", scale(0.1f), scale(10.0f));
  // If the second entry replaced the first, column 20 would read as 100 and not as 2 further down.
  w.AddReferenceSystem("mm", scale(5.0f), scale(0.2f));  // the first entry's callbacks stay
  EXPECT_EQ(w.ReferenceSystemNames(), (std::vector<std::string>{"Pixels", "mm"}));
  w.SetClipboardText("[(10;20)(10;80)(60;50)]");
  w.SetReferenceSystem("mm");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(w.GetReferenceSystem(), "mm");
  // The widget's own text on the clipboard is rewritten in the new units, here divided by 10, and
  // still counts as its own.
  EXPECT_EQ(ClipText(), "[(1;2)(1;8)(6;5)]");
  EXPECT_TRUE(w.IsOwnClipboardText());
  const auto* poly = dynamic_cast<TOverlayPolygon*>(w.ClipboardOverlay().GetItem(0));
  ASSERT_NE(poly, nullptr);
  // The item behind the text stays in pixels; otherwise changing the units would move the drawing.
  EXPECT_NEAR(poly->vertices[1].point.y, 80, 1e-4);  // drawn where it was
  EXPECT_FLOAT_EQ(w.PixToRef({10, 20}).y, 2);
  EXPECT_FLOAT_EQ(w.RefToPix({1, 2}).y, 20);
  Move(&w, {82, 42});
  EXPECT_EQ(w.GetStatusText().rfind("[mm] X:1.00 Y:2.00", 0), 0u) << w.GetStatusText();
  // An unknown name falls back to pixels, and the clipboard text is converted back with it.
  w.SetReferenceSystem("unknown");
  EXPECT_EQ(w.GetReferenceSystem(), "Pixels");
  EXPECT_EQ(ClipText(), "[(10;20)(10;80)(60;50)]");
  w.SetReferenceSystem("mm");
  // Removing the entries also leaves the active one, since its callbacks are gone.
  w.ClearReferenceSystems();
  EXPECT_EQ(w.ReferenceSystemNames(), (std::vector<std::string>{"Pixels"}));
  EXPECT_EQ(w.GetReferenceSystem(), "Pixels");
}

TEST(OverlayImagePaint, NoImageHistogramAndPanView) {
  TOverlayImageWidget w;
  Show(w, 200, 150);
  QImage img(200, 150, QImage::Format_RGB32);
  w.PaintTo(img);
  EXPECT_EQ(img.pixel(2, 2), QColor(Qt::gray).rgb());
  auto b = GreyBitmap(300, 300, 0);
  // This gives 300 pixels of 255 against 89700 of 0. If the zeros counted for the scale, the bar
  // of 255 would hardly be seen.
  for (int r = 0; r < 300; ++r) b->ScanLine(r)[0] = 255;  // one column of 255s
  w.SetBitmap(b.get());
  Show(w, 300, 300);
  QImage plain(300, 300, QImage::Format_RGB32), hist(300, 300, QImage::Format_RGB32);
  w.PaintTo(plain);
  w.ShowHistogram = true;
  w.PaintTo(hist);
  // Value 0 is not drawn; the bar of 255 reaches the top of the box.
  EXPECT_EQ(hist.pixel(150, 205), QColor(Qt::black).rgb());
  EXPECT_EQ(hist.pixel(150, 200), plain.pixel(150, 200));  // the end point is not drawn
  // One point inside the histogram's box and one to the right of it show how far it covers the
  // picture.
  EXPECT_NE(hist.pixel(75, 250), plain.pixel(75, 250));
  EXPECT_EQ(hist.pixel(200, 250), plain.pixel(200, 250));
  w.ZoomTo({{0, 0}, {100, 100}});
  ASSERT_TRUE(w.PanView()->isVisible());
  EXPECT_EQ(w.PanView()->geometry(), QRect(0, 0, 40, 40));
  EXPECT_EQ(w.PanView()->toolTip(), "Click to move");
  QTest::mouseClick(w.PanView(), Qt::LeftButton);
  // The small view is 40 high and moves from the top to the bottom of the 300 high widget, to 300
  // - 40 = 260, out of the way of what it covered.
  EXPECT_EQ(w.PanView()->geometry().top(), 260);
  w.SetShowPanView(false);
  EXPECT_FALSE(w.PanView()->isVisible());
}

// Counts the paint events of a widget and when the last came.
class PaintRecorder : public QObject {
 public:
  int paints = 0;
  std::chrono::steady_clock::time_point last;
  // The filter runs before the widget handles the event, so the time is that of the start of
  // painting. Returning false lets the painting go ahead.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      last = std::chrono::steady_clock::now();
    }
    return false;
  }
};

// Changes arriving faster than the screen shows pictures are painted at the screen's pace,
// and the last change is always painted.
TEST(OverlayImagePaint, ChangesArePaintedAtTheScreensPace) {
  auto a = GreyBitmap(64, 64, 10), b = GreyBitmap(64, 64, 200);
  TOverlayImageWidget w(nullptr, a.get());
  // The small view is switched off so that the picture alone is measured.
  w.SetShowPanView(false);
  Show(w, 64, 64);
  PaintRecorder rec;
  w.installEventFilter(&rec);
  const auto interval = w.RepaintInterval();
  ASSERT_GT(interval.count(), 0);
  const auto start = std::chrono::steady_clock::now();
  int changes = 0;
  while (std::chrono::steady_clock::now() - start < 10 * interval) {
    // Odd changes show the bright bitmap and even ones the dark bitmap, so the final grey value
    // tells which change was painted last.
    w.SetBitmap(++changes % 2 ? b.get() : a.get());
    w.Invalidate();
    QCoreApplication::processEvents();
  }
  const auto lastChange = std::chrono::steady_clock::now();
  const auto elapsed = lastChange - start;
  // Many more changes than the paints allowed below, otherwise the limit would prove nothing.
  EXPECT_GT(changes, 50);
  EXPECT_GE(rec.paints, 1);
  // The division gives whole intervals. With 16 ms the loop lasts about 160 ms, which allows 10 +
  // 2 paints; the 2 covers the part of an interval cut off and the paint at the start.
  EXPECT_LE(rec.paints, elapsed / interval + 2) << changes << " changes";
  // The picture of the last change comes within a frame or so.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rec.last > lastChange; }, 2000));
  QImage shot = w.grab().toImage();
  EXPECT_EQ(qGray(shot.pixel(32, 32)), changes % 2 ? 200 : 10);
}

TEST(OverlayImagePaint, ScreenAndShownBitmaps) {
  auto b = GreyBitmap(200, 100);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 200);
  w.ZoomTo({{10, 20}, {60, 120}});
  auto shown = w.GetShownBitmap();
  ASSERT_TRUE(shown);
  // Rows 10 to 60 and columns 20 to 120 make a bitmap 100 wide and 50 high, in image pixels and
  // not in screen pixels.
  EXPECT_EQ(shown->Width(), 100);
  EXPECT_EQ(shown->Height(), 50);
  EXPECT_EQ(shown->PixelFormat(), pf8bit);
  EXPECT_TRUE(IsGrayPalette(shown->Palette()));
  EXPECT_EQ(shown->ScanLine(3)[5], (13 + 25) & 0xFF);
  auto screen = w.GetScreenBitmap();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->PixelFormat(), pf24bit);
  EXPECT_EQ(screen->Width(), w.GetDestRect().Width());
  // Comparing one byte is enough: a grey pixel has the same value in all three colour channels.
  EXPECT_EQ(screen->ScanLine(0)[0], shown->ScanLine(0)[0]);
  TOverlayImageWidget none;
  EXPECT_FALSE(none.GetShownBitmap());
  EXPECT_FALSE(none.GetScreenBitmap());
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

using namespace zyl::test;

// What the widget paints on screen equals PaintTo, through the kept picture and its overlay of
// gesture graphics, also after the region moved without an invalidation.
TEST(OverlayImagePaint, ScreenPaintMatchesPaintTo) {
  auto b = GreyBitmap(200, 200);
  TOverlayImageWidget w(nullptr, b.get());
  w.SetShowPanView(false);  // a child window of its own, not part of the picture
  Show(w, 200, 200);
  TOverlay o("O");
  o.AddBox({{20, 20}, {80, 120}});
  w.AddOverlay(&o);
  auto same = [&] {
    QImage ref(200, 200, QImage::Format_RGB32);
    w.PaintTo(ref);
    // Both pictures need the same format, or equal colours could differ in their bits.
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts the pixels that differ, but only the first three are reported, so a wholly wrong
    // picture does not flood the log.
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (shot.pixel(x, y) != ref.pixel(x, y) && n++ < 3)
          ADD_FAILURE() << x << "," << y << " " << std::hex << shot.pixel(x, y) << " vs " << ref.pixel(x, y);
    return n == 0;
  };
  EXPECT_TRUE(same());
  w.SetMeasureOrigin({10, 10});
  w.SetMeasureEnd({150, 90});
  EXPECT_TRUE(same());
  // The band begins while the measure line is still shown, so both lie over the kept picture.
  Press(&w, Qt::LeftButton, {}, {30, 30});
  Move(&w, {120, 90}, Qt::LeftButton);
  EXPECT_TRUE(same());
  Release(&w, Qt::LeftButton, {}, {120, 90});
  w.SetMeasure(false);
  EXPECT_TRUE(same());
  w.SetRegion({{0, 0}, {50, 50}});  // straight on the core, no invalidation
  // The kept picture belongs to the old region here; painting has to notice that by itself.
  EXPECT_TRUE(same());
  w.RemoveOverlay(&o);
}

// A changed picture is rendered straight into its window's buffer, at the widget's place in
// it: pixel for pixel PaintTo's picture, before, during and after a gesture that keeps a copy.
TEST(OverlayImagePaint, TheWindowsBufferGetsThePictureAsRendered) {
  // The host is declared first, so the widget is destroyed before it. In the other order the
  // parent would delete a child that lives on the stack.
  QWidget host;
  host.resize(260, 240);
  auto b = GreyBitmap(300, 150);
  TOverlayImageWidget w(&host, b.get());
  w.SetShowPanView(false);
  // An uneven offset shows an error in the widget's place within the window, which at 0, 0 would
  // stay hidden.
  w.setGeometry(13, 7, 200, 180);
  TOverlay o("O");
  o.AddBox({{20, 20}, {80, 120}});
  w.AddOverlay(&o);
  host.show();
  QApplication::processEvents();
  auto same = [&](const char* when) {
    w.Invalidate();
    // Paints at once, so the grab below does not depend on the event loop.
    w.repaint();
    QImage ref(200, 180, QImage::Format_RGB32);
    w.PaintTo(ref);
    // Grabs from the host and not from the widget: w.grab() would paint into a picture of its own
    // and bypass the window's buffer.
    const QImage shot = host.screen()->grabWindow(host.winId(), 13, 7, 200, 180).toImage().convertToFormat(QImage::Format_RGB32);
    // On a screen with a pixel ratio other than 1 the grab has a different size, and the pixels
    // could not be compared one by one.
    EXPECT_EQ(shot.size(), ref.size()) << when;
    int n = 0;
    for (int y = 0; y < ref.height(); ++y)
      for (int x = 0; x < ref.width(); ++x)
        if (shot.pixel(x, y) != ref.pixel(x, y) && n++ < 3)
          ADD_FAILURE() << when << " " << x << "," << y << " " << std::hex << shot.pixel(x, y) << " vs " << ref.pixel(x, y);
  };
  same("shown");
  w.ZoomTo({{10, 40}, {90, 200}});
  same("zoomed");
  w.SetMeasureOrigin({10, 10});
  w.SetMeasureEnd({150, 90});
  same("measuring");
  // After the gesture the painting changes back from the kept copy to the direct way, and the line
  // must leave no trace.
  w.SetMeasure(false);
  same("measured");
  w.RemoveOverlay(&o);
}

}  // namespace
}  // namespace zyl

#include <QToolTip>

namespace zyl {
namespace {

using namespace zyl::test;

TEST(OverlayImageMouse, AltHoverCursorsAndInfoHint) {
  auto b = GreyBitmap(400, 400);
  TOverlayImageWidget w(nullptr, b.get());
  Show(w, 400, 400);
  TOverlay o("O");
  TOverlayPolygon* p = o.AddPolygon(std::vector<XYf>{{100, 100}, {100, 200}, {200, 200}});
  p->editMode = 3;
  TOverlayPolygon* fixed = o.AddMarker({300, 300}, 1, 0xFF, 3);
  w.AddOverlay(&o);
  // With Alt held, the cursor tells what a press would grab: a cross for a single vertex, arrows
  // for the whole item, the plain arrow for nothing.
  Move(&w, {100, 100}, Qt::NoButton, Qt::AltModifier);  // a vertex
  EXPECT_EQ(w.cursor().shape(), Qt::CrossCursor);
  Move(&w, {150, 100}, Qt::NoButton, Qt::AltModifier);  // an edge
  EXPECT_EQ(w.cursor().shape(), Qt::SizeAllCursor);
  Move(&w, {300, 300}, Qt::NoButton, Qt::AltModifier);  // not draggable
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
  // An item without a name appears by its index, counted from 0; the polygon added before it is 0.
  // Its path is found although it cannot be dragged.
  EXPECT_EQ(w.ItemPathAt(300, 300), "O.[Item1].Vertex0");
  fixed->editMode = 1;
  Move(&w, {300, 300}, Qt::NoButton, Qt::AltModifier);
  EXPECT_EQ(w.cursor().shape(), Qt::CrossCursor);
  // Without Alt, and away from the items, the cursor goes back to the arrow.
  Move(&w, {20, 20});
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
  // Show info: the status text follows the mouse as a hint.
  w.SetShowInfo(true);
  Move(&w, {21, 31});
  EXPECT_EQ(QToolTip::text().toStdString(), w.GetStatusText());
  w.SetShowInfo(false);
  // Waits for up to 50 x 20 ms = 1 s and stops as soon as the hint is gone.
  for (int i = 0; i < 50 && QToolTip::isVisible(); ++i) QTest::qWait(20);  // hints fade out
  EXPECT_FALSE(QToolTip::isVisible());
  w.RemoveOverlay(&o);
}

}  // namespace
}  // namespace zyl
