// Parameter aliases: a value's own name, optionally mapped onto a result of a tool
// ("Tool.Result"), and the owning ordered list of them with its stored form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyl {

class IXInifile;

class TParameterAlias {
 public:
  TParameterAlias(std::string name, uint8_t type, std::string param)
      : Name(std::move(name)), Type(type), Param(std::move(param)) {}
  std::string Name;   // compared case-sensitively
  uint8_t Type = 0;   // 0 Scalar, 1 Point, 2 Line, 3 Text, 4 Logic, 5 Point 3D, 6 Line 3D
  std::string Param;  // "Tool.Result" in storage form; empty for a local alias
  bool IsMapped() const { return !Param.empty(); }
  std::string MappedToolName() const;
  std::string MappedParamName() const;
};

class TParameterAliasList {
 public:
  explicit TParameterAliasList(bool mappedOnly) : mappedOnly_(mappedOnly) {}
  bool MappedOnly() const { return mappedOnly_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TParameterAlias* GetAlias(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  int IndexOfAlias(const std::string& name) const;
  TParameterAlias* FindAlias(const std::string& name) const;
  int IndexOf(const TParameterAlias* alias) const;  // -1 when not in the list
  TParameterAlias* Add(const std::string& name, uint8_t type, const std::string& param);
  void Delete(int index);
  void Clear() { items_.clear(); }
  // Under prefix.Items.<name> "Param" and "Type"; the order in prefix.[:XIndex].
  void Load(IXInifile& store, const std::string& prefix);
  void Save(IXInifile& store, const std::string& prefix) const;

 private:
  bool mappedOnly_;
  std::vector<std::unique_ptr<TParameterAlias>> items_;
};

}  // namespace zyl
