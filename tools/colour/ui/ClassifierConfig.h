// The classifier's configuration frame: the references, the parameter setup and the features
// of the last run on three pages.  The frames edit a copy of the tool's model, which reaches
// the tool on Apply and OK; Cancel leaves the tool's model as it was.
#pragma once

#include <memory>

#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/colour/Classification.h"

namespace zyl {

class TClassificationResultView;
class TClassificationView;
class TClassificatonSetupView;
class TClassifier;

class TClassifierConfig : public TCustomCheckerToolConfig {
  Q_OBJECT

 public:
  explicit TClassifierConfig(QWidget* parent = nullptr);
  ~TClassifierConfig() override;

  bool Sizeable() const override { return true; }
  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;
  void Update() override;

  // (direction, text) → the other form of a result name; false when there is no such result.
  bool ConvertName(bool toDisplay, const QString& in, QString& out);
  void FillResultList(QStringList& names);
  // After every edit of the copy: the result page follows the parameters.
  void ModelChanged();
  // The copy the pages edit.
  TClassification* EditedModel() const { return model_.get(); }
  bool Edited() const { return edited_; }

  QWidget *tsReferences, *tsClassification, *tsFeatures;
  TClassificationView* ClassificationView;
  TClassificatonSetupView* ClassificatonSetupView;
  TClassificationResultView* ClassificationResultView;

 private:
  void Bind();
  TClassifier* Classifier() const;
  std::unique_ptr<TClassification> model_;
  bool edited_ = false;
};

bool RegisterColourToolFrames();

}  // namespace zyl
