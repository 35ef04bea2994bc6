/*
 * Solves the camera pose from pairs of image and object points and publishes it as a 3D reference.
 * A run finds the camera at the origin of the reference chain, collects the usable pairs, lets the
 * solver compute a pose and tests that against the limits. A rejected solve can fall back on the
 * last accepted pose, which the tool object keeps between runs. The reported numbers may be the
 * inverse pose, while the child reference is built from the solver's form.
 */
#include "tools/geometry3d/CameraPose3D.h"

#include <cmath>
#include <exception>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/Poses.h"
#include "foundation/TextForms.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikSpace.h"
#include "tools/geometry3d/SolverPrograms.h"

namespace zyl {

using namespace geo3d;

namespace {

// Pads to two digits, 3 giving "03". The overlay items are declared and drawn under names built
// here, so both places must keep using it.
std::string Two(int n) { return FormatInvariant("%02d", n); }

// A value as the solver receives it: fixed point with that many decimals.
double Rounded(double v, int decimals) {
  // With 5 decimals 1.234567 becomes 123456.7, rounds to 123457 and returns as 1.23457.
  const double f = std::pow(10.0, decimals);
  return std::round(v * f) / f;
}

XYZf Degrees(const M33f& m) { return RadToDegXYZf(EulerAnglesFromM33f(m, false)); }

// A rigid pose for row vectors, c = p·R + t. Inverting turns the translation too: with R the
// identity and t = (0, 0, 500) the inverse has t = (0, 0, −500).
struct TPose {
  M33f R = IdentityM33f;
  XYZf t{0, 0, 0};
  // The inverse: p = (c − t)·R⁻¹.
  TPose Inverse() const {
    TPose i;
    i.R = InvertMatrix33(R);
    i.t = NegXYZf(XYZfMulM33f(t, i.R));
    return i;
  }
};

}  // namespace

void TCameraPose3D::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  for (int n = 0; n < kPairs; ++n) {
    const std::string k = std::to_string(n + 1);
    PointActive[n] = AddDynBool(false, "Point" + k + "Active");
    ObjectPoint[n] = AddDynXYZf({0, 0, 0}, "3DPoint" + k, true);
    Link(ImagePoint[n], TLinkKind::Point2D, "Tool" + k, "Result" + k);
  }
  // 0 lets a plane fit decide, 2 forces the coplanar solution, and other values force the general
  // one.
  CoplanarMode = AddDynInt(0, "CoplanarMode", true);
  AxisLength = AddDynXYZf({20, 20, 5}, "AxisLength", true);
  HaveInitialPose = AddDynBool(false, "HaveInitialPose");
  ToolMode = AddDynInt(0, "ToolMode", false);
  MaxRMSActive = AddDynBool(false, "MaxRMSActive");
  MaxRMS = AddDynFloat("MaxRMS", true, 0.5f);
  MinValidPointsActive = AddDynBool(false, "MinValidPointsActive");
  MinValidPoints = AddDynInt(6, "MinValidPoints", true);
  const char* axes[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    MaxDTActive[i] = AddDynBool(false, std::string("MaxDT") + axes[i] + "Active");
    MaxDT[i] = AddDynFloat(std::string("MaxDT") + axes[i], true, 2.0f);
  }
  for (int i = 0; i < 3; ++i) {
    MaxDRActive[i] = AddDynBool(false, std::string("MaxDR") + axes[i] + "Active");
    MaxDR[i] = AddDynFloat(std::string("MaxDR") + axes[i], true, 1.0f);
  }
  UsePreviousIfFail = AddDynBool(false, "UsePreviousIfFail");
  InitialRotation = IdentityM33f;
  InitialTranslation = {0, 0, 0};

  for (const char* n : {"Tref", "Rref", "Tinit", "Rinit", "T", "R", "dT", "dR"}) AddPoint3DResult(n, n, 2, "");
  AddFloatResult("Coplanar", "Coplanar", 0, "");
  AddFloatResult("RMS", "RMS", 2, "");
  AddFloatResult("Points", "Points", 0, "");
  AddFloatResult("PoseOK", "PoseOK", 0, "");
  for (int n = 1; n <= kPairs; ++n) OverlayItems().AddItem("Point" + Two(n), true, kCyan);
  DeclareAxisItems(false, false, true);
  LoadPoseSolverScript(false);
}

