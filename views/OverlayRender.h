// Drawing overlay items onto a QPainter over a raster image: pen modes as raster
// operations, edge styles, the 25 marker styles, line-marker segments and arrows, texts.
// Marker sizes and pen widths are screen pixels.
#pragma once

#include "views/Overlay.h"
#include "views/OverlayImage.h"

#include <vector>

class QColor;
class QFont;

namespace zyl {

class TNearestBlit;

QColor OverlayColorToQColor(TOverlayColor color);
// The font of a text item: family, style bits, size in points (negative: pixels).
QFont OverlayTextFont(const TOverlayText& text);

// Selects the raster operation of a pen mode 0..15 (others copy).
void SetPainterPenMode(QPainter& painter, int penMode);

// Draws every visible item of the overlay in list order; an item that fails to draw is
// skipped.  The overlay's own visibility is the caller's business.
void DrawOverlayItems(QPainter& painter, const TOverlay& overlay, const TScreenMap& map);
void DrawOverlayItem(QPainter& painter, const TOverlayItem& item, const TScreenMap& map);
// Fast drawing (on by default): items wholly outside an untransformed painter's device are
// left out, and copy-mode markers and one-pixel lines on unclipped, untransformed 32-bit
// raster images are written from pre-rendered pixel spans and by a rasteriser of the
// painter's own; the pixels are the same either way.
void SetOverlayFastDrawing(bool on);
bool OverlayFastDrawing();
// Lists of 1,000 items and more whose items are all written directly are drawn on the
// threads Qt's global pool allows: how many pictures were drawn that way since the start.
long OverlayListsDrawnInParallel();

// Draws the image and over it the items of the overlays in order, as the image's drawing and
// DrawOverlayItems for each overlay would, on the threads Qt's global pool allows, one part of
// the picture at a time; false, with nothing drawn, when not all of it can be drawn that way
// (fewer than 1,000 items, one thread, an item that needs the painter).
bool DrawImageAndOverlays(QPainter& painter, const TNearestBlit& image, const std::vector<const TOverlay*>& overlays,
                          const TScreenMap& map);

// The marker of one vertex and, for line-marker styles, its segment (and arrow).
void DrawVertexMarker(QPainter& painter, const TVertex& vertex, const TScreenMap& map);

}  // namespace zyl
