#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikInternal.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/edge/WaferFixture.h"
#include "tools/edge/FindWaferTool.h"
#include "tools/edge/WaferSeparatorTool.h"
#include "tools/edge/WaferSurfaceFaultsTool.h"

namespace zyl::wafertest {
namespace {

class WaferRegionToolsTest : public WaferFixture {
 protected:
  void SetUp() override {
    WaferFixture::SetUp();
    f = Add<TFindWaferTool>("TFindWaferTool", "Wafer");
    ASSERT_TRUE(f);
    f->WaferSize = 40;
    f->Wafer = XYf{250, 250};
    f->EdgeCombStep = 2;
    f->EdgeThres = 115;
  }
  // The wafer drawn about the configured centre, with dark discs (wafer millimetres: centre and
  // radius) and a side shape.
  void* Scene(double rotation, std::vector<std::pair<XYf, double>> holes, std::function<double(double)> side = {}) {
    const XYf c = PixToMm(f->Wafer);
    TWafer w{{c.x + 0.3f, c.y - 0.2f}, 40, rotation, 30, 200, std::move(side)};
    const double r = rotation * kPi / 180;
    return Draw(500, 500, [=](double i, double j) {
      double v = WaferAt(w, i, j);
      const XYf q = PixToMm(XYf{static_cast<float>(i), static_cast<float>(j)});
      const double dx = q.x - w.Centre.x, dy = q.y - w.Centre.y;
      const double ux = dx * std::cos(r) + dy * std::sin(r), uy = -dx * std::sin(r) + dy * std::cos(r);
      for (const auto& [at, radius] : holes)
        if (std::hypot(ux - at.x, uy - at.y) < radius) v = 30;
      return v;
    });
  }
  // A "float" matrix of factors written as the calibration file of the list's folder.
  void WriteCalibration(const std::string& name, int rows, int cols, float factor) {
    void* m = kravik::_newMatrAlign(GlobalArrState, kravik::t::Float, rows, cols, 0);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) kravik::matrRow<float>(m, i)[j] = factor;
    ASSERT_TRUE(SaveArr(GlobalArrState, m, dir / name));
    kravik::_delArr(GlobalArrState, m);
  }
  TFindWaferTool* f = nullptr;
  test::TTempDir dir;
};

TEST_F(WaferRegionToolsTest, SeparatorHoleArea) {
  auto* t = Add<TWaferSeparatorTool>("TWaferSeparatorTool", "Sep");
  t->SetReference(f);
  t->Threshold = 100;
  t->HoleROIsize = 10;
  // a dark border around the corner (+x, +y) enclosing a bright island: the dark region's hole
  void* img = Draw(500, 500, [&](double i, double j) {
    const XYf q = PixToMm(XYf{static_cast<float>(i), static_cast<float>(j)});
    const XYf c = PixToMm(f->Wafer);
    const double u = q.x - c.x, v = q.y - c.y;
    const bool dark = u > 14 && u < 19 && v > 14 && v < 19;
    const bool island = u > 15.5 && u < 17.5 && v > 15.5 && v < 17.5;
    return dark && !island ? 20.0 : 200.0;
  });
  f->EdgesComplete = false;  // the separator works in the configured system as well
  f->ChildSystem = MulM33f(MulM33f(TranslationM33f(-100, -100), ScalingM33f(kRowMm, kColMm)),
                           TranslationM33fXYf(XYf{-PixToMm(f->Wafer).x, -PixToMm(f->Wafer).y}));
  f->CurrentWaferSize = 40;
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  // the island covers 2 mm by 2 mm: about 11.6 by 11.2 pixels, counted by whole pixels
  const double expected = std::round(17.5 / kRowMm) - std::round(15.5 / kRowMm);
  EXPECT_NEAR(R(*t, "HoleArea"), expected * (std::round(17.5 / kColMm) - std::round(15.5 / kColMm)), 15);
  EXPECT_GE(test::CountOverlayItems(*t, "holeContour"), 1);
  EXPECT_GE(test::CountOverlayItems(*t, "ROI"), 1);
  // two holes: true, no area
  void* two = Draw(500, 500, [&](double i, double j) {
    const XYf q = PixToMm(XYf{static_cast<float>(i), static_cast<float>(j)});
    const XYf c = PixToMm(f->Wafer);
    const double u = q.x - c.x, v = q.y - c.y;
    const bool dark = u > 14 && u < 19 && v > 14 && v < 19;
    const bool island = (u > 15 && u < 16 && v > 15 && v < 16) || (u > 17 && u < 18 && v > 17 && v < 18);
    return dark && !island ? 20.0 : 200.0;
  });
  t->Reset();
  ASSERT_TRUE(t->Execute(two));
  EXPECT_FALSE(Assigned(*t, "HoleArea"));
  // an image the blob search does not take is its error, no status text of the tool's own
  void* wide = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint16, 500, 500, 0);
  kravik::_unchainArr(GlobalArrState, wide);
  errors.clear();
  t->Reset();
  EXPECT_FALSE(t->Execute(wide));
  EXPECT_NE(Status(*t), "Image type not supported");
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Kravik ERROR: "), std::string::npos) << errors.back();
  kravik::_delArr(GlobalArrState, wide);
  // a search box wholly outside the image likewise
  t->HoleROIsize = -300;
  errors.clear();
  EXPECT_FALSE(t->Execute(img));
  EXPECT_NE(Status(*t), "Hole ROI outside the image");
  t->HoleROIsize = 10;
  // no dark blob: false without a message
  t->Reset();
  EXPECT_FALSE(t->Execute(Draw(500, 500, [](double, double) { return 200.0; })));
  EXPECT_EQ(Status(*t), "");
  // the reference must be a find wafer tool
  t->SetReference(nullptr);
  EXPECT_FALSE(t->Execute(img));
  EXPECT_EQ(Status(*t), "This tool must reference a FindWafer tool");
  // settings
  t->Rotation = 90, t->Threshold = 33, t->HoleROIsize = 7.5f;
  TVrkXXInifile store("Tools");
  t->WriteConfig(store, "S");
  auto* u = Add<TWaferSeparatorTool>("TWaferSeparatorTool", "U");
  u->ReadConfig(store, "S");
  EXPECT_FLOAT_EQ(u->Rotation, 90);
  EXPECT_FLOAT_EQ(u->Threshold, 33);
  EXPECT_FLOAT_EQ(u->HoleROIsize, 7.5f);
}

