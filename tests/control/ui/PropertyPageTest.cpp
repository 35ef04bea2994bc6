/*
 * Drives the property page and the frame widget through the control's COM-style interfaces and
 * compares the result with the frame behind them. The page reads the control in SetObject,
 * collects changes and writes them back in UpdateObject. A separate check covers the About box for
 * a file that doesn't exist.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "control/ZYLImage.h"
#include "control/ui/AboutDlg.h"
#include "control/ui/ImgViewQt.h"
#include "control/ui/ZYLImagePropertyPage.h"
#include "foundation/ui/ScriptedPrompt.h"

using namespace zyl;
using namespace zyl::com;

namespace {

class TPage : public ::testing::Test {
 protected:
  TScopedPrompt prompt;
  // Not owned: the control takes over the frame, so this pointer is valid only as long as the
  // control lives.
  TImgViewQt* frame = nullptr;
  ComPtr<IDispatch> control;
  TZYLImagePropertyPage page;
  void SetUp() override {
    auto f = std::make_unique<TImgViewQt>();
    frame = f.get();
    // Attach takes over the reference the new object starts with and adds none, so releasing
    // control destroys it.
    control = ComPtr<IDispatch>::Attach(new TZYLImage(std::move(f)));
  }
  QCheckBox* Box(const char* name) { return page.findChild<QCheckBox*>(name); }
};

}  // namespace

TEST_F(TPage, ReadsAndWritesTheControlByMemberName) {
  frame->SetTabMask(1 | 8);
  page.SetObject(control.Get());
  EXPECT_TRUE(Box("cbImage")->isChecked());
  EXPECT_FALSE(Box("cbScripts")->isChecked());
  EXPECT_TRUE(Box("cbMisc")->isChecked());
  EXPECT_FALSE(page.Modified());
  QTest::mouseClick(Box("cbCamera"), Qt::LeftButton);
  EXPECT_TRUE(page.Modified());
  // Queued as the answer to the file dialog that the Browse button asks for, so no real dialog
  // opens.
  prompt->FileNames.push_back("/tmp/zyl-page-test/none.vrk");
  QTest::mouseClick(page.findChild<QPushButton*>("bBrowse"), Qt::LeftButton);
  EXPECT_EQ(page.findChild<QLineEdit*>("eConfigFile")->text(), "/tmp/zyl-page-test/none.vrk");
  ASSERT_TRUE(page.UpdateObject());
  // The click on "cbCamera" added 4 to the original 1 + 8, giving 13.
  EXPECT_EQ(frame->GetTabMask(), 1 | 4 | 8);
  EXPECT_EQ(frame->GetConfigFile(), "/tmp/zyl-page-test/none.vrk");
  EXPECT_FALSE(page.Modified());
}

TEST_F(TPage, TheFrameWidgetFollowsLiveVideoAndTheSnapshotAction) {
  QWidget* w = nullptr;
  ComPtr<IWidgetEmbedding> embed;
  ASSERT_EQ(QueryInterfaceAs(control.Get(), embed), S_OK);
  ASSERT_EQ(embed->GetWidget(nullptr, &w), S_OK);
  auto* live = w->findChild<QAction*>("aLiveVideo");
  auto* snap = w->findChild<QAction*>("aSnapshot");
  ASSERT_TRUE(live && snap);
  EXPECT_EQ(snap->toolTip(), "acquire image");
  EXPECT_EQ(live->toolTip(), "live video");
  live->trigger();
  EXPECT_TRUE(frame->GetLiveVideo());
  EXPECT_FALSE(snap->isEnabled());
  EXPECT_TRUE(frame->SimTimerEnabled());
  // Stops live video through the dispatch interface; the action and the timer must follow just as
  // they do after a click.
  InvokeByName(control.Get(), "LiveVideo", DISPATCH_PROPERTYPUT, {TVariant(false)}, nullptr);
  EXPECT_FALSE(live->isChecked());
  EXPECT_TRUE(snap->isEnabled());
  EXPECT_FALSE(frame->SimTimerEnabled());
  control.Reset();  // the widget goes with the control
}

TEST(About, ShowsTheFilesVersionInformation) {
  TZYLAboutDlg dlg(nullptr, "/no/such/file.so");
  EXPECT_EQ(dlg.windowTitle(), "About");
  auto* name = dlg.findChild<QLabel*>("LabelName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "/no/such/file.so");  // nothing found: the name as given
  EXPECT_TRUE(dlg.findChild<QLabel*>("LabelVersion")->text().isEmpty());
  EXPECT_NE(dlg.findChild<QPushButton*>("bClose"), nullptr);
}
