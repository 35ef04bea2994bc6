/*
 * Fits a plane by RANSAC to the cloud points inside a turned box, checks it against limits and
 * derives a reference frame lying on it. The run copies the points out of the image and moves them
 * into box coordinates, where the box is axis-aligned and centred on zero; the fit and the outline
 * of the plane are computed there. Overlays go back to the cloud frame, the reported values to the
 * result frame. Items and results are looked up by the names they were registered under, so the
 * two places must agree.
 */
#include "tools/geometry3d/PlaneFit3D.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "checker/DynVar.h"
#include "checker/RoiExtraction.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "platform/kravik/KravikGeometry.h"
#include "tools/geometry3d/PlaneFits.h"

namespace zyl {

namespace geo3d {

// Collects the corners lying on the plane and the points where it crosses edges, then orders them
// around their mean. For half sizes of 1 and the plane z = 0 no corner qualifies, and the four
// vertical edges each give a point at t = 0.5. A plane that misses the box gives an empty list.
std::vector<XYZf> PlaneBoxPolygon(XYZWf e, XYZf m, XYZf h) {
  std::vector<XYZf> pts;
  // Bits 0, 1 and 2 of the index choose the upper side in x, y and z: corner 5 is (+x, -y, +z).
  auto corner = [&](int i) {
    return XYZf{m.x + ((i & 1) ? h.x : -h.x), m.y + ((i & 2) ? h.y : -h.y), m.z + ((i & 4) ? h.z : -h.z)};
  };
  for (int i = 0; i < 8; ++i)
    if (std::fabs(PlaneSide(corner(i), e)) < 1e-8) pts.push_back(corner(i));
  const XYZf span[3] = {{2 * h.x, 0, 0}, {0, 2 * h.y, 0}, {0, 0, 2 * h.z}};
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) {
      if (i & (1 << axis)) continue;  // each edge once, from its lower corner
      const Lin3f edge{corner(i), span[axis]};
      const float dn = e.x * edge.d.x + e.y * edge.d.y + e.z * edge.d.z;
      // An edge parallel to the plane has no single crossing; if it lies in the plane, the corner
      // loop has already taken its ends. The negated test also skips a NaN.
      if (!(std::fabs(dn) > 1e-8f)) continue;
      const float t = IntersectParamLin3fPlane(e, edge);
      // Both ends are excluded because the corner loop handles them; otherwise a corner on the
      // plane would be added again by the edges meeting there.
      if (t > 0 && t < 1) pts.push_back(PointOnLin3f(edge, t));
    }
  // Up to three points form the same outline in any order, so only larger sets need sorting.
  if (pts.size() > 3) {
    XYZf c{0, 0, 0};
    for (XYZf p : pts) c = AddXYZf(c, p);
    c = ScaleXYZf(c, 1.0 / pts.size());
    // The angle in the coordinate plane that drops the normal's largest component.
    const float ax = std::fabs(e.x), ay = std::fabs(e.y), az = std::fabs(e.z);
    auto angle = [&](XYZf p) {
      const XYZf d = SubXYZf(p, c);
      if (az > ax && az > ay) return std::atan2(d.y, d.x);
      if (ay > ax) return std::atan2(d.z, d.x);
      return std::atan2(d.z, d.y);
    };
    std::sort(pts.begin(), pts.end(), [&](XYZf a, XYZf b) { return angle(a) > angle(b); });
  }
  return pts;
}

}  // namespace geo3d

using namespace geo3d;

