// The simulated driver's own settings dialog (the driver's configure and configureCamera
// exports open it).  It runs only where the host has a widget application; elsewhere it
// answers "not done" at once, so the driver loads and works headless.
#pragma once

#include <string>

class QDialog;
class QWidget;

namespace zylsim {

struct TSimSettings {
  int Width = 640;
  int Height = 480;
  int PixelSize = 8;
  int DelayMs = 0;
  bool SyncComplete = false;
  std::string Folder;
  bool Open = false;  // the port is open: size and depth wait for the next opening
  // The port's own parameters (shown for a port's dialog only).
  bool PortParameters = false;
  double Exposure = 0.01, Contrast = 0.35, Brightness = 1.0;
  bool HWTrigger = false;
};

// Shows the settings modally over the host's active window; true when confirmed (the
// settings then hold the choice).  A folder that does not exist is refused in the dialog.
bool RunSettingsDialog(const std::string& title, TSimSettings& settings);
// The dialog itself, filled and not shown (pictures of it).
QDialog* NewSettingsDialog(const std::string& title, const TSimSettings& settings, QWidget* parent);

}  // namespace zylsim
