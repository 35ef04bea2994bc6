// TMaskImage: the view in which a template is taught.  It shows the template image and an
// 8-bit mask painted with a brush (Ctrl + left button masks, Shift + left button unmasks),
// a centre mark, a sub box and a clip box, the marks movable with Alt + drag.
#pragma once

#include <functional>
#include <memory>

#include "foundation/NotificationSubscribers.h"
#include "foundation/XBitmap.h"
#include "views/Overlay.h"
#include "views/ui/OverlayImageWidget.h"

class QAction;

namespace zyl {

class TOverlay;

class TMaskImage : public TOverlayImageWidget {
  Q_OBJECT

 public:
  explicit TMaskImage(QWidget* parent = nullptr, TBitmap* bitmap = nullptr);
  ~TMaskImage() override;

  // Shows a copy of the bitmap (none: an empty picture), fits the mask to it and unmasks all.
  void SetBitmap(TBitmap* bitmap) override;
  // The shown template image (empty when none).
  TBitmap& Shown() { return *shown_; }
  // A copy of the 8-bit mask (none: empty); a mask of another size than the shown image is
  // resized to it and the centre and boxes are placed anew.
  void SetMask(const TBitmap* mask);
  const TBitmap& Mask() const { return *mask_; }
  // Pixels of value 0.
  int MaskedCount() const;
  // Black pixels paint, white ones leave the mask alone; not owned (none: no painting).
  void SetBrush(const TBitmap* brush);
  const TBitmap* Brush() const { return brush_; }
  void SetCenter(XYf center);
  XYf Center() const { return center_; }
  void SetSubBoxActive(bool on);
  void SetClipBoxActive(bool on);
  bool SubBoxActive() const { return subActive_; }
  bool ClipBoxActive() const { return clipActive_; }
  void SetSubBox(Box2i box);
  void SetClipBox(Box2i box);
  Box2i SubBox() const { return subBox_; }
  Box2i ClipBox() const { return clipBox_; }
  // 1 keeps the sub box inside the clip box while both are active.
  void SetBoxMode(uint8_t mode);
  void ResetMask();
  void InvertMask();
  // One brush stamp centred on the pixel (row, column) in the current paint mode.
  void PaintMaskAt(XYi pixel);
  // 0 off, 1 mask, 2 unmask.
  void SetPaintMode(int mode);
  int PaintMode() const { return paintMode_; }
  bool Painting() const { return painting_; }
  // The keyboard subscription's callback: Shift alone unmasks, Control alone masks, no
  // modifier or button switches painting off.
  void KeyboardChanged(uint16_t key, TShiftState state);
  TOverlay& MaskOverlay() { return *overlay_; }

  // Called after every change of mask pixels and of the centre.
  std::function<void(TMaskImage&)> OnMaskChanged;
  std::function<void(TMaskImage&)> OnCenterChanged;

  // The popup entries, in their order.
  QAction* aMask = nullptr;
  QAction* aUnmask = nullptr;
  QAction* aSetCenter = nullptr;
  QAction* aResetMask = nullptr;
  QAction* aInvertMask = nullptr;
  // The image position of the right click that opened the popup.
  XYf MenuPoint() const { return menuPoint_; }
  void SetMenuPoint(XYf p) { menuPoint_ = p; }

  void MouseDown(TMouseButton button, TShiftState shift, int X, int Y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int X, int Y) override;
  void MouseMove(TShiftState shift, int X, int Y) override;
  void UpdatePopupMenu() override;

  // Box helpers: min/max ordering, and fitting a into b (moved inside, then cut to b).
  static Box2i OrderBox(Box2i b);
  static Box2i FitBox(Box2i a, Box2i b);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The mask over the image, under the overlays: ((image xor fuchsia) and mask) xor fuchsia,
  // bit by bit, so 0 shows fuchsia, 255 the image and greys between combine.
  bool DrawsOverImage() const override;
  void DrawOverImage(QPainter& painter, const QRect& to, const QRect& from) override;

 private:
  Box2i MaskBounds() const;
  void RebuildCenter();
  void RebuildBox(const char* name, Box2i box, bool visible, TOverlayColor color);
  void FitSubIntoClip();
  void StampAt(XYf p, int mode);
  void ItemMoved(TOverlayItem* item);
  XYi PixelAt(int X, int Y) const;

  std::unique_ptr<TBitmap> shown_;
  std::unique_ptr<TBitmap> mask_;
  std::unique_ptr<TOverlay> overlay_;
  const TBitmap* brush_ = nullptr;
  uint8_t boxMode_ = 0;
  XYf center_{1, 1};
  bool subActive_ = false, clipActive_ = false;
  Box2i subBox_{{0, 0}, {0, 0}}, clipBox_{{0, 0}, {0, 0}};
  XYi cursor_{0, 0};
  int paintMode_ = 0;
  bool painting_ = false;
  bool hover_ = false;
  XYf menuPoint_{0, 0};
};

}  // namespace zyl
