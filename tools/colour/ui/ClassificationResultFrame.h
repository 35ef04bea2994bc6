// The outcome of a classification model's last run: the measured vector and every reference
// with its distance and values (converted, or as deviations from the measured vector).
#pragma once

#include <QWidget>

#include "tools/colour/Classification.h"

class QAction;
class QMenu;
class QTreeWidget;

namespace zyl {

class TClassificationResultView : public QWidget {
  Q_OBJECT

 public:
  explicit TClassificationResultView(QWidget* parent = nullptr);

  // Binding rebuilds the parameter columns and the rows.
  void SetClassification(TClassification* classification);
  TClassification* Classification() const { return classification_; }
  void Update();
  void SetShowConverted(bool on);
  void SetShowDeviation(bool on);
  void SetShowAll(bool on);

  QTreeWidget* lv;
  QMenu* pm;
  QAction *aShowConverted, *aShowDeviation, *aShowAll;

 private:
  TClassification* classification_ = nullptr;
};

}  // namespace zyl
