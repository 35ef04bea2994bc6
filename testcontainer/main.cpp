// OstrelTestContainer [configuration file]: a dialog hosting one ZYLImage control.
#include <QApplication>

#include "control/VersionInfo.h"
#include "testcontainer/TestContainerDlg.h"

ZYL_VERSION_RESOURCE(
    "FileVersion=1.1.0.6\n"
    "ProductVersion=1.1.0.1\n"
    "Translation=040904E4\n"
    "\\StringFileInfo\\040904E4\\FileDescription=ZylOstrel Test Container\n"
    "\\StringFileInfo\\040904E4\\InternalName=OstrelTestContainer\n"
    "\\StringFileInfo\\040904E4\\OriginalFilename=OstrelTestContainer\n"
    "\\StringFileInfo\\040904E4\\ProductName=ZylOstrel\n");

int main(int argc, char** argv) {
  // Runs before QApplication is constructed: that constructor takes argc by reference and removes
  // the arguments Qt recognizes, so a name read afterwards would come from a shortened command
  // line whenever Qt options were given.
  QString configFile = zyl::ContainerConfigFile(argc, argv);
  QApplication app(argc, argv);
  zyl::CTestContainerDlg dlg(configFile);
  dlg.exec();
  return 0;
}
