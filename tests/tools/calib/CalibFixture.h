// Shared fixture of the calibration tool tests: synthetic dot-grid images and a calibration
// fitted to one of them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikDotGrid.h"
#include "tests/platform/kravik/DotGridDrawing.h"

namespace calibtest {

using namespace kravik;

// 7 × 9 dots 10 units apart, about 6 pixels a unit, slight shear and barrel distortion.
inline dotgrid::Scene GridScene(int height = 480, int width = 640, double k1 = -0.05) {
  dotgrid::Scene sc;
  sc.height = height, sc.width = width;
  sc.rows = 7, sc.cols = 9;
  // Pixels per unit, taken from the tighter direction: for 480 × 640 it is min(60, 64) / 10 = 6.
  const double s = std::min(height / 8.0, width / 10.0) / 10;
  // Seven rows and nine columns at a step of 10 span 60 × 80 units, and the offsets centre that
  // span: (480 - 360) / 2 = 60 and (640 - 480) / 2 = 80. Changing the number of dots means
  // changing these constants and the divisors 8 and 10 above.
  const double h[9] = {s, 0.02 * s, 5e-5, -0.02 * s, s, 0, (height - 60 * s) / 2, (width - 80 * s) / 2, 1};
  std::copy(h, h + 9, sc.h);
  sc.cr = height / 2.0, sc.cc = width / 2.0, sc.norm = 0.5 * std::hypot(height, width), sc.k1 = k1;
  return sc;
}

inline void* SceneMatrix(ArrState s, const dotgrid::Scene& sc) {
  // The drawn pixels are packed without gaps, while the matrix rows are reached through matrRow,
  // so the copy goes row by row.
  std::vector<uint8_t> px = sc.draw();
  void* m = _newMatrAlign(s, t::uint8, sc.height, sc.width, 0);
  for (int r = 0; r < sc.height; ++r)
    std::memcpy(matrRow<uint8_t>(m, r), &px[static_cast<size_t>(r) * sc.width], static_cast<size_t>(sc.width));
  return m;
}

inline std::unique_ptr<zyl::TBitmap> SceneBitmap(const dotgrid::Scene& sc) {
  // The scope takes care of the temporary matrix; just the bitmap leaves the function.
  zyl::ArrScope scope(zyl::GlobalArrState);
  return zyl::ArrayToBitmap(SceneMatrix(zyl::GlobalArrState, sc));
}

template <class T>
void AddParam(ArrState s, std::vector<void*>& items, TypeDesc type, T value, const char* tag) {
  // Stores the value as a tagged vector of one element. It is written through a cast to T, so T
  // has to match the element type given by the descriptor. The array is kept, so it outlasts the
  // caller's scope until the parameter tree is deleted.
  void* v = _newVecAlign(s, type, 1, 1, 0);
  *vecData<T>(v) = value;
  _ownTagArr(s, v, tag);
  items.push_back(_keepArr(s, v));
}

// A calibration of the scene (kept; free it with _delArrTree), null on failure.
inline void* FitScene(ArrState s, const dotgrid::Scene& sc) {
  zyl::ArrScope scope(s);
  std::vector<void*> items;
  void* img = SceneMatrix(s, sc);
  _ownTagArr(s, img, "image");
  items.push_back(_keepArr(s, img));
  AddParam(s, items, t::Box2i, Box2i{{0, 0}, {sc.height, sc.width}}, "ROIbox");
  AddParam(s, items, t::XYi, XYi{sc.rows, sc.cols}, "gridSize");
  AddParam(s, items, t::XYf, XYf{10, 10}, "gridStep");
  AddParam(s, items, t::Int, 4, "order");
  for (const char* k : {"specifyValues", "SearchOutside", "MinDiameterActive", "MaxDiameterActive"})
    AddParam(s, items, t::Int, 0, k);
  AddParam(s, items, t::Int, 1, "Sobel");
  AddParam(s, items, t::Int, 1, "SmoothFactor");
  const std::pair<const char*, float> floats[] = {{"Threshold", 15}, {"Threshold1", 0}, {"Threshold2", 100},
                                                  {"Circularity", 0.9f}, {"MinDiameter", 10}, {"MaxDiameter", 100},
                                                  {"MinFoundPerc", 50}, {"MinMatchedPerc", 90}};
  for (auto [k, v] : floats) AddParam(s, items, t::Float, v, k);
  void* p = _newVecAlign(s, t::arr, static_cast<int>(items.size()), static_cast<int>(items.size()), 0);
  for (size_t i = 0; i < items.size(); ++i) vecData<void*>(p)[i] = items[i];
  void* res = _calibrateGridImage(s, p);
  if (!res) return nullptr;
  void* calib = _calibChild(res, "calib");
  void* copy = nullptr;
  if (calib) {
    // Detach the calibration from the result before the result goes.
    for (int i = 0; i < vecLen(res); ++i)
      if (vecData<void*>(res)[i] == calib) vecData<void*>(res)[i] = nullptr;
    // This is the same pointer, not a duplicate: with its slot set to null, deleting the result
    // tree no longer reaches it, and the caller becomes its owner.
    copy = calib;
  }
  _delArrTree(s, res);
  _delArrTree(s, p);
  return copy;
}

}  // namespace calibtest
