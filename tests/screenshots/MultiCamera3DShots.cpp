// Screenshots of the multi-camera location, object matching, camera pose and calibration
// frames in the tool configuration dialog, over a list of two cameras, point tools and a
// text tool.
#include "Screenshots.h"

#include <QTabWidget>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/ImageCache.h"
#include "checker/ToolMapping.h"
#include "foundation/BitmapList.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "foundation/TextForms.h"
#include "tools/geometry3d/CalibrationGrid.h"
#include "tools/geometry3d/Calibrator3D.h"
#include "tools/geometry3d/CameraPose3D.h"
#include "tools/geometry3d/Combine3D.h"
#include "tools/geometry3d/ExternalPoint3D.h"
#include "tools/geometry3d/ExternalReference3D.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/Locate3D.h"
#include "tools/geometry3d/ui/Geometry3DToolFrames.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "tools/geometry3d/GridTargetImages.h"
#include "tools/geometry3d/ObjectPosition3D.h"
#include "tools/geometry3d/ObjectScene.h"

namespace {

using namespace zyl;

// Builds the shared list once. Dialog adds further tools to it as the shots ask for them, and they
// stay for the later shots.
TChecker& List() {
  static TChecker* list = [] {
    RegisterGeometry3DTools();
    RegisterGeometry3DToolFrames();
    auto* l = new TChecker;
    // The loop fixes the positions: Camera1 is tool 0 and Camera2 is tool 1, which the GetTool(1)
    // below relies on.
    for (const char* name : {"Camera1", "Camera2"}) {
      auto* cam = static_cast<TExternalReference3D*>(l->AddTool(l->Count(), "TExternalReference3D", name));
      XYZfArr p3;
      XYfArr p2;
      // Lays eight points out in rows of three, the last row holding two. For i = 5 the column is
      // 2 and the row 1, which gives the 3D point (40, 15, 5) and the image point (180, 110). The
      // third coordinate switches between 0 and 5, so the points do not all lie in one plane.
      for (int i = 0; i < 8; ++i) {
        p3.push_back({float(20 * (i % 3)), float(15 * (i / 3)), float(5 * (i % 2))});
        p2.push_back({float(100 + 40 * (i % 3)), float(80 + 30 * (i / 3))});
      }
      // The lists go in as text. An entry of the 3D list belongs to the entry at the same position
      // in the 2D and active lists, so all three need the same length.
      cam->Points3D->Constant = XYZfArrToStr(p3, 2, 5);
      cam->Points2D->Constant = XYfArrToStr(p2, 2, 5);
      // The round brackets make eight values of 1, one for each point; a braced list would be just
      // the two values 8 and 1.
      cam->ActivePoints->Constant = FloatArrToStr(floatArr(8, 1), 2, 5);
    }
    // Gives Camera2 image 1, while Camera1 keeps its default index.
    l->GetTool(1)->ImageIndex = 1;
    l->AddTool(l->Count(), "TExternalPoint3D", "Hole");
    return l;
  }();
  return *list;
}

QWidget* Dialog(const char* cls, int page, void (*fill)(TChecker&, TCustomCheckerTool&) = nullptr) {
  TChecker& l = List();
  // The name comes from the class. If a tool of another class already has it, the check below
  // switches to "Pose1". That check gives the same answer on later calls, so the tool added as
  // Pose1 is found again and not added twice.
  std::string name = shots::UserToolName(cls);
  // the camera pose's user-like name is a camera's: it goes by its pose
  if (TCustomCheckerTool* other = l.FindTool(name); other && other->ClassName() != cls) name = "Pose1";
  TCustomCheckerTool* t = l.FindTool(name);
  if (!t) {
    t = l.AddTool(l.Count(), cls, name);
    if (!t) return nullptr;
    // Filling only a new tool matters for the calibrator: Fill appends two images, and a second
    // run would make them four.
    if (fill) fill(l, *t);
  }
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *t);
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

// Sets up a tool by its run-time type; a type that matches no branch is left with its defaults.
void Fill(TChecker& l, TCustomCheckerTool& t) {
  if (auto* lo = dynamic_cast<TLocate3D*>(&t)) {
    lo->Cameras[0] = l.FindTool("Camera1");
    lo->Cameras[1] = l.FindTool("Camera2");
    lo->AutoMatch->Constant = true;
    // Called after the cameras are assigned, the same order as in ObjectPositionDialog.
    lo->UpdateOwnReference();
  } else if (auto* c = dynamic_cast<TCombine3D*>(&t)) {
    c->SetReference(l.FindTool("Camera1"));
    c->MinPointCount->Constant = 3;
  } else if (auto* cal = dynamic_cast<TCalibrator3D*>(&t)) {
    // Two views of a grid target, their corners found.
    using namespace zyl::geo3dtest;
    TGridTarget target;
    TGridCamera camera;
    // The grid sizes are taken from the drawn target and must be set before the loop, since
    // ComputeGrid reads its settings from the tool through SettingsOf.
    cal->GridSizeOdd->Constant = target.Square;
    cal->GridSizeEven->Constant = target.Gap;
    // The views differ in tilt only; both poses are made with the same 620.
    for (XYZf tilt : {XYZf{18, -12, 5}, XYZf{-10, 20, 0}}) {
      const M43f pose = TGridCamera::Pose(target, tilt, 620);
      auto e = std::make_unique<TSaveData>();
      e->Image = camera.Render(GlobalArrState, target, pose);
      // The image is unchained from the global state before its entry moves into the tool, which
      // keeps it beyond this loop.
      kravik::_unchainArr(GlobalArrState, e->Image);
      const double X = target.Width(), Y = target.Height();
      // The four outer corners of the target, taken in order round its outline from (0, 0) and
      // turned into pixels with the pose the image was drawn with. They stand in for corners
      // picked by hand, and the grid computed below starts from them.
      geo3d::OrderPickedCorners({camera.Pixel(pose, 0, 0), camera.Pixel(pose, X, 0), camera.Pixel(pose, X, Y),
                                 camera.Pixel(pose, 0, Y)},
                                e->P);
      e->Picked = true;
      geo3d::ComputeGrid(GlobalArrState, *e, geo3d::SettingsOf(*cal));
      // The move leaves e empty, so everything that uses the entry has to come before it.
      cal->Images.Items.push_back(std::move(e));
    }
  } else if (auto* p = dynamic_cast<TCameraPose3D*>(&t)) {
    p->SetReference(l.FindTool("Camera1"));
    p->PointActive[0]->Constant = true;
    p->ObjectPoint[0]->X->Constant = 12.5f;
  }
}

// Three drawn cameras over a textured plateau and the object position tool after a height
// scan, so that its ROI images and curves show a run.
QWidget* ObjectPositionDialog(int page, int searchType) {
  using namespace zyl::geo3dtest;
  // These statics carry one prepared scene through all shots of this tool. A null list marks the
  // first call. The cache holds the address of images, so images is declared before it and, as
  // statics die in reverse order, is destroyed after it.
  static TChecker* list = nullptr;
  static TBitmapList images;
  static TImageCache cache{&images};
  static TObjectPosition3D* tool = nullptr;
  if (!list) {
    // List registers the same tools; either function may be the first to run, so each does it for
    // itself.
    RegisterGeometry3DTools();
    RegisterGeometry3DToolFrames();
    list = new TChecker;
    TDrawnCamera* cams[4] = {};
    AddDrawnCameras(*list, images, cache, TScene{}, 3, cams);
    tool = static_cast<TObjectPosition3D*>(list->AddTool(list->Count(), "TObjectPosition3D", "ObjectPosition"));
    for (int i = 0; i < 3; ++i) tool->Cameras[i] = cams[i];
    tool->UpdateOwnReference();
    // The three cameras stand first in the list. They are run here because the next line projects
    // a point through the first of them.
    for (int i = 0; i < 3; ++i) list->ExecuteTool(*list->GetTool(i), nullptr, true);
    // Turns a 3D point into a pixel of the first camera, so that the search centre fits the drawn
    // scene. Its height of 30 lies 5 above the nominal 25 set below, and the scan goes in steps of
    // 1.
    const XYf c = Child3DToChildPoint(*cams[0], GlobalArrState, {5, -4, 30});
    tool->Center->X->Constant = c.x;
    tool->Center->Y->Constant = c.y;
    tool->SearchZ->Constant = true;
    tool->NomZ->Constant = 25;
    tool->RangeZ->Constant = 30;
    tool->StepZ->Constant = 1;
    tool->Size->X->Constant = tool->Size->Y->Constant = 10;
    tool->SearchSize->X->Constant = tool->SearchSize->Y->Constant = 20;
    tool->MinMatch->Constant = 50;
    tool->IncludeMatch->Constant = true;
  }
  // Set on every call, outside the first-time block: the tool is shared, so after the shot with
  // type 1 the next one would otherwise still show that type.
  tool->SearchType->Constant = searchType;
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *tool);
  // Runs the whole list in order, the cameras before the tool that uses them. The frame is updated
  // only afterwards, so that it shows the results of this run.
  for (int i = 0; i < list->Count(); ++i) list->ExecuteTool(*list->GetTool(i), nullptr, true);
  dlg->Frame()->Update();
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

}  // namespace

