#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VrkXXInifile.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/SurfaceAnalyzer.h"
#include "tools/data/DataToolsRegistration.h"
#include "tools/data/ExternalScalar.h"

namespace zyl {
namespace {

using test::CountOverlayItems;
using test::Rgb;
using test::RunCmd;

// The box of pixels r0..r1-1 × c0..c1-1 as a teaching rectangle.
std::string Box(int r0, int c0, int r1, int c1) {
  auto p = [](double r, double c) { return "(" + std::to_string(r) + ";" + std::to_string(c) + ")"; };
  return "(" + p(r0 - 0.5, c0 - 0.5) + "," + p(r0 - 0.5, c1 - 0.5) + "," + p(r1 - 0.5, c1 - 0.5) + "," +
         p(r1 - 0.5, c0 - 0.5) + ")";
}

class SurfaceAnalyzerTest : public ::testing::Test, protected test::TColourFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    RegisterDataTools();
    sa = dynamic_cast<TSurfaceAnalyzer*>(list.AddTool(0, "TSurfaceAnalyzer", "SA"));
    ASSERT_TRUE(sa);
    sa->PasteAngle = false;
  }
  void Show(const cv::Mat& m) {
    image = Image(m);
    shown.Show(list, image);
  }
  bool Teach(const std::string& args) { return RunCmd(*sa, "SET;OBJECT=REFERENCE;" + args); }
  bool Run() {
    sa->Reset();
    if (TOverlay* o = sa->Overlay()) o->Clear();
    return sa->Execute(image);
  }
  TChecker list;
  void* image = nullptr;
  test::TShownImage shown;
  TSurfaceAnalyzer* sa = nullptr;
};

// Brick (192 columns), grass (144) and gravel (96), 144 rows; cells of 48 × 48.
TEST_F(SurfaceAnalyzerTest, TexturesTaughtOnOneCellEachClassifyTheirRegions) {
  const cv::Mat picture = test::TexturePicture(144, {192, 144, 96});
  if (picture.empty()) GTEST_SKIP() << "texture photographs not installed";
  Show(picture);
  sa->WholeImage = true;
  sa->GridSize = {48, 48};
  sa->ClassificationType = 1;
  sa->Texture.NormalizationMode = 1;
  sa->CodeResult = true;
  sa->CodeResultType = 0;
  ASSERT_TRUE(Teach("TEXTURE=Brick;CODE=1;VALUE=" + Box(0, 0, 48, 48)));
  ASSERT_TRUE(Teach("TEXTURE=Grass;CODE=2;VALUE=" + Box(0, 192, 48, 240)));
  ASSERT_TRUE(Teach("TEXTURE=Gravel;CODE=3;VALUE=" + Box(0, 336, 48, 384)));
  EXPECT_EQ(sa->Textures().Find("Grass")->GetReference(0)->Width, 48);
  EXPECT_EQ(CountOverlayItems(*sa, "PickRect"), 1);
  // the command's pick is drawn red, dotted
  ASSERT_TRUE(test::OverlayPolygon(*sa, "PickRect"));
  EXPECT_EQ(test::OverlayPolygon(*sa, "PickRect")->edgeColor, 255u);
  EXPECT_EQ(test::OverlayPolygon(*sa, "PickRect")->edgeStyle, 2);
  ASSERT_TRUE(Run());
  EXPECT_EQ(R(sa, "Rows"), 3);
  EXPECT_EQ(R(sa, "Cols"), 9);
  EXPECT_EQ(R(sa, "GridCount"), 27);
  EXPECT_EQ(Text(sa, "CodeResult"), "((1,1,1,1,2,2,2,3,3,),(1,1,1,1,2,2,2,3,3,),(1,1,1,1,2,2,2,3,3,),)");
  // one blob per region, the largest first; the dominant class is the largest region
  ASSERT_EQ(R(sa, "BlobCount"), 3);
  EXPECT_EQ(Text(sa, "TextureName[1]"), "Brick");
  EXPECT_EQ(Text(sa, "TextureName[2]"), "Grass");
  EXPECT_EQ(Text(sa, "TextureName[3]"), "Gravel");
  EXPECT_EQ(Text(sa, "ColorName[1]"), "");
  EXPECT_EQ(R(sa, "Code[3]"), 3);
  EXPECT_EQ(Text(sa, "DominantClass"), "Brick");
  EXPECT_EQ(Text(sa, "DominantClass2"), "Grass");
  const double brick = R(sa, "BlobArea[1]"), grass = R(sa, "BlobArea[2]");
  EXPECT_GT(brick, grass);
  EXPECT_NEAR(R(sa, "DominantSeparation"), 20 * std::log10(brick / grass), 1e-3);
  // by blob count instead: three labels of one blob each, none ahead
  sa->DominantDef = 1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(R(sa, "DominantValue"), 1);
  EXPECT_EQ(R(sa, "DominantValue2"), 1);
  EXPECT_EQ(R(sa, "DominantSeparation"), 0);
  // one label only: separation 100
  sa->Textures().Find("Grass")->Active = false;
  sa->Textures().Find("Gravel")->Active = false;
  ASSERT_TRUE(Run());
  EXPECT_EQ(R(sa, "BlobCount"), 1);
  EXPECT_EQ(Text(sa, "DominantClass"), "Brick");
  EXPECT_EQ(R(sa, "DominantSeparation"), 100);
  // texture only on a grey image; colour only classifies nothing
  sa->ClassificationType = 0;
  ASSERT_TRUE(Run());
  EXPECT_EQ(R(sa, "BlobCount"), 0);
  EXPECT_EQ(R(sa, "GridCount"), 27);
  EXPECT_FALSE(Valid(sa, "DominantClass"));
}

