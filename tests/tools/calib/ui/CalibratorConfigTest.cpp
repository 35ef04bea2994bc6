#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/ZylCmd.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/calib/CalibFixture.h"
#include "tools/calib/CalibToolsRegistration.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ui/CalibToolFrames.h"
#include "tools/calib/ui/CalibratorConfig.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

class CalibratorConfigTest : public ::testing::Test, public test::TFrameTester<TCalibratorConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCalibTools());
    ASSERT_TRUE(RegisterCalibToolFrames());
    tool = dynamic_cast<TCalibrator*>(list.AddTool(0, "TCalibrator", "Cal"));
    ASSERT_TRUE(tool);
    tool->CalibrationImage().Assign(*calibtest::SceneBitmap(scene));
    tool->Rows = 3, tool->Cols = 3;
  }
  void TearDown() override { frame.reset(); }
  void Open() { OpenFrame(*tool); }

  dotgrid::Scene scene = calibtest::GridScene(480, 640, -0.05);
  TChecker list;
  TCalibrator* tool = nullptr;
};

TEST_F(CalibratorConfigTest, TheWholeProcedureByUserEvents) {
  Open();
  // Opening computes at once (Auto counts the grid) without a time stamp.
  EXPECT_EQ(Find<QLineEdit>("eRows")->text(), "7");
  EXPECT_EQ(Find<QLineEdit>("eCols")->text(), "9");
  EXPECT_TRUE(frame->WorkingCalibration());
  EXPECT_TRUE(tool->Calibration.empty());
  // Unit and spacing, then "Compute".
  Type("eRowSpacing", "10");
  Type("eColSpacing", "10");
  Type("eUnit", "mm");
  Click("bCompute");
  ASSERT_TRUE(frame->WorkingCalibration()) << Find<QLabel>("lMessage")->text().toStdString();
  EXPECT_FALSE(tool->Calibration.empty());
  const double rms = Find<QLabel>("lRMS")->text().toDouble();
  EXPECT_GT(rms, 0);
  EXPECT_LT(rms, 0.05);
  EXPECT_EQ(Find<QLabel>("pGauging")->text(), "OK");
  EXPECT_EQ(Find<QLabel>("pRobotVision")->text(), "OK");
  EXPECT_EQ(Find<QLabel>("lMissing")->text(), "0");
  EXPECT_EQ(Find<QLabel>("lRejected")->text(), "0");
  EXPECT_TRUE(Find<QLabel>("lMessage")->text().isEmpty());
  EXPECT_GT(frame->CalibrationOverlay()->GetCount(), 63);
  // Applying hands the calibration to the tool: the top-left dot is the origin, units mm.
  Apply();
  ASSERT_TRUE(tool->CalibrationTree());
  EXPECT_EQ(tool->Unit, "mm");
  EXPECT_EQ(tool->ImageSize.x, 480);
  ASSERT_TRUE(tool->Execute(nullptr));
  double tx, ty;
  scene.truth(60, 80, tx, ty);
  XYf p = PixToChildPoint(*tool, GlobalArrState, XYf{float(tx), float(ty)});
  EXPECT_NEAR(p.x, 60, 0.02);
  EXPECT_NEAR(p.y, 80, 0.02);
}

