// EasyBarCode: reads one bar code of the enabled symbologies in a rotated region or the whole
// image and places a reference system on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/code/CodeRegionTool.h"

namespace zyl {

// One symbology: its name (configuration key, result text, check box caption unless given),
// its set value, whether it is a standard one, its check box.
struct TBarSymbology {
  const char* Name;
  uint32_t Value;
  bool Standard;
  const char* Control;
  const char* Caption;  // null: the name
  uint32_t Formats;     // what the reader searches for it; 0: the reader cannot read it
};

inline constexpr int kBarSymbologyCount = 35;
// In the order of the configuration keys.
extern const std::array<TBarSymbology, kBarSymbologyCount> kBarSymbologies;
// The entry of a value; null for another.
const TBarSymbology* FindBarSymbology(uint32_t value);

class TEasyBarCode : public TCodeRegionTool {
 public:
  static constexpr const char* ToolClassName = "TEasyBarCode";
  static constexpr const char* ConfigFrameClass = "TEasyBarCodeConfig";
  static constexpr const char* MissingReaderMessage =
      "The eVision ActiveX control is not installed on this machine. Cannot run EasyBarCode.";

  using TCodeRegionTool::TCodeRegionTool;
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;

  // The two symbology sets of the enabled switches (0 when none).
  uint32_t StandardSymbologies() const;
  uint32_t AdditionalSymbologies() const;

  bool Checksum = false;
  bool IncludeSymbology = true;
  bool IncludeCode = true;
  std::array<bool, kBarSymbologyCount> Symbologies = DefaultSymbologies();
  static std::array<bool, kBarSymbologyCount> DefaultSymbologies();

 private:
  bool Read(void* image);
  bool readerReady_ = false;
};

}  // namespace zyl
