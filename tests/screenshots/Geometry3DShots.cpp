// Screenshots of the 3D tools' frames in the tool configuration dialog, over a small list
// whose earlier tools are a camera, a global position and 3D points, a line and a plane.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/TextForms.h"
#include "tools/geometry3d/Angle3D.h"
#include "tools/geometry3d/ExternalCoordinates3D.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/ExternalReference3D.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/LineFromPoints3D.h"
#include "tools/geometry3d/MoveReference3D.h"
#include "tools/geometry3d/ReferenceFromPoints3D.h"
#include "tools/geometry3d/ReferenceOnPlane3D.h"
#include "tools/geometry3d/ui/Geometry3DToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Built once and shared until the process ends. The shots add further tools at the end through
// Dialog, so the positions of the tools created here stay as they are.
TChecker& List() {
  static TChecker* list = [] {
    RegisterGeometry3DTools();
    RegisterGeometry3DToolFrames();
    auto* l = new TChecker;
    // The camera goes in first, so that the tools behind it can take it as their reference.
    auto* cam = static_cast<TExternalReference3D*>(l->AddTool(l->Count(), "TExternalReference3D", "Camera"));
    XYZfArr p3;
    XYfArr p2;
    // Eight points on a grid three wide, with matching 3D and 2D positions at the same index. For
    // i = 5 the 3D point is (40;15;5) and the 2D point (180;110). The alternating height of 0 and
    // 5 keeps the points from lying in one plane.
    for (int i = 0; i < 8; ++i) {
      p3.push_back({float(20 * (i % 3)), float(15 * (i / 3)), float(5 * (i % 2))});
      p2.push_back({float(100 + 40 * (i % 3)), float(80 + 30 * (i / 3))});
    }
    cam->Points3D->Constant = XYZfArrToStr(p3, 2, 5);
    cam->Points2D->Constant = XYfArrToStr(p2, 2, 5);
    // One entry of 1 for each of the eight points; the length must follow the loop above if the
    // number of points changes.
    cam->ActivePoints->Constant = FloatArrToStr(floatArr(8, 1), 2, 5);
    l->AddTool(l->Count(), "TGlobalPosition3D", "Stage");
    static_cast<TExternalPoint3D*>(l->AddTool(l->Count(), "TExternalPoint3D", "Corner"))->SetValue({10, 5, 0});
    static_cast<TExternalPoint3D*>(l->AddTool(l->Count(), "TExternalPoint3D", "Hole"))->SetValue({42, 5, 0});
    static_cast<TExternalLine3D*>(l->AddTool(l->Count(), "TExternalLine3D", "Edge"))->SetValue({{0, 0, 0}, {50, 0, 0}});
    l->AddTool(l->Count(), "TPlaneFit3D", "Floor");
    l->AddTool(l->Count(), "TPoint2DFrom3D", "Spot");
    // Starts at 2 to pass over the camera at index 0, which would otherwise refer to itself, and
    // "Stage" at index 1.
    for (int i = 2; i < l->Count(); ++i) l->GetTool(i)->SetReference(cam);
    return l;
  }();
  return *list;
}

