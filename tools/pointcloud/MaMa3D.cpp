/*
 * Prepares a template of points with normals and searches an ordered cloud for it through the
 * Plenumo library. NormalisePlanePairs turns raw points into a template in its own frame plus
 * numeric bounds, StoreSearchBounds puts the bounds into the settings, and Core hands both to
 * SimulPlaneFinder, so template arrays and bounds have to come from the same normalisation. Core
 * searches a copy of the cloud moved into the tilted box frame, filters the records and carries
 * the poses back to cloud coordinates. With ImportMode set it stores the import region's points
 * and normals and ends before the search.
 */
#include "tools/pointcloud/MaMa3D.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "checker/DynVar.h"
#include "foundation/NumberFormat.h"
#include "foundation/OutsideInput.h"
#include "foundation/Poses.h"
#include "foundation/XInifile.h"
#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {

using namespace geo3d;

namespace {

constexpr TItemColor kMatchColours[8] = {0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x008000, 0x000080, 0x808000, 0x800080};
// The order follows TTemplateArray, because ReadConfig casts the index to that enum. Each key is
// also the document name used for packing and unpacking its array.
constexpr const char* kArrayKeys[4] = {"TemplatePoints0", "TemplateNormals0", "TemplatePoints", "TemplateNormals"};
constexpr const char* kAxis[3] = {"X", "Y", "Z"};

// Pads to two digits: 3 gives "Match[03]", while the result names use "[3]". DefineItems and Core
// both take the overlay name from here so that they agree.
std::string MatchItem(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Match[%2.2d]", k);
  return buf;
}

// An owned copy of an "XYZf" vector (detached from every scope), null for none.
void* OwnedCopy(ArrState state, const void* v) {
  // Anything but an "XYZf" vector gives null, which SetTemplateArray then stores as an empty slot.
  if (!IsArray(v) || IsMatrixArray(v) || ArrElemType(v) != kravik::t::XYZf) return nullptr;
  const int n = VecLength(v);
  void* c = kravik::_newVecAlign(state, kravik::t::XYZf, n, std::max(n, 1), 0);
  if (!c) return nullptr;
  kravik::_unchainArr(state, c);
  std::copy(vecData<XYZf>(v), vecData<XYZf>(v) + n, vecData<XYZf>(c));
  return c;
}

}  // namespace

namespace pc3d {

// Returns a copy, empty for anything but an "XYZf" vector, so a caller can loop over it without a
// type check.
std::vector<XYZf> VecToXYZf(const void* v) {
  if (!IsArray(v) || IsMatrixArray(v) || ArrElemType(v) != kravik::t::XYZf) return {};
  return {vecData<XYZf>(v), vecData<XYZf>(v) + VecLength(v)};
}

int NearestIndex(const std::vector<XYZf>& pts, XYZf p) {
  int best = -1;
  double bd = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const double d = SqrDistXYZf(pts[i], p);
    if (best < 0 || d < bd) {
      best = static_cast<int>(i);
      bd = d;
    }
  }
  return best;
}

// Core passes these settings to the finder without recomputing them, so they have to be stored
// again whenever the template or one of the plane sizes or uncertainties changes.
void StoreSearchBounds(TMaMa3D& tool, const TPlanePairTemplate& t) {
  tool.ScalarMin->Constant = t.ScalarMin;
  tool.ScalarMax->Constant = t.ScalarMax;
  tool.ScalarUncertainty->Constant = t.ScalarUncertainty;
  tool.AlongMin->Constant = t.AlongMin;
  tool.AlongMax->Constant = t.AlongMax;
  tool.AcrossBaseMin->Constant = t.AcrossBaseMin;
  tool.AcrossBaseMax->Constant = t.AcrossBaseMax;
  tool.AcrossScaleMin->Constant = t.AcrossScaleMin;
  tool.AcrossScaleMax->Constant = t.AcrossScaleMax;
}

