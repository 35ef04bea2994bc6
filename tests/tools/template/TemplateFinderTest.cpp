/*
 * Drives a template finder over synthetic images and compares its named results, overlay items and
 * error messages with values known from how each image was built. Most search tests pass their
 * templates through Teach, set limits or a region and call Run, then read the results of that
 * latest run. Points hold the row in x and the column in y, the reverse of OpenCV's Point and
 * Rect. The finder stays the same object within a test, so settings and templates carry over from
 * one step to the next unless they are set again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "foundation/ArrBinding.h"
#include "foundation/BitmapSections.h"
#include "foundation/NamedValues.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tests/tools/template/TemplateTestScene.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

using tscene::Arr;
using tscene::MatOf;
using tscene::Paste;
using tscene::Record;

// A textured patch with a sharp correlation peak.
cv::Mat Texture(int rows, int cols, int seed) { return tscene::Texture(rows, cols, seed, 1.2, 10, 245); }

cv::Mat Background(int rows, int cols, int seed) { return tscene::Background(rows, cols, seed, 12); }

class TemplateFinderTest : public tscene::TFinderFixture<TTemplateFinder> {
 protected:
  TemplateFinderTest() : TFinderFixture("TTemplateFinder", "TF") {}
  // The ROI covering the whole image.
  void WholeImage(const cv::Mat& img) {
    // Length runs along the rows and Width along the columns while the angle is 0. Angle and shape
    // are set as well, so that the region does not depend on what a test did before.
    tf->RoiShape = 0;
    tf->Center = {img.rows / 2.0f, img.cols / 2.0f};
    tf->Length = static_cast<float>(img.rows);
    tf->Width = static_cast<float>(img.cols);
    tf->Angle = 0;
  }
  // Takes the records as the tool's templates, through its document as the frame does.
  void Teach(std::vector<TTemplateRecord> records) {
    // Writing and reading back replaces the records just assigned, so a search works on what the
    // document preserved. Prepared arrays are there when this returns, built for the decimation
    // factor in force; a test that inspects them before a run must set the factor first.
    tf->Templates = std::move(records);
    tf->PrepareTemplates();
    tf->WriteTemplates();
    tf->ReadTemplates();
  }
  void Teach(TTemplateRecord record) {
    std::vector<TTemplateRecord> v;
    v.push_back(std::move(record));
    Teach(std::move(v));
  }
};

// ---- template document -----------------------------------------------------------------

TEST_F(TemplateFinderTest, DocumentRoundTripKeepsEveryTemplateSetting) {
  cv::Mat a = Texture(30, 40, 1), b = Texture(12, 9, 2);
  TTemplateRecord t0 = Record(a, "first", {15.5f, 20.25f}, 120);
  cv::Mat mask(30, 40, CV_8U, cv::Scalar(255));
  mask(cv::Rect(0, 0, 5, 5)) = 0;
  t0.Mask.Reset(GlobalArrState, Arr(mask));
  t0.SubActive = true;
  t0.SubBox = {{2, 3}, {10, 12}};
  t0.SubThreshold = 77;
  t0.InvSubThreshold = true;
  TTemplateRecord t1 = Record(b, "second", {6, 4});
  t1.Active = false;
  TTemplateRecord t2 = Record(b, "no mask", {1, 1});
  t2.Mask.Reset();  // a template without mask keeps no image either
  std::vector<TTemplateRecord> v;
  v.push_back(std::move(t0));
  v.push_back(std::move(t1));
  v.push_back(std::move(t2));
  tf->Templates = std::move(v);
  tf->WriteTemplates();
  // A copy is kept because the last step writes the templates again into the same member and
  // compares both texts.
  const std::string xml = tf->VrkXML;
  tf->ReadTemplates();
  ASSERT_EQ(tf->Templates.size(), 3u);
  const TTemplateRecord& r0 = tf->Templates[0];
  EXPECT_TRUE(r0.Active);
  EXPECT_EQ(r0.TemplateName, "first");
  EXPECT_FLOAT_EQ(r0.Threshold, 120);
  EXPECT_FLOAT_EQ(r0.Center.x, 15.5f);
  EXPECT_FLOAT_EQ(r0.Center.y, 20.25f);
  EXPECT_TRUE(r0.SubActive);
  EXPECT_EQ(r0.SubBox.min.x, 2);
  EXPECT_EQ(r0.SubBox.max.y, 12);
  EXPECT_FLOAT_EQ(r0.SubThreshold, 77);
  EXPECT_TRUE(r0.InvSubThreshold);
  ASSERT_TRUE(r0.Image && r0.Mask);
  EXPECT_EQ(cv::norm(MatOf(r0.Image.Get()), a, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(MatOf(r0.Mask.Get()), mask, cv::NORM_INF), 0);
  EXPECT_FALSE(tf->Templates[1].Active);
  EXPECT_FALSE(tf->Templates[2].Image);
  EXPECT_FALSE(tf->Templates[2].Mask);
  // The record without an image still gets its section, with Height 0 and no Bitmap entry. Reading
  // stops at the first missing number, so leaving the section out would also cut off the templates
  // behind it.
  EXPECT_EQ(tf->Document().Vrk().GetInteger("Template2", "Height"), 0);
  EXPECT_EQ(tf->Document().Vrk().GetInteger("Template2", "PixelFormat"), 3);
  EXPECT_FALSE(tf->Document().Vrk().PropertyExists("Template2", "Bitmap"));
  // writing again gives the same text
  tf->WriteTemplates();
  EXPECT_EQ(tf->VrkXML, xml);
  EXPECT_TRUE(errors.empty());
}

TEST_F(TemplateFinderTest, DocumentDefaultsGapsAndColourMasks) {
  TVrkXXInifile doc(TemplateDocumentName);
  IVrk2& v = doc.Vrk();
  v.AddSection("", "Template0");
  v.AddInteger("Template0", "Height", 30);
  v.AddInteger("Template0", "Width", 40);
  v.AddSection("", "Template2");  // no Template1: reading stops before it
  tf->VrkXML = doc.GetXml();
  tf->ReadTemplates();
  ASSERT_EQ(tf->Templates.size(), 1u);
  const TTemplateRecord& t = tf->Templates[0];
  EXPECT_TRUE(t.Active);
  EXPECT_FLOAT_EQ(t.Threshold, 100);
  EXPECT_FLOAT_EQ(t.SubThreshold, 100);
  // The expected box covers the middle third of the 30 x 40 size: 30 / 3 = 10 and 2 * 30 / 3 + 1 =
  // 21 for the rows, 40 / 3 = 13 and 2 * 40 / 3 + 1 = 27 for the columns.
  EXPECT_EQ(t.SubBox.min.x, 10);
  EXPECT_EQ(t.SubBox.max.x, 21);
  EXPECT_EQ(t.SubBox.min.y, 13);
  EXPECT_EQ(t.SubBox.max.y, 27);
  EXPECT_FALSE(t.Image);  // "PixelFormat" missing: no image is read

  // a 24-bit mask is turned grey; only its black pixels are masked
  TVrkXXInifile doc2(TemplateDocumentName);
  IVrk2& w = doc2.Vrk();
  w.AddSection("", "Template0");
  // These entries must agree with the two bitmaps stored below, an 8-bit image and a 24-bit mask.
  // Both are 6 wide and 4 high, and TBitmap takes the width first.
  for (auto [k, val] : {std::pair{"Height", 4}, {"Width", 6}, {"PixelFormat", 3}, {"MaskPixelFormat", 6}})
    w.AddInteger("Template0", k, val);
  TBitmap grey(6, 4, pf8bit), colour(6, 4, pf24bit);
  for (int r = 0; r < 4; ++r) {
    // Each pixel holds a value that tells its place, so row 3, column 5 must come back as 10 * 3 +
    // 5 = 35. A flipped or transposed image would show a different number there.
    for (int c = 0; c < 6; ++c) grey.ScanLine(r)[c] = static_cast<uint8_t>(10 * r + c);
    uint8_t* p = colour.ScanLine(r);
    // A row has 6 pixels of 3 bytes, hence 18 bytes. Bytes 0 to 5 of row 1 are pixels 0 and 1, the
    // two that the mask must exclude.
    for (int c = 0; c < 18; ++c) p[c] = c < 6 && r == 1 ? 0 : 200;  // two black pixels in row 1
  }
  ASSERT_TRUE(WriteBitmapData(doc2, "Template0", "Bitmap", &grey));
  ASSERT_TRUE(WriteBitmapData(doc2, "Template0", "MaskBitmap", &colour));
  tf->VrkXML = doc2.GetXml();
  tf->ReadTemplates();
  ASSERT_EQ(tf->Templates.size(), 1u);
  ASSERT_TRUE(tf->Templates[0].Mask);
  const cv::Mat m = MatOf(tf->Templates[0].Mask.Get());
  EXPECT_EQ(cv::countNonZero(m == 0), 2);
  EXPECT_EQ(m.at<uint8_t>(1, 0), 0);
  EXPECT_EQ(m.at<uint8_t>(1, 1), 0);
  EXPECT_EQ(MatOf(tf->Templates[0].Image.Get()).at<uint8_t>(3, 5), 35);
}

TEST_F(TemplateFinderTest, EmptyOrDamagedTextLeavesNoTemplates) {
  // One template is taught first, so that the empty list after reading the cleared text proves
  // that reading drops the old records.
  Teach([] {
    std::vector<TTemplateRecord> v;
    v.push_back(Record(Texture(8, 8, 3), "t", {4, 4}));
    return v;
  }());
  ASSERT_EQ(tf->Templates.size(), 1u);
  tf->VrkXML.clear();
  tf->ReadTemplates();
  EXPECT_TRUE(tf->Templates.empty());
  EXPECT_TRUE(errors.empty());
  cv::Mat img = Background(40, 40, 1);
  EXPECT_FALSE(Run(Image(img)));  // no templates: false, no message
  EXPECT_TRUE(errors.empty());

  tf->VrkXML = "<?xml version=\"1.0\"?><PatternMatch><Template0 broken";
  tf->ReadTemplates();
  EXPECT_TRUE(tf->Templates.empty());
  // Damaged text is reported exactly once, whereas the empty text above counts as no templates and
  // stays silent.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Error in configured XML string"), std::string::npos);
}

// ---- search --------------------------------------------------------------------------

TEST_F(TemplateFinderTest, FindsAPastedTemplateExactlyAtFullResolution) {
  cv::Mat img = Background(120, 160, 5);
  cv::Mat t = Texture(20, 24, 7);
  Paste(img, t, 37, 81);
  tf->Decimate = false;
  // The region spans rows 10 to 110 and columns 10 to 150, so the copy at rows 37 to 56 and
  // columns 81 to 104 lies well inside it.
  tf->Center = {60, 80};
  tf->Length = 100;
  tf->Width = 140;
  Teach(Record(t, "part", {10.5f, 12}));
  ASSERT_TRUE(Run(Image(img))) << S("StatusText");
  EXPECT_EQ(R("Count"), 1);
  EXPECT_EQ(R("Score[1]"), 255);
  EXPECT_EQ(R("MaxScore"), 255);
  EXPECT_EQ(R("TemplateNumber[1]"), 1);
  EXPECT_EQ(S("Name[1]"), "part");
  // The reported centre is the corner of the match plus the centre taught with the template: 37 +
  // 10.5 = 47.5 and 81 + 12 = 93.
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").x, 37 + 10.5f);
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").y, 81 + 12.0f);
  cv::Scalar mean, sd;
  cv::meanStdDev(t, mean, sd);
  EXPECT_NEAR(R("Intensity[1]"), mean[0], 0.05);
  EXPECT_NEAR(R("STD[1]"), sd[0], 0.05);
  EXPECT_EQ(Items("BestMatchRect"), 1);
  EXPECT_EQ(Items("BestMatchCenter"), 1);
  EXPECT_EQ(Items("ROI"), 1);
  EXPECT_EQ(Items("Error"), 0);
  // the best match is the origin of the tool's own system
  EXPECT_FLOAT_EQ(tf->ChildSystem.m[6], -(37 + 10.5f));
  EXPECT_FLOAT_EQ(tf->ChildSystem.m[7], -(81 + 12.0f));
  // the rectangle lies on the pixel edges of the footprint
  TOverlay* o = tf->Overlay();
  for (int i = 0; i < o->GetCount(); ++i)
    if (o->GetItem(i)->name == "BestMatchRect") {
      auto* poly = dynamic_cast<TOverlayPolygon*>(o->GetItem(i));
      ASSERT_TRUE(poly);
      float xmin = 1e9f, xmax = -1e9f;
      for (const TVertex& v : poly->vertices) xmin = std::min(xmin, v.point.x), xmax = std::max(xmax, v.point.x);
      // Whole coordinates are pixel centres. The template covers rows 37 to 56, so its outer edges
      // lie half a pixel further out, at 36.5 and 56.5.
      EXPECT_FLOAT_EQ(xmin, 36.5f);
      EXPECT_FLOAT_EQ(xmax, 56.5f);
    }
}

// The same search with odd and even ROI sizes and fractional centres: the match found in the
// ROI image is mapped back to the pixel it was found at.
TEST_F(TemplateFinderTest, FindsThePastedTemplateWithOddRoisAndFractionalCentres) {
  cv::Mat img = Background(120, 160, 5);
  cv::Mat t = Texture(20, 24, 7);
  Paste(img, t, 37, 81);
  tf->Decimate = false;
  // Teaching once is enough for the whole loop, because the cases change only the region and not
  // the templates or the factor.
  Teach(Record(t, "part", {10.5f, 12}));
  struct Case {
    XYf centre;
    float length, width;
  } cases[] = {{{60, 80}, 100, 140}, {{60.7f, 80.2f}, 101, 141}, {{60.5f, 80.5f}, 100, 139},
               {{59.6f, 79.7f}, 99, 137}, {{61.5f, 80.5f}, 97, 140}, {{60.3f, 81.8f}, 100.6f, 139.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.centre.x) + ", " + std::to_string(c.centre.y) + " " + std::to_string(c.length) +
                 " x " + std::to_string(c.width));
    tf->Center = c.centre;
    tf->Length = c.length;
    tf->Width = c.width;
    ASSERT_TRUE(Run(Image(img))) << S("StatusText");
    EXPECT_EQ(R("Score[1]"), 255);
    // The region's corner can fall between pixels, as with centre 60.7 and length 101. If cutting
    // out the region and mapping back rounded differently, the centre would be a pixel off, for
    // instance 46.5 or 48.5 instead of 47.5.
    EXPECT_FLOAT_EQ(P("MatchCenter[1]").x, 37 + 10.5f);
    EXPECT_FLOAT_EQ(P("MatchCenter[1]").y, 81 + 12.0f);
  }
}

TEST_F(TemplateFinderTest, ScoresAgreeWithOpenCv) {
  // The score is 255 × r², r OpenCV's normalised correlation coefficient
  cv::Mat img = Background(90, 90, 11);
  cv::Mat t = Texture(16, 16, 12);
  cv::Mat noisy = t.clone();
  cv::Mat noise(16, 16, CV_8S);
  cv::RNG(13).fill(noise, cv::RNG::NORMAL, 0, 25);
  // Both parts are widened to 16 bits before the addition, since the noise is signed and the sum
  // can leave the range 0 to 255. The conversion back to 8 bits clamps it.
  noisy.convertTo(noisy, CV_16S);
  noise.convertTo(noise, CV_16S);
  noisy += noise;
  noisy.convertTo(noisy, CV_8U);
  Paste(img, noisy, 30, 40);
  tf->Decimate = false;
  WholeImage(img);
  Teach(Record(t, "t", {0, 0}, 50));
  ASSERT_TRUE(Run(Image(img)));
  cv::Mat res;
  cv::matchTemplate(img, t, res, cv::TM_CCOEFF_NORMED);
  double mx;
  cv::Point at;
  cv::minMaxLoc(res, nullptr, &mx, nullptr, &at);
  // The finder's score is a whole number, so the reference is rounded down as well: r = 0.9 would
  // give 255 * 0.81 = 206.55 and thus 206. The tolerance of 1 covers small differences in
  // arithmetic near such a step.
  EXPECT_NEAR(R("Score[1]"), std::floor(255 * mx * mx), 1.0);
  EXPECT_LT(R("Score[1]"), 255);
  // The template was taught with centre (0, 0), so the match centre is the corner itself. OpenCV's
  // point has the column in x, which is why the two coordinates are swapped here.
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").x, static_cast<float>(at.y));
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").y, static_cast<float>(at.x));
}

TEST_F(TemplateFinderTest, DecimatedSearchMovesInStepsOfTheFactor) {
  cv::Mat img = Background(160, 160, 21);
  cv::Mat t = Texture(40, 40, 22);
  cv::GaussianBlur(t, t, {0, 0}, 3);  // smooth enough to survive decimation
  // Blurring flattens the contrast; stretching it back to 0 to 255 keeps the patch distinct from
  // the background.
  cv::normalize(t, t, 0, 255, cv::NORM_MINMAX);
  Paste(img, t, 48, 72);  // multiples of 4 from the region's corner (0, 0)
  WholeImage(img);
  tf->DecimateFactor = 4;
  Teach(Record(t, "t", {20, 20}));
  // A template of 40 rows reduced by 4 leaves 10. The check needs no run, because teaching has
  // already prepared the template.
  EXPECT_EQ(MatrRows(tf->Templates[0].Prepared.Get()), 10);
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Score[1]"), 255);
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").x, 48 + 20.0f);
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").y, 72 + 20.0f);
  // shifted by two pixels the match stays on the grid of 4, within half a step
  cv::Mat img2 = Background(160, 160, 21);
  Paste(img2, t, 50, 74);
  ASSERT_TRUE(Run(Image(img2)));
  // The true centre is now 50 + 20 = 70. Corners at 48 or 52 lie on the grid and give 68 or 72,
  // both 2 away, so either one is accepted. Subtracting the taught 20 gives the corner back for
  // the grid check.
  EXPECT_LE(std::fabs(P("MatchCenter[1]").x - 70), 2.0f);
  EXPECT_EQ(std::fmod(P("MatchCenter[1]").x - 20, 4.0f), 0.0f);
}

TEST_F(TemplateFinderTest, LinkedFactorRebuildsThePreparedTemplatesAtTheNextRun) {
  // The source goes in at position 0, ahead of the finder under test, because links to later tools
  // are not kept when a configuration is read.
  auto* source = dynamic_cast<TTemplateFinder*>(list.AddTool(0, "TTemplateFinder", "Src"));
  ASSERT_TRUE(source);
  cv::Mat img = Background(80, 80, 2);
  cv::Mat t = Texture(16, 16, 3);
  Paste(img, t, 20, 20);
  WholeImage(img);
  tf->DecimateFactor = 1;
  Teach(Record(t, "t", {0, 0}));
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(tf->PreparedFactor(), 1);
  tf->DecimateFactorLink = source->Results().FindItem("MaxScore");
  ASSERT_TRUE(tf->DecimateFactorLink);
  source->SetFloatValue("MaxScore", 2.7);  // rounded down
  // This run serves to trigger the rebuild and its return value is not checked. The linked 2.7
  // acts as factor 2, so the 16 rows shrink to 8 although nothing was taught again.
  Run(Image(img));
  EXPECT_EQ(tf->PreparedFactor(), 2);
  EXPECT_EQ(MatrRows(tf->Templates[0].Prepared.Get()), 8);
  EXPECT_TRUE(tf->DependsOn(source));
  source->SetFloatValue("MaxScore", 0);  // a factor below 1 searches undecimated
  EXPECT_TRUE(Run(Image(img)));
  EXPECT_EQ(tf->PreparedFactor(), 1);
}

struct TCountCase {
  bool maxCountActive;
  int maxCount;
  int expected;
};

TEST_F(TemplateFinderTest, CountIsCappedAtFifteenAndByMaxCount) {
  cv::Mat img = Background(200, 200, 31);
  cv::Mat t = Texture(12, 12, 32);
  // The copies form 5 rows of 4 with a pitch of 38 pixels. At a size of 12 they do not overlap, so
  // each one gives its own match.
  for (int i = 0; i < 20; ++i) Paste(img, t, 10 + 38 * (i / 4), 10 + 38 * (i % 4));
  tf->Decimate = false;
  WholeImage(img);
  Teach(Record(t, "t", {6, 6}, 200));
  // The smaller of MaxCount and 15 applies: 7 gives 7, while 30 still gives 15. An active limit of
  // 0 accepts nothing, which makes the run fail and draws an error item.
  for (const TCountCase& c : {TCountCase{false, 0, 15}, TCountCase{true, 7, 7}, TCountCase{true, 30, 15},
                              TCountCase{true, 0, 0}}) {
    tf->MaxCount.Active = c.maxCountActive;
    tf->MaxCount.Value = static_cast<float>(c.maxCount);
    EXPECT_EQ(Run(Image(img)), c.expected > 0);
    EXPECT_EQ(R("Count"), c.expected) << c.maxCount;
    // The raw count is taken before the cap, so it stays at 20 in each case.
    EXPECT_EQ(R("RawCount"), 20);
    EXPECT_EQ(Items("Error"), c.expected == 0 ? 1 : 0);
    // The best match is drawn under its own name and the others under MatchRects, so only the sum
    // equals the count.
    EXPECT_EQ(Items("BestMatchRect") + Items("MatchRects"), c.expected);
  }
}

TEST_F(TemplateFinderTest, AcceptanceScoreSplitsMatchesFromLowOnes) {
  cv::Mat img = Background(100, 200, 41);
  cv::Mat t = Texture(16, 16, 42);
  Paste(img, t, 10, 10);
  cv::Mat faint;
  for (int i = 0; i < 3; ++i) {  // three copies under growing noise
    cv::Mat noise(16, 16, CV_16S);
    // The noise has a standard deviation of 30, 55 and 80 for the three copies, each drawn with
    // its own seed to keep the image reproducible.
    cv::RNG(43 + i).fill(noise, cv::RNG::NORMAL, 0, 30 + 25 * i);
    cv::Mat n16;
    t.convertTo(n16, CV_16S);
    n16 += noise;
    n16.convertTo(faint, CV_8U);
    Paste(img, faint, 60, 10 + 50 * i);
  }
  tf->Decimate = false;
  WholeImage(img);
  // With the score as 255 × r², a threshold of 60 asks for r of about 0.49. It is set low so that
  // the noisy copies still count as raw matches.
  Teach(Record(t, "t", {0, 0}, 60));
  ASSERT_TRUE(Run(Image(img)));
  const double raw = R("RawCount");
  ASSERT_GE(raw, 4);
  tf->MinAccept.Active = true;
  tf->MinAccept.Value = 250;
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_EQ(R("Score[1]"), 255);
  const double low = R("NonAcceptCount");
  // Raising the acceptance score does not discard the weaker matches: those that pass the
  // template's threshold but stay below 250 move to the NonAccept results, leaving only the clean
  // copy as accepted.
  EXPECT_EQ(low, raw - 1);
  EXPECT_LT(R("NonAcceptMax"), 250);
  EXPECT_LE(R("NonAcceptMin"), R("NonAcceptMean"));
  EXPECT_LE(R("NonAcceptMean"), R("NonAcceptMax"));
  EXPECT_EQ(Items("LowMatchRects"), low);
  EXPECT_EQ(Items("LowMatchCenters"), low);
  // with a count limit both counts together stay within it
  tf->MaxCount.Active = true;
  tf->MaxCount.Value = 2;
  Run(Image(img));
  // The clean copy takes one of the two places, so a single low match is left beside it.
  EXPECT_EQ(R("Count") + R("NonAcceptCount"), 2);
}

TEST_F(TemplateFinderTest, MinimumDistanceKeepsTheBetterOfCloseMatches) {
  cv::Mat img = Background(80, 80, 51);
  cv::Mat t = Texture(14, 14, 52);
  Paste(img, t, 30, 30);
  tf->Decimate = false;
  WholeImage(img);
  tf->MinDist.Active = true;
  tf->MinDistPix = true;
  tf->MinDist.Value = 10;
  // The distance is measured between match centres, also across templates. At 9.9 one match of the
  // pair is dropped, while exactly 10 keeps both, so the limit itself still counts as far enough.
  for (auto [offset, expected] : {std::pair{9.9f, 1}, {10.0f, 2}}) {
    // the same image taught twice with centres `offset` apart: two matches at one place
    Teach([&] {
      std::vector<TTemplateRecord> v;
      v.push_back(Record(t, "a", {0, 0}));
      v.push_back(Record(t, "b", {offset, 0}));
      return v;
    }());
    ASSERT_TRUE(Run(Image(img)));
    EXPECT_EQ(R("Count"), expected) << offset;
    // Both matches are counted before the distance check, so the raw count stays 2 even when one
    // of them is dropped.
    EXPECT_EQ(R("RawCount"), 2);
  }
}

TEST_F(TemplateFinderTest, NegativesMasksAndSubImages) {
  cv::Mat img = Background(80, 80, 61);
  cv::Mat t = Texture(20, 20, 62);
  // At its own place the negative correlates with r = -1. Its square is 1, so a score that ignored
  // the sign would report a perfect 255 here.
  cv::Mat neg = 255 - t;
  Paste(img, neg, 30, 30);
  tf->Decimate = false;
  WholeImage(img);
  // the photographic negative does not correlate positively
  Teach(Record(t, "t", {0, 0}, 1));
  Run(Image(img));
  cv::Mat res;
  cv::matchTemplate(img, t, res, cv::TM_CCOEFF_NORMED);
  // The bound is 51, which corresponds to r of about 0.45. Run's result is left open, since with
  // threshold 1 some weak positive match elsewhere may still be found.
  EXPECT_LT(R("Score[1]"), 255 * 0.2);
  // fully masked: the prepared template is flat and scores 0 everywhere
  Teach([&] {
    std::vector<TTemplateRecord> v;
    v.push_back(Record(t, "t", {0, 0}, 1));
    v[0].Mask.Reset(GlobalArrState, Arr(cv::Mat(20, 20, CV_8U, cv::Scalar(0))));
    return v;
  }());
  // A mask value of 0 excludes a pixel, so the whole 20 x 20 template counts as masked. With
  // nothing but zeros left, even the threshold of 1 is out of reach.
  EXPECT_EQ(tf->Templates[0].MaskedCount, 400);
  EXPECT_EQ(cv::countNonZero(MatOf(tf->Templates[0].Prepared.Get())), 0);
  EXPECT_FALSE(Run(Image(img)));
  EXPECT_EQ(R("MaxScore"), 0);
  // the sub-image check scores the squared correlation: a negative sub-image passes
  cv::Mat img2 = Background(80, 80, 63);
  cv::Mat mixed = t.clone();
  // The inverted patch covers 64 of 400 pixels, few enough for the whole template to stay above
  // its threshold of 50. The box from 5 to 13 taught below has the same 8 x 8 pixels, its upper
  // bound being exclusive.
  cv::Mat part = 255 - t(cv::Rect(5, 5, 8, 8));
  part.copyTo(mixed(cv::Rect(5, 5, 8, 8)));
  Paste(img2, mixed, 30, 30);
  Teach([&] {
    std::vector<TTemplateRecord> v;
    v.push_back(Record(t, "t", {0, 0}, 50));
    v[0].SubActive = true;
    v[0].SubBox = {{5, 5}, {13, 13}};
    v[0].SubThreshold = 200;
    return v;
  }());
  ASSERT_TRUE(Run(Image(img2)));
  EXPECT_EQ(R("SubScore[1]"), 255);
  // The flag is changed on the stored record without teaching again, as it only turns the
  // comparison round: the same sub-score of 255 now lies on the wrong side of 200.
  tf->Templates[0].InvSubThreshold = true;  // now only low sub-scores pass
  EXPECT_FALSE(Run(Image(img2)));
}

TEST_F(TemplateFinderTest, PartialMaskIgnoresAnOccludedCorner) {
  cv::Mat img = Background(80, 80, 71);
  cv::Mat t = Texture(20, 20, 72);
  cv::Mat occluded = t.clone();
  // A patch at the template's mean adds nothing to the correlation. With contrast spread evenly,
  // losing a quarter of the pixels leaves r² near 0.75, a score of about 191, which gives the
  // masked run room to improve.
  occluded(cv::Rect(0, 0, 10, 10)) = cv::mean(t)[0];  // a corner hidden by a flat patch
  Paste(img, occluded, 25, 35);
  tf->Decimate = false;
  WholeImage(img);
  Teach(Record(t, "t", {0, 0}, 100));
  ASSERT_TRUE(Run(Image(img)));
  const double unmasked = R("Score[1]");
  cv::Mat mask(20, 20, CV_8U, cv::Scalar(255));
  mask(cv::Rect(0, 0, 10, 10)) = 0;
  Teach([&] {
    std::vector<TTemplateRecord> v;
    v.push_back(Record(t, "t", {0, 0}, 100));
    // The mask blanks the same 10 x 10 corner, so 100 pixels are left out of the comparison when
    // the template is prepared again.
    v[0].Mask.Reset(GlobalArrState, Arr(mask));
    return v;
  }());
  EXPECT_EQ(tf->Templates[0].MaskedCount, 100);
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").x, 25);
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").y, 35);
  EXPECT_GT(R("Score[1]"), unmasked + 20);  // the masked corner no longer counts against it
  EXPECT_GE(R("Score[1]"), 240);
}

TEST_F(TemplateFinderTest, WindowLimitsSkipWindows) {
  cv::Mat img = Background(80, 80, 81);
  cv::Mat t = Texture(16, 16, 82);
  Paste(img, t, 30, 30);
  tf->Decimate = false;
  WholeImage(img);
  Teach([&] {
    std::vector<TTemplateRecord> v;
    v.push_back(Record(t, "t", {0, 0}, 230));  // only the exact position scores that high
    return v;
  }());
  cv::Scalar mean, sd;
  cv::meanStdDev(t, mean, sd);
  struct TCase {
    // A pointer to member lets one loop switch on any of the four limits by name.
    TTemplateFinder::TLimit TTemplateFinder::*limit;
    float value;
    bool found;
  };
  // At the match the window equals the template, so its mean and deviation are known. Limits one
  // grey level to either side must drop or keep that one candidate.
  for (const TCase& c : {TCase{&TTemplateFinder::MinIntens, float(mean[0] + 1), false},
                         TCase{&TTemplateFinder::MinIntens, float(mean[0] - 1), true},
                         TCase{&TTemplateFinder::MaxIntens, float(mean[0] - 1), false},
                         TCase{&TTemplateFinder::MinSTD, float(sd[0] + 1), false},
                         TCase{&TTemplateFinder::MaxSTD, float(sd[0] - 1), false},
                         TCase{&TTemplateFinder::MaxSTD, float(sd[0] + 1), true}}) {
    // The finder is shared by the cases, so a limit left active from the previous one could reject
    // the window and hide what the current one does.
    for (auto* l : {&tf->MinIntens, &tf->MaxIntens, &tf->MinSTD, &tf->MaxSTD}) l->Active = false;
    (tf->*c.limit).Active = true;
    (tf->*c.limit).Value = c.value;
    EXPECT_EQ(Run(Image(img)), c.found) << c.value;
  }
}

TEST_F(TemplateFinderTest, RotatedAndCircularRegionsLimitThePositions) {
  cv::Mat img = Background(200, 200, 91);
  cv::Mat t = Texture(10, 10, 92);
  Paste(img, t, 95, 95);  // inside every region below
  Paste(img, t, 20, 20);  // in the corner of the bounding box only
  tf->Decimate = false;
  Teach(Record(t, "t", {5, 5}, 200));
  tf->Center = {100, 100};
  tf->Length = 220;
  tf->Width = 30;
  tf->Angle = 45;  // a bar along the diagonal through both, but the corner lies at its end
  ASSERT_TRUE(Run(Image(img)));
  // The corner copy has its centre at (25, 25), about 106 from the region's centre. It now lies
  // that far off the bar's axis, while the bar reaches only 15 to each side.
  tf->Angle = -45;  // the other diagonal misses the corner copy
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 1);
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").x, 100);
  tf->RoiShape = 1;
  tf->Radius = 40;
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 1);
  // The same distance of 106 decides the circle: radius 40 leaves the corner copy out, and 120
  // takes it in with its whole footprint, whose far corner is about 113 away.
  tf->Radius = 120;
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 2);
}

TEST_F(TemplateFinderTest, BadInputFailsQuietlyAndSafely) {
  cv::Mat img = Background(60, 60, 101);
  cv::Mat t = Texture(12, 12, 102);
  Paste(img, t, 20, 20);
  WholeImage(img);
  tf->Decimate = true;
  // factor 0 searches undecimated; a sub box beyond the template is clipped
  tf->DecimateFactor = 0;
  Teach([&] {
    std::vector<TTemplateRecord> v;
    v.push_back(Record(t, "t", {0, 0}));
    v[0].SubActive = true;
    v[0].SubBox = {{-5, -5}, {100, 100}};
    v[0].SubThreshold = 0;
    v.push_back(Record(cv::Mat(1, 12, CV_8U, cv::Scalar(9)), "one row", {0, 0}));
    return v;
  }());
  EXPECT_EQ(tf->EffectiveDecimateFactor(), 1);
  // The box from -5 to 100 is cut down to the template itself, hence 12 rows. The sub-image then
  // equals the full template and scores 255.
  ASSERT_TRUE(tf->Templates[0].PreparedSub);
  EXPECT_EQ(MatrRows(tf->Templates[0].PreparedSub.Get()), 12);
  EXPECT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("SubScore[1]"), 255);
  // a one-row template vanishes under decimation by 4 and is left out
  tf->DecimateFactor = 4;
  // With the first record gone, the one-row template moves to index 0. Writing and reading
  // prepares it for factor 4, where 1 / 4 leaves no row and so no prepared array.
  tf->Templates.erase(tf->Templates.begin());
  tf->WriteTemplates();
  tf->ReadTemplates();
  EXPECT_FALSE(tf->Templates[0].Prepared);
  EXPECT_FALSE(Run(Image(img)));
  // a template larger than the image
  Teach(Record(Texture(100, 100, 1), "big", {0, 0}));
  EXPECT_FALSE(Run(Image(img)));
  // not an image
  EXPECT_FALSE(tf->Execute(nullptr));
  EXPECT_EQ(S("StatusText"), "Bad image pointer");
  // The failures above may leave messages, but none of them may come from a caught exception,
  // which the text would show.
  for (const std::string& e : errors) EXPECT_EQ(e.find("EXCEPTION"), std::string::npos) << e;
}

// ---- configuration and commands --------------------------------------------------------

TEST_F(TemplateFinderTest, ConfigurationRoundTripAndLinks) {
  auto* source = dynamic_cast<TTemplateFinder*>(list.AddTool(0, "TTemplateFinder", "Src"));
  tf->RoiShape = 1;
  tf->Radius = 33;
  tf->Center = {12.5f, 7};
  tf->MinAccept = {true, 170, source->Results().FindItem("MaxScore")};
  tf->MaxCount = {true, 4, nullptr};
  tf->DecimateKind = dkEliminateLines;
  Teach([&] {
    std::vector<TTemplateRecord> v;
    v.push_back(Record(Texture(10, 12, 5), "kept", {5, 6}, 140));
    // The threshold link has to survive Teach, so it must pass through the template document and
    // be found again by name.
    v[0].ThresholdLink = source->Results().FindItem("Count");
    return v;
  }());
  TVrkXXInifile store("cfg");
  tf->WriteConfig(store, "TF");
  // A link is stored as tool name and item name, and reading turns that text back into a pointer
  // to the result item.
  EXPECT_EQ(store.ReadString("TF", "MinAcceptVID", ""), "Src.MaxScore");
  // The copy is placed behind the source, so that the links it reads point to an earlier tool and
  // are accepted.
  auto* copy = dynamic_cast<TTemplateFinder*>(list.AddTool(2, "TTemplateFinder", "Copy"));
  copy->ReadConfig(store, "TF");
  EXPECT_EQ(copy->RoiShape, 1);
  EXPECT_FLOAT_EQ(copy->Radius, 33);
  EXPECT_FLOAT_EQ(copy->Center.x, 12.5f);
  EXPECT_TRUE(copy->MinAccept.Active);
  EXPECT_EQ(copy->MinAccept.Link, source->Results().FindItem("MaxScore"));
  EXPECT_EQ(copy->EffectiveMaxCount(), 4);
  EXPECT_EQ(copy->DecimateKind, dkEliminateLines);
  ASSERT_EQ(copy->Templates.size(), 1u);
  EXPECT_EQ(copy->Templates[0].TemplateName, "kept");
  EXPECT_EQ(copy->Templates[0].ThresholdLink, source->Results().FindItem("Count"));
  EXPECT_TRUE(copy->DependsOn(source));
  // a link to a later or missing tool is dropped
  store.WriteString("TF", "MinAcceptVID", "Copy.MaxScore");
  store.WriteString("TF", "MaxCountVID", "Nobody.Count");
  tf->ReadConfig(store, "TF");
  EXPECT_EQ(tf->MinAccept.Link, nullptr);
  EXPECT_EQ(tf->MaxCount.Link, nullptr);
  // removing the source's results drops the links
  copy->ForgetItems({source->Results().FindItem("MaxScore"), source->Results().FindItem("Count")});
  EXPECT_EQ(copy->MinAccept.Link, nullptr);
  EXPECT_EQ(copy->Templates[0].ThresholdLink, nullptr);
  EXPECT_FALSE(copy->DependsOn(source));
}

TEST_F(TemplateFinderTest, RoiAndCenterCommands) {
  std::string answer;
  for (int shape : {0, 1}) {
    tf->RoiShape = static_cast<uint8_t>(shape);
    // The value holds the centre and then the angle. The loop checks that rectangle and circle
    // take the same form.
    TZylCmd set("SET;OBJECT=ROI;VALUE=((10,20),30)");
    EXPECT_TRUE(tf->ExecuteCmd(set, answer));
    EXPECT_FLOAT_EQ(tf->Center.x, 10);
    EXPECT_FLOAT_EQ(tf->Center.y, 20);
    EXPECT_FLOAT_EQ(tf->Angle, 30);
  }
  tf->RoiShape = 0;
  // The four corners span 20 in x and 10 in y, which puts the centre at (10, 5). Semicolons inside
  // the brackets belong to the value and must not end the command field.
  TZylCmd box("SET;OBJECT=ROI;VALUE=[(0;0)(0;10)(20;10)(20;0)]");
  EXPECT_TRUE(tf->ExecuteCmd(box, answer));
  EXPECT_FLOAT_EQ(tf->Center.x, 10);
  EXPECT_FLOAT_EQ(tf->Center.y, 5);
  // Only the area is checked, 20 * 10 = 200, so it does not matter which side becomes the length.
  EXPECT_NEAR(tf->Length * tf->Width, 200, 1e-3);
  TZylCmd center("SET;OBJECT=CENTER;VALUE=((1.5,2.5),-7)");
  EXPECT_TRUE(tf->ExecuteCmd(center, answer));
  TZylCmd get("GET;OBJECT=CENTER");
  EXPECT_TRUE(tf->ExecuteCmd(get, answer));
  EXPECT_EQ(answer, "((1.5,2.5),-7)");
  tf->RoiShape = 1;
  tf->Radius = 5;
  // The centre command left the angle at -7, so it is put back to 0 before the region is read.
  tf->Angle = 0;
  TZylCmd getRoi("GET;OBJECT=ROI");
  EXPECT_TRUE(tf->ExecuteCmd(getRoi, answer));
  // The expected 6.5 is the centre's 1.5 plus the radius 5, so the answer must contain a
  // coordinate on the circle's edge and not just the centre.
  EXPECT_NE(answer.find("6.5"), std::string::npos) << answer;
}

}  // namespace
}  // namespace zyl
