/*
 * Joins lists of cameras, images and scripts to a checker, an image cache, a configuration
 * document and a Python module, and passes each grabbed picture between them. A finished grab
 * arrives in GrabMessage, which puts the bitmap into the view of the same name, refreshes the grab
 * container and the cache list, and then runs the image scripts. The views own the shown bitmaps,
 * while the container and the cache list get plain pointers to them, so a replaced bitmap must
 * stay alive until both have been updated. The Python module is made by the first call of
 * Module(); a null module_ therefore means that no script has been defined yet.
 */
#include "control/ImgViewCore.h"

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <exception>

#include <filesystem>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraImageSource.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomCheckerTool.h"
#include "checker/ImageCache.h"
#include "checker/ToolPaths.h"
#include "checker/ToolScriptDraw.h"
#include "checker/ToolTemplates.h"
#include "control/ScriptBitmap.h"
#include "control/ScriptCamera.h"
#include "control/ScriptCameraImage.h"
#include "control/ScriptServices.h"
#include "tools/calib/CameraCalibrator.h"
#include "foundation/AsciiCase.h"
#include "foundation/BitmapList.h"
#include "foundation/MainThread.h"
#include "foundation/NumberFormat.h"
#include "foundation/DebugPrint.h"
#include "foundation/Paths.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "views/OverlayImage.h"
#include "scripting/ArrayExtension.h"
#include "scripting/Console.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ScriptList.h"
#include "scripting/ScriptTimers.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"

