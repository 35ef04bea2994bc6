// The headless core of an image display: the shown bitmap and region, the attached
// overlays, the mapping between image and screen pixels, and the rendering of bitmap and
// overlays onto a raster image.  The widget that shows it on screen builds on top.
// No Qt header here (script units include it); QImage and QPainter are only declared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XBitmap.h"
#include "views/Overlay.h"

class QImage;
class QRect;
class QPainter;

namespace zyl {

struct TIntRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TIntRect&) const = default;
};

// Image ↔ screen mapping of a rounded region into a destination rectangle.
struct TScreenMap {
  TIntRect region;  // left = first column, top = first row, exclusive right/bottom
  TIntRect dest;
  // Screen (X horizontal, Y vertical) of an image point (x row, y column).
  XYf ImageToScreen(XYf p) const {
    // At one screen pixel per image pixel the scaling is exact and left out.
    const int cw = region.right - region.left, rh = region.bottom - region.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const double u = p.y + 0.5 - region.left, v = p.x + 0.5 - region.top;
    const double X = cw == 0 ? dest.left : (cw == dw ? u : u * dw / cw) + dest.left;
    const double Y = rh == 0 ? dest.top : (rh == dh ? v : v * dh / rh) + dest.top;
    return {static_cast<float>(X), static_cast<float>(Y)};
  }
  // False (p unchanged) when the destination has no width or height.
  bool ScreenToImage(float X, float Y, XYf& p) const;
  // Screen pixels per image pixel along x (rows) and y (columns).
  XYf Scale() const;
};

// The option word of an overlay image: bit n shows a group of popup-menu entries.
namespace overlayoption {
constexpr uint16_t ClipboardPolygon = 1 << 0;  // clipboard polygon editing
constexpr uint16_t MeasureInfo = 1 << 1;       // measuring and info
constexpr uint16_t CopyImage = 1 << 2;         // copy shown image without graphics
constexpr uint16_t CopyWithGraphics = 1 << 3;
constexpr uint16_t Paste = 1 << 4;
constexpr uint16_t LoadFromFile = 1 << 5;
constexpr uint16_t SaveImage = 1 << 6;         // save shown image without graphics
constexpr uint16_t SaveWithGraphics = 1 << 7;
constexpr uint16_t Details = 1 << 8;
constexpr uint16_t ReferenceSystem = 1 << 9;
constexpr uint16_t Info = 1 << 10;
constexpr uint16_t Help = 1 << 11;
// At creation: measuring, copy and save of the shown image.
constexpr uint16_t Default = MeasureInfo | CopyImage | SaveImage;
}  // namespace overlayoption

class TOverlayImage {
 public:
  // The bitmap is not owned and may be null.
  explicit TOverlayImage(TBitmap* bitmap = nullptr);
  virtual ~TOverlayImage();
  TOverlayImage(const TOverlayImage&) = delete;
  TOverlayImage& operator=(const TOverlayImage&) = delete;

  std::string Name;
  uint16_t Options = overlayoption::Default;  // overlayoption bits
  bool KeepAspect = true;
  // Called whenever the image needs repainting; the widget layer sets it.
  std::function<void(TOverlayImage&)> OnInvalidate;
  std::function<void(TOverlayImage&, const Box2f&)> OnRegionChanged;

  TBitmap* Bitmap() const { return bitmap_; }
  // Stores the bitmap; a size change shows the whole bitmap again.
  virtual void SetBitmap(TBitmap* bitmap);
  bool IsEmpty() const { return !bitmap_ || bitmap_->Empty(); }
  void SetOptions(uint16_t options);
  void Invalidate();

  // The size of the surface drawn on (the paint box); the destination follows it.
  void SetPaintSize(int width, int height);
  int PaintWidth() const { return paintW_; }
  int PaintHeight() const { return paintH_; }

