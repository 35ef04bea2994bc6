/*
 * Turns a command word into an enum value and carries it out on the frame through
 * IImgViewServices. Short commands call the frame from the switch in Execute, and longer ones have
 * a method of their own. Exceptions that leave a command end in the one handler of Execute, so the
 * methods need not catch them; Save is the exception and swallows standard exceptions itself.
 */
#include "control/ImgViewCommands.h"

#include <exception>
#include <filesystem>

#include "checker/Checker.h"
#include "foundation/AsciiCase.h"
#include "foundation/Paths.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"

namespace zyl {

namespace {

// The order must match kCommandWords, since FindCommand casts the word's index to this type:
// "grab" matches index 2 and becomes cmGrab. cmUnknown must stay last because it also serves as
// the number of words.
enum TCommand {
  cmScript, cmSnapshot, cmGrab, cmStart, cmStop, cmLoad, cmSave, cmInfo, cmError, cmCommand,
  cmInspect, cmEditTool, cmConsole, cmToolReport, cmAbout, cmShowHelp, cmUnknown
};

// In the order the words are tried.
const char* const kCommandWords[] = {"Script", "Snapshot", "Grab",    "Start",   "Stop",       "Load",
                                     "Save",   "Info",     "Error",   "Command", "Inspect",    "EditTool",
                                     "Console", "ToolReport", "About", "ShowHelp"};

TCommand FindCommand(const std::string& word) {
  for (int i = 0; i < cmUnknown; ++i)
    if (SameText(word, kCommandWords[i])) return static_cast<TCommand>(i);
  return cmUnknown;
}

}  // namespace

void TImgViewCommands::Execute(const std::string& command, const std::string& params) {
  TCommand cmd = FindCommand(command);
  if (cmd == cmUnknown) {
    frame_.FireError(FormatInvariant("Unknown ExecuteCmd %s,%s", command.c_str(), params.c_str()));
    return;
  }
  try {
    switch (cmd) {
      case cmScript: Script(params); break;
      case cmSnapshot: frame_.Snapshot(); break;
      case cmGrab: Grab(command, params); break;
      case cmStart:
        if (!frame_.GetLiveVideo()) frame_.SetLiveVideo(true);
        break;
      case cmStop:
        if (frame_.GetLiveVideo()) frame_.SetLiveVideo(false);
        break;
      case cmLoad: Load(params); break;
      case cmSave: Save(params); break;
      case cmInfo: frame_.FireCommandEvent(IImgViewServices::TCommandEvent::Info, params); break;
      case cmError: frame_.FireCommandEvent(IImgViewServices::TCommandEvent::Error, params); break;
      case cmCommand: frame_.FireCommandEvent(IImgViewServices::TCommandEvent::Command, params); break;
      case cmInspect: Inspect(); break;
      case cmEditTool: EditTool(params); break;
      // Any parameter other than "show", including an empty one, hides the console.
      case cmConsole: frame_.SetConsoleVisible(SameText(params, "show")); break;
      case cmToolReport: frame_.PrintToolReport(); break;
      case cmAbout: frame_.ShowAbout(); break;
      case cmShowHelp: ShowHelp(params); break;
      case cmUnknown: break;
    }
  } catch (...) {
    // Also a host's or script's handler of an event fired above; reported once (a handler
    // that fails this report too is dropped), and the frame stays usable.
    frame_.FireError(FormatInvariant("ExecuteCmd failed %s,%s", command.c_str(), params.c_str()));
  }
}

// A configured script of that name wins; otherwise the text itself is evaluated as code.
void TImgViewCommands::Script(const std::string& params) {
  if (frame_.ConfigScriptExists(params)) frame_.RunConfigScript(params);
  else frame_.EvalInModule(params);
}

void TImgViewCommands::Grab(const std::string& command, const std::string& params) {
  // Cleared before the parameters are checked, so even a refused Grab clears the flag.
  frame_.SetCycleFlag(false);
  TZylCmd cmd(command + ";" + params, [this](TZylCmd*, const std::string& msg) { frame_.FireError(msg); });
  // A missing ImageNo means image 0. Valid numbers run from 0 to CameraImageCount() - 1, so with
  // no camera images even the default is refused.
  int index = cmd.GetIntDef("ImageNo", 0);
  if (index >= 0 && index < frame_.CameraImageCount()) frame_.GrabCameraImage(index);
  else frame_.FireError(FormatInvariant("Invalid parameters %s,%s", command.c_str(), params.c_str()));
}

void TImgViewCommands::Load(const std::string& params) {
  auto bitmap = std::make_unique<TXBitmap>(params);
  std::error_code ec;
  // If the parameter is not a regular file, the bitmap goes to the frame without a file loaded
  // into it. If LoadFromFile throws, SetImage is not reached and Execute reports the failure.
  if (!params.empty() && std::filesystem::is_regular_file(params, ec)) bitmap->LoadFromFile(params);
  frame_.SetImage(frame_.ViewCaption(0), std::move(bitmap));
}

// Writes each bitmap of the current list to its own file, named from the given path plus the list
// index. The list's default extension is used when the path has none.
void TImgViewCommands::Save(const std::string& params) {
  std::vector<const TBitmap*> bitmaps;
  std::string defaultExt;
  if (!frame_.CurrentImageList(bitmaps, defaultExt)) return;
  std::filesystem::path target(NativePath(params));
  std::string folder = target.has_parent_path() ? IncludeTrailingPathDelimiter(target.parent_path().string()) : "";
  std::string base = target.stem().string();
  std::string ext = target.has_extension() ? target.extension().string() : defaultExt;
  try {
    if (!folder.empty()) std::filesystem::create_directories(folder);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
      // Empty places are skipped but keep their number: for "pic.bmp" and three entries with the
      // second null, the files are pic_0.bmp and pic_2.bmp.
      if (!bitmaps[i]) continue;
      std::string file = FormatInvariant("%s%s_%d%s", folder.c_str(), base.c_str(), static_cast<int>(i), ext.c_str());
      bitmaps[i]->SaveToFile(file);
    }
  } catch (const std::exception&) {
    // A failure stops the saving without a report.
  }
}

