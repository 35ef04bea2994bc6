// The polygon commands every polygon tool answers, the polygon file and what a configuration
// that cannot read its file keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "checker/CheckerClassList.h"
#include "checker/PolygonFile.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/polygon/PolygonScene.h"
#include "tools/polygon/PolygonToolBase.h"

namespace zyl {
namespace {

using namespace polytest;

// Runs each test once per tool class name given by the instantiation at the end, with the tool
// handled through the common base class. A test starts from a fresh tool holding one triangle, so
// counts of one polygon and three corners below refer to this start.
class PolygonCommandsTest : public PolygonToolFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PolygonToolFixture::SetUp();
    tool = Add<TPolygonToolBase>(GetParam(), "P");
    ASSERT_TRUE(tool);
    // Add() gives the index of the new entry, which SetPolygonText then fills. The first edge runs
    // along the second coordinate and is 20 long; the expected centre positions below depend on
    // that length.
    tool->Polygons().SetPolygonText(tool->Polygons().Add(), "[(10;10)(10;30)(30;30)]");
  }
  TXPolygonList& List() { return tool->Polygons(); }
  TPolygonToolBase* tool = nullptr;
};

// The commands build on one another's results, so their order matters: the count of 3 left by the
// first SET decides the index that the later ADD fills.
TEST_P(PolygonCommandsTest, PlaceReadAndClearPolygons) {
  std::string a;
  // NUMBER 3 on a list of one: an empty second polygon, the third placed
  EXPECT_TRUE(Cmd(*tool, "SET;OBJECT=ROI;NUMBER=3;VALUE=[(1;1)(1;5)(5;5)]"));
  // NUMBER counts from 1 while GetPoints counts from 0, so NUMBER=3 is index 2. The check is an
  // ASSERT because the next lines index into the list.
  ASSERT_EQ(List().Count(), 3);
  EXPECT_TRUE(List().GetPoints(1).empty());
  EXPECT_EQ(List().GetPoints(2).size(), 3u);
  EXPECT_TRUE(Cmd(*tool, "GET;OBJECT=COUNT", &a));
  EXPECT_EQ(a, "3");
  EXPECT_TRUE(Cmd(*tool, "GET;OBJECT=TUPLE;NUMBER=3", &a));
  EXPECT_EQ(a, "((1.00000,1.00000),(1.00000,5.00000),(5.00000,5.00000),)");
  EXPECT_TRUE(Cmd(*tool, "GET;OBJECT=ROI;NUMBER=3", &a));
  EXPECT_EQ(StrToXYfArr(a).size(), 3u);
  EXPECT_TRUE(Cmd(*tool, "CLEAR;OBJECT=ROI;NUMBER=3"));
  // CLEAR empties the entry but keeps its place in the list, which is why the ADD below brings the
  // count to 4 and not to 3.
  EXPECT_TRUE(List().GetPoints(2).empty());
  EXPECT_EQ(List().Item(2).Text, "[]");
  EXPECT_TRUE(Cmd(*tool, "ADD;OBJECT=ROI;VALUE={(0;0)(0;9)}"));
  ASSERT_EQ(List().Count(), 4);
  EXPECT_EQ(List().GetPoints(3).size(), 2u);
  // the centre: origin of the first polygon and the angle of its first edge
  EXPECT_TRUE(Cmd(*tool, "SET;OBJECT=CENTER;VALUE=50,60"));
  EXPECT_TRUE(test::NearXY(List().GetPoints(0)[0], {50, 60}));
  // A value without an angle means 0 degrees, along the first coordinate: the 20 long edge from
  // (50, 60) ends at 50 + 20 = 70.
  EXPECT_TRUE(test::NearXY(List().GetPoints(0)[1], {70, 60}, 1e-3));  // first edge turned to 0 degrees
  EXPECT_TRUE(Cmd(*tool, "GET;OBJECT=CENTER", &a));
  EXPECT_EQ(a, "((50,60),0)");
  EXPECT_TRUE(Cmd(*tool, "SET;OBJECT=CENTER;VALUE=((5,6),90)"));
  // At 90 degrees the edge runs along the second coordinate: from (5, 6) to 6 + 20 = 26.
  EXPECT_TRUE(test::NearXY(List().GetPoints(0)[1], {5, 26}, 1e-3));
  // two points move the first polygon to the first and turn it to the second
  EXPECT_TRUE(Cmd(*tool, "SET;OBJECT=ROI;VALUE=[(100;100)(100;200)]"));
  EXPECT_TRUE(test::NearXY(List().GetPoints(0)[0], {100, 100}, 1e-3));
  EXPECT_TRUE(Cmd(*tool, "DELETEALL"));
  EXPECT_EQ(List().Count(), 0);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The list holds one polygon here. GET with NUMBER=2 is therefore out of range, while SET with
// NUMBER=2 could extend the list, so those rows fail on their value. NUMBER=99999 shows that the
// extension has an upper limit.
TEST_P(PolygonCommandsTest, BadNumbersAndValuesChangeNothing) {
  struct Case {
    const char* command;
    const char* error;  // reported text, empty for the base handler's own
  } cases[] = {
      {"GET;OBJECT=ROI;NUMBER=0", "ERROR: ExecuteCmd index \"0\" out of range"},
      {"GET;OBJECT=TUPLE;NUMBER=2", "ERROR: ExecuteCmd index \"2\" out of range"},
      {"CLEAR;OBJECT=ROI;NUMBER=-1", "ERROR: ExecuteCmd index \"-1\" out of range"},
      {"SET;OBJECT=ROI;NUMBER=0;VALUE=[(1;1)(2;2)(3;1)]", "ERROR: ExecuteCmd index \"0\" out of range"},
      {"SET;OBJECT=ROI;NUMBER=-4;VALUE=[(1;1)(2;2)(3;1)]", "ERROR: ExecuteCmd index \"-4\" out of range"},
      {"SET;OBJECT=ROI;NUMBER=99999;VALUE=[(1;1)(2;2)(3;1)]", "ERROR: ExecuteCmd index \"99999\" out of range"},
      {"SET;OBJECT=ROI;NUMBER=two;VALUE=[(1;1)(2;2)(3;1)]", "ERROR: ExecuteCmd index \"two\" not valid"},
      {"GET;OBJECT=ROI;NUMBER=1.5", "ERROR: ExecuteCmd index \"1.5\" not valid"},
      // a malformed points text: the list and the open frame's editor keep theirs
      {"SET;OBJECT=ROI;VALUE=[(0;0)!0;10)(10;10)]", "ERROR: ExecuteCmd polygon \"[(0;0)!0;10)(10;10)]\" not valid: "},
      {"SET;OBJECT=ROI;NUMBER=2;VALUE=[(0;0)(0;10)(10;10)", "ERROR: ExecuteCmd polygon \"[(0;0)(0;10)(10;10)\" not valid: "},
      {"ADD;OBJECT=ROI;VALUE=[(0;0)(0;x)(10;10)]", "ERROR: ExecuteCmd polygon \"[(0;0)(0;x)(10;10)]\" not valid: "},
      {"SET;OBJECT=ROI;NUMBER=2;VALUE=nothing", ""},
      {"SET;OBJECT=ROI;VALUE=nothing", ""},
      {"DELETEALL;X=1", ""},
      {"GET;OBJECT=COUNT;X=1", ""},
  };
  // The whole list is compared as text, so an empty entry left behind by a refused SET or ADD
  // would show up too.
  const std::string before = List().SaveToText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Cleared per row, so that the message count below covers this command alone.
    errors.clear();
    EXPECT_FALSE(Cmd(*tool, c.command));
    EXPECT_EQ(List().SaveToText(), before);
    ASSERT_FALSE(errors.empty());
    if (*c.error) {
      ASSERT_EQ(errors.size(), 1u);  // the index error ends the command
      // A substring search, because the rows ending in "not valid: " give only the part before the
      // reason.
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
  }
}

TEST_P(PolygonCommandsTest, PolygonFileStaysInsideTheConfigurationFolder) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zyl_polygon_cmd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  list->BasePath = dir.string();
  EXPECT_FALSE(tool->LoadPathFile(""));
  EXPECT_FALSE(tool->SavePathFile(""));
  ASSERT_TRUE(tool->SavePathFile("lines.txt"));
  // Emptied between saving and loading, so the polygon found afterwards can only come from the
  // file.
  List().Clear();
  ASSERT_TRUE(tool->LoadPathFile("lines.txt"));
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List().GetPoints(0).size(), 3u);
  EXPECT_THROW(tool->LoadPathFile("../outside.txt"), std::runtime_error);
  EXPECT_THROW(tool->SavePathFile("/tmp/absolute.txt"), std::runtime_error);
  EXPECT_THROW(tool->LoadPathFile("missing.txt"), std::runtime_error);
  // None of the refused loads above may have touched the list.
  EXPECT_EQ(List().Count(), 1);

  // a configuration whose file cannot be read at start-up keeps its stored polygons
  tool->SetText("Pathfile", "missing.txt");
  tool->SetParam("ReadFileAtStartup", 1);
  // The XML carries the polygons as well as the file name and the start-up flag, which gives the
  // copy something to keep when the file fails.
  const std::string xml = test::SaveToolsXml(*list);
  TChecker other;
  std::vector<std::string> messages;
  // The folder and the handlers are set before loading, since the polygon file is read, and its
  // failure reported, during LoadToolsXml.
  other.BasePath = dir.string();
  other.OnError = [&](void*, const std::string& t) { messages.push_back(t); };
  other.OnWarning = other.OnError;
  test::LoadToolsXml(other, xml);
  auto* copy = dynamic_cast<TPolygonToolBase*>(other.GetTool(0));
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Polygons().Count(), 1);
  EXPECT_EQ(copy->Polygons().GetPoints(0).size(), 3u);
  bool told = false;
  // Other messages are allowed; one naming the file is enough, whether it came as an error or as a
  // warning.
  for (const std::string& m : messages) told = told || m.find("Error reading file: missing.txt") != std::string::npos;
  EXPECT_TRUE(told);
  // a readable one replaces them
  std::ofstream(dir / "two.txt") << "[(1;1)(1;9)(9;9)][(2;2)(2;8)(8;8)]";
  tool->SetText("Pathfile", "two.txt");
  TChecker third;
  third.BasePath = dir.string();
  test::LoadToolsXml(third, test::SaveToolsXml(*list));
  // The stored list has one polygon and the file two, so a count of 2 proves that the file won.
  EXPECT_EQ(dynamic_cast<TPolygonToolBase*>(third.GetTool(0))->Polygons().Count(), 2);
  std::filesystem::remove_all(dir);
}

