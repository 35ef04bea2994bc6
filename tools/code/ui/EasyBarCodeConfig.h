// EasyBarCode's frame: region, visible result, checksum option and the symbology switches.
#pragma once

#include <array>

#include "tools/code/EasyBarCode.h"
#include "tools/code/ui/CodeRegionConfig.h"

namespace zyl {

class TEasyBarCodeConfig : public TCodeRegionConfig {
  Q_OBJECT
 public:
  explicit TEasyBarCodeConfig(QWidget* parent = nullptr);

  void ToolToControls(TCustomCheckerTool& tool) override;
  void ControlsToTool() override;

  void bClearAllClick();
  void bToggleAllClick();
  void bCheckAllClick();
  void bDefaultsClick();

  QCheckBox *cbIncludeSymbology, *cbIncludeCode, *cbChecksum;
  // Slot i is the box for kBarSymbologies[i]. The constructor must fill every slot, because the
  // handlers and both copy methods dereference them without a null check.
  std::array<QCheckBox*, kBarSymbologyCount> cbSymbology{};
  QPushButton *bClearAll, *bToggleAll, *bCheckAll, *bDefaults;
};

}  // namespace zyl