// Builds a frame with the reference point at the origin, its normal along −x and the search point
// in the half plane y = 0, z > 0. It moves all points into that frame, reference first, and
// derives the bounds from the angle and offset between the two picked patches.
bool NormalisePlanePairs(const std::vector<XYZf>& points, const std::vector<XYZf>& normals, XYZf refPick,
                         XYZf searchPick, const TPlanePairSizes& sz, TPlanePairTemplate& out) {
  const int n = static_cast<int>(points.size());
  if (n <= 1 || static_cast<int>(normals.size()) != n) return false;
  const int c = NearestIndex(points, refPick);
  int d = NearestIndex(points, searchPick);
  // Both picks may land on the same point; the next index is then the search point, wrapping at
  // the end: c = 4 of n = 5 gives d = 0.
  if (c == d) d = (c + 1) % n;
  const XYZf o = points[c], u = points[d], w = normals[c], v = normals[d];
  // a is the reversed reference normal, e is perpendicular to it and to the line between the
  // picks, and f completes the frame. f points along the part of u − o that lies in the reference
  // plane.
  const XYZf a = NegXYZf(w), e = CrossXYZf(SubXYZf(u, o), a), f = CrossXYZf(a, e);
  // Checked before UnitXYZf divides by these lengths. e vanishes when the search point lies
  // straight along the reference normal, which leaves no direction for y and z.
  if (LengthXYZf(a) < 1e-9 || LengthXYZf(e) < 1e-9 || LengthXYZf(f) < 1e-9) return false;
  const M33f B = M33fFromColumns(UnitXYZf(a), UnitXYZf(e), UnitXYZf(f));
  TPlanePairTemplate t;
  t.Reference = c;
  t.Search = d;
  // D: raw x ↦ (x − o)·B.
  const XYZf ob = XYZfMulM33f(o, B);
  // Row-vector layout with the translation in the last row. Since (x − o)·B = x·B − o·B, that row
  // is −o·B and o maps to the origin.
  t.D = M44f{{B.m[0], B.m[1], B.m[2], 0, B.m[3], B.m[4], B.m[5], 0, B.m[6], B.m[7], B.m[8], 0, -ob.x, -ob.y, -ob.z, 1}};
  std::vector<XYZf> p = points, nn = normals;
  // The reference point goes to index 0 and the search point to index 1, normals in step with
  // points. IsNormalisedPlanePairs relies on the reference being first.
  std::swap(p[0], p[c]);
  std::swap(nn[0], nn[c]);
  // With c = 3 and d = 0, the first exchange puts the search point at index 3, so index 3 is what
  // must go to 1.
  const int d2 = d == 0 ? c : d;  // the search point moved with the first exchange
  std::swap(p[1], p[d2]);
  std::swap(nn[1], nn[d2]);
  for (size_t i = 0; i < p.size(); ++i) {
    const XYZf q = SubXYZf(p[i], o);
    const XYZf pn = XYZfMulM33f(q, B), nv = XYZfMulM33f(nn[i], B);
    // Drops points whose normal turns away from the reference normal, which is at −x here. The
    // reference itself has a negative x and so passes and stays first. Normals are rotated but
    // keep their input length.
    if (nv.x < 0.3f) {
      t.Points.push_back(pn);
      t.Normals.push_back(nv);
    }
  }
  // Cosine between the two normals. The lower limit on the divisor covers a zero search normal,
  // and the clamp keeps rounding from pushing acos and the square root below out of range.
  const double cn = std::clamp(static_cast<double>(DotXYZf(w, v)) / std::max(1e-12, double(LengthXYZf(w)) * LengthXYZf(v)), -1.0, 1.0);
  const XYZf ou = SubXYZf(u, o);
  // Splits the offset to the search point into h, the signed height along the reference normal,
  // and r, the distance within the reference plane. The inner maximum stops rounding from giving a
  // negative square root.
  const double h = DotXYZf(ou, UnitXYZf(w)), r = std::sqrt(std::max(0.0, double(DotXYZf(ou, ou)) - h * h));
  const double rps = sz.RefPlaneSize, sps = sz.SearchPlaneSize, du = sz.DistUncertainty,
               au = sz.AngleUncertaintyDeg * kDegToRad;
  const double s = std::sqrt(std::max(0.0, 1 - cn * cn));
  auto len = [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); };
  // The height range widens with the search patch's size times the cosine, plus the distance
  // uncertainty. With h = 20, cn = 0.5, sps = 10 and du = 5 it runs from 10 to 30.
  t.AlongMin = static_cast<float>(h - sps * cn - du);
  t.AlongMax = static_cast<float>(h + sps * cn + du);
  // g = (s, −cn, 0), y = (0, r, 0), z = (0, 0, 1).
  const double L1 = len(-rps * s, rps * cn + r, 0), L2 = len(rps * s, -rps * cn + r, 0),
               L3 = len(-rps * s, rps * cn + r, rps), L4 = len(rps * s, -rps * cn + r, rps);
  const double span = double(t.AlongMax) - t.AlongMin;
  // Slopes of two straight lines over the height range, one from L1 to L2 and one from L3 to L4. A
  // range of nearly zero width gets slope 0 instead of a division by it.
  const double smin = std::fabs(span) > 1e-9 ? (L2 - L1) / span : 0, smax = std::fabs(span) > 1e-9 ? (L4 - L3) / span : 0;
  t.AcrossScaleMin = static_cast<float>(smin);
  t.AcrossScaleMax = static_cast<float>(smax);
  // The base is the line's value at height 0, lowered or raised by rps. With cn = 1, r = 40, rps =
  // 10 and heights 5 to 35, L1 = 50 and L2 = 30: the slope is −0.667 and the base 43.33, which
  // gives 40 at height 5 and 20 at height 35, each 10 below L1 and L2.
  t.AcrossBaseMin = static_cast<float>(L2 - smin * t.AlongMax - rps);
  t.AcrossBaseMax = static_cast<float>(L4 - smax * t.AlongMax + rps);
  const double theta = std::acos(cn);
  // Cosine falls as the angle grows, so the two ends usually need exchanging: 60° with 5°
  // uncertainty gives 0.4226 to 0.5736.
  double lo = std::cos(theta - au), hi = std::cos(theta + au);
  if (hi < lo) std::swap(lo, hi);
  // The angle range then contains 0°, where the cosine peaks between its two ends. For 3° ± 5° the
  // ends give 0.9903 and 0.9994, but the upper bound has to be 1.
  if (theta - au < 0) hi = 1;
  t.ScalarMin = static_cast<float>(lo);
  t.ScalarMax = static_cast<float>(hi);
  t.ScalarUncertainty = static_cast<float>(std::cos(au));
  out = std::move(t);
  return true;
}

