/*
 * Draws small images, runs a blob tool on them inside a real tool list and reads its results back
 * by name. The fixture makes a fresh list and tool for each test and frees the image arrays
 * afterwards. Within a test the tool keeps its polygons, limits and thresholds from one run to the
 * next, so the steps depend on their order. Expected numbers come from the drawn geometry or from
 * OpenCV's own contour functions. Further tests go through the text commands, the settings store
 * and the polygon file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCounts.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/Blob2.h"
#include "tools/blob/BlobToolsRegistration.h"
#include "tests/support/FileLimit.h"

namespace zyl {
namespace {

class Blob2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterBlobTools());
    list.OnError = [this](void*, const std::string& t) { errors.push_back(t); };
    list.OnWarning = [this](void*, const std::string& t) { warnings.push_back(t); };
    // The class must be registered before the list can make a tool by its name, and the callbacks
    // are set first so that messages from this step are caught too.
    b = dynamic_cast<TBlob2*>(list.AddTool(0, "TBlob2", "B2"));
    ASSERT_TRUE(b);
    // With 128 to 255 the drawn 255 counts as blob and the background 0 does not; an image filled
    // with 200 passes too.
    b->ThresholdMin = 128;
    b->ThresholdMax = 255;
  }
  void TearDown() override {
    for (void* m : images) kravik::_delArr(GlobalArrState, m);
  }
  void* Image(const cv::Mat& m) {
    // Each call makes a new array. It is noted in `images` and deleted in TearDown, so a test must
    // not delete it.
    void* a = kravik::matToArr(GlobalArrState, m, kravik::t::uint8);
    kravik::_unchainArr(GlobalArrState, a);
    images.push_back(a);
    return a;
  }
  std::string Status() {
    std::string s;
    bool valid;
    b->GetStringValue("StatusText", s, valid);
    return s;
  }
  double R(const std::string& name) { return b->GetResultFloat(name); }

  TChecker list;
  TBlob2* b = nullptr;
  std::vector<std::string> errors, warnings;
  std::vector<void*> images;
};

TEST_F(Blob2Test, FeaturesOfADiscAndABar) {
  cv::Mat img(100, 200, CV_8U, cv::Scalar(0));
  cv::circle(img, {50, 50}, 20, 255, cv::FILLED);            // disc, radius 20
  cv::rectangle(img, cv::Rect(110, 45, 80, 10), 255, cv::FILLED);  // bar 10 rows x 80 columns
  b->Polygons.Add();
  // Corners are (row;column): 0 to 99 down and 0 to 199 across, for an image of 100 rows and 200
  // columns.
  b->Polygons.SetPolygonText(0, "[(0;0)(0;199)(99;199)(99;0)]");
  b->SmoothFactor = 3;  // shape features want the outline smoothed
  ASSERT_TRUE(b->Execute(Image(img))) << Status();
  ASSERT_EQ(R("Count"), 2);
  // index 0: the larger contour (disc 1257 against bar 800)
  EXPECT_NEAR(R("Circularity[0]"), 1.0, 0.1);
  // A long shape scores low: unsmoothed, 800 pixels with a chain of 2 * (79 + 9) = 176 through the
  // pixel centres give 4 * pi * 800 / (176 * 176), about 0.32.
  EXPECT_LT(R("Circularity[1]"), 0.5);
  EXPECT_NEAR(R("AxisRatio[1]"), 8, 0.5);
  EXPECT_NEAR(std::fabs(R("Angle[1]")), 90, 1);  // along the columns
  EXPECT_NEAR(R("Length[1]"), 80, 1);
  EXPECT_NEAR(R("Width[1]"), 10, 1);
  EXPECT_NEAR(R("BlobArea[1]"), 800, 10);  // smoothing rounds the corners
  // limits: a circularity minimum keeps only the disc; inverted, only the bar
  b->Limits[TBlob2::lgCircularity].ActiveMin = true;
  b->Limits[TBlob2::lgCircularity].Min = 0.8;
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_NEAR(R("AxisRatio[0]"), 1, 0.05);
  // Inverting turns the condition round, so the disc drops out and the bar moves up to index 0:
  // results are numbered after the limits are applied.
  b->Limits[TBlob2::lgCircularity].Invert = true;
  ASSERT_TRUE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_NEAR(R("BlobArea[0]"), 800, 10);
  // a hole-area minimum above 0 refuses blobs without holes
  b->Limits[TBlob2::lgCircularity] = TBlob2::TLimit{};
  b->Limits[TBlob2::lgHoleArea].ActiveMin = true;
  b->Limits[TBlob2::lgHoleArea].Min = 1;
  // A run that keeps no blob answers false.
  EXPECT_FALSE(b->Execute(Image(img)));
  EXPECT_EQ(R("Count"), 0);
}

// The contour length is the one OpenCV's border following gives (through the border pixels'
// centres), so discs of any size come out nearly round; the area stays the pixel count.
// Every run maps its polygons and each blob's outlines between pixels and local units; none of
// them outlives the run.
TEST_F(Blob2Test, RunsLeaveNoArraysBehind) {
  cv::Mat img(100, 200, CV_8U, cv::Scalar(0));
  cv::circle(img, {50, 50}, 20, 255, cv::FILLED);
  cv::circle(img, {50, 50}, 5, 0, cv::FILLED);  // a hole
  cv::rectangle(img, cv::Rect(110, 45, 80, 10), 255, cv::FILLED);
  b->Polygons.Add();
  b->Polygons.SetPolygonText(0, "[(0;0)(0;199)(99;199)(99;0)]");
  void* image = Image(img);
  ASSERT_TRUE(b->Execute(image)) << Status();
  ASSERT_EQ(R("Count"), 2);
  // Counted after a first run, so that results the tool may keep are part of the figure. One image
  // serves all runs, as a new one would add to the count.
  const int held = kravik::liveArrayCount(b->ArrState);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(b->Execute(image));
  EXPECT_EQ(kravik::liveArrayCount(b->ArrState), held);
}

TEST_F(Blob2Test, ContourLengthAndCircularityAgreeWithOpenCV) {
  struct Case {
    const char* what;
    int radius;  // a disc; 0: the drawn shape below
    double angle;
  } cases[] = {{"disc", 5, 0},    {"disc", 8, 0},   {"disc", 12, 0}, {"disc", 20, 0},  {"disc", 30, 0},
               {"disc", 50, 0},   {"disc", 75, 0},  {"disc", 100, 0}, {"bar", 0, 0},   {"bar", 0, 30},
               {"ellipse", 0, 20}, {"one pixel", 0, 0}};
  for (const Case& c : cases) {
    // Leaves 5 pixels of background round a disc: radius 5 gives 21 pixels with the middle at 10,
    // so the disc covers 5 to 15.
    const int size = c.radius ? 2 * c.radius + 11 : 120;
    cv::Mat img(size, size, CV_8U, cv::Scalar(0));
    const cv::Point mid(size / 2, size / 2);
    const std::string what = c.what;
    if (c.radius) {
      cv::circle(img, mid, c.radius, 255, cv::FILLED);
    } else if (what == "bar") {
      cv::Point2f corners[4];
      cv::RotatedRect(cv::Point2f(mid), cv::Size2f(70, 12), static_cast<float>(c.angle)).points(corners);
      std::vector<cv::Point> poly(corners, corners + 4);
      cv::fillConvexPoly(img, poly, 255);
    } else if (what == "ellipse") {
      cv::ellipse(img, mid, {40, 15}, c.angle, 0, 360, 255, cv::FILLED);
    } else {
      img.at<uint8_t>(mid) = 255;
    }
    b->Polygons.Clear();
    b->Polygons.Add();
    b->Polygons.SetPolygonText(0, "[(0;0)(0;" + std::to_string(size) + ")(" + std::to_string(size) + ";" +
                                      std::to_string(size) + ")(" + std::to_string(size) + ";0)]");
    // No smoothing here: OpenCV's chain follows the raw pixel border, and a smoothed outline could
    // not be held to a thousandth of its length.
    b->SmoothFactor = 0;
    ASSERT_TRUE(b->Execute(Image(img))) << what << " " << Status();
    ASSERT_EQ(R("Count"), 1) << what;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(img.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    ASSERT_EQ(contours.size(), 1u);
    const double length = cv::arcLength(contours[0], true), pixels = cv::countNonZero(img);
    // The 1e-6 matters for the single pixel: its chain has length 0, which would leave no
    // tolerance at all.
    EXPECT_NEAR(R("ContourLength[0]"), length, 1e-3 * length + 1e-6) << what << " r " << c.radius;
    EXPECT_NEAR(R("ContourArea[0]"), pixels, 1e-3) << what << " r " << c.radius;
    // A length of 0 must not be divided by; for the single pixel the tool is expected to answer 0.
    const double expected = length > 0 ? 4 * CV_PI * pixels / (length * length) : 0;
    EXPECT_NEAR(R("Circularity[0]"), expected, 1e-4) << what << " r " << c.radius;
    if (c.radius) {
      // OpenCV's own measure (area inside the centre chain) is a little lower still
      EXPECT_GE(R("Circularity[0]"), 4 * CV_PI * cv::contourArea(contours[0]) / (length * length)) << c.radius;
      EXPECT_GT(R("Circularity[0]"), 0.89) << c.radius;
      EXPECT_LE(R("Circularity[0]"), 1.0) << c.radius;
    }
  }
}

TEST_F(Blob2Test, OverlappingPolygonsScanTheirUnionAndInvertStaysInTheScanBox) {
  cv::Mat img(60, 60, CV_8U, cv::Scalar(200));
  b->Polygons.Add();
  b->Polygons.SetPolygonText(0, "[(10;10)(10;30)(30;30)(30;10)]");
  b->Polygons.Add();
  b->Polygons.SetPolygonText(1, "[(20;20)(20;40)(40;40)(40;20)]");
  ASSERT_TRUE(b->Execute(Image(img)));
  ASSERT_EQ(R("Count"), 1);  // one blob over the union, overlap included
  // Each square is 20 x 20 and they share 10 x 10: 400 + 400 - 100 = 700.
  EXPECT_NEAR(R("BlobArea[0]"), 20 * 20 * 2 - 10 * 10, 1e-3);
  // The overlap counts once in the blob but twice in the base: 700 * 100 / 800 = 87.5, so even a
  // completely filled union stays below 100.
  EXPECT_NEAR(R("Coverage"), R("TotalArea") * 100 / 800, 1e-3);  // the sum of both areas
  b->InvertThreshold = true;  // nothing passes now
  EXPECT_FALSE(b->Execute(Image(img)));
}

TEST_F(Blob2Test, RoiFailuresNameThePolygon) {
  cv::Mat img(50, 50, CV_8U, cv::Scalar(0));
  void* image = Image(img);
  EXPECT_FALSE(b->Execute(image));
  EXPECT_EQ(Status(), "No ROI defined");
  b->Polygons.Add();
  b->Polygons.SetActive(0, false);
  b->Polygons.Add();
  b->Polygons.SetPolygonText(1, "[(1;1)(2;2)]");
  EXPECT_FALSE(b->Execute(image));
  EXPECT_EQ(Status(), "Degenerate ROI polygon 2");  // the inactive one still counts
  b->Polygons.SetPolygonText(1, "[(100;100)(100;120)(120;120)(120;100)]");
  EXPECT_FALSE(b->Execute(image));
  EXPECT_EQ(Status(), "ROI polygon 2 outside image");
  // Now both polygons are inactive. That is told apart from an empty list, which gave the first
  // message.
  b->Polygons.SetActive(1, false);
  EXPECT_FALSE(b->Execute(image));
  EXPECT_EQ(Status(), "No non-empty polygons defined");
}

TEST_F(Blob2Test, CommandsPlaceAndReadPolygons) {
  std::string answer;
  // Number 5 on an empty list makes the places before it too, so the count becomes 5.
  TZylCmd set5("SET;OBJECT=ROI;NUMBER=5;VALUE=[(1;1)(1;5)(5;5)]");
  ASSERT_TRUE(b->ExecuteCmd(set5, answer));
  EXPECT_EQ(b->Polygons.Count(), 5);
  TZylCmd count("GET;OBJECT=COUNT");
  ASSERT_TRUE(b->ExecuteCmd(count, answer));
  EXPECT_EQ(answer, "5");
  TZylCmd get5("GET;OBJECT=ROI;NUMBER=5");
  ASSERT_TRUE(b->ExecuteCmd(get5, answer));
  EXPECT_EQ(answer, "[(1;1)(1;5)(5;5)]");  // the stored text
  TZylCmd tuple("GET;OBJECT=TUPLE;NUMBER=5");
  ASSERT_TRUE(b->ExecuteCmd(tuple, answer));
  EXPECT_EQ(answer.substr(0, 2), "((");
  for (const char* bad : {"GET;OBJECT=ROI;NUMBER=0", "GET;OBJECT=ROI;NUMBER=9", "CLEAR;OBJECT=ROI;NUMBER=x",
                          "SET;OBJECT=ROI;NUMBER=-1;VALUE=[(1;1)]"}) {
    TZylCmd c(bad);
    // Emptied for every command, so that the size check sees this command's message alone. The
    // four numbers are 0, one beyond the count, no number and a negative one.
    errors.clear();
    EXPECT_FALSE(b->ExecuteCmd(c, answer)) << bad;
    ASSERT_EQ(errors.size(), 1u) << bad;
    EXPECT_NE(errors[0].find("ERROR: ExecuteCmd index"), std::string::npos) << errors[0];
  }
  TZylCmd clear("CLEAR;OBJECT=ROI;NUMBER=5");
  ASSERT_TRUE(b->ExecuteCmd(clear, answer));
  // Clearing empties the polygon but keeps its place; number 5 of the command is index 4 here. The
  // polygon added next therefore lands at index 5.
  EXPECT_TRUE(b->Polygons.GetPoints(4).empty());
  TZylCmd add("ADD;OBJECT=ROI;VALUE={(0;0)(0;9)(9;9)}");
  ASSERT_TRUE(b->ExecuteCmd(add, answer));
  EXPECT_EQ(b->Polygons.GetPolygonTextAs(5, 1).front(), '[');
  TZylCmd all("DELETEALL");
  ASSERT_TRUE(b->ExecuteCmd(all, answer));
  EXPECT_EQ(b->Polygons.Count(), 0);
}

TEST_F(Blob2Test, SettingsRoundTripAndAMissingPolygonFileStillLoads) {
  b->Polygons.Add();
  b->Polygons.SetPolygonText(0, "[(0;0)(0;10)(10;10)(10;0)]");
  b->Limits[TBlob2::lgAngle].ActiveMax = true;
  b->Limits[TBlob2::lgAngle].Max = 33;
  // Set without its ActiveMin: the value has to be stored even while the limit is off.
  b->Limits[TBlob2::lgHoleCount].Min = 2;
  b->RotateChildRef = true;
  b->Morph = "e1d1";
  TVrkXXInifile store("Tools");
  list.SaveTools(store, "Tools");
  TChecker other;
  ASSERT_TRUE(other.LoadTools(store, "Tools"));
  auto* c = dynamic_cast<TBlob2*>(other.FindTool("B2"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Polygons.GetPolygonText(0), b->Polygons.GetPolygonText(0));
  EXPECT_TRUE(c->Limits[TBlob2::lgAngle].ActiveMax);
  EXPECT_EQ(c->Limits[TBlob2::lgAngle].Max, 33);
  EXPECT_EQ(c->Limits[TBlob2::lgHoleCount].Min, 2);
  EXPECT_TRUE(c->RotateChildRef);
  EXPECT_EQ(c->Morph, "e1d1");

  // a polygon file that is not there: a message, the stored polygons stay
  c->PathFile = "/nonexistent/polygons.txt";
  c->ReadFileAtStartup = true;
  TVrkXXInifile store2("Tools");
  other.SaveTools(store2, "Tools");
  TChecker third;
  std::vector<std::string> notes;
  third.OnWarning = [&](void*, const std::string& t) { notes.push_back(t); };
  // Both callbacks feed one list, as the test asks only that the failure is told, not at what
  // level.
  third.OnError = [&](void*, const std::string& t) { notes.push_back(t); };
  ASSERT_TRUE(third.LoadTools(store2, "Tools"));
  auto* d = dynamic_cast<TBlob2*>(third.FindTool("B2"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Polygons.Count(), 1);
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes[0].find("Error reading file: /nonexistent/polygons.txt"), std::string::npos) << notes[0];

  // and a real one in the configuration's folder replaces them
  const auto folder = std::filesystem::temp_directory_path();
  const auto file = folder / "zyl_blob2_polygons.txt";
  {
    std::ofstream out(file);
    out << "[(0;0)(0;5)(5;5)][(10;10)(10;15)(15;15)]";
  }
  // The bare file names below are looked up in the list's BasePath. Both lists need it: d belongs
  // to `third`, the tool e made later to `list`.
  third.BasePath = list.BasePath = folder.string();
  ASSERT_TRUE(d->LoadPolygonFile(file.filename().string()));
  EXPECT_EQ(d->Polygons.Count(), 2);
  EXPECT_FALSE(d->LoadPolygonFile(""));
  // saving over it: a write that fails part-way keeps the old file whole
  for (int i = 0; i < 400; ++i) d->Polygons.SetPolygonText(d->Polygons.Add(), "[(1.25;2.5)(3.75;4.5)(5.125;6.25)]");
  // The 400 texts of 34 characters come to 13600, far beyond 1024 bytes, so the write breaks off.
  // A second tool then has to find the 2 old polygons in the file.
  EXPECT_FALSE(test::SucceedsWithFileLimit(1024, [&] { return d->SavePolygonFile(file.filename().string()); }));
  TBlob2* e = dynamic_cast<TBlob2*>(list.AddTool(0, "TBlob2", "B2e"));
  ASSERT_TRUE(e->LoadPolygonFile(file.filename().string()));
  EXPECT_EQ(e->Polygons.Count(), 2);
  // 1 << 20 is 1 MiB, enough for the whole text, and 2 + 400 polygons come back.
  ASSERT_TRUE(test::SucceedsWithFileLimit(1 << 20, [&] { return d->SavePolygonFile(file.filename().string()); }));
  ASSERT_TRUE(e->LoadPolygonFile(file.filename().string()));
  EXPECT_EQ(e->Polygons.Count(), 402);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace zyl