ZYL_TOOL_SCREENSHOT("TObjectPosition3DConfig", [] { return ObjectPositionDialog(1, 0); });
ZYL_SCREENSHOT("TObjectPosition3DConfig_Advanced", [] { return ObjectPositionDialog(2, 0); });
// The same page as the shot above, but with search type 1.
ZYL_SCREENSHOT("TObjectPosition3DConfig_AdvancedBlob", [] { return ObjectPositionDialog(2, 1); });
ZYL_SCREENSHOT("TObjectPosition3DConfig_Resampling", [] { return ObjectPositionDialog(3, 0); });
ZYL_SCREENSHOT("TObjectPosition3DConfig_Curves", [] { return ObjectPositionDialog(4, 0); });
ZYL_TOOL_SCREENSHOT("TLocate3DConfig", [] { return Dialog("TLocate3D", 1, Fill); });
ZYL_SCREENSHOT("TLocate3DConfig_Advanced", [] { return Dialog("TLocate3D", 2, Fill); });
ZYL_TOOL_SCREENSHOT("TCombine3DConfig", [] { return Dialog("TCombine3D", 1, Fill); });
ZYL_TOOL_SCREENSHOT("TCameraPose3DConfig", [] { return Dialog("TCameraPose3D", 1, Fill); });
ZYL_SCREENSHOT("TCameraPose3DConfig_Advanced", [] { return Dialog("TCameraPose3D", 2, Fill); });
ZYL_SCREENSHOT("TCameraPose3DConfig_Constraints", [] { return Dialog("TCameraPose3D", 3, Fill); });
ZYL_TOOL_SCREENSHOT("TMonoPose3DConfig", [] { return Dialog("TMonoPose3D", 1, Fill); });
ZYL_SCREENSHOT("TMonoPose3DConfig_Advanced", [] { return Dialog("TMonoPose3D", 2, Fill); });
ZYL_SCREENSHOT("TMonoPose3DConfig_Constraints", [] { return Dialog("TMonoPose3D", 3, Fill); });
ZYL_TOOL_SCREENSHOT("TCalibrator3DConfig", [] { return Dialog("TCalibrator3D", 1, Fill); });
ZYL_SCREENSHOT("TCalibrator3DConfig_Advanced", [] { return Dialog("TCalibrator3D", 2, Fill); });
ZYL_SCREENSHOT("TCalibrator3DConfig_Tracelines", [] { return Dialog("TCalibrator3D", 3, Fill); });
