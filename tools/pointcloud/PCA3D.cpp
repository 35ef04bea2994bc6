/*
 * Collects the points inside a region, runs a principal component analysis on them and publishes
 * centre, axes and eigenvalues. The points reach the library in the region's frame, so its results
 * are in that frame too and each output is converted, or left, as it needs. The scene and the
 * child reference get cloud coordinates.
 */
#include "tools/pointcloud/PCA3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "foundation/Poses.h"
#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {

using namespace geo3d;

void TPCA3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  DeclareRoi(Roi, "", TRoiOrder::RadiusThenSector);
  OverlayItems().AddItem("ROI", true, kBlue);
  OverlayItems().AddItem("Points", false, 0xFFFFFF);
  OverlayItems().AddItem("Eigenvectors", true, kLime);
  DeclareAxisItems(false, false, true);
  AddPoint3DResult("Center", "Center", 2, "");
  AddFloatResult("PointCount", "Point count", 0, "");
  for (int i = 1; i <= 3; ++i)
    AddPoint3DResult("Eigenvector" + std::to_string(i), "Eigenvector" + std::to_string(i), 2, "");
  for (int i = 1; i <= 3; ++i)
    AddFloatResult("Eigenvalue" + std::to_string(i), "Eigenvalue" + std::to_string(i), 2, "");
}

bool TPCA3D::Core() {
  if (!LibraryAvailable()) return false;
  if (!DynParamsValid()) return InvalidInput();
  if (!RoiValid(Roi)) return false;
  TImageAccess access = AccessImage(InputImage());
  if (!IsPointCloud(access.Matrix())) {
    SetStatusText("No image, or wrong image format");
    return false;
  }
  const TRoiPoses poses = RoiPoses(Roi);
  DrawRoi(Roi, poses);
  const std::vector<XYZWVf> pts = CollectRoi(access.Matrix(), Roi, poses);
  access.Release();
  // Nothing to analyse; PointsRow would give null for an empty set.
  if (pts.empty()) return false;
  SceneRoiPoints(pts, poses, "Points");
  XYZf c, e[3];
  float l[3];
  Check(Plenumo->FindPrincipalComponents(ArrState, PointsRow(pts), nullptr, &c, e, l));
  PublishRoiPoint("Center", c, poses);
  SetFloatValue("PointCount", static_cast<double>(pts.size()));
  for (int i = 0; i < 3; ++i) {
    // Published as directions in the region's frame, unlike the centre, which PublishRoiPoint
    // converts.
    SetPoint3DValue("Eigenvector" + std::to_string(i + 1), e[i]);
    SetFloatValue("Eigenvalue" + std::to_string(i + 1), l[i]);
  }
  for (int i = 0; i < 3; ++i) {
    // The drawn length is the square root of the eigenvalue: 25 draws 5 units. The maximum keeps a
    // slightly negative value from rounding out of the square root.
    const XYZf tip = AddXYZf(c, ScaleXYZf(e[i], std::sqrt(std::max(0.0f, l[i]))));
    ScenePolyline({TransformXYZfM43f(c, poses.RoiToGlobal), TransformXYZfM43f(tip, poses.RoiToGlobal)},
                  "Eigenvectors", false, true);
  }
  // The third axis is computed from the first two instead of taken from e[2], whose sign could
  // make the frame left-handed.
  ChildReference3D = MulM43f(MakeM43f(AxesRows(e[0], e[1], CrossXYZf(e[0], e[1])), c), poses.RoiToGlobal);
  Draw3DAxes({30, 30, 30}, true);
  return true;
}

}  // namespace zyl
