// The match records of the second-generation finder after the search: centre limits, the
// minimum distance, keeping the strongest, the five output orders and the split into counted
// and low matches.
#pragma once

#include <functional>
#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

struct TTF2MatchRecord {
  float Score = 0;
  float SubScore = 0;
  float Intensity = 0;
  float Deviation = 0;
  XYf Corners[4]{};  // reference coordinates
  XYf Center{0, 0};  // reference coordinates
  int TemplateNumber = 0;
  float Angle = 0;
  float Size = 100;
  bool Accepted = true;
};

struct TTF2FilterSettings {
  bool MinCenterXActive = false, MaxCenterXActive = false, MinCenterYActive = false, MaxCenterYActive = false;
  float MinCenterX = 100, MaxCenterX = 200, MinCenterY = 100, MaxCenterY = 200;
  bool MinDistActive = false;
  float MinDist = 10;
  bool MinDistPix = false;
  // Without MinDistActive: 0.75 × the smallest (height + width) / 2 of the template bitmaps.
  float AutoMinDist = 0.75e30f;
  bool KeepStrongest = true;
  bool MaxCountActive = false;
  int MaxCount = 32;
  int SortOrder = 0;  // 0 score, 1 x, 2 y, 3 grid x then y, 4 grid y then x
  bool AscendingScore = false, AscendingX = true, AscendingY = true;
  float DistThreshold = 10, DistThresholdY = 10;
  float Threshold = 100;  // below it an emitted record is a low match
};

struct TTF2Emitted {
  int Record = 0;     // index into the records
  int Number = 0;     // counted match number from 1; 0 for a low match
};

// Marks records not accepted by the filters and answers the emitted records in output order.
// `toPixels` maps a centre from reference coordinates to image pixels.
std::vector<TTF2Emitted> FilterAndOrder(std::vector<TTF2MatchRecord>& records, const TTF2FilterSettings& settings,
                                        const std::function<XYf(XYf)>& toPixels);

}  // namespace zyl
