/*
 * Finds a stored template among the cloud points of a region and publishes its pose. Core copies
 * the region's points into one row, lets the library search a grid of poses, refines the result by
 * iterative closest points, and derives the results, the drawn match and the 3D reference from the
 * one pose P. Files, configuration text and import runs all bring their points into the same
 * one-row form through AsTemplateRow or a reader that builds it. The tool owns two such rows, the
 * template and the import points, and releases them itself.
 */
#include "tools/pointcloud/TemplateMatch3D.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "checker/DynVar.h"
#include "foundation/NumberFormat.h"
#include "foundation/OutsideInput.h"
#include "foundation/Poses.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikTree.h"
#include "platform/plenumo/PlenumoBinding.h"

namespace zyl {

using namespace geo3d;

namespace {

constexpr M44f kIdentity44{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
constexpr const char* kAxes[6] = {"X", "Y", "Z", "A", "B", "G"};

// A one-row "XYZWVf" copy of a cloud array, owned by the caller; null for no points.
void* AsTemplateRow(ArrState state, const void* a) {
  if (!IsArray(a)) return nullptr;
  const bool five = ArrElemType(a) == kravik::t::XYZWVf;
  if (!five && ArrElemType(a) != kravik::t::XYZf) return nullptr;
  // A vector counts as one row, and a matrix is flattened row by row: 480 rows of 640 points
  // become 1 by 307200.
  const int rows = IsMatrixArray(a) ? MatrRows(a) : 1, cols = IsMatrixArray(a) ? MatrCols(a) : VecLength(a);
  if (rows * cols <= 0) return nullptr;
  void* m = kravik::_newMatrAlign(state, kravik::t::XYZWVf, 1, rows * cols, 0);
  if (!m) return nullptr;
  // Taken off the library's chain because the caller owns the row and has to release it with
  // _delArr.
  kravik::_unchainArr(state, m);
  XYZWVf* d = matrRow<XYZWVf>(m, 0);
  for (int r = 0; r < rows; ++r) {
    const float* s = IsMatrixArray(a) ? matrRow<float>(a, r) : vecData<float>(a);
    for (int c = 0; c < cols; ++c, ++d) {
      // The stride is counted in floats: point 2 starts at float 6 in an "XYZf" array and at float
      // 10 in an "XYZWVf" one.
      const float* p = s + static_cast<size_t>(c) * (five ? 5 : 3);
      *d = {p[0], p[1], p[2], five ? p[3] : 0.0f, five ? p[4] : 0.0f};
    }
  }
  return m;
}

}  // namespace

namespace pc3d {

void* TemplateRowCopy(ArrState state, const void* points) { return AsTemplateRow(state, points); }

void* ReadXyzTemplate(ArrState state, const std::string& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  }
  // A line that does not start with three numbers gives no point; the others are read on.
  std::vector<XYZf> pts;
  for (const std::string& l : lines) {
    std::istringstream ss(l);
    // The classic locale keeps "." as the decimal point even where the program's locale uses a
    // comma.
    ss.imbue(std::locale::classic());
    XYZf p;
    // Reading stops after the third number, so "1 2 3 255" gives (1, 2, 3), while a heading such
    // as "x y z" gives nothing.
    if (ss >> p.x >> p.y >> p.z) pts.push_back(p);
  }
  if (pts.empty()) return nullptr;
  void* m = kravik::_newMatrAlign(state, kravik::t::XYZWVf, 1, static_cast<int>(pts.size()), 0);
  if (!m) return nullptr;
  kravik::_unchainArr(state, m);
  for (size_t i = 0; i < pts.size(); ++i) matrRow<XYZWVf>(m, 0)[i] = {pts[i].x, pts[i].y, pts[i].z, 0, 0};
  return m;
}

void* ReadArrTemplate(ArrState state, const std::string& path) {
  // The loaded array belongs to this holder and goes with it, which is why a copy is returned. The
  // error state is cleared afterwards, so a file that fails to load shows as null and leaves no
  // pending library error.
  const kravik::ArrTree a(state, LoadArr(state, path));
  void* m = AsTemplateRow(state, a.Get());
  kravik::_clearErr(state);
  return m;
}

// Writes row 0, the one row a template has, and drops the fourth and fifth values. An array of
// another kind is refused before the file is touched, and then why stays unset.
bool WriteXyzTemplate(const void* points, const std::string& path, std::string* why) {
  if (!IsMatrixArray(points) || ArrElemType(points) != kravik::t::XYZWVf) return false;
  return WriteFileAtomic(path, [points](std::ostream& out) {
    for (int i = 0; i < MatrCols(points); ++i) {
      const XYZWVf& p = matrRow<XYZWVf>(points, 0)[i];
      out << FormatNumber("%8.6f %8.6f %8.6f\n", p.x, p.y, p.z);  // "." whatever the locale
    }
    return true;
  }, why);
}

bool WriteArrTemplate(ArrState state, void* points, const std::string& path, std::string* why) {
  if (!IsArray(points)) return false;
  // The library's save replaces the file whole or not at all.
  if (!SaveArr(state, points, path)) {
    if (why) *why = "Cannot write " + path;
    kravik::_clearErr(state);
    return false;
  }
  return true;
}

}  // namespace pc3d

TTemplateMatch3D::~TTemplateMatch3D() {
  if (template_) kravik::_delArr(ArrState, template_);
  if (importPoints_) kravik::_delArr(ArrState, importPoints_);
}

void TTemplateMatch3D::DefineItems() {
  TPointCloud3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, true});
  ArrayErrorFails = true;
  TemplateRef = kIdentity44;
  DeclareRoi(Roi);
  DeclareRoi(ImportRoi, "2");
  TMActive = AddDynBool(true, "TMActive");
  // With these defaults X and G are searched from -20 to 20 in steps of 10, which is 5 positions
  // for both and 25 poses in the grid.
  const bool active[6] = {true, false, false, false, false, true};
  for (int k = 0; k < 6; ++k) Active[k] = AddDynBool(active[k], std::string(kAxes[k]) + "Active");
  for (int k = 0; k < 6; ++k) {
    Start[k] = AddDynFloat(std::string(kAxes[k]) + "Start", true, -20);
    End[k] = AddDynFloat(std::string(kAxes[k]) + "End", true, 20);
    Step[k] = AddDynFloat(std::string(kAxes[k]) + "Step", true, 10);
  }
  NoPoints = AddDynInt(1000, "NoPoints", true);
  ICPActive = AddDynBool(false, "ICPActive");
  MaxIterations = AddDynInt(200, "MaxIterations", true);
  MaxLandmarks = AddDynInt(1000, "MaxLandmarks", true);
  MaxMeanDist = AddDynFloat("MaxMeanDist", true, 1e-7f);
  ActiveMaxTMDist = AddDynBool(false, "ActiveMaxTMDist");
  ActiveMaxICPErr = AddDynBool(false, "ActiveMaxICPErr");
  MaxTMDist = AddDynFloat("MaxTMDist", true, 5);
  MaxICPErr = AddDynFloat("MaxICPErr", true, 5);
  ViewConfigXML = AddDynString("", "ViewConfigXML", false);
  ImportFileName = AddDynString("", "ImportFileName", false);
  OverlayItems().AddItem("ROI", true, kBlue);
  OverlayItems().AddItem("Points", true, 0xFFFFFF);
  OverlayItems().AddItem("Template", true, kYellow);
  OverlayItems().AddItem("Match", true, kLime);
  DeclareAxisItems(false, false, true);
  AddFloatResult("TMMinDist", "TM minimum distance", 2, "");
  AddFloatResult("ICPErr", "ICP error", 2, "");
  AddFloatResult("ICPIter", "ICP iterations", 0, "");
  AddPoint3DResult("Translation", "Translation", 2, "");
  AddPoint3DResult("Rotation", "Rotation", 2, "");
  AddFloatResult("TemplatePoints", "Template points", 0, "");
  AddFloatResult("ROIPoints", "ROI points", 0, "");
}