namespace zyl {

namespace {

// Raised in Construct and lowered in the destructor. The core that brings it back to zero unloads
// the unused grab drivers.
std::atomic<int> liveFrames{0};

// Function decides how an entry is inserted: true goes to InsertFunction together with Params,
// false goes to InsertBlock, which takes no parameters.
struct TConfigScriptDef {
  const char* Name;
  bool Function;
  const char* Params;
  const char* DefaultText;
};

// The position in this table is the position at which a script is inserted. The names are repeated
// as literals where the scripts are run, and the calls built there must pass their arguments in
// the order given by Params, for example Image,Shift,X,Y in MouseEvent.
const TConfigScriptDef kConfigScripts[] = {
    {"OnInit", false, "", "#Initial script after configuration load#%pass"},
    {"OnClose", false, "", "#Initial script before configuration unload#%pass"},
    {"OnImage", false, "", "#Called after each new image#%pass"},
    {"OnImageComplete", true, "Image",
     "#Image : VT_BSTR - name of image#Return 0 for default handling#Return 1 if handled by script%return 0"},
    {"OnTimer", true, "Timer", "#Timer : VT_BSTR - name of timer#%pass"},
    {"OnMouseDown", true, "Image,Shift,X,Y",
     "#Image=VT_BSTR#Shift = VT_INT4 - state of mouse/buttons#X,Y = VT_FLOAT - position in pixels##Return 0 for "
     "default handling#Return 1 if handled by script%return 0"},
    {"OnMouseUp", true, "Image,Shift,X,Y",
     "#Image=VT_BSTR#Shift = VT_INT4 - state of mouse/buttons#X,Y = VT_FLOAT - position in pixels##Return 0 for "
     "default handling#Return 1 if handled by script%return 0"},
    {"OnToolApply", true, "Tool",
     "#Tool = VT_BSTR - name of tool#Return 0 for default handling#Return 1 if handled by script%return 0"},
};

// Lines of blanks do not count, but a comment line does, so a script holding only "#note" has
// lines. Null answers false, which lets callers pass the result of FindScript directly.
bool HasLines(const TScript* s) {
  if (!s) return false;
  for (const auto& l : s->Lines)
    if (!TrimText(l).empty()) return true;
  return false;
}

}  // namespace

int LiveImgViewCount() { return liveFrames.load(); }

// The member order matters: images is built from cameras.get(), so cameras must come first, and
// destruction in reverse order frees the image list before the cameras it points to.
struct TImgViewCore::TOwnLists {
  std::unique_ptr<TCameraList> cameras = std::make_unique<TCameraList>();
  std::unique_ptr<TCameraImageList> images = std::make_unique<TCameraImageList>(cameras.get());
  std::unique_ptr<TScriptList> scripts = std::make_unique<TScriptList>(this);
};

TImgViewCore::TImgViewCore(std::string moduleName) : TImgViewCore(std::move(moduleName), std::make_unique<TOwnLists>()) {}

// The list pointers are read from own_, and C++ initialises members in the order of their
// declaration in the class, so own_ must be declared ahead of them. config_ and commands_ receive
// a core on which Construct has not run yet.
TImgViewCore::TImgViewCore(std::string moduleName, std::unique_ptr<TOwnLists> own)
    : moduleName_(std::move(moduleName)),
      own_(std::move(own)),
      cameras_(own_->cameras.get()),
      images_(own_->images.get()),
      scripts_(own_->scripts.get()),
      config_(*this),
      commands_(*this) {
  Construct();
}

// The lists are borrowed: own_ stays null and the destructor frees none of them. They must outlive
// this core, because its destructor still closes the cameras and looks up OnClose. A missing list
// throws before Construct, so the count of live cores is not touched.
TImgViewCore::TImgViewCore(std::string moduleName, const TImgViewLists& lists)
    : moduleName_(std::move(moduleName)),
      cameras_(lists.Cameras),
      images_(lists.Images),
      scripts_(lists.Scripts),
      config_(*this),
      commands_(*this) {
  if (!cameras_ || !images_ || !scripts_) throw std::invalid_argument("TImgViewCore: lists missing");
  Construct();
}

void TImgViewCore::Construct() {
  ++liveFrames;
  scriptObjects_ = std::make_unique<TScriptObjectTable>();
  // Lists passed in from outside may not be linked to each other yet; the images must work on the
  // same camera list as this core.
  if (images_->Cameras() != cameras_) images_->SetCameras(cameras_);
  grab_ = std::make_unique<TGrabContainer>(images_);
  cacheImages_ = std::make_unique<TBitmapViewList>();
  // Called when a tool stores a bitmap through the cache list; TakeToolImage decides whether the
  // view of that index takes ownership.
  cacheImages_->OnReplace = [this](int index, std::unique_ptr<TBitmap>& bitmap) {
    return TakeToolImage(index, bitmap);
  };
  imageSource_ = std::make_unique<TCameraImageSource>(images_);
  // The cache starts without a list. AttachImageList supplies cacheImages_ once there is a grab to
  // show.
  cache_ = std::make_unique<TImageCache>(nullptr);
  cache_->ImageSource = imageSource_.get();
  cache_->OnChange = [this](TImageCache&, int index) { ImageCacheChanged(index); };
  templates_ = std::make_unique<TToolTemplateList>();
  templates_->SetFolder(IncludeTrailingPathDelimiter(ProgramFolder()) + "Templates");
  vrkDoc_ = std::make_unique<TVrkXXInifile>("Vrk");
  tools_ = std::make_unique<TChecker>(this, templates_.get());
  tools_->BasePath = ProgramFolder();
  tools_->Groups = &groups_;
  tools_->SetImageCache(cache_.get());
  timers_ = std::make_unique<TTimerList>(false, [this](TXTimer& t) { TimerExpired(t); });

  // Done before any configuration is read, so that lookups by name find these scripts even when no
  // file is ever loaded.
  InsertConfigScripts();
  // Every camera of the frame is calibrated through its own private tool list.
  if (!cameras_->CalibratorClass) cameras_->CalibratorClass = CreateCameraCalibrator;
  cameras_->SetCounterName("Tessarin8Camera");
  images_->MaxCount = 12;
  cameras_->SetOnError([this](TCamera*, const std::string& text) { FireError(text); });
  // A camera setting linked to a tag takes that result's value, rounded to an integer.
  cameras_->OnGetTagValue = [this](TCustomSetupValue*, const std::string& tag, int32_t& value) {
    // Answering false refuses the tag and leaves value as it was. This happens for an unknown
    // path, a text that is no number, and a result that does not fit.
    TVectorItem* item = tools_ ? ResolveItemPath(*tools_, tag) : nullptr;
    if (!item) return false;
    double x = item->Value();
    if (auto* t = dynamic_cast<TTextVectorItem*>(item))
      if (!ParseNumber(t->Text(), x)) return false;
    // NaN, infinity and values beyond the 32-bit range are refused first, because casting them to
    // an integer is undefined. The rounding after it follows the current mode, by default half to
    // even: 12.5 gives 12 and 13.5 gives 14.
    if (!std::isfinite(x) || std::fabs(x) > 2147483647.0) return false;
    value = static_cast<int32_t>(std::nearbyint(x));
    return true;
  };
  images_->OnError = [this](TCameraImage*, const std::string& text) { FireError(text); };
  // GrabMessage changes views and runs scripts without taking a lock of its own, so completions go
  // through the list's main thread wrapper instead of calling it directly.
  images_->SetOnComplete(images_->MainThreadCompletion([this](int pos, TCameraImage* image) { GrabMessage(pos, image); }));
  tools_->OnInfo = [this](void*, const std::string& t) { FireInfo(t); };
  tools_->OnError = [this](void*, const std::string& t) { FireInfo(t); };
  tools_->OnWarning = [this](void*, const std::string& t) { FireError(t); };
  // The tool-set document follows every change of the stored tool set (not the states
  // and results of a run).
  toolLinks_.push_back(tools_->OnChanged.Connect([this](TChecker&) { RefreshToolSetDocument(); }));
  // Additions, deletions and resets are copied only while the checker is announcing; moves and
  // renames are copied unconditionally.
  toolLinks_.push_back(tools_->OnToolsAdded.Connect([this](int, int) {
    if (tools_->Announcing()) RefreshToolSetDocument();
  }));
  toolLinks_.push_back(tools_->OnToolsDeleted.Connect([this](int, int) {
    if (tools_->Announcing()) RefreshToolSetDocument();
  }));
  toolLinks_.push_back(tools_->OnToolsMoved.Connect([this](int, int, int) { RefreshToolSetDocument(); }));
  toolLinks_.push_back(tools_->OnToolRenamed.Connect([this](int, const std::string&) { RefreshToolSetDocument(); }));
  toolLinks_.push_back(tools_->OnListReset.Connect([this] {
    if (tools_->Announcing()) RefreshToolSetDocument();
  }));
  // Tools get the same document and the same empty section that ToolApplied uses for saving, so
  // both sides work on one place.
  tools_->OnGetConfigStore = [this](TChecker&, IXInifile*& store, std::string& section) {
    store = vrkDoc_.get();
    section.clear();
  };
  tools_->OnEditTool = [this](TChecker&, TCustomCheckerTool& tool) { return EditToolRequest(tool); };
  tools_->OnGetOverlayImage = [this](TChecker&, int index) -> TOverlayImage* {
    return index >= 0 && index < ViewCount() ? OverlayImageAt(index) : nullptr;
  };
  // One view exists from the start, and RebuildViews keeps at least one, so index 0 can serve as
  // the fallback when a script names an unknown image.
  views_.resize(1);
  views_[0].Caption = "Image 1";
}

// Completions are switched off first, so that no grab reports into a core being taken apart.
// OnClose runs while tools and views still exist, and only if a module was already made, so
// closing does not create one. Exceptions are swallowed because one leaving a destructor ends the
// program.
TImgViewCore::~TImgViewCore() {
  try {
    images_->SetOnComplete({});
    cameras_->SetOpen(false);
    if (module_ && ConfigScriptExists("OnClose") && HasLines(scripts_->FindScript("OnClose"))) RunConfigScript("OnClose");
  } catch (...) {
  }
  // The order lets users go before what they point to: the timers, which call back into the core,
  // then the tool links and tools, then the document, templates and cache they were given, then
  // the cache's image source and bitmap list. The lists follow once nothing here uses them, and
  // the module goes after toolDraw_, which was built on it.
  timers_.reset();
  toolLinks_.clear();
  if (tools_) tools_->SetImageCache(nullptr);
  tools_.reset();
  vrkDoc_.reset();
  templates_.reset();
  cache_.reset();
  imageSource_.reset();
  grab_.reset();
  cacheImages_.reset();
  toolDraw_.reset();
  views_.clear();
  own_.reset();
  if (module_) {
    try {
      GetPythonEngine().RemoveModule(module_, true);
    } catch (...) {
    }
  }
  // Drivers are process-wide: only the last frame unloads them, and only those no camera
  // still holds (the views' cameras outlive this core, other cameras may still grab).
  if (--liveFrames == 0) UnloadUnusedGrabDrivers();
}

// Puts the usable PythonFolders at the front of sys.path by running a small script. Empty names,
// missing folders and plain files are skipped, and so are folders that everybody may write to,
// since any user could place a module there that the scripts would import. A failure is only
// printed, and the module stays usable.
void TImgViewCore::SetPythonPath() {
  std::string list;
  for (const auto& folder : PythonFolders) {
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWOTH)) continue;
    list += PythonStringLiteral(folder) + ",";
  }
  // Entries for the current directory are dropped first. The folders are then inserted at the
  // front in reverse, which keeps their order: for [a, b], b goes in first and a before it, giving
  // a, b, rest. The trailing comma in the list is valid Python. _zp is not in the del, because an
  // empty list never binds it and the del would raise NameError.
  std::string code =
      "import sys as _zs, os as _zo\n"
      "_zc = _zo.getcwd()\n"
      "_zs.path[:] = [p for p in _zs.path if p not in ('', '.', _zc)]\n"
      "for _zp in reversed([" + list + "]):\n"
      "    if _zp in _zs.path: _zs.path.remove(_zp)\n"
      "    _zs.path.insert(0, _zp)\n"
      "del _zs, _zo, _zc\n";
  try {
    GetPythonEngine().ExecString(code, "<path>");
  } catch (const std::exception& e) {
    DebugPrint(std::string("Python path: ") + e.what());
  }
}

