// The "Camera Calibration" dialog: the camera's image through the calibrator's three tools,
// their switches and their configuration dialogs.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "cameras/CustomCameraCalibrator.h"

class QAction;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace zyl {

class TCameraCalibrator;
class TChecker;
class TCustomCheckerTool;
class TOverlayImage;
class TOverlayImageView;
class TXBitmap;

class TCameraCalibratorDlg : public QDialog {
  Q_OBJECT
 public:
  TCameraCalibratorDlg(TCameraCalibrator& calibrator, const TXBitmap* image, THelpHandler help,
                       QWidget* parent = nullptr);
  ~TCameraCalibratorDlg() override;

  // Rebuilds the chain and shows the input with the tools' graphics, or the output.
  void Update();
  void UpdateActions();
  void SelectShownReferenceSystem();
  // The queued camera message: the camera's current image becomes the input.
  void CameraImage(TCamera* camera);
  void ConfigureClick(int tag);
  void ToolDialogClosed();
  void aImageGrabExecute();
  void aImageLoadExecute();
  void aImageSaveExecute();
  void aSetROIExecute();
  void aHelpExecute();

  TCameraCalibrator& Calibrator() const { return calibrator_; }
  TXBitmap& InputImage() const { return *input_; }
  TXBitmap* OutputImage() const { return output_.get(); }
  QDialog* ToolDialog() const { return toolDlg_.get(); }
  TCustomCheckerTool* ToolDialogTool() const { return toolDlgTool_; }

  // Makes the modeless configuration dialog of a tool for "Configure": without the frame's
  // "General" page and without a visualisation choice (the edited tool and its reference
  // chain show their graphics), calling `onApply` after every apply.  The host installs the
  // program's tool configuration dialog; without one a plain frame dialog is used.
  using TToolDialogFactory = std::function<std::unique_ptr<QDialog>(QWidget* owner, TCustomCheckerTool& tool,
                                                                    std::function<void()> onApply)>;
  static TToolDialogFactory ToolDialogFactory;

  TOverlayImageView* View;
  QCheckBox* cbActive;
  QRadioButton *rbShowInput, *rbShowOutput;
  QAction *aImageGrab, *aImageLoad, *aImageSave, *aHelp, *aSetROI;
  QPushButton *bGrab, *bLoad, *bSave, *bHelp, *bClose;
  QCheckBox* cbLive;
  QCheckBox *cbCalibrator, *cbExternalReference, *cbResampler;
  QPushButton *bCalibratorConfig, *bExternalReferenceConfig, *bResamplerConfig;

 private:
  TCameraCalibrator& calibrator_;
  std::unique_ptr<TXBitmap> input_;
  std::unique_ptr<TXBitmap> output_;
  std::unique_ptr<QDialog> toolDlg_;
  TCustomCheckerTool* toolDlgTool_ = nullptr;
  THelpHandler help_;
  std::function<void(TCamera*)> savedGrabDone_;
  std::function<TOverlayImage*(TChecker&, int)> savedGetOverlayImage_;
  bool hooked_ = false;
};

// The plain dialog of a tool's configuration frame: the frame, "OK", "Apply" and "Cancel".
std::unique_ptr<QDialog> CreateCalibToolFrameDlg(QWidget* owner, TCustomCheckerTool& tool, std::function<void()> onApply);

// The dialog filled for the calibrator (the input a copy of `image`, which may be null).
std::unique_ptr<TCameraCalibratorDlg> CreateCameraCalibratorDlg(TCameraCalibrator& calibrator, const TXBitmap* image,
                                                                const THelpHandler& help, QWidget* parent);
// Runs the dialog modally and takes its switches: the calibrators' Edit.
bool EditCameraCalibrator(TCameraCalibrator& calibrator, QWidget* owner, TXBitmap* image, const THelpHandler& help);

}  // namespace zyl
