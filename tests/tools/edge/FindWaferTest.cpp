#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "platform/arrtools/ArrToolsEdges.h"
#include "platform/kravik/KravikCalib.h"
#include "tests/tools/edge/WaferFixture.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferEdgeFaultsTool.h"
#include "views/Overlay.h"

namespace zyl::wafertest {
namespace {

using test::NearXY;

class FindWaferTest : public WaferFixture {
 protected:
  void SetUp() override {
    WaferFixture::SetUp();
    f = Add<TFindWaferTool>("TFindWaferTool", "Wafer");
    ASSERT_TRUE(f);
    f->WaferSize = 40;
    f->Wafer = XYf{250, 250};
    f->EdgeCombStep = 2;
    f->EdgeThres = 115;  // halfway up the drawn sides
    f->WaferThreshold = 115;
  }
  // A wafer offset from the configured centre by (dx, dy) millimetres.
  TWafer Offset(double dx, double dy, double size, double rotation) {
    const XYf c = PixToMm(f->Wafer);
    return TWafer{{static_cast<float>(c.x + dx), static_cast<float>(c.y + dy)}, size, rotation, 30, 200, {}};
  }
  TFindWaferTool* f = nullptr;
};

TEST_F(FindWaferTest, CentreRotationAndSize) {
  struct Case {
    double dx, dy, size, rotation, noise;
  };
  for (const Case& c : {Case{0, 0, 40, 0, 0}, Case{0.5, -0.3, 40.6, 1.5, 2}, Case{-0.8, 0.45, 39.2, -2.2, 2}}) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.rotation);
    const TWafer w = Offset(c.dx, c.dy, c.size, c.rotation);
    f->Reset();
    ASSERT_TRUE(f->Execute(DrawWafer(500, 500, w, c.noise))) << Status(*f);
    EXPECT_EQ(R(*f, "FoundEdges"), 4);
    EXPECT_TRUE(f->EdgesComplete);
    EXPECT_EQ(R(*f, "NominalSize"), 40);
    EXPECT_NEAR(R(*f, "DeviationX"), c.dx, 0.1 * kRowMm);
    EXPECT_NEAR(R(*f, "DeviationY"), c.dy, 0.1 * kColMm);
    EXPECT_NEAR(R(*f, "Rotation"), c.rotation, 0.05);
    EXPECT_NEAR(R(*f, "SizeDeviation"), c.size - 40, 0.1 * kRowMm);
    EXPECT_NEAR(f->CurrentWaferSize, c.size, 0.1 * kRowMm);
    const XYf centre = MmToPix(w.Centre);
    EXPECT_NEAR(R(*f, "CenterX"), centre.x, 0.1);
    EXPECT_NEAR(R(*f, "CenterY"), centre.y, 0.1);
    // every third pixel of every third row: a grid of 3 pixels counts the area to a few percent
    EXPECT_NEAR(R(*f, "Coverage"), 100 * c.size * c.size / (40 * 40), 3);
    // the wafer system: millimetres from the found centre along the sides
    const M33f inv = InvertMatrix33(f->ChildSystem);
    EXPECT_NEAR(inv.m[6], centre.x, 0.1);
    EXPECT_NEAR(inv.m[7], centre.y, 0.1);
    const double r = c.rotation * kPi / 180;
    const XYf along = TransformXYf(XYf{static_cast<float>(centre.x + std::cos(r) / kRowMm), static_cast<float>(centre.y + std::sin(r) / kColMm)},
                                   f->ChildSystem);
    EXPECT_TRUE(NearXY(along, XYf{1, 0}, 0.01));
    for (const char* item : {"expectedContour", "waferROI", "scanRect", "edgeLines", "edgePoints"})
      EXPECT_GE(test::CountOverlayItems(*f, item), 1) << item;
    f->Overlay()->Clear();
  }
}

