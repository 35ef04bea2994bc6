/*
 * Runs cameras against a simulated driver library, and once against a minimal one, and checks what
 * a grab leaves behind: settlements, errors, statistics and pixels. A typical test sets options on
 * a camera of the fixture's list, opens the port, grabs, waits for the settlement and asks for the
 * bitmap. The list's callbacks append to vectors under one mutex, because they may run on a driver
 * thread while the test reads. Expected gray values of the simulated driver are (row + column + 4
 * * frame) & 255.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CameraTestUtil.h"
#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "foundation/ArrBitmap.h"

namespace zyl {
namespace {

using Clock = std::chrono::steady_clock;

// A list in a private namespace with recorded errors and settlements.
class TCameraTest : public ::testing::Test {
 protected:
  // Declared before list and so destroyed after it: the port-state name is unlinked once the list
  // is gone.
  camtest::PrivateNamespace ns{"Cam"};
  TCameraList list;
  std::mutex mutex;
  std::vector<std::string> errors;
  std::vector<std::pair<std::thread::id, Clock::time_point>> done;
  Clock::time_point t0 = Clock::now();

  void SetUp() override {
    list.SetCounterName(ns.name);
    list.OnError = [this](TCamera*, const std::string& text) {
      std::lock_guard lock(mutex);
      errors.push_back(text);
    };
    // Runs on the driver's thread or, for a completion inside Grab, on the test's own; the
    // recorded thread id tells which.
    list.OnGrabDone = [this](TCamera*) {
      std::lock_guard lock(mutex);
      done.emplace_back(std::this_thread::get_id(), Clock::now());
    };
  }
  // The driver is set first because ResetSimPort works through it. Delay and size belong to the
  // driver's port, not to the camera, so values left by an earlier test would otherwise carry
  // over.
  TCamera* SimCamera(const std::string& name, int grabber, int port) {
    TCamera* cam = list.AddNew();
    cam->SetDriver(camtest::SimDriver());
    camtest::ResetSimPort(cam->Driver(), grabber, port);
    cam->SetName(name);
    cam->Grabber = grabber;
    cam->Port = port;
    return cam;
  }
  size_t DoneCount() {
    std::lock_guard lock(mutex);
    return done.size();
  }
  std::vector<std::string> Errors() {
    std::lock_guard lock(mutex);
    return errors;
  }
};

// Grab returns before the image is there, so the settlement has to be awaited before done[0] is
// read. Description counts ports from 1 and puts the height first.
TEST_F(TCameraTest, OpensGrabsAndDeliversTheDriversRows) {
  TCamera* cam = SimCamera("SimCamera", 0, 0);
  cam->SetOpen(true);
  ASSERT_TRUE(cam->IsOpen());
  EXPECT_EQ(list.OpenCount(), 1);
  EXPECT_EQ(cam->ImageWidth(), 640);
  EXPECT_EQ(cam->Description(), "Port 1 - 480 x 640 - 8 bit");
  ASSERT_TRUE(cam->Grab());
  ASSERT_TRUE(camtest::WaitFor([&] { return DoneCount() == 1; }));
  EXPECT_NE(done[0].first, std::this_thread::get_id());  // the driver's thread
  std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Name, "SimCamera");
  ASSERT_EQ(b->Width(), 640);
  ASSERT_EQ(b->Height(), 480);
  EXPECT_EQ(b->PixelFormat(), pf8bit);
  // frame 1 of the pattern: (row + column + 4) & 255
  EXPECT_EQ(b->ScanLine(10)[20], 34);
  EXPECT_EQ(b->ScanLine(479)[639], (479 + 639 + 4) & 255);
  TCamera::TStatistics s = cam->Statistics();
  EXPECT_EQ(s.Images, 1);
  EXPECT_EQ(s.Timeouts, 0);
  EXPECT_LE(s.MinDelay, s.MaxDelay);
  cam->SetOpen(false);
  EXPECT_EQ(list.OpenCount(), 0);
  EXPECT_TRUE(Errors().empty());
}

// The driver needs 500 ms but the camera waits 300. At about 300 ms the time-out settles the grab;
// at about 500 ms the image arrives, raises LateImages and MaxDelay, and must neither settle again
// nor count in Images.
TEST_F(TCameraTest, LateCompletionCountsAsLateAndSettlesNothing) {
  TCamera* cam = SimCamera("SimCamera", 0, 1);
  ASSERT_TRUE(cam->SetProperty("Delay", 500));
  cam->Timeout = true;
  cam->Delay.Value = 300;
  cam->SetOpen(true);
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(cam->Grab());
  ASSERT_TRUE(camtest::WaitFor([&] { return DoneCount() == 1; }));
  const auto firstAt = std::chrono::duration_cast<std::chrono::milliseconds>(done[0].second - start).count();
  EXPECT_GE(firstAt, 290);
  EXPECT_LT(firstAt, 490);
  EXPECT_EQ(cam->Statistics().Timeouts, 1);
  EXPECT_EQ(cam->NewestState(), fsTimedOut);
  ASSERT_TRUE(camtest::WaitFor([&] { return cam->Statistics().LateImages == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  TCamera::TStatistics s = cam->Statistics();
  EXPECT_EQ(DoneCount(), 1u);
  EXPECT_EQ(s.Images, 0);
  EXPECT_GE(s.MaxDelay, 490);
  // the time-out image is the gray fill
  cam->TimeoutColor.Value = 77;
  std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
  ASSERT_TRUE(b && !b->Empty());
  EXPECT_EQ(b->ScanLine(0)[0], 77);
}

// Each image comes after 20 ms, well within the 150 ms limit. The closing 250 ms pause outlasts
// the last timer, so one left running would show as a time-out or a fourth settlement.
TEST_F(TCameraTest, CompletionBeforeTheTimeoutCancelsIt) {
  TCamera* cam = SimCamera("SimCamera", 0, 2);
  cam->SetProperty("Delay", 20);
  cam->Timeout = true;
  cam->Delay.Value = 150;
  cam->SetOpen(true);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cam->Grab());
    ASSERT_TRUE(camtest::WaitFor([&] { return DoneCount() == static_cast<size_t>(i + 1); }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  TCamera::TStatistics s = cam->Statistics();
  EXPECT_EQ(DoneCount(), 3u);
  EXPECT_EQ(s.Images, 3);
  EXPECT_EQ(s.Timeouts, 0);
  EXPECT_EQ(s.LateImages, 0);
}

// With SyncComplete the driver reports completion from inside its grab call, so OnGrabDone runs
// before Grab returns. The 100 ms pause is longer than the 30 ms limit and would expose a timer
// armed after that.
TEST_F(TCameraTest, CompletionInsideTheGrabCallIsOrdinaryAndArmsNoTimer) {
  TCamera* cam = SimCamera("SimCamera", 0, 3);
  cam->SetProperty("SyncComplete", 1);
  cam->Timeout = true;
  cam->Delay.Value = 30;
  cam->SetOpen(true);
  ASSERT_TRUE(cam->Grab());
  EXPECT_EQ(DoneCount(), 1u);  // settled before Grab returned, without deadlock
  EXPECT_EQ(done[0].first, std::this_thread::get_id());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  TCamera::TStatistics s = cam->Statistics();
  EXPECT_EQ(DoneCount(), 1u);
  EXPECT_EQ(s.Images, 1);
  EXPECT_EQ(s.Timeouts, 0);
  EXPECT_EQ(s.LateImages, 0);
}

// Without a completion callback Grab itself settles, on the caller's thread. The first pixel of a
// row is row + frame here: 7 + 1 = 8.
TEST_F(TCameraTest, DriverWithoutCompleteCallbackSettlesWithinGrab) {
  TCamera* cam = list.AddNew();
  cam->SetDriver(camtest::MinDriver());
  cam->SetName("MinCamera");
  cam->Port = 2;
  ASSERT_TRUE(cam->Grab());  // OpenOnGrab opens the port
  EXPECT_TRUE(cam->IsOpen());
  ASSERT_EQ(DoneCount(), 1u);
  EXPECT_EQ(done[0].first, std::this_thread::get_id());
  std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 320);
  EXPECT_EQ(b->ScanLine(7)[0], 8);
  EXPECT_EQ(cam->PixelSize(), 8);  // no getProperty export
}

// Options for a failing grab and the expected outcome. An error image settles the grab and wins
// over the time-out; without one the time-out can still settle it, unless the reopen option has
// closed the port.
struct FailCase {
  bool error, timeout, reopen;
  size_t settlements;
  bool openAfter;
  uint8_t state;
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << "error " << c.error << " timeout " << c.timeout << " reopen " << c.reopen;
}

class TCameraFailTest : public TCameraTest, public ::testing::WithParamInterface<FailCase> {};

// The 200 ms pause outlasts the 60 ms time-out, so the count includes a settlement made by the
// timer after the failed Grab has returned.
TEST_P(TCameraFailTest, FailedGrabIsSettledAtMostOnce) {
  const FailCase c = GetParam();
  TCamera* cam = SimCamera("SimCamera", 1, 0);
  cam->Error = c.error;
  cam->Timeout = c.timeout;
  cam->Delay.Value = 60;
  cam->ReopenOnError = c.reopen;
  cam->ErrorColor.Value = 200;
  cam->SetOpen(true);
  std::string reply;
  ASSERT_TRUE(cam->ExecCmd("FailGrab", "1", reply));
  EXPECT_FALSE(cam->Grab());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(DoneCount(), c.settlements);
  EXPECT_EQ(cam->IsOpen(), c.openAfter);
  EXPECT_TRUE(camtest::SinkCapture::Contains(Errors(), "SimCamera : doGrab"));
  EXPECT_EQ(cam->NewestState(), c.state);
  if (c.state == fsFailed) {
    std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width(), 100);
    EXPECT_EQ(b->Height(), 100);
    EXPECT_EQ(b->ScanLine(50)[50], 200);
  }
}

// In the third case the timer settles what the failed grab left open. The fourth has the same
// time-out, but the port is closed on failure, so nothing settles and the state is fsReset.
INSTANTIATE_TEST_SUITE_P(
    Cases, TCameraFailTest,
    ::testing::Values(FailCase{true, true, true, 1, false, fsFailed}, FailCase{true, true, false, 1, true, fsFailed},
                      FailCase{false, true, false, 1, true, fsTimedOut},
                      FailCase{false, true, true, 0, false, fsReset}, FailCase{false, false, false, 0, true, fsReset}),
    [](const ::testing::TestParamInfo<FailCase>& info) {
      // Test names must be unique within the suite, so a new case needs an unused combination of
      // the three flags.
      const FailCase& c = info.param;
      return std::string(c.error ? "Error" : "NoError") + (c.timeout ? "Timeout" : "NoTimeout") +
             (c.reopen ? "Reopen" : "Keep");
    });

// A Grab tries to open the port until three opens have failed. Grabs 4 and 5 make no further
// attempt but still report the closed port, hence 3 openPort and 5 closed errors.
TEST_F(TCameraTest, UnknownCameraNameFailsToOpenAndRetriesAreLimited) {
  TCamera* cam = SimCamera("NoSuchCamera", 0, 0);
  cam->OpenRetries.Value = 3;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(cam->Grab());
  std::vector<std::string> e = Errors();
  EXPECT_EQ(std::count(e.begin(), e.end(), "NoSuchCamera : openPort"), 3);
  EXPECT_EQ(std::count(e.begin(), e.end(), "NoSuchCamera : closed"), 5);
  EXPECT_EQ(cam->Statistics().FailedOpensTotal, 3);
  EXPECT_EQ(list.OpenCount(), 0);
  // the rest keeps working
  TCamera* good = SimCamera("SimCamera2", 0, 1);
  EXPECT_TRUE(good->Grab());
  EXPECT_TRUE(camtest::WaitFor([&] { return DoneCount() == 1; }));
}

TEST_F(TCameraTest, UndefinedCameraNeitherGrabsNorReports) {
  TCamera* cam = SimCamera("Undefined3", 0, 0);
  EXPECT_FALSE(cam->Grab());
  cam->SetOpen(true);
  EXPECT_FALSE(cam->IsOpen());
  EXPECT_TRUE(Errors().empty());
}

// GetBitmap(false) reads the oldest element, GetBitmap(true) the newest. After three grabs these
// are frame 1, with first pixel 4 * 1 = 4, and frame 3, with 4 * 3 = 12.
TEST_F(TCameraTest, RingOfThreeGivesTheFrameOfTwoSettlementsBefore) {
  TCamera* cam = SimCamera("SimCamera", 1, 1);
  cam->SetProperty("SyncComplete", 1);
  cam->Fifo = true;
  cam->FifoSize.Value = 3;
  cam->WithBitmapFifo([](TBitmapFifo& fifo) { fifo.Color.Value = 9; });
  cam->SetOpen(true);
  int count = 0;
  cam->WithBitmapFifo([&](TBitmapFifo& fifo) { count = fifo.Count(); });
  ASSERT_EQ(count, 3);
  std::unique_ptr<TXBitmap> reset = cam->GetBitmap(false);
  EXPECT_EQ(reset->ScanLine(0)[0], 9);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(cam->Grab());
    cam->GetBitmap(true);  // reads the newest frame's rows now
  }
  std::unique_ptr<TXBitmap> oldest = cam->GetBitmap(false);
  std::unique_ptr<TXBitmap> newest = cam->GetBitmap(true);
  EXPECT_EQ(oldest->ScanLine(0)[0], 4);   // frame 1
  EXPECT_EQ(newest->ScanLine(0)[0], 12);  // frame 3
}

// Frames taken one after another, each handed back when the next is shown, as the frame's
// views do.  A ring of one element with colour fill-ins moves its frames out (the recycled
// bitmap comes back); otherwise they are copies, and the ring keeps what a later failed grab
// without an error image shows.
struct TakeCase {
  const char* name;
  int fifoSize;
  bool errorStatic, fifoStatic;
  bool moved;
  // Without an error image the element used by the failed grab keeps its old content. Two elements
  // hold frames 3 and 4, and the failed grab takes the older, so 3 shows; a single element still
  // holds 4.
  int shownAfterFailure;  // frame number, 0 for the error colour
};

class TCameraTakeTest : public TCameraTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(TCameraTakeTest, TakenFramesAreTheDriversWhetherMovedOrCopied) {
  const TakeCase c = GetParam();
  TCamera* cam = SimCamera("SimCamera", 1, 3);
  cam->SetProperty("SyncComplete", 1);
  cam->SetProperty("Width", 64);
  cam->SetProperty("Height", 8);
  cam->Fifo = c.fifoSize > 1;
  cam->FifoSize.Value = c.fifoSize;
  cam->WithBitmapFifo([&](TBitmapFifo& fifo) { fifo.Static = c.fifoStatic; });
  cam->Error = true;
  cam->ErrorStatic = c.errorStatic;
  cam->ErrorColor.Value = 201;
  cam->ErrorWidth.Value = 64;
  cam->ErrorHeight.Value = 8;
  cam->ReopenOnError = false;
  cam->SetOpen(true);
  // Pixels are compared just when size, format and palette match, so no row is read past its end.
  // Row 3, column 10 of frame 2 must be 3 + 10 + 8 = 21.
  auto frameWrong = [](const TXBitmap& b, int frame) {
    int wrong = b.Width() != 64 || b.Height() != 8 || b.PixelFormat() != pf8bit || !IsGrayPalette(b.Palette());
    for (int r = 0; r < b.Height() && !wrong; ++r)
      for (int x = 0; x < b.Width(); ++x) wrong += b.ScanLine(r)[x] != ((r + x + 4 * frame) & 255);
    return wrong;
  };
  std::unique_ptr<TXBitmap> shown;
  std::vector<const TXBitmap*> handedBack;
  for (int frame = 1; frame <= 4; ++frame) {
    ASSERT_TRUE(cam->Grab());
    std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Name, "SimCamera");
    EXPECT_EQ(frameWrong(*b, frame), 0) << "frame " << frame;
    // From the third frame on a moved frame comes in the bitmap handed back the frame before.
    if (frame >= 3) {
      // Entry 0 is null, as nothing was shown before frame 1. Frame 3 is compared with entry 1,
      // the bitmap of frame 1, and frame 4 with entry 2, that of frame 2. The pointers are
      // compared, not followed.
      EXPECT_EQ(b.get() == handedBack[static_cast<size_t>(frame - 2)], c.moved) << "frame " << frame;
    }
    // Has to precede the move below, which leaves shown empty.
    handedBack.push_back(shown.get());
    if (shown) cam->RecycleBitmap(std::move(shown));
    shown = std::move(b);
  }
  EXPECT_EQ(frameWrong(*shown, 4), 0);  // a frame handed out stays as it was
  std::string reply;
  ASSERT_TRUE(cam->ExecCmd("FailGrab", "1", reply));
  EXPECT_FALSE(cam->Grab());
  std::unique_ptr<TXBitmap> failed = cam->GetBitmap(true);
  ASSERT_TRUE(failed);
  if (c.shownAfterFailure == 0) {
    EXPECT_EQ(failed->ScanLine(3)[10], 201);
  } else {
    EXPECT_EQ(frameWrong(*failed, c.shownAfterFailure), 0);
  }
  EXPECT_TRUE(camtest::SinkCapture::Contains(Errors(), "SimCamera : doGrab"));
}

INSTANTIATE_TEST_SUITE_P(
    Rings, TCameraTakeTest,
    ::testing::Values(TakeCase{"OneElementColourFillIns", 1, true, true, true, 0},
                      TakeCase{"ErrorImageFromAMissingFile", 1, false, true, false, 4},
                      TakeCase{"ResetImageFromAMissingFile", 1, true, false, false, 0},
                      TakeCase{"TwoElements", 2, false, true, false, 3}),
    [](const ::testing::TestParamInfo<TakeCase>& info) { return std::string(info.param.name); });

// 96 bits per pixel are three 32-bit floats: 300 points make a ring bitmap 900 wide, but an array
// of 300 XYZf elements. In this pattern x is the column of the point.
TEST_F(TCameraTest, PointCloudDepthGivesAnXYZfVector) {
  TCamera* cam = SimCamera("SimCamera", 1, 2);
  cam->SetProperty("PixelSize", 96);
  cam->SetProperty("Width", 300);
  cam->SetProperty("Height", 1);
  cam->SetProperty("SyncComplete", 1);
  cam->SetOpen(true);
  ASSERT_TRUE(cam->Grab());
  std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
  ASSERT_TRUE(b);
  int width = 0;
  cam->WithBitmapFifo([&](TBitmapFifo& fifo) { width = fifo.Last().Width(); });
  EXPECT_EQ(width, 900);
  void* a = b->Arr();
  ASSERT_TRUE(IsVectorArray(a));
  EXPECT_EQ(ArrElemType(a), ElementTypeTable[kravik::ti_XYZf]);
  ASSERT_EQ(VecLength(a), 300);
  const XYZf* p = static_cast<const XYZf*>(a);
  EXPECT_EQ(p[299].x, 299.0f);
  EXPECT_EQ(p[299].z, 1.0f);
}

// The refused exposure gives one error, with the value in six decimals, and does not reach the
// driver's settings: -1 is absent from the reply, while the new contrast of 0.5 is there.
TEST_F(TCameraTest, RejectedParameterIsReportedWithItsValue) {
  TCamera* cam = SimCamera("SimCamera", 1, 3);
  cam->SetOpen(true);
  cam->SetExposure(-1.0);
  cam->SetContrast(0.5);
  std::vector<std::string> e = Errors();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], "SimCamera : setExposure -1.000000");
  std::string reply;
  ASSERT_TRUE(cam->ExecCmd("GetParams", "", reply));
  EXPECT_EQ(reply, "0.01;0.5;1");
}

// The grab itself succeeds; the failure appears when GetBitmap fetches the rows. It is reported
// once, for row 0, and not for each of the 480 rows.
TEST_F(TCameraTest, RowReadFailureIsReported) {
  TCamera* cam = SimCamera("SimCamera", 0, 2);
  cam->SetProperty("SyncComplete", 1);
  cam->SetOpen(true);
  std::string reply;
  ASSERT_TRUE(cam->ExecCmd("FailRows", "1", reply));
  ASSERT_TRUE(cam->Grab());
  cam->GetBitmap(true);
  EXPECT_EQ(Errors(), std::vector<std::string>{"SimCamera : getGrabRow row 0 width 640"});
}

TEST_F(TCameraTest, TaggedErrorColorFollowsTheResolver) {
  // Returning false leaves the tag unresolved and v untouched; true says that v now holds the
  // value.
  list.OnGetTagValue = [](TCustomSetupValue*, const std::string& tag, int32_t& v) {
    if (tag != "Tool.Gray") return false;
    v = 123;
    return true;
  };
  TCamera* cam = SimCamera("SimCamera", 0, 3);
  cam->Error = true;
  cam->ErrorColor.Tag = "Tool.Gray";
  cam->SetOpen(true);
  std::string reply;
  cam->ExecCmd("FailGrab", "1", reply);
  EXPECT_FALSE(cam->Grab());
  std::unique_ptr<TXBitmap> b = cam->GetBitmap(true);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->ScanLine(0)[0], 123);
}

}  // namespace
}  // namespace zyl
