// EasyMatrixCode: reads one Data Matrix code in a rotated region or the whole image, with its
// family, text, mirroring and position, and places a reference system on it.
#pragma once

#include <string>

#include "tools/code/CodeRegionTool.h"

namespace zyl {

// "ECC000" … "ECC200" for 0 … 5, "<unknown>" otherwise.
std::string MatrixFamilyName(int family);

class TEasyMatrixCode : public TCodeRegionTool {
 public:
  static constexpr const char* ToolClassName = "TEasyMatrixCode";
  static constexpr const char* ConfigFrameClass = "TEasyMatrixCodeConfig";
  static constexpr const char* MissingReaderMessage =
      "The eVision ActiveX control is not installed on this machine. Cannot run EasyMatrixCode.";

  using TCodeRegionTool::TCodeRegionTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  bool IncludeFamily = true;
  bool IncludeCode = true;

 private:
  bool Read(void* image);
  bool readerReady_ = false;
};

}  // namespace zyl
