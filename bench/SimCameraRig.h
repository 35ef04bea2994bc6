// A simulated 2048 x 2048 8-bit camera without delay on a camera list of its own (in a
// private state-counter namespace), and a grab that waits for the settlement on the
// driver's thread.  Shared by the camera and control benches.
#pragma once

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/StateCounter.h"

namespace zylbench {

// The simulated driver with a 2048 x 2048 8-bit port that completes at once.
inline void SetUpSimCamera(zyl::TCamera* cam, bool syncComplete = false) {
  cam->SetDriver("../lib/libzylsimgrab.so");
  cam->SetName("SimCamera");
  cam->SetProperty("Width", 2048);
  cam->SetProperty("Height", 2048);
  cam->SetProperty("PixelSize", 8);
  cam->SetProperty("Delay", 0);
  cam->SetProperty("SyncComplete", syncComplete ? 1 : 0);
  cam->SetOpen(true);
}

struct TSimCameraRig {
  std::string ns;
  zyl::TCameraList list;
  zyl::TCamera* cam = nullptr;
  std::mutex m;
  std::condition_variable cv;
  int done = 0;

  explicit TSimCameraRig(const std::string& prefix, bool syncComplete = false)
      : ns(prefix + std::to_string(getpid())) {
    list.SetCounterName(ns);
    list.OnGrabDone = [this](zyl::TCamera*) {
      std::lock_guard lock(m);
      ++done;
      cv.notify_all();
    };
    cam = list.AddNew();
    SetUpSimCamera(cam, syncComplete);
  }
  ~TSimCameraRig() {
    list.Clear();
    zyl::TStateCounter::Unlink(ns);
  }
  TSimCameraRig(const TSimCameraRig&) = delete;
  TSimCameraRig& operator=(const TSimCameraRig&) = delete;
  // Starts a grab and waits for its settlement; false when it could not be started.
  bool GrabAndWait() {
    int target;
    {
      std::lock_guard lock(m);
      target = done + 1;
    }
    if (!cam->Grab()) return false;
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done >= target; });
    return true;
  }
};

}  // namespace zylbench
