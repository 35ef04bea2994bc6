// The working data of one polygon of a polyline fault run, shared by its trace-profile part
// (PolyLineTrace.cpp) and its fault part (PolyLineFaultWalk.cpp).
#pragma once

#include <vector>

#include "foundation/ArrBinding.h"
#include "tools/polygon/PolyLineFaults.h"

namespace zyl::plef {

struct TFaultRun::TPolygonData {
  int Number = 0;  // 1-based
  bool Closed = false;
  int F = 0;
  TTraceSettings S;
  std::vector<Lin2f> Lines;  // pixels
  XYfArr Path;               // p(i), pixels
  XYfArr LocalPath;          // P(i)
  std::vector<float> T, D;   // edge parameters and signed distances (NaN: none)
  XYfArr Edge;               // O(i): the edge point, or the path point without one
  XYfArr Found;              // the edge points found

  int Next(int i) const {
    if (!Closed) return i + 1;
    return i >= -1 && i + 1 < F ? i + 1 : (i + 1) % F;
  }
  int Prev(int i) const {
    if (!Closed) return i - 1;
    return i >= 1 && i <= F ? i - 1 : (i - 1 + F) % F;
  }
  // The point of line i at its edge parameter.
  XYf EdgePoint(int i) const;
};

}  // namespace zyl::plef
