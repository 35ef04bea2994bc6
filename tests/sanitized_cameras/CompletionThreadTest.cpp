// Completions reach the main thread as data while the main thread edits the image list,
// and a handler that throws on a driver's or timer's thread is reported, not fatal.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/CameraTestUtil.h"
#include "cameras/GrabDriver.h"
#include "foundation/MainThread.h"

namespace zyl {
namespace {

class TCompletionThreadTest : public ::testing::Test {
 protected:
  camtest::PrivateNamespace ns{"Completion"};
  TCameraList list;
  std::string errors;

  void SetUp() override {
    list.SetCounterName(ns.name);
    list.OnError = [this](TCamera*, const std::string& text) { errors += text + "\n"; };
    SetGrabMessageSink(&camtest::SinkCapture::Sink);
    camtest::SinkCapture::Take();
  }
  void TearDown() override {
    SetGrabMessageSink(nullptr);
    ProcessMainThreadQueue();
  }
  TCamera* SimCamera(int port) {
    TCamera* cam = list.AddNew();
    cam->SetDriver(camtest::SimDriver());
    camtest::ResetSimPort(cam->Driver(), 1, port);
    cam->SetName("SimCamera");
    cam->Grabber = 1;
    cam->Port = port;
    cam->SetProperty("Width", 16);
    cam->SetProperty("Height", 8);
    cam->SetProperty("Delay", 1);
    cam->SetProperty("SyncComplete", 0);
    return cam;
  }
};

// Each completion on the driver's thread posts; the main thread inserts and deletes other
// images meanwhile and grabs again from the receiver.  Positions are looked up there only.
TEST_F(TCompletionThreadTest, PositionsAreLookedUpOnTheMainThreadWhileTheListChanges) {
  TCamera* cam = SimCamera(2);
  TCameraImageList images(&list);
  images.MaxCount = 64;
  TCameraImage* image = images.InsertImage(0);
  ASSERT_TRUE(image);
  image->Name = "Grabbed";
  image->Camera = cam;
  int received = 0;
  int lastPosition = -1;
  images.SetOnComplete(images.MainThreadCompletion([&](int position, TCameraImage* img) {
    EXPECT_TRUE(IsMainThread());
    EXPECT_EQ(img, image);
    EXPECT_EQ(images.GetImage(position), img);
    lastPosition = position;
    ++received;
    img->TakeBitmap();
    if (received < 40) img->Grab();
  }));
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen()) << errors;
  ASSERT_TRUE(image->Grab());
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int edits = 0;
  while (received < 40 && std::chrono::steady_clock::now() < until) {
    // the grabbed image moves between position 0 and 1
    if (edits++ % 2 == 0)
      images.InsertImage(0);
    else
      images.Delete(0);
    ProcessMainThreadQueue(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(received, 40);
  EXPECT_TRUE(lastPosition == 0 || lastPosition == 1);
  cam->SetOpen(false);
}

// A completion posted for an image deleted before the main thread runs it is dropped.
TEST_F(TCompletionThreadTest, ACompletionOfADeletedImageIsDropped) {
  TCameraImageList images(&list);
  images.MaxCount = 4;
  TCameraImage* image = images.InsertImage(0);
  int received = 0;
  TCameraImage::TImageEvent handler = images.MainThreadCompletion([&](int, TCameraImage*) { ++received; });
  std::thread driver([&] { handler(image); });
  driver.join();
  images.Delete(0);
  ProcessMainThreadQueue();
  EXPECT_EQ(received, 0);
}

// A grab handler that throws on the driver's thread: reported through the message sink,
// and the camera and the driver's thread go on.
TEST_F(TCompletionThreadTest, AnExceptionInAGrabHandlerIsReportedAndGrabbingGoesOn) {
  TCamera* cam = SimCamera(3);
  std::atomic<int> calls{0};
  cam->SetOnGrabDone([&](TCamera*) {
    ++calls;
    throw std::runtime_error("handler failed");
  });
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen()) << errors;
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(cam->Grab());
    ASSERT_TRUE(camtest::WaitFor([&] { return calls == i; }));
  }
  ASSERT_TRUE(camtest::WaitFor([&] {
    return camtest::SinkCapture::Contains(camtest::SinkCapture::Take(), "handler failed");
  }));
  EXPECT_EQ(cam->Statistics().Images, 2);
  // A command handler that throws inside the driver's callback, on this thread.
  cam->OnDriverCommand = [](TCamera*, const std::string&, const std::string&) {
    throw std::runtime_error("command handler failed");
  };
  std::string reply;
  EXPECT_TRUE(cam->ExecCmd("Echo", "x", reply));
  EXPECT_TRUE(camtest::SinkCapture::Contains(camtest::SinkCapture::Take(), "command handler failed"));
  cam->SetOpen(false);
}

}  // namespace
}  // namespace zyl
