/*
 * Shows a bitmap with its overlays and turns mouse, wheel and key input into zooming, panning,
 * measuring, dragging of overlay items and editing of a polygon held as text on the clipboard.
 * Image points keep the row in x and the column in y, while screen points have X across, so the
 * two axes swap wherever both meet. A change of the picture marks the kept frame as stale;
 * gestures only request a repaint and are drawn over a copy of it. Each clipboard edit reads the
 * text, changes the points, writes them back and rebuilds the overlay that shows them. Menu
 * commands are found by their captions, which therefore serve as keys.
 */
#include "views/ui/OverlayImageWidget.h"

#include <QLayout>

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/GrayBitmap.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Paths.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ui/Prompt.h"
#include "foundation/ui/SharedDialogs.h"
#include "platform/kravik/KravikColor.h"
#include "views/ImageBlit.h"
#include "views/OverlayRender.h"
#include "foundation/ui/Clipboard.h"
#include "views/ui/ClipboardPolygon.h"

namespace zyl {

namespace {

// One switch for all widgets of the process: toggling it in one popup menu changes the others too.
bool gAutoPanning = true;

const QString kBitmapFilter = QStringLiteral("Bitmap files (*.bmp);;JPG files (*.jpg)");

QString Q(const std::string& s) { return QString::fromStdString(s); }

XYf Sub(XYf a, XYf b) { return {a.x - b.x, a.y - b.y}; }
XYf Add(XYf a, XYf b) { return {a.x + b.x, a.y + b.y}; }

const char* PixelFormatName(TPixelFormat f) {
  switch (f) {
    case pfDevice: return "Device";
    case pf1bit: return "1 Bit";
    case pf4bit: return "4 Bit";
    case pf8bit: return "8 Bit";
    case pf15bit: return "15 Bit";
    case pf16bit: return "16 Bit";
    case pf24bit: return "24 Bit";
    case pf32bit: return "32 Bit";
    default: return "Custom";
  }
}

// Blue, green, red of pixel (r, c) of an 8-, 24- or 32-bit bitmap.
void ReadBGR(const TBitmap& b, int r, int c, uint8_t bgr[3]) {
  const uint8_t* row = b.ScanLine(r);
  if (b.PixelFormat() == pf8bit) {
    const uint8_t v = row[c];
    const TPalette* pal = b.Palette();
    // A value beyond the end of a short palette is shown as grey, just as if there were no
    // palette.
    if (pal && v < pal->entries.size()) {
      bgr[0] = pal->entries[v].peBlue;
      bgr[1] = pal->entries[v].peGreen;
      bgr[2] = pal->entries[v].peRed;
    } else {
      bgr[0] = bgr[1] = bgr[2] = v;
    }
    return;
  }
  // Whatever is neither 8 nor 24 bit is read as four bytes per pixel, so callers must keep other
  // formats away, as ConvertBitmap does with its readable test.
  const int bpp = b.PixelFormat() == pf24bit ? 3 : 4;
  std::memcpy(bgr, row + static_cast<size_t>(c) * bpp, 3);
}

// A copy of the bitmap in another of the formats 8, 24 or 32 bit (8-bit gets the grey
// palette); other formats are copied unchanged.
std::unique_ptr<TBitmap> ConvertBitmap(const TBitmap& src, TPixelFormat to) {
  const TPixelFormat from = src.PixelFormat();
  const bool readable = from == pf8bit || from == pf24bit || from == pf32bit;
  // The 8-bit target is served before the readable test matters, so a source of any format goes to
  // ToGrayBitmap.
  if (to == pf8bit) return ToGrayBitmap(&src);
  auto out = std::make_unique<TBitmap>();
  if (!readable || (to != pf24bit && to != pf32bit)) {
    out->Assign(src);
    return out;
  }
  out->SetPixelFormat(to);
  out->SetSize(src.Width(), src.Height());
  const int bpp = to == pf24bit ? 3 : 4;
  for (int r = 0; r < src.Height(); ++r) {
    uint8_t* d = out->ScanLine(r);
    for (int c = 0; c < src.Width(); ++c) {
      uint8_t bgr[3];
      ReadBGR(src, r, c, bgr);
      std::memcpy(d + static_cast<size_t>(c) * bpp, bgr, 3);
      // ReadBGR yields three bytes only, so the fourth byte of a 32-bit pixel is set here.
      if (bpp == 4) d[c * 4 + 3] = 0;
    }
  }
  return out;
}

QImage::Format ScreenFormatOf(const TBitmap& b) {
  // GetScreenBitmap copies scan lines byte for byte, so the image format chosen here must lay out
  // its bytes as the target bitmap does: blue, green, red, with a fourth byte only for 32 bit.
  return b.PixelFormat() == pf32bit ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

}  // namespace

// ---- pan view ---------------------------------------------------------------------------------

TPanView::TPanView(TOverlayImageWidget* image) : QWidget(image), image_(image) {
  setObjectName("PanView");
  setToolTip("Click to move");
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

void TPanView::Place() {
  const TBitmap* b = image_->Bitmap();
  if (image_->IsEmpty()) return;
  const int W = image_->width(), H = image_->height();
  int w, h;
  // The longer side of the bitmap gets a twelfth of the widget, at least 40 pixels, and the other
  // side follows the bitmap's proportions. A widget 1200 wide with a 2000x1000 bitmap gives a view
  // of 100x50.
  if (b->Width() > b->Height()) {
    w = std::max(40, W / 12);
    h = static_cast<int>(std::lround(double(w) * b->Height() / b->Width()));
  } else {
    h = std::max(40, H / 12);
    w = static_cast<int>(std::lround(double(h) * b->Width() / b->Height()));
  }
  setGeometry(0, atBottom_ ? H - h : 0, w, h);
}

void TPanView::paintEvent(QPaintEvent*) {
  if (image_->ZoomDepth() == 0 || image_->IsEmpty()) return;
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
  p.setPen(Qt::black);
  p.drawRect(0, 0, width() - 1, height() - 1);
  const Box2f g = image_->GetRegion();
  const double bw = image_->Bitmap()->Width(), bh = image_->Bitmap()->Height();
  // The region holds columns in y, so y feeds the horizontal edges. For a bitmap 2000 wide and a
  // view 100 wide, columns 500 to 1000 become 25 to 50. The max with 2 keeps the marker visible at
  // deep zoom.
  const int l = static_cast<int>(std::lround(g.min.y / bw * width()));
  const int t = static_cast<int>(std::lround(g.min.x / bh * height()));
  const int r = std::max(l + 2, static_cast<int>(std::lround(g.max.y / bw * width())));
  const int b = std::max(t + 2, static_cast<int>(std::lround(g.max.x / bh * height())));
  p.fillRect(QRect(l, t, r - l, b - t), Qt::gray);
}

void TPanView::mousePressEvent(QMouseEvent*) {
  // A click sends the view to the other left corner, so that it can be moved off whatever it
  // covers.
  atBottom_ = !atBottom_;
  Place();
}

// ---- construction ----------------------------------------------------------------------------

TOverlayImageWidget::TOverlayImageWidget(QWidget* parent, TBitmap* bitmap)
    : QWidget(parent), TOverlayImage(bitmap) {
  setObjectName("PaintBox");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::WheelFocus);
  setMinimumSize(16, 16);
  // The core calls this when bitmap or overlays change. Clearing baseValid_ is what makes
  // paintEvent render again; a bare update() would only put the kept frame back on screen.
  OnInvalidate = [this](TOverlayImage&) {
    baseValid_ = false;
    ScheduleRepaint();
    if (panView_ && panView_->isVisible()) panView_->update();
  };
  panView_ = new TPanView(this);
  SaveFolder = QDir::currentPath().toStdString();
  clipboardId_ = NewClipboardImageId();
  ClipboardOverlay().OnItemChanged = [this](TOverlayImage*, TOverlayItem* item) { ClipboardItemChanged(item); };
  Unzoom();
  // The menu has to exist before SetShowClipboard below: rebuilding the clipboard overlay sets the
  // check mark of aClosed_ and converts points through the reference systems, and both are created
  // in BuildPopupMenu.
  BuildPopupMenu();
  // This is the cursor that comes back after a drag, a pan or a measurement has shown its own.
  ownCursor_ = cursor().shape();
  SetShowClipboard(true);
}

TOverlayImageWidget::~TOverlayImageWidget() {
  // Unsubscribing comes first, so that no clipboard change reaches a widget half destroyed. The
  // two callbacks capture this and are cleared for the same reason, since the base classes are
  // destroyed after this body.
  FollowClipboard(false);
  OnInvalidate = nullptr;
  ClipboardOverlay().OnItemChanged = nullptr;
}

// ---- display, zoom and pan ---------------------------------------------------------------------

void TOverlayImageWidget::SetBitmap(TBitmap* bitmap) {
  const bool empty = !bitmap || bitmap->Empty();
  // A bitmap of the same size keeps the zoom, so a sequence of 640x480 images can be watched at
  // one spot, while a change to 800x600 starts afresh. The comparison uses the size that Unzoom
  // last recorded, and an empty bitmap does not count as a change.
  const bool resized = !empty && (bitmap->Width() != historyW_ || bitmap->Height() != historyH_);
  TOverlayImage::SetBitmap(bitmap);
  // Unzoom must follow the base call, because it records the size of the bitmap that is current by
  // then.
  if (resized) Unzoom();
  UpdatePanView();
  if (sceneView_ && Show3DBitmap) Show3DBitmap(*sceneView_, bitmap);
}

void TOverlayImageWidget::Set3DMode(bool on) {
  QWidget* parent = parentWidget();
  // The 3D view is created at most once and needs a parent to live in. It takes this widget's
  // geometry and its place in the parent's layout.
  if (on && View3DClass && !sceneView_ && parent) {
    sceneView_ = View3DClass(parent);
    if (sceneView_) {
      sceneView_->setParent(parent);
      sceneView_->setGeometry(geometry());
      if (parent->layout()) parent->layout()->replaceWidget(this, sceneView_.get());
      sceneView_->show();
      if (Show3DBitmap) Show3DBitmap(*sceneView_, Bitmap());
    }
  } else if (!on && sceneView_) {
    // The layout gets this widget back while the 3D view still exists; only then is the view
    // released.
    if (parent && parent->layout()) parent->layout()->replaceWidget(sceneView_.get(), this);
    sceneView_.reset();
  }
  // Visibility follows the outcome and not the request: when View3DClass yields no view, the flat
  // image stays on screen.
  setVisible(!sceneView_);
}

void TOverlayImageWidget::Unzoom() {
  band_ = false;
  history_.clear();
  // With the history gone there is no level left to lock, so the lock goes along with it.
  lockDepth_ = 0;
  historyW_ = IsEmpty() ? 0 : Bitmap()->Width();
  historyH_ = IsEmpty() ? 0 : Bitmap()->Height();
  TOverlayImage::Unzoom();
  UpdatePanView();
  Invalidate();
}

void TOverlayImageWidget::SetShownRegion(const Box2f& region, bool notify) {
  SetRegion(region, notify);
  UpdatePanView();
}

void TOverlayImageWidget::UpdatePanView() {
  if (!panView_) return;
  const bool on = showPanView_ && ZoomDepth() > 0 && !IsEmpty();
  if (on) {
    panView_->Place();
    panView_->show();
    panView_->raise();
    panView_->update();
  } else {
    panView_->hide();
  }
}

void TOverlayImageWidget::ZoomTo(const Box2f& region) {
  // At the depth limit the request is dropped without a sign to the caller. Otherwise the region
  // shown so far is stored before it is replaced, which is what ZoomBack returns to.
  if (ZoomDepth() >= kMaxZoomDepth) return;
  history_.push_back(GetRegion());
  SetShownRegion(region);
  Invalidate();
}

// The lock is not tested here. ZoomAt and MouseUp compare the depth with it before they call,
// while UnlockZoom clears it first.
void TOverlayImageWidget::ZoomBack() {
  if (history_.empty()) return;
  const Box2f r = history_.back();
  history_.pop_back();
  // The lock may not lie deeper than the history. Going back from depth 2, locked at 2, leaves
  // both at 1.
  lockDepth_ = std::min(lockDepth_, ZoomDepth());
  SetShownRegion(r);
  Invalidate();
}

void TOverlayImageWidget::ZoomAndLock(const Box2f& region) {
  ZoomTo(region);
  LockZoom();
}

void TOverlayImageWidget::UnlockZoom(bool goBack) {
  lockDepth_ = 0;
  if (goBack) ZoomBack();
}

// Moves the region without resizing it and without touching the history, so panning does not alter
// the zoom depth.
void TOverlayImageWidget::PanBy(XYf offset) {
  if (IsEmpty()) return;
  Box2f g = GetRegion();
  const XYf size = Sub(g.max, g.min);
  g.min = Add(g.min, offset);
  const float ext[2] = {static_cast<float>(Bitmap()->Height()), static_cast<float>(Bitmap()->Width())};
  float* mins[2] = {&g.min.x, &g.min.y};
  const float sizes[2] = {size.x, size.y};
  for (int a = 0; a < 2; ++a) {
    // A region pushed over an edge is set flush with it. Columns 0 to 100 of a 150 wide bitmap,
    // moved by 80, would end at 180, so the start is pulled back to 50 and the region becomes 50
    // to 150.
    if (*mins[a] < 0)
      *mins[a] = 0;
    else if (*mins[a] + sizes[a] > ext[a])
      *mins[a] = ext[a] - sizes[a];
  }
  g.max = Add(g.min, size);
  SetShownRegion(g, false);
  Invalidate();
}

bool TOverlayImageWidget::AutoPanning() { return gAutoPanning; }
void TOverlayImageWidget::SetAutoPanning(bool on) { gAutoPanning = on; }

void TOverlayImageWidget::AutoPan(int X, int Y) {
  if (!gAutoPanning || ZoomDepth() == 0) return;
  const double W = PaintWidth(), H = PaintHeight();
  // The border zone is 5 percent of the painted size and a step is 20 percent of the region. With
  // 400 pixels showing 100 columns, a click at X = 10 lies inside the 20 pixel zone and moves the
  // region by 20 columns to the left.
  const double mx = 0.05 * W, my = 0.05 * H;
  const Box2f g = GetRegion();
  XYf off{0, 0};
  if (X < mx) off.y = -0.2f * (g.max.y - g.min.y);
  else if (X > W - mx) off.y = 0.2f * (g.max.y - g.min.y);
  if (Y < my) off.x = -0.2f * (g.max.x - g.min.x);
  else if (Y > H - my) off.x = 0.2f * (g.max.x - g.min.x);
  if (off.x != 0 || off.y != 0) PanBy(off);
}

Box2f TOverlayImageWidget::BandRegion(QPoint a, QPoint b) const {
  if (IsEmpty()) return {{0, 0}, {1, 1}};
  XYf p{0, 0}, q{0, 0};
  ScreenToImage(static_cast<float>(a.x()), static_cast<float>(a.y()), p);
  ScreenToImage(static_cast<float>(b.x()), static_cast<float>(b.y()), q);
  // ScreenToImage puts pixel centres on whole numbers, while a region counts pixel edges. Adding a
  // half turns the left edge of column 0 from -0.5 into 0.
  p = Add(p, {0.5f, 0.5f});
  q = Add(q, {0.5f, 0.5f});
  const XYf c{(p.x + q.x) / 2, (p.y + q.y) / 2};
  XYf s = Sub(q, p);
  const double bh = Bitmap()->Height(), bw = Bitmap()->Width();
  const double H = std::max(1, PaintHeight()), W = std::max(1, PaintWidth());
  if (KeepAspect) {
    s.x = std::max(std::fabs(s.x), 1.0f);
    s.y = std::max(std::fabs(s.y), 1.0f);
    // k is the number of image pixels per screen pixel. The larger ratio makes the region cover
    // the whole band: a paint area of 200 rows by 400 columns and a band of 20 by 100 give
    // max(0.1, 0.25) = 0.25, hence 50 by 100. The next line caps k so that the region fits into
    // the bitmap.
    double k = std::max(s.x / H, s.y / W);
    k = std::min(k, std::min(bh / H, bw / W));
    s = {static_cast<float>(H * k), static_cast<float>(W * k)};
  }
  s.x = std::max(std::fabs(s.x), 1.0f);
  s.y = std::max(std::fabs(s.y), 1.0f);
  Box2f r{{c.x - s.x / 2, c.y - s.y / 2}, {c.x + s.x / 2, c.y + s.y / 2}};
  if (KeepAspect) {
    // With a fixed aspect the region is shifted back inside and not cut, because cutting would
    // change its proportions. The cap on k ensures that it fits after the shift.
    if (r.min.x < 0) { r.max.x -= r.min.x; r.min.x = 0; }
    if (r.min.y < 0) { r.max.y -= r.min.y; r.min.y = 0; }
    if (r.max.x > bh) { r.min.x -= static_cast<float>(r.max.x - bh); r.max.x = static_cast<float>(bh); }
    if (r.max.y > bw) { r.min.y -= static_cast<float>(r.max.y - bw); r.max.y = static_cast<float>(bw); }
  } else {
    // A free region is simply cut at the edges of the bitmap.
    r.min.x = std::max(r.min.x, 0.0f);
    r.min.y = std::max(r.min.y, 0.0f);
    r.max.x = std::min(r.max.x, static_cast<float>(bh));
    r.max.y = std::min(r.max.y, static_cast<float>(bw));
    // A band wholly outside the bitmap keeps at least one pixel inside it.
    if (r.max.x - r.min.x < 1) r.min.x = std::clamp(r.max.x - 1, 0.0f, static_cast<float>(bh - 1)), r.max.x = r.min.x + 1;
    // For a band over columns 120 to 130 of a 100 wide bitmap, the cut leaves 120 to 100. That is
    // below one pixel, so the start becomes 99 and the end 100.
    if (r.max.y - r.min.y < 1) r.min.y = std::clamp(r.max.y - 1, 0.0f, static_cast<float>(bw - 1)), r.max.y = r.min.y + 1;
  }
  return r;
}

void TOverlayImageWidget::ZoomAt(QPoint screen, double factor) {
  if (IsEmpty() || factor <= 0) return;
  // A factor below 1 does not scale. It steps back to the previous region, whatever its exact
  // value, and stops at the locked depth.
  if (factor < 1) {
    if (ZoomDepth() > LockDepth()) ZoomBack();
    return;
  }
  const Box2f g = GetRegion();
  // A region of two pixels or less is not magnified further.
  if (g.max.x - g.min.x <= 2 || g.max.y - g.min.y <= 2) return;
  XYf q{(g.min.x + g.max.x) / 2, (g.min.y + g.max.y) / 2};
  ScreenToImage(static_cast<float>(screen.x()), static_cast<float>(screen.y()), q);
  q = Add(q, {0.5f, 0.5f});
  const float f = static_cast<float>(factor);
  // Distances from the cursor to the edges shrink by the factor, so the image point under the
  // cursor stays where it is. Columns 0 to 100 with the cursor at 40 and a factor of 1.25 become 8
  // to 88, where 40 again lies 40 percent from the left.
  Box2f r{{q.x - (q.x - g.min.x) / f, q.y - (q.y - g.min.y) / f}, {q.x + (g.max.x - q.x) / f, q.y + (g.max.y - q.y) / f}};
  ZoomTo(r);
}

void TOverlayImageWidget::ZoomOneToOne() {
  if (IsEmpty()) return;
  const Box2f g = GetRegion();
  const XYf c{(g.min.x + g.max.x) / 2, (g.min.y + g.max.y) / 2};
  // One image pixel per screen pixel means a region as large as the paint area. A bitmap smaller
  // than that caps it, and the image is then magnified. The region is shifted inside afterwards
  // and entered as a further zoom level, so ZoomBack undoes it.
  const float h = static_cast<float>(std::min(PaintHeight(), Bitmap()->Height()));
  const float w = static_cast<float>(std::min(PaintWidth(), Bitmap()->Width()));
  Box2f r{{c.x - h / 2, c.y - w / 2}, {c.x + h / 2, c.y + w / 2}};
  const float bh = static_cast<float>(Bitmap()->Height()), bw = static_cast<float>(Bitmap()->Width());
  if (r.min.x < 0) { r.max.x -= r.min.x; r.min.x = 0; }
  if (r.min.y < 0) { r.max.y -= r.min.y; r.min.y = 0; }
  if (r.max.x > bh) { r.min.x -= r.max.x - bh; r.max.x = bh; }
  if (r.max.y > bw) { r.min.y -= r.max.y - bw; r.max.y = bw; }
  ZoomTo(r);
}

void TOverlayImageWidget::SetShowPanView(bool on) {
  showPanView_ = on;
  if (menu_) FindMenuEntry("Show Pan View")->setChecked(on);
  UpdatePanView();
}

std::unique_ptr<TBitmap> TOverlayImageWidget::GetShownBitmap() const {
  if (!Bitmap()) return nullptr;
  const TBitmap& b = *Bitmap();
  auto out = std::make_unique<TBitmap>();
  out->SetPixelFormat(b.PixelFormat());
  if (b.Empty()) return out;
  TIntRect g = RoundedRegion();
  // The far edges are clamped to at least the near ones, so the size cannot become negative. A
  // region outside the bitmap yields a width or height of 0.
  g.left = std::clamp(g.left, 0, b.Width());
  g.right = std::clamp(g.right, g.left, b.Width());
  g.top = std::clamp(g.top, 0, b.Height());
  g.bottom = std::clamp(g.bottom, g.top, b.Height());
  out->SetSize(g.Width(), g.Height());
  // The palette is cloned, because the new bitmap owns its own and may outlive the source.
  if (b.Palette()) out->SetPalette(std::make_unique<TPalette>(*b.Palette()));
  const int bits = BitsPerPixelOf(b.PixelFormat());
  for (int r = 0; r < g.Height(); ++r) {
    const uint8_t* s = b.ScanLine(g.top + r);
    uint8_t* d = out->ScanLine(r);
    // Pixels that fill whole bytes can be copied as one block per row. Smaller ones may start in
    // the middle of a byte and are moved one at a time.
    if (bits % 8 == 0) {
      std::memcpy(d, s + static_cast<size_t>(g.left) * (bits / 8), static_cast<size_t>(g.Width()) * (bits / 8));
    } else {
      for (int c = 0; c < g.Width(); ++c) {
        // The leftmost pixel sits in the high bits of a byte. With 4 bits and a left edge at
        // column 3, the first pixel starts at bit 12, so it is the low half of byte 1, and it goes
        // into the high half of byte 0 of the copy. The mask in the write leaves the neighbouring
        // pixels alone.
        const int sb = (g.left + c) * bits, db = c * bits;
        const int v = (s[sb / 8] >> (8 - bits - sb % 8)) & ((1 << bits) - 1);
        d[db / 8] = static_cast<uint8_t>((d[db / 8] & ~(((1 << bits) - 1) << (8 - bits - db % 8))) | (v << (8 - bits - db % 8)));
      }
    }
  }
  return out;
}

std::unique_ptr<TBitmap> TOverlayImageWidget::GetScreenBitmap() {
  if (!Bitmap()) return nullptr;
  // The picture as painted now (a pending repaint included).
  QImage shot(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  // The scene is painted into an image of its own and not read from the window, so parts covered
  // by other windows are complete. Measure line, zoom band and histogram are included.
  PaintTo(shot);
  const TIntRect d = GetDestRect();
  const QImage part = shot.copy(d.left, d.top, d.Width(), d.Height()).convertToFormat(ScreenFormatOf(*Bitmap()));
  // Overlays and gestures bring colours of their own, so all depths other than 32 bit become 24
  // bit here, 8-bit images included.
  auto out = std::make_unique<TBitmap>(part.width(), part.height(), Bitmap()->PixelFormat() == pf32bit ? pf32bit : pf24bit);
  const size_t bytes = static_cast<size_t>(part.width()) * (out->PixelFormat() == pf32bit ? 4 : 3);
  // Rows are copied one by one, because QImage pads its scan lines and bytes counts only the
  // pixels.
  for (int r = 0; r < part.height(); ++r) std::memcpy(out->ScanLine(r), part.constScanLine(r), bytes);
  return out;
}

void TOverlayImageWidget::CopyToClipboard(bool shownOnly) {
  // Copying an empty image empties the clipboard, so no earlier content passes for the copy.
  if (IsEmpty()) {
    ClearClipboard();
    return;
  }
  if (shownOnly) {
    if (auto b = GetShownBitmap()) CopyBitmapToClipboard(*b);
  } else {
    CopyBitmapToClipboard(*Bitmap());
  }
}

void TOverlayImageWidget::PasteFromClipboard() {
  if (!Bitmap()) return;
  std::unique_ptr<TBitmap> pasted = PasteBitmapFromClipboard();
  if (!pasted) return;
  if (pasted->PixelFormat() != PastePixelFormat) pasted = ConvertBitmap(*pasted, PastePixelFormat);
  if (pasted->PixelFormat() == pf8bit && !pasted->Palette()) pasted->SetPalette(CreateGrayPalette());
  // The pasted picture is written into the bitmap already on display, so whoever holds that
  // pointer sees the new content. Setting the same pointer again runs the size check, which resets
  // the zoom when the size differs.
  Bitmap()->Assign(*pasted);
  SetBitmap(Bitmap());
}

void TOverlayImageWidget::LoadFromFileDialog() {
  if (!Bitmap() && !OnLoadBitmap) return;
  TOpenPictureDialogEx dialog;
  dialog.Title = "Open";
  dialog.InitialDir = Q(SaveFolder);
  dialog.Filter = kBitmapFilter;
  if (!dialog.Execute(this)) return;
  const QString file = dialog.FileName;
  const std::string name = file.toStdString();
  if (OnLoadBitmap) {
    TBitmap* slot = Bitmap();
    // The handler receives the pointer by reference and may supply or exchange the bitmap. The
    // file is still loaded below, into whatever bitmap is current by then.
    OnLoadBitmap(*this, name, slot);
    // The base setter is enough at this point, because the full SetBitmap follows once the file
    // has been loaded.
    if (slot != Bitmap()) TOverlayImage::SetBitmap(slot);
  }
  SaveFolder = QFileInfo(file).absolutePath().toStdString();
  if (!Bitmap()) return;
  try {
    Bitmap()->LoadFromFile(name);
  } catch (...) {
    // A failed load may already have altered the bitmap, so the view is brought into line with it
    // before the exception goes on. MenuClick shows the message when the command came from the
    // menu.
    SetBitmap(Bitmap());
    Invalidate();
    throw;
  }
  SetBitmap(Bitmap());
  Invalidate();
}

void TOverlayImageWidget::SaveBitmapDialog(const TBitmap* bitmap) {
  if (!bitmap) return;
  TSavePictureDialogEx dialog;
  dialog.Title = "Save as";
  dialog.InitialDir = Q(SaveFolder);
  dialog.Filter = kBitmapFilter;
  if (!dialog.Execute(this)) return;
  QString file = dialog.FileName;
  SaveFolder = QFileInfo(file).absolutePath().toStdString();
  if (IsJpegFileName(file.toStdString())) {
    // The writer reports failure by its result, which is turned into an exception here so that
    // MenuClick can show it like other errors.
    if (!SaveBitmapAsJpeg(file.toStdString(), *bitmap, 0)) throw EBitmapError("Cannot write " + file.toStdString());
    return;
  }
  const QFileInfo fi(file);
  // Whatever is not a JPEG name is written as a bitmap file and named so: "scan" becomes
  // "scan.bmp" and "a.png" becomes "a.bmp". Only the last suffix is replaced, so "x.1.png" gives
  // "x.1.bmp".
  file = QDir(fi.path()).filePath((fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName()) + ".bmp");
  bitmap->SaveToFile(file.toStdString());
}

void TOverlayImageWidget::ShowBitmapInfo() {
  if (!Bitmap()) return;
  const TBitmap& b = *Bitmap();
  const std::string text = FormatLocal("%s %dx%d", "Size", b.Width(), b.Height()) + "\n" +
                           FormatLocal("%s %s", "Depth", PixelFormatName(b.PixelFormat()));
  ZylPrompt().MessageDlgTitled("Bitmap info", Q(text), TMsgDlgType::mtInformation, mbOK, this);
}

void TOverlayImageWidget::Repaint() {
  // repaint() paints before it returns, unlike the scheduled path. The pan view is a widget of its
  // own and is repainted separately.
  repaint();
  if (panView_ && panView_->isVisible()) panView_->repaint();
}

std::chrono::microseconds TOverlayImageWidget::RepaintInterval() const { return repaint_.Interval(); }

void TOverlayImageWidget::ScheduleRepaint() { repaint_.Request(); }

QPoint TOverlayImageWidget::FloorPoint(XYf p) {
  return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}
QPoint TOverlayImageWidget::RoundPoint(XYf p) {
  // nearbyint rounds to the nearest whole number and, in the default mode, halves to the even one:
  // 2.5 gives 2 and 3.5 gives 4. For image points the x() of the result is the row.
  return {static_cast<int>(std::nearbyint(p.x)), static_cast<int>(std::nearbyint(p.y))};
}

// ---- painting -----------------------------------------------------------------------------------

void TOverlayImageWidget::PaintTo(QImage& target) {
  RenderTo(target);
  QPainter p(&target);
  DrawTransient(p);
}

// baseValid_ stays untouched, so the next paint reuses the kept frame and redraws only the gesture
// marks.
void TOverlayImageWidget::Transient() { update(); }

// What the gestures draw over the picture: the measure line, the zoom band, the drag preview
// (inverted, dotted) and the histogram.
void TOverlayImageWidget::DrawTransient(QPainter& p) {
  if (IsEmpty()) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen dotted(Qt::black, 1, Qt::DotLine);
  auto invert = [&] {
    p.setPen(dotted);
    p.setBrush(Qt::NoBrush);
    // This mode flips the pixels underneath and ignores the pen's colour, so the dots change with
    // the picture below them.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
  };
  if (IsMeasuring()) {
    invert();
    p.drawLine(FloorPoint(ImageToScreen(measureOrigin_)), FloorPoint(ImageToScreen(measureEnd_)));
  }
  if (band_) {
    // The band is drawn as the region that MouseUp will zoom to, after aspect and clipping, and
    // not as the raw rectangle between the two mouse points.
    const Box2f r = BandRegion(bandA_, bandB_);
    auto rd = [](float v) { return static_cast<float>(std::nearbyint(v)); };
    // Subtracting a half undoes the shift made in BandRegion: the edge 0 of a region is -0.5 in
    // the coordinates that ImageToScreen expects.
    const QPoint a = FloorPoint(ImageToScreen({rd(r.min.x) - 0.5f, rd(r.min.y) - 0.5f}));
    const QPoint b = FloorPoint(ImageToScreen({rd(r.max.x) - 0.5f, rd(r.max.y) - 0.5f}));
    invert();
    // A QRect made from two corners includes both, and a one pixel outline reaches one further.
    // From 10 to 20 the width is 11, and reducing it to 10 puts the right line exactly on 20.
    p.drawRect(QRect(a, b).adjusted(0, 0, -1, -1));
  }
  if (drag_.item && dynamic_cast<TOverlayPolygon*>(drag_.item)) {
    invert();
    DrawPreview(p);
  }
  // The painter may still be inverting from one of the branches above, which would spoil the
  // histogram.
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (ShowHistogram && Bitmap()->PixelFormat() == pf8bit)
    DrawHistogram(p, QRect(0, PaintHeight() - 100, 150, 100));
}

// Draws the working copy of the drag. The item itself keeps its old shape until the button is
// released.
void TOverlayImageWidget::DrawPreview(QPainter& p) const {
  const auto* poly = static_cast<const TOverlayPolygon*>(drag_.item);
  const TScreenMap map = ScreenMap();
  QPolygon pts;
  for (const TVertex& v : drag_.work) pts << FloorPoint(map.ImageToScreen(v.point));
  if (poly->closed)
    p.drawPolygon(pts);
  else
    p.drawPolyline(pts);
  for (const TVertex& v : drag_.work) DrawVertexMarker(p, v, map);
}

void TOverlayImageWidget::DrawHistogram(QPainter& p, const QRect& rr) const {
  // (l, t)–(r, b) with exclusive right and bottom edges.
  const int l = rr.left(), t = rr.top(), r = rr.left() + rr.width(), b = rr.top() + rr.height();
  std::vector<long long> count(256, 0);
  const TBitmap& bmp = *Bitmap();
  const TIntRect g = RoundedRegion();
  // Only pixels inside both the shown region and the bitmap are counted, so the histogram changes
  // with zooming and panning.
  for (int row = std::max(0, g.top); row < std::min(g.bottom, bmp.Height()); ++row) {
    const uint8_t* s = bmp.ScanLine(row);
    for (int c = std::max(0, g.left); c < std::min(g.right, bmp.Width()); ++c) ++count[s[c]];
  }
  const long long m = *std::max_element(count.begin(), count.end());
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  p.setBrush(QApplication::palette().color(QPalette::ToolTipBase));
  p.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
  // No pixel was counted, and the bar heights below would divide by zero.
  if (m == 0) return;
  for (int i = 1; i <= 255; ++i) {
    const int x = l + (r - l) * i / 255;
    // The most frequent value gets the full height. In a box 100 high, a value with half that
    // count reaches 50 pixels up.
    const int y = b - static_cast<int>((b - t) * count[static_cast<size_t>(i)] / m);
    if (y < b - 1) p.drawLine(x, b - 1, x, y + 1);
  }
}

void TOverlayImageWidget::paintEvent(QPaintEvent*) {
  // Tells the scheduler that the repaint asked for in ScheduleRepaint has arrived.
  repaint_.Done();
  // The picture of bitmap and overlays is kept until the core invalidates it (or the mapping
  // moved under it), so gestures repaint only what they draw on top.
  const TScreenMap map = ScreenMap();
  // The frame is reusable only if the widget's size, the picture and the mapping from image to
  // screen are all unchanged. The mapping is compared directly, so a changed region is noticed
  // even without an invalidation.
  const bool stale =
      frame_.size() != size() || !baseValid_ || !(map.region == baseMap_.region) || !(map.dest == baseMap_.dest);
  QPainter p(this);
  // These are the states in which something is drawn over the picture. They decide whether a stale
  // picture may go straight to the window or has to be kept.
  const bool transient = !IsEmpty() && (IsMeasuring() || band_ || drag_.item ||
                                        (ShowHistogram && Bitmap()->PixelFormat() == pf8bit));
  if (stale && !transient) {
    // Without gestures a changed picture goes straight into the window's buffer; it is kept
    // (rendered again) once a gesture draws over it.
    QImage area = WidgetRasterArea(p, size());
    if (!area.isNull()) {
      RenderTo(area);
      // Nothing has been stored in frame_ on this path, so it must not count as valid. The first
      // paint during a gesture renders it.
      baseValid_ = false;
      return;
    }
  }
  if (stale) {
    if (frame_.size() != size()) frame_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    RenderTo(frame_);
    baseValid_ = true;
    // The mapping is stored together with the frame it belongs to, so later paints can detect that
    // it has moved.
    baseMap_ = ScreenMap();
  }
  if (!transient) {
    p.drawImage(0, 0, frame_);
    return;
  }
  // The inverting pens need a surface of our own format: a copy of the kept picture.
  shown_ = frame_.copy();
  {
    QPainter t(&shown_);
    DrawTransient(t);
  }
  p.drawImage(0, 0, shown_);
}

void TOverlayImageWidget::resizeEvent(QResizeEvent*) {
  // The core needs the new paint size for its mapping. The pan view is placed again because its
  // size is derived from the widget's.
  SetPaintSize(width(), height());
  if (panView_ && panView_->isVisible()) panView_->Place();
}

// ---- mouse --------------------------------------------------------------------------------------

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s = 0;
  // Modifiers and buttons end up in one set of bits. MouseDown compares it with exact values, so
  // an additional key or button selects a different action or none.
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    // Other buttons, such as the side buttons of a mouse, are reported as unknown, and the press
    // or release is then ignored.
    default: return false;
  }
}

}  // namespace

