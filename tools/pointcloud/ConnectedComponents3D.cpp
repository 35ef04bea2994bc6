/*
 * Separates the part of an ordered cloud inside the region into connected surface pieces and
 * measures the first eight. Core turns the region into row runs, has the library label them, and
 * derives the counts, overlays and boxes from the label matrix. Each measured piece's runs are
 * rebuilt from its label, held in kept_ and registered under a handle that is published as a
 * result. FreeSubsets withdraws the handles and deletes the arrays when a later run gets past its
 * checks, or on destruction.
 */
#include "tools/pointcloud/ConnectedComponents3D.h"

#include <algorithm>

#include "checker/DynVar.h"
#include "foundation/Poses.h"
#include "platform/plenumo/PlenumoBinding.h"
#include "tools/pointcloud/PointSubsets.h"

namespace zyl {

using namespace geo3d;

namespace {
// Indexed by n - 1 for piece n, so the table needs at least kPieces entries.
constexpr TItemColor kPieceColours[8] = {0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x008000, 0x000080, 0x808000, 0x800080};
}

TConnectedComponents3D::~TConnectedComponents3D() {
  FreeSubsets();
  subsets::Forget(this);
}

// The registration is released before the arrays are deleted, so no handle is left pointing at
// freed memory. Resetting each entry to null makes a second call harmless.
void TConnectedComponents3D::FreeSubsets() {
  subsets::Release(this);
  for (void*& k : kept_) {
    if (k) kravik::_delArr(ArrState, k);
    k = nullptr;
  }
}

// n counts from 1; a number outside 1 … kPieces gives null instead of reading past kept_.
const void* TConnectedComponents3D::KeptSubset(int n) const { return n >= 1 && n <= kPieces ? kept_[n - 1] : nullptr; }

// Core fills these overlays and results by name, so a renamed item has to change in both places.
void TConnectedComponents3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({false, false}, {true, true});
  DeclareRoi(Roi, "", TRoiOrder::RadiusThenSector, false);
  DiffThreshold = AddDynFloat("DiffThreshold", true, 3);
  MinSizeCC = AddDynInt(5000, "MinSizeCC", true);
  MaxSizeCC = AddDynInt(250000, "MaxSizeCC", true);
  OverlayItems().AddItem("ROI", true, kBlue);
  OverlayItems().AddItem("FilteredPoints", false, kYellow);
  OverlayItems().AddItem("PointsSmallObjects", true, 0xC0C0C0);
  OverlayItems().AddItem("PointsLargeObjects", true, 0x808080);
  for (int n = 1; n <= kPieces; ++n) {
    OverlayItems().AddItem(IndexedName("Points", n), true, kPieceColours[n - 1]);
    OverlayItems().AddItem(IndexedName("ComponentBox", n), true, kPieceColours[n - 1]);
  }
  AddFloatResult("Components", "Components", 0, "");
  AddFloatResult("Points", "Points", 0, "");
  AddFloatResult("FilteredPoints", "Filtered points", 0, "");
  AddFloatResult("PointsSmallObjects", "Points small objects", 0, "");
  AddFloatResult("PointsLargeObjects", "Points large objects", 0, "");
  for (int n = 1; n <= kPieces; ++n) {
    AddFloatResult(IndexedName("Points", n), IndexedName("Points", n), 0, "");
    AddPoint3DResult(IndexedName("Center", n), IndexedName("Center", n), 2, "");
    AddPoint3DResult(IndexedName("Angle", n), IndexedName("Angle", n), 2, "");
    AddPoint3DResult(IndexedName("Size", n), IndexedName("Size", n), 2, "");
    AddFloatResult(IndexedName("Subset", n), IndexedName("Subset", n), 0, "");
  }
}

