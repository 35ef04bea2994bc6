/*
 * Tests a finder that looks for a circle around each of several centres, taken from a list of
 * polygons. SetUp gives each test a fresh tool with a search ring of 5 to 25 pixels. One test
 * draws two discs, runs the tool and reads back counts and texts with one entry per centre. The
 * other edits the polygon list through text commands, then passes the settings through a
 * configuration store to a second tool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/MultiArcFinder.h"

namespace zyl::edgetest {
namespace {

class MultiArcFinderTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<TMultiArcFinder>("TMultiArcFinder", "MAF");
    // A fatal failure here makes the test framework skip the test body, so no test goes on with a
    // null tool.
    ASSERT_TRUE(f);
    f->InnerRange = 5;
    f->OuterRange = 25;
    f->GoodPoints = 20;
  }
  std::string Text(const std::string& name) {
    std::string s;
    bool valid;
    f->GetStringValue(name, s, valid);
    return s;
  }
  double R(const std::string& name) { return f->GetResultFloat(name); }
  TMultiArcFinder* f = nullptr;
};

// Dark discs at the first and third centre, none at the second.
TEST_F(MultiArcFinderTest, CountsAndTexts) {
  void* img = Draw(80, 200, [](double i, double j) {
    const double d1 = std::hypot(i - 40, j - 40), d3 = std::hypot(i - 40.5, j - 160.5);
    return std::min(Step(d1 - 12.5), Step(d3 - 15.25));
  });
  f->Polygons().Add();
  // Points are (row;column). From the middle centre the nearest rims are 60 - 12.5 = 47.5 and
  // about 60.5 - 15.25 = 45.25 pixels away, so its ring, ending at 25, meets no edge.
  f->Polygons().SetPolygonText(0, "[(40;40)(40;100)(40.5;160.5)]");
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_EQ(R("OKCount"), 2);
  EXPECT_EQ(R("ErrorCount"), 1);
  EXPECT_EQ(R("TotalCount"), 3);
  // A mixed result leaves both flags at 0: one centre failed, yet not all did.
  EXPECT_EQ(R("AllOK"), 0);
  EXPECT_EQ(R("AllError"), 0);
  EXPECT_EQ(Text("OKIndex"), "(1,0,1,)");
  EXPECT_EQ(Text("AllRadii").substr(0, 5), "(12.5");
  // A centre without a circle keeps its place with a 0, so the entries stay aligned with the
  // centres.
  EXPECT_NE(Text("AllRadii").find(",0,15.2"), std::string::npos) << Text("AllRadii");
  EXPECT_EQ(Text("AllCenters").substr(0, 12), "((40,40),(0,") << Text("AllCenters");
  EXPECT_NEAR(R("MinRadius"), 12.5, 0.05);
  EXPECT_NEAR(R("MaxRadius"), 15.25, 0.05);
  EXPECT_EQ(R("MaxFittedPoints"), 36);
  // an inactive polygon contributes nothing; no circle at all
  f->Polygons().SetActive(0, false);
  f->Polygons().Add();
  f->Polygons().SetPolygonText(1, "[(40;100)]");
  // Finding no circle still counts as a successful run, whereas the emptied list below makes
  // Execute fail.
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(R("TotalCount"), 1);
  EXPECT_EQ(R("AllError"), 1);
  EXPECT_EQ(R("MaxRadius"), 0);
  f->Polygons().Clear();
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "No centers defined");
}

TEST_F(MultiArcFinderTest, PolygonCommands) {
  f->Polygons().Add();
  std::string answer;
  // NUMBER counts from 1, GetPoints from 0. Setting number 3 in a list of one polygon grows the
  // list to three.
  TZylCmd set("SET;OBJECT=ROI;NUMBER=3;VALUE=[(1;2)(3;4)(5;6)]");
  ASSERT_TRUE(f->ExecuteCmd(set, answer));
  EXPECT_EQ(f->Polygons().Count(), 3);
  EXPECT_EQ(f->Polygons().GetPoints(2).size(), 3u);
  TZylCmd count("GET;OBJECT=COUNT");
  ASSERT_TRUE(f->ExecuteCmd(count, answer));
  EXPECT_EQ(answer, "3");
  errors.clear();
  TZylCmd zero("GET;OBJECT=ROI;NUMBER=0");
  EXPECT_FALSE(f->ExecuteCmd(zero, answer));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"0\" out of range"), std::string::npos) << errors.back();
  TZylCmd bad("CLEAR;OBJECT=ROI;NUMBER=x");
  EXPECT_FALSE(f->ExecuteCmd(bad, answer));
  EXPECT_NE(errors.back().find("ERROR: ExecuteCmd index \"x\" not valid"), std::string::npos);
  // a malformed points text: reported, the list keeps its centres
  const std::string kept = f->Polygons().SaveToText();
  for (const char* command : {"SET;OBJECT=ROI;VALUE=[(0;0)!0;10)(10;10)]", "SET;OBJECT=ROI;NUMBER=2;VALUE=[(0;0)!0;10)(10;10)]",
                              "ADD;OBJECT=ROI;VALUE=[(0;0)!0;10)(10;10)]"}) {
    errors.clear();
    TZylCmd malformed(command);
    EXPECT_FALSE(f->ExecuteCmd(malformed, answer)) << command;
    ASSERT_FALSE(errors.empty()) << command;
    EXPECT_NE(errors.back().find("ERROR: ExecuteCmd polygon \"[(0;0)!0;10)(10;10)]\" not valid: "), std::string::npos)
        << errors.back();
    EXPECT_EQ(f->Polygons().SaveToText(), kept) << command;
  }
  // CLEAR empties the polygon but keeps its slot, which is why the ADD below brings the count to
  // 4.
  TZylCmd clear("CLEAR;OBJECT=ROI;NUMBER=3");
  ASSERT_TRUE(f->ExecuteCmd(clear, answer));
  EXPECT_TRUE(f->Polygons().GetPoints(2).empty());
  TZylCmd add("ADD;OBJECT=ROI;VALUE={(7;8)}");
  ASSERT_TRUE(f->ExecuteCmd(add, answer));
  EXPECT_EQ(f->Polygons().Count(), 4);
  TVrkXXInifile store("Tools");
  f->WriteConfig(store, "T");
  auto* g = Add<TMultiArcFinder>("TMultiArcFinder", "G");
  g->ReadConfig(store, "T");
  EXPECT_EQ(g->Polygons().Count(), 4);
  EXPECT_EQ(g->GoodPoints, 20);
  TZylCmd all("DELETEALL");
  ASSERT_TRUE(g->ExecuteCmd(all, answer));
  EXPECT_EQ(g->Polygons().Count(), 0);
  // twenty of its own after the inherited "Set ROI"
  ASSERT_EQ(f->Actions().size(), 21u);
  EXPECT_EQ(f->Actions()[1].Caption, "Set polygon 1");
  EXPECT_EQ(f->Actions()[1].Command, "SET;OBJECT=ROI;NUMBER=1;SOURCE=CLIPBOARD");
  // The tenth polygon takes the 0 key, here for setting it and with Shift, at index 20, for
  // clearing it.
  EXPECT_EQ(f->Actions()[10].ShortCut, "Ctrl+0");
  EXPECT_EQ(f->Actions()[20].Caption, "Clear polygon 10");
  EXPECT_EQ(f->Actions()[20].ShortCut, "Ctrl+Shift+0");
}

}  // namespace
}  // namespace zyl::edgetest