void TTemplateMatch3D::ReadConfig(IXInifile& store, const std::string& section) {
  TPointCloud3DTool::ReadConfig(store, section);
  // The unpacked array is owned here and SetTemplate copies it, so it is released straight after.
  // When nothing can be unpacked, the template already held stays.
  if (void* t = pc3d::UnpackArrayText(ArrState, store.ReadString(section, "TemplatePoints", ""), "TemplatePoints")) {
    SetTemplate(t);
    kravik::_delArr(ArrState, t);
  }
  // The matrix needs the extended store; with a plain one, or without the key, TemplateRef keeps
  // its present value.
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) TemplateRef = x->ReadM44f(section, "TemplateRef", TemplateRef);
}

void TTemplateMatch3D::WriteConfig(IXInifile& store, const std::string& section) {
  TPointCloud3DTool::WriteConfig(store, section);
  store.WriteString(section, "TemplatePoints", pc3d::PackedArrayText(ArrState, template_, "TemplatePoints"));
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) x->WriteM44f(section, "TemplateRef", TemplateRef);
}

// The old row is released before the copy is made, so points must not be the row that Template()
// returns. Input without usable points leaves the tool with no template.
void TTemplateMatch3D::SetTemplate(const void* points) {
  if (template_) kravik::_delArr(ArrState, template_);
  template_ = AsTemplateRow(ArrState, points);
}

