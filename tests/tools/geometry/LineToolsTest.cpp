// Line construction tools on inputs of an earlier tool, with known answers.
#include "GeometryFixture.h"

#include "checker/DynVar.h"
#include "tools/geometry/CenterLineFromLines.h"
#include "tools/geometry/LineFromPoints.h"
#include "tools/geometry/NormalLine.h"
#include "tools/geometry/PolarLine.h"

namespace zyl::geotest {

namespace {

// Reads a line result together with its full-circle angle and validity; the end point and length
// are dropped. The line starts as NaN, so a getter that leaves it unwritten cannot pass a later
// comparison by accident.
Lin2f LineEx(TCustomCheckerTool& t, const std::string& name, double* angle = nullptr, bool* valid = nullptr) {
  Lin2f l{{kNaN, kNaN}, {kNaN, kNaN}};
  XYf end{};
  double length = 0, a = 0;
  bool v = false;
  t.GetLineExValue(name, l, end, length, a, v);
  if (angle) *angle = a;
  if (valid) *valid = v;
  return l;
}

}  // namespace

// The tests feed points and lines from src into one construction tool and check the published
// line, its validity, the status text and the origin of the new system. Tools are reused across
// table rows, so a row has to set every parameter that another row changes.
class LineToolsTest : public GeometryFixture {};

TEST_F(LineToolsTest, LineFromPointsTable) {
  auto* t = Add<TLineFromPoints>("TLineFromPoints", "LFP");
  t->Point1 = PointRef("P1");
  t->Point2 = PointRef("P2");
  struct Case {
    // Two angles are expected because they differ in sense: the result Angle folds opposite
    // directions together, while fullAngle keeps the direction. From (10, 0) to (0, 0) the
    // direction is (-10, 0), which is 180 degrees in full and 0 when folded.
    XYf p1, p2;
    bool ok;
    double length, angle, fullAngle;
    const char* status;
  } cases[] = {
      {{10, 0}, {0, 0}, true, 10, 0, 180, ""},  // toward smaller rows: folded angle 0, full 180
      {{0, 0}, {0, 5}, true, 5, 90, 90, ""},
      {{0, 0}, {3, -4}, true, 5, -53.1301, -53.1301, ""},
      {{2, 2}, {2, 2}, false, 0, 0, 0, "Invalid input parameter"},       // coincident points
      {{kNaN, 0}, {1, 1}, false, 0, 0, 0, "Invalid input parameter"},    // not a number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " -> " << c.p2.x << "," << c.p2.y);
    src->P1 = c.p1;
    src->P2 = c.p2;
    Run();
    EXPECT_EQ(t->ReferenceValid, c.ok);
    EXPECT_EQ(Status(*t), c.status);
    ExpectNoNaN(*t);
    bool valid = false;
    double full = 0;
    Lin2f l = LineEx(*t, "Line", &full, &valid);
    EXPECT_EQ(valid, c.ok);
    if (!c.ok) {
      EXPECT_TRUE(IsIdentity(t->ChildSystem));  // the incoming system stays
      continue;
    }
    EXPECT_NEAR(Float(*t, "Length"), c.length, 1e-4);
    EXPECT_NEAR(Float(*t, "Angle"), c.angle, 1e-3);
    EXPECT_NEAR(full, c.fullAngle, 1e-3);
    EXPECT_TRUE(Near(l.p, c.p1));
    EXPECT_TRUE(Near(Origin(*t), c.p1));
  }
  // The published x axis for (10,0)->(0,0) points toward larger rows.
  src->P1 = {10, 0};
  src->P2 = {0, 0};
  Run();
  // ChildSystem leads from pixels into the frame, so its inverse shows the frame's axes in pixels.
  // An axis that followed the full direction of 180 degrees would give -1 in m[0] instead of 1.
  const M33f inv = InvertMatrix33(t->ChildSystem);
  EXPECT_NEAR(inv.m[0], 1, 1e-6);
  EXPECT_NEAR(inv.m[1], 0, 1e-6);
}

TEST_F(LineToolsTest, LineFromPointsSilentWithoutInputs) {
  auto* t = Add<TLineFromPoints>("TLineFromPoints", "LFP");
  t->Point1 = PointRef("P1");
  Run();  // second point unset
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
  // With both points chosen, the remaining obstacle is the source that does not run. An input that
  // is absent stays silent, whereas coincident or NaN points give a status text.
  t->Point2 = PointRef("P2");
  src->P2 = {1, 1};
  src->Runs = false;  // referenced tool without a valid result
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "");
}

