/*
 * Checks how TImgViewConfig loads and saves a configuration, with TFakeFrame standing in for the
 * main frame and recording the calls, messages and questions it receives. Each test gets its own
 * temporary folder; files are written there directly through TVrkXXInifile, loaded with
 * SetConfigFile and then judged by the frame's records, by the document kept in memory and by what
 * SaveConfig leaves on disk. The tests cover the empty name, a missing file, a foreign root
 * element, a declined load and failures on both paths. The ObjToPix values are process-wide, so
 * they carry over from one config object, or one test in the same process, to the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "control/FakeFrame.h"
#include "control/ImgViewConfig.h"
#include "control/ObjToPixSettings.h"
#include "foundation/VrkXXInifile.h"

using namespace zyl;
using zyl::test::TFakeFrame;
namespace fs = std::filesystem;

namespace {

class TConfig : public ::testing::Test {
 protected:
  TFakeFrame frame;
  // The config is built on the frame, so the frame must be declared before it: members are
  // constructed in this order and destroyed in reverse.
  TImgViewConfig config{frame};
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep the folders apart when several test processes run at
    // once.
    dir = fs::temp_directory_path() / ("zylcfg" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Builds the file without the class under test, so a load is checked against independent input.
  // The root argument becomes the document's root name, and the "Extra" value carries the file
  // name so that a test can tell which file was read.
  std::string Write(const std::string& name, const std::string& root, bool toolbar, int rate) {
    TVrkXXInifile doc{std::string_view(root)};
    doc.WriteBool("Options", "ShowToolbar", toolbar);
    doc.WriteInteger("Options", "LiveVideoRate", rate);
    doc.WriteString("Camera", "Extra", "from " + name);
    std::string file = (dir / name).string();
    EXPECT_TRUE(doc.SaveToFile(file));
    return file;
  }
  static std::string Slurp(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace

TEST_F(TConfig, TheEmptyNameLoadsNothingAndNeverWrites) {
  config.SetConfigFile("");
  EXPECT_EQ(frame.Infos, std::vector<std::string>{"Configuration loaded []"});
  EXPECT_FALSE(frame.Called("default camera"));
  // With no file name, saving counts as success although nothing is written.
  EXPECT_TRUE(config.SaveConfig());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(TConfig, AMissingFileLoadsDefaultsAndTheNextSaveCreatesItsFolder) {
  std::string file = (dir / "new" / "deeper" / "cfg.vrk").string();
  frame.Toolbar = true;
  // The blanks around the name are deliberate: ConfigFile() must return it trimmed.
  config.SetConfigFile("  " + file + " ");
  EXPECT_EQ(config.ConfigFile(), file);
  EXPECT_EQ(frame.Folder, (dir / "new" / "deeper").string() + "/");
  EXPECT_TRUE(frame.Called("default camera"));
  EXPECT_EQ(frame.Infos, std::vector<std::string>{"Configuration loaded [" + file + "]"});
  EXPECT_EQ(frame.ChangedCount, 1);
  EXPECT_TRUE(frame.Called("run OnInit"));
  EXPECT_TRUE(frame.Toolbar);  // missing keys keep the current state
  // The file supplied no LiveVideoRate, so the interval shown is the default of 250.
  EXPECT_EQ(frame.ShownInterval, 250);
  EXPECT_FALSE(config.Loading());
  EXPECT_FALSE(fs::exists(file));  // loading never saves
  ASSERT_TRUE(config.SaveConfig());
  std::string text = Slurp(file);
  for (const char* part : {"ImgView", "Options", "ShowToolbar", "ShowStatusbar", "LiveVideoRate", "ShowKravikMsgs",
                           "Kravik", "ObjToPixCount", "ObjToPixTol", "ImageView", "Camera", "Image", "Scripts"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // The quotes belong to the search text, so only whole quoted names match; comparing the
  // positions proves the order of the sections in the saved file.
  EXPECT_LT(text.find("\"Options\""), text.find("\"Kravik\""));
  EXPECT_LT(text.find("\"Kravik\""), text.find("\"ImageView\""));
  EXPECT_LT(text.find("\"Image\""), text.find("\"Scripts\""));
}

TEST_F(TConfig, AValidFileSetsTheOptionsInLoadOrder) {
  std::string file = Write("good.vrk", "ImgView", true, 40);
  // Write() stores no "Kravik" section, so the load has to fall back on this current value of 3.
  // The -1 passed to ReadInteger below would show up if the key had not been written back.
  SetObjToPixCount(3);
  config.SetConfigFile(file);
  EXPECT_TRUE(frame.Toolbar);
  EXPECT_EQ(frame.Interval, 40);
  EXPECT_EQ(frame.ShownInterval, 40);
  EXPECT_EQ(frame.ExtraKey, "from good.vrk");
  EXPECT_TRUE(frame.Questions.empty());
  // The exact list fixes the order of the load steps: parts are read before the views are rebuilt,
  // the ports open after that, and OnInit runs only once they are open.
  EXPECT_EQ(frame.Calls, (std::vector<std::string>{"clear", "read parts", "default camera", "rebuild", "open ports",
                                                   "run OnInit", "refresh"}));
  // Missing keys are written back with their defaults.
  EXPECT_EQ(config.Document().ReadInteger("Kravik", "ObjToPixCount", -1), 3);
  EXPECT_TRUE(config.Document().ValueExists("Options", "ShowStatusbar"));
}

TEST_F(TConfig, AnotherRootAsksAndYesRewritesItWithTheRoot) {
  std::string file = Write("other.vrk", "Foreign", true, 60);
  config.SetConfigFile(file);
  ASSERT_EQ(frame.Questions.size(), 1u);
  // The fake frame evidently answers yes unless told otherwise, as the load goes on without the
  // test setting Answer.
  EXPECT_EQ(frame.Questions[0], " " + file + "\r\rUnknown configuration file. Continue load ?");
  EXPECT_EQ(frame.Interval, 60);
  ASSERT_TRUE(config.SaveConfig());
  TVrkXXInifile back;
  ASSERT_TRUE(back.LoadFromFile(file));
  EXPECT_EQ(back.GetName(), "ImgView");
}

TEST_F(TConfig, ADeclinedFileIsNeverWrittenOver) {
  std::string good = Write("good.vrk", "ImgView", false, 30);
  std::string foreign = Write("foreign.vrk", "Foreign", true, 70);
  std::string before = Slurp(foreign);
  config.SetConfigFile(good);
  // Drops the records of the first load, so that what follows belongs to the declined one alone.
  frame.Calls.clear();
  frame.Infos.clear();
  frame.Answer = false;
  config.SetConfigFile(foreign);
  EXPECT_EQ(frame.Interval, 30);  // the frame stays as it was
  EXPECT_TRUE(frame.Infos.empty());
  EXPECT_EQ(frame.Calls, std::vector<std::string>{"refresh"});
  EXPECT_EQ(config.ConfigFile(), good);
  EXPECT_EQ(frame.Folder, dir.string() + "/");
  // 31 differs from both files (30 and 70), so reading it back proves that the save went to the
  // good file and wrote the frame's current value.
  frame.Interval = 31;
  ASSERT_TRUE(config.SaveConfig());
  EXPECT_EQ(Slurp(foreign), before);
  TVrkXXInifile back;
  ASSERT_TRUE(back.LoadFromFile(good));
  EXPECT_EQ(back.ReadInteger("Options", "LiveVideoRate", 0), 31);
}

TEST_F(TConfig, LoadFailuresAreReportedAndTheEndStepStillRuns) {
  std::string file = Write("good.vrk", "ImgView", true, 40);
  // The throw comes while the frame's parts are read, in the middle of a load, yet "refresh" must
  // still be called and Loading() must be false again.
  frame.ThrowInRead = true;
  config.SetConfigFile(file);
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"Error loading configuration file " + file});
  EXPECT_TRUE(frame.Called("refresh"));
  EXPECT_FALSE(config.Loading());
  EXPECT_TRUE(frame.Infos.empty());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(dir / "broken.vrk") << "<not xml";
  frame.Errors.clear();
  frame.ThrowInRead = false;
  config.SetConfigFile((dir / "broken.vrk").string());
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"Error loading configuration file " + (dir / "broken.vrk").string()});
}

TEST_F(TConfig, SaveFailuresAreReportedNotAnsweredAsSuccess) {
  std::string file = Write("good.vrk", "ImgView", true, 40);
  config.SetConfigFile(file);
  frame.ThrowInWrite = true;
  EXPECT_FALSE(config.SaveConfig());
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"Error saving configuration file " + file});
  // A folder that cannot be made: the parent is a file.
  frame.ThrowInWrite = false;
  frame.Errors.clear();
  std::ofstream(dir / "plainfile") << "x";
  std::string blocked = (dir / "plainfile" / "cfg.vrk").string();
  config.SetConfigFile(blocked);
  // Only the error of the save below counts, so anything the load reported is dropped first.
  frame.Errors.clear();
  EXPECT_FALSE(config.SaveConfig());
  EXPECT_EQ(frame.Errors, std::vector<std::string>{"Error saving configuration file " + blocked});
}

TEST_F(TConfig, TheLastLoadDecidesTheProcessWideKravikValues) {
  auto write = [&](const std::string& name, int count, double tol) {
    TVrkXXInifile doc{std::string_view("ImgView")};
    doc.WriteInteger("Kravik", "ObjToPixCount", count);
    doc.WriteFloat("Kravik", "ObjToPixTol", tol);
    std::string f = (dir / name).string();
    doc.SaveToFile(f);
    return f;
  };
  TFakeFrame other;
  TImgViewConfig second(other);
  // The two configs have separate frames but share the ObjToPix values: 5 and 0.25 are set first,
  // then replaced by 9 and 0.5 from the second load.
  config.SetConfigFile(write("a.vrk", 5, 0.25));
  second.SetConfigFile(write("b.vrk", 9, 0.5));
  EXPECT_EQ(GetObjToPixCount(), 9);
  EXPECT_DOUBLE_EQ(GetObjToPixTol(), 0.5);
}
