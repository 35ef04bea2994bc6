// The main frame's working core, without widgets: it owns the cameras, the camera images,
// the grab container, the configuration scripts and the script module, the tool list and
// the view slots, runs snapshots and live video, and serves the command interpreter, the
// configuration file and the control.  The user interface derives from it and adds the
// widgets, the live-video timer and the prompt.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/ImgViewCommands.h"
#include "control/ImgViewConfig.h"
#include "control/ImgViewServices.h"
#include "control/ZYLImageFrame.h"
#include "foundation/XBitmap.h"

namespace zyl {

class TCameraList;
class TCameraImage;
class TCameraImageList;
class TGrabContainer;
class TScriptList;
class TZylPythonModule;

class TImgViewCore : public IImgViewServices, public IZYLImageFrame {
 public:
  static constexpr const char* kFrameName = "ImgView";

  // `moduleName`: the script module's name (the control's, or the frame's own).
  explicit TImgViewCore(std::string moduleName = kFrameName);
  ~TImgViewCore() override;
  TImgViewCore(const TImgViewCore&) = delete;
  TImgViewCore& operator=(const TImgViewCore&) = delete;

  // ---- parts ----
  TCameraList& Cameras() { return *cameras_; }
  TCameraImageList& CameraImages() { return *images_; }
  TGrabContainer& GrabContainer() { return *grab_; }
  TScriptList& Scripts() { return *scripts_; }
  TImgViewConfig& Config() { return config_; }
  // The script module, created on first use (starts the interpreter).
  TZylPythonModule* Module();

  // ---- views: one slot a camera image (at least one) ----
  struct TViewSlot {
    std::string Caption;
    std::unique_ptr<TXBitmap> Bitmap;
  };
  int ViewCount() const { return static_cast<int>(views_.size()); }
  const TViewSlot& View(int index) const { return views_.at(static_cast<size_t>(index)); }
  // Raised after the views were rebuilt, an image was placed or a repaint was asked.
  std::function<void()> OnViewsChanged;
  std::function<void(const std::string& text)> OnStatusText;

  // ---- snapshot and live video ----
  bool SnapshotEnabled() const { return snapshotEnabled_; }
  bool SimTimerEnabled() const { return simTimerEnabled_; }
  bool CycleFlag() const { return cycleFlag_; }
  // The grab message (main thread): the camera image at the position completed.
  void GrabMessage(int position, TCameraImage* image);
  // The live-video timer fired.
  void SimTimerFired();
  // Evaluates a function script's call; true when the script handled it.
  bool RunScriptFunction(const std::string& scriptName, const std::string& call);
  // Registers the configuration scripts that hold lines in the script module and sets
  // their run states (done after every load).
  void RegisterScripts();
  // The common change handler: saves, rebuilds the views when the camera images changed,
  // fires OnChanged.
  void Changed(bool cameraImagesChanged = false);

