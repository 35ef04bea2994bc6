#include "control/ScriptServices.h"

#include <algorithm>
#include <exception>

#include "cameras/CameraList.h"
#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "checker/CustomToolBox.h"
#include "checker/ImageCache.h"
#include "checker/ToolPaths.h"
#include "control/ImgViewCore.h"
#include "control/ScriptTool.h"
#include "control/ScriptToolList.h"
#include "control/TagDatabase.h"
#include "foundation/NumberFormat.h"
#include "foundation/StrUtils.h"
#include "foundation/TupleText.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikHsi.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ScriptTimers.h"
#include "scripting/ZylPythonType.h"
#include "tools/calib/CameraCalibrator.h"

namespace zyl {

void TScriptObjectTable::Add(TMatch match, TResolver resolver) {
  entries_.push_back({std::move(match), std::move(resolver)});
}

void TScriptObjectTable::AddTypes(std::initializer_list<std::string> typeNames, TResolver resolver) {
  AddTypes(std::vector<std::string>(typeNames), std::move(resolver));
}

void TScriptObjectTable::AddTypes(std::vector<std::string> typeNames, TResolver resolver) {
  Add(
      [names = std::move(typeNames)](const TZylPythonProxy& p) {
        const std::string t = p.TypeName();
        return !t.empty() && std::find(names.begin(), names.end(), t) != names.end();
      },
      std::move(resolver));
}

bool TScriptObjectTable::Serves(const TZylPythonProxy& proxy) const {
  for (const auto& e : entries_)
    if (e.Match(proxy)) return true;
  return false;
}

bool TScriptObjectTable::Find(TZylPythonProxy& proxy, const std::string& name, std::any& obj) const {
  for (const auto& e : entries_) {
    if (!e.Match(proxy)) continue;
    std::any found;
    try {
      found = e.Resolve(proxy, name);
    } catch (const std::exception&) {
      found.reset();
    }
    if (!found.has_value()) return false;
    obj = std::move(found);
    return true;
  }
  return false;
}

void TScriptObjectTable::Install(TZylPythonModule& module) {
  module.OnGetObject = [this](TZylPythonProxy& sender, const std::string& name, std::any& obj) {
    return Find(sender, name, obj);
  };
  module.OnSetObject = [](TZylPythonProxy&, const std::string&, const std::any&) { return false; };
}

void ThrowUnboundObject(const std::string& format, const std::string& name) {
  std::string text = format;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  ThrowScriptError(text);
}

TChecker& CurrentScriptToolList(TZylPythonModule& module, TChecker& main) {
  const std::any ctx = module.Context();
  if (auto* box = ScriptObjectAs<TCustomToolBox>(ctx)) return box->InnerList();
  if (auto* tool = ScriptObjectAs<TCustomCheckerTool>(ctx))
    if (auto* box = dynamic_cast<TCustomToolBox*>(tool)) return box->InnerList();
  return main;
}

}  // namespace zyl

// ---- the main frame's part ----------------------------------------------------------------

