/*
 * Runs TDovrelTemplateFinder on small synthetic images and hand-made documents. Coordinates are
 * (row, column) here, while cv::Rect takes the column first, so expected positions have the two
 * swapped. Templates reach the finder either as records pushed to its list or as XML in VrkXML,
 * which ReadTemplates turns into a new list. The tests then check the results of a search, the
 * exchange of documents with TTemplateFinder, the length rule for masks, and the ROI commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapSections.h"
#include "foundation/XBitmap.h"
#include "foundation/XVrk2.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/DovrelTemplateFinder.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tests/tools/template/TemplateTestScene.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

using tscene::Arr;

cv::Mat Texture(int rows, int cols, int seed) { return tscene::Texture(rows, cols, seed, 1.2, 10, 245); }

TTemplateRecord Record(const cv::Mat& image, XYf center, float threshold) {
  return tscene::Record(image, "", center, threshold);
}

// Errors only: warnings are not collected.
class DovrelTest : public tscene::TFinderFixture<TDovrelTemplateFinder> {
 protected:
  DovrelTest() : TFinderFixture("TDovrelTemplateFinder", "DF", false) {}
  // A reference to the fixture's pointer and not a copy of it, so df shows whatever tf holds at
  // the time of use, even when it is assigned after construction.
  TDovrelTemplateFinder*& df = tf;
};

TEST_F(DovrelTest, ReportsOnlyTheBestOfSeveralTemplates) {
  cv::Mat img(100, 200, CV_8U);
  cv::RNG(1).fill(img, cv::RNG::NORMAL, 128, 10);
  const cv::Mat a = Texture(16, 16, 2), b = Texture(16, 16, 3), c = Texture(16, 16, 4);
  a.copyTo(img(cv::Rect(20, 30, 16, 16)));
  b.copyTo(img(cv::Rect(90, 30, 16, 16)));
  cv::Mat cn = c.clone();
  cv::Mat noise(16, 16, CV_8U);
  cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 40);
  // Adding 8-bit matrices saturates: 240 plus a noise of 39 gives 255 and does not wrap to 23.
  cn += noise;  // the third one matches less well
  cn.copyTo(img(cv::Rect(150, 60, 16, 16)));
  df->Decimate = false;
  // The region has the size of the image: 100 rows by 200 columns about row 50, column 100.
  df->Center = {50, 100};
  df->Length = 100;
  df->Width = 200;
  df->MinAccept = {true, 150, nullptr};
  df->Templates.push_back(Record(c, {8, 8}, 100));
  df->Templates.push_back(Record(a, {8, 8}, 200));
  df->Templates.push_back(Record(b, {8, 8}, 200));
  df->PrepareTemplates();
  // Writing and reading back makes the search run on templates that went through the document.
  // Reading replaces the list, so 3 records remain and not 6.
  df->WriteTemplates();
  df->ReadTemplates();
  ASSERT_EQ(df->Templates.size(), 3u);
  df->Reset();
  ASSERT_TRUE(df->Execute(Image(img)));
  EXPECT_EQ(df->GetResultFloat("Count"), 1);
  EXPECT_EQ(df->GetResultFloat("RawCount"), 3);
  EXPECT_EQ(df->GetResultFloat("Score[1]"), 255);
  EXPECT_EQ(Items("BestMatchRect"), 1);
  EXPECT_EQ(Items("MatchRects"), 2);
  XYf p;
  bool valid = false;
  df->GetPointValue("MatchCenter[1]", p, valid);
  // Numbers count from 1 in the order of the list, c, a, b, so the two exact copies are 2 and 3.
  const int number = static_cast<int>(df->GetResultFloat("TemplateNumber[1]"));
  ASSERT_TRUE(number == 2 || number == 3);  // both exact copies score 255
  // Both copies start at row 30, and 30 + 8 = 38 for either. Only the column tells them apart: 20
  // + 8 = 28 or 90 + 8 = 98.
  EXPECT_FLOAT_EQ(p.x, number == 2 ? 38 : 38);
  EXPECT_FLOAT_EQ(p.y, number == 2 ? 28 : 98);
  // nothing above the acceptance score: no match, all counted low
  df->MinAccept.Value = 256;
  df->Reset();
  EXPECT_FALSE(df->Execute(Image(img)));
  EXPECT_EQ(df->GetResultFloat("Count"), 0);
  EXPECT_EQ(df->GetResultFloat("NonAcceptCount"), 3);
  // A failed search leaves the score items out altogether; they are not there with a value of
  // zero.
  EXPECT_EQ(df->Results().FindItem("MaxScore"), nullptr);
  EXPECT_EQ(df->Results().FindItem("Score[2]"), nullptr);
}

TEST_F(DovrelTest, DocumentsOfBothFindersReadEachOther) {
  // This local tf hides the fixture's member. df stays bound to that member, so the two names are
  // two different finders here.
  auto* tf = dynamic_cast<TTemplateFinder*>(list.AddTool(1, "TTemplateFinder", "TF"));
  TTemplateRecord t = Record(Texture(30, 40, 9), {3, 4}, 111);
  t.TemplateName = "named";
  t.SubActive = true;
  t.SubBox = {{1, 2}, {5, 6}};
  tf->Templates.push_back(std::move(t));
  tf->WriteTemplates();
  df->VrkXML = tf->VrkXML;
  df->ReadTemplates();
  ASSERT_EQ(df->Templates.size(), 1u);
  EXPECT_TRUE(df->Templates[0].TemplateName.empty());
  EXPECT_FALSE(df->Templates[0].SubActive);
  EXPECT_FLOAT_EQ(df->Templates[0].Threshold, 111);
  EXPECT_TRUE(df->Templates[0].Image && df->Templates[0].Mask);
  df->WriteTemplates();
  EXPECT_FALSE(df->Document().Vrk().PropertyExists("Template0", "TemplateName"));
  EXPECT_FALSE(df->Document().Vrk().PropertyExists("Template0", "SubTop"));
  tf->VrkXML = df->VrkXML;
  tf->ReadTemplates();
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_TRUE(tf->Templates[0].TemplateName.empty());
  EXPECT_EQ(tf->Templates[0].SubBox.min.x, 10);  // the defaults of a 30 x 40 template
  EXPECT_EQ(tf->Templates[0].SubBox.max.y, 27);
  EXPECT_TRUE(errors.empty());
}

TEST_F(DovrelTest, LongMasksAreTakenShortOnesAreNot) {
  // A 3 by 4 template needs 12 mask bytes: 17 are accepted with the surplus ignored, 11 drop the
  // mask but keep the image.
  for (auto [extra, hasMask] : {std::pair{5, true}, {-1, false}}) {
    TXVrk2 doc(TemplateDocumentName);
    IVrk2& v = doc.Vrk();
    v.AddSection("", "Template0");
    for (auto [k, val] : {std::pair{"Height", 3}, {"Width", 4}, {"PixelFormat", 3}, {"MaskPixelFormat", 3}})
      v.AddInteger("Template0", k, val);
    TBitmap grey(4, 3, pf8bit);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) grey.ScanLine(r)[c] = static_cast<uint8_t>(r * 4 + c);
    ASSERT_TRUE(WriteBitmapData(doc, "Template0", "Bitmap", &grey));
    TVrkBytes mask(static_cast<size_t>(12 + extra), 255);
    mask[0] = 0;
    v.AddBinary("Template0", "MaskBitmap", mask);
    df->VrkXML = doc.GetXml();
    df->ReadTemplates();
    ASSERT_EQ(df->Templates.size(), 1u);
    EXPECT_TRUE(df->Templates[0].Image);
    EXPECT_EQ(static_cast<bool>(df->Templates[0].Mask), hasMask) << extra;
  }
  df->VrkXML = "not xml at all <";
  // The list still holds the template of the last pass, so an empty list shows that a failed read
  // clears it.
  df->ReadTemplates();
  EXPECT_TRUE(df->Templates.empty());
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Error in configured XML string"), std::string::npos);
}

TEST_F(DovrelTest, RoiCommandsRefuseTheCentreForm) {
  std::string answer;
  TZylCmd centre("SET;OBJECT=ROI;VALUE=((10,20),30)");
  EXPECT_FALSE(df->ExecuteCmd(centre, answer));
  EXPECT_FLOAT_EQ(df->Center.x, 100);
  TZylCmd point("SET;OBJECT=ROI;VALUE=[(10;20)]");
  EXPECT_TRUE(df->ExecuteCmd(point, answer));
  EXPECT_FLOAT_EQ(df->Center.x, 10);
  EXPECT_FLOAT_EQ(df->Center.y, 20);
  TZylCmd line("SET;OBJECT=ROI;VALUE={(10.4;20.6)(10.4;30.6)}");
  EXPECT_TRUE(df->ExecuteCmd(line, answer));
  // The first point of the line, rounded, becomes the centre: (10.4, 20.6) gives (10, 21), not the
  // midpoint. The 10 columns to the second point give the length, and their direction the angle of
  // 90.
  EXPECT_FLOAT_EQ(df->Center.x, 10);
  EXPECT_FLOAT_EQ(df->Center.y, 21);
  EXPECT_FLOAT_EQ(df->Angle, 90);
  EXPECT_FLOAT_EQ(df->Length, 10);
}

}  // namespace
}  // namespace zyl
