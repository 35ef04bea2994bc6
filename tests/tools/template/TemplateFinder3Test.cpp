/*
 * Tests the template-finding tool TTemplateFinder3 from its settings through storage, search and
 * results, and calls its search routines directly as well. The fixture tests follow one path: Add
 * puts a picture and a mask into the tool's template set, SetParam changes settings, Commit stores
 * the set and reads it back so that the prepared levels match them, and Run searches a picture
 * whose results are then read by name. Settings that shape the levels have to be in place before
 * Commit, while those for sorting, limits or the chart take effect at the next Run. Positions are
 * (row, column) pairs throughout, so x counts rows and y counts columns, the reverse of cv::Rect
 * and cv::Point. Synthetic scenes with known poses supply the expected numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ArrBinding.h"
#include "foundation/NamedValues.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/template/TemplateFinder3.h"
#include "tools/template/TemplateFinder3Search.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tests/support/FileLimit.h"
#include "tests/support/PyLiteralEval.h"
#include "tests/tools/template/TemplateTestScene.h"

namespace zyl {

// Declared by hand in zyl itself. Inside the unnamed namespace below, the same line would declare
// a different function with internal linkage, and the calls would not reach the tool's one.
int TF3ThreadCount(int nThreads, int workItems);

namespace {

using tscene::Arr;
using tscene::Background;
using tscene::MatOf;
using tscene::Texture;

// The process id in the name keeps test processes that run at the same time from overwriting each
// other's files. Nothing is created here, so each test writes and removes its own files.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("zyl_tf3_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Gives every test its own tool, with helpers to fill the template set. Tests reach the set
// through tf->Templates, and take the entries from there again after a Commit.
class TemplateFinder3Test : public tscene::TFinderFixture<TTemplateFinder3> {
 protected:
  TemplateFinder3Test() : TFinderFixture("TTemplateFinder3", "TF3") {}
  // The base has to run first because it provides tf. If it leaves tf null, the setting is skipped
  // instead of dereferencing the pointer.
  void SetUp() override {
    TFinderFixture::SetUp();
    if (tf) tf->SetParam("WholePicture", 1);
  }
  // The center is in template pixels as (row, column): {6, 8} is the middle of a picture with 12
  // rows and 16 columns. Both arrays are handed over to the record and not freed here, unlike in
  // Level(). Finish with the returned reference before the next Add or Commit, since Commit reads
  // the whole set anew.
  TTF3Template& Add(const cv::Mat& t, const std::string& name, XYf center) {
    TTF3Template& rec = tf->AddTemplate(name);
    rec.Center = center;
    rec.Image.Reset(GlobalArrState, Arr(t));
    rec.Mask.Reset(GlobalArrState, Arr(tscene::FullMask(t)));
    return rec;
  }
  // The order matters: reading first would replace the edits made in tf->Templates with the set
  // stored earlier. Call it again after changing decimation, rotation or size settings, because
  // the levels are prepared from them.
  void Commit() {
    tf->WriteTemplates();
    tf->ReadTemplates(true);
  }
};

TEST_F(TemplateFinder3Test, RegisteredWithItsKeysResultsAndItems) {
  // The class id and the group are fixed numbers here, so renumbering the class list fails this
  // test.
  EXPECT_EQ(CheckerClassList().GetId("TTemplateFinder3"), 63);
  EXPECT_EQ(CheckerClassList().GetGroup("TTemplateFinder3"), 5);
  EXPECT_TRUE(tf->SupportsTemplates());
  for (const char* name : {"Count", "RawCount", "NonAcceptCount", "InitialCount", "MaxScore", "MinAcceptedScore",
                           "MeanAcceptedScore", "AllCenters", "AllNames", "Angle[1]", "Score[32]",
                           "PolygonMatchRMS[5]", "STD[32]"})
    EXPECT_TRUE(tf->Results().FindItem(name)) << name;
  // Indexed results count from 1 and end at 32, so 33 must be unknown to the result list.
  EXPECT_FALSE(tf->Results().FindItem("Score[33]"));
  // a table of keys with their defaults
  struct {
    const char* key;
    double value;
  } defaults[] = {{"NThreads", 0},     {"Center.X", 100},    {"DX", 100},          {"DecimateFactor", 4},
                  {"Threshold", 100},  {"RawPercent", 80},   {"MinStdRatio", 0.25}, {"MaxAngle", 359},
                  {"AngleStart", -180}, {"TraceLines", 21},  {"MaxRMS", 0.5},      {"LimitAdditional", 64},
                  {"TrueMask", 1},     {"TraceOrigPixels", 1}, {"MustMatch", 1},   {"KeepStrongest", 1}};
  // The key is added to the message because every row of the table shares this one line.
  for (const auto& d : defaults) EXPECT_FLOAT_EQ(tf->F(d.key), static_cast<float>(d.value)) << d.key;
  EXPECT_EQ(tf->S("Selection"), "1");
  // A newly made tool starts at version 3 with the template angle included. The next test shows
  // the other case, a stored section that has no version.
  EXPECT_EQ(tf->Version, 3);
  EXPECT_TRUE(tf->IncludeTemplateAngle);
}

TEST_F(TemplateFinder3Test, ConfigurationVersionsAndRoundTrip) {
  TVrkXXInifile store("root");
  // an old section: no "Version", no later keys
  store.WriteFloat("Old", "DistThreshold", 7);
  // Differs from the default of 100, so reading back 150 proves that the value came from the
  // section.
  store.WriteFloat("Old", "Threshold", 150);
  TTemplateFinder3* old = dynamic_cast<TTemplateFinder3*>(list.AddTool(1, "TTemplateFinder3", "TF3old"));
  ASSERT_TRUE(old);
  old->ReadConfig(store, "Old");
  // A section without the key counts as version 0, not as the 3 of a new tool, and the older
  // behaviour goes with it: the template angle is left out, and TraceOrigPixels is off although
  // its default is 1.
  EXPECT_EQ(old->Version, 0);
  EXPECT_FALSE(old->IncludeTemplateAngle);
  EXPECT_FALSE(old->B("TraceOrigPixels"));
  // The section holds just DistThreshold, so the Y threshold has to take over its 7.
  EXPECT_FLOAT_EQ(old->F("DistThresholdY"), 7);
  EXPECT_FLOAT_EQ(old->F("Threshold"), 150);
  old->WriteConfig(store, "Old2");
  // Saving keeps version 0 and does not raise it to 3, so a configuration behaves the same after
  // being loaded and saved. The fallback of -1 tells an absent key from a stored 0.
  EXPECT_EQ(store.ReadInteger("Old2", "Version", -1), 0);

  // a set of two templates survives write and read in another tool
  TTemplateFinder3* other = dynamic_cast<TTemplateFinder3*>(list.AddTool(1, "TTemplateFinder3", "TF3b"));
  ASSERT_TRUE(other);
  TTF3Template& a = Add(Texture(12, 16, 1), "A", {6, 8});
  // The corner values differ from each other, so exchanged rows and columns or exchanged corners
  // would show up after reading.
  a.Angle = 12.5f, a.ClipActive = true, a.Clip = {{1, 2}, {10, 14}}, a.SubActive = true, a.Sub = {{3, 3}, {8, 9}};
  a.PolygonFit = true;
  a.Polygons->SetPoints(a.Polygons->Add(), {{1, 1}, {5, 1}, {5, 7}});
  // The name holds characters that XML reserves; they must be escaped on writing and restored on
  // reading.
  Add(Texture(9, 7, 2), "B & <C>", {4, 3}).Active = false;
  // No Commit comes before this, so WriteConfig itself must bring the edited set into what it
  // stores.
  tf->WriteConfig(store, "New");
  other->ReadConfig(store, "New");
  ASSERT_EQ(other->Templates.size(), 2u);
  const TTF3Template& r = other->Templates[0];
  EXPECT_EQ(r.Name, "A");
  EXPECT_FLOAT_EQ(r.Angle, 12.5f);
  EXPECT_TRUE(r.ClipActive);
  EXPECT_EQ(r.Clip.max.y, 14);
  EXPECT_EQ(r.Sub.min.x, 3);
  EXPECT_TRUE(r.PolygonFit);
  ASSERT_EQ(r.Polygons->Count(), 1);
  EXPECT_EQ(r.Polygons->GetPoints(0).size(), 3u);
  // An infinity norm of 0 means that no pixel differs at all.
  EXPECT_EQ(cv::norm(MatOf(r.Image.Get()), MatOf(tf->Templates[0].Image.Get()), cv::NORM_INF), 0);
  EXPECT_EQ(other->Templates[1].Name, "B & <C>");
  EXPECT_FALSE(other->Templates[1].Active);
  EXPECT_EQ(other->Version, 3);
  EXPECT_TRUE(other->IncludeTemplateAngle);
}

TEST_F(TemplateFinder3Test, MissingTemplateKeysTakeTheirDefaults) {
  // Height 30, Width 40, no clip or sub keys, an escaped polygon text
  Add(Texture(30, 40, 3), "T", {0, 0});
  tf->WriteTemplates();
  // Edits through v change the tool's document. ReadTemplates gets to see them once the document's
  // XML is put into the VrkXML setting, as done further down.
  IVrk2& v = tf->Document().Vrk();
  // Height and Width stay in the document, as the default rectangles are worked out from them.
  for (const char* key : {"ClipTop", "ClipLeft", "ClipBottom", "ClipRight", "SubTop", "SubLeft", "SubBottom", "SubRight"})
    v.DeleteProperty("Template0", key);
  TXPolygonList list2;
  list2.SetPoints(list2.Add(), {{1, 2}, {3, 4}});
  std::string text = list2.SaveToText();
  // Searching on from p is enough to move forward: the text put in at p contains no angle bracket,
  // so the next find lands behind it.
  for (size_t p = text.find('<'); p != std::string::npos; p = text.find('<', p)) text.replace(p, 1, "_LT_");
  for (size_t p = text.find('>'); p != std::string::npos; p = text.find('>', p)) text.replace(p, 1, "_GT_");
  v.SetText("Template0", "PolygonList", text);
  tf->SetText("VrkXML", tf->Document().GetXml());
  ASSERT_TRUE(tf->ReadTemplates(true));
  const TTF3Template& t = tf->Templates[0];
  // The default lies around the middle third: rows 10 to 21 of 30 and columns 13 to 27 of 40. The
  // sides differ in length, so a mix-up of height and width would fail here. The sub rectangle
  // gets the same lower right column, 27.
  EXPECT_EQ(t.Clip.min.x, 10);
  EXPECT_EQ(t.Clip.min.y, 13);
  EXPECT_EQ(t.Clip.max.x, 21);
  EXPECT_EQ(t.Clip.max.y, 27);
  EXPECT_EQ(t.Sub.max.y, 27);
  ASSERT_EQ(t.Polygons->Count(), 1);
  EXPECT_FLOAT_EQ(t.Polygons->GetPoints(0)[1].y, 4);
  EXPECT_TRUE(t.Image);
  // without its pixel-format key a picture is not read; the other one still is
  tf->WriteTemplates();
  v.DeleteProperty("Template0", "PixelFormat");
  tf->SetText("VrkXML", tf->Document().GetXml());
  ASSERT_TRUE(tf->ReadTemplates(true));
  // The image and its mask are read independently: losing the image's format leaves the image
  // empty, yet the mask is loaded and ReadTemplates still reports success.
  EXPECT_FALSE(tf->Templates[0].Image);
  EXPECT_TRUE(tf->Templates[0].Mask);
}

// A stored template whose mask is damaged keeps its image, has no mask and no levels, and
// saving the set again writes it the same way: no mask is made up for it.
TEST_F(TemplateFinder3Test, ADamagedMaskStaysMissingThroughASave) {
  Add(Texture(12, 16, 5), "T", {6, 8});
  // An undamaged neighbour, to show that the fault in one template does not spread to the next.
  Add(Texture(10, 10, 6), "U", {5, 5});
  tf->WriteTemplates();
  IVrk2& v = tf->Document().Vrk();
  // 99 stands for a format that the reader does not accept. The mask's pixel data itself stays in
  // place.
  v.SetInteger("Template0", "MaskPixelFormat", 99);
  tf->SetText("VrkXML", tf->Document().GetXml());
  // The first pass reads the damaged document, the second reads what the first one saved. A mask
  // invented on saving would therefore appear in the second pass.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(tf->ReadTemplates(true)) << pass;
    ASSERT_EQ(tf->Templates.size(), 2u);
    const TTF3Template& t = tf->Templates[0];
    ASSERT_TRUE(t.Image) << pass;
    EXPECT_EQ(MatrRows(t.Image.Get()), 12);
    EXPECT_FALSE(t.Mask) << pass;
    // Both forms of "nothing prepared" are accepted: no sizes at all, or a first size without
    // angles.
    EXPECT_TRUE(t.Levels.empty() || t.Levels[0].empty()) << pass;
    EXPECT_TRUE(tf->Templates[1].Mask) << pass;
    tf->WriteTemplates();
    EXPECT_TRUE(v.PropertyExists("Template0", "Bitmap")) << pass;
    EXPECT_FALSE(v.PropertyExists("Template0", "MaskBitmap")) << pass;
    // The height still follows from the image, which is stored without its mask.
    EXPECT_EQ(v.GetInteger("Template0", "Height"), 12) << pass;
    EXPECT_TRUE(v.PropertyExists("Template1", "MaskBitmap")) << pass;
  }
}

TEST_F(TemplateFinder3Test, LevelsFollowTheSteps) {
  Add(Texture(10, 10, 4), "T", {5, 5});
  tf->SetParam("EnableRotate", 1);
  tf->SetParam("EnableSize", 1);
  Commit();
  // Levels are indexed by size first and angle second. Three sizes end at 110 percent, and 36
  // angles run in steps of 10 up to 350, the last one that fits below the default MaxAngle of 359.
  ASSERT_EQ(tf->Templates[0].Levels.size(), 3u);
  ASSERT_EQ(tf->Templates[0].Levels[0].size(), 36u);
  EXPECT_FLOAT_EQ(tf->Templates[0].Levels[2][35].Angle, 350);
  EXPECT_FLOAT_EQ(tf->Templates[0].Levels[2][0].Size, 110);
  // factor 4 on 10 × 10: coarse 2 × 2; rotation off, factor 1: copies
  tf->SetParam("EnableRotate", 0);
  tf->SetParam("EnableSize", 0);
  Commit();
  const TTF2Prepared& p = tf->Templates[0].Levels[0][0];
  EXPECT_EQ(MatrRows(p.Decimated.Get()), 2);
  tf->SetParam("Decimate", 0);
  Commit();
  // Fetched again because Commit has rebuilt the levels; p refers to an entry from before and must
  // not be used from here on.
  const TTF2Prepared& q = tf->Templates[0].Levels[0][0];
  EXPECT_EQ(cv::norm(MatOf(q.Decimated.Get()), MatOf(q.Full.Get()), cv::NORM_INF), 0);
  // a zero or reversed step: reported, one step, never beyond the levels
  tf->SetParam("EnableRotate", 1);
  // The number of steps comes from dividing the range by the step, so zero needs a case of its
  // own: a message, and a single angle.
  tf->SetParam("AngleStep", 0);
  Commit();
  EXPECT_TRUE(HasError("Angle step must not be zero"));
  EXPECT_EQ(tf->Templates[0].Levels[0].size(), 1u);
  // A negative step with the limits reversed counts downwards: 20, 10, 0, which makes three
  // levels.
  tf->SetParam("AngleStep", -10);
  tf->SetParam("MinAngle", 20);
  tf->SetParam("MaxAngle", 0);
  Commit();
  EXPECT_EQ(tf->Templates[0].Levels[0].size(), 3u);
  cv::Mat img = Background(40, 40, 5);
  EXPECT_FALSE(Run(Image(img)));  // nothing there, no crash
}

TEST_F(TemplateFinder3Test, LargeFactorsAverageAHundredSamplesASide) {
  // rows 2, 5, 8, … bright: the offsets 150·n div 100 never land on them
  cv::Mat stripes(300, 300, CV_8U, cv::Scalar(0));
  // Sampling at 150·n div 100 visits the offsets 0, 1, 3, 4, 6, 7 and so on, which leave remainder
  // 0 or 1 when divided by 3. Bright rows have remainder 2. The second block starts at 150, a
  // multiple of 3, so the same holds there.
  for (int r = 2; r < stripes.rows; r += 3) stripes.row(r).setTo(255);
  Add(stripes, "S", {150, 150});
  tf->SetParam("DecimateFactor", 150);
  Commit();
  const TTF2Prepared& p = tf->Templates[0].Levels[0][0];
  ASSERT_EQ(MatrRows(p.Decimated.Get()), 2);
  // An average over all 150 rows of a block would give about a third of 255 instead of 0, so this
  // tells sampling from full averaging.
  EXPECT_EQ(cv::countNonZero(MatOf(p.Decimated.Get())), 0);
  // up to a hundred, the whole block
  tf->SetParam("DecimateFactor", 100);
  Commit();
  // The bright rows 2, 5, …, 98 make 33, and 33 · 255 / 100 = 84.15 is stored as 84. Block 0 is
  // checked on purpose: the block of rows 200 to 299 holds 34 bright rows and comes out higher.
  EXPECT_EQ(MatOf(tf->Templates[0].Levels[0][0].Decimated.Get()).at<uint8_t>(0, 0), 84);  // 33 of 100 rows
}

struct TPose {
  double angle, scale;
  int decimate;
  int threads;
};

// The template is the middle 31 × 31 of a larger patch; the scene holds the whole patch
// scaled by s and turned by the angle so that the template's pixel q lands at
// corner + R(s·q − c) + c, c the middle of the scaled template (as the levels are made).
XYf PastePatch(cv::Mat& img, const cv::Mat& big, int border, int n, XYi corner, double angle, double s, XYf q) {
  // The size must be cut off as the levels do it, otherwise the expected centre shifts: 1.1 · 31 =
  // 34.1 gives 34, and 0.9 · 31 = 27.9 gives 27.
  const int ns = static_cast<int>(std::trunc(s * n));
  // Pixel centres lie on whole numbers, so the middle of n pixels is (n − 1) / 2: 16.5 for 34
  // pixels and 13 for 27.
  const double cs = (ns - 1) / 2.0, a = angle * CV_PI / 180, ca = std::cos(a), sa = std::sin(a);
  // forward map in (row, column): dst = corner + cs + s·(src − border − cs/s)·Rot
  const double qc = border + cs / s;
  // OpenCV's (u = column, v = row): u' = s(ca·u + sa·v) + tu, v' = s(−sa·u + ca·v) + tv
  cv::Mat m = (cv::Mat_<double>(2, 3) << s * ca, s * sa, 0, -s * sa, s * ca, 0);
  // Here the axes change over: OpenCV's u is the column and so takes corner.y, while v is the row
  // and takes corner.x.
  const double u0 = corner.y + cs, v0 = corner.x + cs;
  // The shift is whatever is left after turning and scaling the point (qc, qc), so that this point
  // lands exactly on (u0, v0). At scale 1, qc = 20 + 15 = 35, the middle of the 71-pixel patch.
  m.at<double>(0, 2) = u0 - (s * ca * qc + s * sa * qc);
  m.at<double>(1, 2) = v0 - (-s * sa * qc + s * ca * qc);
  // Without WARP_INVERSE_MAP the matrix is taken as source to destination, as built above. The
  // transparent border leaves scene pixels outside the patch alone, so several patches can be
  // pasted one after another. Because the patch is wider than the template, the template's edge
  // pixels are interpolated from real texture, not from the background.
  cv::warpAffine(big, img, m, img.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  // Example for corner {37, 41} and q {15, 15}: scale 1.1 gives x = y = 0 and the result (53.5,
  // 57.5). Scale 0.9 gives 13.5 − 13 = 0.5, so at angle 0 the result is (50.5, 54.5).
  const double x = s * q.x - cs, y = s * q.y - cs;
  return {static_cast<float>(corner.x + cs + x * ca - y * sa), static_cast<float>(corner.y + cs + x * sa + y * ca)};
}

TEST_F(TemplateFinder3Test, FindsTurnedAndScaledTemplatesAtTheirPose) {
  // 71 = 20 + 31 + 20: a margin of 20 pixels surrounds the template on every side.
  const cv::Mat big = Texture(71, 71, 11);
  const cv::Mat t = big(cv::Rect(20, 20, 31, 31)).clone();
  // The angles are multiples of 10, the default step, and the scales match the three size levels,
  // so each pose has a level that fits it exactly.
  const TPose cases[] = {{30, 1.0, 1, 1}, {120, 1.0, 2, 0}, {250, 1.1, 1, 3}, {0, 0.9, 2, 1}, {-90, 1.0, 4, 0},
                         {170, 0.9, 3, 0}};
  for (const TPose& c : cases) {
    // Starting from an empty set keeps "part" at index 0 and its run counter free of earlier
    // cases.
    tf->ClearTemplates(true);
    Add(t, "part", {15, 15});
    tf->SetParam("EnableRotate", 1);
    tf->SetParam("MinAngle", -180);
    tf->SetParam("MaxAngle", 179);
    tf->SetParam("EnableSize", 1);
    tf->SetParam("Decimate", c.decimate > 1);
    tf->SetParam("DecimateFactor", c.decimate);
    tf->SetParam("NThreads", c.threads);
    tf->SetParam("AngleStartActive", 1);
    Commit();
    cv::Mat img = Background(110, 120, 21);
    const XYf want = PastePatch(img, big, 20, 31, {37, 41}, c.angle, c.scale, {15, 15});
    ASSERT_TRUE(Run(Image(img))) << c.angle << " " << S("StatusText");
    EXPECT_EQ(R("Count"), 1) << c.angle;
    // The search covers −180 to 179, so a pose of 250 is reported as −110.
    const double a = c.angle >= 180 ? c.angle - 360 : c.angle;
    EXPECT_FLOAT_EQ(R("Angle[1]"), a);
    // Sizes are reported in percent. Rounding removes the tiny error of 1.1 · 100 in floating
    // point.
    EXPECT_FLOAT_EQ(P("Size[1]").x, static_cast<float>(std::nearbyint(c.scale * 100)));
    // A perfect match scores 255; interpolating the turned patch costs a little, hence the lower
    // limit.
    EXPECT_GE(R("Score[1]"), 200) << c.angle;
    const XYf centre = P("MatchCenter[1]");
    // Some expected centres fall on half pixels, such as 53.5, so this tolerance demands a
    // position finer than whole pixels.
    EXPECT_NEAR(centre.x, want.x, 0.1) << c.angle;
    EXPECT_NEAR(centre.y, want.y, 0.1) << c.angle;
    EXPECT_EQ(S("Name[1]"), "part");
    // The child coordinate system has its origin at the best match, so the match centre maps to
    // zero in it.
    const XYf o = TransformXYf(centre, tf->ChildSystem);
    EXPECT_NEAR(o.x, 0, 1e-3);
    EXPECT_NEAR(o.y, 0, 1e-3);
    EXPECT_EQ(tf->Templates[0].Stats.RunBest, 1u);
  }
}

TEST_F(TemplateFinder3Test, OneAndAllThreadsGiveTheSameMatches) {
  const cv::Mat bigA = Texture(51, 51, 31), bigB = Texture(51, 51, 32);
  const cv::Mat a = bigA(cv::Rect(15, 15, 21, 21)).clone(), b = bigB(cv::Rect(15, 15, 21, 21)).clone();
  Add(a, "A", {10, 10});
  Add(b, "B", {10, 10});
  tf->SetParam("EnableRotate", 1);
  // The pasted angles 0, 60, 90 and 270 are multiples of 30, so this coarser step still meets each
  // of them.
  tf->SetParam("AngleStep", 30);
  tf->SetParam("Threshold", 120);
  tf->SetParam("DecimateFactor", 2);
  Commit();
  cv::Mat img = Background(120, 130, 33);
  PastePatch(img, bigA, 15, 21, {10, 10}, 0, 1, {10, 10});
  PastePatch(img, bigA, 15, 21, {60, 80}, 90, 1, {10, 10});
  PastePatch(img, bigB, 15, 21, {70, 15}, 60, 1, {10, 10});
  PastePatch(img, bigB, 15, 21, {15, 95}, 270, 1, {10, 10});
  std::vector<std::vector<TTemplateFinder3::TReported>> runs;
  // The single-threaded run comes first and serves as the reference for the others.
  for (int threads : {1, 0, 5}) {
    tf->SetParam("NThreads", threads);
    Run(Image(img));
    // Copied because the next Run replaces LastMatches.
    runs.push_back(tf->LastMatches);
    EXPECT_EQ(R("Count"), 4) << threads;
  }
  // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
  // required.
  EXPECT_EQ(TF3ThreadCount(0, 1000), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  // There are never more threads than work items, while an explicit 16 with 100 items is taken as
  // given.
  EXPECT_EQ(TF3ThreadCount(0, 1), 1);
  EXPECT_EQ(TF3ThreadCount(16, 100), 16);
  for (size_t k = 1; k < runs.size(); ++k) {
    ASSERT_EQ(runs[k].size(), runs[0].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
      const TTF3Record &x = runs[0][i].Record, &y = runs[k][i].Record;
      EXPECT_EQ(x.TemplateNumber, y.TemplateNumber);
      // Exact comparison of floating-point values is intended: how the work is split among threads
      // must influence neither the arithmetic nor the order of the matches.
      EXPECT_EQ(x.Score, y.Score);
      EXPECT_EQ(x.ResultCenter.x, y.ResultCenter.x);
      EXPECT_EQ(x.ResultCenter.y, y.ResultCenter.y);
      EXPECT_EQ(x.Angle, y.Angle);
    }
  }
}

// ---- worker routines ------------------------------------------------------------------

TTF2PreparedSet Level(const cv::Mat& t, int f) {
  // Prepares a template for one size, 100 percent, and one angle, 0, so the result sits at
  // set[0][0]. The mask of 255 includes every pixel, and f is the decimation factor.
  void* a = Arr(t);
  void* m = Arr(cv::Mat(t.rows, t.cols, CV_8U, cv::Scalar(255)));
  TTF2PreparedSet set = PrepareTF2Template(GlobalArrState, a, m, {100}, {0}, f, false, {});
  // Both inputs can go once the set is prepared, as callers go on to use only the set.
  kravik::_delArr(GlobalArrState, a);
  kravik::_delArr(GlobalArrState, m);
  return set;
}

TEST(TemplateFinder3Search, ScoresAgreeWithOpenCv) {
  // cv::Rect takes column, row, width, height: the cut has 10 rows and 12 columns and starts at
  // row 9, column 17, the position expected below.
  const cv::Mat img = Texture(40, 50, 41), t = img(cv::Rect(17, 9, 12, 10)).clone();
  cv::Mat expected;
  cv::matchTemplate(img, t, expected, cv::TM_CCOEFF_NORMED);
  void* image = Arr(img);
  // Both ways of treating the mask must give the same scores when the mask covers the whole
  // template.
  for (bool trueMask : {true, false}) {
    TTF3SearchSettings s;
    s.TrueMask = trueMask;
    // With the ratio check off, the score threshold is what decides which positions are kept.
    s.MinStdRatioActive = false;
    const TTF2PreparedSet set = Level(t, 1);
    const TTF2Prepared& p = set[0][0];
    bool tooSmall = false;
    const std::vector<TTF3Candidate> c = TF3MatchTemplateInImage(GlobalArrState, s, p.Full.Get(), p.FullMask.Get(), p.FullSpans,
                                                                 image, p.FullMasked, 250, nullptr, true, tooSmall);
    ASSERT_EQ(c.size(), 1u) << trueMask;
    EXPECT_EQ(c[0].Position.x, 9);
    EXPECT_EQ(c[0].Position.y, 17);
    EXPECT_EQ(c[0].Score, 255);
    // a few positions against the squared coefficient of OpenCV
    for (XYi q : {XYi{0, 0}, XYi{5, 30}, XYi{20, 3}}) {
      const double r = expected.at<float>(q.x, q.y);
      // The score is the squared coefficient scaled to 255, so 0.5 gives 63.75. Squaring loses the
      // sign, which is why negative coefficients are set to 0 separately.
      const double want = r > 0 ? 255 * r * r : 0;
      std::vector<TTF3Candidate> one;
      // A window exactly as large as the template leaves a single position, so the score of any
      // chosen place can be read, however low it is.
      void* win = Arr(img(cv::Rect(q.y, q.x, 12, 10)).clone());
      one = TF3MatchTemplateInImage(GlobalArrState, s, p.Full.Get(), p.FullMask.Get(), p.FullSpans, win, p.FullMasked, 0,
                                    nullptr, true, tooSmall);
      // Freed before the assertion, which would leave the function on failure.
      kravik::_delArr(GlobalArrState, win);
      ASSERT_EQ(one.size(), 1u);  // a template as large as the image: one position
      EXPECT_NEAR(one[0].Score, want, 1.0) << q.x << "," << q.y;
    }
  }
  // too small an image: the message flag, no candidate
  TTF3SearchSettings s;
  // 60 rows do not fit into the 40 rows of the image, although the 10 columns would. One side that
  // is too long is enough.
  const TTF2PreparedSet big = Level(Texture(60, 10, 42), 1);
  bool tooSmall = false;
  EXPECT_TRUE(TF3MatchTemplateInImage(GlobalArrState, s, big[0][0].Full.Get(), big[0][0].FullMask.Get(), big[0][0].FullSpans,
                                      image, 0, 10, nullptr, true, tooSmall)
                  .empty());
  EXPECT_TRUE(tooSmall);
  kravik::_delArr(GlobalArrState, image);
}

TEST(TemplateFinder3Search, NegativeCorrelationScoresZeroButItsSubScoreCounts) {
  const cv::Mat t = Texture(12, 12, 43);
  // The inverted picture has a correlation of exactly −1 with the template.
  cv::Mat inv = 255 - t;
  void* image = Arr(inv);
  const TTF2PreparedSet set = Level(t, 1);
  const TTF2Prepared& p = set[0][0];
  TTF3SearchSettings s;
  bool tooSmall = false;
  // The threshold of 0 keeps the candidate despite its score of 0, so that the score can be looked
  // at.
  const std::vector<TTF3Candidate> c = TF3MatchTemplateInImage(GlobalArrState, s, p.Full.Get(), p.FullMask.Get(), p.FullSpans,
                                                               image, 0, 0, nullptr, true, tooSmall);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].Score, 0);
  std::vector<XYf> pts;
  for (int i = 2; i < 9; ++i)
    for (int j = 2; j < 9; ++j) pts.push_back({static_cast<float>(i), static_cast<float>(j)});
  // The sub score ignores the sign: the same inverted picture that scores 0 above reaches nearly
  // 255 over these 49 points.
  EXPECT_GE(TF3SubTemplateScore(p.Full.Get(), image, pts, {0, 0}), 250);
  // With no points there is nothing to correlate, and the score is 0.
  EXPECT_EQ(TF3SubTemplateScore(p.Full.Get(), image, {}, {0, 0}), 0);
  kravik::_delArr(GlobalArrState, image);
}

// An error of the coarse position in full-size pixels. In the cases below neither part exceeds the
// factor, which is the farthest the rematch has to reach.
struct TRematchCase {
  int factor;
  int dx, dy;  // true offset from factor × the coarse position
};

TEST(TemplateFinder3Search, RematchWindowIsSymmetricAboutTheCoarsePosition) {
  const cv::Mat img = Texture(80, 80, 44);
  // Far enough from the border that a start up to 9 pixels off still leaves the 16-pixel template
  // inside the 80 × 80 picture.
  const XYi at{40, 36};
  const cv::Mat t = img(cv::Rect(at.y, at.x, 16, 16)).clone();
  void* image = Arr(img);
  const TRematchCase cases[] = {{4, 4, 4}, {4, -4, -4}, {4, 3, -3}, {2, 2, -2}, {9, 9, -9}, {9, -8, 7}, {4, 4, -1}};
  for (const TRematchCase& c : cases) {
    const TTF2PreparedSet set = Level(t, 1);
    const TTF2Prepared& p = set[0][0];
    TTF3SearchSettings s;
    TTF3Candidate coarse;
    // Coarse positions may be fractions: for factor 9 and dx 9 this is 31 / 9 = 3.44, which scales
    // back to row 31, nine rows short of the true 40.
    coarse.Position = {static_cast<float>(at.x - c.dx) / c.factor, static_cast<float>(at.y - c.dy) / c.factor};
    // the coarse position is exact so the true one lies at the offset asked for
    ASSERT_EQ(std::nearbyint(coarse.Position.x * c.factor), at.x - c.dx);
    const std::vector<TTF3Candidate> r =
        TF3RematchTemplate(GlobalArrState, s, {coarse}, c.factor, p.Full.Get(), p.FullMask.Get(), p.FullSpans, image,
                           p.FullMasked, 200, nullptr);
    ASSERT_EQ(r.size(), 1u) << c.factor << " " << c.dx << " " << c.dy;
    EXPECT_EQ(r[0].Position.x, at.x) << c.factor << " " << c.dx;
    EXPECT_EQ(r[0].Position.y, at.y) << c.factor << " " << c.dy;
    EXPECT_EQ(r[0].Score, 255);
  }
  // RematchPercent small: only the scaled position itself
  TTF3SearchSettings s;
  s.RematchPercent = 10;
  const TTF2PreparedSet set = Level(t, 1);
  TTF3Candidate coarse;
  // The first cases recover even four pixels at factor 4 with the default settings, so the empty
  // result here is due to the reduced window.
  coarse.Position = {9.5f, 9};  // 38, 36: two rows off
  EXPECT_TRUE(TF3RematchTemplate(GlobalArrState, s, {coarse}, 4, set[0][0].Full.Get(), set[0][0].FullMask.Get(),
                                 set[0][0].FullSpans, image, 0, 250, nullptr)
                  .empty());
  kravik::_delArr(GlobalArrState, image);
}

// Callbacks running at this moment, the highest number ever seen running together, and the total
// of finished calls.
std::atomic<int> gInside{0}, gMostInside{0}, gCalls{0};
void CountingErr(kravik::ArrState, const char*) {
  const int n = ++gInside;
  gMostInside = std::max(gMostInside.load(), n);
  // Holding the callback open for a while makes an overlap very likely to be seen if calls were
  // not kept apart.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  ++gCalls;
  --gInside;
}
// Passes on to the same counters, so a log call overlapping an error call would be noticed too.
void CountingLog(const char* text) { CountingErr(nullptr, text); }

TEST(TemplateFinder3Search, WorkersReportOneAtATime) {
  std::vector<std::thread> threads;
  for (int k = 0; k < 6; ++k)
    threads.emplace_back([] {
      // Each thread has a state of its own; what the threads share are the two callback functions,
      // which TF3ShareCallbacks must let in one at a time.
      kravik::ArrState s = kravik::newArrState(0, 0, 0);
      TF3ShareCallbacks(s, CountingLog, CountingErr);
      for (int i = 0; i < 10; ++i) {
        s->errFunc(s, "error");
        s->logFunc("log");
      }
      kravik::delArrState(s, nullptr);
    });
  // Joining comes before the counters are read, so that every call is included: 6 threads · 10
  // rounds · 2 calls = 120.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(gCalls, 120);
  EXPECT_EQ(gMostInside, 1);
}

// ---- results and selection ------------------------------------------------------------

TEST_F(TemplateFinder3Test, SelectionCountsAndNoMatchMarker) {
  const cv::Mat t = Texture(15, 15, 51);
  Add(t, "T", {7, 7});
  tf->SetParam("Decimate", 0);
  tf->SetParam("Threshold", 200);
  tf->SetParam("NamesResult", 1);
  tf->SetText("NamesSeparator", ";");
  Commit();
  cv::Mat img = Background(60, 120, 52, 3);
  // The copies start at columns 2, 21, 40, 59, 78 and 97 with gaps of 4 pixels. Their centres lie
  // in row 27 at columns 9, 28, 47, 66, 85 and 104.
  for (int k = 0; k < 6; ++k) t.copyTo(img(cv::Rect(2 + 19 * k, 20, 15, 15)));
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 6);
  EXPECT_EQ(S("AllNames"), "T;T;T;T;T;T");
  XYfArr centers;
  bool valid = false;
  ASSERT_TRUE(tf->GetXYArrayValue("AllCenters", centers, valid));
  EXPECT_EQ(centers.size(), 6u);
  // sorted by x position, then capped to 4 without keeping the strongest
  tf->SetParam("SortOrder", 2);
  // With KeepStrongest off the cap follows the sort order, so the four leftmost copies stay, with
  // centres at columns 9 to 66.
  tf->SetParam("KeepStrongest", 0);
  tf->SetParam("MaxCountActive", 1);
  tf->SetParam("MaxCount", 4);
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 4);
  EXPECT_NEAR(P("MatchCenter[1]").y, 2 + 7, 0.1);
  EXPECT_NEAR(P("MatchCenter[4]").y, 2 + 3 * 19 + 7, 0.1);
  // a centre limit and the minimum distance
  tf->SetParam("MaxCountActive", 0);
  tf->SetParam("MaxCenterYActive", 1);
  // Of the centre columns, 9, 28 and 47 are within 50, and 66 is the first one beyond it.
  tf->SetParam("MaxCenterY", 50);
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 3);
  tf->SetParam("MaxCenterYActive", 0);
  tf->SetParam("MinDistActive", 1);
  // Neighbours are 19 apart and copies two places apart 38, so no two neighbours can both stay: 9,
  // 47 and 85 remain, for instance.
  tf->SetParam("MinDist", 30);
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_EQ(R("Count"), 3);
  // nothing there: count 0, the tool fails unless FailIfNone is off
  cv::Mat empty = Background(60, 120, 53);
  EXPECT_FALSE(Run(Image(empty)));
  EXPECT_EQ(R("Count"), 0);
  tf->SetParam("FailIfNone", 0);
  EXPECT_TRUE(Run(Image(empty)));
}

TEST_F(TemplateFinder3Test, SubImageCheckAndAngleRange) {
  const cv::Mat t = Texture(20, 20, 61);
  TTF3Template& rec = Add(t, "T", {10, 10});
  rec.SubActive = true;
  rec.Sub = {{5, 5}, {15, 15}};
  rec.SubThreshold = 200;
  // The template's own angle is added to the turn found. The scene is not turned, so 0 + 100 is
  // reported.
  rec.Angle = 100;
  tf->SetParam("Decimate", 0);
  Commit();
  cv::Mat img = Background(50, 50, 62);
  t.copyTo(img(cv::Rect(20, 10, 20, 20)));
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_GE(R("SubScore[1]"), 250);
  EXPECT_FLOAT_EQ(R("Angle[1]"), 100);
  tf->SetParam("AngleStartActive", 1);
  tf->SetParam("AngleAddActive", 1);  // 100 + 180 = 280 → −80 in [−180, 180)
  ASSERT_TRUE(Run(Image(img)));
  EXPECT_FLOAT_EQ(R("Angle[1]"), -80);
  // inverted: a sub score above the threshold drops the match
  tf->Templates[0].InvSubThreshold = true;
  Commit();
  EXPECT_FALSE(Run(Image(img)));
}

// ---- polygon fit ----------------------------------------------------------------------

using tscene::SquareScene;

TEST_F(TemplateFinder3Test, PolygonFitRefinesThePoseOnADrawnOutline) {
  const cv::Mat t = SquareScene(50, 50, 10, 10);
  TTF3Template& rec = Add(t, "square", {24.5f, 24.5f});
  rec.PolygonFit = true;
  // Pixel 10 covers 9.5 to 10.5, so a square of 30 pixels starting there has its edges at 9.5 and
  // 39.5. ClosedPolygons below joins the last corner to the first and so gives the fourth side.
  rec.Polygons->SetPoints(rec.Polygons->Add(), {{9.5f, 9.5f}, {9.5f, 39.5f}, {39.5f, 39.5f}, {39.5f, 9.5f}});
  tf->SetParam("Decimate", 0);
  tf->SetParam("ClosedPolygons", 1);
  tf->SetParam("TraceStart", -4);
  tf->SetParam("TraceStop", 4);
  tf->SetParam("TraceStep", 0.1);
  tf->SetParam("EdgeThreshold", 2);
  tf->SetParam("SmoothBase", 11);  // a profile sampled every 0.1 pixel, smoothed over about a pixel
  tf->SetParam("SmoothCount", 2);
  tf->SetParam("AngleStartActive", 1);
  tf->SetParam("StepLength", 3);
  tf->SetParam("EdgeMatchCount", 4);
  tf->SetParam("Threshold", 150);
  Commit();
  // Offsets by parts of a pixel, so that the template search can at best come close and the
  // polygon fit has to supply the rest.
  struct {
    double dr, dc;
  } cases[] = {{0.375, -0.25}, {-0.5, 0.375}, {0.125, 0.5}};
  for (const auto& c : cases) {
    cv::Mat img = SquareScene(90, 100, 30 + c.dr, 40 + c.dc);
    ASSERT_TRUE(Run(Image(img))) << S("StatusText");
    EXPECT_EQ(R("PolygonMatchOK[1]"), 1);
    EXPECT_GE(R("PolygonMatchPercent[1]"), 90);
    const XYf centre = P("MatchCenter[1]");
    // 14.5 is the distance from the square's start to its centre, 24.5 − 10. For the first case
    // the expected row is 30.375 + 14.5 = 44.875.
    EXPECT_NEAR(centre.x, 30 + c.dr + 14.5, 0.1) << c.dr;
    EXPECT_NEAR(centre.y, 40 + c.dc + 14.5, 0.1) << c.dc;
    EXPECT_NEAR(R("Angle[1]"), 0, 0.2);
    ASSERT_FALSE(tf->LastMatches.empty());
    EXPECT_EQ(tf->LastMatches[0].Record.Polygon.size(), 1u);
    EXPECT_FALSE(tf->LastMatches[0].Record.MatchedPoints.empty());
  }
  // a polygon without a path: the message, and with MustMatch no accepted match
  tf->Templates[0].Polygons->SetPoints(0, {{3, 3}});
  Commit();
  cv::Mat img = SquareScene(90, 100, 30, 40);
  EXPECT_FALSE(Run(Image(img)));
  EXPECT_EQ(S("StatusText"), "MakeWalks: Path description error");
  // With MustMatch the failed fit removes the match altogether, so it is not counted among the
  // rejected ones either.
  EXPECT_EQ(R("NonAcceptCount"), 0);
  // without MustMatch the match stays, its score blended with a fit of 0 %: a low match
  tf->SetParam("MustMatch", 0);
  EXPECT_FALSE(Run(Image(img)));
  EXPECT_EQ(R("NonAcceptCount"), 1);
  ASSERT_EQ(tf->LastMatches.size(), 1u);
  EXPECT_FALSE(tf->LastMatches[0].Record.PolygonMatchOK);
  // The template score keeps a weight of a quarter and the failed fit adds nothing: 0.25 · 255 =
  // 63.75. That is below the threshold of 150, which makes it a rejected match and Run return
  // false.
  EXPECT_NEAR(tf->LastMatches[0].Record.Score, 0.25 * 255, 1);
}

// A chart that keeps what the tool sends it.
struct TRecordingChart : ITF3SampleChart {
  struct TProfile {
    std::vector<float> Values;
    std::string Title;
    double Scale;
  };
  // These counts go on over several runs, while Profiles is emptied by each ClearSeries and holds
  // the latest run only. A ThresholdMode of −1 means that no threshold has arrived yet.
  int Clears = 0, Thresholds = 0, ThresholdMode = -1;
  double Threshold = 0;
  std::string Caption;
  std::vector<TProfile> Profiles;
  void ClearSeries() override { ++Clears, Profiles.clear(); }
  void SetCaption(const std::string& c) override { Caption = c; }
  // The values are copied, so they can be examined after Run has returned.
  void AddProfile(const std::vector<float>& v, const std::string& t, double scale) override {
    Profiles.push_back({v, t, scale});
  }
  void SetThreshold(int mode, double t) override { ++Thresholds, ThresholdMode = mode, Threshold = t; }
};

// The best match's trace-line profiles reach an attached chart: the lines chosen by the
// sample mode, each the differentiated profile of the square's edge, with the threshold.
TEST_F(TemplateFinder3Test, TraceLineProfilesOfTheBestMatchReachTheChart) {
  const cv::Mat t = SquareScene(50, 50, 10, 10);
  TTF3Template& rec = Add(t, "square", {24.5f, 24.5f});
  rec.PolygonFit = true;
  // from the middle of a side, so that the sampled lines lie clear of the corners
  rec.Polygons->SetPoints(rec.Polygons->Add(),
                          {{9.5f, 24.5f}, {9.5f, 39.5f}, {39.5f, 39.5f}, {39.5f, 9.5f}, {9.5f, 9.5f}});
  tf->SetParam("Decimate", 0);
  tf->SetParam("ClosedPolygons", 1);
  tf->SetParam("UseTraceLineCount", 1);
  // The outline is 4 · 30 = 120 pixels long, so 16 lines stand roughly 7.5 pixels apart.
  tf->SetParam("TraceLines", 16);
  tf->SetParam("TraceStart", -4);
  tf->SetParam("TraceStop", 4);
  tf->SetParam("TraceStep", 0.1);
  tf->SetParam("EdgeThreshold", 2);
  tf->SetParam("SmoothBase", 11);
  tf->SetParam("SmoothCount", 2);
  tf->SetParam("AngleStartActive", 1);
  tf->SetParam("EdgeMatchCount", 3);
  tf->SetParam("Threshold", 150);
  tf->SetText("Selection", "2 4-5 9 17");
  Commit();
  void* img = Image(SquareScene(90, 100, 30.25, 40.5));

  // no chart: nothing is recorded
  ASSERT_TRUE(Run(img)) << S("StatusText");
  ASSERT_FALSE(tf->LastMatches.empty());
  EXPECT_TRUE(tf->LastMatches[0].Record.Samples.empty());

  TRecordingChart chart;
  tf->SampleChart = &chart;
  struct {
    int mode;
    std::vector<std::string> titles;
  } cases[] = {{0, {"Middle trace line"}},
               {1, {"First trace line", "Middle trace line", "Last trace line"}},
               {2, {"Trace line 2", "Trace line 4", "Trace line 5", "Trace line 9"}}};
  for (const auto& c : cases) {
    tf->SetParam("SampleMode", c.mode);
    // Remembered to show that one run clears the chart exactly once.
    const int clears = chart.Clears;
    ASSERT_TRUE(Run(img)) << S("StatusText");
    EXPECT_EQ(chart.Clears, clears + 1);
    EXPECT_EQ(chart.Caption, "Best match trace line samples, polygon 1");
    ASSERT_EQ(chart.Profiles.size(), c.titles.size()) << c.mode;
    for (size_t k = 0; k < c.titles.size(); ++k) {
      const auto& p = chart.Profiles[k];
      EXPECT_EQ(p.Title, c.titles[k]);
      EXPECT_DOUBLE_EQ(p.Scale, 1.0);  // differentiation over one sample
      // 81 samples over 8 pixels, less two smoothing windows of 11 and one difference: 60
      ASSERT_EQ(p.Values.size(), 60u) << p.Title;
      // one step of 160 grey values across the line, its peak in the middle (the fitted edge)
      double sum = 0;
      size_t peak = 0;
      for (size_t i = 0; i < p.Values.size(); ++i) {
        // Adding up differences gives the last level minus the first, so the total is the height
        // of the edge however much it was smoothed.
        sum += p.Values[i];
        if (std::fabs(p.Values[i]) > std::fabs(p.Values[peak])) peak = i;
      }
      EXPECT_NEAR(std::fabs(sum), 160, 8) << p.Title;
      // A trace step is 0.1 pixel, so 3 samples allow the edge to lie 0.3 pixel from the fitted
      // line.
      EXPECT_NEAR(static_cast<double>(peak), 30, 3) << p.Title;
      EXPECT_GT(std::fabs(p.Values[peak]), 5 * std::fabs(p.Values.front()) + 2) << p.Title;
    }
    EXPECT_EQ(chart.ThresholdMode, 3);  // peaks of both polarities
    EXPECT_FLOAT_EQ(static_cast<float>(chart.Threshold), 2);
  }
  // the threshold line follows the polarity (the lines run from the bright inside out: light
  // to dark)
  tf->SetParam("SampleMode", 0);
  ASSERT_LT(chart.Profiles.back().Values[30], 0);
  tf->SetParam("Polarity", 1);
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(chart.ThresholdMode, 0);  // negative peaks only
  EXPECT_EQ(chart.Profiles.size(), 1u);
  tf->SetParam("Polarity", 0);
  // another polygon number: the caption names it, and there is no such polygon to sample
  tf->SetParam("PolygonNumber", 2);
  // The polygon number concerns the display, so the search succeeds even though polygon 2 does not
  // exist.
  ASSERT_TRUE(Run(img));
  EXPECT_EQ(chart.Caption, "Best match trace line samples, polygon 2");
  EXPECT_TRUE(chart.Profiles.empty());
  // a template without the polygon fit sends no profiles and no threshold
  tf->SetParam("PolygonNumber", 1);
  tf->Templates[0].PolygonFit = false;
  Commit();
  // Threshold and ThresholdMode keep their last values, so it takes the call count to show that no
  // further threshold was sent.
  const int thresholds = chart.Thresholds;
  ASSERT_TRUE(Run(img));
  EXPECT_TRUE(chart.Profiles.empty());
  EXPECT_EQ(chart.Thresholds, thresholds);
  // The tool belongs to the fixture and outlives the local chart, so the pointer is taken back
  // before the chart goes.
  tf->SampleChart = nullptr;
}

// ---- commands -------------------------------------------------------------------------

TEST_F(TemplateFinder3Test, TeachListSwitchAndDeleteByCommand) {
  cv::Mat img = Texture(60, 80, 71);
  std::string answer;
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;INDEX=1;VALUE={(10;10)(10;29)(29;29)(29;10)}"));
  EXPECT_TRUE(HasError("ERROR: No resampled picture available"));
  // There is no template to find yet. The run is needed for the picture it leaves behind, from
  // which the commands teach.
  Run(Image(img));
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;INDEX=1;VALUE=(1;2)"));
  EXPECT_TRUE(HasError("ERROR: Invalid rectangle specified"));
  // Rows up to 70 and columns up to 90 go beyond the picture's 60 rows and 80 columns.
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;INDEX=1;VALUE={(50;70)(50;90)(70;90)(70;70)}"));
  EXPECT_TRUE(HasError("ERROR: Rectangle outside ROI"));
  EXPECT_EQ(tf->Templates.size(), 0u);
  // index 1 on an empty set creates template 1 with an empty name
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;INDEX=1;VALUE={(10;10)(10;29)(29;29)(29;10)}"));
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_EQ(tf->Templates[0].Name, "");
  const cv::Mat taught = MatOf(tf->Templates[0].Image.Get());
  // The corners belong to the rectangle: 10 to 29 makes 20 pixels.
  ASSERT_EQ(taught.rows, 20);
  EXPECT_EQ(cv::norm(taught, img(cv::Rect(10, 10, 20, 20)), cv::NORM_INF), 0);
  // Taught templates get their centre at half their size, 20 / 2 = 10, and a sub rectangle that
  // leaves out a fifth on each side, 4 to 16.
  EXPECT_FLOAT_EQ(tf->Templates[0].Center.x, 10);
  EXPECT_EQ(tf->Templates[0].Sub.min.x, 4);
  EXPECT_EQ(tf->Templates[0].Sub.max.x, 16);
  // index 7 appends one; a name teaches or replaces
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;INDEX=7;VALUE={(30;40)(30;49)(39;49)(39;40)}"));
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=say \"hi\";VALUE={(5;5)(5;14)(14;14)(14;5)}"));
  // Set by hand to show that teaching the same name again replaces the picture, from 10 to 20
  // rows, but keeps angle and statistics.
  tf->Templates[2].Angle = 33;
  tf->Templates[2].Stats.TotalBest = 5;
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=say \"hi\";VALUE={(5;5)(5;24)(24;24)(24;5)}"));
  ASSERT_EQ(tf->Templates.size(), 3u);
  EXPECT_FLOAT_EQ(tf->Templates[2].Angle, 33);
  EXPECT_EQ(tf->Templates[2].Stats.TotalBest, 5u);
  EXPECT_EQ(MatrRows(tf->Templates[2].Image.Get()), 20);
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", answer));
  // The comma after the last entry keeps the answer a tuple in Python even with a single template;
  // without it, the brackets would merely enclose a string.
  EXPECT_EQ(answer, "(\"\",\"\",'say \"hi\"',)");  // Python string literals
  if (test::HavePython3()) {
    // whatever a name holds, a script's ast.literal_eval gives it back exactly
    const std::vector<std::string> names = {"say \"hi\"", "ends\\", "a,b", "it's \"both\"", "\xc3\xa9t\xc3\xa9",
                                            "'); import os #"};
    for (size_t i = 0; i < 3; ++i) tf->Templates[i].Name = names[i];
    ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", answer));
    std::vector<std::string> back;
    ASSERT_TRUE(test::LiteralEvalStrings(answer, back)) << answer;
    EXPECT_EQ(back, std::vector<std::string>(names.begin(), names.begin() + 3));
    for (size_t i = 0; i < 3; ++i) tf->Templates[i].Name = names[i + 3];
    ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", answer));
    ASSERT_TRUE(test::LiteralEvalStrings(answer, back)) << answer;
    EXPECT_EQ(back, std::vector<std::string>(names.begin() + 3, names.end()));
  }
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATECOUNT", answer));
  EXPECT_EQ(answer, "3");
  tf->Templates[0].Name = "A";
  tf->Templates[1].Name = "A";
  // UNIQUE switches off every template of another name. Both templates called A go on, and the
  // third goes off.
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=A;ACTIVE=1;UNIQUE=1"));
  ASSERT_TRUE(Cmd("GET;OBJECT=ACTIVE", answer));
  EXPECT_EQ(answer, "(1,1,0,)");
  errors.clear();
  EXPECT_FALSE(Cmd("DELETE;OBJECT=TEMPLATE;NAME=nobody"));
  ASSERT_TRUE(Cmd("DELETE;OBJECT=TEMPLATE;NAME=A"));
  ASSERT_EQ(tf->Templates.size(), 1u);
  // Angle 33 identifies the survivor: deleting by name removed both templates called A.
  EXPECT_FLOAT_EQ(tf->Templates[0].Angle, 33);
  ASSERT_TRUE(Cmd("DELETEALL"));
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATECOUNT", answer));
  EXPECT_EQ(answer, "0");
  EXPECT_EQ(tf->InspectionCount, 0u);
  // the search area
  ASSERT_TRUE(Cmd("SET;OBJECT=ROI;VALUE=30,40,20,10"));
  EXPECT_FLOAT_EQ(tf->F("Center.X"), 30);
  EXPECT_FLOAT_EQ(tf->F("DX"), 10);
  ASSERT_TRUE(Cmd("GET;OBJECT=CENTER", answer));
  EXPECT_EQ(answer, "((30,40),0)");
}

TEST_F(TemplateFinder3Test, TemplateFilesRoundTripAndBadFilesChangeNothing) {
  const std::string path = TempPath("set.xml"), bad = TempPath("bad.xml"), missing = TempPath("none.xml");
  // files named by commands are taken inside the configuration's folder
  list.BasePath = std::filesystem::temp_directory_path().string();
  auto name = [](const std::string& p) { return std::filesystem::path(p).filename().string(); };
  Add(Texture(14, 18, 81), "one", {7, 9});
  Add(Texture(10, 10, 82), "two", {5, 5});
  Commit();
  // Statistics belong to the tool that ran the search; the tool that loads the file must start
  // again at 0.
  tf->Templates[0].Stats.TotalMatches = 9;
  { std::ofstream(path) << "old set"; }
  // a save that fails part-way keeps the old file whole
  EXPECT_FALSE(test::SucceedsWithFileLimit(512, [&] { return Cmd("SAVE;OBJECT=TEMPLATEFILE;NAME=" + name(path)); }));
  {
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "old set");
  }
  ASSERT_TRUE(Cmd("SAVE;OBJECT=TEMPLATEFILE;NAME=" + name(path)));
  EXPECT_EQ(tf->LoadedTemplateFile, name(path));
  TTemplateFinder3* other = dynamic_cast<TTemplateFinder3*>(list.AddTool(1, "TTemplateFinder3", "TF3b"));
  TZylCmd load("LOAD;OBJECT=TEMPLATEFILE;NAME=" + name(path));
  std::string answer;
  // Sent to the second tool directly, since Cmd addresses tf.
  ASSERT_TRUE(other->ExecuteCmd(load, answer));
  ASSERT_EQ(other->Templates.size(), 2u);
  EXPECT_EQ(other->Templates[1].Name, "two");
  EXPECT_EQ(other->Templates[0].Stats.TotalMatches, 0u);
  EXPECT_TRUE(other->LoadedTemplateFile.empty());
  { std::ofstream(bad) << "<not a template document"; }
  errors.clear();
  EXPECT_FALSE(Cmd("LOAD;OBJECT=TEMPLATEFILE;NAME=" + name(bad)));
  EXPECT_TRUE(HasError("Error in configured XML string"));
  // A file has to be read successfully before the present set is given up, so both templates are
  // still there.
  EXPECT_EQ(tf->Templates.size(), 2u);
  errors.clear();
  EXPECT_FALSE(Cmd("LOAD;OBJECT=TEMPLATEFILE;NAME=" + name(missing)));
  EXPECT_TRUE(HasError("Error reading XML file: " + missing));
  EXPECT_EQ(tf->Templates.size(), 2u);
  // nor outside it
  for (const std::string& outside : {path, std::string("../") + name(path)}) {
    errors.clear();
    EXPECT_FALSE(Cmd("SAVE;OBJECT=TEMPLATEFILE;NAME=" + outside)) << outside;
    EXPECT_FALSE(Cmd("LOAD;OBJECT=TEMPLATEFILE;NAME=" + outside)) << outside;
    EXPECT_FALSE(errors.empty());
  }
  // The failed LOAD has still stored its file name, while the refused names after it have not
  // replaced it. The runs below therefore look for the absent file.
  EXPECT_EQ(tf->S("TemplateFile"), name(missing));
  // with UseTemplateFile every execution retries the missing file, the set stays
  tf->SetParam("UseTemplateFile", 1);
  cv::Mat img = Background(30, 30, 83);
  errors.clear();
  Run(Image(img));
  Run(Image(img));
  int tries = 0;
  // Each comparison counts as 0 or 1, so this gives the number of messages, one for each of the
  // two runs.
  for (const std::string& e : errors) tries += e.find("Error reading XML file") != std::string::npos;
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(tf->Templates.size(), 2u);
  std::remove(path.c_str());
  std::remove(bad.c_str());
}

TEST_F(TemplateFinder3Test, AStoredTemplateFileNameStaysInsideTheConfigurationFolder) {
  // the setting as a configuration file may hold it, without the command's check
  const std::filesystem::path folder = TempPath("folder");
  std::filesystem::create_directories(folder);
  list.BasePath = folder.string();
  // Lies right beside the folder, so "../" plus its name leads to it from inside.
  const std::string outside = TempPath("outside.xml");
  { std::ofstream(outside) << "kept"; }
  Add(Texture(14, 18, 84), "one", {7, 9});
  Commit();
  for (const std::string& name : {outside, std::string("../") + std::filesystem::path(outside).filename().string()}) {
    // SetText skips the check made by the commands, so saving and loading have to check the name
    // themselves.
    tf->SetText("TemplateFile", name);
    errors.clear();
    EXPECT_FALSE(tf->SaveTemplateFile()) << name;
    // The message quotes the name as stored, with a reason in brackets after it.
    EXPECT_TRUE(HasError("Error writing XML file: " + name + " (")) << name;
    errors.clear();
    EXPECT_FALSE(tf->LoadTemplateFile()) << name;
    EXPECT_TRUE(HasError("Error reading XML file: " + name + " (")) << name;
    EXPECT_EQ(tf->Templates.size(), 1u);
  }
  std::ifstream in(outside);
  // The refused save has not touched the file outside.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "kept");
  // inside the folder both work
  tf->SetText("TemplateFile", "set.xml");
  ASSERT_TRUE(tf->SaveTemplateFile());
  EXPECT_TRUE(std::filesystem::exists(folder / "set.xml"));
  ASSERT_TRUE(tf->LoadTemplateFile());
  EXPECT_EQ(tf->Templates.size(), 1u);
  std::filesystem::remove_all(folder);
  std::remove(outside.c_str());
}

TEST_F(TemplateFinder3Test, BadImageAndTooSmallPicture) {
  // The pointer is checked before anything else is needed: no template has been added yet.
  EXPECT_FALSE(tf->Execute(nullptr));
  EXPECT_EQ(S("StatusText"), "Bad image pointer");
  Add(Texture(40, 40, 91), "big", {20, 20});
  tf->SetParam("Decimate", 0);
  Commit();
  cv::Mat img = Background(30, 30, 92);
  EXPECT_FALSE(Run(Image(img)));
  EXPECT_EQ(S("StatusText"), "Resampled image too small for template");
  // a one-row template is searched like any other
  tf->ClearTemplates(true);
  cv::Mat row = Texture(1, 20, 93);
  Add(row, "row", {0, 10});
  Commit();
  cv::Mat scene = Background(30, 40, 94, 20);
  // Column 7, row 11, 20 wide and 1 high: the rectangle must match the row's size, or copyTo would
  // allocate new memory instead of writing into the scene.
  row.copyTo(scene(cv::Rect(7, 11, 20, 1)));
  // The result is left open; what counts is that a template without any height to spare gets
  // through the search to the end.
  Run(Image(scene));
  SUCCEED();
}

}  // namespace
}  // namespace zyl
