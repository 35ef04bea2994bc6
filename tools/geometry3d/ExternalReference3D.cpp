/*
 * Calibrates a camera from pairs of 3D points and image points and makes its pose the tool's 3D
 * reference. Compute decides whether the calibration must run again or the cached pose and answer
 * will do, and Solve does the work: it moves the 3D points into the frame of the optional global
 * position, fits a 4x3 projection, carries it over to pixels and decomposes it into pose and inner
 * parameters. The configuration is read before the first forced Compute, so table and global
 * position are in place by then. A second small tool simply takes over the camera's reference
 * system as its own.
 */
#include "tools/geometry3d/ExternalReference3D.h"

#include <algorithm>
#include <cmath>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikDlt43.h"
#include "tools/geometry3d/GlobalPosition3D.h"

namespace zyl {

using namespace geo3d;

namespace {

// Row by row in row form, the order of the projection's 12 values: index 3 is A21 and index 9 is
// A41, the first value of the translation row.
const char* const kMatrixNames[12] = {"A11", "A12", "A13", "A21", "A22", "A23",
                                      "A31", "A32", "A33", "A41", "A42", "A43"};

// The n doubles of a tree's child (a matrix row by row); false when it has fewer.
bool DoubleChild(const void* tree, const char* name, double* out, int n) {
  void* c = TVisualCheckerTool::FindArrChild(nullptr, tree, name, n);
  // The data is read as raw doubles below, so a child of another element type must be refused
  // here.
  if (!c || ArrElemType(c) != kravik::t::Double) return false;
  if (!IsMatrixArray(c)) {
    std::copy(vecData<double>(c), vecData<double>(c) + n, out);
    return true;
  }
  for (int r = 0, k = 0; r < MatrRows(c); ++r)
    for (int col = 0; col < MatrCols(c) && k < n; ++col) out[k++] = matrRow<double>(c, r)[col];
  return true;
}

}  // namespace

void TExternalReference3D::DefineItems() {
  TPointTable3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, false});
  KeepResults = true;
  DeclareTable(TLinkKind::Point2D);
  TrackTool(GlobalPosition);
  CameraSystem = M33f{{0, 0, 0, 0, 0, 0, 0, 0, 0}};
  // Makes the next Compute solve even when it is not forced and the global position is still at
  // zero.
  computed_ = false;
  for (const char* n : kMatrixNames) AddFloatResult(n, n, 4, "");
  for (const char* n : {"c_x", "c_y", "d1", "d2", "f", "T_x", "T_y", "T_z", "R_x", "R_y", "R_z", "Tcam_x", "Tcam_y",
                        "Tcam_z"})
    AddFloatResult(n, n, 4, "");
  AddFloatResult("Number of points", "Number of points", 0, "");
  AddFloatResult("RMS", "RMS", 4, "");
  DeclareAxisItems(false, false, true);
}

void TExternalReference3D::ReadConfig(IXInifile& store, const std::string& section) {
  TPointTable3DTool::ReadConfig(store, section);
  // Has to precede Compute, which takes the translation and rotation from this tool. The filter
  // admits only tools that call themselves global positions.
  ReadToolKey(store, section, "GlobalPosition", GlobalPosition,
              [](TCustomCheckerTool& t) { return t.IsGlobalPositionTool(); });
  Compute(true);
}

void TExternalReference3D::WriteConfig(IXInifile& store, const std::string& section) {
  TPointTable3DTool::WriteConfig(store, section);
  WriteToolKey(store, section, "GlobalPosition", GlobalPosition);
}

bool TExternalReference3D::ImportValue(int slot, std::string& entry) {
  XYf p{};
  if (!Resolved(Imports[slot]) || !GetReferencedPoint(Imports[slot], p)) return false;
  entry = XYfArrToStr({p}, 2, 5);
  // The 2D entry has the same form as those of SecondEntries, so imported and typed points can be
  // joined into one list.
  entry = entry.substr(1, entry.size() - 2);  // the entry without the list's brackets
  return true;
}

