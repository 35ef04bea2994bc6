// Fast overlay drawing against the painter alone: the same pixels for every marker style,
// size, colour and pen mode, at the image edges and outside, on each 32-bit format, on one
// thread and on several, and no direct writes where the painter clips or transforms.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "views/Overlay.h"
#include "views/OverlayImage.h"
#include "views/OverlayRender.h"
#include "views/PolylineRaster.h"

namespace zyl {
namespace {

// The program's main (tests/support/QtTestMain.cpp) makes the Qt application.

// Restores fast drawing when a test ends.
class TOverlayRenderFast : public ::testing::Test {
 protected:
  void TearDown() override { SetOverlayFastDrawing(true); }
};

constexpr int kW = 160, kH = 120;

// A background with every channel varying, so raster operations show.
QImage Background(QImage::Format format) {
  QImage img(kW, kH, format);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x * y) & 0xFF));
  return img;
}

// Draws the overlay 1:1 (image (r, c) on screen (c, r)) with fast drawing on or off; `setup`
// may clip or transform the painter first.
QImage Draw(const TOverlay& o, bool fast, QImage::Format format = QImage::Format_RGB32,
            const std::function<void(QPainter&)>& setup = {}) {
  SetOverlayFastDrawing(fast);
  QImage img = Background(format);
  QPainter p(&img);
  if (setup) setup(p);
  DrawOverlayItems(p, o, TScreenMap{{0, 0, kW, kH}, {0, 0, kW, kH}});
  p.end();
  return img;
}

// Position of the first differing pixel, or "" when the images are equal.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return "size or format";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

// Markers of one style at random places, some across the edges or outside, in mixed colours
// so that their order shows.
void AddMarkers(TOverlay& o, int style, int size, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> row(-12, kH + 12), col(-12, kW + 12);
  const TOverlayColor colors[3] = {0x00FFFF, 0x0000FF, 0xFF8040};
  for (int i = 0; i < 40; ++i) {
    const XYf p{row(rng), col(rng)};
    if (IsLineMarkerStyle(style))
      o.AddLineMarker(Lin2f{p, {9, -14}}, style, -0.5f, 1.0f, colors[i % 3], size);
    else
      o.AddMarker(p, style, colors[i % 3], size);
  }
}

TEST_F(TOverlayRenderFast, EveryStyleSizeAndPenModeMatchesThePainter) {
  const int sizes[] = {0, 1, 2, 3, 4, 7, 12, 64, 65};
  const int modes[] = {4, 14, 20};
  for (int style = 0; style <= 24; ++style)
    for (int size : sizes)
      for (int mode : modes) {
        TOverlay o("F");
        o.penMode = static_cast<uint8_t>(mode);
        AddMarkers(o, style, size, static_cast<unsigned>(style * 100 + size));
        EXPECT_EQ(FirstDifference(Draw(o, false), Draw(o, true)), "")
            << "style " << style << " size " << size << " pen mode " << mode;
      }
}

TEST_F(TOverlayRenderFast, PolygonsWithMarkersMatchOnEach32BitFormat) {
  TOverlay o("P");
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> row(-5, kH + 5), col(-5, kW + 5);
  // Vertex counts shrink and grow, so a reused point buffer must be refilled right.
  const int counts[] = {30, 3, 12, 1, 25, 2};
  int k = 0;
  for (int n : counts) {
    std::vector<XYf> pts;
    for (int i = 0; i < n; ++i) pts.push_back({row(rng), col(rng)});
    o.SetPen(k % 9, 0x20C0F0 + 0x1111 * k, 1 + k % 3);
    o.SetVertexStyle(1 + (k * 5) % 24, 0x4080FF - 0x0101 * k, 1 + k);
    o.penMode = static_cast<uint8_t>(k % 2 ? 4 : 14);
    o.AddPolygon(pts)->closed = k % 2 == 0;
    ++k;
  }
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
    EXPECT_EQ(FirstDifference(Draw(o, false, f), Draw(o, true, f)), "") << "format " << f;

  // Item by item, each with its own drawing state, gives the same picture as the run.
  QImage single = Background(QImage::Format_RGB32);
  {
    QPainter p(&single);
    const TScreenMap map{{0, 0, kW, kH}, {0, 0, kW, kH}};
    for (int i = 0; i < o.GetCount(); ++i) DrawOverlayItem(p, *o.GetItem(i), map);
  }
  EXPECT_EQ(FirstDifference(Draw(o, true), single), "");
}

