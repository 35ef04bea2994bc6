// The on-screen overlay image: a paint box that is also the overlay image it shows.  The
// headless core (TOverlayImage) keeps bitmap, region, overlays and rendering; this widget
// adds the zoom history, panning, the pan view, the histogram, the mouse (zoom band, item
// drags, clipboard-polygon gestures), measuring, reference systems, the clipboard polygon
// and the popup menu.  User-interface thread only.
#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationSubscribers.h"
#include "views/OverlayImage.h"
#include "views/ui/ScreenRateCall.h"

class QAction;
class QActionGroup;
class QMenu;

namespace zyl {

class TOverlayImageWidget;

enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
// Shift-state bits beyond ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle.
constexpr TShiftState ssDouble = 64;

// The pixel under the cursor: format code, then up to three value bytes (grey; or blue,
// green, red in memory order).
struct TPixel {
  uint8_t format = 0;
  uint8_t v[3] = {0, 0, 0};
  bool operator==(const TPixel&) const = default;
};

// Converts a point in place between pixels and a named reference system.
using TRefSysConvert = std::function<void(TOverlayImageWidget& sender, const std::string& name, XYf& point)>;

// The miniature of the whole bitmap with the shown region marked; shown while zoomed.
class TPanView : public QWidget {
  Q_OBJECT
 public:
  explicit TPanView(TOverlayImageWidget* image);
  // Moves and sizes itself after the paint box (top or bottom edge).
  void Place();
  bool AtBottom() const { return atBottom_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  TOverlayImageWidget* image_;
  bool atBottom_ = false;
};

class TOverlayImageWidget : public QWidget, public TOverlayImage {
  Q_OBJECT
 public:
  explicit TOverlayImageWidget(QWidget* parent = nullptr, TBitmap* bitmap = nullptr);
  ~TOverlayImageWidget() override;

  // ---- display, zoom and pan ----
  void SetBitmap(TBitmap* bitmap) override;
  // 3D mode: a control made by View3DClass (the scene view) takes the paint box's place in
  // its parent; Show3DBitmap hands it each new bitmap.  Neither is set by default.
  std::function<std::unique_ptr<QWidget>(QWidget* owner)> View3DClass;
  std::function<void(QWidget& scene, TBitmap* bitmap)> Show3DBitmap;
  void Set3DMode(bool on);
  bool Is3DMode() const { return sceneView_ != nullptr; }
  QWidget* SceneView() const { return sceneView_.get(); }
  TPixelFormat PastePixelFormat = pf32bit;
  std::string SaveFolder;
  std::string HelpPath, HelpTopic;
  bool ShowHistogram = false;
  // (sender, file name, bitmap slot: may be replaced).
  std::function<void(TOverlayImageWidget&, const std::string&, TBitmap*&)> OnLoadBitmap;

  static constexpr int kMaxZoomDepth = 20;
  int ZoomDepth() const { return static_cast<int>(history_.size()); }
  int LockDepth() const { return lockDepth_; }
  // The whole bitmap, history and lock cleared.
  void Unzoom();
  void ZoomTo(const Box2f& region);
  void ZoomBack();
  void LockZoom() { lockDepth_ = ZoomDepth(); }
  void ZoomAndLock(const Box2f& region);
  void UnlockZoom(bool goBack);
  // Moves the region by an image offset, kept inside the bitmap; no OnRegionChanged.
  void PanBy(XYf offset);
  // Pans by 20 % of the region when (X, Y) lies in the 5 % margins (only when zoomed and the
  // process-wide auto-panning flag is on).
  void AutoPan(int X, int Y);
  static bool AutoPanning();
  static void SetAutoPanning(bool on);
  // The region a rubber band between two screen corners would show.
  Box2f BandRegion(QPoint a, QPoint b) const;
  // Zooms in (factor > 1) or out around a screen point; out goes back the history first.
  void ZoomAt(QPoint screen, double factor);
  // One image pixel per screen pixel around the region's centre.
  void ZoomOneToOne();
  bool ShowPanView() const { return showPanView_; }
  void SetShowPanView(bool on);
  TPanView* PanView() const { return panView_; }

