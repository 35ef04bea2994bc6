// The polygon files of the blob tools: named inside the configuration's folder, read only
// from regular files of a bounded size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "checker/Checker.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/blob/Blob4.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/PolygonBlobTool.h"

namespace zyl {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces an existing file. The temporary stream is closed at the end of the statement, so a load
// on the next line sees the whole text.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Turns an exception into its message, so one comparison checks both that f threw and what it
// said. A plain false from the call inside f is dropped and shows as "(nothing thrown)".
std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// A configuration folder and, as the current folder, another one holding files of the same
// names.
class PolygonFiles : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the name, so TearDown has to remove the folder.
    root = fs::temp_directory_path() / ("zyl_polyfiles_" + std::to_string(::getpid()));
    dir = root / "config";
    elsewhere = root / "cwd";
    fs::create_directories(dir / "sub");
    fs::create_directories(elsewhere / "sub");
    oldCwd = fs::current_path();
    // A name wrongly resolved against the current folder would still find a p.txt, but with one
    // polygon instead of three, so the count tells the two apart.
    fs::current_path(elsewhere);
    Write(dir / "p.txt", "[(0;0)(0;5)(5;5)][(10;10)(10;15)(15;15)][(20;20)(20;25)(25;25)]");
    Write(elsewhere / "p.txt", "[(1;1)(1;2)(2;2)]");
    list.BasePath = dir.string();
  }
  void TearDown() override {
    // The current folder lies below root, so it is left before root is deleted.
    fs::current_path(oldCwd);
    fs::remove_all(root);
  }
  fs::path root, dir, elsewhere, oldCwd;
  TChecker list;
};

TEST_P(PolygonFiles, NamesResolveInsideTheConfigurationFolderAndLeavingItIsRefused) {
  auto* t = dynamic_cast<TPolygonBlobTool*>(list.AddTool(0, GetParam(), "T"));
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->LoadPolygonFile("p.txt"));
  EXPECT_EQ(t->Polygons.Count(), 3);  // the folder's file, not the current folder's
  ASSERT_TRUE(t->SavePolygonFile("sub/q.txt"));
  EXPECT_EQ(Read(dir / "sub" / "q.txt"), t->Polygons.GetPolygonsText());
  EXPECT_FALSE(fs::exists(elsewhere / "sub" / "q.txt"));

  const std::string outside = (root / "outside.txt").string();
  // The file exists and holds a valid polygon, so a refusal can only be due to its location.
  Write(outside, "[(7;7)(7;8)(8;8)]");
  // refusal is the start of the expected message; the text after it is left open.
  struct TCase {
    std::string name, refusal;
  } cases[] = {
      {outside, "Polygon file \"" + outside + "\" refused: Absolute path not allowed"},
      {"../outside.txt", "Polygon file \"../outside.txt\" refused: Path outside the configuration folder"},
      {"sub/../../outside.txt", "Polygon file \"sub/../../outside.txt\" refused: Path outside the configuration folder"},
  };
  for (const TCase& c : cases) {
    // rfind with position 0 matches only at the start, so a result of 0 means the message begins
    // with the refusal.
    EXPECT_EQ(Thrown([&] { t->LoadPolygonFile(c.name); }).rfind(c.refusal, 0), 0u) << c.name;
    // A refused load must leave the three polygons in place.
    EXPECT_EQ(t->Polygons.Count(), 3) << c.name;
    EXPECT_EQ(Thrown([&] { t->SavePolygonFile(c.name); }).rfind(c.refusal, 0), 0u) << c.name;
  }
  EXPECT_EQ(Read(outside), "[(7;7)(7;8)(8;8)]");

  // read with the settings, from the folder of the configuration being loaded
  t->PathFile = "p.txt";
  t->ReadFileAtStartup = true;
  // Emptied before saving, so that the three polygons found in the other checker can only have
  // been read from p.txt.
  t->Polygons.Clear();
  TVrkXXInifile store("Tools");
  list.SaveTools(store, "Tools");
  TChecker other;
  // Must be set before LoadTools, which already reads the polygon file while loading the settings.
  other.BasePath = dir.string();
  ASSERT_TRUE(other.LoadTools(store, "Tools"));
  auto* u = dynamic_cast<TPolygonBlobTool*>(other.FindTool("T"));
  ASSERT_TRUE(u);
  EXPECT_EQ(u->Polygons.Count(), 3);
}

TEST_P(PolygonFiles, OnlyARegularFileOfBoundedSizeIsRead) {
  auto* t = dynamic_cast<TPolygonBlobTool*>(list.AddTool(0, GetParam(), "T"));
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->LoadPolygonFile("p.txt"));
  // Opening a pipe for reading normally waits for a writer, and none comes here. A loader that
  // opened it without checking its type first would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_NE(Thrown([&] { t->LoadPolygonFile("fifo"); }).find("not a regular file"), std::string::npos);
  fs::create_directories(dir / "folder");
  EXPECT_NE(Thrown([&] { t->LoadPolygonFile("folder"); }), "(nothing thrown)");
  Write(dir / "big.txt", std::string(blob::kMaxPolygonFileBytes + 1, ' '));
  EXPECT_EQ(Thrown([&] { t->LoadPolygonFile("big.txt"); }), "File \"big.txt\" is too large");
  EXPECT_EQ(t->Polygons.Count(), 3);
  // The polygon text has 17 characters, so the file is exactly as long as the limit, which is
  // still allowed. The padding also shows that trailing spaces are accepted.
  Write(dir / "edge.txt", "[(0;0)(0;5)(5;5)]" + std::string(blob::kMaxPolygonFileBytes - 17, ' '));
  ASSERT_TRUE(t->LoadPolygonFile("edge.txt"));
  // One polygon, not four: a successful load replaces the list.
  EXPECT_EQ(t->Polygons.Count(), 1);
}

