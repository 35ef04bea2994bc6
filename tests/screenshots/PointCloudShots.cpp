// Screenshots of the point-cloud tools' frames in the tool configuration dialog, over a small
// list whose earlier tools are a camera, a 3D line, a height map and a connected-components
// tool; the model view of the difference tool shows a drawn STL box.
#include "Screenshots.h"

#include <QDir>
#include <QTabWidget>

#include <cmath>
#include <fstream>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "foundation/ArrBinding.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/pointcloud/Difference3D.h"
#include "tools/pointcloud/ExtractMap3D.h"
#include "tools/pointcloud/PointCloudToolsRegistration.h"
#include "tools/pointcloud/ShapeFit3D.h"
#include "tools/pointcloud/TemplateMatch3D.h"
#include "tools/pointcloud/ui/PointCloudToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "views/ui/SceneView.h"

namespace {

using namespace zyl;

// A closed box of 12 triangles, 40 × 30 × 20, in text STL.
void WriteBoxStl(const std::string& path) {
  const float x = 40, y = 30, z = 20;
  // Vertices 0 to 3 go round the bottom and 4 to 7 round the top, so vertex k + 4 lies straight
  // above vertex k.
  const float v[8][3] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
  // Two triangles for each of the six faces. All of them run counterclockwise seen from outside:
  // 0, 2, 1 at the bottom points down and 4, 5, 6 at the top points up. Keep this order when
  // changing a face.
  const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  // Opening the stream replaces a file left by an earlier run; it is flushed and closed when the
  // function returns.
  std::ofstream out(path);
  out << "solid box\n";
  for (const auto& t : f) {
    // The normals are written as zero, so only the order of the vertices tells which side is
    // outside.
    out << " facet normal 0 0 0\n  outer loop\n";
    for (int k : t) out << "   vertex " << v[k][0] << ' ' << v[k][1] << ' ' << v[k][2] << '\n';
    out << "  endloop\n endfacet\n";
  }
  out << "endsolid box\n";
}

// Sets up the registration, the folder with the STL file and the earlier tools once, then returns
// the same list to every shot.
TChecker& List() {
  static TChecker* list = [] {
    // The 3D geometry tools are registered as well, because the Axis line added below is one of
    // them.
    RegisterGeometry3DTools();
    RegisterPointCloudTools();
    RegisterPointCloudToolFrames();
    auto* l = new TChecker;
    const std::string folder = QDir::tempPath().toStdString() + "/zyl_pointcloud_shots";
    // Makes the folder and any missing parent, and does no harm if it exists. It must come before
    // the box is written, as a file stream creates no folders.
    QDir().mkpath(QString::fromStdString(folder));
    WriteBoxStl(folder + "/box.stl");
    // Fill names the STL file without a folder, so the base path has to be the folder the box was
    // written to.
    l->BasePath = folder;
    static_cast<TExternalLine3D*>(l->AddTool(l->Count(), "TExternalLine3D", "Axis"))->SetValue({{0, 0, 0}, {0, 0, 80}});
    l->AddTool(l->Count(), "TExtractMap3D", "Map");
    l->AddTool(l->Count(), "TConnectedComponents3D", "Pieces");
    return l;
  }();
  return *list;
}

// Gives a newly added tool its sample settings by its run-time type; the tools that List adds do
// not pass through here.
void Fill(TChecker& l, TCustomCheckerTool& t) {
  if (auto* d = dynamic_cast<TDifference3D*>(&t)) {
    d->STLFile->Constant = "box.stl";
    d->MaxDiff->Constant = 2;
  } else if (auto* m = dynamic_cast<TExtractMap3D*>(&t)) {
    m->Line = l.FindLineItem("Axis", "Value", true);
  } else if (auto* tm = dynamic_cast<TTemplateMatch3D*>(&t)) {
    // A bumpy elongated patch as the template.
    void* m = NewMatrAlign(GlobalArrState, kravik::t::XYZWVf, 1, 40 * 20);
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 20; ++j) {
        // x runs from -20 to 19 and y from -8 to 7.2, which makes the patch longer than wide; z
        // stays within 3 of zero. The index i * 20 + j fills the row without gaps: i = 20, j = 10
        // gives point 410 at (0, 0, 0), and the last one is 799.
        const float x = float(i - 20), y = float(j - 10) * 0.8f;
        kravik::matrRow<XYZWVf>(m, 0)[i * 20 + j] = {x, y, 3 * std::sin(x / 5) * std::cos(y / 4), 1, 0};
      }
    tm->SetTemplate(m);
    // The array is made and freed in this branch; the delete has to stay after SetTemplate, which
    // is given the pointer.
    kravik::_delArr(GlobalArrState, m);
  } else if (auto* s = dynamic_cast<TShapeFit3D*>(&t)) {
    s->Multipass->Constant = true;
    s->RunMode->Constant = 2;
  }
}

