/*
 * Keeps which part of a bitmap is shown, fits that region into the paint surface and renders
 * image, margins and overlays. SetPaintSize and SetRegion feed RoundedRegion and GetDestRect;
 * ScreenMap joins both rectangles, so painting and coordinate conversion share one mapping. Points
 * hold the row in x and the column in y, while screen coordinates are horizontal first, so the
 * axes swap at each crossing. The overlay list holds raw pointers and shares_ keeps some of them
 * alive, so a removal must clear list, share and highlight together. Changes to overlays, bitmap
 * or options end in Invalidate; SetRegion and SetPaintSize leave repainting to the caller.
 */
#include "views/OverlayImage.h"

#include "views/ImageBlit.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "views/OverlayRender.h"

namespace zyl {

// ---- mapping ------------------------------------------------------------------------------

bool TScreenMap::ScreenToImage(float X, float Y, XYf& p) const {
  if (dest.Width() == 0 || dest.Height() == 0) return false;
  // Inverse of ImageToScreen: the 0.5 puts whole image coordinates at pixel centres. With columns
  // 0 to 100 shown on screen 50 to 250, X = 150 gives 100 * 100 / 200 - 0.5 = 49.5.
  p.y = static_cast<float>((X - dest.left) * double(region.right - region.left) / dest.Width() + region.left - 0.5);
  p.x = static_cast<float>((Y - dest.top) * double(region.bottom - region.top) / dest.Height() + region.top - 0.5);
  return true;
}

// The result follows the image axes, so x is the vertical scale and y the horizontal one. A region
// without rows or columns gives 1 instead of a division by zero.
XYf TScreenMap::Scale() const {
  const double cw = region.right - region.left, rh = region.bottom - region.top;
  return {static_cast<float>(rh > 0 ? dest.Height() / rh : 1), static_cast<float>(cw > 0 ? dest.Width() / cw : 1)};
}

// ---- image ----------------------------------------------------------------------------------

TOverlayImage::TOverlayImage(TBitmap* bitmap)
    : bitmap_(bitmap), clipboard_(std::make_unique<TOverlay>("Clipboard")) {
  Unzoom();
}

TOverlayImage::~TOverlayImage() {
  // ClearOverlays ends in Invalidate, which would otherwise call the handler with a view that is
  // being destroyed.
  OnInvalidate = nullptr;
  ClearOverlays();
}

void TOverlayImage::SetBitmap(TBitmap* bitmap) {
  bitmap_ = bitmap;
  // A bitmap of the same size keeps the current zoom. An empty one leaves region and remembered
  // size alone, so going to null and back to the same size keeps the zoom too.
  if (!IsEmpty() && (bitmap_->Width() != rememberedW_ || bitmap_->Height() != rememberedH_)) Unzoom();
  Invalidate();
}

void TOverlayImage::SetOptions(uint16_t options) {
  Options = options;
  Invalidate();
}

void TOverlayImage::Invalidate() {
  if (OnInvalidate) OnInvalidate(*this);
}

void TOverlayImage::SetPaintSize(int width, int height) {
  paintW_ = std::max(0, width);
  paintH_ = std::max(0, height);
}

void TOverlayImage::SetRegion(const Box2f& r, bool notify) {
  const float h = IsEmpty() ? 1.0f : static_cast<float>(bitmap_->Height());
  const float w = IsEmpty() ? 1.0f : static_cast<float>(bitmap_->Width());
  // x is a row and is limited by the height, y is a column and is limited by the width.
  auto limit = [&](XYf p) { return XYf{std::clamp(p.x, 0.0f, h), std::clamp(p.y, 0.0f, w)}; };
  const XYf a = limit(r.min), b = limit(r.max);
  // The corners may come in any diagonal order; sorting them keeps min at or below max, which the
  // width and height calculations rely on.
  region_ = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  if (notify && OnRegionChanged) OnRegionChanged(*this, region_);
}

void TOverlayImage::Unzoom() {
  rememberedW_ = IsEmpty() ? 0 : bitmap_->Width();
  rememberedH_ = IsEmpty() ? 0 : bitmap_->Height();
  if (IsEmpty())
    SetRegion({{0, 0}, {1, 1}});
  else
    SetRegion({{0, 0}, {static_cast<float>(rememberedH_), static_cast<float>(rememberedW_)}});
}

TIntRect TOverlayImage::RoundedRegion() const {
  // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  auto r = [](float v) { return static_cast<int>(std::nearbyint(v)); };
  return {r(region_.min.y), r(region_.min.x), r(region_.max.y), r(region_.max.x)};
}

TIntRect TOverlayImage::GetDestRect() const {
  const TIntRect g = RoundedRegion();
  // The products below are formed in 64 bits, as rows times pixels can exceed an int.
  const long long R = g.Height(), C = g.Width(), W = paintW_, H = paintH_;
  TIntRect d;
  // A region that rounds to nothing yields an empty rectangle, on which ScreenToImage answers
  // false and RenderTo draws no image.
  if (R <= 0 || C <= 0) return d;
  // Compares the aspect ratios without dividing. A region of 100 rows by 400 columns on an 800 x
  // 600 surface gives 80000 < 240000, so the full width is used: h = 200, top = 200, bottom = 400.
  if (R * W < C * H) {
    const long long h = R * W / C;
    d.left = 0;
    d.right = paintW_;
    d.top = static_cast<int>((H - h) / 2);
    d.bottom = d.top + static_cast<int>(h);
  } else {
    const long long w = C * H / R;
    d.top = 0;
    d.bottom = paintH_;
    d.left = static_cast<int>((W - w) / 2);
    d.right = d.left + static_cast<int>(w);
  }
  return d;
}

TScreenMap TOverlayImage::ScreenMap() const { return {RoundedRegion(), GetDestRect()}; }

// ---- overlays ---------------------------------------------------------------------------------

void TOverlayImage::AddOverlay(TOverlay* overlay) {
  if (!overlay) return;
  // Adding an overlay again neither lists it twice nor changes its place in the drawing order.
  if (overlays_.IndexOfOverlay(overlay) < 0) overlays_.Add(overlay);
  overlay->AttachImage(this);
  Invalidate();
}

void TOverlayImage::AddOverlay(std::shared_ptr<TOverlay> overlay) {
  if (!overlay) return;
  if (!OwnsOverlay(overlay.get())) shares_.push_back(overlay);
  AddOverlay(overlay.get());
}

namespace {

// The share of o taken out of shares (empty when the view holds none); the caller lets it go
// only once the overlay has left the view's list.
std::shared_ptr<TOverlay> TakeShare(std::vector<std::shared_ptr<TOverlay>>& shares, const TOverlay* o) {
  for (auto it = shares.begin(); it != shares.end(); ++it)
    if (it->get() == o) {
      std::shared_ptr<TOverlay> kept = std::move(*it);
      shares.erase(it);
      return kept;
    }
  return {};
}

}  // namespace

void TOverlayImage::RemoveOverlay(TOverlay* overlay) {
  if (!overlay) return;
  // Held until the function returns, so the overlay outlives the detach and the list removal. If
  // this was the last share, the caller's pointer dangles afterwards.
  std::shared_ptr<TOverlay> kept = TakeShare(shares_, overlay);
  overlay->DetachImage(this);
  overlays_.Remove(overlay);
  if (highlighted_ == overlay) highlighted_ = nullptr;
  Invalidate();
}

void TOverlayImage::DeleteOverlay(const std::string& name) {
  // Matches are collected first because RemoveOverlay changes the list being walked.
  std::vector<TOverlay*> gone;
  for (TOverlay* o : overlays_.Items())
    if (o->name == name) gone.push_back(o);
  for (TOverlay* o : gone) RemoveOverlay(o);
  Invalidate();
}

bool TOverlayImage::OwnsOverlay(const TOverlay* overlay) const {
  for (const auto& s : shares_)
    if (s.get() == overlay) return overlay != nullptr;
  return false;
}

void TOverlayImage::ClearOverlays() {
  // A copy, since the list is emptied before the first detach; code reached from DetachImage then
  // sees a view without overlays, while kept holds the shared ones alive.
  std::vector<TOverlay*> all = overlays_.Items();
  std::vector<std::shared_ptr<TOverlay>> kept;
  kept.swap(shares_);
  overlays_.Clear();
  highlighted_ = nullptr;
  for (TOverlay* o : all) o->DetachImage(this);
  kept.clear();  // overlays only the view kept die here, already detached
  Invalidate();
}

bool TOverlayImage::HasGraphics() const { return overlays_.Count() > 0 || clipboard_->GetCount() > 0; }

void TOverlayImage::ForgetOverlay(TOverlay* overlay) {
  // A dying overlay: the view cannot hold a share of it.
  overlays_.Remove(overlay);
  if (highlighted_ == overlay) highlighted_ = nullptr;
  Invalidate();
}

void TOverlayImage::SetShowOverlays(bool on) {
  showOverlays_ = on;
  Invalidate();
}

void TOverlayImage::SetHighlightedOverlay(TOverlay* overlay) {
  if (highlighted_ == overlay) return;
  highlighted_ = overlay;
  Invalidate();
}

// ---- rendering ---------------------------------------------------------------------------------

namespace {

// A QImage header over the bitmap's pixels (no copy); null for formats without one.
QImage BitmapView(const TBitmap& b) {
  // Given const bits, QImage would treat the buffer as read-only and setColorTable would copy all
  // pixels.
  auto* bits = const_cast<uchar*>(b.Bits());
  const auto stride = static_cast<qsizetype>(b.Stride());
  switch (b.PixelFormat()) {
    case pf8bit: {
      QImage img(bits, b.Width(), b.Height(), stride, QImage::Format_Indexed8);
      QList<QRgb> table(256);
      const TPalette* pal = b.Palette();
      for (int i = 0; i < 256; ++i) {
        // Indices beyond a short palette fall back to grey: with 16 entries, index 200 becomes
        // grey 200.
        if (pal && i < static_cast<int>(pal->entries.size()))
          table[i] = qRgb(pal->entries[i].peRed, pal->entries[i].peGreen, pal->entries[i].peBlue);
        else
          table[i] = qRgb(i, i, i);
      }
      img.setColorTable(table);
      return img;
    }
    case pf24bit: return QImage(bits, b.Width(), b.Height(), stride, QImage::Format_BGR888);
    case pf32bit:
    case pfDevice:
    case pfCustom: return QImage(bits, b.Width(), b.Height(), stride, QImage::Format_RGB32);
    default: return QImage();
  }
}

}  // namespace

std::vector<const TOverlay*> TOverlayImage::ShownOverlays() const {
  std::vector<const TOverlay*> shown;
  // A highlight replaces the visibility test: that overlay alone is taken from the list, even when
  // hidden. The clipboard overlay is still added below.
  for (TOverlay* o : overlays_.Items())
    if (highlighted_ ? o == highlighted_ : o->Visible()) shown.push_back(o);
  if (ShowClipboard && (Options & overlayoption::ClipboardPolygon) && clipboard_->Visible()) shown.push_back(clipboard_.get());
  return shown;
}

void TOverlayImage::DrawOverlays(QPainter& painter) const {
  const TScreenMap map = ScreenMap();
  for (const TOverlay* o : ShownOverlays()) {
    // One overlay that throws does not keep the following ones from being drawn.
    try {
      DrawOverlayItems(painter, *o, map);
    } catch (const std::exception&) {
    }
  }
}

void TOverlayImage::RenderTo(QImage& target) {
  const auto t0 = std::chrono::steady_clock::now();
  // Must come first, since the destination rectangle and the margins are computed from the paint
  // size.
  SetPaintSize(target.width(), target.height());
  QPainter p(&target);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect all(0, 0, paintW_, paintH_);
  if (IsEmpty()) {
    p.fillRect(all, Qt::gray);
    p.setPen(Qt::black);
    p.drawText(all, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("< No image >"));
  } else {
    const TIntRect d = GetDestRect();
    const TIntRect g = RoundedRegion();
    p.setBrushOrigin(0, 0);
    const QBrush bg(Qt::gray, Qt::DiagCrossPattern);
    const QImage src = BitmapView(*bitmap_);
    const bool image = !src.isNull() && d.Width() > 0 && d.Height() > 0;
    // The margins beside the image: white under the pattern.  The image covers the rest.
    if (!image) p.fillRect(all, Qt::white);
    // Side margins if the image starts right of 0, otherwise those above and below. An empty
    // destination makes the second rectangle the whole surface, so the pattern covers it all.
    const QRect margins[2] = {d.left != 0 ? QRect(0, 0, d.left, paintH_) : QRect(0, 0, paintW_, d.top),
                              d.left != 0 ? QRect(d.right, 0, paintW_ - d.right, paintH_)
                                          : QRect(0, d.bottom, paintW_, paintH_ - d.bottom)};
    for (const QRect& m : margins) {
      if (m.isEmpty()) continue;
      // When the fast fill declines, the painter lays white and then the pattern.
      if (image && OverlayFastDrawing() && FillPatternOver(p, m, Qt::white, bg)) continue;
      if (image) p.fillRect(m, Qt::white);
      p.fillRect(m, bg);
    }
    bool drawn = false;  // image and overlays
    if (image) {
      const QRect to(d.left, d.top, d.Width(), d.Height()), from(g.left, g.top, g.Width(), g.Height());
      TNearestBlit blit;
      if (!OverlayFastDrawing() || !blit.Prepare(p, to, src, from))
        p.drawImage(to, src, from);
      else if (showOverlays_ && !DrawsOverImage() && DrawImageAndOverlays(p, blit, ShownOverlays(), ScreenMap()))
        drawn = true;  // long lists over the image: both drawn part by part on several threads
      else
        blit.WriteAll();
      if (DrawsOverImage()) DrawOverImage(p, to, from);
    }
    if (showOverlays_ && !drawn) DrawOverlays(p);
  }
  // Ends painting on the target before the time is taken and the caller uses the image.
  p.end();
  paintTime_ = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace zyl
