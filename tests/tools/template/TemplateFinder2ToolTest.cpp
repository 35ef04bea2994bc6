/*
 * Drives the complete tool the way a tool list and its commands do: templates are added or taught,
 * a synthetic picture is run, and results, overlay and error messages are read back by name.
 * Templates put into the list by hand pass through the XML document in VrkXML before a run, by
 * WriteTemplates and then ReadTemplates. Points hold the row in x and the column in y, whereas
 * cv::Rect and cv::Size take the horizontal value first. The tests cover the cut-out of the search
 * area, the search itself, the stored configuration and the text commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "platform/vrk/Vrk2.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder2.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tests/support/PyLiteralEval.h"
#include "tests/tools/template/TemplateTestScene.h"
#include "views/Overlay.h"

namespace zyl {
namespace {

using tscene::Arr;
using tscene::Background;
using tscene::MatOf;
using tscene::Texture;

// Pastes the template turned by `angle` degrees (x = row toward y = column) and scaled by
// `scale` about its pixel (0, 0) at (r, c), inside its own square footprint: the disc the
// rotation keeps, or the whole square (for quarter turns).
void PastePose(cv::Mat& img, const cv::Mat& t, int r, int c, double angle, double scale, bool square = false) {
  // The size is truncated, as in the preparation: 31 pixels become 34 at 1.1 (34.1) and 27 at 0.9
  // (27.9).
  const int n = static_cast<int>(std::trunc(scale * t.rows));
  const float mid = (n - 1) / 2.0f;
  // scaled template, as the preparation samples it
  cv::Mat scaled;
  // warpAffine takes this as the forward mapping, so pixel (0, 0) stays in place and the
  // template's pixel (15, 15) moves to 15 · scale. The expected match centres rest on that.
  const cv::Mat s = (cv::Mat_<double>(2, 3) << scale, 0, 0, 0, scale, 0);
  cv::warpAffine(t, scaled, s, {n, n}, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  cv::Mat turned;
  // A positive angle turns to the left on screen in OpenCV, which is the row axis moving toward
  // the column axis.
  cv::warpAffine(scaled, turned, cv::getRotationMatrix2D({mid, mid}, angle, 1.0), {n, n}, cv::INTER_LINEAR,
                 cv::BORDER_REPLICATE);
  // only the disc the rotation keeps is pasted
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (square || std::hypot(i - mid, j - mid) < mid - 1) img.at<uint8_t>(r + i, c + j) = turned.at<uint8_t>(i, j);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The length is tested first: with a tail longer than the string the unsigned difference would
  // wrap round and compare would throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Add only appends to the list. Commit sends the list through the document, and the prepared sizes
// and angles follow the step settings in force at that time, so a test sets those before it
// commits.
class TemplateFinder2ToolTest : public tscene::TFinderFixture<TTemplateFinder2> {
 protected:
  TemplateFinder2ToolTest() : TFinderFixture("TTemplateFinder2", "TF2") {}
  // Lays the search area over the whole picture: 90 rows by 100 columns give centre (45, 50),
  // length 90 and width 100.
  void Whole(const cv::Mat& img) {
    tf->Center = {img.rows / 2.0f, img.cols / 2.0f};
    tf->Length.Value = static_cast<float>(img.rows);
    tf->Width.Value = static_cast<float>(img.cols);
  }
  void Add(const cv::Mat& t, const std::string& name, XYf center) {
    TTF2Template rec;
    rec.Name = name;
    rec.Center = center;
    rec.Image.Reset(GlobalArrState, Arr(t));
    rec.Mask.Reset(GlobalArrState, Arr(tscene::FullMask(t)));
    tf->Templates.push_back(std::move(rec));
  }
  // Through the document, as the frame and the commands do.
  void Commit() {
    tf->WriteTemplates();
    tf->ReadTemplates();
  }
};

TEST_F(TemplateFinder2ToolTest, RegisteredAsAdvancedToolWithItsResults) {
  EXPECT_EQ(CheckerClassList().GetId("TTemplateFinder2"), 44);
  EXPECT_EQ(CheckerClassList().GetGroup("TTemplateFinder2"), 5);
  EXPECT_TRUE(tf->SupportsTemplates());
  for (const char* name : {"Count", "RawCount", "NonAcceptCount", "MaxScore", "MinAcceptedScore", "MeanAcceptedScore",
                           "AllCenters", "AllNames", "Angle[1]", "Size[32]", "STD[7]"})
    EXPECT_TRUE(tf->Results().FindItem(name)) << name;
  // The numbered results end at 32.
  EXPECT_FALSE(tf->Results().FindItem("Score[33]"));
}

// ---- ROI image ------------------------------------------------------------------------

TEST_F(TemplateFinder2ToolTest, WholePixelAreaIsCutOutDirectly) {
  cv::Mat img = Texture(60, 80, 3);
  // The area covers rows 30 − 10 = 20 to 39 and columns 40 − 15 = 25 to 54. Its borders fall on
  // whole pixels, so the pixels can be copied unchanged.
  tf->Center = {30, 40};
  tf->Length.Value = 20;
  tf->Width.Value = 30;
  // No template is loaded, so the return value says nothing here; the test needs only the area
  // picture that the run leaves behind.
  Run(Image(img));
  const TTF2RoiImage& roi = tf->RoiImage();
  ASSERT_TRUE(roi.Image);
  EXPECT_TRUE(roi.CutOut);
  EXPECT_FLOAT_EQ(roi.PixelScale, 1);
  EXPECT_FLOAT_EQ(roi.First.x, 20);
  EXPECT_FLOAT_EQ(roi.First.y, 25);
  EXPECT_FLOAT_EQ(roi.Last.x, 39);
  EXPECT_FLOAT_EQ(roi.Last.y, 54);
  EXPECT_EQ(cv::norm(MatOf(roi.Image.Get()), img(cv::Rect(25, 20, 30, 20)), cv::NORM_INF), 0);
}

// The expected size is the side times the percentage: 40 x 60 at 50 percent gives 20 x 30 samples.
// scale is the number of picture pixels from one sample to the next, 2 at 50 percent and 0.5 at
// 200.
struct TResampleCase {
  XYf center;
  float length, width, percent;
  int rows, cols;
  float scale;
};

TEST_F(TemplateFinder2ToolTest, OtherAreasAreResampledBilinearly) {
  cv::Mat img = Texture(80, 90, 4);
  const TResampleCase cases[] = {
      {{40, 45}, 40, 60, 50, 20, 30, 2.0f},      // half size
      {{40.5f, 44.25f}, 30, 30, 100, 30, 30, 1},  // a fractional centre forbids the cut-out
      {{40, 45}, 20, 20, 200, 40, 40, 0.5f},
  };
  for (const TResampleCase& c : cases) {
    tf->Center = c.center;
    tf->Length.Value = c.length;
    tf->Width.Value = c.width;
    tf->ResamplePercent = c.percent;
    Run(Image(img));
    const TTF2RoiImage& roi = tf->RoiImage();
    ASSERT_TRUE(roi.Image);
    EXPECT_FALSE(roi.CutOut);
    cv::Mat m = MatOf(roi.Image.Get());
    ASSERT_EQ(m.rows, c.rows);
    ASSERT_EQ(m.cols, c.cols);
    // sample (i, j) at centre + (i/u − 0.5)·L, against OpenCV's bilinear remap
    cv::Mat mapx(m.rows, m.cols, CV_32F), mapy(m.rows, m.cols, CV_32F);
    // In the first case sample row 0 lies at 40 − 20 = 20 and row 19 at 40 + 0.45 · 40 = 58, one
    // step of 2 short of the far border at 60.
    for (int i = 0; i < m.rows; ++i)
      for (int j = 0; j < m.cols; ++j) {
        mapy.at<float>(i, j) = c.center.x + (static_cast<float>(i) / m.rows - 0.5f) * c.length;
        mapx.at<float>(i, j) = c.center.y + (static_cast<float>(j) / m.cols - 0.5f) * c.width;
      }
    cv::Mat expected;
    cv::remap(img, expected, mapx, mapy, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    EXPECT_LE(cv::norm(m, expected, cv::NORM_INF), 1) << c.percent;
    const float d = std::hypot(roi.Last.x - roi.First.x, roi.Last.y - roi.First.y);
    // n samples in a row lie n − 1 steps apart, hence the rows and columns less one under the
    // diagonal.
    EXPECT_NEAR(roi.PixelScale, d / std::hypot(m.rows - 1.0f, m.cols - 1.0f), 1e-4);
    EXPECT_NEAR(roi.PixelScale, c.scale, 0.1);
  }
}

TEST_F(TemplateFinder2ToolTest, AreaLeavingTheImageIsClampedNotCut) {
  cv::Mat img(40, 40, CV_8U, cv::Scalar(10));
  img(cv::Rect(30, 0, 10, 40)).setTo(200);  // columns 30.. bright
  // The width of 20 asks for columns 30 … 49, but the picture ends at column 39.
  tf->Center = {20, 40};  // half of the area lies right of the image
  tf->Length.Value = 20;
  tf->Width.Value = 20;
  Run(Image(img));
  cv::Mat m = MatOf(tf->RoiImage().Image.Get());
  ASSERT_EQ(m.cols, 20);
  EXPECT_FALSE(tf->RoiImage().CutOut);
  EXPECT_EQ(m.at<uint8_t>(5, 19), 200);  // clamped to the last column
  // The first sample is picture column 30, the first bright one; a shifted area would show the
  // dark 10 here.
  EXPECT_EQ(m.at<uint8_t>(5, 0), 200);
}

// ---- search in a tool list -----------------------------------------------------------

struct TPoseCase {
  double angle, scale;
  int decimate;  // 1: off
};

TEST_F(TemplateFinder2ToolTest, FindsTurnedAndScaledTemplatesAtTheirPose) {
  const cv::Mat t = Texture(31, 31, 11);
  // The poses lie on the default steps, 10 degrees and 10 percent. The turned ones also keep the
  // template's centre in place: at 1.1 the 34 pixels have their middle at 16.5, which is 15 · 1.1.
  // At 0.9 the middle is 13 and the centre 13.5, but nothing is turned there.
  const TPoseCase cases[] = {{30, 1.0, 1}, {120, 1.0, 2}, {250, 1.1, 1}, {0, 0.9, 2}};
  for (const TPoseCase& c : cases) {
    // The tool lives on through all cases and Add appends, so the template of the previous case
    // has to go first.
    tf->Templates.clear();
    Add(t, "part", {15, 15});
    tf->EnableRotate = true;
    tf->EnableSize = true;
    // With automatic decimation on, the factor set below would be replaced by one derived from the
    // template size.
    tf->AutoDecimate = false;
    tf->Decimate = c.decimate > 1;
    tf->DecimateFactor.Value = static_cast<float>(c.decimate);
    Commit();
    cv::Mat img = Background(90, 100, 21);
    PastePose(img, t, 37, 41, c.angle, c.scale);
    Whole(img);
    ASSERT_TRUE(Run(Image(img))) << c.angle << " " << S("StatusText");
    EXPECT_EQ(R("Count"), 1) << c.angle;
    EXPECT_FLOAT_EQ(R("Angle[1]"), c.angle);
    // Sizes are reported in percent. The rounding removes the floating-point remainder of products
    // such as 1.1 · 100.
    EXPECT_FLOAT_EQ(R("Size[1]"), std::nearbyint(c.scale * 100));
    // the square template holds background in the corners the pasted disc leaves
    EXPECT_GE(R("Score[1]"), 100);
    // the template's centre pixel (15, 15) lands at 15 · scale from the paste corner
    const XYf centre = P("MatchCenter[1]");
    EXPECT_NEAR(centre.x, 37 + 15 * c.scale, 0.1) << c.angle;
    EXPECT_NEAR(centre.y, 41 + 15 * c.scale, 0.1) << c.angle;
    EXPECT_EQ(S("Name[1]"), "part");
    // the tool's own system has its origin at the match, turned by its angle
    const XYf o = TransformXYf(centre, tf->ChildSystem);
    EXPECT_NEAR(o.x, 0, 1e-3);
    EXPECT_NEAR(o.y, 0, 1e-3);
  }
}

TEST_F(TemplateFinder2ToolTest, SeveralInstancesAreCountedNamedAndListed) {
  const cv::Mat a = Texture(21, 21, 5), b = Texture(21, 21, 6);
  Add(a, "A", {10, 10});
  Add(b, "B", {10, 10});
  tf->EnableRotate = true;
  // These steps give the four quarter turns 0, 90, 180 and 270; the next, 360, is past the
  // maximum.
  tf->MinAngle = 0, tf->MaxAngle = 350, tf->AngleStep = 90;
  tf->Decimate = false;
  tf->AutoDecimate = false;
  tf->NamesSeparator = ",";
  tf->SortOrder = 1;  // by x, ascending
  tf->IncludeName = true;
  Commit();
  cv::Mat img = Background(100, 100, 8);
  // Quarter turns move pixels without blending them, so whole squares can be pasted and a turned
  // one still scores 255. The corner rows 5, 40 and 70 plus 10 give centres at 15, 50 and 80,
  // which sorted by x makes the order A, B, A.
  PastePose(img, a, 5, 10, 0, 1, true);
  PastePose(img, b, 40, 60, 90, 1, true);
  PastePose(img, a, 70, 20, 180, 1, true);
  Whole(img);
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 3);
  EXPECT_EQ(R("Score[2]"), 255);
  EXPECT_EQ(S("AllNames"), "A,B,A");
  EXPECT_FLOAT_EQ(R("Angle[2]"), 90);
  EXPECT_FLOAT_EQ(R("Angle[3]"), 180);
  EXPECT_FLOAT_EQ(P("MatchCenter[2]").x, 50);
  EXPECT_FLOAT_EQ(P("MatchCenter[2]").y, 70);
  // Templates are numbered from 1 in list order, so B is number 2.
  EXPECT_FLOAT_EQ(R("TemplateNumber[2]"), 2);
  {
    // The fourth result exists but holds no match. valid starts as true so that the call has to
    // clear it.
    XYf unset;
    bool valid = true;
    tf->GetPointValue("MatchCenter[4]", unset, valid);
    EXPECT_FALSE(valid);
  }
  EXPECT_GE(R("MaxScore"), R("MinAcceptedScore"));
  const auto* all = dynamic_cast<const TXYfArrVectorItem*>(tf->Results().FindItem("AllCenters"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->Values().size(), 3u);
  // with a threshold above every score nothing counts and the error marker shows
  tf->Threshold.Value = 256;
  EXPECT_FALSE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 0);
}

TEST_F(TemplateFinder2ToolTest, MatchAxesRunHalfTheTemplateFromTheCentre) {
  const cv::Mat a = Texture(21, 21, 5);
  Add(a, "A", {10, 10});
  tf->Decimate = false;
  tf->AutoDecimate = false;
  Commit();
  cv::Mat img = Background(100, 100, 8);
  PastePose(img, a, 40, 60, 0, 1, true);
  Whole(img);
  ASSERT_TRUE(Run(Image(img)));
  ASSERT_FLOAT_EQ(P("MatchCenter[1]").x, 50);
  const TOverlayPolygon* axes = nullptr;
  // The pointer stays null if no item has this name or if the item is not a polygon, and the check
  // after the loop catches both.
  for (int i = 0; i < tf->Overlay()->GetCount(); ++i)
    if (tf->Overlay()->GetItem(i)->name == "BestMatchAxes") axes = dynamic_cast<TOverlayPolygon*>(tf->Overlay()->GetItem(i));
  ASSERT_TRUE(axes);
  ASSERT_EQ(axes->vertices.size(), 2u);
  // from the centre along the angle and across it, half the shorter side long
  for (const TVertex& v : axes->vertices) {
    EXPECT_NEAR(v.point.x, 50, 1e-3);
    EXPECT_NEAR(v.point.y, 70, 1e-3);
    EXPECT_NEAR(v.start, 0, 1e-6);
    EXPECT_NEAR(v.stop, 1, 1e-6);
  }
  // Half of 21 pixels is 10.5. At angle 0 the first axis runs along the rows and the second along
  // the columns.
  EXPECT_NEAR(axes->vertices[0].direction.x, 10.5, 1e-3);
  EXPECT_NEAR(axes->vertices[0].direction.y, 0, 1e-3);
  EXPECT_NEAR(axes->vertices[1].direction.x, 0, 1e-3);
  EXPECT_NEAR(axes->vertices[1].direction.y, 10.5, 1e-3);
}

TEST_F(TemplateFinder2ToolTest, TemplateLargerThanTheAreaIsSkippedWithAStatus) {
  // The template that does not fit comes first, so the small one is found only if the search goes
  // on after skipping it.
  Add(Texture(40, 40, 1), "big", {20, 20});
  Add(Texture(11, 11, 2), "small", {5, 5});
  tf->Decimate = false;
  tf->AutoDecimate = false;
  Commit();
  cv::Mat img = Background(30, 30, 9);
  // The same size and seed give the same texture, so this piece matches the template added above.
  PastePose(img, Texture(11, 11, 2), 9, 9, 0, 1);
  Whole(img);
  // Skipping a template is not a failure: the run succeeds, the status text names the problem, and
  // the match takes the first result.
  EXPECT_TRUE(Run(Image(img)));
  EXPECT_EQ(S("StatusText"), "Resampled image too small for template");
  EXPECT_EQ(S("Name[1]"), "small");
}

// ---- configuration --------------------------------------------------------------------

TEST_F(TemplateFinder2ToolTest, ConfigurationRoundTripAndOlderKeys) {
  // Src goes to the front of the list and the copy is added behind it, so the threshold links to a
  // result of an earlier tool.
  auto* src = dynamic_cast<TTemplateFinder2*>(list.AddTool(0, "TTemplateFinder2", "Src"));
  Add(Texture(12, 14, 3), "kept", {6, 7});
  tf->Templates[0].Angle = 20;
  tf->Templates[0].Date = "2026-01-02";
  tf->Threshold = {140, src->Results().FindItem("MaxScore")};
  tf->EnableRotate = true;
  tf->AngleStep = 15;
  tf->SortOrder = 3;
  tf->NamesSeparator = ";";
  Commit();
  TVrkXXInifile store("cfg");
  tf->WriteConfig(store, "T");
  auto* copy = dynamic_cast<TTemplateFinder2*>(list.AddTool(2, "TTemplateFinder2", "Copy"));
  copy->ReadConfig(store, "T");
  EXPECT_FLOAT_EQ(copy->Threshold.Value, 140);
  // Compares the item itself, not its name: reading the configuration must resolve the stored link
  // to the live result of Src.
  EXPECT_EQ(copy->Threshold.Link, src->Results().FindItem("MaxScore"));
  EXPECT_TRUE(copy->DependsOn(src));
  EXPECT_FLOAT_EQ(copy->AngleStep, 15);
  EXPECT_EQ(copy->SortOrder, 3);
  EXPECT_EQ(copy->NamesSeparator, ";");
  ASSERT_EQ(copy->Templates.size(), 1u);
  EXPECT_EQ(copy->Templates[0].Name, "kept");
  EXPECT_EQ(copy->Templates[0].Date, "2026-01-02");
  EXPECT_FLOAT_EQ(copy->Templates[0].Angle, 20);
  // Size steps are off, which leaves one size.
  EXPECT_EQ(copy->Templates[0].Prepared.size(), 1u);
  EXPECT_EQ(copy->Templates[0].Prepared[0].size(), 24u);  // 0 … 345 by 15

  // an older configuration: pixels instead of percent, the obsolete threshold and its link
  TVrkXXInifile old("old");
  // 50 pixels over a length of 200 make the 25 percent expected below.
  old.WriteFloat("T", "Length", 200);
  old.WriteInteger("T", "HeightPixels", 50);
  old.WriteBool("T", "MinAcceptActive", true);
  old.WriteFloat("T", "MinAccept", 150);
  old.WriteString("T", "MinAcceptVID", "Src.Count");
  // The copy still holds the values of the first reading, so the value 140 and the link to
  // MaxScore must both be replaced.
  copy->ReadConfig(old, "T");
  EXPECT_FLOAT_EQ(copy->ResamplePercent, 25);
  EXPECT_FLOAT_EQ(copy->Threshold.Value, 150);
  EXPECT_EQ(copy->Threshold.Link, src->Results().FindItem("Count"));
  EXPECT_TRUE(copy->OldTool);
  EXPECT_TRUE(copy->UseNorm);
  EXPECT_FALSE(copy->KeepStrongest);
  // Writing into the same store has to remove the old keys. Left beside the new ones, they would
  // give the next reading two sources for the same setting.
  copy->WriteConfig(old, "T");
  EXPECT_FALSE(old.ValueExists("T", "HeightPixels"));
  EXPECT_FALSE(old.ValueExists("T", "MinAcceptVID"));
  // A link is stored as the tool name, a dot and the result name.
  EXPECT_EQ(old.ReadString("T", "ThresholdVID", ""), "Src.Count");
  EXPECT_TRUE(old.ReadBool("T", "OldTool", false));
}

TEST_F(TemplateFinder2ToolTest, MissingDocumentKeysTakeTheirDefaults) {
  Add(Texture(30, 40, 3), "t", {15, 20});
  Commit();
  // the section edited as another writer may leave it
  auto edited = [&](const std::function<void(IVrk2&)>& edit) {
    TVrkXXInifile doc("x");
    doc.SetXml(tf->VrkXML);
    edit(doc.Vrk());
    tf->VrkXML = doc.GetXml();
    tf->ReadTemplates();
    EXPECT_EQ(tf->Templates.size(), 1u);
  };
  edited([](IVrk2& v) {
    for (const char* k : {"SubTop", "SubLeft", "SubBottom", "SubRight"}) v.DeleteProperty("Template0", k);
  });
  ASSERT_EQ(tf->Templates.size(), 1u);
  // The default box is about the middle third of the picture: 10 to 21 of 30 rows and 13 to 27 of
  // 40 columns.
  const Box2i b = tf->Templates[0].SubBox;
  EXPECT_EQ(b.min.x, 10);
  EXPECT_EQ(b.min.y, 13);
  EXPECT_EQ(b.max.x, 21);
  EXPECT_EQ(b.max.y, 27);
  EXPECT_TRUE(tf->Templates[0].Image);
  // a mask longer than the picture is read with its first pixels
  edited([](IVrk2& v) {
    // A failed ASSERT leaves only this lambda; edited then still writes the document back and
    // reads it.
    bool found = false;
    TVrkBytes mask = v.ReadBinary("Template0", "MaskBitmap", found);
    ASSERT_TRUE(found);
    mask.resize(mask.size() + 17, 0);
    v.WriteBinary("Template0", "MaskBitmap", mask);
  });
  ASSERT_TRUE(tf->Templates[0].Mask);
  EXPECT_EQ(MatrRows(tf->Templates[0].Mask.Get()), 30);
  EXPECT_EQ(tf->Templates[0].Prepared.size(), 1u);
  // without a pixel format no picture is read
  edited([](IVrk2& v) { v.DeleteProperty("Template0", "PixelFormat"); });
  // The template itself stays in the list, as edited has checked; code that walks the list must
  // expect entries without a picture.
  EXPECT_FALSE(tf->Templates[0].Image);
  EXPECT_FALSE(tf->Templates[0].Mask);
}

TEST_F(TemplateFinder2ToolTest, AutomaticDecimationFollowsTheSmallestSide) {
  struct TCase {
    std::vector<cv::Size> sizes;  // cols × rows
    float factor;
  };
  // The first case has 48 as its smallest side over both templates, and the larger template does
  // not raise the factor. A side of 4 ends at 1, which means no decimation.
  const TCase cases[] = {{{{48, 64}, {120, 100}}, 5}, {{{200, 200}}, 8}, {{{4, 4}}, 1}};
  for (const TCase& c : cases) {
    tf->Templates.clear();
    // cv::Size holds the width first while Texture takes the rows first, hence the swapped order.
    for (const cv::Size& s : c.sizes) Add(Texture(s.height, s.width, 1), "t", {0, 0});
    tf->AutoDecimate = true;
    Commit();
    EXPECT_FLOAT_EQ(tf->DecimateFactor.Value, c.factor);
  }
}

TEST_F(TemplateFinder2ToolTest, DamagedDocumentAndZeroStepsAreReported) {
  tf->VrkXML = "<not xml";
  tf->ReadTemplates();
  EXPECT_TRUE(tf->Templates.empty());
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(EndsWith(errors.back(), "Error in configured XML string")) << errors.back();
  // Without this the last check could pass on the message of the damaged document.
  errors.clear();
  Add(Texture(10, 10, 1), "t", {5, 5});
  tf->EnableRotate = true;
  tf->AngleStep = 0;
  Commit();
  ASSERT_EQ(tf->Templates.size(), 1u);
  // A step of zero leaves one angle instead of an endless or empty list, and the template stays
  // usable.
  EXPECT_EQ(tf->Templates[0].Prepared[0].size(), 1u);
  EXPECT_FALSE(errors.empty());
}

// ---- commands ------------------------------------------------------------------------

TEST_F(TemplateFinder2ToolTest, TeachingListingAndDeletingTemplates) {
  std::string answer;
  // Teaching cuts the template out of the area picture of the last run, and nothing has run yet.
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;NAME=x;VALUE=[(1;1)(1;5)(5;5)(5;1)]", answer));
  EXPECT_TRUE(EndsWith(errors.back(), "ERROR: No resampled picture available")) << errors.back();
  cv::Mat img = Background(60, 60, 2);
  const cv::Mat t = Texture(16, 16, 9);
  PastePose(img, t, 20, 24, 0, 1);
  // The full square goes over the pasted disc, so the taught cut-out can be compared with t pixel
  // by pixel.
  t.copyTo(img(cv::Rect(24, 20, 16, 16)));
  Whole(img);
  // Nothing can be found without a template; the run is needed for the area picture it leaves.
  Run(Image(img));
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;NAME=x;VALUE=[(1;1)(2;2)]", answer));
  EXPECT_TRUE(EndsWith(errors.back(), "ERROR: Invalid rectangle specified")) << errors.back();
  // The corners reach row and column 70, but the picture ends at 59. The refused commands must not
  // leave a half-made template behind.
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;NAME=x;VALUE=[(50;50)(50;70)(70;70)(70;50)]", answer));
  EXPECT_TRUE(EndsWith(errors.back(), "ERROR: Rectangle outside ROI")) << errors.back();
  EXPECT_TRUE(tf->Templates.empty());
  // the rectangle of rows 20 … 35 and columns 24 … 39
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=part;VALUE=[(20;24)(20;39)(35;39)(35;24)]", answer));
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_EQ(cv::norm(MatOf(tf->Templates[0].Image.Get()), t, cv::NORM_INF), 0);
  EXPECT_FLOAT_EQ(tf->Templates[0].Center.x, 8);
  {
    TOverlay* o = tf->Overlay();
    ASSERT_TRUE(o);
    TOverlayItem* rect = o->FindItem("TemplateRect");
    ASSERT_TRUE(rect);
    EXPECT_TRUE(rect->GetVisible());
  }
  // the taught template is found where it was cut
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Score[1]"), 255);
  // The cut-out starts at (20, 24) and its centre is (8, 8), which gives (28, 32).
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").x, 28);
  EXPECT_FLOAT_EQ(P("MatchCenter[1]").y, 32);
  // Values set by hand, so that they can be told from anything teaching would fill in.
  tf->Templates[0].SubThreshold.Value = 77;
  tf->Templates[0].Angle = 5;
  // teaching again under the same name keeps its threshold and angle
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=part;VALUE=[(10;10)(10;19)(19;19)(19;10)]", answer));
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_FLOAT_EQ(tf->Templates[0].SubThreshold.Value, 77);
  EXPECT_FLOAT_EQ(tf->Templates[0].Angle, 5);
  // Rows 10 … 19 are 10 rows instead of the former 16, so the picture was replaced while the
  // settings stayed.
  EXPECT_EQ(MatrRows(tf->Templates[0].Image.Get()), 10);
  // Semicolons part the fields of a command, so a name may contain commas and quotes.
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=say \"hi\", b;VALUE=[(20;24)(20;39)(35;39)(35;24)]", answer));
  ASSERT_EQ(tf->Templates.size(), 2u);
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATECOUNT", answer));
  EXPECT_EQ(answer, "2");
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", answer));
  // The answer is a Python tuple. A name containing double quotes is put in single quotes, and a
  // comma follows the last name too.
  EXPECT_EQ(answer, "(\"part\",'say \"hi\", b',)");  // Python string literals
  // Needs an installed Python 3 and is left out otherwise. A backslash, non-ASCII letters and both
  // kinds of quote in one name must survive being read back by Python itself.
  if (test::HavePython3()) {
    tf->Templates[0].Name = "back\\slash, \xc3\xa9t\xc3\xa9";
    tf->Templates[1].Name = "it's \"both\"";
    ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", answer));
    std::vector<std::string> back;
    ASSERT_TRUE(test::LiteralEvalStrings(answer, back)) << answer;
    EXPECT_EQ(back, (std::vector<std::string>{"back\\slash, \xc3\xa9t\xc3\xa9", "it's \"both\""}));
    // The deletion below looks for this name.
    tf->Templates[0].Name = "part";
  }
  EXPECT_FALSE(Cmd("DELETE;OBJECT=TEMPLATE;NAME=PART", answer));  // names compare exactly
  EXPECT_TRUE(Cmd("DELETE;OBJECT=TEMPLATE;NAME=part", answer));
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_TRUE(Cmd("DELETEALL", answer));
  EXPECT_TRUE(tf->Templates.empty());
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", answer));
  // An empty list answers with a bare pair of brackets, without the comma.
  EXPECT_EQ(answer, "()");
}

TEST_F(TemplateFinder2ToolTest, SearchAreaCommands) {
  std::string answer;
  // Here the sides are plain differences of the corners, 20 − 0 and 10 − 0, unlike the teaching
  // rectangle, which counts both edge pixels. The centre is the midpoint.
  ASSERT_TRUE(Cmd("SET;OBJECT=ROI;VALUE=[(0;0)(0;10)(20;10)(20;0)]", answer));
  EXPECT_FLOAT_EQ(tf->Center.x, 10);
  EXPECT_FLOAT_EQ(tf->Center.y, 5);
  EXPECT_FLOAT_EQ(tf->Length.Value, 20);
  EXPECT_FLOAT_EQ(tf->Width.Value, 10);
  ASSERT_TRUE(Cmd("SET;OBJECT=CENTER;VALUE=((3.5,4),0)", answer));
  ASSERT_TRUE(Cmd("GET;OBJECT=CENTER", answer));
  // The answer has the form that SET accepts, so it can be sent back as it is.
  EXPECT_EQ(answer, "((3.5,4),0)");
  // Moving the centre keeps length and width, so the area now runs from row −6.5 to row 13.5.
  ASSERT_TRUE(Cmd("GET;OBJECT=ROI", answer));
  EXPECT_NE(answer.find("3.5"), std::string::npos) << answer;
}

}  // namespace
}  // namespace zyl
