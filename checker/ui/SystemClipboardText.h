// The tool clipboard text backed by the system clipboard (QClipboard).  On the UI thread it
// reads and writes the clipboard itself; from other threads it answers the last text seen
// there and posts what it is given to the UI thread, so no thread ever waits on another.
#pragma once

#include <mutex>
#include <string>

#include "checker/ToolClipboard.h"

namespace zyl {

class TSystemClipboardText : public IClipboardText {
 public:
  std::string GetText() override;
  void SetText(const std::string& text) override;
  // Takes the clipboard's text into the cache (UI thread; on every clipboard change).
  void Refresh();

 private:
  std::mutex mutex_;
  std::string cache_;
};

// Installs the system clipboard as the tool clipboard once a QGuiApplication exists (done at
// the application's start whenever this library is linked; calling it again does nothing).
// It returns to the in-memory clipboard when the application goes.
void InstallSystemClipboardText();
// True while the system clipboard is the one installed.
bool SystemClipboardTextInstalled();

}  // namespace zyl
