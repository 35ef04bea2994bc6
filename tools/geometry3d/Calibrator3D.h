// A full camera calibration (focal-plane transform, lens distortion, the target's pose in
// every image) made in the frame from images of a planar grid target with the calibration
// program, published as the calibration that tools referring to this one map with, as the
// tool's own 3D reference (the target in the reference image) and as results.  The tool
// keeps its calibration images and what was found in them, so a calibration can be reviewed
// and repeated.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/geometry3d/Geometry3DTool.h"

namespace zyl {

class TDynBool;
class TDynFloat;
class TDynInt;
class TDynString;
struct TDynXYf;

// One calibration image and what was found in it.
struct TSaveData {
  TSaveData() = default;
  TSaveData(const TSaveData& other);  // a deep copy
  TSaveData& operator=(const TSaveData&) = delete;
  ~TSaveData();
  bool Active = true, Picked = false, Good = false;
  void* Image = nullptr;  // grey "uint8" matrix of the process-wide array state, owned
  XYf P[4] = {};          // the picked outer corners, pixels
  int NRows = 0, NCols = 0, OrigIx = 0;
  bool HasCorners = false;  // qs and qi exist
  std::vector<XYf> Qs;      // corner positions
  std::vector<float> Qi;    // their grid indices row·ncols + column
  bool HasResLines = false;
  std::vector<Lin2f> ResLines;  // residual of every corner after the last calibration
  // Takes a copy of the matrix (none clears).
  void SetImage(const void* matrix);
};

class TSaveDataList {
 public:
  // The most entries a stored list is read with.
  static constexpr int kMaxImages = 10000;
  std::vector<std::unique_ptr<TSaveData>> Items;
  bool HasDistLines = false;
  std::vector<Lin2f> DistLines;
  void Clear();
  // This list := the other's distortion lines and its entries that have an image.
  void Assign(const TSaveDataList& other);
  // The "SaveDataList" document as text; reading a damaged text gives an empty list.
  std::string ToText() const;
  void FromText(const std::string& text);
};

namespace geo3d {

// The focal model texts by "FocalModelIndex" and the distortion model texts by
// "DistortModelIndex" (empty for an index out of range).
std::string FocalModelText(int index);
std::string DistortModelText(int index);

// A calibration array of kind 4 in the state (children kept; free with _delArrTree).
struct TLensCalibration {
  double F[5] = {}, D[5] = {};
  Box2f Range{};
  float Tolerance = 0;
  std::string FocalModel = "F32", DistortModel = "D32";
  std::vector<Pose3f> Poses;
  float FocalDist = 0, Iris = 0;
  std::string Unit = "mm";
  float CCDPix = 7;
  int ReferenceIndex = 0;
};
void* NewLensCalibration(ArrState state, const TLensCalibration& c);

}  // namespace geo3d

class TCalibrator3D : public TGeometry3DTool {
 public:
  static constexpr const char* ToolClassName = "TCalibrator3D";
  static constexpr const char* ConfigFrameClass = "TCalibrator3DConfig";
  using TGeometry3DTool::TGeometry3DTool;
  ~TCalibrator3D() override;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  M33f GetCameraReferenceSystem() override { return IdentityM33f; }

  // Sets the 3D reference and the results from a calibration array; false without one, or
  // for one whose reference index names no pose.
  bool ShowCalibration(const void* calibration);
  // The tool's own calibration (null clears); the tool takes ownership.
  void SetOwnCalibration(void* calibration);
  const void* OwnCalibrationArray() const { return calib_; }

  TSaveDataList Images;

  TDynInt* CfgVer = nullptr;
  TDynString* DataBytes = nullptr;
  TDynString* CalibBytes = nullptr;
  TDynFloat* GridSizeOdd = nullptr;
  TDynFloat* GridSizeEven = nullptr;
  TDynString* Unit = nullptr;
  TDynInt* FocalModelIndex = nullptr;
  TDynInt* DistortModelIndex = nullptr;
  TDynFloat* FocalDist = nullptr;
  TDynFloat* Iris = nullptr;
  TDynFloat* CCDPix = nullptr;
  TDynInt* ReferenceImage = nullptr;
  TDynBool* ShowResidual = nullptr;
  TDynFloat* ResidualGain = nullptr;
  TDynFloat* DistortGain = nullptr;
  // Counting the grid lines ("R") and finding the corners ("C").
  TDynFloat* RTraceStart = nullptr;
  TDynFloat* RTraceEnd = nullptr;
  TDynInt* RTraceLineCount = nullptr;
  TDynFloat* RTraceLineElongation = nullptr;
  TDynInt* RLineWidth = nullptr;
  TDynFloat* RSampleStep = nullptr;
  TDynInt* RSmoothBase = nullptr;
  TDynInt* RSmoothCount = nullptr;
  TDynBool* RPThresholdActive = nullptr;
  TDynFloat* RPThreshold = nullptr;
  TDynFloat* RThreshold = nullptr;
  TDynFloat* RFitTolerance = nullptr;
  TDynInt* RGoodCount = nullptr;
  TDynFloat* CSize = nullptr;
  TDynFloat* CTraceLineDist = nullptr;
  TDynInt* CLineWidth = nullptr;
  TDynFloat* CSampleStep = nullptr;
  TDynInt* CSmoothBase = nullptr;
  TDynInt* CSmoothCount = nullptr;
  TDynBool* CPThresholdActive = nullptr;
  TDynFloat* CPThreshold = nullptr;
  TDynFloat* CThreshold = nullptr;
  TDynFloat* CFitTolerance = nullptr;
  TDynInt* CGoodCount = nullptr;
  TDynFloat* RMS = nullptr;
  TDynXYf* PixelSize = nullptr;
  TDynFloat* FocalLength = nullptr;
  TDynFloat* A = nullptr;
  TDynFloat* S = nullptr;
  TDynFloat* U0 = nullptr;
  TDynFloat* V0 = nullptr;

 protected:
  bool Core() override;

 private:
  void* calib_ = nullptr;
};

}  // namespace zyl
