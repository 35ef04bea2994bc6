// The frame that shows one image of the system: a caption panel, the overlay image and a
// status bar with the image's size, depth and file name.
#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include "views/ui/OverlayImageWidget.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace zyl {

class TOverlayImageView : public QFrame {
  Q_OBJECT
 public:
  explicit TOverlayImageView(QWidget* parent = nullptr);
  ~TOverlayImageView() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // A narrow caption panel: 18 pixels high instead of 24.
  bool ToolboxCaption() const;
  void SetToolboxCaption(bool on);
  bool ShowCaption() const;
  void SetShowCaption(bool on);
  bool ShowStatusBar() const;
  void SetShowStatusBar(bool on);
  bool ShowPath() const;
  void SetShowPath(bool on);
  bool ShowOptions() const;
  void SetShowOptions(bool on);

  TOverlayImageWidget* OverlayImage() const { return image_; }
  QLabel* PanelCaption() const { return caption_; }
  QStatusBar* StatusBar() const { return status_; }
  QString StatusPanelText(int panel) const;

  // (sender view, position in the checked reference system, pixel, item path text).
  std::function<void(TOverlayImageView&, const XYf&, const TPixel&, const std::string&)> OnOverlayImageMouseMove;
  std::function<void(TOverlayImageView&, const std::string&)> OnOverlayImageMouseMoveInfo;
  // The measured line: start the origin, direction end − origin (reference system).
  std::function<void(TOverlayImageView&, const Lin2f&)> OnOverlayImageMeasure;
  std::function<void(TOverlayImageView&)> OnChanged;

  TBitmap* GetBitmap() const { return image_->Bitmap(); }
  // Shows the bitmap at once; the status bar follows when the event loop runs (once for
  // all the bitmaps set until then).
  void SetBitmap(TBitmap* bitmap);
  void UpdateStatus();
  int OverlayCount() const { return image_->OverlayCount(); }
  TOverlay* GetOverlay(int index) const { return image_->GetOverlay(index); }
  void AddOverlay(TOverlay* overlay) { image_->AddOverlay(overlay); }
  void AddOverlay(std::shared_ptr<TOverlay> overlay) { image_->AddOverlay(std::move(overlay)); }
  // Clears the items of every attached overlay; the overlays stay attached.
  void ClearOverlayItems();
  void ClearOverlays() { image_->ClearOverlays(); }
  void Invalidate() { image_->Invalidate(); }
  void Update() { image_->Repaint(); }
  // Bits per pixel; −1 for device and custom formats.
  static int PixelFormatToBits(TPixelFormat format);
  // The overlay image's OnMouseMove.
  void ImageMouseMove(TOverlayImageWidget& sender, TShiftState shift, int X, int Y);

 private:
  void EntryClick(QAction* entry);

  QLabel* caption_ = nullptr;
  TOverlayImageWidget* image_ = nullptr;
  QStatusBar* status_ = nullptr;
  QLabel* panel0_ = nullptr;
  QLabel* panel1_ = nullptr;
  QMenu* options_ = nullptr;
  QAction* aShowCaption_ = nullptr;
  QAction* aShowStatusBar_ = nullptr;
  QAction* aShowPath_ = nullptr;
  bool statusPending_ = false;  // a status refresh is queued: later bitmaps share it
};

}  // namespace zyl
