// The segment tools behind a reference tool whose unit is two pixels: sizes are read, and
// positions and lengths reported, in that unit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "checker/DynVar.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/segment/GapScenes.h"
#include "tests/tools/segment/SegmentFixture.h"
#include "tools/geometry/ChangeReference.h"
#include "tools/geometry/GeometryToolsRegistration.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/RectangleSegmentor.h"

namespace zyl::segtest {
namespace {

using test::RunCmd;

// Runs the circle, rectangle and gap tools on drawn scenes whose measures are known in pixels,
// each behind one shared reference tool of scale 2. SetUp puts that reference in the list, Behind
// appends a segment tool and ties it to the reference, and RunAll then executes the list from
// front to back. Settings go in as half the pixel size, and the results are expected back as half
// the drawn positions and lengths.
class ScaledReferenceTest : public TSegmentFixture {
 protected:
  void SetUp() override {
    TSegmentFixture::SetUp();
    ASSERT_TRUE(RegisterGeometryTools());
    // Index 0 keeps the reference ahead of the tools that Add appends later, so RunAll executes it
    // before the tools that depend on it.
    cr = dynamic_cast<TChangeReference*>(list.AddTool(0, "TChangeReference", "CR"));
    ASSERT_TRUE(cr);
    cr->Scale->Constant = 2;  // a point at (x, y) units lies at (2x, 2y) pixels
    cr->UseCenter->Constant = false;
    cr->Centered->Constant = false;
  }
  template <class T>
  T* Behind(const char* cls, const char* name) {
    // On an unknown class or a wrong type Add records a failure and returns null, which is passed
    // on; callers assert the pointer before they use it.
    T* t = Add<T>(cls, name);
    if (t) t->SetReference(cr);
    return t;
  }
  // Every tool in order through the list's execution.
  void RunAll(void* image) {
    for (int i = 0; i < list.Count(); ++i) list.ExecuteTool(*list.GetTool(i), image, true);
  }
  static double Value(const TCustomCheckerTool& t, const char* base, int k) {
    // Result names count from 1, so a caller with a zero-based index passes k + 1.
    return R(t, TCustomCheckerTool::IndexedName(base, k));
  }
  static XYf Centre(const TCustomCheckerTool& t, int k) { return Pt(t, TCustomCheckerTool::IndexedName("Center", k)); }
  TChangeReference* cr = nullptr;
};

TEST_F(ScaledReferenceTest, CircleSizesAndResultsInUnits) {
  const std::vector<TDisk> disks = {{40.3, 50.7, 15}, {120.8, 140.1, 15}};
  auto* cs = Behind<TCircleSegmentor>("TCircleSegmentor", "CS");
  ASSERT_TRUE(cs);
  cs->P.Set("WholePicture", 1);
  cs->P.Set("Diameter", 15);  // 30 pixels
  cs->P.Set("DiameterRange", 5);
  cs->P.Set("SortOrder", 3);
  RunAll(Arr(DrawDisks(180, 200, disks)));
  // A wrong count ends the test here, before the loop reads results by number. Result k + 1 is
  // compared with disk k, so the results must come in the order of the disks.
  ASSERT_EQ(R(*cs, "Count"), disks.size()) << Status(*cs);
  for (size_t k = 0; k < disks.size(); ++k) {
    SCOPED_TRACE(k);
    const XYf c = Centre(*cs, static_cast<int>(k) + 1);
    // The first disk, drawn at (40.3, 50.7), is expected at (20.15, 25.35); the tolerance of 0.3
    // units is 0.6 pixels.
    EXPECT_NEAR(c.x, disks[k].x / 2, 0.3);
    EXPECT_NEAR(c.y, disks[k].y / 2, 0.3);
    EXPECT_NEAR(Value(*cs, "Diameter", static_cast<int>(k) + 1), 15, 0.3);
  }
}

TEST_F(ScaledReferenceTest, RectangleSizesAndResultsInUnits) {
  auto* rs = Behind<TRectangleSegmentor>("TRectangleSegmentor", "RS");
  ASSERT_TRUE(rs);
  rs->P.Set("WholePicture", 1);
  rs->P.Set("Length", 20);  // 40 x 20 pixels
  rs->P.Set("Width", 10);
  rs->P.Set("LengthRange", 3);
  rs->P.Set("WidthRange", 3);
  rs->P.Set("MinDistance", 7.5);
  rs->P.Set("PMMinDistance", 7.5);
  rs->P.Set("EdgeMatchType", 1);  // the scale is fitted, so the sides are measured
  RunAll(Arr(DrawRectangle(100, 120, 50.3, 60.7, 40, 20, 30)));
  ASSERT_EQ(R(*rs, "Count"), 1) << Status(*rs);
  // Expected centre: (25.15, 30.35) units, within half a pixel.
  EXPECT_NEAR(Centre(*rs, 1).x, 50.3 / 2, 0.25);
  EXPECT_NEAR(Centre(*rs, 1).y, 60.7 / 2, 0.25);
  EXPECT_NEAR(Value(*rs, "Length", 1), 20, 0.25);
  EXPECT_NEAR(Value(*rs, "Width", 1), 10, 0.25);
}

TEST_F(ScaledReferenceTest, GapLinesAndLengthsInUnits) {
  auto* gf = Behind<TPolyLineGapFinder>("TPolyLineGapFinder", "GF");
  ASSERT_TRUE(gf);
  ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=[(25;5)(25;95)]"));  // row 50, columns 10 to 190
  gf->P.Set("Polarity", 1);
  RunAll(Arr(DrawBrokenLine(100, 200, 50, 20, 180, 5, {{90, 110}})));
  ASSERT_EQ(R(*gf, "Gaps"), 1) << Status(*gf);
  EXPECT_NEAR(R(*gf, "MaxGapLength"), 10, 0.5);  // 20 pixels
  std::string text;
  bool valid = false;
  gf->GetStringValue("GapCenters", text, valid);
  const std::vector<XYf> centres = Centres(text);
  // Guards the access to the first element below, as the text may hold no point.
  ASSERT_EQ(centres.size(), 1u) << text;
  // The gap from column 90 to 110 has its middle at column 100, which is 50 units; row 50 is 25
  // units.
  EXPECT_NEAR(centres[0].x, 25, 0.25);
  EXPECT_NEAR(centres[0].y, 50, 0.25);
}

}  // namespace
}  // namespace zyl::segtest
