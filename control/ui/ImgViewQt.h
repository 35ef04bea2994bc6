// The main frame with its user interface: the frame widget that a host embeds (toolbar with
// the snapshot and live-video actions, the tab bar over the pages Image, Scripts, Camera
// and Misc, the status bar), the views the core works on, the live-video timer on the Qt
// event loop, the tool dialogs and questions through the prompt interface.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "control/ImgViewCore.h"
#include "views/ArrOverlay.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace zyl {

class TCameraImageListView;
class TCameraListView;
class TCheckerToolConfigDlg;
class TImageView;
class TImgViewQt;
class TScreenRateCall;
class TScriptView;

// The views whose lists the core works on: made before the core and freed after it.
class TImgViewQtViews {
 protected:
  TImgViewQtViews();
  ~TImgViewQtViews();
  TImgViewLists Lists() const;

  std::unique_ptr<TScriptView> scriptView_;
  std::unique_ptr<TCameraListView> cameraListView_;
  std::unique_ptr<TCameraImageListView> cameraImageListView_;
};

class TImgViewWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TImgViewWidget(TImgViewQt& frame, QWidget* parent = nullptr);
  // The core's views stay alive: they are taken off before the children go.
  ~TImgViewWidget() override;

  QAction* SnapshotAction() const { return aSnapshot_; }
  QAction* LiveVideoAction() const { return aLiveVideo_; }
  TImageView* ImageView() const { return imageView_; }
  QTabBar* TabCtrl() const { return tabs_; }
  QWidget* PanelMisc() const { return panelMisc_; }
  QLineEdit* SimTimerEdit() const { return eSimTimer_; }
  QStatusBar* StatusBar() const { return sb_; }
  // Follows the frame's state (tabs, bars, actions, options).
  void UpdateFromFrame();
  // Only the snapshot and live-video actions follow it.
  void UpdateActions();
  void ShowStatus(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMisc();
  void UpdateTabs();
  void ShowPages();

  TImgViewQt& frame_;
  QToolBar* tb_;
  QAction* aSnapshot_;
  QAction* aLiveVideo_;
  QTabBar* tabs_;
  QWidget* pages_;
  TImageView* imageView_;
  QWidget* cameraPage_;
  QWidget* panelMisc_ = nullptr;
  QLabel* labelAbout_ = nullptr;
  QCheckBox* cbShowToolbar_ = nullptr;
  QCheckBox* cbShowStatusbar_ = nullptr;
  QPushButton* bConsole_ = nullptr;
  QLineEdit* eSimTimer_ = nullptr;
  QPushButton* bSetLiveVideo_ = nullptr;
  QCheckBox* cbShowKravikMsgs_ = nullptr;
  QStatusBar* sb_;
  bool updating_ = false;
};

class TImgViewQt : private TImgViewQtViews, public TImgViewCore {
 public:
  explicit TImgViewQt(std::string moduleName = kFrameName);
  ~TImgViewQt() override;

  QWidget* Widget(QWidget* parent) override;
  TImgViewWidget* FrameWidget() const { return widget_; }
  TScriptView& ScriptView() const { return *scriptView_; }
  TCameraListView& CameraListView() const { return *cameraListView_; }
  TCameraImageListView& CameraImageListView() const { return *cameraImageListView_; }
  TImageView* ImageView() const;
  // The tool configuration dialog now open, or none.
  TCheckerToolConfigDlg* ToolDialog() const { return dialog_.get(); }
  const TOverlaysList& ScriptOverlays() const { return overlays_; }

  bool GetActive() override;
  void SetVisible(bool on) override;
  void SetEnabled(bool on) override;
  void ShowAbout() override;
  void Snapshot() override;
  void SetLiveVideo(bool on) override;
  void ClearAllOverlays() override;
  void RepaintImageView() override;
  void RebuildViews(IXXInifile& doc) override;
  void RefreshReferenceSystems() override;
  void SetToolbarVisible(bool on) override;
  void SetStatusbarVisible(bool on) override;
  void ShowLiveVideoInterval(int ms) override;
  void SetShowKravikMsgs(bool on) override;
  void SetConsoleVisible(bool visible) override;

  // ---- the Misc page's handlers ----
  void ShowToolbarClick(bool on);
  void ShowStatusbarClick(bool on);
  void ConsoleClick();
  void SetLiveVideoClick();
  void ShowKravikMsgsClick(bool on);
  // True when the control's console is there to toggle.
  bool ConsoleAvailable() const;
  // Makes the frame the console's command target: typed lines run in its module.
  void EnterConsole();

 protected:
  void EnableSimTimer(bool on) override;
  void TabMaskChanged() override;
  void ShowViewBitmap(int index) override;
  TOverlayImage* OverlayImageAt(int index) override;
  TOverlay* CreateScriptOverlay(TOverlayImage& image, const std::string& name) override;
  void EditMessage(TCustomCheckerTool* tool) override;
  bool ToolDialogOpen() const override { return dialog_ != nullptr; }
  void ReadCameraSection(IXXInifile& doc, const std::string& section) override;
  void WriteCameraSection(IXXInifile& doc, const std::string& section) override;
  void ReadImageSection(IXXInifile& doc, const std::string& section) override;
  void WriteImageSection(IXXInifile& doc, const std::string& section) override;
  void ReadScriptSection(IXXInifile& doc, const std::string& section) override;
  void WriteScriptSection(IXXInifile& doc, const std::string& section) override;
  void WriteImageViewSection(IXXInifile& doc, const std::string& section) override;
  void AddDefaultCamera() override;
  void AddDefaultImage() override;
  void ListsChanged() override;
  // Adds the overlay types, whose objects find the script overlays of the views.
  void RegisterScriptTypes(TZylPythonModule& module, TScriptObjectTable& objects) override;

 private:
  friend class TImgViewWidget;
  void Refresh();
  // What an image changes (its arrival, the live-video timer, repaints): refreshed at the
  // screen's pace, the snapshot action disabled at once.
  void RefreshSoon();
  void HookViews();
  void HookOverlayView(int index);
  void CloseToolDialog();

  std::unique_ptr<QTimer> simTimer_;
  QPointer<TImgViewWidget> widget_;
  std::unique_ptr<TScreenRateCall> refresh_;
  TOverlaysList overlays_;  // the script overlays of each view
  std::unique_ptr<TCheckerToolConfigDlg> dialog_;  // while open; freed by the edit message
};

// Queues engine work onto the Qt event loop (installed once a QApplication exists).
void InstallQtMainThreadPoster();

}  // namespace zyl