// Four colours in the quadrants of a 40 × 40 picture, cells of 20 × 20.
class SurfaceColourTest : public SurfaceAnalyzerTest {
 protected:
  void SetUp() override {
    SurfaceAnalyzerTest::SetUp();
    cv::Mat m = Canvas(40, 40, Rgb(220, 30, 30));
    cv::rectangle(m, cv::Rect(20, 0, 20, 20), Rgb(30, 200, 40), cv::FILLED);
    cv::rectangle(m, cv::Rect(0, 20, 20, 20), Rgb(20, 40, 210), cv::FILLED);
    cv::rectangle(m, cv::Rect(20, 20, 20, 20), Rgb(230, 220, 40), cv::FILLED);
    Show(m);
    sa->WholeImage = true;
    sa->GridSize = {20, 20};
    const char* names[4] = {"Red", "Green", "Blue", "Yellow"};
    const int at[4][2] = {{0, 0}, {0, 20}, {20, 0}, {20, 20}};
    for (int k = 0; k < 4; ++k)
      ASSERT_TRUE(Teach(std::string("COLOR=") + names[k] + ";CODE=" + std::to_string(k + 1) + ";VALUE=" +
                        Box(at[k][0] + 5, at[k][1] + 5, at[k][0] + 15, at[k][1] + 15)));
  }
};

TEST_F(SurfaceColourTest, CodeGridRawAndFinal) {
  sa->CodeResult = true;
  sa->CodeResultType = 0;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(sa, "CodeResult"), "((1,2,),(3,4,),)");
  EXPECT_EQ(R(sa, "BlobCount"), 4);
  // final: the cells of blobs that are not kept hold 0; an inactive class forms none
  sa->Colors().Find("Green")->Active = false;
  sa->CodeResultType = 1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(sa, "CodeResult"), "((1,0,),(3,4,),)");
  sa->ContourAreaFilter = {false, true, 0, 100};  // every one-cell blob is larger
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(sa, "CodeResult"), "((0,0,),(0,0,),)");
  EXPECT_EQ(R(sa, "BlobCount"), 0);
}

TEST_F(SurfaceColourTest, NamesLabelsAndTheDominantClass) {
  // one label only: separation 100
  for (const char* k : {"Green", "Blue", "Yellow"}) sa->Colors().Find(k)->Active = false;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(sa, "DominantClass"), "Red");
  EXPECT_EQ(R(sa, "DominantSeparation"), 100);
  EXPECT_FALSE(Valid(sa, "DominantClass2"));
  EXPECT_EQ(R(sa, "ContourArea[1]"), 400);
  EXPECT_NEAR(R(sa, "Circularity[1]"), M_PI / 4, 1e-6);  // a square
  // colour, then texture, with no texture classes
  sa->ClassificationType = 2;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(sa, "TextureName[1]"), "no texture");
  EXPECT_EQ(R(sa, "Code[1]"), 1);
  EXPECT_EQ(Text(sa, "DominantClass"), "Red mainly no texture");
  // combined with one texture taught on the whole picture
  ASSERT_TRUE(Teach("TEXTURE=Flat;CODE=10;VALUE=" + Box(0, 0, 40, 40)));
  sa->ClassificationType = 4;
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(sa, "DominantClass"), "Red/Flat");
  EXPECT_EQ(R(sa, "Code[1]"), 11);
  sa->ClassificationType = 3;
  for (const char* k : {"Green", "Blue", "Yellow"}) sa->Colors().Find(k)->Active = true;
  ASSERT_TRUE(Run());
  EXPECT_EQ(R(sa, "BlobCount"), 1);  // one texture blob over all cells
  EXPECT_EQ(Text(sa, "ColorName[1]"), "Blue");  // four colours of one cell each: the first in name order
  EXPECT_EQ(R(sa, "Code[1]"), 13);
}

