// The settings of the ROI blob search and of the height blob that the tools finding an object
// in camera ROI images share, declared in their stored order.
#pragma once

namespace zyl {

class TCustomCheckerTool;
class TDynBool;
class TDynFloat;
class TDynInt;
class TDynString;

namespace geo3d {

struct TRoiBlobItems {
  TDynBool* StretchContrast = nullptr;
  TDynFloat* PercentLevel = nullptr;
  TDynInt* MinDist = nullptr;
  TDynInt* SearchType = nullptr;
  TDynInt* ThresholdType = nullptr;
  TDynFloat* MinThreshold = nullptr;
  TDynFloat* MaxThreshold = nullptr;
  TDynBool* Bimodal = nullptr;
  TDynFloat* ThresholdPosition = nullptr;
  TDynString* Morph = nullptr;
  TDynInt* Smooth = nullptr;
  TDynInt* BlobSelect = nullptr;
  TDynBool* ActiveBlobCircularity = nullptr;
  TDynFloat* BlobCircularity = nullptr;
  TDynBool* ActiveBlobSize = nullptr;
  TDynFloat* MinBlobSize = nullptr;
  TDynFloat* MaxBlobSize = nullptr;
  TDynBool* StdFilter = nullptr;
  TDynFloat* MinStdRatio = nullptr;

  TDynBool* ActiveHeightBlob = nullptr;
  TDynFloat* HeightMinThreshold = nullptr;
  TDynFloat* HeightMaxThreshold = nullptr;
  TDynString* HeightMorph = nullptr;
  TDynInt* HeightSmooth = nullptr;
  TDynBool* ActiveHeightBlobCircularity = nullptr;
  TDynFloat* HeightBlobCircularity = nullptr;
  TDynBool* ActiveHeightBlobSize = nullptr;
  TDynFloat* HeightMinBlobSize = nullptr;
  TDynFloat* HeightMaxBlobSize = nullptr;

 protected:
  // "StretchContrast" … "MinStdRatio".
  void DeclareRoiBlobSearch(TCustomCheckerTool& tool);
  // "ActiveHeightBlob" … "HeightMaxBlobSize".
  void DeclareHeightBlob(TCustomCheckerTool& tool);
};

}  // namespace geo3d
}  // namespace zyl