void TImgViewCore::InsertConfigScripts() {
  int i = 0;
  for (const auto& d : kConfigScripts) {
    if (d.Function) scripts_->InsertFunction(i, d.Name, d.DefaultText, d.Params);
    else scripts_->InsertBlock(i, d.Name, d.DefaultText);
    ++i;
  }
}

// Creates and equips the module on the first call and returns the same one afterwards. If the name
// is not accepted, it is tried once more with "_" appended; if that fails too, the call throws.
// Calling this just to look has a cost, so code that only needs to know whether anything was
// defined tests module_ instead.
TZylPythonModule* TImgViewCore::Module() {
  if (module_) return module_;
  TZylPythonEngine& engine = GetPythonEngine();
  module_ = engine.AppendModule(moduleName_);
  if (!module_) module_ = engine.AppendModule(moduleName_ + "_");
  if (!module_) throw std::runtime_error("Cannot create the script module " + moduleName_);
  module_->OnExecuteCmd = [this](TZylPythonModule&, const std::string& cmd, const std::string& params) {
    ExecuteCmd(cmd, params);
    return true;
  };
  // Only errors of this core's own module carry a source name and reach OnShowScriptError with the
  // line; those from another sender are reported as text alone.
  module_->OnScriptError = [this](TZylPythonModule& sender, int line, const std::string&, const std::string& msg) {
    if (&sender == module_) {
      const std::string source = sender.Source();
      FireError(FormatInvariant("Script error in %s : %s", source.c_str(), msg.c_str()));
      if (OnShowScriptError) OnShowScriptError(source, msg, line);
    } else {
      FireError(FormatInvariant("Script error : %s", msg.c_str()));
    }
  };
  module_->OnError = [this](TZylPythonModule&, const std::string& msg) { FireError(msg); };
  scriptObjects_->Install(*module_);
  InstallFrameScriptCallbacks(*this, *module_);
  RegisterScriptTypes(*module_, *scriptObjects_);
  AddFrameScriptFunctions(*this, *module_);
  module_->Initialize();
  toolDraw_ = std::make_unique<TPythonToolDraw>(module_);
  toolDraw_->ToolList = tools_.get();
  toolDraw_->OnFindOverlay = [this](TPythonDraw&, const std::string& image, const std::string& name) -> TOverlay* {
    // The view of that caption, the first one when none has it; the overlay is made when missing.
    int i = ViewIndexOf(image);
    TOverlayImage* view = OverlayImageAt(i < 0 ? 0 : i);
    if (!view) return nullptr;
    if (TOverlay* o = view->FindOverlay(name)) return o;
    return CreateScriptOverlay(*view, name);
  };
  tools_->ToolDraw = toolDraw_.get();
  SetPythonPath();
  // The array extension is optional here: if it cannot be loaded, the message is printed and the
  // module is used without it.
  try {
    LoadArrayExtension();
  } catch (const std::exception& e) {
    DebugPrint(e.what());
  }
  engine.StorePythonDllName();
  return module_;
}

