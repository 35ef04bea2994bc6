/*
 * Builds the configuration frame of a matching tool from the shared row groups, with its own list
 * of match types and the rows for step limits switched on. The base class receives table, pages
 * and options. On loading, the step limit controls are shown or hidden by the tool's version, and
 * on storing, the limits are switched off for versions that do not show them.
 */
#include "tools/polygon/ui/PolygonMatchConfig.h"

#include "tools/polygon/ui/PolygonFrameRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "checker/ui/PolygonListEdit.h"
#include "tools/polygon/PolygonMatchTool.h"

namespace zyl {

using namespace polygonui;

namespace {

// Items are separated by "|". The line break falls inside the fourth item, so the space that ends
// the first literal belongs to its text.
const char* const kMatchTypeAndCircles =
    "Translation, rotation|Translation, scale|Translation, rotation, scale, skew|Translation, rotation, "
    "perspective|Translation, rotation, scale|Translation (circles)";

TRows MatchBindings() {
  TMatchRowOptions match;
  match.TypeItems = kMatchTypeAndCircles;
  match.StepLimits = true;
  return Join({ReferenceRows("Setup"), EdgeDetectionRows("Setup", true, true, kEdgeSelectItems),
               TraceLineRows("Setup", "Start point", "End point"), PerPolygonRows("Setup"),
               MatchRows("Advanced", match), ChildReferenceRows("Advanced", true, "OriginX", "OriginY"),
               StatusRows("Advanced"), AcceptanceRows("Advanced 2"),
               SampleRows("Advanced 2", "Semicolon separated list"), DescriptionRows("Advanced 2"),
               FittedStringRows("Advanced 2", true), PolygonFileRows("ePathfile"), AutoFitRows("Polygons/Polygons"),
               AddPolygonRows()});
}

}  // namespace

TPolygonMatchConfig::TPolygonMatchConfig(QWidget* parent)
    : TPolygonFrameBase(parent, "TPolygonMatchConfig", {"Setup", "Advanced", "Advanced 2", "Polygons", "Visualisation"},
                        MatchBindings(), [] {
                          TPolygonFrameOptions o;
                          o.SnapToModel = true;
                          o.AutoFit = true;
                          o.AddPolygonPage = true;
                          o.PolygonSubPages = true;
                          o.CustomMatch = true;
                          o.PreviewPenStyle = 0;
                          return o;
                        }()) {}

// The step limit rows exist in the table for every tool; here they are only hidden. A tool of
// another type has them hidden too, because the failed cast makes limits false.
void TPolygonMatchConfig::LoadOwn(TPolygonToolBase& t) {
  auto* pm = dynamic_cast<TPolygonMatch*>(&t);
  // tools of the first version offer the step limits of one fit
  const bool limits = pm && pm->Version <= 0;
  for (const char* n : {"cbMaxDDXActive", "eMaxDDX", "cbMaxDDYActive", "eMaxDDY", "cbMaxDAngleActive", "eMaxDAngle"})
    if (QWidget* w = Control(n)) w->setVisible(limits);
}

// Clears the three switches for versions above 0, so that a limit left on in the parameters cannot
// stay active while its control is hidden. The limit values themselves are not touched.
void TPolygonMatchConfig::StoreOwn(TPolygonToolBase& t) {
  auto* pm = dynamic_cast<TPolygonMatch*>(&t);
  if (pm && pm->Version > 0)
    for (const char* k : {"MaxDDXActive", "MaxDDYActive", "MaxDAngleActive"}) t.SetParam(k, 0);
}

}  // namespace zyl