void TOverlayImageWidget::mousePressEvent(QMouseEvent* e) {
  TMouseButton b;
  if (!ButtonOf(e->button(), b)) return;
  const QPoint pos = e->position().toPoint();
  // The pressed button is merged in so that the tests for ssLeft and ssRight hold. On release, Qt
  // no longer lists the button, so MouseUp relies on its button argument.
  MouseDown(b, ShiftOf(e->modifiers(), e->buttons() | e->button()), pos.x(), pos.y());
}

void TOverlayImageWidget::mouseReleaseEvent(QMouseEvent* e) {
  TMouseButton b;
  if (!ButtonOf(e->button(), b)) return;
  const QPoint pos = e->position().toPoint();
  MouseUp(b, ShiftOf(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TOverlayImageWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  MouseMove(ShiftOf(e->modifiers(), e->buttons()), pos.x(), pos.y());
}

void TOverlayImageWidget::wheelEvent(QWheelEvent* e) {
  const int d = e->angleDelta().y();
  // A purely horizontal wheel movement has no vertical part and is left alone. Otherwise one event
  // is one step, however large its angle.
  if (d == 0) return;
  ZoomAt(e->position().toPoint(), d > 0 ? 1.25 : 0.8);
  e->accept();
}

void TOverlayImageWidget::keyPressEvent(QKeyEvent* e) {
  const QPoint centre(width() / 2, height() / 2);
  const Box2f g = GetRegion();
  // An arrow key moves by a tenth of what is visible: 200 visible columns give a step of 20. The x
  // part counts rows and therefore serves up and down.
  const float sx = 0.1f * (g.max.x - g.min.x), sy = 0.1f * (g.max.y - g.min.y);
  switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAt(centre, 1.25); break;
    case Qt::Key_Minus: ZoomAt(centre, 0.8); break;
    case Qt::Key_0:
    case Qt::Key_Home: Unzoom(); break;
    case Qt::Key_1: ZoomOneToOne(); break;
    case Qt::Key_Left: PanBy({0, -sy}); break;
    case Qt::Key_Right: PanBy({0, sy}); break;
    case Qt::Key_Up: PanBy({-sx, 0}); break;
    case Qt::Key_Down: PanBy({sx, 0}); break;
    case Qt::Key_Escape:
      if (band_ || drag_.item) {
        band_ = false;
        // Dropping the gesture is enough to cancel it, because the dragged item has not been
        // changed yet.
        drag_ = {};
        Transient();
      }
      break;
    // Returning without accept() leaves keys not handled here to the default treatment, which can
    // pass them to the parent.
    default: QWidget::keyPressEvent(e); return;
  }
  e->accept();
}

void TOverlayImageWidget::MouseDown(TMouseButton button, TShiftState shift, int X, int Y) {
  XYf p{0, 0};
  ScreenToImage(static_cast<float>(X), static_cast<float>(Y), p);
  // A handler that returns false suppresses the whole press, including the OnMouseDown call at the
  // end.
  if (OnBeforeMouseDown && !OnBeforeMouseDown(*this, button, shift, p)) return;
  const bool clip = Options & 1;
  if (button == mbLeft) {
    // While panning, this is the image point that is kept under the cursor.
    pressPoint_ = p;
    if (!IsEmpty()) {
      // The exact comparison reserves the plain left button for the zoom band; the combinations
      // with keys have branches of their own.
      if (shift == ssLeft) {
        band_ = true;
        bandA_ = bandB_ = QPoint(X, Y);
        Transient();
      } else if (shift == (ssLeft | ssAlt)) {
        const TScreenHit h = DraggableItemAt(X, Y);
        if (h.hit.found) {
          drag_ = {h.hit.item, h.hit.kind, h.hit.vertex, {}};
          // The drag works on a copy of the vertices. The polygon is written once, on release, so
          // a cancelled drag leaves no trace in it.
          if (auto* poly = dynamic_cast<TOverlayPolygon*>(h.hit.item)) drag_.work = poly->vertices;
          Transient();
        } else if (ZoomDepth() > 0) {
          // With Alt held over no draggable item, the picture itself is dragged, which makes sense
          // only when it is zoomed.
          panning_ = true;
          setCursor(Qt::ClosedHandCursor);
        }
      } else if (clip && shift == (ssLeft | ssCtrl)) {
        // Ctrl with a click ends a running measurement before the point is added. Clipboard points
        // are stored in reference coordinates, hence the conversion on the next line.
        SetMeasure(false);
        AddClipboardPoint(PixToRef(pressPoint_));
        AutoPan(X, Y);
      } else if (clip && shift == (ssLeft | ssCtrl | ssShift)) {
        MoveClipboardPoint(PixToRef(pressPoint_));
        AutoPan(X, Y);
      } else if (clip && shift == (ssLeft | ssShift)) {
        InsertClipboardPoint(PixToRef(pressPoint_));
        AutoPan(X, Y);
      }
    }
  } else if (button == mbRight) {
    rightPressPoint_ = p;
    if (clip && (shift & ssCtrl) && (shift & ssShift)) {
      // The text is saved before the clipboard is cleared, so the Undo command can bring the
      // polygon back.
      undo_.push_back(GetClipboardText());
      ClearClipboard();
      if (following_) RebuildClipboardOverlay();
    } else if (clip && shift == (ssRight | ssCtrl)) {
      RemoveLastClipboardPoint();
      AutoPan(X, Y);
    } else if (clip && shift == (ssRight | ssShift)) {
      RemoveClipboardPoint(PixToRef(rightPressPoint_));
      AutoPan(X, Y);
    } else if (shift == ssRight) {
      // The entries depend on the point just pressed and on the clipboard at this moment, so the
      // menu is refreshed right before each opening.
      UpdatePopupMenu();
      PopupAt(mapToGlobal(QPoint(X, Y)));
      Invalidate();
    }
  }
  if (OnMouseDown) OnMouseDown(*this, button, shift, X, Y);
}

// The qualification is needed because the class has a PopupMenu member of its own, which would
// hide the free function.
void TOverlayImageWidget::PopupAt(QPoint global) { zyl::PopupMenu(*menu_, global); }

void TOverlayImageWidget::MouseUp(TMouseButton button, TShiftState shift, int X, int Y) {
  XYf p{0, 0};
  ScreenToImage(static_cast<float>(X), static_cast<float>(Y), p);
  if (OnBeforeMouseUp && !OnBeforeMouseUp(*this, button, shift, p)) return;
  SetHighlightedOverlay(nullptr);
  // Undoes the closed hand of a pan and the cursors shown over draggable items.
  setCursor(ownCursor_);
  if (button == mbLeft) {
    if (band_) {
      bandB_ = QPoint(X, Y);
      const QPoint d = bandB_ - bandA_;
      const double diag = std::hypot(d.x(), d.y());
      // The region is computed before band_ is cleared and the zoom changes, since it depends on
      // the mapping under which the band was drawn.
      const Box2f r = BandRegion(bandA_, bandB_);
      band_ = false;
      // A band shorter than 5 screen pixels counts as a click and steps back one level, down to
      // the lock. A move by (3, 4) measures exactly 5 and zooms in; (2, 2) measures about 2.8 and
      // steps back. At the depth limit a long band has no effect.
      if (diag >= 5 && ZoomDepth() < kMaxZoomDepth)
        ZoomTo(r);
      else if (diag < 5 && ZoomDepth() > lockDepth_)
        ZoomBack();
    } else if (panning_) {
      panning_ = false;
    } else if ((shift & ssAlt) && drag_.item) {
      if (auto* poly = dynamic_cast<TOverlayPolygon*>(drag_.item)) {
        // This is the only place where a drag changes the polygon. drag_ is emptied before the
        // callbacks, so they find no drag in progress.
        poly->vertices = drag_.work;
        TOverlay* o = poly->Overlay();
        drag_ = {};
        if (o && o->OnItemChanged) o->OnItemChanged(this, poly);
        if (OnItemMoved) OnItemMoved(*this, poly);
      }
    }
    drag_ = {};
    Invalidate();
  }
  if (OnMouseUp) OnMouseUp(*this, button, shift, X, Y);
}

// Applies one mouse step to the working copy: p is the current image point and q the previous one.
// What happens depends on the part that was grabbed, the item's edit mode and the number of
// vertices.
void TOverlayImageWidget::ChangeWorkingCopy(XYf p, XYf q, TShiftState shift) {
  TVertices& w = drag_.work;
  const int n = static_cast<int>(w.size());
  if (n == 0) return;
  const int i = drag_.vertex;
  const int mode = drag_.item->editMode;
  // No single vertex was grabbed, or the whole item was, so all points move by the latest step and
  // the shape is preserved.
  if (i < 0 || drag_.kind == 2) {
    const XYf d = Sub(p, q);
    for (TVertex& v : w) v.point = Add(v.point, d);
    return;
  }
  if (i >= n) return;
  if (n > 1) {
    if (shift & ssCtrl) {
      if (mode != 2 || n != 4) return;
      const XYf vi = w[i].point, vo = w[(i + 2) % 4].point;
      const XYf c{(vi.x + vo.x) / 2, (vi.y + vo.y) / 2};
      const XYf u1 = UnitXYf(Sub(p, vi)), u2 = UnitXYf(Sub(vo, vi));
      const double cr = std::clamp(double(u1.x) * u2.y - double(u1.y) * u2.x, -1.0, 1.0);
      const double a = std::asin(cr) * M_PI / 180.0;
      const M33f R = RotationM33f(a);
      const M33f M = MulM33f3(TranslationM33f(-c.x, -c.y), R, TranslationM33f(c.x, c.y));
      for (TVertex& v : w) {
        v.point = TransformXYf(v.point, M);
        const XYZf d = XYZfMulM33f({v.direction.x, v.direction.y, 0}, R);
        v.direction = {d.x, d.y};
      }
      return;
    }
    // The neighbours' old positions fix the directions of the two edges at the opposite corner, so
    // they are noted before anything moves.
    const XYf prev[4] = {n == 4 ? w[(i + 1) % 4].point : XYf{}, n == 4 ? w[(i + 3) % 4].point : XYf{}};
    w[i].point = p;
    if ((mode == 1 || mode == 2) && n == 4) {
      const XYf o = w[(i + 2) % 4].point;
      const int js[2] = {(i + 1) % 4, (i + 3) % 4};
      // The opposite corner o stays put, and p is projected onto the two old edges that leave it,
      // which keeps a rectangle rectangular. With o = (0, 0), neighbours (0, 10) and (5, 0), and p
      // = (8, 12), t is 1.2 and 1.6, so the neighbours become (0, 12) and (8, 0).
      for (int k = 0; k < 2; ++k) {
        const XYf d = Sub(prev[k], o);
        const double dd = double(d.x) * d.x + double(d.y) * d.y;
        // An edge of length zero has no direction to project on, so that neighbour stays where it
        // is.
        if (dd == 0) continue;
        const double t = ((double(p.x) - o.x) * d.x + (double(p.y) - o.y) * d.y) / dd;
        w[js[k]].point = {static_cast<float>(o.x + t * d.x), static_cast<float>(o.y + t * d.y)};
      }
    }
    return;
  }
  TVertex& v = w[0];
  if (!IsLineMarkerStyle(v.style)) {
    v.point = p;
    return;
  }
  // A line marker is a point with a direction. Kind 3 moves its far end; otherwise the start moves
  // and the far end is held. A marker at (2, 2) with direction (3, 0), moved to (1, 2), gets the
  // direction (4, 0).
  if (drag_.kind == 3) {
    v.direction = Sub(p, v.point);
  } else {
    const XYf end = Add(v.point, v.direction);
    v.point = p;
    v.direction = Sub(end, p);
  }
}

void TOverlayImageWidget::MouseMove(TShiftState shift, int X, int Y) {
  if (HighlightedOverlay()) SetHighlightedOverlay(nullptr);
  XYf p{0, 0};
  ScreenToImage(static_cast<float>(X), static_cast<float>(Y), p);
  if (shift & ssLeft) {
    if (band_) {
      const QPoint np(X, Y);
      // With the right button or Alt held as well, the band moves as a whole. The step is taken
      // from the old bandB_, so this has to come before the assignment below.
      if (shift & (ssRight | ssAlt)) bandA_ += np - bandB_;
      bandB_ = np;
      Transient();
      if (OnRegionChanged) OnRegionChanged(*this, BandRegion(bandA_, bandB_));
    } else if (panning_) {
      // Moving by the difference brings the grabbed point back under the cursor. If column 50 was
      // grabbed and the cursor is now over 47, the region moves by 3 and the cursor is over 50
      // again. p is computed from the current region each time, so the steps do not add up to a
      // drift.
      PanBy(Sub(pressPoint_, p));
    } else if (drag_.item && dynamic_cast<TOverlayPolygon*>(drag_.item)) {
      // Letting go of Alt while the button is still down abandons the drag, and the item keeps its
      // old shape.
      if (shift & ssAlt)
        ChangeWorkingCopy(p, lastPoint_, shift);
      else
        drag_ = {};
      Transient();
    }
  } else if (PointInRect(QPoint(X, Y), GetDestRect())) {
    if (IsMeasuring()) {
      // The measure line follows only a move without keys and buttons. When frozen its end stays,
      // but the text is still rebuilt.
      if (shift == 0) {
        if (!IsFrozen()) SetMeasureEnd(p);
        SetStatusText(MeasureText());
      }
    } else {
      SetStatusText(PositionText(p, X, Y));
      bool shown = false;
      if (shift & ssAlt) {
        const TScreenHit h = DraggableItemAt(X, Y);
        if (h.hit.found) {
          setCursor(h.hit.vertex == -1 || h.hit.kind == 2 ? Qt::SizeAllCursor : Qt::CrossCursor);
          shown = true;
        }
      }
      if (!shown && !drag_.item) setCursor(ownCursor_);
    }
    if (IsShowingInfo() && !IsEmpty()) QToolTip::showText(mapToGlobal(QPoint(X, Y)), Q(statusText_), this);
  }
  // Stored last, because ChangeWorkingCopy above needs the point of the previous move.
  lastPoint_ = p;
  // Called after the status text has been set, so a listener can read the text for this position.
  if (OnMouseMove) OnMouseMove(*this, shift, X, Y);
}

TOverlayImageWidget::TScreenHit TOverlayImageWidget::HitTestScreen(int X, int Y) const {
  TScreenHit r;
  if (IsEmpty()) return r;
  XYf p{0, 0};
  ScreenToImage(static_cast<float>(X), static_cast<float>(Y), p);
  const TIntRect g = RoundedRegion();
  // The scale is the number of screen pixels per image pixel for rows and columns, so the hit test
  // can judge distances as they appear on screen. An empty region falls back to 1 and avoids a
  // division by zero.
  const XYf scale{g.Height() > 0 ? float(PaintHeight()) / g.Height() : 1.0f,
                  g.Width() > 0 ? float(PaintWidth()) / g.Width() : 1.0f};
  auto& self = const_cast<TOverlayImageWidget&>(*this);
  // The clipboard polygon is tested first and wins over the attached overlays. A hit on it leaves
  // overlayIndex at its default, and other methods recognise it by an index below 0. Among the
  // attached overlays, the lowest index wins.
  r.hit = self.ClipboardOverlay().HitTest(p, scale);
  if (r.hit.found) {
    r.overlay = &self.ClipboardOverlay();
    return r;
  }
  for (int i = 0; i < OverlayCount(); ++i) {
    r.hit = GetOverlay(i)->HitTest(p, scale);
    if (r.hit.found) {
      r.overlay = GetOverlay(i);
      r.overlayIndex = i;
      return r;
    }
  }
  return {};
}

TOverlayImageWidget::TScreenHit TOverlayImageWidget::DraggableItemAt(int X, int Y) const {
  TScreenHit h = HitTestScreen(X, Y);
  // An item with edit mode 0 is fixed, and the clipboard polygon can be dragged only while option
  // bit 0 is on. In both cases the empty result reads as no hit.
  if (!h.hit.found || h.hit.item->editMode == 0 || (h.overlayIndex < 0 && !(Options & 1))) return {};
  return h;
}

std::string TOverlayImageWidget::ItemPathAt(int X, int Y) const {
  const TScreenHit h = HitTestScreen(X, Y);
  if (!h.hit.found) return {};
  return ItemPathText(*h.overlay, h.overlayIndex, h.hit);
}

TPixel TOverlayImageWidget::GetPixelAt(int row, int column) const {
  TPixel px;
  if (IsEmpty()) return px;
  const TBitmap& b = *Bitmap();
  // Positions outside the bitmap are moved to its border, so rounding at the edge cannot read
  // beyond a scan line. Row -1 reads row 0.
  row = std::clamp(row, 0, b.Height() - 1);
  column = std::clamp(column, 0, b.Width() - 1);
  px.format = b.PixelFormat();
  const uint8_t* s = b.ScanLine(row);
  switch (b.PixelFormat()) {
    case pf8bit: px.v[0] = s[column]; break;
    case pf24bit: std::memcpy(px.v, s + column * 3, 3); break;
    case pf32bit: std::memcpy(px.v, s + column * 4, 3); break;
    default: break;
  }
  return px;
}

std::string TOverlayImageWidget::PixelText(const TPixel& px) {
  if (px.format == pf8bit) return FormatLocal("Pixelvalue %d", px.v[0]);
  if (px.format == pf24bit || px.format == pf32bit) {
    // The bytes are stored blue first, so they are listed in reverse to read red, green, blue.
    const std::string rgb = FormatLocal("RGB[%d,%d,%d]", px.v[2], px.v[1], px.v[0]);
    const uint32_t hsi = kravik::rgb2hsiSlow(uint32_t(px.v[0]) | uint32_t(px.v[1]) << 8 | uint32_t(px.v[2]) << 16);
    return FormatLocal("%s  HSI[%d,%d,%d]", rgb.c_str(), int(hsi & 0xFF), int((hsi >> 8) & 0xFF), int((hsi >> 16) & 0xFF));
  }
  return {};
}

std::pair<int, int> TOverlayImageWidget::GetDecimals() const {
  if (IsEmpty() || PaintWidth() <= 0 || PaintHeight() <= 0) return {-1, -1};
  auto& self = const_cast<TOverlayImageWidget&>(*this);
  const XYf a = self.PixToRef(GetRegion().min), b = self.PixToRef(GetRegion().max);
  auto dec = [](double screen, double span) {
    span = std::fabs(span);
    if (span == 0 || !std::isfinite(span)) return 0;
    // The logarithm of screen pixels per reference unit gives the decimals needed to tell
    // neighbouring pixels apart. 400 pixels over 4 units give log10(100) = 2 decimals, while 400
    // pixels over 4000 units give -1, clamped to 0.
    const double l = std::log10(screen / span);
    return std::clamp(static_cast<int>(std::nearbyint(l)), 0, 15);
  };
  return {dec(PaintHeight(), double(b.x) - a.x), dec(PaintWidth(), double(b.y) - a.y)};
}

// ---- measuring ------------------------------------------------------------------------------------

bool TOverlayImageWidget::IsMeasuring() const { return aMeasure_->isChecked(); }
// The check marks of the menu entries are the only record of these states. They exist only after
// BuildPopupMenu, so none of these methods may run before it.
bool TOverlayImageWidget::IsFrozen() const { return aFreeze_->isChecked(); }
bool TOverlayImageWidget::IsShowingInfo() const { return aShowInfo_->isChecked(); }

void TOverlayImageWidget::SetMeasureOrigin(XYf p) {
  measureOrigin_ = p;
  aMeasure_->setChecked(true);
  setCursor(Qt::CrossCursor);
  aFreeze_->setChecked(false);
  // The origin keeps the precision it was picked with, even if the zoom changes before the end
  // point is set.
  decimalsAtOrigin_ = GetDecimals();
  Transient();
}

void TOverlayImageWidget::SetMeasureEnd(XYf p) {
  measureEnd_ = p;
  // Without a measurement the line is not drawn, so the new end needs no repaint.
  if (IsMeasuring()) Transient();
}

void TOverlayImageWidget::SetMeasure(bool on) {
  aMeasure_->setChecked(on);
  if (on) {
    setCursor(Qt::CrossCursor);
  } else {
    setCursor(ownCursor_);
    // Freeze has meaning only during a measurement, so it does not survive the end of one.
    aFreeze_->setChecked(false);
  }
  Transient();
}

void TOverlayImageWidget::SetFreeze(bool on) { aFreeze_->setChecked(on); }

void TOverlayImageWidget::SetShowInfo(bool on) {
  aShowInfo_->setChecked(on);
  if (!on) QToolTip::hideText();
}

void TOverlayImageWidget::SetStatusText(const std::string& text) { statusText_ = text; }

std::string TOverlayImageWidget::MeasureText() {
  const XYf o = PixToRef(measureOrigin_), e = PixToRef(measureEnd_);
  // Length and angle come from converted points, so they are in units of the reference system. The
  // angle starts at the x axis: a difference of (3, 4) has length 5 and about 53.13 degrees, and
  // (0, 1) has 90.
  const XYf d = Sub(e, o);
  const auto [dx, dy] = GetDecimals();
  const int dm = std::max(dx, dy);
  const double len = std::hypot(double(d.x), double(d.y));
  const double ang = std::atan2(double(d.y), double(d.x)) * 180.0 / M_PI;
  return FormatLocal("[%s] %s  %s  %s", GetReferenceSystem().c_str(),
                     FormatLocal("Origin X:%.*f Y:%.*f", decimalsAtOrigin_.first, double(o.x), decimalsAtOrigin_.second, double(o.y)).c_str(),
                     FormatLocal("dX:%.*f dY:%.*f", dx, double(d.x), dy, double(d.y)).c_str(),
                     FormatLocal("Length:%.*f Angle:%.*f", dm, len, dm, ang).c_str());
}

std::string TOverlayImageWidget::PositionText(XYf p, int X, int Y) {
  const XYf r = PixToRef(p);
  const auto [dx, dy] = GetDecimals();
  const QPoint rp = RoundPoint(p);
  // The image point p supplies coordinates and pixel value, while the item under the cursor is
  // looked up by the screen position X, Y.
  return FormatLocal("[%s] %s  %s  %s", GetReferenceSystem().c_str(),
                     FormatLocal("X:%.*f Y:%.*f", dx, double(r.x), dy, double(r.y)).c_str(),
                     PixelText(GetPixelAt(rp.x(), rp.y())).c_str(), ItemPathAt(X, Y).c_str());
}

// ---- reference systems ----------------------------------------------------------------------------

void TOverlayImageWidget::AddReferenceSystem(const std::string& name, TRefSysConvert pixToRef, TRefSysConvert refToPix) {
  // Names identify the systems, so a second one with the same name is dropped and the first keeps
  // its converters.
  for (const TRefSys& r : refSys_)
    if (r.name == name) return;
  TRefSys r{name, std::move(pixToRef), std::move(refToPix), nullptr};
  r.entry = AddMenuEntry(refSysMenu_, Q(name), false);
  r.entry->setCheckable(true);
  r.entry->setProperty("zylRefSys", true);
  refSysGroup_->addAction(r.entry);
  // The first system added becomes the checked one, matching index 0. The list is tested before
  // the new entry is appended to it.
  r.entry->setChecked(refSys_.empty());
  refSys_.push_back(std::move(r));
}

void TOverlayImageWidget::ClearReferenceSystems() {
  // Switching comes first, because the clipboard polygon has to be converted back by a system that
  // still exists. Index 0 is kept, so one system remains.
  SetReferenceSystem("Pixels");
  while (refSys_.size() > 1) {
    QAction* a = refSys_.back().entry;
    refSysGroup_->removeAction(a);
    refSysMenu_->removeAction(a);
    delete a;
    refSys_.pop_back();
  }
}

TOverlayImageWidget::TRefSys* TOverlayImageWidget::CheckedRefSys() {
  return refChecked_ < refSys_.size() ? &refSys_[refChecked_] : nullptr;
}

std::string TOverlayImageWidget::GetReferenceSystem() const {
  return refChecked_ < refSys_.size() ? refSys_[refChecked_].name : std::string();
}

std::vector<std::string> TOverlayImageWidget::ReferenceSystemNames() const {
  std::vector<std::string> v;
  for (const TRefSys& r : refSys_) v.push_back(r.name);
  return v;
}

XYf TOverlayImageWidget::PixToRef(XYf p) {
  // A system without a converter, like "Pixels", returns the point unchanged.
  if (TRefSys* r = CheckedRefSys(); r && r->pixToRef) r->pixToRef(*this, r->name, p);
  return p;
}

XYf TOverlayImageWidget::RefToPix(XYf p) {
  if (TRefSys* r = CheckedRefSys(); r && r->refToPix) r->refToPix(*this, r->name, p);
  return p;
}

void TOverlayImageWidget::SetReferenceSystem(const std::string& name) {
  XYfArr pts;
  int kind = 0;
  // Ownership has to be read before the clipboard is written again, since the text goes back in
  // the form in which it was found: tagged if it was this widget's, plain otherwise.
  const bool own = IsOwnClipboardText();
  const bool had = ReadClipboardPolygon(pts, kind);
  if (had)
    for (XYf& q : pts) q = RefToPix(q);
  const std::string old = GetReferenceSystem();
  // An unknown name selects the first system.
  refChecked_ = 0;
  for (size_t i = 0; i < refSys_.size(); ++i)
    if (refSys_[i].name == name) refChecked_ = i;
  refSys_[refChecked_].entry->setChecked(true);
  if (GetReferenceSystem() != old && OnReferenceSystemChanged) OnReferenceSystemChanged(*this);
  if (had) {
    // The points have been through pixels, out of the old system and into the new one, so the
    // polygon keeps its place on the image while its numbers change. The undo list is cleared,
    // because its texts hold coordinates of the old system.
    for (XYf& q : pts) q = PixToRef(q);
    SetClipboardPolygon(XYfArrToStr(pts, kind, 5), true, !own);
  }
}

// ---- clipboard polygon ------------------------------------------------------------------------------

std::string TOverlayImageWidget::GetClipboardText() const {
  std::string text;
  const CustomTextInfo info = GetTextWithInfo(text);
  // Plain text carries no process id and is accepted by all widgets. Text tagged by a different
  // widget reads as empty, so several images can each follow a polygon of their own.
  if (info.ProcessId == 0) return text;
  return IsOwnTextInfo(info, clipboardId_) ? text : std::string();
}

bool TOverlayImageWidget::IsOwnClipboardText() const {
  CustomTextInfo info;
  return ReadCustomTextInfo(info) && IsOwnTextInfo(info, clipboardId_);
}

bool TOverlayImageWidget::ReadClipboardPolygon(XYfArr& points, int& kind) const {
  const std::string t = GetClipboardText();
  // Other text is not an error: the caller learns that there is no polygon, and its points stay as
  // they were.
  if (!IsBracketList(t)) return false;
  kind = 0;
  points = StrToXYfArrWithKind(t, 0, kind);
  return true;
}

void TOverlayImageWidget::SetClipboardPolygon(const std::string& text, bool clearUndo, bool plain) {
  if (clearUndo)
    undo_.clear();
  else
    undo_.push_back(GetClipboardText());
  if (plain)
    PutPlainText(text);
  else
    PutTextWithInfo(MakeCustomTextInfo(OverlayTextInfoMessageId(), clipboardId_), text);
  // The overlay is rebuilt directly, so it is up to date when the call returns.
  if (following_) RebuildClipboardOverlay();
}

void TOverlayImageWidget::WritePolygon(const XYfArr& points, int kind, bool clearUndo, bool plain) {
  SetClipboardPolygon(XYfArrToStr(points, kind, 5), clearUndo, plain);
}

bool TOverlayImageWidget::EditPolygon(const std::function<void(XYfArr&, int&)>& edit) {
  XYfArr pts;
  int kind = 0;
  // Reading, editing and writing form one step, and the write puts the previous text on the undo
  // list. False means that there was no polygon and the edit did not run.
  if (!ReadClipboardPolygon(pts, kind)) return false;
  edit(pts, kind);
  WritePolygon(pts, kind, false, false);
  return true;
}

void TOverlayImageWidget::AddClipboardPoint(XYf p) {
  // If the clipboard holds no polygon, the point starts a new open one.
  if (!EditPolygon([&](XYfArr& pts, int&) { pts.push_back(p); })) WritePolygon({p}, lkBrace, false, false);
}

void TOverlayImageWidget::RemoveLastClipboardPoint() {
  EditPolygon([](XYfArr& pts, int&) {
    if (!pts.empty()) pts.pop_back();
  });
}

void TOverlayImageWidget::MoveClipboardPoint(XYf p) {
  EditPolygon([&](XYfArr& pts, int&) {
    // The index is negative when there is no point to move, as in an empty list.
    const int i = NearestPoint(pts, p);
    if (i >= 0) pts[static_cast<size_t>(i)] = p;
  });
}

void TOverlayImageWidget::InsertClipboardPoint(XYf p) {
  // The new point goes behind the one whose index is found. The flag tells the search whether the
  // polygon is closed, in which case an edge also joins the last point to the first.
  EditPolygon([&](XYfArr& pts, int& kind) { InsertPointAt(pts, InsertIndex(pts, p, kind == lkBracket) + 1, p); });
}

void TOverlayImageWidget::RemoveClipboardPoint(XYf p) {
  EditPolygon([&](XYfArr& pts, int&) { DeletePointAt(pts, NearestPoint(pts, p)); });
}

void TOverlayImageWidget::SmoothClipboardPolygon() {
  EditPolygon([](XYfArr& pts, int& kind) { pts = kind == lkBracket ? SmoothPolygon(pts, 1) : SmoothPolyline(pts, 1); });
}

void TOverlayImageWidget::SimplifyClipboardPolygon() {
  EditPolygon([](XYfArr& pts, int& kind) {
    pts = kind == lkBracket ? RemoveCollinearPolygon(pts, 0.03) : RemoveCollinearPolyline(pts, 0.03);
  });
}

void TOverlayImageWidget::UndoClipboard() {
  if (undo_.empty()) return;
  // The text is copied before pop_back, which destroys the string that back() refers to. It is
  // written directly and not through SetClipboardPolygon, which would put the undone text on the
  // list again.
  const std::string t = undo_.back();
  undo_.pop_back();
  PutTextWithInfo(MakeCustomTextInfo(OverlayTextInfoMessageId(), clipboardId_), t);
  if (following_) RebuildClipboardOverlay();
}

void TOverlayImageWidget::CopyObject(TOverlayItem* item) {
  if (auto* poly = dynamic_cast<TOverlayPolygon*>(item)) {
    XYfArr pts;
    for (const TVertex& v : poly->vertices) pts.push_back(PixToRef(v.point));
    // Copying an object starts a new polygon, so the undo steps of the previous one are dropped.
    // The kind of list records whether it is closed.
    WritePolygon(pts, poly->closed ? lkBracket : lkBrace, true, false);
  } else if (auto* text = dynamic_cast<TOverlayText*>(item)) {
    SetClipboardPolygon(text->text, true, false);
  }
}

void TOverlayImageWidget::ExportClipboard() {
  std::string text;
  // The text is taken whoever owns it and put back without the tag, so that other widgets and
  // programs accept it as ordinary text.
  GetTextWithInfo(text);
  PutPlainText(text);
  if (following_) RebuildClipboardOverlay();
}

void TOverlayImageWidget::ClipboardItemChanged(TOverlayItem* item) {
  TOverlay& c = ClipboardOverlay();
  // Runs after a drag or a switch between open and closed. Only the first item stands for the
  // clipboard text; changes to others are not written back.
  if (c.GetCount() == 0 || c.GetItem(0) != item) return;
  auto* poly = dynamic_cast<TOverlayPolygon*>(item);
  if (!poly) return;
  XYfArr pts;
  for (const TVertex& v : poly->vertices) pts.push_back(PixToRef(v.point));
  WritePolygon(pts, poly->closed ? lkBracket : lkBrace, false, false);
}

void TOverlayImageWidget::ToggleClosedPolygon() {
  TOverlay& c = ClipboardOverlay();
  if (c.GetCount() != 1) return;
  if (auto* poly = dynamic_cast<TOverlayPolygon*>(c.GetItem(0))) {
    poly->closed = aClosed_->isChecked();
    ClipboardItemChanged(poly);
  }
}

void TOverlayImageWidget::FollowClipboard(bool on) {
  // Repeated calls with the same value do nothing, so there is one subscription at a time and one
  // removal for it.
  if (on == following_) return;
  following_ = on;
  if (on)
    SubscribeClipboardChange(this, [this](const void*) { RebuildClipboardOverlay(); });
  else
    UnsubscribeClipboardChange(this);
}

void TOverlayImageWidget::SetShowClipboard(bool on) {
  ClipboardOverlay().SetVisible(on);
  FollowClipboard(on);
  RebuildClipboardOverlay();
}

bool TOverlayImageWidget::ShowsClipboard() const {
  return const_cast<TOverlayImageWidget*>(this)->ClipboardOverlay().Visible() && (Options & 1);
}

void TOverlayImageWidget::RebuildClipboardOverlay() {
  TOverlay& c = ClipboardOverlay();
  // A drag of the clipboard polygon cannot outlive its item.
  for (int i = 0; i < c.GetCount(); ++i)
    if (drag_.item == c.GetItem(i)) drag_ = {};
  c.Clear();
  XYfArr pts;
  int kind = 0;
  if (ReadClipboardPolygon(pts, kind)) {
    // The clipboard holds reference coordinates and overlays are drawn in pixels, so the points
    // are converted here. ClipboardItemChanged goes the opposite way.
    for (XYf& q : pts) q = RefToPix(q);
    c.vertexSize = 1;
    TOverlayPolygon* poly = c.AddPolygon(pts);
    poly->name = "pnts";
    poly->closed = kind == lkBracket;
    poly->selectable = true;
    poly->editMode = 3;
    // setChecked does not emit triggered, so bringing the check mark into line does not run
    // ToggleClosedPolygon and write the clipboard again.
    aClosed_->setChecked(poly->closed);
  }
  Invalidate();
}

// ---- popup menu ---------------------------------------------------------------------------------

QAction* TOverlayImageWidget::AddMenuEntry(QMenu* parent, const QString& caption, bool checked) {
  auto* a = new QAction(caption, parent);
  if (checked) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  parent->addAction(a);
  connect(a, &QAction::triggered, this, [this, a] { MenuClick(a); });
  return a;
}

QAction* TOverlayImageWidget::InsertMenuEntry(QMenu* parent, int index, bool checked, const QString& caption) {
  auto* a = new QAction(caption, parent);
  if (checked) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  const QList<QAction*> all = parent->actions();
  // A null position makes Qt append, which is what an index outside the menu leads to.
  parent->insertAction(index >= 0 && index < all.size() ? all[index] : nullptr, a);
  connect(a, &QAction::triggered, this, [this, a] { MenuClick(a); });
  return a;
}

void TOverlayImageWidget::BuildPopupMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName("PopupMenu");
  // The separator stays at the border between the "Edit" entries, which UpdatePopupMenu inserts in
  // front of it, and the fixed entries behind it.
  editSeparator_ = menu_->addSeparator();
  auto add = [&](QMenu* m, const char* caption, bool checkable = false) {
    QAction* a = AddMenuEntry(m, QString::fromUtf8(caption), false);
    a->setCheckable(checkable);
    return a;
  };
  // The caption, including the tab and the shortcut text, is the key by which FindMenuEntry,
  // MenuGroupIndex and MenuClick recognise an entry. A change here has to be made there too.
  add(menu_, "Add point to Clipboard\tCtrl+LMouse");
  add(menu_, "Reset Clipboard\tShift+Ctrl+RMouse");
  add(menu_, "Copy object");
  clipboardMenu_ = menu_->addMenu("Clipboard");
  for (const char* c : {"Copy X", "Copy Y", "Copy point", "Remove last point\tCtrl+RMouse",
                        "Move point\tShift+Ctrl+LMouse", "Insert point\tShift+LMouse",
                        "Remove point\tShift+RMouse", "Smooth", "Simplify", "Undo"})
    add(clipboardMenu_, c);
  aClosed_ = add(clipboardMenu_, "Closed polygon", true);
  add(clipboardMenu_, "Export");
  menu_->addSeparator();
  add(menu_, "Set measure origin");
  aMeasure_ = add(menu_, "Measure", true);
  aFreeze_ = add(menu_, "Freeze", true);
  aShowInfo_ = add(menu_, "Show info", true);
  menu_->addSeparator();
  add(menu_, "Copy shown image without graphics");
  add(menu_, "Save shown image without graphics");
  menu_->addSeparator();
  add(menu_, "Copy shown image with graphics");
  add(menu_, "Save shown image with graphics");
  menu_->addSeparator();
  add(menu_, "Paste");
  add(menu_, "Load from file...");
  menu_->addSeparator();
  menu_->addSeparator();
  add(menu_, "Show details", true)->setChecked(true);
  detailsMenu_ = menu_->addMenu("Details");
  refSysMenu_ = menu_->addMenu("Referencesystem");
  refSysGroup_ = new QActionGroup(this);
  refSysGroup_->setExclusive(true);
  menu_->addSeparator();
  add(menu_, "Info");
  add(menu_, "Show Histogram", true);
  add(menu_, "Show Pan View", true)->setChecked(true);
  add(menu_, "Auto Panning", true);
  add(menu_, "Pointing precision");
  add(menu_, "Help");
  // Has to come after the submenu and the action group exist, because the entry is added to both.
  AddReferenceSystem("Pixels", nullptr, nullptr);
}

