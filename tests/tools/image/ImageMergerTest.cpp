/*
 * Drives TImageMerger mostly by its text commands: SNAPSHOT stores a tile in the current grid
 * cell, MERGE and MERGEPARTIAL join the stored tiles, and calibration images tie pixels to robot
 * coordinates. Where a test assigns sizes or overlap directly, it calls UpdateGrid() afterwards to
 * derive step and grid before tiles are stored. Points hold the row in x and the column in y, the
 * reverse of OpenCV's points and rectangles.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/TextForms.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "tools/image/ImageMerger.h"
#include "tools/image/ImageToolFixture.h"

namespace zyl {
namespace {

using imagetest::ImageToolFixture;

class ImageMergerTest : public ImageToolFixture {
 protected:
  TImageMerger* Merger() {
    auto* t = Add<TImageMerger>("TImageMerger", "M" + std::to_string(++made));
    t->Destination = "Out";
    return t;
  }
  // Returns whether the command was handled. The answer is copied out on request, also after a
  // failure.
  bool Cmd(TImageMerger* t, const std::string& text, std::string* answer = nullptr) {
    TZylCmd cmd(text);
    std::string a;
    const bool r = t->ExecuteCmd(cmd, a);
    if (answer) *answer = a;
    return r;
  }
  // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling test
  // runs on.
  void Put(const std::string& name, const cv::Mat& m) { ASSERT_TRUE(list->SetImage(name, Bitmap(m))); }
  int made = 0;
};

TEST_F(ImageMergerTest, ImageMergerGridFollowsSizeOverlapAndPitch) {
  TImageMerger* t = Merger();
  t->ImgSize = {100, 100};
  t->UpdateGrid();
  // The step is the image size less the overlap: 100 less 10 % leaves 90.
  EXPECT_EQ(t->StepPixels.x, 90);
  EXPECT_EQ(t->GridSize.x, 11);  // 100 + 10 · 90 ≥ 1000
  EXPECT_EQ(t->GridSize.y, 11);
  std::string answer;
  ASSERT_TRUE(Cmd(t, "GET;OBJECT=GRIDSIZE", &answer));
  EXPECT_EQ(answer, "(11;11)");  // precision 0: no decimals
  ASSERT_TRUE(Cmd(t, "SET;OBJECT=IMAGEEND;VALUE=(300;200)"));
  ASSERT_TRUE(Cmd(t, "GET;OBJECT=GRIDSIZE", &answer));
  // For 300 rows two steps reach only 280 and three reach 370, hence 4 cells; for 200 columns two
  // steps reach 280, hence 3.
  EXPECT_EQ(answer, "(4;3)");
  // overlaps of 100 % or more leave no step: refused, the grid stays (no endless loop)
  auto refused = std::async(std::launch::async, [&] { return Cmd(t, "SET;OBJECT=OVERLAP;VALUE=(100;10)"); });
  // get() would wait without limit, so the refusal must first be there within five seconds.
  ASSERT_EQ(refused.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(refused.get());
  EXPECT_FALSE(Cmd(t, "SET;OBJECT=OVERLAP;VALUE=(10;250)"));
  EXPECT_FLOAT_EQ(t->Overlap.x, 10);
  EXPECT_EQ(t->GridSize.x, 4);
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  // Plants an overlap that the command would refuse, to see that reading does not take it over
  // either.
  store.WriteFloat("T.Overlap", "X", 100);
  TImageMerger* u = Merger();
  u->ReadConfig(store, "T");
  EXPECT_FLOAT_EQ(u->Overlap.x, 10);
  EXPECT_EQ(u->GridSize.x, 4);
}

TEST_F(ImageMergerTest, ImageMergerStitchesTilesOfAKnownPicture) {
  cv::Mat whole(200, 300, CV_8U);
  // In noise a tile displaced by a single pixel shows up at once, and the fixed seed keeps the
  // picture the same in each run.
  cv::RNG(4).fill(whole, cv::RNG::UNIFORM, 0, 256);
  TImageMerger* t = Merger();
  t->ImgSize = {100, 100};
  t->ImageEnd = {200, 300};
  t->Overlap = {20, 20};
  t->UpdateGrid();
  // The step is 80 here: 200 rows need 100 + 2 · 80 = 260, and 300 columns need 100 + 3 · 80 =
  // 340.
  ASSERT_EQ(t->GridSize.x, 3);
  ASSERT_EQ(t->GridSize.y, 4);
  cv::Mat padded;
  // The last tiles reach row 260 and column 340, so the picture is padded to keep their rectangles
  // inside the matrix. The fill value 7 must not show up in the merged image.
  cv::copyMakeBorder(whole, padded, 0, 100, 0, 100, cv::BORDER_CONSTANT, cv::Scalar(7));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      ASSERT_TRUE(Cmd(t, "SET;OBJECT=GRIDINDEX;VALUE=(" + std::to_string(i) + ";" + std::to_string(j) + ")"));
      Put("Spare", padded(cv::Rect(j * 80, i * 80, 100, 100)).clone());
      ASSERT_TRUE(Cmd(t, "SNAPSHOT;IMAGENAME=Spare")) << i << "," << j;
      // Five tiles are stored by now, while pixel (150, 250) belongs to cells (1, 2) and (1, 3).
      // The partial merge must keep the tiles, because the full merge below still needs them.
      if (i == 1 && j == 0) {
        ASSERT_TRUE(Cmd(t, "MERGEPARTIAL"));
        EXPECT_EQ(Image("Out").at<uint8_t>(150, 250), 0);  // not there yet
      }
    }
  ASSERT_TRUE(Cmd(t, "MERGE"));
  const cv::Mat out = Image("Out");
  ASSERT_EQ(out.rows, 200);
  ASSERT_EQ(out.cols, 300);
  EXPECT_EQ(cv::countNonZero(out != whole), 0);
  EXPECT_EQ(t->GridIndex.x, 0);
  EXPECT_TRUE(t->MergedImage().empty());  // reset for the next round
  // a cell outside the grid or an unknown image is not stored
  ASSERT_TRUE(Cmd(t, "SET;OBJECT=GRIDINDEX;VALUE=(3;0)"));
  // Rows run from 0 to 2. SET takes the index 3 all the same; the refusal comes with the snapshot.
  EXPECT_FALSE(Cmd(t, "SNAPSHOT;IMAGENAME=Spare"));
  ASSERT_TRUE(Cmd(t, "SET;OBJECT=GRIDINDEX;VALUE=(0;0)"));
  EXPECT_FALSE(Cmd(t, "SNAPSHOT;IMAGENAME=Nowhere"));
}

TEST_F(ImageMergerTest, TheMergeOutcomeIsTheToolsValidFlag) {
  struct TCase {
    const char* destination;
    float pitch;
    const char* command;
    bool valid;
  } const cases[] = {
      {"Out", 1, "MERGE", true},
      {"Out", 1, "MERGEPARTIAL", true},
      {"Nowhere", 1, "MERGE", false},  // a name the image store refuses
      {"Out", 0, "MERGE", false},      // no pitch, no image
  };
  for (const TCase& c : cases) {
    TImageMerger* t = Merger();
    t->Destination = c.destination;
    t->ImgSize = {50, 50};
    t->ImageEnd = {50, 50};
    t->UpdateGrid();
    t->Pitch = {c.pitch, c.pitch};
    Put("Spare", cv::Mat(50, 50, CV_8U, cv::Scalar(33)));
    ASSERT_TRUE(Cmd(t, "SNAPSHOT;IMAGENAME=Spare"));
    // Starts from the opposite of the expected value, so the command has to write the flag itself
    // to pass.
    t->ReferenceValid = !c.valid;
    EXPECT_TRUE(Cmd(t, c.command)) << c.destination << " " << c.command;  // handled either way
    EXPECT_EQ(t->ReferenceValid, c.valid) << c.destination << " " << c.command << " " << c.pitch;
  }
}

TEST_F(ImageMergerTest, ImageMergerCalibratesTheRobotMapping) {
  TImageMerger* t = Merger();
  // a dark mark at pixel (30, 40) of 100 × 100 images; robot = 2 · merge + (10, 20)
  cv::Mat mark(100, 100, CV_8U, cv::Scalar(200));
  cv::circle(mark, {40, 30}, 8, cv::Scalar(0), cv::FILLED);
  Put("Spare", mark);
  const XYf positions[4] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
  std::string answer;
  for (int k = 0; k < 4; ++k) {
    const XYf p = positions[k];
    // The first position (100, 100) gives merge (120, 110) and robot (250, 240).
    const XYf merge{p.x + 20, p.y + 10};  // the image centre lies (20, 10) from the mark
    const XYf robot{2 * merge.x + 10, 2 * merge.y + 20};
    ASSERT_TRUE(Cmd(t, "SET;OBJECT=CALIBIMAGE;NUMBER=" + std::to_string(k + 1) + ";IMAGENAME=Spare;POSITION=" +
                           XYfToStr(p, 6) + ";ROBOT=" + XYfToStr(robot, 6)));
  }
  ASSERT_TRUE(Cmd(t, "GET;OBJECT=CALIBRATED", &answer));
  EXPECT_EQ(answer, "True");
  EXPECT_EQ(t->ImgSize.x, 100);
  EXPECT_NEAR(t->MarkPoints[0].x, 30, 0.75);
  EXPECT_NEAR(t->MarkPoints[0].y, 40, 0.75);
  // cell (0, 0) has its centre at merge (50, 50); cell (1, 2) 90 and 180 further
  XYf robot = t->RobotPosition();
  EXPECT_NEAR(robot.x, 110, 1.5);
  EXPECT_NEAR(robot.y, 120, 1.5);
  ASSERT_TRUE(Cmd(t, "SET;OBJECT=GRIDINDEX;VALUE=(1;2)"));
  robot = t->RobotPosition();
  // Merge (140, 230) becomes robot (290, 480).
  EXPECT_NEAR(robot.x, 2 * (50 + 90) + 10, 1.5);
  EXPECT_NEAR(robot.y, 2 * (50 + 180) + 20, 1.5);
  // a calibration image removed: no calibration, identity mapping
  ASSERT_TRUE(Cmd(t, "DELETE;OBJECT=CALIBIMAGE;NUMBER=3"));
  EXPECT_FALSE(t->Calibrated);
  EXPECT_FALSE(Cmd(t, "DELETE;OBJECT=CALIBIMAGE;NUMBER=5"));
  // the calibration images travel with the configuration
  TVrkXXInifile store("x");
  t->WriteConfig(store, "T");
  TImageMerger* u = Merger();
  u->ReadConfig(store, "T");
  // The commands count calibration images from 1 and the array from 0, so the deleted number 3 is
  // entry 2.
  EXPECT_FALSE(u->CalibImages[0].empty());
  EXPECT_TRUE(u->CalibImages[2].empty());
  EXPECT_EQ(cv::countNonZero(u->CalibImages[1] != mark), 0);
  EXPECT_TRUE(u->Execute(Arr(mark)));
  EXPECT_FALSE(u->Execute(nullptr));
}

}  // namespace
}  // namespace zyl