void TImgViewCore::RegisterScriptTypes(TZylPythonModule& module, TScriptObjectTable& objects) {
  AddCameraObjects(*this, objects);  // first: a calibration tool is a Tool proxy too
  RegisterClipboardType(module);
  RegisterFrameOwnScriptTypes(*this, module, objects);
  RegisterCameraTypes(module);
  RegisterBitmapType(*this, module, objects);
  // Script writes change no image's name or position: the views keep their images.
  RegisterCameraImageTypes(*this, module, objects, [this] {
    ListsChanged();
    Changed(false);
  });
}

// Module() is called for its side effect, since toolDraw_ is created while the module is being set
// up.
TPythonToolDraw* TImgViewCore::ToolDraw() {
  Module();
  return toolDraw_.get();
}

// ---- notifications ----

namespace {

// The host's handler of a notification; its failure goes no further than here.
template <class Handler, class... Args>
void CallDropping(const Handler& handler, const Args&... args) {
  if (!handler) return;
  try {
    handler(args...);
  } catch (...) {
  }
}

}  // namespace

void TImgViewCore::FireInfo(const std::string& text) {
  CallDropping(OnInfo, text);
  if (OnStatusText) OnStatusText(text);
}
void TImgViewCore::FireError(const std::string& text) {
  CallDropping(OnError, text);
  if (OnStatusText) OnStatusText(text);
}
void TImgViewCore::FireCommand(const std::string& text) { CallDropping(OnCommand, text); }
void TImgViewCore::FireChanged() { CallDropping(OnChanged); }
// Unlike the Fire methods above, this lets an exception of the handler reach the caller, in which
// case the status text is not set. Command texts do not go to the status text at all.
void TImgViewCore::FireCommandEvent(TCommandEvent event, const std::string& text) {
  const TTextNotify& handler = event == TCommandEvent::Info ? OnInfo : event == TCommandEvent::Error ? OnError : OnCommand;
  if (handler) handler(text);
  if (event != TCommandEvent::Command && OnStatusText) OnStatusText(text);
}
// Without a handler the answer is no, so a question nobody can see is not taken as agreement.
bool TImgViewCore::ConfirmYesNo(const std::string& text) { return OnConfirm ? OnConfirm(text) : false; }

// The document is saved before the views are rebuilt from it. With no images configured the
// present views are left alone.
void TImgViewCore::Changed(bool cameraImagesChanged) {
  config_.SaveConfig();
  if (cameraImagesChanged && images_->Count() > 0) RebuildViews(config_.Document());
  FireChanged();
}

// ---- scripts ----

bool TImgViewCore::ConfigScriptExists(const std::string& name) { return scripts_->FindScript(name) != nullptr; }

// Brings the active scripts to a known state after loading. Function scripts are executed once,
// which defines the function without calling it; their state then lets ScriptReady accept them.
// Blocks stay at ssNotRun until RunConfigScript runs them.
void TImgViewCore::RegisterScripts() {
  for (int i = 0; i < scripts_->Count(); ++i) {
    TScript* s = scripts_->GetScript(i);
    if (!s->IsActive()) continue;  // stays inactive, and undefined
    s->ScriptState = TScript::ssNotRun;
    // A block has nothing to define: it has not run until it runs.
    if (!HasLines(s) || s->ScriptType == TScript::stBlock) continue;
    s->ScriptState = Module()->ExecStrings(s->Name, s->Lines) ? TScript::ssOk : TScript::ssError;
  }
}

// Answers true when there is nothing to define, which includes an unknown name;
// RegisterConfigScript answers false for that. The active flag is not consulted and ScriptState is
// not changed.
bool TImgViewCore::DefineConfigScript(const std::string& name) {
  TScript* s = scripts_->FindScript(name);
  if (!s || !HasLines(s) || s->ScriptType == TScript::stBlock) return true;
  return Module()->ExecStrings(s->Name, s->Lines);
}

// The meaning of text depends on the script type. For a block it is the code to run, in place of
// the stored lines; for a function it is the argument list, so "OnTimer" with the text "5"
// evaluates OnTimer(5). An unknown name answers false without an error report.
bool TImgViewCore::ExecuteConfigScript(const std::string& name, const std::string& text) {
  TScript* s = scripts_->FindScript(name);
  if (!s) return false;
  bool ok = false;
  if (s->ScriptType == TScript::stBlock) {
    ok = Module()->ExecString(s->Name, text);
  } else {
    std::string result;
    ok = Module()->EvalString(s->Name, s->Name + "(" + text + ")", result);
  }
  if (!ok) FireError(FormatInvariant("Execute Script %s failed!", s->Name.c_str()));
  return ok;
}

