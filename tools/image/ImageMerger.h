// ImageMerger: stitches one large image out of camera images taken over a regular grid of robot
// positions.  Driven by commands: the host asks for each cell's robot position, hands the grabbed
// image over as that cell's tile and finally asks for the merge.  The mapping from merge to robot
// coordinates is calibrated from four images of one mark at known robot positions.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TImageMerger : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TImageMerger";
  static constexpr const char* ConfigFrameClass = "TImageMergerConfig";
  static bool ClassUsesColorImage() { return true; }

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  // Does no work: true for any matrix.
  bool Execute(void* image) override;

  // Finds the mark in the four calibration images and fits the merge → robot mapping.
  void Calibrate();
  // Steps and grid size from the image size, the overlap and the pitch; empties the tiles.
  void UpdateGrid();
  // Forgets the tiles and the merged image; `dropTables` also drops the grid's tables.
  void ResetTiles(bool dropTables);
  // The robot position of the current grid cell.
  XYf RobotPosition() const;
  // Pastes the tiles not yet merged into the merged image and publishes it.
  bool Merge();
  // The tile of GridIndex from a named image; false when there is none or the cell is outside.
  bool StoreTile(const std::string& imageName);
  // Calibration image k (1 … 4) from a named image, with its mark and robot positions.
  void SetCalibImage(int k, const std::string& imageName, XYf robot, XYf position);

  std::string Destination;
  std::string CalibInput;
  XYf ImageStart{0, 0};
  XYf ImageEnd{1000, 1000};
  XYf Overlap{10, 10};  // percent of the tile size, below 100
  XYi GridSize{0, 0};
  XYf Pitch{1, 1};
  XYi ImgSize{0, 0};
  std::array<XYf, 4> Position{{{100, 100}, {200, 100}, {200, 200}, {100, 200}}};
  std::array<XYf, 4> Robot{{{100, 100}, {200, 100}, {200, 200}, {100, 200}}};
  float Threshold1 = 0;
  float Threshold2 = 100;
  std::string Morphology;
  int SmoothFactor = 1;

  std::array<cv::Mat, 4> CalibImages;  // 8-bit, empty when missing
  M33f CalibMatrix = IdentityM33f;
  bool Calibrated = false;
  std::array<XYf, 4> MarkPoints{};  // the mark found in each calibration image (pixels)
  // The smoothed outline of that mark (pixels), empty where no mark was found.
  std::array<XYfArr, 4> MarkContours{};
  XYi StepPixels{0, 0};
  XYf StepUnits{0, 0};
  XYf ImageUnits{0, 0};
  XYi GridIndex{0, 0};
  const cv::Mat& MergedImage() const { return merged_; }
  bool HasTile(int i, int j) const;

 private:
  bool InGrid(XYi cell) const;
  std::vector<cv::Mat> tiles_;       // GridSize.x × GridSize.y, row by row
  std::vector<uint8_t> tileMerged_;
  cv::Mat merged_;
};

}  // namespace zyl
