// PolarUnwrap: resamples an annulus sector of the image (between two radii and two angles
// around a centre) into a rectangular image, the radius along the rows and the angle along the
// columns, and stores it under a destination name.  Grey and colour images alike.
#pragma once

#include <functional>
#include <string>

#include "checker/DynVar.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TPolarUnwrap : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TPolarUnwrap";
  static constexpr const char* ConfigFrameClass = "TPolarUnwrapConfig";
  static bool ClassUsesColorImage() { return true; }

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The sector's lengths in pixels: along the radius on the middle angle, and the arc on the
  // middle radius.
  void SectorLengths(float& radial, float& tangential);

  TDynXYf* Center = nullptr;
  TDynXYf* Radii = nullptr;   // inner, outer
  TDynXYf* Angles = nullptr;  // start, end (degrees)
  TDynInt* SizeType = nullptr;
  TDynXYf* Pitches = nullptr;  // radial, tangential
  TDynXYi* Sizes = nullptr;    // rows, columns
  TDynString* Destination = nullptr;
  // Set by the configuration frame: while it is open, "SET" of the ROI pastes into it.
  std::function<void()> PasteRoiHandler;

 private:
  bool Core(void* image);
  XYf SectorPixel(float r, float a);
};

}  // namespace zyl
