// The colour segmentor: converts the colour image of its slot (or an axis-parallel region of
// it) into hue, saturation and intensity planes, builds a new 8-bit image from one plane or a
// fixed value, lets each HSI filter write its mask value into the pixels it selects, and hands
// the new image to the tool list as the image of a given name.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "checker/VisualCheckerTool.h"
#include "tools/colour/HSIFilter.h"

namespace zyl {

class TColorSegmentor : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TColorSegmentor";
  static constexpr const char* ConfigFrameClass = "TColorSegmentorConfig";
  static bool ClassUsesColorImage() { return true; }

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetTool(const TCustomCheckerTool* tool) override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  bool Execute(void* image) override;

  // Pixels of `target` set to the filter's mask where it selects them, by the planes (any may
  // be none); the count, or -1 when the filter does not apply.
  static int ApplyFilter(const THSIFilter& filter, void* target, const void* h, const void* s, const void* i);

  bool ROI = false;
  XYf Center{100, 100};
  XYf Size{100, 100};
  int32_t DestSource = 2;  // 0 hue, 1 saturation, 2 intensity, 3 fixed value
  int32_t Fixed = 0;
  std::string Destination;
  THSIFilterList& Filters() { return *filters_; }

  // Set by the open configuration frame: a ROI set command takes the region from the
  // clipboard there.
  std::function<void()> OnPasteRoi;

 private:
  std::unique_ptr<THSIFilterList> filters_;
};

}  // namespace zyl
