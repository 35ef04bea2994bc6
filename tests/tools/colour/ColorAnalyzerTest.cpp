#include <gtest/gtest.h>

#include <string>

#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tools/colour/ColorAnalyzer.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "views/OverlayImage.h"

namespace zyl {
namespace {

using coloranalyzer::TCMColor;
using test::CountOverlayItems;
using test::Rgb;
using test::RunCmd;

const cv::Scalar kRed = Rgb(220, 30, 30), kBlue = Rgb(20, 40, 210), kGreen = Rgb(30, 200, 40);

// The grid text of n rows of m cells of one code.
std::string Grid(int n, int m, int code) {
  std::string s = "(";
  for (int i = 0; i < n; ++i) {
    s += "(";
    for (int j = 0; j < m; ++j) s += std::to_string(code) + ",";
    s += "),";
  }
  return s + ")";
}

// A 100 × 100 ROI on a 100 × 100 scene in the tool's image view, 10 × 10 cells.
class ColorAnalyzerTest : public ::testing::Test, protected test::TColourFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ca = dynamic_cast<TColorAnalyzer*>(list.AddTool(0, "TColorAnalyzer", "CA"));
    ASSERT_TRUE(ca);
    ca->Center = {50, 50};
    ca->Size = {100, 100};
    ca->PasteAngle = false;
    list.OnGetOverlayImage = [this](TChecker&, int) { return view.get(); };
  }
  void Show(const cv::Mat& m) {
    image = Image(m);
    bitmap = ArrayToBitmap(image);
    view = std::make_unique<TOverlayImage>(bitmap.get());
  }
  // Red left half, blue right half; Red (code 1) and Blue (code 2) taught from them.
  void RedBlue() {
    cv::Mat m = Canvas(100, 100, kRed);
    cv::rectangle(m, cv::Rect(50, 0, 50, 100), kBlue, cv::FILLED);
    Show(m);
    ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Red;CODE=1;VALUE=((20;20),(20;30),(30;30),(30;20))"));
    ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Blue;CODE=2;VALUE=((20;70),(20;80),(30;80),(30;70))"));
  }
  // As the host runs a tool: its overlay cleared first.
  bool Run() {
    ca->Reset();
    if (TOverlay* o = ca->Overlay()) o->Clear();
    return ca->Execute(image);
  }
  TChecker list;
  void* image = nullptr;
  std::unique_ptr<TBitmap> bitmap;
  std::unique_ptr<TOverlayImage> view;
  TColorAnalyzer* ca = nullptr;
};

TEST_F(ColorAnalyzerTest, NoColoursGivesAnEmptyGrid) {
  Show(Canvas(100, 100, kRed));
  ca->CodeResult = true;
  ASSERT_TRUE(Run()) << Text(ca, "StatusText");
  EXPECT_EQ(R(ca, "Rows"), 10);
  EXPECT_EQ(R(ca, "Cols"), 10);
  EXPECT_EQ(R(ca, "GridCount"), 100);
  EXPECT_EQ(R(ca, "FoundColors"), 0);
  EXPECT_EQ(R(ca, "BlobCount"), 0);
  EXPECT_EQ(Text(ca, "ColorReport"), "()");
  EXPECT_EQ(Text(ca, "CodeResult"), Grid(10, 10, 0));
  EXPECT_EQ(CountOverlayItems(*ca, "Grid"), 100);
  EXPECT_EQ(CountOverlayItems(*ca, "ROI"), 1);
}

TEST_F(ColorAnalyzerTest, ReferenceNamesCountOnPastTakenOnes) {
  Show(Canvas(100, 100, kRed));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Red;VALUE=((10;10),(10;20),(20;20),(20;10))"));
  std::string a;
  ASSERT_TRUE(RunCmd(*ca, "GET;OBJECT=REFERENCENAMES;COLOR=Red", &a));
  EXPECT_EQ(a, "(\"000\",\"001\",\"002\",)");
  ASSERT_TRUE(RunCmd(*ca, "DELETE;OBJECT=REFERENCE;COLOR=Red;NAME=001"));
  ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Red;VALUE=((10;10),(10;20),(20;20),(20;10))"));
  ASSERT_TRUE(RunCmd(*ca, "GET;OBJECT=REFERENCENAMES;COLOR=Red", &a));
  EXPECT_EQ(a, "(\"000\",\"002\",\"003\",)");
  const coloranalyzer::TCMColorReference* r = ca->Colors().Find("Red")->GetReference(0);
  EXPECT_EQ(r->Width, 10);
  EXPECT_NEAR(r->Features.I, 93, 0.5);  // (220 + 30 + 30) / 3
  EXPECT_EQ(CountOverlayItems(*ca, "PickRect"), 1);
  // names that would break the script literals are refused: the command does not apply
  EXPECT_FALSE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=a,b;VALUE=((10;10),(10;20),(20;20),(20;10))"));
  EXPECT_NE(test::StatusText(*ca).find("Illegal executeCmd string"), std::string::npos) << test::StatusText(*ca);
  EXPECT_FALSE(RunCmd(*ca, "DELETEALL;COLOR=Nobody"));
  EXPECT_TRUE(RunCmd(*ca, "DELETEALL"));  // without parameters: every colour
  ASSERT_TRUE(RunCmd(*ca, "GET;OBJECT=COLORNAMES", &a));
  EXPECT_EQ(a, "()");
}