bool ReadPlanePairFile(const std::string& path, std::vector<XYZf>& points, std::vector<XYZf>& normals) {
  std::ifstream in(path);
  if (!in) return false;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  size_t count = 0;
  // Lines of only blanks, tabs or carriage returns are not counted, so blank lines after the last
  // point do no harm.
  for (const std::string& l : lines) count += l.find_first_not_of(" \t\r") != std::string::npos;
  std::vector<XYZf> p, nrm;
  for (size_t i = 0; i < count && i < lines.size(); ++i) {
    std::istringstream ss(lines[i]);
    // Parses "." as the decimal point under any global locale, matching what WritePlanePairFile
    // puts out.
    ss.imbue(std::locale::classic());
    XYZf a, b;
    // Values after the sixth are ignored. A failure here returns before the outputs are assigned,
    // so the caller's vectors keep their contents.
    if (!(ss >> a.x >> a.y >> a.z >> b.x >> b.y >> b.z)) return false;
    p.push_back(a);
    nrm.push_back(b);
  }
  if (p.empty()) return false;
  points = std::move(p);
  normals = std::move(nrm);
  return true;
}

bool WritePlanePairFile(const std::string& path, const std::vector<XYZf>& points, const std::vector<XYZf>& normals,
                        std::string* why) {
  // The loop inside stops at the shorter of the two vectors, so each line holds a point with its
  // own normal.
  return WriteFileAtomic(path, [&](std::ostream& out) {
    // "." whatever the locale.
    for (size_t i = 0; i < points.size() && i < normals.size(); ++i)
      out << FormatNumber("%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f\n", points[i].x, points[i].y, points[i].z,
                          normals[i].x, normals[i].y, normals[i].z);
    return true;
  }, why);
}

// Tests for the mark that NormalisePlanePairs leaves on unit normals. The size checks come first
// because elements 0 are read after them.
bool IsNormalisedPlanePairs(const std::vector<XYZf>& points, const std::vector<XYZf>& normals) {
  return points.size() >= 2 && normals.size() >= 2 && SameXYZf(points[0], {0, 0, 0}, 1e-3f) &&
         SameXYZf(normals[0], {-1, 0, 0}, 1e-3f);
}

}  // namespace pc3d

// OwnedCopy detaches these arrays from the scopes of ArrState, so they have to be deleted here.
TMaMa3D::~TMaMa3D() {
  for (void* a : template_)
    if (a) kravik::_delArr(ArrState, a);
  for (void* a : import_)
    if (a) kravik::_delArr(ArrState, a);
}