TEST_F(SurfaceColourTest, RotatedRegionAreasAndCellParts) {
  sa->WholeImage = false;
  sa->Center = {19.5f, 19.5f};
  sa->Size = {40, 40};
  sa->GridSize = {40, 40};
  for (const char* k : {"Green", "Blue", "Yellow"}) sa->Colors().Find(k)->Enabled = false;
  // one cell over the whole region; without limits red wins it
  ASSERT_TRUE(Run());
  ASSERT_EQ(R(sa, "BlobCount"), 1);
  const double straight = R(sa, "ContourArea[1]");
  EXPECT_NEAR(straight, 1600, 1e-3);
  // the same region turned: the area in the tool's coordinates stays
  sa->Size = {20, 20};
  sa->GridSize = {20, 20};
  sa->Angle = 30;
  ASSERT_TRUE(Run());
  ASSERT_EQ(R(sa, "BlobCount"), 1);
  EXPECT_NEAR(R(sa, "ContourArea[1]"), 400, 1e-2);
  // a count of 0 is refused
  sa->UseCount = true;
  sa->GridCount = {0, 4};
  EXPECT_FALSE(Run());
  EXPECT_EQ(Text(sa, "StatusText"), "Invalid grid count");
  // half of each cell: one closed rectangle per cell
  sa->UseCount = false;
  sa->Angle = 0;
  sa->Size = {40, 40};
  sa->GridSize = {10, 10};
  sa->UsePercent = 50;
  ASSERT_TRUE(Run());
  EXPECT_EQ(CountOverlayItems(*sa, "Grid"), 16);
}

TEST_F(SurfaceColourTest, BadImagesAndTheWatchedCell) {
  EXPECT_FALSE(sa->Execute(nullptr));
  EXPECT_EQ(Text(sa, "StatusText"), "Bad image pointer");
  sa->Reset();
  EXPECT_FALSE(sa->Execute(Image(cv::Mat(40, 40, CV_32F, cv::Scalar(1)))));
  EXPECT_EQ(Text(sa, "StatusText"), "");  // neither 8-bit nor RGB: no text
  sa->Reset();
  EXPECT_FALSE(sa->Execute(Image(cv::Mat(40, 40, CV_16U, cv::Scalar(1)))));
  // the frame watches cell (2, 1): it is told that cell's features and winner
  TCellSeparation seen;
  int calls = 0;
  sa->CurrentSepRow = 2, sa->CurrentSepCol = 1;
  sa->OnCellSeparation = [&](const TCellSeparation& s) {
    seen = s;
    ++calls;
  };
  ASSERT_TRUE(Run());
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(seen.ColorResult);
  EXPECT_EQ(seen.ColorResult->Owner->Name, "Blue");
  EXPECT_TRUE(seen.ColorUsed);
  EXPECT_FALSE(seen.TextureUsed);
  // a point picks the watched cell while the frame shows it
  bool watching = true;
  int row = 0, col = 0;
  sa->WatchingCell = [&] { return watching; };
  sa->OnCellPicked = [&](int r, int c) { row = r, col = c; };
  EXPECT_TRUE(RunCmd(*sa, "SET;OBJECT=ROI;VALUE=((31;8))"));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 1);
}