TEST_F(ColorAnalyzerTest, TwoColoursTwoBlobsMeasuredAgainstOpenCv) {
  RedBlue();
  ca->CodeResult = true;
  ASSERT_TRUE(Run()) << Text(ca, "StatusText");
  EXPECT_EQ(R(ca, "FoundColors"), 2);
  EXPECT_EQ(R(ca, "BlobCount"), 2);
  EXPECT_EQ(Text(ca, "ColorReport"),
            "({\"name\":\"Blue\",\"count\":1,\"coverage\":50.00},{\"name\":\"Red\",\"count\":1,\"coverage\":50.00},)");
  std::string row = "(1,1,1,1,1,2,2,2,2,2,),";
  std::string grid = "(";
  for (int i = 0; i < 10; ++i) grid += row;
  EXPECT_EQ(Text(ca, "CodeResult"), grid + ")");
  // sorted by contour area (equal), then found order: Blue first by name
  EXPECT_EQ(Text(ca, "Color[1]"), "Blue");
  EXPECT_EQ(Text(ca, "Color[2]"), "Red");
  EXPECT_FALSE(Valid(ca, "Color[3]"));
  // the red cells cover columns 0..49: compare with the moments of that region
  cv::Mat mask(100, 100, CV_8U, cv::Scalar(0));
  mask(cv::Rect(0, 0, 50, 100)).setTo(1);
  const cv::Moments mo = cv::moments(mask, true);
  XYf c;
  bool valid = false;
  ASSERT_TRUE(ca->GetPointValue("CenterOfGravity[2]", c, valid));
  EXPECT_NEAR(c.x, mo.m01 / mo.m00, 1e-3);  // x is the row
  EXPECT_NEAR(c.y, mo.m10 / mo.m00, 1e-3);
  EXPECT_NEAR(R(ca, "ContourArea[2]"), mo.m00, 1e-3);
  EXPECT_NEAR(R(ca, "BlobArea[2]"), mo.m00, 1e-3);
  EXPECT_NEAR(R(ca, "AxisRatio[2]"), 2, 1e-3);
  EXPECT_NEAR(R(ca, "Length[2]"), 100, 1e-3);
  EXPECT_NEAR(R(ca, "Width[2]"), 50, 1e-3);
  EXPECT_NEAR(std::fabs(R(ca, "Angle[2]")), 0, 1e-3);
  EXPECT_GT(R(ca, "Circularity[2]"), 0.6);
  EXPECT_LT(R(ca, "Circularity[2]"), 4 * M_PI * 5000 / (300.0 * 300.0) + 0.1);
  EXPECT_EQ(CountOverlayItems(*ca, "Blobs"), 2);
  EXPECT_EQ(CountOverlayItems(*ca, "CenterOfGravity"), 2);
  EXPECT_EQ(CountOverlayItems(*ca, "BlobDescription"), 2);
  // the list ends in name order
  EXPECT_EQ(ca->Colors().Get(0)->Name, "Blue");
}

TEST_F(ColorAnalyzerTest, CodeGridModesActiveFlagAndLimits) {
  RedBlue();
  ca->CodeResult = true;
  ca->Morph = "D1";  // each blob grows one cell into the other colour
  ca->CodeResultType = 2;
  ASSERT_TRUE(Run());
  std::string sum = "(";
  for (int i = 0; i < 10; ++i) sum += "(1,1,1,1,3,3,2,2,2,2,),";
  EXPECT_EQ(Text(ca, "CodeResult"), sum + ")");
  ca->CodeResultType = 1;  // the last blob visited wins: Red after Blue
  ASSERT_TRUE(Run());
  std::string any = "(";
  for (int i = 0; i < 10; ++i) any += "(1,1,1,1,1,1,2,2,2,2,),";
  EXPECT_EQ(Text(ca, "CodeResult"), any + ")");
  // a colour that is enabled but not active classifies cells, forms no blob and no report entry
  ca->Morph.clear();
  ca->CodeResultType = 0;
  ca->Colors().Find("Blue")->Active = false;
  ASSERT_TRUE(Run());
  EXPECT_EQ(R(ca, "BlobCount"), 1);
  EXPECT_EQ(Text(ca, "ColorReport"), "({\"name\":\"Red\",\"count\":1,\"coverage\":50.00},)");
  EXPECT_NE(Text(ca, "CodeResult").find("2,2,2,2,2,"), std::string::npos);
  // a name of an older stored configuration goes through the report's separator rewriting
  ca->Colors().Find("Red")->Name = "Dark,red;x";
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(ca, "ColorReport"), "({\"name\":\"Dark.red,x\",\"count\":1,\"coverage\":50.00},)");
  ca->Colors().Find("Dark,red;x")->Name = "Red";
  // a maximum distance below every cell's leaves them all unknown
  ca->Distance.ActiveMax = true;
  ca->Distance.Max = -1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(ca, "CodeResult"), Grid(10, 10, 0));
  // a disabled colour does not take part
  ca->Distance.ActiveMax = false;
  ca->Colors().Find("Red")->Enabled = false;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(ca, "CodeResult"), Grid(10, 10, 2));
}

