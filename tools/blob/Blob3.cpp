/*
 * Finds blobs in the whole picture or in polygons, optionally on a decimated image, and reports
 * them in a chosen order. Execute runs Pass, which builds the ROI, scans, drops border blobs,
 * applies morphology, measures and filters, sorts, and then draws and writes results. Contours of
 * all blobs lie end to end in one array that is mapped to result coordinates in a single call, and
 * blobs refer to them by index. Scan coordinates are decimated pixels and must be multiplied by
 * the factor before any mapping. The first blob in the sort order, not necessarily the largest,
 * sets ChildSystem.
 */
#include "tools/blob/Blob3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "foundation/NamedValues.h"
#include "foundation/SectionPath.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobUnit.h"

namespace zyl {

namespace {

constexpr double kPi = 3.14159265358979323846;

using blob::FormatInt;

std::string Indexed(const char* name, int i) { return blob::IndexedName(name, i); }


// One blob's measures in result coordinates. Contours are held as indices into lists local to
// Pass, so a TMeasured means nothing once the pass has ended.
struct TMeasured {
  int Contour = 0;                   // the smoothed outer contour's index in the pass's contour lists
  int HolesBegin = 0, HolesEnd = 0;  // the counted holes' range in the pass's hole list
  double Area = 0, BlobArea = 0, Perimeter = 0, Circularity = 0;
  double Major = 0, Minor = 0, Angle = 0, AngleDeg = 0, AxisRatio = 0;
  // Extents of the outer contour relative to the centre, U along the major axis and V across it.
  // Length and Width are the differences max minus min.
  double MinU = 0, MaxU = 0, MinV = 0, MaxV = 0;
  XYf Center{0, 0};
  // The counted holes and those left out by the area filters; together they make up the blob's
  // real number of holes.
  uint32_t Holes_ = 0, Ignored = 0;
  float Intensity = 0;
};

// Is [s, e) of row q inside the ROI runs?
bool Covered(const kravik::BlobRescan& roi, int q, int s, int e) {
  // Rows above or below the ROI have no runs and count as outside; the check also keeps the index
  // into off within range.
  if (q < roi.firstRow || q >= roi.rowEnd) return false;
  const int k = q - roi.firstRow;
  // off[k] to off[k + 1] is the range of runs that belong to the k-th row from firstRow.
  for (int i = roi.off[static_cast<size_t>(k)]; i < roi.off[static_cast<size_t>(k) + 1]; ++i) {
    const kravik::BlobSlice& r = roi.runs[static_cast<size_t>(i)];
    // The interval has to fit into a single run. Two runs that only meet end to end would not
    // count as cover, so the ROI runs must be joined where they touch.
    if (r.start <= s && e <= r.end) return true;
  }
  return false;
}

// A blob touches the ROI border when a pixel 8-adjacent to it lies outside the ROI.
bool TouchesBorder(const kravik::Blob& b, const kravik::BlobRescan& roi) {
  const kravik::BlobStrip* s = b.strips;
  if (!s) return false;
  // The strips may form a ring or end in null; the loop condition stops at either.
  do {
    for (int k = 0; k < s->count; ++k) {
      const int r = s->row + k;
      const kravik::BlobSlice& run = s->runs[k];
      // Each run is widened by one pixel on both sides and looked up in its own row and the two
      // neighbouring ones. A run [10, 20) in row 5 needs [9, 21) inside the ROI in rows 4, 5 and
      // 6.
      for (int q = r - 1; q <= r + 1; ++q)
        if (!Covered(roi, q, run.start - 1, run.end + 1)) return true;
    }
    s = s->next;
  } while (s && s != b.strips);
  return false;
}

}  // namespace

// Returns the indices of the points in reading order: groups of nearly equal x, ordered by y
// inside each group. Equal points keep their input order, and an empty input gives an empty
// result.
std::vector<int> SortPointIndicesXY(const std::vector<XYf>& p, float tolerance) {
  std::vector<int> idx(p.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return p[static_cast<size_t>(a)].x < p[static_cast<size_t>(b)].x; });
  size_t g = 0;
  while (g < idx.size()) {
    // A group is measured from its first point, not from neighbour to neighbour, so it cannot grow
    // along a chain. With x values 0, 3, 6 and tolerance 5 the groups are {0, 3} and {6}. Since e
    // starts past g, a tolerance of 0 still moves on, with one point to a group.
    size_t e = g + 1;
    while (e < idx.size() && p[static_cast<size_t>(idx[e])].x - p[static_cast<size_t>(idx[g])].x < tolerance) ++e;
    std::stable_sort(idx.begin() + static_cast<long>(g), idx.begin() + static_cast<long>(e),
                     [&](int a, int b) { return p[static_cast<size_t>(a)].y < p[static_cast<size_t>(b)].y; });
    g = e;
  }
  return idx;
}

TBlob3::TBlob3(TChecker& checker, const std::string& name) : TPolygonBlobTool(checker, name) {
  // The value in force until ReadConfig finds another one.
  ThresholdMax = 255;
}

