/*
 * Inspects one side of a wafer for edge and area faults. Execute refuses a frame unless a find
 * wafer tool with complete edges, a matrix image and a large enough calibration are there, then
 * runs Measure through RunWaferFrame. Measure cuts the bright region out of a band across the
 * side, takes its largest blob, fits a line to the part of the contour between the corners and
 * counts stretches off that line and holes in the blob. The calibration is loaded by ReadConfig,
 * owned by the tool and shared by all frames until it is loaded again.
 */
#include "tools/edge/WaferSurfaceFaultsTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/OutsideInput.h"
#include "foundation/StopwatchStack.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikFits.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTree.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferUnit.h"

namespace zyl {

namespace {

// Twice the signed area of a polygon by the shoelace sum.
double Shoelace(const std::vector<XYf>& p) {
  // The last point is joined to the first. A counterclockwise outline (x right, y up) gives a
  // positive sum: (0,0), (1,0), (1,1) gives 1, twice the area of 0.5.
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const XYf& u = p[i];
    const XYf& v = p[(i + 1) % p.size()];
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return a;
}

}  // namespace

TWaferSurfaceFaultsTool::~TWaferSurfaceFaultsTool() { FreeCalibration(); }

void TWaferSurfaceFaultsTool::FreeCalibration() {
  if (radCal_) kravik::_delArr(this->ArrState, radCal_);
  // Null means that no calibration is loaded: Execute then refuses the frame, and a second call
  // here frees nothing.
  radCal_ = nullptr;
}

void TWaferSurfaceFaultsTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  SetDefaultOverlayColor(0x00FFFF);
  AddFloatResult("FitNoise", "Line-fit", 2, "mm");
  AddFloatResult("FitFraction", "Line coverage", 0, "%");
  AddFloatResult("FaultCount", "Number of errors", 0, "");
  AddFloatResult("FaultCount1", "Number of edge faults1", 0, "");
  AddFloatResult("FaultCount2", "Number of edge faults2", 0, "");
  AddFloatResult("AreaFaultCount", "Number of area faults", 0, "");
  AddFloatResult("Accepted", "Analysis OK", 0, "Bool");
  // Measure uses these names as overlay names and array tags, so a name changed here must change
  // there too.
  OverlayItems().AddItem("roiPlg", true, 0xFF0000);
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("blobContour", true, 0x0000FF);
  OverlayItems().AddItem("edgeContour", true, 0x008000);
  OverlayItems().AddItem("edgeLine", true, 0x008000);
  OverlayItems().AddItem("faultPoints", true, 0x0000FF);
  OverlayItems().AddItem("areaFaults", true, 0x0000FF);
}

void TWaferSurfaceFaultsTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string& s = section;
  // The current value is passed as the default for its key.
  auto f = [&](const char* key, float& v) { v = static_cast<float>(store.ReadFloat(s, key, v)); };
  f("FitTolerance", FitTolerance);
  f("GoodFraction", GoodFraction);
  f("Risk", Risk);
  f("FaultWid1", FaultWid1);
  f("FaultWid2", FaultWid2);
  f("FaultLen1", FaultLen1);
  f("FaultLen2", FaultLen2);
  f("AreaMax", AreaMax);
  f("CornerDist", CornerDist);
  f("Rotation", Rotation);
  f("Inside", Inside);
  f("Outside", Outside);
  f("Threshold", Threshold);
  RadiometricCalibration = store.ReadString(s, "RadiometricCalibration", RadiometricCalibration);
  // The result is not needed here: after a failure radCal_ is null and Execute refuses the frames.
  LoadCalibration();
}

void TWaferSurfaceFaultsTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string& s = section;
  // The first entry spells out std::pair because the element type cannot be deduced from bare
  // braces.
  for (auto [key, v] : {std::pair{"FitTolerance", FitTolerance}, {"GoodFraction", GoodFraction}, {"Risk", Risk},
                        {"FaultWid1", FaultWid1}, {"FaultWid2", FaultWid2}, {"FaultLen1", FaultLen1}, {"FaultLen2", FaultLen2},
                        {"AreaMax", AreaMax}, {"CornerDist", CornerDist}, {"Rotation", Rotation}, {"Inside", Inside},
                        {"Outside", Outside}, {"Threshold", Threshold}})
    store.WriteFloat(s, key, v);
  store.WriteString(s, "RadiometricCalibration", RadiometricCalibration);
}

