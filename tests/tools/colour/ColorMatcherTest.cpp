#include <gtest/gtest.h>

#include <string>

#include <opencv2/imgproc.hpp>

#include "foundation/VrkXXInifile.h"
#include "platform/kravik/KravikColor.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tools/colour/ColorMatcher.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "views/OverlayImage.h"

namespace zyl {
namespace {

using colormatcher::TCMColor;
using test::CountOverlayItems;
using test::Rgb;
using test::RunCmd;

// The features of a patch of one colour, by the conversion of one pixel.
TColorFeatures Uniform(int r, int g, int b) {
  const uint32_t hsi = kravik::rgb2hsiSlow(uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16);
  return TColorFeatures{double(hsi & 255), double((hsi >> 8) & 255), double((hsi >> 16) & 255), 0, 0, 0};
}

// A 120 × 160 scene: red, blue from column 80, a green square at rows 80..99, columns 20..39;
// the tool's image view shows it.
class ColorMatcherTest : public ::testing::Test, protected test::TColourFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    scene = Canvas(120, 160, Rgb(220, 30, 30));
    cv::rectangle(scene, cv::Rect(80, 0, 80, 120), Rgb(20, 40, 210), cv::FILLED);
    cv::rectangle(scene, cv::Rect(20, 80, 20, 20), Rgb(30, 200, 40), cv::FILLED);
    image = Image(scene);
    bitmap = ArrayToBitmap(image);
    view = std::make_unique<TOverlayImage>(bitmap.get());
    list.OnGetOverlayImage = [this](TChecker&, int) { return view.get(); };
    cm = dynamic_cast<TColorMatcher*>(list.AddTool(0, "TColorMatcher", "CM"));
    ASSERT_TRUE(cm);
    cm->Size = {10, 10};
  }
  bool Teach(const std::string& args) { return RunCmd(*cm, "SET;OBJECT=REFERENCE;" + args); }
  bool RunAt(float x, float y) {
    cm->Center = {x, y};
    cm->Reset();
    return cm->Execute(image);
  }
  TChecker list;
  cv::Mat scene;
  void* image = nullptr;
  std::unique_ptr<TBitmap> bitmap;
  std::unique_ptr<TOverlayImage> view;
  TColorMatcher* cm = nullptr;
};

TEST_F(ColorMatcherTest, TeachByCommandAndMatchTheTaughtPatch) {
  std::string a;
  EXPECT_TRUE(RunCmd(*cm, "GET;OBJECT=COLORNAMES", &a));
  EXPECT_EQ(a, "()");
  ASSERT_TRUE(Teach("COLOR=Red;CODE=3;VALUE=((60;40))"));
  ASSERT_TRUE(Teach("COLOR=Red;CODE=9;VALUE=((20;60))"));
  EXPECT_TRUE(RunCmd(*cm, "GET;OBJECT=REFERENCENAMES;COLOR=Red", &a));
  EXPECT_EQ(a, "(\"000\",\"001\",)");
  EXPECT_EQ(cm->Colors().Find("Red")->Code, 3);  // the code of an existing colour stays
  const colormatcher::TCMColorReference* r0 = cm->Colors().Find("Red")->GetReference(0);
  EXPECT_EQ(r0->Width, 10);
  EXPECT_EQ(r0->Height, 10);
  EXPECT_EQ(r0->Features, Uniform(220, 30, 30));
  EXPECT_EQ(CountOverlayItems(*cm, "PickRect"), 1);
  ASSERT_TRUE(RunAt(60, 40));
  EXPECT_EQ(R(cm, "Distance"), 0);
  EXPECT_EQ(R(cm, "Separation"), 100);
  EXPECT_EQ(R(cm, "Match"), 1);
  EXPECT_EQ(Text(cm, "Color"), "Red");
  EXPECT_EQ(R(cm, "Code"), 3);
  EXPECT_NEAR(R(cm, "R"), 220, 1e-9);
  EXPECT_NEAR(R(cm, "Std B"), 0, 1e-9);
  // a name given re-teaches that reference
  ASSERT_TRUE(Teach("COLOR=Red;NAME=000;VALUE=((60;120))"));  // now blue pixels
  EXPECT_EQ(cm->Colors().Find("Red")->Count(), 2);
  EXPECT_EQ(cm->Colors().Find("Red")->Find("000")->Features, Uniform(20, 40, 210));
  EXPECT_EQ(cm->FeatureText().find("{'Red':{'000':("), 0u) << cm->FeatureText();
}