void TBlob3::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  ActiveDecimation = AddDynBool(false, "ActiveDecimation");
  // The factor counts only while ActiveDecimation is on; otherwise Pass works with a factor of 1.
  Decimation = AddDynInt(4, "Decimation", true);
  AddFloatResult("Count", "Count", 0, "");
  AddFloatResult("Coverage", "Coverage", 1, "");
  AddFloatResult("MaxContourArea", "Largest contour area", 2, "");
  AddFloatResult("MaxBlobArea", "Largest blob area", 2, "");
  AddFloatResult("TotalContourArea", "Total contour area", 2, "");
  AddFloatResult("TotalBlobArea", "Total blob area", 2, "");
  AddXYCenterArrayResult("AllCenters", "All centers", 2, "");
  AddFloatResult("BorderBlobs", "Blobs removed at border", 0, "");
  // Suffixes start at 1 here, and Pass writes with n = j + 1, so slot 1 is the first blob in the
  // sort order. The same number is drawn beside the blob and used by the contour command.
  for (int i = 1; i <= kIndexedBlobs; ++i) {
    AddTextResult(Indexed("Contour", i), Indexed("Contour", i));
    AddXYArrayResult(Indexed("ContourTuple", i), Indexed("Contour tuple", i), 2, "");
    AddFloatResult(Indexed("ContourArea", i), Indexed("Contour area", i), 2, "");
    AddFloatResult(Indexed("ContourLength", i), Indexed("Contour length", i), 2, "");
    AddFloatResult(Indexed("BlobArea", i), Indexed("Blob area", i), 2, "");
    AddFloatResult(Indexed("HoleCount", i), Indexed("No of holes", i), 0, "");
    AddFloatResult(Indexed("Intensity", i), Indexed("Intensity", i), 1, "");
    AddPointResult(Indexed("Center", i), Indexed("Center", i), 2, "");
    AddFloatResult(Indexed("MajorAxis", i), Indexed("Major axis", i), 2, "");
    AddFloatResult(Indexed("MinorAxis", i), Indexed("Minor axis", i), 2, "");
    AddFloatResult(Indexed("Circularity", i), Indexed("Circularity", i), 4, "");
    AddFloatResult(Indexed("AxisRatio", i), Indexed("Axis ratio", i), 2, "");
    AddFloatResult(Indexed("Angle", i), Indexed("Angle", i), 2, "");
    AddFloatResult(Indexed("Length", i), Indexed("Length", i), 2, "");
    AddFloatResult(Indexed("Width", i), Indexed("Width", i), 2, "");
  }
  SetDefaultOverlayColor(0xFFFF);
  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("ROI", true, 0xFF0000);
  items.AddItem("ROIHoles", true, 0xFFFF);
  items.AddItem("Contour", true, 0xFFFF);
  items.AddItem("Center", true, 0xFF00FF);
  items.AddItem("AllContours", true, 0x8000);
  items.AddItem("AllHoles", true, 0x8B);
  items.AddItem("AllCenters", true, 0xFFFF);
  items.AddItem("MajorAxis", false, 0x8000);
  items.AddItem("MinorAxis", false, 0xFF);
  items.AddItem("BoundingBox", false, 0xFF0000);
  items.AddItem("Index", false, 0xFFFF);
  items.AddItem("CenterAxes", false, 0x80);
  DefineAxesOverlayItems(false, false, false);
  AddPolygonActions("Ctrl+Shift+");
}

void TBlob3::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  WholePicture = store.ReadBool(section, "WholePicture", WholePicture);
  ReadPolygons(store, section);
  ReadThreshold(store, section);
  ReadLimits(store, section);
  // This switch lives in a subsection of its own; WriteConfig must use the same path or the
  // setting is lost on the next load.
  ActiveBorderBlobs = store.ReadBool(JoinSectionPath({section, "BorderBlobs"}), "ActiveBorderBlobs", ActiveBorderBlobs);
  SmoothFactor = store.ReadInteger(section, "SmoothFactor", SmoothFactor);
  Morph = store.ReadString(section, "Morph", Morph);
  ActiveSobel = store.ReadBool(section, "ActiveSobel", ActiveSobel);
  RotateChildRef = store.ReadBool(section, "RotateChildRef", RotateChildRef);
  SortOrder = static_cast<uint8_t>(store.ReadInteger(section, "SortOrder", SortOrder));
  AscendingContourArea = store.ReadBool(section, "AscendingContourArea", AscendingContourArea);
  AscendingX = store.ReadBool(section, "AscendingX", AscendingX);
  AscendingY = store.ReadBool(section, "AscendingY", AscendingY);
  DistThreshold = static_cast<float>(store.ReadFloat(section, "DistThreshold", DistThreshold));
  ActiveSmallHoleFilter = store.ReadBool(section, "ActiveSmallHoleFilter", ActiveSmallHoleFilter);
  SmallHoleFilterArea = static_cast<float>(store.ReadFloat(section, "SmallHoleFilterArea", SmallHoleFilterArea));
  ActiveLargeHoleFilter = store.ReadBool(section, "ActiveLargeHoleFilter", ActiveLargeHoleFilter);
  LargeHoleFilterArea = static_cast<float>(store.ReadFloat(section, "LargeHoleFilterArea", LargeHoleFilterArea));
  ReadDialogSettings(store, section);
  FailIfNone = store.ReadBool(section, "FailIfNone", FailIfNone);
  ReadDynParams(store, section);
  ReadPolygonFileAtStartup();
}

