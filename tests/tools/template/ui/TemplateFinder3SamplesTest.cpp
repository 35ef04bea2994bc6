// The trace-line samples dialog of TemplateFinder3's frame: which threshold line it draws for
// the edge mode and polarity chosen in the frame, and where a percent threshold puts it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/tools/template/ui/TemplateFinder3FrameFixture.h"
#include "tests/tools/template/ui/TemplatePictures.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/ui/TemplateFinder3Config.h"
#include "toolui/SampleDlg.h"

namespace zyl {
namespace {

// A bright square of side 30 with its top-left corner at (r, c), blurred, on a dark ground.
const auto Square = test::SquareScene;

class TemplateFinder3SamplesTest : public test::TemplateFinder3FrameFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TemplateFinder3FrameFixture::SetUp());
    TTF3Template& t = tool->AddTemplate("square");
    t.Center = {24.5f, 24.5f};
    test::SetPicture(t, Square(50, 50, 10, 10));
    t.PolygonFit = true;
    // round the square the other way: the trace lines run from the dark outside in, so the
    // edges go from dark to light
    t.Polygons->SetPoints(t.Polygons->Add(), {{9.5f, 24.5f}, {9.5f, 9.5f}, {39.5f, 9.5f}, {39.5f, 39.5f}, {9.5f, 39.5f}});
    StoreTemplates();
    // a match whatever its fit (the samples go to the best match)
    for (auto [key, value] : std::initializer_list<std::pair<const char*, double>>{
             {"WholePicture", 1}, {"Decimate", 0}, {"ClosedPolygons", 1}, {"UseTraceLineCount", 1}, {"TraceLines", 16},
             {"TraceStart", -4}, {"TraceStop", 4}, {"TraceStep", 0.1}, {"EdgeThreshold", 2}, {"SmoothBase", 11},
             {"SmoothCount", 2}, {"AngleStartActive", 1}, {"EdgeMatchCount", 3}, {"Threshold", 50}, {"MustMatch", 0}})
      ASSERT_TRUE(tool->SetParam(key, value)) << key;
    Open();
    dlg = qobject_cast<TSampleDlg*>(frame->SampleDlg());
    ASSERT_TRUE(dlg);
    Find<QTabWidget>("pcTemplates")->setCurrentWidget(Find<QWidget>("tsTracelines"));
    Click("bShowTrace");
    image = kravik::matToArr(GlobalArrState, Square(90, 100, 30.25, 40.5), kravik::t::uint8);
  }
  void TearDown() override {
    kravik::_delArr(GlobalArrState, image);
    TemplateFinder3FrameFixture::TearDown();
  }
  // The frame's edge settings, applied, and a run.
  void RunWith(int mode, int polarity, bool percent) {
    Find<QComboBox>("cbEdgeMode")->setCurrentIndex(mode);
    Find<QComboBox>("cbPolarity")->setCurrentIndex(polarity);
    if (Find<QCheckBox>("cbPThresholdActive")->isChecked() != percent) Click("cbPThresholdActive");
    if (percent) Type("ePThreshold", "50");
    frame->ControlsToTool();
    ASSERT_EQ(tool->I("EdgeMode"), mode);
    ASSERT_EQ(tool->I("Polarity"), polarity);
    ASSERT_EQ(tool->B("PThresholdActive"), percent);
    std::string st; bool v = false; tool->GetStringValue("StatusText", st, v);
    tool->Execute(image);
  }
  static double Level(const QLineSeries* s) { return s && s->count() > 0 ? s->at(0).y() : NAN; }

  TSampleDlg* dlg = nullptr;
  void* image = nullptr;
};

// The threshold line follows the edge mode and the polarity: the threshold mode and "Dark to
// light" look at positive values only, "Light to dark" at negative ones, all transitions at
// magnitudes.  A percent threshold of 50 lies at half the profile's strongest value of that
// kind, never below the absolute threshold of 2.
TEST_F(TemplateFinder3SamplesTest, ThresholdLineFollowsEdgeModeAndPolarity) {
  struct {
    int mode, polarity;
    bool percent;
    int chartMode;  // 0 negative, 1 positive, 3 magnitudes
  } cases[] = {{1, 2, true, 1}, {1, 0, true, 1}, {1, 2, false, 1}, {0, 2, true, 1},
               {0, 0, true, 3}, {0, 0, false, 3}, {0, 1, false, 0}};
  for (const auto& c : cases) {
    RunWith(c.mode, c.polarity, c.percent);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " polarity " << c.polarity << " percent " << c.percent);
    EXPECT_EQ(dlg->Mode(), c.chartMode);
    const QLineSeries* profile = dlg->FindSeries("Middle trace line");
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->count(), 60);
    double lo = 0, hi = 0;
    for (int i = 0; i < profile->count(); ++i) lo = std::min(lo, profile->at(i).y()), hi = std::max(hi, profile->at(i).y());
    // the edge runs from dark to light: one positive step of 160 grey values across the
    // line, its strongest slope about 4.6 per sample of 0.1 pixel
    EXPECT_NEAR(hi, 4.6, 0.5);
    EXPECT_GT(lo, -0.5);
    const double want = c.percent ? std::max(0.5 * hi, 2.0) : 2.0;
    const QLineSeries* pos = dlg->FindSeries("pos_threshold");
    const QLineSeries* neg = dlg->FindSeries("neg_threshold");
    ASSERT_TRUE(pos && neg);
    if (c.chartMode == 0) {
      EXPECT_EQ(pos->count(), 0);
      EXPECT_NEAR(Level(neg), -want, 1e-3);
    } else {
      EXPECT_EQ(neg->count(), 0);
      EXPECT_NEAR(Level(pos), want, 1e-3);
    }
    // a light-to-dark polarity finds no edge on these lines: the fit fails
    const double ok = tool->GetResultFloat("PolygonMatchOK[1]");
    EXPECT_EQ(ok, c.polarity == 1 ? 0 : 1);
  }
}

}  // namespace
}  // namespace zyl