QAction* TOverlayImageWidget::FindMenuEntry(const QString& caption) const {
  // The entries made for overlays, their items and reference systems carry those names: the
  // menu's own entries are looked for first, so that a name never stands for one of them.
  auto named = [](const QAction* a) {
    return a->property("zylEdit").isValid() || a->property("zylRefSys").isValid() ||
           a->property("zylDetailsOverlay").isValid();
  };
  std::function<QAction*(QMenu*, bool)> find = [&](QMenu* m, bool own) -> QAction* {
    for (QAction* a : m->actions()) {
      if ((!own || !named(a)) && a->text() == caption) return a;
      if (a->menu() && (!own || a->menu() != detailsMenu_))
        if (QAction* s = find(a->menu(), own)) return s;
    }
    return nullptr;
  };
  // The first pass sees only the menu's own entries; the second takes any entry with that caption.
  // Null is returned when neither finds one.
  if (QAction* a = find(menu_, true)) return a;
  return find(menu_, false);
}

int TOverlayImageWidget::MenuGroupIndex(int group) const {
  static const char* const first[12] = {"Add point to Clipboard\tCtrl+LMouse", "Set measure origin",
                                        "Copy shown image without graphics", "Copy shown image with graphics",
                                        "Paste", "Load from file...", "Save shown image without graphics",
                                        "Save shown image with graphics", "Show details", "Referencesystem",
                                        "Info", "Help"};
  if (group < 0 || group > 11) return -1;
  const QList<QAction*> all = menu_->actions();
  // The result is a position in the top-level menu, with separators and "Edit" entries counted, so
  // it is valid only until the menu changes. Group 11 gives the place of "Help".
  for (int i = 0; i < all.size(); ++i)
    if (all[i]->text() == QString::fromUtf8(first[group])) return i;
  return -1;
}

