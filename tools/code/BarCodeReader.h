// BarCodeReader: reads an EAN-13 or UPC-A code with the own decoder inside a rotated search
// region; symbology and code text are its results.  It logs through its array state's log.
#pragma once

#include <string>

#include "checker/VisualCheckerTool.h"
#include "tools/code/BarCodeDecoding.h"

namespace zyl {

class TBarCodeReader : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TBarCodeReader";
  static constexpr const char* ConfigFrameClass = "TBarCodeReaderConfig";

  using TVisualCheckerTool::TVisualCheckerTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  barcode::TBarCodeSettings Settings;  // ActivityThreshold is not stored
  float Separation = 3;                // stored and edited only
  bool LogResult = true;

 private:
  void LogNote(const std::string& text);
};

}  // namespace zyl
