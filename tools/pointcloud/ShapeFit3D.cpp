/*
 * Fits a cylinder or sphere to the cloud points inside a region, with the derived class supplying
 * the shape's guess, library calls, residual and drawing. Core checks the settings, collects the
 * points, then loops: stop tests judge the last pass, one fit runs, and the points near the new
 * surface become the subset for the next pass. After the loop the acceptance limits decide the
 * return value, and the shape and statistics are published either way. A run in which no pass
 * survives publishes nothing.
 */
#include "tools/pointcloud/ShapeFit3D.h"

#include <algorithm>
#include <cmath>

#include "checker/DynVar.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {

using namespace geo3d;

namespace {
// Marks an RMS that no pass has set yet. It is compared for exact equality, so assign this
// constant itself and never a computed value.
constexpr float kUnknown = 3.4e38f;
constexpr const char* kInvalid = "One or more invalid input parameters";
}  // namespace

void TShapeFit3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  const bool sphere = IsSphere();
  Version = AddDynInt(sphere ? 0 : 1, "Version", false);
  Roi.ROIType = AddDynInt(sphere ? 2 : 0, "ROIType", true);
  Roi.Center = AddDynXYZf({0, 0, 0}, "Center", true);
  Roi.Size = AddDynXYZf({100, 100, 100}, "Size", true);
  Roi.Angle = AddDynXYZf({0, 0, 0}, "Angle", true);
  Roi.Length = AddDynFloat("Length", true, 100);
  // The sphere needs the key "Radius" for its own region radius below, so its sector radii are
  // stored as "Radii". For a cylinder Roi.Radius stays null.
  Roi.Radii = AddDynXYf({20, 30}, sphere ? "Radii" : "Radius", true);
  Roi.Sector = AddDynXYf({0, 360}, "Sector", true);
  if (sphere) Roi.Radius = AddDynFloat("Radius", true, 30);
  Roi.Decimation = AddDynInt(1, "Decimation", true);
  Roi.ActiveContrast = AddDynBool(false, "ActiveContrast");
  Roi.MinContrast = AddDynFloat("MinContrast", true, 5);
  Roi.MaxContrast = AddDynFloat("MaxContrast", true, 10000);
  Method = AddDynInt(sphere ? 0 : 3, "Method", false);
  NominalRadius = AddDynFloat(sphere ? "SphereRadius" : "CylinderRadius", true, 30);
  RadiusTolerance = AddDynFloat("RadiusTolerance", true, 10);
  Multipass = AddDynBool(false, "Multipass");
  MaxIter = AddDynInt(3, "MaxIter", true);
  MaxDist = AddDynFloat("MaxDist", true, 1);
  ActiveMinRMSDelta = AddDynBool(false, "ActiveMinRMSDelta");
  MinRMSDelta = AddDynFloat("MinRMSDelta", true, 0.05f);
  ActiveMaxRMS = AddDynBool(true, "ActiveMaxRMS");
  MaxRMS = AddDynFloat("MaxRMS", true, 0.5f);
  ActiveMinPoints = AddDynBool(true, "ActiveMinPoints");
  MinPoints = AddDynInt(10, "MinPoints", true);
  ActiveMinPercent = AddDynBool(true, "ActiveMinPercent");
  MinPercent = AddDynFloat("MinPercent", true, 50);
  ActiveRMSDeteriorate = AddDynBool(true, "ActiveRMSDeteriorate");
  ActiveMaxFitRMS = AddDynBool(false, "ActiveMaxFitRMS");
  MaxFitRMS = AddDynFloat("MaxFitRMS", true, 0.5f);
  AcceptActiveMinPoints = AddDynBool(false, "ActiveMinPoints");
  AcceptMinPoints = AddDynInt(10, "MinPoints", true);
  ActiveMinFitPercent = AddDynBool(false, "ActiveMinFitPercent");
  MinFitPercent = AddDynFloat("MinFitPercent", true, 50);
  ActiveMinRadius = AddDynBool(false, "ActiveMinRadius");
  MinRadius = AddDynFloat("MinRadius", true, 20);
  ActiveMaxRadius = AddDynBool(false, "ActiveMaxRadius");
  MaxRadius = AddDynFloat("MaxRadius", true, 40);
  ShowInvalid = AddDynBool(false, "ShowInvalid");
  RunMode = AddDynInt(0, "RunMode", true);
  RANSACCount = AddDynInt(1000, "RANSACCount", true);
  RANSACMinDist = AddDynFloat("RANSACMinDist", true, 10);
  RANSACMaxDist = AddDynFloat("RANSACMaxDist", true, 50);
  RANSACEpsilon = AddDynFloat("RANSACEpsilon", true, 2);
  Decimations = AddDynInt(50, "Decimations", true);
  const std::string shape = ShapeItem();
  OverlayItems().AddItem("ROI", true, kBlue);
  OverlayItems().AddItem("InitialGuess", false, 0x0000FF);
  OverlayItems().AddItem(shape, true, kLime);
  OverlayItems().AddItem("Points", false, 0xFFFFFF);
  OverlayItems().AddItem("FittedPoints", false, kYellow);
  DeclareShapeResults();
  AddFloatResult("RMS", "RMS", 2, "");
  AddFloatResult("LoopCount", "LoopCount", 0, "");
  AddFloatResult("PointCount", "Point count", 0, "");
  AddFloatResult("FitCount", "Fit count", 0, "");
  AddFloatResult("FitPercent", "Fit percent", 2, "");
}

