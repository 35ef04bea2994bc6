/*
 * Gives a classifier tool three pages that all work on one TClassification, the one its Model()
 * returns. ToolToControls keeps the address of that model and Bind hands it to the three views. An
 * edit in the references or setup view comes back through OnChanged to ModelChanged, which
 * rebuilds the tool's feature text and binds the result view again. The setup view gets result
 * names through two further callbacks, answered from the checker's results.
 */
#include "tools/colour/ui/ClassifierConfig.h"

#include <QVBoxLayout>

#include "checker/Checker.h"
#include "checker/ToolPickers.h"
#include "foundation/NamedValues.h"
#include "tools/colour/Classifier.h"
#include "tools/colour/ui/ClassificationResultFrame.h"
#include "tools/colour/ui/ClassificationSetupFrame.h"
#include "tools/colour/ui/ClassificationView.h"

namespace zyl {

namespace {
// The views are created without a parent. Setting the page as parent makes Qt delete the view
// together with its page.
QWidget* FilledPage(TCustomCheckerToolConfig& frame, const char* name, const char* caption, QWidget* content) {
  QWidget* page = frame.AddPage(name, caption);
  auto* l = new QVBoxLayout(page);
  content->setParent(page);
  l->addWidget(content);
  return page;
}
}  // namespace

TClassifierConfig::TClassifierConfig(QWidget* parent) : TCustomCheckerToolConfig(parent) {
  setObjectName("TClassifierConfig");
  ClassificationView = new TClassificationView;
  ClassificatonSetupView = new TClassificatonSetupView;
  ClassificationResultView = new TClassificationResultView;
  tsReferences = FilledPage(*this, "tsReferences", "References", ClassificationView);
  tsClassification = FilledPage(*this, "tsClassification", "Classification", ClassificatonSetupView);
  tsFeatures = FilledPage(*this, "tsFeatures", "Features", ClassificationResultView);
  ClassificationView->OnChanged = [this](TClassificationView*) { ModelChanged(); };
  ClassificatonSetupView->OnChanged = [this](TClassificatonSetupView*) { ModelChanged(); };
  ClassificatonSetupView->OnGetResultNames = [this](QStringList& names) { FillResultList(names); };
  ClassificatonSetupView->OnConvertName = [this](bool toDisplay, const QString& in, QString& out) {
    return ConvertName(toDisplay, in, out);
  };
}

// The views are child widgets, so they are still alive here and go only when the QWidget base is
// destroyed. Unbinding first leaves them without a model pointer for that time.
TClassifierConfig::~TClassifierConfig() {
  ClassificationView->SetClasses(nullptr);
  ClassificatonSetupView->SetClassification(nullptr);
  ClassificationResultView->SetClassification(nullptr);
}

TClassifier* TClassifierConfig::Classifier() const { return dynamic_cast<TClassifier*>(Tool()); }

void TClassifierConfig::Bind() {
  ClassificationView->SetClasses(model_);
  ClassificatonSetupView->SetClassification(model_);
  ClassificationResultView->SetClassification(model_);
}

void TClassifierConfig::ToolToControls(TCustomCheckerTool& tool) {
  TCustomCheckerToolConfig::ToolToControls(tool);
  auto& c = static_cast<TClassifier&>(tool);
  model_ = &c.Model();
  Bind();
}

void TClassifierConfig::ControlsToTool() {
  TCustomCheckerToolConfig::ControlsToTool();
  TClassifier* c = Classifier();
  // model_ stays null until the first ToolToControls, so having a tool is not enough.
  if (!c || !model_) return;
  ClassificatonSetupView->ControlsToSetup();
  c->BuildFeatureText();
}

void TClassifierConfig::Update() {
  TCustomCheckerToolConfig::Update();
  ClassificationView->Update();
  ClassificatonSetupView->Update();
  ClassificationResultView->Update();
}

void TClassifierConfig::ModelChanged() {
  if (TClassifier* c = Classifier()) c->BuildFeatureText();
  ClassificationResultView->SetClassification(model_);
}

// To display, the text is looked up as a result name and the full caption returned; the other way
// it is looked up as a caption and the full name returned. When false is returned, out is left
// unchanged.
bool TClassifierConfig::ConvertName(bool toDisplay, const QString& in, QString& out) {
  TChecker* list = Checker();
  if (!list || in.isEmpty()) return false;
  const std::string text = in.toStdString();
  TVectorItem* item = toDisplay ? list->FindResultItem(text) : list->FindResultItemByCaption(text);
  if (!item) return false;
  out = QString::fromStdString(toDisplay ? item->GetFullCaption() : item->GetFullName());
  return true;
}

// Captions are appended to names; entries already there stay.
void TClassifierConfig::FillResultList(QStringList& names) {
  TChecker* list = Checker();
  if (!list || !Tool()) return;
  TTextList texts;
  ListResultCaptions(*list, Tool(), texts);
  for (const std::string& t : texts) names << QString::fromStdString(t);
}

}  // namespace zyl
