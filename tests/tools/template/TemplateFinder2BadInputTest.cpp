// Bad input to the second-generation finder: steps, boxes and masks that do not fit, a one-row
// template and a damaged template document end in a clear message and keep what there was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder2.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tests/tools/template/TemplateTestScene.h"

namespace zyl {
namespace {

using tscene::Arr;
using tscene::Texture;

class TemplateFinder2BadInputTest : public tscene::TFinderFixture<TTemplateFinder2> {
 protected:
  TemplateFinder2BadInputTest() : TFinderFixture("TTemplateFinder2", "TF2") {}
  void SetUp() override {
    TFinderFixture::SetUp();
    if (!tf) return;
    // A 60 x 60 picture with the 16 x 16 template at rows 20, columns 24.
    picture = Texture(60, 60, 2);
    templ = Texture(16, 16, 9);
    templ.copyTo(picture(cv::Rect(24, 20, 16, 16)));
    tf->Center = {30, 30};
    tf->Length.Value = 60;
    tf->Width.Value = 60;
  }
  void Add(const cv::Mat& t, const cv::Mat& mask, const std::string& name) {
    TTF2Template rec;
    rec.Name = name;
    rec.Center = {t.rows / 2.0f, t.cols / 2.0f};
    rec.Image.Reset(GlobalArrState, Arr(t));
    rec.Mask.Reset(GlobalArrState, Arr(mask));
    tf->Templates.push_back(std::move(rec));
  }
  void Add(const cv::Mat& t, const std::string& name) { Add(t, tscene::FullMask(t), name); }
  void Commit() {
    tf->WriteTemplates();
    tf->ReadTemplates();
  }
  bool Run() { return TFinderFixture::Run(Image(picture)); }
  bool Reported(const std::string& part) const { return HasError(part); }

  cv::Mat picture, templ;
};

// Zero steps are reported and searched as one step; negative steps count toward the maximum
// as their absolute values do.  The template keeps being found at its place.
TEST_F(TemplateFinder2BadInputTest, ZeroAndNegativeStepsAreReportedOrCountedByTheirSize) {
  struct Case {
    bool rotate, size;
    float angleStep, sizeStep;
    size_t sizes, angles;
    const char* message;  // null: none
  };
  const Case cases[] = {
      {true, false, 0, 10, 1, 1, "Angle step must not be zero"},
      {false, true, 10, 0, 1, 1, "Size step must not be zero"},
      {true, false, -10, 10, 1, 3, nullptr},  // -10 … 10 by |−10|
      {false, true, 10, -10, 3, 1, nullptr},  // 90 … 110
  };
  Add(templ, "part");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angleStep) + "/" + std::to_string(c.sizeStep));
    errors.clear();
    tf->EnableRotate = c.rotate;
    tf->MinAngle = -10;
    tf->MaxAngle = 10;
    tf->AngleStep = c.angleStep;
    tf->EnableSize = c.size;
    tf->MinSize = 90;
    tf->MaxSize = 110;
    tf->SizeStep = c.sizeStep;
    Commit();
    ASSERT_EQ(tf->Templates.size(), 1u);
    ASSERT_EQ(tf->Templates[0].Prepared.size(), c.sizes);
    EXPECT_EQ(tf->Templates[0].Prepared[0].size(), c.angles);
    if (c.message) EXPECT_TRUE(Reported(c.message));
    else EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(Run());
    if (c.message) continue;  // the one step is the minimum, away from the taught pose
    EXPECT_GE(tf->GetResultFloat("Score[1]"), 250);
    XYf p{0, 0};
    bool valid = false;
    tf->GetPointValue("MatchCenter[1]", p, valid);
    EXPECT_NEAR(p.x, 28, 0.51);
    EXPECT_NEAR(p.y, 32, 0.51);
  }
}

// A sub box reaching past the template and a mask of another size than the template neither
// crash nor lose the template.
TEST_F(TemplateFinder2BadInputTest, SubBoxAndMaskLargerThanTheTemplate) {
  Add(templ, "boxed");
  tf->Templates[0].SubActive = true;
  tf->Templates[0].SubBox = {{-4, -4}, {40, 40}};
  Add(templ, cv::Mat(24, 24, CV_8U, cv::Scalar(255)), "wide mask");
  Commit();
  ASSERT_EQ(tf->Templates.size(), 2u);
  EXPECT_EQ(tf->Templates[0].Name, "boxed");
  EXPECT_EQ(tf->Templates[1].Name, "wide mask");
  EXPECT_NO_THROW(Run());
  // What was stored reads back the same again: nothing was lost on the way.
  const std::string xml = tf->VrkXML;
  Commit();
  EXPECT_EQ(tf->VrkXML, xml);
  ASSERT_EQ(tf->Templates.size(), 2u);
  for (const TTF2Template& t : tf->Templates) {
    ASSERT_TRUE(t.Image && t.Mask) << t.Name;
    EXPECT_EQ(MatrRows(t.Image.Get()), 16);
    EXPECT_EQ(MatrRows(t.Mask.Get()), 16);  // the mask at the template's size
    EXPECT_EQ(kravik::matrRow<uint8_t>(t.Mask.Get(), 15)[15], 255);
  }
  // Both are searched and the unmasked one is found where it was cut.
  ASSERT_TRUE(Run());
  EXPECT_GE(tf->GetResultFloat("Count"), 1);
}

TEST_F(TemplateFinder2BadInputTest, AOneRowTemplateIsSearchedWithoutHarm) {
  Add(templ.rowRange(3, 4).clone(), "row");
  tf->Decimate = true;
  tf->AutoDecimate = true;
  Commit();
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_GE(tf->DecimationInUse(), 1);
  EXPECT_NO_THROW(Run());
  // The row is where it was cut from: row 23, columns 24 … 39, centre (0, 8) of the template.
  if (tf->GetResultFloat("Count") > 0) {
    XYf p{0, 0};
    bool valid = false;
    tf->GetPointValue("MatchCenter[1]", p, valid);
    EXPECT_NEAR(p.x, 23, 0.51);
    EXPECT_NEAR(p.y, 32, 0.51);
  }
}

TEST_F(TemplateFinder2BadInputTest, ADamagedDocumentIsReportedAndAGoodOneStillLoads) {
  Add(templ, "part");
  Commit();
  const std::string good = tf->VrkXML;
  // Cut off in the middle of the bitmap.
  tf->VrkXML = good.substr(0, good.size() / 2);
  errors.clear();
  tf->ReadTemplates();
  EXPECT_TRUE(tf->Templates.empty());
  EXPECT_TRUE(Reported("Error in configured XML string"));
  EXPECT_FALSE(Run());  // nothing to find, no crash
  // A bitmap shorter than its declared size.
  std::string shortBitmap = good;
  const size_t at = shortBitmap.find("<Binary name=\"Bitmap\">");
  ASSERT_NE(at, std::string::npos);
  shortBitmap.erase(at + 22, 40);
  tf->VrkXML = shortBitmap;
  errors.clear();
  EXPECT_NO_THROW(tf->ReadTemplates());
  // The good document loads again.
  tf->VrkXML = good;
  tf->ReadTemplates();
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_TRUE(Run());
}

}  // namespace
}  // namespace zyl
