// The goto tool: makes its tool list continue at another tool, at most a set number of times
// between two resets of the list.
#pragma once

#include <string>

#include "checker/CustomCheckerTool.h"

namespace zyl {

class TGoto : public TCustomCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TGotoConfig";

  using TCustomCheckerTool::TCustomCheckerTool;
  static constexpr const char* ToolClassName = "TGoto";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  // A destination naming the goto tool itself is emptied.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  // Valid when the destination is another tool of the list; jumps while the counter is
  // below the loop count limit.
  bool Execute(void* image) override;

  // Jumps made since the last reset of the list.
  int JumpCount() const { return jumps_; }
  // The index the last execution sent its list to, -1 when it did not jump.
  int JumpTarget() const { return jumpTarget_; }

  TDynString* Destination = nullptr;  // "Goto", constant only
  TDynInt* MaxCnt = nullptr;          // "MaxCnt"

 private:
  int jumps_ = 0;
  int jumpTarget_ = -1;
};

}  // namespace zyl
