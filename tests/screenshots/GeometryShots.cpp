// Screenshots of the geometry and reference tools' frames in the tool configuration dialog,
// over a small list whose earlier tools offer points, lines and circles.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/edge/EdgeToolsRegistration.h"
#include "tools/geometry/CenterLineFromLines.h"
#include "tools/geometry/ChangeLineReference.h"
#include "tools/geometry/ChangePointReference.h"
#include "tools/geometry/ChangeReference.h"
#include "tools/geometry/CircleCircleIntersect.h"
#include "tools/geometry/CircleLineIntersect.h"
#include "tools/geometry/GeometryToolsRegistration.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/LineReference.h"
#include "tools/geometry/ModifyReference.h"
#include "tools/geometry/MoveLine.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MovePolygon.h"
#include "tools/geometry/MoveReference.h"
#include "tools/geometry/NearestPointOnLine.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PointDistanceTool.h"
#include "tools/geometry/PointFromLines.h"
#include "tools/geometry/PointLineReference.h"
#include "tools/geometry/PointOnLine.h"
#include "tools/geometry/PolarLine.h"
#include "tools/geometry/ScaleReference.h"
#include "tools/geometry/ui/GeometryToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Builds the list on the first call and hands out the same one ever after, so the shots of this
// file share it. A tool that one shot adds is still there for the next, which is why Dialog looks
// a name up before adding it. The list is a heap object held by a static pointer, so no destructor
// runs for it at exit.
TChecker& List() {
  static TChecker* list = [] {
    // Registration comes first because AddTool below picks the class by its name as a string, and
    // the dialogs later need the frames.
    RegisterEdgeTools();
    RegisterGeometryTools();
    RegisterGeometryToolFrames();
    auto* l = new TChecker;
    // The order of the calls matters: Hole takes its point from Corner, and the edges take theirs
    // from both, so a tool must be in the list before another looks it up by name.
    l->AddTool(l->Count(), "TPointFromLines", "Corner");
    auto* mp = static_cast<TMovePoint*>(l->AddTool(l->Count(), "TMovePoint", "Hole"));
    mp->Point = l->FindPointItem("Corner", "Point", false);
    mp->Translation->X->Constant = 12.5f;
    auto* lp = static_cast<TLineFromPoints*>(l->AddTool(l->Count(), "TLineFromPoints", "Edge"));
    lp->Point1 = l->FindPointItem("Corner", "Point", false);
    lp->Point2 = l->FindPointItem("Hole", "Point", false);
    // Same two points as Edge, but swapped, so the list holds two line tools that run in opposite
    // directions.
    auto* lp2 = static_cast<TLineFromPoints*>(l->AddTool(l->Count(), "TLineFromPoints", "Edge2"));
    lp2->Point1 = l->FindPointItem("Hole", "Point", false);
    lp2->Point2 = l->FindPointItem("Corner", "Point", false);
    // Both arcs keep their default settings; they are here so that Refs has two circles to choose
    // from.
    l->AddTool(l->Count(), "TRadialArcFinder", "Arc");
    l->AddTool(l->Count(), "TRadialArcFinder", "Bore");
    return l;
  }();
  return *list;
}

