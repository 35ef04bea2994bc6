// Rendering overlays onto raster images: exact marker geometry, pen modes, edge styles,
// texts by their bounding boxes, and a reference picture of every marker and pen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <string>

#include "views/Overlay.h"
#include "views/OverlayImage.h"
#include "views/OverlayRender.h"

namespace zyl {
namespace {

// The program's main (tests/support/QtTestMain.cpp) makes the Qt application.

// A 32-bit bitmap filled with one colour (0xRRGGBB as stored by the bitmap's pixels).
void Fill(TBitmap& b, uint32_t rgb) {
  for (int r = 0; r < b.Height(); ++r) {
    auto* row = reinterpret_cast<uint32_t*>(b.ScanLine(r));
    for (int c = 0; c < b.Width(); ++c) row[c] = rgb | 0xFF000000u;
  }
}

// Renders the overlay over a w × h bitmap shown 1:1 (pixel (r, c) on screen pixel (c, r)).
QImage Render(TOverlay& overlay, int w, int h, uint32_t background = 0x000000) {
  TBitmap bmp(w, h, pf32bit);
  Fill(bmp, background);
  TOverlayImage image(&bmp);
  image.AddOverlay(&overlay);
  QImage out(w, h, QImage::Format_RGB32);
  image.RenderTo(out);
  image.RemoveOverlay(&overlay);
  return out;
}

uint32_t Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }

int CountNot(const QImage& img, uint32_t background, QRect* box = nullptr) {
  int n = 0;
  QRect b;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Px(img, x, y) != background) {
        ++n;
        b = b.united(QRect(x, y, 1, 1));
      }
  if (box) *box = b;
  return n;
}

TEST(TOverlayRenderMarkers, CrossLinesStopBeforeTheirEndPoint) {
  TOverlay o("M");
  o.AddMarker({20, 20}, 2, 0xFFFFFF, 3);  // upright cross at screen (20, 20)
  const QImage img = Render(o, 40, 40);
  for (int x = 17; x <= 23; ++x) EXPECT_EQ(Px(img, x, 20), 0xFFFFFFu) << x;
  for (int y = 17; y <= 23; ++y) EXPECT_EQ(Px(img, 20, y), 0xFFFFFFu) << y;
  EXPECT_EQ(Px(img, 16, 20), 0u);
  EXPECT_EQ(Px(img, 24, 20), 0u);
  EXPECT_EQ(Px(img, 20, 24), 0u);
  EXPECT_EQ(CountNot(img, 0), 13);
}

TEST(TOverlayRenderMarkers, ShapesStayInsideTheirBoxes) {
  struct Case {
    int style, size;
    QRect box;  // bounding box of the drawn pixels
    int minPixels;
  };
  // Marker at image (20, 30): screen X = 30, Y = 20.
  const Case cases[] = {
      {1, 4, QRect(26, 16, 9, 9), 40},   // filled disc
      {3, 4, QRect(26, 15, 9, 10), 16},  // diagonal cross (second stroke ends at Y−s−1)
      {5, 4, QRect(26, 16, 9, 9), 16},   // ring
      {6, 4, QRect(23, 13, 15, 15), 30}, // ring with a longer cross
      {24, 3, QRect(27, 17, 6, 6), 36},  // filled square, right and bottom exclusive
      {21, 4, QRect(25, 15, 10, 10), 16},
      {22, 4, QRect(25, 15, 10, 10), 16},
      {23, 4, QRect(25, 15, 10, 10), 16},
      {0, 4, QRect(), 0},
      {7, 4, QRect(), 0},   // thick segment only, here of zero length
      {14, 4, QRect(), 0},  // arrow only, zero length
  };
  for (const Case& c : cases) {
    TOverlay o("M");
    o.AddMarker({20, 30}, c.style, 0x00FF00, c.size);
    QRect box;
    const int n = CountNot(Render(o, 60, 40), 0, &box);
    EXPECT_GE(n, c.minPixels) << c.style;
    if (c.box.isNull()) {
      EXPECT_LE(n, 1) << c.style;
    } else {
      EXPECT_EQ(c.box, box) << c.style << " drew " << box.x() << "," << box.y() << " " << box.width() << "x"
                                       << box.height();
    }
  }
}

