// The main frame's working core, without widgets: it holds the cameras, the camera images,
// the grab container, the configuration scripts and the script module, the image cache,
// the tool templates and the tool list with its tool-set document "Vrk", the script timers
// and the view slots; runs snapshots and live video and the script events, and serves the
// command interpreter, the configuration file and the control.  The user interface derives
// from it, lends it the lists of its views and adds the widgets, the live-video timer, the
// tool dialogs and the prompt.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "control/ImgViewCommands.h"
#include "control/ImgViewConfig.h"
#include "control/ImgViewServices.h"
#include "control/ZYLImageFrame.h"
#include "foundation/Signal.h"
#include "foundation/XBitmap.h"

namespace zyl {

class TBitmapViewList;
class TCameraImageSource;
class TCameraList;
class TCameraImage;
class TCameraImageList;
class TGrabContainer;
class TImageCache;
class TOverlay;
class TOverlayImage;
class TPythonToolDraw;
class TScriptList;
class TTimerList;
class TToolTemplateList;
class TVrkXXInifile;
class TXTimer;
class TScriptObjectTable;
class TZylPythonModule;

// The lists the frame works on.  Headless the frame owns them; a user interface lends those
// its views own (the views outlive the frame's core).
struct TImgViewLists {
  TCameraList* Cameras = nullptr;
  TCameraImageList* Images = nullptr;
  TScriptList* Scripts = nullptr;
};

class TImgViewCore : public IImgViewServices, public IZYLImageFrame, public TCheckerOwner {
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
  TImageCache& ImageCache() { return *cache_; }
  TToolTemplateList& Templates() { return *templates_; }
  // The in-memory tool-set document "Vrk": always the current tool set.
  TVrkXXInifile& ToolSetDocument() { return *vrkDoc_; }
  TTimerList& Timers() { return *timers_; }
  const std::vector<std::string>& GroupNames() const { return groups_; }
  // The script module, created on first use (starts the interpreter).
  TZylPythonModule* Module();
  bool ModuleStarted() const { return module_ != nullptr; }
  // The tool drawing context (created with the script module).
  TPythonToolDraw* ToolDraw();
  // How script proxies find their live objects (the module's object handler).
  TScriptObjectTable& ScriptObjects() { return *scriptObjects_; }
  // The position of the view with that caption (exact), -1 when none.
  int ViewIndexOfCaption(const std::string& caption) const { return ViewIndexOf(caption); }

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
  // Defines one function script in the module (after an edit); true when it compiled.
  bool DefineConfigScript(const std::string& name);
  // Runs a block's text, or calls a function script with the argument text; false and
  // "Execute Script %s failed!" when it fails, false for a name that is no script.
  bool ExecuteConfigScript(const std::string& name, const std::string& text);
  // The script view's registration hooks (one script each; false for a name that is no
  // script).  Register defines an active function script in the module ("Register script
  // %s failed!"); Unregister removes it ("Unregister script %s failed!"); Re-register
  // follows the script's active flag, so a deactivated function is no longer callable.
  bool RegisterConfigScript(const std::string& name);
  bool UnregisterConfigScript(const std::string& name);
  bool ReRegisterConfigScript(const std::string& name);
  // Registers the configuration scripts that hold lines in the script module and sets
  // their run states (done after every load).
  void RegisterScripts();
  // The common change handler: saves, rebuilds the views when the camera images changed,
  // fires OnChanged.
  void Changed(bool cameraImagesChanged = false);

  // ---- script events ----
  // A mouse button went down (or up) in the overlay image of the view with that caption at
  // the pixel position; true when the script "OnMouseDown" ("OnMouseUp") handled it.
  bool MouseEvent(bool down, const std::string& caption, int shift, double x, double y);
  // A tool's configuration was applied (OK or Apply of its dialog).
  void ToolApplied(TCustomCheckerTool& tool);
  // A script timer expired.
  void TimerExpired(TXTimer& timer);
  // The tool list reported a change: the tool-set document follows it.
  void RefreshToolSetDocument();
  // The tool list asks for a tool's dialog; refused while one is open or for a tool that
  // is not in the list.
  bool EditToolRequest(TCustomCheckerTool& tool);

  // ---- IImgViewServices ----
  void FireInfo(const std::string& text) override;
  void FireError(const std::string& text) override;
  void FireCommand(const std::string& text) override;
  void FireChanged() override;
  void FireCommandEvent(TCommandEvent event, const std::string& text) override;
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
  void ClearAllOverlays() override {}  // the user interface clears its views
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
  void RefreshReferenceSystems() override {}  // reference systems live in the views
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

  // Folders searched first for the simulated driver that a new configuration's default
  // camera gets (the control's folder).
  std::vector<std::string> DriverFolders;
  static constexpr const char* kSimulatedDriver = "libzylsimgrab.so";