namespace {
// Unregister removes only what Register defined: an active function script with lines.
bool DefinesFunction(const TScript& s, bool checkActive) {
  return (!checkActive || s.IsActive()) && s.ScriptType != TScript::stBlock && HasLines(&s);
}
}  // namespace

// True also covers scripts with nothing to register: inactive ones, blocks and those without
// lines. Only an unknown name or a failed definition answers false, and only the latter is
// reported.
bool TImgViewCore::RegisterConfigScript(const std::string& name) {
  TScript* s = scripts_->FindScript(name);
  if (!s) return false;
  if (!DefinesFunction(*s, true)) return true;
  if (Module()->ExecStrings(s->Name, s->Lines)) return true;
  FireError(FormatInvariant("Register script %s failed!", s->Name.c_str()));
  return false;
}

bool TImgViewCore::UnregisterConfigScript(const std::string& name) {
  TScript* s = scripts_->FindScript(name);
  if (!s) return false;
  if (!DefinesFunction(*s, true) || !module_) return true;  // no module: nothing defined
  // The name passes as data: "del" of that global, never text run as code.
  if (Module()->DeleteName(s->Name, s->Name)) return true;
  FireError(FormatInvariant("Unregister script %s failed!", s->Name.c_str()));
  return false;
}

// Call this after the active flag has changed. A script just switched off must lose its function,
// but UnregisterConfigScript skips inactive scripts, so the check here ignores the flag.
bool TImgViewCore::ReRegisterConfigScript(const std::string& name) {
  TScript* s = scripts_->FindScript(name);
  if (!s) return false;
  if (s->IsActive()) return RegisterConfigScript(name);
  if (!DefinesFunction(*s, false) || !module_) return true;
  if (Module()->DeleteName(s->Name, s->Name)) return true;
  FireError(FormatInvariant("Unregister script %s failed!", s->Name.c_str()));
  return false;
}

// A block runs its stored lines and records the outcome in ScriptState. A function is called
// without arguments, its result is dropped and its state stays as it was. Inactive, empty and
// unknown scripts are passed over silently.
void TImgViewCore::RunConfigScript(const std::string& name) {
  TScript* s = scripts_->FindScript(name);
  if (!s || !HasLines(s) || !s->IsActive()) return;
  if (s->ScriptType == TScript::stBlock) {
    s->ScriptState = Module()->ExecStrings(s->Name, s->Lines) ? TScript::ssOk : TScript::ssError;
  } else {
    std::string result;
    Module()->EvalString(s->Name, s->Name + "()", result);
  }
}

void TImgViewCore::EvalInModule(const std::string& text) {
  std::string result;
  Module()->EvalString(text, text, result);
}

// Only the states ssNotRun and ssInactive are turned away, so a function must have gone through
// RegisterScripts before events reach it.
bool TImgViewCore::ScriptReady(const std::string& name) {
  TScript* s = scripts_->FindScript(name);
  return s && HasLines(s) && s->ScriptState != TScript::ssNotRun && s->ScriptState != TScript::ssInactive;
}

// True means that the script has handled the event. Only "1" or a form of "true" counts; "0",
// "None", "2", a failed call and a script that is not ready all lead to the default handling.
bool TImgViewCore::RunScriptFunction(const std::string& scriptName, const std::string& call) {
  if (!ScriptReady(scriptName)) return false;
  std::string result;
  if (!Module()->EvalString(scriptName, call, result)) return false;
  result = TrimText(result);
  if (result == "0") return false;
  if (result == "1") return true;
  return SameText(result, "true");
}

void TImgViewCore::SetConsoleVisible(bool visible) { zyl::SetConsoleVisible(visible); }

// ---- grabbing ----

int TImgViewCore::CameraImageCount() { return images_->Count(); }

// Rebuilds the cache's list from the grab container. The lock is held from clearing to the last
// entry, so that others who take it do not meet a half-filled list. The cache's count is brought
// into line with the list at the end.
void TImgViewCore::AttachImageList() {
  auto lock = cache_->Lock();
  cacheImages_->Clear();
  for (int i = 0; i < grab_->Count(); ++i) cacheImages_->Add(grab_->GetBitmap(i));
  if (cache_->Images() != cacheImages_.get()) cache_->SetImages(cacheImages_.get());
  if (cache_->Count() != cacheImages_->Count()) cache_->SetCount(cacheImages_->Count());
  imageListAttached_ = true;
}

// Must run before the views' bitmaps are freed, because the list still points to them;
// RebuildViews therefore calls it first.
void TImgViewCore::DetachImageList() {
  auto lock = cache_->Lock();
  cache_->SetImages(nullptr);
  cacheImages_->Clear();
  imageListAttached_ = false;
}

// Answers true when the replacement is accepted; the view then owns the bitmap and the caller's
// pointer is empty. On false the caller keeps the bitmap. A null bitmap is accepted without
// touching the view.
bool TImgViewCore::TakeToolImage(int index, std::unique_ptr<TBitmap>& bitmap) {
  if (index < 0 || index >= ViewCount()) return false;
  if (!bitmap) return true;  // cleared for the tools; the view keeps showing its own
  // Views show image bitmaps only; anything else is refused (and freed by the caller).
  if (!dynamic_cast<TXBitmap*>(bitmap.get())) return false;
  TViewSlot& v = views_[static_cast<size_t>(index)];
  // The old bitmap is parked instead of freed, since it may still be on display until
  // ImageCacheChanged has shown the new one.
  replacedImage_ = std::move(v.Bitmap);
  v.Bitmap.reset(static_cast<TXBitmap*>(bitmap.release()));
  // There can be more views than grabbed images: with no image configured there is still one view
  // but no grab position.
  if (index < grab_->Count()) grab_->SetBitmap(index, v.Bitmap.get());
  return true;
}

