/*
 * Drives the template finder's configuration frame through its named widgets and checks what then
 * arrives in the tool. Edits, painted masks and template tabs live in the frame until
 * ControlsToTool writes them to the tool, so the tests change controls, apply, and then read the
 * tool's fields or run it on a picture. Opening the frame goes the other way and fills the
 * controls from the tool. The fixture puts two finders in one checker list, the first as a link
 * source and the second as the tool being configured; the last test builds the reduced frame by
 * hand through the class list's factory.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "checker/Checker.h"
#include "checker/CheckerClassList.h"
#include "foundation/ArrBinding.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikCv.h"
#include "platform/kravik/KravikTypes.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/template/ui/TemplatePictures.h"
#include "tools/template/DovrelTemplateFinder.h"
#include "tools/template/TemplateFinder.h"
#include "tools/template/TemplateToolsRegistration.h"
#include "tools/template/ui/MaskImage.h"
#include "tools/template/ui/TemplateFinderConfig.h"

namespace zyl {
namespace {

using test::BitmapOf;
using test::Texture;

class TemplateFinderConfigTest : public ::testing::Test, public test::TFrameTester<TTemplateFinderConfig> {
 protected:
  void SetUp() override {
    // Registration runs again before each test of the fixture, so both calls have to return true
    // when the classes are already known.
    ASSERT_TRUE(RegisterTemplateTools());
    ASSERT_TRUE(RegisterTemplateToolFrames());
    // Its name is what the link test types in front of the dot, as in "Src.Best score".
    source = dynamic_cast<TTemplateFinder*>(list.AddTool(0, "TTemplateFinder", "Src"));
    tool = dynamic_cast<TTemplateFinder*>(list.AddTool(1, "TTemplateFinder", "TF"));
    ASSERT_TRUE(source && tool);
    Open();
  }
  void TearDown() override {
    // The frame is a base class member and would otherwise be destroyed after the list declared
    // below, so it has to be closed here while the tools it works on still exist.
    frame.reset();
    pictures.Clear();
  }
  void Open() { OpenFrame(*tool, TTemplateFinder::ConfigFrameClass); }
  void* Image(const cv::Mat& m) { return pictures.Of(m); }
  QTabBar* Tabs() { return Find<QTabBar>("TemplateTabControl"); }

  // Declared before the two pointers, which refer to tools inside this list.
  TChecker list;
  TTemplateFinder* source = nullptr;
  TTemplateFinder* tool = nullptr;
  test::TPictureArrays pictures;
};

TEST_F(TemplateFinderConfigTest, ANewToolStartsWithOneTemplate) {
  ASSERT_EQ(Tabs()->count(), 1);
  EXPECT_EQ(Tabs()->tabText(0), "1");
  EXPECT_EQ(Find<QLineEdit>("eThreshold")->text(), "100");
  EXPECT_EQ(Find<QLineEdit>("eSubThreshold")->text(), "100");
  EXPECT_TRUE(Find<QCheckBox>("cbTemplateActive")->isChecked());
  // Masked pixels over all pixels; without a picture both are zero.
  EXPECT_EQ(Find<QLabel>("MaskedLabel")->text(), "0/0");
  // a template never given an image reaches the tool without one
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 1u);
  EXPECT_FALSE(tool->Templates[0].Image);
  EXPECT_EQ(tool->Document().Vrk().GetInteger("Template0", "Height"), 0);
}

TEST_F(TemplateFinderConfigTest, TeachingInTheFrameFindsTheTemplate) {
  const cv::Mat t = Texture(24, 24, 5);
  auto bmp = BitmapOf(t);
  frame->PageControl()->setCurrentWidget(Find<QWidget>("tsSetup"));
  frame->resize(900, 600);
  // Lets the page change and the new size take effect before image coordinates are turned into
  // mouse positions below.
  QCoreApplication::processEvents();
  frame->PaintBox->SetBitmap(bmp.get());  // as a paste or a file load ends
  EXPECT_EQ(Find<QLabel>("HeightLabel")->text(), "24");
  EXPECT_FLOAT_EQ(frame->PaintBox->Center().x, 12);
  // Ctrl + click masks one brush stamp
  frame->SelectImage(1);  // 3 x 3
  frame->PaintBox->KeyboardChanged(17, ssCtrl);
  // However a 3 x 3 stamp lies around pixel (2, 2), it stays inside the picture, so it masks its
  // full 9 of 24 * 24 = 576 pixels.
  const XYf at = frame->PaintBox->ImageToScreen({2, 2});
  frame->PaintBox->MouseDown(mbLeft, ssCtrl | ssLeft, static_cast<int>(at.x), static_cast<int>(at.y));
  frame->PaintBox->MouseUp(mbLeft, ssCtrl, static_cast<int>(at.x), static_cast<int>(at.y));
  EXPECT_EQ(Find<QLabel>("MaskedLabel")->text(), "9/576");
  Type("eTemplateName", "part");
  Type("eThreshold", "85.5");
  Click<QCheckBox>("cbDecimate");  // off
  EXPECT_FALSE(Find<QLineEdit>("eDecimateFactor")->isEnabled());
  // Large enough that, with the centre set to (60, 60) below, the region covers the whole 120 x
  // 120 image.
  Type("edx", "200");
  Type("edy", "200");
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 1u);
  const TTemplateRecord& r = tool->Templates[0];
  EXPECT_EQ(r.TemplateName, "part");
  EXPECT_FLOAT_EQ(r.Threshold, 85.5f);
  ASSERT_TRUE(r.Image && r.Mask);
  EXPECT_EQ(r.MaskedCount, 9);
  EXPECT_FALSE(tool->Decimate);
  cv::Mat img(120, 120, CV_8U);
  // A fixed seed gives the same noise on each run.
  cv::RNG(3).fill(img, cv::RNG::NORMAL, 128, 10);
  t.copyTo(img(cv::Rect(50, 40, 24, 24)));
  // Set on the tool after ControlsToTool, because applying the frame writes the frame's own
  // centre.
  tool->Center = {60, 60};
  tool->Reset();
  ASSERT_TRUE(tool->Execute(Image(img)));
  XYf p;
  bool valid;
  tool->GetPointValue("MatchCenter[1]", p, valid);
  // The tool's points count rows in x and columns in y, while cv::Rect takes the column first. The
  // patch pasted at column 50, row 40 therefore has its centre at x = 40 + 12 = 52 and y = 50 + 12
  // = 62.
  EXPECT_FLOAT_EQ(p.x, 40 + 12);
  EXPECT_FLOAT_EQ(p.y, 50 + 12);
  std::string name;
  tool->GetStringValue("Name[1]", name, valid);
  EXPECT_EQ(name, "part");
}

TEST_F(TemplateFinderConfigTest, TabsKeepTheirMasksAndRenumberOnDelete) {
  auto a = BitmapOf(Texture(10, 10, 1));
  frame->PaintBox->SetBitmap(a.get());
  frame->PaintBox->InvertMask();  // all masked
  // Adding a template also makes its tab current, so the paint box must show an empty mask here
  // and not the 100 masked pixels of the first tab.
  Click<QToolButton>("bAdd");
  ASSERT_EQ(Tabs()->count(), 2);
  EXPECT_EQ(Tabs()->currentIndex(), 1);
  EXPECT_EQ(frame->PaintBox->MaskedCount(), 0);
  // A different size from the first picture, so the width checked later tells which of the two is
  // shown.
  auto b = BitmapOf(Texture(12, 8, 2));
  frame->PaintBox->SetBitmap(b.get());
  Type("eTemplateName", "second");
  Click<QToolButton>("bAdd");
  Type("eTemplateName", "third");
  Tabs()->setCurrentIndex(0);
  EXPECT_EQ(frame->PaintBox->MaskedCount(), 100);  // the painted mask came back
  EXPECT_EQ(frame->PaintBox->Shown().Width(), 10);
  Tabs()->setCurrentIndex(1);
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "second");
  // Deletes the middle one of three. "third" moves from index 2 to 1, its tab is relabelled from
  // "3" to "2", and the selection stays at index 1, now showing the moved template.
  Click<QToolButton>("bDelete");
  ASSERT_EQ(Tabs()->count(), 2);
  EXPECT_EQ(Tabs()->tabText(1), "2");
  EXPECT_EQ(Tabs()->currentIndex(), 1);
  EXPECT_EQ(Find<QLineEdit>("eTemplateName")->text(), "third");
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 2u);
  EXPECT_EQ(tool->Templates[1].TemplateName, "third");
  // The last tab is current, so the first click removes index 1 and the second the remaining index
  // 0.
  Click<QToolButton>("bDelete");
  Click<QToolButton>("bDelete");
  EXPECT_EQ(Tabs()->count(), 0);
  EXPECT_TRUE(frame->PaintBox->Shown().Empty());
  Click<QToolButton>("bDelete");  // nothing left: nothing happens
  EXPECT_EQ(Tabs()->count(), 0);
}

TEST_F(TemplateFinderConfigTest, ABadNumberChangesNothing) {
  auto a = BitmapOf(Texture(10, 10, 1));
  frame->PaintBox->SetBitmap(a.get());
  Type("eTemplateName", "one");
  Click<QToolButton>("bAdd");
  Type("eTemplateName", "two");
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 2u);
  Tabs()->setCurrentIndex(0);
  // The bad text survives the tab change without an error; it is only reported when the frame is
  // validated or applied.
  Type("eThreshold", "abc");  // the first template is bad, the second good
  Tabs()->setCurrentIndex(1);
  Type("eCenterX", "77");
  EXPECT_THROW(frame->ControlsToTool(), std::exception);
  ASSERT_EQ(tool->Templates.size(), 2u);
  EXPECT_EQ(tool->Templates[1].TemplateName, "two");
  // 77 is a valid number, yet the centre keeps its starting value of 100: one bad edit in any tab
  // must stop the whole transfer before anything is written.
  EXPECT_FLOAT_EQ(tool->Center.x, 100);
  EXPECT_THROW(frame->ValidateControls(), std::exception);
}

TEST_F(TemplateFinderConfigTest, DisplayNamesLinkNumbersSetConstants) {
  // An edit holds either a number or a tool name, a dot and a result's display name. The display
  // name differs from the result's key: "Number of matches" is the item "Count", and "Best score"
  // is "MaxScore".
  Type("eThreshold", "Src.Number of matches");
  Click<QCheckBox>("cbMinAcceptActive");
  EXPECT_TRUE(Find<QLineEdit>("eMinAccept")->isEnabled());
  Type("eMinAccept", "Src.Best score");
  Click<QCheckBox>("cbMaxCountActive");
  Type("eMaxCount", "7");
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 1u);
  EXPECT_EQ(tool->Templates[0].ThresholdLink, source->Results().FindItem("Count"));
  EXPECT_TRUE(tool->MinAccept.Active);
  EXPECT_EQ(tool->MinAccept.Link, source->Results().FindItem("MaxScore"));
  EXPECT_FLOAT_EQ(tool->MaxCount.Value, 7);
  // The edits are filled from the tool this time, so the links must be turned back from result
  // items into display names.
  Open();  // shown again as display names
  EXPECT_EQ(Find<QLineEdit>("eThreshold")->text(), "Src.Number of matches");
  EXPECT_EQ(Find<QLineEdit>("eMinAccept")->text(), "Src.Best score");
  EXPECT_EQ(Find<QLineEdit>("eMaxCount")->text(), "7");
}

TEST_F(TemplateFinderConfigTest, ShapeChoiceEnablesItsEdits) {
  Click<QRadioButton>("rbCirc");
  EXPECT_TRUE(Find<QLineEdit>("eRadius")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("edx")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("eAngle")->isEnabled());
  Type("eRadius", "12.5");
  frame->ControlsToTool();
  EXPECT_EQ(tool->RoiShape, 1);
  EXPECT_FLOAT_EQ(tool->Radius, 12.5f);
  Click<QRadioButton>("rbRect");
  EXPECT_FALSE(Find<QLineEdit>("eRadius")->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>("edx")->isEnabled());
}

TEST_F(TemplateFinderConfigTest, SetRoiWhileOpenPastesIntoTheFrame) {
  // The copied text differs from the command's value on purpose: an open frame takes (10, 20) from
  // here, and only a closed one lets the command's (1, 2) through to the tool.
  frame->CopyText("[(10;20)]");
  std::string answer;
  TZylCmd cmd("SET;OBJECT=ROI;VALUE=((1,2),3)");
  EXPECT_TRUE(tool->ExecuteCmd(cmd, answer));
  EXPECT_FLOAT_EQ(tool->Center.x, 100);  // the tool waits for the frame to be applied
  EXPECT_DOUBLE_EQ(Find<QLineEdit>("eCenterX")->text().toDouble(), 10);
  EXPECT_DOUBLE_EQ(Find<QLineEdit>("eCenterY")->text().toDouble(), 20);
  frame.reset();  // closed: the command sets the tool again
  EXPECT_TRUE(tool->ExecuteCmd(cmd, answer));
  EXPECT_FLOAT_EQ(tool->Center.x, 1);
}

TEST(DovrelConfigTest, TheReducedFrameWritesTheReducedTool) {
  ASSERT_TRUE(RegisterTemplateTools());
  ASSERT_TRUE(RegisterTemplateToolFrames());
  TChecker list;
  auto* tool = dynamic_cast<TDovrelTemplateFinder*>(list.AddTool(0, "TDovrelTemplateFinder", "DF"));
  ASSERT_TRUE(tool);
  auto factory = CheckerClassList().FindConfigFrame(TDovrelTemplateFinder::ConfigFrameClass);
  ASSERT_TRUE(factory);
  // Created without a parent, so the pointer owns the frame; being declared after the list, it is
  // destroyed before the tool.
  std::unique_ptr<TTemplateFinderConfig> frame(qobject_cast<TTemplateFinderConfig*>(factory(*tool, nullptr)));
  ASSERT_TRUE(frame);
  // The fixture's Open is not used here, so the controls are filled explicitly.
  frame->ToolToControls(*tool);
  EXPECT_EQ(frame->objectName(), "TDovrelTemplateFinderConfig");
  // The reduced frame lacks these controls altogether, so the ControlsToTool call below has to
  // work without them.
  EXPECT_FALSE(frame->findChild<QLineEdit*>("eTemplateName"));
  EXPECT_FALSE(frame->findChild<QCheckBox*>("cbSubActive"));
  EXPECT_FALSE(frame->findChild<QCheckBox*>("cbMaxCountActive"));
  EXPECT_FALSE(frame->findChild<QCheckBox*>("cbMinDistActive"));
  ASSERT_TRUE(frame->findChild<QCheckBox*>("cbMaxSTDActive"));
  auto bmp = BitmapOf(Texture(8, 8, 4));
  frame->PaintBox->SetBitmap(bmp.get());
  frame->eThreshold->setText("120");
  frame->cbMaxSTDActive->setChecked(true);
  frame->eMaxSTD->setText("33");
  frame->ControlsToTool();
  ASSERT_EQ(tool->Templates.size(), 1u);
  EXPECT_FLOAT_EQ(tool->Templates[0].Threshold, 120);
  EXPECT_TRUE(tool->Templates[0].Image);
  EXPECT_TRUE(tool->MaxSTD.Active);
  EXPECT_FLOAT_EQ(tool->MaxSTD.Value, 33);
}

}  // namespace
}  // namespace zyl
