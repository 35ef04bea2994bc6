// The script types of cameras: "Camera" (one camera by name or position), "Cameras" (the
// camera list), "CameraCalibrator" (a camera's calibrator) and "CameraCalibrationTool" (a
// tool of a calibrator's private list, with every member of "Tool").  All hold names and
// look their camera up on every use.
#pragma once

#include <string>

#include "control/ScriptTool.h"

namespace zyl {

class TCamera;
class TCameraList;
class TImgViewCore;
class TScriptObjectTable;

class TPyCamera : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

class TPyCameraList : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

class TPyCustomCameraCalibrator : public TZylPythonProxy {
 public:
  using TZylPythonProxy::TZylPythonProxy;
};

class TPyCameraCalibrator : public TPyCustomCameraCalibrator {
 public:
  using TPyCustomCameraCalibrator::TPyCustomCameraCalibrator;
};

class TPyCameraCalibrationTool : public TPyTool {
 public:
  TPyCameraCalibrationTool(std::weak_ptr<TZylPythonType> type, std::string toolName, std::string cameraName = {})
      : TPyTool(std::move(type), std::move(toolName)), CameraName(std::move(cameraName)) {}
  std::string CameraName;
};

// The camera whose name equals the text exactly; else the text read as a decimal position
// (0 to count - 1); null when neither.
TCamera* FindScriptCamera(TCameraList& cameras, const std::string& name);

// Registers "Camera", "Cameras", "CameraCalibrator" and "CameraCalibrationTool" (the last
// only when "Tool" is registered before it).
void RegisterCameraTypes(TZylPythonModule& module);
// Their object-table entries; added before the entry of "Tool", since a calibration tool's
// proxy is a Tool proxy too.
void AddCameraObjects(TImgViewCore& frame, TScriptObjectTable& objects);

}  // namespace zyl
