/*
 * Holds the process-wide set of library entry points and hands copies of it to tools. Loading
 * binds the linked set; BindEntries and Unbind replace the state under one lock. A TPlenumoCApi
 * copies what is bound when it is constructed, so later changes do not reach existing tools.
 */
#include "platform/plenumo/PlenumoBinding.h"

#include <mutex>

namespace zyl::plenumo {

namespace {

// The lock and the state are function statics, built on first use, because the load-time Bind may
// run before namespace-scope objects elsewhere exist.
std::mutex& BindingLock() {
  static std::mutex m;
  return m;
}

struct TBindingState {
  bool bound = false;
  TPlenumoEntries entries;
};

TBindingState& State() {
  static TBindingState s;
  return s;
}

// Bound when the library is loaded.
const bool boundAtLoad = (Bind(), true);

}  // namespace

// SetArrState stays null here, which is what lets tools take this set.
TPlenumoEntries LinkedEntries() {
  TPlenumoEntries e;
  e.FitCylinder_7 = &FitCylinder_7;
  e.CylinderRANSAC = &CylinderRANSAC;
  e.FitCylinder2 = &FitCylinder2;
  e.FitSphere = &FitSphere;
  e.SphereRANSAC = &SphereRANSAC;
  e.FitSphere2 = &FitSphere2;
  e.FindPrincipalComponents = &FindPrincipalComponents;
  e.TemplateMatch3D = &TemplateMatch3D;
  e.icp = &icp;
  e.LabelConnectedComponents = &LabelConnectedComponents;
  e.Diff3D_LoadFromSTL = &Diff3D_LoadFromSTL;
  e.Diff3D_DeleteInstance = &Diff3D_DeleteInstance;
  e.Diff3D_GetVtkPolyData = &Diff3D_GetVtkPolyData;
  e.Diff3D_CalculateDifferencePoints = &Diff3D_CalculateDifferencePoints;
  e.Diff3D_CalculateDifferenceTriangles = &Diff3D_CalculateDifferenceTriangles;
  e.Diff3D_CalculateDifferenceTrianglesExhaustive = &Diff3D_CalculateDifferenceTrianglesExhaustive;
  e.CalculateNormals = &CalculateNormals;
  e.SimulPlaneFinder = &SimulPlaneFinder;
  return e;
}

void Bind() { BindEntries(LinkedEntries()); }

void Unbind() {
  std::lock_guard<std::mutex> lock(BindingLock());
  State() = TBindingState{};
}

void BindEntries(const TPlenumoEntries& entries) {
  std::lock_guard<std::mutex> lock(BindingLock());
  State().bound = true;
  State().entries = entries;
}

bool IsBound() {
  std::lock_guard<std::mutex> lock(BindingLock());
  return State().bound;
}

TPlenumoEntries BoundEntries() {
  std::lock_guard<std::mutex> lock(BindingLock());
  return State().entries;
}

}  // namespace zyl::plenumo

namespace zyl {

TPlenumoCApi::TPlenumoCApi() {
  (void)plenumo::boundAtLoad;
  bound_ = plenumo::IsBound();
  // A library with a state setter keeps its state apart from the calls: none of its entry
  // points is taken.
  const plenumo::TPlenumoEntries e = bound_ ? plenumo::BoundEntries() : plenumo::TPlenumoEntries{};
  // Only the base part is assigned. When a state setter is offered the pointers stay null, so
  // IsAvailable is false although bound_ is true.
  if (bound_ && !e.SetArrState) static_cast<plenumo::TPlenumoEntries&>(*this) = e;
}

// CalculateNormals is not tested, so a tool that calls it has to check that pointer itself.
bool TPlenumoCApi::IsAvailable() const {
  return bound_ && FitCylinder_7 && CylinderRANSAC && FitCylinder2 && FitSphere && SphereRANSAC && FitSphere2 &&
         FindPrincipalComponents && TemplateMatch3D && icp && LabelConnectedComponents && Diff3D_LoadFromSTL &&
         Diff3D_DeleteInstance && Diff3D_GetVtkPolyData && Diff3D_CalculateDifferencePoints &&
         Diff3D_CalculateDifferenceTriangles && Diff3D_CalculateDifferenceTrianglesExhaustive && SimulPlaneFinder;
}

}  // namespace zyl