TEST(TOverlayRenderMarkers, LineMarkersDrawSegmentAndArrow) {
  // Line from image (10, 10) along (0, 20): screen from (10, 10) to (30, 10).
  auto render = [](int style, float start, float stop) {
    TOverlay o("L");
    o.AddLineMarker(Lin2f{{10, 10}, {0, 20}}, style, start, stop, 0xFFFFFF, 3);
    return Render(o, 60, 30);
  };
  const QImage seg = render(9, 0, 1);  // cross at the start and a plain segment
  EXPECT_EQ(Px(seg, 20, 10), 0xFFFFFFu);
  EXPECT_EQ(Px(seg, 29, 10), 0xFFFFFFu);
  EXPECT_EQ(Px(seg, 31, 10), 0u);
  const QImage arrow = render(14, 0, 1);  // arrow only: strokes back from (30, 10) at ±45°
  EXPECT_EQ(Px(arrow, 10, 10), 0xFFFFFFu);
  EXPECT_NE(Px(arrow, 27, 7), 0u);
  EXPECT_NE(Px(arrow, 27, 13), 0u);
  const QImage ranged = render(15, -0.25f, 1.5f);  // disc at p, segment from 5 to 40
  EXPECT_EQ(Px(ranged, 6, 10), 0xFFFFFFu);
  EXPECT_EQ(Px(ranged, 39, 10), 0xFFFFFFu);
  EXPECT_EQ(Px(ranged, 3, 10), 0u);
  const QImage thick = render(7, 0, 1);  // pen width = size
  EXPECT_EQ(Px(thick, 20, 9), 0xFFFFFFu);
  EXPECT_EQ(Px(thick, 20, 11), 0xFFFFFFu);
  EXPECT_EQ(Px(thick, 20, 13), 0u);
}

TEST(TOverlayRenderPens, PenModesCombinePenAndDestination) {
  const uint32_t dst = 0x336699, pen = 0x0F0F0F;  // pen colour 0x00BBGGRR of the same bytes
  struct Case {
    int mode;
    uint32_t expected;
  };
  const Case cases[] = {{0, 0x000000},           {1, 0xFFFFFF},        {2, dst},
                        {3, ~dst & 0xFFFFFF},    {4, pen},             {5, ~pen & 0xFFFFFF},
                        {10, pen | dst},         {12, pen & dst},      {14, pen ^ dst},
                        {15, ~(pen ^ dst) & 0xFFFFFF}, {7, pen & ~dst & 0xFFFFFF}, {9, ~pen & dst}};
  for (const Case& c : cases) {
    TOverlay o("P");
    o.penMode = static_cast<uint8_t>(c.mode);
    o.SetPen(6, 0x0F0F0F, 1);  // inside frame: filled
    o.AddBox(Box2f{{5, 5}, {15, 15}});
    const QImage img = Render(o, 20, 20, dst);
    EXPECT_EQ(Px(img, 10, 10), c.expected) << "mode " << c.mode;
    EXPECT_EQ(Px(img, 2, 2), dst) << "mode " << c.mode;
  }
}

TEST(TOverlayRenderPens, EdgeStylesAndHiddenThings) {
  auto edgePixels = [](int style, bool closed) {
    TOverlay o("E");
    o.SetPen(style, 0xFFFFFF, 1);
    o.vertexStyle = 0;
    o.AddBox(Box2f{{5, 5}, {25, 35}})->closed = closed;
    return CountNot(Render(o, 40, 30), 0);
  };
  const int solid = edgePixels(0, true);
  EXPECT_GT(solid, 90);
  EXPECT_LT(edgePixels(1, true), solid);
  EXPECT_LT(edgePixels(2, true), solid);
  EXPECT_LT(edgePixels(8, true), solid * 3 / 4);
  EXPECT_EQ(edgePixels(5, true), 0);
  EXPECT_GT(edgePixels(6, true), 20 * 30 - 5);  // filled inside
  EXPECT_LT(edgePixels(0, false), solid);       // no closing edge

  TOverlay o("H");
  o.AddMarker({10, 10}, 1, 0xFFFFFF, 3);
  o.GetItem(0)->SetVisible(false);
  EXPECT_EQ(CountNot(Render(o, 20, 20), 0), 0);
  o.GetItem(0)->SetVisible(true);
  o.SetVisible(false);
  EXPECT_EQ(CountNot(Render(o, 20, 20), 0), 0);
}

