/*
 * Scans a polygon region of an image for grey-level blobs, keeps those whose contour area passes
 * the range limits, and publishes totals plus values for up to fifteen of them. Execute hands Core
 * to a shared wrapper; Core takes the settings and the region from the derived class, clips the
 * region to the image, measures and sorts the blobs, and lets ResultFor decide the outcome. Core
 * writes its results by name, so the names declared in DefineBlobResults and those used in Core
 * have to agree. RoiBoxCommand and DrawRoiBox serve commands that change the region, apart from a
 * run.
 */
#include "tools/blob/RectBlobTool.h"

#include <cmath>
#include <cstdio>

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobUnit.h"
#include "tools/blob/PolygonBlobTool.h"

namespace zyl {

namespace {

std::string Indexed(const char* name, int i) { return blob::IndexedName(name, i); }


}  // namespace

// The unindexed Intensity and CenterOfGravity describe the blob with the largest contour area, so
// Core gives them the same values as index 0. MaxArea is a contour area, while MaxBlobArea and
// TotalArea come from blob areas.
void TRectBlobTool::DefineBlobResults() {
  AddFloatResult("Count", "Number", 0, "");
  AddFloatResult("Coverage", "Coverage", 1, "%");
  AddFloatResult("MaxArea", "Largest area", 2, "");
  AddFloatResult("MaxBlobArea", "Largest blob area", 2, "");
  AddFloatResult("TotalArea", "Total blob area", 2, "");
  AddFloatResult("Intensity", "Intensity", 1, "");
  AddPointResult("CenterOfGravity", "Center of gravity", 2, "");
  for (int i = 0; i < kIndexedBlobs; ++i) {
    AddFloatResult(Indexed("ContourArea", i), Indexed("Contour area", i), 2, "");
    AddFloatResult(Indexed("ContourLength", i), Indexed("Contour length", i), 2, "");
    AddFloatResult(Indexed("BlobArea", i), Indexed("Blob area", i), 2, "");
    AddFloatResult(Indexed("HoleCount", i), Indexed("No of holes", i), 0, "");
    AddFloatResult(Indexed("Intensity", i), Indexed("Intensity", i), 1, "");
    AddPointResult(Indexed("CenterOfGravity", i), Indexed("Center of gravity", i), 2, "");
  }
}

void TRectBlobTool::DefineBlobOverlayItems() {
  SetDefaultOverlayColor(0xFFFF);
  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("ROI", true, 0xFF0000);
  items.AddItem("AllBlobs", true, 0x8000);
  items.AddItem("AllHoles", true, 0x80);
  items.AddItem("MaxContour", true, 0xFF00FF);
  items.AddItem("CenterOfGravity", true, 0xFF00FF);
  items.AddItem("AllCenters", true, 0xFFFF);
  items.AddItem("Error", true, 0xFF);
}

// The marker goes to Core by reference, so the last position Core stored is still there after a
// failed run.
bool TRectBlobTool::Execute(void* image) {
  blob::TWrapperOptions options;
  options.FailureMarker = true;
  options.KravikErrorFails = false;
  return blob::RunWrapped(*this, image, options, [this](void* img, XYf& marker) { return Core(img, marker); });
}

bool TRectBlobTool::Core(void* image, XYf& marker) {
  kravik::ArrState state = this->ArrState;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  const TScanSettings s = ScanSettings();

  void* local = blob::NewXYfVec(state, RoiPolygon());
  if (!local) return false;
  kravik::_tagArr(state, local, "ROI");
  // A run that fails in the next checks keeps this local origin as its marker; once the clipped
  // region is known, its centre of gravity takes over.
  marker = LocalToPixPoint(*this, state, XYf{0, 0});
  if (kravik::_polygonArea2f(state, local) == 0) {
    SetStatusText("Degenerate ROI");
    return false;
  }
  void* pix = LocalToPixArr(*this, state, local);
  if (!pix) return false;
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  // Clipping has to happen in pixels, because the image bounds are row and column counts.
  void* clipped = blob::ClipPolygonToImage(state, pix, rows, cols);
  if (!clipped) return false;
  if (kravik::_polygonArea2f(state, clipped) == 0) {
    SetStatusText("ROI outside image");
    return false;
  }
  // Coverage divides the blob areas (reference units) by the ROI area in the same units.
  void* clippedLocal = PixToLocalArr(*this, state, clipped);
  // The absolute value drops a sign that depends on the direction of the corners. If the
  // conversion back to local units failed, the area is 0 and Coverage becomes 0.
  const double roiArea = clippedLocal ? std::fabs(kravik::_polygonArea2f(state, clippedLocal)) : 0;
  kravik::_polygonCenterOfGravity2f(state, clipped, &marker);

  const blob::TThresholdWindow window = blob::MakeWindow(s.Min, s.Max, s.MaxInclusive, s.Sobel);
  void* blobs = blob::ScanRegion(*this, state, image, clipped, window, s.Morph, space);
  if (!blobs || kravik::_errStr(state)) return false;

  if (TOverlay* o = Overlay()) {
    o->vertexStyle = 0;
    o->SetPenStyle(0);
  }
  std::vector<blob::TBlobMeasure> kept;
  double maxBlobArea = 0, total = 0;
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(blobs);
  for (int i = 0; i < kravik::vecLen(blobs); ++i) {
    blob::TBlobMeasure m;
    // The limits are inclusive and an inactive one is ignored: with both active at 10 and 1000,
    // areas 10 and 1000 are kept, 9.9 and 1000.1 are not.
    const bool accepted = blob::MeasureBlob(
        *this, state, b[i], image, s.SmoothFactor,
        [&s](double a) { return !(s.ActiveMin && a < s.RangeMin) && !(s.ActiveMax && a > s.RangeMax); }, m);
    // The error test comes before the test of accepted, so that an error ends the run instead of
    // passing for a blob that was merely out of range.
    if (kravik::_errStr(state)) return false;
    if (!accepted) continue;
    maxBlobArea = std::max(maxBlobArea, m.BlobArea);
    total += m.BlobArea;
    kept.push_back(m);
  }
  const int count = static_cast<int>(kept.size());
  SetFloatValue("MaxBlobArea", maxBlobArea);
  SetFloatValue("TotalArea", total);
  SetFloatValue("Count", count);
  // Blob areas of 500 in a clipped region of 2500 give 20 percent; the part of the ROI outside the
  // image does not count.
  SetFloatValue("Coverage", roiArea > 0 ? total * 100 / roiArea : 0);

  // largest contour areas first: the ascending order read from its end
  void* areas = kravik::_newVecAlign(state, kravik::t::Float, count, count, 0);
  if (!areas) return false;
  for (int i = 0; i < count; ++i) kravik::vecData<float>(areas)[i] = static_cast<float>(kept[static_cast<size_t>(i)].ContourArea);
  // Contour areas 30, 80, 50 give the ascending order 0, 2, 1; reading from the end yields blob 1
  // (80), blob 2 (50), blob 0 (30). Blobs beyond the fifteenth still count in the totals above.
  void* order = kravik::_indSortVec(state, areas);
  if (!order) return false;
  const int32_t* idx = kravik::vecData<int32_t>(order);
  for (int j = 0; j < std::min(count, kIndexedBlobs); ++j) {
    const blob::TBlobMeasure& m = kept[static_cast<size_t>(idx[count - 1 - j])];
    if (j == 0) {
      SetItemStyle("MaxContour", 0, 1, 0, 1);
      kravik::_tagArr(state, m.PixelPolygon, "MaxContour");
      AddArrayOverlays(m.PixelPolygon, 0, 1, 0, 1, true);
      if (TOverlay* o = Overlay()) {
        const XYf c = LocalToPixPoint(*this, state, m.CenterOfGravity);
        if (TOverlayPolygon* mk = o->AddMarker(c, 4, OverlayItemColor("CenterOfGravity"), 4))
          NameItem(mk, "CenterOfGravity");
      }
      SetFloatValue("MaxArea", m.ContourArea);
      SetFloatValue("Intensity", m.Intensity);
      SetPointValue("CenterOfGravity", m.CenterOfGravity);
      // The translation subtracts the blob's centre, so a centre at (12, 5) moves to (0, 0). With
      // no accepted blob this line is not reached and Core leaves ChildSystem as it was.
      ChildSystem = MulM33f(GetReferenceSystem(), TranslationM33f(-m.CenterOfGravity.x, -m.CenterOfGravity.y));
    }
    SetFloatValue(Indexed("ContourArea", j), m.ContourArea);
    SetFloatValue(Indexed("ContourLength", j), m.ContourLength);
    SetFloatValue(Indexed("BlobArea", j), m.BlobArea);
    SetFloatValue(Indexed("HoleCount", j), m.Holes);
    SetFloatValue(Indexed("Intensity", j), m.Intensity);
    SetPointValue(Indexed("CenterOfGravity", j), m.CenterOfGravity);
  }
  return ResultFor(count);
}

// Tries a full box first, then a centre alone, then a reply with the current box. newCenter and
// newSize are filled only when changed comes back true; a centre alone keeps the current size.
bool TRectBlobTool::RoiBoxCommand(TZylCmd& cmd, std::string& answer, XYf center, XYf size, XYf& newCenter,
                                  XYf& newSize, bool& changed) {
  changed = false;
  float cx, cy, ex, ey;
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    newCenter = {cx, cy};
    newSize = {ex, ey};
    changed = true;
    return true;
  }
  if (GetSetRoiPoint(cmd, cx, cy)) {
    newCenter = {cx, cy};
    newSize = size;
    changed = true;
    return true;
  }
  return ReplyRoiBox(cmd, center.x, center.y, size.x, size.y, answer);
}

void TRectBlobTool::DrawRoiBox(XYf center, XYf size) {
  TOverlay* o = Overlay();
  if (!o) return;
  o->Clear();
  kravik::ArrState state = this->ArrState;
  ArrScope scope(state);
  if (void* r = NewRotatedRectArray(center, size, 0, "ROI")) {
    AddArrayOverlays(r, 2, 1, 0, 0, true);
    kravik::_delArr(state, r);
  }
  // Refreshes even if the rectangle could not be created, because the overlay has already been
  // cleared.
  o->Refresh();
}

}  // namespace zyl
