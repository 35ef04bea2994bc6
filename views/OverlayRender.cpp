#include "views/OverlayRender.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

namespace zyl {

namespace {

QPoint FloorPt(XYf s) { return QPoint(static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y))); }

void Line(QPainter& p, int x0, int y0, int x1, int y1) { p.drawLine(x0, y0, x1, y1); }

// Pen of width w in colour c; width 1 is a one-pixel cosmetic pen that leaves out the
// line's last pixel.
QPen MakePen(const QColor& c, int w, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(c);
  pen.setStyle(style);
  if (w <= 1) {
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
  } else {
    pen.setWidth(w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

QPen EdgePen(const TOverlayPolygon& poly) {
  const QColor c = OverlayColorToQColor(poly.edgeColor);
  switch (poly.edgeStyle) {
    case 1: return MakePen(c, poly.edgeWidth, Qt::DashLine);
    case 2: return MakePen(c, poly.edgeWidth, Qt::DotLine);
    case 3: return MakePen(c, poly.edgeWidth, Qt::DashDotLine);
    case 4: return MakePen(c, poly.edgeWidth, Qt::DashDotDotLine);
    case 5: return QPen(Qt::NoPen);
    case 8: {
      QPen pen = MakePen(c, poly.edgeWidth);
      pen.setDashPattern({1, 1});
      return pen;
    }
    default: return MakePen(c, poly.edgeWidth);  // 0 solid, 6 inside frame, 7 user style
  }
}

void Ellipse(QPainter& p, int X, int Y, int s) { p.drawEllipse(QRect(X - s, Y - s, 2 * s, 2 * s)); }

// Shapes 0..6 at (X, Y).
void BaseShape(QPainter& p, int shape, int X, int Y, int s, const QColor& c) {
  switch (shape) {
    case 1:
      p.setBrush(c);
      Ellipse(p, X, Y, s);
      p.setBrush(Qt::NoBrush);
      break;
    case 2:
      Line(p, X - s, Y, X + s + 1, Y);
      Line(p, X, Y - s, X, Y + s + 1);
      break;
    case 3:
      Line(p, X - s, Y - s, X + s + 1, Y + s + 1);
      Line(p, X - s, Y + s, X + s, Y - s - 1);
      break;
    case 4:
      Line(p, X - s, Y, X + s + 1, Y);
      Line(p, X, Y - s, X, Y + s + 1);
      Line(p, X - s + 1, Y - s + 1, X + s, Y + s);
      Line(p, X - s + 1, Y + s - 1, X + s - 1, Y - s);
      break;
    case 5: Ellipse(p, X, Y, s); break;
    case 6:
      Ellipse(p, X, Y, s);
      Line(p, X - s - 3, Y, X + s + 4, Y);
      Line(p, X, Y - s - 3, X, Y + s + 4);
      break;
    default: break;
  }
}

XYf Rotated(XYf v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c)};
}

}  // namespace