TEST(TOverlayRenderPens, HighlightedOverlayIsShownAlone) {
  TBitmap bmp(30, 30, pf32bit);
  Fill(bmp, 0);
  TOverlayImage image(&bmp);
  TOverlay a("A"), b("B");
  a.AddMarker({5, 5}, 24, 0xFF, 2);
  b.AddMarker({20, 20}, 24, 0xFF, 2);
  b.SetVisible(false);
  image.AddOverlay(&a);
  image.AddOverlay(&b);
  QImage out(30, 30, QImage::Format_RGB32);
  image.RenderTo(out);
  EXPECT_NE(Px(out, 5, 5), 0u);
  EXPECT_EQ(Px(out, 20, 20), 0u);
  image.SetHighlightedOverlay(&b);
  image.RenderTo(out);
  EXPECT_EQ(Px(out, 5, 5), 0u);
  EXPECT_NE(Px(out, 20, 20), 0u);
  image.SetHighlightedOverlay(nullptr);
  image.SetShowOverlays(false);
  image.RenderTo(out);
  EXPECT_EQ(CountNot(out, 0), 0);
  image.RemoveOverlay(&a);
  image.RemoveOverlay(&b);
}

TEST(TOverlayRenderTexts, TextStartsAtItsAnchorWithOrWithoutBackground) {
  TOverlay o("T");
  o.textColor = 0xFFFFFF;
  o.textSize = 12;
  TOverlayText* t = o.AddText({10, 20}, "Hello");  // top-left corner at round S = screen (21, 11)
  QRect box;
  ASSERT_GT(CountNot(Render(o, 160, 60), 0, &box), 10);
  EXPECT_GE(box.left(), 21);
  EXPECT_GE(box.top(), 11);
  EXPECT_LT(box.left(), 27);
  EXPECT_LT(box.bottom(), 10 + 30);
  EXPECT_LT(box.right(), 20 + 100);
  // A back colour fills the text's cell from the anchor on.
  t->textBackColor = 0x0000FF;  // red
  const QImage filled = Render(o, 160, 60);
  EXPECT_EQ(Px(filled, 21, 11), 0xFF0000u);
  EXPECT_EQ(Px(filled, 20, 11), 0u);
  EXPECT_EQ(Px(filled, 21, 10), 0u);
  // Bold text is at least as wide as plain text.
  t->textBackColor = t->textColor;
  t->textStyle = fsBold;
  QRect bold;
  CountNot(Render(o, 160, 60), 0, &bold);
  EXPECT_GE(bold.width(), box.width());
}

TEST(TOverlayRenderImage, BitmapIsStretchedIntoTheDestinationWithBackgroundAround) {
  TBitmap bmp(4, 2, pf8bit);
  bmp.SetPalette(CreateGrayPalette());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) bmp.ScanLine(r)[c] = static_cast<uint8_t>(40 * (r * 4 + c));
  TOverlayImage image(&bmp);
  QImage out(40, 40, QImage::Format_RGB32);
  image.RenderTo(out);
  EXPECT_EQ(image.GetDestRect(), (TIntRect{0, 10, 40, 30}));
  EXPECT_EQ(Px(out, 5, 15), 0u);          // pixel (0, 0) scaled ten times
  EXPECT_EQ(Px(out, 35, 25), 24u * 0x010101u);  // pixel (1, 3): 280 wrapped to 8 bits
  EXPECT_EQ(Px(out, 15, 15), 40u * 0x010101u);
  TOverlayImage empty;
  empty.RenderTo(out);  // "< No image >" on grey
  EXPECT_EQ(Px(out, 0, 0), 0xA0A0A4u);
}

