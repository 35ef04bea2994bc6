// The GenICam driver against Aravis's in-process fake camera ("Fake_1", 512 x 512 Mono8).
#include <arv.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../../cameras/CameraTestUtil.h"
#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "cameras/StateCounter.h"

namespace zyl {
namespace {

using camtest::WaitFor;

// Drives the grab driver through TCamera and checks its results against frames that Aravis
// delivers directly. The fixture supplies a camera list whose callbacks record errors and count
// finished grabs. A test configures a camera, opens it, starts a grab and waits for that count to
// rise before it reads the state, bitmap or frame id. The image tests then pass the frame id to
// DirectFrame, which acquires the same frame from a second fake camera with equal settings, so the
// two can be compared byte by byte.
std::string AravisDriver() { return camtest::DriverFile("zylaravisgrab"); }

// Only the fake interface: the tests never search a network for cameras.
const bool kFakeOnly = [] {
  // Runs as a namespace-scope initializer, ahead of the tests, so the restriction is in place
  // before a test loads the driver or opens a camera. The last argument replaces a value already
  // present in the environment.
  setenv("ZYLARAVIS_INTERFACES", "Fake", 1);
  arv_enable_interface("Fake");
  return true;
}();

// The frame of the given id from a camera of its own, acquired by Aravis directly with the
// same settings; empty when it did not arrive.
std::vector<uint8_t> DirectFrame(int64_t frameId, double exposureUs, double gain, const char* format,
                                 double frameRate) {
  GError* error = nullptr;
  ArvCamera* cam = arv_camera_new("Fake_1", &error);
  if (!cam) return {};
  arv_camera_set_pixel_format_from_string(cam, format, &error);
  arv_camera_set_exposure_time(cam, exposureUs, &error);
  arv_camera_set_gain(cam, gain, &error);
  arv_camera_set_frame_rate(cam, frameRate, &error);
  g_clear_error(&error);
  // Read after the pixel format is set, because the format decides the buffer size: 512 x 512
  // pixels take 262144 bytes in Mono8 and twice that in Mono16.
  const guint payload = arv_camera_get_payload(cam, nullptr);
  ArvStream* stream = arv_camera_create_stream(cam, nullptr, nullptr, nullptr);
  // The stream takes ownership of pushed buffers, so they are not released separately here.
  for (int i = 0; i < 4; ++i) arv_stream_push_buffer(stream, arv_buffer_new(payload, nullptr));
  arv_camera_start_acquisition(cam, nullptr);
  std::vector<uint8_t> out;
  // Each wait lasts at most 200000 microseconds, so 400 tries end after about 80 seconds even if
  // nothing arrives.
  for (int tries = 0; tries < 400 && out.empty(); ++tries) {
    ArvBuffer* b = arv_stream_timeout_pop_buffer(stream, 200000);
    if (!b) continue;
    // A buffer counts only if it is complete and carries the wanted id; earlier frames are simply
    // returned to the stream.
    if (arv_buffer_get_status(b) == ARV_BUFFER_STATUS_SUCCESS &&
        static_cast<int64_t>(arv_buffer_get_frame_id(b)) == frameId) {
      size_t size = 0;
      const auto* d = static_cast<const uint8_t*>(arv_buffer_get_data(b, &size));
      // Copied out, because the buffer goes back to the stream below and may be filled again.
      out.assign(d, d + size);
    }
    // The id is read before the push hands the buffer back. A later id means the wanted frame was
    // missed and will not come again, so the loop ends with an empty result.
    const bool past = static_cast<int64_t>(arv_buffer_get_frame_id(b)) > frameId;
    arv_stream_push_buffer(stream, b);
    if (past) break;
  }
  arv_camera_stop_acquisition(cam, nullptr);
  g_object_unref(stream);
  g_object_unref(cam);
  return out;
}

// Fixture with a camera list and a record of its callbacks. The mutex guards errors and done, so
// that callbacks may arrive on another thread while a test polls; tests read both through Errors()
// and Done(), which return copies taken under the lock.
class TAravisGrabTest : public ::testing::Test {
 protected:
  camtest::PrivateNamespace ns{"Arv"};
  TCameraList list;
  std::mutex mutex;
  std::vector<std::string> errors;
  int done = 0;

