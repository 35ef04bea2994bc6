// The real main frame, offscreen, with simulated camera images, and a door to run Python in
// its script module and read answers and error texts back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"
#include "control/ui/ImgViewQt.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "scripting/ZylPythonModule.h"

namespace zyl::scripttest {

class TScriptUiFrame : public ::testing::Test {
 protected:
  std::string ns = "ZylScriptUi" + std::to_string(getpid());
  TScopedPrompt prompt;
  std::unique_ptr<QWidget> host;
  std::unique_ptr<TImgViewQt> frame;

  void SetUp() override {
    static int n = 0;
    frame = std::make_unique<TImgViewQt>("ScriptUi" + std::to_string(++n));
    frame->Cameras().SetCounterName(ns);
    host = std::make_unique<QWidget>();
    host->resize(800, 600);
    frame->Widget(host.get())->resize(800, 600);
    host->show();
    ASSERT_TRUE(Exec("import re\n"
                     "def _err(f):\n"
                     "    try:\n"
                     "        f()\n"
                     "        return 'no error'\n"
                     "    except Exception as e:\n"
                     "        return type(e).__name__ + ': ' + str(e)\n"));
  }
  void TearDown() override {
    frame.reset();
    host.reset();
    TStateCounter::Unlink(ns);
  }
  TZylPythonModule& Module() { return *frame->Module(); }
  QWidget& Root() { return *frame->FrameWidget(); }

  void AddCamera(const std::vector<std::string>& images, int width = 64, int height = 48) {
    TCamera* cam = frame->Cameras().AddNew();
    cam->SetDriver(std::string(ZYL_BINARY_DIR) + "/lib/libzylsimgrab.so");
    cam->SetName("SimCamera");
    cam->SetProperty("Width", width);
    cam->SetProperty("Height", height);
    cam->SetProperty("Delay", 0);
    for (auto& name : images) {
      TCameraImage* img = frame->CameraImages().InsertImage(frame->CameraImages().Count());
      img->Name = name;
      img->Camera = cam;
    }
    frame->RebuildViews(frame->Config().Document());
  }
  bool Snapshot() {
    frame->OpenCameraPorts();
    frame->Snapshot();
    return QTest::qWaitFor([&] { return frame->SnapshotEnabled(); }, 10000);
  }
  bool Exec(const std::string& code) { return Module().ExecString("t", code); }
  std::string Text(const std::string& expr) {
    std::string r;
    if (!Module().EvalString("t", expr, r)) return "<failed>";
    return r;
  }
  std::string Eval(const std::string& expr) { return Text("repr(" + expr + ")"); }
  std::string Error(const std::string& expr) { return Text("_err(lambda: " + expr + ")"); }
  std::string StmtError(const std::string& stmt) {
    if (!Exec("def _stmt():\n    " + stmt + "\n")) return "<no compile>";
    return Text("_err(_stmt)");
  }
};

}  // namespace zyl::scripttest
