// The direct image blit against QPainter::drawImage: the same pixels for every source
// format it takes, zooming in and out by whole and odd factors, from offset regions, into
// destinations the target cuts; the pattern margins against fillRect; and neither where the
// painter must draw.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <random>
#include <string>

#include "views/ImageBlit.h"

namespace zyl {
namespace {

QImage Source(QImage::Format format, int w, int h) {
  QImage img(w, h, format);
  if (format == QImage::Format_Indexed8) {
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) table[i] = qRgb(i, (i * 3) & 0xFF, 255 - i);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.scanLine(y)[x] = static_cast<uchar>(x * 7 + y * 13);
  } else {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x * y) & 0xFF));
  }
  return img;
}

QImage Target(QImage::Format format = QImage::Format_RGB32) {
  QImage t(97, 83, format);
  t.fill(qRgb(10, 200, 30));
  return t;
}

struct TCase {
  QRect to, from;
};

// Zoom in and out, whole and odd factors, offsets, destinations past the target's sides.
const TCase kCases[] = {
    {{0, 0, 97, 83}, {0, 0, 97, 83}},      {{5, 3, 60, 50}, {10, 20, 60, 50}},   {{0, 0, 96, 80}, {0, 0, 48, 40}},
    {{0, 0, 90, 81}, {3, 4, 30, 27}},      {{0, 0, 97, 83}, {0, 0, 200, 150}},   {{1, 2, 50, 40}, {0, 0, 200, 160}},
    {{0, 0, 97, 83}, {7, 9, 131, 101}},    {{-13, -7, 120, 100}, {0, 0, 41, 37}}, {{40, 30, 90, 90}, {5, 5, 190, 140}},
    {{3, 1, 91, 79}, {17, 11, 23, 19}},    {{0, 0, 64, 64}, {0, 0, 256, 256}},   {{-40, -30, 300, 250}, {50, 40, 11, 9}},
    {{0, 0, 97, 83}, {0, 0, 1, 2}},        {{10, 10, 7, 5}, {100, 80, 150, 80}},
};

TEST(ImageBlit, SamePixelsAsDrawImage) {
  // A 32-bit frame whose fourth byte is not 0xFF, as cameras deliver them, is opaque too.
  QImage stray = Source(QImage::Format_RGB32, 256, 256);
  for (int y = 0; y < stray.height(); ++y)
    for (int x = 0; x < stray.width(); ++x) reinterpret_cast<uint32_t*>(stray.scanLine(y))[x] &= 0x00FFFFFFu;
  for (int k = 0; k < 4; ++k) {
    const QImage::Format format = k == 0 ? QImage::Format_Indexed8 : k == 1 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    const QImage src = k == 3 ? stray : Source(format, 256, 256);
    for (QImage::Format tf : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      for (const TCase& c : kCases) {
        QImage ours = Target(tf), theirs = Target(tf);
        {
          QPainter p(&ours);
          ASSERT_TRUE(BlitImageNearest(p, c.to, src, c.from));
        }
        {
          QPainter p(&theirs);
          p.drawImage(c.to, src, c.from);
        }
        int diff = 0;  // every byte, a 32-bit source's fourth one included
        for (int y = 0; y < ours.height(); ++y)
          for (int x = 0; x < ours.width(); ++x)
            diff += reinterpret_cast<const uint32_t*>(ours.constScanLine(y))[x] !=
                    reinterpret_cast<const uint32_t*>(theirs.constScanLine(y))[x];
        EXPECT_EQ(diff, 0) << "format " << format << " target " << tf << " to " << c.to.x() << "," << c.to.y() << " "
                           << c.to.width() << "x" << c.to.height() << " from " << c.from.x() << "," << c.from.y() << " "
                           << c.from.width() << "x" << c.from.height();
      }
    }
  }
}

