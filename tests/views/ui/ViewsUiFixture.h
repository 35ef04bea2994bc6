// Shared fixture of the overlay image widget tests: bitmaps with known pixels, a shown
// widget of a given size, and mouse events with exact buttons and modifiers.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "foundation/XBitmap.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl::test {

// An 8-bit grey bitmap whose pixel (r, c) is (r + c) mod 256, or `value` everywhere.
inline std::unique_ptr<TXBitmap> GreyBitmap(int w, int h, int value = -1) {
  auto b = std::make_unique<TXBitmap>();
  b->SetPixelFormat(pf8bit);
  b->SetSize(w, h);
  b->SetPalette(CreateGrayPalette());
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) b->ScanLine(r)[c] = static_cast<uint8_t>(value >= 0 ? value : (r + c) & 0xFF);
  return b;
}

// A 24- or 32-bit bitmap filled with one colour (blue, green, red).
inline std::unique_ptr<TXBitmap> ColourBitmap(int w, int h, TPixelFormat f, uint8_t b, uint8_t g, uint8_t r) {
  auto bmp = std::make_unique<TXBitmap>();
  bmp->SetPixelFormat(f);
  bmp->SetSize(w, h);
  const int bpp = f == pf24bit ? 3 : 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bmp->ScanLine(y) + x * bpp;
      p[0] = b, p[1] = g, p[2] = r;
    }
  return bmp;
}

inline void Show(QWidget& w, int width, int height) {
  w.resize(width, height);
  w.show();
  QApplication::processEvents();
}

// A move with exactly these buttons held and modifiers.
inline void Move(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, buttons, mods);
  QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint pos) {
  QTest::mousePress(w, b, mods, pos);
}
inline void Release(QWidget* w, Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint pos) {
  QTest::mouseRelease(w, b, mods, pos);
}
inline void Click(QWidget* w, Qt::MouseButton b, Qt::KeyboardModifiers mods, QPoint pos) {
  Press(w, b, mods, pos);
  Release(w, b, mods, pos);
}

// The screen point of an image point (x row, y column).
inline QPoint ScreenOf(const TOverlayImageWidget& w, XYf p) {
  const XYf s = w.ImageToScreen(p);
  return TOverlayImageWidget::FloorPoint(s);
}

inline std::string ClipText() { return QGuiApplication::clipboard()->text().toStdString(); }
inline void PutPlain(const std::string& s) { QGuiApplication::clipboard()->setText(QString::fromStdString(s)); }

}  // namespace zyl::test