TEST_P(PolygonFiles, AMalformedPolygonTextIsRefusedWithAMessageAndTheListStays) {
  auto* t = dynamic_cast<TPolygonBlobTool*>(list.AddTool(0, GetParam(), "T"));
  ASSERT_TRUE(t);
  std::vector<std::string> errors;
  list.OnError = [&](void*, const std::string& e) { errors.push_back(e); };
  ASSERT_TRUE(t->LoadPolygonFile("p.txt"));
  const std::string good = t->Polygons.GetPolygonsText();
  std::string answer;
  // The same broken text, with "!" where a "(" belongs, is tried as the whole list, as polygon 2
  // alone and as an addition.
  for (const char* command : {"SET;OBJECT=ROI;VALUE=[(0;0)!0;10)(10;10)]", "SET;OBJECT=ROI;NUMBER=2;VALUE=[(0;0)!0;10)(10;10)]",
                              "ADD;OBJECT=ROI;VALUE=[(0;0)!0;10)(10;10)]"}) {
    // Emptied for each command, so that errors.back() below cannot be a message left by the
    // previous one.
    errors.clear();
    TZylCmd cmd(command);
    EXPECT_FALSE(t->ExecuteCmd(cmd, answer)) << command;
    ASSERT_FALSE(errors.empty()) << command;
    EXPECT_NE(errors.back().find("ERROR: ExecuteCmd polygon \"[(0;0)!0;10)(10;10)]\" not valid"), std::string::npos)
        << errors.back();
    EXPECT_EQ(t->Polygons.GetPolygonsText(), good) << command;
  }
  // a file holding it is refused whole
  Write(dir / "bad.txt", "[(1;1)(1;2)(2;2)][(0;0)!0;10)(10;10)]");
  // The first polygon in the file is valid, yet it must not be taken over on its own.
  EXPECT_NE(Thrown([&] { t->LoadPolygonFile("bad.txt"); }).find("File \"bad.txt\" holds no valid polygon list"),
            std::string::npos);
  EXPECT_EQ(t->Polygons.GetPolygonsText(), good);
  // what is saved reads back the same
  ASSERT_TRUE(t->SavePolygonFile("again.txt"));
  ASSERT_TRUE(t->LoadPolygonFile("again.txt"));
  EXPECT_EQ(t->Polygons.GetPolygonsText(), good);
}

// Each test above runs once per class name, which GetParam hands to AddTool. All four must derive
// from TPolygonBlobTool, or the casts give null.
INSTANTIATE_TEST_SUITE_P(Tools, PolygonFiles, ::testing::Values("TBlob2", "TBlob3", "TMultiBlob", "TMultiIntensity"));

TEST(Blob4PolygonFile, APipeOrAnOversizedFileOfThatNameIsRefusedWithoutWaiting) {
  ASSERT_TRUE(RegisterBlobTools());
  const fs::path dir = fs::temp_directory_path() / ("zyl_blob4fifo_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TChecker list;
  list.BasePath = dir.string();
  auto* b = dynamic_cast<TBlob4*>(list.AddTool(0, "TBlob4", "B4"));
  ASSERT_TRUE(b);
  Write(dir / "p.txt", "[(0;0)(0;5)(5;5)][(10;10)(10;15)(15;15)]");
  ASSERT_TRUE(b->LoadPolygonFile("p.txt"));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_NE(Thrown([&] { b->LoadPolygonFile("fifo"); }).find("not a regular file"), std::string::npos);
  Write(dir / "big.txt", std::string(blob::kMaxPolygonFileBytes + 1, ' '));
  EXPECT_EQ(Thrown([&] { b->LoadPolygonFile("big.txt"); }), "File \"big.txt\" is too large");
  EXPECT_EQ(b->Polygons.Count(), 2);
  // at start-up the pipe is reported and the load goes on
  b->ReadFileAtStartup->Constant = true;
  b->Pathfile->Constant = "fifo";
  std::vector<std::string> notes;
  list.OnError = [&](void*, const std::string& t) { notes.push_back(t); };
  // Errors and warnings go to one list, so the test does not fix which of the two reports the
  // pipe.
  list.OnWarning = [&](void*, const std::string& t) { notes.push_back(t); };
  TVrkXXInifile doc("Tools");
  b->WriteConfig(doc, "T");
  // Reads back the settings just written and so tries the pipe. The exception that a direct
  // LoadPolygonFile throws must end here as a note, with both polygons still present.
  b->ReadConfig(doc, "T");
  EXPECT_EQ(b->Polygons.Count(), 2);
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes.back().find("Error reading file: fifo"), std::string::npos) << notes.back();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zyl
