// Radial line finder: one straight edge crossing a fan of rays from a centre, fitted robustly
// to the edge points of all rays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/edge/FanLineTool.h"

namespace zyl {

class TRadialLineFinder : public TFanLineTool {
 public:
  static constexpr const char* ToolClassName = "TRadialLineFinder";
  static constexpr const char* ConfigFrameClass = "TRadialLineFinderConfig";

  using TFanLineTool::TFanLineTool;
  std::string ClassName() const override { return ToolClassName; }

  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The rays of the fan: their number, the first ray's angle and the spacing (radians).
  struct TFan {
    int Count = 0;
    double First = 0;
    double Step = 0;
  };
  TFan Fan() const;

  // edge points a line needs
  int Good = 60;

  // Set by the open frame: "SET" of "ROI" then presses its "Paste ROI" button.
  std::function<void()> OnPasteRoi;

 protected:
  void ReadGood(IXInifile& store, const std::string& section) override;
  void WriteGood(IXInifile& store, const std::string& section) override;

 private:
  bool Measure(void* image);
  // the rays' angles and unit vectors of the last run, kept while the fan stays the same
  std::vector<double> angles_;
  std::vector<XYf> units_;
  TFan unitsFan_{-1, 0, 0};
};

}  // namespace zyl
