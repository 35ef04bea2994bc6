// What the frame script tests share: Python run in a frame's script module with answers and
// error texts read back, and simulated cameras with camera images on the frame.
#pragma once

#include <string>
#include <vector>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "control/ImgViewCore.h"
#include "scripting/ZylPythonModule.h"

namespace zyl::scripttest {

inline std::string SimDriver() { return std::string(ZYL_BINARY_DIR) + "/lib/libzylsimgrab.so"; }

// A simulated camera named `name` with the camera images, each on it; the views follow.
inline TCamera* AddSimCamera(TImgViewCore& frame, const std::string& name, const std::vector<std::string>& images,
                             int width, int height) {
  TCamera* cam = frame.Cameras().AddNew();
  cam->SetDriver(SimDriver());
  cam->SetName(name);
  cam->SetProperty("Width", width);
  cam->SetProperty("Height", height);
  cam->SetProperty("Delay", 0);
  for (auto& n : images) {
    TCameraImage* img = frame.CameraImages().InsertImage(frame.CameraImages().Count());
    img->Name = n;
    img->Camera = cam;
  }
  frame.RebuildViews(frame.Config().Document());
  return cam;
}

// Statements and expressions run in a script module; `_err` (defined by Open) turns a raised
// error into its text.
class TScriptDoor {
 public:
  virtual ~TScriptDoor() = default;
  virtual TZylPythonModule& Module() = 0;

  // Defines `_err`; true when that ran.
  bool OpenDoor() {
    return Exec("import re\n"
                "def _err(f):\n"
                "    try:\n"
                "        f()\n"
                "        return 'no error'\n"
                "    except Exception as e:\n"
                "        return type(e).__name__ + ': ' + str(e)\n");
  }
  // Runs statements; true when they ran without error.
  bool Exec(const std::string& code) { return Module().ExecString("t", code); }
  // The repr of an expression's value ("<failed>" when it raised).
  std::string Eval(const std::string& expr) { return Text("repr(" + expr + ")"); }
  // The text (str) of an expression's value.
  std::string Text(const std::string& expr) {
    std::string r;
    if (!Module().EvalString("t", expr, r)) return "<failed>";
    return r;
  }
  // The error an expression raises, "Type: text", or "no error".
  std::string Error(const std::string& expr) { return Text("_err(lambda: " + expr + ")"); }
  // The error a statement raises (an assignment, for example).
  std::string StmtError(const std::string& stmt) {
    if (!Exec("def _stmt():\n    " + stmt + "\n")) return "<no compile>";
    return Text("_err(_stmt)");
  }
};

}  // namespace zyl::scripttest
