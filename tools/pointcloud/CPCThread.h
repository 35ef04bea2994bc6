// The point-cloud creation worker: for a contiguous range of 2D positions it sweeps a height
// Z and correlates resampled windows of every camera around where a point at that height
// would appear, refines the best height in every camera by a 2D correlation search or a blob
// search, intersects the cameras' viewing rays and records the 3D point with its deviation.
//
// A worker reads only values taken before it starts: the settings (TCPCSettings) and each
// camera tool's mappings (TCameraModel: its calibration, 2D systems and pose, computed on the
// executing thread), so workers run side by side without touching a tool; each allocates in
// its own array state.
#pragma once

#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"

namespace zyl {

class TCustomCheckerTool;

// A camera tool's mappings, taken once: the calibration of its chain (not owned), its
// incoming 2D system, camera system, own 2D system and own 3D pose.
struct TCameraModel {
  const void* Calibration = nullptr;
  M33f ReferenceSystem{}, CameraSystem{}, OwnSystem{};
  M43f Pose{};
  static TCameraModel Of(TCustomCheckerTool& tool);
  // The tool's LocalToPixPoint, PixToChildRay3D, Child3DToChildPoint, Child3DToLocalPoint.
  XYf LocalToPix(ArrState s, XYf p) const;
  XYf PixToLocal(ArrState s, XYf p) const;
  Lin3f PixToChildRay(ArrState s, XYf p) const;
  XYf Child3DToPix(ArrState s, XYZf p) const;
  XYf Child3DToChild(ArrState s, XYZf p) const;
  XYf Child3DToLocal(ArrState s, XYZf p) const;
  // Pixels of own 2D coordinates (objToPix with the calibration and the own system).
  XYf ChildToPix(ArrState s, XYf p) const;
};

// The settings a worker reads, as they stood when the run began.
struct TCPCSettings {
  float NomZ = 75, RangeZ = 150, StepZ = 10;
  bool SkipUsed = false;
  bool ActiveMinZCorr = false;
  float MinZCorr = 150;
  bool StdFilter1 = true;
  float MinStdRatio1 = 0.25f;
  bool Decimate1 = false;
  int DecimatedSize1 = 10;
  bool StretchContrast = false;
  float PercentLevel = 0;
  int MinDist = 128;
  int SearchType = 0;
  int ThresholdType = 0;
  float MinThreshold = 100, MaxThreshold = 255;
  bool Bimodal = true;
  float ThresholdPosition = 0;
  std::string Morph;
  int Smooth = 0;
  int BlobSelect = 0;
  bool ActiveBlobCircularity = false;
  float BlobCircularity = 0.9f;
  bool ActiveBlobSize = false;
  float MinBlobSize = 5, MaxBlobSize = 50;
  bool StdFilter = true;
  float MinStdRatio = 0.25f;
  XYf Size{20, 20}, SearchSize{40, 40};
  float PixSize = 1, MinMatch = 100;
  bool ActiveMaxDeviation = false;
  float MaxDeviation = 1;
  bool ActiveIgnoreRatio = false;
  float IgnoreRatio = 10;
  bool ActiveIgnoreValue = false;
  float IgnoreValue = 1;
  bool ActiveMinCameras = false;
  int MinCameras = 3;
  float DevPercent = 50;
  bool ActiveHeightBlob = false;
  float HeightMinThreshold = 100, HeightMaxThreshold = 255;
  std::string HeightMorph;
  int HeightSmooth = 3;
  bool ActiveHeightBlobCircularity = true;
  float HeightBlobCircularity = 0.9f;
  bool ActiveHeightBlobSize = false;
  float HeightMinBlobSize = 5, HeightMaxBlobSize = 50;
};

// A found or failed point: the 3D point in the cameras' common frame, its deviation and the
// number of cameras that gave it.
struct TFoundPoint {
  float X, Y, Z, Deviation;
  int32_t CameraCount;
};
static_assert(sizeof(TFoundPoint) == 20, "a found-point record is 20 bytes");

// A resampled 8-bit window and its transform: (row, column, 1)·Transform = camera 2D
// coordinates.
struct TGrayWindow {
  int Rows = 0, Cols = 0;
  std::vector<uint8_t> Pixels;
  M33f Transform{};
  bool Empty() const { return Rows <= 0 || Cols <= 0; }
};

class TCPCThread {
 public:
  // ---- inputs, set before Execute ----
  bool SingleThread = false;
  ArrState OwnState = nullptr;
  const TCPCSettings* Settings = nullptr;
  const TCameraModel* Owner = nullptr;  // the creating tool's own mappings (positions → pixels)
  int FirstPoint = 0, PointCount = 0;
  const XYfArr* Points = nullptr;
  int CamCount = 0;
  int CamSlots[4] = {0, 0, 0, 0};        // slot (1 … 4) of active positions 1 … n
  int FirstTemplatePos = 1, LastTemplatePos = 1;
  int RefCamPos = 1;
  const TCameraModel* Cameras[5] = {};  // by slot
  const void* CamImages[5] = {};        // 8-bit matrices by slot
  int Ref3DSlot = 0;                    // the slot of the 3D reference camera
  bool OwnImageSlot[5] = {};            // slots that work on the creating tool's own image
  int ShowIndex = -1;

  // ---- outputs ----
  std::vector<TFoundPoint> Found, Failed;
  float MinDev = 0, MaxDev = 0, SumDev = 0, SumSqDev = 0;
  bool AnyResult = false;  // MinDev and MaxDev set
  XYfArr PointInPix;
  std::vector<XYfArr> BlobPolygons;  // pixels of the creating tool's own image
  bool ShowPoint = false;
  std::string ShowX, ShowY;
  XYfArr MatchCurve;  // (Z, mean score) per step
  TGrayWindow ZWindows[5], FinalWindows[5];
  std::vector<XYfArr> CamBlobPolygons[5];
  XYfArr HeightBlobPolygons[5];
  bool Succeeded = false;
  std::string ErrorText;

  // Runs the range; catches everything (a fault leaves Succeeded false with its text).
  void Execute();

  // Whether a position lies within `radius` of one of the used ones.
  static bool IsImagePointUsed(const XYfArr& used, XYf point, float radius);
  // The window of a camera image around `centre` (camera 2D coordinates) of `size`, with
  // samples at factor f per pixel of the camera's own system; empty for another image type
  // or no sample.
  static TGrayWindow ResampleWindow(ArrState state, const void* image, XYf centre, XYf size, float f,
                                    const TCameraModel& camera);

 private:
  void Run();
  void OnePoint(int k);
  // "SkipUsed" with one worker: image positions taken by earlier points, per slot.
  XYfArr used_[5];
  XYf pending_[5] = {};
};

}  // namespace zyl