TEST_P(PolygonCommandsTest, APipeAnOversizedOrAMalformedPolygonFileIsRefusedWithItsText) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zyl_polygon_file_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  list->BasePath = dir.string();
  const std::string good = List().GetPolygonsText();
  // Opening a pipe for reading normally blocks until a writer appears, and none does here: a
  // loader that opened it plainly would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // never waited on
  // One byte over the limit. The temporary stream closes at the end of the statement, so the file
  // is complete before it is loaded.
  std::ofstream(dir / "big.txt", std::ios::binary) << std::string(kMaxPolygonFileBytes + 1, ' ');
  // The first polygon is valid and only the second malformed, so a loader that took over polygons
  // as it parsed them would change the list.
  std::ofstream(dir / "bad.txt", std::ios::binary) << "[(1;1)(1;9)(9;9)][(0;0)!0;10)(10;10)]";
  std::filesystem::create_directories(dir / "folder");
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"fifo", "Cannot open file \"fifo\": not a regular file"},
      {"folder", "Cannot open file \"folder\": not a regular file"},
      {"big.txt", "File \"big.txt\" is too large"},
      {"bad.txt", "File \"bad.txt\" holds no valid polygon list (polygon 2: "},
  };
  for (const auto& c : cases) {
    // If nothing is thrown, this text stays and fails the prefix check below with a readable
    // message.
    std::string thrown = "(nothing thrown)";
    try {
      tool->LoadPathFile(c.name);
    } catch (const std::exception& e) {
      thrown = e.what();
    }
    EXPECT_EQ(thrown.rfind(c.text, 0), 0u) << thrown;
    EXPECT_EQ(List().GetPolygonsText(), good) << c.name;
  }
  // The polygon text is 17 characters long, so the padding brings the file to exactly the limit,
  // which is still accepted.
  std::ofstream(dir / "fits.txt", std::ios::binary) << "[(0;0)(0;5)(5;5)]" + std::string(kMaxPolygonFileBytes - 17, ' ');
  ASSERT_TRUE(tool->LoadPathFile("fits.txt"));
  EXPECT_EQ(List().GetPoints(0).size(), 3u);
  // The triangle from SetUp also has three corners, but its third has 30 here; the 5 shows that
  // the file was taken.
  EXPECT_EQ(List().GetPoints(0)[2].x, 5.0f);

  // read at start-up: reported, the stored polygons stay
  tool->SetText("Pathfile", "fifo");
  tool->SetParam("ReadFileAtStartup", 1);
  TChecker other;
  std::vector<std::string> messages;
  other.BasePath = dir.string();
  other.OnError = [&](void*, const std::string& t) { messages.push_back(t); };
  other.OnWarning = other.OnError;
  test::LoadToolsXml(other, test::SaveToolsXml(*list));
  auto* copy = dynamic_cast<TPolygonToolBase*>(other.GetTool(0));
  ASSERT_TRUE(copy);
  // Compared with the current list, which now holds the triangle from fits.txt and no longer the
  // one in good.
  EXPECT_EQ(copy->Polygons().GetPolygonsText(), List().GetPolygonsText());
  bool told = false;
  for (const std::string& m : messages)
    told = told || m.find("Error reading file: fifo (Cannot open file \"fifo\": not a regular file)") != std::string::npos;
  EXPECT_TRUE(told);
  std::filesystem::remove_all(dir);
}

// Five names and four tests make 20 runs. A name added here must belong to a class derived from
// TPolygonToolBase, as the fixture and the dynamic_casts rely on it.
INSTANTIATE_TEST_SUITE_P(Tools, PolygonCommandsTest, ::testing::Values("TPolygonMatch", "TPolygonMatch2", "TPolygonMatch3",
                                                                  "TPolyLineEdgeFaults2", "TPolyLineEdgeFaults"));

}  // namespace
}  // namespace zyl