// Rounding at the rectangles' sides over many sizes and offsets.
TEST(ImageBlit, SamePixelsAsDrawImageOverRandomRectangles) {
  const QImage src = Source(QImage::Format_Indexed8, 300, 200);
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int failures = 0;
  for (int i = 0; i < 400 && failures < 5; ++i) {
    const QRect from(pick(0, 150), pick(0, 100), pick(2, 150), pick(1, 100));
    const QRect to(pick(-30, 90), pick(-30, 80), pick(1, 400), pick(1, 300));
    QImage ours = Target(), theirs = Target();
    {
      QPainter p(&ours);
      ASSERT_TRUE(BlitImageNearest(p, to, src, from));
    }
    {
      QPainter p(&theirs);
      p.drawImage(to, src, from);
    }
    if (ours != theirs) {
      ++failures;
      ADD_FAILURE() << "to " << to.x() << "," << to.y() << " " << to.width() << "x" << to.height() << " from " << from.x()
                    << "," << from.y() << " " << from.width() << "x" << from.height();
    }
  }
}

// Pictures large enough to be drawn in bands on the pool's threads, zoomed out and in (rows
// repeated from the one before), the bands' edges falling anywhere: the same pixels as on one
// thread, and, for 32-bit sources, as drawImage's (pictures this large of other formats it
// converts in strips, whose edges it rounds apart).
TEST(ImageBlit, SamePixelsInBandsOnThePool) {
  const TCase cases[] = {{{0, 0, 640, 480}, {0, 0, 900, 700}},
                         {{-21, 5, 700, 470}, {1, 2, 899, 698}},
                         {{0, 0, 640, 480}, {13, 7, 97, 71}},
                         {{-21, 5, 700, 470}, {1, 2, 333, 311}},
                         {{3, 0, 637, 480}, {0, 0, 2, 700}}};
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  for (QImage::Format format : {QImage::Format_Indexed8, QImage::Format_BGR888, QImage::Format_RGB32}) {
    const QImage src = Source(format, 900, 700);
    for (const TCase& c : cases) {
      QImage pictures[3];
      for (int k = 0; k < 3; ++k) {
        pictures[k] = QImage(640, 480, QImage::Format_RGB32);
        pictures[k].fill(qRgb(10, 200, 30));
        QPainter p(&pictures[k]);
        pool->setMaxThreadCount(k == 1 ? 1 : std::max(4, threads));
        if (k == 2) {
          p.drawImage(c.to, src, c.from);
        } else {
          ASSERT_TRUE(BlitImageNearest(p, c.to, src, c.from));
        }
      }
      pool->setMaxThreadCount(threads);
      const std::string what = "format " + std::to_string(format) + " from " + std::to_string(c.from.width()) + "x" +
                               std::to_string(c.from.height());
      EXPECT_TRUE(pictures[0] == pictures[1]) << what;
      if (format == QImage::Format_RGB32) {
        EXPECT_TRUE(pictures[0] == pictures[2]) << what;
      }
    }
  }
}

