/*
 * Supplies the table of controls for one polygon tool's frame and leaves building, loading and
 * storing them to TPolygonFrameBase. FaultsBindings joins shared row groups with two check boxes
 * of its own, and the constructor hands them on with the page names and options. The two overrides
 * then adapt the result to the tool: one blanks threshold entries of the default trace record, the
 * other shows or hides a group after loading.
 */
#include "tools/polygon/ui/PolyLineEdgeFaultsConfig.h"

#include <QGroupBox>

#include "checker/ui/CustomTraceDlg.h"
#include "tools/polygon/PolyLineEdgeFaults.h"
#include "tools/polygon/ui/PolygonFrameRows.h"

namespace zyl {

using namespace polygonui;

namespace {

TRows FaultsBindings() {
  const char* a = "Advanced";
  const TRows texts = {
      {a, "String results", "cbStringResult", "StringResult", 'c', "Create string result with edgepoint coordinates"},
      {a, "String results", "cbMatchResult", "MatchResult", 'c', "Create string result with polygon match percentages"},
  };
  // the interpolation's and the gap limits' labels stay with their groups
  return LabelsWithGroup(
      Join({ReferenceRows("Setup"), EdgeDetectionRows("Setup", false, false, kThreeEdgeSelectItems),
            TraceLineRows("Setup", "Start, end point", ""), GlobalPositionRows("Setup"), PathAdjustRows("Setup", false),
            FaultLimitRows(a, false), GapRows(a), InterpolationRows(a), texts, SampleRows(a, "Line indices"),
            MeasureUnitRows(a), PolygonFileRows("eFilename")}),
      {"eMaxInterpolate", "eGapMax", "eGapDepth"});
}

}  // namespace

TPolyLineEdgeFaultsConfig::TPolyLineEdgeFaultsConfig(QWidget* parent)
    : TPolygonFrameBase(parent, "TPolyLineEdgeFaultsConfig", {"Setup", "Advanced", "Polygons", "Visualisation"},
                        FaultsBindings(), [] {
                          TPolygonFrameOptions o;
                          o.PathEdit = "eFilename";
                          o.PathBrowse = "bBrowse";
                          o.CustomTraceOptions = kHidePercentThreshold | kHideMaxThreshold | kThreeEdgeChoices;
                          return o;
                        }()) {}

floatArr TPolyLineEdgeFaultsConfig::DefaultTraceRecord(const TPolygonToolBase& tool) const {
  floatArr r = TPolygonFrameBase::DefaultTraceRecord(tool);
  // The places follow the base record's order: 13 and 14 are PThresholdActive and PThreshold, 19
  // and 20 MaxThresholdActive and MaxThreshold. A value inserted earlier in that record shifts
  // them.
  for (size_t i : {13u, 14u, 19u, 20u}) r[i] = 0;
  return r;
}

void TPolyLineEdgeFaultsConfig::LoadOwn(TPolygonToolBase& t) {
  auto* f = dynamic_cast<TPolyLineEdgeFaults*>(&t);
  // Hidden too when the tool is of another class, as f is then null.
  if (auto* g = findChild<QGroupBox*>("gbGlobalposition")) g->setVisible(f && !f->OffsetIsZero);
}

}  // namespace zyl
