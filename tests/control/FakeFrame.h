// A main frame for the command and configuration tests: records what it is asked and
// answers from its fields.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "control/ImgViewServices.h"
#include "foundation/AsciiCase.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"

namespace zyl::test {

// Calls keeps the logged requests in the order they arrive, so a test can compare a whole
// sequence. Plain settings such as the toolbar or the interval only change their field and are not
// logged; SetLiveVideo does both.
class TFakeFrame : public IImgViewServices {
 public:
  std::vector<std::string> Calls;
  std::vector<std::string> Infos, Errors, Commands;
  int ChangedCount = 0;
  // The reply to each ConfirmYesNo; the question itself goes to Questions.
  bool Answer = true;
  std::vector<std::string> Questions;
  std::vector<std::string> ScriptNames{"OnInit", "OnImage"};
  int ImageCount = 2;
  bool Live = false;
  // Starts as true so that a command which clears the flag leaves a visible change.
  bool Cycle = true;
  std::vector<std::string> Captions{"Cam1", "Cam2"};
  // Owns the bitmaps handed to SetImage, each paired with the view name it was sent to, in order
  // of arrival.
  std::vector<std::pair<std::string, std::unique_ptr<TXBitmap>>> Placed;
  bool HasImageList = false;
  // A null entry stands for an empty slot and is passed on as a null pointer, so positions are
  // kept.
  std::vector<std::unique_ptr<TBitmap>> ImageList;
  // Not owned; the test that sets it must keep the list alive while the frame is used.
  TChecker* Tools = nullptr;
  std::string Help = "Help";
  bool Toolbar = false, Statusbar = false, Kravik = false;
  int Interval = 250;
  // Stays -1 until ShowLiveVideoInterval is called. It is separate from Interval, so a test can
  // tell showing a value from setting it.
  int ShownInterval = -1;
  std::string Folder;
  // Each switch makes one method throw a std::runtime_error, to test how the caller copes with a
  // failing host.
  bool ThrowInRead = false, ThrowInWrite = false, ThrowOnInfo = false;
  std::string ExtraKey;  // written into "Camera" by WritePartSections

  void FireInfo(const std::string& t) override {
    // The text is recorded before the throw, so it can still be checked after a failure.
    Infos.push_back(t);
    if (ThrowOnInfo) throw std::runtime_error("host handler failed");
  }
  void FireError(const std::string& t) override { Errors.push_back(t); }
  void FireCommand(const std::string& t) override { Commands.push_back(t); }
  void FireChanged() override { ++ChangedCount; }
  bool ConfirmYesNo(const std::string& t) override {
    Questions.push_back(t);
    return Answer;
  }
  // Case is ignored, so "onimage" finds OnImage.
  bool ConfigScriptExists(const std::string& n) override {
    for (auto& s : ScriptNames)
      if (SameText(s, n)) return true;
    return false;
  }
  void RunConfigScript(const std::string& n) override { Calls.push_back("run " + n); }
  void EvalInModule(const std::string& t) override { Calls.push_back("eval " + t); }
  void SetConsoleVisible(bool v) override { Calls.push_back(v ? "console show" : "console hide"); }
  void Snapshot() override { Calls.push_back("snapshot"); }
  void SetCycleFlag(bool on) override { Cycle = on; }
  int CameraImageCount() override { return ImageCount; }
  void GrabCameraImage(int i) override { Calls.push_back("grab " + std::to_string(i)); }
  bool GetLiveVideo() override { return Live; }
  void SetLiveVideo(bool on) override {
    // Logged even when the state does not change, so a needless switch by the caller shows up as
    // an extra entry.
    Live = on;
    Calls.push_back(on ? "live on" : "live off");
  }
  std::string ViewCaption(int i) override {
    // An index outside Captions, negative ones included, gives an empty caption.
    return i >= 0 && i < static_cast<int>(Captions.size()) ? Captions[static_cast<size_t>(i)] : "";
  }
  void SetImage(const std::string& n, std::unique_ptr<TXBitmap> b) override { Placed.emplace_back(n, std::move(b)); }
  // Lends plain pointers: ImageList keeps the bitmaps, so the pointers hold only as long as its
  // entries do. When HasImageList is false, both output arguments are left as they were.
  bool CurrentImageList(std::vector<const TBitmap*>& list, std::string& ext) override {
    if (!HasImageList) return false;
    list.clear();
    for (auto& b : ImageList) list.push_back(b.get());
    ext = ".bmp";
    return true;
  }
  void ClearAllOverlays() override { Calls.push_back("clear overlays"); }
  void RepaintImageView() override { Calls.push_back("repaint"); }
  TChecker* ToolList() override { return Tools; }
  // A null tool is logged as "edit none", which shows that the request was made without a tool.
  void PostEditTool(TCustomCheckerTool* t) override { Calls.push_back(t ? "edit tool" : "edit none"); }
  void PrintToolReport() override { Calls.push_back("tool report"); }
  std::string HelpPath() override { return Help; }
  void ShowAbout() override { Calls.push_back("about"); }
  bool ToolbarVisible() override { return Toolbar; }
  void SetToolbarVisible(bool on) override { Toolbar = on; }
  bool StatusbarVisible() override { return Statusbar; }
  void SetStatusbarVisible(bool on) override { Statusbar = on; }
  int LiveVideoInterval() override { return Interval; }
  void SetLiveVideoInterval(int ms) override { Interval = ms; }
  void ShowLiveVideoInterval(int ms) override { ShownInterval = ms; }
  bool ShowKravikMsgs() override { return Kravik; }
  void SetShowKravikMsgs(bool on) override { Kravik = on; }
  void SetConfigFolders(const std::string& f) override { Folder = f; }
  void ClearForLoad() override { Calls.push_back("clear"); }
  // The call is logged before a possible throw, so a failed load still shows that reading began. A
  // missing Extra key reads as an empty text.
  void ReadPartSections(IXXInifile& doc) override {
    Calls.push_back("read parts");
    if (ThrowInRead) throw std::runtime_error("bad section");
    ExtraKey = doc.ReadString("Camera", "Extra", "");
  }
  void CreateDefaultCamera() override { Calls.push_back("default camera"); }
  void RebuildViews(IXXInifile&) override { Calls.push_back("rebuild"); }
  void OpenCameraPorts() override { Calls.push_back("open ports"); }
  void RefreshReferenceSystems() override { Calls.push_back("refresh"); }
  // Extra is written back from ExtraKey, so a value picked up by ReadPartSections survives a load
  // followed by a save. With ThrowInWrite set, nothing is written at all.
  void WritePartSections(IXXInifile& doc) override {
    if (ThrowInWrite) throw std::runtime_error("cannot write");
    doc.WriteString("ImageView", "Layout", "1");
    doc.WriteString("Camera", "Extra", ExtraKey);
    doc.WriteString("Image", "Count", "0");
    doc.WriteString("Scripts", "Count", "0");
  }
  // Compares the whole entry including case, and says nothing about order or how often the call
  // came.
  bool Called(const std::string& c) const {
    for (auto& x : Calls)
      if (x == c) return true;
    return false;
  }
};

}  // namespace zyl::test