  void SetUp() override {
    // Open cameras of this list are counted under the fixture's own name, which the tests hand to
    // TStateCounter::CountOpen.
    list.SetCounterName(ns.name);
    list.OnError = [this](TCamera*, const std::string& text) {
      std::lock_guard lock(mutex);
      errors.push_back(text);
    };
    list.OnGrabDone = [this](TCamera*) {
      std::lock_guard lock(mutex);
      ++done;
    };
  }
  // Adds a configured camera to the list but leaves it closed, so that a test can still set
  // features such as the pixel format before opening it.
  TCamera* FakeCamera(int port = 0) {
    TCamera* cam = list.AddNew();
    cam->SetDriver(AravisDriver());
    cam->SetName("Fake_1");
    cam->Grabber = 0;
    cam->Port = port;
    std::string reply;
    // a fast frame rate keeps the tests short
    cam->ExecCmd("SetFeature", "AcquisitionFrameRate=200", reply);
    return cam;
  }
  int Done() {
    std::lock_guard lock(mutex);
    return done;
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(mutex);
    return errors;
  }
  // Reads a numeric feature through its text reply. A failed read is reported without stopping the
  // test, and text that is no number gives 0.
  double Feature(TCamera* cam, const std::string& name) {
    std::string reply;
    EXPECT_TRUE(cam->ExecCmd("GetFeature", name, reply)) << name;
    return std::atof(reply.c_str());
  }
};

TEST_F(TAravisGrabTest, ListsTheFakeCameraAsAConfigurationName) {
  TDLLInterface* d = GetGrabDriver(AravisDriver());
  ASSERT_TRUE(d->IsDriver());
  EXPECT_EQ(d->MaxGrabbers(), 1);
  EXPECT_GE(d->MaxPorts(0), 1);
  ASSERT_GE(d->SupportedCameraCount(), 1);
  const char* const* names = d->CameraConfigNames();
  ASSERT_TRUE(names);
  bool found = false;
  for (int i = 0; i < d->SupportedCameraCount(); ++i) found |= std::string(names[i]) == "Fake_1";
  EXPECT_TRUE(found);
}

TEST_F(TAravisGrabTest, GrabsFramesEqualToADirectAcquisitionWithAndWithoutTimeout) {
  TCamera* cam = FakeCamera();
  cam->SetOpen(true);
  // The error text is optional in the message, because front() must not be called on an empty
  // vector.
  ASSERT_TRUE(cam->IsOpen()) << (Errors().empty() ? "" : Errors().front());
  EXPECT_EQ(cam->ImageWidth(), 512);
  EXPECT_EQ(cam->ImageHeight(), 512);
  EXPECT_EQ(list.OpenCount(), 1);
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 1);

  // The exposure is given in seconds and the feature is in microseconds, so 0.002 must read back
  // as 2000. The contrast of 2.0 corresponds to the gain passed to DirectFrame below.
  cam->SetExposure(0.002);
  cam->SetContrast(2.0);
  EXPECT_NEAR(Feature(cam, "ExposureTimeAbs"), 2000.0, 1e-6);