int TTemplateMatch3D::GridCount(int k) const {
  if (!Active[k]->Value()) return 1;
  const double step = Step[k]->Value(), span = static_cast<double>(End[k]->Value()) - Start[k]->Value();
  // The negated comparisons also turn NaN settings into 0, and the limit of 1e6 steps keeps the
  // conversion to int in range.
  if (!(step > 0) || !(span >= 0) || span / step > 1e6) return 0;
  // From -20 to 20 by 10 gives 4 + 1 = 5 positions. From 0 to 10 by 4 gives 2.5, rounded to the
  // even 2, so 3 positions; Core passes on the ends and the count, not the step.
  return static_cast<int>(std::nearbyint(span / step)) + 1;
}

// Settings are checked before the cloud is collected, and the import run takes the same path with
// ImportRoi in place of Roi. False covers missing input, refused settings and a match outside its
// limits.
bool TTemplateMatch3D::Core() {
  if (!LibraryAvailable()) return false;
  if (!DynParamsValid()) return InvalidInput();
  TImageAccess access = AccessImage(InputImage());
  const void* cloud = access.Matrix();
  if (!IsPointCloud(cloud)) return false;
  if (!Plenumo->TemplateMatch3D || !Plenumo->icp || !Plenumo->FindPrincipalComponents) {
    ReportError(plenumo::EntriesMissingText);
    return false;
  }
  const TRoi3DSettings& roi = ImportMode ? ImportRoi : Roi;
  if (!RoiValid(roi)) return false;
  int counts[6];
  for (int k = 0; k < 6; ++k) {
    counts[k] = GridCount(k);
    // Counts matter only when the grid search runs; an inactive axis counts 1 and so passes here.
    if (TMActive->Value() && counts[k] < 1)
      return InvalidSetting(std::string(kAxes[k]) + "Start, " + kAxes[k] + "End and " + kAxes[k] +
                            "Step give no position (the step must be above 0, the end not below the start)");
  }
  if (ICPActive->Value() && (MaxIterations->Value() < 0 || MaxIterations->Value() > kMaxIterations ||
                             MaxLandmarks->Value() < 3 || MaxLandmarks->Value() > kMaxLandmarks))
    return InvalidSetting("MaxIterations or MaxLandmarks out of range");
  const TRoiPoses poses = RoiPoses(roi);
  DrawRoi(roi, poses);
  const std::vector<XYZWVf> pts = CollectRoi(cloud, roi, poses);
  // The points are copied out by now, so the image need not stay held during the search.
  access.Release();
  if (pts.empty()) return false;
  // An ordinary run drops the earlier import points as well; just an import run stores new ones.
  if (importPoints_) kravik::_delArr(ArrState, importPoints_);
  importPoints_ = nullptr;
  void* row = PointsRow(pts);
  if (ImportMode) importPoints_ = AsTemplateRow(ArrState, row);
  SceneRoiPoints(pts, poses, "Points");
  SetFloatValue("ROIPoints", static_cast<double>(pts.size()));
  // This stands after the import copy, so a first template can be imported while the tool has
  // none, although the run then answers false.
  if (!template_) return false;
  const int tn = MatrCols(template_);
  std::vector<XYZf> tpts(static_cast<size_t>(tn));
  for (int i = 0; i < tn; ++i) {
    const XYZWVf& q = matrRow<XYZWVf>(template_, 0)[i];
    tpts[static_cast<size_t>(i)] = {q.x, q.y, q.z};
  }
  SceneRoiPoints(tpts, poses, "Template");
  // The identity is the start pose of the refinement when the grid search is off, and the final
  // pose when both stages are off.
  M44f P = kIdentity44;
  float tmDist = 0, icpErr = 0;
  if (TMActive->Value()) {
    float s[6], e[6];
    for (int k = 0; k < 6; ++k) {
      const bool on = Active[k]->Value();
      // Axes 3 to 5 are angles, set in degrees and passed in radians: 20 becomes about 0.349. An
      // inactive axis is passed as 0 to 0 with one position.
      const float f = k >= 3 ? static_cast<float>(kDegToRad) : 1.0f;
      s[k] = on ? Start[k]->Value() * f : 0;
      e[k] = on ? End[k]->Value() * f : 0;
    }
    // The library's answer counts: a search that fails is no match.
    Check(Plenumo->TemplateMatch3D(ArrState, row, nullptr, template_, nullptr, s[0], e[0], counts[0], s[1], e[1],
                                   counts[1], s[2], e[2], counts[2], s[3], e[3], counts[3], s[4], e[4], counts[4], s[5],
                                   e[5], counts[5], NoPoints->Value(), &P, &tmDist));
    SetFloatValue("TMMinDist", tmDist);
  }
  if (ICPActive->Value()) {
    int32_t iters = 0;
    // P still holds the grid's best pose here, and the refinement writes its own over it, so the
    // two stages cannot change places.
    Check(Plenumo->icp(ArrState, row, nullptr, template_, nullptr, MaxIterations->Value(), MaxLandmarks->Value(),
                       MaxMeanDist->Value(), &P, &icpErr, &iters));
    SetFloatValue("ICPErr", icpErr);
    SetFloatValue("ICPIter", iters);
  }
  SetFloatValue("TemplatePoints", tn);
  const M43f P43 = pc3d::PoseOfM44f(P), R43 = pc3d::PoseOfM44f(TemplateRef);
  // P leads from the region to the template, hence the sign change for the published values.
  // Origins (2, 0, 0) and (-5, 0, 0) add up to -3 and are published as 3.
  SetPoint3DValue("Translation", NegXYZf(AddXYZf(PoseOrigin(P43), PoseOrigin(R43))));
  SetPoint3DValue("Rotation", NegXYZf(ScaleXYZf(EulerAnglesFromM44f(MulM44f(P, TemplateRef), true), kRadToDeg)));
  // The inverse of P takes template points back to where they were found in the region, and
  // RoiToGlobal then places them in the scene.
  const M43f back = MulM43f(InvertM43f(P43), poses.RoiToGlobal);
  std::vector<XYZf> match;
  match.reserve(tpts.size());
  for (const XYZf& p : tpts) match.push_back(TransformXYZfM43f(p, back));
  ScenePoints(match, "Match", true);
  // The inner product leads from the reference through region and template to the principal axes.
  // Its inverse therefore places those axes in the reference, and GetReference3D carries them on
  // to global coordinates.
  ChildReference3D = MulM43f(InvertM43f(MulM43f3(poses.RefToRoi, P43, R43)), GetReference3D());
  Draw3DAxes({30, 30, 30}, true);
  // An import run is there for its points, so the match limits do not apply to it.
  if (ImportMode) return true;
  // A value equal to its limit passes. A stage that is switched off leaves its value at 0, which
  // passes a limit of 0 or more.
  return !(ActiveMaxTMDist->Value() && MaxTMDist->Value() < tmDist) &&
         !(ActiveMaxICPErr->Value() && MaxICPErr->Value() < icpErr);
}

}  // namespace zyl
