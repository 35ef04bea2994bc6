/*
 * Runs TImgViewCore without a window: simulated cameras grab images, scripts and tools work on
 * them, and the tests watch views, callbacks and files. AddCamera sets up camera and images, then
 * rebuilds the views and opens the ports; only then can Snapshot, the "Grab" command or live video
 * fill a view. Grab results arrive through the main thread queue, so a test has to pump that
 * queue, mostly with RunUntil, before it looks at them. SnapshotEnabled() turning true again marks
 * the end of a cycle. The fixture collects OnInfo and OnError texts, which many tests use as proof
 * of what ran or that nothing failed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "cameras/GrabDriver.h"
#include "cameras/StateCounter.h"
#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "control/ImgViewCore.h"
#include "foundation/MainThread.h"
#include "scripting/ScriptList.h"
#include "scripting/ZylPythonModule.h"
#include "tests/checker/TestTools.h"

using namespace zyl;
namespace fs = std::filesystem;

namespace {

// The simulated grab driver is a shared library found under the build folder, so it must be built
// before these tests run.
std::string SimDriver() { return std::string(ZYL_BINARY_DIR) + "/lib/libzylsimgrab.so"; }

class TCore : public ::testing::Test {
 protected:
  // The process id keeps the state counter of this run apart from that of another test process;
  // TearDown needs the same name to unlink it.
  std::string ns = "ZylCoreTest" + std::to_string(getpid());
  std::unique_ptr<TImgViewCore> core;
  std::vector<std::string> infos, errors;
  int changes = 0;
  void SetUp() override {
    core = std::make_unique<TImgViewCore>();
    core->Cameras().SetCounterName(ns);
    core->OnInfo = [this](const std::string& t) { infos.push_back(t); };
    core->OnError = [this](const std::string& t) { errors.push_back(t); };
    core->OnChanged = [this] { ++changes; };
  }
  void TearDown() override {
    // The core goes first, so that its cameras are gone before the counter they were given is
    // unlinked.
    core.reset();
    TStateCounter::Unlink(ns);
  }
  // One simulated camera with `images` camera images on it.
  void AddCamera(int images, int width = 64, int height = 48) {
    // Must be called with the core alive. The images are inserted at positions from 0 and named
    // after them, so a second call would put its images in front of the first ones and repeat
    // their names.
    TCamera* cam = core->Cameras().AddNew();
    cam->SetDriver(SimDriver());
    cam->SetName("SimCamera");
    cam->SetProperty("Width", width);
    cam->SetProperty("Height", height);
    cam->SetProperty("Delay", 0);
    for (int i = 0; i < images; ++i) {
      TCameraImage* img = core->CameraImages().InsertImage(i);
      img->Name = "Img" + std::to_string(i);
      img->Camera = cam;
    }
    // The views are rebuilt after the images are in place, giving one view for each image, and the
    // ports are opened last, when the camera's properties are set.
    core->RebuildViews(core->Config().Document());
    core->OpenCameraPorts();
  }
  // Waits by working: the test thread itself processes the main thread queue in steps of up to 20
  // ms until the condition holds. The condition is tested before the time limit, so one that is
  // already true succeeds at once; false means the limit, 5 seconds by default, has passed.
  bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      ProcessMainThreadQueue(std::chrono::milliseconds(20));
    }
    return true;
  }
};

}  // namespace

TEST_F(TCore, StartsWithOneViewAndReportsASnapshotWithoutImages) {
  EXPECT_EQ(core->ViewCount(), 1);
  EXPECT_EQ(core->GetTabMask(), 1);
  EXPECT_FALSE(core->ToolbarVisible());
  core->Snapshot();
  EXPECT_EQ(errors, std::vector<std::string>{"No Image configuration"});
  // A snapshot that could not start must not leave the command disabled.
  EXPECT_TRUE(core->SnapshotEnabled());
  ASSERT_EQ(core->Scripts().Count(), 8);
  EXPECT_EQ(core->Scripts().GetScript(3)->Name, "OnImageComplete");
  EXPECT_EQ(core->Scripts().GetScript(5)->Params, "Image,Shift,X,Y");
  // Its cameras are made with their calibrator, its tool list has the group "CAMERA".
  TCamera* cam = core->Cameras().AddNew();
  EXPECT_NE(cam->Calibrator(), nullptr);
  EXPECT_EQ(core->GroupNames(), std::vector<std::string>{"CAMERA"});
  EXPECT_EQ(core->ToolList()->Groups, &core->GroupNames());
}

TEST_F(TCore, ASnapshotGrabsTheImagesOfOneCameraOneAfterTheOther) {
  AddCamera(3);
  ASSERT_EQ(core->ViewCount(), 3);
  EXPECT_EQ(core->ViewCaption(2), "Img2");
  core->Snapshot();
  // Disabled as soon as the cycle starts, so the wait below cannot succeed on the state from
  // before the grab.
  EXPECT_FALSE(core->SnapshotEnabled());
  ASSERT_TRUE(RunUntil([&] { return core->SnapshotEnabled(); }));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(core->View(i).Bitmap) << i;
    EXPECT_EQ(core->View(i).Bitmap->Width(), 64);
  }
  EXPECT_FALSE(core->SimTimerEnabled());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A tool hands an image to the cache: the view of that position owns and shows it; a
// bitmap a view cannot show is refused and freed, and the view keeps its own.
TEST_F(TCore, AToolsImageIsOwnedByTheViewOfItsPosition) {
  AddCamera(2);
  core->Snapshot();
  ASSERT_TRUE(RunUntil([&] { return core->SnapshotEnabled(); }));
  ASSERT_TRUE(core->View(1).Bitmap);
  auto made = std::make_unique<TXBitmap>("made");
  made->SetPixelFormat(pf8bit);
  made->SetSize(7, 5);
  // The plain pointer is kept because ownership moves away in the next call; it serves to compare
  // identities.
  TXBitmap* m = made.get();
  ASSERT_TRUE(core->ToolList()->SetImage("Img1", std::move(made)));
  EXPECT_EQ(core->View(1).Bitmap.get(), m);
  EXPECT_EQ(core->ImageCache().GetImage(1), m);

  // Derives from TBitmap but not from TXBitmap, so a view cannot take it. Its destructor sets a
  // flag outside the object, which can still be read after the object is gone.
  struct Plain : TBitmap {
    explicit Plain(bool& f) : freed(f) {}
    ~Plain() override { freed = true; }
    bool& freed;
  };
  bool freed = false;
  EXPECT_FALSE(core->ToolList()->SetImage("Img1", std::make_unique<Plain>(freed)));
  EXPECT_TRUE(freed);
  EXPECT_EQ(core->View(1).Bitmap.get(), m);
  EXPECT_EQ(core->ImageCache().GetImage(1), m);
}

TEST_F(TCore, GrabCommandStartsOneImageWithoutTheCycle) {
  AddCamera(2);
  core->ExecuteCmd("Grab", "ImageNo=1");
  ASSERT_TRUE(RunUntil([&] { return core->View(1).Bitmap != nullptr; }));
  EXPECT_FALSE(core->CycleFlag());
  // Pumps the queue a little longer, giving a follow-up grab of Img0 time to show itself if one
  // had been started.
  ProcessMainThreadQueue(std::chrono::milliseconds(50));
  EXPECT_EQ(core->View(0).Bitmap, nullptr);  // no next image of the camera
}

TEST_F(TCore, LiveVideoRearmsAfterEachCycleAndStopsCleanly) {
  AddCamera(1);
  core->SetLiveVideo(true);
  EXPECT_TRUE(core->SimTimerEnabled());
  EXPECT_FALSE(core->SnapshotEnabled());
  core->SetLiveVideo(true);  // again: stays on
  EXPECT_TRUE(core->GetLiveVideo());
  for (int cycle = 0; cycle < 3; ++cycle) {
    ASSERT_TRUE(core->SimTimerEnabled()) << cycle;
    // The test plays the timer here. Firing switches the timer off, and it is armed again only
    // when the cycle has finished, so grabs cannot overlap even if one takes longer than the
    // interval.
    core->SimTimerFired();
    EXPECT_FALSE(core->SimTimerEnabled());
    ASSERT_TRUE(RunUntil([&] { return core->SimTimerEnabled(); })) << cycle;
  }
  core->ExecuteCmd("Stop", "");
  EXPECT_FALSE(core->SimTimerEnabled());
  EXPECT_TRUE(core->SnapshotEnabled());
  core->SimTimerFired();  // a late timer starts nothing
  ProcessMainThreadQueue(std::chrono::milliseconds(30));
  EXPECT_TRUE(errors.empty());
}

TEST_F(TCore, SaveAfterACycleWritesTheImagesAndNothingBefore) {
  fs::path dir = fs::temp_directory_path() / ("zylcore" + std::to_string(getpid()));
  AddCamera(2);
  // No image has been grabbed yet, so not even the target folder may be created.
  core->ExecuteCmd("Save", (dir / "before").string());
  EXPECT_FALSE(fs::exists(dir));
  core->Snapshot();
  ASSERT_TRUE(RunUntil([&] { return core->SnapshotEnabled(); }));
  // The argument is a name stem: view number and extension are added, giving shot_0.bmp and
  // shot_1.bmp.
  core->ExecuteCmd("Save", (dir / "shot").string());
  EXPECT_TRUE(fs::exists(dir / "shot_0.bmp"));
  EXPECT_TRUE(fs::exists(dir / "shot_1.bmp"));
  fs::remove_all(dir);
}

TEST_F(TCore, ConfigurationRoundTripKeepsCamerasImagesAndScripts) {
  fs::path dir = fs::temp_directory_path() / ("zylcorecfg" + std::to_string(getpid()));
  std::string file = (dir / "c.vrk").string();
  core->Config().SetConfigFile(file);  // missing: loads empty
  EXPECT_EQ(infos.back(), "Configuration loaded [" + file + "]");
  EXPECT_FALSE(fs::exists(file));
  core->SetLiveVideoInterval(40);
  AddCamera(2);
  core->Scripts().FindScript("OnImage")->Lines = {"x = 1"};
  TScript* timer = core->Scripts().FindScript("OnTimer");
  timer->Lines = {"def OnTimer(Timer):", "  ExecuteCmd('Info', Timer)"};
  timer->ScriptState = TScript::ssInactive;
  // Reporting a change is what saves the file here; SaveConfig is not called by the test.
  core->Changed();
  ASSERT_TRUE(fs::exists(file));
  TImgViewCore second;
  // Uses the fixture's counter name too, so the one unlink in TearDown covers both cores.
  second.Cameras().SetCounterName(ns);
  second.Config().SetConfigFile(file);
  // Guards the comparisons below, which would also hold for two empty lists.
  ASSERT_GE(core->CameraImages().Count(), 2);
  EXPECT_EQ(second.CameraImages().Count(), core->CameraImages().Count());
  EXPECT_EQ(second.Cameras().Count(), core->Cameras().Count());
  for (int i = 0; i < core->CameraImages().Count(); ++i)
    EXPECT_EQ(second.ViewCaption(i), core->ViewCaption(i)) << i;
  EXPECT_EQ(second.Scripts().FindScript("OnImage")->Lines, std::vector<std::string>{"x = 1"});
  EXPECT_EQ(second.LiveVideoInterval(), 40);
  // A script stored inactive stays inactive: a timer does not call it.
  EXPECT_EQ(second.Scripts().FindScript("OnTimer")->ScriptState, TScript::ssInactive);
  std::vector<std::string> secondInfos;
  second.OnInfo = [&](const std::string& t) { secondInfos.push_back(t); };
  // Had the stored state been lost, the script would run and report "T1" through OnInfo.
  second.ExecuteCmd("Script", "OnTimer('T1')");
  EXPECT_TRUE(secondInfos.empty());
  fs::remove_all(dir);
}

TEST_F(TCore, AHandledCompletionGrabsTheImageAgainUntilTheScriptDeclines) {
  AddCamera(2);
  std::vector<std::string> commands;
  core->OnCommand = [&](const std::string& t) { commands.push_back(t); };
  // The count lives in the script's globals across calls. Completions 1 and 2 return 'TRUE', so
  // Img0 is grabbed again; the third returns 0 and the cycle moves on to Img1, whose completion is
  // the fourth and also returns 0. That makes three entries for Img0 and one for Img1.
  core->Scripts().FindScript("OnImageComplete")->Lines = {
      "def OnImageComplete(Image):",
      "  global zylCompletions",
      "  zylCompletions = zylCompletions + 1 if 'zylCompletions' in globals() else 1",
      "  ExecuteCmd('Command', Image)",
      "  return 'TRUE' if zylCompletions < 3 else 0"};
  // Plain statements rather than a function, so this one runs as a block at the end of the cycle,
  // and its "cycle" text is the last info received.
  core->Scripts().FindScript("OnImage")->Lines = {"ExecuteCmd('Info', 'cycle')"};
  core->RegisterScripts();
  ASSERT_EQ(core->Scripts().FindScript("OnImageComplete")->ScriptState, TScript::ssOk) << errors.front();
  // Registering defines functions; a block is not run by it, so it has not run yet.
  EXPECT_EQ(core->Scripts().FindScript("OnImage")->ScriptState, TScript::ssNotRun);
  core->Snapshot();
  ASSERT_TRUE(RunUntil([&] { return core->SnapshotEnabled(); }));
  EXPECT_EQ(core->Scripts().FindScript("OnImage")->ScriptState, TScript::ssOk);
  // Img0 handled twice (grabbed again), then declined; then Img1 of the same camera.
  EXPECT_EQ(commands, (std::vector<std::string>{"Img0", "Img0", "Img0", "Img1"}));
  EXPECT_EQ(infos.back(), "cycle");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(TCore, ScriptErrorsAreReportedWithTheirSource) {
  core->ExecuteCmd("Script", "1/0");
  ASSERT_FALSE(errors.empty());
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves
  // Python's own error text open.
  EXPECT_EQ(errors.back().rfind("Script error in 1/0 : ", 0), 0u) << errors.back();
  core->ExecuteCmd("Script", "OnImage");  // empty configuration script: nothing runs
  // Still the single error from 1/0: naming a script without lines is no error.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TCore, ThePythonPathTakesTheControlsFoldersButNoneThatOthersMayWrite) {
  fs::path base = fs::temp_directory_path() / ("zylpy" + std::to_string(getpid()));
  fs::create_directories(base / "good");
  fs::create_directories(base / "open");
  // Set explicitly because the mode given by create_directories depends on the umask. 0777 lets
  // everybody write, 0755 only the owner.
  fs::permissions(base / "good", fs::perms(0755));
  fs::permissions(base / "open", fs::perms(0777));
  core->PythonFolders = {(base / "good").string(), (base / "open").string()};
  std::string r;
  // The accepted folder stands at the very front of the path, so its modules are found before
  // others of the same name.
  ASSERT_TRUE(core->Module()->EvalString("t", "__import__('sys').path[0]", r));
  EXPECT_EQ(r, (base / "good").string());
  ASSERT_TRUE(core->Module()->EvalString("t", "str('" + (base / "open").string() + "' in __import__('sys').path)", r));
  EXPECT_EQ(r, "False");
  // Neither the working directory nor '', which Python reads as the working directory, may be on
  // the path; otherwise modules would be imported from wherever the program was started.
  ASSERT_TRUE(core->Module()->EvalString(
      "t", "str(__import__('os').getcwd() in __import__('sys').path or '' in __import__('sys').path)", r));
  EXPECT_EQ(r, "False");
  fs::remove_all(base);
}

TEST_F(TCore, ACameraSettingLinkedToAResultTakesItsRoundedValue) {
  testtools::RegisterTestTools();
  TCustomCheckerTool* v = core->ToolList()->AddTool(0, "TValueTool", "V");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->SetFloatValue("Level", 130.6));
  ASSERT_TRUE(v->SetStringValue("Text", "7,4"));
  ASSERT_TRUE(v->SetStringValue("Word", "dark"));
  TCamera* cam = core->Cameras().AddNew();
  // The setting's own value, used whenever the tag does not lead to a number.
  cam->ErrorWidth.Value = 100;
  struct TCase {
    const char* tag;
    int32_t value;
  } cases[] = {{"", 100}, {"V.Level", 131}, {"V.Text", 7}, {"V.Word", 100}, {"V.Missing", 100}, {"W.Level", 100}};
  for (const TCase& k : cases) {
    cam->ErrorWidth.Tag = k.tag;
    EXPECT_EQ(cam->ErrorWidth.GetValue(), k.value) << k.tag;
  }
}
