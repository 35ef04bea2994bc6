// The classifier tool: classifies numeric results of earlier tools of its list against taught
// classes of reference vectors and reports the nearest class, its code and reference, the
// distance, the separation of the best two classes, the quality of the input, and the classes
// and taught features as script literals.
#pragma once

#include <memory>
#include <string>

#include "checker/CustomCheckerTool.h"
#include "tools/colour/Classification.h"

namespace zyl {

class TClassifier : public TCustomCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TClassifier";
  static constexpr const char* ConfigFrameClass = "TClassifierConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // GET CLASSNAMES / REFERENCENAMES (CLASS), DELETE REFERENCE (CLASS, NAME) / CLASS (NAME),
  // DELETEALL with CLASS, or without any key for the whole model.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;

  // The model's value callback: the numeric value of a result named "tool.item".
  bool GetParameterValue(const void* sender, const std::string& name, double& value);
  // The "Feature[]" text: {'class':{'reference':(v1,v2,),},} with two decimals.
  void BuildFeatureText();
  const std::string& FeatureText() const { return featureText_; }

  TClassification& Model() { return *model_; }

 private:
  void ModelChangedByCommand();
  std::unique_ptr<TClassification> model_;
  std::string featureText_;
};

}  // namespace zyl
