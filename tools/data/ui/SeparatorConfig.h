// The separator's frame: a "Setup" page that says the tool has no settings.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TSeparatorConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TSeparatorConfig(QWidget* parent = nullptr);
};

}  // namespace zyl
