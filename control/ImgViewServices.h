// What the main frame offers to its command interpreter and its configuration file: the
// frame's notifications, scripts, grabbing, images, tools and the parts that read and
// write configuration sections.  The frame implements it; tests use a fake.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zyl {

class IXXInifile;
class TBitmap;
class TXBitmap;
class TChecker;
class TCustomCheckerTool;

class IImgViewServices {
 public:
  virtual ~IImgViewServices() = default;

  // ---- notifications (each fired only when the host assigned it; a failing handler is
  // dropped) ----
  virtual void FireInfo(const std::string& text) = 0;
  virtual void FireError(const std::string& text) = 0;  // the frame's ReportError
  virtual void FireCommand(const std::string& text) = 0;
  virtual void FireChanged() = 0;
  // The notification that the commands "Info", "Error" and "Command" fire: a failure of the
  // handler is raised to the command, which reports it.
  enum class TCommandEvent { Info, Error, Command };
  virtual void FireCommandEvent(TCommandEvent event, const std::string& text) {
    switch (event) {
      case TCommandEvent::Info: FireInfo(text); break;
      case TCommandEvent::Error: FireError(text); break;
      case TCommandEvent::Command: FireCommand(text); break;
    }
  }
  // Yes/No question through the prompt interface; true for Yes.
  virtual bool ConfirmYesNo(const std::string& text) = 0;

  // ---- configuration scripts and the script module ----
  // A configuration script of that name (without regard to case).
  virtual bool ConfigScriptExists(const std::string& name) = 0;
  // Runs it by name through the script view.
  virtual void RunConfigScript(const std::string& name) = 0;
  // Evaluates the text in the frame's script module with the text as source name; the
  // answer is dropped and errors are reported by the module.
  virtual void EvalInModule(const std::string& text) = 0;
  virtual void SetConsoleVisible(bool visible) = 0;

  // ---- grabbing (Snapshot, live video) ----
  virtual void Snapshot() = 0;
  virtual void SetCycleFlag(bool on) = 0;
  virtual int CameraImageCount() = 0;
  virtual void GrabCameraImage(int index) = 0;
  virtual bool GetLiveVideo() = 0;
  virtual void SetLiveVideo(bool on) = 0;

  // ---- images ----
  // The caption of the image view at the position; empty when there is none.
  virtual std::string ViewCaption(int index) = 0;
  // Places the bitmap into the view of that caption (nothing happens without one).
  virtual void SetImage(const std::string& name, std::unique_ptr<TXBitmap> bitmap) = 0;
  // The image cache's current image list (null slots are empty); false when the cache has
  // none.  `defaultExt` is the list's default file extension (".bmp").
  virtual bool CurrentImageList(std::vector<const TBitmap*>& bitmaps, std::string& defaultExt) = 0;
  virtual void ClearAllOverlays() = 0;
  virtual void RepaintImageView() = 0;

  // ---- tools ----
  virtual TChecker* ToolList() = 0;
  // Posts the edit message for the tool (null: no tool); the frame opens or closes dialogs.
  virtual void PostEditTool(TCustomCheckerTool* tool) = 0;
  virtual void PrintToolReport() = 0;

  // ---- help and about ----
  virtual std::string HelpPath() = 0;
  virtual void ShowAbout() = 0;

  // ---- configuration (the frame's parts and options) ----
  virtual bool ToolbarVisible() = 0;
  virtual void SetToolbarVisible(bool on) = 0;
  virtual bool StatusbarVisible() = 0;
  virtual void SetStatusbarVisible(bool on) = 0;
  virtual int LiveVideoInterval() = 0;
  virtual void SetLiveVideoInterval(int ms) = 0;
  // The rate edit of the Misc page (eSimTimer).
  virtual void ShowLiveVideoInterval(int ms) = 0;
  virtual bool ShowKravikMsgs() = 0;
  // Routes the array library's messages at once (no save).
  virtual void SetShowKravikMsgs(bool on) = 0;
  // Sets the camera images' file folder, the template folder and the tool list's base
  // folder from the configuration folder.
  virtual void SetConfigFolders(const std::string& configFolder) = 0;
  // Clears the timer list and the tool list and closes every camera port.
  virtual void ClearForLoad() = 0;
  // "Camera", "Image" and "Scripts" of the document.
  virtual void ReadPartSections(IXXInifile& doc) = 0;
  // Without cameras and camera images: a default camera and, when made, a default camera
  // image.
  virtual void CreateDefaultCamera() = 0;
  // Rebuilds the views; the image view reads "ImageView" of the document.
  virtual void RebuildViews(IXXInifile& doc) = 0;
  virtual void OpenCameraPorts() = 0;
  virtual void RefreshReferenceSystems() = 0;
  // "ImageView", "Camera", "Image" and "Scripts", in this order.
  virtual void WritePartSections(IXXInifile& doc) = 0;
};

}  // namespace zyl
