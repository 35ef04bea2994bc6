// A visual tool's 3D results (a box, a sphere and a cylinder sector) drawn into the scene view
// of its image through the tool scene adapter.
#include "Screenshots.h"

#include <memory>

#include "checker/Checker.h"
#include "checker/VisualCheckerTool.h"
#include "toolui/ToolSceneView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneView.h"

namespace {

using namespace zyl;

// Exists to give the scene something to show. Execute does no work; the shot calls the drawing
// methods itself.
class TShapesTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return "TShapesTool"; }
  // The base class adds its items first. The three names added here are the ones that the Draw
  // calls below pass, so they have to match.
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    // The low byte is red: 0x00FFFF is green plus red, hence yellow.
    OverlayItems().AddItem("Box", true, 0x00FFFF);     // yellow
    OverlayItems().AddItem("Ball", true, 0x00FF00);    // green
    OverlayItems().AddItem("Sector", true, 0xFFFF00);  // cyan
  }
  bool Execute(void*) override { return true; }
};

ZYL_SCREENSHOT("TToolSceneView", [] {
  // Static, so the list and the tool it holds live on after the frame is returned.
  static TChecker list;
  auto* frame = new TOverlayImageView;
  frame->resize(640, 480);
  UseSceneViewFor3D(*frame->OverlayImage());
  frame->OverlayImage()->Set3DMode(true);
  // Gives the frame's image for whatever tool or index is asked for, and is set before the tool
  // attaches.
  list.OnGetOverlayImage = [frame](TChecker&, int) -> TOverlayImage* { return frame->OverlayImage(); };
  InstallToolSceneViewProvider();
  auto owned = std::make_unique<TShapesTool>(list, "Shapes" + std::to_string(list.Count()));
  // Called by hand because the tool is built directly here and not through AddTool with a class
  // name.
  owned->AfterConstruction();
  // The list takes over the tool, leaving owned empty, so work goes on with the returned pointer.
  auto* tool = dynamic_cast<TShapesTool*>(list.InsertTool(list.Count(), std::move(owned)));
  tool->AttachOverlayImage();
  tool->DrawBox3D("Box", IdentityPoseM43f, {-7, 0, 0}, {3, 2, 2});
  tool->DrawSphere3D("Ball", IdentityPoseM43f, {7, 0, 0}, 3);
  tool->DrawCylinderSector3D("Sector", IdentityPoseM43f, {0, -2, -9}, {0, 1, 0}, {0, 4}, {1, 3},
                             {0, 180});
  // The camera is set only when the image really has a scene view; otherwise the frame is returned
  // as it is.
  if (TSceneView* s = SceneViewOf(*frame->OverlayImage())) {
    s->SetAlpha(25);
    s->SetBeta(-30);
    s->SetRadius(60);
  }
  return static_cast<QWidget*>(frame);
});

}  // namespace
