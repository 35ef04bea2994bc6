/*
 * Checks the 3D template finder from its registration, text commands and stored XML through to the
 * poses, scores and fitted polygons it publishes. A search test turns a synthetic image into a
 * template record, has Commit write the records to the VrkXML text and load them back, runs the
 * tool on a drawn scene and reads the results by name or from LastMatches. The scenes come from
 * OpenCV under a known pose, so expected angles and positions are computed instead of recorded.
 * Parameters that shape the pose steps or the decimation have to be set before Commit, because the
 * tests read Steps and DecimateFactor straight after it. Warping, decimation and the polygon fit
 * are also called directly, without a tool around them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "checker/CheckerClassList.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/VrkXXInifile.h"
#include "tests/tools/geometry3d/TemplateFinder3DScene.h"
#include "tests/tools/template/TemplateTestScene.h"
#include "tools/geometry3d/Geometry3DToolsRegistration.h"
#include "tools/geometry3d/MoveReference3D.h"
#include "tools/geometry3d/TemplateFinder3D.h"
#include "tools/geometry3d/TemplateFinder3DFit.h"
#include "checker/PolygonList.h"

namespace zyl {
namespace {

using tscene::Arr;
using tscene::MatOf;
using tscene::Texture;

// The scenes are drawn with this distance while the tool uses its own ReferenceDistance(), so the
// two must stay equal or every expected angle, height and centre shifts.
constexpr double kD = 300;  // the camera distance without a 3D Reference

// Fixture around one finder, `tf`. The template records live in tf->Templates, so adding, clearing
// or reloading templates can end the life of a reference obtained earlier from Add.
class TemplateFinder3DTest : public tscene::TFinderFixture<TTemplateFinder3D> {
 protected:
  TemplateFinder3DTest() : TFinderFixture("TTemplateFinder3D", "TF3D") {}
  void SetUp() override {
    // Registration comes before the base SetUp, which works with the class name handed to the
    // constructor. `tf` is tested for null because a failed assertion in the base function only
    // returns from that function and lets this one go on.
    ASSERT_TRUE(RegisterGeometry3DTools());
    TFinderFixture::SetUp();
    if (tf) tf->SetParam("WholePicture", 1);
  }
  // Appends a template whose centre is the middle in pixel indices, so 64 rows give 31.5 and not
  // 32. The mask covers the full image. The record is only in memory until Commit, and the
  // returned reference must not be used after the next AddTemplate or Commit.
  TTF3DTemplate& Add(const cv::Mat& t, const std::string& name) {
    TTF3DTemplate& rec = tf->AddTemplate(name);
    rec.Center = {(t.rows - 1) / 2.0f, (t.cols - 1) / 2.0f};
    rec.Image.Reset(GlobalArrState, Arr(t));
    rec.Mask.Reset(GlobalArrState, Arr(tscene::FullMask(t)));
    return rec;
  }
  // Sends the records through the stored text and back, so each search works on what was really
  // saved. A test that changes an angle range, a step or the decimation afterwards has to call
  // this again before it looks at Steps.
  void Commit() {
    tf->StoreTemplates();
    tf->LoadTemplates(true);
  }
  XYZf P3(const std::string& name) {
    // Starts at (-1, -1, -1) and ignores `valid`, so a result that was not written shows up as a
    // plainly wrong point in the comparison that follows instead of as a plausible zero.
    XYZf p{-1, -1, -1};
    bool valid = false;
    tf->GetPoint3DValue(name, p, valid);
    return p;
  }
  std::string Dir() {
    // The process id keeps test processes running at the same time out of each other's folder. An
    // existing folder is accepted, and the caller removes it.
    const std::string d = (std::filesystem::temp_directory_path() / ("zyl_tf3d_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(d);
    return d;
  }
};

TEST_F(TemplateFinder3DTest, RegisteredWithItsDefaultsResultsAndItems) {
  EXPECT_EQ(CheckerClassList().GetId("TTemplateFinder3D"), 114);
  EXPECT_EQ(CheckerClassList().GetGroup("TTemplateFinder3D"), 7);
  EXPECT_TRUE(CheckerClassList().Is3DTool("TTemplateFinder3D"));
  EXPECT_TRUE(tf->SupportsTemplates());
  for (const char* name : {"Count", "RawCount", "NonAcceptCount", "InitialCount", "MaxScore", "MinAcceptedScore",
                           "MeanAcceptedScore", "AllCenters", "AllNames", "MatchCenter[1]_x", "Angle[32]_z", "Name[7]",
                           "PolygonMatchPercent[3]", "STD[32]"})
    EXPECT_TRUE(tf->Results().FindItem(name)) << name;
  // The indexed results end at 32, which is also the default of MaxCount; 33 is the first index
  // past the end.
  EXPECT_FALSE(tf->Results().FindItem("Score[33]"));
  struct {
    const char* key;
    double value;
  } defaults[] = {{"Center.X", 100},      {"Size.Y", 100},        {"DecimateFactor", 4}, {"RematchPercent", 100},
                  {"Threshold", 100},     {"RawPercent", 80},     {"MinStdRatio", 0.25}, {"MaxCount", 32},
                  {"MinAngleX", -20},     {"MaxAngleZ", 20},      {"StepAngleY", 20},    {"MaxZ", 100},
                  {"StepZ", 50},          {"PolygonWeight", 0},   {"AngleStart", -180},  {"TraceLines", 21},
                  {"TraceStart", -10},    {"KeepPercent", 80},    {"FinalFitDist", 1},   {"MinPercent", 95},
                  {"MaxDAngleX", 5},      {"MaxDZ", 3},           {"WTraceStart", -5},   {"RunRematch", 1},
                  {"MustMatch", 1},       {"FailIfNone", 1},      {"Proportional", 1},   {"AscendingZ", 1}};
  for (const auto& d : defaults) EXPECT_FLOAT_EQ(tf->F(d.key), static_cast<float>(d.value)) << d.key;
  EXPECT_EQ(tf->S("Selection"), "1");
  for (const char* item : {"ROI", "BestMatchAxes", "LowMatchDescription", "Error", "PolygonOrig", "MatchedPoints"})
    EXPECT_TRUE(tf->OverlayItems().FindDeclared(item)) << item;
}

TEST_F(TemplateFinder3DTest, CommandsWithoutTemplatesOrPicture) {
  std::string a;
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", a));
  EXPECT_EQ(a, "()");
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATECOUNT", a));
  EXPECT_EQ(a, "0");
  ASSERT_TRUE(Cmd("GET;OBJECT=ACTIVE", a));
  EXPECT_EQ(a, "()");
  // A well-formed rectangle gets as far as asking for a picture, while the nonsense text below
  // already fails as a rectangle. The two messages show which check stopped the command, and
  // neither attempt may leave a template behind.
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;INDEX=1;VALUE={(10;10)(30;10)(30;30)(10;30)}"));
  EXPECT_TRUE(HasError("ERROR: No resampled picture available"));
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;INDEX=1;VALUE=nonsense"));
  EXPECT_TRUE(HasError("ERROR: Invalid rectangle specified"));
  EXPECT_EQ(tf->Templates.size(), 0u);
  // The four numbers are taken in the order centre X, centre Y, size X, size Y: the first lands in
  // Center.X and the fourth in Size.Y.
  ASSERT_TRUE(Cmd("SET;OBJECT=ROI;VALUE=50,60,30,40"));
  EXPECT_FLOAT_EQ(tf->F("Center.X"), 50);
  EXPECT_FLOAT_EQ(tf->F("Size.Y"), 40);
}

TEST_F(TemplateFinder3DTest, AutomaticDecimationFromTheSmallestSide) {
  struct {
    int rows, cols, factor;
  } cases[] = {{25, 60, 2}, {35, 60, 4}, {60, 45, 4}, {4, 30, 1}, {15, 15, 2}};
  // By the smaller side the expected factors are 1 for 4 pixels, 2 for 15 and 25, and 4 for 35 and
  // 45. Both orientations occur, with the smaller side once in the columns.
  for (const auto& c : cases) {
    // The list is emptied for each case; otherwise the smaller template of an earlier case would
    // still take part in choosing the factor.
    tf->ClearTemplates(true);
    Add(Texture(c.rows, c.cols, 3), "T");
    Commit();
    EXPECT_EQ(tf->I("DecimateFactor"), c.factor) << c.rows << " x " << c.cols;
  }
}

// Without a template image the stored factor stays, but never below 1.
TEST_F(TemplateFinder3DTest, AutomaticDecimationWithoutAnImageKeepsAtLeastOne) {
  tf->ClearTemplates(true);
  tf->SetParam("DecimateFactor", 0);
  Commit();
  EXPECT_EQ(tf->I("DecimateFactor"), 1);
  tf->SetParam("DecimateFactor", 3);
  Commit();
  EXPECT_EQ(tf->I("DecimateFactor"), 3);
}

// A mask of an unknown pixel format leaves the template with neither image nor mask.
TEST_F(TemplateFinder3DTest, AnUnknownMaskFormatDropsBothBitmaps) {
  Add(Texture(12, 16, 1), "A");
  tf->StoreTemplates();
  std::string xml = tf->S("VrkXML");
  const std::string key = "MaskPixelFormat";
  const size_t at = xml.find(key);
  ASSERT_NE(at, std::string::npos) << xml.substr(0, 400);
  // Replaces the first digit after the key, which is the stored format value, and leaves the rest
  // of the text alone so that it still parses.
  const size_t digit = xml.find_first_of("0123456789", at + key.size());
  ASSERT_NE(digit, std::string::npos);
  xml[digit] = '5';
  tf->SetText("VrkXML", xml);
  // The load still succeeds and the template stays in the list; only its two bitmaps are missing,
  // so code that walks the templates has to expect a record without an image.
  ASSERT_TRUE(tf->LoadTemplates(true));
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_FALSE(tf->Templates[0].Image);
  EXPECT_FALSE(tf->Templates[0].Mask);
}

// A mask stored with more bytes than the template has pixels gives its first ones; one with
// fewer gives none.
TEST_F(TemplateFinder3DTest, ALongerMaskGivesItsFirstPixels) {
  TTF3DTemplate& a = Add(Texture(12, 16, 1), "A");
  cv::Mat mask(12, 16, CV_8U, cv::Scalar(255));
  // Blanks the left five columns over the full height. With 12 rows and 16 columns, a mask read
  // with rows and columns exchanged would not match this pattern.
  mask(cv::Rect(0, 0, 5, 12)) = 0;
  a.Mask.Reset(GlobalArrState, tscene::Arr(mask));
  tf->StoreTemplates();
  IVrk2& v = tf->Document().Vrk();
  bool found = false;
  TVrkBytes bytes = v.ReadBinary("Template0", "MaskBitmap", found);
  ASSERT_TRUE(found);
  ASSERT_EQ(bytes.size(), 12u * 16u);
  // The two passes store 192 + 40 = 232 bytes and 192 - 1 = 191 bytes for a template of 12 x 16 =
  // 192 pixels.
  for (const size_t extra : {size_t(40), size_t(0)}) {
    TVrkBytes stored = bytes;
    // The padding value 7 occurs nowhere in the real mask, so any padding byte that reached the
    // loaded mask would be counted as a difference.
    if (extra) stored.insert(stored.end(), extra, 7);
    else stored.pop_back();
    v.WriteBinary("Template0", "MaskBitmap", stored);
    // LoadTemplates reads the VrkXML parameter, so the changed document has to be written back
    // into that text first; changing the document alone would test nothing.
    tf->SetText("VrkXML", tf->Document().GetXml());
    ASSERT_TRUE(tf->LoadTemplates(false));
    ASSERT_EQ(tf->Templates.size(), 1u);
    ASSERT_TRUE(tf->Templates[0].Image);
    if (extra) {
      ASSERT_TRUE(tf->Templates[0].Mask) << "longer by " << extra;
      EXPECT_EQ(cv::countNonZero(MatOf(tf->Templates[0].Mask.Get()) != mask), 0);
    } else {
      EXPECT_FALSE(tf->Templates[0].Mask);
    }
    v.WriteBinary("Template0", "MaskBitmap", bytes);
  }
}

TEST_F(TemplateFinder3DTest, StoreRoundTripGapsEscapesAndEmptyTemplates) {
  TTF3DTemplate& a = Add(Texture(12, 16, 1), "A");
  a.TemplateZ = 4.5f, a.AngleX = 1, a.AngleY = -2, a.AngleZ = 30, a.ClipActive = true, a.Clip = {{1, 2}, {10, 14}};
  a.PolygonFit = true;
  a.Polygons->SetPoints(a.Polygons->Add(), {{1, 1}, {5, 1}, {5, 7}});
  a.Polygons->SetCustomTrace(0, {1, 1, 0, 21, 2.5f});
  // Copied while `a` is still valid, because the comparison with the reloaded template comes after
  // AddTemplate.
  const floatArr trace = a.Polygons->GetCustomTrace(0);
  tf->AddTemplate("empty");  // `a` is gone from here on
  tf->StoreTemplates();
  const std::string xml = tf->S("VrkXML");
  // the polygon list's own document text is stored with its markup written as words
  EXPECT_NE(xml.find("_LT_"), std::string::npos);
  EXPECT_NE(xml.find("_GT_"), std::string::npos);
  // The templates travel through the configuration section into a second tool, so the comparison
  // covers WriteConfig and ReadConfig as well as the XML text.
  TVrkXXInifile store("root");
  tf->WriteConfig(store, "S");
  auto* other = dynamic_cast<TTemplateFinder3D*>(list.AddTool(1, "TTemplateFinder3D", "Other"));
  ASSERT_TRUE(other);
  other->ReadConfig(store, "S");
  ASSERT_EQ(other->Templates.size(), 2u);
  const TTF3DTemplate& r = other->Templates[0];
  EXPECT_FLOAT_EQ(r.TemplateZ, 4.5f);
  EXPECT_FLOAT_EQ(r.AngleZ, 30);
  EXPECT_EQ(r.Clip.max.y, 14);
  // The list returned by GetCustomTrace holds one leading value before those given to
  // SetCustomTrace: 21 was passed at index 3 and is read at 4, 2.5 was passed at 4 and is read at
  // 5. The size check guards the unchecked index below.
  ASSERT_GE(r.Polygons->GetCustomTrace(0).size(), trace.size());
  EXPECT_FLOAT_EQ(r.Polygons->GetCustomTrace(0)[4], 21);
  EXPECT_FLOAT_EQ(r.Polygons->GetCustomTrace(0).at(5), 2.5f);
  EXPECT_EQ(r.Polygons->GetPoints(0).size(), 3u);
  EXPECT_EQ(cv::countNonZero(MatOf(r.Image.Get()) != Texture(12, 16, 1)), 0);
  EXPECT_FALSE(other->Templates[1].Image);
  // the template without image: no bitmap keys, height and width 0, formats 3
  IVrk2& v = other->Document().Vrk();
  other->StoreTemplates();
  EXPECT_EQ(v.GetInteger("Template1", "Height"), 0);
  EXPECT_EQ(v.GetInteger("Template1", "PixelFormat"), 3);
  EXPECT_FALSE(v.PropertyExists("Template1", "Bitmap"));
  // a gap ends the reading: Template0 and Template2 give one template
  v.DeleteSection("", "Template1");
  // Sections are read by rising number until one is missing, so Template2 is not reached once
  // Template1 is gone. Deleting a template therefore has to renumber those behind it.
  v.AddSection("", "Template2");
  other->SetText("VrkXML", other->Document().GetXml());
  ASSERT_TRUE(other->LoadTemplates(false));
  EXPECT_EQ(other->Templates.size(), 1u);
  // a text the store cannot parse
  other->SetText("VrkXML", "<<not xml");
  EXPECT_FALSE(other->LoadTemplates(true));
  EXPECT_TRUE(HasError("Error in configured XML string"));
}

TEST_F(TemplateFinder3DTest, TeachingActivationAndDeletionByCommand) {
  const cv::Mat scene = tscene::Background(120, 160, 5, 30);
  // No template exists yet, so this run can find nothing; it is only needed to leave a resampled
  // picture from which the commands can cut templates.
  tf->SetParam("FailIfNone", 0);
  Run(Image(scene));
  ASSERT_TRUE(tf->ResampledPicture());
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=a;VALUE={(10;20)(29;20)(29;44)(10;44)}"));
  ASSERT_EQ(tf->Templates.size(), 1u);
  // the box of the corners (10, 20) … (30, 45), ends exclusive
  EXPECT_EQ(MatrRows(tf->Templates[0].Image.Get()), 20);
  EXPECT_EQ(MatrCols(tf->Templates[0].Image.Get()), 25);
  // cv::Rect takes column, row, width, height, whereas the command gives row;column corners. Rows
  // 10 to 29 and columns 20 to 44, both ends included, become Rect(20, 10, 25, 20).
  EXPECT_EQ(cv::countNonZero(MatOf(tf->Templates[0].Image.Get()) != scene(cv::Rect(20, 10, 25, 20))), 0);
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=b;VALUE={(50;50)(60;50)(60;60)(50;60)}"));
  // index 5 of two templates appends a third with an empty name
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;INDEX=5;VALUE={(60;60)(80;60)(80;90)(60;90)}"));
  ASSERT_EQ(tf->Templates.size(), 3u);
  EXPECT_EQ(tf->Templates[2].Name, "");
  // The picture has 120 rows and 160 columns, so the corner at 300 lies outside. The refused
  // command must leave the existing templates in place, which the count of 3 further down
  // confirms.
  EXPECT_FALSE(Cmd("SET;OBJECT=TEMPLATE;INDEX=1;VALUE={(100;100)(300;100)(300;300)(100;300)}"));
  EXPECT_TRUE(HasError("ERROR: Rectangle outside ROI"));
  std::string a;
  ASSERT_TRUE(Cmd("GET;OBJECT=TEMPLATENAMES", a));
  EXPECT_EQ(a, "(\"a\",\"b\",\"\",)");
  // ACTIVE takes a number, and 0.5 reads back as 1. With UNIQUE=1 the other two templates read 0
  // afterwards.
  ASSERT_TRUE(Cmd("SET;OBJECT=TEMPLATE;NAME=b;ACTIVE=0.5;UNIQUE=1"));
  ASSERT_TRUE(Cmd("GET;OBJECT=ACTIVE", a));
  EXPECT_EQ(a, "(0,1,0,)");
  EXPECT_FALSE(Cmd("DELETE;OBJECT=TEMPLATE;NAME=nobody"));
  EXPECT_EQ(tf->Templates.size(), 3u);
  // The clip is set on "b" at index 1 so that deleting "a" has to move the whole record down to
  // index 0, not only its name and image.
  tf->Templates[1].Clip = {{1, 2}, {5, 6}};
  ASSERT_TRUE(Cmd("DELETE;OBJECT=TEMPLATE;NAME=a"));
  ASSERT_EQ(tf->Templates.size(), 2u);
  EXPECT_EQ(tf->Templates[0].Name, "b");
  EXPECT_EQ(tf->Templates[0].Clip.max.y, 6);
  ASSERT_TRUE(Cmd("DELETEALL"));
  EXPECT_EQ(tf->Templates.size(), 0u);
}

TEST_F(TemplateFinder3DTest, TemplateFilesStayInsideTheConfigurationFolder) {
  const std::string dir = Dir();
  list.BasePath = dir;
  Add(Texture(20, 24, 2), "filed");
  Commit();
  ASSERT_TRUE(Cmd("SAVE;OBJECT=TEMPLATEFILE;NAME=set.xml"));
  std::ifstream in(dir + "/set.xml");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file holds exactly the text of the VrkXML parameter, so saving adds and drops nothing.
  EXPECT_EQ(text, tf->S("VrkXML"));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left beside it
  ASSERT_TRUE(Cmd("DELETEALL"));
  ASSERT_TRUE(Cmd("LOAD;OBJECT=TEMPLATEFILE;NAME=set.xml"));
  ASSERT_EQ(tf->Templates.size(), 1u);
  EXPECT_EQ(tf->Templates[0].Name, "filed");
  for (const std::string& name : {std::string("/tmp/outside.xml"), std::string("../outside.xml"), std::string("a/../../x.xml")}) {
    EXPECT_FALSE(Cmd("SAVE;OBJECT=TEMPLATEFILE;NAME=" + name)) << name;
    EXPECT_FALSE(Cmd("LOAD;OBJECT=TEMPLATEFILE;NAME=" + name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir).parent_path() / "outside.xml"));
  EXPECT_FALSE(Cmd("LOAD;OBJECT=TEMPLATEFILE;NAME=missing.xml"));
  EXPECT_TRUE(HasError("Error reading XML file"));
  // A load that fails leaves the templates already in memory untouched.
  EXPECT_EQ(tf->Templates.size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST_F(TemplateFinder3DTest, SettingsASearchCannotRunWithEndItWithAnError) {
  Add(Texture(20, 20, 4), "T");
  Commit();
  void* img = Image(tscene::Background(80, 80, 1));
  struct {
    const char* key;
    double value;
    const char* switchKey;
    const char* text;
  } cases[] = {{"StepAngleX", 0, "RotateXActive", "StepAngleX must not be 0"},
               {"StepZ", 0, "ZActive", "StepZ must not be 0"},
               {"DecimateFactor", 0, "Decimate", "DecimateFactor must be at least 1"},
               {"MaxCount", -1, "MaxCountActive", "MaxCount must not be negative"},
               {"KeepPercent", 120, nullptr, "KeepPercent must lie in 0 ... 100"},
               {"StepAngleZ", 0.001, "RotateZActive", "pose steps"}};
  // Each case gets its own tool, so a bad value cannot carry over into the next one. FailIfNone is
  // off, so Execute cannot return false merely because nothing was found.
  for (const auto& c : cases) {
    auto* t = dynamic_cast<TTemplateFinder3D*>(list.AddTool(1, "TTemplateFinder3D", std::string("Bad") + c.key));
    ASSERT_TRUE(t);
    t->SetParam("WholePicture", 1);
    t->SetParam("FailIfNone", 0);
    t->SetParam(c.key, c.value);
    // A step or limit is checked while its switch is on, so the switch is set along with the bad
    // value. KeepPercent has no switch here and is refused without one. The Z step of 0.001 is not
    // zero and is refused for the number of poses instead: one degree of range already takes 1000
    // steps.
    if (c.switchKey) t->SetParam(c.switchKey, 1);
    // Clears the messages of the earlier cases, so HasError can only match what this tool reports.
    errors.clear();
    t->Reset();
    EXPECT_FALSE(t->Execute(img)) << c.key;
    EXPECT_TRUE(HasError(c.text)) << c.key;
  }
}

TEST(TemplateFinder3DWarp, TurnedTemplatesAsOpenCVDrawsThem) {
  const cv::Mat t = Texture(41, 51, 8, 2.0);
  struct {
    float ax, ay, az;
  } cases[] = {{0, 0, 25}, {20, 0, 0}, {0, -20, 0}, {15, 10, -30}, {0, 0, 90}};
  for (const auto& c : cases) {
    TArrOwner ours(GlobalArrState, RotateTemplate3D(GlobalArrState, Arr(t), 0, c.ax, c.ay, c.az, static_cast<float>(kD)));
    ASSERT_TRUE(ours);
    // OpenCV's warp of the same camera, placed so that the middles meet
    cv::Mat peer(t.size(), CV_8U, cv::Scalar(0));
    scene3d::Place(peer, t, {c.ax, c.ay, c.az, 1}, kD, {(t.rows - 1) / 2.0, (t.cols - 1) / 2.0});
    const cv::Mat mine = MatOf(ours.Get());
    int compared = 0, off = 0;
    for (int r = 2; r < t.rows - 2; ++r)
      for (int k = 2; k < t.cols - 2; ++k) {
        // where both sampled inside the template
        bool inside = true;
        // A pixel counts only if its whole 3 x 3 neighbourhood is covered in both images. At the
        // rim the two renderings may mix in the outside differently, and that is not what is being
        // compared. The loops start two pixels in, so the neighbours exist.
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) inside &= mine.at<uint8_t>(r + dr, k + dc) != 0 && peer.at<uint8_t>(r + dr, k + dc) != 0;
        if (!inside) continue;
        ++compared;
        off += std::abs(mine.at<uint8_t>(r, k) - peer.at<uint8_t>(r, k)) > 2;
      }
    // Keeps the test from passing on an almost empty overlap: of 41 x 51 = 2091 pixels, more than
    // 697 must be compared. Of those, at most one in a hundred may differ by more than 2 grey
    // levels.
    EXPECT_GT(compared, t.rows * t.cols / 3) << c.ax << " " << c.ay << " " << c.az;
    EXPECT_LE(off, compared / 100) << c.ax << " " << c.ay << " " << c.az;
  }
  // all angles 0: a copy
  TArrOwner same(GlobalArrState, RotateTemplate3D(GlobalArrState, Arr(t), 0, 0, 0, 0, 300));
  EXPECT_EQ(cv::countNonZero(MatOf(same.Get()) != t), 0);
}

// A scene with the template seen at a pose, on noise.
cv::Mat PoseScene(const cv::Mat& t, const scene3d::TPose& pose, cv::Point2d at, int seed = 11) {
  cv::Mat scene = tscene::Background(200, 240, seed, 10);
  scene3d::Place(scene, t, pose, kD, at);
  return scene;
}

TEST_F(TemplateFinder3DTest, FindsThePoseStepOfAPlaneSeenAtAKnownPose) {
  const cv::Mat t = Texture(64, 64, 21, 1.2);
  Add(t, "plane");
  for (const char* k : {"RotateXActive", "RotateYActive", "RotateZActive"}) tf->SetParam(k, 1);
  // Z runs over -60, -30, 0, 30 and 60. Automatic decimation is switched off because Commit would
  // otherwise replace the factor 2 set here.
  tf->SetParam("StepAngleZ", 30), tf->SetParam("MinAngleZ", -60), tf->SetParam("MaxAngleZ", 60);
  tf->SetParam("AutoDecimate", 0), tf->SetParam("DecimateFactor", 2);
  tf->SetParam("MinStdRatioActive", 0);
  Commit();
  // Three steps about X and three about Y (-20, 0, 20) times five about Z give 45 poses.
  ASSERT_EQ(tf->Templates[0].Steps.size(), 3u * 3 * 5);
  struct {
    scene3d::TPose pose;
    cv::Point2d at;
  } cases[] = {{{0, 0, 0, 1}, {100.5, 120.5}}, {{20, 0, 30, 1}, {90.5, 100.5}}, {{-20, 20, -60, 1}, {110.5, 140.5}},
               {{0, -20, 60, 1}, {70.5, 160.5}}};
  // The centres end in .5 because the middle of a 64-pixel side is 31.5: at 100.5 the first row
  // falls on 100.5 - 31.5 = 69, a whole pixel, so the untilted case needs no interpolation.
  for (const auto& c : cases) {
    const cv::Mat scene = PoseScene(t, c.pose, c.at);
    ASSERT_TRUE(Run(Image(scene))) << S("StatusText") << " initial " << R("InitialCount") << " raw " << R("RawCount")
                                   << " count " << R("Count");
    const XYZf angle = P3("Angle[1]");
    EXPECT_NEAR(angle.x, c.pose.ax, 1e-4) << c.pose.az;
    EXPECT_NEAR(angle.y, c.pose.ay, 1e-4) << c.pose.az;
    // The Z angle is published in 0 to 360 degrees, so a pose of -60 is expected as 300, and 0
    // becomes 360 and then 0 again through fmod.
    EXPECT_NEAR(angle.z, std::fmod(c.pose.az + 360, 360), 1e-3) << c.pose.az;
    const XYZf centre = P3("MatchCenter[1]");
    EXPECT_NEAR(centre.x, c.at.x, 1.0) << c.pose.az;
    EXPECT_NEAR(centre.y, c.at.y, 1.0) << c.pose.az;
    EXPECT_FLOAT_EQ(centre.z, 0);
    EXPECT_GT(R("Score[1]"), 200);
  }
}

TEST_F(TemplateFinder3DTest, HeightStepsScaleTheTemplate) {
  const cv::Mat t = Texture(36, 36, 5, 2.0);
  TTF3DTemplate& rec = Add(t, "lifted");
  rec.TemplateZ = 10;
  tf->SetParam("ZActive", 1), tf->SetParam("MinZ", -50), tf->SetParam("MaxZ", 50), tf->SetParam("StepZ", 50);
  tf->SetParam("AutoDecimate", 0), tf->SetParam("DecimateFactor", 2);
  Commit();
  ASSERT_EQ(tf->Templates[0].Steps.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    // The taught height of 10 shifts the range, so the three heights are -40, 10 and 60.
    const double Z = -50 + 10 + 50 * k;  // MinZ + template Z + k·StepZ
    // The scale is 1 at the template's own height of 10. At Z = -40 it is 290 / 340 = 0.853, at Z
    // = 60 it is 290 / 240 = 1.208.
    const cv::Mat scene = PoseScene(t, {0, 0, 0, (kD - 10) / (kD - Z)}, {100, 110}, 3 + k);
    ASSERT_TRUE(Run(Image(scene))) << S("StatusText");
    EXPECT_FLOAT_EQ(P3("MatchCenter[1]").z, static_cast<float>(Z)) << k;
    // the ray through the match at that height
    EXPECT_NEAR(P3("MatchCenter[1]").x, 100 * (kD - Z) / kD, 1.5) << k;
  }
}

TEST_F(TemplateFinder3DTest, ResultsDoNotDependOnTheThreadCount) {
  const cv::Mat t = Texture(30, 34, 9, 2.0);
  Add(t, "a");
  Add(Texture(26, 30, 10, 2.0), "b");
  tf->SetParam("RotateZActive", 1), tf->SetParam("MinAngleZ", -40), tf->SetParam("MaxAngleZ", 40),
      tf->SetParam("StepAngleZ", 10);
  tf->SetParam("RotateXActive", 1), tf->SetParam("MinAngleX", -10), tf->SetParam("MaxAngleX", 10),
      tf->SetParam("StepAngleX", 10);
  tf->SetParam("Threshold", 60);
  Commit();
  cv::Mat scene = PoseScene(t, {10, 0, 20, 1}, {60, 70});
  scene3d::Place(scene, Texture(26, 30, 10, 2.0), {0, 0, -30, 1}, kD, {140, 170});
  void* img = Image(scene);
  // Copies the values out of LastMatches because the next run replaces that list. The tuples are
  // compared for exact equality, floats included, so neither the order nor the rounding of the
  // matches may depend on how the poses are shared among threads.
  auto run = [&](int threads) {
    tf->Threads = threads;
    EXPECT_TRUE(Run(img));
    std::vector<std::tuple<int, float, float, float, float>> out;
    for (const TTF3DMatch& m : tf->LastMatches)
      out.emplace_back(m.Record.TemplateNumber, m.Record.Score, m.Position.x, m.Position.y, m.Angles.z);
    return out;
  };
  const auto one = run(1);
  const auto all = run(0);
  // Both pasted templates have to be found; otherwise two empty lists would count as equal.
  ASSERT_GE(one.size(), 2u);
  EXPECT_EQ(one, all);
  EXPECT_GT(tf->LastThreadCount, 0);
}

// A bright rectangle in a darker template, its outline as the template's polygon.
cv::Mat RectTemplate(std::vector<cv::Point2d>& outline) {
  cv::Mat t(50, 60, CV_8U, cv::Scalar(60));
  // Corners are (row, column) and lie on pixel borders: 9.5 to 39.5 covers rows 10 to 39
  // completely, and 9.5 to 49.5 covers columns 10 to 49. The true edge is therefore known exactly.
  outline = {{9.5, 9.5}, {9.5, 49.5}, {39.5, 49.5}, {39.5, 9.5}};
  scene3d::FillExact(t, outline, 190);
  cv::GaussianBlur(t, t, {0, 0}, 1.5);
  return t;
}

// The scene of RectTemplate at the pose, centred at (100, 120) in a 200 x 240 picture, drawn
// exactly and blurred as a lens would (the blur leaves the edges where they are); `projected`
// gets the outline's corners in the scene.
cv::Mat RectScene(const std::vector<cv::Point2d>& outline, const scene3d::TPose& pose,
                  std::vector<cv::Point2d>& projected) {
  const cv::Point2d at{100, 120};
  cv::Mat scene(200, 240, CV_8U, cv::Scalar(60));
  projected.clear();
  for (const cv::Point2d& p : outline) {
    // 24.5 and 29.5 are the middle of the 50 x 60 template, (50 - 1) / 2 and (60 - 1) / 2. They
    // must follow if RectTemplate changes its size, or the projected outline is shifted against
    // the template.
    const cv::Point2d o = scene3d::Project({p.x - 24.5, p.y - 29.5}, pose, kD);
    projected.push_back({o.x + at.x, o.y + at.y});
  }
  scene3d::FillExact(scene, projected, 190);
  cv::GaussianBlur(scene, scene, {0, 0}, 1.5);
  return scene;
}

// One pose for the polygon fit, with the EdgeMatchType it is run under: 0 for a turn in the plane,
// 3 for tilts and 4 for a change of scale.
struct TFitCase {
  const char* name;
  scene3d::TPose pose;
  int matchType;
  double tolerance;  // pixels from the projected outline
};

TEST_F(TemplateFinder3DTest, PolygonFitMeetsTheProjectedOutline) {
  std::vector<cv::Point2d> outline;
  const cv::Mat t = RectTemplate(outline);
  const TFitCase cases[] = {{"turned between steps", {0, 0, 7, 1}, 0, 0.1},
                            {"tilted about x", {6, 0, 0, 1}, 3, 0.1},
                            {"tilted about y", {0, -5, 0, 1}, 3, 0.1},
                            // eight parameters on a small outline: the found edges' scatter shows more
                            {"tilted and turned", {6, -5, 4, 1}, 3, 0.15},
                            {"scaled", {0, 0, 3, 1.04}, 4, 0.1}};
  for (const TFitCase& c : cases) {
    tf->ClearTemplates(true);
    TTF3DTemplate& rec = Add(t, "rect");
    rec.PolygonFit = true;
    XYfArr pts;
    for (const cv::Point2d& p : outline) pts.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    rec.Polygons->SetPoints(rec.Polygons->Add(), pts);
    tf->SetParam("ClosedPolygons", 1);
    // The search only knows -10, 0 and 10 degrees. A pose of 7 therefore starts at least 3 degrees
    // off, and the polygon fit has to supply the rest, as it does for the tilts and the scale, for
    // which no search steps are switched on.
    tf->SetParam("RotateZActive", 1), tf->SetParam("MinAngleZ", -10), tf->SetParam("MaxAngleZ", 10),
        tf->SetParam("StepAngleZ", 10);
    tf->SetParam("EdgeMatchType", c.matchType);
    tf->SetParam("PThreshold", 40);
    tf->SetParam("EdgeMatchCount", 10);
    tf->SetParam("FinalFitDist", 0.5);
    tf->SetParam("TraceStep", 0.5);
    tf->SetParam("StepLength", 1);
    tf->SetParam("Threshold", 80);
    Commit();
    // the scene: the template's ground and rectangle drawn exactly at the pose
    std::vector<cv::Point2d> projected;
    const cv::Mat scene = RectScene(outline, c.pose, projected);
    ASSERT_TRUE(Run(Image(scene))) << c.name << " " << S("StatusText");
    EXPECT_EQ(R("PolygonMatchOK[1]"), 1) << c.name;
    EXPECT_GT(R("PolygonMatchPercent[1]"), 90) << c.name;
    ASSERT_FALSE(tf->LastMatches.empty());
    const TTF3Record& r = tf->LastMatches[0].Record;
    ASSERT_EQ(r.Polygon.size(), 1u);
    // The loops below index four corners without a check, so the count has to hold first.
    ASSERT_EQ(r.Polygon[0].size(), 4u);
    // points along the fitted outline lie on the projected outline, and the corners meet
    for (size_t k = 0; k < 4; ++k) {
      const cv::Point2d a = projected[k], b = projected[(k + 1) % 4];
      const XYf p = r.Polygon[0][k], q = r.Polygon[0][(k + 1) % 4];
      // Takes nine points from 0.1 to 0.9 of each edge and leaves the ends to the corner check.
      // The bound 0.95 keeps rounding in the repeated additions from adding or losing the last
      // point.
      for (double u = 0.1; u < 0.95; u += 0.1) {
        const cv::Point2d x{p.x + u * (q.x - p.x), p.y + u * (q.y - p.y)};
        // The distance of x from the line through a and b, as cross product over length. For an
        // edge from (0, 0) to (0, 40) and a point (0.1, 20) it is |0 - 40 * 0.1| / 40 = 0.1.
        const double d = std::fabs((b.x - a.x) * (x.y - a.y) - (b.y - a.y) * (x.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
        EXPECT_LE(d, c.tolerance) << c.name << " edge " << k << " at " << u;
      }
      // A corner is where two fitted edges meet. Two edges at right angles that are each off by
      // 0.1 move it by up to 0.141, so its limit is 1.5 times that of the edges.
      EXPECT_LE(std::hypot(p.x - a.x, p.y - a.y), 1.5 * c.tolerance) << c.name << " corner " << k;
    }
  }
}

TEST_F(TemplateFinder3DTest, PercentThresholdEdgesAreFound) {
  std::vector<cv::Point2d> outline;
  const cv::Mat t = RectTemplate(outline);
  std::vector<cv::Point2d> projected;
  const cv::Mat scene = RectScene(outline, {0, 0, 3, 1}, projected);
  void* img = Image(scene);
  // the outline both ways round: crossings rising and falling along the trace lines
  for (bool reversed : {false, true}) {
    // Receives mode 2 first and mode 1 second, so the comparison at the end is between the two
    // ways of asking for the same threshold.
    std::vector<std::vector<XYf>> fitted;
    for (int mode : {2, 1}) {
      tf->ClearTemplates(true);
      TTF3DTemplate& rec = Add(t, "rect");
      rec.PolygonFit = true;
      XYfArr pts;
      for (const cv::Point2d& p : outline) pts.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
      if (reversed) std::reverse(pts.begin(), pts.end());
      rec.Polygons->SetPoints(rec.Polygons->Add(), pts);
      tf->SetParam("ClosedPolygons", 1);
      tf->SetParam("EdgeMode", mode);
      tf->SetParam("PThresholdActive", mode == 1);  // mode 1 with the percent threshold: what mode 2 means
      // the grey level crossed at two thirds of the brightest (190): half way from 60 to 190
      tf->SetParam("Differentiation", 0);
      // 100 * 125 / 190 is about 65.8 percent, and 125 is the middle of the greys 60 and 190. On a
      // blurred edge that level lies at the true border, so the fitted corners can be held against
      // the projected ones.
      tf->SetParam("PThreshold", 100.0 * 125 / 190);
      tf->SetParam("EdgeSelect", 3);
      tf->SetParam("Threshold", 60);
      Commit();
      ASSERT_TRUE(Run(img)) << mode << " " << S("StatusText");
      EXPECT_EQ(R("PolygonMatchOK[1]"), 1) << mode << " " << reversed;
      EXPECT_GT(R("PolygonMatchPercent[1]"), 90) << mode << " " << reversed;
      ASSERT_EQ(tf->LastMatches.size(), 1u);
      fitted.push_back(tf->LastMatches[0].Record.Polygon.at(0));
    }
    ASSERT_EQ(fitted[0].size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(fitted[0][k].x, fitted[1][k].x);
      EXPECT_FLOAT_EQ(fitted[0][k].y, fitted[1][k].y);
      // The fitted polygon keeps the corner order of the template's polygon, so with the reversed
      // outline corner 0 has to be compared with projected corner 3.
      const cv::Point2d& q = projected[reversed ? 3 - k : k];
      EXPECT_NEAR(fitted[0][k].x, q.x, 0.25) << k;
      EXPECT_NEAR(fitted[0][k].y, q.y, 0.25) << k;
    }
  }
}

// A quarter of the trace lines lie on a flat patch: "StopPercent" 90 aborts the iterations;
// with "FinalFitActive" the final pass still fits the outline within "FinalFitDist", without
// it the fit stays unaccepted.
TEST_F(TemplateFinder3DTest, AnAbortByStopPercentLeadsIntoTheFinalPass) {
  std::vector<cv::Point2d> outline;
  const cv::Mat t = RectTemplate(outline);
  std::vector<cv::Point2d> projected;
  const cv::Mat scene = RectScene(outline, {0, 0, 0, 1}, projected);
  void* img = Image(scene);
  for (bool final : {true, false}) {
    tf->ClearTemplates(true);
    TTF3DTemplate& rec = Add(t, "rect");
    rec.PolygonFit = true;
    XYfArr pts;
    for (const cv::Point2d& p : outline) pts.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    rec.Polygons->SetPoints(rec.Polygons->Add(), pts);
    // 140 of outline and 46 of a square on the flat inside: 141 and 47 lines
    rec.Polygons->SetPoints(rec.Polygons->Add(), {{18, 23}, {18, 34.5f}, {29.5f, 34.5f}, {29.5f, 23}});
    tf->SetParam("ClosedPolygons", 1);
    tf->SetParam("StepLength", 1);
    // Short trace lines keep the square on flat ground: its lines reach rows 14 to 33.5, and the
    // nearest edge at 9.5 is 4.5 pixels away, three times the blur of 1.5. Longer lines would find
    // the rectangle's edge and spoil the 75 percent.
    tf->SetParam("TraceStart", -4), tf->SetParam("TraceStop", 4);
    tf->SetParam("StopPercentActive", 1), tf->SetParam("StopPercent", 90);
    tf->SetParam("FinalFitActive", final);
    // Lets the run succeed although the fit is refused, so the refusal can be read from
    // PolygonMatchOK.
    tf->SetParam("MustMatch", 0);
    tf->SetParam("Threshold", 60);
    Commit();
    ASSERT_TRUE(Run(img)) << S("StatusText");
    EXPECT_EQ(R("PolygonMatchOK[1]"), final ? 1 : 0) << final;
    if (final) {
      EXPECT_NEAR(R("PolygonMatchPercent[1]"), 75, 2);
    }
  }
  // "StopOnFit" 50 is reached by the same three quarters: the iterations end as enough, and
  // the fit is accepted also after the abort.
  tf->SetParam("StopOnFitActive", 1), tf->SetParam("StopOnFit", 50);
  Commit();
  ASSERT_TRUE(Run(img)) << S("StatusText");
  EXPECT_EQ(R("PolygonMatchOK[1]"), 1);
}

// The sample dialog's first, middle and last line of the sample polygon: with two trace lines
// the second is both the middle and the last one and is kept for each.
TEST_F(TemplateFinder3DTest, SampleModeOneKeepsALineForEachOfItsRoles) {
  cv::Mat m(60, 60, CV_8U, cv::Scalar(60));
  m(cv::Rect(0, 20, 60, 40)).setTo(190);  // rows 20 on bright
  cv::GaussianBlur(m, m, {0, 0}, 1.5);
  void* img = Image(m);
  TXPolygonList polygons;
  // The open polygon of one segment runs along the blurred edge at row 19.5, the border between
  // the dark row 19 and the bright row 20.
  polygons.SetPoints(polygons.Add(), {{19.5f, 10}, {19.5f, 50}});
  TTF3SearchSettings::TFit f;
  f.UseTraceLineCount = true, f.TraceLines = 2;
  f.SampleDialogActive = true, f.SampleMode = 1, f.PolygonNumber = 1;
  TTF3Record rec;
  M33f fitted;
  std::string error;
  // The fit is called without a search before it. With the identity as the start matrix, the
  // polygon's coordinates are used directly as picture coordinates.
  TF3DFitPolygons(GlobalArrState, f, img, polygons, IdentityM33f, fitted, rec, error);
  EXPECT_EQ(rec.SampleNames, (std::vector<std::string>{"First trace line", "Middle trace line", "Last trace line"}));
  ASSERT_EQ(rec.Samples.size(), 3u);
  EXPECT_EQ(rec.Samples[1], rec.Samples[2]);
  EXPECT_EQ(rec.TraceLines.size(), 2u);
}

TEST_F(TemplateFinder3DTest, FitLimitsCompareDegreesWithTheMeasuredCorrection) {
  std::vector<cv::Point2d> outline;
  const cv::Mat t = RectTemplate(outline);
  struct {
    const char* limit;
    double value;
    scene3d::TPose pose;
    int matchType;
    bool accepted;
  } cases[] = {{"MaxDAngleZ", 5, {0, 0, 3, 1}, 0, true},  {"MaxDAngleZ", 5, {0, 0, 8, 1}, 0, false},
               {"MaxDAngleX", 3, {0, 0, 0, 1}, 0, true},  {"MaxDAngleX", 4, {16, 0, 0, 1}, 3, false},
               {"MaxDAngleX", 40, {16, 0, 0, 1}, 3, true}, {"MaxDAngleY", 4, {0, 16, 0, 1}, 3, false}, {"MaxDZ", 3, {0, 0, 0, 1.05}, 4, false},
               {"MaxDZ", 30, {0, 0, 0, 1.05}, 4, true}};
  // No rotation or height range is switched on, so the fit has to supply the whole pose as its
  // correction. A tilt of 16 degrees exceeds a limit of 4 but not one of 40; taken as 0.28 radians
  // it would slip under both. A scale of 1.05 at distance 300 means Z = 300 - 300 / 1.05 = 14.3,
  // above a limit of 3 and below 30.
  for (const auto& c : cases) {
    tf->ClearTemplates(true);
    TTF3DTemplate& rec = Add(t, "rect");
    rec.PolygonFit = true;
    XYfArr pts;
    for (const cv::Point2d& p : outline) pts.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    rec.Polygons->SetPoints(rec.Polygons->Add(), pts);
    // Switches off all four limits first, because the previous case left its own one on and that
    // could refuse the pose in place of the limit under test.
    for (const char* k : {"MaxDAngleZActive", "MaxDAngleXActive", "MaxDAngleYActive", "MaxDZActive"}) tf->SetParam(k, 0);
    tf->SetParam((std::string(c.limit) + "Active").c_str(), 1);
    tf->SetParam(c.limit, c.value);
    tf->SetParam("ClosedPolygons", 1);
    tf->SetParam("EdgeMatchType", c.matchType);
    tf->SetParam("EdgeMatchCount", 4);
    tf->SetParam("MustMatch", 0);
    tf->SetParam("Threshold", 60);
    Commit();
    std::vector<cv::Point2d> projected;
    const cv::Mat scene = RectScene(outline, c.pose, projected);
    ASSERT_TRUE(Run(Image(scene))) << c.limit << " " << S("StatusText");
    EXPECT_EQ(R("PolygonMatchOK[1]"), c.accepted ? 1 : 0) << c.limit << " " << c.value;
  }
}

// The deviation-ratio test rejects a window only when its spread is too small for the
// template's: a faint template is found where the scene shows it at five times its contrast.
TEST_F(TemplateFinder3DTest, AFaintTemplateIsFoundInAContrastyScene) {
  const cv::Mat t = Texture(24, 28, 31, 1.5, 28, 228);
  cv::Mat faint;
  // Shrinks the contrast to a fifth around grey 128: 28 becomes 108, 228 becomes 148 and 128
  // stays. The scene gets the original, so its window spreads five times as widely as the
  // template.
  t.convertTo(faint, CV_8U, 0.2, 0.8 * 128);
  cv::Mat scene = tscene::Background(160, 220, 8, 8);
  tscene::Paste(scene, t, 60, 90);
  Add(faint, "faint");
  Commit();
  ASSERT_TRUE(Run(Image(scene))) << S("StatusText");
  EXPECT_EQ(R("Count"), 1);
  EXPECT_GT(R("Score[1]"), 200);
}

// Above factor 100 an image block's mean is taken over 100 × 100 of its pixels, at offsets
// f·m div 100: with f = 101 the block's last row and column are left out.  Masks keep every
// pixel of the block.
TEST_F(TemplateFinder3DTest, DecimationAboveAHundredSamplesTheBlock) {
  cv::Mat m(202, 202, CV_8U, cv::Scalar(0));
  // With f = 101 the blocks cover pixels 0 to 100 and 101 to 201, so 100 and 201 are the last row
  // and column of their blocks. The largest offset sampled is 101 * 99 / 100 = 99.
  for (int k : {100, 201}) m.row(k).setTo(255), m.col(k).setTo(255);
  void* img = Image(m);
  TArrOwner coarse(GlobalArrState, DecimateImage3D(GlobalArrState, img, 101, false));
  ASSERT_TRUE(coarse);
  // A mean over the whole block would include 201 bright pixels of 10201 and come out at 5; the
  // expected 0 shows that the last row and column were not read.
  ASSERT_EQ(MatrRows(coarse.Get()), 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(matrRow<uint8_t>(coarse.Get(), i)[j], 0) << i << "," << j;
  cv::Mat mask(202, 202, CV_8U, cv::Scalar(255));
  // The cleared pixel is the last corner of the upper right block, a place the image sampling
  // leaves out. One 0 there has to clear the whole coarse mask pixel, while its left neighbour
  // stays 255.
  mask.at<uint8_t>(100, 201) = 0;
  TArrOwner coarseMask(GlobalArrState, DecimateImage3D(GlobalArrState, Image(mask), 101, true));
  ASSERT_TRUE(coarseMask);
  EXPECT_EQ(matrRow<uint8_t>(coarseMask.Get(), 0)[0], 255);
  EXPECT_EQ(matrRow<uint8_t>(coarseMask.Get(), 0)[1], 0);
  // Up to 100 every pixel counts: f = 2 over a bright last row gives the rounded mean.
  cv::Mat small(2, 2, CV_8U, cv::Scalar(0));
  // The mean of 0, 0, 255 and 255 is 127.5 and is rounded up to 128.
  small.row(1).setTo(255);
  TArrOwner two(GlobalArrState, DecimateImage3D(GlobalArrState, Image(small), 2, false));
  EXPECT_EQ(matrRow<uint8_t>(two.Get(), 0)[0], 128);
}

// A search area smaller than the decimation factor leaves a decimated picture of no pixels: the
// run still counts as an inspection, every step says the picture is too small, nothing is
// found and the "Error" marker is drawn.
TEST_F(TemplateFinder3DTest, APictureBelowTheDecimationFactorIsTooSmallForEveryStep) {
  Add(Texture(24, 24, 5), "T");
  tf->SetParam("AutoDecimate", 0);
  tf->SetParam("Decimate", 1);
  tf->SetParam("DecimateFactor", 8);
  Commit();
  const uint32_t before = tf->InspectionCount;
  // Six rows divided by the factor 8 leave no decimated row, while the 120 columns would still
  // give 15.
  EXPECT_FALSE(Run(Image(tscene::Background(6, 120, 3))));
  EXPECT_EQ(S("StatusText"), "TemplateFinder3D: Resampled image too small for template");
  EXPECT_EQ(tf->InspectionCount, before + 1);
  EXPECT_EQ(R("Count"), 0);
  EXPECT_EQ(R("RawCount"), 0);
  EXPECT_EQ(Items("Error"), 2);  // the marker and its text
}

// Three copies of a template on noise, at known places; the search over one step.
class TemplateFinder3DPublishTest : public TemplateFinder3DTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp only returns from that function. Without this wrapper
    // the lines below would go on and use `tf` even if it had not been created.
    ASSERT_NO_FATAL_FAILURE(TemplateFinder3DTest::SetUp());
    t = Texture(24, 28, 31, 1.5);
    scene = tscene::Background(160, 220, 8, 8);
    for (const cv::Point& p : places) tscene::Paste(scene, t, p.y, p.x);  // (column, row) as drawn
    Add(t, "part");
    tf->SetParam("Threshold", 200);
    Commit();
  }
  cv::Mat t, scene;
  const std::vector<cv::Point> places{{20, 30}, {150, 40}, {90, 110}};  // (column, row) of the top-left corners
};

TEST_F(TemplateFinder3DPublishTest, EveryPlaceIsFoundWithItsValuesAndTexts) {
  tf->SetParam("NamesResult", 1), tf->SetText("NamesSeparator", "|");
  // Sorting by Y replaces the order by strength. The three copies score almost alike, so the
  // checks by index need an order that follows from their places.
  tf->SetParam("SortOrder", 2), tf->SetParam("AscendingY", 1);  // by Y, the column
  ASSERT_TRUE(Run(Image(scene)));
  EXPECT_EQ(R("Count"), 3);
  EXPECT_EQ(R("NonAcceptCount"), 0);
  EXPECT_GE(R("RawCount"), 3);
  EXPECT_GE(R("InitialCount"), 3);
  EXPECT_EQ(S("AllNames"), "part|part|part");
  // in column order: 20, 90, 150
  const int order[] = {0, 2, 1};
  for (int k = 0; k < 3; ++k) {
    const cv::Point p = places[static_cast<size_t>(order[k])];
    const XYZf c = P3("MatchCenter[" + std::to_string(k + 1) + "]");
    // A template of 24 x 28 has its middle at (11.5, 13.5). The first place, row 30 and column 20,
    // therefore gives the centre (41.5, 33.5), the first entry in the text checked below.
    EXPECT_NEAR(c.x, p.y + 11.5, 0.01) << k;
    EXPECT_NEAR(c.y, p.x + 13.5, 0.01) << k;
    EXPECT_GT(R("Score[" + std::to_string(k + 1) + "]"), 250);
    EXPECT_EQ(R("TemplateNumber[" + std::to_string(k + 1) + "]"), 1);
    EXPECT_EQ(S("Name[" + std::to_string(k + 1) + "]"), "part");
  }
  EXPECT_EQ(S("AllCenters"), "((41.5,33.5,0),(121.5,103.5,0),(51.5,163.5,0),)");
  EXPECT_GE(R("MeanAcceptedScore"), R("MinAcceptedScore"));
  EXPECT_GE(R("MaxScore"), R("MeanAcceptedScore"));
  // the best match moved the result reference system onto itself
  EXPECT_EQ(Items("BestMatchCenter"), 1);
  EXPECT_EQ(Items("MatchCenters"), 2);
  // Read before the second run below, which would count further. All three matches belong to this
  // template, but a run has only one best match.
  EXPECT_EQ(tf->Templates[0].Stats.RunMatches, 3u);
  EXPECT_EQ(tf->Templates[0].Stats.TotalBestRuns, 1u);
  // Both texts are published with their switches off too: "()" and empty.
  {
    tf->SetParam("NamesResult", 0), tf->SetParam("CentersResult", 0);
    ASSERT_TRUE(Run(Image(scene)));
    bool valid = false;
    // The "x" cannot be a valid result, so an empty or "()" text proves that the value was really
    // written.
    std::string centers = "x", names = "x";
    tf->GetStringValue("AllCenters", centers, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(centers, "()");
    valid = false;
    tf->GetStringValue("AllNames", names, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(names, "");
  }
}

TEST_F(TemplateFinder3DPublishTest, CountLimitsDistancesAndLowMatches) {
  struct {
    const char* name;
    std::vector<std::pair<const char*, double>> settings;
    int count, low;
  } cases[] = {
      {"at most two, the strongest kept", {{"MaxCountActive", 1}, {"MaxCount", 2}}, 2, 0},
      {"at most two in sort order", {{"MaxCountActive", 1}, {"MaxCount", 2}, {"KeepStrongest", 0}}, 2, 0},
      {"a distance wider than the places", {{"MinDistActive", 1}, {"MinDist", 500}, {"MinDistPix", 1}}, 1, 0},
      {"centre limits on X", {{"MaxCenterXActive", 1}, {"MaxCenterX", 60}}, 2, 0},
      {"centre limits on Z", {{"MinCenterZActive", 1}, {"MinCenterZ", 1}}, 0, 0},
      {"below the threshold", {{"Threshold", 256}, {"RawPercent", 90}}, 0, 3},
  };
  // The centres have X 41.5, 51.5 and 121.5, so a limit of 60 keeps two. All lie at height 0, so a
  // minimum Z of 1 keeps none. A distance of 500 exceeds the picture's diagonal of about 272
  // pixels, so only one can stay. Under the threshold of 256 the three copies remain as low
  // matches.
  for (const auto& c : cases) {
    auto* f = dynamic_cast<TTemplateFinder3D*>(list.AddTool(1, "TTemplateFinder3D", "Case" + std::to_string(&c - cases)));
    ASSERT_TRUE(f);
    f->SetParam("WholePicture", 1);
    f->SetParam("FailIfNone", 0);
    f->SetParam("Threshold", 200);
    // The templates reach the new tool as text. LoadTemplates comes after the case's own settings
    // so that the preparation already sees them.
    f->SetText("VrkXML", tf->S("VrkXML"));
    for (const auto& [k, v] : c.settings) f->SetParam(k, v);
    f->LoadTemplates(true);
    f->Reset();
    ASSERT_TRUE(f->Execute(Image(scene))) << c.name;
    EXPECT_EQ(f->GetResultFloat("Count"), c.count) << c.name;
    EXPECT_EQ(f->GetResultFloat("NonAcceptCount"), c.low) << c.name;
    // The marker is expected when there is neither an accepted nor a low match, which in this
    // table is the case with the Z limit only.
    if (c.count == 0 && c.low == 0) {
      int errorMarks = 0;
      for (int i = 0; f->Overlay() && i < f->Overlay()->GetCount(); ++i) errorMarks += f->Overlay()->GetItem(i)->name == "Error";
      EXPECT_EQ(errorMarks, 2) << c.name;  // the marker and its text
    }
  }
}

TEST_F(TemplateFinder3DPublishTest, AnglesStartWhereTheyAreToldAndNothingFoundFails) {
  TTF3DTemplate& rec = tf->Templates[0];
  // These are the angles the template was taught at. With no rotation searched they are what the
  // match reports, so each expected value follows from them alone.
  rec.AngleX = 3, rec.AngleY = -4, rec.AngleZ = 200;
  Commit();
  struct {
    bool startActive, negate;
    float z;
  } cases[] = {{false, false, 200}, {true, false, -160}, {false, true, 160}, {true, true, 160}};
  // Z starts from 200. AngleStart -180 moves it into the turn from -180, giving 200 - 360 = -160.
  // Negation gives -200, which is 160 in either range, so the last two cases agree. X and Y are
  // not touched by the two switches.
  for (const auto& c : cases) {
    tf->SetParam("AngleStartActive", c.startActive);
    tf->SetParam("AngleCHSActive", c.negate);
    ASSERT_TRUE(Run(Image(scene)));
    const XYZf a = P3("Angle[1]");
    EXPECT_FLOAT_EQ(a.x, 3);
    EXPECT_FLOAT_EQ(a.y, -4);
    EXPECT_NEAR(a.z, c.z, 1e-3) << c.startActive << c.negate;
  }
  // an empty scene: the tool fails, unless told otherwise
  const cv::Mat empty = tscene::Background(160, 220, 9, 8);
  EXPECT_FALSE(Run(Image(empty)));
  EXPECT_EQ(Items("Error"), 2);  // the marker and its text "Error"
  bool text = false;
  for (int i = 0; i < tf->Overlay()->GetCount(); ++i)
    if (auto* t = dynamic_cast<TOverlayText*>(tf->Overlay()->GetItem(i)); t && t->name == "Error") text = t->text == "Error";
  EXPECT_TRUE(text);
  tf->SetParam("FailIfNone", 0);
  EXPECT_TRUE(Run(Image(empty)));
}

TEST_F(TemplateFinder3DTest, TheReferenceToolsHeightSetsTheCameraDistance) {
  EXPECT_FLOAT_EQ(tf->ReferenceDistance(), 300);
  // a 3D reference 500 above the plane
  auto* ref = dynamic_cast<TMoveReference3D*>(list.AddTool(0, "TMoveReference3D", "Camera"));
  ASSERT_TRUE(ref);
  ref->MoveType->Constant = 1;  // by a translation and Euler angles
  ref->Translation->Z->Constant = 500;
  ref->Reset();
  // The reference needs no picture, but it has to be executed before the finder can take the
  // height 500 from it.
  ASSERT_TRUE(ref->Execute(nullptr));
  tf->SetReference(ref);
  ASSERT_EQ(tf->GetReferenceTool(), ref);
  EXPECT_FLOAT_EQ(tf->ReferenceDistance(), 500);
  // and the preparation warps for that camera
  Add(Texture(30, 30, 3), "t");
  // Equal limits give exactly one step, so Steps[0] is the 20 degree tilt and can be compared with
  // a direct call of the warp for distance 500.
  tf->SetParam("RotateXActive", 1), tf->SetParam("MinAngleX", 20), tf->SetParam("MaxAngleX", 20);
  Commit();
  ASSERT_EQ(tf->Templates[0].Steps.size(), 1u);
  TArrOwner expected(GlobalArrState, RotateTemplate3D(GlobalArrState, tf->Templates[0].Image.Get(), 0, 20, 0, 0, 500));
  cv::Mat full = MatOf(tf->Templates[0].Steps[0].Full.Get()), mine = MatOf(expected.Get());
  // The comparison yields 255 or 0, so ~used selects exactly the pixels outside the mask. Both
  // images are set to 0 there, and only pixels the search uses can differ.
  const cv::Mat used = MatOf(tf->Templates[0].Steps[0].FullMask.Get()) != 0;
  mine.setTo(0, ~used), full.setTo(0, ~used);
  EXPECT_EQ(cv::countNonZero(full != mine), 0);
}

TEST_F(TemplateFinder3DTest, StepDirectionsRematchAndMasksAtTheEdges) {
  const cv::Mat t = Texture(30, 34, 41, 1.5);
  Add(t, "t");
  tf->SetParam("AutoDecimate", 0), tf->SetParam("DecimateFactor", 2), tf->SetParam("Threshold", 200);
  tf->SetParam("RotateZActive", 1);
  // a negative step from a smaller to a larger angle: no step at all
  tf->SetParam("MinAngleZ", -20), tf->SetParam("MaxAngleZ", 20), tf->SetParam("StepAngleZ", -10);
  Commit();
  EXPECT_TRUE(tf->Templates[0].Steps.empty());
  // With no steps there is nothing to search, and since FailIfNone is on by default the run fails
  // even though the template is in the scene.
  EXPECT_FALSE(Run(Image(PoseScene(t, {0, 0, 0, 1}, {80.5, 100.5}))));
  // downwards by a negative step: 20, 0, -20, each warped by the angle it is searched as
  tf->SetParam("MinAngleZ", 20), tf->SetParam("MaxAngleZ", -20), tf->SetParam("StepAngleZ", -20);
  Commit();
  ASSERT_EQ(tf->Templates[0].Steps.size(), 3u);
  ASSERT_TRUE(Run(Image(PoseScene(t, {0, 0, -20, 1}, {80.5, 100.5}))));
  // The step of -20 degrees is published as 340, because angles are reported from 0 upwards when
  // AngleStartActive is off.
  EXPECT_NEAR(P3("Angle[1]").z, 340, 1e-3);
  EXPECT_GT(R("Score[1]"), 240);
  // without the rematch the decimated position and score stand, the position scaled up: within
  // the factor
  tf->SetParam("RotateZActive", 0), tf->SetParam("RunRematch", 0), tf->SetParam("Threshold", 100);
  Commit();
  ASSERT_TRUE(Run(Image(PoseScene(t, {0, 0, 0, 1}, {81.5, 101.5}))));
  // The tolerance of 2.0 is the decimation factor: a position found on the coarse picture is only
  // known to one coarse pixel.
  EXPECT_NEAR(P3("MatchCenter[1]").x, 81.5, 2.0);
  EXPECT_NEAR(P3("MatchCenter[1]").y, 101.5, 2.0);
  // with factor 1 the rematch changes nothing
  tf->SetParam("DecimateFactor", 1);
  Commit();
  ASSERT_TRUE(Run(Image(PoseScene(t, {0, 0, 0, 1}, {81.5, 101.5}))));
  const XYZf without = P3("MatchCenter[1]");
  tf->SetParam("RunRematch", 1);
  ASSERT_TRUE(Run(Image(PoseScene(t, {0, 0, 0, 1}, {81.5, 101.5}))));
  EXPECT_FLOAT_EQ(P3("MatchCenter[1]").x, without.x);
  EXPECT_FLOAT_EQ(P3("MatchCenter[1]").y, without.y);
  // The middle of 30 rows is 14.5, so 81.5 puts the template on row 67 exactly, and a search at
  // full resolution has to return that centre without a remainder.
  EXPECT_FLOAT_EQ(without.x, 81.5f);
  // a template masked everywhere scores 0 and gives no candidate
  tf->Templates[0].Mask.Reset(GlobalArrState, Arr(cv::Mat(30, 34, CV_8U, cv::Scalar(0))));
  Commit();
  EXPECT_FALSE(Run(Image(PoseScene(t, {0, 0, 0, 1}, {81.5, 101.5}))));
  EXPECT_EQ(R("InitialCount"), 0);
}

}  // namespace
}  // namespace zyl
