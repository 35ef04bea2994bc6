/*
 * Exercises a texture classifier on a picture of known make-up, from teaching by command to
 * results, overlay and stored configuration. The fixture builds a grey picture of three textures
 * side by side, shows it and sets the tool up with a 48 × 48 box. A test teaches references, moves
 * the box and runs, then compares the published results with features measured directly from the
 * same pixels. Tool coordinates are (row, column), whereas cv::Rect takes the column first.
 * References carry stored features, so a changed texture setting has to be applied to them before
 * they agree with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/VrkXXInifile.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/TextureMatcher.h"

namespace zyl {
namespace {

using test::CountOverlayItems;
using test::RunCmd;
using texturematcher::TTexture;

// Index k goes with code k + 1 in TeachAll, and the cell loop relies on the same order.
const char* const kTextures[3] = {"Brick", "Grass", "Gravel"};

// The measure of a block of a grey picture, as the tool sees it.
TTextureFeatures MeasureBlock(const cv::Mat& grey, cv::Rect r, const TTextureSettings& s) {
  // A sub-matrix keeps the row step of the whole picture. The clone packs the rows, so the block's
  // width can be passed as the step too.
  const cv::Mat block = grey(r).clone();
  TTextureFeatures f;
  s.Measure(f, block.data, block.cols, block.cols, block.rows);
  return f;
}

// Brick (192 columns), grass (144) and gravel (96), 144 rows, in cells of 48 × 48; the tool's
// image view shows the picture.
class TextureMatcherTest : public ::testing::Test, protected test::TColourFixture {
 protected:
  // Registration comes before AddTool, which asks for the tool by its class name. Without the
  // photographs the fixture skips here, before tm is set, and no test body runs.
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    picture = test::TexturePicture(144, {192, 144, 96});
    if (picture.empty()) GTEST_SKIP() << "texture photographs not installed";
    image = Image(picture);
    shown.Show(list, image);
    tm = dynamic_cast<TTextureMatcher*>(list.AddTool(0, "TTextureMatcher", "TM"));
    ASSERT_TRUE(tm);
    tm->Size = {48, 48};
    tm->Texture.NormalizationMode = 1;
  }
  bool Teach(const std::string& args) { return RunCmd(*tm, "SET;OBJECT=REFERENCE;" + args); }
  // Teaches the top left cell of each texture. VALUE holds (row;column) of the box centre: Grass
  // begins at column 192, so its centre is (24;216) and the box covers rows 0 to 47 and columns
  // 192 to 239.
  void TeachAll() {
    const int first[3] = {0, 192, 336};
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(Teach(std::string("TEXTURE=") + kTextures[k] + ";CODE=" + std::to_string(k + 1) + ";VALUE=((24;" +
                        std::to_string(first[k] + 24) + "))"));
  }
  // Here x is the row and y the column of the box centre. Reset comes before Execute so that the
  // run does not start from the results of the previous one.
  bool RunAt(float x, float y) {
    tm->Center = {x, y};
    tm->Reset();
    return tm->Execute(image);
  }
  // Gathers the published results in the layout of TTextureFeatures, the band values first and
  // their weights kTextureBands further on, so that they can be compared as a whole with a direct
  // measurement.
  TTextureFeatures Results() const {
    TTextureFeatures f;
    for (int k = 0; k < kTextureBands; ++k) {
      f[k] = R(tm, TextureBandNames[k]);
      f[kTextureBands + k] = R(tm, std::string(TextureBandNames[k]) + "Weight");
    }
    return f;
  }
  TChecker list;
  cv::Mat picture;
  void* image = nullptr;
  test::TShownImage shown;
  TTextureMatcher* tm = nullptr;
};

TEST_F(TextureMatcherTest, TaughtOnOneCellEachClassifiesEveryCell) {
  TeachAll();
  ASSERT_EQ(tm->Textures().Count(), 3);
  EXPECT_EQ(tm->Textures().Find("Grass")->GetReference(0)->Width, 48);
  EXPECT_EQ(CountOverlayItems(*tm, "PickRect"), 1);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 9; ++j) {
      // Columns in cells: brick fills 192 / 48 = 4 (j 0 to 3), grass 144 / 48 = 3 (j 4 to 6) and
      // gravel 96 / 48 = 2 (j 7 and 8).
      const int k = j < 4 ? 0 : j < 7 ? 1 : 2;
      ASSERT_TRUE(RunAt(48.0f * i + 24, 48.0f * j + 24));
      EXPECT_EQ(Text(tm, "Texture"), kTextures[k]) << "cell " << i << "," << j;
      EXPECT_EQ(R(tm, "Code"), k + 1);
      EXPECT_EQ(R(tm, "Match"), 1);
    }
  // the taught cell itself: distance 0, the band results are the measure of the cell's block
  ASSERT_TRUE(RunAt(24, 216));
  // TeachAll passes no NAME, so the reference got the first automatic one.
  EXPECT_EQ(Text(tm, "Reference"), "000");
  EXPECT_EQ(R(tm, "Distance"), 0);
  EXPECT_EQ(R(tm, "Separation"), 100);
  // The centre (24, 216) less half the box gives row 0 and column 192, which cv::Rect takes as x =
  // 192, y = 0.
  EXPECT_EQ(Results(), MeasureBlock(picture, cv::Rect(192, 0, 48, 48), tm->Texture));
  // Position 0 means that the list starts with the best texture, and the distances below follow
  // the same order.
  EXPECT_EQ(Text(tm, "Texture[]").find("(('Grass'),"), 0u) << Text(tm, "Texture[]");
  EXPECT_EQ(Text(tm, "Distance[]").find("((0),("), 0u) << Text(tm, "Distance[]");
  // the patch of the run is kept, 48 × 48 grey
  ASSERT_TRUE(tm->Patch());
  EXPECT_EQ(kravik::arrType(tm->Patch()), kravik::t::uint8);
  EXPECT_EQ(kravik::arrCols(tm->Patch()), 48);
}

TEST_F(TextureMatcherTest, ModesDecimationAndDcWeightTakeEffect) {
  TeachAll();
  // normalised band energies sum to 1
  ASSERT_TRUE(RunAt(72, 72));
  double sum = 0;
  // The sum starts at 1 because band 0, the DC value, is no part of the normalised energies.
  for (int k = 1; k < kTextureBands; ++k) sum += R(tm, TextureBandNames[k]);
  EXPECT_NEAR(sum, 1, 1e-9);
  // distance mode 1: the weighted Euclidean distance over the active bands
  tm->Texture.DistanceMode = 1;
  // This brick cell was not the taught one, so the distance is a real one between two different
  // blocks.
  ASSERT_TRUE(RunAt(72, 72));
  const TTextureFeatures f = Results();
  const TTextureFeatures& ref = tm->Textures().Get(0)->GetReference(0)->Features;
  double q = 0;
  // The first two bands add nothing to the distance under these settings. The others weigh 1 here,
  // which is why no weight appears in the sum.
  for (int k = 2; k < kTextureBands; ++k) q += (f[k] - ref[k]) * (f[k] - ref[k]);
  EXPECT_NEAR(R(tm, "Distance"), std::sqrt(q), 1e-9);
  // decimation off measures every pixel whatever the steps hold
  tm->Texture.HorizDecimation = 3, tm->Texture.VertDecimation = 2;
  ASSERT_TRUE(RunAt(72, 72));
  EXPECT_EQ(Results(), MeasureBlock(picture, cv::Rect(48, 48, 48, 48), tm->Texture));
  tm->Texture.UseDecimation = true;
  ASSERT_TRUE(RunAt(72, 72));
  const cv::Mat block = picture(cv::Rect(48, 48, 48, 48)).clone();
  TTextureFeatures expected;
  // The steps go in as horizontal, then vertical. This calls the measuring routine directly, so
  // the expected values do not pass through the tool's settings.
  const int32_t dec[2] = {3, 2};
  textureMeasureRows(&expected, block.data, block.cols, 48, 48, dec, 1);
  EXPECT_EQ(Results(), expected);
  // the DC weight scales the DC weight result and, once applied, the references
  tm->Texture.TextureDCWeight = 2.5;
  ASSERT_TRUE(RunAt(72, 72));
  EXPECT_EQ(R(tm, "DCWeight"), 2.5);
  EXPECT_EQ(R(tm, "LLWeight"), 1);
  // A run takes the weight from the settings, but a reference keeps the features it was given
  // until this call brings them up to date.
  tm->UpdateReferenceTextures();
  EXPECT_EQ(tm->Textures().Get(0)->GetReference(0)->Features[kTextureBands], 2.5);
}

TEST_F(TextureMatcherTest, DisabledReferencesAndLimits) {
  TeachAll();
  TTexture* brick = tm->Textures().Find("Brick");
  // This second brick reference is taught on the very cell that is run at the end of the test.
  ASSERT_TRUE(Teach("TEXTURE=Brick;VALUE=((72;72))"));
  ASSERT_EQ(brick->Count(), 2);
  // the brick cell: every brick reference disabled leaves brick far away
  for (int r = 0; r < brick->Count(); ++r) brick->GetReference(r)->Enabled = false;
  ASSERT_TRUE(RunAt(24, 24));
  EXPECT_NE(Text(tm, "Texture"), "Brick");
  // A disabled reference gets this fixed distance instead of a measured one, so it loses to any
  // enabled texture nearby.
  EXPECT_EQ(brick->GetReference(0)->Distance, kDisabledDistance);
  // one texture only, all disabled: it is still the best, and a maximum distance fails it
  tm->Textures().Delete(tm->Textures().IndexOf("Grass"));
  tm->Textures().Delete(tm->Textures().IndexOf("Gravel"));
  tm->Limits.UseMax = true;
  // A limit this large is still below kDisabledDistance, so the match fails although Brick is
  // named as the best.
  tm->Limits.Max = 1e9;
  ASSERT_TRUE(RunAt(24, 24));
  EXPECT_EQ(Text(tm, "Texture"), "Brick");
  // With no second texture to compare with, the separation is the full 100.
  EXPECT_EQ(R(tm, "Separation"), 100);
  EXPECT_EQ(R(tm, "Match"), 0);
  // the minimum distance must be exceeded; the reference's own verdict is not consulted
  brick->GetReference(0)->Enabled = true;
  ASSERT_TRUE(RunAt(72, 72));
  const double d = R(tm, "Distance");
  ASSERT_GT(d, 0);
  // Clears the maximum as well, so that the minimum alone decides the match below.
  tm->Limits = TDistanceLimits{};
  tm->Limits.UseMin = true;
  // The limit equals the distance exactly, and a strict comparison rejects it. Lowered by 1e-6
  // further down, the same distance passes.
  tm->Limits.Min = d;
  ASSERT_TRUE(RunAt(72, 72));
  EXPECT_EQ(R(tm, "Match"), 0);
  EXPECT_FALSE(brick->GetReference(0)->Accepted);
  tm->Limits.Min = d - 1e-6;
  ASSERT_TRUE(RunAt(72, 72));
  EXPECT_EQ(R(tm, "Match"), 1);
}

TEST_F(TextureMatcherTest, ImagesOfOtherTypes) {
  EXPECT_FALSE(tm->Execute(nullptr));
  EXPECT_EQ(Text(tm, "StatusText"), "Bad image pointer");
  tm->Reset();
  EXPECT_FALSE(tm->Execute(Image(cv::Mat(100, 100, CV_32F, cv::Scalar(1)))));
  EXPECT_EQ(Text(tm, "StatusText"), "");  // neither 8-bit nor RGB: no text
  tm->Reset();
  // Half the box is 24, so a centre at 10 would start it at row and column -14.
  EXPECT_FALSE(RunAt(10, 10));  // the box leaves the image
  EXPECT_EQ(Text(tm, "StatusText"), "ROI outside image");
  EXPECT_EQ(CountOverlayItems(*tm, "ROI"), 1);
  // a colour picture is measured by its grey: (B + G + R + 1) div 3
  cv::Mat colour(144, 432, CV_8UC4), grey(144, 432, CV_8U);
  // The upper bound of randu is exclusive, so 256 gives the full range 0 to 255.
  cv::randu(colour, cv::Scalar::all(0), cv::Scalar::all(256));
  for (int r = 0; r < colour.rows; ++r)
    for (int c = 0; c < colour.cols; ++c) {
      const cv::Vec4b p = colour.at<cv::Vec4b>(r, c);
      // The sum is an int and cannot wrap: 255 × 3 + 1 = 766, and 766 / 3 = 255. Adding 1 rounds
      // to the nearest value: a sum of 61 gives 62 / 3 = 20, a sum of 62 gives 63 / 3 = 21. The
      // fourth channel is left out.
      grey.at<uint8_t>(r, c) = static_cast<uint8_t>((p[0] + p[1] + p[2] + 1) / 3);
    }
  tm->Center = {70, 100};
  tm->Reset();
  ASSERT_TRUE(tm->Execute(Image(colour)));
  EXPECT_EQ(kravik::arrType(tm->Patch()), kravik::t::uint8);
  // The centre is row 70, column 100, so the box starts at row 46 and column 76.
  EXPECT_EQ(Results(), MeasureBlock(grey, cv::Rect(76, 46, 48, 48), tm->Texture));
  // rotated, the sampled patch is grey as well
  tm->Rotate = true;
  tm->Reset();
  ASSERT_TRUE(tm->Execute(Image(colour)));
  EXPECT_EQ(kravik::arrType(tm->Patch()), kravik::t::uint8);
}

TEST_F(TextureMatcherTest, CommandsNamesAndDeletion) {
  std::string a;
  EXPECT_TRUE(RunCmd(*tm, "GET;OBJECT=TEXTURENAMES", &a));
  EXPECT_EQ(a, "()");
  // Refused names hold a full stop or a quote. In the store, full stops separate the parts of a
  // section name such as TM.Texture.Brick.000.
  EXPECT_FALSE(Teach("TEXTURE=Bri.ck;VALUE=((24;24))"));
  EXPECT_FALSE(Teach("TEXTURE=Brick;NAME=a'b;VALUE=((24;24))"));
  EXPECT_FALSE(Teach("TEXTURE=Brick;VALUE=((140;430))"));  // the box does not fit
  // A refused teaching must not leave an empty texture behind, though the name Brick was new.
  EXPECT_EQ(tm->Textures().Count(), 0);
  TeachAll();
  ASSERT_TRUE(Teach("TEXTURE=Brick;CODE=7;VALUE=((72;72))"));
  EXPECT_EQ(tm->Textures().Find("Brick")->Code, 1);  // an existing texture keeps its code
  // re-teaching a name keeps its creation time and switch
  TTexture* brick = tm->Textures().Find("Brick");
  brick->Find("001")->Enabled = false;
  const double created = brick->Find("001")->Created;
  ASSERT_TRUE(Teach("TEXTURE=Brick;NAME=001;VALUE=((120;120))"));
  EXPECT_EQ(brick->Find("001")->Created, created);
  EXPECT_FALSE(brick->Find("001")->Enabled);
  EXPECT_TRUE(RunCmd(*tm, "GET;OBJECT=TEXTURENAMES", &a));
  // Each name is followed by a comma, the last one too, and an empty list gives just the brackets.
  EXPECT_EQ(a, "(\"Brick\",\"Grass\",\"Gravel\",)");
  EXPECT_TRUE(RunCmd(*tm, "GET;OBJECT=REFERENCENAMES;TEXTURE=Brick", &a));
  EXPECT_EQ(a, "(\"000\",\"001\",)");
  EXPECT_FALSE(RunCmd(*tm, "GET;OBJECT=REFERENCENAMES;TEXTURE=Sand", &a));
  // Four notifications are expected below: one for each command that succeeds. The repeated delete
  // fails and does not count, and the last DELETEALL counts once although Brick and Gravel both
  // go.
  int changed = 0;
  tm->OnTexturesChanged = [&] { ++changed; };
  EXPECT_TRUE(RunCmd(*tm, "DELETE;OBJECT=REFERENCE;TEXTURE=Brick;NAME=000"));
  EXPECT_FALSE(RunCmd(*tm, "DELETE;OBJECT=REFERENCE;TEXTURE=Brick;NAME=000"));
  EXPECT_TRUE(RunCmd(*tm, "DELETE;OBJECT=TEXTURE;NAME=Grass"));
  EXPECT_TRUE(RunCmd(*tm, "DELETEALL;TEXTURE=Gravel"));
  // With a TEXTURE key the references go, but the texture itself stays.
  EXPECT_EQ(tm->Textures().Find("Gravel")->Count(), 0);
  EXPECT_TRUE(RunCmd(*tm, "DELETEALL"));  // without keys: every texture
  EXPECT_EQ(tm->Textures().Count(), 0);
  EXPECT_EQ(changed, 4);
  EXPECT_TRUE(RunCmd(*tm, "SET;OBJECT=ROI;VALUE=30,40,8,6"));
  EXPECT_TRUE(test::NearXY(tm->Center, {30, 40}));
  EXPECT_TRUE(test::NearXY(tm->Size, {8, 6}));
  EXPECT_TRUE(RunCmd(*tm, "GET;OBJECT=CENTER", &a));
  EXPECT_EQ(a, "((30,40),0)");
}

TEST_F(TextureMatcherTest, StoreAndReadBack) {
  TeachAll();
  tm->Rotate = true;
  tm->Limits.UseMinSeparation = true;
  tm->Limits.MinSeparation = 3.5;
  tm->Texture.UseDecimation = true;
  tm->Texture.HorizDecimation = 2;
  tm->Texture.DistanceMode = 1;
  tm->Texture.TextureDCWeight = 0.5;
  tm->Texture.Bands = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // The reader measures its references with the stored settings, so these must be measured with
  // them too, or the feature comparison at the end would fail.
  tm->UpdateReferenceTextures();
  tm->Textures().Find("Grass")->GetReference(0)->Enabled = false;
  TVrkXXInifile store("Tools");
  tm->WriteConfig(store, "TM");
  EXPECT_EQ(store.ReadInteger("TM", "DC", -1), 1);
  EXPECT_EQ(store.ReadInteger("TM", "LL", -1), 0);
  EXPECT_EQ(store.ReadInteger("TM.Texture.Gravel", "Code", -1), 3);
  EXPECT_FALSE(store.ReadBool("TM.Texture.Grass.000", "Enabled", true));
  EXPECT_FALSE(store.ReadString("TM.Texture.Brick.000", "Bitmap", "").empty());
  // Adds a Brick reference whose bitmap cannot be read. Reading must pass over it and still load
  // the rest.
  store.WriteString("TM.Texture.Brick.bad", "Bitmap", "00GG");
  auto* back = dynamic_cast<TTextureMatcher*>(list.AddTool(1, "TTextureMatcher", "Back"));
  // The section name is the one written above, not the name of the reading tool.
  back->ReadConfig(store, "TM");
  EXPECT_TRUE(back->Rotate);
  EXPECT_EQ(back->Limits.MinSeparation, 3.5);
  EXPECT_TRUE(back->Texture.UseDecimation);
  EXPECT_EQ(back->Texture.HorizDecimation, 2);
  EXPECT_EQ(back->Texture.NormalizationMode, 1);
  EXPECT_EQ(back->Texture.DistanceMode, 1);
  EXPECT_EQ(back->Texture.Bands, tm->Texture.Bands);
  ASSERT_EQ(back->Textures().Count(), 3);
  EXPECT_EQ(back->Textures().Find("Brick")->Count(), 1);  // the broken bitmap is left out
  EXPECT_FALSE(back->Textures().Find("Grass")->GetReference(0)->Enabled);
  // features are measured again after reading, with the stored settings
  EXPECT_EQ(back->Textures().Find("Gravel")->GetReference(0)->Features,
            tm->Textures().Find("Gravel")->GetReference(0)->Features);
  EXPECT_EQ(back->Textures().Find("Gravel")->GetReference(0)->Features[kTextureBands], 0.5);
}

}  // namespace
}  // namespace zyl