// Without a calibration a pixel is 0.173 by 0.178 millimetres: the expected square's corners.
TEST_F(FindWaferTest, ExpectedSquareAndRoiBounds) {
  f->WaferSize = 150;
  f->Wafer = XYf{512, 640};
  void* flat = Draw(1024, 1280, [](double, double) { return 30.0; });
  ASSERT_TRUE(f->Execute(flat)) << Status(*f);  // no edges: true, three or fewer edges found
  EXPECT_EQ(R(*f, "FoundEdges"), 0);
  EXPECT_FALSE(f->EdgesComplete);
  EXPECT_EQ(f->CurrentWaferSize, 150);
  EXPECT_FALSE(Assigned(*f, "Rotation"));
  EXPECT_EQ(R(*f, "Coverage"), 0);
  TOverlay* o = f->Overlay();
  TOverlayPolygon* contour = nullptr;
  for (int i = 0; i < o->GetCount(); ++i)
    if (o->GetItem(i)->name == "expectedContour") contour = dynamic_cast<TOverlayPolygon*>(o->GetItem(i));
  ASSERT_TRUE(contour);
  ASSERT_EQ(contour->vertices.size(), 4u);
  EXPECT_NEAR(contour->vertices[0].point.x - contour->vertices[1].point.x, 150 / kRowMm, 0.01);
  EXPECT_NEAR(contour->vertices[0].point.y - contour->vertices[3].point.y, 150 / kColMm, 0.01);
  // a wholly bright search box: each sample stands for 3 × 3 pixels of 0.173 × 0.178 mm²
  void* bright = Draw(1024, 1280, [](double, double) { return 200.0; });
  ASSERT_TRUE(f->Execute(bright));
  const double rows = std::ceil((std::round(512 + 75 / kRowMm + 10) - std::round(512 - 75 / kRowMm - 10)) / 3);
  const double cols = std::ceil((std::round(640 + 75 / kColMm + 10) - std::round(640 - 75 / kColMm - 10)) / 3);
  EXPECT_NEAR(R(*f, "Coverage"), 100 * kRowMm * kColMm * 9 * rows * cols / (150 * 150), 0.2);
  // the square plus 10 pixels reaching outside the image
  f->Wafer = XYf{420, 640};
  f->Reset();
  EXPECT_FALSE(f->Execute(flat));
  EXPECT_EQ(Status(*f), "Wafer ROI out of bounds");
  EXPECT_EQ(R(*f, "NominalSize"), 150);
  EXPECT_GE(test::CountOverlayItems(*f, "waferROI"), 1);
  // the own system is the configured one: millimetres from the configured centre
  EXPECT_TRUE(NearXY(TransformXYf(f->Wafer, f->ChildSystem), XYf{0, 0}, 1e-3));
}

TEST_F(FindWaferTest, ThreeEdgesAndBadCalibrations) {
  // the wafer reaches past the search band on its +y side: three edges
  TWafer w = Offset(0, 0, 40, 0);
  void* img = Draw(500, 500, [&](double i, double j) { return j > 300 ? WaferAt(w, i, 250) : WaferAt(w, i, j); });
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_EQ(R(*f, "FoundEdges"), 3);
  EXPECT_FALSE(f->EdgesComplete);
  EXPECT_FLOAT_EQ(f->CurrentWaferSize, 40);
  // a dependent edge faults tool then does nothing, silently
  auto* faults = Add<TWaferEdgeFaultsTool>("TWaferEdgeFaultsTool", "Faults");
  faults->SetReference(f);
  EXPECT_FALSE(faults->Execute(img));
  EXPECT_EQ(Status(*faults), "");
  EXPECT_FALSE(Assigned(*faults, "Accepted"));
  // a calibration without its pixel-area matrix
  const M33f one{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  void* calib = kravik::_newCalibration(GlobalArrState, one, one, nullptr);
  kravik::_unchainArr(GlobalArrState, calib);
  void* partial = NewVecAlign(GlobalArrState, kravik::t::arr, 1);
  kravik::_unchainArr(GlobalArrState, partial);
  vecData<void*>(partial)[0] = vecData<void*>(calib)[0];  // "pinCal" only
  ASSERT_STREQ(kravik::arrTag(vecData<void*>(partial)[0]), "pinCal");
  SetToolCalibration(*f, partial);
  f->Reset();
  EXPECT_FALSE(f->Execute(img));
  EXPECT_EQ(Status(*f), "Calibration without pinCal or pixCal");
  SetToolCalibration(*f, nullptr);
  kravik::_delArr(GlobalArrState, partial);
  kravik::_delArrTree(GlobalArrState, calib);
  EXPECT_FALSE(f->Execute(nullptr));
  EXPECT_EQ(Status(*f), "Bad image pointer");
}

// A side search that fails with an array-library error leaves that side not found; the others
// are still searched, "FoundEdges" is set and the run stays true, the error reported after it.
int sideCalls = 0;
void* FailSecondSide(kravik::ArrState state, const void* params) {
  if (++sideCalls == 2) {
    kravik::_newVecAlign(state, kravik::t::Float, -1, 0, 0);  // any routine that fails
    return nullptr;
  }
  return arrtools::lineEdgeFinder(state, params);
}

TEST_F(FindWaferTest, FailedSideSearchCountsAsNotFound) {
  void* img = DrawWafer(500, 500, Offset(0, 0, 40, 0));
  f->LineEdgeFinder = FailSecondSide;
  sideCalls = 0;
  errors.clear();
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_EQ(sideCalls, 4);
  EXPECT_EQ(R(*f, "FoundEdges"), 3);
  EXPECT_FALSE(f->EdgesComplete);
  EXPECT_FALSE(Assigned(*f, "Rotation"));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Kravik ERROR: "), std::string::npos) << errors.back();
  EXPECT_EQ(kravik::_errStr(f->ArrState), nullptr);
  // an error of a routine the measurement did not answer for still makes the run false
  f->LineEdgeFinder = nullptr;
  ASSERT_TRUE(f->Execute(img));
  EXPECT_EQ(R(*f, "FoundEdges"), 4);
}

// The coverage reads the pixels as bytes: a 16-bit image is measured, not refused; a size of
// 0 is no guard of its own.
TEST_F(FindWaferTest, WiderImagesAndSizeZeroRun) {
  f->WaferSize = 20;
  void* wide = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint16, 500, 500, 0);
  kravik::_unchainArr(GlobalArrState, wide);
  for (int i = 0; i < 500; ++i)
    for (int j = 0; j < 500; ++j) kravik::matrRow<uint16_t>(wide, i)[j] = 0x00C8;  // low byte 200
  f->Reset();
  EXPECT_NE(Status(*f), "Image type not supported");
  f->Execute(wide);
  EXPECT_NE(Status(*f), "Image type not supported");
  EXPECT_TRUE(Assigned(*f, "Coverage"));
  EXPECT_GT(R(*f, "Coverage"), 0);
  kravik::_delArr(GlobalArrState, wide);
  f->WaferSize = 0;
  f->Reset();
  f->Execute(DrawWafer(500, 500, Offset(0, 0, 40, 0)));
  EXPECT_NE(Status(*f), "Invalid wafer size");
  EXPECT_EQ(R(*f, "NominalSize"), 0);
}