TEST_F(SurfaceColourTest, Commands) {
  std::string a;
  EXPECT_TRUE(RunCmd(*sa, "GET;OBJECT=TEXTURENAMES", &a));
  EXPECT_EQ(a, "()");
  EXPECT_TRUE(RunCmd(*sa, "GET;OBJECT=COLORNAMES", &a));
  EXPECT_EQ(a, "(\"Red\",\"Green\",\"Blue\",\"Yellow\",)");  // the list's order
  // names count on past taken ones; an existing class keeps its code, a reference its time
  ASSERT_TRUE(Teach("COLOR=Red;CODE=9;VALUE=" + Box(0, 0, 10, 10)));
  ASSERT_TRUE(Teach("COLOR=Red;NAME=003;VALUE=" + Box(0, 0, 10, 10)));
  EXPECT_TRUE(RunCmd(*sa, "DELETE;OBJECT=REFERENCE;COLOR=Red;NAME=001"));
  ASSERT_TRUE(Teach("COLOR=Red;VALUE=" + Box(0, 0, 10, 10)));
  EXPECT_TRUE(RunCmd(*sa, "GET;OBJECT=REFERENCENAMES;COLOR=Red", &a));
  EXPECT_EQ(a, "(\"000\",\"003\",\"002\",)");
  ASSERT_TRUE(Teach("COLOR=Red;VALUE=" + Box(0, 0, 10, 10)));  // 003 taken: 004
  EXPECT_TRUE(RunCmd(*sa, "GET;OBJECT=REFERENCENAMES;COLOR=Red", &a));
  EXPECT_EQ(a, "(\"000\",\"003\",\"002\",\"004\",)");
  EXPECT_EQ(sa->Colors().Find("Red")->Code, 1);
  EXPECT_FALSE(Teach("COLOR=Re,d;VALUE=" + Box(0, 0, 10, 10)));  // names are checked
  // a colour reference needs colour pixels; a texture reference takes grey ones
  shown.Show(list, Image(cv::Mat(40, 40, CV_8U, cv::Scalar(90))));
  EXPECT_FALSE(Teach("COLOR=Grey;VALUE=" + Box(0, 0, 10, 10)));
  EXPECT_TRUE(Teach("TEXTURE=Grey;VALUE=" + Box(0, 0, 10, 10)));
  EXPECT_TRUE(RunCmd(*sa, "GET;OBJECT=REFERENCENAMES;TEXTURE=Grey", &a));
  EXPECT_EQ(a, "(\"000\",)");
  // the colour rule comes first: with both keys the colour's names, or none for a colour that
  // does not exist
  ASSERT_TRUE(Teach("TEXTURE=Grey;NAME=t1;VALUE=" + Box(0, 0, 10, 10)));
  EXPECT_TRUE(RunCmd(*sa, "GET;OBJECT=REFERENCENAMES;COLOR=Red;TEXTURE=Grey", &a));
  EXPECT_EQ(a, "(\"000\",\"003\",\"002\",\"004\",)");
  EXPECT_FALSE(RunCmd(*sa, "GET;OBJECT=REFERENCENAMES;COLOR=None;TEXTURE=Grey", &a));
  // DELETEALL with any key is not the tool's; without keys the whole model goes
  EXPECT_FALSE(RunCmd(*sa, "DELETEALL;COLOR=Red"));
  EXPECT_FALSE(RunCmd(*sa, "DELETEALL;CONFIRM=YES"));
  EXPECT_TRUE(RunCmd(*sa, "DELETE;OBJECT=TEXTURE;NAME=Grey"));
  EXPECT_TRUE(RunCmd(*sa, "DELETEALL"));
  EXPECT_EQ(sa->Colors().Count() + sa->Textures().Count(), 0);
  // region commands: not with the whole image; a set centre keeps a linked one deciding
  EXPECT_FALSE(RunCmd(*sa, "SET;OBJECT=ROI;VALUE=10,10,8,8"));
  sa->WholeImage = false;
  EXPECT_TRUE(RunCmd(*sa, "SET;OBJECT=ROI;VALUE=10,12,8,6"));
  EXPECT_TRUE(test::NearXY(sa->Size, {8, 6}));
  auto* x = dynamic_cast<TExternalScalar*>(list.AddTool(1, "TExternalScalar", "X"));
  ASSERT_TRUE(x);
  x->SetValue(7);
  sa->Links[0] = list.FindResultItem("X.Value");
  ASSERT_TRUE(sa->Links[0]);
  EXPECT_TRUE(sa->DependsOn(x));
  EXPECT_TRUE(RunCmd(*sa, "SET;OBJECT=CENTER;VALUE=((3,4),15)"));
  EXPECT_TRUE(test::NearXY(sa->Center, {3, 4}));
  EXPECT_EQ(sa->Angle, 15);
  EXPECT_TRUE(test::NearXY(sa->RegionCenter(), {7, 4}));
  EXPECT_TRUE(RunCmd(*sa, "GET;OBJECT=CENTER", &a));
  EXPECT_EQ(a, "((3,4),15)");
  // a region set by command drops the links it sets
  EXPECT_TRUE(RunCmd(*sa, "SET;OBJECT=ROI;VALUE=10,12,8,6"));
  EXPECT_FALSE(sa->Links[0]);
}

