/*
 * Lays out the setup pages of the two circle intersection tools: one picker group for each input,
 * then the reference combo. The lambdas tie each picker to a field of the tool, and the inherited
 * transfer methods do the loading and storing, so the constructors are all the code needed here.
 */
#include "tools/geometry/ui/IntersectionConfigs.h"

#include <QGroupBox>

#include "tools/geometry/CircleCircleIntersect.h"
#include "tools/geometry/CircleLineIntersect.h"

namespace zyl {

using namespace geoui;

TCircleCircleIntersectConfig::TCircleCircleIntersectConfig(QWidget* parent)
    : TGeometryConfig(parent, "TCircleCircleIntersectConfig", true) {
  using T = TCircleCircleIntersect;
  QGroupBox* g1 = AddGroup("gbCircle1", "Circle 1");
  // As is an unchecked cast, so this frame must only be given a TCircleCircleIntersect.
  AddPicker(g1, "cbCircle1Tool", "cbCircle1Result",
            [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Circle1; }, TPickKind::Circle);
  QGroupBox* g2 = AddGroup("gbCircle2", "Circle 2");
  AddPicker(g2, "cbCircle2Tool", "cbCircle2Result",
            [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Circle2; }, TPickKind::Circle);
  AddReferenceGroup();
  // AddPicker creates the combos but does not return them, so they are looked up by object name.
  // The names must equal those passed above, otherwise the pointer is null.
  cbCircle1Tool = ChildCombo(g1, "cbCircle1Tool"), cbCircle1Result = ChildCombo(g1, "cbCircle1Result");
  cbCircle2Tool = ChildCombo(g2, "cbCircle2Tool"), cbCircle2Result = ChildCombo(g2, "cbCircle2Result");
}

TCircleLineIntersectConfig::TCircleLineIntersectConfig(QWidget* parent)
    : TGeometryConfig(parent, "TCircleLineIntersectConfig", true) {
  using T = TCircleLineIntersect;
  QGroupBox* g1 = AddGroup("gbCircle", "Circle");
  AddPicker(g1, "cbCircleTool", "cbCircleResult",
            [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Circle; }, TPickKind::Circle);
  QGroupBox* g2 = AddGroup("gbLine", "Line");
  AddPicker(g2, "cbLineTool", "cbLineResult", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Line; },
            TPickKind::Line);
  AddReferenceGroup();
  cbCircleTool = ChildCombo(g1, "cbCircleTool"), cbCircleResult = ChildCombo(g1, "cbCircleResult");
  cbLineTool = ChildCombo(g2, "cbLineTool"), cbLineResult = ChildCombo(g2, "cbLineResult");
}

}  // namespace zyl
