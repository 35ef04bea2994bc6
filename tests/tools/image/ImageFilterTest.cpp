/*
 * Runs TImageFilter on small synthetic pictures and compares what lands in the named image "Out"
 * with the same filter chain applied directly, or with plain OpenCV calls. A test makes a tool
 * through Filter(), changes its public settings, hands a picture to Execute() and reads the result
 * by name from the fixture's image cache. The later tests leave the pixels aside and drive the
 * tool through text commands and a configuration store. Tools, images and error texts belong to
 * the fixture, so what one run wrote stays visible to the next steps of the same test, and several
 * checks depend on that.
 */
#include <gtest/gtest.h>

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/image/ImageToolFixture.h"
#include "platform/opencvwrap/OpenCvWrap.h"
#include "tools/image/ImageFilter.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class ImageFilterTest : public ImageToolFixture {
 protected:
  // Binds again before the base class cleans up, so that a test which unbinds cannot leave the
  // binding off for the tests after it, even when it stops early at an ASSERT.
  void TearDown() override {
    opencvwrap::Bind();
    ImageToolFixture::TearDown();
  }
  // The counter gives each tool of a test its own name: F1, F2 and so on. "Out" is one of the
  // images the fixture sets up; another name aims elsewhere or provokes a refusal.
  TImageFilter* Filter(const std::string& destination = "Out") {
    auto* f = Add<TImageFilter>("TImageFilter", "F" + std::to_string(++made));
    f->Destination = destination;
    return f;
  }
  static cv::Mat Scene(int rows = 60, int cols = 80) {
    cv::Mat m(rows, cols, CV_8U);
    // A ramp over the columns plus a saw over seven rows: row 8, column 10 gives 40 + 10 + 3 = 53.
    // At the default size the peak is 40 + 79 + 18 = 137, well below the disc's 230.
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) m.at<uint8_t>(i, j) = static_cast<uint8_t>(40 + j + (i % 7) * 3);
    cv::circle(m, {cols / 2, rows / 2}, rows / 5, cv::Scalar(230), cv::FILLED);
    return m;
  }
  // The chain of the tool applied directly to a picture.
  cv::Mat Chain(TImageFilter& f, const cv::Mat& in) {
    // Settings and kernel are taken from the tool by pointer, so the expected picture follows
    // whatever the test has set on f.
    TTessarinOpenCVCApi api;
    TFilterChainContext c{state, &f.Chain, &f.FirKernel(), &api};
    return kravik::matView(RunFilterChain(c, Arr(in))).clone();
  }
  int made = 0;
};

TEST_F(ImageFilterTest, ImageFilterDefaultWritesTheDetrendedWholeImage) {
  TImageFilter* f = Filter();
  const cv::Mat in = Scene();
  ASSERT_TRUE(f->Execute(Arr(in)));
  const cv::Mat out = Image("Out");
  ASSERT_EQ(out.size(), in.size());
  // The comparison gives a mask that is non-zero where pixels differ, so a count of 0 means
  // identical pictures. It needs equal sizes, hence the ASSERT before it.
  EXPECT_EQ(cv::countNonZero(out != Chain(*f, in)), 0);
  EXPECT_GT(cv::countNonZero(out != in), 1000);  // the ramp is gone
  EXPECT_EQ(Image("Camera").at<uint8_t>(0, 0), 9);  // other images untouched
}

TEST_F(ImageFilterTest, ImageFilterRegionAndPitchChooseWhatIsFiltered) {
  TImageFilter* f = Filter();
  // Detrending is on by default and would change the grey values. Without it the expected picture
  // is simply 2 · grey - 30: 100 becomes 170, and the disc's 230 saturates at 255.
  f->Chain.RemoveTrend = false;
  f->Chain.ContrastActive = true;
  f->Chain.ContrastScale = 2;
  f->Chain.ContrastOffset = -30;
  f->WholeImage = false;
  f->CenterX.Constant = 30;  // row
  f->CenterY.Constant = 40;  // column
  f->SizeX.Constant = 20;
  f->SizeY.Constant = 30;
  const cv::Mat in = Scene();
  ASSERT_TRUE(f->Execute(Arr(in)));
  cv::Mat out = Image("Out");
  ASSERT_EQ(out.rows, 20);
  ASSERT_EQ(out.cols, 30);
  cv::Mat want;
  // cv::Rect takes the column first, the tool the row: 40 - 30 / 2 = 25 is the left column and 30
  // - 20 / 2 = 20 the top row.
  in(cv::Rect(25, 20, 30, 20)).convertTo(want, CV_8U, 2, -30);
  EXPECT_LE(cv::norm(out, want, cv::NORM_INF), 1);
  // pitch 2 halves the samples per side
  f->Pitch.Constant = 2;
  ASSERT_TRUE(f->Execute(Arr(in)));
  out = Image("Out");
  EXPECT_EQ(out.rows, 10);
  EXPECT_EQ(out.cols, 15);
  // a pitch of 0 fails with a status text and keeps the image
  f->Pitch.Constant = 0;
  EXPECT_FALSE(f->Execute(Arr(in)));
  EXPECT_EQ(Status(f), "Invalid pitch");
  // The 10 rows are those of the run with pitch 2, so the failed run has published nothing.
  EXPECT_EQ(Image("Out").rows, 10);
}

