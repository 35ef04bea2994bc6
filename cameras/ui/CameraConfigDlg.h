// The camera settings dialog: driver, camera name, grabber and port, options, error and
// time-out images, the frame ring, and the camera's statistics.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>

#include "cameras/CustomCameraCalibrator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zyl {

class TCamera;
class TSetupInt;

using TCalibrationHandler = std::function<void(TCamera* camera, QWidget* dialog)>;

class TCameraConfigDlg : public QDialog {
  Q_OBJECT
 public:
  TCameraConfigDlg(QWidget* owner, THelpHandler help, TCalibrationHandler calibration, TCamera* camera);

  TCamera* Camera() const { return camera_; }
  // The dialog's values into the camera (see the settings' rules).
  void ApplyToCamera();
  std::string CameraName() const;
  // Shows the statistics again.
  void ShowStatistics();
  // Fills the grabber and port lists from the camera's driver.
  void FillPorts();

  // The driver "..." path: a file that is no grab driver is refused with a message and
  // the camera keeps its driver.  True when the camera took the driver.
  bool ChooseDriver(const QString& fileName);

  QTabWidget* Pages;
  QComboBox *cbGrabber, *cbPort;
  QLabel* lGrabber;
  QLineEdit *eCamera, *eDriver;
  QPushButton *bCamera, *bDriver;
  QCheckBox *cbOpenOnReset, *cbHWTrigger, *cbCalibrated;
  QLabel* LabelInfo;
  QLineEdit *eCount, *eErrorCnt, *eTimeoutCnt, *eDelayCnt, *eMinDuration, *eMaxDuration;
  QPushButton* bResetStatistics;
  QCheckBox* cbErrorImage;
  QRadioButton *rbErrorStatic, *rbErrorFile;
  QLineEdit *eErrorColor, *eErrorWidth, *eErrorHeight, *eErrorFilename;
  QCheckBox *cbCloseOnGrabError, *cbOpenOnGrab;
  QLineEdit* eOpenRetries;
  QCheckBox* cbTimeout;
  QRadioButton *rbTimeoutStatic, *rbTimeoutFile;
  QLineEdit *eTimeoutDelay, *eTimeoutColor, *eTimeoutFilename;
  QCheckBox* cbFifo;
  QLineEdit* eFifoSize;
  QRadioButton *rbFifoStatic, *rbFifoFile;
  QLineEdit *eFifoColor, *eFifoFilename;
  QPushButton* bFlush;
  QPushButton *bOK, *bCancel, *bProperties, *bHelp, *bCalibration;

 public slots:
  // Refuses a typed driver file that is no grab driver.
  void accept() override;

 private:
  QWidget* BuildCameraPage();
  QWidget* BuildErrorsPage();
  QWidget* BuildTimeoutPage();
  QWidget* BuildFifoPage();
  QWidget* TagEdit(QLineEdit*& edit, const char* name, const char* hint, const char* browseName);
  QWidget* FileEdit(QLineEdit*& edit, const char* name, const char* browseName);
  void BrowseFile(QLineEdit* edit);
  void BrowseTag(QLineEdit* edit);
  void BrowseCamera();
  void BrowseDriver();
  void Properties();
  void LoadFromCamera();
  std::string DriverPath(const QString& text) const;

  TCamera* camera_;
  THelpHandler help_;
  TCalibrationHandler calibration_;
};

// Numeric settings in their edits: the tag when the setting has one, else the value.
QString SetupText(const TSetupInt& setting);
// A number sets the value (the tag stays); any other text becomes the tag.
void ApplySetupText(TSetupInt& setting, const QString& text);

// The camera's Edit: runs the dialog; on OK (and a name no other camera has, unless it
// begins with "Undefined") closes the port, applies, clears the failed opens and opens.
bool EditCamera(TCamera* camera, QWidget* owner, THelpHandler help, TCalibrationHandler calibration);

// Drivers: "*.so" files (the platform's shared libraries).
extern const char* const kDriverFilter;

}  // namespace zyl
