/*
 * Checks the binding between the program and a grab driver library: loading, defaults for exports
 * a driver lacks, messages, rows, callbacks and the registry of shared bindings. Some tests
 * construct a binding of their own, which loads at once and unloads at the end of its scope;
 * others take one from GetGrabDriver, which outlives the test together with the port settings made
 * through it. Messages go to a process-wide sink that the fixture empties before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "CameraTestUtil.h"
#include "cameras/Camera.h"
#include "cameras/GrabDriver.h"

namespace zyl {
namespace {

using camtest::SinkCapture;

// The sink, the debug switch and the captured texts are process-wide. SetUp discards texts left by
// an earlier test, and TearDown detaches the sink so that later tests do not write to it.
class TDLLInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGrabMessageSink(&SinkCapture::Sink);
    SetGrabDebug(false);
    SinkCapture::Take();
  }
  void TearDown() override {
    SetGrabDebug(false);
    SetGrabMessageSink(nullptr);
  }
};

TEST_F(TDLLInterfaceTest, SimulatedDriverLoadsAndListsItsCameras) {
  TDLLInterface d(camtest::SimDriver());
  ASSERT_TRUE(d.Loaded());
  EXPECT_TRUE(d.Load());
  EXPECT_TRUE(SinkCapture::Take().empty());
  EXPECT_EQ(d.MaxGrabbers(), 2);
  EXPECT_EQ(d.MaxPorts(0), 4);
  EXPECT_TRUE(d.HasCompleteCallback());
  EXPECT_TRUE(d.HasHWTrigger());
  std::vector<std::string> names = d.CameraNames();
  ASSERT_EQ(static_cast<int>(names.size()), d.SupportedCameraCount());
  EXPECT_EQ(names.front(), "SimCamera");
}

// The whole path is put in upper case, so the second call finds the binding by name comparison and
// not through the file system. The size is taken after the first call, because that call may add
// an entry.
TEST_F(TDLLInterfaceTest, RegistrySharesOneBindingForNamesDifferingInCase) {
  const std::string file = camtest::SimDriver();
  std::string upper = file;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  TDLLInterface* a = GetGrabDriver(file);
  const size_t n = GetGrabDrivers().size();
  TDLLInterface* b = GetGrabDriver(upper);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetGrabDrivers().size(), n);
  EXPECT_TRUE(b->IsDriver());  // loaded on first need
  EXPECT_TRUE(b->Loaded());
}

// Calls on such a binding return 0 and leave no message, so a caller can use it without a null
// check.
TEST_F(TDLLInterfaceTest, EmptyFileNameGivesABindingThatIsNeverLoaded) {
  TDLLInterface* d = GetGrabDriver("");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->Loaded());
  int32_t size[2] = {0, 0};
  EXPECT_EQ(d->OpenPort(0, 0, "x", size), 0);
  EXPECT_EQ(d->Grab(0, 0), 0);
  EXPECT_EQ(d->SupportedCameraCount(), 0);
  EXPECT_TRUE(SinkCapture::Take().empty());
}

// A missing setter counts as success and returns 1. The missing property getters also return 1 but
// leave their outputs alone, which the three distinct negative values prove, so a caller has to
// initialize them. Size comes back as width, then height.
TEST_F(TDLLInterfaceTest, MinimalDriverUsesTheDefaultsOfMissingExports) {
  TDLLInterface d(camtest::MinDriver());
  ASSERT_TRUE(d.Load());
  EXPECT_EQ(d.MaxGrabbers(), 1);
  EXPECT_EQ(d.MaxPorts(0), 1);
  EXPECT_EQ(d.SetExposure(0, 0, 0.5), 1);
  EXPECT_EQ(d.SetContrast(0, 0, 0.5), 1);
  EXPECT_EQ(d.SetBrightness(0, 0, 0.5), 1);
  EXPECT_FALSE(d.HasHWTrigger());
  EXPECT_FALSE(d.SetHWTrigger(0, 0, true));
  EXPECT_FALSE(d.HasCompleteCallback());
  EXPECT_FALSE(d.HasConfigure());
  std::string reply = "unchanged";
  EXPECT_FALSE(d.ExecCmd(0, 0, "Echo", "x", reply));
  EXPECT_EQ(reply, "unchanged");
  int32_t low = -5, high = -6, value = -7;
  EXPECT_EQ(d.GetPropertyRange(0, 0, "Width", low, high), 1);
  EXPECT_EQ(d.GetProperty(0, 0, "PixelSize", value), 1);
  EXPECT_EQ(low, -5);
  EXPECT_EQ(high, -6);
  EXPECT_EQ(value, -7);
  int32_t size[2] = {0, 0};
  ASSERT_NE(d.OpenPort(0, 1, "MinCamera", size), 0);
  EXPECT_EQ(size[0], 320);
  EXPECT_EQ(size[1], 240);
  EXPECT_NE(d.Grab(0, 1), 0);
  std::vector<uint8_t> row(320);
  EXPECT_NE(d.GetGrabRow(0, 1, row.data(), 5, 0, 319), 0);
  EXPECT_EQ(row[0], 6);  // row 5 of frame 1
  d.ClosePort(0, 1);
}

// Loaded tells that the library is in memory, Load that the required exports are there. An export
// that exists still works, as OpenPort shows, while Grab gives 0. Debug is switched on before
// construction because loading happens there.
TEST_F(TDLLInterfaceTest, DriverWithoutRequiredExportReportsAndStaysLoaded) {
  SetGrabDebug(true);
  TDLLInterface d(camtest::BrokenDriver());
  std::vector<std::string> texts = SinkCapture::Take();
  EXPECT_TRUE(SinkCapture::Contains(texts, "Error loading Grab module " + camtest::BrokenDriver() + "\n"));
  // start-up still ran: the driver set its debug procedure and wrote through it
  EXPECT_TRUE(SinkCapture::Contains(texts, "zylbrokengrab: debug procedure set"));
  EXPECT_TRUE(d.Loaded());
  EXPECT_FALSE(d.Load());
  EXPECT_EQ(d.Grab(0, 0), 0);
  int32_t size[2] = {0, 0};
  EXPECT_NE(d.OpenPort(0, 0, "BrokenCamera", size), 0);
  EXPECT_EQ(size[0], 16);
}

TEST_F(TDLLInterfaceTest, MissingLibraryReportsToTheSink) {
  const std::string file = camtest::DriverFile("zylnosuchgrab");
  TDLLInterface d(file);
  EXPECT_FALSE(d.Loaded());
  std::vector<std::string> texts = SinkCapture::Take();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Error loading Grab module " + file + "\n");
  std::string reply = "r";
  EXPECT_FALSE(d.ExecCmd(0, 0, "Echo", "", reply));
  EXPECT_EQ(d.MaxGrabbers(), 1);
}

// The copy lies in the current directory while both names are tried, so a search there would find
// it. The old directory is restored before dir goes out of scope and its folder is removed.
TEST_F(TDLLInterfaceTest, RelativeDriverNameIsNotSearchedInTheCurrentDirectory) {
  camtest::TempDir dir;
  std::filesystem::copy_file(camtest::MinDriver(), dir.path / "libzylcwdgrab.so");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  TDLLInterface d("./libzylcwdgrab.so");
  TDLLInterface bare("libzylcwdgrab.so");
  std::filesystem::current_path(old);
  EXPECT_FALSE(d.Loaded());
  EXPECT_FALSE(bare.Loaded());
}

// The inner scopes end the binding's life before the texts are taken, so the unloading message is
// part of what is checked.
TEST_F(TDLLInterfaceTest, DebugTextsReachTheSinkOnlyWhenEnabled) {
  {
    TDLLInterface d(camtest::SimDriver());
  }
  EXPECT_TRUE(SinkCapture::Take().empty());
  SetGrabDebug(true);
  {
    TDLLInterface d(camtest::SimDriver());
  }
  std::vector<std::string> texts = SinkCapture::Take();
  EXPECT_TRUE(SinkCapture::Contains(texts, "Loading " + camtest::SimDriver() + "\n"));
  EXPECT_TRUE(SinkCapture::Contains(texts, "zylsimgrab: initialize"));
  EXPECT_TRUE(SinkCapture::Contains(texts, "Unloading " + camtest::SimDriver() + "\n"));
}

// The reply is replaced when the command succeeds and kept when it fails. Replies are cut at 1024
// characters: of the 1500 sent, 1024 come back.
TEST_F(TDLLInterfaceTest, ExecCmdTakesTheReplyUpToItsZeroByte) {
  TDLLInterface* d = GetGrabDriver(camtest::SimDriver());
  std::string reply = "old";
  EXPECT_TRUE(d->ExecCmd(1, 3, "Echo", "short", reply));
  EXPECT_EQ(reply, "short");
  reply = "old";
  EXPECT_FALSE(d->ExecCmd(1, 3, "NoSuchCommand", "", reply));
  EXPECT_EQ(reply, "old");
  const std::string longText(1500, 'x');
  EXPECT_TRUE(d->ExecCmd(1, 3, "Echo", longText, reply));
  EXPECT_EQ(reply.size(), 1024u);
}

// The simulated pattern at frame f: grey (row + column + 4f) & 255; colour pixels blue
// (column + 4f), green (row + 4f), red (row + column), each & 255; every channel scaled by the
// brightness and clamped to 0…255.
TEST_F(TDLLInterfaceTest, SimulatedPatternFollowsTheBrightnessAtEveryDepth) {
  TDLLInterface* d = GetGrabDriver(camtest::SimDriver());
  // Masks before scaling, then clamps and drops the fraction: 300 becomes 44, and with gain 1.7
  // that is 74.8, so 74; 200 with the same gain is 340 and gives 255.
  auto scaled = [](int v, double gain) { return static_cast<uint8_t>(std::clamp((v & 0xFF) * gain, 0.0, 255.0)); };
  // The range is inclusive and starts inside the row: 696 pixels, with column 3 at the start of
  // the buffer. At 8 bits and gain 0.5 that first pixel is (37 + 3 + 8) * 0.5 = 24.
  const int width = 700, row = 37, first = 3, last = 698;
  for (int bits : {8, 24, 32})
    for (double gain : {1.0, 0.5, 1.7, 0.0}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, gain " + std::to_string(gain));
      camtest::ResetSimPort(d, 1, 2);
      d->SetProperty(1, 2, "PixelSize", bits);
      d->SetProperty(1, 2, "Width", width);
      d->SetBrightness(1, 2, gain);
      int32_t size[2];
      ASSERT_NE(d->OpenPort(1, 2, "SimCamera", size), 0);
      ASSERT_NE(d->Grab(1, 2), 0);
      // The expected frame is 2 in all twelve combinations, so opening the port has to start the
      // frame count afresh.
      ASSERT_NE(d->Grab(1, 2), 0);  // frame 2
      const int bpp = bits / 8, f = 2;
      std::vector<uint8_t> got(static_cast<size_t>(width * bpp));
      ASSERT_NE(d->GetGrabRow(1, 2, got.data(), row, first, last), 0);
      int wrong = 0;
      for (int i = 0; i <= last - first; ++i) {
        const int c = first + i;
        const uint8_t* px = got.data() + i * bpp;
        if (bits == 8) {
          wrong += px[0] != scaled(row + c + 4 * f, gain);
        } else {
          wrong += px[0] != scaled(c + 4 * f, gain) || px[1] != scaled(row + 4 * f, gain) ||
                   px[2] != scaled(row + c, gain) || (bpp == 4 && px[3] != 0xFF);
        }
      }
      EXPECT_EQ(wrong, 0);
      d->ClosePort(1, 2);
    }
  // ResetSimPort does not restore the brightness, and the shared binding would carry the last
  // gain, 0.0, into later tests.
  d->SetBrightness(1, 2, 1.0);
}

TEST_F(TDLLInterfaceTest, CallbacksReachOnlyTheSubscribersOfTheirPortAndDriver) {
  TDLLInterface* sim = GetGrabDriver(camtest::SimDriver());
  camtest::ResetSimPort(sim, 1, 0);
  camtest::ResetSimPort(sim, 1, 1);
  std::atomic<int> ownPort{0}, otherPort{0}, otherDriver{0}, commands{0};
  TGrabSubscriber a, b, c;
  int32_t size[2];
  ASSERT_NE(sim->OpenPort(1, 0, "SimCamera", size), 0);
  ASSERT_NE(sim->OpenPort(1, 1, "SimCamera2", size), 0);
  // Adds 1 when the callback is given the subscriber it was registered with. The second
  // subscription of the same object must be refused; if it were accepted, its 100 would spoil the
  // count.
  ASSERT_TRUE(SubscribeComplete(&a, 1, 0, [&](TGrabSubscriber& o) { ownPort += (&o == &a); }, sim));
  EXPECT_FALSE(SubscribeComplete(&a, 1, 0, [&](TGrabSubscriber&) { ownPort += 100; }, sim));
  ASSERT_TRUE(SubscribeComplete(&b, 1, 1, [&](TGrabSubscriber&) { ++otherPort; }, sim));
  TDLLInterface* min = GetGrabDriver(camtest::MinDriver());
  ASSERT_TRUE(SubscribeComplete(&c, 1, 0, [&](TGrabSubscriber&) { ++otherDriver; }, min));
  ASSERT_TRUE(SubscribeCommand(&a, 1, 0, [&](TGrabSubscriber&, const std::string& cmd, const std::string& par) {
    commands += (cmd == "Echo" && par == "hello");
  }, sim));

  ASSERT_NE(sim->Grab(1, 0), 0);
  EXPECT_TRUE(camtest::WaitFor([&] { return ownPort.load() == 1; }));
  std::string reply;
  EXPECT_TRUE(sim->ExecCmd(1, 0, "Echo", "hello", reply));
  EXPECT_EQ(commands.load(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(ownPort.load(), 1);
  EXPECT_EQ(otherPort.load(), 0);
  EXPECT_EQ(otherDriver.load(), 0);

  // The callbacks capture locals by reference, so they have to be removed before the test returns.
  // Completion and command subscriptions of one object are separate and are ended separately.
  EXPECT_TRUE(UnsubscribeComplete(&a));
  EXPECT_FALSE(UnsubscribeComplete(&a));
  EXPECT_TRUE(UnsubscribeComplete(&b));
  EXPECT_TRUE(UnsubscribeComplete(&c));
  EXPECT_TRUE(UnsubscribeCommand(&a));
  // a completion nobody subscribed to is ignored
  ASSERT_NE(sim->Grab(1, 0), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(ownPort.load(), 1);
  sim->ClosePort(1, 0);
  sim->ClosePort(1, 1);
}

}  // namespace
}  // namespace zyl

namespace {
// Looks without adding: GetGrabDriver would create the binding whose absence is being checked.
bool InRegistry(const std::string& file) {
  const auto& r = zyl::GetGrabDrivers();
  return std::any_of(r.begin(), r.end(), [&](const auto& d) { return d->FileName() == file; });
}
}  // namespace

// A camera holds its binding from SetDriver until it gets another driver or is destroyed; a bare
// GetGrabDriver call holds nothing. So the minimal driver goes in the first round, the simulated
// one after the switch, and the minimal one again once the camera is gone.
TEST(GrabDriverUsers, OnlyBindingsNoCameraHoldsAreUnloaded) {
  using namespace zyl;
  auto cam = std::make_unique<TCamera>(nullptr);
  cam->SetDriver(camtest::SimDriver());
  GetGrabDriver(camtest::MinDriver());  // held by nobody
  UnloadUnusedGrabDrivers();
  EXPECT_TRUE(InRegistry(camtest::SimDriver()));
  EXPECT_FALSE(InRegistry(camtest::MinDriver()));
  EXPECT_TRUE(cam->Driver()->IsDriver());
  cam->SetDriver(camtest::MinDriver());  // the old binding is released
  UnloadUnusedGrabDrivers();
  EXPECT_FALSE(InRegistry(camtest::SimDriver()));
  EXPECT_TRUE(InRegistry(camtest::MinDriver()));
  cam.reset();
  UnloadUnusedGrabDrivers();
  EXPECT_FALSE(InRegistry(camtest::MinDriver()));
}
