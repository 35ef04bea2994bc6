// A 2D line set from outside the inspection; its line mode says which components of the
// result "Value" count when it executes.  Drawn, it provides a reference system along it.
#pragma once

#include <functional>
#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

// Mode 0 start p and direction (s1, s2); 1 start p and end point (s1, s2); 2 start p,
// length s1 and angle s2 in degrees.
Lin2f MakeLineByMode(XYf p, int mode, double s1, double s2);
// The second pair shown for a line in a mode (v; q = p + v; length and angle in degrees).
void LineSecondPair(const Lin2f& line, int mode, double& s1, double& s2);

class TExternalLine : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TExternalLine";
  static constexpr const char* ConfigFrameClass = "TExternalLineConfig";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // Brings the eight components of "Value" into agreement by the mode, places the provided
  // system along the line and answers it.
  Lin2f UpdateLine(int mode);
  Lin2f Value(bool* valid = nullptr) const;
  void SetValue(const Lin2f& l) { SetLineExValue("Value", l, true); }

  bool InitValueOnReset = false;
  bool Persistant = true;
  bool TransferPaste = true;
  Lin2f InitialValue{{10, 10}, {10, 0}};
  int LineMode = 1;  // 0..2, out-of-range values act as 0
  std::function<void()> OnFramePasteRoi;
};

}  // namespace zyl