namespace zyl {
namespace {

TChecker* FrameToolList(TImgViewCore& frame) { return frame.ToolList(); }

// A variant as a number: booleans as 1 and 0, numeric texts read with "." or ",".
bool VariantNumber(const TScriptVariant& v, double& out) {
  if (const bool* b = std::get_if<bool>(&v)) return out = *b ? 1 : 0, true;
  if (const int64_t* i = std::get_if<int64_t>(&v)) return out = static_cast<double>(*i), true;
  if (const double* d = std::get_if<double>(&v)) return out = *d, true;
  if (const std::string* s = std::get_if<std::string>(&v)) return ParseNumber(*s, out);
  return false;
}

std::string VariantText(const TScriptVariant& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  if (const int64_t* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&v)) return NumberToText(*d);
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

// Where a tool's configuration values live: the document, the tag of the key, and how the
// tool reloads from it.
struct TConfigTag {
  TVrkXXInifile* Document = nullptr;
  std::string Tag;
  std::function<void()> Reload;
};

bool FindConfigTag(TImgViewCore& frame, TZylPythonModule& module, const std::string& name, TConfigTag& out) {
  TChecker* main = FrameToolList(frame);
  if (!main) return false;
  TCustomCheckerTool* tool = nullptr;
  std::string key = name;
  const std::any ctx = module.Context();
  if (const auto* sender = std::any_cast<TScriptConfigSender>(&ctx); sender && sender->Tool) {
    tool = sender->Tool;
  } else {
    const size_t dot = name.find('.');
    tool = main->FindTool(name.substr(0, dot));
    key = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  }
  if (!tool || key.empty()) return false;
  TChecker& list = tool->Checker();
  if (auto* calib = dynamic_cast<TCameraCalibrator*>(list.Owner())) {
    TCamera* camera = calib->Camera();
    const int pos = camera ? frame.Cameras().IndexOfCamera(camera) : -1;
    if (pos < 0) return false;
    out.Document = &frame.Config().Document();
    const std::string section = JoinDotted({"Camera", std::to_string(pos), calib->GetToolSection(tool)});
    out.Tag = JoinDotted({out.Document->GetName(), section, key});
    TVrkXXInifile* doc = out.Document;
    out.Reload = [calib, doc, tool, section] { calib->LoadTool(*doc, section, *tool); };
    return true;
  }
  out.Document = &frame.ToolSetDocument();
  std::string section;
  list.ToolSectionPath(*out.Document, "", section, tool);
  out.Tag = JoinDotted({out.Document->GetName(), section, key});
  TVrkXXInifile* doc = out.Document;
  out.Reload = [&list, doc, tool] { list.LoadToolSettings(*doc, "", *tool); };
  return true;
}

}  // namespace

void InstallFrameScriptCallbacks(TImgViewCore& frame, TZylPythonModule& module) {
  TImgViewCore* f = &frame;
  module.OnGetImage = [f](TZylPythonModule&, const std::string& name, void*& image, bool& copy) {
    std::string base;
    TColorPlane plane = 0;
    SplitColorPlaneSuffix(name, base, plane);
    const int i = f->ViewIndexOfCaption(base);
    if (i < 0 || i >= f->ImageCache().Count()) return false;
    image = f->ImageCache().GetMatrix(i, plane);
    copy = true;  // the script gets its own array: its writes never reach the bitmap
    return image != nullptr;
  };
  module.OnSetImage = [f](TZylPythonModule&, const std::string& name, void* image) {
    if (f->ViewIndexOfCaption(name) < 0) return false;
    std::unique_ptr<TBitmap> bitmap = ArrayToBitmap(image);
    if (!bitmap) return false;
    auto shown = std::make_unique<TXBitmap>(name);
    shown->Assign(*bitmap);
    f->SetImage(name, std::move(shown));
    return true;
  };
  module.OnGetValue = [f](TZylPythonModule& m, const std::string& path, TScriptVariant& value) {
    TChecker* main = FrameToolList(*f);
    if (!main) return false;
    try {
      TVectorItem* item = ResolveItemPath(CurrentScriptToolList(m, *main), path);
      if (!item) return false;
      if (auto* t = dynamic_cast<TTextVectorItem*>(item)) value = t->Text();
      else value = item->Value();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  module.OnSetValue = [f](TZylPythonModule& m, const std::string& path, const TScriptVariant& value) {
    TChecker* main = FrameToolList(*f);
    if (!main) return false;
    try {
      TVectorItem* item = ResolveItemPath(CurrentScriptToolList(m, *main), path);
      if (!item) return false;
      if (auto* t = dynamic_cast<TTextVectorItem*>(item)) {
        t->SetAsText(VariantText(value));
        return true;
      }
      double x = 0;
      if (const bool* b = std::get_if<bool>(&value)) x = *b ? 1 : 0;
      else if (!VariantNumber(value, x)) return false;
      item->SetValue(x);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  module.OnGetConfigValue = [f](TZylPythonModule& m, const std::string& name, TScriptVariant& value) {
    TConfigTag tag;
    if (!FindConfigTag(*f, m, name, tag)) return false;
    TVrk2TagDB db(0, *tag.Document);
    if (!db.Exists(tag.Tag)) return false;
    value = db.GetValue(tag.Tag);
    return true;
  };
  module.OnSetConfigValue = [f](TZylPythonModule& m, const std::string& name, const TScriptVariant& value,
                                bool update) {
    TConfigTag tag;
    if (!FindConfigTag(*f, m, name, tag)) return false;
    TVrk2TagDB db(0, *tag.Document);
    if (!db.Exists(tag.Tag)) return false;
    db.SetValue(tag.Tag, value);
    if (update && tag.Reload) tag.Reload();
    return true;
  };
  module.OnWarning = [f](TZylPythonModule&, const std::string& text) { f->FireInfo("PYTHON:" + text); };
}

void RegisterFrameOwnScriptTypes(TImgViewCore& frame, TZylPythonModule& module, TScriptObjectTable& objects) {
  TImgViewCore* f = &frame;
  RegisterToolType(module);
  RegisterToolListType(module);
  RegisterToolClassListType(module);
  RegisterTimerTypes(module);
  objects.AddTypes({"TimerList", "Timer"}, [f](TZylPythonProxy&, const std::string&) {
    return std::any(&f->Timers());
  });
  objects.AddTypes({"Tool"}, [f](TZylPythonProxy& proxy, const std::string& name) -> std::any {
    TChecker* main = FrameToolList(*f);
    TZylPythonModule* m = proxy.Module();
    if (!main || !m) return {};
    if (TCustomCheckerTool* t = ResolveToolPath(CurrentScriptToolList(*m, *main), name)) return t;
    return {};
  });
  objects.AddTypes({"ToolList"}, [f](TZylPythonProxy& proxy, const std::string& name) -> std::any {
    TChecker* main = FrameToolList(*f);
    TZylPythonModule* m = proxy.Module();
    if (!main || !m) return {};
    if (TChecker* l = ResolveToolList(CurrentScriptToolList(*m, *main), name)) return l;
    return {};
  });
}

void AddFrameScriptFunctions(TImgViewCore& frame, TZylPythonModule& module) {
  TImgViewCore* f = &frame;
  module.AddInitializer([f](TZylPythonModule& m) {
    AddModuleFunction(
        m, "LoadHSLut",
        [](py::args args) -> py::object {
          if (!PyArg_ParseTuple(args.ptr(), ":LoadHSLut")) throw py::error_already_set();
          kravik::setHSLutFileName("Colors.lut");
          const bool ok = kravik::_initHSLut(GlobalArrState) && kravik::_saveHSLut(GlobalArrState);
          if (!ok) kravik::_clearErr(GlobalArrState);  // reported through the state's error callback
          return py::int_(ok ? 1 : 0);
        },
        "Load HSI Color Convertion Lookup Table");
    AddModuleFunction(
        m, "HBitmap",
        [f](py::args args) -> py::object {
          const char* name = nullptr;
          if (!PyArg_ParseTuple(args.ptr(), "|s:HBitmap", &name)) throw py::error_already_set();
          if (f->ViewCount() == 0) return py::int_(0);
          const int i = f->ViewIndexOfCaption(name ? name : f->View(0).Caption);
          if (i < 0) return py::int_(0);
          const TXBitmap* b = f->View(i).Bitmap.get();
          // No window handles here: the bitmap's identity stands for one (never dereferenced).
          return py::int_(b && !b->Empty() ? reinterpret_cast<size_t>(b) : 0);
        },
        "Returns current bitmap handle");
    AddModuleFunction(
        m, "ShowConsole",
        [f](py::args args) -> py::object {
          int show = 1;
          if (!PyArg_ParseTuple(args.ptr(), "|i:ShowConsole(show=1)", &show)) throw py::error_already_set();
          f->SetConsoleVisible(show != 0);
          return py::none();
        },
        "ShowConsole(show=True)");
    AddModuleFunction(
        m, "DecodeZylCmd",
        [](py::args args) -> py::object {
          const char* val = "";
          if (!PyArg_ParseTuple(args.ptr(), "s:DecodeZylCmd(val)", &val)) throw py::error_already_set();
          return py::str(ListToTuple(val));
        },
        "DecodeZylCmd(val)");
    AddModuleFunction(
        m, "EncodeZylCmd",
        [](py::args args) -> py::object {
          const char* val = "";
          int kind = 2;
          if (!PyArg_ParseTuple(args.ptr(), "s|i:EncodeZylCmd(val[,kind))", &val, &kind)) throw py::error_already_set();
          return py::str(TupleToList(val, kind));
        },
        "EncodeZylCmd(val[,kind])");
  });
}

}  // namespace zyl