void TPlaneFit3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  ColorPlane = 0;
  Center = AddDynXYZf({0, 0, 0}, "Center", true);
  Size = AddDynXYZf({100, 100, 100}, "Size", true);
  Angle = AddDynXYZf({0, 0, 0}, "Angle", true);
  Decimation = AddDynInt(1, "Decimation", true);
  ActiveContrast = AddDynBool(false, "ActiveContrast");
  Contrast = AddDynXYf({5, 10000}, "Contrast", true);
  MaxTries = AddDynInt(1000, "MaxTries", true);
  MinPoints = AddDynInt(150, "MinPoints", true);
  MaxDist = AddDynFloat("MaxDist", true, 1);
  RANSACType = AddDynInt(0, "RANSACType", false);
  RMSFactor = AddDynFloat("RMSFactor", true, 50);
  // The fit limits only decide pass or fail after the plane is found. Their switches start off, so
  // the values beside them have no effect until switched on.
  ActiveMaxFitRMS = AddDynBool(false, "ActiveMaxFitRMS");
  MaxFitRMS = AddDynFloat("MaxFitRMS", true, 0.5f);
  ActiveMinFitPct = AddDynBool(false, "ActiveMinFitPct");
  MinFitPct = AddDynFloat("MinFitPct", true, 60);
  ActiveMinFitPts = AddDynBool(false, "ActiveMinFitPts");
  MinFitPts = AddDynInt(100, "MinFitPts", true);
  // These limits, unlike the fit limits, are handed to the RANSAC search as tests on candidate
  // planes, so they influence which plane is found.
  ActiveMinOriginDist = AddDynBool(false, "ActiveMinOriginDist");
  ActiveMaxOriginDist = AddDynBool(false, "ActiveMaxOriginDist");
  ActiveMinPointDist = AddDynBool(false, "ActiveMinPointDist");
  ActiveMaxPointDist = AddDynBool(false, "ActiveMaxPointDist");
  ActiveDirection = AddDynBool(false, "ActiveDirection");
  MinOriginDist = AddDynFloat("MinOriginDist", true, 5);
  MaxOriginDist = AddDynFloat("MaxOriginDist", true, 10);
  MinPointDist = AddDynFloat("MinPointDist", true, 5);
  MaxPointDist = AddDynFloat("MaxPointDist", true, 10);
  Point = AddDynXYZf({0, 0, 0}, "Point", true);
  MaxAngleDeviation = AddDynFloat("MaxAngleDeviation", true, 5);
  Direction = AddDynXYZf({0, 0, 1}, "Direction", true);
  OverlayItems().AddItem("ROI", true, kBlue);
  OverlayItems().AddItem("Points", false, 0xFFFFFF);
  OverlayItems().AddItem("FittedPoints", false, kYellow);
  OverlayItems().AddItem("Plane", true, kLime);
  AddPlane3DResult("Plane", "Plane", 2, "");
  AddLine3DResult("NormalLine", "NormalLine", 2, "");
  AddFloatResult("RMS", "RMS", 2, "");
  AddFloatResult("PointCount", "Point count", 0, "");
  AddFloatResult("FitCount", "Fit count", 0, "");
  AddFloatResult("FitPercent", "Fit percent", 2, "");
  AddFloatResult("RANSACOK", "RANSAC OK", 0, "");
  AddFloatResult("RANSACBad", "RANSAC bad", 0, "");
  AddFloatResult("RANSACImproved", "RANSAC improved", 0, "");
  AddFloatResult("RANSACLastWeight", "RANSAC last weight", 4, "");
  AddFloatResult("RANSACDeltaWeight", "RANSAC delta weight", 4, "");
  AddFloatResult("OriginDist", "Origin distance", 2, "");
  AddFloatResult("PointDist", "Point distance", 2, "");
  AddPoint3DResult("Point", "Point", 2, "");
  AddFloatResult("AngleDeviation", "Angle deviation", 2, "");
}

namespace {

constexpr int kMaxTries = 10000000;  // about a minute on a large region

bool PointCloud(const void* a) {
  return IsArray(a) && (ArrElemType(a) == kravik::t::XYZWVf || ArrElemType(a) == kravik::t::XYZf);
}

}  // namespace

