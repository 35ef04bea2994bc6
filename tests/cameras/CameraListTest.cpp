/*
 * Tests the camera list from its configuration to delivered images. Most tests put keys into a
 * TVrkXInifile, let the list read or write it, and check both the cameras and the document,
 * because reading also writes defaults back and moves older keys. Others cover when driver
 * libraries are loaded and the exchange of cameras through a file. The last test runs the full
 * cycle: it imports and opens cameras, starts grabs, and receives completions by running the
 * main-thread queue, with one grab timing out on purpose.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "CameraTestUtil.h"
#include "cameras/Camera.h"
#include "cameras/CameraImage.h"
#include "cameras/CameraList.h"
#include "foundation/MainThread.h"
#include "foundation/VrkXInifile.h"
#include "foundation/VrkXXInifile.h"

namespace zyl {
namespace {

class TCameraListTest : public ::testing::Test {
 protected:
  camtest::PrivateNamespace ns{"List"};
  TCameraList list;
  TVrkXInifile ini;
  std::vector<std::string> errors;
  void SetUp() override {
    list.SetCounterName(ns.name);
    // Keep the trailing slash: a test below appends a file name directly to this folder.
    list.DriverFolder = std::string(ZYL_BINARY_DIR) + "/lib/";
    list.OnError = [this](TCamera*, const std::string& t) { errors.push_back(t); };
  }
  // Removes the cameras while the whole fixture is alive. The OnError handler writes to errors,
  // which is declared after list and would be destroyed before it.
  void TearDown() override { list.Clear(); }
};

// The camera added first shows that reading replaces the list's contents even when the section
// holds no count.
TEST_F(TCameraListTest, SectionWithoutCountGivesAnEmptyListAndWritesTheCountBack) {
  list.AddNew();
  list.ReadConfig(ini, "Camera");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(ini.ValueExists("Camera", "NoOfCameras"));
  EXPECT_EQ(ini.ReadInteger("Camera", "NoOfCameras", -1), 0);
}

// The fallbacks passed to the read calls, -1 and "x", differ from the expected defaults, so a
// match proves that ReadConfig stored the key.
TEST_F(TCameraListTest, CameraWithOnlyANameGetsTheDefaultsWrittenBack) {
  ini.WriteInteger("Camera", "NoOfCameras", 1);
  ini.WriteString("Camera.0", "Name", "Cam A");
  list.ReadConfig(ini, "Camera");
  ASSERT_EQ(list.Count(), 1);
  TCamera* cam = list.GetCamera(0);
  EXPECT_EQ(cam->GetName(), "Cam A");
  EXPECT_EQ(cam->Port, 0);
  EXPECT_EQ(cam->DriverFileName(), "");
  EXPECT_FALSE(cam->Driver()->Loaded());
  EXPECT_EQ(ini.ReadString("Camera.0", "CameraDriver", "x"), "");
  EXPECT_EQ(ini.ReadInteger("Camera.0", "OpenRetries", -1), 10);
  EXPECT_EQ(ini.ReadString("Camera.0.Error", "Color", "x"), "clBlack");
  EXPECT_EQ(ini.ReadInteger("Camera.0.Error", "Width", -1), 100);
  EXPECT_EQ(ini.ReadInteger("Camera.0.Timeout", "Delay", -1), 1000);
  EXPECT_EQ(ini.ReadInteger("Camera.0.Fifo", "Size", -1), 1);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Camera.0", "Exposure", -1), 0.01);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Camera.0", "Brightness", -1), 1.0);
  EXPECT_FALSE(cam->Timeout);
}

// The plain name "Undefined" is stored in angle brackets and read back without them, while
// "Undefined1" is stored unchanged. Grey 100 is hexadecimal 64 and gives $00646464; $00808080
// reads as 128 and is written back by its colour name. With both names taken, the next free one is
// "Undefined2".
TEST_F(TCameraListTest, NamesColoursAndTagsRoundTrip) {
  TCamera* a = list.AddNew();
  a->SetName("Undefined");
  TCamera* b = list.AddNew();
  b->SetName("Undefined1");
  b->ErrorColor.Value = 100;
  b->Delay.Tag = "Tool.Delay";
  b->Timeout = true;
  list.WriteConfig(ini, "Camera");
  EXPECT_EQ(ini.ReadString("Camera.0", "Name", ""), "<Undefined>");
  EXPECT_EQ(ini.ReadString("Camera.1", "Name", ""), "Undefined1");
  EXPECT_EQ(ini.ReadString("Camera.1.Error", "Color", ""), "$00646464");
  ini.WriteString("Camera.0.Error", "Color", "$00808080");
  list.ReadConfig(ini, "Camera");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetCamera(0)->GetName(), "Undefined");
  EXPECT_EQ(list.GetCamera(0)->ErrorColor.Value, 128);
  EXPECT_EQ(list.GetCamera(1)->ErrorColor.Value, 100);
  EXPECT_EQ(list.GetCamera(1)->Delay.Tag, "Tool.Delay");
  EXPECT_TRUE(list.GetCamera(1)->Timeout);
  list.WriteConfig(ini, "Camera");
  EXPECT_EQ(ini.ReadString("Camera.0.Error", "Color", ""), "clGray");
  EXPECT_EQ(list.UniqueUndefinedName(), "Undefined2");
}

// The folder is cut off on writing and put back on reading, so the document stays valid when the
// driver folder moves.
TEST_F(TCameraListTest, DriverFilesAreStoredRelativeToTheDriverFolder) {
  TCamera* cam = list.AddNew();
  cam->SetDriver(list.DriverFolder + "libzylsimgrab.so");
  list.WriteConfig(ini, "Camera");
  EXPECT_EQ(ini.ReadString("Camera.0", "CameraDriver", ""), "libzylsimgrab.so");
  list.ReadConfig(ini, "Camera");
  EXPECT_TRUE(list.GetCamera(0)->Driver()->IsDriver());
  EXPECT_EQ(list.GetCamera(0)->DriverFileName(), camtest::SimDriver());
  // a name leading out of the folder keeps working ("../lib/..." beside the program)
  ini.WriteString("Camera.0", "CameraDriver", "../lib/libzylsimgrab.so");
  list.ReadConfig(ini, "Camera");
  EXPECT_TRUE(list.GetCamera(0)->Driver()->IsDriver());
}

// Importing a camera file names a driver but runs none of its code: the library is loaded when
// the camera opens, and one that others may change is never loaded.
TEST_F(TCameraListTest, DriversLoadWhenACameraOpensAndOnlyFromTrustedFolders) {
  SetGrabMessageSink(&camtest::SinkCapture::Sink);
  // Discards messages left from earlier, so that the checks below see only those of their own
  // case.
  camtest::SinkCapture::Take();
  camtest::TempDir dir;
  std::filesystem::create_directory(dir.path / "open");
  struct Case {
    std::string file;
    bool opens;
  } cases[] = {{dir / "libzylimportgrab.so", true}, {dir / "open/libzylopengrab.so", false}};
  // Each case gets its own copy under its own path, so a driver library loaded by another test
  // cannot satisfy the dlopen probes.
  for (const Case& c : cases) std::filesystem::copy_file(camtest::MinDriver(), c.file);
  ::chmod((dir.path / "open").c_str(), 0777);
  for (const Case& c : cases) {
    ini.WriteInteger("Camera", "NoOfCameras", 1);
    ini.WriteString("Camera.0", "CameraDriver", c.file);
    ini.WriteString("Camera.0", "Name", "MinCamera");
    list.ReadConfig(ini, "Camera");
    TCamera* cam = list.GetCamera(0);
    ASSERT_TRUE(cam);
    EXPECT_FALSE(cam->Driver()->Loaded()) << c.file;
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is already in the
    // process; null here proves that reading the configuration did not load it.
    EXPECT_EQ(dlopen(c.file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << c.file;
    cam->SetOpen(true);
    EXPECT_EQ(cam->IsOpen(), c.opens) << c.file;
    EXPECT_EQ(cam->Driver()->Loaded(), c.opens) << c.file;
    void* loaded = dlopen(c.file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(loaded != nullptr, c.opens) << c.file;
    // A successful probe takes a reference of its own, which must be given back or the library
    // would stay loaded after the drivers are released.
    if (loaded) dlclose(loaded);
    const std::vector<std::string> texts = camtest::SinkCapture::Take();
    EXPECT_EQ(camtest::SinkCapture::Contains(texts, "may be written by others"), !c.opens) << c.file;
    cam->SetOpen(false);
    // The cameras have to go first: UnloadUnusedGrabDrivers can only drop drivers that no camera
    // uses any more.
    list.Clear();
    UnloadUnusedGrabDrivers();
  }
  ::chmod((dir.path / "open").c_str(), 0755);
  SetGrabMessageSink(nullptr);
}

// WriteConfig leaves surplus sections in place, so Camera.2 survives the deletion. Only the count
// key, now 2, keeps the next read from bringing that camera back.
TEST_F(TCameraListTest, ShrinkingListLeavesOldSectionsUnread) {
  for (int i = 0; i < 3; ++i) list.AddNew()->SetName("C" + std::to_string(i));
  list.WriteConfig(ini, "Camera");
  list.Delete(2);
  list.WriteConfig(ini, "Camera");
  EXPECT_TRUE(ini.SectionExists("Camera.2"));
  list.ReadConfig(ini, "Camera");
  EXPECT_EQ(list.Count(), 2);
}

// A minimal calibrator that stores its configuration text unparsed. Setting a text also makes it
// active, which the migration test reads back from the document, and Process returns a renamed
// copy, leaving its input unchanged.
class TestCalibrator : public TCustomCameraCalibrator {
 public:
  using TCustomCameraCalibrator::TCustomCameraCalibrator;
  std::string text = "<none/>";
  std::string GetConfigText() override { return text; }
  void SetConfigText(const std::string& t) override {
    text = t;
    Active = true;
  }
  bool Edit(QWidget*, TXBitmap*, const THelpHandler&) override { return false; }
  std::unique_ptr<TXBitmap> Process(const TXBitmap& b) override {
    auto r = std::make_unique<TXBitmap>(b.Name + "-cal");
    r->Assign(b);
    return r;
  }
};

// The factory must be set before reading, since the camera gets its calibrator during ReadConfig.
// The text under the older key goes to the calibrator, the key is deleted, and the state is
// written to Camera.0.Calibration instead. CalibrationSection gives that name without the leading
// "Camera.".
TEST_F(TCameraListTest, OlderCalibrationKeyMovesIntoItsSection) {
  list.CalibratorClass = [](TCamera* c) { return std::make_unique<TestCalibrator>(c); };
  ini.WriteInteger("Camera", "NoOfCameras", 1);
  ini.WriteString("Camera.0", "Name", "Cal");
  ini.WriteString("Camera.0", "Calibration", "<cal/>");
  list.ReadConfig(ini, "Camera");
  ASSERT_TRUE(list.GetCamera(0)->Calibrator());
  EXPECT_EQ(static_cast<TestCalibrator*>(list.GetCamera(0)->Calibrator())->text, "<cal/>");
  EXPECT_FALSE(ini.ValueExists("Camera.0", "Calibration"));
  EXPECT_TRUE(ini.ReadBool("Camera.0.Calibration", "Active", false));
  EXPECT_EQ(list.CalibrationSection(list.GetCamera(0)), "0.Calibration");
}

TEST_F(TCameraListTest, ExportedDocumentImportsIntoAnotherList) {
  camtest::TempDir dir;
  TCamera* cam = list.AddNew();
  cam->SetDriver(camtest::SimDriver());
  cam->SetName("SimCamera");
  cam->Port = 2;
  cam->Timeout = true;
  const std::string file = (dir.path / "Cameras.vrk").string();
  ASSERT_TRUE(list.ExportToFile(file));

  TCameraList other;
  other.SetCounterName(ns.name);
  // Driver names are stored relative to this folder, so both lists need the same one to find the
  // same file.
  other.DriverFolder = list.DriverFolder;
  ASSERT_TRUE(other.ImportFromFile(file));
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other.GetCamera(0)->GetName(), "SimCamera");
  EXPECT_EQ(other.GetCamera(0)->Port, 2);
  EXPECT_TRUE(other.GetCamera(0)->Timeout);
  // Both lists end up with the same driver object: drivers are shared by file, not owned by a
  // list.
  EXPECT_EQ(other.GetCamera(0)->Driver(), cam->Driver());

  // A missing file is read like an empty document, so the import clears the camera that was there.
  other.ImportFromFile((dir.path / "missing.vrk").string());  // an empty document
  EXPECT_EQ(other.Count(), 0);
}

// The whole road: configuration → open ports → grab cycle → completion on the main thread.
TEST_F(TCameraListTest, ConfiguredCamerasDeliverImagesToTheMainThread) {
  camtest::TempDir dir;
  {
    // This list is gone before the import below, so the settings can reach the other list only
    // through the file.
    TCameraList source;
    source.SetCounterName(ns.name);
    source.DriverFolder = list.DriverFolder;
    for (int i = 0; i < 2; ++i) {
      TCamera* c = source.AddNew();
      c->SetDriver(camtest::SimDriver());
      c->SetName(i == 0 ? "SimCamera" : "SimCamera2");
      c->Grabber = 1;
      c->Port = i;
    }
    source.GetCamera(1)->Timeout = true;
    source.GetCamera(1)->Delay.Value = 80;
    ASSERT_TRUE(source.ExportToFile((dir.path / "Cameras.vrk").string()));
  }
  ASSERT_TRUE(list.ImportFromFile((dir.path / "Cameras.vrk").string()));
  ASSERT_EQ(list.Count(), 2);
  // Both ports are reset through the first camera's driver, because the two cameras share it and
  // differ only in port.
  camtest::ResetSimPort(list.GetCamera(0)->Driver(), 1, 0);
  camtest::ResetSimPort(list.GetCamera(0)->Driver(), 1, 1);
  // The driver needs 200 ms but the camera gives up after 80 ms, so the grab of B1 must end as a
  // time-out.
  list.GetCamera(1)->SetProperty("Delay", 200);  // beyond its time-out
  list.SetOpen(true);
  EXPECT_EQ(list.OpenCount(), 2);

  TCameraImageList images(&list);
  images.MaxCount = 12;
  const char* names[] = {"A1", "A2", "B1"};
  for (int i = 0; i < 3; ++i) {
    TCameraImage* img = images.InsertImage(i);
    img->Name = names[i];
    img->Camera = list.GetCamera(i < 2 ? 0 : 1);
  }
  std::vector<std::string> taken;
  std::vector<bool> onMain;
  int states[3] = {-1, -1, -1};
  // Runs on the main thread for each completion. State and bitmap have to be taken before
  // GrabNext, because the next grab on the same camera changes its newest state. That last call is
  // what starts A2 once A1 is done.
  images.SetOnComplete(images.MainThreadCompletion([&](int pos, TCameraImage* img) {
    onMain.push_back(IsMainThread());
    if (img->Camera) states[pos] = img->Camera->NewestState();
    std::unique_ptr<TXBitmap> b = img->TakeBitmap();
    taken.push_back(img->Name + (b ? ":" + std::to_string(b->Width()) : ":none"));
    images.GrabNext(img);
  }));
  // Other listeners see every completion too, on the main thread, after the receiver.
  std::vector<std::string> heardA, heardB;
  TConnection a = images.OnImageCompleted.Connect([&](int pos, TCameraImage* img) {
    if (IsMainThread() && images.GetImage(pos) == img) heardA.push_back(img->Name);
  });
  TConnection b = images.OnImageCompleted.Connect([&](int, TCameraImage* img) { heardB.push_back(img->Name); });
  // Only A1 and B1 start here, one image per camera.
  EXPECT_EQ(images.GrabAll(), 2);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits for heardB as well, since the listeners are called after the receiver; the deadline of
  // five seconds turns a lost completion into a failure instead of a hang.
  while ((taken.size() < 3 || heardB.size() < 3) && std::chrono::steady_clock::now() < until)
    ProcessMainThreadQueue(std::chrono::milliseconds(20));
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(heardA.size(), 3u);
  EXPECT_EQ(heardB.size(), 3u);
  b.Disconnect();
  EXPECT_EQ(std::count(onMain.begin(), onMain.end(), true), 3);
  EXPECT_NE(std::find(taken.begin(), taken.end(), "A1:640"), taken.end());
  EXPECT_NE(std::find(taken.begin(), taken.end(), "A2:640"), taken.end());
  EXPECT_NE(std::find(taken.begin(), taken.end(), "B1:640"), taken.end());
  // Only the order within one camera is fixed; B1 may arrive before, between or after the other
  // two.
  EXPECT_LT(std::find(taken.begin(), taken.end(), "A1:640"), std::find(taken.begin(), taken.end(), "A2:640"));
  EXPECT_EQ(states[0], fsGrabbed);
  // Although it timed out, B1 has delivered a bitmap of full width, so the state and the time-out
  // counter are what tell it from a good image.
  EXPECT_EQ(states[2], fsTimedOut);
  EXPECT_EQ(list.GetCamera(1)->Statistics().Timeouts, 1);
  list.SetOpen(false);
  EXPECT_EQ(list.OpenCount(), 0);
  // the late completion of the timed-out grab must not reach the main thread later
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  // The 250 ms sleep outlasts the driver's 200 ms delay, so a stray completion would be queued by
  // now and would raise the count checked next.
  ProcessMainThreadQueue();
  EXPECT_EQ(taken.size(), 3u);
}

}  // namespace
}  // namespace zyl
