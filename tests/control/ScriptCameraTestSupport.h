// A headless main frame with simulated cameras and camera images, and a small door to run
// Python in its script module and read answers and error texts back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"
#include "control/ImgViewCore.h"
#include "foundation/MainThread.h"
#include "scripting/ZylPythonModule.h"

namespace zyl::scripttest {

inline std::string SimDriver() { return std::string(ZYL_BINARY_DIR) + "/lib/libzylsimgrab.so"; }

class TScriptFrame : public ::testing::Test {
 protected:
  std::string ns = "ZylScriptTypes" + std::to_string(getpid());
  std::unique_ptr<TImgViewCore> core;
  std::vector<std::string> errors;
  int changes = 0;

  void SetUp() override {
    core = std::make_unique<TImgViewCore>();
    core->Cameras().SetCounterName(ns);
    core->OnError = [this](const std::string& t) { errors.push_back(t); };
    core->OnChanged = [this] { ++changes; };
    ASSERT_TRUE(Module().ExecString("t",
                                    "def _err(f):\n"
                                    "    try:\n"
                                    "        f()\n"
                                    "        return 'no error'\n"
                                    "    except Exception as e:\n"
                                    "        return type(e).__name__ + ': ' + str(e)\n"));
  }
  void TearDown() override {
    core.reset();
    TStateCounter::Unlink(ns);
  }
  TZylPythonModule& Module() { return *core->Module(); }

  // A simulated camera named `name` with the camera images, each on it.
  TCamera* AddCamera(const std::string& name, std::vector<std::string> images, int width = 64, int height = 48) {
    TCamera* cam = core->Cameras().AddNew();
    cam->SetDriver(SimDriver());
    cam->SetName(name);
    cam->SetProperty("Width", width);
    cam->SetProperty("Height", height);
    cam->SetProperty("Delay", 0);
    for (auto& n : images) {
      TCameraImage* img = core->CameraImages().InsertImage(core->CameraImages().Count());
      img->Name = n;
      img->Camera = cam;
    }
    core->RebuildViews(core->Config().Document());
    return cam;
  }
  bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      ProcessMainThreadQueue(std::chrono::milliseconds(20));
    }
    return true;
  }
  bool Snapshot() {
    core->OpenCameraPorts();
    core->Snapshot();
    return RunUntil([&] { return core->SnapshotEnabled(); });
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
