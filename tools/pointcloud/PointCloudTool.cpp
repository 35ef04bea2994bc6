/*
 * Gives the point cloud tools their shared steps: declaring a region's settings, validating them,
 * deriving its poses, collecting points and publishing results. A tool calls DeclareRoi while
 * defining its items, and in a run RoiValid, then RoiPoses, whose result the drawing, collecting
 * and publishing methods take. Collected points are in the region's frame, and the scene and
 * publish methods convert them on the way out. The pc3d functions store arrays as text and convert
 * poses.
 */
#include "tools/pointcloud/PointCloudTool.h"

#include <stdexcept>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "foundation/XVrk2.h"
#include "platform/kravik/KravikPack.h"
#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {

using namespace geo3d;

// 0 is a box, 1 a cylinder sector and 2 a sphere. A missing type setting means a box, and any
// other value, such as −1 or 7, a sphere.
int TRoi3DSettings::Kind() const {
  const int t = ROIType ? ROIType->Value() : 0;
  return t == 0 ? 0 : t == 1 ? 1 : 2;
}

TPointCloud3DTool::~TPointCloud3DTool() = default;

void TPointCloud3DTool::DefineItems() {
  TGeometry3DTool::DefineItems();
  Plenumo = std::make_unique<TPlenumoCApi>();
}

// The suffix s lets one tool hold several regions under distinct names. The order argument only
// decides whether sector or radius is declared first.
void TPointCloud3DTool::DeclareRoi(TRoi3DSettings& roi, const std::string& s, TRoiOrder order, bool decimation,
                                   int type) {
  roi.ROIType = AddDynInt(type, "ROIType" + s, true);
  roi.Center = AddDynXYZf({0, 0, 0}, "Center" + s, true);
  roi.Size = AddDynXYZf({100, 100, 100}, "Size" + s, true);
  roi.Angle = AddDynXYZf({0, 0, 0}, "Angle" + s, true);
  roi.Length = AddDynFloat("Length" + s, true, 100);
  roi.Radii = AddDynXYf({20, 30}, "Radii" + s, true);
  if (order == TRoiOrder::SectorThenRadius) {
    roi.Sector = AddDynXYf({0, 360}, "Sector" + s, true);
    roi.Radius = AddDynFloat("Radius" + s, true, 30);
  } else {
    roi.Radius = AddDynFloat("Radius" + s, true, 30);
    roi.Sector = AddDynXYf({0, 360}, "Sector" + s, true);
  }
  // Null when not wanted; RoiValid then skips its check and RoiParams uses step 1.
  roi.Decimation = decimation ? AddDynInt(1, "Decimation" + s, true) : nullptr;
  roi.ActiveContrast = AddDynBool(false, "ActiveContrast" + s);
  roi.MinContrast = AddDynFloat("MinContrast" + s, true, 5);
  roi.MaxContrast = AddDynFloat("MaxContrast" + s, true, 10000);
}

bool TPointCloud3DTool::LibraryAvailable() {
  // The binding is created in DefineItems, so the pointer is tested as well.
  if (Plenumo && Plenumo->IsAvailable()) return true;
  ReportError(plenumo::MissingText);
  return false;
}

// Library calls return null on success and a message otherwise. Throwing ends the run, so callers
// may read the outputs straight after it.
void TPointCloud3DTool::Check(const char* error) {
  if (error) throw std::runtime_error(error);
}

bool TPointCloud3DTool::IsPointCloud(const void* a, bool ordered, bool fiveOnly) {
  if (!IsArray(a) || (ordered && !IsMatrixArray(a))) return false;
  return ArrElemType(a) == kravik::t::XYZWVf || (!fiveOnly && ArrElemType(a) == kravik::t::XYZf);
}

// Returns false in every case, so that a check can report and leave in one statement.
bool TPointCloud3DTool::InvalidSetting(const std::string& why, const std::string& invalidText) {
  SetStatusText(invalidText + ": " + why);
  return false;
}

