// The parameter setup of a classification model: the parameter list with its flags, weights
// and conversions, the three constraints and the weight options.  Result names come from the
// owner through events, so the frame knows nothing of tools.
#pragma once

#include <QWidget>

#include <functional>

#include "tools/colour/Classification.h"
#include "tools/colour/ui/ClassificationParameterDialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace zyl {

class TClassificatonSetupView : public QWidget {
  Q_OBJECT

 public:
  explicit TClassificatonSetupView(QWidget* parent = nullptr);

  void SetClassification(TClassification* classification);
  TClassification* Classification() const { return classification_; }
  void Update();
  // The constraint and weight controls into the setup (names in storage form).
  void ControlsToSetup();
  // The model's SetupChanged, a rebuild and OnChanged.
  void SetupChanged();

  TGetResultNamesEvent OnGetResultNames;
  TConvertNameEvent OnConvertName;
  std::function<void(TClassificatonSetupView* sender)> OnChanged;

  // The commands of the actions.
  void Add();
  void Edit();
  void MoveUp();
  void MoveDown();
  void Delete();
  void ToggleActive();
  void ToggleRequired();
  void ToggleAlwaysIncluded();
  void SetParameterWeight();
  void SetConversion();
  void Normalize();

  QTreeWidget* lv;
  QToolBar* tb;
  QMenu* pm;
  QAction *aAdd, *aEdit, *aUp, *aDown, *aDel, *aActive, *aRequired, *aAlwaysIncluded, *aParameterWeight,
      *aConversion, *aNormWeight;
  QCheckBox *cbUseMaxDistance, *cbUseMinSeparation, *cbUseMinQuality, *cbAutoNormalize;
  QLineEdit *eMaxDistance, *eMinSeparation, *eMinQuality;
  QPushButton *bBrowseDistance, *bBrowseSeparation, *bBrowseMinQuality, *bNormalize;
  QComboBox* cbNormMeth;

 private:
  std::vector<int> SelectedRows() const;
  void EnableActions();
  void Browse(QLineEdit* edit);
  TClassification* classification_ = nullptr;
  bool rebuilding_ = false;
};

}  // namespace zyl
