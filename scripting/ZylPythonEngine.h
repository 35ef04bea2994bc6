// The one embedded Python interpreter of the process, shared by every control: the choice
// and record of the interpreter library, the routing of Python's output to the console,
// the bootstrap globals (ZYL_Modules, ZYL_DataRefs), data references and unique module
// names.  The interpreter is never finalised.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zyl {

class TZylPythonModule;

// A Python error raised by running text, with what the reports need.
class EPythonError : public std::runtime_error {
 public:
  explicit EPythonError(const std::string& msg) : std::runtime_error(msg) {}
  bool IsSyntaxError = false;
  int LineNo = -1;           // syntax error line, or the innermost traceback frame's line
  int Offset = -1;           // syntax errors
  std::string LineText;      // syntax errors: the offending line
  std::string FunctionName;  // innermost traceback frame
  bool HasTraceback = false;
};

// Raised when the settings file cannot be written.
class EIniWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Modules of the engine, looked up by exact name; the list does not own them.
class TZylPythonModuleList {
 public:
  int IndexOf(const std::string& name) const;
  TZylPythonModule* Find(const std::string& name) const;
  // A new module of that name added to the list; null when the name is listed already.
  TZylPythonModule* Add(const std::string& name);
  void Remove(TZylPythonModule* module);
  int Count() const { return static_cast<int>(items_.size()); }
  TZylPythonModule* At(int i) const { return items_[static_cast<size_t>(i)]; }

 private:
  std::vector<TZylPythonModule*> items_;
};

class TZylPythonEngine {
 public:
  struct VersionRow {
    const char* libraryName;
    const char* registryVersion;
    int apiVersion;
  };
  // The interpreter libraries this build can run, compared without regard to case.
  static const std::vector<VersionRow>& VersionTable();

  TZylPythonEngine(const TZylPythonEngine&) = delete;
  TZylPythonEngine& operator=(const TZylPythonEngine&) = delete;

  const std::string& DllName() const { return dllName_; }
  const std::string& RegistryVersion() const { return registryVersion_; }
  int ApiVersion() const { return apiVersion_; }
  // The name the command line or settings asked for (before matching the table).
  const std::string& RequestedDllName() const { return requestedName_; }
  // True when this engine redirected Python's standard streams.
  bool Redirected() const { return redirected_; }

  TZylPythonModuleList& Modules() { return modules_; }
  // A module under a process-wide unique name (name, name1 … name99); null when the list
  // already has a module of the resulting name.
  TZylPythonModule* AppendModule(const std::string& name);
  // Takes the module off the list; with `free` destroys it and clears the reference.
  void RemoveModule(TZylPythonModule*& module, bool free);

  bool AddDataRef(const std::string& name, int magic, uintptr_t address);
  bool GetDataRef(const std::string& name, int magic, uintptr_t& address);

  // Settings: the first command-line item beginning "--python" (any case) names the
  // library; else key "DllName" of section "Python" of the settings file.
  static bool FindPythonDllArgument(const std::vector<std::string>& args, std::string& name);
  static void ReadPythonDllName(const std::string& file, std::string& name);
  // Raises EIniWriteError when the file cannot be written.
  static void WritePythonDllName(const std::string& file, const std::string& name);
  // Writes the library in use to the settings file; a file that cannot be written is
  // reported on the console and answers false.
  bool StorePythonDllName();
  // The host program's path with its extension replaced by ".ini".
  static std::string SettingsFileName();
  static std::vector<std::string> CommandLine();

  // Base operations in __main__; each raises EPythonError.  `fileName` names the text in
  // Python's reports.  Results come back as text.
  void ExecString(const std::string& text, const std::string& fileName = "<string>");
  std::string EvalString(const std::string& expr, const std::string& fileName = "<string>");
  void ExecStrings(const std::vector<std::string>& lines, const std::string& fileName = "<string>");

  // Bytes the output object has taken, for diagnostics.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend TZylPythonEngine& GetPythonEngine();
  TZylPythonEngine(const std::vector<std::string>& args, const std::string& settingsFile);
  ~TZylPythonEngine();

  std::string requestedName_;
  std::string dllName_;
  std::string registryVersion_;
  int apiVersion_ = 0;
  bool redirected_ = false;
  TZylPythonModuleList modules_;
  std::unique_ptr<Impl> impl_;
};

// The engine of the process; made on first use with the process's command line and
// settings file.
TZylPythonEngine& GetPythonEngine();

}  // namespace zyl