bool TPointCloud3DTool::RoiValid(const TRoi3DSettings& roi, const std::string& invalidText) {
  if (roi.Decimation && roi.Decimation->Value() < 1) return InvalidSetting("Decimation below 1", invalidText);
  // Kind() turns unknown types into a sphere, so a region without a radius setting must be refused
  // before its radius is drawn.
  if (!roi.Radius && roi.Kind() == 2) return InvalidSetting("ROIType outside 0 to 1", invalidText);
  return true;
}

// The settings place the region in the reference frame, while RefToRoi goes the other way, hence
// the negated angle and centre. With centre (10, 0, 0) and no angle, (12, 0, 0) becomes (2, 0, 0).
TRoiPoses TPointCloud3DTool::RoiPoses(const TRoi3DSettings& roi) {
  TRoiPoses p;
  p.RefToRoi = MakeM43fRotatedOffset(RotationM33fXYZ(DegToRadXYZf(NegXYZf(roi.Angle->Value())), false),
                                     NegXYZf(roi.Center->Value()));
  // Leads from the cloud into the reference frame and on into the region, so the region follows
  // the reference when that moves.
  p.GlobalToRoi = MulM43f(InvertM43f(GetReference3D()), p.RefToRoi);
  p.RoiToGlobal = InvertM43f(p.GlobalToRoi);
  return p;
}

void TPointCloud3DTool::DrawRoi(const TRoi3DSettings& roi, const TRoiPoses& poses, const std::string& item) {
  switch (roi.Kind()) {
    case 0:
      DrawBox3D(item, poses.RoiToGlobal, {0, 0, 0}, ScaleXYZf(roi.Size->Value(), 0.5));
      break;
    case 1: {
      // The cylinder's axis is the region's x, centred on its origin: length 100 spans −50 to 50.
      const float h = roi.Length->Value() / 2;
      DrawCylinderSector3D(item, poses.RoiToGlobal, {0, 0, 0}, {1, 0, 0}, {-h, h}, roi.Radii->Value(),
                           roi.Sector->Value());
      break;
    }
    default:
      DrawSphere3D(item, poses.RoiToGlobal, {0, 0, 0}, roi.Radius->Value());
      break;
  }
}

// Size, sector, radii and length are read for every kind, so they must be set even for a box.
// Radius, contrast and decimation may be null.
TRoi3DParams TPointCloud3DTool::RoiParams(const TRoi3DSettings& roi, const TRoiPoses& poses, bool contrast) const {
  TRoi3DParams p;
  p.Kind = roi.Kind();
  p.BoxSize = roi.Size->Value();
  p.AngleStart = roi.Sector->Value().x;
  p.AngleEnd = roi.Sector->Value().y;
  p.RadiusMin = roi.Radii->Value().x;
  p.RadiusMax = roi.Radii->Value().y;
  p.Length = roi.Length->Value();
  p.SphereRadius = roi.Radius ? roi.Radius->Value() : 0;
  // The value range applies only if the caller asks for it and the setting exists and is switched
  // on.
  p.UseValueRange = contrast && roi.ActiveContrast && roi.ActiveContrast->Value();
  p.ValueMin = roi.MinContrast ? roi.MinContrast->Value() : 0;
  p.ValueMax = roi.MaxContrast ? roi.MaxContrast->Value() : 0;
  p.Pose = poses.GlobalToRoi;
  p.Step = roi.Decimation ? roi.Decimation->Value() : 1;
  return p;
}

// Returns the points in the region's frame with their fourth and fifth values unchanged. A null
// result from the collector gives an empty vector.
std::vector<XYZWVf> TPointCloud3DTool::CollectRoi(const void* cloud, const TRoi3DSettings& roi,
                                                  const TRoiPoses& poses, bool contrast) {
  std::vector<XYZWVf> out;
  void* c = CollectRoiPoints3D(ArrState, cloud, RoiParams(roi, poses, contrast));
  if (!c) return out;
  // The collected points form a single row, so the column count is the number of points.
  const int n = MatrCols(c);
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const XYZWVf q = matrRow<XYZWVf>(c, 0)[i];
    const XYZf p = TransformXYZfM43f({q.x, q.y, q.z}, poses.GlobalToRoi);
    out.push_back({p.x, p.y, p.z, q.w, q.v});
  }
  kravik::_delArr(ArrState, c);
  return out;
}