// The old array is released before the copy is made, so the argument must not be the array already
// held in this slot.
void TMaMa3D::SetTemplateArray(TTemplateArray which, const void* vector) {
  if (template_[which]) kravik::_delArr(ArrState, template_[which]);
  template_[which] = OwnedCopy(ArrState, vector);
}

void TMaMa3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  ArrayErrorFails = true;
  Center = AddDynXYZf({0, 0, 0}, "Center", true);
  Size = AddDynXYZf({100, 100, 100}, "Size", true);
  Angle = AddDynXYZf({0, 0, 0}, "Angle", true);
  Tilt = AddDynXYZf({0, 0, 0}, "Tilt", true);
  DeclareAxisLength();
  RefPlaneSize = AddDynFloat("RefPlaneSize", true, 10);
  SearchPlaneSize = AddDynFloat("SearchPlaneSize", true, 10);
  DistUncertainty = AddDynFloat("DistUncertainty", true, 5);
  AngleUncertainty = AddDynFloat("AngleUncertainty", true, 5);
  ScalarMin = AddDynFloat("ScalarMin", false, 0);
  ScalarMax = AddDynFloat("ScalarMax", false, 0);
  ScalarUncertainty = AddDynFloat("ScalarUncertainty", false, 0);
  AlongMin = AddDynFloat("AlongMin", false, 0);
  AlongMax = AddDynFloat("AlongMax", false, 0);
  AcrossBaseMin = AddDynFloat("AcrossBaseMin", false, 0);
  AcrossBaseMax = AddDynFloat("AcrossBaseMax", false, 0);
  AcrossScaleMin = AddDynFloat("AcrossScaleMin", false, 0);
  AcrossScaleMax = AddDynFloat("AcrossScaleMax", false, 0);
  Stride = AddDynInt(5, "Stride", true);
  NormalSize = AddDynFloat("NormalSize", true, 5);
  Epsilon = AddDynFloat("Epsilon", true, 3);
  MinMatchRatio = AddDynFloat("MinMatchRatio", true, 40);
  MaxNoDataRatio = AddDynFloat("MaxNoDataRatio", true, 40);
  MaxOverlapRatio = AddDynFloat("MaxOverlapRatio", true, 40);
  MaxUnderlapRatio = AddDynFloat("MaxUnderlapRatio", true, 40);
  KillRadius = AddDynFloat("KillRadius", true, 50);
  RefPlanePoint = AddDynXYZf({0, 0, 0}, "RefPlanePoint", false);
  SearchPlanePoint = AddDynXYZf({0, 0, 0}, "SearchPlanePoint", false);
  NormalAreaSize2 = AddDynInt(5, "NormalAreaSize2", false);
  // Declared one by one rather than through DeclareRoi, which would also add contrast settings.
  // RoiParams tests those pointers before it uses them.
  ImportRoi.ROIType = AddDynInt(0, "ROIType2", true);
  ImportRoi.Center = AddDynXYZf({0, 0, 0}, "Center2", true);
  ImportRoi.Size = AddDynXYZf({100, 100, 100}, "Size2", true);
  ImportRoi.Angle = AddDynXYZf({0, 0, 0}, "Angle2", true);
  ImportRoi.Length = AddDynFloat("Length2", true, 100);
  ImportRoi.Radii = AddDynXYf({20, 30}, "Radii2", true);
  ImportRoi.Sector = AddDynXYf({0, 360}, "Sector2", true);
  ImportRoi.Radius = AddDynFloat("Radius2", true, 30);
  ImportRoi.Decimation = AddDynInt(1, "Decimation2", true);
  ActiveMaxMatches = AddDynBool(false, "ActiveMaxMatches");
  MaxMatches = AddDynInt(16, "MaxMatches", true);
  ActiveMinQuality = AddDynBool(false, "ActiveMinQuality");
  MinQuality = AddDynFloat("MinQuality", true, 200);
  for (int k = 0; k < 3; ++k) {
    const std::string a = kAxis[k];
    ActiveMinPos[k] = AddDynBool(false, "ActiveMin" + a + "Pos");
    MinPos[k] = AddDynFloat("Min" + a + "Pos", true, 0);
    ActiveMaxPos[k] = AddDynBool(false, "ActiveMax" + a + "Pos");
    MaxPos[k] = AddDynFloat("Max" + a + "Pos", true, 100);
  }
  for (int k = 0; k < 3; ++k) {
    const std::string a = kAxis[k];
    ActiveMinAng[k] = AddDynBool(false, "ActiveMin" + a + "Ang");
    MinAng[k] = AddDynFloat("Min" + a + "Ang", true, -90);
    ActiveMaxAng[k] = AddDynBool(false, "ActiveMax" + a + "Ang");
    MaxAng[k] = AddDynFloat("Max" + a + "Ang", true, 90);
  }
  ShowAll = AddDynBool(true, "ShowAll");
  MaxSeconds = AddDynFloat("MaxSeconds", true, 10);
  ViewConfigXML = AddDynString("", "ViewConfigXML", false);
  ImportFileName = AddDynString("", "ImportFileName", false);
  OverlayItems().AddItem("ROI", true, kBlue);
  // Eight colours serve sixteen items, so matches 1 and 9 share one.
  for (int k = 1; k <= kShown; ++k) OverlayItems().AddItem(MatchItem(k), true, kMatchColours[(k - 1) % 8]);
  DeclareAxisItems(false, false, true);
  AddFloatResult("MatchCount", "Match count", 0, "");
  AddFloatResult("MatchCountRaw", "Match count raw", 0, "");
  AddFloatResult("TemplatePoints0", "Initial template points", 0, "");
  AddFloatResult("TemplatePoints", "Used template points", 0, "");
  // The slots are fixed in advance; Core writes only those for which it has a match.
  for (int k = 1; k <= kShown; ++k) {
    const std::string sfx = "[" + std::to_string(k) + "]";
    AddFloatResult("Quality" + sfx, "Quality" + sfx, 2, "");
    AddFloatResult("MatchPercent" + sfx, "Match percentage" + sfx, 2, "");
    AddFloatResult("NoDataPercent" + sfx, "No data percent" + sfx, 2, "");
    AddFloatResult("OverlapPercent" + sfx, "Overlap percent" + sfx, 2, "");
    AddFloatResult("UnderlapPercent" + sfx, "Underlap percent" + sfx, 2, "");
    AddPoint3DResult("Position" + sfx, "Position" + sfx, 2, "");
    AddPoint3DResult("Angle" + sfx, "Angle" + sfx, 2, "");
  }
}