void TMonoPose3D::DefineItems() {
  TCameraPose3D::DefineItems();
  ReportedPose = AddDynInt(1, "ReportedPose", false);
}

// Before DefineItems has created the item this answers false, which means the camera pose.
bool TMonoPose3D::ReportsObjectPose() const { return ReportedPose && ReportedPose->Value() == 1; }

void TCameraPose3D::ReadConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::ReadConfig(store, section);
  // The initial pose needs the extended store; with a plain one the members keep the values they
  // had.
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) {
    InitialTranslation = x->ReadXYZf(section, "InitialPose.t", {0, 0, 0});
    InitialRotation = x->ReadM33f(section, "InitialPose.RR", IdentityM33f);
  }
}

void TCameraPose3D::WriteConfig(IXInifile& store, const std::string& section) {
  TGeometry3DTool::WriteConfig(store, section);
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) {
    x->WriteXYZf(section, "InitialPose.t", InitialTranslation);
    x->WriteM33f(section, "InitialPose.RR", InitialRotation);
  }
}

bool TCameraPose3D::Core() {
  // The camera: the origin of the reference chain.
  TCustomCheckerTool* origin = GetReferenceTool();
  // The step limit ends the walk even if the references form a loop; the test after it then
  // rejects whatever tool the walk stopped at.
  for (int guard = 0; origin && !origin->Is3DReferenceOrigin() && guard < 1000; ++guard)
    origin = origin->Reference();
  if (!origin || !origin->Is3DReferenceOrigin()) return false;
  XYZf T{}, R{};
  bool tValid = false, rValid = false;
  if (!origin->GetPoint3DValue("T", T, tValid) || !origin->GetPoint3DValue("R", R, rValid)) return false;
  const M33f camera = origin->GetCameraReferenceSystem();
  const bool objectPose = ReportsObjectPose();
  // What a pose looks like as reported.
  const auto reported = [objectPose](const TPose& p) { return objectPose ? p.Inverse() : p; };
  {
    TPose ref{RotationM33fXYZ(DegToRadXYZf(R), false), T};
    const TPose shown = reported(ref);
    // For the camera pose the origin's own T and R are passed on as they came, without a round
    // trip through a matrix.
    SetPoint3DValue("Tref", objectPose ? shown.t : T);
    SetPoint3DValue("Rref", objectPose ? Degrees(shown.R) : R);
  }

  std::vector<XYf> image;
  std::vector<XYZf> object;
  for (int n = 0; n < kPairs; ++n) {
    const TVectorPointItem& ref = ImagePoint[n];
    // A pair enters both lists only after it has passed all the tests, so image[i] and object[i]
    // stay partners when pairs in between are skipped.
    if (!PointActive[n]->Value() || !Ready(ref)) continue;
    XYf p{};
    if (!GetReferencedPoint(ref, p)) continue;
    AddOverlayPolygon({LocalToPixPoint(*this, ArrState, p)}, "Point" + Two(n + 1), 5, 1, 4, 3, false);
    image.push_back(p);
    object.push_back(ObjectPoint[n]->Value());
  }
  SetFloatValue("Points", static_cast<double>(image.size()));

  TPose pose;
  bool valid = false;
  // Mode 1 publishes the stored initial pose without solving, so it needs no point pairs.
  if (ToolMode->Value() == 1) {
    pose = {InitialRotation, InitialTranslation};
    SetFloatValue("PoseOK", 1);
    valid = true;
  } else {
    // Too few pairs end the run here, ahead of the fallback to the last good pose, which serves
    // only a solve that was tried and rejected.
    if (image.size() < 4) return false;
    bool coplanar = CoplanarMode->Value() == 2;
    if (CoplanarMode->Value() == 0) {
      void* pts = NewVecAlign(ArrState, kravik::t::XYZf, static_cast<int>(object.size()));
      std::copy(object.begin(), object.end(), vecData<XYZf>(pts));
      float rms = 0;
      kravik::pascal__fitPlane(ArrState, pts, rms);
      // The limit is in the units of the object points.
      coplanar = rms <= 0.1f;
    }
    SetFloatValue("Coplanar", coplanar ? 1 : 0);
    bool accepted = false;
    try {
      // From this tool's coordinates to normalised camera coordinates.
      const M33f toNormal = MulM33f(InvertMatrix33(GetReferenceSystem()), camera);
      const int decimals = SolverDecimals();
      std::vector<XYZd> p;
      std::vector<XYd> q;
      for (size_t i = 0; i < image.size(); ++i) {
        const XYf n = TransformXYf(image[i], toNormal);
        p.push_back({Rounded(object[i].x, decimals), Rounded(object[i].y, decimals), Rounded(object[i].z, decimals)});
        q.push_back({Rounded(n.x, decimals), Rounded(n.y, decimals)});
      }
      const TPoseSolution s = SolveMonoPose(p, q, coplanar, ChecksSolverSuccess());
      // Where the success flag is not checked, the numbers are taken whatever the flag says and
      // the limits below decide alone.
      if (!s.OK && ChecksSolverSuccess()) {
        ReportError("Error: " + s.Message);
      } else {
        M33f M{};
        for (int i = 0; i < 9; ++i) M.m[i] = static_cast<float>(s.M[i]);
        pose = {M, {static_cast<float>(s.t[0]), static_cast<float>(s.t[1]), static_cast<float>(s.t[2])}};
        SetFloatValue("RMS", s.Rms);
        const TPose shown = reported(pose);
        const XYZf Tshown = shown.t, Rshown = Degrees(shown.R);
        // Set before the limits are tested, so a rejected solve still shows its numbers. If the
        // last good pose then steps in, T and R are overwritten further down, while RMS, dT and dR
        // still describe the rejected solve.
        SetPoint3DValue("T", Tshown);
        SetPoint3DValue("R", Rshown);
        XYZf dT{0, 0, 0}, dR{0, 0, 0};
        if (HaveInitialPose->Value()) {
          const TPose initial = reported({InitialRotation, InitialTranslation});
          const XYZf Tinit = initial.t, Rinit = Degrees(initial.R);
          SetPoint3DValue("Tinit", Tinit);
          SetPoint3DValue("Rinit", Rinit);
          // Both sides are in the reported form, so the limits apply to the pose the user sees.
          dT = SubXYZf(Tinit, Tshown);
          dR = SubXYZf(Rinit, Rshown);
          SetPoint3DValue("dT", dT);
          SetPoint3DValue("dR", dR);
        }
        accepted = !(MaxRMSActive->Value() && s.Rms > MaxRMS->Value()) &&
                   !(MinValidPointsActive->Value() && static_cast<int>(image.size()) < MinValidPoints->Value());
        if (accepted && HaveInitialPose->Value()) {
          const float dt[3] = {dT.x, dT.y, dT.z}, dr[3] = {dR.x, dR.y, dR.z};
          // dR is in degrees and is scaled to the unit of the limit. A turn of 3 degrees fails a
          // limit of 1 in degrees, but passes it in radians, as 0.052.
          const double unit = RotationLimitsInRadians() ? kDegToRad : 1;
          for (int i = 0; i < 3; ++i) {
            if (MaxDTActive[i]->Value() && std::fabs(dt[i]) > MaxDT[i]->Value()) accepted = false;
            if (MaxDRActive[i]->Value() && std::fabs(dr[i]) * unit > MaxDR[i]->Value()) accepted = false;
          }
        }
      }
    } catch (const std::exception& e) {
      // A failure in the solver counts as a rejected pose, so the fallback below still applies.
      ReportError(std::string("EXCEPTION: ") + e.what());
      accepted = false;
    }
    if (accepted) {
      SetFloatValue("PoseOK", 1);
      // Only a solved and accepted pose is remembered; mode 1 and the fallback itself leave the
      // memory as it is.
      HaveLastGoodPose = true;
      LastGoodRotation = pose.R;
      LastGoodTranslation = pose.t;
      valid = true;
    } else {
      // PoseOK stays 0 even when the last good pose lets the run succeed, which is how a reader of
      // the results can tell the two apart.
      SetFloatValue("PoseOK", 0);
      if (UsePreviousIfFail->Value() && HaveLastGoodPose) {
        pose = {LastGoodRotation, LastGoodTranslation};
        valid = true;
      }
    }
  }
  if (!valid) return false;

  const TPose shown = reported(pose);
  SetPoint3DValue("T", shown.t);
  SetPoint3DValue("R", Degrees(shown.R));
  // Built from the pose itself and not from its reported form, so switching the report does not
  // move the tools that refer to this one.
  ChildReference3D = MakeM43f(pose.R, pose.t);
  UpdateReferenceFrom3D(*this, false);
  DrawAxes2D();
  Draw3DAxes(AxisLengths(), true);
  return true;
}

}  // namespace zyl
