// The engine skeleton of a toolbox: a tool with an inner tool list whose tools without a
// reference of their own receive the toolbox's incoming systems.
#pragma once

#include <memory>

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TCustomToolBox;

class TToolBoxChecker : public TChecker {
 public:
  TToolBoxChecker(TCustomToolBox* owner, TToolTemplateList* templates);
  ~TToolBoxChecker() override { ownerBox_ = nullptr; }

  // Systems handed to inner tools without a reference, kept current by the toolbox.
  M33f ReferenceSystem;
  M43f Reference3D;
  M33f CameraReferenceSystem;
};

class TCustomToolBox : public TVisualCheckerTool, public TCheckerOwner {
 public:
  // Creates the inner list (named "ToolBox") sharing the outer list's templates, base folder
  // and script host.
  TCustomToolBox(TChecker& checker, const std::string& name);
  ~TCustomToolBox() override;

  TToolBoxChecker& InnerList() { return *inner_; }
  const TToolBoxChecker& InnerList() const { return *inner_; }
  // The inner tool selected in the open configuration frame; none in the engine.
  virtual TCustomCheckerTool* SelectedTool() { return nullptr; }

 protected:
  TChecker* InnerChecker() override { return inner_.get(); }

 private:
  std::unique_ptr<TToolBoxChecker> inner_;
};

}  // namespace zyl
