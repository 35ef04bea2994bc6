// Registration of screenshots: each area's file registers factories of its dialogs and frames;
// the screenshot program shows each one and writes <name>.png.
#pragma once

#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <string>

namespace zyl::shots {

// Answers a new top-level widget filled with a small fixture; the program shows it, grabs it
// and deletes it.  A factory may answer nullptr to skip (with a reason printed by itself).
using TShotFactory = std::function<QWidget*()>;

bool Register(const char* name, TShotFactory factory);
// Registers the shot and, beside it, <name>_General, <name>_Results and <name>_Visualisation:
// the same dialog on the frame's page of that name (a frame without the page: no shot).
bool RegisterWithCommonPages(const char* name, TShotFactory factory);

// A name a user might give the fixture's tool of the class: its first word and a number
// ("TSphereFit3D" gives "Sphere1"); always the same name for the same class.
std::string UserToolName(const std::string& cls);

// Folder of the committed sample images (samples/) and a temporary folder for fixtures.
QString SampleDir();
QString TempDir();

// Makes the page of that object name current in `pages` (none, or no such page: nothing).
void ShowPageNamed(QTabWidget* pages, const QString& name);

}  // namespace zyl::shots

#define ZYL_SHOT_CONCAT2(a, b) a##b
#define ZYL_SHOT_CONCAT(a, b) ZYL_SHOT_CONCAT2(a, b)
// ZYL_SCREENSHOT("TClassName", [] { ... return widget; });
#define ZYL_SCREENSHOT(name, ...) \
  static const bool ZYL_SHOT_CONCAT(zylShot_, __LINE__) = ::zyl::shots::Register(name, __VA_ARGS__)
// The same, with the shots of the tool frame's General, Results and Visualisation pages.
#define ZYL_TOOL_SCREENSHOT(name, ...) \
  static const bool ZYL_SHOT_CONCAT(zylShot_, __LINE__) = ::zyl::shots::RegisterWithCommonPages(name, __VA_ARGS__)
