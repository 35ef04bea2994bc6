// The script module of one control: a Python module with a process-wide unique name that
// carries the script API functions, added functions and registered script types, and the
// one door through which a control runs Python text.  No Python header is needed here, so
// Qt units may include it; code that binds Python types includes ZylPythonType.h.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "scripting/ScriptValue.h"
#include "views/Overlay.h"

// The interpreter's object record, declared as Python declares it.
typedef struct _object PyObject;

namespace zyl {

class TZylPythonModule;
class TZylPythonType;  // ZylPythonType.h
class EPythonError;     // ZylPythonEngine.h

// Base of every script-facing object that holds only a name.  Each access resolves the
// live object through its type's module (OnGetObject); a proxy whose module is gone
// resolves to nothing.
class TZylPythonProxy {
 public:
  TZylPythonProxy(std::weak_ptr<TZylPythonType> type, std::string name);
  virtual ~TZylPythonProxy();
  const std::string& ObjectName() const { return name_; }
  // The registered type (null when its module is gone) and its name ("" then).
  std::shared_ptr<TZylPythonType> Type() const { return type_.lock(); }
  std::string TypeName() const;
  TZylPythonModule* Module() const;
  // The live object answered by the module's OnGetObject for this proxy and `name`
  // (the proxy's own name by default); empty when none.
  std::any FindObject() const;
  std::any FindObject(const std::string& name) const;
  // Tells the type's object-changed handler, when set.
  void NotifyObjectChanged(const std::any& obj);

 private:
  std::weak_ptr<TZylPythonType> type_;
  std::string name_;
};

class TZylPythonModule {
 public:
  using TGetObjectEvent = std::function<bool(TZylPythonProxy& sender, const std::string& objectName, std::any& obj)>;
  using TSetObjectEvent = std::function<bool(TZylPythonProxy& sender, const std::string& objectName, const std::any& obj)>;
  using TTagListEvent = std::function<void(TZylPythonModule& sender, std::vector<std::string>& items)>;
  using TGetValueEvent = std::function<bool(TZylPythonModule& sender, const std::string& tagName, TScriptVariant& value)>;
  using TSetValueEvent = std::function<bool(TZylPythonModule& sender, const std::string& tagName, const TScriptVariant& value)>;
  using TSetConfigValueEvent = std::function<bool(TZylPythonModule& sender, const std::string& tagName,
                                                  const TScriptVariant& value, bool updateObject)>;
  using TExecuteCmdEvent = std::function<bool(TZylPythonModule& sender, const std::string& cmdName, const std::string& params)>;
  // `result` starts empty; a handler that leaves it empty makes Execute answer "Error".
  using TExecuteEvent = std::function<bool(const std::string& command, std::string& result)>;
  // `image` is an array of the array library; `copyArr` asks for a copy.
  using TGetImageEvent = std::function<bool(TZylPythonModule& sender, const std::string& name, void*& image, bool& copyArr)>;
  using TSetImageEvent = std::function<bool(TZylPythonModule& sender, const std::string& name, void* image)>;
  using TScriptErrorEvent = std::function<void(TZylPythonModule& sender, int lineNo, const std::string& context,
                                               const std::string& errMsg)>;
  using TMessageEvent = std::function<void(TZylPythonModule& sender, const std::string& msg)>;
  // Fills in a registered type's Python class (see ZylPythonType.h); runs at Initialize.
  using TTypeDefiner = std::function<void(TZylPythonType& type)>;

  // Made by TZylPythonEngine::AppendModule; records the name in ZYL_Modules too.
  explicit TZylPythonModule(std::string name);
  ~TZylPythonModule();
  TZylPythonModule(const TZylPythonModule&) = delete;
  TZylPythonModule& operator=(const TZylPythonModule&) = delete;

  const std::string& Name() const;

  // Events; each is empty until the owner sets it.
  TGetObjectEvent OnGetObject;
  TSetObjectEvent OnSetObject;
  TTagListEvent OnGetTagNames;
  TTagListEvent OnGetTagCaptions;
  TGetValueEvent OnGetValue;
  TSetValueEvent OnSetValue;
  TGetValueEvent OnGetConfigValue;
  TSetConfigValueEvent OnSetConfigValue;
  TExecuteCmdEvent OnExecuteCmd;
  TExecuteEvent OnExecute;
  TGetImageEvent OnGetImage;
  TSetImageEvent OnSetImage;
  TScriptErrorEvent OnScriptError;
  TMessageEvent OnWarning;
  TMessageEvent OnError;

  // Registers a script type before Initialize: the module's namespace then holds the
  // type under `typeName` and a factory function prefix + typeName.
  TZylPythonType& RegisterType(const std::string& typeName, const std::string& prefix, TTypeDefiner definer);
  // The registered type of that name (case-sensitive), or null.
  TZylPythonType* FindType(const std::string& typeName) const;
  // Work run at Initialize with the interpreter lock held (adding functions: see
  // AddModuleFunction in ZylPythonType.h).
  void AddInitializer(std::function<void(TZylPythonModule&)> init);

  // Creates the Python module: the registered types, the initializers, then the script
  // API functions.  Once only; later calls do nothing.
  void Initialize();
  bool Initialized() const;

  // Run Python text in the shared __main__ after importing this module's names there,
  // under `source`.  Never raise: an error is reported (console, OnScriptError).
  // EvalString answers the result's text ("" after an error) and whether it succeeded.
  bool EvalString(const std::string& source, const std::string& text, std::string& result);
  bool ExecString(const std::string& source, const std::string& text);
  bool ExecStrings(const std::string& source, const std::vector<std::string>& lines);
  // Calls the __main__ function `function` with the values as arguments (names and texts
  // pass as data, never as code) and answers the result's text; reported like a run.
  bool CallFunction(const std::string& source, const std::string& function, const std::vector<TScriptVariant>& args,
                    std::string& result);
  // Removes a global of __main__ (what "del name" does for a function script); false and
  // reported when it does not exist.
  bool DeleteName(const std::string& source, const std::string& name);
  // Imports this module's public names into __main__ (raises EPythonError).
  void ImportModule();

  // Objects pushed while nested tool lists run; not owned.
  int PushContext(std::any obj);
  int PopContext();
  std::any Context() const;
  // The innermost running source, "Unknown" when none runs; the running sources joined by
  // commas, outermost first.
  std::string Source() const;
  std::string SourceList() const;
  int SourceDepth() const;

  // "Error in <source> <msg>" through OnWarning / OnError, when set.
  void DoWarning(const std::string& msg);
  void DoError(const std::string& msg);
  // A run's error: "Python exception in "<sources>" - <msg>" on the console, then
  // DoScriptError.
  void ReportException(const EPythonError& err);
  // OnScriptError, when set, with the syntax error's line and text, the innermost traceback
  // frame's line and function, or -1 and "".
  void DoScriptError(const EPythonError& err);

  // The Python type object of the registered type bound to that proxy class, or null.
  PyObject* FindTypeObject(const std::type_info& proxyClass) const;
  template <class P>
  PyObject* FindTypeObject() const {
    return FindTypeObject(typeid(P));
  }

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace zyl