  // The Yes/No question of the configuration file; the user interface installs the prompt.
  std::function<bool(const std::string& text)> OnConfirm;
  // Shows a script error at its line in the script view (script name, message, line).
  std::function<void(const std::string& script, const std::string& message, int line)> OnShowScriptError;

 protected:
  // Works on lists that the caller owns and keeps alive beyond the core.
  TImgViewCore(std::string moduleName, const TImgViewLists& lists);

  // ---- what a user interface adds (headless: nothing) ----
  // The slot's bitmap changed: the view at the position shows it (old graphics cleared).
  virtual void ShowViewBitmap(int /*index*/) {}
  // The overlay image of the view at the position; none headless.
  virtual TOverlayImage* OverlayImageAt(int /*index*/) { return nullptr; }
  // The edit message: with a dialog open it closes it; else it opens the tool's dialog.
  virtual void EditMessage(TCustomCheckerTool* /*tool*/) {}
  virtual bool ToolDialogOpen() const { return false; }
  // A script overlay of that name on the view's image, made for script drawing; none
  // headless.
  virtual TOverlay* CreateScriptOverlay(TOverlayImage& /*image*/, const std::string& /*name*/) { return nullptr; }
  // Registers the script types and their object-table entries while the module is made,
  // before it initialises.  The core's own first; a user interface adds its views' types by
  // overriding and calling this first.
  virtual void RegisterScriptTypes(TZylPythonModule& module, TScriptObjectTable& objects);
  // The views' own parts of the configuration sections.
  virtual void ReadCameraSection(IXXInifile& doc, const std::string& section);
  virtual void WriteCameraSection(IXXInifile& doc, const std::string& section);
  virtual void ReadImageSection(IXXInifile& doc, const std::string& section);
  virtual void WriteImageSection(IXXInifile& doc, const std::string& section);
  virtual void ReadScriptSection(IXXInifile& doc, const std::string& section);
  virtual void WriteScriptSection(IXXInifile& doc, const std::string& section);
  virtual void WriteImageViewSection(IXXInifile& /*doc*/, const std::string& /*section*/) {}
  virtual void AddDefaultCamera();
  virtual void AddDefaultImage();
  // Refreshes what shows the lists after they changed under the views.
  virtual void ListsChanged() {}

  // The live-video timer: armed for one shot or disarmed.  The user interface runs a
  // QTimer; headless, the flag is all (SimTimerFired is called by whoever drives it).
  virtual void EnableSimTimer(bool on) { simTimerEnabled_ = on; }
  virtual void TabMaskChanged() {}

 private:
  struct TOwnLists;
  TImgViewCore(std::string moduleName, std::unique_ptr<TOwnLists> own);
  void Construct();
  void InsertConfigScripts();
  void SetPythonPath();
  int ViewIndexOf(const std::string& caption) const;
  // SetImage, answering the bitmap the view showed before (or `bitmap` when no view has
  // that caption).
  std::unique_ptr<TXBitmap> PlaceImage(const std::string& name, std::unique_ptr<TXBitmap> bitmap);
  // Attaches the grab container's slots to the image cache as its image list.
  void AttachImageList();
  void DetachImageList();
  void ImageCacheChanged(int index);
  // A tool handed a bitmap to the cache's list at the index: the view of that position owns it.
  bool TakeToolImage(int index, std::unique_ptr<TBitmap>& bitmap);
  void GiveDefaultCameraADriver();
  bool ScriptReady(const std::string& name);

  std::string moduleName_;
  std::unique_ptr<TOwnLists> own_;  // headless only
  TCameraList* cameras_;
  TCameraImageList* images_;
  TScriptList* scripts_;
  std::unique_ptr<TGrabContainer> grab_;
  std::unique_ptr<TBitmapViewList> cacheImages_;  // the grab slots as the cache sees them
  std::unique_ptr<TXBitmap> replacedImage_;  // a view's previous bitmap, until the new one shows
  std::unique_ptr<TCameraImageSource> imageSource_;
  std::unique_ptr<TImageCache> cache_;
  std::unique_ptr<TToolTemplateList> templates_;
  std::vector<std::string> groups_{"CAMERA"};
  std::unique_ptr<TVrkXXInifile> vrkDoc_;
  std::unique_ptr<TChecker> tools_;
  std::vector<TConnection> toolLinks_;
  std::unique_ptr<TPythonToolDraw> toolDraw_;
  std::unique_ptr<TTimerList> timers_;
  std::unique_ptr<TScriptObjectTable> scriptObjects_;
  TZylPythonModule* module_ = nullptr;
  std::vector<TViewSlot> views_;
  bool imageListAttached_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted messages check it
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