TEST_F(ImageFilterTest, ImageFilterRefusesWhatItCannotWrite) {
  const cv::Mat in = Scene();
  // no destination, or a name of no image: false, nothing changes
  for (const char* name : {"", "Nowhere"}) {
    TImageFilter* f = Filter(name);
    EXPECT_FALSE(f->Execute(Arr(in))) << name;
    // Four rows is the size of the picture the fixture puts there, so the refused run has not
    // touched "Out".
    EXPECT_EQ(Image("Out").rows, 4) << name;
  }
  // 16-bit and colour images: "Invalid image format", false, the destination holds no image
  TImageFilter* f = Filter();
  cv::Mat wide(30, 30, CV_16U, cv::Scalar(1000));
  cv::Mat colour(30, 30, CV_8UC3, cv::Scalar(10, 20, 30));
  for (const cv::Mat& m : {wide, colour}) {
    // A good run fills "Out" first; without it the check for an empty image would not show that
    // the refusal itself cleared it.
    ASSERT_TRUE(f->Execute(Arr(in)));
    ASSERT_FALSE(Image("Out").empty());
    EXPECT_FALSE(f->Execute(Arr(m)));
    EXPECT_EQ(Status(f), "Invalid image format");
    EXPECT_TRUE(Image("Out").empty());
  }
  EXPECT_FALSE(f->Execute(nullptr));
  EXPECT_EQ(Status(f), "Bad image pointer");
}

TEST_F(ImageFilterTest, ImageFilterWithoutTheBindingFailsOnlyItsStages) {
  // The order matters: the tool is created while nothing is bound, and binding afterwards does not
  // reach it. Its default chain still runs, and Execute() fails once the Canny stage is switched
  // on.
  opencvwrap::Unbind();
  TImageFilter* f = Filter();
  opencvwrap::Bind();  // too late for this tool
  const cv::Mat in = Scene();
  EXPECT_TRUE(f->Execute(Arr(in)));
  f->Chain.CannyActive = true;
  // Drops earlier messages, so that back() belongs to the run below.
  errors.clear();
  EXPECT_FALSE(f->Execute(Arr(in)));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("EXCEPTION: TessarinOpenCV DLL not found, or wrong version"), std::string::npos)
      << errors.back();
  // a tool created with the binding runs the stage
  TImageFilter* g = Filter();
  g->Chain.RemoveTrend = false;
  g->Chain.CannyActive = true;
  ASSERT_TRUE(g->Execute(Arr(in)));
  cv::Mat want;
  // Thresholds 100 and 200 and aperture 3 are not set on g, so this comparison also pins the
  // tool's defaults.
  cv::Canny(in, want, 100, 200, 3);
  EXPECT_EQ(cv::countNonZero(Image("Out") != want), 0);
}

