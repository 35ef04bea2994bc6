// A 2D point set from outside the inspection (scripts, the host, the configuration frame, the
// image view's clipboard); drawn at its place, it provides a reference system there.
#pragma once

#include <functional>
#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TExternalPoint : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TExternalPoint";
  static constexpr const char* ConfigFrameClass = "TExternalPointConfig";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // SET ROI presses the open frame's paste (OnFramePasteRoi); GET ROI answers the initial value.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The current value of "Value" ((0, 0) when unset).
  XYf Value(bool* valid = nullptr) const;
  void SetValue(XYf p) { SetPointValue("Value", p, true); }

  bool InitValueOnReset = false;
  bool Persistant = true;
  bool TransferPaste = true;
  XYf InitialValue{0, 0};
  // Set by the open configuration frame: its "Paste ROI" button.
  std::function<void()> OnFramePasteRoi;
};

}  // namespace zyl