std::vector<std::string> TExternalReference3D::SecondEntries() const {
  std::vector<std::string> out;
  for (XYf p : StrToXYfArr(Points2D->Constant)) {
    const std::string s = XYfArrToStr({p}, 2, 5);
    out.push_back(s.substr(1, s.size() - 2));
  }
  return out;
}

void TExternalReference3D::WriteSecondEntries(const std::vector<std::string>& entries) {
  std::string text = "(";
  for (const std::string& e : entries) text += e;
  Points2D->Constant = text + ")";
}

// Returns whether a camera is available. The solve is repeated only when forced, on the first run,
// or when the global position has moved; an edit of the table is not noticed by itself and needs
// force.
bool TExternalReference3D::Compute(bool force) {
  if (!DynParamsValid()) return InvalidInput();
  bool answer = false;
  RunReported(
      *this,
      [&] {
        // Without a global position both stay zero, which means no move. The valid flags are not
        // tested.
        XYZf t{0, 0, 0}, angles{0, 0, 0};
        if (GlobalPosition) {
          bool valid = false;
          GlobalPosition->GetPoint3DValue("Translation", t, valid);
          GlobalPosition->GetPoint3DValue("Rotation", angles, valid);
        }
        const bool changed = force || !computed_ || !SameXYZf(t, lastT_, 0) || !SameXYZf(angles, lastAngles_, 0);
        lastT_ = t;
        lastAngles_ = angles;
        computed_ = true;
        // Lists of fewer than 6 entries give no camera, changed or not.
        if (StrToFloatArr(ActivePoints->Constant).size() < 6 || StrToXYZfArr(Points3D->Constant).size() < 6 ||
            StrToXYfArr(Points2D->Constant).size() < 6) {
          answer = lastAnswer_ = false;
          return true;
        }
        if (!changed) {
          // The cached pose is that of the last successful solve. After a failed one it is still
          // put back, but the answer stays false, so callers must go by the answer.
          ChildSystem = lastSystem_;
          ChildReference3D = lastPose_;
          answer = lastAnswer_;
          return true;
        }
        // An exception leaves the answer false, and so the cached one.
        lastAnswer_ = false;
        answer = lastAnswer_ = Solve();
        // Runs after failed solves too; MaxDeviationSlot is then -1 if no projection could be
        // fitted.
        if (ConfigFrameOpen && OnMaxDeviation) OnMaxDeviation();
        return true;
      },
      true);
  return answer;
}

bool TExternalReference3D::Core() {
  const bool answer = Compute(false);
  if (answer) {
    DrawAxes2D(false);
    Draw3DAxes(AxisLengths(), true);
  }
  return answer;
}