// Taking the parked bitmap before the index check means it is freed on every path, and only at the
// end, after the view has been switched. If the list entry was merely cleared, it differs from the
// view's own bitmap and the display is left alone.
void TImgViewCore::ImageCacheChanged(int index) {
  // A tool put another image at the index: the view of the same position shows it.
  std::unique_ptr<TXBitmap> old = std::move(replacedImage_);
  if (index < 0 || index >= ViewCount()) return;
  if (cacheImages_->GetBitmap(index) == views_[static_cast<size_t>(index)].Bitmap.get())
    ShowViewBitmap(index);
}

// Starts one round over the configured images. The container and the cache list are reset before
// grabbing starts, so that arriving pictures are counted against a fresh round. Snapshots then
// stay disabled until GrabMessage finds the round complete; without images no message would come,
// so they stay enabled.
void TImgViewCore::Snapshot() {
  grab_->SetCount(images_->Count());
  grab_->Clear();
  AttachImageList();
  if (images_->Count() > 0) {
    cycleFlag_ = true;
    images_->GrabAll();
  } else {
    FireError("No Image configuration");
  }
  snapshotEnabled_ = images_->Count() == 0;
}

// The container is resized if needed but not cleared, unlike in Snapshot, so a single grab does
// not restart the round for the other positions.
void TImgViewCore::GrabCameraImage(int index) {
  if (TCameraImage* img = images_->GetImage(index)) {
    if (grab_->Count() != images_->Count()) grab_->SetCount(images_->Count());
    AttachImageList();
    img->Grab();
  }
}

// Places one result and moves the round on. With two images, the first arrival marks position 0
// and asks for the next; the second makes AllComplete true, so OnImage runs once for the pair and
// snapshots are enabled again, or in live video the timer is started for the next round. A
// position outside the list only causes a repaint, and a null image empties the view.
void TImgViewCore::GrabMessage(int position, TCameraImage* image) {
  if (position >= 0 && position < images_->Count()) {
    if (grab_->Count() != images_->Count()) grab_->SetCount(images_->Count());
    TCameraImage* img = images_->GetImage(position);
    if (image) {
      // The frame shown until now goes back to the camera for the next one.
      image->RecycleBitmap(PlaceImage(img->Name, image->TakeBitmap()));
      bool handled = RunScriptFunction("OnImageComplete", "OnImageComplete(" + PythonQuote(img->Name) + ")");
      // A script answering 1 keeps the position incomplete and has the same image grabbed again,
      // so OnImage waits until the script lets a picture pass.
      grab_->SetComplete(position, !handled);
      if (handled) img->Grab();
      else if (cycleFlag_) images_->GrabNext(img);
    } else {
      SetImage(img->Name, nullptr);
    }
    bool complete = grab_->AllComplete();
    if (complete) {
      if (ConfigScriptExists("OnImage")) RunConfigScript("OnImage");
    } else if (liveVideo_) {
      images_->GrabNext(img);
    }
    snapshotEnabled_ = complete && !liveVideo_;
    EnableSimTimer(complete && liveVideo_);
  }
  RepaintImageView();
}

void TImgViewCore::SetLiveVideo(bool on) {
  // The action toggles its checked state, set to the opposite first: it ends equal to `on`.
  liveVideo_ = !on;
  liveVideo_ = !liveVideo_;  // executing the action
  // Live video and single snapshots exclude each other. The timer started next leads to
  // SimTimerFired, which takes the first round.
  snapshotEnabled_ = !liveVideo_;
  EnableSimTimer(liveVideo_);
}

// The timer is switched off after each firing. GrabMessage switches it on again when the round is
// complete, so live video keeps pace with the cameras.
void TImgViewCore::SimTimerFired() {
  if (liveVideo_) Snapshot();
  EnableSimTimer(false);
}

// ---- images ----

int TImgViewCore::ViewIndexOf(const std::string& caption) const {
  for (size_t i = 0; i < views_.size(); ++i)
    if (views_[i].Caption == caption) return static_cast<int>(i);
  return -1;
}

std::string TImgViewCore::ViewCaption(int index) {
  return index >= 0 && index < ViewCount() ? views_[static_cast<size_t>(index)].Caption : std::string();
}

void TImgViewCore::SetImage(const std::string& name, std::unique_ptr<TXBitmap> bitmap) {
  // Freed last: nothing shows it any more.
  std::unique_ptr<TXBitmap> old = PlaceImage(name, std::move(bitmap));
}

// Returns the bitmap that is no longer shown. If no view has the name, that is the one passed in,
// and nothing else changes.
std::unique_ptr<TXBitmap> TImgViewCore::PlaceImage(const std::string& name, std::unique_ptr<TXBitmap> bitmap) {
  int i = ViewIndexOf(name);
  if (i < 0) return bitmap;
  TViewSlot& v = views_[static_cast<size_t>(i)];
  // Kept alive to the end, because the view, the grab container and the cache list point to it
  // until each has been given the new bitmap.
  std::unique_ptr<TXBitmap> old = std::move(v.Bitmap);
  v.Bitmap = std::move(bitmap);
  ShowViewBitmap(i);
  if (i < grab_->Count()) grab_->SetBitmap(i, v.Bitmap.get());
  AttachImageList();  // its stale entries are built again
  if (OnViewsChanged) OnViewsChanged();
  return old;
}