// Red with blue cells of 10 × 10: a ring of eight around one red cell, and `dots` single cells
// (at most 15) apart from each other.
class SurfaceBlobTest : public SurfaceAnalyzerTest {
 protected:
  void Paint(int dots) {
    cv::Mat m = Canvas(100, 100, Rgb(220, 30, 30));
    cv::rectangle(m, cv::Rect(10, 10, 30, 30), Rgb(20, 40, 210), cv::FILLED);
    cv::rectangle(m, cv::Rect(20, 20, 10, 10), Rgb(220, 30, 30), cv::FILLED);
    for (int k = 0; k < dots; ++k)
      cv::rectangle(m, cv::Rect(50 + 20 * (k % 3), 20 * (k / 3), 10, 10), Rgb(20, 40, 210), cv::FILLED);
    Show(m);
    sa->WholeImage = true;
    sa->GridSize = {10, 10};
    ASSERT_TRUE(Teach("COLOR=Red;CODE=1;VALUE=" + Box(90, 0, 100, 10)));
    ASSERT_TRUE(Teach("COLOR=Blue;CODE=2;VALUE=" + Box(10, 10, 20, 20)));
  }
  // The kept blob of that colour with that contour area.
  const TSurfaceBlobResult* BlobOf(const std::string& color, float area) {
    for (const auto& b : sa->Blobs())
      if (b.ColorName == color && std::fabs(b.ContourArea - area) < 1e-3) return &b;
    return nullptr;
  }
};

TEST_F(SurfaceBlobTest, HolesFiltersAndDrawing) {
  Paint(0);
  ASSERT_TRUE(Run());
  ASSERT_EQ(R(sa, "BlobCount"), 3);  // the red field with its hole, the ring, the red cell inside it
  const TSurfaceBlobResult* ring = BlobOf("Blue", 900);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->HoleCount, 1);
  EXPECT_EQ(ring->BlobArea, 800);
  EXPECT_TRUE(BlobOf("Red", 100));
  EXPECT_EQ(Text(sa, "DominantClass"), "Red");
  EXPECT_EQ(CountOverlayItems(*sa, "CenterOfGravity"), 3);
  EXPECT_EQ(CountOverlayItems(*sa, "GridMarkers2"), sa->Blobs()[1].Cells.size());
  // holes smaller than the filter's minimum are not counted
  sa->HoleFilter = {true, false, 150, 0};
  ASSERT_TRUE(Run());
  EXPECT_EQ(BlobOf("Blue", 900)->HoleCount, 0);
  EXPECT_EQ(BlobOf("Blue", 900)->BlobArea, 900);
  // only the dominant class drawn, or the first n
  sa->ShowBlobs = 1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(CountOverlayItems(*sa, "CenterOfGravity"), 2);
  sa->ShowBlobs = 2;
  sa->ShowLimit = 1;
  ASSERT_TRUE(Run());
  EXPECT_EQ(CountOverlayItems(*sa, "CenterOfGravity"), 1);
  EXPECT_EQ(CountOverlayItems(*sa, "Blobs.1"), 1);
  // the feature classifier names every blob; its class joins the label
  sa->Features().AddClass("Part")->AddReference(std::vector<float>(10, 1.0f), "000");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Text(sa, "ClassName[1]"), "Part");
  EXPECT_EQ(Text(sa, "DominantClass"), "Red [Part]");
  // the highlight widens one blob's outline
  EXPECT_EQ(sa->HighlightBlob(1), 1);
}

TEST_F(SurfaceBlobTest, SeventeenBlobsAllDrawnSixteenReported) {
  Paint(14);  // 14 dots and the ring, the red field and the red cell inside the ring
  ASSERT_TRUE(Run());
  ASSERT_EQ(R(sa, "BlobCount"), 17);
  EXPECT_EQ(CountOverlayItems(*sa, "CenterOfGravity"), 17);
  EXPECT_TRUE(Valid(sa, "ColorName[16]"));
  double v = 0;
  bool valid = false;
  EXPECT_FALSE(sa->GetFloatValue("Code[17]", v, valid));
}

