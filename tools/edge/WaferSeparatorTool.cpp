/*
 * Measures the hole in the largest dark region near the wafer corner where both local coordinates
 * are half the wafer size. Execute checks that the reference is a find wafer tool and the image a
 * matrix, takes the wafer size from that tool and has RunWaferFrame run Measure. Measure maps a
 * corner square to pixels, searches it for dark blobs and takes the area of the hole in the
 * largest one.
 */
#include "tools/edge/WaferSeparatorTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferUnit.h"

namespace zyl {

void TWaferSeparatorTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  SetDefaultOverlayColor(0x00FFFF);
  AddFloatResult("HoleArea", "Hole area", 0, "pix");
  OverlayItems().AddItem("holeContour", true, 0x0000FF);
  OverlayItems().AddItem("ROI", true, 0xFF0000);
}

void TWaferSeparatorTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  Rotation = static_cast<float>(store.ReadFloat(section, "Rotation", Rotation));
  Threshold = static_cast<float>(store.ReadFloat(section, "Threshold", Threshold));
  HoleROIsize = static_cast<float>(store.ReadFloat(section, "HoleROIsize", HoleROIsize));
}

void TWaferSeparatorTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteFloat(section, "Rotation", Rotation);
  store.WriteFloat(section, "Threshold", Threshold);
  store.WriteFloat(section, "HoleROIsize", HoleROIsize);
}

bool TWaferSeparatorTool::Execute(void* image) {
  // Cleared first so that the early returns leave the reference invalid; RunWaferFrame sets it
  // from the result.
  ReferenceValid = false;
  auto* wafer = dynamic_cast<TFindWaferTool*>(Reference());
  if (!wafer) {
    SetStatusText("This tool must reference a FindWafer tool");
    return false;
  }
  const double size = wafer->CurrentWaferSize;
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  return RunWaferFrame(*this, [&] { return Measure(image, size); });
}

bool TWaferSeparatorTool::Measure(void* image, double waferSize) {
  kravik::ArrState state = this->ArrState;
  const M33f m = MulM33f(GetReferenceSystem(), RotationM33f(edge::Rad(Rotation)));
  // The square runs from a to h on both axes: a wafer size of 156 with HoleROIsize 10 gives h = 78
  // and a = 68.
  const float h = static_cast<float>(waferSize / 2), a = h - HoleROIsize;
  const XYf p0 = LocalToPixPointIn(*this, state, XYf{a, a}, m), p1 = LocalToPixPointIn(*this, state, XYf{h, h}, m);
  // The mapping can turn or mirror the square, so the lower and upper bound are picked for each
  // axis.
  const Box2i box = RoundBox2f(Box2f{{std::min(p0.x, p1.x), std::min(p0.y, p1.y)}, {std::max(p0.x, p1.x), std::max(p0.y, p1.y)}});
  AddOverlayBox(Box2iToBox2f(box), "ROI", 0, 1, 0, 0);
  // the search box inside the image (one wholly outside is the array library's error)
  const Box2i clip{{std::max(box.min.x, 0), std::max(box.min.y, 0)}, {std::min(box.max.x, MatrRows(image)), std::min(box.max.y, MatrCols(image))}};
  void* sub = kravik::_subMatr(state, image, clip.min.x, clip.min.y, clip.max.x, clip.max.y);
  if (!sub) return false;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  // Grey values 0 to hi count as dark: a threshold of 50.7 gives 50 and 300 gives 255, while a
  // negative one finds no blobs and Measure returns false.
  const int hi = static_cast<int>(std::floor(std::min(255.0f, Threshold)));
  void* blobs = hi >= 0 ? kravik::_imageBlobs(state, sub, 0, hi, 8, &space) : nullptr;
  if (!blobs || VecLength(blobs) == 0) return false;
  const kravik::Blob* best = nullptr;
  for (int i = 0; i < VecLength(blobs); ++i) {
    const kravik::Blob* b = &vecData<kravik::Blob>(blobs)[i];
    // Of equal areas the later blob wins.
    if (!best || b->area >= best->area) best = b;
  }
  // With no hole or several, Measure still returns true but leaves HoleArea alone.
  if (best->holes == 1) {
    void* hole = kravik::_blobPolygon(state, best, 1);
    if (!hole) return false;
    std::vector<XYf> pts(vecData<XYf>(hole), vecData<XYf>(hole) + VecLength(hole));
    // Blob coordinates count from the corner of the cut-out, so its origin is added back for the
    // overlay; the area does not depend on it.
    for (XYf& p : pts) p = XYf{p.x + clip.min.x, p.y + clip.min.y};
    AddOverlayPolygon(pts, "holeContour", 0, 1, 0, 0, true);
    SetFloatValue("HoleArea", std::fabs(kravik::_polygonArea2f(state, hole)));  // whichever way holes run
  }
  return true;
}

}  // namespace zyl
