/*
 * Builds the setup frames for intersecting two lines, finding the nearest point on a line, placing
 * a point along a line and measuring between two points. Each constructor ties its pickers and
 * value edits to fields of the tool through accessors, and the base class moves the values in both
 * directions. Only the point-on-line frame overrides that transfer, because its unit is chosen
 * with two radio buttons that have no accessor.
 */
#include "tools/geometry/ui/PointToolConfigs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include "checker/DynVar.h"
#include "tools/geometry/NearestPointOnLine.h"
#include "tools/geometry/PointDistanceTool.h"
#include "tools/geometry/PointFromLines.h"
#include "tools/geometry/PointOnLine.h"

namespace zyl {

using namespace geoui;

TPointFromLinesConfig::TPointFromLinesConfig(QWidget* parent)
    : TGeometryConfig(parent, "TPointFromLinesConfig", true) {
  using T = TPointFromLines;
  QGroupBox* g1 = AddGroup("gbLine1", "Line-1");
  // The explicit reference return type matters: without it the lambda would return a copy of the
  // item, and a choice made in the picker could not reach the tool's own Line1. The other picker
  // accessors follow the same rule.
  AddPicker(g1, "cbTool1", "cbLine1", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Line1; },
            TPickKind::Line);
  QGroupBox* g2 = AddGroup("gbLine2", "Line-2");
  AddPicker(g2, "cbTool2", "cbLine2", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Line2; },
            TPickKind::Line);
  AddReferenceGroup();
  // AddPicker creates the combo boxes, so the members can be looked up by object name only after
  // it has run. The names here must match the strings passed to it.
  cbTool1 = ChildCombo(g1, "cbTool1"), cbLine1 = ChildCombo(g1, "cbLine1");
  cbTool2 = ChildCombo(g2, "cbTool2"), cbLine2 = ChildCombo(g2, "cbLine2");
}

TNearestPointOnLineConfig::TNearestPointOnLineConfig(QWidget* parent)
    : TGeometryConfig(parent, "TNearestPointOnLineConfig", true) {
  using T = TNearestPointOnLine;
  QGroupBox* g1 = AddGroup("gbPoint", "Point");
  AddPicker(g1, "cbTool1", "cbPoint", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Point; },
            TPickKind::Point);
  QGroupBox* g2 = AddGroup("gbLine", "Line");
  AddPicker(g2, "cbTool2", "cbLine", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Line; },
            TPickKind::Line);
  AddReferenceGroup();
  cbTool1 = ChildCombo(g1, "cbTool1"), cbPoint = ChildCombo(g1, "cbPoint");
  cbTool2 = ChildCombo(g2, "cbTool2"), cbLine = ChildCombo(g2, "cbLine");
}

TPointOnLineConfig::TPointOnLineConfig(QWidget* parent) : TGeometryConfig(parent, "TPointOnLineConfig", true) {
  using T = TPointOnLine;
  QGroupBox* g = AddGroup("gbLine", "Line");
  AddPicker(g, "cbTool1", "cbPoint1", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Line; },
            TPickKind::Line);
  cbTool1 = ChildCombo(g, "cbTool1"), cbPoint1 = ChildCombo(g, "cbPoint1");
  AddReferenceGroup();
  QGroupBox* gp = AddGroup("gbPointPosition", "Point position");
  auto* pl = new QGridLayout(gp);
  ePosition = AddValueEdit(pl, 0, 0, "Position", "ePosition", "bBrowsePosition", 3,
                           [](TCustomCheckerTool& t) { return As<T>(t).Position; });
  bBrowsePosition = BrowseOf(ePosition);
  // Both buttons share the parent gp, so Qt keeps them mutually exclusive. They decide how the
  // number above is read: by their captions, 0.5 is the middle of the line when relative, but half
  // a reference unit as an absolute length.
  rbRelative = Radio(gp, "rbRelative", "Relative to line (0=line start, 1=line end)");
  rbReference = Radio(gp, "rbReference", "Reference units (absolute length)");
  pl->addWidget(rbRelative, 1, 0, 1, 3);
  pl->addWidget(rbReference, 2, 0, 1, 3);
  pl->setColumnStretch(1, 1);
}

// A constant of 1 selects reference units; any other value shows as relative, so one of the two
// buttons is checked after loading.
void TPointOnLineConfig::ToolToControls(TCustomCheckerTool& tool) {
  TGeometryConfig::ToolToControls(tool);
  (As<TPointOnLine>(tool).Unit->Constant == 1 ? rbReference : rbRelative)->setChecked(true);
}

void TPointOnLineConfig::ControlsToTool() {
  TGeometryConfig::ControlsToTool();
  auto* t = static_cast<TPointOnLine*>(Tool());
  if (!t) return;
  // The frame has no browse button for the unit, so the radio buttons are its only source here.
  // The link is dropped before the constant is written, leaving the unit as plain 1 or 0.
  t->Unit->SetLinkedItem(nullptr);
  t->Unit->Constant = rbReference->isChecked() ? 1 : 0;
}

TPointDistanceToolConfig::TPointDistanceToolConfig(QWidget* parent)
    : TGeometryConfig(parent, "TPointDistanceToolConfig", false) {
  using T = TPointDistanceTool;
  QGroupBox* g1 = AddGroup("gbPoint1", "Point-1");
  AddPicker(g1, "cbTool1", "cbPoint1", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Point1; },
            TPickKind::Point);
  QGroupBox* g2 = AddGroup("gbPoint2", "Point-2");
  AddPicker(g2, "cbTool2", "cbPoint2", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<T>(t).Point2; },
            TPickKind::Point);
  AddReferenceGroup();
  cbTool1 = ChildCombo(g1, "cbTool1"), cbPoint1 = ChildCombo(g1, "cbPoint1");
  cbTool2 = ChildCombo(g2, "cbTool2"), cbPoint2 = ChildCombo(g2, "cbPoint2");
}

}  // namespace zyl