void TBlob3::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  store.WriteBool(section, "WholePicture", WholePicture);
  WritePolygons(store, section);
  WriteThreshold(store, section);
  WriteLimits(store, section);
  store.WriteBool(JoinSectionPath({section, "BorderBlobs"}), "ActiveBorderBlobs", ActiveBorderBlobs);
  store.WriteInteger(section, "SmoothFactor", SmoothFactor);
  store.WriteString(section, "Morph", Morph);
  store.WriteBool(section, "ActiveSobel", ActiveSobel);
  store.WriteBool(section, "RotateChildRef", RotateChildRef);
  store.WriteInteger(section, "SortOrder", SortOrder);
  store.WriteBool(section, "AscendingContourArea", AscendingContourArea);
  store.WriteBool(section, "AscendingX", AscendingX);
  store.WriteBool(section, "AscendingY", AscendingY);
  store.WriteFloat(section, "DistThreshold", DistThreshold);
  store.WriteBool(section, "ActiveSmallHoleFilter", ActiveSmallHoleFilter);
  store.WriteFloat(section, "SmallHoleFilterArea", SmallHoleFilterArea);
  store.WriteBool(section, "ActiveLargeHoleFilter", ActiveLargeHoleFilter);
  store.WriteFloat(section, "LargeHoleFilterArea", LargeHoleFilterArea);
  WriteDialogSettings(store, section);
  store.WriteBool(section, "FailIfNone", FailIfNone);
  WriteDynParams(store, section);
}

// With FailIfNone off, the outcome of Pass is not passed on and the lambda returns true even when
// no blob was kept. Library errors are then left to the KravikErrorFails option of the wrapper.
bool TBlob3::Execute(void* image) {
  blob::TWrapperOptions options;
  options.FailureMarker = false;
  options.KravikErrorFails = true;
  return blob::RunWrapped(*this, image, options, [this](void* img, XYf&) {
    const bool found = Pass(img);
    return FailIfNone ? found : true;
  });
}

