// Counting a dot grid: rows and columns walked from the dot nearest the middle within a
// neighbour sector, the grid angle of the middle row and, for a perfect grid, the dot
// indices of each row ordered top to bottom and left to right.
#pragma once

#include <vector>

#include "platform/kravik/KravikRecords.h"

namespace zyl {

struct TGridDetection {
  bool Success = false;       // at least 9 dots
  int Rows = 0, Cols = 0;     // the medians of the column and row lengths
  double Angle = 0;           // atan2 of the middle row's end points (x the row)
  std::vector<std::vector<int>> Sorted;  // empty unless the grid is perfect
  int CentreDot = -1;         // index of the dot nearest the mean
  double Slope = 0;           // the sector limit t
  kravik::XYf LeftEnd{0, 0}, RightEnd{0, 0};
};

// x is the row, y the column.  The sector limit is t = arctan(sectorAngle / 2 in radians);
// B lies in A's row sector when |(B.x − A.x) / (B.y − A.y)| < t, in its column sector when
// |(B.y − A.y) / (B.x − A.x)| < t.
TGridDetection DetectDotGrid(const std::vector<kravik::XYf>& dots, double sectorAngle);

}  // namespace zyl