void TOverlayImageWidget::UpdatePopupMenu() {
  const bool E = IsEmpty();
  // Bit n of Options shows group n, with the same numbers as in MenuGroupIndex: bit 4 for "Paste",
  // bit 11 for "Help".
  auto B = [&](int n) { return (Options >> n) & 1; };
  // The press point is stored in image coordinates and the hit test takes screen coordinates, so
  // it is mapped back with the current zoom.
  const QPoint rs = FloorPoint(ImageToScreen(rightPressPoint_));
  const TScreenHit under = HitTestScreen(rs.x(), rs.y());
  XYfArr P;
  int kind = 0;
  // An absent polygon counts as one without points, which disables the commands that need some.
  const int np = ReadClipboardPolygon(P, kind) ? static_cast<int>(P.size()) : 0;
  auto set = [&](const char* caption, bool v, bool a) {
    if (QAction* e = FindMenuEntry(QString::fromUtf8(caption))) {
      e->setVisible(v);
      // A hidden entry is disabled as well, so it cannot be triggered while out of sight.
      e->setEnabled(v && a);
    }
  };
  set("Add point to Clipboard\tCtrl+LMouse", B(0), !E);
  set("Reset Clipboard\tShift+Ctrl+RMouse", B(0), !E);
  set("Clipboard", B(0), !E);
  set("Copy object", B(0), under.hit.found && under.overlayIndex >= 0);
  for (const char* c : {"Remove last point\tCtrl+RMouse", "Move point\tShift+Ctrl+LMouse",
                        "Insert point\tShift+LMouse", "Remove point\tShift+RMouse"})
    set(c, B(0), !E && np > 0);
  set("Smooth", B(0), !E && np >= 3);
  set("Simplify", B(0), !E && np >= 3);
  set("Undo", B(0), !E && !undo_.empty());
  set("Export", B(0), !E && np > 0 && IsOwnClipboardText());
  for (const char* c : {"Copy X", "Copy Y", "Copy point", "Closed polygon"}) set(c, true, true);
  set("Set measure origin", B(1), !E);
  set("Measure", B(1), !E);
  set("Show info", B(1), !E);
  set("Freeze", B(1), !E && IsMeasuring());
  set("Copy shown image without graphics", B(2), !E);
  set("Copy shown image with graphics", B(3), !E && HasGraphics());
  set("Paste", B(4), Bitmap() && ClipboardHasBitmap());
  set("Load from file...", B(5), Bitmap() || OnLoadBitmap);
  set("Save shown image without graphics", B(6), !E);
  set("Save shown image with graphics", B(7), !E && HasGraphics());
  set("Referencesystem", B(9), !refSys_.empty());
  set("Info", B(10), !E);
  set("Show Histogram", Bitmap() && Bitmap()->PixelFormat() == pf8bit, !E);
  set("Auto Panning", true, true);
  set("Help", B(11), HelpTopicExists(HelpPath, HelpTopic));
  FindMenuEntry("Show details")->setChecked(ShowOverlays());
  FindMenuEntry("Show Histogram")->setChecked(ShowHistogram);
  FindMenuEntry("Show Pan View")->setChecked(showPanView_);
  FindMenuEntry("Auto Panning")->setChecked(gAutoPanning);

  // The "Edit" entries of the previous popup go.
  for (QAction* a : menu_->actions()) {
    // actions() returns a copy of the list, so entries can be removed during the loop. It stops at
    // the separator, before the fixed entries.
    if (a == editSeparator_) break;
    menu_->removeAction(a);
    a->deleteLater();
  }
  // One "Edit" entry per overlay hit at the right-press point, the last-attached on top.
  if (OnEditOverlay) {
    const TIntRect g = RoundedRegion();
    const XYf scale{g.Height() > 0 ? float(PaintHeight()) / g.Height() : 1.0f,
                    g.Width() > 0 ? float(PaintWidth()) / g.Width() : 1.0f};
    int made = 0;
    // Counting down puts the overlay attached last at the top, and made doubles as the insert
    // position. At most ten entries are created.
    for (int i = OverlayCount() - 1; i >= 0 && made < 10; --i) {
      TOverlay* o = GetOverlay(i);
      if (!o->Visible() || !o->ItemAt(rightPressPoint_, scale)) continue;
      if (OnCanEditOverlay && !OnCanEditOverlay(*this, o)) continue;
      QAction* a = InsertMenuEntry(menu_, made, false, Q(FormatLocal("%s %s", "Edit", o->name.c_str())));
      // The index is stored and not a pointer. MenuClick checks it against the current count, as
      // the overlays may have changed by then.
      a->setData(i);
      a->setProperty("zylEdit", true);
      ++made;
    }
  }
  // "Details": one submenu per overlay with items, one entry per distinct item name.
  QAction* details = detailsMenu_->menuAction();
  if (B(8)) {
    for (QAction* a : detailsMenu_->actions()) {
      detailsMenu_->removeAction(a);
      if (a->menu())
        a->menu()->deleteLater();  // owns its entries and its menu action
      else
        a->deleteLater();
    }
    for (int i = 0; i < OverlayCount(); ++i) {
      TOverlay* o = GetOverlay(i);
      if (o->GetCount() == 0) continue;
      QMenu* sub = detailsMenu_->addMenu(Q(o->name));
      // The submenu remembers the overlay by name and looks it up when it opens, so an overlay
      // that has since been detached is simply not found.
      const QString oname = Q(o->name);
      connect(sub, &QMenu::aboutToShow, this, [this, oname] {
        if (TOverlay* t = FindOverlay(oname.toStdString())) SetHighlightedOverlay(t);
      });
      std::vector<std::string> seen;
      for (int k = 0; k < o->GetCount(); ++k) {
        TOverlayItem* it = o->GetItem(k);
        // Items that share a name share one entry, which shows the state of the first of them: A,
        // A, B makes two entries.
        if (std::find(seen.begin(), seen.end(), it->name) != seen.end()) continue;
        seen.push_back(it->name);
        QAction* a = AddMenuEntry(sub, Q(it->name), false);
        a->setCheckable(true);
        a->setChecked(it->GetVisible());
        a->setProperty("zylDetailsOverlay", oname);
      }
    }
  }
  // An option switched off hides the submenu. Switched on but without any overlay items, it stays
  // visible and is greyed out.
  details->setVisible(B(8));
  details->setEnabled(B(8) && OverlayCount() > 0 && !detailsMenu_->actions().isEmpty());
}

