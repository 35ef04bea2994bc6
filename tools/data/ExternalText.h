// A text set from outside the inspection; its execution only confirms the value.
#pragma once

#include <string>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TExternalText : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TExternalTextConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TExternalText";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // Pass null for valid when the flag is not needed.
  std::string Text(bool* valid = nullptr) const;
  // Sets the valid flag together with the text, so an empty text also counts as set.
  void SetText(const std::string& text) { SetStringValue("Text", text, true); }

  // When false, the text survives a reset of the list.
  bool InitValueOnReset = false;
  // Decides both whether WriteConfig stores the text and whether ReadConfig takes it back instead
  // of InitialValue.
  bool Persistant = true;
  std::string InitialValue;
};

}  // namespace zyl