TEST_F(ImageFilterTest, ImageFilterCommandsSwitchTheRegion) {
  TImageFilter* f = Filter();
  std::string answer;
  const struct {
    const char* cmd;
    bool result;
    bool whole;
  } cases[] = {
      {"SET;OBJECT=WHOLEPICTURE;VALUE=0", true, false},
      {"SET;OBJECT=WHOLEPICTURE", false, false},
      {"SET;OBJECT=WHOLEPICTURE;VALUE=1", true, true},
      {"SET;OBJECT=WHOLEPICTURE;VALUE=x", true, false},
      {"SET;OBJECT=OTHER;VALUE=1", false, false},
  };
  // One tool goes through all the rows, so each expected state builds on the one before. A missing
  // VALUE or an unknown object leaves the switch as it was, while the unreadable "x" is accepted
  // and turns it off.
  for (const auto& c : cases) {
    TZylCmd cmd(c.cmd);
    EXPECT_EQ(f->ExecuteCmd(cmd, answer), c.result) << c.cmd;
    EXPECT_EQ(f->WholeImage, c.whole) << c.cmd;
  }
  TZylCmd get("GET;OBJECT=WHOLEPICTURE");
  ASSERT_TRUE(f->ExecuteCmd(get, answer));
  EXPECT_EQ(answer, "0");
  TZylCmd getMore("GET;OBJECT=WHOLEPICTURE;VALUE=1");
  EXPECT_FALSE(f->ExecuteCmd(getMore, answer));
  // With four numbers the last two are the size; two numbers alone set the centre.
  TZylCmd box("SET;OBJECT=ROI;VALUE=10,20,30,40");
  ASSERT_TRUE(f->ExecuteCmd(box, answer));
  EXPECT_FLOAT_EQ(f->SizeX.Constant, 30);
  EXPECT_FLOAT_EQ(f->SizeY.Constant, 40);
  TZylCmd point("SET;OBJECT=ROI;VALUE=50,60");
  ASSERT_TRUE(f->ExecuteCmd(point, answer));
  EXPECT_FLOAT_EQ(f->CenterX.Constant, 50);
  EXPECT_FLOAT_EQ(f->CenterY.Constant, 60);
  TZylCmd roi("GET;OBJECT=ROI");
  ASSERT_TRUE(f->ExecuteCmd(roi, answer));
  EXPECT_FALSE(answer.empty());
}

TEST_F(ImageFilterTest, ImageFilterConfigurationRoundTrips) {
  // Differs from the "Out" that Filter() gives the reading tool below, so the destination found
  // there must come from the store.
  TImageFilter* f = Filter("Spare");
  f->WholeImage = false;
  f->CenterX = {11.5f, "A.X"};
  f->CenterY = {12.25f, ""};
  f->SizeX = {30, ""};
  f->SizeY = {40, "B.Y"};
  f->Pitch = {1.5f, ""};
  TFilterChainSettings& c = f->Chain;
  c.FilterOrder = "CTMFLSA2E";
  c.RemoveTrend = false, c.Divisions = 5, c.TrendType = 1, c.HybridLength = 7;
  c.MedianActive = true, c.Percentile = 30, c.MedianRows = 2, c.MedianCols = 3;
  c.FIRActive = true, c.FIRCoeffs = "1 2 3\n4 5 6", c.FIRA = 0.5f, c.FIRB = 3;
  c.FilterActive = true, c.SmoothBase = {5, 7}, c.SmoothCount = {2, 1}, c.Differentiation = {1, 0};
  c.LowpassPercent = 60, c.FilterScale = 1.25f, c.FilterOffset = -4;
  c.SobelActive = true, c.SobelType = 1, c.SobelScale = 2, c.SobelOffset = 1;
  c.ContrastActive = true, c.ContrastScale = 0.75f, c.ContrastOffset = 9;
  c.CannyActive = true, c.CannyThreshold1 = 11, c.CannyThreshold2 = 22, c.CannyAperture = 5;
  c.Median2Active = true, c.Median2Aperture = 7;
  c.StretchActive = true, c.StretchType = 1, c.StretchRows = 3, c.StretchCols = 2, c.StretchLevel = 0.05f,
  c.StretchMinDist = 64;
  TVrkXXInifile store("x");
  f->WriteConfig(store, "T");
  TImageFilter* g = Filter();
  g->ReadConfig(store, "T");
  EXPECT_FALSE(g->WholeImage);
  EXPECT_FLOAT_EQ(g->CenterX.Constant, 11.5f);
  EXPECT_EQ(g->CenterX.Link, "A.X");
  EXPECT_FLOAT_EQ(g->CenterY.Constant, 12.25f);
  EXPECT_EQ(g->SizeY.Link, "B.Y");
  EXPECT_FLOAT_EQ(g->Pitch.Constant, 1.5f);
  EXPECT_EQ(g->Destination, "Spare");
  const TFilterChainSettings& d = g->Chain;
  EXPECT_EQ(d.FilterOrder, "CTMFLSA2E");
  EXPECT_EQ(std::tie(d.RemoveTrend, d.Divisions, d.TrendType, d.HybridLength), std::tuple(false, 5, 1, 7));
  EXPECT_EQ(std::tie(d.MedianActive, d.Percentile, d.MedianRows, d.MedianCols), std::tuple(true, 30, 2, 3));
  EXPECT_EQ(d.FIRCoeffs, "1 2 3\n4 5 6");
  // The reading tool was never given coefficients directly: the text with its line break has to
  // survive the store and be parsed on reading. At(1, 2) is the third number of the second line,
  // 6.
  EXPECT_EQ(g->FirKernel().Rows, 3);
  EXPECT_FLOAT_EQ(g->FirKernel().At(1, 2), 6);
  EXPECT_FLOAT_EQ(d.FIRA, 0.5f);
  EXPECT_FLOAT_EQ(d.FIRB, 3);
  EXPECT_TRUE(d.FilterActive);
  EXPECT_EQ(std::tie(d.SmoothBase.x, d.SmoothBase.y, d.SmoothCount.x, d.SmoothCount.y, d.Differentiation.x),
            std::tuple(5, 7, 2, 1, 1));
  EXPECT_FLOAT_EQ(d.LowpassPercent, 60);
  EXPECT_FLOAT_EQ(d.FilterScale, 1.25f);
  EXPECT_FLOAT_EQ(d.FilterOffset, -4);
  EXPECT_EQ(std::tie(d.SobelActive, d.SobelType), std::tuple(true, 1));
  EXPECT_FLOAT_EQ(d.SobelScale, 2);
  EXPECT_FLOAT_EQ(d.ContrastOffset, 9);
  EXPECT_EQ(std::tie(d.CannyActive, d.CannyAperture, d.Median2Active, d.Median2Aperture), std::tuple(true, 5, true, 7));
  EXPECT_FLOAT_EQ(d.CannyThreshold2, 22);
  EXPECT_EQ(std::tie(d.StretchActive, d.StretchType, d.StretchRows, d.StretchCols, d.StretchMinDist),
            std::tuple(true, 1, 3, 2, 64));
  EXPECT_FLOAT_EQ(d.StretchLevel, 0.05f);
  // links that resolve nowhere leave the constants in use
  EXPECT_FLOAT_EQ(g->GetCenter().x, 11.5f);
  EXPECT_FLOAT_EQ(g->GetSize().y, 40);
}

