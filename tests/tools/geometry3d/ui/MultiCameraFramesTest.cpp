// The frames of the multi-camera location and the object matching, driven by real events:
// cameras and their point pickers, the point lists, the matching modes that exclude each
// other, the limits opened by their check boxes, and the text pickers and criteria.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "Geometry3DFrameFixture.h"
#include "checker/DynVar.h"
#include "tests/tools/template/ui/GroupColumns.h"
#include "tools/geometry3d/Combine3D.h"
#include "tools/geometry3d/Locate3D.h"
#include "tools/geometry3d/ui/MultiCameraConfigs.h"

namespace zyl::geo3dtest {
namespace {

// Publishes a text "Db" and a point-centre array "Centers".
class TTextsAndCentres : public TVisualCheckerTool {
 public:
  // ClassName() returns this same constant, so the name stands in one place.
  static constexpr const char* ToolClassName = "TGeo3DFrameTexts";
  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }
  // The two results are of different kinds on purpose: the text feeds the pickers of TCombine3D
  // and the array feeds the point lists of TLocate3D.
  void DefineItems() override {
    TVisualCheckerTool::DefineItems();
    AddTextResult("Db", "Db", "");
    AddXYCenterArrayResult("Centers", "Centers", 2, "");
  }
  // Computes nothing, as the tests choose its results by name and never read their values.
  bool Execute(void*) override { return true; }
};

// Puts two possible cameras and one tool with texts and centres in the list before the frame's
// tool is added, so the combos have something to offer and something to leave out.
class MultiCameraFramesTest : public Geometry3DFrameFixture {
 protected:
  // The base comes first, as it prepares the list and registers the frames that the rest builds
  // on.
  void SetUp() override {
    Geometry3DFrameFixture::SetUp();
    // SetUp runs for every test but the class is registered once per process, which the static
    // initialiser ensures. It has to happen before the tool of this class is added below.
    static const bool once = RegisterCheckerTool(9955, ToolClassOf<TTextsAndCentres>(), 0);
    (void)once;
    second = Add<TSource3D>("Src2");
    // Sets the second camera to image index 1, so that the two cameras can be told apart by image
    // when the tool's reference is worked out.
    second->ImageIndex = 1;
    texts = Add<TTextsAndCentres>("Texts");
  }
  TSource3D* second = nullptr;
  TTextsAndCentres* texts = nullptr;
};

// Control names count from 1 and the tool's arrays from 0. cbCam2Tool1 is thus camera 2, point 1,
// stored in PointRefs[1][0], and cbActive3 is stored in Active[2].
TEST_F(MultiCameraFramesTest, LocateCamerasAndTheirPointsRoundTrip) {
  auto* t = static_cast<TLocate3D*>(AddAndOpen("TLocate3D"));
  ASSERT_TRUE(t);
  // The exact list shows that Texts, though earlier in the list, is not offered as a camera.
  EXPECT_EQ(Items("cbCamera1"), (QStringList{"<None>", "Src", "Src2"}));
  EXPECT_FALSE(Enabled("cbCam1Tool1"));
  ASSERT_TRUE(Choose("cbCamera1", "Src"));
  ASSERT_TRUE(Choose("cbCamera2", "Src2"));
  EXPECT_TRUE(Enabled("cbCam1Tool1"));
  EXPECT_FALSE(Enabled("cbCam3Tool1"));
  // The point's tool need not be the camera itself: camera 2 is Src2, yet its point comes from
  // Src.
  ASSERT_TRUE(Choose("cbCam2Tool1", "Src"));
  ASSERT_TRUE(Choose("cbCam2Result1", "Q"));
  ShowPage("cbActive3");
  Click("cbActive3");
  Reopen();
  EXPECT_EQ(t->Cameras[0], src);
  EXPECT_EQ(t->Cameras[1], second);
  EXPECT_EQ(t->Cameras[2], nullptr);
  EXPECT_EQ(t->PointRefs[1][0].Name, "Q");
  EXPECT_TRUE(t->Active[2]->Value());
  EXPECT_EQ(t->Reference(), src);  // the camera on the tool's image
  EXPECT_EQ(Text("cbCam2Result1"), "Q");
  // The pages in use carry a mark; the frame opens on page "1".
  auto* pages = Find<QTabWidget>("pcPoints");
  EXPECT_EQ(pages->currentIndex(), 0);
  // Page 1 is marked although the test never clicked its box, and page 3 because cbActive3 was
  // clicked; page 2 has no mark.
  EXPECT_FALSE(pages->tabIcon(0).isNull());
  EXPECT_TRUE(pages->tabIcon(1).isNull());
  EXPECT_FALSE(pages->tabIcon(2).isNull());
  // Point lists: their page, its tools, and the point pages out of use.
  ShowPage("cbActivePointsTool");
  Click("cbActivePointsTool");
  // Point lists replace the single points, so both the pickers and the boxes of the point pages
  // must close.
  EXPECT_FALSE(Enabled("cbCam1Tool1"));
  EXPECT_FALSE(Enabled("cbActive1"));
  EXPECT_EQ(Items("cbPointsTool1"), (QStringList{"<None>", "Texts"}));
  ASSERT_TRUE(Choose("cbPointsTool2", "Texts"));
  Reopen();
  EXPECT_TRUE(t->ActivePointsTool->Value());
  EXPECT_EQ(t->PointsTools[1], texts);
  // No array was picked by hand: choosing the tool alone must store its array "Centers".
  EXPECT_EQ(t->PointsArrays[1].Name, "Centers");
  // With point lists in use the frame opens on the page at index 8, not on the first one as
  // before.
  EXPECT_EQ(Find<QTabWidget>("pcPoints")->currentIndex(), 8);
}

// Walks through the states in order, and each click builds on the one before: automatic matching
// on, its Z range on, automatic matching off, then same points on. Reordering the clicks changes
// what is enabled.
TEST_F(MultiCameraFramesTest, LocateMatchingModesExcludeEachOtherAndLimitsOpenWithTheirBoxes) {
  auto* t = static_cast<TLocate3D*>(AddAndOpen("TLocate3D"));
  ASSERT_TRUE(t);
  EXPECT_FALSE(Enabled("eMaxDev3D"));
  EXPECT_FALSE(Enabled("gbSameConstraints"));
  Click("cbAutoMatch");
  EXPECT_TRUE(Enabled("eMaxDev3D"));
  EXPECT_TRUE(Enabled("cbActiveZRange"));
  EXPECT_FALSE(Enabled("cbSamePoints"));
  // The Z limits need two boxes, automatic matching and the range itself, so at this point they
  // are still closed.
  EXPECT_FALSE(Enabled("eMinZ"));
  Click("cbActiveZRange");
  EXPECT_TRUE(Enabled("eMinZ"));
  // Typed while the edit is open. Automatic matching is switched off next, yet the range box and
  // 80.5 must still reach the tool, as the checks at the end show.
  Type("eMaxZ", "80,5");
  Click("cbAutoMatch");
  EXPECT_FALSE(Enabled("eMinZ"));
  Click("cbSamePoints");
  EXPECT_FALSE(Enabled("cbAutoMatch"));
  EXPECT_TRUE(Enabled("gbSameConstraints"));
  ShowPage("cbIncludeNumber");
  EXPECT_FALSE(Enabled("cbIncludeNumber"));
  struct Gate {
    const char *box, *edit, *text;
  } gates[] = {{"cbActiveMaxDeviation", "eMaxDeviation", "0.25"},
               {"cbActiveIgnoreRatio", "eIgnoreRatio", "6"},
               {"cbActiveIgnoreValue", "eIgnoreValue", "0.5"},
               {"cbActiveMinCameras", "eMinCameras", "2"},
               {"cbActiveMaxDeviationSame", "eMaxDeviationSame", "0.75"},
               {"cbActiveMinPointsSame", "eMinPointsSame", "4"}};
  // The edit is checked closed, opened by its box and then filled, so the order within the loop
  // matters. The typed values are compared with the tool's after Reopen.
  for (const Gate& g : gates) {
    SCOPED_TRACE(g.box);
    ShowPage(g.box);
    EXPECT_FALSE(Enabled(g.edit));
    Click(g.box);
    EXPECT_TRUE(Enabled(g.edit));
    Type(g.edit, g.text);
  }
  ShowPage("eDevPercent");
  Type("eDevPercent", "70");
  Reopen();
  EXPECT_TRUE(t->SamePoints->Value());
  EXPECT_FALSE(t->AutoMatch->Value());
  EXPECT_TRUE(t->ActiveZRange->Value());
  EXPECT_FLOAT_EQ(t->MaxZ->Value(), 80.5f);
  EXPECT_TRUE(t->ActiveMaxDeviation->Value());
  EXPECT_FLOAT_EQ(t->MaxDeviation->Value(), 0.25f);
  EXPECT_FLOAT_EQ(t->IgnoreRatio->Value(), 6);
  EXPECT_FLOAT_EQ(t->IgnoreValue->Value(), 0.5f);
  EXPECT_EQ(t->MinCameras->Value(), 2);
  EXPECT_FLOAT_EQ(t->MaxDeviationSame->Value(), 0.75f);
  EXPECT_EQ(t->MinPointsSame->Value(), 4);
  EXPECT_FLOAT_EQ(t->DevPercent->Value(), 70);
  // The new frame must work out from the stored values what is open, without any click.
  EXPECT_TRUE(Enabled("eMaxDeviation"));
  EXPECT_FALSE(Enabled("cbAutoMatch"));
}

// The camera limits and the deviation factor below them put their edits at one x.
TEST_F(MultiCameraFramesTest, LimitsAndDeviationFactorEditsStandAtOneX) {
  for (const char* cls : {"TLocate3D", "TObjectPosition3D"}) {
    SCOPED_TRACE(cls);
    AddAndOpen(cls, cls);
    // A set size makes the positions comparable whatever size the frame opened with.
    frame->resize(1240, 800);
    test::ExpectGroupColumnsAlign(frame.get(), {"eMaxDeviation", "eIgnoreRatio", "eMinCameras", "eDevPercent"});
  }
}

// Each limit's check box and its number-wide edit share a row, the "..." beside the edit
// where the value links (the counts do not).
TEST_F(MultiCameraFramesTest, LimitBoxesAndTheirEditsShareARow) {
  AddAndOpen("TLocate3D", "Loc");
  const struct {
    const char *box, *edit;
    bool browse;
  } rows[] = {{"cbActiveMaxDeviation", "eMaxDeviation", true},         {"cbActiveIgnoreRatio", "eIgnoreRatio", true},
              {"cbActiveIgnoreValue", "eIgnoreValue", true},           {"cbActiveMinCameras", "eMinCameras", false},
              {"cbActiveMaxDeviationSame", "eMaxDeviationSame", true}, {"cbActiveMinPointsSame", "eMinPointsSame", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.edit);
    ShowPage(r.edit);
    auto* box = Find<QWidget>(r.box);
    auto* e = Find<QLineEdit>(r.edit);
    ASSERT_TRUE(box && e);
    // Both rectangles are mapped into the frame, because positions relative to different parents
    // could not be compared.
    const QRect b(box->mapTo(frame.get(), QPoint(0, 0)), box->size()), f(e->mapTo(frame.get(), QPoint(0, 0)), e->size());
    EXPECT_LE(std::abs(b.center().y() - f.center().y()), 2);
    EXPECT_GT(f.left(), b.right());
    // Skipping the first letter gives the button's name: "eMaxDeviation" leads to
    // "bBrowseMaxDeviation". For the two counts no button is found, and the null pointer is the
    // expected result.
    auto* browse = frame->findChild<QWidget*>(QString("bBrowse").append(r.edit + 1));
    ASSERT_EQ(browse != nullptr, r.browse);
    test::ExpectNumberWide(e, browse);
  }
  test::ExpectFieldsStartAtOneX(frame.get(), {"eMaxDev3D", "eMaxDeviationSame", "eMinPointsSame"});
  test::ExpectFieldsStartAtOneX(frame.get(), {"eMaxDeviation", "eMinCameras", "eDevPercent"});
}

// Database and Positions both take the same text "Db", as this test is about storing the choice
// and not about its content.
TEST_F(MultiCameraFramesTest, CombineTextsAndCriteriaRoundTrip) {
  auto* t = static_cast<TCombine3D*>(AddAndOpen("TCombine3D"));
  ASSERT_TRUE(t);
  EXPECT_EQ(Text("lDatabaseItem"), "Text item");
  EXPECT_EQ(Items("cbDatabaseTool").first(), "<None>");
  EXPECT_TRUE(Items("cbDatabaseTool").contains("Texts"));
  ASSERT_TRUE(Choose("cbDatabaseTool", "Texts"));
  ASSERT_TRUE(Choose("cbDatabaseItem", "Db"));
  ASSERT_TRUE(Choose("cbPositionsTool", "Texts"));
  ASSERT_TRUE(Choose("cbPositionsItem", "Db"));
  ASSERT_TRUE(Choose("cbReference", "Src2"));
  Type("eMaxRMS", "0,4");
  Type("eMinPointCount", "3");
  // The box is expected to start ticked, so this click turns it off and Quick must read false
  // below.
  Click("cbQuick");
  Click("rbSortX");
  Click("cbInvSort");
  Reopen();
  EXPECT_EQ(t->Database.Tool, texts);
  EXPECT_EQ(t->Database.Name, "Db");
  EXPECT_EQ(t->Positions.Name, "Db");
  EXPECT_EQ(t->Reference(), second);
  EXPECT_FLOAT_EQ(t->MaxRMS->Value(), 0.4f);
  EXPECT_EQ(t->MinPointCount->Value(), 3);
  EXPECT_FALSE(t->Quick->Value());
  EXPECT_EQ(t->SortType->Value(), 1);
  EXPECT_TRUE(t->InvSort->Value());
  EXPECT_TRUE(Find<QRadioButton>("rbSortX")->isChecked());
  // This count accepts a link as well as a number, so the caption must survive the Reopen.
  Type("eMinPointCount", "Src.N");
  Reopen();
  EXPECT_EQ(Text("eMinPointCount"), "Src.N");
}

}  // namespace
}  // namespace zyl::geo3dtest
