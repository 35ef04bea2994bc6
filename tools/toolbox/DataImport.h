// Inside a toolbox: outer values copied into values of this tool under alias names, and
// scalar, logic and text values set on it written back into the outer results.
#pragma once

#include <string>

#include "checker/CustomCheckerTool.h"
#include "tools/toolbox/ParameterAlias.h"

namespace zyl {

class TDataImport : public TCustomCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TDataImport";
  static constexpr const char* ConfigFrameClass = "TDataImportConfig";
  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // Every command is refused.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  TParameterAliasList& Imports() { return imports_; }
  // The list holding the enclosing toolbox; none outside a toolbox.
  TChecker* OuterList() const;
  void BuildParameters();
  void ImportValue(int index);
  void ImportAll();

 private:
  void ValueChanged(TVectorItem* item);
  TParameterAliasList imports_{true};
  bool importing_ = false;
};

}  // namespace zyl
