// The main frame's text command interpreter (ExecuteCmd): sixteen command words, compared
// without regard to case in table order; failures are reported, never raised.
#pragma once

#include <string>

#include "control/ImgViewServices.h"

namespace zyl {

class TImgViewCommands {
 public:
  explicit TImgViewCommands(IImgViewServices& frame) : frame_(frame) {}

  // Runs the command; an unknown word reports "Unknown ExecuteCmd %s,%s", a failure inside
  // a command "ExecuteCmd failed %s,%s" (both through the frame's error notification).
  void Execute(const std::string& command, const std::string& params);

  // The image index that "Inspect" executes the tool list for: all images.
  static constexpr int kAllImages = static_cast<int>(0x80000001u);

 private:
  void Script(const std::string& params);
  void Grab(const std::string& command, const std::string& params);
  void Load(const std::string& params);
  void Save(const std::string& params);
  void Inspect();
  void EditTool(const std::string& params);
  void ShowHelp(const std::string& params);

  IImgViewServices& frame_;
};

}  // namespace zyl