TEST_F(ColorAnalyzerTest, UsePercentMeasuresTheCellCentres) {
  // every cell has a blue frame of two pixels round a red centre of 6 × 6
  cv::Mat m = Canvas(100, 100, kBlue);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) cv::rectangle(m, cv::Rect(10 * j + 2, 10 * i + 2, 6, 6), kRed, cv::FILLED);
  Show(m);
  ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Red;CODE=1;VALUE=((4;4),(4;6),(6;6),(6;4))"));
  ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Blue;CODE=2;VALUE=((0;0),(0;2),(2;2),(2;0))"));
  ca->CodeResult = true;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(ca, "CodeResult"), Grid(10, 10, 2));  // 64 blue pixels of 100
  ca->UsePercent = 50;  // rows and columns 2..7 of each cell
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(ca, "CodeResult"), Grid(10, 10, 1));
  EXPECT_EQ(CountOverlayItems(*ca, "Grid"), 100);
}

TEST_F(ColorAnalyzerTest, GridSizesCountsAndOrder) {
  // three stripes of columns: red, blue, red
  cv::Mat m = Canvas(105, 99, kRed);
  cv::rectangle(m, cv::Rect(33, 0, 33, 105), kBlue, cv::FILLED);
  Show(m);
  ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Red;CODE=1;VALUE=((20;10),(20;20),(30;20),(30;10))"));
  ASSERT_TRUE(RunCmd(*ca, "SET;OBJECT=REFERENCE;COLOR=Blue;CODE=2;VALUE=((20;45),(20;55),(30;55),(30;45))"));
  ca->Center = {52.5f, 49.5f};
  ca->Size = {105, 99};
  ASSERT_TRUE(Run()) << Text(ca, "StatusText");
  EXPECT_EQ(R(ca, "Rows"), 10);
  EXPECT_EQ(R(ca, "Cols"), 9);
  // by y descending: the right red stripe first
  ca->SortOrder = 2;
  ca->AscendingY = false;
  ASSERT_TRUE(Run());
  ASSERT_EQ(R(ca, "BlobCount"), 3);
  XYf c1, c3;
  bool v;
  ca->GetPointValue("CenterOfGravity[1]", c1, v);
  ca->GetPointValue("CenterOfGravity[3]", c3, v);
  EXPECT_GT(c1.y, 60);
  EXPECT_LT(c3.y, 30);
  ca->AscendingY = true;
  ASSERT_TRUE(Run());
  ca->GetPointValue("CenterOfGravity[1]", c1, v);
  EXPECT_LT(c1.y, 30);
  EXPECT_EQ(Text(ca, "Color[2]"), "Blue");
  // counts: 16 × 16 on 105 × 99 cells of 6.5625 × 6.1875 pixels
  ca->UseCount = true;
  ASSERT_TRUE(Run());
  EXPECT_EQ(R(ca, "GridCount"), 256);
  ca->GridCount = {0, 16};
  EXPECT_FALSE(Run());
  EXPECT_EQ(Text(ca, "StatusText"), "Invalid grid count");
  ca->GridCount = {200, 16};  // more rows of cells than pixel rows
  EXPECT_FALSE(Run());
  // limited drawing
  ca->UseCount = false;
  ca->ActiveMaxVis = true;
  ca->MaxVis = 1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(CountOverlayItems(*ca, "Blobs"), 1);
  EXPECT_EQ(R(ca, "BlobCount"), 3);
}

