// The circle segmentor: circles of a nominal diameter in an 8-bit image, inside a region of
// ROI polygons.  Gradient samples (Canny edge pixels or a smoothed gradient) propose centres
// by RANSAC over pairs of gradient lines within overlapping cells; every proposal is refined
// with the polygon edge matcher on a 72-vertex circle, optionally matched again against taught
// model polygon lists at several rotations, and the survivors are thinned, sorted and
// reported.  Random draws restart from seed 0 in every run, so runs repeat exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/segment/SegmentCommon.h"
#include "tools/segment/SegmentParams.h"
#include "tools/template/TemplateDocument.h"

namespace zyl {

// A grey image copied out of a run (the frame picks model images from it).
struct TGreyCopy {
  int Rows = 0, Cols = 0;
  std::vector<uint8_t> Pixels;
  bool Empty() const { return Rows <= 0 || Cols <= 0; }
};

// One taught model of the additional match.
struct TCircleModel {
  TCircleModel();
  bool Active = true;
  bool Closed = false;
  std::string Name;
  TArrOwner Image;  // "uint8" matrix or none (the frame's picture)
  std::unique_ptr<TXPolygonList> Polygons;  // model units, centre-of-gravity origin
  float PixSize = 1;
  XYf Offset{0, 0};
};

// One detected circle.
struct TCircleResult {
  bool Valid = false;
  int PolygonCount = 1;
  XYf Center{0, 0};  // the tool's incoming system
  float Angle = 0;   // degrees
  float Diameter = 0, RelativeSize = 0, RMS = 0, Percent = 0, Movement = 0, OffsetX = 0, OffsetY = 0;
  float Intensity = 0, Std = 0;
  int MatchIndex = -1;
  std::vector<int> ClosedFlags;
  std::vector<std::vector<XYf>> MatchedPolygons, OriginalPolygons;  // pixels
  segment::TMatchTreePtr Tree;  // the arrays drawn for it
};

class TCircleSegmentor : public segment::TSegmentTool {
 public:
  static constexpr const char* ToolClassName = "TCircleSegmentor";
  static constexpr const char* ConfigFrameClass = "TCircleSegmentorConfig";
  static constexpr int MaxIndexed = 96;
  static constexpr int MaxModels = 1000;

  TCircleSegmentor(TChecker& checker, const std::string& name);
  ~TCircleSegmentor() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  bool Execute(void* image) override;

  // The detection run (inside the execution frame's scope): true when it completed.
  bool FindCircles(void* image);

  // ---- models (the ROI and the settings are the base's) ----
  std::vector<TCircleModel> Models;
  // "Count2" follows the models.
  void SyncModelCount();

  // ---- the image prune mask: 64 x 64 cells, 1 = keep ----
  void BuildPruneMask(double percent);
  bool PruneMaskKeeps(int row, int col) const;
  const std::vector<uint8_t>& PruneMask() const { return pruneMask_; }

  // ---- state of the last run ----
  const TGreyCopy& LastImage() const { return lastImage_; }
  const std::vector<TCircleResult>& LastResults() const { return results_; }

  ISegmentFrame* Frame = nullptr;  // set by the open configuration frame

 private:
  friend class TCircleRun;
  std::unique_ptr<TTessarinOpenCVCApi> opencv_;
  std::vector<uint8_t> pruneMask_;
  TGreyCopy lastImage_;
  std::vector<TCircleResult> results_;
  void ReadModels(IXInifile& store, const std::string& section);
  void ConvertLegacy(IXInifile& store, const std::string& section, bool hadCount2, const std::string& singleImage);
};

// The model picture stored as "PolygonImage2": the XML text of a document whose root holds
// the packed image as the binary property "PolygonImage2"; empty for none.  Reading answers
// a "uint8" matrix (kept in the state) or none; bytes that are no packed "uint8" matrix, or
// beyond the size limit, are refused with `why` set.
std::string ModelImageToText(ArrState state, const void* image);
void* ModelImageFromText(ArrState state, const std::string& text, std::string& why);

}  // namespace zyl