// One polyline of random points: short steps (repeated points, turns back, runs shorter than
// a pixel) or long jumps across the edges and outside.
std::vector<XYf> RandomPolyline(std::mt19937& rng, bool longJumps) {
  std::uniform_int_distribution<int> count(2, 40);
  std::uniform_real_distribution<float> row(-30, kH + 30), col(-30, kW + 30), step(-4, 4);
  std::vector<XYf> pts;
  XYf p{row(rng), col(rng)};
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    pts.push_back(p);
    p = longJumps ? XYf{row(rng), col(rng)} : XYf{p.x + step(rng), p.y + step(rng)};
  }
  return pts;
}

// Polylines written piece by piece through clip rectangles that tile the image make up the
// polyline written whole: the clip leaves the geometry alone.
TEST_F(TOverlayRenderFast, PolylinesWrittenInClippedPiecesMakeTheWholeOne) {
  std::mt19937 rng(29);
  const int cutsX[] = {0, 1, 37, 64, 65, 130, kW}, cutsY[] = {0, 19, 64, 100, kH};
  for (int i = 0; i < 60; ++i) {
    std::vector<QPoint> pts;
    for (const XYf& p : RandomPolyline(rng, i % 3 == 0)) pts.emplace_back(static_cast<int>(p.y), static_cast<int>(p.x));
    const bool closed = i % 2 == 0;
    const QImage background = Background(QImage::Format_RGB32);
    QImage whole = background, pieces = background;
    auto buffer = [](QImage& img) {
      return TRasterBuffer{reinterpret_cast<uint32_t*>(img.bits()), img.bytesPerLine() / 4, img.width(), img.height()};
    };
    RasterPolyline(buffer(whole), pts.data(), static_cast<int>(pts.size()), closed, 0xFF10E0A0u);
    for (size_t y = 0; y + 1 < std::size(cutsY); ++y)
      for (size_t x = 0; x + 1 < std::size(cutsX); ++x) {
        TRasterBuffer b = buffer(pieces);
        b.clipLeft = cutsX[x];
        b.clipRight = cutsX[x + 1];
        b.clipTop = cutsY[y];
        b.clipBottom = cutsY[y + 1];
        RasterPolyline(b, pts.data(), static_cast<int>(pts.size()), closed, 0xFF10E0A0u);
        // A piece alone writes inside its rectangle only.
        QImage alone = Background(QImage::Format_RGB32);
        b.bits = reinterpret_cast<uint32_t*>(alone.bits());
        RasterPolyline(b, pts.data(), static_cast<int>(pts.size()), closed, 0xFF10E0A0u);
        const QRect inside(QPoint(cutsX[x], cutsY[y]), QPoint(cutsX[x + 1] - 1, cutsY[y + 1] - 1));
        QImage outside = alone.copy();
        for (int py = inside.top(); py <= inside.bottom(); ++py)
          for (int px = inside.left(); px <= inside.right(); ++px) outside.setPixel(px, py, background.pixel(px, py));
        ASSERT_EQ(FirstDifference(outside, background), "") << "case " << i << ", piece " << x << "," << y;
      }
    ASSERT_EQ(FirstDifference(whole, pieces), "") << "case " << i;
  }
}

TEST_F(TOverlayRenderFast, ThinPolylinesMatchThePainterPixelForPixel) {
  std::mt19937 rng(11);
  for (int i = 0; i < 1500; ++i) {
    const bool jumps = i % 3 == 0, closed = i % 2 == 0;
    TOverlay o("L");
    o.vertexStyle = 0;
    o.SetPen(i % 5 == 0 ? 7 : (closed ? 0 : 6), 0x10E0A0, i % 4 == 0 ? 0 : 1);
    o.AddPolygon(RandomPolyline(rng, jumps))->closed = closed;
    ASSERT_EQ(FirstDifference(Draw(o, false), Draw(o, true)), "") << "case " << i << (closed ? " closed" : " open");
  }
}

