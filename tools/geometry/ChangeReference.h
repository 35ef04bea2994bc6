// The incoming frame translated, rotated and scaled about a centre, published as the tool's
// own reference system.
#pragma once

#include <functional>
#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TChangeReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TChangeReference";
  static constexpr const char* ConfigFrameClass = "TChangeReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // "SET"/"GET" of "ROI": the translation as a point, or a point and the rotation as a line.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  // The transform from the new frame into the incoming one for a centre c.
  M33f Transform(XYf center) const;

  TDynXYf* Translation = nullptr;
  TDynFloat* Rotation = nullptr;
  TDynFloat* Scale = nullptr;
  TDynBool* UseCenter = nullptr;
  TDynBool* Centered = nullptr;
  TDynXYf* Center = nullptr;
  // Set by an open configuration frame: "SET" of "ROI" presses its paste button.
  std::function<void()> OnPasteRoi;
};

}  // namespace zyl