// The pointers are borrowed, may be null for positions without a picture, and hold only until the
// next image is placed or the views are rebuilt. On false, bitmaps is left as it was.
bool TImgViewCore::CurrentImageList(std::vector<const TBitmap*>& bitmaps, std::string& defaultExt) {
  if (!imageListAttached_) return false;
  bitmaps.clear();
  for (int i = 0; i < grab_->Count(); ++i) bitmaps.push_back(grab_->GetBitmap(i));
  defaultExt = ".bmp";
  return true;
}

void TImgViewCore::RepaintImageView() {
  if (OnViewsChanged) OnViewsChanged();
}

// ---- tools, help ----

void TImgViewCore::PostEditTool(TCustomCheckerTool* tool) {
  // Posted, never sent: a tool list hook may ask for a dialog from inside an inspection.
  // The tool may go before the message arrives: it must still be in the list then.
  std::weak_ptr<int> alive = alive_;
  // The weak pointer tells whether the core still exists when the message runs. The tool pointer
  // is only compared with the list, not followed, until it is known to be present.
  PostToMainThread([this, alive, tool] {
    if (alive.expired()) return;
    EditMessage(tool && tools_->IndexOf(tool) >= 0 ? tool : nullptr);
  });
}

// True means that the dialog was requested, not that it has opened. A second request is refused
// while a dialog is open, as is a tool that is not in this list.
bool TImgViewCore::EditToolRequest(TCustomCheckerTool& tool) {
  if (ToolDialogOpen() || tools_->IndexOf(&tool) < 0) return false;
  PostEditTool(&tool);
  return true;
}

// Writes the whole set anew instead of patching it, so tools that were removed leave nothing
// behind. ToolApplied avoids this cost by saving just one tool.
void TImgViewCore::RefreshToolSetDocument() {
  std::string text;
  tools_->SaveToText(text);
  vrkDoc_->SetXml(text);
  vrkDoc_->SetName("Vrk");
}

// The settings are stored before the script is asked, so they are kept whatever it answers. An
// inspection follows unless the script returns 1.
void TImgViewCore::ToolApplied(TCustomCheckerTool& tool) {
  tools_->SaveToolSettings(*vrkDoc_, "", tool);
  if (!RunScriptFunction("OnToolApply", "OnToolApply(" + PythonQuote(tool.GetName()) + ")")) ExecuteCmd("Inspect", "");
}

// Readiness is tested first because ToolDraw() would create the Python module just to convert a
// point. True tells the caller that the script handled the click.
bool TImgViewCore::MouseEvent(bool down, const std::string& caption, int shift, double x, double y) {
  const char* name = down ? "OnMouseDown" : "OnMouseUp";
  if (!ScriptReady(name)) return false;
  XYf p{static_cast<float>(x), static_cast<float>(y)};
  if (TPythonToolDraw* draw = ToolDraw()) p = draw->PixToObj("", p);
  // The numbers need a decimal point, as a decimal comma would split one argument into two. %g
  // keeps six significant digits, so 1234.567 is passed as 1234.57.
  std::string call = FormatInvariant("%s(%s,%d,%s,%s)", name, PythonQuote(caption).c_str(), shift,
                                     FormatInvariant("%g", static_cast<double>(p.x)).c_str(),
                                     FormatInvariant("%g", static_cast<double>(p.y)).c_str());
  return RunScriptFunction(name, call);
}

// Runs through the command "Script" rather than RunScriptFunction, so what the timer function
// returns plays no part here.
void TImgViewCore::TimerExpired(TXTimer& timer) {
  if (!ScriptReady("OnTimer")) return;
  ExecuteCmd("Script", FormatInvariant("%s(\"%s\")", "OnTimer", timer.TimerName().c_str()));
}
void TImgViewCore::PrintToolReport() { PrintToolClassReport(); }
void TImgViewCore::ShowAbout() {}

void TImgViewCore::ExecuteCmd(const std::string& command, const std::string& params) {
  commands_.Execute(command, params);
}

void TImgViewCore::SetTabMask(int mask) {
  // Keeps the lowest four bits: 19, binary 10011, becomes 3.
  tabMask_ = mask & 15;
  TabMaskChanged();
}

// ---- configuration ----

void TImgViewCore::SetShowKravikMsgs(bool on) { showKravikMsgs_ = on; }

// Replaces the program folder that Construct set as the base for tools and templates.
void TImgViewCore::SetConfigFolders(const std::string& configFolder) {
  images_->FileRoot = configFolder;
  cameras_->BaseFolder = configFolder;
  tools_->BasePath = configFolder;
  templates_->SetFolder(IncludeTrailingPathDelimiter(configFolder) + "Templates");
}

// A new timer list destroys the old one, so timers of the previous configuration cannot fire into
// the next. The document is refreshed explicitly, because the checker's reset event does so only
// while announcing. Cameras stay closed until OpenCameraPorts.
void TImgViewCore::ClearForLoad() {
  timers_ = std::make_unique<TTimerList>(false, [this](TXTimer& t) { TimerExpired(t); });
  tools_->Clear();
  RefreshToolSetDocument();
  cameras_->SetOpen(false);
}