// An early false return sets no result values, while a plane that breaks a fit limit is still
// reported in full and only the return value and the plane's pass flag tell the difference.
bool TPlaneFit3D::Core() {
  auto invalid = [this] {
    SetStatusText("One or more invalid input parameters");
    return false;
  };
  // Counts a loop or an allocation depends on are checked here.
  if (!DynParamsValid() || Decimation->Value() < 1 || MaxTries->Value() > kMaxTries) return invalid();
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!PointCloud(cloud)) {
    SetStatusText("No image, or wrong image format");
    return false;
  }
  // Poses: incoming frame → box (P), cloud → box (G), result frame → box (C).
  const M43f P = MakeM43fRotatedOffset(RotationM33fXYZ(DegToRadXYZf(NegXYZf(Angle->Value())), false),
                                       NegXYZf(Center->Value()));
  const M43f incoming = GetReference3D();
  // The left factor applies first: cloud to incoming frame, then into the box.
  const M43f G = MulM43f(InvertM43f(incoming), P), Ginv = InvertM43f(G);
  // Without a result reference the results stay in the cloud frame, so C equals G. If the result
  // reference is the tool's own reference, the result frame is the incoming frame and P alone
  // suffices; another tool's frame goes through the cloud first.
  M43f C = G;
  if (TCustomCheckerTool* rr = ResultReference())
    C = rr == Reference() ? P : MulM43f3(rr->ChildReference3D, InvertM43f(incoming), P);
  const M43f D = InvertM43f(C);
  const XYZf size = Size->Value(), H = ScaleXYZf(size, 0.5);
  DrawBox3D("ROI", Ginv, {0, 0, 0}, H);

  TRoi3DParams roi;
  roi.Kind = 0;
  roi.BoxSize = size;
  roi.UseValueRange = ActiveContrast->Value();
  roi.ValueMin = Contrast->Value().x;
  roi.ValueMax = Contrast->Value().y;
  roi.Pose = G;
  roi.Step = Decimation->Value();
  void* collected = CollectRoiPoints3D(ArrState, cloud, roi);
  if (!collected) {
    SetStatusText("No points in ROI");
    return false;
  }
  // The collection is the caller's to free; the box points live in the run's scope.
  const int n = MatrCols(collected);
  // Keeps the same index order as boxPoints, so the fit's indices into the box points also pick
  // the cloud points to draw.
  std::vector<XYZf> inCloud(static_cast<size_t>(n));
  void* boxPoints = NewVecAlign(ArrState, kravik::t::XYZf, n);
  for (int i = 0; i < n; ++i) {
    const XYZWVf q = matrRow<XYZWVf>(collected, 0)[i];
    inCloud[i] = {q.x, q.y, q.z};
    // A failed allocation is only acted on after the loop, once the collected array is freed and
    // the image released.
    if (boxPoints) vecData<XYZf>(boxPoints)[i] = TransformXYZfM43f(inCloud[i], G);
  }
  kravik::_delArr(ArrState, collected);
  access.Release();
  if (!boxPoints) return false;
  ScenePoints(inCloud, "Points", true);

  const int type = RANSACType->Value();
  // Types 0 and 1 fix the weight at 1 and 0; other types take it from the percentage, so 50 gives
  // 0.5.
  const float weight = type == 0 ? 1.0f : type == 1 ? 0.0f : RMSFactor->Value() / 100;
  TPlaneCandidateTest test;
  test.UseMinOriginDist = ActiveMinOriginDist->Value();
  test.UseMaxOriginDist = ActiveMaxOriginDist->Value();
  test.UseMinPointDist = ActiveMinPointDist->Value();
  test.UseMaxPointDist = ActiveMaxPointDist->Value();
  test.UseDirection = ActiveDirection->Value();
  test.MinOriginDist = MinOriginDist->Value();
  test.MaxOriginDist = MaxOriginDist->Value();
  test.MinPointDist = MinPointDist->Value();
  test.MaxPointDist = MaxPointDist->Value();
  test.MaxAngleDeviation = MaxAngleDeviation->Value();
  // G starts from the cloud frame, so the origin is the cloud's and Point and Direction are read
  // as cloud coordinates, not relative to the incoming frame.
  test.Origin = TransformXYZfM43f({0, 0, 0}, G);
  test.Point = TransformXYZfM43f(Point->Value(), G);
  // Sent through as a line so that the direction is turned but not shifted.
  test.Direction = TransformLin3fM43f({{0, 0, 0}, Direction->Value()}, G).d;
  TPlaneFit fit;
  if (!ReadPlaneFit(FitPlaneRansac(ArrState, boxPoints, MaxTries->Value(), MinPoints->Value(), MaxDist->Value(), weight,
                                   test),
                    fit)) {
    SetStatusText("No planes found");
    return false;
  }
  const XYZWf E = fit.Plane;
  const int F = static_cast<int>(fit.Fitted.size());
  std::vector<XYZf> fitted;
  fitted.reserve(fit.Fitted.size());
  for (uint32_t i : fit.Fitted) fitted.push_back(inCloud[i]);
  ScenePoints(fitted, "FittedPoints", true);
  std::vector<XYZf> patch = PlaneBoxPolygon(E, {0, 0, 0}, H);
  for (XYZf& p : patch) p = TransformXYZfM43f(p, Ginv);
  ScenePolyline(patch, "Plane", false, true);  // an open polyline

  // The plane in the result frame, its normal never towards negative z.
  XYZWf plane = TransformPlaneM43f(E, D);
  // Negating all four components keeps the same plane: (0, 0, -1, 5) becomes (0, 0, 1, -5). With z
  // = 0 the sign from the fit stays.
  if (plane.z < 0) plane = {-plane.x, -plane.y, -plane.z, -plane.w};
  const XYZf normal{plane.x, plane.y, plane.z};
  // The mean of all the points in the box, not just the fitted ones; it is then moved along the
  // normal onto the plane to anchor the normal line.
  XYZf centroid{0, 0, 0};
  for (int i = 0; i < n; ++i) centroid = AddXYZf(centroid, vecData<XYZf>(boxPoints)[i]);
  centroid = TransformXYZfM43f(ScaleXYZf(centroid, 1.0 / n), D);
  float t = 0;
  kravik::intersectLin3fPlane({centroid, normal}, plane, t);
  const Lin3f normalLine{PointOnLin3f({centroid, normal}, t), normal};
  const double percent = F * 100.0 / n;
  // A value equal to its limit passes. With 300 of 400 points fitted the percentage is 75, which
  // meets a minimum of 60.
  const bool pass = !(ActiveMaxFitRMS->Value() && MaxFitRMS->Value() < fit.Rms) &&
                    !(ActiveMinFitPct->Value() && percent < MinFitPct->Value()) &&
                    !(ActiveMinFitPts->Value() && F < MinFitPts->Value());
  SetPlane3DValue("Plane", plane, pass);
  SetLine3DValue("NormalLine", normalLine);
  SetFloatValue("RMS", fit.Rms);
  SetFloatValue("PointCount", n);
  SetFloatValue("FitCount", F);
  SetFloatValue("FitPercent", percent);
  SetFloatValue("RANSACOK", fit.Ok);
  SetFloatValue("RANSACBad", fit.Bad);
  SetFloatValue("RANSACImproved", fit.Better);
  SetFloatValue("RANSACLastWeight", fit.BestWeight);
  SetFloatValue("RANSACDeltaWeight", fit.DeltaWeight);
  SetFloatValue("OriginDist", fit.OriginDist);
  SetFloatValue("PointDist", fit.PointDist);
  // Repeats the input parameter, giving the point that PointDist refers to.
  SetPoint3DValue("Point", Point->Value());
  SetFloatValue("AngleDeviation", fit.AngleDeviation);

  // The own reference: z along the normal, origin on the plane below the centroid.
  const Lin3f inCloudLine = TransformLin3fM43f(TransformLin3fM43f(normalLine, C), Ginv);
  const XYZf z = UnitXYZf(inCloudLine.d);
  // No axes can be built from a zero direction; the fit's verdict is still returned, but the child
  // reference is not set here.
  if (SameXYZf(z, {0, 0, 0}, 1e-4)) {
    SetStatusText("Cannot set child reference");
    return pass;
  }
  // Cycling the components gives a helper vector that is parallel to z only when all three are
  // equal, and doubling one component breaks that case. For z = (0, 0, 1), u is (1, 0, 0), y
  // becomes (0, 1, 0) and x (1, 0, 0). The turn about the normal thus depends on z alone, not on
  // the points.
  XYZf u{z.z, z.x, z.y};
  if (SameXYZf(u, z, 1e-4)) u.x *= 2;
  const XYZf y = UnitXYZf(CrossXYZf(z, u)), x = UnitXYZf(CrossXYZf(y, z));
  ChildReference3D = MakeM43f(AxesRows(x, y, z), inCloudLine.p);
  return pass;
}

}  // namespace zyl
