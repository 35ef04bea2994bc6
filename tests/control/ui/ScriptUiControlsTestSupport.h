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
#include "tests/control/ScriptDoorSupport.h"

namespace zyl::scripttest {

// Gives each test a fresh main frame in a shown host widget, with Python access to its script
// module through TScriptDoor. Derived fixtures call this SetUp first, then AddCamera() and, if
// they need pictures, Snapshot().
class TScriptUiFrame : public ::testing::Test, public TScriptDoor {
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
    // Comes last because the door works through Module(), which dereferences the frame.
    ASSERT_TRUE(OpenDoor());
  }
  // The frame goes before the host widget that contains it.
  void TearDown() override {
    frame.reset();
    host.reset();
    TStateCounter::Unlink(ns);
  }
  TZylPythonModule& Module() override { return *frame->Module(); }
  QWidget& Root() { return *frame->FrameWidget(); }

  void AddCamera(const std::vector<std::string>& images, int width = 64, int height = 48) {
    AddSimCamera(*frame, "SimCamera", images, width, height);
  }
  // The snapshot finishes through the event loop, so this waits until the next one is allowed. It
  // returns false after ten seconds, which callers should assert.
  bool Snapshot() {
    frame->OpenCameraPorts();
    frame->Snapshot();
    return QTest::qWaitFor([&] { return frame->SnapshotEnabled(); }, 10000);
  }
};

}  // namespace zyl::scripttest
