// Wafer separator: the area of the hole near one corner of a wafer located by a find wafer
// tool, from the largest dark region in a square at that corner.
#pragma once

#include <functional>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TWaferSeparatorTool : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TWaferSeparatorTool";
  static constexpr const char* ConfigFrameClass = "TWaferSeparatorToolConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  float Rotation = 0;     // degrees
  float Threshold = 50;   // upper grey value of the dark region
  float HoleROIsize = 10;  // side of the corner square, millimetres

 private:
  bool Measure(void* image, double waferSize);
};

// The execution frame of the wafer tools that scan the image themselves: an array scope, an
// exception as "EXCEPTION: %s" and an array-library error as "Kravik ERROR: %s" (cleared), both
// making the answer false; the answer is also the tool's valid flag.
bool RunWaferFrame(TCustomCheckerTool& tool, const std::function<bool()>& measure);

}  // namespace zyl
