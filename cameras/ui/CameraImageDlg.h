// The camera image dialog: name, camera, rotation, activity, view mode, simulation from
// files, the history link and the camera parameters of one camera image.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

#include "cameras/CustomCameraCalibrator.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zyl {

class TCamera;
class TCameraImage;
class TCameraList;

class TCameraImageDlg : public QDialog {
  Q_OBJECT
 public:
  TCameraImageDlg(QWidget* owner, THelpHandler help, TCameraList* cameras);

  // The "Advanced" page (history) is shown only when enabled.
  void SetEnableHistory(bool on);
  // The history items: the other images' names; "--This--" comes first.
  void SetHistoryItems(const QStringList& names);
  // The image's values into the controls.
  void LoadFromImage(const TCameraImage& image);
  // The controls into the image (the history image found by name in its list).
  void ApplyToImage(TCameraImage& image, bool keepAutoClear) const;
  // Shows the Properties page when the camera's driver is one that takes parameters.
  void SetCamera(int index);
  TCamera* SelectedCamera() const;
  // The files that match the folder and filter (what the test button lists).
  QStringList MatchingFiles() const;

  QTabWidget* Pages;
  QLineEdit* eImageName;
  QComboBox *cbCamera, *cbRotation;
  QCheckBox *cbActive, *cbAutoClear;
  QRadioButton *rb2D, *rb3D;
  QCheckBox* cbFileMode;
  QLineEdit *ePath, *eFilter;
  QPushButton *bFolder, *bTest;
  QComboBox* cbFileRotation;
  QCheckBox* cbHistoryLink;
  QLineEdit* eHistoryIndex;
  QComboBox* cbHistoryImage;
  QLineEdit *eExposure, *eContrast, *eBrightness;
  QPushButton *bOK, *bCancel, *bHelp;

 private:
  void BrowseFolder();
  void TestFilter();
  TCameraList* cameras_;
  THelpHandler help_;
  QWidget* advanced_;
  QWidget* properties_;
};

extern const char* const kHistoryThis;  // "--This--"

}  // namespace zyl
