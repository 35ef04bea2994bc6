/*
 * Resolves an image index to its overlay view through the list's event, and the other lookups
 * build on that one call: scene view, own view and bitmap pass a missing view on as null instead
 * of failing.
 */
#include "checker/ToolViews.h"

#include "checker/Checker.h"
#include "checker/CustomCheckerTool.h"
#include "checker/VisualCheckerTool.h"
#include "foundation/DebugPrint.h"
#include "views/OverlayImage.h"

namespace zyl {

TOverlayImage* GetToolImageView(TCustomCheckerTool& tool, int imageIndex) {
  TChecker& list = tool.Checker();
  return list.OnGetOverlayImage ? list.OnGetOverlayImage(list, imageIndex) : nullptr;
}

IToolSceneView* GetToolSceneView(TCustomCheckerTool& tool, int imageIndex) {
  return ToolSceneViewOf(GetToolImageView(tool, imageIndex));
}

TOverlayImage* GetOverlayImage(TCustomCheckerTool& tool) {
  return GetToolImageView(tool, tool.GetImageIndex());
}

TBitmap* GetImageBitmap(TCustomCheckerTool& tool) {
  TOverlayImage* view = GetOverlayImage(tool);
  return view ? view->Bitmap() : nullptr;
}

int TActionContainer::Count() const { return static_cast<int>(actions_.size()); }

const TToolAction* TActionContainer::GetAction(int index) const {
  // With two actions, 0 and 1 pass, while -1 and 2 are logged and give null.
  if (index < 0 || index >= Count()) {
    DebugPrintFmt("TActionContainer.GetAction[%d]", index);
    return nullptr;
  }
  return &actions_[static_cast<size_t>(index)];
}

}  // namespace zyl
