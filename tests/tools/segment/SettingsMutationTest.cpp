// Stored settings of the segment tools changed at random: every variant is read into a new
// tool and run on a drawn scene.  Reading never throws, and a run answers (with an error text
// where the settings are bad) instead of crashing, hanging or allocating without bound.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "foundation/VrkXXInifile.h"
#include "tests/sanitized_fuzz/Mutator.h"
#include "tests/support/ToolChecks.h"
#include "tests/tools/segment/SegmentFixture.h"
#include "tools/segment/CircleSegmentor.h"
#include "tools/segment/PolyLineGapFinder.h"
#include "tools/segment/RectangleSegmentor.h"

namespace zyl::segtest {
namespace {

using test::RunCmd;

constexpr int kVariants = 120;

class SettingsMutationTest : public TSegmentFixture {
 protected:
  // Writes the tool's section, then reads mutated copies into fresh tools of its class and
  // runs each on the image.
  void Mutate(TVisualCheckerTool& tool, const char* cls, void* image, uint32_t seed) {
    TVrkXXInifile store("Tools");
    tool.WriteConfig(store, "T");
    const std::string xml = store.GetXml();
    ASSERT_FALSE(xml.empty());
    fuzz::Mutator m(seed);
    int read = 0;
    for (int i = 0; i < kVariants; ++i) {
      SCOPED_TRACE(i);
      TVrkXXInifile variant("Tools");
      variant.OnError = [](TXVrk2*, const std::string&) {};
      variant.SetXml(m.Text(xml));
      TChecker other;
      other.OnError = [](void*, const std::string&) {};
      auto* t = dynamic_cast<TVisualCheckerTool*>(other.AddTool(0, cls, "T"));
      ASSERT_TRUE(t);
      EXPECT_NO_THROW(t->ReadConfig(variant, "T"));
      EXPECT_NO_THROW(t->Execute(image));
      ++read;
    }
    EXPECT_EQ(read, kVariants);
  }
};

TEST_F(SettingsMutationTest, CircleSegmentor) {
  auto* cs = Add<TCircleSegmentor>("TCircleSegmentor", "CS");
  ASSERT_TRUE(cs);
  ASSERT_TRUE(RunCmd(*cs, "ADD;OBJECT=ROI;VALUE=[(2;2)(2;77)(77;77)(77;2)]"));
  cs->P.Set("PolygonMatch2", 1);
  cs->P.Set("UseDiameterStep", 1);
  TCircleModel model;
  model.Name = "ring";
  model.Polygons->SetPolygonText(model.Polygons->Add(), "[(10;15)(15;10)(20;15)(15;20)]");
  cv::Mat picture(30, 30, CV_8U, cv::Scalar(90));
  model.Image.Reset(GlobalArrState, kravik::matToArr(GlobalArrState, picture, kravik::t::uint8));
  cs->Models.push_back(std::move(model));
  cs->SyncModelCount();
  Mutate(*cs, "TCircleSegmentor", Arr(DrawDisks(80, 80, {{40, 40, 15}})), 1);
}

TEST_F(SettingsMutationTest, RectangleSegmentor) {
  auto* rs = Add<TRectangleSegmentor>("TRectangleSegmentor", "RS");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(RunCmd(*rs, "ADD;OBJECT=ROI;VALUE=[(2;2)(2;77)(77;77)(77;2)]"));
  rs->P.Set("UseScaleStep", 1);
  cv::Mat scene(80, 80, CV_8U, cv::Scalar(200));
  scene(cv::Rect(20, 30, 40, 20)).setTo(50);
  Mutate(*rs, "TRectangleSegmentor", Arr(scene), 2);
}

TEST_F(SettingsMutationTest, PolyLineGapFinder) {
  auto* gf = Add<TPolyLineGapFinder>("TPolyLineGapFinder", "GF");
  ASSERT_TRUE(gf);
  ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=[(40;5)(40;75)]"));
  ASSERT_TRUE(RunCmd(*gf, "ADD;OBJECT=ROI;VALUE=[(10;10)(70;70)(10;70)]"));
  gf->Polygons.SetCustomTrace(1, {4, 1, 0, 3, 0, 10, 0, 1, 0, 3, 0, 5, 0, 3, 0, 0, 0, 0, 0, 0, 0});
  gf->P.Set("ShortSearch", 1);
  cv::Mat scene(80, 80, CV_8U, cv::Scalar(200));
  scene(cv::Rect(5, 38, 70, 5)).setTo(40);
  scene(cv::Rect(35, 38, 4, 5)).setTo(200);
  Mutate(*gf, "TPolyLineGapFinder", Arr(scene), 3);
}

// Commands as scripts send them, changed at random, then a run: the list stays bounded and the
// tool answers.
TEST_F(SettingsMutationTest, CommandsChangedAtRandom) {
  const char* const commands[] = {
      "SET;OBJECT=ROI;VALUE=[(1;2)(30;4)(5;70)];NUMBER=3", "SET;OBJECT=ROI;VALUE=[(1;2)(30;4)]",
      "ADD;OBJECT=ROI;VALUE=[(10;10)(10;60)(60;60)]",      "SET;OBJECT=CENTER;VALUE=((40,40),30)",
      "SET;OBJECT=CENTER;VALUE=40,40",                      "GET;OBJECT=CENTER",
      "GET;OBJECT=COUNT",                                   "GET;OBJECT=ROI;NUMBER=2",
      "GET;OBJECT=TUPLE;NUMBER=1",                          "CLEAR;OBJECT=ROI;NUMBER=1",
      "DELETEALL",                                          "ClipboardWizard"};
  void* image = Arr(DrawDisks(80, 80, {{40, 40, 15}}));
  fuzz::Mutator m(4);
  for (const char* cls : {"TCircleSegmentor", "TRectangleSegmentor", "TPolyLineGapFinder"}) {
    SCOPED_TRACE(cls);
    auto* t = dynamic_cast<TVisualCheckerTool*>(list.AddTool(list.Count(), cls, std::string("M") + cls));
    ASSERT_TRUE(t);
    for (int i = 0; i < 400; ++i) {
      const std::string c = m.Text(commands[m.Below(sizeof commands / sizeof *commands)]);
      std::string answer;
      EXPECT_NO_THROW(RunCmd(*t, c, &answer)) << c;
    }
    EXPECT_NO_THROW(t->Execute(image));
    std::string count;
    ASSERT_TRUE(RunCmd(*t, "GET;OBJECT=COUNT", &count));
    EXPECT_LE(std::stoi(count), 10000);
  }
}

}  // namespace
}  // namespace zyl::segtest