TEST_F(CalibratorConfigTest, CountSearchBoxAndErrors) {
  tool->AutoGrid = false;
  Open();
  // Without Auto the declared 3 x 3 grid does not match: too many points.
  EXPECT_EQ(Find<QLabel>("lMessage")->text(), "Too many points found");
  EXPECT_FALSE(frame->WorkingCalibration());
  EXPECT_EQ(Find<QLabel>("pGauging")->text(), "No results");
  Click("bCount");
  EXPECT_EQ(Find<QLineEdit>("eRows")->text(), "7");
  EXPECT_EQ(Find<QLineEdit>("eCols")->text(), "9");
  Click("bCompute");
  EXPECT_TRUE(frame->WorkingCalibration());
  // An active ROI beyond the image.
  Click("cbROIActive");
  Click("bWhole");
  EXPECT_EQ(Find<QLineEdit>("eBottom")->text(), "480");
  Type("eBottom", "500");
  Click("bCompute");
  EXPECT_EQ(Find<QLabel>("lMessage")->text(), "Search area outside image");
  EXPECT_FALSE(frame->WorkingCalibration());
  Type("eBottom", "0");
  Click("bCompute");
  EXPECT_EQ(Find<QLabel>("lMessage")->text(), "Illegal search area");
  // The upper half only: too few dots of the declared grid.
  Type("eBottom", "150");
  Click("bCompute");
  EXPECT_EQ(Find<QLabel>("lMessage")->text(), "Too few points found");
  // Copy and paste of the ROI through the image's clipboard polygon.
  Click("bCopyROI");
  Type("eTop", "5");
  Type("eBottom", "77");
  EXPECT_TRUE(Find<QPushButton>("bPasteROI")->isEnabled());
  Click("bPasteROI");
  EXPECT_EQ(Find<QLineEdit>("eTop")->text(), "0");
  EXPECT_EQ(Find<QLineEdit>("eBottom")->text(), "150");
}

TEST_F(CalibratorConfigTest, EnableRulesAndDefaults) {
  Open();
  EXPECT_FALSE(Find<QLineEdit>("eRows")->isEnabled());  // Auto
  EXPECT_FALSE(Find<QLineEdit>("eTop")->isEnabled());   // ROI off
  EXPECT_FALSE(Find<QLineEdit>("eThreshold")->isEnabled());
  Click("cbSpecifyValues");
  EXPECT_TRUE(Find<QLineEdit>("eThreshold")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eThreshold1")->isEnabled());  // Sobel
  Click("cbSobel");
  EXPECT_FALSE(Find<QLineEdit>("eThreshold")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eThreshold1")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eMorphology")->isEnabled());
  Type("eCircularity", "0.5");
  Click("bRestoreDefaults");
  EXPECT_EQ(Find<QLineEdit>("eCircularity")->text(), "0.900");
  EXPECT_TRUE(Find<QCheckBox>("cbSobel")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>("eSpecOriginX")->isEnabled());
  Click("rbOrigin3");
  EXPECT_TRUE(Find<QLineEdit>("eSpecOriginX")->isEnabled());
  // A bad number is refused before anything is written.
  Type("eRowSpacing", "ten");
  EXPECT_THROW(frame->ValidateControls(), EConvertError);
}

// The overlay's polygons of that edge style and colour; the line-marker polygons of a colour.
int Polygons(TOverlay* o, int style, uint32_t colour, bool markers = false) {
  int n = 0;
  for (int i = 0; i < o->GetCount(); ++i)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(o->GetItem(i))) {
      if (markers) n += !p->vertices.empty() && p->vertices[0].style == 14 && p->vertices[0].color == colour;
      else n += p->edgeStyle == style && p->edgeColor == colour;
    }
  return n;
}

// Count shows the sector guide lines around the centre dot: a quarter of the image's width to
// the right and left, a quarter of its height down and up.
TEST_F(CalibratorConfigTest, CountDrawsTheSectorGuidesAQuarterOfTheImageAlongEachDirection) {
  tool->AutoGrid = false;
  Open();
  Click("bCount");
  std::vector<float> along, across;
  TOverlay* o = frame->CalibrationOverlay();
  for (int i = 0; i < o->GetCount(); ++i)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(o->GetItem(i)); p && p->edgeColor == 0xFFFF && p->vertices.size() == 3) {
      const XYf a = p->vertices[0].point, c = p->vertices[1].point;
      (std::fabs(a.x - c.x) > std::fabs(a.y - c.y) ? along : across).push_back(std::max(std::fabs(a.x - c.x), std::fabs(a.y - c.y)));
    }
  ASSERT_EQ(along.size(), 2u);   // down and up, along the rows' x
  ASSERT_EQ(across.size(), 2u);  // right and left, along the columns' y
  for (float d : along) EXPECT_FLOAT_EQ(d, 480 / 4.0f);
  for (float d : across) EXPECT_FLOAT_EQ(d, 640 / 4.0f);
}

