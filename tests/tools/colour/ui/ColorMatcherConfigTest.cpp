#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ColourFixture.h"
#include "tests/tools/colour/ui/ColourFrameFixture.h"
#include "tools/colour/ColorMatcher.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/colour/ui/ColorMatcherConfig.h"
#include "views/OverlayImage.h"

namespace zyl {
namespace {

using test::ClickRow;
using test::ClickTool;
using test::Column;
using test::Current;

// Red left, blue right; Red and Blue taught; the matcher measured the red side once.
class ColorMatcherConfigTest : public ::testing::Test,
                               protected test::TFrameTester<TColorMatcherConfig>,
                               protected test::TColourFixture {
 protected:
  using test::TFrameTester<TColorMatcherConfig>::Text;
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterColourToolFrames());
    QApplication::clipboard()->clear();
    image = Image(test::RedBlueScene(100, 100));
    shown.Show(list, image);
    cm = dynamic_cast<TColorMatcher*>(list.AddTool(0, "TColorMatcher", "CM"));
    cm->Size = {10, 10};
    ASSERT_TRUE(test::RunCmd(*cm, "SET;OBJECT=REFERENCE;COLOR=Red;CODE=1;VALUE=((50;20))"));
    ASSERT_TRUE(test::RunCmd(*cm, "SET;OBJECT=REFERENCE;COLOR=Blue;CODE=2;VALUE=((50;80))"));
    cm->Center = {50, 20};
    ASSERT_TRUE(cm->Execute(image));
    OpenFrame(*cm, QSize(900, 600));
    ShowPage("tsReferences");
    colors = Find<QTreeWidget>("lvColors");
    refs = Find<QTreeWidget>("lvReferences");
  }
  bool RunAt(float x, float y) {
    cm->Center = {x, y};
    return cm->Execute(image);
  }
  TScopedPrompt p;
  TChecker list;
  void* image = nullptr;
  test::TShownImage shown;
  TColorMatcher* cm = nullptr;
  QTreeWidget *colors = nullptr, *refs = nullptr;
};

TEST_F(ColorMatcherConfigTest, AtItsSmallestSizeTheFrameShowsItsTexts) {
  test::ExpectMatcherFrameShowsItsTexts(frame.get(), colors, refs);
}

// Without a selection to keep the lists select the first colour of the tool's list (the run
// put Red first), not the first row in name order.
TEST_F(ColorMatcherConfigTest, TheFirstColourOfTheToolsListIsSelected) {
  ASSERT_EQ(cm->Colors().Get(0)->Name, "Red");
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "Red"}));
  EXPECT_EQ(Current(colors), "Red");
  // the selected colour deleted by command: again the tool's first
  ASSERT_TRUE(test::RunCmd(*cm, "SET;OBJECT=REFERENCE;COLOR=Aqua;VALUE=((50;80))"));
  ClickRow(colors, 0);
  ASSERT_EQ(Current(colors), "Aqua");
  ASSERT_TRUE(test::RunCmd(*cm, "DELETE;OBJECT=COLOR;NAME=Aqua"));
  EXPECT_EQ(Current(colors), "Red");
}

// Each run refreshes the row icons of the colours by name, though it reorders the tool's list.
TEST_F(ColorMatcherConfigTest, RunsRefreshTheIconsOfReorderedColours) {
  cm->ActivePrefilter[0] = true;
  cm->Prefilter[0] = 3;
  auto shows = [](QTreeWidgetItem* item, TRowIcon kind) {
    return item->icon(0).pixmap(16, 16).toImage() == RowIcon(kind).pixmap(16, 16).toImage();
  };
  ASSERT_TRUE(RunAt(50, 20));  // red: only Red passes the prefilter
  ASSERT_EQ(Column(colors), (QStringList{"Blue", "Red"}));
  EXPECT_TRUE(shows(colors->topLevelItem(0), TRowIcon::Bad));
  EXPECT_TRUE(shows(colors->topLevelItem(1), TRowIcon::Good));
  ASSERT_TRUE(RunAt(50, 80));  // blue: the tool's list now starts with Blue
  ASSERT_EQ(cm->Colors().Get(0)->Name, "Blue");
  EXPECT_TRUE(shows(colors->topLevelItem(0), TRowIcon::Good));
  EXPECT_TRUE(shows(colors->topLevelItem(1), TRowIcon::Bad));
}

TEST_F(ColorMatcherConfigTest, RunsShowThePatchTheBestAndTheFeatures) {
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "Red"}));
  EXPECT_EQ(Text("HCurBmpLabel"), "10");
  EXPECT_EQ(Text("SBarPanel1"), "Red.000");
  EXPECT_EQ(Text("SBarPanel3"), "0.000");
  QTreeWidget* f = Find<QTreeWidget>("lvFeatures");
  EXPECT_EQ(Column(f), (QStringList{"Measured", "Red.000", "Blue.000"}));
  // "Show best reference": every run moves the selection to the best colour
  ClickRow(colors, 1);
  Click("cbShowBestRef");
  ASSERT_TRUE(RunAt(50, 80));
  EXPECT_EQ(Current(colors), "Blue");
  EXPECT_EQ(Current(refs), "000");
  EXPECT_EQ(Column(f).first(), "Measured");
  // a prefilter on H leaves the other colour out when not all are shown
  cm->ActivePrefilter[0] = true;
  cm->Prefilter[0] = 3;
  ASSERT_TRUE(RunAt(50, 20));
  EXPECT_EQ(Current(colors), "Red");
  Find<QAction>("aShowAll")->trigger();
  EXPECT_EQ(Column(f), (QStringList{"Measured", "Red.000"}));
  Find<QAction>("aShowDeviation")->trigger();
  EXPECT_EQ(f->topLevelItem(1)->text(2), "0");
}

