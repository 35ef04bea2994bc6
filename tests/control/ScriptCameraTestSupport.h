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
#include "tests/control/ScriptDoorSupport.h"

namespace zyl::scripttest {

class TScriptFrame : public ::testing::Test, public TScriptDoor {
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
    ASSERT_TRUE(OpenDoor());
  }
  void TearDown() override {
    core.reset();
    TStateCounter::Unlink(ns);
  }
  TZylPythonModule& Module() override { return *core->Module(); }

  // A simulated camera named `name` with the camera images, each on it.
  TCamera* AddCamera(const std::string& name, std::vector<std::string> images, int width = 64, int height = 48) {
    return AddSimCamera(*core, name, images, width, height);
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
};

}  // namespace zyl::scripttest