QColor OverlayColorToQColor(TOverlayColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QFont OverlayTextFont(const TOverlayText& t) {
  QFont f(QString::fromStdString(t.font));
  const int px = t.textSize > 0 ? static_cast<int>(std::lround(t.textSize * 96.0 / 72.0))
                                : (t.textSize < 0 ? -t.textSize : 12);
  f.setPixelSize(std::max(1, px));
  f.setBold(t.textStyle & fsBold);
  f.setItalic(t.textStyle & fsItalic);
  f.setUnderline(t.textStyle & fsUnderline);
  f.setStrikeOut(t.textStyle & fsStrikeOut);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

void SetPainterPenMode(QPainter& p, int mode) {
  using M = QPainter::CompositionMode;
  static const M kModes[16] = {M::RasterOp_ClearDestination,
                               M::RasterOp_SetDestination,
                               M::CompositionMode_Destination,
                               M::RasterOp_NotDestination,
                               M::CompositionMode_SourceOver,
                               M::RasterOp_NotSource,
                               M::RasterOp_SourceOrNotDestination,
                               M::RasterOp_SourceAndNotDestination,
                               M::RasterOp_NotSourceOrDestination,
                               M::RasterOp_NotSourceAndDestination,
                               M::RasterOp_SourceOrDestination,
                               M::RasterOp_NotSourceAndNotDestination,
                               M::RasterOp_SourceAndDestination,
                               M::RasterOp_NotSourceOrNotDestination,
                               M::RasterOp_SourceXorDestination,
                               M::RasterOp_NotSourceXorDestination};
  p.setCompositionMode(mode >= 0 && mode < 16 ? kModes[mode] : M::CompositionMode_SourceOver);
}

void DrawVertexMarker(QPainter& p, const TVertex& v, const TScreenMap& map) {
  const QColor c = OverlayColorToQColor(v.color);
  const QPoint P = FloorPt(map.ImageToScreen(v.point));
  const int X = P.x(), Y = P.y(), s = v.size;
  p.setPen(MakePen(c, 1));
  p.setBrush(Qt::NoBrush);
  const int style = v.style;
  if (style <= 6) {
    BaseShape(p, style, X, Y, s, c);
  } else if (style <= 20) {
    BaseShape(p, (style - 7) % 7, X, Y, s, c);
  } else if (style <= 24) {
    const int w = std::max(2, static_cast<int>(std::lround(std::sqrt(std::max(0, s)))));
    p.setPen(MakePen(c, w));
    switch (style) {
      case 21:
        Line(p, X - s, Y - s, X + s, Y + s);
        Line(p, X - s, Y + s, X + s, Y - s);
        break;
      case 22: {
        const QPoint pts[4] = {{X, Y - s}, {X + s, Y + s}, {X - s, Y + s}, {X, Y - s}};
        p.drawPolyline(pts, 4);
        break;
      }
      case 23: {
        const int k = static_cast<int>(0.70710678 * s);
        Ellipse(p, X, Y, s);
        Line(p, X - k, Y - k, X + k, Y + k);
        break;
      }
      case 24:
        p.fillRect(QRect(X - s, Y - s, 2 * s, 2 * s), c);
        break;
    }
    p.setPen(MakePen(c, 1));
  }
  if (!IsLineMarkerStyle(style)) return;
  const XYf A = map.ImageToScreen({v.point.x + v.start * v.direction.x, v.point.y + v.start * v.direction.y});
  const XYf B = map.ImageToScreen({v.point.x + v.stop * v.direction.x, v.point.y + v.stop * v.direction.y});
  const QPoint a = FloorPt(A), b = FloorPt(B);
  if (style == 7) {
    p.setPen(MakePen(c, s));
    p.drawLine(a, b);
    p.setPen(MakePen(c, 1));
    return;
  }
  p.drawLine(a, b);
  if (style < 14) return;
  XYf u{A.x - B.x, A.y - B.y};
  const double len = std::hypot(u.x, u.y);
  u = len > 0 ? XYf{static_cast<float>(u.x / len), static_cast<float>(u.y / len)} : XYf{0, 0};
  const XYf w{2.0f * s * u.x, 2.0f * s * u.y};
  const double q = std::numbers::pi / 4;
  for (double ang : {q, -q}) {
    const XYf r = Rotated(w, ang);
    p.drawLine(b, FloorPt({B.x + r.x, B.y + r.y}));
  }
}

void DrawOverlayItem(QPainter& p, const TOverlayItem& item, const TScreenMap& map) {
  if (auto* poly = dynamic_cast<const TOverlayPolygon*>(&item)) {
    if (poly->vertices.empty()) return;
    SetPainterPenMode(p, poly->penMode);
    if (poly->edgeStyle != 5) {
      QPolygon pts;
      pts.reserve(static_cast<int>(poly->vertices.size()));
      for (const TVertex& v : poly->vertices) pts.append(FloorPt(map.ImageToScreen(v.point)));
      p.setPen(EdgePen(*poly));
      if (poly->closed) {
        if (poly->edgeStyle == 6)
          p.setBrush(OverlayColorToQColor(poly->edgeColor));
        else
          p.setBrush(Qt::NoBrush);
        p.drawPolygon(pts);
      } else {
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(pts);
      }
    }
    for (const TVertex& v : poly->vertices)
      if (v.style != 0) DrawVertexMarker(p, v, map);
  } else if (auto* text = dynamic_cast<const TOverlayText*>(&item)) {
    SetPainterPenMode(p, 4);
    const QFont f = OverlayTextFont(*text);
    p.setFont(f);
    const XYf s = map.ImageToScreen(text->anchor);
    const QPoint at(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
    const QString str = QString::fromStdString(text->text);
    QFontMetrics fm(f);
    const QRect box(at, QSize(fm.horizontalAdvance(str), fm.height()));
    if (text->textColor != text->textBackColor) p.fillRect(box, OverlayColorToQColor(text->textBackColor));
    p.setPen(OverlayColorToQColor(text->textColor));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, str);
  }
}

void DrawOverlayItems(QPainter& p, const TOverlay& overlay, const TScreenMap& map) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  const int n = overlay.GetCount();
  for (int i = 0; i < n; ++i) {
    const TOverlayItem* item = overlay.GetItem(i);
    if (!item->GetVisible()) continue;
    try {
      DrawOverlayItem(p, *item, map);
    } catch (const std::exception&) {
      // A broken item does not stop the picture.
    }
  }
  p.restore();
}

}  // namespace zyl