TEST_F(LineToolsTest, CenterLineTable) {
  auto* t = Add<TCenterLineFromLines>("TCenterLineFromLines", "CL");
  t->Line1 = LineRef("L1");
  t->Line2 = LineRef("L2");
  // p and d are the expected start and direction. LengthValue is a factor or an absolute length
  // depending on relative, and start counts in multiples of the resulting length: factor 0.5 on a
  // line of 10 gives 5, and start 1 then moves it from (5, 0) to (5, 5).
  struct Case {
    Lin2f l1, l2;
    int endType;
    bool relative;
    float length, start;
    XYf p, d;
  } cases[] = {
      {{{0, 0}, {0, 10}}, {{10, 0}, {0, 10}}, 0, true, 1, 0, {5, 0}, {0, 10}},
      {{{0, 0}, {0, 10}}, {{10, 0}, {0, 10}}, 1, true, 1, 0, {5, 0}, {0, 10}},
      {{{0, 0}, {0, 10}}, {{10, 0}, {0, 10}}, 2, true, 1, 0, {5, 0}, {0, 10}},
      // antiparallel line 2: reversed first
      {{{0, 0}, {0, 10}}, {{10, 10}, {0, -10}}, 0, true, 1, 0, {5, 0}, {0, 10}},
      {{{0, 0}, {0, 10}}, {{10, 10}, {0, -10}}, 1, true, 1, 0, {5, 0}, {0, 10}},
      {{{0, 0}, {0, 10}}, {{10, 10}, {0, -10}}, 2, true, 1, 0, {5, 10}, {0, -10}},
      // absolute: a segment of length 4 centred on A
      {{{0, 0}, {0, 10}}, {{10, 0}, {0, 10}}, 0, false, 4, -0.5f, {5, -2}, {0, 4}},
      // relative half length from the middle
      {{{0, 0}, {0, 10}}, {{10, 0}, {0, 10}}, 1, true, 0.5f, 1, {5, 5}, {0, 5}},
      // collinear lines: the crossing of the end lines is undefined, a finite line results
      {{{0, 0}, {0, 10}}, {{0, 20}, {0, 10}}, 0, true, 1, 0, {0, 10}, {0, 10}},
      // lines from one start point
      {{{0, 0}, {10, 10}}, {{0, 0}, {10, -10}}, 0, true, 1, 0, {0, 0}, {10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "end type " << c.endType << " l2 " << c.l2.p.x << "," << c.l2.p.y);
    src->L1 = c.l1;
    src->L2 = c.l2;
    t->EndType = c.endType;
    t->Relative = c.relative;
    t->LengthValue->Constant = c.length;
    t->Start->Constant = c.start;
    Run();
    ExpectNoNaN(*t);
    bool valid = false;
    Lin2f v = LineEx(*t, "Value", nullptr, &valid);
    ASSERT_TRUE(valid);
    EXPECT_TRUE(Near(v.p, c.p));
    EXPECT_TRUE(Near(v.d, c.d));
    EXPECT_TRUE(Near(Origin(*t), c.p));
  }
}

TEST_F(LineToolsTest, CenterLineRefusesZeroDirection) {
  auto* t = Add<TCenterLineFromLines>("TCenterLineFromLines", "CL");
  t->Line1 = LineRef("L1");
  t->Line2 = LineRef("L2");
  src->L1 = {{0, 0}, {0, 0}};
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  ExpectNoNaN(*t);
}

TEST_F(LineToolsTest, CenterLineFollowsLinkedLength) {
  auto* t = Add<TCenterLineFromLines>("TCenterLineFromLines", "CL");
  t->Line1 = LineRef("L1");
  t->Line2 = LineRef("L2");
  src->L1 = {{0, 0}, {0, 10}};
  src->L2 = {{10, 0}, {0, 10}};
  src->N = 0.5;
  // The length now comes from Src.N. Relative is not set in this test, and the expected direction
  // shows that it applies: 0.5 * 10 = 5.
  t->LengthValue->SetLinkedItem(list.FindResultItem("Src.N"));
  EXPECT_TRUE(t->DependsOn(src));
  Run();
  EXPECT_TRUE(Near(Line(*t, "Value").d, {0, 5}));
}

TEST_F(LineToolsTest, NormalLineTable) {
  auto* t = Add<TNormalLine>("TNormalLine", "NL");
  t->BaseLine = LineRef("L1");
  t->ExternalPoint = PointRef("P1");
  src->L1 = {{0, 0}, {10, 0}};
  src->P1 = {3, 7};
  // Types 0, 1 and 2 start the normal at the start, middle and end of the base line, type 3 at the
  // external point itself and not at its foot on the line. The direction (10, 0) turns into (0,
  // 10), keeping its length while the factor is 1.
  struct Case {
    int type;
    bool relative;
    float length, start;
    bool ok;
    XYf p, d;
    const char* status;
  } cases[] = {
      {0, true, 1, 0, true, {0, 0}, {0, 10}, ""},
      {1, true, 1, 0, true, {5, 0}, {0, 10}, ""},
      {2, true, 1, 0, true, {10, 0}, {0, 10}, ""},
      {3, true, 1, 0, true, {3, 7}, {0, 10}, ""},
      {1, false, 20, -0.5f, true, {5, -10}, {0, 20}, ""},  // centred on the midpoint
      {0, true, 0, 0, false, {}, {}, ""},                   // length 0: silent false
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " length " << c.length);
    t->Type = c.type;
    t->Relative = c.relative;
    t->LengthValue->Constant = c.length;
    // In the absolute case the start moves by -0.5 * 20 = -10 from the midpoint (5, 0), so the
    // normal reaches equally far to both sides.
    t->Start->Constant = c.start;
    Run();
    EXPECT_EQ(t->ReferenceValid, c.ok);
    EXPECT_EQ(Status(*t), c.status);
    ExpectNoNaN(*t);
    if (!c.ok) continue;
    Lin2f v = Line(*t, "Value");
    EXPECT_TRUE(Near(v.p, c.p));
    EXPECT_TRUE(Near(v.d, c.d));
    EXPECT_TRUE(Near(Origin(*t), c.p));
  }
}