  // ---- IImgViewServices ----
  void FireInfo(const std::string& text) override;
  void FireError(const std::string& text) override;
  void FireCommand(const std::string& text) override;
  void FireChanged() override;
  bool ConfirmYesNo(const std::string& text) override;
  bool ConfigScriptExists(const std::string& name) override;
  void RunConfigScript(const std::string& name) override;
  void EvalInModule(const std::string& text) override;
  void SetConsoleVisible(bool visible) override;
  void Snapshot() override;
  void SetCycleFlag(bool on) override { cycleFlag_ = on; }
  int CameraImageCount() override;
  void GrabCameraImage(int index) override;
  bool GetLiveVideo() override { return liveVideo_; }
  void SetLiveVideo(bool on) override;
  std::string ViewCaption(int index) override;
  void SetImage(const std::string& name, std::unique_ptr<TXBitmap> bitmap) override;
  bool CurrentImageList(std::vector<const TBitmap*>& bitmaps, std::string& defaultExt) override;
  void ClearAllOverlays() override {}
  void RepaintImageView() override;
  TChecker* ToolList() override { return tools_.get(); }
  void PostEditTool(TCustomCheckerTool* tool) override;
  void PrintToolReport() override;
  std::string HelpPath() override { return helpPath_; }
  void ShowAbout() override;
  bool ToolbarVisible() override { return toolbar_; }
  void SetToolbarVisible(bool on) override { toolbar_ = on; }
  bool StatusbarVisible() override { return statusbar_; }
  void SetStatusbarVisible(bool on) override { statusbar_ = on; }
  int LiveVideoInterval() override { return liveInterval_; }
  void SetLiveVideoInterval(int ms) override { liveInterval_ = ms < 1 ? 1 : ms; }
  void ShowLiveVideoInterval(int) override {}
  bool ShowKravikMsgs() override { return showKravikMsgs_; }
  void SetShowKravikMsgs(bool on) override;
  void SetConfigFolders(const std::string& configFolder) override;
  void ClearForLoad() override;
  void ReadPartSections(IXXInifile& doc) override;
  void CreateDefaultCamera() override;
  void RebuildViews(IXXInifile& doc) override;
  void OpenCameraPorts() override;
  void RefreshReferenceSystems() override {}
  void WritePartSections(IXXInifile& doc) override;

  // ---- IZYLImageFrame ----
  bool GetVisible() override { return visible_; }
  void SetVisible(bool on) override { visible_ = on; }
  int GetBorderStyle() override { return borderStyle_; }
  void SetBorderStyle(int style) override { borderStyle_ = style; }
  bool GetActive() override { return false; }
  bool GetEnabled() override { return enabled_; }
  void SetEnabled(bool on) override { enabled_ = on; }
  QWidget* Widget(QWidget*) override { return nullptr; }
  std::string GetConfigFile() override { return config_.ConfigFile(); }
  void SetConfigFile(const std::string& name) override { config_.SetConfigFile(name); }
  void ExecuteCmd(const std::string& command, const std::string& params) override;
  int GetTabMask() override { return tabMask_; }
  void SetTabMask(int mask) override;
  void SetHelpPath(const std::string& path) override { helpPath_ = path; }

  // Folders put in front of the interpreter's module search path when the module is
  // created (the control's "Python" folder, the control's and the program's folder), in
  // that order.  Folders that others may write to are left out, and the current folder is
  // taken off the path.
  std::vector<std::string> PythonFolders;

  // The Yes/No question of the configuration file; the user interface installs the prompt.
  std::function<bool(const std::string& text)> OnConfirm;

 protected:
  // The live-video timer: armed for one shot or disarmed.  The user interface runs a
  // QTimer; headless, the flag is all (SimTimerFired is called by whoever drives it).
  virtual void EnableSimTimer(bool on) { simTimerEnabled_ = on; }
  virtual void TabMaskChanged() {}

 private:
  void InsertConfigScripts();
  void SetPythonPath();
  int ViewIndexOf(const std::string& caption) const;

  std::string moduleName_;
  std::unique_ptr<TCameraList> cameras_;
  std::unique_ptr<TCameraImageList> images_;
  std::unique_ptr<TGrabContainer> grab_;
  std::unique_ptr<TScriptList> scripts_;
  std::unique_ptr<TChecker> tools_;
  TZylPythonModule* module_ = nullptr;
  std::vector<TViewSlot> views_;
  bool imageListAttached_ = false;
  TImgViewConfig config_;
  TImgViewCommands commands_;

  bool cycleFlag_ = false;
  bool liveVideo_ = false;
  bool snapshotEnabled_ = true;
  bool simTimerEnabled_ = false;
  int liveInterval_ = 250;
  bool toolbar_ = false, statusbar_ = false, showKravikMsgs_ = false;
  int tabMask_ = 1;
  std::string helpPath_;
  bool visible_ = true, enabled_ = true;
  int borderStyle_ = 0;
};

// Live frames of the process; the last one to go unloads the grab drivers.
int LiveImgViewCount();

}  // namespace zyl