TEST_F(ImageFilterTest, ImageFilterReadsOlderConfigurations) {
  const struct {
    double percent;
    float pitch;
  } cases[] = {{50, 2}, {200, 0.5f}, {0, 1}};
  // The old percentage turns into a pitch of 100 / percent: 50 gives 2 and 200 gives 0.5. For 0
  // there is no quotient, and the pitch is 1.
  for (const auto& c : cases) {
    TVrkXXInifile store("x");
    store.WriteFloat("T", "Percent", c.percent);
    store.WriteFloat("T", "Pitch", 7);  // not read while "Percent" is there
    store.WriteString("T", "FilterOrder", "TMFLSC");
    TImageFilter* f = Filter();
    f->ReadConfig(store, "T");
    EXPECT_FLOAT_EQ(f->Pitch.Constant, c.pitch) << c.percent;
    // Reading removes the old key, which would otherwise win over "Pitch" on the next read; the
    // write below must not bring it back.
    EXPECT_FALSE(store.ValueExists("T", "Percent"));
    // The stored order names six stages. The absent A, 2 and E are appended behind them, and the
    // stored part keeps its sequence.
    EXPECT_EQ(f->Chain.FilterOrder, "TMFLSCA2E");
    f->WriteConfig(store, "T");
    EXPECT_FALSE(store.ValueExists("T", "Percent"));
    EXPECT_FLOAT_EQ(static_cast<float>(store.ReadFloat("T", "Pitch", 0)), c.pitch);
  }
  // a missing key is written back with its default
  TVrkXXInifile empty("y");
  Filter()->ReadConfig(empty, "E");
  EXPECT_EQ(empty.ReadString("E", "FilterOrder", ""), "TMFLSCA2E");
  EXPECT_EQ(empty.ReadInteger("E", "StretchMinDist", 0), 128);
}

}  // namespace
}  // namespace zyl
