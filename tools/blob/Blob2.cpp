/*
 * Finds blobs inside the union of the active ROI polygons, measures them in the tool's local
 * coordinates and keeps those that pass the feature limits. Execute hands Core to
 * blob::RunWrapped. Core clips and joins the polygons, thresholds the image inside them, then
 * measures and filters blob by blob in one loop. Ranking by contour area needs the full list of
 * kept blobs, so the indexed results, the highlighted contour and ChildSystem are set after that
 * loop. DefineItems and Core build the result names separately through Indexed, so the names and
 * the start index 0 have to agree in both.
 */
#include "tools/blob/Blob2.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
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


// One blob's measures, held from the measuring loop until the ranking. Lengths, areas and angles
// come from contours already mapped by PixToLocalArr, so they are in local units.
struct TMeasured {
  // The smoothed outer contour in pixels, held by pointer and not copied: the array must stay
  // alive until the largest blob is drawn after the loop.
  void* PixelPolygon = nullptr;
  double Area = 0, BlobArea = 0, Perimeter = 0, Circularity = 0;
  double Major = 0, Minor = 0, Angle = 0, AngleDeg = 0, AxisRatio = 0, Length = 0, Width = 0;
  double MinHole = 0, MaxHole = 0;
  XYf Center{0, 0};
  int Holes = 0;
  float Intensity = 0;
};

}  // namespace

// The contour area limits go by the key "Range" in this tool; the other groups keep the key of the
// base class.
const char* TBlob2::LimitGroupKey(int group) const {
  return group == lgContourArea ? "Range" : TPolygonBlobTool::LimitGroupKey(group);
}

void TBlob2::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  AddFloatResult("Count", "Number", 0, "");
  AddFloatResult("Coverage", "Coverage", 1, "");
  AddFloatResult("MaxArea", "Largest area", 2, "");
  AddFloatResult("MaxBlobArea", "Largest blob area", 2, "");
  AddFloatResult("TotalArea", "Total blob area", 2, "");
  AddFloatResult("Intensity", "Intensity", 1, "");
  AddPointResult("CenterOfGravity", "Center of gravity", 2, "");
  AddFloatResult("Angle", "Angle", 2, "");
  AddXYArrayResult("AllCenters", "All centers", 2, "");
  // Suffixes run from 0, and Core writes with the same range, so slot 0 belongs to the blob with
  // the largest contour area. A pass that keeps three blobs writes slots 0, 1 and 2 and leaves the
  // others alone.
  for (int i = 0; i < kIndexedBlobs; ++i) {
    AddFloatResult(Indexed("ContourArea", i), Indexed("Contour area", i), 2, "");
    AddFloatResult(Indexed("ContourLength", i), Indexed("Contour length", i), 2, "");
    AddFloatResult(Indexed("BlobArea", i), Indexed("Blob area", i), 2, "");
    AddFloatResult(Indexed("HoleCount", i), Indexed("No of holes", i), 0, "");
    AddFloatResult(Indexed("Intensity", i), Indexed("Intensity", i), 1, "");
    AddPointResult(Indexed("CenterOfGravity", i), Indexed("Center of gravity", i), 2, "");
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
  items.AddItem("AllBlobs", true, 0x8000);
  items.AddItem("AllHoles", true, 0x8B);
  items.AddItem("MaxContour", true, 0xFFFF);
  items.AddItem("CenterOfGravity", true, 0xFF00FF);
  items.AddItem("AllCenters", true, 0xFFFF);
  items.AddItem("Error", true, 0xFF);
  items.AddItem("MajorAxis", true, 0x8000);
  items.AddItem("MinorAxis", true, 0xFF);
  items.AddItem("BoundingBox", false, 0xFF0000);
  items.AddItem("CenterAxes", false, 0x80);
  AddPolygonActions("Shift+Ctrl+");
}

