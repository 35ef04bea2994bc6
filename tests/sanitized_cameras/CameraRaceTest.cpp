// Grabs settled on the driver's thread while the calling thread reads, grabs and closes
// the same camera; run under ThreadSanitizer, an unguarded access or a lock-order
// inversion between the camera and the driver's callback path fails the program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cameras/CameraTestUtil.h"
#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "foundation/MainThread.h"

namespace zyl {
namespace {

class TCameraRaceTest : public ::testing::Test {
 protected:
  camtest::PrivateNamespace ns{"Race"};
  TCameraList list;
  std::atomic<int> settled{0};

  void SetUp() override { list.SetCounterName(ns.name); }
  TCamera* SimCamera(int port) {
    TCamera* cam = list.AddNew();
    cam->SetDriver(camtest::SimDriver());
    camtest::ResetSimPort(cam->Driver(), 1, port);
    cam->SetName("SimCamera");
    cam->Grabber = 1;
    cam->Port = port;
    return cam;
  }
  // Each settlement starts the next grab from the settling thread, up to `limit`.
  void ChainGrabs(TCamera* cam, int limit) {
    cam->SetOnGrabDone([this, cam, limit](TCamera*) {
      if (++settled < limit) cam->Grab();
    });
  }
};

// The same camera settles once inside the grab call (the caller's thread, camera lock
// held) and once on the driver's thread: both orders of the camera's lock and the
// driver's callback path are taken.
TEST_F(TCameraRaceTest, CompletionsInsideAndOutsideTheGrabCallShareOneCamera) {
  TCamera* cam = SimCamera(0);
  cam->Timeout = true;
  cam->Delay.Value = 2000;
  cam->SetOnGrabDone([this](TCamera*) { ++settled; });
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  for (int i = 0; i < 4; ++i) {
    cam->SetProperty("SyncComplete", i % 2 == 0 ? 1 : 0);
    ASSERT_TRUE(cam->Grab());
    ASSERT_TRUE(camtest::WaitFor([&] { return settled == i + 1; }));
  }
  EXPECT_EQ(cam->Statistics().Images, 4);
  EXPECT_EQ(cam->Statistics().Timeouts, 0);
  cam->SetOpen(false);
}

// Name, statistics, description and frames are read on this thread while the driver's
// thread rotates the ring and starts the next grab.
TEST_F(TCameraRaceTest, ReadersRunWhileTheDriverThreadSettlesAndGrabsAgain) {
  TCamera* cam = SimCamera(1);
  cam->SetProperty("Width", 64);
  cam->SetProperty("Height", 16);
  cam->Fifo = true;
  cam->FifoSize.Value = 3;
  cam->Timeout = true;
  cam->Delay.Value = 2000;
  constexpr int kGrabs = 150;
  ChainGrabs(cam, kGrabs);
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  ASSERT_TRUE(cam->Grab());
  int reads = 0;
  int wrongNames = 0;
  while (settled < kGrabs && reads < 100000) {
    // runs of name reads alone, so nothing else orders them with the settling thread
    for (int i = 0; i < 200; ++i) wrongNames += cam->GetName() != "SimCamera";
    TCamera::TStatistics s = cam->Statistics();
    EXPECT_LE(s.Images, kGrabs);
    EXPECT_FALSE(cam->Description().empty());
    if (reads % 16 == 0) {
      EXPECT_TRUE(cam->GetBitmap(true));
    }
    ++reads;
  }
  EXPECT_EQ(wrongNames, 0);
  ASSERT_TRUE(camtest::WaitFor([&] { return cam->Statistics().Images == kGrabs; }));
  EXPECT_EQ(cam->Statistics().Timeouts, 0);
  cam->SetOpen(false);
}

// Closing, reopening and destroying the camera while the driver's thread is inside the
// camera's settlement and grabbing again.
TEST_F(TCameraRaceTest, ClosingAndDestroyingWhileGrabsSettle) {
  TCamera* cam = SimCamera(2);
  cam->SetProperty("Width", 32);
  cam->SetProperty("Height", 8);
  cam->OpenOnGrab = false;  // a grab from the settling thread never reopens
  cam->Timeout = true;
  cam->Delay.Value = 50;
  ChainGrabs(cam, 1 << 30);
  for (int round = 0; round < 5; ++round) {
    cam->SetOpen(true);
    ASSERT_TRUE(cam->IsOpen());
    const int before = settled;
    ASSERT_TRUE(cam->Grab());
    ASSERT_TRUE(camtest::WaitFor([&] { return settled >= before + 20; }));
    (void)cam->Statistics();
    cam->SetOpen(false);
    EXPECT_FALSE(cam->IsOpen());
  }
  cam->SetOpen(true);
  ASSERT_TRUE(cam->Grab());
  ASSERT_TRUE(camtest::WaitFor([&] { return settled > 0; }));
  list.Clear();  // the camera goes while its driver thread may be settling
  const int after = settled;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(settled, after);
}

// Completions carried to the main thread from the driver's thread while the main thread
// drains the queue and prints.
TEST_F(TCameraRaceTest, PostsFromTheDriverThreadReachTheMainThreadQueue) {
  TCamera* cam = SimCamera(3);
  cam->SetProperty("Width", 16);
  cam->SetProperty("Height", 4);
  constexpr int kGrabs = 100;
  std::atomic<int> posted{0};
  int ran = 0;
  cam->SetOnGrabDone([&, cam](TCamera*) {
    PostToMainThread([&ran] { ++ran; });
    if (++posted < kGrabs) cam->Grab();
  });
  cam->SetOpen(true);
  ASSERT_TRUE(cam->Grab());
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ran < kGrabs && std::chrono::steady_clock::now() < until)
    ProcessMainThreadQueue(std::chrono::milliseconds(5));
  EXPECT_EQ(ran, kGrabs);
  cam->SetOpen(false);
}

}  // namespace
}  // namespace zyl