// The 0 has to be set before the base class reads, because DefineItems gives a cylinder 1 and a
// missing key would otherwise leave that in place.
void TShapeFit3D::ReadConfig(IXInifile& store, const std::string& section) {
  // A document without "Version" is of the first numbering.
  Version->Constant = 0;
  TPointCloud3DTool::ReadConfig(store, section);
}

bool TShapeFit3D::Core() {
  if (!LibraryAvailable()) return false;
  if (!DynParamsValid()) {
    SetStatusText(kInvalid);
    return false;
  }
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!IsPointCloud(cloud)) {
    SetStatusText("No image, or wrong image format");
    return false;
  }
  // These entries can be null although the library is bound, so they are tested before any pass
  // could call through them.
  if (IsSphere() && !(Plenumo->FitSphere && Plenumo->SphereRANSAC && Plenumo->FitSphere2)) {
    ReportError(plenumo::EntriesMissingText);
    return false;
  }
  // The numbers a pass loop or the library's loops depend on.
  const int mode = RunMode->Value(), method = Method->Value();
  if (!RoiValid(Roi, kInvalid)) return false;
  if (mode < 0 || mode > 3) return InvalidSetting("RunMode outside 0 to 3", kInvalid);
  if (method < 0 || method >= MethodCount()) return InvalidSetting("Method outside the list", kInvalid);
  if (MaxIter->Value() > kMaxPasses) return InvalidSetting("MaxIter above 1000", kInvalid);
  // The sample count matters only in modes 1 to 3 and the decimations only in mode 3, so a value
  // out of range does not block a mode that ignores it.
  if (mode != 0 && (RANSACCount->Value() < 1 || RANSACCount->Value() > kMaxRansacSamples))
    return InvalidSetting("RANSACCount outside 1 to 100000", kInvalid);
  if (mode == 3 && (Decimations->Value() < 0 || Decimations->Value() > kMaxIterations))
    return InvalidSetting("Decimations outside 0 to 10000", kInvalid);

  const TRoiPoses poses = RoiPoses(Roi);
  DrawRoi(Roi, poses);
  std::vector<XYZWVf> pts = CollectRoi(cloud, Roi, poses);
  // The points are now copies in pts, so the input is given back before the long fitting work. Do
  // not read cloud after this.
  access.Release();
  if (pts.empty()) {
    SetStatusText("No points in ROI");
    return false;
  }
  SceneRoiPoints(pts, poses, "Points");
  const int n = static_cast<int>(pts.size());
  // Column i of the row is pts[i]. The active flags and the runs use the same index, so pts must
  // not be reordered or filtered from here on.
  void* row = PointsRow(pts);
  if (!row) return false;

  // Half the region's extent along x for the guess: a box of size 100 gives 50, and the other
  // kinds use half of Length.
  const float half = Roi.Kind() == 0 ? Roi.Size->Value().x / 2 : Roi.Length->Value() / 2;
  TShape guess = InitialGuess(half);
  if (GuessDrawnBefore(mode)) DrawShape("InitialGuess", guess, poses);

  struct TPass {
    int count = 0;
    float rms = kUnknown;
    std::vector<uint8_t> active;  // per ROI point
    TShape shape;
    bool fitted = false;
  };
  // cur is the latest state and prev the one before it, kept so that a pass that made things worse
  // can be undone.
  TPass cur, prev;
  // Before the first pass all points count as kept, so the percentage test starts from 100.
  cur.count = n;
  void* subset = nullptr;
  int passes = 0;
  const float maxDist = MaxDist->Value();
  // Packs the flags into runs of {row, first column, length}: flags 1 1 0 1 become {0,0,2} and
  // {0,3,1}. Null means that no point was kept or the allocation failed.
  auto runsOf = [&](const std::vector<uint8_t>& take) -> void* {
    std::vector<XYZi> runs;
    for (int i = 0; i < n; ++i) {
      if (!take[static_cast<size_t>(i)]) continue;
      if (!runs.empty() && runs.back().y + runs.back().z == i)
        ++runs.back().z;
      else
        runs.push_back({0, i, 1});
    }
    if (runs.empty()) return nullptr;
    void* v = NewVecAlign(ArrState, kravik::t::XYZi, static_cast<int>(runs.size()));
    if (v) std::copy(runs.begin(), runs.end(), vecData<XYZi>(v));
    return v;
  };
  // The tests run before each pass and judge the one before it. Those that also step back come
  // first, so a bad pass is dropped even if it meets a plain stop condition as well. With
  // RMSDeteriorate on, an RMS of 0.30 followed by 0.35 returns the first pass and a loop count of
  // 1.
  for (;;) {
    bool back = false, stop = false;
    if (ActiveMinPoints->Value() && cur.count < std::min(MinPoints->Value(), 10))
      stop = back = true;
    else if (ActiveMinPercent->Value() && cur.count * 100.0 / n < MinPercent->Value())
      stop = back = true;
    else if (ActiveRMSDeteriorate->Value() && prev.rms != kUnknown && cur.rms > prev.rms)
      stop = back = true;
    else if (ActiveMinRMSDelta->Value() && prev.rms != kUnknown && prev.rms - cur.rms < MinRMSDelta->Value())
      stop = true;
    else if (ActiveMaxRMS->Value() && cur.rms != kUnknown && cur.rms < MaxRMS->Value())
      stop = true;
    else if (passes >= MaxIter->Value())
      stop = true;
    else if (cur.fitted && !subset)
      stop = true;  // no point left to fit another pass on
    if (stop) {
      if (back) {
        // If only one pass has run, prev is the unfitted start state. With 200 points, 80 kept and
        // a 50 percent minimum, the run therefore ends without results.
        cur = prev;
        passes = std::max(1, passes - 1);
      }
      break;
    }
    prev = cur;
    TShape s;
    float ms = 0;
    void* inlierRuns = nullptr;
    switch (mode) {
      case 0:
        FitFrom(row, subset, guess, s, ms);
        // The library returns a mean square, so 0.04 becomes an RMS of 0.2. The clamp keeps a
        // slightly negative value from turning into NaN.
        cur.rms = std::sqrt(std::max(ms, 0.0f));
        break;
      case 1:
        Ransac(row, subset, s);
        // Ransac hands back no mean square, so the RMS tests and the published result see 0 in
        // this mode.
        cur.rms = 0;
        break;
      case 2:
        // RANSAC replaces the guess in the first pass only. Later passes start from that same
        // guess on a smaller subset.
        if (passes == 0) {
          Ransac(row, subset, guess);
          DrawShape("InitialGuess", guess, poses);
        }
        FitFrom(row, subset, guess, s, ms);
        cur.rms = std::sqrt(std::max(ms, 0.0f));
        break;
      default:
        Exhaustive(row, subset, s, ms, inlierRuns);
        cur.rms = std::sqrt(std::max(ms, 0.0f));
        break;
    }
    ++passes;
    cur.shape = s;
    cur.fitted = true;
    cur.active.assign(static_cast<size_t>(n), 0);
    if (mode == 3) {
      // In exhaustive mode the library names the inliers itself and MaxDist is not applied. No
      // runs means no active points.
      if (inlierRuns)
        for (int k = 0; k < VecLength(inlierRuns); ++k) {
          const XYZi r = vecData<XYZi>(inlierRuns)[k];
          for (int c = r.y; c < r.y + r.z && c < n; ++c) cur.active[static_cast<size_t>(c)] = 1;
        }
    } else {
      // All region points are measured, not just the last subset, so a point dropped earlier
      // returns if the new surface passes within MaxDist of it.
      for (int i = 0; i < n; ++i)
        cur.active[static_cast<size_t>(i)] =
            std::fabs(Residual(s, {pts[static_cast<size_t>(i)].x, pts[static_cast<size_t>(i)].y,
                                   pts[static_cast<size_t>(i)].z})) <= maxDist;
    }
    cur.count = static_cast<int>(std::count(cur.active.begin(), cur.active.end(), 1));
    // A null subset would mean "all points" to the next fit, which is why the loop stops on a
    // fitted pass without one.
    subset = runsOf(cur.active);
    // A single-pass run leaves here, so the stop tests never judge its fit; only the acceptance
    // limits do.
    if (!(Multipass->Value() && RepeatsIn(mode))) break;
  }
  if (!cur.fitted) return false;  // no pass completed: no results
  TShape s = cur.shape;
  const int count = cur.count;
  const double percent = count * 100.0 / n;
  // Each limit counts only while its switch is on, and a value equal to the limit passes. The
  // percentage refers to all region points: 90 kept of 200 is 45 and fails a minimum of 50.
  const bool accepted = !(AcceptActiveMinPoints->Value() && count < AcceptMinPoints->Value()) &&
                        !(ActiveMinFitPercent->Value() && percent < MinFitPercent->Value()) &&
                        !(ActiveMaxFitRMS->Value() && cur.rms > MaxFitRMS->Value()) &&
                        !(ActiveMinRadius->Value() && s.r < MinRadius->Value()) &&
                        !(ActiveMaxRadius->Value() && s.r > MaxRadius->Value());
  // An axis has no sense of its own, so a direction with negative x is turned round.
  if (!IsSphere() && s.d.x < 0) {
    s.p = AddXYZf(s.p, ScaleXYZf(s.d, s.t1 - s.t0));
    s.d = NegXYZf(s.d);
  }
  if (accepted || ShowInvalid->Value()) {
    std::vector<XYZf> fitted;
    for (int i = 0; i < n; ++i)
      if (cur.active[static_cast<size_t>(i)]) fitted.push_back({pts[i].x, pts[i].y, pts[i].z});
    SceneRoiPoints(fitted, poses, "FittedPoints");
    DrawShape(ShapeItem(), s, poses);
  }
  // A rejected shape is published too, with accepted false, and its statistics follow, so the
  // numbers show why it failed.
  Publish(s, accepted, poses);
  SetFloatValue("RMS", cur.rms);
  SetFloatValue("LoopCount", passes);
  SetFloatValue("PointCount", n);
  SetFloatValue("FitCount", count);
  SetFloatValue("FitPercent", percent);
  return accepted;
}

}  // namespace zyl
