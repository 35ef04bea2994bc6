// The classifier's configuration frame: the references, the parameter setup and the features
// of the last run on three pages.  The pages edit the tool's model in place: there is no copy
// and no undo, so Cancel keeps what they changed.
#pragma once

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
  // After every edit of the model: the tool's feature text is rebuilt and the result page follows
  // the parameters.
  void ModelChanged();
  // The model the pages edit: the tool's.
  TClassification* EditedModel() const { return model_; }

  QWidget *tsReferences, *tsClassification, *tsFeatures;
  TClassificationView* ClassificationView;
  TClassificatonSetupView* ClassificatonSetupView;
  TClassificationResultView* ClassificationResultView;

 private:
  void Bind();
  TClassifier* Classifier() const;
  TClassification* model_ = nullptr;
};

bool RegisterColourToolFrames();

}  // namespace zyl
