#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "checker/Checker.h"
#include "support/ToolChecks.h"
#include "tests/tools/colour/ui/ColourFrameFixture.h"
#include "tools/colour/ColorSegmentor.h"
#include "tools/colour/ColourToolsRegistration.h"
#include "tools/colour/HSIFilter.h"
#include "tools/colour/ui/ClassifierConfig.h"
#include "tools/colour/ui/ColorSegmentorConfig.h"
#include "tools/colour/ui/HSIFilterDialog.h"
#include "tools/colour/ui/HSIFilterViewFrame.h"
#include "tools/data/DataToolsRegistration.h"

namespace zyl {
namespace {

using test::ClickRow;
using test::ClickTool;
using test::Column;

class ColorSegmentorConfigTest : public ::testing::Test, protected test::TFrameTester<TColorSegmentorConfig> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterColourTools());
    ASSERT_TRUE(RegisterColourToolFrames());
    QApplication::clipboard()->clear();
    seg = dynamic_cast<TColorSegmentor*>(list.AddTool(0, "TColorSegmentor", "Seg"));
    THSIFilter* f = seg->Filters().Insert(0);
    f->GetChannel(0).Active = true, f->GetChannel(0).Min = 10, f->GetChannel(0).Max = 20;
    f->Mask = 200;
    OpenFrame(*seg, QSize(640, 480));
    ShowPage("tsSetup");
    view = frame->HSIFilterView;
    lv = Find<QTreeWidget>("lv", view);
  }
  // The open dialog of the list frame.
  THSIFilterDlg* Dlg() { return view->Dialog(); }
  void ClickDialog(const char* name) {
    test::ClickOn(test::FindIn<QPushButton>(Dlg(), name));
    QApplication::processEvents();  // the dialog closes after the click
  }
  TScopedPrompt p;
  TChecker list;
  TColorSegmentor* seg = nullptr;
  THSIFilterView* view = nullptr;
  QTreeWidget* lv = nullptr;
};

TEST_F(ColorSegmentorConfigTest, RowsShowBandsAndMask) {
  ASSERT_EQ(lv->topLevelItemCount(), 1);
  EXPECT_EQ(lv->topLevelItem(0)->text(1), "[10..20]");
  EXPECT_EQ(lv->topLevelItem(0)->text(2), "-");
  EXPECT_EQ(lv->topLevelItem(0)->text(4), "200");
  EXPECT_FALSE(Find<QToolButton>("tbEdit", view)->isEnabled());  // nothing selected
  EXPECT_FALSE(Find<QToolButton>("tbPaste", view)->isEnabled());
  test::ExpectFramedToolButtons(view);
}

TEST_F(ColorSegmentorConfigTest, NewEditApplyOkAndCancel) {
  ClickRow(lv, 0);
  int changes = 0;
  view->OnChange = [&](THSIFilterView*) { ++changes; };
  ClickTool(view, "tbNew");  // after the selected one, edited at once
  ASSERT_TRUE(Dlg() && Dlg()->isVisible());
  EXPECT_EQ(Dlg()->windowTitle(), "HSI Filter");
  EXPECT_EQ(lv->topLevelItemCount(), 2);
  EXPECT_FALSE(lv->isEnabled());
  EXPECT_FALSE(Find<QAction>("aNew", view)->isEnabled());
  test::ClickOn(Find<QCheckBox>("cbActiveS", Dlg()));
  test::TypeInto(Find<QLineEdit>("eMinS", Dlg()), "30");
  test::TypeInto(Find<QLineEdit>("eMaxS", Dlg()), "300");  // the low byte: 44
  test::TypeInto(Find<QLineEdit>("eMask", Dlg()), "7");
  ClickDialog("bApply");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(lv->topLevelItem(1)->text(2), "[30..44]");
  EXPECT_TRUE(Dlg()->isVisible());
  // a bound that is no number: the message, the dialog stays, nothing applied
  test::TypeInto(Find<QLineEdit>("eMaxI", Dlg()), "many");
  ClickDialog("bApply");
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(p->Messages().isEmpty());
  EXPECT_TRUE(Dlg()->isVisible());
  test::TypeInto(Find<QLineEdit>("eMaxI", Dlg()), "0");
  test::TypeInto(Find<QLineEdit>("eMask", Dlg()), "9");
  ClickDialog("bOK");
  EXPECT_FALSE(Dlg()->isVisible());
  EXPECT_TRUE(lv->isEnabled());
  EXPECT_EQ(changes, 1);  // OK stores without telling
  EXPECT_EQ(lv->topLevelItem(1)->text(4), "9");
  // Cancel closes without storing
  ClickRow(lv, 1);
  ClickTool(view, "tbEdit");
  test::TypeInto(Find<QLineEdit>("eMask", Dlg()), "11");
  ClickDialog("bClose");
  EXPECT_FALSE(Dlg()->isVisible());
  EXPECT_EQ(lv->topLevelItem(1)->text(4), "9");
  // the frame edits the tool's filters in place: the tool has them at once, and closing the
  // frame without applying (Cancel) keeps them
  frame.reset();
  ASSERT_EQ(seg->Filters().Count(), 2);
  EXPECT_EQ(seg->Filters().GetFilter(1)->Mask, 9);
  EXPECT_EQ(seg->Filters().GetFilter(1)->GetChannel(1).GetText(), "[30..44]");
}