TEST_F(CalibratorConfigTest, MorphologyFollowsSobelAlone) {
  Open();
  Click("cbSpecifyValues");
  Click("cbSobel");  // off
  EXPECT_TRUE(Find<QLineEdit>("eMorphology")->isEnabled());
  Click("cbSpecifyValues");  // the built-in values: the thresholds go, the morphology stays
  EXPECT_FALSE(Find<QLineEdit>("eThreshold1")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("eMorphology")->isEnabled());
  Click("cbSpecifyValues");
  Click("cbSobel");  // on again
  EXPECT_FALSE(Find<QLineEdit>("eMorphology")->isEnabled());
}

TEST_F(CalibratorConfigTest, TheFitShowsItsSearchBoxAndAutoTakesWhatDetectionFound) {
  Open();
  EXPECT_EQ(Find<QLineEdit>("eRows")->text(), "7");
  // The dotted blue search box (the whole image) stays with the fit's graphics.
  Click("bCompute");
  ASSERT_TRUE(frame->WorkingCalibration());
  EXPECT_EQ(Polygons(frame->CalibrationOverlay(), 2, 0xFF0000), 1);
  // A search box with too few dots: Auto takes the counts found (none).
  Click("cbROIActive");
  Click("bWhole");
  Type("eBottom", "30");
  Type("eRight", "30");
  Click("bCompute");
  EXPECT_EQ(Find<QLineEdit>("eRows")->text(), "0");
  EXPECT_EQ(Find<QLineEdit>("eCols")->text(), "0");
}

TEST_F(CalibratorConfigTest, TheAxesAreDrawnWithoutACalibrationToo) {
  tool->AutoGrid = false;  // 3 x 3 declared: the fit fails
  Open();
  ASSERT_FALSE(frame->WorkingCalibration());
  EXPECT_EQ(Polygons(frame->CalibrationOverlay(), 0, 0xFFFF00, true), 1);
}

TEST_F(CalibratorConfigTest, LoadedImageStartsANewCalibration) {
  Open();
  const std::string file = testing::TempDir() + "calibgrid.bmp";
  calibtest::SceneBitmap(calibtest::GridScene(240, 320))->SaveToFile(file);
  TScopedPrompt prompt;
  prompt->FileNames = {QString::fromStdString(file), QString::fromStdString(file + ".missing")};
  Click("bLoad");
  EXPECT_EQ(frame->FrameImage()->Width(), 320);
  EXPECT_FALSE(tool->ImageAquisition.empty());
  EXPECT_FALSE(frame->WorkingCalibration());
  std::vector<std::string> said;
  list.OnError = [&](void*, const std::string& t) { said.push_back(t); };
  Click("bLoad");
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said.back().find("Cannot open file"), std::string::npos);
  EXPECT_TRUE(frame->FrameImage()->Empty());
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

TEST_F(CalibratorConfigTest, CommandsWhileTheFrameIsOpenPasteAndRecompute) {
  Open();
  tool->ConfigFrameOpen = true;
  // Spoil the current result; the command recomputes it.
  frame->ClearResults(false);
  ASSERT_FALSE(frame->WorkingCalibration());
  TZylCmd cmd("SET;OBJECT=ROI;VALUE={(10;10)}");
  std::string answer = "x";
  EXPECT_TRUE(tool->ExecuteCmd(cmd, answer));
  EXPECT_TRUE(answer.empty());
  EXPECT_TRUE(frame->WorkingCalibration());
  frame.reset();  // the tool forgets the frame's buttons
  tool->ConfigFrameOpen = false;
  EXPECT_FALSE(tool->ExecuteCmd(cmd, answer));
}

}  // namespace
}  // namespace zyl
