// The rectangle segmentor: rectangles of a nominal length and width in an 8-bit image, inside
// a region of ROI polygons or the whole image.  Canny edge pixels give gradient lines; a random
// search over triples of them (two on opposite long sides, one on a short side) proposes
// centres and angles within overlapping cells; each proposal may be refined by the polygon
// edge matcher on a four-sided model, checked against limits, thinned, sorted and reported.
// Random draws restart from seed 0 in every run, so runs repeat exactly.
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

namespace zyl {

// One matched rectangle.
struct TRectangleResult {
  bool Valid = false;
  M33f Frame;        // the rectangle's own system in the tool's incoming system
  XYf Center{0, 0};  // incoming system
  float Angle = 0;   // radians
  float Length = 0, Width = 0, RMS = 0, Percent = 0, Movement = 0, OffsetX = 0, OffsetY = 0, Intensity = 0, Std = 0;
  std::vector<XYf> Corners, ModelCorners;  // pixels
  segment::TMatchTreePtr Tree;
};

class TRectangleSegmentor : public segment::TSegmentTool {
 public:
  static constexpr const char* ToolClassName = "TRectangleSegmentor";
  static constexpr const char* ConfigFrameClass = "TRectangleSegmentorConfig";
  static constexpr int MaxIndexed = 32;

  TRectangleSegmentor(TChecker& checker, const std::string& name);
  ~TRectangleSegmentor() override;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The detection run (inside the execution frame's scope).
  bool FindRectangles(void* image);

  ISegmentFrame* Frame = nullptr;

  // The candidates (pixels, angle in radians) and the reported rectangles of the last run.
  struct TCandidate {
    XYf Center;
    float Theta;
    int Quality;
    float Score;
  };
  const std::vector<TCandidate>& LastCandidates() const { return candidates_; }
  const std::vector<TRectangleResult>& LastResults() const { return results_; }

 private:
  friend class TRectangleRun;
  std::unique_ptr<TTessarinOpenCVCApi> opencv_;
  std::vector<TCandidate> candidates_;
  std::vector<TRectangleResult> results_;
};

}  // namespace zyl
