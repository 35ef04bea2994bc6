// The main frame's script object table: how a script proxy, which holds only names, finds
// the live object behind it on each use.  Each script type enters a resolver for its
// proxies; the frame installs the table as its module's object handler, so a resolver
// runs once per access and answers a plain pointer that is valid for that access only.
//
//   table.AddTypes({"Camera", "CameraCalibrator"}, [&core](TZylPythonProxy&, const std::string& name) {
//     return std::any(FindCamera(core, name));          // TCamera*, or an empty any
//   });
//   ...
//   TCamera* cam = RequireScriptObject<TCamera>(proxy, "Undefined camera: %s");  // raises when unbound
//
// No Python header is needed here; ScriptServices.cpp binds the raising helpers.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "scripting/ZylPythonModule.h"

namespace zyl {

class TChecker;
class TCustomCheckerTool;
class TImgViewCore;

class TScriptObjectTable {
 public:
  // Whether an entry serves the proxy (its type, or a type it descends from).
  using TMatch = std::function<bool(const TZylPythonProxy& proxy)>;
  // The live object for the name as a plain pointer (T*) in the any; an empty any when the
  // name is unbound.
  using TResolver = std::function<std::any(TZylPythonProxy& proxy, const std::string& name)>;

  // Entries are checked in the order added; the first whose match accepts the proxy decides
  // (a later entry never answers for a proxy that an earlier one matched).
  void Add(TMatch match, TResolver resolver);
  // Matches proxies whose registered type name is one of the names (exactly).
  void AddTypes(std::initializer_list<std::string> typeNames, TResolver resolver);
  void AddTypes(std::vector<std::string> typeNames, TResolver resolver);
  // Matches proxies of class P or of a class derived from it.
  template <class P>
  void AddClass(TResolver resolver) {
    Add([](const TZylPythonProxy& p) { return dynamic_cast<const P*>(&p) != nullptr; }, std::move(resolver));
  }
  // True when an entry serves the proxy.
  bool Serves(const TZylPythonProxy& proxy) const;
  // The object of the first serving entry; false (obj left empty) when none serves or it
  // answered nothing.  A resolver's exception is caught here and answered as unbound.
  bool Find(TZylPythonProxy& proxy, const std::string& name, std::any& obj) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  // Makes the table the module's object handler: OnGetObject answers Find, OnSetObject
  // always false (no object can be replaced from a script).  The table must outlive the
  // module's use of it (the frame owns both and removes the module first).
  void Install(TZylPythonModule& module);

 private:
  struct TEntry {
    TMatch Match;
    TResolver Resolve;
  };
  std::vector<TEntry> entries_;
};

// The pointer an answer holds, or null (empty, null, or another type).
template <class T>
T* ScriptObjectAs(const std::any& obj) {
  if (const auto* p = std::any_cast<T*>(&obj)) return *p;
  return nullptr;
}

// The live object of the proxy's own name (or `name`), or null when unbound.
template <class T>
T* ResolveScriptObject(const TZylPythonProxy& proxy) {
  return ScriptObjectAs<T>(proxy.FindObject());
}
template <class T>
T* ResolveScriptObject(const TZylPythonProxy& proxy, const std::string& name) {
  return ScriptObjectAs<T>(proxy.FindObject(name));
}

// Raises the script error (Python class Exception) made of `format` with one "%s" filled
// by `name`, such as "Undefined tool: %s".  Only for bound script functions: the error
// travels as a Python error to the calling script.
[[noreturn]] void ThrowUnboundObject(const std::string& format, const std::string& name);

// The live object, or the unbound error with the proxy's own name (or `name`).
template <class T>
T& RequireScriptObject(const TZylPythonProxy& proxy, const std::string& format) {
  if (T* p = ResolveScriptObject<T>(proxy)) return *p;
  ThrowUnboundObject(format, proxy.ObjectName());
}
template <class T>
T& RequireScriptObject(const TZylPythonProxy& proxy, const std::string& name, const std::string& format) {
  if (T* p = ResolveScriptObject<T>(proxy, name)) return *p;
  ThrowUnboundObject(format, name);
}

// The tool list that script names start from: the inner list of the toolbox whose script
// runs (the module's context), else `main`.
TChecker& CurrentScriptToolList(TZylPythonModule& module, TChecker& main);

// Pushed as the module's context while a Tool object asks the frame's configuration-value
// handlers: the tool is then the sender and the name is its key alone.
struct TScriptConfigSender {
  TCustomCheckerTool* Tool = nullptr;
};

// ---- the main frame's part (ImgViewCore.cpp calls these while it makes its module) ----

// The frame's callbacks besides the object handler: images, result values, configuration
// values of tools, commands, warnings.
void InstallFrameScriptCallbacks(TImgViewCore& frame, TZylPythonModule& module);
// The types the frame core registers itself, with their object-table entries: overlays,
// "Tool", "ToolList", "ToolClassList", "TimerList" and "Timer".
void RegisterFrameOwnScriptTypes(TImgViewCore& frame, TZylPythonModule& module, TScriptObjectTable& objects);
// The frame's script functions: LoadHSLut, HBitmap, DecodeZylCmd, EncodeZylCmd, ShowConsole.
void AddFrameScriptFunctions(TImgViewCore& frame, TZylPythonModule& module);

}  // namespace zyl
