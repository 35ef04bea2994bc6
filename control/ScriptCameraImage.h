// The script types "CameraImage" (one camera image by name, looked up on every use) and
// "CameraImages" (the frame's camera image list).  Every attribute write is reported
// through the type's change handler, which the frame answers with its change handling.
#pragma once

#include <functional>
#include <string>

#include "scripting/ZylPythonModule.h"

namespace zyl {

class TImgViewCore;
class TScriptObjectTable;

class TPyCameraImage : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

class TPyCameraImageList : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

// Registers "CameraImage" (GetCameraImage(name)) and "CameraImages" (GetCameraImages) with
// their object-table entries; `changed` runs after every attribute write of either type.
void RegisterCameraImageTypes(TImgViewCore& frame, TZylPythonModule& module, TScriptObjectTable& objects,
                              std::function<void()> changed);

}  // namespace zyl