TEST_F(ColorAnalyzerTest, BadInputRegionsAndCommands) {
  EXPECT_FALSE(ca->Execute(nullptr));
  EXPECT_EQ(Text(ca, "StatusText"), "Bad image pointer");
  ca->Reset();
  EXPECT_FALSE(ca->Execute(Image(cv::Mat(20, 20, CV_8U, cv::Scalar(1)))));
  EXPECT_EQ(Text(ca, "StatusText"), "");  // not RGB: no text
  Show(Canvas(100, 100, kRed));
  ca->Center = {400, 400};
  EXPECT_FALSE(Run());
  EXPECT_EQ(Text(ca, "StatusText"), "ROI outside image");
  // a rotated region by command when the paste angle is on, the centre alone, the answers
  ca->PasteAngle = true;
  std::string a;
  EXPECT_TRUE(RunCmd(*ca, "SET;OBJECT=CENTER;VALUE=((40,30),15)"));
  EXPECT_TRUE(test::NearXY(ca->Center, {40, 30}));
  EXPECT_EQ(ca->Angle, 15);
  EXPECT_TRUE(RunCmd(*ca, "GET;OBJECT=CENTER", &a));
  EXPECT_EQ(a, "((40,30),15)");
  EXPECT_TRUE(RunCmd(*ca, "SET;OBJECT=ROI;VALUE=((0;0),(0;20),(10;20),(10;0))"));
  EXPECT_TRUE(test::NearXY(ca->Center, {5, 10}));
  EXPECT_TRUE(test::NearXY(ca->Size, {10, 20}) || test::NearXY(ca->Size, {20, 10}));
  EXPECT_EQ(CountOverlayItems(*ca, "ROI"), 1);
  ca->WholeImage = true;
  EXPECT_FALSE(RunCmd(*ca, "GET;OBJECT=ROI"));
  ASSERT_TRUE(Run());  // the whole image, whatever the region
  EXPECT_EQ(R(ca, "Rows"), 10);
}

TEST_F(ColorAnalyzerTest, StoredSettingsAndColours) {
  RedBlue();
  ca->Colors().Find("Blue")->Enabled = false;
  ca->Colors().Find("Red")->VisCol = 0x00FF00;
  ca->BlobArea.ActiveMax = true;
  ca->HoleCount.Max = 7;
  ca->SmoothFactor = 3;
  ca->Measure.Use[4] = true;
  ca->GridCount = {8, 9};
  TVrkXXInifile store("Tools");
  ca->WriteConfig(store, "CA");
  EXPECT_TRUE(store.SectionExists("CA.Color.Red.000"));
  EXPECT_EQ(store.ReadInteger("CA.HoleCount", "Max", -1), 7);
  EXPECT_TRUE(store.ValueExists("CA", "WeightStd H"));
  // a colour section without "Enabled" reads enabled; a bad bitmap is dropped
  store.DeleteKey("CA.Color.Blue", "Enabled");
  store.WriteString("CA.Color.Blue.bad", "Bitmap", "00");
  auto* back = dynamic_cast<TColorAnalyzer*>(list.AddTool(1, "TColorAnalyzer", "Back"));
  back->ReadConfig(store, "CA");
  ASSERT_EQ(back->Colors().Count(), 2);
  EXPECT_TRUE(back->Colors().Find("Blue")->Enabled);
  EXPECT_EQ(back->Colors().Find("Blue")->Count(), 1);
  EXPECT_EQ(back->Colors().Find("Red")->VisCol, 0x00FF00u);
  EXPECT_EQ(back->Colors().Find("Red")->Code, 1);
  EXPECT_TRUE(back->BlobArea.ActiveMax);
  EXPECT_EQ(back->HoleCount.Max, 7);
  EXPECT_EQ(back->SmoothFactor, 3);
  EXPECT_TRUE(back->Measure.Use[4]);
  EXPECT_EQ(back->GridCount.y, 9);
  EXPECT_EQ(back->Colors().Find("Red")->GetReference(0)->Features, ca->Colors().Find("Red")->GetReference(0)->Features);
  // deleted colours and references leave the store on the next write
  ca->Colors().Find("Red")->Delete(0);
  ca->Colors().Delete(ca->Colors().IndexOf("Blue"));
  ca->WriteConfig(store, "CA");
  EXPECT_FALSE(store.SectionExists("CA.Color.Blue"));
  EXPECT_FALSE(store.SectionExists("CA.Color.Red.000"));
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

// A turned region inside one colour: every cell is red, so red covers the whole region whatever
// the angle (the cell area in the tool's coordinates follows the region's transform).
TEST_F(ColorAnalyzerTest, TurnedRegionCoverageIsWhole) {
  RedBlue();
  ca->Center = {50, 25};
  ca->Size = {30, 30};
  ca->GridSize = {5, 5};
  for (float angle : {0.0f, 30.0f, 45.0f}) {
    ca->Angle = angle;
    ASSERT_TRUE(Run()) << angle;
    EXPECT_EQ(R(ca, "BlobCount"), 1) << angle;
    EXPECT_EQ(Text(ca, "ColorReport"), "({\"name\":\"Blue\",\"count\":0,\"coverage\":0.00},"
                                       "{\"name\":\"Red\",\"count\":1,\"coverage\":100.00},)")
        << angle;
  }
}

}  // namespace
}  // namespace zyl