  // New bitmaps owned by the caller; null without a bitmap.
  std::unique_ptr<TBitmap> GetShownBitmap() const;
  std::unique_ptr<TBitmap> GetScreenBitmap();
  void CopyToClipboard(bool shownOnly);
  void PasteFromClipboard();
  void LoadFromFileDialog();
  void SaveBitmapDialog(const TBitmap* bitmap);
  void ShowBitmapInfo();
  // Paints now.
  void Repaint();
  // Asks for a repaint of the changed picture.  Repaints come at most as often as the screen
  // shows pictures: one asked for sooner waits for the screen's next frame, however many
  // changes arrive meanwhile.
  void ScheduleRepaint();
  // The time between two repaints of changed pictures (the screen's frame time).
  std::chrono::microseconds RepaintInterval() const;
  // The whole picture as painted (image, overlays, measure line, band, preview, histogram).
  void PaintTo(QImage& target);

  static bool PointInRect(QPoint p, const TIntRect& r) {
    return r.left < p.x() && p.x() < r.right && r.top < p.y() && p.y() < r.bottom;
  }
  static bool SamePoint(QPoint a, QPoint b) { return a == b; }
  static QPoint FloorPoint(XYf p);
  static QPoint RoundPoint(XYf p);

  // ---- mouse, measuring, reference systems ----
  std::function<bool(TOverlayImageWidget&, TMouseButton, TShiftState, XYf)> OnBeforeMouseDown, OnBeforeMouseUp;
  std::function<void(TOverlayImageWidget&, TMouseButton, TShiftState, int, int)> OnMouseDown, OnMouseUp;
  std::function<void(TOverlayImageWidget&, TShiftState, int, int)> OnMouseMove;
  std::function<void(TOverlayImageWidget&, TOverlayItem*)> OnItemMoved;
  std::function<void(TOverlayImageWidget&)> OnReferenceSystemChanged;
  std::function<void(TOverlayImageWidget&, TOverlay*)> OnEditOverlay;
  std::function<bool(TOverlayImageWidget&, TOverlay*)> OnCanEditOverlay;

  virtual void MouseDown(TMouseButton button, TShiftState shift, int X, int Y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int X, int Y);
  virtual void MouseMove(TShiftState shift, int X, int Y);

  struct TScreenHit {
    THitInfo hit;
    TOverlay* overlay = nullptr;
    int overlayIndex = -1;  // -1 for the clipboard overlay
  };
  TScreenHit HitTestScreen(int X, int Y) const;
  TOverlayItem* ItemAtScreen(int X, int Y) const { return HitTestScreen(X, Y).hit.item; }
  TScreenHit DraggableItemAt(int X, int Y) const;
  std::string ItemPathAt(int X, int Y) const;
  TPixel GetPixelAt(int row, int column) const;
  static std::string PixelText(const TPixel& pixel);
  // (x decimals, y decimals); (−1, −1) without a bitmap.
  std::pair<int, int> GetDecimals() const;

  void SetMeasureOrigin(XYf p);
  void SetMeasureEnd(XYf p);
  XYf MeasureOrigin() const { return measureOrigin_; }
  XYf MeasureEnd() const { return measureEnd_; }
  bool IsMeasuring() const;
  void SetMeasure(bool on);
  bool IsFrozen() const;
  void SetFreeze(bool on);
  bool IsShowingInfo() const;
  void SetShowInfo(bool on);
  const std::string& GetStatusText() const { return statusText_; }
  void SetStatusText(const std::string& text);

  void AddReferenceSystem(const std::string& name, TRefSysConvert pixToRef, TRefSysConvert refToPix);
  void ClearReferenceSystems();
  std::string GetReferenceSystem() const;
  void SetReferenceSystem(const std::string& name);
  std::vector<std::string> ReferenceSystemNames() const;
  XYf PixToRef(XYf p) override;
  XYf RefToPix(XYf p) override;

  XYf PressPoint() const { return pressPoint_; }
  XYf RightPressPoint() const { return rightPressPoint_; }
  bool BandActive() const { return band_; }
  bool Panning() const { return panning_; }
  TOverlayItem* DraggedItem() const { return drag_.item; }

