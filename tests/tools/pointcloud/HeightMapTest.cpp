// Height maps and mapping back: the grey values of the nearest surface for every view line
// and side, the cell rule and the filters, the map's geometry and "MAPTO3D" (mirrored maps
// too), and the map-to-3D tool's point, line and polygon.
#include "PointCloudFixture.h"
#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "tools/pointcloud/ExtractMap3D.h"

namespace zyl::pc3dtest {
namespace {

// Publishes a 2D point "Q", a 2D line "L" and a point list "Poly" in pixels.
class TSource2D : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TPc3dTestSource2D";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    AddPointResult("Q", "Q", 2, "");
    AddLineResult("L", "L", 2, "");
    AddXYArrayResult("Poly", "Poly", 2, "");
  }
  bool Execute(void*) override {
    SetPointValue("Q", Q);
    SetLineValue("L", L);
    SetXYArrayValue("Poly", Poly);
    ReferenceValid = true;
    return true;
  }
  XYf Q{0, 0};
  Lin2f L{{0, 0}, {0, 0}};
  XYfArr Poly;
};

class HeightMapTest : public PointCloudFixture {
 protected:
  void SetUp() override {
    PointCloudFixture::SetUp();
    static const bool once = RegisterCheckerTool(9952, ToolClassOf<TSource2D>(), 0);
    (void)once;
  }
  TExtractMap3D* AddMap(int rows = 10, int cols = 10) {
    AddSlot("map");
    auto* t = Add<TExtractMap3D>("Map");
    t->Destination->Constant = "map";
    t->OutSize->X->Constant = rows;
    t->OutSize->Y->Constant = cols;
    t->ViewLineType->Constant = 2;  // along z, looking down
    return t;
  }
  const void* Map() { return ImageArray("map"); }
  int At(int r, int c) { return matrRow<uint8_t>(Map(), r)[c]; }
  static std::string Ask(TExtractMap3D& t, XYZf q) {
    std::string answer;
    EXPECT_TRUE(test::RunCmd(t, "MAPTO3D;Value=" + XYZfToStr(q, 6, ';'), &answer));
    return answer;
  }
};

TEST_F(HeightMapTest, FlatCloudFromAboveAndTheDynamicFilter) {
  // A 20 × 20 patch at z = 0 in the middle of a 100 × 100 box mapped to 50 × 50 (2 units a
  // pixel): rows and columns 15 … 34 covered, holes every 4th point filled, far pixels 0.
  std::vector<XYZf> pts;
  for (int i = -20; i < 20; ++i)
    for (int j = -20; j < 20; ++j)
      if ((i + j) % 4 != 0) pts.push_back({float(i) + 0.5f, float(j) + 0.5f, 0});
  UseCloud(pts);
  TExtractMap3D* t = AddMap(50, 50);
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  EXPECT_EQ(Float(*t, "PointCount"), pts.size());
  EXPECT_NEAR(Float(*t, "HeightStep"), 100.0 / 256, 1e-6);
  EXPECT_NEAR(Float(*t, "HeightOffset"), -50, 1e-6);
  // z = 0 lies halfway: value 128, near points bright so 255 − 128.
  for (int r = 16; r < 34; ++r)
    for (int c = 16; c < 34; ++c) EXPECT_EQ(At(r, c), 127) << r << "," << c;
  EXPECT_EQ(At(5, 5), 0);
  EXPECT_EQ(At(45, 20), 0);
  // Far bright: the grey value turns.
  t->OutputValues->Constant = 1;
  Run();
  EXPECT_EQ(At(20, 20), 128);
}

TEST_F(HeightMapTest, NearestPointInACellAndBothSides) {
  // Two points in one cell at z = 10 and z = −10, one alone elsewhere.
  UseCloud({{0.2f, 0.2f, 10}, {0.1f, 0.1f, -10}, {30, 30, 20}});
  TExtractMap3D* t = AddMap();
  t->DynamicFilter->Constant = false;
  t->FilterSize->X->Constant = 0;
  t->FilterSize->Y->Constant = 0;
  t->AcceptType->Constant = 1;
  t->MinAcceptCount->Constant = 1;
  Run();
  ASSERT_TRUE(t->ReferenceValid) << Status(*t);
  // Looking down, z = 10 is nearer: v = 256 − 60·2.56 = 102.4 → written 255 − 102 = 153.
  EXPECT_EQ(At(5, 5), 153);
  // Looking up, z = −10 is nearer: v = 256 − 40·2.56 = 153.6 → 154, not inverted; the rows
  // mirror top to bottom.
  t->ViewDirection->Constant = 1;
  Run();
  EXPECT_EQ(At(10 - 1 - 5, 5), 154);
  // The lone point: mirrored row, inverted grey.
  t->ViewDirection->Constant = 0;
  Run();
  const int down = At(8, 8);
  t->ViewDirection->Constant = 1;
  Run();
  EXPECT_EQ(At(1, 8), 255 - down);
}

