// The camera pose frames, driven by real events: the pair pages with their pickers, object
// points and page marks, the tool mode, the initial pose changed only by "Update now" and
// "Clear", the coplanarity and reported-pose choices and the limits opened by their boxes.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>

#include "Geometry3DFrameFixture.h"
#include "checker/DynVar.h"
#include "tools/geometry3d/CameraPose3D.h"
#include "tools/geometry3d/ui/PoseConfigs.h"

namespace zyl::geo3dtest {
namespace {

class PoseFramesTest : public Geometry3DFrameFixture {};

TEST_F(PoseFramesTest, PairsModesAndLimitsRoundTripInBothFrames) {
  for (const char* cls : {"TCameraPose3D", "TMonoPose3D"}) {
    SCOPED_TRACE(cls);
    auto* t = static_cast<TCameraPose3D*>(AddAndOpen(cls, std::string("P") + cls));
    ASSERT_TRUE(t);
    EXPECT_EQ(frame->objectName(), QString(cls) + "Config");
    auto* pages = Find<QTabWidget>("pcPoints");
    ASSERT_EQ(pages->count(), 12);
    EXPECT_EQ(pages->tabText(11), "Point 12");
    EXPECT_FALSE(pages->usesScrollButtons());  // every tab in sight, none cut
    EXPECT_GE(pages->minimumSizeHint().width(), pages->tabBar()->sizeHint().width());
    const QIcon off = pages->tabIcon(1);
    ShowPage("cbPointActive2");
    Click("cbPointActive2");
    EXPECT_NE(pages->tabIcon(1).cacheKey(), off.cacheKey());
    ASSERT_TRUE(Choose("cbTool2", "Src"));
    ASSERT_TRUE(Choose("cbResult2", "Q"));
    Type("eX2", "12,5");
    Type("eZ2", "Src.N");
    ASSERT_TRUE(Choose("cb3DReference", "Src"));
    Click("rbManual");
    Click("cbUsePreviousIfFail");
    ShowPage("rbCoplanar");
    Click("rbCoplanar");
    ShowPage("cbMaxDRYActive");
    EXPECT_FALSE(Enabled("eMaxDRY"));
    Click("cbMaxDRYActive");
    EXPECT_TRUE(Enabled("eMaxDRY"));
    EXPECT_TRUE(Enabled("bBrowseMaxDRY"));
    Type("eMaxDRY", "0,3");
    Click("cbMinValidPointsActive");
    Type("eMinValidPoints", "5");
    Reopen();
    EXPECT_TRUE(t->PointActive[1]->Value());
    EXPECT_EQ(t->ImagePoint[1].Name, "Q");
    EXPECT_FLOAT_EQ(t->ObjectPoint[1]->X->Value(), 12.5f);
    EXPECT_NE(t->ObjectPoint[1]->Z->LinkedItem(), nullptr);
    EXPECT_EQ(t->Reference(), src);
    EXPECT_EQ(t->ToolMode->Value(), 1);
    EXPECT_TRUE(t->UsePreviousIfFail->Value());
    EXPECT_EQ(t->CoplanarMode->Value(), 2);
    EXPECT_TRUE(t->MaxDRActive[1]->Value());
    EXPECT_FLOAT_EQ(t->MaxDR[1]->Value(), 0.3f);
    EXPECT_EQ(t->MinValidPoints->Value(), 5);
    EXPECT_EQ(Text("eZ2"), "Src.N");
    EXPECT_EQ(Find<QTabWidget>("pcPoints")->currentIndex(), 0);
  }
}

TEST_F(PoseFramesTest, TheInitialPoseChangesOnlyByItsButtons) {
  auto* t = static_cast<TMonoPose3D*>(AddAndOpen("TMonoPose3D"));
  ASSERT_TRUE(t);
  EXPECT_TRUE(Find<QLineEdit>("eInitTX")->isReadOnly());
  // read-only fields on the window's colour, not an edit's
  const QPalette look = Find<QLineEdit>("eInitRY")->palette();
  EXPECT_EQ(look.color(QPalette::Base), look.color(QPalette::Window));
  EXPECT_EQ(Text("lInitialPoseState"), "No initial pose");
  EXPECT_EQ(Text("eInitTX"), "");
  Click("bUpdateNow");  // no good pose yet: nothing
  EXPECT_EQ(Text("lInitialPoseState"), "No initial pose");
  t->HaveLastGoodPose = true;
  t->LastGoodTranslation = {1.5f, -2, 300};
  t->LastGoodRotation = RotationM33fXYZ(DegToRadXYZf({10, -0.0002f, 0}), false);
  Click("bUpdateNow");
  EXPECT_EQ(Text("lInitialPoseState"), "Defined");
  EXPECT_EQ(Text("eInitTX"), "1.500");
  EXPECT_EQ(Text("eInitTZ"), "300.000");
  EXPECT_EQ(Text("eInitRX"), "10.000");
  EXPECT_EQ(Text("eInitRY"), "0.000");  // a tiny negative angle has no sign
  EXPECT_FALSE(t->HaveInitialPose->Value());  // only Apply writes it
  Reopen();
  EXPECT_TRUE(t->HaveInitialPose->Value());
  EXPECT_FLOAT_EQ(t->InitialTranslation.z, 300);
  EXPECT_EQ(Text("eInitRX"), "10.000");
  Click("bClear");
  EXPECT_EQ(Text("lInitialPoseState"), "No initial pose");
  ShowPage("rbObjectPose");
  EXPECT_TRUE(Find<QRadioButton>("rbObjectPose")->isChecked());
  Click("rbCameraPose");
  Reopen();
  EXPECT_FALSE(t->HaveInitialPose->Value());
  EXPECT_FLOAT_EQ(t->InitialTranslation.z, 0);
  EXPECT_EQ(t->ReportedPose->Value(), 0);
}

// The limits' edits are a number wide, whatever the page's width, with their "..." buttons
// beside them.
TEST_F(PoseFramesTest, LimitEditsAreNumberWideWithTheirButtonsBeside) {
  for (const char* cls : {"TCameraPose3D", "TMonoPose3D"}) {
    SCOPED_TRACE(cls);
    ASSERT_TRUE(AddAndOpen(cls, std::string("P") + cls));
    ShowPage("eMaxRMS");
    for (const char* name : {"eMaxRMS", "eMinValidPoints", "eMaxDTX", "eMaxDRZ"}) {
      SCOPED_TRACE(name);
      QWidget* browse = Find<QWidget>((std::string("bBrowse") + (name + 1)).c_str());
      ASSERT_TRUE(browse);
      test::ExpectNumberWide(Find<QLineEdit>(name), browse);
    }
    EXPECT_EQ(Find<QWidget>("eMaxRMS")->x(), Find<QWidget>("eMaxDRZ")->x());
  }
}

}  // namespace
}  // namespace zyl::geo3dtest