void TMaMa3D::ReadConfig(IXInifile& store, const std::string& section) {
  TPointCloud3DTool::ReadConfig(store, section);
  for (int i = 0; i < 4; ++i) {
    void* a = pc3d::UnpackArrayText(ArrState, store.ReadString(section, kArrayKeys[i], ""), kArrayKeys[i]);
    // An absent, empty or unreadable entry leaves the slot as it was.
    if (!a) continue;
    SetTemplateArray(static_cast<TTemplateArray>(i), a);
    // SetTemplateArray made its own copy, and UnpackArrayText returns an array detached from its
    // scope, so this one must be deleted here.
    kravik::_delArr(ArrState, a);
  }
}

void TMaMa3D::WriteConfig(IXInifile& store, const std::string& section) {
  TPointCloud3DTool::WriteConfig(store, section);
  for (int i = 0; i < 4; ++i)
    store.WriteString(section, kArrayKeys[i], pc3d::PackedArrayText(ArrState, template_[i], kArrayKeys[i]));
}

// Checks library, settings and image in that order, then either imports or searches. Library
// errors leave through the exception that Check throws, the other failures through false.
bool TMaMa3D::Core() {
  if (!LibraryAvailable()) return false;
  if (!DynParamsValid()) return InvalidInput();
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!IsArray(cloud)) {
    SetStatusText("No image");
    return false;
  }
  if (!IsMatrixArray(cloud)) {
    SetStatusText("Not an ordered point cloud");
    return false;
  }
  if (ArrElemType(cloud) != kravik::t::XYZWVf) {
    SetStatusText("Invalid image type: only 5-element pixels supported");
    return false;
  }
  if (ImportMode) {
    // Tested separately from LibraryAvailable, because the library can be present without this
    // entry.
    if (!Plenumo->CalculateNormals) {
      ReportError(plenumo::EntriesMissingText);
      return false;
    }
    if (!RoiValid(ImportRoi)) return false;
    const TRoiPoses poses = RoiPoses(ImportRoi);
    DrawRoi(ImportRoi, poses);
    // Cleared before the work starts, so that a run ending early leaves no points from an earlier
    // one.
    for (void*& a : import_) {
      if (a) kravik::_delArr(ArrState, a);
      a = nullptr;
    }
    void* runs = CollectRoiRuns3D(ArrState, cloud, RoiParams(ImportRoi, poses, false));
    if (!runs || VecLength(runs) == 0) return false;
    void *pts = nullptr, *nrm = nullptr;
    Check(Plenumo->CalculateNormals(ArrState, cloud, runs, NormalAreaSize2->Value(), &pts, &nrm));
    if (!pts || VecLength(pts) == 0) return false;
    const XYZf centre = PoseOrigin(poses.RoiToGlobal);
    // Only the region's centre is subtracted. The axes stay those of the cloud, which is why the
    // normals need no change.
    for (int i = 0; i < VecLength(pts); ++i) vecData<XYZf>(pts)[i] = SubXYZf(vecData<XYZf>(pts)[i], centre);
    // Detached copies, because ImportPoints and ImportNormals are read after the run.
    import_[0] = OwnedCopy(ArrState, pts);
    import_[1] = OwnedCopy(ArrState, nrm);
    return true;
  }
  // The null type makes Kind() a box. RoiPoses reads just the centre and angle; this partial
  // region must not go to RoiParams, which also reads the radii, sector and length.
  const TRoi3DSettings roi{nullptr, Center, Size, Angle};
  const TRoiPoses poses = RoiPoses(roi);
  // Applied after the move into the box frame, so the tilt turns the cloud about the box centre.
  // The angles are negated because the cloud is turned rather than the template.
  const M43f tilt = MakeM43f(RotationM33fXYZ(DegToRadXYZf(NegXYZf(Tilt->Value())), false), {0, 0, 0});
  const XYZf half = ScaleXYZf(Size->Value(), 0.5f);
  DrawBox3D("ROI", poses.RoiToGlobal, {0, 0, 0}, half);
  const void* used = template_[kUsedPoints];
  // The finder takes points and normals as pairs, so their lengths must agree. The raw arrays have
  // to exist too, although only their point count is used here.
  if (!template_[kRawPoints] || !template_[kRawNormals] || !used || !template_[kUsedNormals] ||
      VecLength(used) != VecLength(template_[kUsedNormals]))
    return false;
  SetFloatValue("TemplatePoints0", VecLength(template_[kRawPoints]));
  SetFloatValue("TemplatePoints", VecLength(used));
  // The search cloud: in the search frame, fourth value 1 strictly inside the box.
  const int rows = MatrRows(cloud), cols = MatrCols(cloud);
  void* search = NewMatrAlign(ArrState, kravik::t::XYZWVf, rows, cols);
  if (!search) return false;
  for (int r = 0; r < rows; ++r) {
    const XYZWVf* src = matrRow<XYZWVf>(cloud, r);
    XYZWVf* dst = matrRow<XYZWVf>(search, r);
    for (int c = 0; c < cols; ++c) {
      const XYZf q = TransformXYZfM43f({src[c].x, src[c].y, src[c].z}, poses.GlobalToRoi);
      // Tested before the tilt, so the box searched is the box drawn. A NaN coordinate fails the
      // comparisons and gets 0.
      const bool in = std::fabs(q.x) < half.x && std::fabs(q.y) < half.y && std::fabs(q.z) < half.z;
      const XYZf t = TransformXYZfM43f(q, tilt);
      // Points outside are marked instead of removed, which keeps the rows and columns of the grid
      // as they were.
      dst[c] = {t.x, t.y, t.z, in ? 1.0f : 0.0f, 0};
    }
  }
  // The search uses the copy, so the image can be let go before the long call. The cloud must not
  // be read after this.
  access.Release();
  int32_t raw = 0;
  void* recs = nullptr;
  // The four ratio settings are percentages and go in as fractions: 40 becomes 0.4.
  Check(Plenumo->SimulPlaneFinder(ArrState, search, used, template_[kUsedNormals], ScalarMin->Value(),
                                  ScalarMax->Value(), ScalarUncertainty->Value(), AlongMin->Value(), AlongMax->Value(),
                                  AcrossBaseMin->Value(), AcrossBaseMax->Value(), AcrossScaleMin->Value(),
                                  AcrossScaleMax->Value(), Stride->Value(), NormalSize->Value(), Epsilon->Value(),
                                  MinMatchRatio->Value() / 100, MaxNoDataRatio->Value() / 100,
                                  MaxOverlapRatio->Value() / 100, MaxUnderlapRatio->Value() / 100, KillRadius->Value(),
                                  MaxSeconds->Value(), &raw, &recs));
  SetFloatValue("MatchCountRaw", raw);
  std::vector<plenumo::TPlanePairMatch> kept;
  // A null record matrix counts as no matches.
  for (int i = 0; recs && i < MatrRows(recs); ++i) {
    plenumo::TPlanePairMatch m;
    // Copies a whole row of floats into the struct, so the row layout and TPlanePairMatch have to
    // agree byte for byte.
    std::memcpy(&m, matrRow<float>(recs, i), sizeof m);
    const float t[3] = {m.Translation.x, m.Translation.y, m.Translation.z};
    const XYZf ang = pc3d::AnglesDeg(m.Rotation, false);
    const float an[3] = {ang.x, ang.y, ang.z};
    // Quality is the negated cost: a cost of −250 is quality 250 and passes a minimum of 200.
    bool ok = !(ActiveMinQuality->Value() && -m.Cost < MinQuality->Value());
    // Limits are inclusive, and inactive ones are skipped. Positions and angles, the latter in
    // degrees, are compared in the tilted search frame.
    for (int k = 0; k < 3 && ok; ++k)
      ok = !(ActiveMinPos[k]->Value() && t[k] < MinPos[k]->Value()) &&
           !(ActiveMaxPos[k]->Value() && t[k] > MaxPos[k]->Value()) &&
           !(ActiveMinAng[k]->Value() && an[k] < MinAng[k]->Value()) &&
           !(ActiveMaxAng[k]->Value() && an[k] > MaxAng[k]->Value());
    if (ok) kept.push_back(m);
  }
  // Cutting drops the records the finder listed last, since filtering kept their order. A negative
  // maximum acts as 0 and leaves nothing.
  if (ActiveMaxMatches->Value() && static_cast<int>(kept.size()) > std::max(0, MaxMatches->Value()))
    kept.resize(static_cast<size_t>(std::max(0, MaxMatches->Value())));
  // Counts the matches after filtering and cutting, which can exceed the kShown ones published
  // below.
  SetFloatValue("MatchCount", static_cast<double>(kept.size()));
  const M43f untilt = InvertM43f(tilt);
  const std::vector<XYZf> tp = pc3d::VecToXYZf(used);
  for (int k = 1; k <= std::min<int>(static_cast<int>(kept.size()), kShown); ++k) {
    const plenumo::TPlanePairMatch& m = kept[static_cast<size_t>(k - 1)];
    const M43f P = MakeM43f(m.Rotation, m.Translation);
    // Poses multiply from left to right: template to search frame, back out of the tilt, then box
    // to cloud.
    const M43f toGlobal = MulM43f3(P, untilt, poses.RoiToGlobal);
    std::vector<XYZf> shown;
    shown.reserve(tp.size());
    for (const XYZf& p : tp) shown.push_back(TransformXYZfM43f(p, toGlobal));
    ScenePoints(shown, MatchItem(k), true);
    const std::string sfx = "[" + std::to_string(k) + "]";
    // At least 1, so an empty total cannot divide by zero. 30 matched of 120 gives 25 percent.
    const double total = std::max(1, m.Total);
    SetFloatValue("Quality" + sfx, -m.Cost);
    SetFloatValue("MatchPercent" + sfx, m.Matched * 100 / total);
    SetFloatValue("NoDataPercent" + sfx, m.NoData * 100 / total);
    SetFloatValue("OverlapPercent" + sfx, m.Overlap * 100 / total);
    SetFloatValue("UnderlapPercent" + sfx, m.Underlap * 100 / total);
    // Position and angle in the search frame (the one the limits apply in).
    SetPoint3DValue("Position" + sfx, m.Translation);
    SetPoint3DValue("Angle" + sfx, pc3d::AnglesDeg(m.Rotation, false));
  }
  // The counts are already published here, so a run without matches still reports 0 before it
  // fails.
  if (kept.empty()) return false;
  const plenumo::TPlanePairMatch& first = kept.front();
  // Tools that refer to this one follow the first kept match, by the same chain as the drawn
  // points.
  ChildReference3D = MulM43f3(MakeM43f(first.Rotation, first.Translation), untilt, poses.RoiToGlobal);
  Draw3DAxes(AxisLengths(), true);
  return true;
}

}  // namespace zyl
