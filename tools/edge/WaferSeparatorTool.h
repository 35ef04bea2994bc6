// Wafer separator: the area of the hole near one corner of a wafer located by a find wafer
// tool, from the largest dark region in a square at that corner.
#pragma once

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

}  // namespace zyl