TEST_F(SurfaceColourTest, StoredSettingsReadBack) {
  ASSERT_TRUE(Teach("TEXTURE=Flat;CODE=7;VALUE=" + Box(0, 0, 20, 20)));
  sa->Colors().Find("Blue")->Enabled = false;
  sa->Colors().Find("Blue")->VisCol = 0x123456;
  sa->Textures().Find("Flat")->GetReference(0)->Enabled = false;
  sa->GridCount = {3, 5};
  sa->UseCount = true;
  sa->UsePercent = 80;
  sa->ClassificationType = 4;
  sa->ColorUseDecimation = true;
  sa->ColorHorizDecimation = 2;
  sa->ColorLimits = {true, false, true, 5, 60, 3};
  sa->Measure.MeasureType = 2;
  sa->Measure.Weights[4] = 2.5;
  sa->TextureLimits = {false, true, false, 1, 2, 3};
  sa->Texture.DistanceMode = 1;
  sa->Texture.Bands = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  sa->Morph = "D1";
  sa->HoleCountFilter = {true, true, 1, 3};
  sa->CircularityFilter = {false, true, 0.25, 0.75};
  sa->SmoothFactor2 = 4;
  sa->SortOrder = 3;
  sa->ShowDistance = true;
  sa->ShowBlobs = 2;
  sa->ShowLimit = 9;
  sa->DominantDef = 1;
  TVrkXXInifile store("Tools");
  sa->WriteConfig(store, "SA");
  EXPECT_EQ(store.ReadInteger("SA.Color", "HSIMeasureType", -1), 2);
  EXPECT_TRUE(store.ReadBool("SA.Color", "ActiveMinDistance", false));
  EXPECT_EQ(store.ReadInteger("SA.Texture", "DC", -1), 1);
  EXPECT_EQ(store.ReadInteger("SA.Color.Names.Blue", "VisCol", 0), 0x123456);
  EXPECT_FALSE(store.ReadBool("SA.Texture.Names.Flat.000", "Enabled", true));
  EXPECT_EQ(store.ReadString("SA", "CenterXVID", "x"), "");
  auto* x = dynamic_cast<TExternalScalar*>(list.AddTool(2, "TExternalScalar", "X"));
  sa->Links[4] = list.FindResultItem("X.Value");
  sa->WriteConfig(store, "SA");
  EXPECT_EQ(store.ReadString("SA", "AngleVID", ""), "X.Value");
  auto* back = dynamic_cast<TSurfaceAnalyzer*>(list.AddTool(1, "TSurfaceAnalyzer", "Back"));
  back->ReadConfig(store, "SA");
  EXPECT_EQ(back->GridCount.x, 3);
  EXPECT_EQ(back->GridCount.y, 5);
  EXPECT_TRUE(back->UseCount);
  EXPECT_EQ(back->UsePercent, 80);
  EXPECT_EQ(back->ClassificationType, 4);
  EXPECT_EQ(back->ColorHorizDecimation, 2);
  EXPECT_TRUE(back->ColorLimits.UseMinSeparation);
  EXPECT_EQ(back->ColorLimits.Max, 60);
  EXPECT_EQ(back->Measure.MeasureType, 2);
  EXPECT_EQ(back->Measure.Weights[4], 2.5);
  EXPECT_TRUE(back->TextureLimits.UseMax);
  EXPECT_EQ(back->Texture.DistanceMode, 1);
  EXPECT_EQ(back->Texture.Bands, sa->Texture.Bands);
  EXPECT_EQ(back->Morph, "D1");
  EXPECT_TRUE(back->HoleCountFilter.ActiveMin);
  EXPECT_EQ(back->HoleCountFilter.Max, 3);
  EXPECT_EQ(back->CircularityFilter.Min, 0.25);
  EXPECT_EQ(back->SmoothFactor2, 4);
  EXPECT_EQ(back->SortOrder, 3);
  EXPECT_TRUE(back->ShowDistance);
  EXPECT_EQ(back->ShowLimit, 9);
  EXPECT_EQ(back->DominantDef, 1);
  ASSERT_EQ(back->Colors().Count(), 4);
  EXPECT_FALSE(back->Colors().Find("Blue")->Enabled);
  EXPECT_EQ(back->Colors().Find("Blue")->VisCol, 0x123456u);
  EXPECT_EQ(back->Colors().Find("Red")->GetReference(0)->Features, sa->Colors().Find("Red")->GetReference(0)->Features);
  ASSERT_EQ(back->Textures().Count(), 1);
  EXPECT_EQ(back->Textures().Find("Flat")->Code, 7);
  EXPECT_FALSE(back->Textures().Find("Flat")->GetReference(0)->Enabled);
  EXPECT_EQ(back->Links[4], sa->Links[4]);
  EXPECT_TRUE(back->DependsOn(x));
}

}  // namespace
}  // namespace zyl
