// The per-tool script list (the six tool scripts and user functions) with its stored form,
// and the text helpers the tool settings use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

class IXInifile;

// One script of a tool: a code block (0), a user function (1) or a predefined function (2).
struct TToolScript {
  std::string Name;
  std::vector<std::string> Lines;
  int ScriptType = 1;
  int RunState = 0;  // 0 not run, 1 ok, 2 error, 3 inactive
  int FirstLine = 0;  // index of the first line inside the tool's class text
  std::string Params;
  std::string DefaultText;
  bool IsActive() const { return RunState != 3; }
  bool IsPredefined() const { return ScriptType == 0 || ScriptType == 2; }
};

// The six tool scripts of a new list are made when the list is first looked at or changed,
// so that the many tools that never run a script do not carry them.
class TToolScriptList {
 public:
  int Count() const {
    Materialize();
    return static_cast<int>(scripts_.size());
  }
  TToolScript* GetScript(int index) const {
    Materialize();
    return scripts_.at(index).get();
  }
  // Case-insensitive; none when absent.
  TToolScript* FindScript(std::string_view name) const;
  TToolScript* InsertBlock(int index, const std::string& name, const std::string& defaultText);
  TToolScript* InsertFunction(int index, const std::string& name, const std::string& defaultText,
                              const std::string& params);
  TToolScript* InsertUserFunction(int index, const std::string& name,
                                  const std::string& defaultText, const std::string& params);
  // Active scripts holding at least one line.
  int ActiveCount() const;
  void CopyFrom(const TToolScriptList* other);
  void Clear() {
    predefinedPending_ = false;
    scripts_.clear();
  }
  // base.XIndex holds the order, base.Script.<name> "ScriptType", "Script", "Active".
  void LoadFromConfig(IXInifile& store, const std::string& base);
  void SaveToConfig(IXInifile& store, const std::string& base) const;

 private:
  friend void InsertToolScripts(TToolScriptList& list);
  TToolScript* Insert(int index, const std::string& name, const std::string& defaultText,
                      const std::string& params, int type);
  // Makes the six tool scripts when they are still to come.
  void Materialize() const;
  mutable bool predefinedPending_ = false;
  mutable std::vector<std::unique_ptr<TToolScript>> scripts_;
};

// The platform's comma text: items separated by commas, quoted with '"' when they hold a
// space, comma or quote (quotes doubled inside).

// The six tool scripts in their positions (made when the list is first used).
void InsertToolScripts(TToolScriptList& list);

}  // namespace zyl