TEST_F(LineToolsTest, NormalLineFailures) {
  auto* t = Add<TNormalLine>("TNormalLine", "NL");
  t->BaseLine = LineRef("L1");
  src->L1 = {{0, 0}, {10, 0}};
  // ExternalPoint matters only for type 3. Once the type is back to 0, the unset point no longer
  // makes the tool fail.
  t->Type = 3;  // external point not chosen
  Run();
  EXPECT_FALSE(t->ReferenceValid);
  EXPECT_EQ(Status(*t), "Invalid input parameter");
  t->Type = 0;
  // The source is executed by hand because Run is bypassed here to pass a null image; the tool
  // under test is then called directly for its return value.
  src->Execute(nullptr);
  EXPECT_FALSE(t->Execute(nullptr));  // no image
  EXPECT_EQ(Status(*t), "Bad image pointer");
  src->L1 = {{0, 0}, {0, 0}};
  Run();
  EXPECT_EQ(Status(*t), "Invalid input parameter");
}

TEST_F(LineToolsTest, PolarLineTable) {
  auto* t = Add<TPolarLine>("TPolarLine", "PL");
  t->Line = LineRef("L1");
  // The angle keeps the full direction: (-1, 0) gives 180, where the Angle of TLineFromPoints
  // folds it to 0. Length is that of the direction vector, so (3, -4) gives 5.
  struct Case {
    XYf d;
    bool ok;
    double length, angle;
  } cases[] = {{{-1, 0}, true, 1, 180}, {{0, 2}, true, 2, 90}, {{3, -4}, true, 5, -53.1301},
               {{0, 0}, false, 0, 0}, {{kNaN, 1}, false, 0, 0}};
  for (const Case& c : cases) {
    src->L1 = {{1, 1}, c.d};
    Run();
    EXPECT_EQ(t->ReferenceValid, c.ok);
    ExpectNoNaN(*t);
    if (!c.ok) {
      EXPECT_EQ(Status(*t), "Invalid input parameter");
      continue;
    }
    EXPECT_NEAR(Float(*t, "Length"), c.length, 1e-4);
    EXPECT_NEAR(Float(*t, "Angle"), c.angle, 1e-3);
    // This tool only measures, so a valid result still leaves the system unchanged.
    EXPECT_TRUE(IsIdentity(t->ChildSystem));
  }
}

TEST_F(LineToolsTest, LinesDrawTheirOverlayItems) {
  auto* t = Add<TLineFromPoints>("TLineFromPoints", "LFP");
  t->Point1 = PointRef("P1");
  t->Point2 = PointRef("P2");
  src->P2 = {4, 4};
  Run();
  ASSERT_NE(t->Overlay(), nullptr);
  EXPECT_EQ(CountItems(*t, "line"), 1);
  EXPECT_EQ(CountItems(*t, "ChildAxes"), 1);
}

}  // namespace zyl::geotest