// The name is used only for the lookup, to reach a tool that List has already made. Without it the
// name is derived from the class, and a tool that is not found is added under that derived name
// and filled once.
QWidget* Dialog(const char* cls, int page, const char* name = nullptr) {
  TChecker& l = List();
  TCustomCheckerTool* t = l.FindTool(name ? std::string(name) : shots::UserToolName(cls));
  if (!t) {
    t = l.AddTool(l.Count(), cls, shots::UserToolName(cls));
    if (!t) return nullptr;
    Fill(l, *t);
  }
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

}  // namespace

// Needs a string literal, which is joined with "Config" to form the shot's name, and opens page 1.
#define PC3D_SHOT(cls) ZYL_TOOL_SCREENSHOT(cls "Config", [] { return Dialog(cls, 1); })

PC3D_SHOT("TCylinderFit3D");
PC3D_SHOT("TSphereFit3D");
PC3D_SHOT("TPCA3D");
PC3D_SHOT("TConnectedComponents3D");
PC3D_SHOT("TDifference3D");
PC3D_SHOT("TImagePicker3D");
PC3D_SHOT("TExtractMap3D");
PC3D_SHOT("TMapTo3D");
ZYL_SCREENSHOT("TImagePicker3DConfig_Shape", [] {
  QWidget* dlg = Dialog("TImagePicker3D", 1);
  // The test of dlg lets a null dialog pass through to the return; if the inner tabs are not
  // found, the dialog is shown as it opened.
  if (auto* tabs = dlg ? dlg->findChild<QTabWidget*>("pcROIKind") : nullptr) tabs->setCurrentIndex(1);
  return dlg;
});
ZYL_SCREENSHOT("TCylinderFit3DConfig_Advanced", [] { return Dialog("TCylinderFit3D", 2); });
ZYL_SCREENSHOT("TExtractMap3DConfig_Advanced", [] { return Dialog("TExtractMap3D", 2); });
// Uses the Pieces tool from List, while the plain shot of this class goes by the derived name.
ZYL_SCREENSHOT("TConnectedComponents3DConfig_Algorithm", [] { return Dialog("TConnectedComponents3D", 2, "Pieces"); });
ZYL_SCREENSHOT("TDifference3DConfig_ModelView", [] {
  QWidget* dlg = Dialog("TDifference3D", 2);
  // Fixed angles and radius keep the picture independent of the view's starting position. The box
  // comes from the STL file that Fill gave the tool.
  if (auto* view = dlg ? dlg->findChild<TSceneView*>("svModel") : nullptr) {
    view->SetAlpha(35);
    view->SetBeta(25);
    view->SetRadius(200);
  }
  return dlg;
});
ZYL_TOOL_SCREENSHOT("TTemplateMatch3DConfig", [] { return Dialog("TTemplateMatch3D", 1); });
ZYL_SCREENSHOT("TTemplateMatch3DConfig_ImportROI", [] {
  QWidget* dlg = Dialog("TTemplateMatch3D", 2);
  // Same outer page as the Template shot below, but with the second inner tab in front.
  if (auto* pages = dlg ? dlg->findChild<QTabWidget*>("pcTemplate") : nullptr) pages->setCurrentIndex(1);
  return dlg;
});
ZYL_SCREENSHOT("TTemplateMatch3DConfig_Template", [] {
  QWidget* dlg = Dialog("TTemplateMatch3D", 2);
  if (auto* view = dlg ? dlg->findChild<TSceneView*>("svTemplate") : nullptr) {
    // Centring goes first, so that the angles and the radius set after it have the last word.
    view->AutoCenter();
    view->SetAlpha(30);
    view->SetBeta(35);
    view->SetRadius(260);
  }
  return dlg;
});
ZYL_SCREENSHOT("TTemplateMatch3DConfig_Algorithms", [] { return Dialog("TTemplateMatch3D", 3); });
ZYL_TOOL_SCREENSHOT("TCreatePointCloud3DConfig", [] { return Dialog("TCreatePointCloud3D", 1); });
ZYL_SCREENSHOT("TCreatePointCloud3DConfig_ZSearch", [] { return Dialog("TCreatePointCloud3D", 2); });
ZYL_SCREENSHOT("TCreatePointCloud3DConfig_Advanced", [] { return Dialog("TCreatePointCloud3D", 3); });
ZYL_SCREENSHOT("TCreatePointCloud3DConfig_Views", [] { return Dialog("TCreatePointCloud3D", 4); });
ZYL_TOOL_SCREENSHOT("TMaMa3DConfig", [] { return Dialog("TMaMa3D", 1); });
ZYL_SCREENSHOT("TMaMa3DConfig_Template", [] { return Dialog("TMaMa3D", 2); });
ZYL_SCREENSHOT("TMaMa3DConfig_Constraints", [] { return Dialog("TMaMa3D", 3); });
