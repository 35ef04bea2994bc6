// The configuration frame of the single line finder: rectangle and comb, filter, edge
// detection, correlation curve, fit, result choice, fit strings, constraints and the
// trace-line sample chart.
#pragma once

#include "tools/edge/ui/LineFinderFrame.h"

class QCheckBox;
class QComboBox;

namespace zyl {

class TSingleLineFinder;

class TSingleLineFinderConfig : public edgeui::TLineFinderFrame<TSingleLineFinder> {
  Q_OBJECT

 public:
  explicit TSingleLineFinderConfig(QWidget* parent = nullptr);

  void cbCreateStrClick();

  QCheckBox* cbTwoPass;
  QComboBox* cbSelect;
  QCheckBox* cbInvSelect;
  QCheckBox* cbShowSecond;
  QCheckBox *cbCreateFitStr, *cbInterpolateStr, *cbCreatePlgStr;

 protected:
  void BuildAdvancedRight(QWidget* adv, QVBoxLayout* ar) override;
  void LoadOwn(TSingleLineFinder& t) override;
  void EnableOwn() override;
  void StoreOwn(TSingleLineFinder& t) override;
};

}  // namespace zyl