// Whatever the target held before, every pixel of the picture is painted: the image covers
// its destination at any scale, the margins get their pattern.
TEST(TOverlayRenderImage, EveryPixelIsPaintedAtEveryScale) {
  TBitmap bmp(37, 23, pf8bit);
  bmp.SetPalette(CreateGrayPalette());
  for (int r = 0; r < 23; ++r)
    for (int c = 0; c < 37; ++c) bmp.ScanLine(r)[c] = static_cast<uint8_t>(7 * r + c);
  TOverlayImage image(&bmp);
  const QRgb sentinel = qRgb(255, 0, 255);  // no grey level, no background colour
  struct Case {
    int w, h;
    Box2f region;
  };
  const Case cases[] = {{40, 40, {{0, 0}, {23, 37}}},    {101, 33, {{0, 0}, {23, 37}}},
                        {64, 97, {{0, 0}, {23, 37}}},    {50, 50, {{3.3f, 5.7f}, {9.1f, 20.2f}}},
                        {200, 120, {{0.5f, 0}, {2.5f, 3}}}, {37, 23, {{0, 0}, {23, 37}}}};
  for (const Case& c : cases) {
    image.SetRegion(c.region);
    QImage out(c.w, c.h, QImage::Format_RGB32);
    out.fill(sentinel);
    image.RenderTo(out);
    int left = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) left += out.pixel(x, y) == sentinel;
    EXPECT_EQ(left, 0) << c.w << "x" << c.h;
  }
}

// ---- the reference picture --------------------------------------------------------------------

// Every marker style (with a line for the line-marker styles), every edge style, widths and
// pen modes, without texts (fonts differ between machines).
QImage ReferencePicture() {
  const int W = 420, H = 200;
  TBitmap bmp(W, H, pf32bit);
  Fill(bmp, 0x404040);
  for (int r = 150; r < 170; ++r) {
    auto* row = reinterpret_cast<uint32_t*>(bmp.ScanLine(r));
    for (int c = 0; c < W; ++c) row[c] = 0xFFE0E0E0u;
  }
  TOverlayImage image(&bmp);
  TOverlay o("Ref");
  const TOverlayColor colors[3] = {0x00FFFF, 0x00FF00, 0xFF8000};
  for (int s = 0; s <= 24; ++s) {
    const float row = 20 + 40 * (s / 13), col = 16 + 32 * (s % 13);
    if (IsLineMarkerStyle(s))
      o.AddLineMarker(Lin2f{{row, col}, {10, 12}}, s, 0, 1, colors[s % 3], 4);
    else
      o.AddMarker({row, col}, s, colors[s % 3], 5);
  }
  for (int e = 0; e <= 8; ++e) {
    o.SetPen(e, 0xFFFFFF, e == 7 ? 3 : 1);
    o.vertexStyle = static_cast<uint8_t>(e % 2 ? 2 : 0);
    o.vertexSize = 2;
    const float col = 10 + 45 * e;
    const XYf pts[4] = {{100, col}, {100, col + 35}, {135, col + 25}, {128, col + 4}};
    o.AddPolygon(pts, 4);
  }
  for (int m = 0; m <= 15; ++m) {
    o.penMode = static_cast<uint8_t>(m);
    o.SetPen(6, 0x30A0F0, 1);
    o.vertexStyle = 0;
    o.AddBox(Box2f{{145, 6 + 26.0f * m}, {175, 26 + 26.0f * m}});
  }
  o.penMode = 4;
  o.SetPen(0, 0x0000FF, 3);
  const XYf wide[3] = {{185, 10}, {192, 200}, {185, 410}};
  o.AddPolygon(wide, 3)->closed = false;
  image.AddOverlay(&o);
  QImage out(W, H, QImage::Format_RGB32);
  image.RenderTo(out);
  image.RemoveOverlay(&o);
  return out;
}

TEST(TOverlayRenderReference, AllMarkersAndPensMatchTheReferencePicture) {
  const std::string path = std::string(ZYL_SOURCE_DIR) + "/tests/views/data/markers.png";
  const QImage now = ReferencePicture();
  const char* update = std::getenv("ZYL_UPDATE_REFERENCE");
  if (update && std::strcmp(update, "1") == 0) {
    ASSERT_TRUE(now.save(QString::fromStdString(path), "PNG"));
    GTEST_SKIP() << "reference picture written to " << path;
  }
  QImage ref(QString::fromStdString(path));
  ASSERT_FALSE(ref.isNull()) << "missing " << path << " (run with ZYL_UPDATE_REFERENCE=1 to write it)";
  ref = ref.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(ref.size(), now.size());
  int differ = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x)
      if (Px(now, x, y) != Px(ref, x, y) && differ++ == 0) {
        firstX = x;
        firstY = y;
      }
  EXPECT_EQ(differ, 0) << "first difference at " << firstX << "," << firstY;
}

}  // namespace
}  // namespace zyl