// Drawn cases: axis-aligned and steep edges, a zigzag that turns back on itself, a contour
// closed by repeating its first point, edges along and across the image border, and pens the
// rasteriser leaves to the painter (thick, dashed, filled, other pen modes).
TEST_F(TOverlayRenderFast, DrawnPolylinesAndOtherPensMatchThePainter) {
  struct Case {
    const char* what;
    std::vector<XYf> pts;  // (row, column)
    bool closed;
    int edgeStyle, width, penMode;
  };
  const std::vector<XYf> box{{10, 10}, {10, 60}, {50, 60}, {50, 10}};
  const std::vector<XYf> zigzag{{20, 20}, {24, 60}, {21, 22}, {70, 25}, {22, 23}, {22, 90}, {23, 24}};
  const std::vector<XYf> border{{0, -5}, {0, kW + 5}, {kH - 1, kW - 1}, {kH + 3, 0}, {-1, -1}, {kH - 1, 0}};
  const std::vector<XYf> repeated{{30, 30}, {30, 80}, {90, 55}, {30, 30}};
  const std::vector<XYf> steep{{5, 100}, {115, 101}, {5, 103}, {115, 150}, {60, 0.5f}};
  const Case cases[] = {
      {"box open", box, false, 0, 1, 4},         {"box closed", box, true, 0, 1, 4},
      {"zigzag", zigzag, false, 0, 1, 4},        {"zigzag closed", zigzag, true, 7, 1, 4},
      {"border", border, false, 0, 1, 4},        {"border closed", border, true, 0, 1, 16},
      {"repeated first", repeated, false, 0, 1, 4}, {"steep", steep, true, 0, 1, 4},
      {"thick", zigzag, false, 0, 3, 4},         {"thick closed", border, true, 0, 4, 4},
      {"dashed", steep, false, 1, 1, 4},         {"filled", box, true, 6, 1, 4},
      {"xor", zigzag, true, 0, 1, 14},
  };
  for (const Case& c : cases) {
    TOverlay o("D");
    o.vertexStyle = 0;
    o.penMode = static_cast<uint8_t>(c.penMode);
    o.SetPen(c.edgeStyle, 0xF04020, c.width);
    o.AddPolygon(c.pts)->closed = c.closed;
    const QImage slow = Draw(o, false);
    EXPECT_EQ(FirstDifference(slow, Draw(o, true)), "") << c.what;
    EXPECT_NE(FirstDifference(slow, Background(QImage::Format_RGB32)), "") << c.what << " drew nothing";
  }
}

TEST_F(TOverlayRenderFast, ClippedOrTransformedPaintersAreLeftToThePainter) {
  TOverlay o("C");
  for (int style : {1, 5, 24}) AddMarkers(o, style, 5, static_cast<unsigned>(style));
  const std::function<void(QPainter&)> setups[] = {
      [](QPainter& p) { p.setClipRect(QRect(30, 20, 70, 50)); },
      [](QPainter& p) { p.translate(17, -9); },
      [](QPainter& p) { p.scale(2, 2); },
      [](QPainter& p) { p.setOpacity(0.5); },
  };
  int i = 0;
  for (const auto& setup : setups) {
    const QImage slow = Draw(o, false, QImage::Format_RGB32, setup);
    EXPECT_EQ(FirstDifference(slow, Draw(o, true, QImage::Format_RGB32, setup)), "") << "setup " << i;
    EXPECT_NE(FirstDifference(slow, Draw(o, false)), "") << "setup " << i << " changed nothing";
    ++i;
  }
}

TEST_F(TOverlayRenderFast, WholeRenderMatchesAcrossZoomAndHiddenItems) {
  TBitmap bmp(80, 60, pf32bit);
  for (int r = 0; r < 60; ++r)
    for (int c = 0; c < 80; ++c) reinterpret_cast<uint32_t*>(bmp.ScanLine(r))[c] = 0xFF000000u | (r * 4 << 8) | c * 3;
  TOverlayImage image(&bmp);
  TOverlay o("Z");
  AddMarkers(o, 6, 3, 1);
  AddMarkers(o, 16, 2, 2);
  o.GetItem(3)->SetVisible(false);
  std::mt19937 rng(3);
  for (int i = 0; i < 12; ++i) o.AddPolygon(RandomPolyline(rng, i % 2 == 0))->closed = i % 3 == 0;
  image.AddOverlay(&o);
  image.SetRegion(Box2f{{10, 15}, {40, 55}});  // zoomed: image pixels span several screen pixels
  auto render = [&](bool fast) {
    SetOverlayFastDrawing(fast);
    QImage out(150, 110, QImage::Format_RGB32);
    image.RenderTo(out);
    return out;
  };
  EXPECT_EQ(FirstDifference(render(false), render(true)), "");
  image.RemoveOverlay(&o);
}