void TOverlayImageWidget::MenuClick(QAction* entry) {
  if (!entry) return;
  SetHighlightedOverlay(nullptr);
  const XYf r = rightPressPoint_;
  const QString c = entry->text();
  // Errors from loading, saving or a callback end in a message box here, since an exception must
  // not travel through Qt's signal delivery.
  try {
    // Generated entries are recognised by their properties before captions are compared, so an
    // overlay item named "Paste" does not run the command of that name.
    if (entry->property("zylEdit").toBool() && c.startsWith("Edit ")) {
      const int i = entry->data().toInt();
      if (OnEditOverlay && i >= 0 && i < OverlayCount()) OnEditOverlay(*this, GetOverlay(i));
    } else if (entry->property("zylRefSys").toBool()) {
      SetReferenceSystem(c.toStdString());
      RebuildClipboardOverlay();
    } else if (entry->property("zylDetailsOverlay").isValid()) {
      const std::string oname = entry->property("zylDetailsOverlay").toString().toStdString();
      const std::string iname = c.toStdString();
      TOverlay* last = nullptr;
      for (int i = 0; i < OverlayCount(); ++i) {
        TOverlay* o = GetOverlay(i);
        if (o->name != oname) continue;
        // The check mark applies to all items of that name in all overlays of that name, matching
        // the way the entries were merged.
        for (int k = 0; k < o->GetCount(); ++k)
          if (o->GetItem(k)->name == iname) o->GetItem(k)->SetVisible(entry->isChecked());
        last = o;
      }
      if (last) SetHighlightedOverlay(last);
      Invalidate();
    } else if (c == "Set measure origin") {
      SetMeasureOrigin(r);
      // Both ends start at the clicked point, so the line has no length until the mouse moves.
      SetMeasureEnd(r);
    } else if (c == "Measure") {
      SetMeasure(entry->isChecked());
      SetMeasureEnd(measureOrigin_);
    } else if (c == "Freeze") {
      SetFreeze(entry->isChecked());
    } else if (c == "Show info") {
      SetShowInfo(entry->isChecked());
    } else if (c == "Copy shown image without graphics") {
      CopyToClipboard(true);
    } else if (c == "Copy shown image with graphics") {
      Repaint();
      // The bitmap is null when there is no image, and the clipboard then keeps its content.
      if (auto b = GetScreenBitmap()) CopyBitmapToClipboard(*b);
    } else if (c == "Paste") {
      PasteFromClipboard();
    } else if (c == "Load from file...") {
      LoadFromFileDialog();
    } else if (c == "Save shown image without graphics") {
      auto b = GetShownBitmap();
      // A null bitmap is passed on as it is, because SaveBitmapDialog returns at once for it.
      SaveBitmapDialog(b.get());
    } else if (c == "Save shown image with graphics") {
      auto b = GetScreenBitmap();
      SaveBitmapDialog(b.get());
    } else if (c == "Add point to Clipboard\tCtrl+LMouse") {
      AddClipboardPoint(PixToRef(r));
    } else if (c == "Reset Clipboard\tShift+Ctrl+RMouse") {
      SetClipboardPolygon(std::string(), true, false);
    } else if (c == "Copy X" || c == "Copy Y" || c == "Copy point") {
      const XYf q = PixToRef(r);
      const std::string t = c == "Copy X"   ? FormatLocal("%g", double(q.x))
                            : c == "Copy Y" ? FormatLocal("%g", double(q.y))
                                            : FormatLocal("%g;%g", double(q.x), double(q.y));
      SetClipboardPolygon(t, true, false);
    } else if (c == "Copy object") {
      const QPoint s = FloorPoint(ImageToScreen(r));
      if (TOverlayItem* it = ItemAtScreen(s.x(), s.y())) CopyObject(it);
    } else if (c == "Smooth") {
      SmoothClipboardPolygon();
    } else if (c == "Simplify") {
      SimplifyClipboardPolygon();
    } else if (c == "Undo") {
      UndoClipboard();
    } else if (c == "Closed polygon") {
      ToggleClosedPolygon();
    } else if (c == "Show Histogram") {
      ShowHistogram = entry->isChecked();
      // The histogram lies on top of the picture, so the kept frame remains valid and a repaint is
      // enough.
      Transient();
    } else if (c == "Show Pan View") {
      SetShowPanView(entry->isChecked());
    } else if (c == "Auto Panning") {
      gAutoPanning = entry->isChecked();
    } else if (c == "Export") {
      ExportClipboard();
    } else if (c == "Remove last point\tCtrl+RMouse") {
      RemoveLastClipboardPoint();
    } else if (c == "Move point\tShift+Ctrl+LMouse") {
      MoveClipboardPoint(PixToRef(r));
    } else if (c == "Insert point\tShift+LMouse") {
      InsertClipboardPoint(PixToRef(r));
    } else if (c == "Remove point\tShift+RMouse") {
      RemoveClipboardPoint(PixToRef(r));
    } else if (c == "Info") {
      ShowBitmapInfo();
    } else if (c == "Pointing precision") {
      int32_t n = HitTolerance();
      if (InputInteger("Pointing precision", Q(FormatLocal("%s [%d..%d]", "Pixels", 3, 10)), n, this))
        SetHitTolerance(n);
    } else if (c == "Help") {
      ShowHelpTopic(HelpPath, HelpTopic);
    } else if (c == "Show details") {
      SetShowOverlays(entry->isChecked());
    }
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()), this);
  }
}

}  // namespace zyl