// A calibration's matrices take the place of the default transform.
TEST_F(FindWaferTest, CalibratedMillimetres) {
  const M33f pin = MulM33f(TranslationM33f(-100, -100), ScalingM33f(0.2f, 0.2f));
  void* calib = kravik::_newCalibration(GlobalArrState, pin, pin, nullptr);
  kravik::_unchainArr(GlobalArrState, calib);
  SetToolCalibration(*f, calib);
  // drawn in the calibration's 0.2 mm pixels: a 40 mm wafer is 200 pixels wide
  void* img = Draw(500, 500, [](double i, double j) {
    const double ax = (20 - std::fabs((i - 100) * 0.2 - 30.1)) / 0.2, ay = (20 - std::fabs((j - 100) * 0.2 - 29.8)) / 0.2;
    return 30 + 170 * Phi(ax) * Phi(ay);
  });
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  EXPECT_EQ(R(*f, "FoundEdges"), 4);
  EXPECT_NEAR(R(*f, "DeviationX"), 0.1, 0.02);
  EXPECT_NEAR(R(*f, "DeviationY"), -0.2, 0.02);
  EXPECT_NEAR(R(*f, "SizeDeviation"), 0, 0.02);
  EXPECT_NEAR(R(*f, "Coverage"), 100 * 0.04 * 200 * 200 / 1600, 3);
  SetToolCalibration(*f, nullptr);
  kravik::_delArrTree(GlobalArrState, calib);
}

TEST_F(FindWaferTest, SettingsAndOldKeys) {
  f->WaferThreshold = 77, f->EdgeROILen = 0.5f, f->EdgeTraceWid = 5, f->EdgeMode = 0, f->EdgeGoodFrac = 0.4f;
  TVrkXXInifile store("Tools");
  f->WriteConfig(store, "W");
  EXPECT_TRUE(store.ValueExists("W.Wafer", "Threshold"));
  EXPECT_TRUE(store.ValueExists("W.Wafer", "X"));
  auto* g = Add<TFindWaferTool>("TFindWaferTool", "G");
  g->ReadConfig(store, "W");
  EXPECT_FLOAT_EQ(g->WaferThreshold, 77);
  EXPECT_TRUE(NearXY(g->Wafer, XYf{250, 250}));
  EXPECT_FLOAT_EQ(g->EdgeROILen, 0.5f);
  EXPECT_EQ(g->EdgeTraceWid, 5);
  EXPECT_EQ(g->EdgeMode, 0);
  EXPECT_FLOAT_EQ(g->EdgeGoodFrac, 0.4f);
  // an old size option 0 without a size reads 125 and goes, as does an old input tool
  store.DeleteKey("W", "WaferSize");
  store.WriteInteger("W", "SizeOption", 0);
  store.WriteString("W", "OPCInputTool", "X");
  g->ReadConfig(store, "W");
  EXPECT_FLOAT_EQ(g->WaferSize, 125);
  EXPECT_FALSE(store.ValueExists("W", "SizeOption"));
  EXPECT_FALSE(store.ValueExists("W", "OPCInputTool"));
}

class WaferEdgeFaultsTest : public FindWaferTest {};

