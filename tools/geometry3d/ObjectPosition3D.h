// The 3D position of one object that two to four calibrated cameras see.  The object is a 3D
// centre with a rectangle size; the same rectangle is resampled from every camera's image
// into a small ROI image.  An optional height scan finds the height at which the cameras'
// ROI images look most alike; then one or two location passes find the object in every
// camera (correlating one camera's template over the others' search ROIs, or by blob
// analysis), intersect the cameras' view lines, drop cameras whose lines disagree and
// average the rest into the position, with a deviation, the cameras used and the scores.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/geometry3d/MultiCameraTool.h"
#include "tools/geometry3d/RoiBlobItems.h"

namespace kravik {
class BlobSpace;
}

namespace zyl {

class TDynBool;
class TDynFloat;
class TDynInt;
class TDynString;
struct TDynXYf;
struct TDynXYZf;
class TZylCmd;

namespace geo3d {

// A copy of an 8-bit ROI image for display, with blob outlines in its (row, column) positions.
struct TRoiPicture {
  int Rows = 0, Cols = 0;
  std::vector<uint8_t> Pixels;
  struct TOutline {
    std::vector<XYf> Points;
    TItemColor Color = 0;
  };
  std::vector<TOutline> Blobs;
  bool Empty() const { return Rows <= 0 || Cols <= 0; }
};

// One candidate outline of a blob in an 8-bit image: its smoothed outline, area, perimeter
// and the mean grey of its pixels.
struct TRoiBlob {
  std::vector<XYf> Outline;
  double Area = 0, Perimeter = 0, MeanGrey = 0;
  // 4π·area / perimeter² (0 for a zero perimeter).
  double Circularity() const;
};
// The blobs (connectivity 4) of the pixels lower ≤ grey < upper, after the morphology
// commands, each outline smoothed by the factor; in found order.
std::vector<TRoiBlob> FindRoiBlobs(ArrState state, const void* image, int lower, int upper, const std::string& morph,
                                   int smooth);
// The same in a blob space the caller keeps for many searches.
std::vector<TRoiBlob> FindRoiBlobs(ArrState state, kravik::BlobSpace& space, const void* image, int lower, int upper,
                                   const std::string& morph, int smooth);
// The centre of gravity of an outline ((0, 0) when it cannot be taken).
XYf OutlineCentre(ArrState state, const std::vector<XYf>& outline);

// Older configurations kept the height scan as a range "MinZ" … "MaxZ": taken as the scan's
// centre and range, and those keys dropped.
void ReadOlderHeightRange(IXInifile& store, const std::string& section, TDynFloat& nomZ, TDynFloat& rangeZ);

}  // namespace geo3d

class TObjectPosition3D : public TMultiCameraTool, public geo3d::TRoiBlobItems {
 public:
  static constexpr const char* ToolClassName = "TObjectPosition3D";
  static constexpr const char* ConfigFrameClass = "TObjectPosition3DConfig";
  using TMultiCameraTool::TMultiCameraTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  // The point where the view line of a 2D point of the Reference's system meets z; false
  // when it does not.
  bool ViewLineAtZ(XYf point, float z, XYf& out);

  TDynInt* TemplateCam = nullptr;
  TDynBool* IncludeMatch = nullptr;
  TDynBool* IncludeCoordinates = nullptr;
  TDynBool* IncludeDeviation = nullptr;
  TDynBool* Coord2D = nullptr;
  TDynXYZf* Center = nullptr;
  TDynBool* SearchZ = nullptr;
  TDynFloat* NomZ = nullptr;
  TDynFloat* RangeZ = nullptr;
  TDynFloat* StepZ = nullptr;
  TDynXYf* Size = nullptr;
  TDynXYf* SearchSize = nullptr;
  TDynBool* Decimate1 = nullptr;
  TDynInt* DecimatedSize1 = nullptr;
  TDynBool* Decimate2 = nullptr;
  TDynInt* DecimatedSize2 = nullptr;
  TDynFloat* PixSize = nullptr;
  TDynFloat* MinMatch = nullptr;

  // ---- the open configuration frame ----
  // "SET" of the ROI presses the frame's paste while it is set.
  std::function<void()> OnFramePasteRoi;
  // While set, a run keeps what the frame shows: the height scan's curves, the "Z search"
  // and "Template" pictures by slot.
  bool CollectDiagnostics = false;
  struct TDiagnostics {
    std::vector<XYf> MatchCurve, DiffCurve;
    geo3d::TRoiPicture ZSearch[kCameras], Template[kCameras];
  };
  TDiagnostics Diagnostics;

  // Heights the scan tries: NomZ − RangeZ/2 … NomZ + RangeZ/2 in steps of StepZ; empty for a
  // step that is not positive or a range of more than kMaxHeights steps.
  static constexpr int kMaxHeights = 100000;
  static std::vector<float> ScanHeights(float nom, float range, float step);

 protected:
  bool Core() override;

 private:
  struct TCam;
  struct TCandidate;
  struct TPassResult;
  bool CentreAt(TCam& ownCam, float z, XYZf& centre);
  bool ScanHeight(std::vector<TCam>& cams, int own, float& bestZ, double& bestScore);
  bool LocatePass(std::vector<TCam>& cams, int own, int pass, float& r, XYZf p, XYZf initial, TPassResult& out);
  void* RoiImage(TCam& cam, XYZf p, XYf size, float factor, bool stretch, M33f& system);
  void Combine(std::vector<TCam>& cams, TCustomCheckerTool& ownTool, XYZf initial, TCandidate& cand);
};

}  // namespace zyl
