// The 3D template finder's frame: a finder with two taught plates (one tilted, with its
// outline as a polygon), each page as it opens.
#include <QCheckBox>
#include <QTabWidget>

#include <cmath>
#include <string>

#include "checker/Checker.h"
#include "checker/PolygonList.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/screenshots/Screenshots.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/TemplateFinder3D.h"
#include "tools/geometry3d/ui/TemplateFinder3DConfig.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// A 56 x 72 plate: a bright rectangle with two holes on a darker ground with a little texture.
uint8_t PlatePixel(int r, int c) {
  // The texture term runs from 0 to 14, so the ground lies between 50 and 64: pixel (0,0) gives 50
  // and pixel (1,1) gives 50 + 20 % 15 = 55.
  int v = 50 + ((r * 7 + c * 13) % 15);
  // The plate fills rows 8 to 47 and columns 10 to 61. Subtracting 0 to 8 keeps it between 192 and
  // 200, well clear of the ground.
  if (r >= 8 && r < 48 && c >= 10 && c < 62) v = 200 - ((r + c) % 9);
  // The holes come last because they must overwrite the plate's values. A hole takes the pixels
  // less than 6 from its centre, (20,24) or (36,48).
  for (const auto& [hr, hc] : {std::pair{20, 24}, std::pair{36, 48}})
    if (std::hypot(r - hr, c - hc) < 6) v = 60;
  return static_cast<uint8_t>(v);
}

// Builds either the picture or its mask at the same size, so the two match pixel for pixel. The
// raw matrix is not freed here; the caller hands it to Image.Reset or Mask.Reset.
void* Plate(bool mask) {
  void* m = NewMatrAlign(GlobalArrState, kravik::t::uint8, 56, 72);
  kravik::_unchainArr(GlobalArrState, m);
  // The mask is 0 in the top left corner of 4 rows by 6 columns and 255 elsewhere: (3,5) is 0,
  // (4,0) is 255.
  for (int r = 0; r < 56; ++r)
    for (int c = 0; c < 72; ++c) kravik::matrRow<uint8_t>(m, r)[c] = mask ? (r < 4 && c < 6 ? 0 : 255) : PlatePixel(r, c);
  return m;
}

QWidget* Finder3DDialog(const char* page, const char* subPage) {
  // The list is built on the first call and kept, so the shots share one tool and differ in the
  // dialog and pages opened on it. Registration runs first because AddTool is given the class by
  // name.
  static TChecker* list = [] {
    RegisterGeometry3DTools();
    RegisterTemplateFinder3DFrame();
    auto* l = new TChecker;
    auto* tf = static_cast<TTemplateFinder3D*>(l->AddTool(0, "TTemplateFinder3D", "Finder3D"));
    for (const char* k : {"RotateXActive", "RotateZActive", "ZActive"}) tf->SetParam(k, 1);
    tf->SetParam("Threshold", 140);
    for (const char* name : {"plate", "plate tilted"}) {
      TTF3DTemplate& t = tf->AddTemplate(name);
      // The middle of the pixel indexes: (0 + 55) / 2 = 27.5 for rows and (0 + 71) / 2 = 35.5 for
      // columns.
      t.Center = {27.5f, 35.5f};
      // Leaves a margin of 4 on all sides of the 56 x 72 image: 56 - 4 = 52 and 72 - 4 = 68.
      t.Clip = {{4, 4}, {52, 68}};
      t.Date = "2026-12-26";
      t.Image.Reset(GlobalArrState, Plate(false));
      t.Mask.Reset(GlobalArrState, Plate(true));
      // No inspection is run for these shots, so the statistics are filled in by hand. They agree
      // with the tool's counters below: 9 matches in 12 inspections, 7 of them the best.
      t.Stats.TotalBest = 7, t.Stats.TotalMatches = 9, t.Stats.TotalBestRuns = 7, t.Stats.TotalMatchedRuns = 9;
      if (std::string(name) == "plate tilted") {
        // The two templates differ here: the tilted one gets an angle and a height, the other one
        // gets the polygon.
        t.AngleX = 15, t.TemplateZ = 20;
      } else {
        t.PolygonFit = true;
        // The outline runs along the border between ground and plate pixels: 7.5 lies between rows
        // 7 and 8, and 61.5 between columns 61 and 62.
        t.Polygons->SetPolygonText(t.Polygons->Add(), "[(7.5;9.5)(7.5;61.5)(47.5;61.5)(47.5;9.5)]");
      }
    }
    tf->SetParam("ClosedPolygons", 1);
    tf->InspectionCount = 12;
    tf->MatchedInspectionCount = 9;
    // Storing must come before loading, and both after the templates are complete, as the load
    // reads back what was stored.
    tf->StoreTemplates();
    tf->LoadTemplates(false);
    return l;
  }();
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *list->FindTool("Finder3D"));
  shots::ShowPageNamed(dlg->Frame()->PageControl(), page);
  // A null subPage leaves the inner tabs as they opened; the setup and constraints shots use this,
  // as their page is not inside pcTemplates.
  if (subPage) shots::ShowPageNamed(dlg->findChild<QTabWidget*>("pcTemplates"), subPage);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TTemplateFinder3DConfig", [] { return Finder3DDialog("tsTemplates", "tsTemplateSheet"); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_Setup", [] { return Finder3DDialog("tsSetup", nullptr); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_Advanced", [] { return Finder3DDialog("tsTemplates", "tsAdvanced"); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_Statistics", [] { return Finder3DDialog("tsTemplates", "tsStatistics"); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_Polygons", [] { return Finder3DDialog("tsTemplates", "tsPolygons"); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_Tracelines", [] { return Finder3DDialog("tsTemplates", "tsTracelines"); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_PolygonMatch", [] { return Finder3DDialog("tsTemplates", "tsPolygonMatch"); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_Resampling", [] { return Finder3DDialog("tsTemplates", "tsResampling"); });
ZYL_SCREENSHOT("TTemplateFinder3DConfig_Constraints", [] { return Finder3DDialog("tsConstraints", nullptr); });