TEST_F(ColorMatcherTest, RankingSeparationAndLimits) {
  ASSERT_TRUE(Teach("COLOR=Red;VALUE=((60;40))"));
  ASSERT_TRUE(Teach("COLOR=Blue;VALUE=((60;120))"));
  ASSERT_TRUE(Teach("COLOR=Green;VALUE=((90;30))"));
  cm->Colors().NewColor("Aaa", 0);  // no references: first by name, left out of the lists
  ASSERT_TRUE(RunAt(60, 120));
  EXPECT_EQ(Text(cm, "Color"), "Blue");
  EXPECT_EQ(R(cm, "Separation"), 100);  // a best distance of 0
  const TColorMeasure& m = cm->Measure;
  const double toRed = ColorDistance(Uniform(20, 40, 210), Uniform(220, 30, 30), m);
  const double toGreen = ColorDistance(Uniform(20, 40, 210), Uniform(30, 200, 40), m);
  const std::string second = toRed < toGreen ? "Red" : "Green";
  EXPECT_EQ(Text(cm, "Color[]"), "(('Blue'),('" + second + "'),('" + (second == "Red" ? "Green" : "Red") + "'))");
  EXPECT_EQ(Text(cm, "Distance[]").find("((0),("), 0u) << Text(cm, "Distance[]");
  // a patch half red, half blue: neither distance is 0
  cm->Size = {10, 10};
  ASSERT_TRUE(RunAt(60, 80));
  const double d1 = R(cm, "Distance");
  EXPECT_GT(d1, 0);
  EXPECT_NEAR(R(cm, "Separation"), SeparationDb(cm->Colors().Get(1)->GetReference(0)->Distance, d1), 1e-9);
  // the minimum distance must be exceeded, the maximum not
  cm->Limits.UseMin = true;
  cm->Limits.Min = d1;
  ASSERT_TRUE(RunAt(60, 80));
  EXPECT_EQ(R(cm, "Match"), 0);
  cm->Limits.Min = d1 - 0.01;
  ASSERT_TRUE(RunAt(60, 80));
  EXPECT_EQ(R(cm, "Match"), 1);
  cm->Limits.UseMin = false;
  cm->Limits.UseMax = true;
  cm->Limits.Max = d1 - 0.01;
  ASSERT_TRUE(RunAt(60, 80));
  EXPECT_EQ(R(cm, "Match"), 0);
  cm->Limits.UseMax = false;
  cm->Limits.UseMinSeparation = true;
  cm->Limits.MinSeparation = R(cm, "Separation");
  ASSERT_TRUE(RunAt(60, 80));
  EXPECT_EQ(R(cm, "Match"), 0);
  cm->Limits.UseMinSeparation = false;
  // a prefilter on H: the red patch's hue is far from blue's, so only red is accepted on red
  cm->ActivePrefilter[0] = true;
  cm->Prefilter[0] = 5;
  ASSERT_TRUE(RunAt(60, 40));
  EXPECT_TRUE(cm->Colors().Find("Red")->GetReference(0)->Accepted);
  EXPECT_FALSE(cm->Colors().Find("Blue")->GetReference(0)->Accepted);
  EXPECT_EQ(R(cm, "Separation"), 100);  // the second colour has no accepted reference
  // nothing accepted: the colour without references sorts first by name, so there is no best
  // colour; without it the best colour is reported with Match 0
  cm->Prefilter[0] = -1;
  ASSERT_TRUE(RunAt(60, 40));
  EXPECT_FALSE(Valid(cm, "Color"));
  EXPECT_EQ(Text(cm, "Color[]").find("(('Blue'),"), 0u) << Text(cm, "Color[]");
  cm->Colors().Delete(cm->Colors().IndexOf("Aaa"));
  ASSERT_TRUE(RunAt(60, 40));
  EXPECT_EQ(R(cm, "Match"), 0);
  EXPECT_EQ(Text(cm, "Color"), "Blue");
}