// Returns true when at least one blob is kept. The steps depend on their order: each one works on
// the blob set or the lists left by the one before.
bool TBlob3::Pass(void* image) {
  kravik::ArrState state = this->ArrState;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  const int m = ActiveDecimation->Value() ? Decimation->Value() : 1;
  // A factor of 0 would divide by zero just below, and the value can be set from outside, so it is
  // checked on each pass.
  if (m < 1) throw std::runtime_error("Decimation factor " + std::to_string(m) + " is not a positive number");
  const float s = 1.0f / static_cast<float>(m);
  const int imageRows = kravik::arrRows(image), imageCols = kravik::arrCols(image);
  // The scan box in decimated pixels, with exclusive ends. The division drops an incomplete last
  // step: 482 rows with a factor of 4 give 120 rows.
  int r0 = 0, r1 = imageRows / m, c0 = 0, c1 = imageCols / m;
  // The edge filter needs neighbours on all sides, so the outermost pixel ring is left out: 120
  // rows become rows 1 to 118.
  if (ActiveSobel) ++r0, --r1, ++c0, --c1;

  // ROI polygons in scan-box pixels
  std::vector<void*> rois;
  if (WholePicture) {
    // In these points x is the row and y the column. The corners name the last row and column
    // themselves, hence r1 - 1 and c1 - 1.
    rois.push_back(blob::NewXYfVec(state, {{float(r0), float(c0)}, {float(r1 - 1), float(c0)}, {float(r1 - 1), float(c1 - 1)},
                               {float(r0), float(c1 - 1)}}));
  } else {
    if (Polygons.Count() == 0) {
      SetStatusText("No ROI defined");
      return false;
    }
    for (int i = 0; i < Polygons.Count(); ++i) {
      if (!Polygons.GetActive(i)) continue;
      XYfArr pts = Polygons.GetPoints(i);
      void* local = blob::NewXYfVec(state, pts);
      const double area = local ? kravik::_polygonArea2f(state, local) : 0;
      // A polygon without area is skipped and the rest still run. Its message stays unless no
      // polygon is left, when the text below replaces it.
      if (!(area != 0)) {
        SetStatusText(FormatInt("Degenerate ROI polygon %d", i + 1));
        continue;
      }
      // Only vertices are mapped, and under a calibration a straight local edge need not be
      // straight in pixels, so the outline is given more points first.
      if (GetCalibration()) pts = DensifyPolygon(state, pts);
      XYfArr pix = LocalToPixXYfArr(*this, state, pts);
      // Scaling follows the mapping because LocalToPix gives full-resolution pixels. With a factor
      // of 4, the point (200, 100) becomes (50, 25) in the scan box.
      for (XYf& p : pix) p = XYf{p.x * s, p.y * s};
      void* clipped = kravik::_clipPolygon2f(state, blob::NewXYfVec(state, pix), float(r0), float(c0), float(r1 - 1), float(c1 - 1));
      // A polygon wholly outside the scan box comes back empty and is dropped without a message.
      if (clipped && kravik::vecLen(clipped) > 0) rois.push_back(clipped);
    }
    if (rois.empty()) {
      SetStatusText("No non-empty polygons defined");
      return false;
    }
  }
  // axes of the first ROI polygon, or of every one while the frame shows the polygons
  for (size_t j = 0; j < (AxesForEveryPolygon() ? rois.size() : 1); ++j) {
    XYf c;
    kravik::_polygonCenterOfGravity2f(state, rois[j], &c);
    // The centre is in scan-box pixels, so it is multiplied by m before it is mapped to local
    // coordinates.
    const XYf cl = PixToLocalPoint(*this, state, XYf{c.x * m, c.y * m});
    const XYf* p = kravik::vecData<XYf>(rois[j]);
    const double a = kravik::vecLen(rois[j]) > 1 ? -std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) : 0;
    DrawAxesOf(MulM33f3(GetReferenceSystem(), TranslationM33f(-cl.x, -cl.y), RotationM33f(a)),
               "CenterAxes." + std::to_string(j + 1), -3, 30);
  }
  // Overlapping polygons become one region here, so the area summed below counts their overlap
  // once.
  void* roi = blob::UnionPolygonBlobs(state, rois, space);
  if (!roi || kravik::_errStr(state)) return false;
  double roiArea = 0;
  const kravik::Blob* rb = kravik::vecData<kravik::Blob>(roi);
  for (int i = 0; i < kravik::vecLen(roi); ++i)
    for (int h = 0; h <= rb[i].holes; ++h) {
      void* c = kravik::_blobPolygon(state, &rb[i], h);
      if (!c) return false;
      XYfArr pix = blob::XYfArrOf(c);
      for (XYf& p : pix) p = XYf{p.x * m, p.y * m};
      void* res = blob::NewXYfVec(state, PixToResultArr(*this, state, pix));
      // Areas are added with their sign: a hole contour that runs the opposite way to the outer
      // one is subtracted. Points go back to full resolution first, so the ROI area has the same
      // units as the blob areas.
      roiArea += kravik::_polygonArea2f(state, res);
      void* drawn = blob::NewXYfVec(state, pix);
      kravik::_tagArr(state, drawn, h == 0 ? "ROI" : "ROIHoles");
      AddArrayOverlays(drawn, 2, 1, 0, 0, true);
    }

  // the window: the upper bound is held at 256
  double lo = MinThreshold();
  // An inclusive maximum becomes an exclusive one by adding 1, which is why MakeWindow is told
  // false. An inclusive 255 gives 256 and lets grey value 255 in; an exclusive 255 keeps it out.
  double hi = MaxThreshold() + (MaxInclusive ? 1 : 0);
  hi = std::min(hi, 256.0);
  blob::TThresholdWindow window = blob::MakeWindow(lo, hi, false, ActiveSobel);

  void* blobs = nullptr;
  if (m == 1) {
    // The morphology name is left empty in both scans, because morphology has to wait until the
    // border blobs are gone.
    blobs = blob::ScanBlobSet(state, image, roi, window, InvertThreshold, "", space);
  } else {
    // decimated: sample every m-th pixel into a small image and scan that
    void* small = kravik::_newMatrAlign(state, kravik::t::uint8, imageRows / m, imageCols / m, 0);
    if (!small) return false;
    // The highest source row is (imageRows / m - 1) * m, which always lies inside the image. With
    // 482 rows and a factor of 4 it is row 476.
    for (int r = 0; r < imageRows / m; ++r) {
      const uint8_t* src = kravik::matrRow<uint8_t>(image, r * m);
      uint8_t* dst = kravik::matrRow<uint8_t>(small, r);
      for (int c = 0; c < imageCols / m; ++c) dst[c] = src[c * m];
    }
    blobs = blob::ScanBlobSet(state, small, roi, window, InvertThreshold, "", space);
  }
  if (!blobs || kravik::_errStr(state)) return false;
  int borderBlobs = 0;
  if (ActiveBorderBlobs) {
    kravik::BlobRescan roiRuns;
    Box2i box;
    if (!kravik::_initBlobRescan(state, roi, &roiRuns, &box)) return false;
    kravik::Blob* b = kravik::vecData<kravik::Blob>(blobs);
    int kept = 0;
    for (int i = 0; i < kravik::vecLen(blobs); ++i)
      if (TouchesBorder(b[i], roiRuns))
        borderBlobs = 1;
      else
        b[kept++] = b[i];
    kravik::setVecLen(blobs, kept);
  }
  // Done after the border test, so that test judges the blobs as scanned and not as grown or
  // shrunk. The number of blobs may change here, so it is read only afterwards.
  blobs = ApplyBlobMorphology(state, blobs, Morph, 8, &space);
  if (!blobs) return false;

  // measures
  const int nBlobs = kravik::vecLen(blobs);
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(blobs);
  // every contour (each blob's outer one, then its holes), smoothed, in full-resolution
  // pixels, one after another in `all`; all are mapped to result coordinates in one call, the
  // mapping being pointwise
  XYfArr all;
  std::vector<int> starts;  // of each contour in `all`, and the end
  // The outer contour of blob i has index firstContour[i], and its holes follow directly as the
  // next b[i].holes indices.
  std::vector<int> firstContour(static_cast<size_t>(nBlobs) + 1);
  {
    // the outer contour of a blob convex along rows and columns takes 2 (rows + columns) steps
    size_t steps = 0;
    for (int i = 0; i < nBlobs; ++i)
      steps += 2 * static_cast<size_t>(std::max(0, b[i].box.max.x - b[i].box.min.x) + std::max(0, b[i].box.max.y - b[i].box.min.y));
    // Only a starting size: holes and indented outlines need more, and the array grows as usual.
    all.reserve(steps);
  }
  starts.reserve(static_cast<size_t>(nBlobs) * 2 + 1);
  XYfArr unsmoothed;
  std::vector<int> unsmoothedStarts;
  for (int i = 0; i < nBlobs; ++i) {
    firstContour[static_cast<size_t>(i)] = static_cast<int>(starts.size());
    // Marks where this blob's points begin, so that the scaling below touches them once and leaves
    // earlier blobs alone.
    const size_t from = all.size();
    if (SmoothFactor == 0) {
      // factor 0 gives an unchanged copy: the contours themselves serve
      if (!kravik::_blobPolygons(state, &b[i], all, starts)) return false;
    } else {
      unsmoothed.clear(), unsmoothedStarts.clear();
      if (!kravik::_blobPolygons(state, &b[i], unsmoothed, unsmoothedStarts)) return false;
      // The end is added as a further start, so the last contour also has a following entry to
      // give its length.
      unsmoothedStarts.push_back(static_cast<int>(unsmoothed.size()));
      for (size_t k = 0; k + 1 < unsmoothedStarts.size(); ++k) {
        const XYfArr contour(unsmoothed.begin() + unsmoothedStarts[k], unsmoothed.begin() + unsmoothedStarts[k + 1]);
        void* c = blob::NewXYfVec(state, contour);
        void* sm = c ? kravik::_polygonSmooth(state, c, SmoothFactor) : nullptr;
        if (!sm) return false;
        // Smoothing may change the number of points, so the start is taken from the current size
        // of all and not from the unsmoothed list.
        starts.push_back(static_cast<int>(all.size()));
        const XYf* q = kravik::vecData<XYf>(sm);
        all.insert(all.end(), q, q + kravik::vecLen(sm));
      }
    }
    if (m != 1)
      for (size_t k = from; k < all.size(); ++k) all[k] = XYf{all[k].x * m, all[k].y * m};
  }
  firstContour[static_cast<size_t>(nBlobs)] = static_cast<int>(starts.size());
  // The closing entry goes in after the last blob; sizeOf reads one entry past the contour it is
  // asked for.
  starts.push_back(static_cast<int>(all.size()));
  const XYfArr mapped = PixToResultArr(*this, state, all);
  // starts indexes both arrays, so a mapping that returned a different number of points would make
  // the contour ranges wrong.
  if (mapped.size() != all.size()) return false;
  auto sizeOf = [&](int contour) { return starts[static_cast<size_t>(contour) + 1] - starts[static_cast<size_t>(contour)]; };
  // These helpers hand out pointers into mapped and all, which must therefore not be resized from
  // here on.
  auto resultOf = [&](int contour) { return mapped.data() + starts[static_cast<size_t>(contour)]; };
  auto pixelOf = [&](int contour) { return all.data() + starts[static_cast<size_t>(contour)]; };
  auto resultArr = [&](int contour) { return XYfArr(resultOf(contour), resultOf(contour) + sizeOf(contour)); };
  int longest = 0;
  for (int k = 0; k + 1 < static_cast<int>(starts.size()); ++k) longest = std::max(longest, sizeOf(k));
  // one polygon vector for the measures, refilled for each contour
  void* x = kravik::_newVecAlign(state, kravik::t::XYf, 0, longest, 0);
  if (!x) return false;
  // Loads one contour into the shared vector x and overwrites the one before. The vector has room
  // for the longest contour, so no call allocates.
  auto measured = [&](int contour) {
    kravik::setVecLen(x, sizeOf(contour));
    std::copy(resultOf(contour), resultOf(contour) + sizeOf(contour), kravik::vecData<XYf>(x));
    return x;
  };
  std::vector<TMeasured> kept;
  kept.reserve(static_cast<size_t>(nBlobs));
  std::vector<int> keptHoles;  // contours of the counted holes, blob after blob
  double maxContour = 0, maxBlob = 0, totalContour = 0, totalBlob = 0;
  for (int i = 0; i < nBlobs; ++i) {
    TMeasured mb;
    const int outer = firstContour[static_cast<size_t>(i)];
    mb.Contour = outer;
    // Fills x with the outer contour for the measures that follow. They must all be done before
    // the hole loop, which reuses x.
    measured(outer);
    mb.Area = std::fabs(kravik::_polygonArea2f(state, x));
    // Starts as the full contour area; the counted holes are taken off one by one below.
    mb.BlobArea = mb.Area;
    mb.Perimeter = kravik::_polygonPerimeter2f(state, x);
    mb.Circularity = mb.Perimeter != 0 ? 4 * kPi * mb.Area / (mb.Perimeter * mb.Perimeter) : 0;
    // mean of the sampled pixels
    {
      double sum = 0;
      int n = 0;
      const kravik::BlobStrip* st = b[i].strips;
      if (st) do {
          for (int k = 0; k < st->count; ++k) {
            // Strip rows are in scan pixels, and multiplying by m finds the very row that was
            // sampled. The mean is thus taken from the original image, even when the scan used the
            // edge filter.
            const int r = (st->row + k) * m;
            if (r < 0 || r >= imageRows) continue;
            const uint8_t* row = kravik::matrRow<uint8_t>(image, r);
            if (m == 1) {
              const int c0r = std::max(st->runs[k].start, 0), c1r = std::min(st->runs[k].end, imageCols);
              // Summing a run in integers is exact, and 32 bits hold about 16.8 million pixels of
              // value 255, far more than one image row.
              uint32_t part = 0;
              for (int c = c0r; c < c1r; ++c) part += row[c];
              sum += part, n += std::max(0, c1r - c0r);
            } else {
              for (int c = st->runs[k].start; c < st->runs[k].end; ++c)
                if (c * m >= 0 && c * m < imageCols) sum += row[c * m], ++n;
            }
          }
          st = st->next;
        } while (st && st != b[i].strips);
      // A blob with no pixel inside the image gets 0, which avoids dividing by zero.
      mb.Intensity = n ? static_cast<float>(sum / n) : 0.0f;
    }
    double area = 0;
    // If no axes are found, the centre of gravity still gives a centre; zero axes and angle then
    // lead to a ratio of 0 and an unrotated box.
    if (!kravik::_polygonAxes2f(state, x, &mb.Center, &area, &mb.Major, &mb.Minor, &mb.Angle)) {
      kravik::_polygonCenterOfGravity2f(state, x, &mb.Center);
      mb.Major = mb.Minor = mb.Angle = 0;
    }
    mb.AngleDeg = mb.Angle * 180 / kPi;
    mb.AxisRatio = mb.Minor != 0 ? mb.Major / mb.Minor : 0;
    // The points are turned into the blob's own axes. At angle 90 degrees, a point 3 further in y
    // than the centre has u = 3 and v = 0.
    const double ca = std::cos(mb.Angle), sa = std::sin(mb.Angle);
    for (const XYf* p = resultOf(outer), *e = p + sizeOf(outer); p != e; ++p) {
      const double u = (p->x - mb.Center.x) * ca + (p->y - mb.Center.y) * sa;
      const double v = (p->y - mb.Center.y) * ca - (p->x - mb.Center.x) * sa;
      mb.MinU = std::min(mb.MinU, u), mb.MaxU = std::max(mb.MaxU, u);
      mb.MinV = std::min(mb.MinV, v), mb.MaxV = std::max(mb.MaxV, v);
    }
    double smallest = 0, largest = 0;
    // The range stays empty until the blob is accepted; its end is set only after the limits have
    // passed.
    mb.HolesBegin = mb.HolesEnd = static_cast<int>(keptHoles.size());
    if (b[i].holes > 0) {
      smallest = 3.4e38, largest = 0;
      for (int k = 1; k <= b[i].holes; ++k) {
        const double a = std::fabs(kravik::_polygonArea2f(state, measured(outer + k)));
        // A hole exactly at a filter bound still counts. An ignored one is treated as filled: it
        // is not subtracted, not counted and not drawn. With contour area 100, holes 2, 10 and 30
        // and bounds 5 and 25, only the 10 counts, so the blob area is 90, the hole count 1 and
        // Ignored 2.
        if ((ActiveSmallHoleFilter && a < SmallHoleFilterArea) || (ActiveLargeHoleFilter && a > LargeHoleFilterArea)) {
          ++mb.Ignored;
          continue;
        }
        smallest = std::min(smallest, a), largest = std::max(largest, a);
        mb.BlobArea -= a;
        keptHoles.push_back(outer + k);
      }
    }
    mb.Holes_ = static_cast<uint32_t>(b[i].holes) - mb.Ignored;
    if (kravik::_errStr(state)) return false;
    auto passes = [](const TLimit& l, double low, double high) { return l.Passes(low, high); };
    // Compares whole numbers, so a maximum of 2.9 acts as 2. Invert turns the answer round: with a
    // maximum of 2 and three holes the count fails, which passes when Invert is set.
    auto holeCountPasses = [&](const TLimit& l) {
      const uint32_t n = mb.Holes_;
      const bool fail = (l.ActiveMin && n < static_cast<uint32_t>(l.Min)) || (l.ActiveMax && n > static_cast<uint32_t>(l.Max));
      return fail == l.Invert;
    };
    const bool accepted = passes(Limits[lgContourArea], mb.Area, mb.Area) &&
                          passes(Limits[lgBlobArea], mb.BlobArea, mb.BlobArea) && holeCountPasses(Limits[lgHoleCount]) &&
                          passes(Limits[lgHoleArea], smallest, largest) &&
                          passes(Limits[lgIntensity], mb.Intensity, mb.Intensity) &&
                          passes(Limits[lgCircularity], mb.Circularity, mb.Circularity) &&
                          passes(Limits[lgAxisRatio], mb.AxisRatio, mb.AxisRatio) &&
                          passes(Limits[lgAngle], mb.AngleDeg, mb.AngleDeg) &&
                          passes(Limits[lgBoxLength], mb.MaxU - mb.MinU, mb.MaxU - mb.MinU) &&
                          passes(Limits[lgBoxWidth], mb.MaxV - mb.MinV, mb.MaxV - mb.MinV);
    if (!accepted) {
      // Takes the rejected blob's holes off the end again, so the next blob's range starts where
      // the last accepted one stopped.
      keptHoles.resize(static_cast<size_t>(mb.HolesBegin));
      continue;
    }
    mb.HolesEnd = static_cast<int>(keptHoles.size());
    maxContour = std::max(maxContour, mb.Area), maxBlob = std::max(maxBlob, mb.BlobArea);
    totalContour += mb.Area, totalBlob += mb.BlobArea;
    kept.push_back(mb);
  }
  const int count = static_cast<int>(kept.size());
  SetFloatValue("MaxContourArea", maxContour);
  SetFloatValue("MaxBlobArea", maxBlob);
  SetFloatValue("TotalContourArea", totalContour);
  SetFloatValue("TotalBlobArea", totalBlob);
  SetFloatValue("Count", count);
  // Uses the area without the counted holes. For a ROI area of 0 the value is not written in this
  // pass.
  if (roiArea != 0) SetFloatValue("Coverage", totalBlob * 100 / roiArea);
  SetFloatValue("BorderBlobs", borderBlobs);

  // order
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  auto key = [&](int i) -> const TMeasured& { return kept[static_cast<size_t>(i)]; };
  // The sort is stable, so blobs with equal values keep the order in which they were scanned.
  auto sortBy = [&](auto value) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b2) { return value(key(a)) < value(key(b2)); });
  };
  // Descending order is made by negating the coordinate, so the same ascending comparison serves
  // both directions.
  const double sx = AscendingX ? 1 : -1, sy = AscendingY ? 1 : -1;
  switch (SortOrder) {
    case 0: sortBy([&](const TMeasured& v) { return AscendingContourArea ? v.Area : -v.Area; }); break;
    case 1: sortBy([&](const TMeasured& v) { return sx * v.Center.x; }); break;
    case 2: sortBy([&](const TMeasured& v) { return sy * v.Center.y; }); break;
    case 3:
    case 4: {
      std::vector<XYf> pts;
      // The points are listed in the order of kept, so the indices returned by the sort are
      // indices into kept.
      for (const TMeasured& v : kept) {
        const float x = static_cast<float>(sx * v.Center.x), y = static_cast<float>(sy * v.Center.y);
        // Order 3 groups by x and sorts by y; order 4 swaps the two. With order 4, both ascending
        // and a threshold of 5, the centres (50, 10), (10, 12) and (30, 40) come out as second,
        // first, third, since y 10 and 12 share a group.
        pts.push_back(SortOrder == 3 ? XYf{x, y} : XYf{y, x});
      }
      order = SortPointIndicesXY(pts, DistThreshold);
      break;
    }
    // Any other value leaves the blobs in scan order.
    default: break;
  }

  TOverlay* o = Overlay();
  if (o) {
    o->vertexStyle = 0;
    o->SetPenStyle(0);
  }
  // the bounding boxes of every blob mapped to pixels in one call (four corners each)
  XYfArr boxes;
  if (o) {
    boxes.reserve(static_cast<size_t>(count) * 4);
    for (int j = 0; j < count; ++j) {
      const TMeasured& v = kept[static_cast<size_t>(order[static_cast<size_t>(j)])];
      const M33f place = MulM33f(RotationM33f(v.Angle), TranslationM33f(v.Center.x, v.Center.y));
      const XYf corners[4] = {{float(v.MaxU), float(v.MaxV)}, {float(v.MinU), float(v.MaxV)},
                              {float(v.MinU), float(v.MinV)}, {float(v.MaxU), float(v.MinV)}};
      // Corners are stored in drawing order, not in the order of kept, so the box of the j-th
      // drawn blob starts at j * 4.
      for (const XYf& c : corners) boxes.push_back(TransformXYf(c, place));
    }
    boxes = ResultToPixArr(*this, state, boxes);
    if (boxes.size() != static_cast<size_t>(count) * 4) return false;
  }
  // the looks of the items drawn for every blob, taken once
  struct TLook {
    const char* name;
    TItemColor color;
    bool visible;
  };
  // Colour and visibility are looked up by item name, so the names must match those given to
  // AddItem.
  auto look = [&](const char* name) { return TLook{name, OverlayItemColor(name), OverlayItemVisible(name)}; };
  const TLook allContours = look("AllContours"), contourLook = look("Contour"), allCenters = look("AllCenters"),
              centerLook = look("Center"), majorLook = look("MajorAxis"), minorLook = look("MinorAxis"),
              boxLook = look("BoundingBox"), holesLook = look("AllHoles"), indexLook = look("Index");
  // as AddOverlayPolygon: the pen and vertex style in the item's colour, then the polygon
  auto polygon = [&](const XYf* points, int n, const TLook& l, int penStyle, int vertexKind, int vertexSize) {
    o->SetPen(penStyle, l.color, 1);
    o->SetVertexStyle(vertexKind, l.color, vertexSize);
    if (TOverlayPolygon* p = o->AddPolygon(points, n)) {
      p->closed = true;
      p->name = l.name;
      p->SetVisible(l.visible);
    }
  };
  auto marker = [&](XYf at, const TLook& l) {
    if (TOverlayPolygon* mk = o->AddMarker(at, 4, l.color, 4)) {
      mk->name = l.name;
      mk->SetVisible(l.visible);
    }
  };
  // the centre markers and the axes of all blobs go into one item each
  XYfArr centerPixels;
  // Index 0 collects the major axes and index 1 the minor ones, one line per blob in drawing
  // order.
  std::vector<Lin2f> axes[2];
  XYfArr centers;
  centers.reserve(static_cast<size_t>(count));
  if (o) {
    centerPixels.reserve(static_cast<size_t>(count));
    axes[0].reserve(static_cast<size_t>(count)), axes[1].reserve(static_cast<size_t>(count));
  }
  for (int j = 0; j < count; ++j) {
    const TMeasured& v = kept[static_cast<size_t>(order[static_cast<size_t>(j)])];
    const int n = j + 1;
    // Every kept blob is listed here, also those past the last indexed slot.
    centers.push_back(v.Center);
    if (j < kIndexedBlobs) {
      const XYfArr result = resultArr(v.Contour);
      SetStringValue(Indexed("Contour", n), XYfArrToStr(result, 1, 5));
      SetXYArrayValue(Indexed("ContourTuple", n), result);
      SetFloatValue(Indexed("ContourArea", n), v.Area);
      SetFloatValue(Indexed("ContourLength", n), v.Perimeter);
      SetFloatValue(Indexed("BlobArea", n), v.BlobArea);
      SetFloatValue(Indexed("HoleCount", n), v.Holes_);
      SetFloatValue(Indexed("IgnoredHoles", n), v.Ignored);  // not declared: a run-time local value
      SetFloatValue(Indexed("Intensity", n), v.Intensity);
      SetPointValue(Indexed("Center", n), v.Center);
      SetFloatValue(Indexed("MajorAxis", n), v.Major);
      SetFloatValue(Indexed("MinorAxis", n), v.Minor);
      SetFloatValue(Indexed("Circularity", n), v.Circularity);
      SetFloatValue(Indexed("AxisRatio", n), v.AxisRatio);
      SetFloatValue(Indexed("Angle", n), v.AngleDeg);
      SetFloatValue(Indexed("Length", n), v.MaxU - v.MinU);
      SetFloatValue(Indexed("Width", n), v.MaxV - v.MinV);
    }
    const XYf cp = ResultToPixPoint(*this, state, v.Center);
    if (o) {
      // The drawing takes the points in pixels directly from all, while the results above use the
      // mapped ones.
      polygon(pixelOf(v.Contour), sizeOf(v.Contour), allContours, 0, 0, 0);
      centerPixels.push_back(cp);
    }
    if (j == 0) {
      if (o) {
        polygon(pixelOf(v.Contour), sizeOf(v.Contour), contourLook, 0, 0, 1);
        marker(cp, centerLook);
      }
      if (RotateChildRef) {
        // The centre and a unit direction are mapped together, so the angle is read in local
        // coordinates, where it can differ from the one in result coordinates.
        const Lin2f l = ResultToLocalLine(*this, state, Lin2f{v.Center, {float(std::cos(v.Angle)), float(std::sin(v.Angle))}});
        ChildSystem = MulM33f3(GetReferenceSystem(), TranslationM33f(-l.p.x, -l.p.y),
                               RotationM33f(-std::atan2(l.d.y, l.d.x)));
      } else {
        const XYf c = ResultToLocalPoint(*this, state, v.Center);
        // The centre becomes the origin of the offered system, which keeps the direction of the
        // reference. If no blob is kept, ChildSystem is left as it was.
        ChildSystem = MulM33f(GetReferenceSystem(), TranslationM33f(-c.x, -c.y));
      }
    }
    if (o) {
      for (int axis = 0; axis < 2; ++axis) {
        const double a = v.Angle + axis * kPi / 2;
        const double len = axis == 0 ? v.Major : v.Minor;
        const Lin2f lp = ResultToPixLine(*this, state,
                                         Lin2f{v.Center, {float(std::cos(a) * len), float(std::sin(a) * len)}});
        axes[axis].push_back(lp);
      }
      polygon(boxes.data() + static_cast<std::ptrdiff_t>(j) * 4, 4, boxLook, 4, 0, 0);
      // Only the counted holes are in this range, so the filtered ones do not appear in the
      // overlay.
      for (int h = v.HolesBegin; h < v.HolesEnd; ++h) {
        const int c = keptHoles[static_cast<size_t>(h)];
        polygon(pixelOf(c), sizeOf(c), holesLook, 0, 0, 0);
      }
      // as AddOverlayText
      o->SetPen(o->edgeStyle, indexLook.color, o->edgeWidth);
      o->SetVertexStyle(o->vertexStyle, indexLook.color, o->vertexSize);
      // Numbers are drawn for all kept blobs, so they can go higher than the last indexed result
      // slot.
      if (TOverlayText* t = o->AddText(cp, "  " + std::to_string(n))) {
        t->font = "Arial";
        t->textSize = 12;
        t->textStyle = fsBold;
        t->textColor = indexLook.color;
        t->textBackColor = indexLook.color;
        t->name = indexLook.name;
        t->SetVisible(indexLook.visible);
      }
      o->vertexStyle = 0;
      o->SetPenStyle(0);
    }
  }
  // The check on count avoids making empty items; both lists hold exactly count entries whenever
  // an overlay exists.
  if (o && count > 0) {
    // markers only: no edges between them
    if (TOverlayPolygon* mk = o->NewPolygon(count)) {
      mk->closed = false;
      mk->edgeStyle = 5;
      for (int j = 0; j < count; ++j) {
        TVertex& vx = mk->vertices[static_cast<size_t>(j)];
        vx.style = 4;
        vx.color = allCenters.color;
        vx.size = 4;
        vx.point = o->ToImage(centerPixels[static_cast<size_t>(j)]);
      }
      mk->name = allCenters.name;
      mk->SetVisible(allCenters.visible);
    }
    // from the centre to the end of each axis, kind 14, size 3
    for (int axis = 0; axis < 2; ++axis) {
      const TLook& l = axis == 0 ? majorLook : minorLook;
      o->SetPen(0, l.color, 1);
      o->SetVertexStyle(14, l.color, 3);
      if (TOverlayPolygon* lm = o->AddLineMarkers(axes[axis].data(), count, 0, 1)) {
        lm->closed = false;
        lm->edgeStyle = 5;
        lm->name = l.name;
        lm->SetVisible(l.visible);
      }
    }
    o->vertexStyle = 0;
    o->SetPenStyle(0);
  }
  SetXYArrayValue("AllCenters", centers);
  // Comes after the loop because the first blob has to set ChildSystem before the axes are drawn.
  DrawAllAxes();
  return count > 0;
}

