// The CommitImage's frame: the tool has no settings of its own.
#pragma once

#include "checker/ui/CustomCheckerToolConfig.h"

namespace zyl {

class TCommitImageConfig : public TCustomCheckerToolConfig {
  Q_OBJECT
 public:
  explicit TCommitImageConfig(QWidget* parent = nullptr);

  QWidget* tsSetup;
};

}  // namespace zyl
