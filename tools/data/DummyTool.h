// The dummy tool: a load generator that spends a set CPU time, holds a set amount of memory
// and draws a set number of lines while it runs, for testing timing, threading and graphics.
#pragma once

#include <string>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TDummyTool : public TVisualCheckerTool {
 public:
  static constexpr const char* ConfigFrameClass = "TDummyToolConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  static constexpr const char* ToolClassName = "TDummyTool";
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  // "Time", "Memory", "Graph" after the visual tool's keys.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // Busy for Time ms holding Memory MB; draws up to Graph radial lines (a star around the
  // image centre) while the time lasts.  Without an image it only spends the time.
  bool Execute(void* image) override;

  float Time = 100;    // milliseconds
  float Memory = 10;   // megabytes
  float Graph = 100;   // number of lines

  // Lines drawn by the last execution.
  int LinesDrawn() const { return drawn_; }

 private:
  int drawn_ = 0;
};

}  // namespace zyl