// False while there is no ROI frame, or while the frame shows another page.
bool TBlob3::FramePastesRoi(const TZylCmd&) const { return RoiFrame && RoiFrame->PolygonsPageShowing(); }

bool TBlob3::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (IsSetCenterCmd(cmd)) {
    float x, y, a = 0;
    // The numbers are read only to see whether the command is complete. If neither form can be
    // read, the base class answers; otherwise the command goes on to the checks below.
    if (!GetSetCenter(cmd, x, y, a) && !GetSetCenterPoint(cmd, x, y)) return TVisualCheckerTool::ExecuteCmd(cmd, answer);
  }
  if (cmd.IsCommand("GET") && cmd.GetCount() == 2 && cmd.HasKey("NUMBER") && cmd.ValueEquals("OBJECT", "BLOBCONTOUR")) {
    int n;
    // The number is one of the indexed slots and counts as in the results, from 1 in sort order.
    if (!CommandNumber(cmd, kIndexedBlobs, n)) return false;
    bool valid = false;
    std::string text;
    // Answers with the contour text stored by a pass. If that slot has no valid value, the base
    // class gets the command instead.
    if (GetStringValue(Indexed("Contour", n), text, valid) && valid) {
      answer = text;
      return true;
    }
    return TVisualCheckerTool::ExecuteCmd(cmd, answer);
  }
  bool handled = false;
  const bool ok = PolygonCommand(cmd, answer, handled);
  return handled ? ok : TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