TEST_F(HeightMapTest, ViewLinesNearAndFarAndGeometry) {
  // A point near the viewer and one far, for each kind of view line; "Near" makes the near
  // one brighter, "Far" the far one.
  UseCloud({{10, 0, 0}, {-10, 0, 0}});
  TExtractMap3D* t = AddMap(11, 11);
  src->L1 = {{-50, 0, 0}, {100, 0, 0}};  // along +x
  struct Case {
    int type;
    std::function<void()> set;
    XYZf nearPoint;
  } cases[] = {
      // From the line's end looking back to its start: the viewer sits at +x.
      // From the line's middle, looking from its start to its end: the viewer sits at −x.
      {0, [&] { t->Line = LineRef("L1"); t->LineEnd->Constant = 1; t->LineDirection->Constant = 0; }, {-10, 0, 0}},
      // Explicit: from (−60, 0, 0) looking along +x, the box 60 ahead.
      {1, [&] { t->Start->X->Constant = -60; t->Dir->X->Constant = 100; t->Dir->Z->Constant = 0; t->Center->Z->Constant = 60; },
       {-10, 0, 0}},
      // Along the x axis looking towards −x: the viewer at +x.
      {2, [&] { t->ParallelAxis->Constant = 0; t->ViewDirection->Constant = 0; t->Center->Z->Constant = 0; }, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    t->ViewLineType->Constant = c.type;
    c.set();
    for (int values : {0, 1}) {
      t->OutputValues->Constant = values;
      Run();
      ASSERT_TRUE(t->ReferenceValid) << c.type << ": " << Status(*t);
      // Both points fall on the box axis: the cell rule keeps the nearer one.
      int brightest = 0;
      for (int r = 0; r < 11; ++r)
        for (int col = 0; col < 11; ++col) brightest = std::max(brightest, At(r, col));
      const std::string answer = Ask(*t, {0, 0, float(brightest)});
      const XYZf back = StrToXYZf(answer);
      // The map's one value answers the kept point (near for "Near" bright, the only cell).
      EXPECT_NEAR(back.x, c.nearPoint.x, 0.5) << c.type << " " << values << " " << answer;
    }
  }
  // The map's own 2D system: pixel ((OutSize − 1)/2) is the origin, a pixel is the pitch.
  EXPECT_TRUE(test::NearXY(TransformXYf({5, 5}, t->ChildSystem), {0, 0}, 1e-5));
  EXPECT_TRUE(test::NearXY(TransformXYf({6, 5}, t->ChildSystem), {100.0f / 11, 0}, 1e-4));
  bool valid;
  XYf pitch;
  t->GetPointValue("Pitch", pitch, valid);
  EXPECT_TRUE(test::NearXY(pitch, {100.0f / 11, 100.0f / 11}, 1e-5));
}

TEST_F(HeightMapTest, MapTo3DAnswersAndTheUnmirroredRows) {
  // A tilted surface z = 0.2·x + 0.1·y seen from above and from below: the answer for a pixel
  // lies on the surface where that pixel looks, on both maps.
  std::vector<XYZf> pts;
  for (int i = -40; i <= 40; ++i)
    for (int j = -40; j <= 40; ++j) pts.push_back({float(i), float(j), 0.2f * i + 0.1f * j});
  UseCloud(pts);
  TExtractMap3D* t = AddMap(81, 81);
  for (int side : {0, 1}) {
    t->ViewDirection->Constant = side;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    for (XYf px : {XYf{20, 60}, XYf{60, 30}, XYf{40, 40}}) {
      const XYf local = TransformXYf(px, t->ChildSystem);
      const XYZf p = StrToXYZf(Ask(*t, {local.x, local.y, float(At(int(px.x), int(px.y)))}));
      EXPECT_NEAR(p.z, 0.2f * p.x + 0.1f * p.y, 0.5) << side << " " << px.x << "," << px.y;
      // The map seen from below runs its rows bottom to top: its pixel row r shows the
      // points of box row 80 − r, and the answer is that point (on the surface above).
      EXPECT_NEAR(p.x, (px.x - 40) * 100.0f / 81 * (side == 0 ? 1 : -1), 1.5) << side;
    }
  }
  // The answer for the map seen from below follows that map's size, not a size set since.
  {
    t->ViewDirection->Constant = 1;
    Run();
    const XYf local = TransformXYf(XYf{20, 60}, t->ChildSystem);
    const std::string before = Ask(*t, {local.x, local.y, 100});
    t->OutSize->X->Constant = 41;
    EXPECT_EQ(Ask(*t, {local.x, local.y, 100}), before);
    t->OutSize->X->Constant = 81;
  }
  // MAPTO3D of (0, 0, v) on an unmirrored map: MapPose of the box point half a pixel off the
  // axis.
  t->ViewDirection->Constant = 0;
  Run();
  const XYZf p = StrToXYZf(Ask(*t, {0, 0, 100}));
  const XYZf box{-100.0f / (2 * 81), -100.0f / (2 * 81), 50 - 100 * 100.0f / 256};
  // Looking down the map values are inverted: 100 is 155 before inversion.
  const XYZf boxInv{box.x, box.y, 50 - 155 * 100.0f / 256};
  EXPECT_TRUE(Near3(p, TransformXYZfM43f(boxInv, t->MapPose), 1e-3));
  // Other commands go to the inherited handler.
  std::string answer;
  EXPECT_FALSE(test::RunCmd(*t, "MAPTO3D;Other=1", &answer));
}

TEST_F(HeightMapTest, FilterCountsAndSampling) {
  // A 5 × 5 ordered cloud decimated by 2: nine points.
  UseOrdered(5, 5, [](int r, int c) { return XYZf{float(c * 10), float(r * 10), 0}; });
  TExtractMap3D* t = AddMap();
  t->Decimation->Constant = 2;
  Run();
  EXPECT_EQ(Float(*t, "PointCount"), 9);
  // "MinAcceptPercent" 50 with "FilterSize" (2, 2): 12 of the full 5 × 5 window, 4 of the
  // dynamic filter's first 3 × 3.  Twelve filled cells in a 5 × 5 window around (5, 5):
  // the centre is filled; eleven are not enough.
  t->Decimation->Constant = 1;
  for (int filled : {11, 12}) {
    std::vector<XYZf> pts;
    int k = 0;
    for (int r = 3; r <= 7 && k < filled; ++r)
      for (int c = 3; c <= 7 && k < filled; ++c, ++k)
        if (!(r == 5 && c == 5)) pts.push_back({r * 10 - 48.0f, c * 10 - 48.0f, 0});
        else --k;
    UseCloud(pts);
    t->DynamicFilter->Constant = false;
    Run();
    ASSERT_TRUE(t->ReferenceValid) << Status(*t);
    EXPECT_EQ(At(5, 5) != 0, filled >= 12) << filled;
  }
  // The dynamic filter's first window needs round(4.5) = 4 of 9.
  for (int filled : {3, 4}) {
    std::vector<XYZf> pts;
    const int cells[4][2] = {{4, 4}, {4, 6}, {6, 4}, {6, 6}};
    for (int i = 0; i < filled; ++i) pts.push_back({cells[i][0] * 10 - 48.0f, cells[i][1] * 10 - 48.0f, 0});
    UseCloud(pts);
    t->DynamicFilter->Constant = true;
    t->FilterSize->X->Constant = 1;
    t->FilterSize->Y->Constant = 1;
    Run();
    EXPECT_EQ(At(5, 5) != 0, filled >= 4) << filled;
  }
}

TEST_F(HeightMapTest, RefusedSettingsAndLegacyFilterSize) {
  UseCloud({{0, 0, 0}});
  TExtractMap3D* t = AddMap();
  const std::string fresh = Save();
  struct Case {
    std::function<void(TExtractMap3D&)> set;
    const char* status;
  } cases[] = {
      {[](TExtractMap3D& m) { m.Decimation->Constant = 0; }, "Invalid input parameter: Decimation below 1"},
      {[](TExtractMap3D& m) { m.OutSize->X->Constant = 0; }, "Invalid input parameter: OutSize outside 1 to 16384"},
      {[](TExtractMap3D& m) { m.Size->Z->Constant = 0; }, "Invalid input parameter: Size must be above 0"},
      {[](TExtractMap3D& m) { m.FilterSize->Y->Constant = -1; }, "Invalid input parameter: FilterSize outside 0 to 1000"},
  };
  for (const Case& c : cases) {
    Load(fresh);
    auto* m = dynamic_cast<TExtractMap3D*>(list.FindTool("Map"));
    c.set(*m);
    Run();
    EXPECT_FALSE(m->ReferenceValid);
    EXPECT_EQ(Status(*m), c.status);
  }
  // An explicit direction with equal components still gives a frame.
  Load(fresh);
  t = dynamic_cast<TExtractMap3D*>(list.FindTool("Map"));
  t->ViewLineType->Constant = 1;
  t->Dir->X->Constant = t->Dir->Y->Constant = t->Dir->Z->Constant = 5;
  Run();
  EXPECT_TRUE(t->ReferenceValid) << Status(*t);
  // A stored plain "FilterSize" sets both components.
  TVrkXXInifile store("Tools");
  store.SetXml(fresh);
  store.WriteInteger("Tools.Map", "FilterSize", 4);
  list.LoadTools(store, "Tools");
  t = dynamic_cast<TExtractMap3D*>(list.FindTool("Map"));
  EXPECT_EQ(t->FilterSize->X->Constant, 4);
  EXPECT_EQ(t->FilterSize->Y->Constant, 4);
  EXPECT_FALSE(store.ValueExists("Tools.Map", "FilterSize"));
}

TEST_F(HeightMapTest, MapTo3DPointLineAndPolygon) {
  std::vector<XYZf> pts;
  for (int i = -40; i <= 40; ++i)
    for (int j = -40; j <= 40; ++j) pts.push_back({float(i), float(j), 10});
  UseCloud(pts);
  TExtractMap3D* map = AddMap(81, 81);
  auto* s2 = Add<TSource2D>("S2");
  s2->Q = {40, 40};
  s2->L = {{20, 40}, {20, 0}};
  s2->Poly = {{10, 10}, {40, 70}, {-5, 40}};  // the last one lies outside the map
  auto* m = Add<TMapTo3D>("M3");
  m->MapTool = map;
  m->PointRef = list.FindPointItem("S2", "Q", false);
  m->LineRef = list.FindLineItem("S2", "L", false);
  m->PolygonRef = list.FindArrayItem("S2", "Poly", 2);
  for (int i = 0; i < list.Count() - 1; ++i) Run(*list.GetTool(i));
  ASSERT_TRUE(map->ReferenceValid);
  void* image = ImageArray("map");
  ASSERT_NE(image, nullptr);
  for (int type : {0, 1, 2}) {
    m->Type->Constant = type;
    ASSERT_TRUE(list.ExecuteTool(*m, image, true)) << type << ": " << Status(*m);
    if (type == 0) {
      EXPECT_TRUE(Near3(Point(*m, "Point"), {0, 0, 10}, 0.7)) << Status(*m);
    }
    if (type == 1) {
      const Lin3f l = Line(*m, "Line");
      EXPECT_TRUE(Near3(l.p, {-20 * 100.0f / 81, 0, 10}, 1.0));
      EXPECT_TRUE(Near3(l.d, {20 * 100.0f / 81, 0, 0}, 1.0));
    }
  }
  // A polygon vertex outside the map is sent with grey 0 (the box's far face) but answered:
  // the polygon stands, its inside vertices on the surface.
  auto polygon = [&]() -> const TXYZfArrVectorItem* {
    return dynamic_cast<const TXYZfArrVectorItem*>(m->Results().FindItem("Polygon"));
  };
  ASSERT_NE(polygon(), nullptr);
  ASSERT_TRUE(polygon()->Assigned());
  ASSERT_EQ(polygon()->Values().size(), 3u);
  EXPECT_NEAR(polygon()->Values()[1].z, 10, 0.5);
  EXPECT_NEAR(polygon()->Values()[2].z, -50, 0.5);
  bool valid = false;
  // The map tool declining (no command answer) leaves the result unset and passes.
  m->MapTool = src;  // not a map tool: its ExecuteCmd declines "MAPTO3D"
  src->Runs = true;
  m->Type->Constant = 0;
  EXPECT_TRUE(list.ExecuteTool(*m, image, true));
  Point(*m, "Point", &valid);
  EXPECT_FALSE(valid);
  errors.clear();  // the declining tool's report
  // A vertex without an answer leaves the polygon unset rather than at (0, 0, 0).
  m->Type->Constant = 2;
  EXPECT_TRUE(list.ExecuteTool(*m, image, true));
  EXPECT_FALSE(polygon()->Assigned());
  errors.clear();
  // A map image that is no 8-bit matrix.
  m->MapTool = map;
  EXPECT_FALSE(list.ExecuteTool(*m, cloud, true));
  EXPECT_EQ(Status(*m), "Bad image format");
  // The Reference is back after the read.
  EXPECT_EQ(m->Reference(), nullptr);
}

}  // namespace
}  // namespace zyl::pc3dtest
