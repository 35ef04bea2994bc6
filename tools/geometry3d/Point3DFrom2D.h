// The point where the view line of an image point (in pixels or in a 2D reference system)
// reaches a chosen height z, and a frame there.
#pragma once

#include <functional>

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TZylCmd;

class TPoint3DFrom2D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TPoint3DFrom2D";
  static constexpr const char* ConfigFrameClass = "TPoint3DFrom2DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // "SET" of the ROI presses the open frame's paste (OnFramePasteRoi); with the frame closed
  // a one-point ROI becomes the constants of "Point" x and y.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  TDynXYZf* Point = nullptr;  // x, y: the 2D point; z: the height
  // The tool whose 2D system "Point" x and y are given in; none for pixels.
  TCustomCheckerTool* Reference2D = nullptr;
  std::function<void()> OnFramePasteRoi;

 protected:
  bool Core() override;
};

}  // namespace zyl
