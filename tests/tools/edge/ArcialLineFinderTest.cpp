#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "tests/tools/edge/EdgeToolsFixture.h"
#include "tools/edge/ArcialLineFinder.h"

namespace zyl::edgetest {
namespace {

class ArcialLineFinderTest : public EdgeToolsFixture {
 protected:
  void SetUp() override {
    EdgeToolsFixture::SetUp();
    f = Add<TArcialLineFinder>("TArcialLineFinder", "ALF");
    ASSERT_TRUE(f);
    f->Center = c;
    f->SectorWid = 60;
    f->Polarity = 2;
  }
  double R(const std::string& name) { return f->GetResultFloat(name); }
  // The status, every result's value and text and every vertex's bits.
  std::string Snapshot() { return Snapshot(f); }
  std::string Snapshot(TArcialLineFinder* f) {
    std::string s = Status(*f) + "|";
    for (int i = 0; i < f->Results().Count(); ++i) {
      const TVectorItem* it = f->Results().GetItem(i);
      const double v = it->Value();
      s += it->Name() + "=" + it->GetAsText() + std::string(reinterpret_cast<const char*>(&v), sizeof v) + ";";
    }
    Lin2f l{};
    bool valid = false;
    if (f->GetLineValue("Line", l, valid)) s += std::string(reinterpret_cast<const char*>(&l), sizeof l);
    for (int i = 0; i < f->Overlay()->GetCount(); ++i)
      if (auto* poly = dynamic_cast<TOverlayPolygon*>(f->Overlay()->GetItem(i))) {
        s += poly->name + (poly->closed ? "+" : "-");
        for (const TVertex& v : poly->vertices) s += std::string(reinterpret_cast<const char*>(&v.point), sizeof v.point);
      }
    return s;
  }
  const XYf c{100.3f, 99.6f};
  TArcialLineFinder* f = nullptr;
};

TEST_F(ArcialLineFinderTest, ArcCount) {
  EXPECT_EQ(f->ArcCount(), 16);  // radius 35 to 65 every 2
  f->CombStep = 0;
  EXPECT_EQ(f->ArcCount(), 0);
}

// A straight edge along the ray at angle a through the centre crosses every arc once; exactly
// vertical and horizontal edges are found as well.
TEST_F(ArcialLineFinderTest, FindsARadialEdgeAtAnyAngle) {
  for (double a : {0.0, 90.0, 180.0, -90.0, 27.0}) {
    SCOPED_TRACE(a);
    void* img = DrawEdge(200, 200, c, a, 1.5);
    f->Sector = static_cast<float>(a);
    f->RangeWid = 60;
    f->CombStep = 1;  // 61 arcs from radius 20 to 80
    ClearOverlay(*f);
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    Lin2f l;
    bool valid;
    ASSERT_TRUE(f->GetLineValue("Line", l, valid));
    EXPECT_LT(DistToLine(l.p, c, a), 0.05);
    EXPECT_LT(DistToLine(AddXYf(l.p, l.d), c, a), 0.05);
    EXPECT_LT(AngleDiff(R("Angle"), a), 0.05);
    EXPECT_NEAR(R("CenterDistance"), 0, 0.05);
    EXPECT_NEAR(R("FitFraction"), 100, 0.5);
    EXPECT_NEAR(LengthXYf(l.d), 60, 1);
    // the segment starts at the end nearer the foot point of the origin on the line
    const XYf u = UnitXYf(l.d);
    const XYf foot = SubXYf(l.p, ScaleXYf(u, DotXYf(l.p, u)));
    EXPECT_LE(DistXYf(l.p, foot), DistXYf(AddXYf(l.p, l.d), foot));
    EXPECT_EQ(CountItems(*f, "TraceLines"), 61);
    EXPECT_EQ(CountItems(*f, "Line"), 1);
  }
}

// Full circles cross the line through the centre twice: coverage above 100 %.
TEST_F(ArcialLineFinderTest, FullCirclesAndPolarity) {
  void* img = DrawEdge(200, 200, c, 30, 1.0);
  f->SectorWid = 360;
  f->Polarity = 2;
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_NEAR(R("FitFraction"), 200, 0.5);
  EXPECT_EQ(CountItems(*f, "ROI"), 2);
  // dark to light only: the one crossing per circle where the grey value rises
  f->Polarity = 0;
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_NEAR(R("FitFraction"), 100, 0.5);
  EXPECT_GT(R("Gradient"), 0);
  f->Polarity = 1;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_LT(R("Gradient"), 0);
}

TEST_F(ArcialLineFinderTest, FailureTexts) {
  void* img = DrawEdge(200, 200, c, 0);
  f->Range = 90;  // the outer arcs leave the image
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Comb outside image");
  f->Range = 50;
  f->SampleStep = 0.01f;
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Buffer overflow");
  f->SampleStep = 1;
  f->Threshold = 1000;  // no edges
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Too few edge points");
  EXPECT_FALSE(f->Execute(nullptr));
  EXPECT_EQ(Status(*f), "Bad image pointer");
}

// Every arc point must lie at least a pixel inside: 1 <= row < rows - 1, 1 <= column < cols - 1.
// One full circle of radius r around (cx, 60) on 100 x 120 pixels reaches row cx + r at angle 0
// and row cx - r at 180 degrees, exactly.
TEST_F(ArcialLineFinderTest, CombMustStayOnePixelInside) {
  void* img = DrawEdge(100, 120, XYf{50, 60}, 0);
  f->SectorWid = 360;
  f->Sector = 180;  // the first point at angle 0
  f->RangeWid = 0;  // one arc
  struct Case {
    float cx, r;
    bool inside;
  };
  for (const Case& k : {Case{50, 49, false}, Case{50, 48.99f, true}, Case{49, 48, true}, Case{48.9f, 48, false},
                        Case{50.5f, 48.5f, false}, Case{50.49f, 48.5f, true}}) {
    SCOPED_TRACE(testing::Message() << k.cx << " " << k.r);
    f->Center = XYf{k.cx, 60};
    f->Range = k.r;
    f->Reset();  // no status left from the case before
    f->Execute(img);
    EXPECT_EQ(Status(*f) == "Comb outside image", !k.inside) << Status(*f);
  }
}

// Without calibration the arcs, radii and edge points map through the system alone; a
// calibration without distortion maps the same points through the array library.  Both give
// every result and overlay vertex bit for bit, under the identity, a turned and shifted, a
// scaled and a projective reference system, over open arcs and full circles.
TEST_F(ArcialLineFinderTest, MapsWithoutCalibrationAsTheLibraryDoes) {
  void* img = DrawEdge(220, 220, XYf{110, 105}, 35, 2.0);
  void* plainCalib = kravik::_newCalibration(GlobalArrState, IdentityM33f, IdentityM33f, nullptr);
  kravik::_unchainArr(GlobalArrState, plainCalib);
  images.push_back(plainCalib);
  TCustomCheckerTool* ref = list.AddTool(0, "TRadialArcFinder", "Ref");
  ASSERT_NE(ref, nullptr);
  const M33f turned = MulM33f(RotationM33f(0.4), M33f{{1, 0, 0, 0, 1, 0, -6.25f, 3.5f, 1}});
  const M33f systems[] = {IdentityM33f, turned, M33f{{1.13f, 0.02f, 0, -0.05f, 0.91f, 0, 4.5f, -2.75f, 1}},
                          M33f{{1, 0, 2e-5f, 0, 1, -3e-5f, 1.5f, 0.5f, 1}}};
  auto snapshot = [&]() { return Snapshot(); };
  int found = 0;
  for (const M33f& system : systems)
    for (const float width : {80.0f, 360.0f}) {
      SCOPED_TRACE(testing::Message() << "system " << system.m[0] << " " << system.m[2] << ", sector " << width);
      ref->ChildSystem = system;
      ref->ReferenceValid = true;
      f->SetReference(ref);
      SetToolCalibration(*ref, nullptr);
      f->Center = PixToLocalPoint(*f, GlobalArrState, XYf{110, 105});
      f->Sector = 35;
      f->SectorWid = width;
      f->Range = 60;
      f->RangeWid = 40;
      f->CombStep = 0.7f;
      f->SampleStep = 0.8f;
      std::string got[2];
      for (const bool calibrated : {false, true}) {
        SetToolCalibration(*ref, calibrated ? plainCalib : nullptr);  // the reference's is the tool's
        f->Reset();
        ClearOverlay(*f);
        found += f->Execute(img) ? 1 : 0;
        got[calibrated] = snapshot();
      }
      EXPECT_EQ(got[0], got[1]);
      EXPECT_GT(CountItems(*f, "TraceLines"), 50);
    }
  EXPECT_EQ(found, 16);
}

// An image whose rows lie evenly spaced is sampled by the tool itself, one whose rows lie in
// any order by the array library: the same pixels give every result and vertex bit for bit,
// for arcs reaching into the last row and column and arcs of fewer than eight points.
TEST_F(ArcialLineFinderTest, SamplesAsTheLibraryWhereverTheRowsLie) {
  const int rows = 180, cols = 170;
  // an edge through (90.3, 84.6) and (174.5, 164.5)
  void* even = DrawEdge(rows, cols, XYf{90.3f, 84.6f}, std::atan2(79.9, 84.2) * 180 / kPi, 3.0);
  // the same pixels, the rows in memory bottom up
  void* shuffled = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint8, rows, cols, 0);
  kravik::_unchainArr(GlobalArrState, shuffled);
  images.push_back(shuffled);
  {
    void** table = static_cast<void**>(shuffled);
    std::vector<void*> rowsAt(table, table + rows);
    for (int r = 0; r < rows; ++r) {
      table[r] = rowsAt[static_cast<size_t>(rows - 1 - r)];
      std::memcpy(table[r], kravik::matrRow<uint8_t>(even, r), cols);
    }
  }
  struct Case {
    XYf centre;
    float sector, width, range, rangeWid, step;
    bool edges;  // edge points expected
  };
  // the third passes row 178 at columns past 166 (the last pixel pairs); the fourth's arcs
  // have fewer than eight points
  for (const Case& k : {Case{{90.3f, 84.6f}, 44, 120, 50, 30, 0.9f, true},
                        Case{{90.3f, 84.6f}, 240, 300, 40, 20, 0.5f, true},
                        Case{{174.5f, 164.5f}, 0, 300, 4.45f, 0, 0.25f, true},
                        Case{{90.3f, 84.6f}, 44, 9, 30, 10, 1, false}}) {
    SCOPED_TRACE(testing::Message() << k.sector << " " << k.width << " " << k.range);
    f->Center = k.centre;
    f->Sector = k.sector;
    f->SectorWid = k.width;
    f->Range = k.range;
    f->RangeWid = k.rangeWid;
    f->CombStep = 1;
    f->SampleStep = k.step;
    f->GoodFraction = 10;
    std::string got[2];
    for (int i = 0; i < 2; ++i) {
      f->Reset();
      ClearOverlay(*f);
      f->Execute(i == 0 ? even : shuffled);
      got[i] = Snapshot();
    }
    EXPECT_EQ(got[0], got[1]);
    EXPECT_NE(Status(*f), "Comb outside image");
    if (k.edges) {
      EXPECT_GT(CountItems(*f, "EdgePoints"), 0) << Status(*f);
    }
  }
}

// The arcs kept from the run before are taken again only while every setting they depend on,
// the reference system and the image size keep their bits: after each change the tool answers
// as a new tool does.
TEST_F(ArcialLineFinderTest, KeptArcsFollowEveryChange) {
  void* img = DrawEdge(200, 200, c, 20, 1.5);
  void* small = DrawEdge(150, 200, c, 20, 1.5);
  TCustomCheckerTool* ref = list.AddTool(0, "TRadialArcFinder", "Ref");
  ASSERT_NE(ref, nullptr);
  ref->ChildSystem = IdentityM33f;
  ref->ReferenceValid = true;
  f->Sector = 20;
  f->SetReference(ref);
  auto up = [](float& v) { v = std::nextafter(v, 1e30f); };
  struct Change {
    const char* what;
    std::function<void(TArcialLineFinder&)> tool;
    std::function<void()> other;  // the reference or the image
  };
  void* image = img;
  const Change changes[] = {
      {"nothing", [](TArcialLineFinder&) {}, nullptr},
      {"centre row", [&](TArcialLineFinder& t) { up(t.Center.x); }, nullptr},
      {"centre column", [&](TArcialLineFinder& t) { up(t.Center.y); }, nullptr},
      {"sector", [&](TArcialLineFinder& t) { up(t.Sector); }, nullptr},
      {"sector width", [&](TArcialLineFinder& t) { up(t.SectorWid); }, nullptr},
      {"full circles", [](TArcialLineFinder& t) { t.SectorWid = 360; }, nullptr},
      {"range", [](TArcialLineFinder& t) { t.Range += 0.25f; }, nullptr},
      {"range width", [](TArcialLineFinder& t) { t.RangeWid = 34; }, nullptr},
      {"comb step", [](TArcialLineFinder& t) { t.CombStep = 1.7f; }, nullptr},
      {"sample step", [](TArcialLineFinder& t) { t.SampleStep = 0.9f; }, nullptr},
      {"system", nullptr, [&] { ref->ChildSystem = MulM33f(RotationM33f(0.01), M33f{{1, 0, 0, 0, 1, 0, 0.5f, 0, 1}}); }},
      {"image size", nullptr, [&] { image = small; }},
      {"image again", nullptr, [&] { image = img; }},
  };
  int n = 0;
  for (const Change& k : changes) {
    SCOPED_TRACE(k.what);
    const bool changed = k.tool || k.other;
    const std::string before = changed ? Snapshot() : "";
    if (k.tool) k.tool(*f);
    if (k.other) k.other();
    f->Reset();
    ClearOverlay(*f);
    EXPECT_EQ(f->Execute(image), image == img) << Status(*f);
    // a new tool with the same settings
    auto* g = Add<TArcialLineFinder>("TArcialLineFinder", "G" + std::to_string(n++));
    TVrkXXInifile store("Tools");
    f->WriteConfig(store, "T");
    g->ReadConfig(store, "T");
    g->SetReference(ref);
    g->Execute(image);
    EXPECT_TRUE(Snapshot() == Snapshot(g));
    if (changed) {
      EXPECT_TRUE(Snapshot() != before);
    }
  }
}

TEST_F(ArcialLineFinderTest, SettingsRoundTrip) {
  f->GoodFraction = 45;
  f->NormalizeSelect = 1;
  f->Sector = -12.5f;
  TVrkXXInifile store("Tools");
  f->WriteConfig(store, "T");
  auto* g = Add<TArcialLineFinder>("TArcialLineFinder", "G");
  g->ReadConfig(store, "T");
  EXPECT_FLOAT_EQ(g->GoodFraction, 45);
  EXPECT_EQ(g->NormalizeSelect, 1);
  EXPECT_FLOAT_EQ(g->Sector, -12.5f);
  EXPECT_FLOAT_EQ(g->Center.x, c.x);
}

}  // namespace
}  // namespace zyl::edgetest
