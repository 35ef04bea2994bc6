// The script type "ImageViewer3D": the 3D scene view that an overlay image view carries,
// found by the view's name on every use.  Scripts move its camera, choose the colours of what
// they add, add polylines and point sets and clear the scene.
#pragma once

#include <cstdint>
#include <functional>

#include "control/ui/ScriptImageView.h"

namespace zyl {

class TPySceneView : public TPyCustomViewer {
 public:
  using TPyCustomViewer::TPyCustomViewer;
  // Shared by every scene-view object of the process (colours 0x00BBGGRR).
  static uint32_t LineColor;   // red
  static uint32_t PointColor;  // aqua
};

// The object-table entry (the overlay image view of the name) and the type.
void AddImageViewer3DObjects(TScriptObjectTable& objects, std::function<TImageView*()> imageView);
void RegisterImageViewer3DType(TZylPythonModule& module);

}  // namespace zyl