TEST_F(WaferEdgeFaultsTest, CutsAndRestsOfGlue) {
  auto* t = Add<TWaferEdgeFaultsTool>("TWaferEdgeFaultsTool", "Side");
  ASSERT_TRUE(t);
  t->SetReference(f);
  t->FaultWid[0] = 0.3f, t->FaultLen[0] = 1;    // rests of glue
  t->FaultWid[1] = -0.3f, t->FaultLen[1] = 1;   // cuts
  t->FaultWid[2] = 1.0f, t->FaultLen[2] = 1;
  t->FaultWid[3] = -1.0f, t->FaultLen[3] = 1;
  t->FitTolerance = 0.2f;  // the faults lie off the fitted line
  // glue 0.6 mm out over 3 mm of the side, a cut 0.5 mm in over 2 mm
  for (double rotation : {0.0, 1.2}) {
    SCOPED_TRACE(rotation);
    TWafer w = Offset(0.2, -0.1, 40.2, rotation);
    w.Side = [](double u) { return u > -8 && u < -5 ? 0.6 : u > 6 && u < 8 ? -0.5 : 0.0; };
    void* img = DrawWafer(500, 500, w, 1);
    f->Reset();
    ASSERT_TRUE(f->Execute(img)) << Status(*f);
    ASSERT_TRUE(f->EdgesComplete);
    t->Reset();
    ASSERT_TRUE(t->Execute(img)) << Status(*t);
    EXPECT_EQ(R(*t, "FaultCount"), 2);
    EXPECT_EQ(R(*t, "FaultCount1"), 1);
    EXPECT_EQ(R(*t, "FaultCount2"), 1);
    EXPECT_EQ(R(*t, "FaultCount3"), 0);
    EXPECT_EQ(R(*t, "FaultCount4"), 0);
    EXPECT_EQ(R(*t, "Accepted"), 1);
    EXPECT_LT(R(*t, "FitNoise"), 0.05);
    EXPECT_GT(R(*t, "FitFraction"), 80);
    EXPECT_GE(test::CountOverlayItems(*t, "axes"), 1);
    EXPECT_GE(test::CountOverlayItems(*t, "faultPoints"), 1);
  }
  // turned by 90°, the comb lies on the next side, which has no faults
  t->Rotation = 90;
  t->Reset();
  ASSERT_TRUE(t->Execute(images.back()));
  EXPECT_EQ(R(*t, "FaultCount"), 0);
  // a corner distance of half the wafer leaves nothing to search
  t->CornerDist = 25;
  t->Reset();
  EXPECT_FALSE(t->Execute(images.back()));
  EXPECT_EQ(Status(*t), "Corner distance leaves no edge to search");
  EXPECT_EQ(R(*t, "Accepted"), 0);
}

TEST_F(WaferEdgeFaultsTest, ReferenceMustBeAFindWaferTool) {
  auto* other = Add<TWaferEdgeFaultsTool>("TWaferEdgeFaultsTool", "Other");
  auto* t = Add<TWaferEdgeFaultsTool>("TWaferEdgeFaultsTool", "Side");
  void* img = DrawWafer(500, 500, Offset(0, 0, 40, 0));
  EXPECT_FALSE(t->Execute(img));
  EXPECT_EQ(Status(*t), "This tool must reference a findWafer tool");
  t->SetReference(other);
  EXPECT_FALSE(t->Execute(img));
  EXPECT_EQ(Status(*t), "This tool must reference a findWafer tool");
  t->SetReference(f);
  ASSERT_TRUE(f->Execute(img));
  EXPECT_FALSE(t->Execute(nullptr));
  EXPECT_EQ(Status(*t), "Bad image pointer");
  // settings round trip
  t->CornerDist = 3, t->CombStep = 0.3f, t->Rotation = 180, t->MaxEdges = 1, t->FaultWid[2] = -2.5f, t->Risk = 1e-5f;
  TVrkXXInifile store("Tools");
  t->WriteConfig(store, "S");
  EXPECT_TRUE(store.ValueExists("S.Baseline", "CornerDist"));
  EXPECT_TRUE(store.ValueExists("S.TraceLine", "MaxEdges"));
  auto* u = Add<TWaferEdgeFaultsTool>("TWaferEdgeFaultsTool", "U");
  u->ReadConfig(store, "S");
  EXPECT_FLOAT_EQ(u->CornerDist, 3);
  EXPECT_FLOAT_EQ(u->CombStep, 0.3f);
  EXPECT_FLOAT_EQ(u->Rotation, 180);
  EXPECT_EQ(u->MaxEdges, 1);
  EXPECT_FLOAT_EQ(u->FaultWid[2], -2.5f);
  EXPECT_FLOAT_EQ(u->Risk, 1e-5f);
}

}  // namespace
}  // namespace zyl::wafertest
