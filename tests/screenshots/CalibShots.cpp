// Screenshots of the calibration tools: the dot-grid calibration frame and the camera
// calibration dialog, on a drawn dot-grid image.
#include "Screenshots.h"

#include <QRadioButton>
#include <QTabWidget>

#include "checker/Checker.h"
#include "tests/tools/calib/CalibFixture.h"
#include "tools/calib/CalibToolsRegistration.h"
#include "tools/calib/CameraCalibrator.h"
#include "tools/calib/Calibrator.h"
#include "tools/calib/ExternalReference.h"
#include "tools/calib/ImageResampler.h"
#include "tools/calib/ui/CalibToolFrames.h"
#include "tools/calib/ui/CalibratorConfig.h"
#include "tools/calib/ui/CameraCalibratorDlg.h"
#include "toolui/CheckerToolConfigDlg.h"

namespace {

using namespace zyl;

// Drawn once and used by both the tool list and the camera calibrator, so their pictures show the
// same grid.
const dotgrid::Scene& Scene() {
  static const dotgrid::Scene scene = calibtest::GridScene(480, 640, -0.06);
  return scene;
}

// The three tools are set up and computed on the first call and kept for the program's life. The
// names given here are the ones the dialog helpers look up.
TChecker& List() {
  static TChecker* list = [] {
    RegisterCalibTools();
    RegisterCalibToolFrames();
    auto* l = new TChecker;
    auto* c = static_cast<TCalibrator*>(l->AddTool(0, "TCalibrator", "Calibrator"));
    c->CalibrationImage().Assign(*calibtest::SceneBitmap(Scene()));
    c->RowSpacing = c->ColSpacing = 10;
    c->Unit = "mm";
    auto* e = static_cast<TExternalReference*>(l->AddTool(1, "TExternalReference", "Machine"));
    // The corners of a rectangle 60 by 80, followed by its centre: (10 + 70) / 2 = 40 and (5 + 85)
    // / 2 = 45.
    const XYf ext[5] = {{10, 5}, {70, 5}, {70, 85}, {10, 85}, {40, 45}};
    for (int i = 0; i < 5; ++i) e->Pairs[i].Active = true, e->Pairs[i].External = ext[i];
    // Only the fifth pair gets a Local value here; the first four keep those the tool came with.
    // It has to be set before Compute() for the result to include it.
    e->Pairs[4].Local = XYf{0.52f, 0.5f};
    e->Compute();
    auto* r = static_cast<TImageResampler*>(l->AddTool(2, "TImageResampler", "Rectified"));
    r->Destination->Constant = "Rectified";
    r->PitchXY->X->Constant = r->PitchXY->Y->Constant = 0.25f;
    return l;
  }();
  return *list;
}

// The name must be one that List() adds, as the result of FindTool is dereferenced untested.
QWidget* ToolDialog(const char* tool, int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool(tool));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  return dlg;
}

// Like ToolDialog for "Calibrator", but with a fixed, larger window.
QWidget* CalibratorDialog(int page) {
  auto* dlg = new TCheckerToolConfigDlg(nullptr, *List().FindTool("Calibrator"));
  dlg->Frame()->PageControl()->setCurrentIndex(page);
  dlg->resize(1100, 720);
  return dlg;
}

// Separate from the "Calibrator" tool in List(): this object has a calibrator and a resampler of
// its own and receives a finished fit of the scene instead of an image. It registers the frames
// itself because List() may not have run, so in one program the registration can be called twice.
TCameraCalibrator& Calibrator() {
  static TCameraCalibrator* cal = [] {
    RegisterCalibToolFrames();
    auto* c = new TCameraCalibrator(nullptr);
    c->GetCalibrator()->SetCalibrationTree(calibtest::FitScene(GlobalArrState, Scene()));
    TImageResampler* r = c->GetResampler();
    r->Center->X->Constant = 30, r->Center->Y->Constant = 40;
    r->Size->X->Constant = 80, r->Size->Y->Constant = 100;
    // At a pitch of 0.25 the size of 80 by 100 comes to 320 by 400 steps.
    r->PitchXY->X->Constant = r->PitchXY->Y->Constant = 0.25f;
    // The whole and its two parts have separate switches, turned on once the fit and the window
    // are in place.
    c->Active = true;
    c->GetCalibrator()->SetActive(true);
    c->GetResampler()->SetActive(true);
    return c;
  }();
  return *cal;
}

QWidget* CalibrationDialog(bool output) {
  TXBitmap input;
  input.Assign(*calibtest::SceneBitmap(Scene()));
  auto dlg = CreateCameraCalibratorDlg(Calibrator(), &input, [](const std::string&) { return true; }, nullptr);
  // Checking the button before the dialog is returned makes the picture show the output view.
  if (output) dlg->rbShowOutput->setChecked(true);
  dlg->resize(900, 560);
  // Gives up ownership; without it the dialog would be deleted on return.
  return dlg.release();
}

}  // namespace

ZYL_SCREENSHOT("TCalibratorConfig", [] { return CalibratorDialog(1); });
ZYL_SCREENSHOT("TCalibratorConfig_Advanced", [] { return CalibratorDialog(2); });
ZYL_SCREENSHOT("TCameraCalibratorDlg", [] { return CalibrationDialog(false); });
ZYL_SCREENSHOT("TCameraCalibratorDlg_Output", [] { return CalibrationDialog(true); });
ZYL_SCREENSHOT("TExternalReferenceConfig", [] { return ToolDialog("Machine", 1); });
ZYL_SCREENSHOT("TExternalReferenceConfig_Imports", [] { return ToolDialog("Machine", 2); });
ZYL_SCREENSHOT("TImageResamplerConfig", [] { return ToolDialog("Rectified", 1); });
ZYL_SCREENSHOT("TCalibToolFrameDlg", [] {
  return CreateCalibToolFrameDlg(nullptr, *Calibrator().GetResampler(), [] {}).release();
});
