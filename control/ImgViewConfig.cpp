/*
 * Loads the configuration document into the frame and writes the frame's settings back to it.
 * SetConfigFile sets the name and folders and then calls LoadConfig, which applies the document
 * step by step. The previous names are kept so that a declined file can be undone, and loading_
 * keeps SaveConfig from writing while a load is under way. Failures in loading and saving are
 * reported through FireError and answered with false.
 */
#include "control/ImgViewConfig.h"

#include <exception>
#include <filesystem>

#include "control/ObjToPixSettings.h"
#include "foundation/Paths.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"

namespace zyl {

namespace {

const char* const kUnknownFile = "Unknown configuration file. Continue load ?";
const char* const kLoaded = "Configuration loaded";
const char* const kErrorLoading = "Error loading configuration file";
const char* const kErrorSaving = "Error saving configuration file";

std::string CurrentFolder() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

}  // namespace

TImgViewConfig::TImgViewConfig(IImgViewServices& frame) : frame_(frame), doc_(std::string_view(kRootName)) {}

std::string TImgViewConfig::ExpandedName(const std::string& name) const {
  // An empty name stays empty instead of expanding to the current folder.
  if (name.empty()) return {};
  return ExpandRelativePath(CurrentFolder(), NativePath(name));
}

void TImgViewConfig::ApplyFolders(const std::string& givenName) {
  givenName_ = givenName;
  std::string expanded = ExpandedName(givenName);
  folder_.clear();
  if (!expanded.empty()) {
    std::filesystem::path p(expanded);
    folder_ = IncludeTrailingPathDelimiter(p.parent_path().string());
  }
  frame_.SetConfigFolders(folder_);
}

void TImgViewConfig::SetConfigFile(const std::string& name) {
  previousFile_ = fileName_;
  previousGiven_ = givenName_;
  fileName_ = TrimText(name);
  // The folder comes from the trimmed name too: blanks around an absolute name would
  // otherwise make it relative to the current folder.
  ApplyFolders(fileName_);
  LoadConfig();
  // From here on the previous names equal the current ones, so a later LoadConfig that is declined
  // falls back to this same file.
  previousFile_ = fileName_;
  previousGiven_ = givenName_;
}

namespace {
struct EDeclined {};
}  // namespace

bool TImgViewConfig::LoadConfig() {
  // The setters below may lead to SaveConfig; while this is true it writes nothing, so a
  // half-applied configuration cannot overwrite the file.
  loading_ = true;
  bool ok = false;
  // Taken before LoadFromFile replaces the content, for the way back after a declined file.
  std::string previousXml = doc_.GetXml();
  try {
    if (!doc_.LoadFromFile(ExpandedName(fileName_))) throw std::runtime_error("unreadable file");
    // The user is asked only when the root name differs. Declining throws before ClearForLoad, so
    // the frame has not been touched yet.
    if (doc_.GetName() != kRootName &&
        !frame_.ConfirmYesNo(FormatInvariant(" %s\r\r%s", fileName_.c_str(), kUnknownFile)))
      throw EDeclined{};
    doc_.SetName(kRootName);
    frame_.ClearForLoad();
    // The frame's current values serve as defaults, so a key missing from the file leaves its
    // setting as it is.
    frame_.SetToolbarVisible(doc_.ReadBool("Options", "ShowToolbar", frame_.ToolbarVisible()));
    frame_.SetStatusbarVisible(doc_.ReadBool("Options", "ShowStatusbar", frame_.StatusbarVisible()));
    frame_.SetLiveVideoInterval(doc_.ReadInteger("Options", "LiveVideoRate", frame_.LiveVideoInterval()));
    bool kravikMsgs = doc_.ReadBool("Options", "ShowKravikMsgs", frame_.ShowKravikMsgs());
    if (kravikMsgs != frame_.ShowKravikMsgs()) frame_.SetShowKravikMsgs(kravikMsgs);
    SetObjToPixCount(doc_.ReadInteger("Kravik", "ObjToPixCount", GetObjToPixCount()));
    SetObjToPixTol(doc_.ReadFloat("Kravik", "ObjToPixTol", GetObjToPixTol()));
    frame_.ReadPartSections(doc_);
    if (!fileName_.empty()) frame_.CreateDefaultCamera();
    frame_.RebuildViews(doc_);
    frame_.ShowLiveVideoInterval(frame_.LiveVideoInterval());
    frame_.OpenCameraPorts();
    frame_.FireInfo(FormatInvariant("%s [%s]", kLoaded, fileName_.c_str()));
    frame_.FireChanged();
    // Runs last, when the views and ports are set up, but still with loading_ true, so a save from
    // the script writes nothing. If the script throws, the load counts as failed although the
    // settings stay applied.
    if (frame_.ConfigScriptExists("OnInit")) frame_.RunConfigScript("OnInit");
    ok = true;
  } catch (const EDeclined&) {
    // The frame stays as it was; so that no later change writes the frame's settings over
    // the declined file, the previous file name, folders and document come back.
    fileName_ = previousFile_;
    ApplyFolders(previousGiven_);
    doc_.SetXml(previousXml);
    // An empty text brings back no root name, so it is set again.
    if (previousXml.empty()) doc_.SetName(kRootName);
  } catch (...) {
    // An error handler that throws is ignored here, so the steps below still run and loading_ is
    // reset.
    try {
      frame_.FireError(FormatInvariant("%s %s", kErrorLoading, fileName_.c_str()));
    } catch (...) {
    }
  }
  try {
    // Done after success, a declined file and a failure alike.
    frame_.RefreshReferenceSystems();
  } catch (...) {
  }
  loading_ = false;
  return ok;
}

bool TImgViewConfig::SaveConfig() {
  // Having no file name, or being in the middle of a load, is not a failure: nothing is written
  // and the answer is true.
  if (fileName_.empty() || loading_) return true;
  try {
    // Emptied first, so that entries left from the loaded file do not remain beside those written
    // now.
    doc_.Vrk().Clear();
    doc_.SetName(kRootName);
    doc_.WriteBool("Options", "ShowToolbar", frame_.ToolbarVisible());
    doc_.WriteBool("Options", "ShowStatusbar", frame_.StatusbarVisible());
    doc_.WriteInteger("Options", "LiveVideoRate", frame_.LiveVideoInterval());
    doc_.WriteBool("Options", "ShowKravikMsgs", frame_.ShowKravikMsgs());
    doc_.WriteInteger("Kravik", "ObjToPixCount", GetObjToPixCount());
    doc_.WriteFloat("Kravik", "ObjToPixTol", GetObjToPixTol());
    frame_.WritePartSections(doc_);
    std::string file = ExpandedName(fileName_);
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A bare file name has an empty parent path, for which there is no folder to create.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    if (!doc_.SaveToFile(file)) throw std::runtime_error("write failed");
    return true;
  } catch (...) {
    try {
      frame_.FireError(FormatInvariant("%s %s", kErrorSaving, fileName_.c_str()));
    } catch (...) {
    }
    return false;
  }
}

}  // namespace zyl