void TBlob2::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadPolygons(store, section);
  ReadThreshold(store, section);
  ReadLimits(store, section);
  SmoothFactor = store.ReadInteger(section, "SmoothFactor", SmoothFactor);
  Morph = store.ReadString(section, "Morph", Morph);
  ActiveSobel = store.ReadBool(section, "ActiveSobel", ActiveSobel);
  RotateChildRef = store.ReadBool(section, "RotateChildRef", false);
  ReadDialogSettings(store, section);
  // Runs last, when the polygons and dialog settings of this section have been read.
  ReadPolygonFileAtStartup();
}

void TBlob2::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WritePolygons(store, section);
  WriteThreshold(store, section);
  WriteLimits(store, section);
  store.WriteInteger(section, "SmoothFactor", SmoothFactor);
  store.WriteString(section, "Morph", Morph);
  store.WriteBool(section, "ActiveSobel", ActiveSobel);
  store.WriteBool(section, "RotateChildRef", RotateChildRef);
  WriteDialogSettings(store, section);
}

bool TBlob2::Execute(void* image) {
  blob::TWrapperOptions options;
  return blob::RunWrapped(*this, image, options, [this](void* img, XYf& marker) { return Core(img, marker); });
}

// Returns false when the ROI is absent or unusable, when a library call fails and when no blob
// passes the limits. The ROI cases also leave a status text that tells them apart.
bool TBlob2::Core(void* image, XYf& marker) {
  kravik::ArrState state = this->ArrState;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return false;
  // Set ahead of the ROI checks, so the caller gets the pixel position of the local origin on
  // those early returns too.
  marker = LocalToPixPoint(*this, state, XYf{0, 0});
  if (Polygons.Count() == 0) {
    SetStatusText("No ROI defined");
    return false;
  }
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  std::vector<void*> rois;
  double roiArea = 0;
  for (int i = 0; i < Polygons.Count(); ++i) {
    // Inactive polygons are passed over, but one bad active polygon ends the whole run. The
    // messages count from 1, so list index 0 is reported as polygon 1.
    if (!Polygons.GetActive(i)) continue;
    void* local = blob::NewXYfVec(state, Polygons.GetPoints(i));
    if (!local) return false;
    if (kravik::_polygonArea2f(state, local) == 0) {
      SetStatusText(FormatInt("Degenerate ROI polygon %d", i + 1));
      return false;
    }
    void* pix = LocalToPixArr(*this, state, local);
    void* clipped = pix ? blob::ClipPolygonToImage(state, pix, rows, cols) : nullptr;
    if (!clipped) return false;
    // The area is tested a second time because clipping can leave nothing of a polygon that was
    // sound before; the different text shows which of the two happened.
    if (kravik::_polygonArea2f(state, clipped) == 0) {
      SetStatusText(FormatInt("ROI polygon %d outside image", i + 1));
      return false;
    }
    rois.push_back(clipped);
    // The clipped outline is in pixels and the blob areas are in local units, so it is mapped back
    // before its area goes into the divisor of Coverage.
    if (void* back = PixToLocalArr(*this, state, clipped)) roiArea += kravik::_polygonArea2f(state, back);
  }
  if (rois.empty()) {
    SetStatusText("No non-empty polygons defined");
    return false;
  }
  // the axes of the first polygon, or of every one while the frame shows the polygons
  for (size_t j = 0; j < (AxesForEveryPolygon() ? rois.size() : 1); ++j) {
    XYf c;
    kravik::_polygonCenterOfGravity2f(state, rois[j], &c);
    const XYf* p = kravik::vecData<XYf>(rois[j]);
    const double a = kravik::vecLen(rois[j]) > 1 ? std::atan2(p[1].y - p[0].y, p[1].x - p[0].x) : 0;
    const M33f system = MulM33f3(GetReferenceSystem(), TranslationM33f(-c.x, -c.y), RotationM33f(-a));
    DrawAxesOf(system, "CenterAxes." + std::to_string(j + 1), -3, 30);
  }
  // Joining the polygons into one blob set lets the scan treat overlapping polygons as a single
  // region, so a blob in the overlap is not found twice.
  void* roi = blob::UnionPolygonBlobs(state, rois, space);
  if (!roi || kravik::_errStr(state)) return false;
  blob::DrawSetContours(*this, state, roi, "ROI", "ROIHoles");

  const float min = MinThreshold();
  const float max = MaxThreshold();
  const blob::TThresholdWindow window = blob::MakeWindow(min, max, MaxInclusive, ActiveSobel);
  void* blobs = blob::ScanBlobSet(state, image, roi, window, InvertThreshold, Morph, space);
  if (!blobs || kravik::_errStr(state)) return false;

  if (TOverlay* o = Overlay()) {
    o->vertexStyle = 0;
    o->SetPenStyle(0);
  }
  std::vector<TMeasured> kept;
  double maxArea = 0, total = 0;
  const kravik::Blob* b = kravik::vecData<kravik::Blob>(blobs);
  for (int i = 0; i < kravik::vecLen(blobs); ++i) {
    TMeasured m;
    // Contour 0 is the outer outline; the holes follow as contours 1 to b[i].holes.
    void* outer = kravik::_blobPolygon(state, &b[i], 0);
    void* p = outer ? kravik::_polygonSmooth(state, outer, SmoothFactor) : nullptr;
    void* q = p ? PixToLocalArr(*this, state, p) : nullptr;
    if (!q) return false;
    m.PixelPolygon = p;
    // The library area can be negative, depending on the direction in which the contour runs, so
    // the magnitude is taken.
    m.Area = std::fabs(kravik::_polygonArea2f(state, q));
    // the length is taken through the border pixels' centres: along the pixel edges a slanted
    // or round outline is a staircase, about 4/pi too long
    void* border = kravik::_blobBorderPolygon(state, &b[i], 0);
    void* bs = border ? kravik::_polygonSmooth(state, border, SmoothFactor) : nullptr;
    void* bl = bs ? PixToLocalArr(*this, state, bs) : nullptr;
    if (!bl) return false;
    m.Perimeter = kravik::_polygonPerimeter2f(state, bl);
    // A circle gives 1 and other shapes less: a square of side 10 has 4 * pi * 100 / 1600, about
    // 0.785. A zero perimeter gives 0 instead of a division by zero.
    m.Circularity = m.Perimeter != 0 ? 4 * kPi * m.Area / (m.Perimeter * m.Perimeter) : 0;
    m.Intensity = blob::BlobMeanIntensity(b[i], image);
    double area = 0;
    // When no axes can be found the centre still comes from the centre of gravity, and zero axes
    // with angle 0 make the ratio 0 and the box parallel to the coordinate axes.
    if (!kravik::_polygonAxes2f(state, q, &m.Center, &area, &m.Major, &m.Minor, &m.Angle)) {
      kravik::_polygonCenterOfGravity2f(state, q, &m.Center);
      m.Major = m.Minor = m.Angle = 0;
    }
    m.AngleDeg = m.Angle * 180 / kPi;
    m.AxisRatio = m.Minor != 0 ? m.Major / m.Minor : 0;
    const XYf u{static_cast<float>(std::cos(m.Angle)), static_cast<float>(std::sin(m.Angle))};
    const XYf v{-u.y, u.x};
    // Extents along the major axis (s) and across it (t), measured from the centre. Starting at 0
    // is right because the centre of gravity lies between the contour's extremes in each
    // direction. With angle 0, centre (5, 2) and corners from (0, 0) to (10, 4), s runs from -5 to
    // 5 and t from -2 to 2, so Length is 10 and Width 4.
    double s0 = 0, s1 = 0, t0 = 0, t1 = 0;
    const XYfArr qp = blob::XYfArrOf(q);
    for (const XYf& pt : qp) {
      const double dx = pt.x - m.Center.x, dy = pt.y - m.Center.y;
      const double s = dx * u.x + dy * u.y, t = dx * v.x + dy * v.y;
      s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
    }
    m.Length = s1 - s0;
    m.Width = t1 - t0;
    m.Holes = b[i].holes;
    // The smallest hole starts at a huge value so that the first hole replaces it; a blob without
    // holes has both extremes put back to 0 below.
    double holes = 0, smallest = 3.4e38, largest = 0;
    std::vector<void*> holeContours;
    for (int h = 1; h <= b[i].holes; ++h) {
      void* hp = kravik::_blobPolygon(state, &b[i], h);
      void* hs = hp ? kravik::_polygonSmooth(state, hp, SmoothFactor) : nullptr;
      void* hl = hs ? PixToLocalArr(*this, state, hs) : nullptr;
      if (!hl) return false;
      const double ha = std::fabs(kravik::_polygonArea2f(state, hl));
      holes += ha, smallest = std::min(smallest, ha), largest = std::max(largest, ha);
      holeContours.push_back(kravik::_blobContour(state, &b[i], h));
    }
    if (b[i].holes == 0) smallest = largest = 0;
    m.MinHole = smallest, m.MaxHole = largest;
    // For example, a contour area of 100 with holes of 10 and 5 gives a blob area of 85, a
    // smallest hole of 5 and a largest of 10.
    m.BlobArea = m.Area - holes;
    if (kravik::_errStr(state)) return false;

    // The rows are indexed by limit group, so their order must follow the lg constants. Each row
    // is a low and a high value: a single measure appears twice, and hole area gives its smallest
    // and largest hole.
    const double values[lgCount][2] = {{m.Area, m.Area},           {m.BlobArea, m.BlobArea},
                                       {double(m.Holes), double(m.Holes)}, {m.MinHole, m.MaxHole},
                                       {m.Intensity, m.Intensity}, {m.Circularity, m.Circularity},
                                       {m.AxisRatio, m.AxisRatio}, {m.AngleDeg, m.AngleDeg},
                                       {m.Length, m.Length},       {m.Width, m.Width}};
    bool accepted = true;
    // Stops at the first group that fails. A rejected blob is neither drawn nor counted in the
    // totals.
    for (int g = 0; g < lgCount && accepted; ++g) accepted = Limits[g].Passes(values[g][0], values[g][1]);
    if (!accepted) continue;

    // drawing
    kravik::_tagArr(state, p, "AllBlobs");
    AddArrayOverlays(p, 0, 1, 0, 0, true);
    if (TOverlay* o = Overlay()) {
      const XYf cp = LocalToPixPoint(*this, state, m.Center);
      if (TOverlayPolygon* mk = o->AddMarker(cp, 4, OverlayItemColor("AllCenters"), 4)) NameItem(mk, "AllCenters");
      for (int axis = 0; axis < 2; ++axis) {
        // Axis 0 is drawn along the blob's angle and axis 1 a quarter turn further, each from the
        // centre with its axis length.
        const double a = m.Angle + axis * kPi / 2;
        const double len = axis == 0 ? m.Major : m.Minor;
        const Lin2f l{m.Center, {static_cast<float>(std::cos(a) * len), static_cast<float>(std::sin(a) * len)}};
        const Lin2f lp = LocalToPixLine(*this, state, l);
        const char* item = axis == 0 ? "MajorAxis" : "MinorAxis";
        SetItemStyle(item, 0, 1, 14, 3);
        if (TOverlayPolygon* lm = o->AddLineMarkers(&lp, 1, 0, 1)) NameItem(lm, item);
      }
      // Rotation comes before translation because the box corners are given relative to the
      // centre. With angle 90 degrees and centre (100, 50), the corner (5, 2) turns to (-2, 5) and
      // lands on (98, 55).
      const M33f place = MulM33f(RotationM33f(m.Angle), TranslationM33f(m.Center.x, m.Center.y));
      XYfArr box = {{float(s1), float(t1)}, {float(s0), float(t1)}, {float(s0), float(t0)}, {float(s1), float(t0)}};
      for (XYf& c : box) c = TransformXYf(c, place);
      AddOverlayPolygon(LocalToPixXYfArr(*this, state, box), "BoundingBox", 4, 1, 0, 0, true);
      o->vertexStyle = 0;
      o->SetPenStyle(0);
    }
    for (void* hc : holeContours)
      if (hc) {
        kravik::_tagArr(state, hc, "AllHoles");
        AddArrayOverlays(hc, 0, 1, 0, 0, true);
      }
    maxArea = std::max(maxArea, m.Area);
    total += m.Area;
    kept.push_back(m);
  }
  const int count = static_cast<int>(kept.size());
  SetFloatValue("MaxBlobArea", maxArea);
  SetFloatValue("TotalArea", total);
  SetFloatValue("Count", count);
  // The share of the ROI in percent, taken from contour areas with their holes included: 50 in a
  // ROI of 200 gives 25.
  SetFloatValue("Coverage", roiArea != 0 ? total * 100 / std::fabs(roiArea) : 0);

  void* areas = kravik::_newVecAlign(state, kravik::t::Float, count, count, 0);
  if (!areas) return false;
  for (int i = 0; i < count; ++i) kravik::vecData<float>(areas)[i] = static_cast<float>(kept[static_cast<size_t>(i)].Area);
  // The sort gives indices in ascending order, so the loops below read them from the end. Areas 5,
  // 20, 10 give the indices 0, 2, 1, read back as 1, 2, 0.
  void* order = kravik::_indSortVec(state, areas);
  if (!order) return false;
  const int32_t* idx = kravik::vecData<int32_t>(order);
  XYfArr centers;
  // All kept blobs enter this list, also those beyond the indexed slots, and in the same order.
  for (int j = 0; j < count; ++j) centers.push_back(kept[static_cast<size_t>(idx[count - 1 - j])].Center);
  SetXYArrayValue("AllCenters", centers);
  for (int j = 0; j < std::min(count, kIndexedBlobs); ++j) {
    const TMeasured& m = kept[static_cast<size_t>(idx[count - 1 - j])];
    if (j == 0) {
      SetItemStyle("MaxContour", 0, 1, 0, 1);
      kravik::_tagArr(state, m.PixelPolygon, "MaxContour");
      AddArrayOverlays(m.PixelPolygon, 0, 1, 0, 1, true);
      if (TOverlay* o = Overlay()) {
        const XYf c = LocalToPixPoint(*this, state, m.Center);
        if (TOverlayPolygon* mk = o->AddMarker(c, 4, OverlayItemColor("CenterOfGravity"), 4))
          NameItem(mk, "CenterOfGravity");
      }
      SetFloatValue("MaxArea", m.Area);
      SetFloatValue("Intensity", m.Intensity);
      SetFloatValue("Angle", m.AngleDeg);
      SetPointValue("CenterOfGravity", m.Center);
      // Shifts the blob's centre to the origin of the offered system; the optional rotation
      // follows, so it turns about that centre. A pass without blobs does not touch ChildSystem.
      ChildSystem = MulM33f(GetReferenceSystem(), TranslationM33f(-m.Center.x, -m.Center.y));
      if (RotateChildRef) ChildSystem = MulM33f(ChildSystem, RotationM33f(-m.Angle));
    }
    SetFloatValue(Indexed("ContourArea", j), m.Area);
    SetFloatValue(Indexed("ContourLength", j), m.Perimeter);
    SetFloatValue(Indexed("BlobArea", j), m.BlobArea);
    SetFloatValue(Indexed("HoleCount", j), m.Holes);
    SetFloatValue(Indexed("Intensity", j), m.Intensity);
    SetPointValue(Indexed("CenterOfGravity", j), m.Center);
    SetFloatValue(Indexed("MajorAxis", j), m.Major);
    SetFloatValue(Indexed("MinorAxis", j), m.Minor);
    SetFloatValue(Indexed("Circularity", j), m.Circularity);
    SetFloatValue(Indexed("AxisRatio", j), m.AxisRatio);
    SetFloatValue(Indexed("Angle", j), m.AngleDeg);
    SetFloatValue(Indexed("Length", j), m.Length);
    SetFloatValue(Indexed("Width", j), m.Width);
  }
  // Finding nothing counts as a failed run in this tool.
  return count > 0;
}

bool TBlob2::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  bool handled = false;
  // PolygonCommand reports through handled whether the command was one of its own; its return
  // value counts only then.
  const bool ok = PolygonCommand(cmd, answer, handled);
  return handled ? ok : TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
