/*
 * Copies points out of a cloud, chosen by a subset handle or by a region, and stores them as a
 * one-row point cloud image. CollectRoi delivers region coordinates, while the handle path copies
 * cloud coordinates, so Core then decides which frame the output keeps and publishes the matching
 * rotation and translation. The source image is released once the copies exist.
 */
#include "tools/pointcloud/ImagePicker3D.h"

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "foundation/ArrBitmap.h"
#include "foundation/Poses.h"
#include "tools/pointcloud/PointSubsets.h"

namespace zyl {

using namespace geo3d;

void TImagePicker3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  ROIKind = AddDynInt(0, "ROIKind", true);
  Subset = AddDynInt(0, "Subset", true);
  DeclareRoi(Roi, "", TRoiOrder::RadiusThenSector);
  Destination = AddDynString("", "Destination", false);
  AlignToROI = AddDynBool(false, "AlignToROI");
  OverlayItems().AddItem("ROI", true, kBlue);
  OverlayItems().AddItem("Points", false, 0xFFFFFF);
  AddFloatResult("PointCount", "Point count", 0, "");
  AddPoint3DResult("Rotation", "Rotation", 2, "");
  AddPoint3DResult("Translation", "Translation", 2, "");
}

bool TImagePicker3D::Core() {
  if (!DynParamsValid()) return InvalidInput();
  if (!RoiValid(Roi)) return false;
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!IsPointCloud(cloud, false, true)) {
    SetStatusText("No image, or wrong image format");
    return false;
  }
  const bool byHandle = ROIKind->Value() == 0;
  std::vector<XYZWVf> picked;
  TRoiPoses poses;
  if (byHandle) {
    // Handle 0 picks the whole cloud, and an unknown handle ends the run. A real subset names rows
    // and columns, so it needs a matrix.
    const int h = Subset->Value();
    const void* runs = h ? subsets::Find(h) : nullptr;
    if (h && !runs) {
      SetStatusText(subsets::UnknownText(h));
      return false;
    }
    if (h && !IsMatrixArray(cloud)) {
      SetStatusText("A subset needs an ordered point cloud");
      return false;
    }
    // An unordered cloud is treated as a single row, so one loop serves both layouts.
    const int rows = IsMatrixArray(cloud) ? MatrRows(cloud) : 1;
    const int cols = IsMatrixArray(cloud) ? MatrCols(cloud) : VecLength(cloud);
    auto at = [&](int r, int c) {
      return IsMatrixArray(cloud) ? matrRow<XYZWVf>(cloud, r)[c] : vecData<XYZWVf>(cloud)[c];
    };
    if (!runs) {
      picked.reserve(static_cast<size_t>(rows) * cols);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) picked.push_back(at(r, c));
    } else {
      for (int i = 0; i < VecLength(runs); ++i) {
        const XYZi run = vecData<XYZi>(runs)[i];
        // A run is a row, a first column and a length. One that does not fit is skipped whole, not
        // cut: with 640 columns, start 630 and length 20 fails because 630 > 620, while length 10
        // passes. Subtracting the length avoids an overflow in start + length.
        if (run.x < 0 || run.x >= rows || run.y < 0 || run.z < 0 || run.y > cols - run.z) continue;
        for (int c = run.y; c < run.y + run.z; ++c) picked.push_back(at(run.x, c));
      }
    }
  } else {
    poses = RoiPoses(Roi);
    DrawRoi(Roi, poses);
    picked = CollectRoi(cloud, Roi, poses);
  }
  access.Release();
  if (picked.empty()) return false;
  SetFloatValue("PointCount", static_cast<double>(picked.size()));
  // Alignment has a meaning only for a region; points picked by handle stay as they are.
  const bool align = !byHandle && AlignToROI->Value();
  if (align) {
    SetPoint3DValue("Rotation", NegXYZf(Roi.Angle->Value()));
    SetPoint3DValue("Translation", NegXYZf(Roi.Center->Value()));
  } else {
    SetPoint3DValue("Rotation", {0, 0, 0});
    SetPoint3DValue("Translation", {0, 0, 0});
    // Region points go back to global coordinates here; w and v are carried along unchanged.
    if (!byHandle)
      for (XYZWVf& q : picked) {
        const XYZf g = TransformXYZfM43f({q.x, q.y, q.z}, poses.RoiToGlobal);
        q = {g.x, g.y, g.z, q.w, q.v};
      }
  }
  std::vector<XYZf> shown;
  shown.reserve(picked.size());
  for (const XYZWVf& q : picked)
    shown.push_back(align ? TransformXYZfM43f({q.x, q.y, q.z}, poses.RoiToGlobal) : XYZf{q.x, q.y, q.z});
  ScenePoints(shown, "Points", true);
  // The picked points as one row, handed to the bitmap.
  void* m = NewMatrAlign(ArrState, kravik::t::XYZWVf, 1, static_cast<int>(picked.size()));
  if (!m) return false;
  // The early return on an empty pick ensures that this row has at least one column.
  std::copy(picked.begin(), picked.end(), matrRow<XYZWVf>(m, 0));
  std::unique_ptr<TArrBitmap> bmp = CreateArrBitmap("bmp", m);
  return Checker().SetImage(Destination->Value(), std::move(bmp));
}

}  // namespace zyl
