// The binding of the 3D geometry library: its 18 entry points as C-callable function types,
// the process-wide binding that holds them, and the per-tool object that takes them.  The
// entry points are linked in and bound when the library loads; the binding can be dropped or
// replaced (tests do), and a tool created while it is incomplete stays unavailable for its
// lifetime.  A library that also offers SetArrState (a state setter) follows another calling
// form: a tool takes none of its entry points.
//
// Every entry point takes the caller's array state first; arrays it answers are allocated in
// that state (kept for the caller); it answers null on success, else an error text that the
// caller raises unchanged.
#pragma once

#include <cstdint>

#include "platform/plenumo/PlenumoAnalysis.h"
#include "platform/plenumo/PlenumoMatch3D.h"
#include "platform/plenumo/PlenumoPlanePairs.h"
#include "platform/plenumo/PlenumoShapes.h"
#include "platform/plenumo/PlenumoStl.h"

namespace zyl::plenumo {

using TFitCylinder7Func = decltype(&FitCylinder_7);
using TCylinderRANSACFunc = decltype(&CylinderRANSAC);
using TFitCylinder2Func = decltype(&FitCylinder2);
using TFitSphereFunc = decltype(&FitSphere);
using TSphereRANSACFunc = decltype(&SphereRANSAC);
using TFitSphere2Func = decltype(&FitSphere2);
using TFindPrincipalComponentsFunc = decltype(&FindPrincipalComponents);
using TTemplateMatch3DFunc = decltype(&TemplateMatch3D);
using TIcpFunc = decltype(&icp);
using TLabelConnectedComponentsFunc = decltype(&LabelConnectedComponents);
using TDiff3DLoadFromSTLFunc = decltype(&Diff3D_LoadFromSTL);
using TDiff3DDeleteInstanceFunc = decltype(&Diff3D_DeleteInstance);
using TDiff3DGetVtkPolyDataFunc = decltype(&Diff3D_GetVtkPolyData);
using TDiff3DCalculateDifferencePointsFunc = decltype(&Diff3D_CalculateDifferencePoints);
using TDiff3DCalculateDifferenceTrianglesFunc = decltype(&Diff3D_CalculateDifferenceTriangles);
using TDiff3DCalculateDifferenceTrianglesExhaustiveFunc = decltype(&Diff3D_CalculateDifferenceTrianglesExhaustive);
using TCalculateNormalsFunc = decltype(&CalculateNormals);
using TSimulPlaneFinderFunc = decltype(&SimulPlaneFinder);
using TSetArrStateFunc = void (*)(ArrState state);

// The entry points, in the library's order.
struct TPlenumoEntries {
  TFitCylinder7Func FitCylinder_7 = nullptr;
  TCylinderRANSACFunc CylinderRANSAC = nullptr;
  TFitCylinder2Func FitCylinder2 = nullptr;
  TFitSphereFunc FitSphere = nullptr;
  TSphereRANSACFunc SphereRANSAC = nullptr;
  TFitSphere2Func FitSphere2 = nullptr;
  TFindPrincipalComponentsFunc FindPrincipalComponents = nullptr;
  TTemplateMatch3DFunc TemplateMatch3D = nullptr;
  TIcpFunc icp = nullptr;
  TLabelConnectedComponentsFunc LabelConnectedComponents = nullptr;
  TDiff3DLoadFromSTLFunc Diff3D_LoadFromSTL = nullptr;
  TDiff3DDeleteInstanceFunc Diff3D_DeleteInstance = nullptr;
  TDiff3DGetVtkPolyDataFunc Diff3D_GetVtkPolyData = nullptr;
  TDiff3DCalculateDifferencePointsFunc Diff3D_CalculateDifferencePoints = nullptr;
  TDiff3DCalculateDifferenceTrianglesFunc Diff3D_CalculateDifferenceTriangles = nullptr;
  TDiff3DCalculateDifferenceTrianglesExhaustiveFunc Diff3D_CalculateDifferenceTrianglesExhaustive = nullptr;
  TCalculateNormalsFunc CalculateNormals = nullptr;
  TSimulPlaneFinderFunc SimulPlaneFinder = nullptr;
  // Offered by libraries of another calling form, which tools do not take.
  TSetArrStateFunc SetArrState = nullptr;
};

// The linked entry points, all set.
TPlenumoEntries LinkedEntries();
// Binds the linked entry points (done at load time; again after an Unbind).
void Bind();
// Drops the binding (at unload; tests use it to run without the library).
void Unbind();
// Binds a chosen set (tests: entry points missing, or a state setter offered).
void BindEntries(const TPlenumoEntries& entries);
bool IsBound();
TPlenumoEntries BoundEntries();

// The texts of the tools when the library, or an entry point they need, is missing.
constexpr const char* MissingText = "Plenumo DLL not found or too old";
constexpr const char* EntriesMissingText = "Plenumo DLL entry points missing";

}  // namespace zyl::plenumo

namespace zyl {

// A tool's view of the binding, taken when it is created.
class TPlenumoCApi : public plenumo::TPlenumoEntries {
 public:
  TPlenumoCApi();
  // The binding was held at creation and every entry point but CalculateNormals was found.
  bool IsAvailable() const;

 private:
  bool bound_ = false;
};

}  // namespace zyl
