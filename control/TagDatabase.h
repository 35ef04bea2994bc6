// Typed values addressed by one dotted name.  TTagDatabase delegates existence, reading
// and writing to hooks; TVrk2TagDB fills them over a property-bag document, where
// "<document>.<section path>.<key>" designates one key.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scripting/ScriptValue.h"

namespace zyl {

class TXVrk2;

class TTagDatabase {
 public:
  using TExistsEvent = std::function<bool(const std::string& name)>;
  using TNamesEvent = std::function<void(std::vector<std::string>& names)>;
  using TErrorEvent = std::function<void(TTagDatabase* sender, const std::string& text)>;
  using TGetValueEvent = std::function<bool(const std::string& name, TScriptVariant& value)>;
  using TSetValueEvent = std::function<bool(const std::string& name, const TScriptVariant& value)>;

  TTagDatabase(int tag, std::string name) : Tag(tag), Name(std::move(name)) {}
  virtual ~TTagDatabase() = default;

  int Tag;
  std::string Name;
  TExistsEvent OnExists;
  TNamesEvent OnNames;
  TErrorEvent OnError;
  TGetValueEvent OnGetValue;
  TSetValueEvent OnSetValue;

  // The exists hook, else whether the names hook lists the name.
  bool Exists(const std::string& name) const;
  // The hook's value when it answers true; else the integer 0.
  TScriptVariant GetValue(const std::string& name) const;
  // A hook answering false reports "Database %s: Undefined parameter name %s".
  void SetValue(const std::string& name, const TScriptVariant& value);

 protected:
  void ReportError(const std::string& text);
};

class TVrk2TagDB : public TTagDatabase {
 public:
  // The document is not owned; the database takes its name from it now.
  TVrk2TagDB(int tag, TXVrk2& document);

  // A tag of this database: section path and key; false when the name is no such tag.
  bool SplitTag(const std::string& name, std::string& section, std::string& key) const;

 private:
  bool DoExists(const std::string& name);
  bool DoGetValue(const std::string& name, TScriptVariant& value);
  bool DoSetValue(const std::string& name, const TScriptVariant& value);

  TXVrk2& doc_;
};

}  // namespace zyl