  for (bool timeout : {false, true}) {
    cam->Timeout = timeout;
    cam->Delay.Value = 2000;
    // The count runs on through both passes, so each waits for one more than it found: 1 in the
    // first pass, 2 in the second.
    const int before = Done();
    ASSERT_TRUE(cam->Grab());
    ASSERT_TRUE(WaitFor([&] { return Done() == before + 1; }));
    EXPECT_EQ(cam->NewestState(), fsGrabbed);
    std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Width(), 512);
    ASSERT_EQ(b->Height(), 512);
    EXPECT_EQ(b->PixelFormat(), pf8bit);
    // The id ties the bitmap to one particular frame; without it the direct acquisition would not
    // know which frame to compare.
    int32_t frameId = -1;
    ASSERT_TRUE(cam->GetProperty("FrameId", frameId));
    std::vector<uint8_t> direct = DirectFrame(frameId, 2000.0, 2.0, "Mono8", 200.0);
    ASSERT_EQ(direct.size(), 512u * 512u) << "frame " << frameId;
    int differing = 0;
    // Compared row by row through ScanLine, so the bitmap's rows need not follow one another
    // without gaps. The sum counts differing rows, which gives one failure per pass instead of up
    // to 512.
    for (int y = 0; y < 512; ++y)
      differing += std::memcmp(b->ScanLine(y), direct.data() + y * 512, 512) != 0;
    EXPECT_EQ(differing, 0) << "timeout " << timeout;
  }
  EXPECT_EQ(cam->Statistics().Timeouts, 0);
  EXPECT_EQ(cam->Statistics().Images, 2);
  cam->SetOpen(false);
  EXPECT_FALSE(cam->IsOpen());
  EXPECT_EQ(list.OpenCount(), 0);
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 0);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(TAravisGrabTest, PixelFormatsSetBeforeOpeningGiveTheirDepthAndBgrOrder) {
  struct TCase {
    const char* format;
    int pixelSize;
    TPixelFormat bitmapFormat;
  };
  // Mono16 has 2 bytes per pixel and RGB8 has 3, so the direct frames must hold 524288 and 786432
  // bytes.
  for (const TCase& c : {TCase{"Mono16", 16, pf16bit}, TCase{"RGB8", 24, pf24bit}}) {
    TCamera* cam = FakeCamera(1);
    std::string reply;
    ASSERT_TRUE(cam->ExecCmd("SetFeature", std::string("PixelFormat=") + c.format, reply));
    cam->SetOpen(true);
    ASSERT_TRUE(cam->IsOpen());
    int32_t size = 0;
    ASSERT_TRUE(cam->GetProperty("PixelSize", size));
    EXPECT_EQ(size, c.pixelSize);
    const int before = Done();
    ASSERT_TRUE(cam->Grab());
    ASSERT_TRUE(WaitFor([&] { return Done() == before + 1; }));
    std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->PixelFormat(), c.bitmapFormat) << c.format;
    int32_t frameId = -1;
    ASSERT_TRUE(cam->GetProperty("FrameId", frameId));
    // The settings are read back from the camera, with the exposure converted from seconds to
    // microseconds, so that the direct frame is taken with the values in use.
    const std::vector<uint8_t> direct =
        DirectFrame(frameId, cam->Exposure() * 1e6, cam->Contrast(), c.format, 200.0);
    const int bpp = c.pixelSize / 8;
    ASSERT_EQ(direct.size(), 512u * 512u * bpp) << c.format;
    int wrong = 0;
    for (int y = 0; y < 512; ++y) {
      const uint8_t* row = b->ScanLine(y);
      const uint8_t* ref = direct.data() + y * 512 * bpp;
      for (int x = 0; x < 512; ++x)
        for (int k = 0; k < bpp; ++k) {
          // With three bytes, k = 0, 1, 2 reads source bytes 2, 1, 0; Mono16 compares its two
          // bytes in their given order.
          const int src = bpp == 3 ? 2 - k : k;  // RGB from the camera, BGR in the bitmap
          wrong += row[x * bpp + k] != ref[x * bpp + src];
        }
    }
    EXPECT_EQ(wrong, 0) << c.format;
    cam->SetOpen(false);
    // Removes the camera so that the next format starts with a new one; cam must not be used after
    // this.
    list.Delete(list.IndexOfCamera(cam));
  }
}

TEST_F(TAravisGrabTest, ACameraThatNeverDeliversTimesOutAndTheNextGrabWorks) {
  TCamera* cam = FakeCamera();
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  cam->Timeout = true;
  cam->Delay.Value = 150;
  std::string reply;
  // the camera's stream stops while the grab waits
  ASSERT_TRUE(cam->ExecCmd("AcquisitionStop", "", reply));
  ASSERT_TRUE(cam->Grab());
  // A grab that times out also reports OnGrabDone, so the same wait works for it and the state
  // tells the outcome.
  ASSERT_TRUE(WaitFor([&] { return Done() == 1; }));
  EXPECT_EQ(cam->NewestState(), fsTimedOut);
  EXPECT_EQ(cam->Statistics().Timeouts, 1);

  ASSERT_TRUE(cam->ExecCmd("Execute", "AcquisitionStart", reply));
  cam->Delay.Value = 2000;
  ASSERT_TRUE(cam->Grab());
  ASSERT_TRUE(WaitFor([&] { return Done() == 2; }));
  EXPECT_EQ(cam->NewestState(), fsGrabbed);
  // Two grabs have finished by now, but only the second brought an image.
  EXPECT_EQ(cam->Statistics().Images, 1);
  EXPECT_EQ(cam->Statistics().LateImages, 0);  // the dropped request never completes late
}

