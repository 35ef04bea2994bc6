/*
 * Operates the camera calibration dialog by clicks and keys and checks both the calibrator behind
 * it and the image view. The switches act on the calibrator at once, and the view follows with the
 * input or output image, the overlays and the reference system. A tool's settings open in a second
 * dialog, made by the built-in code or by an installed factory, and at most one is open at a time.
 * Closing dialogs is followed by processing events before the result is checked. The last test
 * covers the camera's grab event, which the dialog takes over while it exists.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>

#include <cmath>

#include "cameras/Camera.h"
#include "cameras/CameraList.h"
#include "checker/ToolMapping.h"
#include "checker/ui/CustomCheckerToolConfig.h"
#include "checker/ui/SystemClipboardText.h"
#include "foundation/ui/RadioGroup.h"
#include "foundation/ui/ScriptedPrompt.h"
#include "tests/support/FrameTester.h"
#include "tests/tools/calib/CalibFixture.h"
#include "tools/calib/CameraCalibrator.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"
#include "tools/calib/ui/CalibratorConfig.h"
#include "tools/calib/ui/CameraCalibratorDlg.h"
#include "toolui/CheckerToolConfigDlg.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/OverlayImageWidget.h"

namespace zyl {
namespace {

class CameraCalibratorDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cal.GetCalibrator()->SetCalibrationTree(calibtest::FitScene(GlobalArrState, scene));
    TImageResampler* r = cal.GetResampler();
    r->Center->X->Constant = 30, r->Center->Y->Constant = 40;
    r->Size->X->Constant = 80, r->Size->Y->Constant = 100;
    r->PitchXY->X->Constant = r->PitchXY->Y->Constant = 0.5f;
    input.Assign(*calibtest::SceneBitmap(scene));
  }
  void Click(QWidget* w) { test::ClickOn(w); }
  dotgrid::Scene scene = calibtest::GridScene(480, 640, -0.05);
  TCameraCalibrator cal{nullptr};
  TXBitmap input;
};

TEST_F(CameraCalibratorDlgTest, SwitchesShowInputAndOutput) {
  // The empty third argument is the help handler; without one the help action stays disabled.
  auto dlg = CreateCameraCalibratorDlg(cal, &input, {}, nullptr);
  EXPECT_EQ(dlg->windowTitle(), "Camera Calibration");
  EXPECT_TRUE(dlg->rbShowInput->isChecked());
  EXPECT_FALSE(dlg->aImageGrab->isEnabled());  // no camera
  EXPECT_FALSE(dlg->aHelp->isEnabled());
  EXPECT_FALSE(dlg->aSetROI->isEnabled());
  EXPECT_EQ(dlg->View->GetBitmap(), &dlg->InputImage());
  // The clicks reach the calibrator without an apply step, and they also link the chain again, as
  // the resampler's reference shows.
  Click(dlg->cbCalibrator);
  Click(dlg->cbResampler);
  EXPECT_TRUE(cal.GetCalibrator()->GetActive());
  EXPECT_TRUE(cal.GetResampler()->GetActive());
  EXPECT_EQ(cal.GetResampler()->Reference(), cal.GetCalibrator());
  // The calibrator's graphics and reference system are in the view.
  EXPECT_GE(dlg->View->OverlayCount(), 1);
  const auto names = dlg->View->OverlayImage()->ReferenceSystemNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Calibrator"), names.end());
  Click(dlg->rbShowOutput);
  ASSERT_TRUE(dlg->OutputImage());
  EXPECT_EQ(dlg->OutputImage()->Height(), 160);
  EXPECT_EQ(dlg->OutputImage()->Width(), 200);
  EXPECT_EQ(dlg->View->GetBitmap(), dlg->OutputImage());
  // Loading changes the input, so it is not offered while the output is shown.
  EXPECT_FALSE(dlg->aImageLoad->isEnabled());
  Click(dlg->cbActive);
  EXPECT_TRUE(cal.Active);
}

// The program's tool configuration dialog as a host installs it.
std::unique_ptr<QDialog> HostToolDialog(QWidget* owner, TCustomCheckerTool& tool, std::function<void()> onApply) {
  auto dlg = std::make_unique<TCheckerToolConfigDlg>(owner, tool);
  // The frame can be null, so it is tested first. The General page is hidden and not removed,
  // which keeps the tsGeneral pointer and the page index valid for the check in the test.
  if (TCustomCheckerToolConfig* frame = dlg->Frame())
    frame->PageControl()->setTabVisible(frame->PageControl()->indexOf(frame->tsGeneral), false);
  dlg->rgVisibility->hide();
  // The callback is captured by value because the dialog keeps it after this function has
  // returned.
  dlg->OnApply = [onApply](TCheckerToolConfigDlg&, TCustomCheckerTool&, bool) { onApply(); };
  dlg->SetVisualization(2);
  return dlg;
}

TEST_F(CameraCalibratorDlgTest, ConfigureOpensOneToolDialogWithoutGeneralPage) {
  // Both passes make the same checks, so a host's dialog has to behave like the built-in one: same
  // frame type, hidden General page and the same handling on closing.
  for (bool hosted : {false, true}) {
    SCOPED_TRACE(hosted);
    TCameraCalibratorDlg::ToolDialogFactory = hosted ? TCameraCalibratorDlg::TToolDialogFactory(HostToolDialog) : nullptr;
    auto dlg = CreateCameraCalibratorDlg(cal, &input, [](const std::string&) { return true; }, nullptr);
    EXPECT_TRUE(dlg->aHelp->isEnabled());
    Click(dlg->bCalibratorConfig);
    QDialog* tool = dlg->ToolDialog();
    ASSERT_TRUE(tool);
    EXPECT_EQ(dlg->ToolDialogTool(), cal.GetCalibrator());
    auto* frame = tool->findChild<TCustomCheckerToolConfig*>();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(dynamic_cast<TCalibratorConfig*>(frame));
    QTabWidget* pages = frame->PageControl();
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(frame->tsGeneral)));
    EXPECT_TRUE(dlg->aSetROI->isEnabled());
    // The second request neither replaces the open dialog nor adds another, so the pointer taken
    // above stays the current one.
    Click(dlg->bResamplerConfig);  // ignored while one is open
    EXPECT_EQ(dlg->ToolDialog(), tool);
    tool->done(0);
    // Cleanup after closing may wait in the event queue, so events are processed before the dialog
    // is expected to be gone.
    QApplication::processEvents();
    EXPECT_FALSE(dlg->ToolDialog());
    EXPECT_FALSE(dlg->aSetROI->isEnabled());
  }
  // The factory is static and outlasts this test; left in place, it would also supply the tool
  // dialogs of later tests.
  TCameraCalibratorDlg::ToolDialogFactory = nullptr;
}

TEST_F(CameraCalibratorDlgTest, TheFrameDialogAppliesAndUpdatesTheView) {
  auto dlg = CreateCameraCalibratorDlg(cal, &input, {}, nullptr);
  Click(dlg->cbResampler);
  Click(dlg->bResamplerConfig);
  QDialog* tool = dlg->ToolDialog();
  ASSERT_TRUE(tool);
  auto* pitch = tool->findChild<QLineEdit*>("ePitchX");
  ASSERT_TRUE(pitch);
  test::TypeInto(pitch, "2");
  // The output is already shown when Apply is clicked, so the new height proves that applying
  // computes the image again.
  Click(dlg->rbShowOutput);
  Click(tool->findChild<QPushButton*>("bApply"));
  EXPECT_FLOAT_EQ(cal.GetResampler()->PitchXY->Value().x, 2);
  ASSERT_TRUE(dlg->OutputImage());
  EXPECT_EQ(dlg->OutputImage()->Height(), 40);  // 80 pixels at a pitch of 2
  // The buttons stand as in the tool configuration dialog: OK, Cancel, Apply.
  const char* order[] = {"bOK", "bClose", "bApply"};
  // Compares neighbouring x positions, so the buttons must stand strictly from left to right.
  for (int i = 1; i < 3; ++i)
    EXPECT_LT(tool->findChild<QPushButton*>(order[i - 1])->x(), tool->findChild<QPushButton*>(order[i])->x()) << order[i];
  EXPECT_EQ(tool->findChild<QPushButton*>("bClose")->text(), "&Cancel");
  Click(tool->findChild<QPushButton*>("bOK"));
  QApplication::processEvents();
  EXPECT_FALSE(dlg->ToolDialog());
}

TEST_F(CameraCalibratorDlgTest, EveryActiveToolGivesTheViewAReferenceSystem) {
  auto dlg = CreateCameraCalibratorDlg(cal, &input, {}, nullptr);
  Click(dlg->cbCalibrator);
  Click(dlg->cbResampler);
  TOverlayImageWidget* view = dlg->View->OverlayImage();
  const auto names = view->ReferenceSystemNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "Resampler"), names.end());
  // The first active tool from the end of the chain is shown: the resampler, which works
  // in the calibrator's coordinates.
  EXPECT_EQ(view->GetReferenceSystem(), "Resampler");
  const XYf pix{120, 200};
  const XYf calibrated = PixToChildPoint(*cal.GetCalibrator(), GlobalArrState, pix);
  const XYf shown = view->PixToRef(pix);
  EXPECT_NEAR(shown.x, calibrated.x, 1e-3);
  EXPECT_NEAR(shown.y, calibrated.y, 1e-3);
  // Guards the two checks above: if both conversions returned the pixel unchanged they would
  // agree, and only this distance shows that a real conversion took place.
  EXPECT_GT(std::hypot(shown.x - pix.x, shown.y - pix.y), 1.0f);  // not pixels
}

TEST_F(CameraCalibratorDlgTest, SetRoiTakesTheClipboardPolygonInTheShownSystem) {
  // Needed before the view's clipboard text is set, since the polygon travels to the tool through
  // the clipboard.
  InstallSystemClipboardText();
  auto dlg = CreateCameraCalibratorDlg(cal, &input, {}, nullptr);
  Click(dlg->cbCalibrator);
  Click(dlg->cbExternalReference);
  Click(dlg->bExternalReferenceConfig);
  ASSERT_TRUE(dlg->ToolDialog());
  TOverlayImageWidget* view = dlg->View->OverlayImage();
  ASSERT_EQ(view->GetReferenceSystem(), "Calibrator");  // the edited tool's reference
  // A polygon drawn in the calibrator's coordinates reaches the tool as those coordinates.
  view->SetClipboardText("[(6.5;11)(20;11)(20;30)(6.5;30)]");
  XYfArr got;
  // This handler receives the points in place of the frame, so the test sees the coordinates
  // exactly as the tool hands them on. Returning true reports them as taken.
  cal.GetExternalReference()->OnSetupRoi = [&](const XYfArr& points) {
    got = points;
    return true;
  };
  dlg->show();
  dlg->activateWindow();
  // Qt delivers shortcuts only to an active window, so the key press waits for activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  // Ctrl+Z triggers the set-ROI action, which is enabled only while a tool dialog is open.
  QTest::keyClick(dlg.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NEAR(got[0].x, 6.5, 1e-2);
  EXPECT_NEAR(got[0].y, 11, 1e-2);
  EXPECT_NEAR(got[2].x, 20, 1e-2);
  EXPECT_NEAR(got[2].y, 30, 1e-2);
  // The handler refers to the local variable got, while the calibrator belongs to the fixture and
  // lives longer, so it is removed before the test returns.
  cal.GetExternalReference()->OnSetupRoi = nullptr;
  dlg->ToolDialog()->done(0);
  QApplication::processEvents();
}

TEST_F(CameraCalibratorDlgTest, EditTakesTheSwitchesOfTheDialog) {
  TScopedPrompt prompt;
  // The prompt calls this function in place of the modal loop, so nobody has to close the dialog.
  // The result 1 equals QDialog::Accepted, and Edit returns true for it.
  prompt->OnExec = [](QDialog& d) {
    auto& dlg = static_cast<TCameraCalibratorDlg&>(d);
    dlg.cbActive->click();
    dlg.cbCalibrator->click();
    EXPECT_TRUE(dlg.cbActive->isChecked());
    EXPECT_TRUE(dlg.cbCalibrator->isChecked());
    return 1;
  };
  // Edit reaches the dialog through this hook, so it has to be installed before the call.
  TCameraCalibrator::EditHook = EditCameraCalibrator;
  EXPECT_TRUE(cal.Edit(nullptr, &input, {}));
  EXPECT_TRUE(cal.Active);
  EXPECT_TRUE(cal.GetCalibrator()->GetActive());
  EXPECT_FALSE(cal.GetResampler()->GetActive());
  // The calibrator is the only tool switched on, so it is also the last active one in the chain.
  EXPECT_EQ(cal.LastActiveTool(), cal.GetCalibrator());
}

}  // namespace
}  // namespace zyl

namespace zyl {
namespace {

TEST(CameraCalibratorDlgCamera, CompletedImagesReachTheDialogWhileItIsOpen) {
  TCameraList list;
  TCamera* camera = list.AddNew();
  int slot = 0;
  camera->SetOnGrabDone([&slot](TCamera*) { ++slot; });
  // A calibrator made with a camera enables grabbing in the dialog; those made with nullptr in the
  // fixture leave it disabled.
  TCameraCalibrator cal(camera);
  {
    // The inner block sets the dialog's lifetime, so its destructor has run before the handler is
    // called the second time.
    auto dlg = CreateCameraCalibratorDlg(cal, nullptr, {}, nullptr);
    EXPECT_TRUE(dlg->aImageGrab->isEnabled());
    // While the dialog is open the camera holds the dialog's handler, not the one set above, so
    // slot stays at 0. Processing events lets any queued part of the handling run.
    camera->GetOnGrabDone()(camera);  // as the camera's thread would
    QApplication::processEvents();
    EXPECT_EQ(slot, 0);
    EXPECT_TRUE(dlg->InputImage().Empty());  // no image in the camera yet
  }
  // With the dialog gone the earlier handler is back in place. A count of exactly 1 shows that the
  // first call did not reach it late.
  camera->GetOnGrabDone()(camera);
  EXPECT_EQ(slot, 1);
}

}  // namespace
}  // namespace zyl