bool TWaferSurfaceFaultsTool::LoadCalibration() {
  // The old calibration goes first, so a failed load leaves none rather than one that no longer
  // matches the file name.
  FreeCalibration();
  kravik::ArrState state = this->ArrState;
  std::string path;
  // a file of another form (a tree of arrays) goes whole
  kravik::ArrTree m;
  if (ResolveInsideFolder(Checker().BasePath, RadiometricCalibration, path)) {
    m.Reset(state, kravik::_loadArr(state, path.c_str()));
    // Measure reads the rows as float, so a matrix of another element type is dropped like a file
    // that did not load.
    if (m && !(IsMatrixArray(m.Get()) && ArrElemType(m.Get()) == kravik::t::Float)) m.Reset();
  }
  if (!m) {
    ReportError("Missing radiometric calibration file");
    // A library error left pending here would be reported by the next RunWaferFrame and fail its
    // frame.
    kravik::_clearErr(state);
    return false;
  }
  // Ownership passes from the tree to the tool; from here on FreeCalibration has to delete the
  // array.
  radCal_ = m.Release();
  return true;
}

bool TWaferSurfaceFaultsTool::Execute(void* image) {
  ReferenceValid = false;
  SetCalibration(nullptr);
  auto* wafer = dynamic_cast<TFindWaferTool*>(Reference());
  if (!wafer) {
    SetStatusText("This tool must reference a findWafer tool");
    return false;
  }
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  if (!radCal_) {
    SetStatusText("Bad radiometric calibration image pointer");
    return false;
  }
  // Measure indexes the calibration with the image's own row and column, so it must cover the
  // whole image; a larger one is accepted.
  if (MatrRows(radCal_) < MatrRows(image) || MatrCols(radCal_) < MatrCols(image)) {
    SetStatusText("Radiometric calibration smaller than the image");
    return false;
  }
  if (!wafer->EdgesComplete) return false;
  const double size = wafer->CurrentWaferSize;
  TimerPush("WaferSurfaceFaults");
  // RunWaferFrame turns a std::exception into false, so the timer is popped after a throwing
  // Measure as well.
  const bool result = RunWaferFrame(*this, [&] { return Measure(image, size); });
  TimerPop();
  // the analysis ran, whatever it found
  SetFloatValue("Accepted", result ? 1 : 0);
  return result;
}

