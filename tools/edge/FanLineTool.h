// The straight edge finders on a comb around a centre (a fan of rays or concentric arcs): the
// settings, results, overlay items and ROI they share.  The ROI is the ring between two radii,
// as a sector or a full circle.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

class TFanLineTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  XYf Center{100, 100};
  float Sector = 0;
  float SectorWid = 180;
  float Range = 50;
  float RangeWid = 30;
  float CombStep = 2;
  float SampleStep = 1;
  float Threshold = 10;
  float FitTolerance = 1;
  float Risk = 1;
  int EdgeMode = 0;
  int SmoothBase = 2;
  int SmoothCount = 1;
  int Differentiation = 1;
  int NormalizeWidth = 0;
  int NormalizeSelect = 0;
  int Polarity = 0;

 protected:
  // The setting of how many edge points a line needs, stored between "FitTolerance" and "Risk".
  virtual void ReadGood(IXInifile& store, const std::string& section) = 0;
  virtual void WriteGood(IXInifile& store, const std::string& section) = 0;
  // The ROI as the item "ROI": the inner and outer circle, or the sector's outline.
  void DrawRoi(kravik::ArrState state);
  // The robust line through the points that `good` of them fit: its homogeneous form, the
  // indices of the points it fits and its noise; "No line found" (unless the array library
  // failed) and false when there is none.
  bool FitLine(kravik::ArrState state, const std::vector<XYf>& points, int good, XYZf& h, void*& indices,
               float& noise);
  // Local values mapped to pixels in place, in one pass (edge::LocalToPixInPlace).
  bool LocalToPixInPlace(kravik::ArrState state, void* values) { return edge::LocalToPixInPlace(*this, state, values); }

  // The edge points of a run in local units and pixels with their gradients, the trace lines,
  // a polyline being drawn and the samples, filtered profile and edges of one trace: kept for
  // the next run.
  struct TFanScratch {
    std::vector<XYf> Local, Pixels, Drawn, Found;
    std::vector<float> Gradients, Samples, Profile;
    std::vector<Lin2f> Traces;
  };
  TFanScratch& Scratch() { return scratch_; }
  // a and b with the same bits (a set-up kept from the last run is reused only then)
  static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

 private:
  TFanScratch scratch_;
  // the ROI's outlines in local units for the centre, sector and ring of roiKey_, and one in pixels
  bool roiKept_ = false;
  float roiKey_[6] = {};
  int roiParts_ = 0;
  std::vector<XYf> roiLocal_[2], roiPixels_;
};

}  // namespace zyl