// The tool of the class (added once, set up by `fill`; or the fixture's tool of that name) in
// the dialog on the given page.
QWidget* Dialog(const char* cls, int page, void (*fill)(TChecker&, TCustomCheckerTool&) = nullptr,
                const char* name = nullptr) {
  TChecker& l = List();
  // An explicit name selects a tool of the fixture; otherwise the name is derived from the class,
  // so several shots of one class reuse the same tool.
  TCustomCheckerTool* t = l.FindTool(name ? std::string(name) : shots::UserToolName(cls));
  if (!t) {
    t = l.AddTool(l.Count(), cls, shots::UserToolName(cls));
    if (!t) return nullptr;
    // The camera is given just to tools that are 3D themselves or need a 3D reference, and before
    // `fill` connects their inputs.
    if (t->NeededReferenceKinds.Kind3D || t->Is3DTool()) t->SetReference(l.FindTool("Camera"));
    // Runs only for a tool added in this call. A tool that was found keeps its settings, so `fill`
    // has no effect on the fixture's own tools.
    if (fill) fill(l, *t);
  }
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

// Connects a new tool to the items of the fixture, choosing the branch by the tool's actual class.
// A class without a branch is left as it was created, which lets the macro below pass this
// function for every tool.
void Links(TChecker& l, TCustomCheckerTool& t) {
  if (auto* lf = dynamic_cast<TLineFromPoints3D*>(&t)) {
    lf->Point1 = l.FindPointItem("Corner", "Value", true);
    lf->Point2 = l.FindPointItem("Hole", "Value", true);
  } else if (auto* a = dynamic_cast<TAngle3D*>(&t)) {
    a->Input1 = l.FindLineItem("Edge", "Value", true);
    // The second input is a point while the first is a line, so its type is set along with it.
    a->InputType2->Constant = 1;
    a->Input2 = l.FindPointItem("Hole", "Value", true);
  } else if (auto* rp = dynamic_cast<TReferenceFromPoints3D*>(&t)) {
    rp->Points[0] = l.FindPointItem("Corner", "Value", true);
    rp->Points[1] = l.FindPointItem("Hole", "Value", true);
    rp->ActiveMaxDist->Constant = true;
  } else if (auto* ro = dynamic_cast<TReferenceOnPlane3D*>(&t)) {
    ro->Plane = l.FindPlaneItem("Floor", "Plane");
    ro->ItemType->Constant = 1;
    ro->Line = l.FindLineItem("Edge", "Value", true);
  } else if (auto* ec = dynamic_cast<TExternalCoordinates3D*>(&t)) {
    // Five points in three matching texts. The measured ones are the nominal ones shifted by about
    // (12.5;3;0.2) with small deviations: (100;0;0) becomes (112.4;3.1;0.3).
    ec->Points3D->Constant = "((0;0;0)(100;0;0)(0;100;0)(0;0;50)(100;100;50))";
    ec->Points2D->Constant = "((12.5;3;0.2)(112.4;3.1;0.3)(12.6;103;0.1)(12.5;3.2;50.3)(112.5;103.1;50.2))";
    ec->ActivePoints->Constant = "((1)(1)(1)(1)(1))";
    // Index 4 is the last of the five points, counted from 0; its import is switched on and linked
    // to "Hole".
    ec->ImportActive[4] = true;
    ec->Imports[4] = l.FindPointItem("Hole", "Value", true);
  } else if (auto* mr = dynamic_cast<TMoveReference3D*>(&t)) {
    mr->MoveType->Constant = 1;
    mr->Rotation->Z->Constant = 30;
  }
}

}  // namespace

// `cls` must be a string literal: the shot's name is made by joining adjacent literals, so
// "TAngle3D" gives "TAngle3DConfig". Because the macro pastes it as text, the lambda needs no
// capture.
#define GEO3D_SHOT(cls) ZYL_TOOL_SCREENSHOT(cls "Config", [] { return Dialog(cls, 1, Links); })

GEO3D_SHOT("TLineFromPoints3D");
GEO3D_SHOT("TPointFromLines3D");
GEO3D_SHOT("TNearestPointOnLine3D");
GEO3D_SHOT("TNearestPointOnPlane3D");
GEO3D_SHOT("TPointOnLine3D");
GEO3D_SHOT("TPlaneLineIntersect3D");
GEO3D_SHOT("TPlanePlaneIntersect3D");
GEO3D_SHOT("TAngle3D");
GEO3D_SHOT("TMoveLine3D");
GEO3D_SHOT("TMovePoint3D");
GEO3D_SHOT("TPoint2DFrom3D");
GEO3D_SHOT("TPoint3DFrom2D");
GEO3D_SHOT("TExternalPoint3D");
GEO3D_SHOT("TExternalLine3D");
GEO3D_SHOT("TReferenceFromPoints3D");
GEO3D_SHOT("TReferenceFromLines3D");
GEO3D_SHOT("TReferenceOnPlane3D");
// Opens the fixture's own tool by name, so no second one is added and Links isn't run on it; the
// same goes for "Camera" below.
ZYL_TOOL_SCREENSHOT("TGlobalPosition3DConfig", [] { return Dialog("TGlobalPosition3D", 1, Links, "Stage"); });
GEO3D_SHOT("TMoveReference3D");
ZYL_TOOL_SCREENSHOT("TExternalReference3DConfig", [] { return Dialog("TExternalReference3D", 1, Links, "Camera"); });
GEO3D_SHOT("TNormalizedPinholeReference");
GEO3D_SHOT("TExternalCoordinates3D");
GEO3D_SHOT("TReferenceDiff3D");
GEO3D_SHOT("TChangePointReference3D");
GEO3D_SHOT("TChangeLineReference3D");
GEO3D_SHOT("TPlaneFit3D");
// These shots find the tool of their class by its derived name, or add it if the page 1 shot
// hasn't run. Index 2 is a different page for each: points, constraints and visualisation.
ZYL_SCREENSHOT("TReferenceFromPoints3DConfig_Points", [] { return Dialog("TReferenceFromPoints3D", 2, Links); });
ZYL_SCREENSHOT("TPlaneFit3DConfig_Constraints", [] { return Dialog("TPlaneFit3D", 2, Links); });
ZYL_SCREENSHOT("TLineFromPoints3DConfig_Visualisation", [] { return Dialog("TLineFromPoints3D", 2, Links); });
