#include "control/ImgViewCore.h"

#include <sys/stat.h>

#include <atomic>
#include <exception>

#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/AsciiCase.h"
#include "foundation/DebugPrint.h"
#include "foundation/Paths.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "scripting/ArrayExtension.h"
#include "scripting/Console.h"
#include "scripting/ScriptConvert.h"
#include "scripting/ScriptList.h"
#include "scripting/ZylPythonEngine.h"
#include "scripting/ZylPythonModule.h"

namespace zyl {

namespace {

std::atomic<int> liveFrames{0};

struct TConfigScriptDef {
  const char* Name;
  bool Function;
  const char* Params;
  const char* DefaultText;
};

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

bool HasLines(const TScript* s) {
  if (!s) return false;
  for (const auto& l : s->Lines)
    if (!TrimText(l).empty()) return true;
  return false;
}

}  // namespace

int LiveImgViewCount() { return liveFrames.load(); }

TImgViewCore::TImgViewCore(std::string moduleName)
    : moduleName_(std::move(moduleName)),
      cameras_(std::make_unique<TCameraList>()),
      images_(std::make_unique<TCameraImageList>(cameras_.get())),
      grab_(std::make_unique<TGrabContainer>(images_.get(), false)),
      scripts_(std::make_unique<TScriptList>(this)),
      tools_(std::make_unique<TChecker>(this, nullptr)),
      config_(*this),
      commands_(*this) {
  ++liveFrames;
  InsertConfigScripts();
  cameras_->SetCounterName("Tessarin8Camera");
  images_->MaxCount = 12;
  cameras_->SetOnError([this](TCamera*, const std::string& text) { FireError(text); });
  images_->OnError = [this](void*, const std::string& text) { FireError(text); };
  images_->SetOnComplete(images_->MainThreadCompletion([this](int pos, TCameraImage* image) { GrabMessage(pos, image); }));
  tools_->OnInfo = [this](void*, const std::string& t) { FireInfo(t); };
  tools_->OnError = [this](void*, const std::string& t) { FireInfo(t); };
  tools_->OnWarning = [this](void*, const std::string& t) { FireError(t); };
  views_.resize(1);
  views_[0].Caption = "Image 1";
}

TImgViewCore::~TImgViewCore() {
  try {
    images_->SetOnComplete({});
    cameras_->SetOpen(false);
    if (module_ && ConfigScriptExists("OnClose") && HasLines(scripts_->FindScript("OnClose"))) RunConfigScript("OnClose");
  } catch (...) {
  }
  tools_.reset();
  views_.clear();
  grab_.reset();
  images_.reset();
  cameras_.reset();
  if (module_) {
    try {
      GetPythonEngine().RemoveModule(module_, true);
    } catch (...) {
    }
  }
  // Drivers are process-wide: only the last frame unloads them, the others still grab.
  if (--liveFrames == 0) UnloadGrabDrivers();
}

void TImgViewCore::SetPythonPath() {
  std::string list;
  for (const auto& folder : PythonFolders) {
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IWOTH)) continue;
    list += PythonStringLiteral(folder) + ",";
  }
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
  module_->OnScriptError = [this](TZylPythonModule& sender, int, const std::string&, const std::string& msg) {
    if (&sender == module_) FireError(FormatInvariant("Script error in %s : %s", sender.Source().c_str(), msg.c_str()));
    else FireError(FormatInvariant("Script error : %s", msg.c_str()));
  };
  module_->OnError = [this](TZylPythonModule&, const std::string& msg) { FireError(msg); };
  module_->Initialize();
  SetPythonPath();
  try {
    LoadArrayExtension();
  } catch (const std::exception& e) {
    DebugPrint(e.what());
  }
  engine.StorePythonDllName();
  return module_;
}

// ---- notifications ----

void TImgViewCore::FireInfo(const std::string& text) {
  if (OnInfo) OnInfo(text);
  if (OnStatusText) OnStatusText(text);
}
void TImgViewCore::FireError(const std::string& text) {
  if (OnError) OnError(text);
  if (OnStatusText) OnStatusText(text);
}
void TImgViewCore::FireCommand(const std::string& text) {
  if (OnCommand) OnCommand(text);
}
void TImgViewCore::FireChanged() {
  if (OnChanged) OnChanged();
}
bool TImgViewCore::ConfirmYesNo(const std::string& text) { return OnConfirm ? OnConfirm(text) : false; }

void TImgViewCore::Changed(bool cameraImagesChanged) {
  config_.SaveConfig();
  if (cameraImagesChanged && images_->Count() > 0) RebuildViews(config_.Document());
  FireChanged();
}

// ---- scripts ----

bool TImgViewCore::ConfigScriptExists(const std::string& name) { return scripts_->FindScript(name) != nullptr; }

void TImgViewCore::RegisterScripts() {
  for (int i = 0; i < scripts_->Count(); ++i) {
    TScript* s = scripts_->GetScript(i);
    s->ScriptState = TScript::ssNotRun;
    if (!HasLines(s) || !s->IsActive()) continue;
    if (s->ScriptType == TScript::stBlock) {
      s->ScriptState = TScript::ssOk;
      continue;
    }
    s->ScriptState = Module()->ExecStrings(s->Name, s->Lines) ? TScript::ssOk : TScript::ssError;
  }
}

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