// Storing stops at an edit that is no result name and no integer: the edits before it keep their
// new values, and that edit's link is gone.
TEST_F(ColorSegmentorConfigTest, ABadBoundClearsItsLinkAndStopsTheStore) {
  ASSERT_TRUE(RegisterDataTools());
  ASSERT_TRUE(list.AddTool(1, "TExternalScalar", "X"));
  TVectorItem* x = list.FindResultItem("X.Value");
  ASSERT_TRUE(x);
  THSIFilter* f = seg->Filters().GetFilter(0);
  f->GetChannel(2).MaxLink = x;
  f->GetChannel(2).Max = 30;
  view->SetFilters(&seg->Filters());
  ClickRow(lv, 0);
  ClickTool(view, "tbEdit");
  EXPECT_EQ(Find<QLineEdit>("eMaxI", Dlg())->text(), "X.Value");
  test::TypeInto(Find<QLineEdit>("eMask", Dlg()), "5");
  test::TypeInto(Find<QLineEdit>("eMaxI", Dlg()), "many");
  ClickDialog("bApply");
  EXPECT_FALSE(p->Messages().isEmpty());
  EXPECT_TRUE(Dlg()->isVisible());
  EXPECT_EQ(f->Mask, 5);
  EXPECT_EQ(f->GetChannel(2).MaxLink, nullptr);
  EXPECT_EQ(f->GetChannel(2).Max, 30);
}

TEST_F(ColorSegmentorConfigTest, OrderDeleteCopyAndPaste) {
  ClickRow(lv, 0);
  ClickTool(view, "tbNew");
  ClickDialog("bOK");
  ASSERT_EQ(lv->topLevelItemCount(), 2);
  // copy the first onto the second: identical texts in all five columns
  ClickRow(lv, 0);
  ClickTool(view, "tbCopy");
  EXPECT_TRUE(Find<QAction>("aPaste", view)->isEnabled());
  ClickRow(lv, 1);
  ClickTool(view, "tbPaste");
  for (int c = 0; c < 5; ++c) EXPECT_EQ(lv->topLevelItem(1)->text(c), lv->topLevelItem(0)->text(c)) << c;
  // paste without a selection appends
  lv->clearSelection();
  lv->setCurrentItem(nullptr);
  ClickTool(view, "tbPaste");
  EXPECT_EQ(lv->topLevelItemCount(), 3);
  // a foreign clipboard text disables Paste
  QApplication::clipboard()->setText("not a filter");
  QApplication::processEvents();
  view->UpdateActions();
  EXPECT_FALSE(Find<QAction>("aPaste", view)->isEnabled());
  // up and down keep the moved filter selected
  frame->EditedFilters()->GetFilter(2)->Mask = 77;
  view->SetFilters(frame->EditedFilters());
  ClickRow(lv, 2);
  ClickTool(view, "tbUp");
  EXPECT_EQ(lv->topLevelItem(1)->text(4), "77");
  EXPECT_EQ(lv->indexOfTopLevelItem(lv->currentItem()), 1);
  ClickTool(view, "tbDown");
  EXPECT_EQ(lv->topLevelItem(2)->text(4), "77");
  EXPECT_FALSE(Find<QToolButton>("tbDown", view)->isEnabled());
  // active toggles the icon's state
  ClickTool(view, "tbActive");
  EXPECT_FALSE(frame->EditedFilters()->GetFilter(2)->Active);
  // deleting the last row selects the new last; the only row leaves nothing selected
  ClickTool(view, "tbDel");
  EXPECT_EQ(lv->topLevelItemCount(), 2);
  EXPECT_EQ(lv->indexOfTopLevelItem(lv->currentItem()), 1);
  ClickTool(view, "tbDel");
  ClickTool(view, "tbDel");
  EXPECT_EQ(lv->topLevelItemCount(), 0);
  EXPECT_EQ(view->Selected(), nullptr);
  // the deletions reached the tool at once
  EXPECT_EQ(seg->Filters().Count(), 0);
}

TEST_F(ColorSegmentorConfigTest, RegionAndGeneratedImage) {
  EXPECT_FALSE(Find<QLineEdit>("eCenterX")->isEnabled());
  Click("cbROI");
  EXPECT_TRUE(Find<QLineEdit>("eCenterX")->isEnabled());
  Type("eCenterX", "40");
  Type("edY", "12.5");
  Click("rbFixed");
  Type("eFixed", "300");
  Type("eDestination", "Out");
  Apply();
  EXPECT_TRUE(seg->ROI);
  EXPECT_EQ(seg->Center.x, 40);
  EXPECT_EQ(seg->Size.y, 12.5f);
  EXPECT_EQ(seg->DestSource, 3);
  EXPECT_EQ(seg->Fixed, 300);
  EXPECT_EQ(seg->Destination, "Out");
  // settings are taken in order: a "Fixed" that is no integer raises, the region before it
  // is taken, the destination after it is not
  Type("eCenterX", "41");
  Type("eFixed", "x");
  Type("eDestination", "Later");
  EXPECT_THROW(Apply(), std::exception);
  EXPECT_EQ(seg->Center.x, 41);
  EXPECT_EQ(seg->Destination, "Out");
  // a region command while the frame is open pastes there
  QApplication::clipboard()->setText("((10;20),(10;40),(30;40),(30;20))");
  std::string answer;
  ASSERT_TRUE(test::RunCmd(*seg, "SET;OBJECT=ROI;VALUE=1,2,3,4"));
  EXPECT_EQ(Text("eCenterX"), "20");
  EXPECT_EQ(Text("edY"), "20");
}

// Handlers show a conversion error instead of letting it out.
TEST_F(ColorSegmentorConfigTest, NoButtonLetsAConversionErrorOut) {
  Click("cbROI");
  Type("edX", "wide");
  QApplication::clipboard()->setText("before");
  test::ClickOn(Find<QPushButton>("bCopyROI"));
  EXPECT_FALSE(p->LastMessage().isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  EXPECT_EQ(test::ButtonsThatThrowOnEditsThatAreNoNumber(frame.get(), &*p), QStringList{});
}

}  // namespace
}  // namespace zyl
