// MultiBlob: blobs in every polygon of a list (polygons inside another one optionally its holes),
// found by fixed or percentile thresholds, kept by constraints, each region judged OK or Error
// by conditions on its blobs, holes, contrast and coverage.
#pragma once

#include <string>
#include <vector>

#include "tools/blob/PolygonBlobTool.h"

namespace zyl {

class TMultiBlob : public TPolygonBlobTool {
 public:
  static constexpr const char* ToolClassName = "TMultiBlob";
  static constexpr const char* ConfigFrameClass = "TMultiBlobConfig";

  // Bounds with their switches; conditions may be inverted.
  struct TBounds {
    bool ActiveMin = false, ActiveMax = false;
    double Min = 0, Max = 0;
    bool Invert = false;
    bool Holds(double low, double high) const {
      return (!(ActiveMin && low < Min) && !(ActiveMax && high > Max)) != Invert;
    }
  };
  enum TConstraint { ctContourArea, ctBlobArea, ctHoleCount, ctHoleArea, ctCircularity, ctIntensity, ctCount };
  enum TCondition { cdBlobCount, cdHoleCount, cdIgnoredHoleCount, cdBlobArea, cdBlobCoverage, cdCount };

  TMultiBlob(TChecker& checker, const std::string& name);
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;

  bool AsPercentile = false;
  bool ContainedAsHoles = false;
  TBounds Constraints[ctCount];
  TBounds Conditions[cdCount];
  TBounds Contrast{false, false, 50, 150, false};
  int32_t ContrastLow = 25, ContrastHigh = 75;

 private:
  bool Pass(void* image);
};

}  // namespace zyl