// The order matters: old overlays and results are cleared before the tools run, and the
// after-inspect event fires once they have finished. The view is repainted even without a tool
// list.
void TImgViewCommands::Inspect() {
  frame_.ClearAllOverlays();
  if (TChecker* tools = frame_.ToolList()) {
    tools->ResetAll();
    tools->ExecuteAll(kAllImages, {});
    tools->FireAfterInspect();
  }
  frame_.RepaintImageView();
}

void TImgViewCommands::EditTool(const std::string& params) {
  TCustomCheckerTool* tool = nullptr;
  if (TChecker* tools = frame_.ToolList()) tool = tools->FindTool(params);
  // Null is posted when there is no tool list or no tool of that name; an unknown name is not
  // reported here.
  frame_.PostEditTool(tool);
}

// Tries the asked topic, then "Default". When neither exists, the error tells a missing help file
// from a file that lacks both topics.
void TImgViewCommands::ShowHelp(const std::string& params) {
  std::string path = frame_.HelpPath();
  if (HelpTopicExists(path, params)) ShowHelpTopic(path, params);
  else if (HelpTopicExists(path, "Default")) ShowHelpTopic(path, "Default");
  else {
    // Nothing to show: the user who asked is told why.
    const std::string file = GetHelpFile();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      frame_.FireError(FormatInvariant("No help: the help file %s is missing", file.c_str()));
    else
      frame_.FireError(FormatInvariant("No help: %s has neither the topic %s nor Default", file.c_str(),
                                       HelpTopicPath(path, params).c_str()));
  }
}

}  // namespace zyl
