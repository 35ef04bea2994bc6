// CommitImage: writes the array the tool receives back into the image store as the bitmap of
// the same image, so views show an in-place change and later tools start from it.
#pragma once

#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TCommitImage : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TCommitImage";
  static constexpr const char* ConfigFrameClass = "TCommitImageConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  // True when the store took the bitmap; an array with no bitmap form answers false and
  // leaves the stored image as it is.
  bool Execute(void* image) override;
};

}  // namespace zyl
