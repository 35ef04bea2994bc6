// The rectangle blob tools' common part: a rectangular ROI scanned by a grey-level (or
// gradient) window, blobs kept by an inclusive contour-area range and reported by count,
// areas, coverage, lengths, holes, intensities and centres; the blob with the largest
// contour area places the reference system the tool offers.
#pragma once

#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TRectBlobTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;

  // Indexed results exist for this many blobs (largest contour areas first).
  static constexpr int kIndexedBlobs = 15;

  bool Execute(void* image) override;

 protected:
  struct TScanSettings {
    double Min = 100, Max = 256;
    bool MaxInclusive = false, Sobel = false;
    bool ActiveMin = false, ActiveMax = false;
    double RangeMin = 0, RangeMax = 1000;
    int SmoothFactor = 0;
    std::string Morph;
  };
  // The settings of this run (dynamic values read now).
  virtual TScanSettings ScanSettings() const = 0;
  // The ROI polygon in reference coordinates.
  virtual std::vector<XYf> RoiPolygon() const = 0;
  // The result of a run that accepted `count` blobs.
  virtual bool ResultFor(int count) const = 0;

  // The results and overlay items both tools declare, in their order.
  void DefineBlobResults();
  void DefineBlobOverlayItems();

  // The ROI commands on a centre/size box; answers whether the command was handled.
  bool RoiBoxCommand(TZylCmd& cmd, std::string& answer, XYf center, XYf size, XYf& newCenter, XYf& newSize,
                     bool& changed);
  // Draws the rectangle of the new ROI after a command changed it.
  void DrawRoiBox(XYf center, XYf size);

 private:
  bool Core(void* image, XYf& marker);
};

}  // namespace zyl