// Items whose points lie off the device but whose drawing reaches onto it are drawn as the
// painter draws them; those wholly off it are left out.  At one and at four screen pixels per
// image pixel.
TEST_F(TOverlayRenderFast, ItemsReachingInFromOutsideAreDrawnAsThePainterDrawsThem) {
  struct Case {
    const char* what;
    std::function<void(TOverlay&)> add;
  };
  const Case cases[] = {
      {"big marker centred outside", [](TOverlay& o) { o.AddMarker({-40, 50}, 5, 0x00FF00, 60); }},
      {"thick marker corner", [](TOverlay& o) { o.AddMarker({kH + 20, kW + 20}, 24, 0xFF0000, 30); }},
      {"long segment crossing", [](TOverlay& o) { o.AddLineMarker(Lin2f{{-300, -300}, {1, 1}}, 9, 0, 800, 0xFF00FF, 2); }},
      {"thick segment from outside", [](TOverlay& o) { o.AddLineMarker(Lin2f{{-60, 20}, {1, 0}}, 7, 0, 70, 0x0080FF, 9); }},
      // A segment along the top, outside: only its arrow's strokes come down into the view.
      {"arrow poking in", [](TOverlay& o) { o.AddLineMarker(Lin2f{{-3, 10}, {0, 1}}, 17, 0, 80, 0xFFFF00, 5); }},
      {"thick edge outside", [](TOverlay& o) {
         o.SetPen(0, 0x20A0F0, 9);
         o.AddPolygon(std::vector<XYf>{{-4, -20}, {-4, kW + 20}})->closed = false;
       }},
      {"filled around the view", [](TOverlay& o) {
         o.SetPen(6, 0x406080, 1);
         o.AddPolygon(std::vector<XYf>{{-50, -50}, {-50, kW + 50}, {kH + 50, kW + 50}, {kH + 50, -50}});
       }},
      {"text from the left", [](TOverlay& o) { o.AddText({30, -60}, "a long text reaching in")->textSize = -14; }},
      {"far away", [](TOverlay& o) {
         o.AddMarker({-5000, 3e7f}, 6, 0xFFFFFF, 12);
         o.AddPolygon(std::vector<XYf>{{9e8f, 9e8f}, {9e8f + 3, 9e8f + 7}});
       }},
  };
  for (int zoom : {1, 4})
    for (const Case& c : cases) {
      TOverlay o("R");
      o.vertexStyle = 0;
      c.add(o);
      // At zoom 4 the image region shown is a quarter of the device, around its centre.
      const TIntRect dest{0, 0, kW, kH};
      const TIntRect region = zoom == 1 ? dest : TIntRect{kW * 3 / 8, kH * 3 / 8, kW * 5 / 8, kH * 5 / 8};
      auto draw = [&](bool fast) {
        SetOverlayFastDrawing(fast);
        QImage img = Background(QImage::Format_RGB32);
        QPainter p(&img);
        DrawOverlayItems(p, o, TScreenMap{region, dest});
        p.end();
        return img;
      };
      const QImage slow = draw(false);
      EXPECT_EQ(FirstDifference(slow, draw(true)), "") << c.what << " at zoom " << zoom;
      if (zoom == 1 && std::string(c.what) != "far away") {
        EXPECT_NE(FirstDifference(slow, Background(QImage::Format_RGB32)), "") << c.what << " drew nothing";
      }
    }
}

