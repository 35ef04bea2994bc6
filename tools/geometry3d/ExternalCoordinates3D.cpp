/*
 * Fits an affine transform from the Local to the External points of the table and puts it in front
 * of the incoming 3D reference to give the tool's own. The fit runs only when Compute is forced,
 * as it is once the configuration is read; a normal execution reuses the stored transform and
 * composes it afresh with the current incoming reference. A failed fit therefore makes later
 * executions answer false until a forced one succeeds. Points3D holds the Local points and
 * Points2D the External ones, which here are 3D as well.
 */
#include "tools/geometry3d/ExternalCoordinates3D.h"

#include <cmath>

#include "checker/DynVar.h"
#include "checker/ToolMapping.h"
#include "foundation/Poses.h"
#include "foundation/TextForms.h"
#include "platform/kravik/KravikDlt43.h"
#include "platform/kravik/KravikGeometry.h"

namespace zyl {

using namespace geo3d;

namespace {
std::string EntryOf(XYZf p) {
  const std::string s = XYZfArrToStr({p}, 2, 5);
  return s.substr(1, s.size() - 2);  // without the list's brackets
}
}  // namespace

void TExternalCoordinates3D::DefineItems() {
  TPointTable3DTool::DefineItems();
  SetReferenceKinds({true, true}, {true, false});
  KeepResults = true;
  DeclareTable(TLinkKind::Point3D);
  Transform = IdentityPoseM43f;
  TransformValid = false;
  AddFloatResult("Number of points", "Number of points", 0, "");
  AddFloatResult("RMS", "RMS", 4, "");
  DeclareAxisItems(false, false, true);
}

void TExternalCoordinates3D::ReadConfig(IXInifile& store, const std::string& section) {
  TPointTable3DTool::ReadConfig(store, section);
  Compute(true);
}

bool TExternalCoordinates3D::ImportValue(int slot, std::string& entry) {
  XYZf p{};
  if (!FetchPoint(Imports[slot], p)) return false;
  entry = EntryOf(p);
  return true;
}

std::vector<std::string> TExternalCoordinates3D::SecondEntries() const {
  std::vector<std::string> out;
  for (XYZf p : StrToXYZfArr(Points2D->Constant)) out.push_back(EntryOf(p));
  return out;
}

// The entries come without the list's outer brackets, so these are put back around them; no
// entries gives "()".
void TExternalCoordinates3D::WriteSecondEntries(const std::vector<std::string>& entries) {
  std::string text = "(";
  for (const std::string& e : entries) text += e;
  Points2D->Constant = text + ")";
}

// The old result is dropped first, so each early return leaves the identity, an invalid flag and
// no worst slot.
void TExternalCoordinates3D::Fit() {
  TransformValid = false;
  Transform = IdentityPoseM43f;
  MaxDeviationSlot = -1;
  const floatArr s = StrToFloatArr(ActivePoints->Constant);
  const XYZfArr L = StrToXYZfArr(Points3D->Constant), E = StrToXYZfArr(Points2D->Constant);
  if (s.size() < 4 || L.size() < 4 || E.size() < 4) {
    ReportError("Bad configuration");
    return;
  }
  bool cut = false;
  const std::vector<int> pairs = SelectPairs(L.size(), E.size(), s, cut);
  // The transform has 12 unknowns and a pair gives 3 equations, so 4 pairs are the least that can
  // fix it.
  if (pairs.size() < 4) {
    ReportError("Not enough points");
    return;
  }
  const int m = static_cast<int>(pairs.size());
  void* local = NewVecAlign(ArrState, kravik::t::XYZf, m);
  void* external = NewVecAlign(ArrState, kravik::t::XYZf, m);
  if (!local || !external) return;
  for (int i = 0; i < m; ++i) {
    vecData<XYZf>(local)[i] = L[pairs[i]];
    vecData<XYZf>(external)[i] = E[pairs[i]];
  }
  M43f M = IdentityPoseM43f;
  const double rms = kravik::_dlt(ArrState, external, local, M);
  if (kravik::_errStr(ArrState)) return;
  // Coplanar points leave one direction undetermined and the 3x3 part without volume. The limit is
  // absolute: a uniform scale of 0.1 gives 0.001 and passes, 0.02 gives 0.000008 and is refused.
  if (std::fabs(kravik::det33f(PoseRotation(M))) <= 1e-5f) {
    ReportError("Low rank. All points coplanar?");
    return;
  }
  Transform = M;
  TransformValid = true;
  SetFloatValue("Number of points", m);
  SetFloatValue("RMS", rms);
  float worst = -1;
  for (int i = 0; i < m; ++i) {
    const float d = DistXYZf(TransformXYZfM43f(L[pairs[i]], M), E[pairs[i]]);
    // The slot is the table's index, not the packed one: with pairs 0, 2, 5, 7 a worst i of 2
    // gives slot 5. Starting at -1 lets an exact fit still name its first pair.
    if (d > worst) worst = d, MaxDeviationSlot = pairs[i];
  }
}

bool TExternalCoordinates3D::Compute(bool force) {
  if (!DynParamsValid()) return InvalidInput();
  RunReported(
      *this,
      [this, force] {
        if (force) Fit();
        return true;
      },
      true);
  if (TransformValid) {
    // In row form the left factor acts first: Local to External, then through the incoming
    // reference.
    ChildReference3D = MulM43f(Transform, GetReference3D());
    UpdateReferenceFrom3D(*this, false);
  }
  return TransformValid;
}

bool TExternalCoordinates3D::Core() {
  const bool answer = Compute(false);
  if (answer) {
    DrawAxes2D(false);
    Draw3DAxes(AxisLengths(), true);
  }
  return answer;
}

}  // namespace zyl
