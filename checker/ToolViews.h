// The image views, scene views and clipboard points a tool reaches through its tool list, and
// indexed access to a tool's actions.
#pragma once

#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

class IToolSceneView;
class TBitmap;
class TChecker;
class TCustomCheckerTool;
class TOverlayImage;
struct TToolAction;

// The overlay image view that shows the image index (the list's OnGetOverlayImage); none
// when the event is not set.
TOverlayImage* GetToolImageView(TCustomCheckerTool& tool, int imageIndex);
// The 3D scene view attached to that view, or none.
IToolSceneView* GetToolSceneView(TCustomCheckerTool& tool, int imageIndex);
// GetToolImageView for the tool's own image index, and that view's bitmap.
TOverlayImage* GetOverlayImage(TCustomCheckerTool& tool);
TBitmap* GetImageBitmap(TCustomCheckerTool& tool);

// A tool's action list by index.
class TActionContainer {
 public:
  explicit TActionContainer(const std::vector<TToolAction>& actions) : actions_(actions) {}
  int Count() const;
  // None, with "TActionContainer.GetAction[<index>]" on the console, for a wrong index.
  const TToolAction* GetAction(int index) const;

 private:
  const std::vector<TToolAction>& actions_;
};

}  // namespace zyl