bool TWaferSurfaceFaultsTool::Measure(void* image, double waferSize) {
  kravik::ArrState state = this->ArrState;
  const kravik::TypeDesc type = ArrElemType(image);
  // grey values of every scalar element type; a record type has none
  namespace t = kravik::t;
  const auto grey = [type](const void* img, int r, int x) -> double {
    if (type == t::uint8) return kravik::matrRow<uint8_t>(img, r)[x];
    if (type == t::Float) return kravik::matrRow<float>(img, r)[x];
    if (type == t::int8) return kravik::matrRow<int8_t>(img, r)[x];
    if (type == t::uint16) return kravik::matrRow<uint16_t>(img, r)[x];
    if (type == t::int16 || type == t::Short) return kravik::matrRow<int16_t>(img, r)[x];
    if (type == t::uint32 || type == t::UInt) return kravik::matrRow<uint32_t>(img, r)[x];
    if (type == t::int32 || type == t::Int) return kravik::matrRow<int32_t>(img, r)[x];
    return kravik::matrRow<double>(img, r)[x];
  };
  // This check must come before any call of grey, whose last return reads whatever type is left as
  // double.
  if (type != t::uint8 && type != t::Float && type != t::int8 && type != t::uint16 && type != t::int16 &&
      type != t::Short && type != t::uint32 && type != t::UInt && type != t::int32 && type != t::Int &&
      type != t::Double) {
    SetStatusText("Image type not supported");
    return false;
  }
  // 1. geometry
  const double s = waferSize / 2;
  const M33f m = MulM33f(GetReferenceSystem(), RotationM33f(edge::Rad(Rotation)));
  // The margin w makes the band longer (L) and the evaluated section shorter (lp below), so the
  // section ends 2w inside the band's ends. With s = 78, C = 5 and w = 0.15, L is 73.15 and lp is
  // 72.85. The contour's turns at the band's ends thus stay out of the line fit.
  const double w = 1.5 * std::hypot(m.m[0], m.m[3]);
  const double C = CornerDist, L = s + w - C;
  // 2. the band across the side at x = s
  const float x0 = static_cast<float>(s - Inside), x1 = static_cast<float>(s + Outside), l = static_cast<float>(L);
  const XYfArr band = {{x0, -l}, {x1, -l}, {x1, -l / 2}, {x1, 0}, {x1, l / 2}, {x1, l}, {x0, l}};
  XYfArr bandPix = LocalToPixXYfArrIn(*this, state, band, m);
  AddOverlayPolygon(bandPix, "roiPlg", 0, 1, 0, 0, true);
  void* plg = NewTypedVec(state, kravik::t::XYf, bandPix.data(), static_cast<int>(bandPix.size()));
  kravik::BlobSpace space;
  if (!plg || !kravik::_initBlobSpace(state, &space)) return false;
  void* region = kravik::_polygonBlob(state, plg, &space);
  if (!region || VecLength(region) == 0) return false;
  if (void* outline = kravik::_blobPolygon(state, &vecData<kravik::Blob>(region)[0], 0)) {
    TagArr(state, outline, "ROI");
    AddArrayOverlays(outline, 0, 1, 0, 0, true);
  }
  // 3. the foreground of the corrected image inside the band, row by row
  const int rows = MatrRows(image), cols = MatrCols(image);
  kravik::BlobRescan rescan;
  Box2i box{};
  if (!kravik::_initBlobRescan(state, region, &rescan, &box)) return false;
  // Separate runs in a row need a gap between them, so a width of 7 holds at most 4 runs; the
  // buffer has room for 7 / 2 + 2 = 5.
  std::vector<kravik::BlobSlice> in(static_cast<size_t>((box.max.y - box.min.y) / 2 + 2));
  kravik::BlobScan scan;
  void* runs = kravik::_initBlobScan(state, box.min.x, cols, rows / 10, 4, 0, &scan, &space);
  if (!runs) return false;
  // Here x is the row and y the column. Rows outside the image are stepped through too, with no
  // runs, because the rescan and the scan each advance by one row per call and must stay in step.
  for (int r = box.min.x; r < box.max.x; ++r) {
    const int k = kravik::_blobRescanRow(state, in.data(), &rescan);
    if (k < 0) return false;
    int n = 0;
    // Fetched anew for each row, since _blobScanRow returns the vector to fill next.
    auto* out = vecData<kravik::BlobSlice>(runs);
    const int cap = VecCapacity(runs);
    if (r >= 0 && r < rows) {
      const float* cal = matrRow<float>(radCal_, r);
      for (int q = 0; q < k; ++q) {
        const int c0 = std::max(in[static_cast<size_t>(q)].start, 0), c1 = std::min(in[static_cast<size_t>(q)].end, cols);
        // Splits the band's run into foreground runs with an exclusive end: corrected values 90,
        // 120, 130, 80 from column 0 at a threshold of 100 give the run 1 to 3.
        for (int c = c0; c < c1;) {
          auto fg = [&](int x) {
            return grey(image, r, x) * cal[x] >= Threshold;
          };
          while (c < c1 && !fg(c)) ++c;
          if (c >= c1) break;
          const int start = c;
          while (c < c1 && fg(c)) ++c;
          if (n < cap) out[n++] = kravik::BlobSlice{start, c};
        }
      }
    }
    // The length tells the scan how many runs the row has; 0 stands for an empty row.
    SetVecLength(runs, n);
    runs = kravik::_blobScanRow(state, &scan);
    if (!runs) return false;
  }
  kravik::_endBlobRescan(state, &rescan);
  void* blobs = kravik::_endBlobScan(state, &scan);
  if (!blobs || VecLength(blobs) == 0) return false;
  // 4. the largest blob is the wafer region
  const kravik::Blob* wafer = nullptr;
  for (int i = 0; i < VecLength(blobs); ++i) {
    const kravik::Blob* b = &vecData<kravik::Blob>(blobs)[i];
    if (!wafer || b->area >= wafer->area) wafer = b;
  }
  void* outer = kravik::_blobPolygon(state, wafer, 0);
  if (!outer) return false;
  TagArr(state, outer, "blobContour");
  AddArrayOverlays(outer, 0, 1, 0, 0, true);
  // pix and obj hold the same contour in pixel and local coordinates; equal indices mean the same
  // point, so both are reordered together.
  XYfArr pix(vecData<XYf>(outer), vecData<XYf>(outer) + VecLength(outer));
  XYfArr obj = PixToLocalXYfArrIn(*this, state, pix, m);
  if (kravik::_errStr(state) || obj.size() < 3) return false;
  // traversed so that the wafer's side (large x) runs towards larger y
  if (Shoelace(obj) < 0) {
    std::reverse(obj.begin(), obj.end());
    std::reverse(pix.begin(), pix.end());
  }
  // 5. the edge section between the corner distances
  const int N0 = static_cast<int>(obj.size());
  const double lp = s - C - w;
  int hiY = 0, loY = 0;
  for (int i = 1; i < N0; ++i) {
    if (obj[static_cast<size_t>(i)].y > obj[static_cast<size_t>(hiY)].y) hiY = i;
    if (obj[static_cast<size_t>(i)].y < obj[static_cast<size_t>(loY)].y) loY = i;
  }
  int end = -1, start = -1;
  // Going backwards from the highest point follows the wafer's side downwards, thanks to the
  // direction set above. The first point at or below lp ends the section; starting at the highest
  // point keeps the opposite side out.
  for (int k = 0; k < N0 && end < 0; ++k) {
    // The remainder of a negative number is negative in C++, hence the second step: 2 - 5 with N0
    // = 10 gives -3 and then 7.
    const int i = ((hiY - k) % N0 + N0) % N0;
    if (obj[static_cast<size_t>(i)].y <= lp) end = i;
  }
  // Going forwards from the lowest point climbs the same side, up to the first point at or above
  // -lp.
  for (int k = 0; k < N0 && start < 0; ++k) {
    const int i = (loY + k) % N0;
    if (obj[static_cast<size_t>(i)].y >= -lp) start = i;
  }
  if (end < 0 || start < 0) return false;
  XYfArr section, sectionPix;
  // The section may wrap past the end of the contour, and the point at end is left out. If start
  // equals end it is empty and the check on N refuses it.
  for (int i = start; i != end; i = (i + 1) % N0) {
    section.push_back(obj[static_cast<size_t>(i)]);
    sectionPix.push_back(pix[static_cast<size_t>(i)]);
  }
  const int N = static_cast<int>(section.size());
  if (N < 2) return false;
  AddOverlayPolygon(sectionPix, "edgeContour", 5, 1, 1, 1, false);
  // 6. the edge line
  void* pts = NewTypedVec(state, kravik::t::XYf, section.data(), N);
  if (!pts) return false;
  XYZf h{0, 0, 0};
  void* idx = nullptr;
  float noise = 0;
  // The fit gets the good fraction as a number of points: 1000 points at 0.4 make 400.
  kravik::robustFitHomlin(state, pts, edge::RoundEven(N * GoodFraction), Risk, FitTolerance, h, &idx, &noise);
  if (kravik::_errStr(state)) return false;
  const double nl = std::hypot(h.x, h.y);
  // Written as a negation so that a NaN length is refused along with zero.
  if (!(nl > 0) || !idx) return false;
  SetFloatValue("FitNoise", noise);
  SetFloatValue("FitFraction", 100.0 * VecLength(idx) / N);
  // With a normal of length 1, a * x + b * y + c is the signed distance from the line in local
  // units, which the fault widths are compared with.
  const double a = h.x / nl, b = h.y / nl, c = h.z / nl;
  // 7., 8. deviations and the line clipped to the band between the corner distances
  std::vector<double> d(static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) d[static_cast<size_t>(i)] = a * section[static_cast<size_t>(i)].x + b * section[static_cast<size_t>(i)].y + c;
  // The first pair is the point of the line nearest the origin, the second a unit vector along the
  // line. A long stretch is taken first and then clipped to the band.
  const Lin2f full = SubLin2f(Lin2f{{static_cast<float>(-c * a), static_cast<float>(-c * b)}, {static_cast<float>(b), static_cast<float>(-a)}},
                              -1000, 1000);
  const Lin2f clipped = ClipLineToRect(full, Box2f{{x0, static_cast<float>(C - s)}, {x1, static_cast<float>(s - C)}});
  XYfArr linePts;
  for (int i = 0; i <= 100; ++i) linePts.push_back(PointOnLin2f(clipped, i / 100.0));
  AddOverlayPolygon(LocalToPixXYfArrIn(*this, state, linePts, m), "edgeLine", 0, 1, 0, 0, false);
  // 9. edge faults: runs of points off the line by more than the width (either side), longer
  // than the length between their first and last point
  std::vector<bool> marked(static_cast<size_t>(N), false);
  // Both comparisons are strict and the length is the straight distance between the end points, so
  // a single point has length 0. For deviations 0, 1.5, 1.8, 1.2, 0 at a width of 1, the run
  // covers the three middle points; spaced 0.6 apart they span 1.2 and count for a length of 1,
  // spaced 0.5 apart they span 1.0 and do not.
  auto faults = [&](double width, double length) {
    int count = 0;
    for (int i = 0; i < N;) {
      if (!(std::fabs(d[static_cast<size_t>(i)]) > width)) {
        ++i;
        continue;
      }
      int j = i;
      while (j + 1 < N && std::fabs(d[static_cast<size_t>(j) + 1]) > width) ++j;
      if (DistXYf(section[static_cast<size_t>(i)], section[static_cast<size_t>(j)]) > length) {
        ++count;
        for (int q = i; q <= j; ++q) marked[static_cast<size_t>(q)] = true;
      }
      i = j + 1;
    }
    return count;
  };
  // The two pairs are counted independently: with the default limits a stretch 2.5 off the line
  // and 3 long counts in both, and so adds 2 to FaultCount. Its points are marked only once for
  // the overlay.
  const int f1 = faults(FaultWid1, FaultLen1), f2 = faults(FaultWid2, FaultLen2);
  SetFloatValue("FaultCount1", f1);
  SetFloatValue("FaultCount2", f2);
  XYfArr faultPix;
  for (int i = 0; i < N; ++i)
    if (marked[static_cast<size_t>(i)]) faultPix.push_back(sectionPix[static_cast<size_t>(i)]);
  if (!faultPix.empty()) AddOverlayPolygon(faultPix, "faultPoints", 5, 1, 1, 2, false);
  // 10. area faults: holes of the wafer region larger than the limit
  int areaFaults = 0;
  // Contour 0 is the outer outline, so the holes are numbered from 1 up to and including the hole
  // count.
  for (int hole = 1; hole <= wafer->holes; ++hole) {
    void* p = kravik::_blobPolygon(state, wafer, hole);
    if (!p) return false;
    // The contour is in pixel coordinates, so AreaMax is an area in pixels, unlike the edge
    // limits, which are in local units.
    if (std::fabs(kravik::_polygonArea2f(state, p)) > AreaMax) {  // whichever way holes run
      ++areaFaults;
      TagArr(state, p, "areaFaults");
      AddArrayOverlays(p, 0, 1, 0, 0, true);
    }
  }
  SetFloatValue("AreaFaultCount", areaFaults);
  SetFloatValue("FaultCount", f1 + f2 + areaFaults);
  return true;
}

}  // namespace zyl
