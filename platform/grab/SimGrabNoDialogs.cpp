// Builds without widgets: the driver has no set-up dialog.
#include "platform/grab/SimGrabDialogs.h"

namespace zylsim {

bool RunSettingsDialog(const std::string&, TSimSettings&) { return false; }
QDialog* NewSettingsDialog(const std::string&, const TSimSettings&, QWidget*) { return nullptr; }

}  // namespace zylsim