// A long list is drawn on several threads (slices of the list binned at once, tiles drawn at once)
// when every item is written directly, and on one when any needs the painter: the picture is
// the one-thread picture, and the painter's, either way.
TEST_F(TOverlayRenderFast, LongListsOnSeveralThreadsGiveTheOneThreadPicture) {
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  auto draw = [&](const TOverlay& o, int n, bool fast) {
    pool->setMaxThreadCount(n);
    QImage img = Draw(o, fast);
    pool->setMaxThreadCount(threads);
    return img;
  };
  TOverlay o("L");
  // Every marker style but the wide line of style 7, which only the painter draws.
  for (int style = 0; style <= 24; ++style)
    if (style != 7) AddMarkers(o, style, 1 + style % 5, static_cast<unsigned>(style));
  std::mt19937 rng(17);
  for (int i = 0; i < 300; ++i) o.AddPolygon(RandomPolyline(rng, i % 5 == 0))->closed = i % 3 == 0;
  for (int i = 0; i < 200; ++i) o.AddBox({{float(i % 17) * 7 - 4, float(i % 23) * 7 - 4}, {float(i % 17) * 7 + 6, float(i % 23) * 7 + 9}});
  ASSERT_GE(o.GetCount(), 1000);
  const QImage one = draw(o, 1, true);
  const long parallel = OverlayListsDrawnInParallel();
  EXPECT_EQ(FirstDifference(one, draw(o, 4, true)), "");
  EXPECT_EQ(OverlayListsDrawnInParallel(), parallel + 1);
  EXPECT_EQ(FirstDifference(one, draw(o, 1, false)), "");
  // A text and a dotted polygon halfway: only the painter draws them, so one thread draws all.
  o.AddText({60, 60}, "text");
  o.SetPenStyle(2);
  o.AddPolygon(std::vector<XYf>{{10, 10}, {100, 140}});
  o.SetPenStyle(0);
  for (int style = 1; style <= 6; ++style) AddMarkers(o, style, 4, 99u + static_cast<unsigned>(style));
  AddMarkers(o, 7, 3, 7u);
  const QImage mixed = draw(o, 1, true);
  EXPECT_EQ(FirstDifference(mixed, draw(o, 4, true)), "");
  EXPECT_EQ(OverlayListsDrawnInParallel(), parallel + 1);
  EXPECT_EQ(FirstDifference(mixed, draw(o, 1, false)), "");
  EXPECT_NE(FirstDifference(mixed, one), "");
}

// Small polygons under the filled markers of their vertices (as boxes look zoomed out): where
// the markers hide the edges, the picture stays the painter's, edges in their own colour, for
// marker sizes that just cover, just miss and hide nothing, next to the device's edges too.
TEST_F(TOverlayRenderFast, SmallPolygonsUnderTheirMarkersMatchThePainter) {
  struct Case {
    int style, size;
    float w, h;  // the polygon's extent on screen
  };
  const Case cases[] = {{1, 1, 1, 2},  {1, 2, 2, 3},  {1, 3, 3, 5},   {1, 3, 4, 5},  {1, 3, 5, 5}, {1, 4, 6, 7},
                        {1, 6, 9, 11}, {24, 2, 2, 3}, {24, 3, 4, 4},  {24, 3, 5, 6}, {15, 3, 3, 5}, {22, 3, 2, 2},
                        {1, 12, 20, 20}};
  for (const Case& c : cases)
    for (int shape = 0; shape < 3; ++shape) {
      TOverlay o("U");
      o.SetPen(0, 0x10E0A0, 1);
      o.SetVertexStyle(c.style, 0x2040FF, c.size);
      std::mt19937 rng(static_cast<unsigned>(c.style * 100 + c.size + shape));
      std::uniform_real_distribution<float> row(-4, kH + 4), col(-4, kW + 4), frac(0, 1);
      for (int i = 0; i < 150; ++i) {
        const XYf p{row(rng), col(rng)};
        const float h = c.h + frac(rng) - 0.5f, w = c.w + frac(rng) - 0.5f;
        if (shape == 0)
          o.AddBox({p, {p.x + h, p.y + w}});
        else if (shape == 1)
          o.AddPolygon(std::vector<XYf>{p, {p.x + h, p.y + w / 2}, {p.x + h / 3, p.y + w}});
        else
          o.AddPolygon(std::vector<XYf>{p, {p.x + h, p.y + w}})->closed = false;
      }
      EXPECT_EQ(FirstDifference(Draw(o, false), Draw(o, true)), "")
          << "style " << c.style << " size " << c.size << " extent " << c.w << " x " << c.h << " shape " << shape;
    }
}