// Margins beside the image: white under a pattern, for every pattern style, brush origin and
// rectangle, also past the target's sides.
TEST(ImageBlit, PatternOverAColourAsThePainterFillsIt) {
  const QRect rects[] = {{0, 0, 97, 83}, {3, 5, 17, 40}, {-4, -3, 30, 20}, {80, 70, 40, 40}, {11, 0, 1, 83}};
  const QPoint origins[] = {{0, 0}, {3, 5}, {-2, 7}};
  for (int style = Qt::Dense1Pattern; style <= Qt::DiagCrossPattern; ++style)
    for (QImage::Format tf : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
      for (const QRect& r : rects)
        for (const QPoint& o : origins) {
          const QBrush brush(Qt::gray, static_cast<Qt::BrushStyle>(style));
          QImage ours = Target(tf), theirs = Target(tf);
          {
            QPainter p(&ours);
            p.setBrushOrigin(o);
            ASSERT_TRUE(FillPatternOver(p, r, Qt::white, brush));
          }
          {
            QPainter p(&theirs);
            p.setBrushOrigin(o);
            p.fillRect(r, Qt::white);
            p.fillRect(r, brush);
          }
          EXPECT_TRUE(ours == theirs) << "style " << style << " target " << tf << " at " << r.x() << "," << r.y()
                                      << " origin " << o.x() << "," << o.y();
        }
  // Brushes and painters it leaves alone.
  QImage t = Target();
  QPainter p(&t);
  EXPECT_FALSE(FillPatternOver(p, t.rect(), Qt::white, QBrush(Qt::gray)));  // solid
  EXPECT_FALSE(FillPatternOver(p, t.rect(), QColor(255, 255, 255, 100), QBrush(Qt::gray, Qt::CrossPattern)));
  p.setClipRect(0, 0, 5, 5);
  EXPECT_FALSE(FillPatternOver(p, t.rect(), Qt::white, QBrush(Qt::gray, Qt::CrossPattern)));
}

// Every part runs once, also when the callers are the pool's own threads and hold all of
// them, and a pool of one thread runs nothing there.
TEST(ImageBlit, PaintThreadsRunEveryPartOnceWithoutWaitingForThemselves) {
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(2);
  std::atomic<int> parts[2][200] = {};
  std::atomic<int> ran{0};
  for (int c = 0; c < 2; ++c)
    pool->start([&, c] {
      if (RunOnPaintThreads(200, [&](int k) { ++parts[c][k]; })) ++ran;
    });
  const bool done = pool->waitForDone(20000);
  pool->setMaxThreadCount(1);
  const bool single = RunOnPaintThreads(5, [](int) {});
  pool->setMaxThreadCount(threads);
  ASSERT_TRUE(done);
  EXPECT_EQ(ran.load(), 2);
  for (auto& caller : parts)
    for (auto& n : caller) EXPECT_EQ(n.load(), 1);
  EXPECT_FALSE(single);
}

TEST(ImageBlit, LeavesThePainterWhatOnlyItCanDraw) {
  const QImage grey = Source(QImage::Format_Indexed8, 64, 64);
  QImage translucent = grey;
  QList<QRgb> table = translucent.colorTable();
  table[5] = qRgba(1, 2, 3, 128);
  translucent.setColorTable(table);
  const QRect to(0, 0, 32, 32), from(0, 0, 64, 64);
  struct TRefusal {
    std::string what;
    std::function<bool(QPainter&, const QImage&)> draw;
  };
  auto plain = [&](QPainter& p, const QImage& s) { return BlitImageNearest(p, to, s, from); };
  const TRefusal refusals[] = {
      {"clipped", [&](QPainter& p, const QImage& s) { p.setClipRect(0, 0, 10, 10); return plain(p, s); }},
      {"transformed", [&](QPainter& p, const QImage& s) { p.translate(1, 0); return plain(p, s); }},
      {"half opaque", [&](QPainter& p, const QImage& s) { p.setOpacity(0.5); return plain(p, s); }},
      {"xor", [&](QPainter& p, const QImage& s) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); return plain(p, s); }},
      {"translucent table", [&](QPainter& p, const QImage&) { return plain(p, translucent); }},
      {"grey format", [&](QPainter& p, const QImage& s) { return plain(p, s.convertToFormat(QImage::Format_Grayscale8)); }},
      {"outside the source", [&](QPainter& p, const QImage& s) { return BlitImageNearest(p, to, s, QRect(10, 10, 64, 64)); }},
      {"one source pixel", [&](QPainter& p, const QImage& s) { return BlitImageNearest(p, to, s, QRect(3, 3, 1, 1)); }},
  };
  for (const TRefusal& r : refusals) {
    QImage t = Target();
    const QImage before = t;
    QPainter p(&t);
    EXPECT_FALSE(r.draw(p, grey)) << r.what;
    p.end();
    EXPECT_EQ(t, before) << r.what;
  }
  // A 32-bit source into an ARGB32 picture, and a 16-bit target, are the painter's too.
  QImage argb(32, 32, QImage::Format_ARGB32);
  QPainter pa(&argb);
  EXPECT_FALSE(BlitImageNearest(pa, to, Source(QImage::Format_RGB32, 64, 64), from));
  pa.end();
  QImage t16(32, 32, QImage::Format_RGB16);
  QPainter p16(&t16);
  EXPECT_FALSE(plain(p16, grey));
}

}  // namespace
}  // namespace zyl
