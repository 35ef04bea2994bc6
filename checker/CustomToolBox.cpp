#include "checker/CustomToolBox.h"

namespace zyl {

TToolBoxChecker::TToolBoxChecker(TCustomToolBox* owner, TToolTemplateList* templates)
    : TChecker(owner, templates),
      ReferenceSystem(IdentityM33f),
      Reference3D(IdentityPoseM43f),
      CameraReferenceSystem(IdentityM33f) {
  ownerBox_ = owner;
  SectionName = "ToolBox";
}

TCustomToolBox::TCustomToolBox(TChecker& checker, const std::string& name)
    : TVisualCheckerTool(checker, name),
      inner_(std::make_unique<TToolBoxChecker>(this, checker.Templates())) {
  inner_->BasePath = checker.BasePath;
  inner_->ScriptHost = checker.ScriptHost;
}

TCustomToolBox::~TCustomToolBox() {
  // Inner tools go first: they may point at the toolbox's systems and results.
  inner_->Clear();
}

}  // namespace zyl
