// The configuration frame of the line finder 2: rectangle and combs, filter, edge detection,
// correlation curve, fit, result order, additional results, constraints, the feature
// classifier with its statistics, teaching from the lines found, and the sample chart.
#pragma once

#include <string>
#include <vector>

#include "tools/edge/ui/LineFinderFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace zyl {

class TFeatureEdit;
class TFeatureStatistics;
class TLineFinder2;

class TLineFinder2Config : public edgeui::TLineFinderFrame<TLineFinder2> {
  Q_OBJECT

 public:
  explicit TLineFinder2Config(QWidget* parent = nullptr);

  void cbAdditionalClick();
  void cbActiveLimitAdditionalClick();
  void cbVal0ActiveClick();

  // Classifier teaching (the feature editor's and the reference dialog's callbacks).
  bool FeatureEditCanGetReferences();
  void FeatureEditGetReferences(const std::vector<std::string>& classNames, const std::string& selected);
  void FeatureEditFeatureListChanged();
  int SelectDlgGetCount();
  bool SelectDlgShowOpts(int option);
  void SelectDlgSetReference(const std::string& className, int index);

  QCheckBox* cbDualComb;
  QComboBox* cbSort;
  QCheckBox* cbInvSort;
  QCheckBox* cbShowPerpTrace;
  QCheckBox *cbAdditional, *cbActiveLimitAdditional;
  QLineEdit* eLimitAdditional;
  QCheckBox *cMaxCountActive, *cbVal0Active;
  QLineEdit *eMaxCount, *eVal0Min, *eVal0Max;
  QTabWidget* pcConstraints;
  TFeatureEdit* FeatureEdit;
  TFeatureStatistics* FeatureStatistics;
  QCheckBox *cbShowIndex, *cbShowName, *cbShowDistance, *cbShowSeparation;

 protected:
  void BuildAdvancedRight(QWidget* adv, QVBoxLayout* ar) override;
  QWidget* ConstraintsHost(QWidget* page) override;
  void BuildConstraintsLeft(QWidget* cons, QVBoxLayout* cl) override;
  void BuildConstraintsRight(QWidget* cons, QVBoxLayout* cr) override;
  void BuildAfterConstraints() override;
  void LoadFirst(TLineFinder2& t) override;
  void LoadOwn(TLineFinder2& t) override;
  void EnableOwn() override;
  void ValidateOwn(TLineFinder2& t) override;
  void StoreFirst(TLineFinder2& t) override;
  void StoreOwn(TLineFinder2& t) override;
};

}  // namespace zyl
