#include "control/TagDatabase.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/AsciiCase.h"
#include "foundation/TextForms.h"
#include "foundation/XVrk2.h"

namespace zyl {

namespace {

std::string VariantText(const TScriptVariant& v) {
  if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
  if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? "True" : "False";
  if (std::holds_alternative<int64_t>(v)) return std::to_string(std::get<int64_t>(v));
  if (std::holds_alternative<double>(v)) return FormatInvariant("%.15g", std::get<double>(v));
  return {};
}

}  // namespace

bool TTagDatabase::Exists(const std::string& name) const {
  if (OnExists) return OnExists(name);
  if (!OnNames) return false;
  std::vector<std::string> names;
  OnNames(names);
  return std::find(names.begin(), names.end(), name) != names.end();
}

TScriptVariant TTagDatabase::GetValue(const std::string& name) const {
  TScriptVariant v;
  if (OnGetValue && OnGetValue(name, v)) return v;
  return int64_t{0};
}

void TTagDatabase::SetValue(const std::string& name, const TScriptVariant& value) {
  if (!OnSetValue) return;
  if (!OnSetValue(name, value))
    ReportError(FormatInvariant("Database %s: Undefined parameter name %s", Name.c_str(), name.c_str()));
}

void TTagDatabase::ReportError(const std::string& text) {
  if (OnError) OnError(this, text);
}

TVrk2TagDB::TVrk2TagDB(int tag, TXVrk2& document) : TTagDatabase(tag, document.GetName()), doc_(document) {
  OnExists = [this](const std::string& n) { return DoExists(n); };
  OnNames = [](std::vector<std::string>&) {};
  OnGetValue = [this](const std::string& n, TScriptVariant& v) { return DoGetValue(n, v); };
  OnSetValue = [this](const std::string& n, const TScriptVariant& v) { return DoSetValue(n, v); };
}

bool TVrk2TagDB::SplitTag(const std::string& name, std::string& section, std::string& key) const {
  size_t lastDot = name.rfind('.');
  if (lastDot == std::string::npos) return false;  // fewer than two parts
  key = name.substr(lastDot + 1);
  std::string prefix = Name + ".";
  if (!StartsText(prefix, name) || lastDot + 1 < prefix.size()) return false;
  section = lastDot >= prefix.size() ? name.substr(prefix.size(), lastDot - prefix.size()) : std::string();
  return true;
}

bool TVrk2TagDB::DoExists(const std::string& name) {
  std::string section, key;
  if (!SplitTag(name, section, key)) return false;
  try {
    return doc_.Vrk().PropertyExists(section, key) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool TVrk2TagDB::DoGetValue(const std::string& name, TScriptVariant& value) {
  std::string section, key;
  if (!SplitTag(name, section, key)) return false;
  try {
    IVrk2& vrk = doc_.Vrk();
    if (!vrk.PropertyExists(section, key)) return false;
    bool found = false;
    switch (vrk.PropertyType(section, key)) {
      case vrkBool: value = vrk.ReadBool(section, key, found); break;
      case vrkInteger: value = int64_t{vrk.ReadInteger(section, key, found)}; break;
      case vrkFloat: value = vrk.ReadFloat(section, key, found); break;
      case vrkText: value = vrk.ReadText(section, key, found); break;
      default: ReportError("Invalid property type"); return false;
    }
    return found;
  } catch (const std::exception&) {
    return false;
  }
}

bool TVrk2TagDB::DoSetValue(const std::string& name, const TScriptVariant& value) {
  std::string section, key;
  if (!SplitTag(name, section, key)) return false;
  IVrk2& vrk = doc_.Vrk();
  try {
    if (!vrk.PropertyExists(section, key)) return false;
  } catch (const std::exception&) {
    return false;
  }
  try {
    // Booleans count as 1, texts as numbers read with "." or ","; a text key takes the
    // value as it is (a text that is no number must still be settable).
    const int32_t type = vrk.PropertyType(section, key);
    TScriptVariant v = value;
    if (type == vrkText) {
    } else if (std::holds_alternative<bool>(v)) {
      v = int64_t{std::get<bool>(v) ? 1 : 0};
    } else if (std::holds_alternative<std::string>(v)) {
      int stop = 0;
      double d = ScanFloat(std::get<std::string>(v), stop);
      if (stop != 0 || std::get<std::string>(v).empty()) throw std::runtime_error("not a number");
      v = d;
    }
    auto asInt = [&]() -> int32_t {
      if (std::holds_alternative<int64_t>(v)) return static_cast<int32_t>(std::get<int64_t>(v));
      if (std::holds_alternative<double>(v)) return static_cast<int32_t>(std::lround(std::get<double>(v)));
      throw std::runtime_error("no number");
    };
    auto asDouble = [&]() -> double {
      if (std::holds_alternative<int64_t>(v)) return static_cast<double>(std::get<int64_t>(v));
      if (std::holds_alternative<double>(v)) return std::get<double>(v);
      throw std::runtime_error("no number");
    };
    switch (type) {
      case vrkBool: vrk.WriteBool(section, key, asInt() != 0); break;
      case vrkInteger: vrk.WriteInteger(section, key, asInt()); break;
      case vrkFloat: vrk.WriteFloat(section, key, asDouble()); break;
      case vrkText: vrk.WriteText(section, key, VariantText(value)); break;
      default: throw std::runtime_error("type");
    }
    return true;
  } catch (const std::exception&) {
    ReportError("Invalid property type");
    return false;
  }
}

}  // namespace zyl
