/*
 * Passes command words and parameter texts to TImgViewCommands::Execute and checks what reaches a
 * TFakeFrame: logged calls, changed fields and reported messages. Failures are expected as texts
 * in the frame's Errors, not as exceptions. Files go into a directory made for each test and
 * removed after it. The help file and help viewer are process-wide, so the tests that change them
 * reset them before they end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "control/ImgViewCommands.h"
#include "control/FakeFrame.h"
#include "foundation/BmpCodec.h"
#include "foundation/JpegCodec.h"
#include "foundation/Paths.h"
#include <fstream>

using namespace zyl;
using zyl::test::TFakeFrame;
namespace fs = std::filesystem;

namespace {

class TCommands : public ::testing::Test {
 protected:
  TFakeFrame frame;
  // Built on frame, which therefore has to stay declared before it.
  TImgViewCommands cmd{frame};
  fs::path dir;
  void SetUp() override {
    // The process id keeps parallel runs apart, and the test name keeps the tests of one run
    // apart.
    dir = fs::temp_directory_path() / ("zylcmd" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Draws no pixels; the tests look only at sizes and at the files written.
  static std::unique_ptr<TBitmap> Gray(int w, int h) {
    auto b = std::make_unique<TXBitmap>("g");
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    return b;
  }
};

}  // namespace

TEST_F(TCommands, WordsMatchWithoutRegardToCaseAndOthersAreUnknown) {
  struct TCase {
    const char* word;
    const char* call;
  } cases[] = {{"Snapshot", "snapshot"}, {"SNAPSHOT", "snapshot"}, {"snapshot", "snapshot"},
               {"toolreport", "tool report"}, {"ABOUT", "about"}};
  for (const auto& c : cases) {
    frame.Calls.clear();
    cmd.Execute(c.word, "");
    EXPECT_TRUE(frame.Called(c.call)) << c.word;
  }
  EXPECT_TRUE(frame.Errors.empty());
  // Snap is the start of a known word but is not accepted for it; the whole word must match. An
  // empty word is unknown too, and its message ends in the bare comma that joins word and
  // parameters.
  cmd.Execute("Snap", "x;y");
  cmd.Execute("", "");
  EXPECT_EQ(frame.Errors, (std::vector<std::string>{"Unknown ExecuteCmd Snap,x;y", "Unknown ExecuteCmd ,"}));
}

TEST_F(TCommands, ScriptRunsANamedScriptOrEvaluatesTheText) {
  // The text matches the script OnImage regardless of case and is run under the name as typed. No
  // script is called print(1), so that text is evaluated instead.
  cmd.Execute("Script", "onimage");
  cmd.Execute("script", "print(1)");
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"run onimage", "eval print(1)"}));
}

TEST_F(TCommands, GrabStartsOneImageAndClearsTheCycleFlag) {
  // The frame has two images, so 0 and 1 are valid. A missing or non-numeric number counts as 0,
  // while -1 and 2 are refused without a grab.
  struct TCase {
    const char* params;
    const char* call;  // null: an error
  } cases[] = {{"ImageNo=1", "grab 1"}, {"", "grab 0"}, {"ImageNo=abc", "grab 0"},
               {"imageno=0", "grab 0"}, {"ImageNo=-1", nullptr}, {"ImageNo=2", nullptr}};
  for (const auto& c : cases) {
    frame.Calls.clear();
    frame.Errors.clear();
    frame.Cycle = true;
    cmd.Execute("GRAB", c.params);
    // The flag is cleared even when the image number is refused.
    EXPECT_FALSE(frame.Cycle) << c.params;
    if (c.call) {
      EXPECT_EQ(frame.Calls, std::vector<std::string>{c.call}) << c.params;
      EXPECT_TRUE(frame.Errors.empty()) << c.params;
    } else {
      EXPECT_TRUE(frame.Calls.empty()) << c.params;
      EXPECT_EQ(frame.Errors, std::vector<std::string>{std::string("Invalid parameters GRAB,") + c.params});
    }
  }
}

TEST_F(TCommands, StartAndStopSwitchLiveVideoOnlyWhenNeeded) {
  cmd.Execute("Start", "");
  // The first Start has already set Live, so this one must not add a second "live on"; the same
  // holds for the two Stops.
  cmd.Execute("Start", "");
  EXPECT_TRUE(frame.Live);
  cmd.Execute("Stop", "");
  cmd.Execute("Stop", "");
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"live on", "live off"}));
}

TEST_F(TCommands, LoadPlacesTheFileOrAnEmptyBitmapIntoTheFirstView) {
  auto b = Gray(8, 4);
  std::string file = (dir / "in.bmp").string();
  b->SaveToFile(file);
  cmd.Execute("Load", file);
  cmd.Execute("Load", (dir / "missing.bmp").string());
  ASSERT_EQ(frame.Placed.size(), 2u);
  // The view is addressed by its caption, here the first entry of Captions. The bitmap's name is
  // the full path it was loaded from.
  EXPECT_EQ(frame.Placed[0].first, "Cam1");
  EXPECT_EQ(frame.Placed[0].second->Width(), 8);
  EXPECT_EQ(frame.Placed[0].second->Name, file);
  EXPECT_TRUE(frame.Placed[1].second->Empty());
  EXPECT_TRUE(frame.Errors.empty());
}

TEST_F(TCommands, SaveWritesEveryBitmapOfTheImageListByPosition) {
  // Without an image list not even the target directory is created.
  cmd.Execute("Save", (dir / "none" / "shot").string());
  EXPECT_FALSE(fs::exists(dir / "none"));  // no image list yet
  frame.HasImageList = true;
  frame.ImageList.push_back(Gray(6, 5));
  frame.ImageList.push_back(nullptr);  // an empty slot is skipped
  frame.ImageList.push_back(Gray(7, 3));
  // Missing directories are created, and the position goes between name and extension. The number
  // is the slot, not a running count, so the null entry leaves a gap: shot_0 and shot_2, but no
  // shot_1.
  cmd.Execute("Save", (dir / "a" / "b" / "shot.jpg").string());
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "shot_0.jpg"));
  EXPECT_FALSE(fs::exists(dir / "a" / "b" / "shot_1.jpg"));
  EXPECT_TRUE(fs::exists(dir / "a" / "b" / "shot_2.jpg"));
  std::ifstream jpeg((dir / "a" / "b" / "shot_0.jpg").string(), std::ios::binary);
  unsigned char sig[2] = {};
  jpeg.read(reinterpret_cast<char*>(sig), 2);
  // A JPEG file starts with the bytes FF D8, so this shows that the extension chose the encoder
  // and not merely the file name.
  EXPECT_EQ(sig[0], 0xFF);
  EXPECT_EQ(sig[1], 0xD8);
  // A name without an extension takes the one the frame reports with its image list, .bmp here.
  cmd.Execute("Save", (dir / "shot").string());
  EXPECT_TRUE(fs::exists(dir / "shot_0.bmp"));
  EXPECT_TRUE(fs::exists(dir / "shot_2.bmp"));
  TBitmap back;
  back.LoadFromFile((dir / "shot_2.bmp").string());
  EXPECT_EQ(back.Width(), 7);
  EXPECT_TRUE(frame.Errors.empty());
}

TEST_F(TCommands, InfoErrorAndCommandFireTheirNotifications) {
  cmd.Execute("Info", "i");
  cmd.Execute("error", "e");
  cmd.Execute("COMMAND", "c");
  EXPECT_EQ(frame.Infos, std::vector<std::string>{"i"});
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"e"});
  EXPECT_EQ(frame.Commands, std::vector<std::string>{"c"});
}

TEST_F(TCommands, AFailureInsideACommandIsReportedOnce) {
  frame.ThrowOnInfo = true;
  cmd.Execute("Info", "text");
  // The exception from FireInfo does not leave Execute; it becomes one error that repeats the word
  // and the parameters.
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"ExecuteCmd failed Info,text"});
  frame.ThrowOnInfo = false;
  // A failed command must not block the ones after it.
  cmd.Execute("Info", "again");
  EXPECT_EQ(frame.Infos.back(), "again");
}

TEST_F(TCommands, InspectEditToolConsoleAndHelp) {
  cmd.Execute("Inspect", "");
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"clear overlays", "repaint"}));
  frame.Calls.clear();
  // The frame has no tool list, so no tool can match the name, and the edit request still goes out
  // with a null tool.
  cmd.Execute("EditTool", "Nothing");
  cmd.Execute("Console", "SHOW");
  // SHOW opens the console; an empty parameter hides it.
  cmd.Execute("Console", "");
  const std::string oldHelp = GetHelpFile();
  SetHelpFile((dir / "Documentation" / "Missing.chm").string());
  cmd.Execute("ShowHelp", "Topic");  // no help file: nothing shown, the user is told
  SetHelpFile(oldHelp);
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"edit none", "console show", "console hide"}));
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"No help: the help file " + (dir / "Documentation" / "Missing.chm").string() + " is missing"});
}

namespace {
// Notes each topic it is asked to show and reports success, so no real help window is needed.
struct TRecordingViewer : IHelpViewer {
  std::vector<std::string> Shown;
  bool ShowTopic(const std::string&, const std::string& topic) override {
    Shown.push_back(topic);
    return true;
  }
  void CloseAll() override {}
};
}  // namespace

TEST_F(TCommands, ShowHelpFallsBackToTheDefaultTopic) {
  fs::create_directories(dir / "help" / "UsersGuide");
  std::ofstream((dir / "help" / "UsersGuide" / "Camera.htm").string()) << "<html/>";
  TRecordingViewer viewer;
  std::string oldHelp = GetHelpFile();
  SetHelpFile((dir / "help").string());
  SetHelpViewer(&viewer);
  // HelpPath is put in front of the topic, so Camera is looked up as UsersGuide/Camera.htm inside
  // the help directory.
  frame.Help = "UsersGuide";
  cmd.Execute("ShowHelp", "Camera");
  cmd.Execute("ShowHelp", "Unknown");  // no "Default" topic: nothing shown, the user is told
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"No help: " + (dir / "help").string() +
                                                   " has neither the topic UsersGuide/Unknown.htm nor Default"});
  std::ofstream((dir / "help" / "UsersGuide" / "Default.htm").string()) << "<html/>";
  SetHelpFile((dir / "help").string());  // topics are read once per help file
  cmd.Execute("ShowHelp", "Unknown");
  // The viewer is a local object, so it is unregistered before it goes out of scope. This comes
  // ahead of the ASSERT below, which would leave the test at once on failure and skip the reset.
  SetHelpViewer(nullptr);
  SetHelpFile(oldHelp);
  // Three requests were made, but the one that found neither topic never reached the viewer.
  ASSERT_EQ(viewer.Shown.size(), 2u);
  EXPECT_NE(viewer.Shown[0].find("Camera.htm"), std::string::npos);
  EXPECT_NE(viewer.Shown[1].find("Default.htm"), std::string::npos);
}
