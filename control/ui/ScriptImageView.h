// The script types of the image view: "ImageView" (the frame's image view), "ImageViewer2D"
// (a view name holder), "OverlayImageView" (one overlay image view: zoom and overlays) and
// "ImageViewCustomPanel" (an overview's custom panel, a "Panel").  They hold names and look
// the view up on every use.
#pragma once

#include <functional>
#include <string>

#include "control/ui/ScriptUiControls.h"

namespace zyl {

class TImageView;
class TOverlayImageView;
class TOverview;

class TPyImageView : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

class TPyCustomViewer : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

class TPyOverlayImageView : public TPyCustomViewer {
 public:
  using TPyCustomViewer::TPyCustomViewer;
};

// The custom panel of the overview named OverviewName (empty when the object was not made
// by ImageView.getCustomPanel: it is then a plain Panel of its path).
class TPyImageViewCustomPanel : public TPyPanel {
 public:
  using TPyPanel::TPyPanel;
  std::string OverviewName;
};

// The overview of that exact name of the image view (single-image entries excluded); null
// when none.
TOverview* FindOverview(TImageView& view, const std::string& name);
// The overlay image view whose caption equals the name exactly; null when none.
TOverlayImageView* FindOverlayImageView(TImageView& view, const std::string& name);

// Object-table entries of the view types; added before the Control entry (a custom panel
// is a Panel proxy too).  `imageView` answers the frame's image view, `root` its widget.
void AddImageViewObjects(TScriptObjectTable& objects, std::function<TImageView*()> imageView,
                         std::function<QWidget*()> root);
// Registers "ImageViewCustomPanel", "OverlayImageView", "ImageViewer2D" and "ImageView"
// (after the control types: the custom panel is a Panel).
void RegisterImageViewTypes(TZylPythonModule& module);

}  // namespace zyl