TEST_F(ColorMatcherConfigTest, TeachFromThePatchOrABoxAndCancel) {
  ClickRow(colors, 1);  // Red
  EXPECT_TRUE(Find<QAction>("aAddRef")->isEnabled());  // a current patch
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(Column(refs), (QStringList{"000", "001"}));
  EXPECT_EQ(frame->EditedColors().Find("Red")->Find("001")->Width, 10);
  // a box on the clipboard that lies outside the image adds nothing, though a patch is shown
  QApplication::clipboard()->setText("((1;1),(1;30),(30;30),(30;1))");
  frame->UpdateActions();
  EXPECT_TRUE(Find<QLabel>("lPaste")->isVisibleTo(frame.get()));
  QApplication::clipboard()->setText("((-20;-20),(-20;30),(30;30),(30;-20))");
  frame->UpdateActions();
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(refs->topLevelItemCount(), 2);
  // a box inside: its pixels, and the clipboard is emptied
  QApplication::clipboard()->setText("((60;60),(60;80),(80;80),(80;60))");
  frame->UpdateActions();
  ClickTool(frame.get(), "tbAddRef");
  EXPECT_EQ(Column(refs), (QStringList{"000", "001", "002"}));
  EXPECT_EQ(frame->EditedColors().Find("Red")->Find("002")->Width, 20);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_EQ(test::CountOverlayItems(*cm, "PickRect"), 1);
  // taught in place: the tool has them at once, and closing the frame without Apply keeps them
  EXPECT_EQ(cm->Colors().Find("Red")->Count(), 3);
  frame.reset();
  EXPECT_EQ(cm->Colors().Find("Red")->Count(), 3);
}

TEST_F(ColorMatcherConfigTest, NamesDeletionAndApply) {
  p->Inputs = {QString("Red"), QString("Green"), QString("Blue"), QString("Cyan")};
  ClickTool(frame.get(), "tbAddColor");
  EXPECT_EQ(p->LastMessage(), "Invalid name \"Red\" (may not contain \".,;-')");
  ClickTool(frame.get(), "tbAddColor");
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "Green", "Red"}));
  EXPECT_EQ(frame->EditedColors().Find("Green")->Code, 0);
  test::PopupEntry(*p, colors, 1, "aRenColor");  // Green to Blue: a duplicate
  EXPECT_EQ(p->LastMessage(), "Duplicate name \"Blue\"");
  test::PopupEntry(*p, colors, 1, "aRenColor");
  EXPECT_EQ(Column(colors), (QStringList{"Blue", "Cyan", "Red"}));
  p->Inputs = {QString("Cyan")};
  test::PopupEntry(*p, colors, 1, "aRenColor");  // its own name is refused as well
  EXPECT_EQ(p->LastMessage(), "Duplicate name \"Cyan\"");
  // deleting the last colour selects the new last
  p->Answers = {mrYes, mrYes, mrYes, mrYes};
  ClickRow(colors, 2);
  ClickTool(frame.get(), "tbDelColor");
  EXPECT_EQ(Current(colors), "Cyan");
  Type("eMinSeparation", "2.5");
  Click("cbUseMinSeparation");
  Apply();
  EXPECT_EQ(cm->Colors().Names(), (std::vector<std::string>{"Blue", "Cyan"}));
  EXPECT_TRUE(cm->Limits.UseMinSeparation);
  EXPECT_EQ(cm->Limits.MinSeparation, 2.5);
  EXPECT_NE(cm->FeatureText().find("'Blue':{'000':("), std::string::npos);
  // a colour deleted by command while the frame is open: the lists follow
  ASSERT_TRUE(test::RunCmd(*cm, "DELETE;OBJECT=COLOR;NAME=Blue"));
  EXPECT_EQ(Column(colors), QStringList{"Cyan"});
  ClickTool(frame.get(), "tbDelColor");
  EXPECT_EQ(colors->topLevelItemCount(), 0);
  EXPECT_EQ(refs->topLevelItemCount(), 0);
  // without a colour only the selection's actions are off; "Set code" stays on and asks nothing
  EXPECT_FALSE(Find<QAction>("aDelColor")->isEnabled());
  EXPECT_FALSE(Find<QAction>("aRenColor")->isEnabled());
  ASSERT_TRUE(Find<QAction>("aSetCode")->isEnabled());
  const size_t asked = p->Records.size();
  Find<QAction>("aSetCode")->trigger();
  EXPECT_EQ(p->Records.size(), asked);
}

// Handlers show a conversion error instead of letting it out.
TEST_F(ColorMatcherConfigTest, NoButtonLetsAConversionErrorOut) {
  EXPECT_EQ(test::ButtonsThatThrowOnEditsThatAreNoNumber(frame.get(), &*p), QStringList{});
}

}  // namespace
}  // namespace zyl
