// The main frame's core with its user interface: the frame widget that a host embeds
// (toolbar with the snapshot and live-video actions, the tab bar, the image views and the
// status line), the live-video timer on the Qt event loop and questions through the
// prompt interface.
#pragma once

#include <QPointer>
#include <QWidget>

#include "control/ImgViewCore.h"

class QAction;
class QLabel;
class QTabBar;
class QTimer;
class QToolBar;

namespace zyl {

class TImgViewQt;

// Paints the bitmaps of the frame's views side by side, each scaled to fit.
class TImgViewImages : public QWidget {
  Q_OBJECT
 public:
  explicit TImgViewImages(TImgViewQt& frame, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {480, 360}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TImgViewQt& frame_;
};

class TImgViewWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TImgViewWidget(TImgViewQt& frame, QWidget* parent = nullptr);

  QAction* SnapshotAction() const { return aSnapshot_; }
  QAction* LiveVideoAction() const { return aLiveVideo_; }
  // Follows the frame's state (tabs, bars, actions).
  void UpdateFromFrame();
  void ShowStatus(const QString& text);

 private:
  TImgViewQt& frame_;
  QToolBar* tb_;
  QAction* aSnapshot_;
  QAction* aLiveVideo_;
  QTabBar* tabs_;
  TImgViewImages* images_;
  QLabel* sb_;
};

class TImgViewQt : public TImgViewCore {
 public:
  explicit TImgViewQt(std::string moduleName = kFrameName);
  ~TImgViewQt() override;

  QWidget* Widget(QWidget* parent) override;
  TImgViewWidget* FrameWidget() const { return widget_; }
  bool GetActive() override;
  void SetVisible(bool on) override;
  void SetEnabled(bool on) override;
  void ShowAbout() override;
  void Snapshot() override;
  void SetLiveVideo(bool on) override;

 protected:
  void EnableSimTimer(bool on) override;
  void TabMaskChanged() override;

 private:
  void Refresh();

  std::unique_ptr<QTimer> simTimer_;
  QPointer<TImgViewWidget> widget_;
};

// Queues engine work onto the Qt event loop (installed once a QApplication exists).
void InstallQtMainThreadPoster();

// A bitmap as a QImage (a deep copy); a null image for an empty bitmap.
QImage BitmapToQImage(const TBitmap& bitmap);

}  // namespace zyl
