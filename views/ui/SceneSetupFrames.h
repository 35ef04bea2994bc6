// Editors of a scene view's saved views and point filters, and the property dialog that
// holds both.
#pragma once

#include <QDialog>
#include <QFrame>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace zyl {

class TSceneView;
class TSceneSetup;
class TSceneSetupList;
class TViewFilter;
class TViewFilterList;

// "Filters": the filter list and the bounds of the selected filter.
class TSceneFilterSetupFrame : public QFrame {
  Q_OBJECT
 public:
  explicit TSceneFilterSetupFrame(QWidget* owner = nullptr);
  void SetList(TViewFilterList* filters, TSceneSetupList* views);
  // Refills the list, keeping the selected filter.
  void Update();
  TViewFilter* Selected() const;
  void Select(int index);
  // The edits into the selected filter.
  void Store();
  void NewFilter();
  void DeleteFilter();

  QTreeWidget* lvFilters;
  QAction* aNew;
  QAction* aDelete;
  // Per range X, Y, Z, Param[4], Param[5]: "Min" check, minimum, maximum, "Max" check.
  std::array<QCheckBox*, 5> cbMin{}, cbMax{};
  std::array<QLineEdit*, 5> eMin{}, eMax{};

 private:
  void Show();
  TViewFilterList* filters_ = nullptr;
  TSceneSetupList* views_ = nullptr;
  QWidget* group_ = nullptr;
};

// "Views": the saved views and the camera values of the selected one.
class TSceneSetupFrame : public QFrame {
  Q_OBJECT
 public:
  explicit TSceneSetupFrame(QWidget* owner = nullptr);
  void SetList(TSceneSetupList* views);
  void Update();
  TSceneSetup* Selected() const;
  void Select(int index);
  void Store();

  QTreeWidget* lvViews;
  QLineEdit *eCenterX, *eCenterY, *eCenterZ, *eFocalLength, *eRadius, *eAlpha, *eBeta, *ePointSize;
  QComboBox* cbFilter;

 private:
  void Show();
  TSceneSetupList* views_ = nullptr;
  QWidget* group_ = nullptr;
};

// "Simple GLX  Properties": both editors with "Close", "Apply" and "Revert".
class TSceneViewPropertyDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TSceneViewPropertyDialog(TSceneView& scene);
  void CloseClick();
  void ApplyClick();
  void RevertClick();

  QTabWidget* pc;
  TSceneSetupFrame* Views;
  TSceneFilterSetupFrame* Filters;
  QPushButton* bClose;
  QPushButton* bApply;
  QPushButton* bRevert;

 private:
  // Stores the edits of the active tab; answers whether a view was stored.
  bool StoreActive();
  TSceneView* scene_;
};

}  // namespace zyl