// The tool of the class (added once, set up by `fill`) in the dialog on the given page.
QWidget* Dialog(const char* cls, const char* name, int page, void (*fill)(TChecker&, TCustomCheckerTool&) = nullptr) {
  TChecker& l = List();
  // Two shots with the same tool name share one tool. Whichever runs first adds and fills it; the
  // other finds it and opens a further dialog on it, without a second fill.
  TCustomCheckerTool* t = l.FindTool(name);
  if (!t) {
    // Passing Count() as the index appends the tool, so all tools it may refer to stand before it.
    t = l.AddTool(l.Count(), cls, name);
    if (!t) return nullptr;
    if (fill) fill(l, *t);
  }
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  // Pages count from 0, so page 1 is the second tab. Qt ignores an index out of range and leaves
  // the current tab as it is.
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

// Picks the settings by the run-time type of the tool. The first cast that succeeds ends the
// chain, so a class derived from another one tested here must stand before its base. A tool that
// matches no branch keeps its defaults. Dialog calls this once for each tool it adds.
void Refs(TChecker& l, TCustomCheckerTool& t) {
  // The first two references of the usual kinds, when the tool has them.
  if (auto* c = dynamic_cast<TCenterLineFromLines*>(&t)) {
    c->Line1 = l.FindLineItem("Edge", "Line", false);
    c->Line2 = l.FindLineItem("Edge2", "Line", false);
    c->EndType = 1;
  } else if (auto* n = dynamic_cast<TNormalLine*>(&t)) {
    n->BaseLine = l.FindLineItem("Edge", "Line", false);
    n->Type = 3;
    n->ExternalPoint = l.FindPointItem("Hole", "Point", false);
    n->Relative = false;
    n->LengthValue->Constant = 40;
  } else if (auto* cc = dynamic_cast<TCircleCircleIntersect*>(&t)) {
    cc->Circle1 = l.FindCircleItem("Arc", "Circle");
    cc->Circle2 = l.FindCircleItem("Bore", "Circle");
  } else if (auto* cl = dynamic_cast<TCircleLineIntersect*>(&t)) {
    cl->Circle = l.FindCircleItem("Arc", "Circle");
    cl->Line = l.FindLineItem("Edge", "Line", false);
  } else if (auto* pl = dynamic_cast<TPointLineReference*>(&t)) {
    // The flag goes with the second item: Item1 is a line, Item2 a point, so it is false. Change
    // both together.
    pl->Line2IsLine = false;
    pl->Item1 = l.FindLineItem("Edge", "Line", false);
    pl->Item2 = l.FindPointItem("Hole", "Point", false);
    pl->Rotate = true;
  } else if (auto* po = dynamic_cast<TPointOnLine*>(&t)) {
    po->Line = l.FindLineItem("Edge", "Line", false);
  } else if (auto* cr = dynamic_cast<TChangeReference*>(&t)) {
    // The reference is a whole tool here, not one of its items as in the branches above.
    cr->SetReference(l.FindTool("Edge"));
    cr->Translation->X->Constant = 10;
    cr->Rotation->Constant = 45;
    cr->Centered->Constant = false;
  } else if (auto* mr = dynamic_cast<TMoveReference*>(&t)) {
    mr->SetReference(l.FindTool("Hole"));
    // Links the coordinate to a result of Hole instead of giving it a constant. The path is the
    // tool's name, a dot and the name of the result, so renaming Hole in List means changing it
    // here too.
    mr->Origo->X->SetLinkedItem(l.FindResultItem("Hole.Point_x"));
  } else if (auto* mo = dynamic_cast<TModifyReference*>(&t)) {
    // Hole takes Corner as its point and has an X translation of 12.5, so these are two different
    // tools with a known link between them.
    mo->FromTool = l.FindTool("Corner");
    mo->ToTool = l.FindTool("Hole");
  } else if (auto* mg = dynamic_cast<TMovePolygon*>(&t)) {
    // The polygon is given as text: three vertices, with a semicolon between the x and y of each.
    mg->Polygon->Constant = "[(0;0)(10;0)(10;10)]";
    mg->Translation->Y->Constant = -3;
  } else if (auto* lf = dynamic_cast<TLineFromPoints*>(&t)) {
    lf->Point1 = l.FindPointItem("Corner", "Point", false);
    lf->Point2 = l.FindPointItem("Hole", "Point", false);
  } else if (auto* pf = dynamic_cast<TPointFromLines*>(&t)) {
    // Corner is of this class too, but List leaves it without lines; this one gets both.
    pf->Line1 = l.FindLineItem("Edge", "Line", false);
    pf->Line2 = l.FindLineItem("Edge2", "Line", false);
  } else if (auto* np = dynamic_cast<TNearestPointOnLine*>(&t)) {
    np->Point = l.FindPointItem("Hole", "Point", false);
    np->Line = l.FindLineItem("Edge", "Line", false);
  } else if (auto* pd = dynamic_cast<TPointDistanceTool*>(&t)) {
    pd->Point1 = l.FindPointItem("Corner", "Point", false);
    pd->Point2 = l.FindPointItem("Hole", "Point", false);
  } else if (auto* pol = dynamic_cast<TPolarLine*>(&t)) {
    pol->Line = l.FindLineItem("Edge", "Line", false);
  } else if (auto* ml = dynamic_cast<TMoveLine*>(&t)) {
    ml->Line = l.FindLineItem("Edge2", "Line", false);
    ml->Translation->X->Constant = 5;
  } else if (auto* mv = dynamic_cast<TMovePoint*>(&t)) {
    // Hole is itself a moved point, so this makes a chain of two moves that starts at Corner.
    mv->Point = l.FindPointItem("Hole", "Point", false);
  } else if (auto* clr = dynamic_cast<TChangeLineReference*>(&t)) {
    clr->Line = l.FindLineItem("Edge", "Line", false);
  } else if (auto* cpr = dynamic_cast<TChangePointReference*>(&t)) {
    cpr->Point = l.FindPointItem("Corner", "Point", false);
  } else if (auto* lr = dynamic_cast<TLineReference*>(&t)) {
    lr->Line = l.FindLineItem("Edge2", "Line", false);
  } else if (auto* sr = dynamic_cast<TScaleReference*>(&t)) {
    sr->ScaleValue->X->Constant = 0.05f;
    sr->ScaleValue->Y->Constant = 0.05f;
  }
}

}  // namespace

// The class must be given as a string literal, since the shot's name is made by joining literals:
// "TNormalLine" gives "TNormalLineConfig". The class name also serves as the tool's name, so
// FindTool cannot hit Corner, Hole or the edges, and the shot gets a tool of its own that Refs has
// filled.
#define GEO_SHOT(cls) ZYL_SCREENSHOT(cls "Config", [] { return Dialog(cls, cls, 1, Refs); })

GEO_SHOT("TLineFromPoints");
GEO_SHOT("TCenterLineFromLines");
GEO_SHOT("TNormalLine");
GEO_SHOT("TPolarLine");
GEO_SHOT("TPointFromLines");
GEO_SHOT("TNearestPointOnLine");
GEO_SHOT("TPointOnLine");
GEO_SHOT("TPointDistanceTool");
GEO_SHOT("TCircleCircleIntersect");
GEO_SHOT("TCircleLineIntersect");
GEO_SHOT("TMovePolygon");
GEO_SHOT("TMovePoint");
GEO_SHOT("TMoveLine");
GEO_SHOT("TChangeReference");
GEO_SHOT("TMoveReference");
GEO_SHOT("TScaleReference");
GEO_SHOT("TModifyReference");
GEO_SHOT("TChangeLineReference");
GEO_SHOT("TChangePointReference");
GEO_SHOT("TLineReference");
GEO_SHOT("TPointLineReference");
// Uses the same tool name as the first shot above, so both show one tool, here on page 2 instead
// of 1.
ZYL_SCREENSHOT("TLineFromPointsConfig_Visualisation", [] { return Dialog("TLineFromPoints", "TLineFromPoints", 2, Refs); });
