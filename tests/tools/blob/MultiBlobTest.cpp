/*
 * Builds small grey images with OpenCV, runs a TMultiBlob over polygon regions and checks the
 * results it reports by name. Each test gets a fresh checker holding one tool with a grey window
 * of 128 to 255. Polygons and conditions are set first, then Execute fills the results, which S
 * and R read as text or number, so they describe the latest run. The last test sends the settings
 * through a store into a second checker.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tools/blob/MultiBlob.h"

namespace zyl {
namespace {

class MultiBlobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before every test in the process, so a repeated registration must also return true. A
    // fatal failure here makes gtest skip the test body.
    ASSERT_TRUE(RegisterBlobTools());
    t = dynamic_cast<TMultiBlob*>(list.AddTool(0, "TMultiBlob", "MB"));
    ASSERT_TRUE(t);
    t->ThresholdMin = 128;
    t->ThresholdMax = 255;
  }
  void TearDown() override {
    // gtest calls this before the members are destroyed, so the images go while the tool in list
    // still exists.
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  // Takes the new array off the state's chain and notes it in images. From then on the fixture
  // owns it, and TearDown must delete it.
  void* Image(const cv::Mat& m) {
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  // Corners are (row;column), while OpenCV points are (column, row). AddBox(5, 105, 95, 195) spans
  // columns 105 to 195 and so surrounds the circle at {130, 40}, which is row 40, column 130.
  void AddBox(int r0, int c0, int r1, int c1) {
    t->Polygons.SetPolygonText(t->Polygons.Add(),
                               "[(" + std::to_string(r0) + ";" + std::to_string(c0) + ")(" + std::to_string(r0) + ";" +
                                   std::to_string(c1) + ")(" + std::to_string(r1) + ";" + std::to_string(c1) + ")(" +
                                   std::to_string(r1) + ";" + std::to_string(c0) + ")]");
  }
  std::string S(const std::string& n) {
    std::string s;
    bool v;
    t->GetStringValue(n, s, v);
    return s;
  }
  double R(const std::string& n) { return t->GetResultFloat(n); }
  TChecker list;
  TMultiBlob* t = nullptr;
  std::vector<void*> images;
};

TEST_F(MultiBlobTest, RegionsJudgedByTheirBlobCount) {
  cv::Mat img(100, 300, CV_8U, cv::Scalar(0));
  cv::circle(img, {50, 50}, 10, 255, cv::FILLED);                                   // one blob
  cv::circle(img, {130, 40}, 8, 255, cv::FILLED);                                   // two blobs
  cv::circle(img, {170, 60}, 8, 255, cv::FILLED);
  for (int k = 0; k < 3; ++k) cv::circle(img, {220 + 25 * k, 50}, 6, 255, cv::FILLED);  // three
  AddBox(5, 5, 95, 95);
  AddBox(5, 105, 95, 195);
  AddBox(5, 205, 95, 295);
  ASSERT_TRUE(t->Execute(Image(img)));
  EXPECT_EQ(S("OKIndex"), "(1,1,0,)");  // defaults: one or two blobs
  EXPECT_EQ(R("OKCount"), 2);
  EXPECT_EQ(R("ErrorCount"), 1);
  EXPECT_EQ(R("MinBlobCount"), 1);
  EXPECT_EQ(R("MaxBlobCount"), 3);
  // One failing region is enough to clear AllOK: the third has three blobs where two are the
  // limit.
  EXPECT_EQ(R("AllOK"), 0);
}

TEST_F(MultiBlobTest, ContainedPolygonsBecomeHolesAndInactiveEntriesAreSkipped) {
  cv::Mat img(100, 100, CV_8U, cv::Scalar(200));
  AddBox(10, 10, 90, 90);
  AddBox(30, 30, 70, 70);  // inside the first: its hole
  t->ContainedAsHoles = true;
  t->Conditions[TMultiBlob::cdBlobCount].ActiveMax = false;
  ASSERT_TRUE(t->Execute(Image(img)));
  // An entry is 1 for OK, 0 for error and -1 for a polygon that is not judged itself, here because
  // it serves as a hole.
  EXPECT_EQ(S("OKIndex"), "(1,-1,)");
  EXPECT_EQ(R("AllOK"), 1);
  EXPECT_NEAR(R("MaxArea"), 80 * 80 - 40 * 40, 1e-3);  // the blob fills the ring around the hole
  t->Polygons.SetActive(0, false);
  t->Polygons.SetActive(1, false);
  // With no active polygon Execute fails, yet AllOK and AllError are both 1, as no judged region
  // contradicts either. Callers must look at the return value too.
  EXPECT_FALSE(t->Execute(Image(img)));
  EXPECT_EQ(S("OKIndex"), "(-1,-1,)");
  EXPECT_EQ(R("AllOK"), 1);
  EXPECT_EQ(R("AllError"), 1);
}

// Three nested rectangles A > B > C: one ROI A with the holes B and C (C lies in B's hole).
TEST_F(MultiBlobTest, NestedPolygonsAreHolesOfTheOutermost) {
  cv::Mat img(100, 100, CV_8U, cv::Scalar(200));
  AddBox(10, 10, 90, 90);
  AddBox(30, 30, 70, 70);
  AddBox(40, 40, 60, 60);
  t->ContainedAsHoles = true;
  t->Conditions[TMultiBlob::cdBlobCount].ActiveMax = false;
  ASSERT_TRUE(t->Execute(Image(img)));
  EXPECT_EQ(S("OKIndex"), "(1,-1,-1,)");
  EXPECT_EQ(R("AllOK"), 1);
  EXPECT_EQ(R("AllError"), 0);
  // C lies in an area already cut out, so only B counts: 6400 - 1600 = 4800. Subtracting C's 400
  // as well would give 4400.
  EXPECT_NEAR(R("MaxArea"), 80 * 80 - 40 * 40, 1e-3);
  // an Error ROI A: the holes count as done for "AllOK" only
  t->Conditions[TMultiBlob::cdBlobCount].ActiveMin = true;
  // The ring is a single blob, so a minimum of 2 turns A into an error.
  t->Conditions[TMultiBlob::cdBlobCount].Min = 2;
  t->Execute(Image(img));
  EXPECT_EQ(S("OKIndex"), "(0,-1,-1,)");
  EXPECT_EQ(R("AllOK"), 0);
  // A's error clears AllOK, but the two -1 entries are not errors and keep AllError at 0.
  EXPECT_EQ(R("AllError"), 0);
}

TEST_F(MultiBlobTest, InclusiveWindowPercentilesAndFailures) {
  cv::Mat img(60, 60, CV_8U, cv::Scalar(100));
  cv::rectangle(img, cv::Rect(20, 20, 10, 10), 180, cv::FILLED);
  AddBox(5, 5, 55, 55);
  t->ThresholdMin = 100, t->ThresholdMax = 100;  // exactly grey 100
  t->Conditions[TMultiBlob::cdBlobCount].ActiveMax = false;
  ASSERT_TRUE(t->Execute(Image(img)));
  // Both window ends belong to it, so the background of 100 passes and the 10 x 10 square of 180
  // drops out: 2500 - 100 = 2400.
  EXPECT_NEAR(R("MaxArea"), 50 * 50 - 100, 1e-3);
  t->AsPercentile = true;  // -5 and 150: the lowest and the highest level present
  t->ThresholdMin = -5, t->ThresholdMax = 150;
  ASSERT_TRUE(t->Execute(Image(img)));
  EXPECT_EQ(R("LowMinPercentileVal"), 100);
  EXPECT_EQ(R("HighMaxPercentileVal"), 180);
  TMultiBlob* empty = dynamic_cast<TMultiBlob*>(list.AddTool(1, "TMultiBlob", "E"));
  EXPECT_FALSE(empty->Execute(Image(img)));
  std::string status;
  bool valid;
  empty->GetStringValue("StatusText", status, valid);
  EXPECT_EQ(status, "No ROI defined");
}

TEST_F(MultiBlobTest, SettingsRoundTrip) {
  AddBox(0, 0, 10, 10);
  t->AsPercentile = true;
  t->Conditions[TMultiBlob::cdBlobCoverage].Invert = true;
  t->Constraints[TMultiBlob::ctHoleCount].Max = 4;
  t->ContrastHigh = 90;
  TVrkXXInifile store("Tools");
  list.SaveTools(store, "Tools");
  TChecker other;
  ASSERT_TRUE(other.LoadTools(store, "Tools"));
  auto* u = dynamic_cast<TMultiBlob*>(other.FindTool("MB"));
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->AsPercentile);
  EXPECT_TRUE(u->Conditions[TMultiBlob::cdBlobCoverage].Invert);
  EXPECT_EQ(u->Constraints[TMultiBlob::ctHoleCount].Max, 4);
  EXPECT_EQ(u->ContrastHigh, 90);
  // Not set in this test: the default must survive the trip as well.
  EXPECT_TRUE(u->Conditions[TMultiBlob::cdBlobCount].ActiveMin);
}

}  // namespace
}  // namespace zyl
