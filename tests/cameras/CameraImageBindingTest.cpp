// Camera images bound to their cameras (settlements, deletion, cameras read again) and the
// ring of a camera read under its lock while the driver settles.
#include <gtest/gtest.h>

#include <thread>

#include "CameraTestUtil.h"
#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"

namespace zyl {
namespace {

class TCameraImageBindingTest : public ::testing::Test {
 protected:
  camtest::PrivateNamespace ns{"Bind"};
  TCameraList cameras;
  TCameraImageList images{&cameras};
  std::vector<std::string> completed;
  void SetUp() override {
    cameras.SetCounterName(ns.name);
    images.MaxCount = 12;
    images.SetOnComplete([this](TCameraImage* i) { completed.push_back(i->Name); });
  }
  // A camera whose driver has no completion callback: grabs settle within Grab.
  TCamera* MinCamera() {
    TCamera* cam = cameras.AddNew();
    cam->SetDriver(camtest::MinDriver());
    cam->SetName("MinCamera");
    return cam;
  }
  TCameraImage* Add(const std::string& name, TCamera* cam, bool active = true) {
    TCameraImage* i = images.InsertImage(images.Count());
    i->Name = name;
    i->Camera = cam;
    i->Active = active;
    return i;
  }
};

TEST_F(TCameraImageBindingTest, TakingAnInactiveImageStillMeasuresItsDuration) {
  TCameraImage* img = Add("Off", MinCamera(), false);
  ASSERT_TRUE(img->Grab());
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(img->TakeBitmap(), nullptr);
  EXPECT_GE(img->GrabDuration, 35);
  // the stamp was taken anew
  EXPECT_EQ(img->TakeBitmap(), nullptr);
  EXPECT_LT(img->GrabDuration, 35);
}

TEST_F(TCameraImageBindingTest, DeletedImageNoLongerReceivesItsCamerasSettlements) {
  TCamera* cam = MinCamera();
  Add("First", cam);
  ASSERT_TRUE(images.GetImage(0)->Grab());
  ASSERT_EQ(completed, (std::vector<std::string>{"First"}));
  images.Delete(0);
  EXPECT_FALSE(cam->GetOnGrabDone());
  EXPECT_FALSE(cam->GetOnExposed());
  ASSERT_TRUE(cam->Grab());  // settles on this thread
  EXPECT_EQ(completed.size(), 1u);
  cam->SetOpen(false);
}

TEST_F(TCameraImageBindingTest, DeletingAnImageKeepsAnotherImagesBindingOfTheCamera) {
  TCamera* cam = MinCamera();
  Add("A", cam);
  Add("B", cam);
  ASSERT_TRUE(images.GetImage(0)->Grab());
  ASSERT_TRUE(images.GetImage(1)->Grab());  // the camera now settles into B
  images.Delete(0);
  ASSERT_TRUE(cam->Grab());
  EXPECT_EQ(completed, (std::vector<std::string>{"A", "B", "B"}));
  // reading the list again replaces every image
  images.Clear();
  EXPECT_FALSE(cam->GetOnGrabDone());
  cam->SetOpen(false);
}

TEST_F(TCameraImageBindingTest, ImagesOutliveTheCamerasThatWereReadAgain) {
  Add("A", MinCamera());
  ASSERT_TRUE(images.GetImage(0)->Grab());
  cameras.Clear();  // as reading the camera section does
  images.Clear();
  EXPECT_EQ(images.Count(), 0);
}

class TCameraRingAccessTest : public ::testing::Test {
 protected:
  camtest::PrivateNamespace ns{"Ring"};
  TCameraList list;
  void SetUp() override { list.SetCounterName(ns.name); }
};

TEST_F(TCameraRingAccessTest, RingIsReadUnderTheLockWhileTheDriverSettles) {
  TCamera* cam = list.AddNew();
  cam->SetDriver(camtest::SimDriver());
  camtest::ResetSimPort(cam->Driver(), 1, 3);
  cam->SetName("SimCamera");
  cam->Grabber = 1;
  cam->Port = 3;
  cam->Fifo = true;
  cam->FifoSize.Value = 2;
  cam->SetProperty("Delay", 5);
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  EXPECT_EQ(cam->NewestState(), fsReset);
  for (int i = 0; i < 5; ++i) {
    const int32_t before = cam->Statistics().Images;
    ASSERT_TRUE(cam->Grab());
    int elements = 0;
    // the driver's thread rotates the ring meanwhile (and may be done before the first look)
    do {
      cam->WithBitmapFifo([&](TBitmapFifo& f) { elements = f.Count(); });
    } while (cam->Statistics().Images == before);
    EXPECT_EQ(elements, 2);
    EXPECT_EQ(cam->NewestState(), fsGrabbed);
  }
  uint8_t oldest = 255, newest = 255;
  cam->WithBitmapFifo([&](TBitmapFifo& f) {
    oldest = f.First().State;
    newest = f.Last().State;
  });
  EXPECT_EQ(oldest, fsGrabbed);
  EXPECT_EQ(newest, fsGrabbed);
  cam->SetOpen(false);
  camtest::ResetSimPort(cam->Driver(), 1, 3);
}

}  // namespace
}  // namespace zyl