  // ---- clipboard polygon ----
  uint32_t ClipboardImageId() const { return clipboardId_; }
  bool HasClipboardHandler() const override { return true; }
  std::string GetClipboardText() const override;
  bool IsOwnClipboardText() const;
  bool ReadClipboardPolygon(XYfArr& points, int& kind) const;
  void SetClipboardPolygon(const std::string& text, bool clearUndo, bool plain);
  void SetClipboardText(const std::string& text) override { SetClipboardPolygon(text, true, false); }
  void AddClipboardPoint(XYf p);
  void RemoveLastClipboardPoint();
  void MoveClipboardPoint(XYf p);
  void InsertClipboardPoint(XYf p);
  void RemoveClipboardPoint(XYf p);
  void SmoothClipboardPolygon();
  void SimplifyClipboardPolygon();
  void UndoClipboard();
  void CopyObject(TOverlayItem* item);
  void ExportClipboard();
  void ToggleClosedPolygon();
  void SetShowClipboard(bool on);
  bool ShowsClipboard() const;
  void RebuildClipboardOverlay();
  const std::vector<std::string>& UndoList() const { return undo_; }

  // ---- popup menu ----
  QMenu* PopupMenu() const { return menu_; }
  virtual void UpdatePopupMenu();
  void MenuClick(QAction* entry);
  QAction* AddMenuEntry(QMenu* parent, const QString& caption, bool checked);
  QAction* InsertMenuEntry(QMenu* parent, int index, bool checked, const QString& caption);
  // Position of the first entry of an option group 0..11; −1 otherwise.
  int MenuGroupIndex(int group) const;
  // The entry of the menu (or its submenus) with this caption; null when none.
  QAction* FindMenuEntry(const QString& caption) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  struct TRefSys {
    std::string name;
    TRefSysConvert pixToRef, refToPix;
    QAction* entry = nullptr;
  };
  struct TDrag {
    TOverlayItem* item = nullptr;
    int kind = 0, vertex = -1;
    TVertices work;
  };

  void SetShownRegion(const Box2f& region, bool notify = true);
  void UpdatePanView();
  void DrawHistogram(QPainter& p, const QRect& r) const;
  void DrawPreview(QPainter& p) const;
  void DrawTransient(QPainter& p);
  // Repaints only what the gestures draw over the kept picture.
  void Transient();
  void ChangeWorkingCopy(XYf p, XYf q, TShiftState shift);
  void ClipboardItemChanged(TOverlayItem* item);
  void WritePolygon(const XYfArr& points, int kind, bool clearUndo, bool plain);
  bool EditPolygon(const std::function<void(XYfArr&, int&)>& edit);
  std::string MeasureText();
  std::string PositionText(XYf p, int X, int Y);
  void BuildPopupMenu();
  void FollowClipboard(bool on);
  TRefSys* CheckedRefSys();
  void PopupAt(QPoint global);

  std::vector<Box2f> history_;
  int lockDepth_ = 0;
  int historyW_ = 0, historyH_ = 0;
  bool showPanView_ = true;
  TPanView* panView_ = nullptr;
  QImage frame_;  // bitmap and overlays as last rendered
  QImage shown_;  // the kept picture with the gesture graphics
  bool baseValid_ = false;
  TScreenMap baseMap_;
  TScreenRateCall repaint_{this, [this] { update(); }};

  bool band_ = false;
  QPoint bandA_, bandB_;
  bool panning_ = false;
  XYf pressPoint_{0, 0}, rightPressPoint_{0, 0}, lastPoint_{0, 0};
  TDrag drag_;
  Qt::CursorShape ownCursor_ = Qt::ArrowCursor;

  XYf measureOrigin_{0, 0}, measureEnd_{0, 0};
  std::pair<int, int> decimalsAtOrigin_{0, 0};
  std::string statusText_;
  std::vector<TRefSys> refSys_;
  // The checked system; menu clicks move the radio mark before the handler runs, so the
  // conversions go by this index.
  size_t refChecked_ = 0;

  uint32_t clipboardId_ = 0;
  std::vector<std::string> undo_;
  bool following_ = false;  // subscribed to the clipboard monitor

  QMenu* menu_ = nullptr;
  std::unique_ptr<QWidget> sceneView_;  // while in 3D mode
  QAction* editSeparator_ = nullptr;
  QMenu* clipboardMenu_ = nullptr;
  QMenu* detailsMenu_ = nullptr;
  QMenu* refSysMenu_ = nullptr;
  QActionGroup* refSysGroup_ = nullptr;
  QAction *aMeasure_ = nullptr, *aFreeze_ = nullptr, *aShowInfo_ = nullptr, *aClosed_ = nullptr;
};

}  // namespace zyl
