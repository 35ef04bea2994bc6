// The incoming frame moved to an origin and a rotation, each given as A·value + B.
#pragma once

#include <functional>
#include <string>

#include "tools/geometry/GeometryTool.h"

namespace zyl {

class TMoveReference : public TGeometryTool {
 public:
  static constexpr const char* ToolClassName = "TMoveReference";
  static constexpr const char* ConfigFrameClass = "TMoveReferenceConfig";
  using TGeometryTool::TGeometryTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  // Computes the own system right after reading.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // "SET"/"GET" of "ROI" and "CENTER" on the origin value and the rotation value.
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool Execute(void* image) override;

  TDynXYf* Origo = nullptr;
  TDynXYf* OrigoA = nullptr;
  TDynXYf* OrigoB = nullptr;
  TDynFloat* Rotation = nullptr;
  TDynFloat* RotationA = nullptr;
  TDynFloat* RotationB = nullptr;
  std::function<void()> OnPasteRoi;

 private:
  // The own system and the results; false (status set) when a linked value is not valid.
  bool Compute(bool draw);
};

}  // namespace zyl
