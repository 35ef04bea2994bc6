// Angle tool: the angle between two line results of earlier tools, as the directed angle from
// the first to the second, the acute angle and its obtuse complement, drawn as two legs from the
// lines' crossing with an arc and the angle as text.
#pragma once

#include <string>

#include "tools/edge/RefTool.h"

namespace zyl {

class TAngle : public TRefTool {
 public:
  static constexpr const char* ToolClassName = "TAngle";
  static constexpr const char* ConfigFrameClass = "TAngleConfig";

  using TRefTool::TRefTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  TVectorPointItem Line1, Line2;
  bool Reverse1 = false, Reverse2 = false;
  // Radius of the drawn arc in incoming units; the legs are drawn 1.3 times as long.
  float ArcRadius = 30;

 private:
  bool Measure();
};

}  // namespace zyl
