// The class and reference editor of a classification model: classes with their codes,
// references taught from the current result values, reference values edited in a grid, and
// the best class, distance and separation of the last classification.
#pragma once

#include <QWidget>

#include <functional>

#include "checker/ui/ClassRefLists.h"
#include "tools/colour/Classification.h"

class QAction;

namespace zyl {

class TClassificationView : public QWidget, private IClassRefModel {
  Q_OBJECT

 public:
  explicit TClassificationView(QWidget* parent = nullptr);

  // Binding rebuilds the lists (none unbinds).
  void SetClasses(TClassification* classes);
  TClassification* Classes() const { return classes_; }
  // Status panels, icons, the best class when "Show best" is on, the actions.
  void Update();

  // Fired after every change of the model.
  std::function<void(TClassificationView* sender)> OnChanged;

  // The commands of the actions.
  void AddReference();
  void EditReferences();
  void ShowBest();

  TClassRefLists* Lists;
  QAction *aAddClass, *aDelClass, *aAddRef, *aDelRef, *aShowBestRef, *aRenClass, *aRenRef, *aDelAllRef, *aSetCode,
      *aEditClassRefs;

 private:
  int ClassCount() const override;
  TClassRefRow ClassRow(int c) const override;
  int ReferenceCount(int c) const override;
  TClassRefRow ReferenceRow(int c, int r) const override;
  bool AddClass(const std::string& name) override;
  void DeleteClass(int c) override;
  void RenameClass(int c, const std::string& name) override;
  int32_t ClassCode(int c) const override;
  void SetClassCode(int c, int32_t code) override;
  void DeleteReference(int c, int r) override;
  void RenameReference(int c, int r, const std::string& name) override;
  void DeleteAllReferences(int c) override;

  void EnableActions();
  void Reclassify();
  void Changed();
  TClassification* classes_ = nullptr;
};

}  // namespace zyl
