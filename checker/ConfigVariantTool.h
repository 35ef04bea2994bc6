// Base of tools that own named configuration variants of later tools.
#pragma once

#include <string>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TConfigVariantTool : public TCustomCheckerTool {
 public:
  using TCustomCheckerTool::TCustomCheckerTool;

  // Set while the tool list switches the variant; derived DefineItems clear it.
  bool Switching = false;

  virtual int VariantCount() const = 0;
  virtual std::string VariantName(int index) const = 0;
  virtual std::string CurrentVariant() const = 0;
  virtual std::string DefaultVariant() const = 0;
};

}  // namespace zyl