bool TExternalReference3D::Solve() {
  MaxDeviationSlot = -1;
  const floatArr s = StrToFloatArr(ActivePoints->Constant);
  XYZfArr P = StrToXYZfArr(Points3D->Constant);
  const XYfArr Q = StrToXYfArr(Points2D->Constant);
  if (s.size() < 6 || P.size() < 6 || Q.size() < 6) return false;
  // The points in the frame of the global position: its move undone.
  const M33f undo = RotationOfDegrees(NegXYZf(lastAngles_), 0);
  // The translation comes off before the rotation, the reverse of the order p·R + t in which a
  // move is applied.
  for (XYZf& p : P) p = XYZfMulM33f(SubXYZf(p, lastT_), undo);
  bool cut = false;
  const std::vector<int> pairs = SelectPairs(P.size(), Q.size(), s, cut);
  // A projection has 12 values but a free common scale, so 11 unknowns, and a pair gives 2
  // equations: 5 pairs give 10, too few, and 6 give 12.
  if (pairs.size() <= 5) return false;
  const int m = static_cast<int>(pairs.size());
  void* p3 = NewVecAlign(ArrState, kravik::t::XYZf, m);
  void* p2 = NewVecAlign(ArrState, kravik::t::XYf, m);
  if (!p3 || !p2) return false;
  for (int i = 0; i < m; ++i) {
    vecData<XYZf>(p3)[i] = P[pairs[i]];
    vecData<XYf>(p2)[i] = Q[pairs[i]];
  }
  M43d K{};
  const double rms = kravik::_dlt43(ArrState, p3, p2, K);
  if (kravik::_errStr(ArrState)) {
    // No camera from these pairs: the transform's error is cleared, not reported.
    kravik::_clearErr(ArrState);
    return false;
  }
  // The pair that deviates most, in the 2D points' own system.
  double worst = -1;
  // Must come before K is changed to pixels, since Q is still in the incoming system. pairs[i]
  // turns the packed index back into the table's slot, and the start at -1 lets a deviation of 0
  // count.
  for (int i = 0; i < m; ++i) {
    M43f Kf = M43dToM43f(K);
    const double d = DistXYf(ProjectXYZfM43f(P[pairs[i]], Kf), Q[pairs[i]]);
    if (d > worst) worst = d, MaxDeviationSlot = pairs[i];
  }
  // The 2D points are in the incoming system: K then maps world points to pixels.
  K = MulM43dM33d(K, M33fToM33d(InvertMatrix33(GetReferenceSystem())));
  void* D = kravik::_decompDlt43d(ArrState, K);
  M33d Hd{}, Md{};
  double T[3], R[3], Tc[3], intern[5];
  const char* const internNames[5] = {"c_x", "c_y", "d1", "d2", "f"};
  // Everything is read before any result is set, so an incomplete decomposition cannot publish a
  // mixture of new and old values. The chain stops at the first missing child, and the loop after
  // it then does not start.
  bool ok = D && DoubleChild(D, "H", Hd.m, 9) && DoubleChild(D, "M", Md.m, 9) && DoubleChild(D, "T", T, 3) &&
            DoubleChild(D, "R", R, 3) && DoubleChild(D, "Tcam", Tc, 3);
  for (int i = 0; i < 5 && ok; ++i) ok = DoubleChild(D, internNames[i], &intern[i], 1);
  if (!ok) return false;  // an error of the decomposition is reported after the run
  // H is inverted here because CameraSystem holds the opposite direction of the decomposition's
  // matrix.
  CameraSystem = InvertMatrix33(M33dToM33f(Hd));
  // These are the values after the change to pixels, whereas the RMS below was measured before it,
  // in the system of the 2D points.
  for (int i = 0; i < 12; ++i) SetFloatValue(kMatrixNames[i], K.m[i]);
  for (int i = 0; i < 5; ++i) SetFloatValue(internNames[i], intern[i]);
  const char* axes[3] = {"_x", "_y", "_z"};
  for (int i = 0; i < 3; ++i) {
    SetFloatValue(std::string("T") + axes[i], T[i]);
    // The decomposition gives radians and the results are degrees: 0.5 becomes about 28.648.
    SetFloatValue(std::string("R") + axes[i], R[i] * kRadToDeg);
    SetFloatValue(std::string("Tcam") + axes[i], Tc[i]);
  }
  SetFloatValue("Number of points", m);
  SetFloatValue("RMS", rms);
  ChildReference3D = MakeM43f(M33dToM33f(Md), XYZf{static_cast<float>(T[0]), static_cast<float>(T[1]),
                                                  static_cast<float>(T[2])});
  UpdateReferenceFrom3D(*this, true);
  // Saved last, so the cache holds the state that UpdateReferenceFrom3D leaves behind and no
  // failed solve can overwrite it.
  lastSystem_ = ChildSystem;
  lastPose_ = ChildReference3D;
  return true;
}

// ---- normalised pinhole ----

void TNormalizedPinholeReference::DefineItems() {
  TGeometry3DTool::DefineItems();
  SetReferenceKinds({true, false}, {true, true});
  DefineAxesOverlayItems(false, false, false);
}

bool TNormalizedPinholeReference::Core() {
  // Set on each execution, so a change of the camera's system is followed; nothing is computed or
  // cached, and the tool succeeds without a test.
  ChildSystem = GetCameraReferenceSystem();
  DrawAxes2D(false);
  return true;
}

}  // namespace zyl
