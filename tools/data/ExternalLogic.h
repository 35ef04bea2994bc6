// An external number marked as a logic value, so that guards and logic tools accept it.
#pragma once

#include <string>

#include "tools/data/ExternalScalar.h"

namespace zyl {

class TExternalLogic : public TExternalScalar {
 public:
  using TExternalScalar::TExternalScalar;
  static constexpr const char* ToolClassName = "TExternalLogic";
  std::string ClassName() const override { return ToolClassName; }

  // The scalar's items; "Value" shown as an integer and flagged as logic.
  void DefineItems() override;
};

}  // namespace zyl