TEST_F(WaferRegionToolsTest, SurfaceFaultsOnTheEdgeAndInside) {
  list.BasePath = dir.str();
  WriteCalibration("RadCal.arr", 500, 500, 1.0f);
  auto* t = Add<TWaferSurfaceFaultsTool>("TWaferSurfaceFaultsTool", "Surface");
  t->SetReference(f);
  ASSERT_TRUE(t->LoadCalibration());
  t->Threshold = 115;
  t->Rotation = 180;  // the side the drawn shapes are on
  t->FaultWid1 = 0.3f, t->FaultLen1 = 1;
  t->FaultWid2 = 0.8f, t->FaultLen2 = 1;
  t->AreaMax = 10;
  // a cut 0.5 mm deep over 3 mm of the side and a hole 1.2 mm across near it
  void* img = Scene(0, {{XYf{-16, 3}, 0.6}}, [](double u) { return u > 2 && u < 5 ? 0.0 : u > -6 && u < -3 ? -0.5 : 0.0; });
  ASSERT_TRUE(f->Execute(img)) << Status(*f);
  ASSERT_TRUE(t->Execute(img)) << Status(*t);
  EXPECT_EQ(R(*t, "FaultCount1"), 1);
  EXPECT_EQ(R(*t, "FaultCount2"), 0);
  EXPECT_EQ(R(*t, "AreaFaultCount"), 1);
  EXPECT_EQ(R(*t, "FaultCount"), 2);
  EXPECT_EQ(R(*t, "Accepted"), 1);  // the analysis ran, faults found or not
  EXPECT_GT(R(*t, "FitFraction"), 80);
  EXPECT_LT(R(*t, "FitNoise"), 0.1);
  for (const char* item : {"roiPlg", "ROI", "blobContour", "edgeContour", "edgeLine", "faultPoints", "areaFaults"})
    EXPECT_GE(test::CountOverlayItems(*t, item), 1) << item;
  // a clean side is accepted
  void* clean = Scene(0.8, {});
  ASSERT_TRUE(f->Execute(clean));
  t->Reset();
  ASSERT_TRUE(t->Execute(clean)) << Status(*t);
  EXPECT_EQ(R(*t, "FaultCount"), 0);
  EXPECT_EQ(R(*t, "Accepted"), 1);
  // the same grey values in 16 bits are measured alike
  void* wide = kravik::_newMatrAlign(GlobalArrState, kravik::t::uint16, 500, 500, 0);
  kravik::_unchainArr(GlobalArrState, wide);
  for (int i = 0; i < 500; ++i)
    for (int j = 0; j < 500; ++j) kravik::matrRow<uint16_t>(wide, i)[j] = kravik::matrRow<uint8_t>(clean, i)[j];
  const double noise = R(*t, "FitNoise");
  t->Reset();
  ASSERT_TRUE(t->Execute(wide)) << Status(*t);
  EXPECT_EQ(R(*t, "FaultCount"), 0);
  EXPECT_DOUBLE_EQ(R(*t, "FitNoise"), noise);
  kravik::_delArr(GlobalArrState, wide);
  // with a limit of 0 every hole counts
  void* speck = Scene(0, {{XYf{-17, -2}, 0.2}});
  ASSERT_TRUE(f->Execute(speck));
  t->AreaMax = 0;
  t->Reset();
  ASSERT_TRUE(t->Execute(speck));
  EXPECT_EQ(R(*t, "AreaFaultCount"), 1);
}