TEST_F(ColorMatcherTest, BadImagesAndRegions) {
  EXPECT_FALSE(cm->Execute(nullptr));
  EXPECT_EQ(Text(cm, "StatusText"), "Bad image pointer");
  cm->Reset();
  EXPECT_FALSE(cm->Execute(Image(cv::Mat(20, 20, CV_8U, cv::Scalar(5)))));
  EXPECT_EQ(Text(cm, "StatusText"), "");  // not RGB: no text
  cm->Reset();
  EXPECT_FALSE(RunAt(3, 3));  // the box reaches out of the image
  EXPECT_EQ(Text(cm, "StatusText"), "ROI outside image");
  EXPECT_EQ(CountOverlayItems(*cm, "ROI"), 1);
  EXPECT_EQ(CountOverlayItems(*cm, "Center"), 1);
  // rotated, partly outside: sampled at the clamped border
  cm->Rotate = true;
  EXPECT_TRUE(RunAt(2, 2));
  EXPECT_NEAR(R(cm, "R"), 220, 1e-9);
  EXPECT_EQ(cm->Patch() ? kravik::arrRows(cm->Patch()) : 0, 10);
  // rotated, a size that rounds to nothing still gives a patch (one pixel)
  cm->Size = {0.2f, 0.2f};
  EXPECT_TRUE(RunAt(50, 50));
  EXPECT_EQ(cm->Patch() ? kravik::arrRows(cm->Patch()) * kravik::arrCols(cm->Patch()) : 0, 1);
  EXPECT_NEAR(R(cm, "R"), 220, 1e-9);
  // only a size beyond memory is refused, as an error of the run, not as a region outside
  std::vector<std::string> errors;
  list.OnError = [&errors](void*, const std::string& t) { errors.push_back(t); };
  cm->Size = {1e6f, 1e6f};
  EXPECT_FALSE(RunAt(50, 50));
  EXPECT_NE(Text(cm, "StatusText"), "ROI outside image");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("EXCEPTION: "), std::string::npos) << errors[0];
  cm->Size = {10, 10};
  EXPECT_TRUE(RunAt(2, 2));
  // no colours: the best-colour results stay unset, the lists are empty
  EXPECT_FALSE(Valid(cm, "Color"));
  EXPECT_EQ(Text(cm, "Color[]"), "()");
  EXPECT_EQ(Text(cm, "Distance[]"), "()");
}