bool TImgViewCore::RunScriptFunction(const std::string& scriptName, const std::string& call) {
  TScript* s = scripts_->FindScript(scriptName);
  if (!s || !HasLines(s) || s->ScriptState == TScript::ssNotRun || s->ScriptState == TScript::ssInactive) return false;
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

void TImgViewCore::Snapshot() {
  grab_->SetCount(images_->Count());
  grab_->Clear();
  imageListAttached_ = true;
  if (images_->Count() > 0) {
    cycleFlag_ = true;
    images_->GrabAll();
  } else {
    FireError("No Image configuration");
  }
  snapshotEnabled_ = images_->Count() == 0;
}

void TImgViewCore::GrabCameraImage(int index) {
  if (TCameraImage* img = images_->GetImage(index)) {
    if (grab_->Count() != images_->Count()) grab_->SetCount(images_->Count());
    imageListAttached_ = true;
    img->Grab();
  }
}

void TImgViewCore::GrabMessage(int position, TCameraImage* image) {
  if (position >= 0 && position < images_->Count()) {
    if (grab_->Count() != images_->Count()) grab_->SetCount(images_->Count());
    TCameraImage* img = images_->GetImage(position);
    if (image) {
      SetImage(img->Name, image->TakeBitmap());
      bool handled = RunScriptFunction("OnImageComplete", "OnImageComplete(" + PythonQuote(img->Name) + ")");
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
  snapshotEnabled_ = !liveVideo_;
  EnableSimTimer(liveVideo_);
}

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
  int i = ViewIndexOf(name);
  if (i < 0) return;
  TViewSlot& v = views_[static_cast<size_t>(i)];
  std::unique_ptr<TXBitmap> old = std::move(v.Bitmap);
  v.Bitmap = std::move(bitmap);
  grab_->SetBitmap(i, v.Bitmap.get());
  if (OnViewsChanged) OnViewsChanged();
}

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

void TImgViewCore::PostEditTool(TCustomCheckerTool*) {}
void TImgViewCore::PrintToolReport() { PrintToolClassReport(); }
void TImgViewCore::ShowAbout() {}

void TImgViewCore::ExecuteCmd(const std::string& command, const std::string& params) {
  commands_.Execute(command, params);
}

void TImgViewCore::SetTabMask(int mask) {
  tabMask_ = mask & 15;
  TabMaskChanged();
}

// ---- configuration ----

void TImgViewCore::SetShowKravikMsgs(bool on) { showKravikMsgs_ = on; }

void TImgViewCore::SetConfigFolders(const std::string& configFolder) {
  images_->FileRoot = configFolder;
  cameras_->BaseFolder = configFolder;
}

void TImgViewCore::ClearForLoad() {
  tools_->Clear();
  cameras_->SetOpen(false);
}

void TImgViewCore::ReadPartSections(IXXInifile& doc) {
  cameras_->ReadConfig(doc, "Camera");
  images_->ReadConfig(doc, "Image");
  scripts_->LoadFromConfig(doc, "Scripts");
  // Configuration files may lack some of the frame's scripts: they are always there.
  int i = 0;
  for (const auto& d : kConfigScripts) {
    if (!scripts_->FindScript(d.Name)) {
      if (d.Function) scripts_->InsertFunction(i, d.Name, d.DefaultText, d.Params);
      else scripts_->InsertBlock(i, d.Name, d.DefaultText);
    }
    ++i;
  }
  bool anyLines = false;
  for (int k = 0; k < scripts_->Count(); ++k) anyLines = anyLines || HasLines(scripts_->GetScript(k));
  if (anyLines || module_) RegisterScripts();
}

void TImgViewCore::CreateDefaultCamera() {
  if (cameras_->Count() == 0 && images_->Count() == 0) {
    if (cameras_->AddDefaultCamera()) images_->AddDefaultImage();
  }
}

void TImgViewCore::RebuildViews(IXXInifile&) {
  std::vector<TViewSlot> old = std::move(views_);
  views_.clear();
  int n = std::max(1, images_->Count());
  views_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (i < images_->Count()) views_[static_cast<size_t>(i)].Caption = images_->GetImage(i)->Name;
    else views_[static_cast<size_t>(i)].Caption = FormatInvariant("Image %d", i + 1);
  }
  grab_->SetCount(images_->Count());
  grab_->Clear();
  imageListAttached_ = false;
  if (OnViewsChanged) OnViewsChanged();
}

void TImgViewCore::OpenCameraPorts() { cameras_->SetOpen(true); }

void TImgViewCore::WritePartSections(IXXInifile& doc) {
  cameras_->WriteConfig(doc, "Camera");
  images_->WriteConfig(doc, "Image");
  scripts_->SaveToConfig(doc, "Scripts");
}

}  // namespace zyl
