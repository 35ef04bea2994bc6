/*
 * Registers two groups of blob settings with a tool and keeps the returned item pointers in the
 * struct's members. A tool calls the declaring method for each group it uses; until then that
 * group's pointers are null and must not be read. The order of the calls within a method is the
 * stored order, so moving one changes the layout.
 */
#include "tools/geometry3d/RoiBlobItems.h"

#include "checker/CustomCheckerTool.h"

namespace zyl::geo3d {

void TRoiBlobItems::DeclareRoiBlobSearch(TCustomCheckerTool& tool) {
  StretchContrast = tool.AddDynBool(false, "StretchContrast");
  PercentLevel = tool.AddDynFloat("PercentLevel", true, 0);
  MinDist = tool.AddDynInt(128, "MinDist", true);
  SearchType = tool.AddDynInt(0, "SearchType", false);
  ThresholdType = tool.AddDynInt(0, "ThresholdType", false);
  MinThreshold = tool.AddDynFloat("MinThreshold", true, 100);
  MaxThreshold = tool.AddDynFloat("MaxThreshold", true, 255);
  Bimodal = tool.AddDynBool(true, "Bimodal");
  ThresholdPosition = tool.AddDynFloat("ThresholdPosition", true, 0);
  Morph = tool.AddDynString("", "Morph", true);
  Smooth = tool.AddDynInt(0, "Smooth", true);
  BlobSelect = tool.AddDynInt(0, "BlobSelect", false);
  // The switch and its limit are separate items, so the limit keeps its value while the switch is
  // off.
  ActiveBlobCircularity = tool.AddDynBool(false, "ActiveBlobCircularity");
  BlobCircularity = tool.AddDynFloat("BlobCircularity", true, 0.9f);
  ActiveBlobSize = tool.AddDynBool(false, "ActiveBlobSize");
  MinBlobSize = tool.AddDynFloat("MinBlobSize", true, 5);
  MaxBlobSize = tool.AddDynFloat("MaxBlobSize", true, 50);
  StdFilter = tool.AddDynBool(true, "StdFilter");
  MinStdRatio = tool.AddDynFloat("MinStdRatio", true, 0.25f);
}

// Repeats part of the ROI search's settings under names with "Height", so one tool can declare
// both groups without a clash. Some defaults differ: smoothing starts at 3 instead of 0, and the
// circularity switch starts on.
void TRoiBlobItems::DeclareHeightBlob(TCustomCheckerTool& tool) {
  ActiveHeightBlob = tool.AddDynBool(false, "ActiveHeightBlob");
  HeightMinThreshold = tool.AddDynFloat("HeightMinThreshold", true, 100);
  HeightMaxThreshold = tool.AddDynFloat("HeightMaxThreshold", true, 255);
  HeightMorph = tool.AddDynString("", "HeightMorph", true);
  HeightSmooth = tool.AddDynInt(3, "HeightSmooth", true);
  ActiveHeightBlobCircularity = tool.AddDynBool(true, "ActiveHeightBlobCircularity");
  HeightBlobCircularity = tool.AddDynFloat("HeightBlobCircularity", true, 0.9f);
  ActiveHeightBlobSize = tool.AddDynBool(false, "ActiveHeightBlobSize");
  HeightMinBlobSize = tool.AddDynFloat("HeightMinBlobSize", true, 5);
  HeightMaxBlobSize = tool.AddDynFloat("HeightMaxBlobSize", true, 50);
}

}  // namespace zyl::geo3d
