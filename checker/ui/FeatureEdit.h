// Editors of a tool's feature classifier: the class and reference editor with per-feature use,
// transforms, static values, weights and acceptance limits, the statistics table, and the
// dialogs behind them (feature details, one reference's values, references from found
// objects).
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/FeatureList.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace zyl {

class TFeatureEdit;
class TRadioGroup;
class TVrkClipBoard;

// The names of the transforms, by number.
QString FeatureFuncName(int type);

// A small picture of a feature transform that keeps the transform number it shows.
class TFuncImage : public QWidget {
  Q_OBJECT
 public:
  explicit TFuncImage(QWidget* parent = nullptr);
  int Func() const { return func_; }
  void SetFunc(int func);
  QSize sizeHint() const override { return {21, 21}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int func_ = 0;
};

// "Feature details": a feature's transform and static value.
class TFeatureDetailsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFeatureDetailsDlg(QWidget* parent = nullptr);
  void SetFeatureName(const QString& name);
  QString FeatureName() const;
  void SetFuncType(int type);
  int FuncType() const;
  void SetStatic(bool on);
  bool Static() const;
  void SetStaticValue(float v);
  // A text that is no number reads as 0.
  float StaticValue() const;

 private:
  QLabel* lFeatureName_;
  TRadioGroup* rgFunction_;
  QCheckBox* cbStatic_;
  QLineEdit* eStaticValue_;
};

// "Edit reference": one edit per feature.
class TEditReferenceDlg : public QDialog {
  Q_OBJECT
 public:
  TEditReferenceDlg(QWidget* owner, const std::vector<float>& values, const std::vector<std::string>& featureNames,
                    const std::string& referenceName);
  int Count() const { return static_cast<int>(edits_.size()); }
  // Raises EConvertError for an edit without a number.
  float GetValue(int i) const;
  void accept() override;

 private:
  std::vector<QLineEdit*> edits_;
};

// "Add references": picks objects the tool found and hands them to a class.
class TSelectReferenceDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectReferenceDlg(QWidget* parent = nullptr);
  void SetClassNames(const std::vector<std::string>& names);
  void SelectClass(const std::string& name);
  // Checks a show option (0 "Show all", 1 "Show classified", 2 "Show unclassified") and
  // rebuilds the object choice.
  void ShowOptsClick(int mode);

  std::function<int(TSelectReferenceDlg*)> OnGetCount;
  std::function<void(TSelectReferenceDlg*, int number)> OnSelectObject;  // 1-based
  std::function<void(TSelectReferenceDlg*, int mode)> OnShowOpts;
  std::function<void(TSelectReferenceDlg*, const std::string& className, int index)> OnSetReference;  // 0-based

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void UpdateButtons();
  void SetReference(bool close);

  QComboBox* cbClass_;
  QRadioButton* rbShow_[3];
  TRadioGroup* rgSelect_;
  QPushButton *bOK_, *bAdd_, *bCancel_, *bClose_;
};

// What a teaching frame hands the "Add references" dialog about the objects its tool found.
struct TReferenceDialogHooks {
  std::function<void(int number)> ShowObject;  // from 1
  std::function<void(int mode)> ShowOptions;
  std::function<int()> Count;
  std::function<void(const std::string& className, int index)> SetReference;  // from 0
};
// Runs the dialog modally over the editor's classes, the given one selected; the editor's
// "Classification constraints active" and "Only objects in active classes" are given back
// as they were when it closes.
void RunReferenceDialog(QWidget* parent, TFeatureEdit& edit, const std::vector<std::string>& classNames,
                        const std::string& selected, const TReferenceDialogHooks& hooks);
// A show option's effect on the editor: constraints on for every mode but "Show all", objects
// of inactive classes shown.
void ApplyReferenceShowOption(TFeatureEdit& edit, int mode);

class TFeatureStatistics : public QWidget {
  Q_OBJECT
 public:
  explicit TFeatureStatistics(QWidget* parent = nullptr);
  void SetFeatureList(TFeatureList* list);
  void UpdateList();

 private:
  TFeatureList* list_ = nullptr;
  // The class whose references the reference list shows (rows are its reference indexes).
  TFeatureClass* shownClass_ = nullptr;
  QTableWidget* grid_;
};

class TFeatureEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TFeatureEdit(QWidget* parent = nullptr);
  ~TFeatureEdit() override;

  // Binds the list once (a second call is ignored) and builds the per-feature controls.
  void SetFeatureList(TFeatureList* list);
  TFeatureList* FeatureList() const { return list_; }
  void ListToControls();
  // Raises EConvertError for a limit or weight edit without a number.
  void ControlsToList();
  // The checks of ControlsToList without writing.
  void CheckControls() const;
  // Appends a reference named "001", "002", ... (the first free) to the named class.
  void AddReference(const std::string& className, const std::vector<float>& values);
  void HideDisplayColor();

  std::string ListTypeName;
  std::function<bool(TFeatureEdit*)> OnCanGetReferences;
  std::function<void(TFeatureEdit*, const std::vector<std::string>& classNames, const std::string& selected)>
      OnGetReferences;
  std::function<void(TFeatureEdit*)> OnReferencesChanged;
  std::function<void(TFeatureEdit*)> OnFeatureListChanged;

  // The selected class and reference (none when nothing is selected).
  TFeatureClass* SelectedClass() const;
  TFeatureReference* SelectedReference() const;
  // The index of the feature button last pressed (-1 when none).
  int FeatureButtonIndex() const { return featureIndex_; }
  // Writes the weights of the selected weighting into the weight edits.
  void CalcWeights();

  // The commands, as the tool bar and the popup menus run them.
  void AddClass();
  void RenameClass();
  void DeleteClass();
  void DeleteAllClasses();
  void SetDisplayColor();
  void ClearDisplayColor();
  void CopyAllClasses();
  void PasteClasses();
  void GetReferences();
  void EditReference();
  void RenameReference();
  void DeleteReference();
  void DeleteAllReferences();
  void ToggleEnabled();
  void FeatureDetails(int k);

  QCheckBox* cbConstraintsActive;
  QCheckBox* cbActiveClassesOnly;

 private:
  QAction* AddAction(const char* name, const QString& caption, void (TFeatureEdit::*run)());
  // Asks for a new name of a class or reference and sets it when ValidName takes it.
  bool AskNewName(std::string& current, const TFeatureClass* exceptClass, const TFeatureReference* exceptReference,
                  bool isClass);
  // A class name (classes) or a reference name of the selected class that may be taken:
  // trimmed not empty, none of .,;-'" and not used by another than the excepted one.
  bool ValidName(const QString& name, const TFeatureClass* exceptClass, const TFeatureReference* exceptReference,
                 bool classes) const;
  void RefreshClasses();
  void RefreshReferences();
  void FitReferenceColumns();
  void UpdateCommands();
  void AfterListChange();
  void ReferencesChanged();
  void UpdateFeatureButton(int k);
  void EnableControls();
  bool CanPaste();

  TFeatureList* list_ = nullptr;
  // The class whose references the reference list shows (rows are its reference indexes).
  TFeatureClass* shownClass_ = nullptr;
  std::unique_ptr<TVrkClipBoard> clip_;
  int featureIndex_ = -1;
  bool refreshing_ = false;
  bool hideColor_ = false;

  std::vector<QCheckBox*> checkBoxes_;
  std::vector<TFuncImage*> icons_;
  std::vector<QLineEdit*> weightEdits_;
  std::vector<QPushButton*> buttons_;

  QToolBar* toolBar_;
  QTreeWidget* lvClasses_;
  QTreeWidget* lvReferences_;
  QGroupBox* gbWeights_;
  QComboBox* cbSelectedWeight_;
  QCheckBox* cbAutoWeight_;
  QPushButton* bSetWeight_;
  QCheckBox *cbMaxDistanceActive_, *cbMinDistanceActive_, *cbMinSeparationActive_;
  QLineEdit *eMaxDistance_, *eMinDistance_, *eMinSeparation_;
  QMenu *pmClasses_, *pmReferences_;
  QAction *aAddClass_, *aRenameClass_, *aDeleteClass_, *aDeleteAllClasses_, *aSetDisplayColor_,
      *aClearDisplayColor_, *aCopyClasses_, *aPasteClasses_;
  QAction *aAddReference_, *aEditReference_, *aRenameReference_, *aDeleteReference_, *aDeleteAllReferences_,
      *aEnabled_;
};

}  // namespace zyl
