/*
 * Builds the setup frames for shifting a polygon, a line or a point, on a common base that adds
 * the coordinate system and translation groups. Inputs are registered with accessors that receive
 * the tool as an argument, so a frame can be built before it has one. The polygon's edit is
 * created by hand instead, so that frame copies it itself in ToolToControls and ControlsToTool
 * after the base class has run. The line and point frames add only a picker and inherit both
 * directions.
 */
#include "tools/geometry/ui/MoveToolConfigs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "checker/DynVar.h"
#include "checker/ui/DynVarEdits.h"
#include "tools/geometry/MoveLine.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MovePolygon.h"

namespace zyl {

using namespace geoui;

namespace {

// The translation of any of the three tools.
TDynXYf& TranslationOf(TCustomCheckerTool& t) {
  // The shared base frame does not know which tool it will serve, so the type is tested at run
  // time. Whatever is neither a polygon nor a line tool reaches the TMovePoint cast, so a fourth
  // move tool needs its own test above it.
  if (auto* p = dynamic_cast<TMovePolygon*>(&t)) return *p->Translation;
  if (auto* l = dynamic_cast<TMoveLine*>(&t)) return *l->Translation;
  return *As<TMovePoint>(t).Translation;
}

}  // namespace

TMoveToolConfig::TMoveToolConfig(QWidget* parent, const char* className)
    : TGeometryConfig(parent, className, true) {
  AddReferenceGroup();
  QGroupBox* g = AddGroup("gbMovement", "Movement");
  auto* l = new QGridLayout(g);
  eTranslationX = AddValueEdit(l, 0, 0, "Translation X", "eTranslationX", "bBrowseTranslationX", 3,
                               [](TCustomCheckerTool& t) { return TranslationOf(t).X; });
  eTranslationY = AddValueEdit(l, 1, 0, "Translation Y", "eTranslationY", "bBrowseTranslationY", 3,
                               [](TCustomCheckerTool& t) { return TranslationOf(t).Y; });
  bBrowseTranslationX = BrowseOf(eTranslationX);
  bBrowseTranslationY = BrowseOf(eTranslationY);
  l->setColumnStretch(1, 1);
}

TMovePolygonConfig::TMovePolygonConfig(QWidget* parent) : TMoveToolConfig(parent, "TMovePolygonConfig") {
  QGroupBox* g = AddGroup("gbPolygon", "Polygon");
  auto* l = new QGridLayout(g);
  ePolygon = Edit(g, "ePolygon");
  ePolygon->setMinimumWidth(260);
  bBrowsePolygon = Browse(g, "bBrowsePolygon");
  auto* label = new QLabel("Polygon", g);
  label->setBuddy(ePolygon);
  l->addWidget(label, 0, 0);
  l->addWidget(ePolygon, 0, 1);
  l->addWidget(bBrowsePolygon, 0, 2);
  l->setColumnStretch(1, 1);
}

void TMovePolygonConfig::ToolToControls(TCustomCheckerTool& tool) {
  TMoveToolConfig::ToolToControls(tool);
  DynStringToEdit(ePolygon, bBrowsePolygon, *As<TMovePolygon>(tool).Polygon);
}

void TMovePolygonConfig::ControlsToTool() {
  TMoveToolConfig::ControlsToTool();
  // The cast is unchecked and relies on this frame being given a TMovePolygon; a null Tool() stays
  // null and the polygon is not stored.
  if (auto* t = static_cast<TMovePolygon*>(Tool())) EditToDynString(ePolygon, bBrowsePolygon, *t->Polygon);
}

TMoveLineConfig::TMoveLineConfig(QWidget* parent) : TMoveToolConfig(parent, "TMoveLineConfig") {
  QGroupBox* g = AddGroup("gbLine", "Line");
  AddPicker(g, "cbTool1", "cbLine1", [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<TMoveLine>(t).Line; },
            TPickKind::Line);
  cbTool1 = ChildCombo(g, "cbTool1"), cbLine1 = ChildCombo(g, "cbLine1");
}

TMovePointConfig::TMovePointConfig(QWidget* parent) : TMoveToolConfig(parent, "TMovePointConfig") {
  QGroupBox* g = AddGroup("gbPoint", "Point");
  AddPicker(g, "cbTool1", "cbPoint1",
            [](TCustomCheckerTool& t) -> TVectorPointItem& { return As<TMovePoint>(t).Point; }, TPickKind::Point);
  cbTool1 = ChildCombo(g, "cbTool1"), cbPoint1 = ChildCombo(g, "cbPoint1");
}

}  // namespace zyl
