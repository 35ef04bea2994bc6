/*
 * Draws small scenes with known gaps, runs TPolyLineGapFinder over them and compares its numbers,
 * texts and overlay items with what was drawn. Points are (row;column): x runs down the image and
 * y across it. The base fixture creates the tool gf and feeds it lines through the ADD command; a
 * test then sets parameters, executes and reads the results by name. Two fixtures build on it: one
 * gives the tool list a temporary folder for definition files, the other an image cache whose
 * picture the clipboard adjustment works on.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "checker/PolygonFile.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/segment/GapScenes.h"
#include "tests/tools/segment/SegmentFixture.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "views/Overlay.h"

namespace zyl::segtest {
namespace {

using test::RunCmd;

class GapFinderTest : public TSegmentFixture {
 protected:
  void SetUp() override {
    TSegmentFixture::SetUp();
    gf = Add<TPolyLineGapFinder>("TPolyLineGapFinder", "GF");
    // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use gf
    // without checking it.
    ASSERT_TRUE(gf);
  }
  // A refused command fails the test but ends only this helper, since ASSERT_TRUE returns from the
  // function it stands in; the calling test goes on with the lines it has.
  void Line(const std::string& points) { ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=" + points)); }
  std::string Text(const char* name) {
    std::string s;
    bool valid = false;
    gf->GetStringValue(name, s, valid);
    return s;
  }
  TPolyLineGapFinder* gf = nullptr;
};

TEST_F(GapFinderTest, ABrightGapInADarkLine) {
  Line("[(50;10)(50;190)]");
  // Along row 50 the line meets four edges: light to dark at column 20, dark to light at 90, light
  // to dark at 110 and dark to light at 180. Polarity 1 takes the light stretch 90 to 110, one
  // gap; polarity 2 takes the dark stretches 20 to 90 and 110 to 180, two gaps; polarity 0 also
  // comes to two.
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{90, 110}}));
  struct {
    int polarity;
    int gaps;
  } cases[] = {{1, 1}, {2, 2}, {0, 2}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.polarity);
    gf->P.Set("Polarity", c.polarity);
    ASSERT_TRUE(Run(*gf, image)) << Status(*gf);
    EXPECT_EQ(R(*gf, "Gaps"), c.gaps);
    EXPECT_EQ(R(*gf, "MaxGapPathIndex"), 1);
  }
  // The loop ended on polarity 0, so the run that finds the bright gap alone is repeated before
  // its details are read: columns 90 to 110 give the length 20 and the centre (50, 100).
  gf->P.Set("Polarity", 1);
  ASSERT_TRUE(Run(*gf, image));
  EXPECT_NEAR(R(*gf, "MaxGapLength"), 20, 1.0);
  const std::vector<XYf> centres = Centres(Text("GapCenters"));
  ASSERT_EQ(centres.size(), 1u) << Text("GapCenters");
  EXPECT_NEAR(centres[0].x, 50, 0.5);
  EXPECT_NEAR(centres[0].y, 100, 0.5);
  EXPECT_EQ(Text("GapCenters").rfind("((", 0), 0u);
  EXPECT_EQ(test::CountOverlayItems(*gf, "Gap"), 1);
  EXPECT_EQ(test::CountOverlayItems(*gf, "Path.1"), 1);
}

TEST_F(GapFinderTest, AlternatingEdgesGiveTwoGapsInBothSearches) {
  // bright gaps of 2 px in a thin line: long search with polarity 1, short search without blobs
  Line("[(50;10)(50;190)]");
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{60, 62}, {130, 132}}));
  gf->P.Set("Polarity", 1);
  ASSERT_TRUE(gf->Execute(image));
  EXPECT_EQ(R(*gf, "Gaps"), 2);
  EXPECT_EQ(Centres(Text("GapCenters")).size(), 2u);
  // The tool keeps its parameters between runs, so the long search has to be switched off before
  // the short one is counted alone.
  gf->P.Set("LongSearch", 0);
  gf->P.Set("ShortSearch", 1);
  gf->P.Set("ShortPolarity", 1);
  gf->P.Set("ResampleCount", 0);
  ASSERT_TRUE(Run(*gf, image));
  EXPECT_EQ(R(*gf, "Gaps"), 2);
  EXPECT_EQ(Text("GapCenters"), "()");  // short gaps give no centre text
  EXPECT_EQ(test::CountOverlayItems(*gf, "ShortGap"), 2);
  // the maximum length is measured in pixels: a shorter one leaves no gap
  gf->P.Set("ShortLength", 1);
  ASSERT_TRUE(gf->Execute(image));
  EXPECT_EQ(R(*gf, "Gaps"), 0);
}

TEST_F(GapFinderTest, ShortGapsConfirmedByBlobs) {
  Line("[(50;10)(50;190)]");
  // a gap of 3 px: a bright patch of 5 resampled lines by 2 samples
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{60, 63}}));
  gf->P.Set("LongSearch", 0);
  gf->P.Set("ShortSearch", 1);
  gf->P.Set("ShortPolarity", 1);
  // The patch covers about 5 by 2 = 10 samples, so a MinBlobArea of 500 rejects it. AllowSmall
  // lets the small blob pass without counting it, so the minimum count still refuses the gap until
  // ActiveMinBlobCount is 0 as well. With MaxBlobCount 0 the one good blob is already too many.
  struct {
    const char* what;
    std::vector<std::pair<const char*, double>> set;
    int gaps;
  } cases[] = {
      {"bright blob across the line", {}, 1},
      {"blobs must be darker", {{"Above", 0}}, 0},
      {"the blob too small", {{"MinBlobArea", 500}}, 0},
      {"too small but allowed, then none counted", {{"MinBlobArea", 500}, {"AllowSmall", 1}}, 0},
      {"too small, allowed, no minimum count", {{"MinBlobArea", 500}, {"AllowSmall", 1}, {"ActiveMinBlobCount", 0}}, 1},
      {"at most none", {{"ActiveMaxBlobCount", 1}, {"MaxBlobCount", 0}}, 0},
      {"the brightest samples", {{"BlobThreshold", 100}}, 1},
      {"a threshold above 100 counts as 100", {{"BlobThreshold", 120}}, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tool for each case keeps one case's settings out of the next.
    auto* t = Add<TPolyLineGapFinder>("TPolyLineGapFinder", "G" + std::to_string(list.Count()));
    t->Polygons.Assign(gf->Polygons);
    for (const char* k : {"LongSearch", "ShortSearch", "ShortPolarity"}) t->P.Set(k, gf->F(k));
    for (auto& [k, v] : c.set) t->P.Set(k, v);
    ASSERT_TRUE(t->Execute(image));
    EXPECT_EQ(R(*t, "Gaps"), c.gaps);
    EXPECT_GE(test::CountOverlayItems(*t, "TraceLines"), 1);
  }
  // the first blob check stores the threshold back within 0 … 100
  for (const auto& [set, stored] : {std::pair{120.0, 100.0}, {-5.0, 0.0}, {70.0, 70.0}}) {
    auto* t = Add<TPolyLineGapFinder>("TPolyLineGapFinder", "G" + std::to_string(list.Count()));
    t->Polygons.Assign(gf->Polygons);
    t->P.Set("LongSearch", 0);
    t->P.Set("ShortSearch", 1);
    t->P.Set("BlobThreshold", set);
    ASSERT_TRUE(t->Execute(image));
    EXPECT_FLOAT_EQ(t->F("BlobThreshold"), stored) << set;
  }
}

TEST_F(GapFinderTest, ListsWithoutUsableLines) {
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{90, 110}}));
  // an empty list fails and sets nothing
  EXPECT_FALSE(gf->Execute(image));
  double v;
  bool valid = true;
  gf->GetFloatValue("Gaps", v, valid);
  EXPECT_FALSE(valid);
  // inactive lines only: no gap, and the tool passes
  Line("[(50;10)(50;190)]");
  gf->Polygons.SetActive(0, false);
  ASSERT_TRUE(gf->Execute(image));
  EXPECT_EQ(R(*gf, "Gaps"), 0);
  EXPECT_EQ(Text("GapCenters"), "()");
  EXPECT_EQ(R(*gf, "MaxGapLength"), 0);
  EXPECT_EQ(R(*gf, "MaxGapPathIndex"), 0);
  // a line of one point is reported by number, the others still searched
  gf->Polygons.SetPolygonText(0, "[(50;20)]");
  gf->Polygons.SetActive(0, true);
  Line("[(50;10)(50;190)]");
  gf->P.Set("Polarity", 1);
  ASSERT_TRUE(gf->Execute(image));
  // Execute succeeds although the first line is broken; the status tells of it. Paths are numbered
  // from 1 and the broken line keeps its number, so the gap lies on path 2.
  EXPECT_EQ(Status(*gf), "Path description syntax error, path 1");
  EXPECT_EQ(R(*gf, "Gaps"), 1);
  EXPECT_EQ(R(*gf, "MaxGapPathIndex"), 2);
  EXPECT_FALSE(gf->Execute(nullptr));
  EXPECT_EQ(Status(*gf), "Bad image pointer");
}

TEST_F(GapFinderTest, ALineLeavingTheImageIsSearchedPieceByPiece) {
  // a line out of the image and back in: each piece finds its gap
  Line("[(50;20)(50;95)(150;95)(150;98)(50;98)(50;190)]");
  // The image has rows 0 to 99, so the detour to row 150 lies outside. That cuts the line into one
  // piece along columns 20 to 95, holding the gap 60 to 70, and one along 98 to 190, holding the
  // gap 130 to 140; each piece draws its own Path.1 item.
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{60, 70}, {130, 140}}));
  gf->P.Set("Polarity", 1);
  ASSERT_TRUE(Run(*gf, image));
  EXPECT_EQ(R(*gf, "Gaps"), 2);
  EXPECT_EQ(test::CountOverlayItems(*gf, "Path.1"), 2);
}

TEST_F(GapFinderTest, CustomSettingsOfALineReplaceTheTools) {
  Line("[(50;10)(50;190)]");
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{90, 110}}));
  gf->P.Set("Polarity", 1);
  // the same settings but a threshold no edge reaches
  floatArr custom = {4, 1, 0, 3, 0, 500, 1, 1, 0, 3, 0, 5, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  gf->Polygons.SetCustomTrace(0, custom);
  ASSERT_TRUE(gf->Execute(image));
  EXPECT_EQ(R(*gf, "Gaps"), 0);
  // Entry 5 is the threshold. The drawn step is 200 - 40 = 160 grey levels, which 500 shuts out
  // and 10 lets through. The tool's own parameters are the same in both runs, so the new count
  // comes from the line's settings alone.
  custom[5] = 10;
  gf->Polygons.SetCustomTrace(0, custom);
  ASSERT_TRUE(gf->Execute(image));
  EXPECT_EQ(R(*gf, "Gaps"), 1);
}

TEST_F(GapFinderTest, ALineTheLibraryRefusesIsSkippedAndTheToolListPassesTheTool) {
  Line("[(50;10)(50;190)]");
  Line("[(50;10)(50;190)]");
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{90, 110}}));
  gf->P.Set("Polarity", 1);
  // a smoothing the first line's profile cannot take: that line is given up, the second searched
  floatArr custom = {4, 1, 0, 0, 0, 10, 1, 1, 0, 3, 0, 5, 0, 3};
  gf->Polygons.SetCustomTrace(0, custom);
  ASSERT_TRUE(list.ExecuteTool(*gf, image, true)) << Status(*gf);
  // front() of an empty vector would be undefined, but gtest evaluates the streamed message only
  // when the check has failed, and then there is an entry.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(gf->State(), toolstate::Executed);
  EXPECT_EQ(R(*gf, "Gaps"), 1);
  EXPECT_EQ(R(*gf, "MaxGapPathIndex"), 2);
}

TEST_F(GapFinderTest, BadStepsAreReportedNotRaised) {
  Line("[(50;10)(50;190)]");
  void* image = Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{90, 110}}));
  // Execute has to turn the exception into a false return and a status text; one that escaped
  // would fail the test. 1e-9 is positive, so a mere sign check would not catch it.
  for (double step : {0.0, -1.0, 1e-9}) {
    gf->P.Set("Step", step);
    EXPECT_FALSE(gf->Execute(image));
    EXPECT_EQ(Status(*gf).rfind("EXCEPTION: ", 0), 0u) << Status(*gf);
  }
}

TEST_F(GapFinderTest, CommandsActionsAndTheTypeRegistration) {
  EXPECT_EQ(CheckerClassList().GetId("TPolyLineGapFinder"), 49);
  EXPECT_EQ(CheckerClassList().GetGroup("TPolyLineGapFinder"), 5);
  EXPECT_EQ(CheckerClassList().GetId("TCircleSegmentor"), 153);
  EXPECT_EQ(CheckerClassList().GetGroup("TCircleSegmentor"), 0);
  EXPECT_EQ(CheckerClassList().GetId("TRectangleSegmentor"), 154);
  EXPECT_EQ(CheckerClassList().GetGroup("TRectangleSegmentor"), 5);
  // the base's "Set ROI", then ten "Set polygon", ten "Clear polygon" and "Adjust polygon"
  ASSERT_EQ(gf->Actions().size(), 22u);
  // Index 0 is the base's action, so polygon n sits at index n for setting and at n + 10 for
  // clearing: 10 and 20 both belong to polygon 10, whose shortcut digit is 0.
  EXPECT_EQ(gf->Actions()[1].Caption, "Set polygon 1");
  EXPECT_EQ(gf->Actions()[1].Command, "SET;OBJECT=ROI;NUMBER=1;SOURCE=CLIPBOARD");
  EXPECT_EQ(gf->Actions()[10].ShortCut, "Ctrl+0");
  EXPECT_EQ(gf->Actions()[11].Command, "CLEAR;OBJECT=ROI;NUMBER=1");
  EXPECT_EQ(gf->Actions()[20].ShortCut, "Ctrl+Shift+0");
  EXPECT_EQ(gf->Actions()[21].Command, "ClipboardWizard");
  EXPECT_EQ(gf->Actions()[21].ShortCut, "Ctrl+Shift+W");
  EXPECT_FALSE(RunCmd(*gf, "SET;OBJECT=ROI;VALUE=[(1;2)(3;4)];NUMBER=-2"));
  EXPECT_EQ(gf->Polygons.Count(), 0);
  EXPECT_TRUE(RunCmd(*gf, "ClipboardWizard"));
}

// ---- settings and the definition file ----

class GapFinderFileTest : public GapFinderTest {
 protected:
  void SetUp() override {
    GapFinderTest::SetUp();
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    folder = std::filesystem::temp_directory_path() / ("zyl_gap_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    list.BasePath = folder.string();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    GapFinderTest::TearDown();
  }
  std::filesystem::path folder;
};

TEST_F(GapFinderFileTest, TheDefinitionFileIsReadFromInsideTheFolderOnly) {
  Line("[(50;10)(50;190)]");
  Line("{(1;2)(3;4)(5;6)}");
  ASSERT_TRUE(gf->SavePathFile("lines.txt"));
  EXPECT_FALSE(gf->SavePathFile(""));
  ASSERT_TRUE(RunCmd(*gf, "DELETEALL"));
  ASSERT_TRUE(gf->LoadPathFile("lines.txt"));
  ASSERT_EQ(gf->Polygons.Count(), 2);
  EXPECT_EQ(gf->Polygons.GetPoints(1).size(), 3u);
  EXPECT_FALSE(gf->LoadPathFile(""));
  // An empty name just returns false, while a name that leads out of the folder, by .. or as an
  // absolute path, or to no file at all, throws.
  for (const char* bad : {"../outside.txt", "/etc/passwd", "missing.txt"}) EXPECT_THROW(gf->LoadPathFile(bad), std::runtime_error) << bad;
  // a file beyond the size limit
  {
    std::ofstream big(folder / "big.txt", std::ios::binary);
    big << std::string(TPolyLineGapFinder::MaxPathFileBytes + 10, ' ');
  }
  EXPECT_THROW(gf->LoadPathFile("big.txt"), std::runtime_error);
  EXPECT_EQ(gf->Polygons.Count(), 2);
}

TEST_F(GapFinderFileTest, APipeAnOversizedOrAMalformedFileIsRefusedWithItsTextAndTheLinesStay) {
  Line("[(50;10)(50;190)]");
  Line("{(1;2)(3;4)(5;6)}");
  // The text of the two lines before any load. Comparing it after each refusal shows that the list
  // changes only once the whole file has been accepted: bad.txt starts with a valid polygon, and
  // not even that one may get in.
  const std::string good = gf->Polygons.GetPolygonsText();
  const auto thrown = [&](const char* name) -> std::string {
    try {
      gf->LoadPathFile(name);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(nothing thrown)";
  };
  // a pipe of that name is never waited on
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // a file one byte over the limit, and one that just fits
  {
    std::ofstream big(folder / "big.txt", std::ios::binary);
    big << std::string(kMaxPolygonFileBytes + 1, ' ');
    std::ofstream bad(folder / "bad.txt", std::ios::binary);
    bad << "[(1;1)(1;2)][(0;0)!0;10)(10;10)]";
  }
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"fifo", "Cannot open file \"fifo\": not a regular file"},
      {"big.txt", "File \"big.txt\" is too large"},
      {"bad.txt", "File \"bad.txt\" holds no valid polygon list (polygon 2: "},
  };
  // Opening a pipe for reading normally blocks until a writer comes, so a load that skipped the
  // file type check would hang here instead of failing.
  for (const auto& c : cases) {
    EXPECT_EQ(thrown(c.name).rfind(c.text, 0), 0u) << thrown(c.name);
    EXPECT_EQ(gf->Polygons.GetPolygonsText(), good) << c.name;
  }
  {
    // The polygon text is 12 characters long, so with kMaxPolygonFileBytes - 12 spaces the file
    // has exactly the largest size allowed. The spaces add no polygon, and the load replaces the
    // two old lines, so the count is 1.
    std::ofstream fits(folder / "fits.txt", std::ios::binary);
    fits << "[(0;0)(0;5)]" + std::string(kMaxPolygonFileBytes - 12, ' ');
  }
  ASSERT_TRUE(gf->LoadPathFile("fits.txt"));
  EXPECT_EQ(gf->Polygons.Count(), 1);
  // at start-up the pipe is reported and the load goes on with the stored lines
  TVrkXXInifile store("Tools");
  gf->WriteConfig(store, "GF");
  // Set after WriteConfig, which writes the tool's own settings to the same section and could
  // overwrite these two.
  store.WriteBool("GF", "ReadFileAtStartup", true);
  store.WriteString("GF", "Pathfile", "fifo");
  std::vector<std::string> notes;
  list.OnError = [&](void*, const std::string& t) { notes.push_back(t); };
  list.OnWarning = list.OnError;
  gf->ReadConfig(store, "GF");
  EXPECT_EQ(gf->Polygons.Count(), 1);
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes.back().find("Error reading file: fifo (Cannot open file \"fifo\": not a regular file)"), std::string::npos)
      << notes.back();
}

TEST_F(GapFinderFileTest, SettingsReadBackAndTheFileAtStartupIsReportedWhenItFails) {
  Line("[(50;10)(50;190)]");
  gf->P.Set("ShortLength", 4.5);
  gf->P.SetText("Selection", "1-3");
  TVrkXXInifile store("Tools");
  gf->WriteConfig(store, "GF");
  auto* t = Add<TPolyLineGapFinder>("TPolyLineGapFinder", "GF2");
  t->ReadConfig(store, "GF");
  EXPECT_FLOAT_EQ(t->F("ShortLength"), 4.5f);
  EXPECT_EQ(t->P.S("Selection"), "1-3");
  EXPECT_EQ(t->Polygons.Count(), 1);
  EXPECT_TRUE(t->OffsetsFixed);
  // an older "Path" text replaces the list once; offsets that are not 0 are not fixed
  store.WriteString("GF", "Path", "[(1;1)(2;2)][(3;3)(4;4)(5;5)]");
  store.WriteFloat("GF", "OffsetX", 2);
  t->ReadConfig(store, "GF");
  EXPECT_EQ(t->Polygons.Count(), 2);
  EXPECT_FALSE(store.ValueExists("GF", "Path"));
  EXPECT_FALSE(t->OffsetsFixed);
  // a file outside the folder, read at start-up: reported, the stored lines stay
  store.WriteBool("GF", "ReadFileAtStartup", true);
  store.WriteString("GF", "Pathfile", "../lines.txt");
  std::vector<std::string> warnings;
  list.OnWarning = [&](void*, const std::string& w) { warnings.push_back(w); };
  EXPECT_NO_THROW(t->ReadConfig(store, "GF"));
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("Error reading file: ../lines.txt"), std::string::npos) << warnings.back();
  // One line again, not two: the Path text was used up by the read before, so this one falls back
  // on the line that WriteConfig stored, and the failed file leaves it alone.
  EXPECT_EQ(t->Polygons.Count(), 1);
}

// ---- the polygon adjustment ----

class GapWizardTest : public GapFinderTest {
 protected:
  void SetUp() override {
    GapFinderTest::SetUp();
    scene = std::make_unique<TCachedScene>(list);
  }
  void TearDown() override {
    // The scene's destructor takes the image cache away from the list, so it has to run while the
    // list still exists, before the base cleans up.
    scene.reset();
    GapFinderTest::TearDown();
  }
  void Show(const cv::Mat& m) { scene->Show(m); }
  std::string Message() {
    TOverlay* o = gf->Overlay();
    auto* t = o ? dynamic_cast<TOverlayText*>(o->FindItem("message")) : nullptr;
    return t ? t->text : std::string();
  }
  std::unique_ptr<TCachedScene> scene;
};

// The edge-pair mode fits both edges of the line and takes their middle.
TEST_F(GapWizardTest, ARoughPolygonSnapsOntoTheLine) {
  struct {
    int differentiation;
    double thickness, tolerance;
  } cases[] = {{1, 5, 0.5}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.differentiation);
    Show(DrawL(c.thickness));
    gf->P.Set("WDifferentiation", c.differentiation);
    // drawn 3 px off the line, the corner 4 px off
    gf->CopyText("{(37;30)(44;146)(120;153)}");
    // The clipboard carries the polygon both ways: the wizard reads the drawn one from it and
    // writes the adjusted one back, which PasteRoiPoints then parses.
    ASSERT_TRUE(gf->ClipboardWizard()) << Message();
    int kind = -1;
    XYfArr pts;
    ASSERT_TRUE(gf->PasteRoiPoints(kind, pts));
    ASSERT_EQ(pts.size(), 3u);
    // The first arm is 5 px thick around row 40, with edges at 37.5 and 42.5 whose middle is 40;
    // the other arm gives column 150 in the same way. End points are checked only across their
    // arm, since the band runs on past them and nothing fixes them along it.
    EXPECT_NEAR(pts[0].x, 40, c.tolerance);
    EXPECT_NEAR(pts[1].x, 40, c.tolerance);
    EXPECT_NEAR(pts[1].y, 150, c.tolerance);
    EXPECT_NEAR(pts[2].y, 150, c.tolerance);
    EXPECT_EQ(Message(), "Polygon adjusted: 3 of 3 points");
    EXPECT_TRUE(SameXYfArr(gf->AdjustedPolygon, pts));
  }
}

// The centre-line mode (differentiation 2) keeps the one edge nearest each trace line's middle:
// a step edge 3 px beside the drawn segment.
TEST_F(GapWizardTest, TheCentreLineModeSnapsOntoAStepEdge) {
  cv::Mat m(120, 160, CV_8U, cv::Scalar(40));
  m(cv::Rect(0, 0, 160, 63)).setTo(200);  // bright rows 0 … 62, the step between rows 62 and 63
  Show(m);
  gf->P.Set("WDifferentiation", 2);
  gf->CopyText("{(59.5;20)(59.5;140)}");
  ASSERT_TRUE(gf->ClipboardWizard()) << Message();
  EXPECT_EQ(Message(), "Polygon adjusted: 2 of 2 points");
  XYfArr pts;
  int kind = -1;
  ASSERT_TRUE(gf->PasteRoiPoints(kind, pts));
  ASSERT_EQ(pts.size(), 2u);
  // The segment was drawn at row 59.5, 3 px from the step at 62.5. A tolerance of half that
  // distance fails points that were left where they were.
  for (const XYf& p : pts) EXPECT_NEAR(p.x, 62.5, 1.5);
}

TEST_F(GapWizardTest, ANearlyStraightVertexIsDropped) {
  Show(DrawL());
  gf->CopyText("{(39;30)(41;90)(39;140)}");
  // All three points fit onto row 40, so the middle one no longer makes a corner. The message
  // counts after it is gone: 2 of 2, not 2 of 3.
  ASSERT_TRUE(gf->ClipboardWizard());
  XYfArr pts;
  int kind = -1;
  ASSERT_TRUE(gf->PasteRoiPoints(kind, pts));
  EXPECT_EQ(pts.size(), 2u);
  EXPECT_EQ(Message(), "Polygon adjusted: 2 of 2 points");
}

TEST_F(GapWizardTest, OneTraceLineAdjustsNothingAndWritesThePolygonBack) {
  Show(DrawL());
  gf->P.Set("WTraceLineCount", 1);
  // the middle point of a straight run goes, the rest is written back as it was drawn
  gf->CopyText("{(37;30)(37;90)(37;146)(120;153)}");
  errors.clear();
  // The wizard returns true although its message says the adjustment failed: the result tells that
  // a polygon was written back, not that it was moved.
  EXPECT_TRUE(gf->ClipboardWizard());
  EXPECT_EQ(Message(), "Polygon adjustment failed");
  EXPECT_TRUE(errors.empty()) << errors.front();
  XYfArr pts;
  int kind = -1;
  ASSERT_TRUE(gf->PasteRoiPoints(kind, pts));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_TRUE(test::NearXY(pts[1], {37, 146}, 1e-3));
  EXPECT_TRUE(SameXYfArr(gf->AdjustedPolygon, pts));
}

TEST_F(GapWizardTest, NothingToAdjust) {
  // no image cache image, or fewer than two points: nothing happens
  gf->CopyText("{(37;30)(44;146)}");
  // The polygon is good here and only the picture is missing; below it is the other way round, and
  // the clipboard must keep its text.
  EXPECT_FALSE(gf->ClipboardWizard());
  Show(DrawL());
  gf->CopyText("{(37;30)}");
  EXPECT_FALSE(gf->ClipboardWizard());
  EXPECT_EQ(gf->PasteText(), "{(37;30)}");
}

}  // namespace
}  // namespace zyl::segtest
