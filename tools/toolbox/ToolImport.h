// Inside a toolbox: stands in for one tool of the outer list as a whole (its results, its
// systems, its variants and commands), and writes changed values back into it.
#pragma once

#include <string>

#include "checker/ConfigVariantTool.h"

namespace zyl {

class TToolImport : public TConfigVariantTool {
 public:
  static constexpr const char* ToolClassName = "TToolImport";
  static constexpr const char* ConfigFrameClass = "TToolImportConfig";
  using TConfigVariantTool::TConfigVariantTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  M33f GetReferenceSystem() override;
  M33f GetResultReferenceSystem() override;
  M43f GetReference3D() override;
  M33f GetCameraReferenceSystem() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  TCustomCheckerTool* SourceTool() override { return ImportedTool(); }
  bool IsCalibrationTool() const override;
  bool IsGlobalPositionTool() const override;
  bool IsMap3DTool() const override;
  bool Is3DReferenceOrigin() const override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;
  int VariantCount() const override;
  std::string VariantName(int index) const override;
  std::string CurrentVariant() const override;
  std::string DefaultVariant() const override;

  // The outer tool of the stored name; none outside a toolbox, and never the enclosing
  // toolbox itself (it would stand in for itself).
  TCustomCheckerTool* ImportedTool() const;
  const std::string& ImportedName() const { return toolName_; }
  void SetImportedName(const std::string& name) { toolName_ = name; }
  bool CopyParameters();
  bool Refresh();

 private:
  void ValueChanged(TVectorItem* item);
  std::string toolName_;
  bool copying_ = false;
};

}  // namespace zyl