// Packs points back into a one-row matrix for library calls; null for no points or when the matrix
// cannot be made.
void* TPointCloud3DTool::PointsRow(const std::vector<XYZWVf>& points) {
  if (points.empty()) return nullptr;
  void* m = NewMatrAlign(ArrState, kravik::t::XYZWVf, 1, static_cast<int>(points.size()));
  if (m) std::copy(points.begin(), points.end(), matrRow<XYZWVf>(m, 0));
  return m;
}

void TPointCloud3DTool::SceneRoiPoints(const std::vector<XYZWVf>& points, const TRoiPoses& poses,
                                       const std::string& item) {
  std::vector<XYZf> g;
  g.reserve(points.size());
  for (const XYZWVf& q : points) g.push_back(TransformXYZfM43f({q.x, q.y, q.z}, poses.RoiToGlobal));
  ScenePoints(g, item, true);
}

void TPointCloud3DTool::SceneRoiPoints(const std::vector<XYZf>& points, const TRoiPoses& poses,
                                       const std::string& item) {
  std::vector<XYZf> g;
  g.reserve(points.size());
  for (const XYZf& q : points) g.push_back(TransformXYZfM43f(q, poses.RoiToGlobal));
  ScenePoints(g, item, true);
}

// Goes back from the region only as far as the reference frame, not to the cloud, before
// LocalToResultPoint3D takes over.
void TPointCloud3DTool::PublishRoiPoint(const std::string& name, XYZf p, const TRoiPoses& poses, bool valid) {
  SetPoint3DValue(name, LocalToResultPoint3D(*this, TransformXYZfM43f(p, InvertM43f(poses.RefToRoi))), valid);
}

void TPointCloud3DTool::PublishRoiLine(const std::string& name, const Lin3f& l, const TRoiPoses& poses, bool valid) {
  SetLine3DValue(name, LocalToResultLine3D(*this, TransformLin3fM43f(l, InvertM43f(poses.RefToRoi))), valid);
}

namespace pc3d {

// Packs the array to bytes and stores them in a named XML document. UnpackArrayText needs the same
// document name and the entry "bytes". A missing array or failed packing gives empty text.
std::string PackedArrayText(ArrState state, void* array, const std::string& docName) {
  if (!IsArray(array)) return "";
  void* bytes = kravik::_packArr(state, array);
  if (!bytes) return "";
  TXVrk2 doc(docName);
  const uint8_t* b = vecData<uint8_t>(bytes);
  doc.Vrk().WriteBinary("", "bytes", TVrkBytes(b, b + VecLength(bytes)));
  kravik::_delArr(state, bytes);
  return doc.GetXml();
}

void* UnpackArrayText(ArrState state, const std::string& text, const std::string& docName) {
  if (text.empty()) return nullptr;
  TXVrk2 doc(docName);
  doc.SetXml(text);
  bool found = false;
  const TVrkBytes bytes = doc.Vrk().ReadBinary("", "bytes", found);
  // Missing or empty data is treated like empty text, so callers test for null only.
  if (!found || bytes.empty()) return nullptr;
  const int n = static_cast<int>(bytes.size());
  void* v = kravik::_newVecAlign(state, kravik::t::uint8, n, n, 0);
  if (!v) return nullptr;
  std::copy(bytes.begin(), bytes.end(), vecData<uint8_t>(v));
  void* a = kravik::_unpackArr(state, v);
  kravik::_delArr(state, v);
  // Detached from the scope, so the caller must delete the array.
  if (a) kravik::_unchainArr(state, a);
  // A failed unpacking is reported by null alone and leaves no error behind in the state.
  kravik::_clearErr(state);
  return a;
}

XYZf AnglesDeg(const M33f& r, bool zyx) { return ScaleXYZf(EulerAnglesFromM33f(r, zyx), kRadToDeg); }

M43f PoseOfM44f(const M44f& m) { return M44fToM43f(m); }

// Widens rows of three to rows of four: the translation at p.m[9] to p.m[11] lands in m.m[12] to
// m.m[14]. The last column stays 0 but for the final 1.
M44f M44fOfPose(const M43f& p) {
  M44f m{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = p.m[3 * i + j];
  m.m[15] = 1;
  return m;
}

}  // namespace pc3d

}  // namespace zyl
