// Base of tools that resample a region onto a grid: keeps the parameters the derived tool's
// grid was built for, tells when they changed, and stores them with the tool's settings.
// The grid arrays belong to the derived tool.
#pragma once

#include "checker/VisualCheckerTool.h"

namespace zyl {

class TCachedResampleTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;

  // The visual tool's items, then an empty cache.
  void DefineItems() override;
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;

  // Size (-1, -1), nothing else: the next CacheChanged answers true.
  void ClearCache();
  void StoreCache(XYi size, bool wholeImage, XYf roiCenter, XYf roiSize, float angle,
                  const M33f& refSys, void* calibration, XYf pitch);
  // Whether the kept grid does not fit; the reference system and calibration compared are
  // the tool's current ones (the passed ones are what derived tools gather).
  bool CacheChanged(XYi size, bool wholeImage, XYf roiCenter, XYf roiSize, float angle,
                    const M33f& refSys, void* calibration, XYf pitch);

  XYi CachedSize() const { return size_; }
  bool CachedWholeImage() const { return wholeImage_; }
  XYf CachedRoiCenter() const { return roiCenter_; }
  XYf CachedRoiSize() const { return roiSize_; }
  float CachedAngle() const { return angle_; }
  const M33f& CachedRefSys() const { return refSys_; }
  void* CachedCalibration() const { return calibration_; }
  XYf CachedPitch() const { return pitch_; }

 private:
  XYi size_{-1, -1};
  bool wholeImage_ = false;
  XYf roiCenter_{0, 0};
  XYf roiSize_{0, 0};
  float angle_ = 0;
  M33f refSys_ = IdentityM33f;
  void* calibration_ = nullptr;  // compared by identity, not owned
  XYf pitch_{0, 0};
};

}  // namespace zyl