bool TConnectedComponents3D::Core() {
  if (!LibraryAvailable()) return false;
  if (!DynParamsValid()) return InvalidInput();
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!IsPointCloud(cloud, true, true)) {
    SetStatusText("No image, or wrong image format");
    return false;
  }
  // Comes after the checks, so a run that stops earlier leaves the previous pieces and their
  // handles in place.
  FreeSubsets();
  const TRoiPoses poses = RoiPoses(Roi);
  DrawRoi(Roi, poses);
  void* runs = CollectRoiRuns3D(ArrState, cloud, RoiParams(Roi, poses));
  const int rows = MatrRows(cloud), cols = MatrCols(cloud);
  // The points of runs, or of a label, in cloud coordinates.
  auto pointsOf = [&](auto take) {
    std::vector<XYZf> out;
    for (int r = 0; r < rows; ++r) {
      const XYZWVf* row = matrRow<XYZWVf>(cloud, r);
      for (int c = 0; c < cols; ++c)
        if (take(r, c)) out.push_back({row[c].x, row[c].y, row[c].z});
    }
    return out;
  };
  // A row-major mask of the region; the cast comes first so that the product is formed in size_t
  // and not in int.
  std::vector<uint8_t> inRoi(static_cast<size_t>(rows) * cols, 0);
  if (runs)
    for (int i = 0; i < VecLength(runs); ++i) {
      const XYZi run = vecData<XYZi>(runs)[i];
      // A run is {row, first column, length}: with 10 columns, {2, 5, 3} marks the cells 25, 26
      // and 27.
      std::fill_n(inRoi.begin() + static_cast<ptrdiff_t>(run.x) * cols + run.y, run.z, 1);
    }
  const std::vector<XYZf> filtered = pointsOf([&](int r, int c) { return inRoi[static_cast<size_t>(r) * cols + c] != 0; });
  ScenePoints(filtered, "FilteredPoints", true);
  SetFloatValue("Points", static_cast<double>(rows) * cols);
  SetFloatValue("FilteredPoints", static_cast<double>(filtered.size()));
  void* labels = nullptr;
  int32_t count = 0;
  // Without runs the library is not called: labels stays null, label() yields 0 everywhere, the
  // counts become 0 and Core returns false.
  if (runs && VecLength(runs) > 0)
    Check(Plenumo->LabelConnectedComponents(ArrState, cloud, runs, DiffThreshold->Value(), MinSizeCC->Value(),
                                            MaxSizeCC->Value(), &labels, &count));
  SetFloatValue("Components", count);
  auto label = [&](int r, int c) { return labels ? matrRow<int32_t>(labels, r)[c] : 0; };
  // Sorted-out points carry the negative labels -1 and -2, pieces count up from 1, and 0 belongs
  // to neither.
  for (const auto& [value, name] : {std::pair{-1, "PointsSmallObjects"}, std::pair{-2, "PointsLargeObjects"}}) {
    const std::vector<XYZf> pts = pointsOf([&, v = value](int r, int c) { return label(r, c) == v; });
    ScenePoints(pts, name, true);
    SetFloatValue(name, static_cast<double>(pts.size()));
  }
  // Components reports the full count, but only labels up to kPieces are measured and kept.
  for (int n = 1; n <= std::min<int>(count, kPieces); ++n) {
    // The piece's runs, kept for the tools after this one.
    std::vector<XYZi> pr;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (label(r, c) != n) continue;
        // The scan goes row by row, so a run grows only while the next column adjoins it in the
        // same row. Columns 4, 5, 6 and 9 of row 2 become {2, 4, 3} and {2, 9, 1}.
        if (!pr.empty() && pr.back().x == r && pr.back().y + pr.back().z == c)
          ++pr.back().z;
        else
          pr.push_back({r, c, 1});
      }
    void* sub = kravik::_newVecAlign(ArrState, kravik::t::XYZi, static_cast<int>(pr.size()), static_cast<int>(pr.size()), 0);
    if (!sub) continue;
    std::copy(pr.begin(), pr.end(), vecData<XYZi>(sub));
    // Once unchained from ArrState the array belongs to kept_, and FreeSubsets is what deletes it.
    kravik::_unchainArr(ArrState, sub);
    kept_[n - 1] = sub;
    const std::vector<XYZf> pts = pointsOf([&](int r, int c) { return label(r, c) == n; });
    ScenePoints(pts, IndexedName("Points", n), true);
    SetFloatValue(IndexedName("Points", n), static_cast<double>(pts.size()));
    XYZf centroid, e[3];
    float l[3];
    Check(Plenumo->FindPrincipalComponents(ArrState, cloud, sub, &centroid, e, l));
    // The third axis is rebuilt from the first two to make the system right-handed, as a rotation
    // matrix and its Euler angles require.
    e[2] = CrossXYZf(e[0], e[1]);
    // Columns e1, e2, e3: q = p·M is a point in the piece's axes.
    const M33f M = M33fFromColumns(e[0], e[1], e[2]);
    XYZf lo{0, 0, 0}, hi{0, 0, 0};
    for (size_t i = 0; i < pts.size(); ++i) {
      const XYZf q = XYZfMulM33f(pts[i], M);
      // The first point sets both corners; otherwise the zeros they start from would pull the box
      // out to the origin.
      lo = i ? XYZf{std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)} : q;
      hi = i ? XYZf{std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)} : q;
    }
    // The centre is the middle of the extents, not the centroid, turned back into cloud
    // coordinates. Extents from 2 to 10 on an axis give 6 there and a size of 8.
    const XYZf centre = XYZfMulM33f(ScaleXYZf(AddXYZf(lo, hi), 0.5), InvertMatrix33(M));
    const XYZf size = SubXYZf(hi, lo);
    const XYZf angles = EulerAnglesFromM33f(M, true);
    const M33f R = RotationM33fXYZ(angles, true);
    // The box is drawn with half sizes, and its rotation R is the one the published Angle is taken
    // from.
    DrawBox3D(IndexedName("ComponentBox", n), MakeM43f(InvertMatrix33(R), centre), {0, 0, 0}, ScaleXYZf(size, 0.5));
    SetPoint3DValue(IndexedName("Center", n), centre);
    SetPoint3DValue(IndexedName("Size", n), size);
    SetPoint3DValue(IndexedName("Angle", n), NegXYZf(pc3d::AnglesDeg(R, false)));
    SetFloatValue(IndexedName("Subset", n), subsets::Register(this, n, sub));
  }
  return count >= 1;
}

}  // namespace zyl