  // Region shown: corners limited to the bitmap; raises OnRegionChanged unless `notify` is
  // false (panning moves the region without the event).
  void SetRegion(const Box2f& region, bool notify = true);
  const Box2f& GetRegion() const { return region_; }
  // The whole bitmap (a 1 × 1 region when empty).
  void Unzoom();
  TIntRect RoundedRegion() const;
  TIntRect GetDestRect() const;
  TScreenMap ScreenMap() const;
  XYf ImageToScreen(XYf p) const { return ScreenMap().ImageToScreen(p); }
  // p unchanged when the destination rectangle has no width.
  void ScreenToImage(float X, float Y, XYf& p) const { ScreenMap().ScreenToImage(X, Y, p); }

  // Shows an overlay kept alive elsewhere (a list or a widget that owns it).
  void AddOverlay(TOverlay* overlay);
  // Shows an overlay and keeps a share of it until it is removed or the view goes.
  void AddOverlay(std::shared_ptr<TOverlay> overlay);
  // Stops showing it (and drops the view's share).
  void RemoveOverlay(TOverlay* overlay);
  // Removes every overlay of that name.
  void DeleteOverlay(const std::string& name);
  TOverlay* FindOverlay(const std::string& name) const { return overlays_.Find(name); }
  int IndexOfOverlay(const std::string& name) const { return overlays_.IndexOf(name); }
  int OverlayCount() const { return overlays_.Count(); }
  TOverlay* GetOverlay(int index) const { return overlays_.GetOverlay(index); }
  // Whether the view holds a share of it.
  bool OwnsOverlay(const TOverlay* overlay) const;
  // Detaches every overlay and drops the view's shares.
  void ClearOverlays();
  bool HasGraphics() const;
  // Called by a dying overlay.
  void ForgetOverlay(TOverlay* overlay);

  bool ShowOverlays() const { return showOverlays_; }
  void SetShowOverlays(bool on);
  TOverlay* HighlightedOverlay() const { return highlighted_; }
  void SetHighlightedOverlay(TOverlay* overlay);
  // The clipboard polygon's overlay ("Clipboard"), owned, never in the list; drawn when
  // ShowClipboard and option bit 0 are set.
  TOverlay& ClipboardOverlay() { return *clipboard_; }
  bool ShowClipboard = true;

  // A point between image pixels and the view's checked reference system (unchanged while
  // that is "Pixels"; the view without reference systems is always in pixels).
  virtual XYf PixToRef(XYf p) { return p; }
  virtual XYf RefToPix(XYf p) { return p; }

  // The clipboard as this view reads and writes it.  A view on screen keeps its clipboard
  // polygon tagged with itself and reads back only its own or plain texts; the core view has
  // no clipboard of its own (tools then use the system clipboard).
  virtual bool HasClipboardHandler() const { return false; }
  virtual std::string GetClipboardText() const { return {}; }
  virtual void SetClipboardText(const std::string& text) { (void)text; }

  // Paints the whole surface (background, image region, overlays) into `target`, whose
  // size becomes the paint size.  "No image" is drawn without a bitmap.
  void RenderTo(QImage& target);
  // Draws the attached overlays (and the clipboard overlay) with the current mapping.
  void DrawOverlays(QPainter& painter) const;
  // Drawn over the image, under the overlays: the image's destination rectangle `to` shows its
  // pixels `from` (a view that draws nothing here keeps the faster combined path).
  virtual bool DrawsOverImage() const { return false; }
  virtual void DrawOverImage(QPainter& painter, const QRect& to, const QRect& from) {
    (void)painter, (void)to, (void)from;
  }
  // Microseconds of the last RenderTo.
  int64_t PaintTime() const { return paintTime_; }

 private:
  // The overlays drawn, in order: the shown or highlighted ones, then the clipboard's.
  std::vector<const TOverlay*> ShownOverlays() const;

  TBitmap* bitmap_ = nullptr;
  int rememberedW_ = 0, rememberedH_ = 0;
  int paintW_ = 0, paintH_ = 0;
  Box2f region_{{0, 0}, {1, 1}};
  TOverlayList overlays_;
  std::vector<std::shared_ptr<TOverlay>> shares_;  // the shown overlays the view keeps alive
  TOverlay* highlighted_ = nullptr;
  bool showOverlays_ = true;
  std::unique_ptr<TOverlay> clipboard_;
  int64_t paintTime_ = 0;
};

}  // namespace zyl
