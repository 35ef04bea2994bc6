/*
 * Shows a picture with an 8-bit mask over it and lets the user edit that mask with a brush. The
 * keyboard picks the paint mode, mouse events become brush stamps on mask pixels, and painting
 * blends the mask over the picture in fuchsia. The centre and the two boxes exist twice, as member
 * values and as items of one overlay: the setters rebuild the items from the values, and a dragged
 * item returns through ItemMoved into the same setters. Image points and boxes keep the row in x
 * and the column in y.
 */
#include "tools/template/ui/MaskImage.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "views/Overlay.h"

namespace zyl {

namespace {

// The low byte is red and the high byte blue, so 0x0000FF is red and 0x00FFFF yellow.
constexpr TOverlayColor kYellow = 0x00FFFF, kRed = 0x0000FF, kLime = 0x00FF00, kGrey = 0x808080;

std::unique_ptr<TBitmap> NewGray(int width, int height) {
  auto b = std::make_unique<TBitmap>(width, height, pf8bit);
  b->SetPalette(CreateGrayPalette());
  return b;
}

// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// The base starts with no picture because shown_ is built after it. Both bitmaps begin empty
// rather than null, so the methods can use them without a null check.
TMaskImage::TMaskImage(QWidget* parent, TBitmap* bitmap)
    : TOverlayImageWidget(parent, nullptr), shown_(NewGray(0, 0)), mask_(NewGray(0, 0)) {
  KeepAspect = false;
  SetOptions(overlayoption::MeasureInfo | overlayoption::CopyImage | overlayoption::Paste |
             overlayoption::LoadFromFile | overlayoption::SaveImage);
  PastePixelFormat = pf8bit;
  overlay_ = std::make_unique<TOverlay>("Mask");
  overlay_->OnItemChanged = [this](TOverlayImage*, TOverlayItem* item) { ItemMoved(item); };
  AddOverlay(overlay_.get());
  if (bitmap) shown_->Assign(*bitmap);
  // The qualified call skips this class's own SetBitmap. A bitmap given here is therefore shown
  // with an empty mask until SetBitmap or SetMask is called.
  TOverlayImageWidget::SetBitmap(shown_.get());
  SetCenter({1, 1});
  // The mask is still 0 x 0 here, so FitBox squeezes this box and the next one to {0,0}-{0,0};
  // SetMask gives them a real size later.
  SetSubBox({{0, 0}, {1, 1}});
  SetClipBox({{0, 0}, {1, 1}});
  QMenu* menu = PopupMenu();
  QAction* before = nullptr;
  // The place is found by caption. If no entry has this text, before stays null and Qt appends the
  // new entries at the end of the menu.
  for (QAction* a : menu->actions())
    if (a->text() == "Set measure origin") before = a;
  auto entry = [&](const char* name, const char* caption) {
    auto* a = new QAction(caption, menu);
    a->setObjectName(name);
    menu->insertAction(before, a);
    return a;
  };
  aMask = entry("aMask", "Mask\tCtrl+LMouse");
  aUnmask = entry("aUnmask", "Unmask\tShift+LMouse");
  aSetCenter = entry("aSetCenter", "Set center");
  aResetMask = entry("aResetMask", "Reset mask");
  aInvertMask = entry("aInvertMask", "Invert mask");
  menu->insertSeparator(before);
  // The menu commands act at menuPoint_, saved by the right click, because the mouse has moved on
  // to the menu entry by now.
  connect(aMask, &QAction::triggered, this, [this] { StampAt(menuPoint_, 1); });
  connect(aUnmask, &QAction::triggered, this, [this] { StampAt(menuPoint_, 2); });
  connect(aSetCenter, &QAction::triggered, this, [this] { SetCenter(menuPoint_); });
  connect(aResetMask, &QAction::triggered, this, [this] { ResetMask(); });
  connect(aInvertMask, &QAction::triggered, this, [this] { InvertMask(); });
  SubscribeKeyboard(this, [this](const void*, uint16_t& key, TShiftState state) { KeyboardChanged(key, state); });
}

TMaskImage::~TMaskImage() {
  // The keyboard callback captures this and the base was handed a raw overlay pointer, so both are
  // withdrawn before overlay_ is freed.
  UnsubscribeKeyboard(this);
  RemoveOverlay(overlay_.get());
}

void TMaskImage::SetBitmap(TBitmap* bitmap) {
  // The shown bitmap itself may be passed, for example after an edit in place; it is then not
  // assigned to itself.
  if (bitmap != shown_.get()) {
    if (bitmap)
      shown_->Assign(*bitmap);
    else
      shown_->SetSize(0, 0);
  }
  TOverlayImageWidget::SetBitmap(shown_.get());
  // SetMask assigns to or replaces mask_, so it must not get mask_ itself as its source; a copy is
  // passed. If the size still fits, the centre and boxes stay where they are.
  std::unique_ptr<TBitmap> own = NewGray(mask_->Width(), mask_->Height());
  own->Assign(*mask_);
  SetMask(own.get());
  ResetMask();
}

Box2i TMaskImage::MaskBounds() const {
  if (mask_->Empty()) return {{0, 0}, {0, 0}};
  return {{0, 0}, {mask_->Height(), mask_->Width()}};
}

void TMaskImage::SetMask(const TBitmap* mask) {
  if (mask && !mask->Empty()) {
    mask_->Assign(*mask);
    if (mask_->PixelFormat() != pf8bit) {
      // grey levels of another format: anything not black is used
      std::unique_ptr<TBitmap> g = NewGray(mask->Width(), mask->Height());
      for (int r = 0; r < mask->Height(); ++r) {
        const uint8_t* s = mask->ScanLine(r);
        // Bytes per pixel come from the row length: 32 bytes for 10 pixels give 3.
        const int bpp = static_cast<int>(mask->RowBytes()) / std::max(1, mask->Width());
        for (int c = 0; c < mask->Width(); ++c) {
          bool any = false;
          // At most three bytes are tested, so a fourth byte, such as alpha, does not make a black
          // pixel count as used.
          for (int k = 0; k < std::min(bpp, 3); ++k) any |= s[c * bpp + k] != 0;
          g->ScanLine(r)[c] = any ? 255 : 0;
        }
      }
      mask_ = std::move(g);
    }
  } else {
    mask_ = NewGray(0, 0);
  }
  const int h = shown_->Height(), w = shown_->Width();
  // An empty mask differs in size too, so passing null while a picture is shown ends in an
  // all-white mask of the picture's size.
  if (!shown_->Empty() && (mask_->Width() != w || mask_->Height() != h)) {
    mask_ = NewGray(w, h);
    for (int r = 0; r < h; ++r) std::fill_n(mask_->ScanLine(r), w, uint8_t{255});
    center_ = {static_cast<float>(RoundEven(h / 2.0)), static_cast<float>(RoundEven(w / 2.0))};
    RebuildCenter();
    // exact decimal products: h·0.1 as h/10 and so on
    auto lo = [](int n, int tenths) { return static_cast<int>(std::floor(n * tenths / 10.0)); };
    // Lower edges round down and upper edges round up. For h = 25 the clip box spans rows 2 to 23
    // (2.5 and 22.5) and the sub box 5 to 20.
    auto hi = [](int n, int tenths) { return (n * tenths + 9) / 10; };
    // The boxes are set directly, without fitting: the 20 to 80 percent box already lies inside
    // the 10 to 90 percent one.
    clipBox_ = {{lo(h, 1), lo(w, 1)}, {hi(h, 9), hi(w, 9)}};
    subBox_ = {{lo(h, 2), lo(w, 2)}, {hi(h, 8), hi(w, 8)}};
    RebuildBox("ClipBox", clipBox_, clipActive_, kLime);
    RebuildBox("SubBox", subBox_, subActive_, kRed);
  }
  if (OnMaskChanged) OnMaskChanged(*this);
  Invalidate();
}

int TMaskImage::MaskedCount() const {
  int n = 0;
  for (int r = 0; r < mask_->Height(); ++r) {
    const uint8_t* s = mask_->ScanLine(r);
    n += static_cast<int>(std::count(s, s + mask_->Width(), uint8_t{0}));
  }
  return n;
}

void TMaskImage::SetBrush(const TBitmap* brush) {
  // The pointer is kept, so the brush must outlive its use here or be replaced first.
  brush_ = brush;
  Invalidate();
}

void TMaskImage::SetCenter(XYf center) {
  center_ = center;
  RebuildCenter();
  if (OnCenterChanged) OnCenterChanged(*this);
  Invalidate();
}

void TMaskImage::RebuildCenter() {
  // Deleting by name first keeps a single marker, since each rebuild adds a new item.
  overlay_->DeleteItem("Center");
  if (TOverlayPolygon* m = overlay_->AddMarker(center_, 3, kYellow, 5)) {
    m->name = "Center";
    m->editMode = 3;  // moved as a point
  }
}

void TMaskImage::RebuildBox(const char* name, Box2i box, bool visible, TOverlayColor color) {
  overlay_->DeleteItem(name);
  if (TOverlayPolygon* p = overlay_->AddPixelBox(box)) {
    p->name = name;
    p->edgeColor = color;
    p->edgeStyle = 4;
    for (TVertex& v : p->vertices) v.style = 0, v.size = 2, v.color = kGrey;
    p->editMode = 1;
    p->SetVisible(visible);
  }
}

Box2i TMaskImage::OrderBox(Box2i b) {
  return {{std::min(b.min.x, b.max.x), std::min(b.min.y, b.max.y)}, {std::max(b.min.x, b.max.x), std::max(b.min.y, b.max.y)}};
}

// Moves a range inside first and cuts it only if it is too long. In 0..20, the range 5..25 becomes
// 0..20, -3..7 becomes 0..10, and 5..30 shifts to -5..20 and is cut to 0..20.
Box2i TMaskImage::FitBox(Box2i a, Box2i b) {
  auto fit = [](int& s, int& e, int bs, int be) {
    if (s < bs) e += bs - s, s = bs;
    if (e > be) s -= e - be, e = be;
    s = std::max(s, bs);
    e = std::min(e, be);
  };
  fit(a.min.x, a.max.x, b.min.x, b.max.x);
  fit(a.min.y, a.max.y, b.min.y, b.max.y);
  return a;
}

void TMaskImage::FitSubIntoClip() {
  // The clip box wins: it stays put and the sub box gives way.
  if (subActive_ && clipActive_ && boxMode_ == 1) {
    subBox_ = FitBox(subBox_, clipBox_);
    RebuildBox("SubBox", subBox_, subActive_, kRed);
  }
}

void TMaskImage::SetSubBoxActive(bool on) {
  // The flag is set first because FitSubIntoClip tests it. Switching off leaves the sub box where
  // the fit put it.
  subActive_ = on;
  FitSubIntoClip();
  if (TOverlayItem* i = overlay_->FindItem("SubBox")) i->SetVisible(on);
  Invalidate();
}

void TMaskImage::SetClipBoxActive(bool on) {
  clipActive_ = on;
  FitSubIntoClip();
  if (TOverlayItem* i = overlay_->FindItem("ClipBox")) i->SetVisible(on);
  Invalidate();
}

void TMaskImage::SetSubBox(Box2i box) {
  subBox_ = FitBox(OrderBox(box), MaskBounds());
  if (subActive_ && clipActive_ && boxMode_ == 1) subBox_ = FitBox(subBox_, clipBox_);
  RebuildBox("SubBox", subBox_, subActive_, kRed);
}

void TMaskImage::SetClipBox(Box2i box) {
  clipBox_ = FitBox(OrderBox(box), MaskBounds());
  RebuildBox("ClipBox", clipBox_, clipActive_, kLime);
  // A moved clip box may leave the sub box outside, so the sub box is fitted again.
  if (subActive_ && clipActive_ && boxMode_ == 1) SetSubBox(subBox_);
}

void TMaskImage::SetBoxMode(uint8_t mode) {
  boxMode_ = mode;
  FitSubIntoClip();
}

void TMaskImage::ResetMask() {
  for (int r = 0; r < mask_->Height(); ++r) std::fill_n(mask_->ScanLine(r), mask_->Width(), uint8_t{255});
  if (OnMaskChanged) OnMaskChanged(*this);
  Invalidate();
}

void TMaskImage::InvertMask() {
  for (int r = 0; r < mask_->Height(); ++r) {
    uint8_t* s = mask_->ScanLine(r);
    // Greys are mirrored, 100 becoming 155, so inverting twice restores the mask.
    for (int c = 0; c < mask_->Width(); ++c) s[c] = static_cast<uint8_t>(255 - s[c]);
  }
  if (OnMaskChanged) OnMaskChanged(*this);
  Invalidate();
}

void TMaskImage::PaintMaskAt(XYi pixel) {
  if (!brush_ || brush_->Empty() || mask_->Empty()) return;
  const int h = brush_->Height(), w = brush_->Width();
  // An odd brush sits centred: 5 rows at row 10 cover 8 to 12. An even one leans to the lower
  // side: 4 rows cover 8 to 11.
  const int r0 = pixel.x - h / 2, c0 = pixel.y - w / 2;
  const int bpp = std::max(1, static_cast<int>(brush_->RowBytes()) / std::max(1, w));
  for (int i = 0; i < h; ++i) {
    const int r = r0 + i;
    if (r < 0 || r >= mask_->Height()) continue;
    const uint8_t* b = brush_->ScanLine(i);
    uint8_t* m = mask_->ScanLine(r);
    for (int j = 0; j < w; ++j) {
      const int c = c0 + j;
      if (c < 0 || c >= mask_->Width()) continue;
      const uint8_t v = b[j * bpp];
      // The brush combines bit by bit. Unmasking ORs the inverted brush, so black gives 255; any
      // other mode ANDs it, so black gives 0. White changes nothing in either case.
      if (paintMode_ == 2)
        m[c] = static_cast<uint8_t>(m[c] | static_cast<uint8_t>(~v));
      else
        m[c] = static_cast<uint8_t>(m[c] & v);
    }
  }
  if (OnMaskChanged) OnMaskChanged(*this);
  Invalidate();
}

void TMaskImage::StampAt(XYf p, int mode) {
  const int saved = paintMode_;
  // The mode is borrowed for one stamp by writing the field directly, so SetPaintMode asks for no
  // extra repaint, and is then put back.
  paintMode_ = mode;
  PaintMaskAt({RoundEven(p.x), RoundEven(p.y)});
  paintMode_ = saved;
}

void TMaskImage::SetPaintMode(int mode) {
  const bool changed = mode != paintMode_;
  paintMode_ = mode;
  if (changed && hover_) Invalidate();
}

void TMaskImage::KeyboardChanged(uint16_t key, TShiftState state) {
  const TShiftState modifiers = ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle;
  // Mouse buttons count as state here, so letting go of Ctrl while the left button is still
  // reported keeps the mode. A combination such as Shift with Ctrl matches no branch and leaves it
  // unchanged too.
  if ((Options & overlayoption::ClipboardPolygon) || (state & modifiers) == 0)
    SetPaintMode(0);
  else if (key == 16 && state == ssShift)
    SetPaintMode(2);
  else if (key == 17 && state == ssCtrl)
    SetPaintMode(1);
}

XYi TMaskImage::PixelAt(int X, int Y) const {
  XYf p{0, 0};
  ScreenToImage(static_cast<float>(X), static_cast<float>(Y), p);
  return {RoundEven(p.x), RoundEven(p.y)};
}

void TMaskImage::MouseDown(TMouseButton button, TShiftState shift, int X, int Y) {
  painting_ = (shift & ssLeft || button == mbLeft) && paintMode_ != 0;
  cursor_ = PixelAt(X, Y);
  if (button == mbRight) ScreenToImage(static_cast<float>(X), static_cast<float>(Y), menuPoint_);
  // The first stamp is made on the press itself, so a click without movement paints.
  if (painting_) PaintMaskAt(cursor_);
  TOverlayImageWidget::MouseDown(button, shift, X, Y);
}

void TMaskImage::MouseMove(TShiftState shift, int X, int Y) {
  hover_ = true;
  const XYi p = PixelAt(X, Y);
  // Moves within one pixel would repeat the same stamp, so they are skipped.
  if (paintMode_ != 0 && painting_ && (p.x != cursor_.x || p.y != cursor_.y)) PaintMaskAt(p);
  cursor_ = p;
  if (paintMode_ != 0) update();
  TOverlayImageWidget::MouseMove(shift, X, Y);
}

void TMaskImage::MouseUp(TMouseButton button, TShiftState shift, int X, int Y) {
  painting_ = false;
  TOverlayImageWidget::MouseUp(button, shift, X, Y);
}

void TMaskImage::UpdatePopupMenu() {
  // The base runs first, so the states set below have the last word on these five entries.
  TOverlayImageWidget::UpdatePopupMenu();
  const bool visible = !(Options & overlayoption::ClipboardPolygon);
  const bool enabled = !shown_->Empty() && !mask_->Empty();
  for (QAction* a : {aMask, aUnmask, aSetCenter, aResetMask, aInvertMask}) {
    a->setVisible(visible);
    a->setEnabled(enabled);
  }
}

void TMaskImage::ItemMoved(TOverlayItem* item) {
  auto* p = dynamic_cast<TOverlayPolygon*>(item);
  if (!p || p->vertices.empty()) return;
  if (p->name == "Center") {
    SetCenter(p->vertices[0].point);
  } else if ((p->name == "SubBox" || p->name == "ClipBox") && p->vertices.size() >= 3) {
    // the first and third corner as they stand, rounded (halves to even)
    const XYf a = p->vertices[0].point, b = p->vertices[2].point;
    // The corners are copied because the setters delete this very item and build a new one; p must
    // not be used after them. Corners dragged past each other are put in order by OrderBox.
    const Box2i box{{RoundEven(a.x), RoundEven(a.y)}, {RoundEven(b.x), RoundEven(b.y)}};
    if (p->name == "SubBox")
      SetSubBox(box);
    else
      SetClipBox(box);
    Invalidate();
  }
}

bool TMaskImage::DrawsOverImage() const { return !mask_->Empty(); }

void TMaskImage::DrawOverImage(QPainter& painter, const QRect& to, const QRect& from) {
  if (mask_->Empty()) return;
  QImage mask(mask_->Width(), mask_->Height(), QImage::Format_RGB32);
  for (int r = 0; r < mask_->Height(); ++r) {
    const uint8_t* m = mask_->ScanLine(r);
    auto* d = reinterpret_cast<QRgb*>(mask.scanLine(r));
    for (int c = 0; c < mask_->Width(); ++c) d[c] = qRgb(m[c], m[c], m[c]);
  }
  const QColor fuchsia(255, 0, 255);
  const QPainter::CompositionMode was = painter.compositionMode();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(to, fuchsia);
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  // The from rectangle picks the visible part of the mask, which works because the mask has the
  // picture's size.
  painter.drawImage(to, mask, from);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(to, fuchsia);
  painter.setCompositionMode(was);
}

void TMaskImage::paintEvent(QPaintEvent* event) {
  TOverlayImageWidget::paintEvent(event);
  if (shown_->Empty()) return;
  QPainter p(this);
  // the brush preview at the cursor, combined as the mask is: ((screen xor colour) and brush)
  // xor colour, so that black brush pixels show the colour and white ones the picture
  if (paintMode_ != 0 && brush_ && !brush_->Empty()) {
    const int h = brush_->Height(), w = brush_->Width();
    // The shift makes the preview cover the pixels PaintMaskAt changes. At row 10 a height of 3
    // spans 8.5 to 11.5, and a height of 4 spans 7.5 to 11.5, that is rows 8 to 11.
    const float eh = h % 2 == 0 ? 0.5f : 0.0f, ew = w % 2 == 0 ? 0.5f : 0.0f;
    const XYf s = ImageToScreen({cursor_.x - h / 2.0f - eh, cursor_.y - w / 2.0f - ew});
    const XYf e = ImageToScreen({cursor_.x + h / 2.0f - eh, cursor_.y + w / 2.0f - ew});
    const QColor colour = paintMode_ == 2 ? QColor(0, 255, 0) : QColor(255, 0, 0);
    QImage stamp(w, h, QImage::Format_RGB32);
    const int bpp = std::max(1, static_cast<int>(brush_->RowBytes()) / std::max(1, w));
    for (int r = 0; r < h; ++r) {
      const uint8_t* s2 = brush_->ScanLine(r);
      auto* d = reinterpret_cast<QRgb*>(stamp.scanLine(r));
      for (int c = 0; c < w; ++c) d[c] = qRgb(s2[c * bpp], s2[c * bpp], s2[c * bpp]);
    }
    const int x0 = static_cast<int>(std::floor(s.x)), y0 = static_cast<int>(std::floor(s.y));
    const int x1 = static_cast<int>(std::floor(e.x)), y1 = static_cast<int>(std::floor(e.y));
    // Zoomed far out, the brush may shrink to less than a screen pixel; then nothing is drawn.
    if (x1 > x0 && y1 > y0) {
      const QRect to(x0, y0, x1 - x0, y1 - y0);
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(to, colour);
      p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      p.drawImage(to, stamp);
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(to, colour);
    }
  }
}

}  // namespace zyl
