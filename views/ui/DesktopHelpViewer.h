// The help viewer of the desktop: a folder of pages opens the topic's page, any other help
// file opens as a whole (its own viewer finds the topic), through QDesktopServices.
#pragma once

#include "foundation/Paths.h"

namespace zyl {

class TDesktopHelpViewer : public IHelpViewer {
 public:
  bool ShowTopic(const std::string& helpFile, const std::string& topicPath) override;
  // Desktop windows are not ours to close.
  void CloseAll() override {}
  // The address ShowTopic opens; empty when the help file does not exist.
  static std::string TopicUrl(const std::string& helpFile, const std::string& topicPath);
};

// Installs the process-wide desktop viewer.
void InstallDesktopHelpViewer();

}  // namespace zyl
