#include "tools/geometry3d/ReferenceOnPlane3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikGeometry.h"

namespace zyl {

using namespace geo3d;

void TReferenceOnPlane3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  ItemType = AddDynInt(0, "ItemType", false);
  RefToolOrigin = AddDynInt(0, "RefToolOrigin", true);
  RefToolDir = AddDynInt(0, "RefToolDir", true);
  LineOrigin = AddDynInt(0, "LineOrigin", true);
  PointsOrigin = AddDynInt(0, "PointsOrigin", true);
  DeclareAxisLength();
  TrackTool(RefTool);
  Link(Plane, TLinkKind::Plane3D, "PlaneTool", "PlaneResult");
  Link(Line, TLinkKind::Line3D, "LineTool", "LineResult");
  Link(Point1, TLinkKind::Point3D, "PointTool1", "PointResult1");
  Link(Point2, TLinkKind::Point3D, "PointTool2", "PointResult2");
  AddPoint3DResult("Origin", "Origin", 2, "");
  DeclareFrameResults();
  DeclareAxisItems(false, false, true);
}

void TReferenceOnPlane3D::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
  // A name that is no earlier 3D reference leaves the setting as it was.
  TCustomCheckerTool* t = nullptr;
  ReadToolKey(store, section, "RefTool", t, [](TCustomCheckerTool& c) { return c.ProvidedReferenceKinds.Kind3D; });
  if (t || store.ReadString(section, "RefTool", "") == "<None>") RefTool = t;
  ReadLinks(store, section);
}

void TReferenceOnPlane3D::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteToolKey(store, section, "RefTool", RefTool);
  WriteDynParams(store, section);
  WriteLinks(store, section);
}

namespace {
// How far a line is from parallel to the plane of the unit normal n: |cos| of v and n.
float Steepness(const Lin3f& l, XYZf n) { return std::fabs(DotXYZf(UnitXYZf(l.d), n)); }
}  // namespace

bool TReferenceOnPlane3D::Core() {
  if (!DynParamsValid() || !Ready(Plane)) return InvalidInput();
  XYZWf e{};
  if (!FetchPlane(Plane, e)) return InvalidInput();
  const XYZWf N = NormalizePlane(e);
  const XYZf n{N.x, N.y, N.z};
  if (DotXYZf(n, n) == 0) return InvalidInput();
  Lin3f used{};  // the line met with the plane
  XYZf origin{}, dir{};
  switch (ItemType->Value()) {
    case 0: {
      if (!RefTool) return InvalidInput();
      const int o = RefToolOrigin->Value(), d = RefToolDir->Value();
      if (o < 0 || o > 3 || d < 0 || d > 2) return InvalidInput();
      // The reference tool's frame in incoming coordinates: its pose, then back from global.
      const M43f rel = MulM43f(RefTool->ChildReference3D, InvertM43f(GetReference3D()));
      const XYZf at = TransformXYZfM43f({0, 0, 0}, rel);
      const M33f R = PoseRotation(rel);
      used = o == 0 ? Lin3f{at, n} : Lin3f{at, Row(R, o - 1)};
      dir = Row(R, d);
      float t = 0;
      if (Steepness(used, n) < 0.001f || !kravik::intersectLin3fPlane(used, N, t)) return false;
      origin = PointOnLin3f(used, t);
      break;
    }
    case 1: {
      if (!Ready(Line)) return InvalidInput();
      if (!FetchLine(Line, used)) return InvalidInput();
      const int o = LineOrigin->Value();
      if (o < 0 || o > 2) return InvalidInput();
      if (o == 2) {
        float t = 0;
        if (Steepness(used, n) < 0.001f || !kravik::intersectLin3fPlane(used, N, t)) return false;
        origin = PointOnLin3f(used, t);
      } else {
        // The foot of a perpendicular needs no meeting: a line along the plane is the best case.
        origin = ProjectXYZfOnPlane(o == 0 ? used.p : Lin3fEnd(used), N);
      }
      dir = used.d;
      break;
    }
    case 2: {
      if (!Ready(Point1) || !Ready(Point2)) return InvalidInput();
      XYZf p1{}, p2{};
      if (!FetchPoint(Point1, p1) || !FetchPoint(Point2, p2)) return InvalidInput();
      const int o = PointsOrigin->Value();
      if (o < 0 || o > 1) return InvalidInput();
      used = Lin3fFromPoints(p1, p2);
      origin = ProjectXYZfOnPlane(o == 0 ? p1 : p2, N);
      dir = used.d;
      break;
    }
    default:
      return InvalidInput();
  }
  const XYZf Y = UnitXYZf(CrossXYZf(n, dir)), X = UnitXYZf(CrossXYZf(Y, n));
  // A direction along the normal has no projection onto the plane: no frame.
  if (!SetOwnFrame(AxesRows(X, Y, n), origin)) return InvalidInput();
  PublishPoint("Origin", origin);
  DrawAxes2D();
  FinishFrame();
  return true;
}

}  // namespace zyl
