// Named scripts of a configuration: code blocks and functions that run on events, and
// the functions users add; the list stores them in a configuration document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/StrUtils.h"

namespace zyl {

class IXInifile;
class TScriptList;

class TScript {
 public:
  enum State { ssNotRun = 0, ssOk = 1, ssError = 2, ssInactive = 3 };
  enum Type { stBlock = 0, stUserFunction = 1, stPredefined = 2 };

  explicit TScript(TScriptList* owner = nullptr) : Owner(owner) {}

  TScriptList* Owner;
  std::string Name;
  int ScriptState = ssNotRun;
  int ScriptType = stUserFunction;
  std::string Params;
  std::string DefaultText;
  std::vector<std::string> Lines;

  bool IsPredefined() const { return ScriptType == stBlock || ScriptType == stPredefined; }
  bool IsActive() const { return ScriptState != ssInactive; }
  std::string Text() const;  // the lines joined with line feeds
  // The text an empty script opens with in the editor: the default text with "#" as
  // indent + "#" and "%" as the indent, a function's header in front.
  std::vector<std::string> StartingLines(bool toolScriptMode) const;
};

class TScriptList {
 public:
  explicit TScriptList(void* ownerObject = nullptr) : OwnerObject(ownerObject) {}
  void* OwnerObject;

  int Count() const { return static_cast<int>(items_.size()); }
  TScript* GetScript(int i) const { return items_[static_cast<size_t>(i)].get(); }
  int IndexOf(const TScript* s) const;
  // Without regard to case.
  TScript* FindScript(const std::string& name) const;
  void CopyFrom(const TScriptList* other);
  // Null when the name exists.
  TScript* InsertBlock(int index, const std::string& name, const std::string& defaultText);
  TScript* InsertFunction(int index, const std::string& name, const std::string& defaultText, const std::string& params);
  TScript* InsertUserFunction(int index, const std::string& name, const std::string& defaultText,
                              const std::string& params);
  void Delete(int index);
  void Exchange(int a, int b);
  void Clear() { items_.clear(); }
  // Scripts that are active and hold a line.
  int ActiveCount() const;

  void LoadFromConfig(IXInifile& ini, const std::string& base);
  void SaveToConfig(IXInifile& ini, const std::string& base) const;

 private:
  TScript* Insert(int index, const std::string& name, int type, const std::string& defaultText, const std::string& params);
  std::vector<std::unique_ptr<TScript>> items_;
};

}  // namespace zyl