TEST_F(WaferRegionToolsTest, SurfaceFaultsCalibrationFile) {
  list.BasePath = dir.str();
  auto* t = Add<TWaferSurfaceFaultsTool>("TWaferSurfaceFaultsTool", "Surface");
  t->SetReference(f);
  void* img = Scene(0, {});
  ASSERT_TRUE(f->Execute(img));
  // none loaded
  errors.clear();
  EXPECT_FALSE(t->LoadCalibration());
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Missing radiometric calibration file"), std::string::npos);
  EXPECT_FALSE(t->Execute(img));
  EXPECT_EQ(Status(*t), "Bad radiometric calibration image pointer");
  // a name leaving the configuration's folder is refused
  WriteCalibration("RadCal.arr", 500, 500, 1.0f);
  t->RadiometricCalibration = "../RadCal.arr";
  EXPECT_FALSE(t->LoadCalibration());
  t->RadiometricCalibration = "RadCal.arr";
  EXPECT_TRUE(t->LoadCalibration());
  // a calibration smaller than the image is not read beyond its size
  WriteCalibration("Small.arr", 100, 500, 1.0f);
  t->RadiometricCalibration = "Small.arr";
  ASSERT_TRUE(t->LoadCalibration());
  EXPECT_FALSE(t->Execute(img));
  EXPECT_EQ(Status(*t), "Radiometric calibration smaller than the image");
  // factors take part: halved grey values fall below the threshold everywhere
  WriteCalibration("Half.arr", 500, 500, 0.5f);
  t->RadiometricCalibration = "Half.arr";
  ASSERT_TRUE(t->LoadCalibration());
  t->Threshold = 115;
  EXPECT_FALSE(t->Execute(img));
  // settings, and the file loaded by the configuration read
  TVrkXXInifile store("Tools");
  t->FaultLen2 = 4.5f, t->Inside = 7;
  t->RadiometricCalibration = "RadCal.arr";
  t->WriteConfig(store, "S");
  auto* u = Add<TWaferSurfaceFaultsTool>("TWaferSurfaceFaultsTool", "U");
  u->ReadConfig(store, "S");
  EXPECT_FLOAT_EQ(u->FaultLen2, 4.5f);
  EXPECT_FLOAT_EQ(u->Inside, 7);
  EXPECT_EQ(u->RadiometricCalibration, "RadCal.arr");
  EXPECT_TRUE(u->Calibration());
  // the reference check comes first
  u->SetReference(nullptr);
  EXPECT_FALSE(u->Execute(img));
  EXPECT_EQ(Status(*u), "This tool must reference a findWafer tool");
}

// A calibration file of another form (a tree: a float matrix, a point vector and a nested
// tree) is refused and goes whole, however often the configuration is read.
TEST_F(WaferRegionToolsTest, SurfaceFaultsTreeCalibrationIsFreedWhole) {
  list.BasePath = dir.str();
  auto* t = Add<TWaferSurfaceFaultsTool>("TWaferSurfaceFaultsTool", "Surface");
  {
    ArrState s = GlobalArrState;
    void* inner = kravik::_newVecAlign(s, kravik::t::arr, 1, 1, 0);
    static_cast<void**>(inner)[0] = kravik::_newVecAlign(s, kravik::t::XYZf, 4, 4, 0);
    void* tree = kravik::_newVecAlign(s, kravik::t::arr, 3, 3, 0);
    static_cast<void**>(tree)[0] = kravik::_newMatrAlign(s, kravik::t::Float, 4, 4, 0);
    static_cast<void**>(tree)[1] = kravik::_newVecAlign(s, kravik::t::XYZf, 2, 2, 0);
    static_cast<void**>(tree)[2] = inner;
    ASSERT_TRUE(SaveArr(s, tree, dir / "Tree.arr"));
    kravik::_delArrTree(s, tree);
  }
  t->RadiometricCalibration = "Tree.arr";
  const long before = kravik::detail::liveArrays();
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(t->LoadCalibration());
  EXPECT_EQ(kravik::detail::liveArrays(), before);
  EXPECT_EQ(t->Calibration(), nullptr);
  // a good file read again and again keeps one matrix
  WriteCalibration("RadCal.arr", 20, 20, 1.0f);
  t->RadiometricCalibration = "RadCal.arr";
  ASSERT_TRUE(t->LoadCalibration());
  const long one = kravik::detail::liveArrays();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(t->LoadCalibration());
  EXPECT_EQ(kravik::detail::liveArrays(), one);
}

}  // namespace
}  // namespace zyl::wafertest
