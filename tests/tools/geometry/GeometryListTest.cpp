// The geometry tools as members of a tool list: registry entries, a stored tool set that
// loads and runs, references that go with their targets, and reference systems in a chain.
#include "GeometryFixture.h"

#include "checker/DynVar.h"
#include "tools/geometry/CenterLineFromLines.h"
#include "tools/geometry/CircleCircleIntersect.h"
#include "tools/geometry/CircleLineIntersect.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/MoveLine.h"
#include "tools/geometry/MovePoint.h"
#include "tools/geometry/MovePolygon.h"
#include "tools/geometry/NearestPointOnLine.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PointDistanceTool.h"
#include "tools/geometry/PointFromLines.h"
#include "tools/geometry/PointOnLine.h"
#include "tools/geometry/PolarLine.h"

namespace zyl::geotest {

// Tools under test are added behind the fixture's source tool src and take its results through
// PointRef, LineRef and CircleRef. A test sets the fields of src, calls Run and reads computed
// values back by result name, so values given to src count only from the next Run on.
class GeometryListTest : public GeometryFixture {};

TEST_F(GeometryListTest, RegistryEntries) {
  const struct {
    const char* cls;
    int id;
    const char* group;
  } entries[] = {{"TLineFromPoints", 31, "Geometry"},        {"TCenterLineFromLines", 64, "Geometry"},
                 {"TNormalLine", 68, "Geometry"},            {"TPolarLine", 27, "Geometry"},
                 {"TPointFromLines", 29, "Geometry"},        {"TNearestPointOnLine", 28, "Geometry"},
                 {"TPointOnLine", 30, "Geometry"},           {"TPointDistanceTool", 26, "Geometry"},
                 {"TCircleCircleIntersect", 124, "Geometry"}, {"TCircleLineIntersect", 123, "Geometry"},
                 {"TMovePolygon", 134, "Geometry"},          {"TMovePoint", 135, "Geometry"},
                 {"TMoveLine", 136, "Geometry"},             {"TChangeReference", 83, "Reference"},
                 {"TMoveReference", 10, "Reference"},        {"TScaleReference", 11, "Reference"},
                 {"TModifyReference", 131, "Reference"},     {"TChangeLineReference", 32, "Reference"},
                 {"TChangePointReference", 33, "Reference"}, {"TLineReference", 69, "Reference"},
                 {"TPointLineReference", 12, "Reference"}};
  // The configuration frame class is expected to be the class name with Config appended, so
  // TMovePoint has to give TMovePointConfig. A tool that breaks this naming fails here even with
  // the right id and group.
  for (const auto& e : entries) {
    SCOPED_TRACE(e.cls);
    EXPECT_EQ(CheckerClassList().GetId(e.cls), e.id);
    EXPECT_EQ(ToolGroupOfClass(e.cls), e.group);
    EXPECT_EQ(CheckerClassList().ConfigFrameClassOf(e.cls), std::string(e.cls) + "Config");
  }
}

TEST_F(GeometryListTest, StoredToolSetLoadsAndRuns) {
  auto* lfp = Add<TLineFromPoints>("TLineFromPoints", "LFP");
  lfp->Point1 = PointRef("P1");
  lfp->Point2 = PointRef("P2");
  auto* cl = Add<TCenterLineFromLines>("TCenterLineFromLines", "CL");
  cl->Line1 = LineRef("L1");
  cl->Line2 = LineRef("L2");
  cl->EndType = 2;
  cl->Relative = false;
  cl->LengthValue->Constant = 4;
  // Start takes its value from Src.N instead of a constant. N gets -0.5 only after loading, so the
  // start point expected below also proves that the link was stored and resolved again.
  cl->Start->SetLinkedItem(list.FindResultItem("Src.N"));
  auto* nl = Add<TNormalLine>("TNormalLine", "NL");
  nl->BaseLine = LineRef("L1");
  nl->Type = 3;
  nl->ExternalPoint = PointRef("P2");
  auto* pol = Add<TPointOnLine>("TPointOnLine", "POL");
  pol->Line = LineRef("L1");
  // Unit 1 counts Position as a length: 2 on the line from (0, 0) along (0, 10) gives (0, 2),
  // while a fraction of the line would give (0, 20).
  pol->Unit->Constant = 1;
  pol->Position->Constant = 2;
  auto* cc = Add<TCircleCircleIntersect>("TCircleCircleIntersect", "CC");
  cc->Circle1 = CircleRef("C1");
  cc->Circle2 = CircleRef("C2");
  auto* cli = Add<TCircleLineIntersect>("TCircleLineIntersect", "CLI");
  cli->Circle = CircleRef("C1");
  cli->Line = LineRef("L1");
  auto* mp = Add<TMovePoint>("TMovePoint", "MP");
  mp->Point = PointRef("P1");
  mp->Translation->X->Constant = 1.5f;
  auto* mpg = Add<TMovePolygon>("TMovePolygon", "MPG");
  mpg->Polygon->Constant = "[(0;0)(1;0)(1;1)]";

  const std::string xml = Save();
  EXPECT_NE(xml.find("Parameter1"), std::string::npos);
  EXPECT_NE(xml.find("Circle1Result"), std::string::npos);
  EXPECT_NE(xml.find("ExternalToolParameter"), std::string::npos);
  EXPECT_NE(xml.find("StartVI"), std::string::npos);
  Load(xml);
  ASSERT_NE(src, nullptr);
  // gtest evaluates the streamed part only when the check fails, so errors.front() is not called
  // on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();

  // Tools are looked up by name again, because pointers taken before Load are not reused after it.
  // The cast gives null both for a missing tool and for one of another class.
  auto* lfp2 = dynamic_cast<TLineFromPoints*>(list.FindTool("LFP"));
  auto* cl2 = dynamic_cast<TCenterLineFromLines*>(list.FindTool("CL"));
  auto* nl2 = dynamic_cast<TNormalLine*>(list.FindTool("NL"));
  auto* pol2 = dynamic_cast<TPointOnLine*>(list.FindTool("POL"));
  auto* cc2 = dynamic_cast<TCircleCircleIntersect*>(list.FindTool("CC"));
  auto* cli2 = dynamic_cast<TCircleLineIntersect*>(list.FindTool("CLI"));
  auto* mp2 = dynamic_cast<TMovePoint*>(list.FindTool("MP"));
  auto* mpg2 = dynamic_cast<TMovePolygon*>(list.FindTool("MPG"));
  ASSERT_TRUE(lfp2 && cl2 && nl2 && pol2 && cc2 && cli2 && mp2 && mpg2);
  EXPECT_EQ(cl2->EndType, 2);
  EXPECT_FALSE(cl2->Relative);
  EXPECT_EQ(nl2->Type, 3);
  EXPECT_EQ(nl2->ExternalPoint.Tool, src);
  EXPECT_TRUE(cl2->DependsOn(src));

  src->P1 = {0, 0};
  src->P2 = {3, 4};
  src->L1 = {{0, 0}, {0, 10}};
  src->L2 = {{10, 0}, {0, 10}};
  src->N = -0.5;
  src->C1 = {0, 0, 5};
  src->C2 = {8, 0, 5};
  Run();
  EXPECT_NEAR(Float(*lfp2, "Length"), 5, 1e-4);
  // The lines at x = 0 and x = 10 have their centre line at (5, 0). Start counts in multiples of
  // the length, so -0.5 * 4 shifts the start by -2 along the line.
  const Lin2f c = Line(*cl2, "Value");
  EXPECT_TRUE(Near(c.p, {5, -2}));  // linked Start −0.5, absolute length 4
  EXPECT_TRUE(Near(c.d, {0, 4}));
  EXPECT_TRUE(Near(Line(*nl2, "Value").p, {3, 4}));
  EXPECT_TRUE(Near(Point(*pol2, "Point"), {0, 2}));
  EXPECT_EQ(Float(*cc2, "Count"), 2);
  EXPECT_EQ(Float(*cli2, "Count"), 2);
  EXPECT_TRUE(Near(Point(*mp2, "Point"), {1.5f, 0}));
  EXPECT_TRUE(mpg2->ReferenceValid);
}

TEST_F(GeometryListTest, MissingResultsAreReportedOnLoad) {
  auto* lfp = Add<TLineFromPoints>("TLineFromPoints", "LFP");
  lfp->Point1 = PointRef("P1");
  auto* cc = Add<TCircleCircleIntersect>("TCircleCircleIntersect", "CC");
  cc->Circle1 = CircleRef("C1");
  cc->Circle2 = CircleRef("C2");
  std::string xml = Save();
  // Rename the stored results so that they name nothing.
  for (const char* from : {"\"P1\"", "\"C2\""}) {
    // substr(1, 2) takes the bare name out of the quotes, so the search is for >P1< or >C2<, and
    // at + 1 steps over the bracket. ZZ is as long as the name it replaces, and only the first
    // match is renamed.
    const size_t at = xml.find(std::string(">") + std::string(from).substr(1, 2) + "<");
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at + 1, 2, "ZZ");
  }
  errors.clear();
  Load(xml);
  auto* lfp2 = dynamic_cast<TLineFromPoints*>(list.FindTool("LFP"));
  auto* cc2 = dynamic_cast<TCircleCircleIntersect*>(list.FindTool("CC"));
  ASSERT_TRUE(lfp2 && cc2);
  // An unresolved point reference shows as a negative Index, an unresolved circle reference as a
  // null Tool. Circle1 of the same tool still resolves, so one bad name does not drop its
  // neighbour.
  EXPECT_LT(lfp2->Point1.Index, 0);
  EXPECT_FALSE(lfp2->DependsOn(src));
  EXPECT_EQ(cc2->Circle2.Tool, nullptr);
  EXPECT_EQ(cc2->Circle1.Tool, src);
  auto has = [this](const std::string& text) {
    for (const std::string& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Configuration error for tool LFP, result Src.ZZ not found"));
  EXPECT_TRUE(has("Configuration error: result \"Src.ZZ\" not found"));
}

TEST_F(GeometryListTest, DeletedSourceClearsReferences) {
  auto* pfl = Add<TPointFromLines>("TPointFromLines", "PFL");
  pfl->Line1 = LineRef("L1");
  pfl->Line2 = LineRef("L2");
  auto* mp = Add<TMovePoint>("TMovePoint", "MP");
  mp->Point = PointRef("P1");
  ASSERT_TRUE(pfl->DependsOn(src));
  list.DeleteTool(list.IndexOf(src));
  // The fixture's pointer would still name the deleted tool, so it is cleared by hand; the
  // references in the other tools have to be cleared by the list.
  src = nullptr;
  EXPECT_EQ(pfl->Line1.Tool, nullptr);
  EXPECT_EQ(pfl->Line2.Tool, nullptr);
  EXPECT_EQ(mp->Point.Tool, nullptr);
  Run();
  EXPECT_FALSE(pfl->ReferenceValid);
  EXPECT_EQ(Status(*pfl), "");
}

TEST_F(GeometryListTest, ReferenceChainAndResultSystem) {
  // A frame at (10, 10) with its x axis along the columns.
  auto* lfp = Add<TLineFromPoints>("TLineFromPoints", "LFP");
  lfp->Point1 = PointRef("P1");
  lfp->Point2 = PointRef("P2");
  src->P1 = {10, 10};
  src->P2 = {10, 20};
  auto* mp = Add<TMovePoint>("TMovePoint", "MP");
  mp->Point = PointRef("P1");
  // The first call makes the tool work in the frame of lfp, the second makes it publish its
  // results in that frame. P1 is the frame's origin, so it reads as (0, 0) there, and the
  // translation of 2 gives (2, 0).
  mp->SetReference(lfp);
  mp->SetResultReference(lfp);
  mp->Translation->X->Constant = 2;  // along the frame's x axis
  auto* pd = Add<TPointDistanceTool>("TPointDistanceTool", "PD");
  pd->Point1 = PointRef("P1");
  pd->Point2 = list.FindPointItem("MP", "Point", false);
  Run();
  ASSERT_TRUE(lfp->ReferenceValid);
  EXPECT_NEAR(Float(*lfp, "Angle"), 90, 1e-4);
  ASSERT_TRUE(mp->ReferenceValid);
  EXPECT_TRUE(Near(Point(*mp, "Point"), {2, 0}, 1e-4));  // in the frame
  // Read back in pixels by a tool without Reference: two pixels down the columns.
  ASSERT_TRUE(pd->ReferenceValid);
  // The moved point is (2, 0) in a frame turned by 90 degrees at (10, 10), which is (10, 12) in
  // pixels. Mixing up the two systems would give a different distance from P1.
  EXPECT_NEAR(Float(*pd, "Distance"), 2, 1e-4);
  EXPECT_TRUE(Near(Line(*pd, "Line").d, {0, 2}, 1e-4));
}

}  // namespace zyl::geotest
