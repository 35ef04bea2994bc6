// The settings of a tool that keeps many dynamic parameters by key: a table of keys with
// their kinds and defaults entered as the tool's dynamic parameters, and reading and setting
// them by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace zyl {

class TCustomCheckerTool;
class TDynVar;

// One key: kind f float, i integer, b logic, s text; its default; linkable or not.
struct TKeyDef {
  const char* Key;
  char Kind;
  double Def;
  bool Link;
  const char* Text = nullptr;  // the default of a text
};

// A parameter's value (a logic one as 0 or 1); 0 for none or a text.
float KeyedFloat(TDynVar* v);
// True for a logic parameter that is set.
bool KeyedBool(TDynVar* v);
// A text parameter's value; empty for any other.
std::string KeyedText(TDynVar* v);
// Sets a number's or logic's constant (and drops its link); false for none or a text.
bool SetKeyedValue(TDynVar* v, double value);
// Sets a text's constant (and drops its link); false for none or another kind.
bool SetKeyedText(TDynVar* v, const std::string& value);

class TKeyedSettings {
 public:
  TDynVar* Param(const std::string& key) const;
  // The value (a logic one as 0 or 1); 0 for an unknown key.
  float F(const std::string& key) const;
  // An integer as it is, a float truncated.
  int32_t I(const std::string& key) const;
  bool B(const std::string& key) const;
  std::string S(const std::string& key) const;
  // Sets the constant (and drops a link); false for an unknown key.
  bool SetParam(const std::string& key, double value);
  bool SetText(const std::string& key, const std::string& value);

 protected:
  // Enters the keys as dynamic parameters of the tool, in order.
  void AddKeys(TCustomCheckerTool& tool, const TKeyDef* keys, size_t count);
  std::map<std::string, TDynVar*> params_;  // by key (not owned; the tool's list owns them)
};

}  // namespace zyl