TEST_F(TAravisGrabTest, HardwareTriggerSelectsATriggerLine) {
  TCamera* cam = FakeCamera();
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  std::string reply;
  ASSERT_TRUE(cam->SetHWTrigger(true));
  ASSERT_TRUE(cam->ExecCmd("GetFeature", "TriggerMode", reply));
  EXPECT_EQ(reply, "On");
  ASSERT_TRUE(cam->ExecCmd("GetFeature", "TriggerSource", reply));
  // Only the software source is ruled out; which line is chosen is left open.
  EXPECT_NE(reply, "Software");
  ASSERT_TRUE(cam->SetHWTrigger(false));
  ASSERT_TRUE(cam->ExecCmd("GetFeature", "TriggerMode", reply));
  EXPECT_EQ(reply, "Off");
}

TEST_F(TAravisGrabTest, SoftwareTriggerOnGrabFiresOnEveryGrab) {
  TCamera* cam = FakeCamera();
  std::string reply;
  ASSERT_TRUE(cam->ExecCmd("SetFeature", "TriggerMode=On", reply));
  ASSERT_TRUE(cam->ExecCmd("SetFeature", "TriggerSource=Software", reply));
  // The camera now waits for software triggers and the test sends none itself, so a grab can
  // finish only if the driver fires one.
  ASSERT_TRUE(cam->SetProperty("TriggerOnGrab", 1));
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  // Starts below zero so that a first frame id of 0 also counts as an increase.
  int32_t last = -1;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(cam->Grab());
    ASSERT_TRUE(WaitFor([&] { return Done() == i; }));
    int32_t id = -1;
    ASSERT_TRUE(cam->GetProperty("FrameId", id));
    EXPECT_GT(id, last);
    last = id;
  }
  EXPECT_EQ(cam->Statistics().Images, 3);
  ASSERT_TRUE(cam->SetProperty("TriggerOnGrab", 0));
}

TEST_F(TAravisGrabTest, PropertiesAndCommandsReachGenICamFeatures) {
  TCamera* cam = FakeCamera();
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  int32_t low = 0, high = 0, value = 0;
  std::string reply;
  ASSERT_TRUE(cam->GetPropertyRange("Width", low, high));
  EXPECT_GE(high, 512);
  ASSERT_TRUE(cam->GetProperty("Width", value));
  EXPECT_EQ(value, 512);
  ASSERT_TRUE(cam->SetProperty("ExposureTimeAbs", 5000));
  EXPECT_NEAR(Feature(cam, "ExposureTimeAbs"), 5000.0, 1e-6);
  ASSERT_TRUE(cam->SetProperty("TriggerMode", 1));  // enumeration by its integer value
  ASSERT_TRUE(cam->ExecCmd("GetFeature", "TriggerMode", reply));
  EXPECT_EQ(reply, "On");
  EXPECT_FALSE(cam->GetProperty("NoSuchFeature", value));
  // A marker value, which shows that a failed command leaves the caller's reply untouched.
  reply = "unchanged";
  EXPECT_FALSE(cam->ExecCmd("NoSuchCommand", "", reply));
  EXPECT_EQ(reply, "unchanged");
  ASSERT_TRUE(cam->ExecCmd("DeviceInfo", "", reply));
  EXPECT_NE(reply.find("Fake_1"), std::string::npos);
  ASSERT_TRUE(cam->ExecCmd("GetFeature", "PixelFormat", reply));
  EXPECT_EQ(reply, "Mono8");
}

TEST_F(TAravisGrabTest, UnknownDeviceFailsToOpenWithAMessage) {
  TCamera* cam = list.AddNew();
  cam->SetDriver(AravisDriver());
  cam->SetName("NoSuchCamera_7");
  cam->SetOpen(true);
  EXPECT_FALSE(cam->IsOpen());
  EXPECT_FALSE(Errors().empty());
  // A failed open must not leave the camera counted as open.
  EXPECT_EQ(TStateCounter::CountOpen(ns.name), 0);
}

}  // namespace
}  // namespace zyl