void TImgViewCore::ReadCameraSection(IXXInifile& doc, const std::string& section) { cameras_->ReadConfig(doc, section); }
void TImgViewCore::WriteCameraSection(IXXInifile& doc, const std::string& section) { cameras_->WriteConfig(doc, section); }
void TImgViewCore::ReadImageSection(IXXInifile& doc, const std::string& section) { images_->ReadConfig(doc, section); }
void TImgViewCore::WriteImageSection(IXXInifile& doc, const std::string& section) { images_->WriteConfig(doc, section); }
void TImgViewCore::ReadScriptSection(IXXInifile& doc, const std::string& section) { scripts_->LoadFromConfig(doc, section); }
void TImgViewCore::WriteScriptSection(IXXInifile& doc, const std::string& section) { scripts_->SaveToConfig(doc, section); }
void TImgViewCore::AddDefaultCamera() { cameras_->AddDefaultCamera(); }
void TImgViewCore::AddDefaultImage() { images_->AddDefaultImage(); }

// Cameras are read before the images, whose list works on them, and scripts are registered only
// after missing ones have been added.
void TImgViewCore::ReadPartSections(IXXInifile& doc) {
  ReadCameraSection(doc, "Camera");
  ReadImageSection(doc, "Image");
  ReadScriptSection(doc, "Scripts");
  // Configuration files may lack some of the frame's scripts: they are always there.
  int i = 0;
  // The index also advances over scripts that are present, which keeps the table's order: if the
  // file has only OnInit and OnImage, OnClose is inserted at 1, between them.
  for (const auto& d : kConfigScripts) {
    if (!scripts_->FindScript(d.Name)) {
      if (d.Function) scripts_->InsertFunction(i, d.Name, d.DefaultText, d.Params);
      else scripts_->InsertBlock(i, d.Name, d.DefaultText);
    }
    ++i;
  }
  bool anyLines = false;
  for (int k = 0; k < scripts_->Count(); ++k) anyLines = anyLines || HasLines(scripts_->GetScript(k));
  // With no lines in any script and no module there is nothing to define, so the pass is skipped.
  if (anyLines || module_) RegisterScripts();
  ListsChanged();
}

// Applies only when both lists are empty; a configuration with cameras but no images is taken as
// it is. The image is added only if a camera was really made.
void TImgViewCore::CreateDefaultCamera() {
  if (cameras_->Count() == 0 && images_->Count() == 0) {
    AddDefaultCamera();
    if (cameras_->Count() > 0) {
      GiveDefaultCameraADriver();
      AddDefaultImage();
    }
    ListsChanged();
  }
}

// A camera made for a new configuration grabs from the simulated driver when it has none:
// beside the control library, in the driver folder or in the library folder next to it.
void TImgViewCore::GiveDefaultCameraADriver() {
  TCamera* cam = cameras_->GetCamera(0);
  if (!cam || !cam->DriverFileName().empty()) return;
  namespace fs = std::filesystem;
  // The search order is DriverFolders, the camera list's driver folder, then "lib" beside it. The
  // first folder holding the driver file ends the search, even if that driver names no cameras.
  std::vector<std::string> folders = DriverFolders;
  folders.push_back(cameras_->DriverFolder);
  folders.push_back((fs::path(cameras_->DriverFolder) / ".." / "lib").string());
  for (const auto& folder : folders) {
    if (folder.empty()) continue;
    std::error_code ec;
    fs::path file = fs::weakly_canonical(fs::path(folder) / kSimulatedDriver, ec);
    if (ec || !fs::is_regular_file(file, ec)) continue;
    cam->SetDriver(file.string());
    // Driver() can still be null after SetDriver, in which case the camera keeps its name;
    // otherwise it takes the first name the driver offers.
    std::vector<std::string> names = cam->Driver() ? cam->Driver()->CameraNames() : std::vector<std::string>{};
    if (!names.empty()) cam->SetName(names.front());
    return;
  }
}

// Makes one empty view per image, without carrying pictures over. The cache list is detached
// first, and the old slots live in a local until the end, so their bitmaps outlast the clearing of
// the container and the host's notification.
void TImgViewCore::RebuildViews(IXXInifile&) {
  DetachImageList();
  std::vector<TViewSlot> old = std::move(views_);
  views_.clear();
  // At least one view remains: two images give two views with their names, none gives a single
  // "Image 1".
  int n = std::max(1, images_->Count());
  views_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (i < images_->Count()) views_[static_cast<size_t>(i)].Caption = images_->GetImage(i)->Name;
    else views_[static_cast<size_t>(i)].Caption = FormatInvariant("Image %d", i + 1);
  }
  grab_->SetCount(images_->Count());
  grab_->Clear();
  if (OnViewsChanged) OnViewsChanged();
}

void TImgViewCore::OpenCameraPorts() { cameras_->SetOpen(true); }

// The camera, image and script section names must match those in ReadPartSections, or saved
// settings would not be found on the next load.
void TImgViewCore::WritePartSections(IXXInifile& doc) {
  WriteImageViewSection(doc, "ImageView");
  WriteCameraSection(doc, "Camera");
  WriteImageSection(doc, "Image");
  WriteScriptSection(doc, "Scripts");
}

}  // namespace zyl
