/*
 * Runs a camera calibrator through its chain of three tools: switching them on, linking them,
 * processing bitmaps, and storing and reading the configuration. The fixture holds a fresh
 * calibrator for each test and collects its warnings and errors. Activate sets the three switches
 * and then links, and the tests read references, pitch and output images from the linked chain.
 * The geometric test closes the loop: it fits a synthetic dot scene, resamples its image and finds
 * the dots again in the output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikDotGrid.h"
#include "tests/tools/calib/CalibFixture.h"
#include "tools/calib/CameraCalibrator.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"

namespace zyl {
namespace {

class CameraCalibratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto keep = [this](void*, const std::string& text) { messages.push_back(text); };
    cal.Tools().OnWarning = keep;
    cal.Tools().OnError = keep;
  }
  // Linking comes after the three switches, so the chain is built from their final combination. A
  // test that changed a switch without linking again would look at references made for the old
  // one.
  void Activate(bool c, bool e, bool r) {
    cal.GetCalibrator()->SetActive(c);
    cal.GetExternalReference()->SetActive(e);
    cal.GetResampler()->SetActive(r);
    cal.LinkTools();
  }
  TCameraCalibrator cal{nullptr};
  std::vector<std::string> messages;
};

TEST_F(CameraCalibratorTest, ANewCalibratorPassesImagesThrough) {
  ASSERT_EQ(cal.Tools().Count(), 3);
  EXPECT_EQ(cal.Tools().GetTool(0)->GetName(), "Calibrator");
  EXPECT_EQ(cal.Tools().GetTool(1)->GetName(), "ExternalReference");
  EXPECT_EQ(cal.Tools().GetTool(2)->GetName(), "Resampler");
  EXPECT_FALSE(cal.Active);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(cal.Tools().GetTool(i)->GetActive());
  TPitch p;
  // A unit other than the expected one is set first, so the test shows that GetPitch overwrites it
  // with "Pixels" when no tool is active.
  p.Unit = "mm";
  cal.GetPitch(p);
  EXPECT_EQ(p.X, 1.0);
  EXPECT_EQ(p.Y, 1.0);
  EXPECT_EQ(p.Unit, "Pixels");
  auto bmp = calibtest::SceneBitmap(calibtest::GridScene(60, 80));
  // The temporary bitmap lives until the end of the full expression, so the reference is valid
  // during Process. The result is a bitmap object even for empty input, not a null pointer.
  auto out = cal.Process(static_cast<const TXBitmap&>(*std::make_unique<TXBitmap>()));
  EXPECT_TRUE(out->Empty());
  TXBitmap in;
  in.Assign(*bmp);
  out = cal.Process(in);
  EXPECT_TRUE(out->SamePixels(in));
  EXPECT_EQ(cal.GetToolSection(&cal.Tools()), "Tools");
  EXPECT_EQ(cal.GetToolSection(cal.GetResampler()), "Tools.Resampler");
  // An object that is not part of the tool list has no section, which is reported as an empty
  // name.
  EXPECT_EQ(cal.GetToolSection(&in), "");
}

TEST_F(CameraCalibratorTest, ActiveToolsAreChainedAndGiveThePitch) {
  struct Case {
    bool c, e, r;
    int extRef, resRef;  // -1 none, else the index of the reference tool
    const char* pitchFrom;
  };
  // A tool refers to the nearest active tool before it, whether or not it is active itself. With
  // all three on, the resampler (index 2) refers to 1 and the external reference to 0; with only
  // the external reference on, the resampler still refers to 1. The pitch comes from the last
  // active tool among the first two; the resampler alone leaves it at 1 pixel.
  const Case cases[] = {{false, false, true, -1, -1, ""},
                        {true, false, true, 0, 0, "Calibrator"},
                        {true, true, true, 0, 1, "ExternalReference"},
                        {false, true, false, -1, 1, "ExternalReference"},
                        {true, false, false, 0, 0, "Calibrator"}};
  cal.GetCalibrator()->SetCalibrationTree(calibtest::FitScene(GlobalArrState, calibtest::GridScene()));
  auto* ext = cal.GetExternalReference();
  // The factors differ, 3 along x and 2 along y, so a mix-up of the axes would show in the pitch.
  for (int i = 0; i < 4; ++i) ext->Pairs[i].External = XYf{ext->Pairs[i].Local.x * 3, ext->Pairs[i].Local.y * 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c) + std::to_string(c.e) + std::to_string(c.r));
    Activate(c.c, c.e, c.r);
    auto index = [this](TCustomCheckerTool* t) { return t ? cal.Tools().IndexOf(t) : -1; };
    EXPECT_EQ(index(cal.GetCalibrator()->Reference()), -1);
    EXPECT_EQ(index(ext->Reference()), c.extRef);
    EXPECT_EQ(index(cal.GetResampler()->Reference()), c.resRef);
    TPitch p;
    p.Unit = "mm";
    cal.GetPitch(p);
    const std::string from = c.pitchFrom;
    if (from.empty()) {
      EXPECT_EQ(p.X, 1.0);
      EXPECT_EQ(p.Unit, "Pixels");
    } else {
      EXPECT_EQ(p.Unit, "mm");
      EXPECT_NEAR(p.X, cal.Tools().FindTool(from)->GetResultFloat("PixelSize_x"), 1e-9);
    }
  }
  // Pixel size of the external system: three times the calibrated one along x.
  Activate(true, true, false);
  TPitch p;
  cal.GetPitch(p);
  // The tolerance scales with the calibrated pixel size: the ratio must lie between 2.95 and 3.05,
  // whatever the scene's scale.
  EXPECT_NEAR(p.X, 3 * cal.GetCalibrator()->GetResultFloat("PixelSize_x"),
              0.05 * cal.GetCalibrator()->GetResultFloat("PixelSize_x"));
}

TEST_F(CameraCalibratorTest, ConfigurationTextCarriesActiveToolsAndChain) {
  cal.Active = true;
  cal.GetCalibrator()->SetCalibrationTree(calibtest::FitScene(GlobalArrState, calibtest::GridScene()));
  // 0.5 differs from the default pitch of 1, so a pitch lost on the way through the text is
  // noticed.
  cal.GetResampler()->PitchXY->X->Constant = 0.5f;
  Activate(true, false, true);
  const std::string text = cal.GetConfigText();
  TCameraCalibrator other(nullptr);
  other.SetConfigText(text);
  EXPECT_TRUE(other.Active);
  EXPECT_TRUE(other.GetCalibrator()->GetActive());
  EXPECT_FALSE(other.GetExternalReference()->GetActive());
  EXPECT_TRUE(other.GetResampler()->GetActive());
  // The reference must be the reader's own calibrator: the chain is rebuilt among its own tools
  // and does not point into the source object.
  EXPECT_EQ(other.GetResampler()->Reference(), other.GetCalibrator());
  EXPECT_FLOAT_EQ(other.GetResampler()->PitchXY->Value().x, 0.5f);
  ASSERT_TRUE(other.GetCalibrator()->CalibrationTree());
  // Writing again must give the same text, which also catches values that the checks above do not
  // name.
  EXPECT_EQ(other.GetConfigText(), text);
  // Damaged text: reported, the calibrator reads an empty document and keeps going.
  TCameraCalibrator third(nullptr);
  std::vector<std::string> said;
  // Both handlers fill one list, so the test does not depend on whether the damage is reported as
  // a warning or an error.
  third.Tools().OnWarning = [&](void*, const std::string& t) { said.push_back(t); };
  third.Tools().OnError = third.Tools().OnWarning;
  third.SetConfigText("<not a document");
  EXPECT_FALSE(said.empty());
  EXPECT_FALSE(third.Active);
  auto bmp = calibtest::SceneBitmap(calibtest::GridScene(60, 80));
  TXBitmap in;
  in.Assign(*bmp);
  EXPECT_TRUE(third.Process(in)->SamePixels(in));
}

TEST_F(CameraCalibratorTest, CalibratedImageOfAGridHasStraightEvenRows) {
  const dotgrid::Scene sc = calibtest::GridScene(480, 640, -0.06);
  cal.GetCalibrator()->SetCalibrationTree(calibtest::FitScene(GlobalArrState, sc));
  TImageResampler* res = cal.GetResampler();
  // Plate units: the dots are 10 apart from (0, 0) to (60, 80); 4 output pixels a unit.
  res->Center->X->Constant = 30, res->Center->Y->Constant = 40;
  // x runs down the image: 80 / 0.25 = 320 rows and 100 / 0.25 = 400 columns. Around the centre
  // (30, 40) this covers x from −10 to 70 and y from −10 to 90, a margin of 10 around the outer
  // dots.
  res->Size->X->Constant = 80, res->Size->Y->Constant = 100;
  res->PitchXY->X->Constant = res->PitchXY->Y->Constant = 0.25f;
  cal.Active = true;
  Activate(true, false, true);
  auto bmp = calibtest::SceneBitmap(sc);
  TXBitmap in;
  in.Assign(*bmp);
  auto out = cal.Process(in);
  ASSERT_EQ(out->Height(), 320);
  ASSERT_EQ(out->Width(), 400);
  ArrScope scope(GlobalArrState);
  void* m = BitmapToArray(GlobalArrState, out.get());
  void* dots = kravik::_findCircularDots(GlobalArrState, m, 0, 0, 320, 400, 1, 1, nullptr, 15, 0, 100, 0, 0.9f, 0, 0, 0, 0);
  ASSERT_NE(dots, nullptr);
  void* c = kravik::_calibChild(dots, "dotCenters");
  // The count must be right first, because the deviation below only measures dots that were found
  // and would not notice a missing one.
  ASSERT_EQ(kravik::vecLen(c), sc.rows * sc.cols);
  // Output pixel (r, c) samples plate point (−10 + r·0.25, −10 + c·0.25).
  double worst = 0;
  for (int k = 0; k < kravik::vecLen(c); ++k) {
    XYf p = kravik::vecData<XYf>(c)[k];
    const double x = -10 + p.x * 0.25, y = -10 + p.y * 0.25;
    // The distance to the nearest multiple of 10 is the error of a dot. A centre at p.x = 120
    // gives x = 20 and no error; 120.2 gives 20.05, an error of 0.05, which is over the limit.
    worst = std::max({worst, std::fabs(x - 10 * std::round(x / 10)), std::fabs(y - 10 * std::round(y / 10))});
  }
  EXPECT_LT(worst, 0.03);  // plate units: an eighth of an output pixel
  EXPECT_GT(res->GetResultFloat("AnalyzeTime"), 0);
}

TEST_F(CameraCalibratorTest, AnActiveResamplerWithoutUsableImageGivesAnEmptyBitmap) {
  Activate(false, false, true);
  TXBitmap empty;
  EXPECT_TRUE(cal.Process(empty)->Empty());
  // This bitmap has pixels, so here the empty result does not come from an empty input.
  TXBitmap tiny(std::string("x"));
  tiny.SetSize(10, 10);
  tiny.SetPixelFormat(pf16bit);
  EXPECT_TRUE(cal.Process(tiny)->Empty());
}

TEST_F(CameraCalibratorTest, CamerasOfAListGetOneAndReadItsSection) {
  TCameraList list;
  list.CalibratorClass = CreateCameraCalibrator;
  TCamera* camera = list.AddNew();
  // The cast gives null both for a camera without a calibrator and for one of another class.
  auto* c = dynamic_cast<TCameraCalibrator*>(camera->Calibrator());
  ASSERT_TRUE(c);
  cal.Active = true;
  Activate(true, false, false);
  TVrkXXInifile ini("Cams");
  // Writer and reader share the ini object and the prefix. The tool's section is that prefix
  // joined to its name in the calibrator, hence the "Tools.Calibrator" ending checked below.
  cal.WriteConfig(ini, "Camera.0.Calibration");
  c->ReadConfig(ini, "Camera.0.Calibration");
  EXPECT_TRUE(c->Active);
  EXPECT_TRUE(c->GetCalibrator()->GetActive());
  EXPECT_TRUE(ini.SectionExists("Camera.0.Calibration.Tools.Calibrator"));
}

}  // namespace
}  // namespace zyl