// Whole pictures with long lists: the image and the items are drawn tile by tile on several
// threads, giving the one-thread picture and the painter's, for each bitmap format, zooming in
// and out, with margins beside the image, items across tiles and edges, several overlays and
// the clipboard's; a text in one overlay leaves the image and that overlay to one thread.
TEST_F(TOverlayRenderFast, ImageAndLongListsOnTilesGiveTheOneThreadPicture) {
  struct Case {
    const char* what;
    TPixelFormat format;
    Box2f region;  // (rows, columns) of the 300 x 200 bitmap
    int w, h;      // the picture
  };
  const Case cases[] = {
      {"8-bit, whole, zoomed out", pf8bit, {{0, 0}, {200, 300}}, 170, 130},
      {"8-bit, zoomed in", pf8bit, {{40, 70}, {90, 150}}, 211, 157},
      {"24-bit, one to one", pf24bit, {{0, 0}, {200, 300}}, 300, 230},
      {"32-bit, zoomed out", pf32bit, {{10, 20}, {190, 280}}, 129, 200},
      {"8-bit, a large picture in larger tiles", pf8bit, {{0, 0}, {200, 300}}, 1200, 900},
  };
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  for (const Case& c : cases) {
    TBitmap bmp(300, 200, c.format);
    if (c.format == pf8bit) bmp.SetPalette(CreateGrayPalette());
    const int bpp = c.format == pf8bit ? 1 : c.format == pf24bit ? 3 : 4;
    for (int r = 0; r < 200; ++r)
      for (int k = 0; k < 300 * bpp; ++k) bmp.ScanLine(r)[k] = static_cast<uint8_t>(r * 3 + k * 7);
    TOverlayImage image(&bmp);
    TOverlay many("Many"), few("Few");
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> row(-15, 215), col(-15, 315);
    const TOverlayColor colors[3] = {0x00FFFF, 0x0000FF, 0xFF8040};
    for (int i = 0; i < 1300; ++i) {
      const XYf p{row(rng), col(rng)};
      switch (i % 5) {
        case 0: many.AddMarker(p, 1 + i % 6, colors[i % 3], 1 + i % 9); break;
        case 1: many.AddBox({p, {p.x + 9, p.y + 31}}); break;
        case 2: many.AddLineMarker(Lin2f{p, {3, 11}}, 8 + i % 13, -1, 2, colors[i % 3], 1 + i % 4); break;
        case 3: many.AddPolygon(std::vector<XYf>{p, {p.x + 40, p.y - 7}, {p.x + 5, p.y + 66}}); break;
        default: many.AddPolygon(RandomPolyline(rng, i % 10 == 4))->closed = i % 3 == 0; break;
      }
    }
    many.GetItem(7)->SetVisible(false);
    for (int i = 0; i < 30; ++i) few.AddMarker({row(rng), col(rng)}, 24, 0x40C040, 3);
    image.AddOverlay(&many);
    image.AddOverlay(&few);
    image.Options |= overlayoption::ClipboardPolygon;
    image.ClipboardOverlay().AddPolygon(std::vector<XYf>{{20, 20}, {150, 40}, {100, 250}});
    image.SetRegion(c.region);
    auto render = [&](int n, bool fast) {
      pool->setMaxThreadCount(n);
      SetOverlayFastDrawing(fast);
      QImage out(c.w, c.h, QImage::Format_RGB32);
      image.RenderTo(out);
      pool->setMaxThreadCount(threads);
      return out;
    };
    const QImage one = render(1, true);
    EXPECT_EQ(FirstDifference(render(1, false), one), "") << c.what;
    const long parallel = OverlayListsDrawnInParallel();
    EXPECT_EQ(FirstDifference(render(4, true), one), "") << c.what;
    EXPECT_EQ(OverlayListsDrawnInParallel(), parallel + 1) << c.what;
    // Only the highlighted overlay.
    image.SetHighlightedOverlay(&many);
    EXPECT_EQ(FirstDifference(render(4, true), render(1, false)), "") << c.what << ", highlighted";
    image.SetHighlightedOverlay(nullptr);
    // A text among the few: the long list alone goes on several threads.
    few.AddText({60, 100}, "text");
    const QImage mixed = render(1, false);
    EXPECT_EQ(FirstDifference(render(4, true), mixed), "") << c.what << ", with a text";
    EXPECT_EQ(OverlayListsDrawnInParallel(), parallel + 3) << c.what;
    EXPECT_NE(FirstDifference(mixed, one), "") << c.what;
    image.RemoveOverlay(&few);
    image.RemoveOverlay(&many);
  }
}

}  // namespace
}  // namespace zyl