TEST_F(ColorMatcherTest, CommandNamesAndDeletion) {
  std::string a;
  EXPECT_FALSE(Teach("COLOR=Re.d;VALUE=((60;40))"));  // names that would break the literals
  EXPECT_FALSE(Teach("COLOR=Red;NAME=a'b;VALUE=((60;40))"));
  EXPECT_FALSE(Teach("COLOR=Red;VALUE=((118;2))"));  // the box does not fit the image
  EXPECT_EQ(cm->Colors().Count(), 0);
  ASSERT_TRUE(Teach("COLOR=Red;VALUE=((60;40))"));
  ASSERT_TRUE(Teach("COLOR=Red;VALUE=((30;40),(30;50),(40;50),(40;40))"));  // a polygon's box
  EXPECT_EQ(cm->Colors().Find("Red")->GetReference(1)->Width, 10);
  ASSERT_TRUE(Teach("COLOR=Blue;VALUE=((60;120))"));
  int changed = 0;
  cm->OnColorsChanged = [&] { ++changed; };
  EXPECT_TRUE(RunCmd(*cm, "DELETE;OBJECT=REFERENCE;COLOR=Red;NAME=000"));
  EXPECT_FALSE(RunCmd(*cm, "DELETE;OBJECT=REFERENCE;COLOR=Red;NAME=000"));
  EXPECT_FALSE(RunCmd(*cm, "DELETEALL;COLOR=Nobody"));
  EXPECT_FALSE(RunCmd(*cm, "DELETEALL;CONFIRM=YES"));  // a key that is not the colour's
  EXPECT_TRUE(RunCmd(*cm, "DELETEALL;COLOR=Red"));
  EXPECT_EQ(cm->Colors().Find("Red")->Count(), 0);
  EXPECT_TRUE(RunCmd(*cm, "DELETE;OBJECT=COLOR;NAME=Blue"));
  EXPECT_TRUE(RunCmd(*cm, "GET;OBJECT=COLORNAMES", &a));
  EXPECT_EQ(a, "(\"Red\",)");
  EXPECT_TRUE(RunCmd(*cm, "DELETEALL"));  // without keys: every colour
  EXPECT_EQ(cm->Colors().Count(), 0);
  EXPECT_EQ(changed, 4);
  // region commands
  EXPECT_TRUE(RunCmd(*cm, "SET;OBJECT=ROI;VALUE=30,40,8,6"));
  EXPECT_TRUE(test::NearXY(cm->Center, {30, 40}));
  EXPECT_TRUE(test::NearXY(cm->Size, {8, 6}));
  EXPECT_TRUE(RunCmd(*cm, "GET;OBJECT=CENTER", &a));
  EXPECT_EQ(a, "((30,40),0)");
}

TEST_F(ColorMatcherTest, StoreAndGreyReferences) {
  // a reference taught from a grey image keeps zero features
  cv::Mat grey(120, 160, CV_8U, cv::Scalar(90));
  void* g = Image(grey);
  std::unique_ptr<TBitmap> gb = ArrayToBitmap(g);
  view->SetBitmap(gb.get());
  ASSERT_TRUE(Teach("COLOR=Grey;VALUE=((60;60))"));
  EXPECT_EQ(cm->Colors().Find("Grey")->GetReference(0)->Features, TColorFeatures{});
  view->SetBitmap(bitmap.get());
  ASSERT_TRUE(Teach("COLOR=Red;CODE=4;VALUE=((60;40))"));
  cm->Rotate = true;
  cm->ActivePrefilter[3] = true;
  cm->Measure.Weights[0] = 2.5;
  TVrkXXInifile store("Tools");
  cm->WriteConfig(store, "CM");
  EXPECT_EQ(store.ReadInteger("CM", "MeasureType", -1), 0);
  EXPECT_FALSE(store.ReadString("CM.Color.Red.000", "Bitmap", "").empty());
  // a broken bitmap text is left out, and a section without "MeasureType" reads 2
  store.WriteString("CM.Color.Red.bad", "Bitmap", "424D00FF");
  store.DeleteKey("CM", "MeasureType");
  auto* back = dynamic_cast<TColorMatcher*>(list.AddTool(1, "TColorMatcher", "Back"));
  back->ReadConfig(store, "CM");
  EXPECT_EQ(back->Measure.MeasureType, 2);
  EXPECT_TRUE(back->Rotate);
  EXPECT_TRUE(back->ActivePrefilter[3]);
  EXPECT_EQ(back->Measure.Weights[0], 2.5);
  ASSERT_EQ(back->Colors().Count(), 2);
  const TCMColor* red = back->Colors().Find("Red");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->Code, 4);
  ASSERT_EQ(red->Count(), 1);
  EXPECT_EQ(red->GetReference(0)->Features, Uniform(220, 30, 30));  // recomputed after reading
  EXPECT_NEAR(red->GetReference(0)->Created, cm->Colors().Find("Red")->GetReference(0)->Created, 1e-6);
  // a new tool measures with type 0
  EXPECT_EQ(cm->Measure.MeasureType, 0);
}

}  // namespace
}  // namespace zyl
