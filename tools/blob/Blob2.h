// Blob2: blobs inside a list of polygons, measured with principal axes, circularity and an
// oriented box, kept by up to ten feature limits (each invertible); up to 32 indexed result
// sets; the largest blob places the offered reference system, optionally turned with it.
#pragma once

#include <string>
#include <vector>

#include "checker/PolygonList.h"
#include "checker/VisualCheckerTool.h"

namespace zyl {

class TVectorItem;

class TBlob2 : public TVisualCheckerTool {
 public:
  static constexpr const char* ToolClassName = "TBlob2";
  static constexpr const char* ConfigFrameClass = "TBlob2Config";
  static bool ClassSupportsTemplates() { return true; }
  static constexpr int kIndexedBlobs = 32;

  // One feature limit: pass := not ((ActiveMin and x < Min) or (ActiveMax and x > Max)),
  // then inverted when Invert.
  struct TLimit {
    bool ActiveMin = false, ActiveMax = false;
    double Min = 0, Max = 0;
    bool Invert = false;
    bool Passes(double low, double high) const {
      const bool pass = !((ActiveMin && low < Min) || (ActiveMax && high > Max));
      return pass != Invert;
    }
  };
  enum TLimitGroup { lgRange, lgBlobArea, lgHoleCount, lgHoleArea, lgIntensity, lgCircularity, lgAxisRatio,
                     lgAngle, lgBoxLength, lgBoxWidth, lgCount };
  static const char* LimitGroupKey(int group);

  TBlob2(TChecker& checker, const std::string& name);
  std::string ClassName() const override { return ToolClassName; }

  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  bool Execute(void* image) override;
  bool ExecuteCmd(TZylCmd& cmd, std::string& answer) override;
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

  // The polygon file: its whole text gives the list; false for an empty name.  A file that
  // cannot be opened or created raises std::runtime_error.
  bool LoadPolygonFile(const std::string& fileName);
  bool SavePolygonFile(const std::string& fileName);

  TXPolygonList Polygons;
  std::string PathFile;
  bool ReadFileAtStartup = false;
  float ThresholdMin = 100, ThresholdMax = 256;
  bool InvertThreshold = false;
  bool MaxInclusive = true;
  TVectorItem* MinLink = nullptr;  // not owned
  TVectorItem* MaxLink = nullptr;
  TLimit Limits[lgCount];
  int32_t SmoothFactor = 0;
  std::string Morph;
  bool ActiveSobel = false;
  bool RotateChildRef = false;
  float DlgNumbers[6] = {100, 100, 100, 100, 0, 50};
  std::string GridString = "[(2;2)(0;0)(100;100)(-10;-10)]";

 private:
  bool Core(void* image, XYf& marker);
  bool IndexOf(TZylCmd& cmd, int& index, bool mustExist);
};

}  // namespace zyl
