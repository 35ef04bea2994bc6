/*
 * Remembers the parameters a derived tool's sampling grid was built for, so that an unchanged
 * request can reuse the grid. The derived tool asks CacheChanged, rebuilds its grid on true and
 * then records the new parameters with StoreCache. ReadConfig and WriteConfig carry the same
 * values through the settings store, except the calibration pointer, which is taken afresh from
 * the tool.
 */
#include "checker/CachedResampleTool.h"

#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"

namespace zyl {

void TCachedResampleTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ClearCache();
}

void TCachedResampleTool::ClearCache() {
  StoreCache(XYi{-1, -1}, false, XYf{0, 0}, XYf{0, 0}, 0, IdentityM33f, nullptr, XYf{0, 0});
}

void TCachedResampleTool::StoreCache(XYi size, bool wholeImage, XYf roiCenter, XYf roiSize,
                                     float angle, const M33f& refSys, void* calibration, XYf pitch) {
  // CacheChanged compares the tool's current reference system and calibration, so pass exactly
  // those here, or the next check reports a change.
  size_ = size;
  wholeImage_ = wholeImage;
  roiCenter_ = roiCenter;
  roiSize_ = roiSize;
  angle_ = angle;
  refSys_ = refSys;
  calibration_ = calibration;
  pitch_ = pitch;
}

bool TCachedResampleTool::CacheChanged(XYi size, bool wholeImage, XYf roiCenter, XYf roiSize,
                                       float angle, const M33f&, void*, XYf pitch) {
  if (size.x != size_.x || size.y != size_.y) return true;
  if (wholeImage != wholeImage_) return true;
  // The region counts only when it is in use; in whole-image mode a moved region does not force a
  // rebuild.
  if (!wholeImage && (!SameXYf(roiSize, roiSize_, 0) || !SameXYf(roiCenter, roiCenter_, 0)))
    return true;
  // Comparisons are exact, with zero tolerance: the smallest difference costs a rebuild, but a
  // stale grid is not reused.
  if (angle != angle_) return true;
  if (!SameM33f(GetReferenceSystem(), refSys_, 0)) return true;
  if (GetCalibration(*this) != calibration_) return true;
  return !SameXYf(pitch, pitch_, 0);
}

void TCachedResampleTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  auto* typed = dynamic_cast<IXXInifile*>(&store);
  // A store without the typed interface leaves the cached values as they were.
  if (!typed) return;
  size_ = typed->ReadXYi(section, "CachedSize", size_);
  wholeImage_ = store.ReadBool(section, "CachedWholeImage", wholeImage_);
  roiCenter_ = typed->ReadXYf(section, "CachedROICenter", roiCenter_);
  roiSize_ = typed->ReadXYf(section, "CachedROISize", roiSize_);
  angle_ = static_cast<float>(store.ReadFloat(section, "CachedAngle", angle_));
  refSys_ = typed->ReadM33f(section, "CachedRefSys", refSys_);
  // A pointer means nothing in a later run, so it is not stored; the base settings are read first
  // and the current calibration is taken.
  calibration_ = GetCalibration(*this);
  pitch_ = typed->ReadXYf(section, "CachedPitch", pitch_);
}

void TCachedResampleTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  auto* typed = dynamic_cast<IXXInifile*>(&store);
  if (!typed) return;
  typed->WriteXYi(section, "CachedSize", size_);
  store.WriteBool(section, "CachedWholeImage", wholeImage_);
  typed->WriteXYf(section, "CachedROICenter", roiCenter_);
  typed->WriteXYf(section, "CachedROISize", roiSize_);
  store.WriteFloat(section, "CachedAngle", angle_);
  typed->WriteM33f(section, "CachedRefSys", refSys_);
  typed->WriteXYf(section, "CachedPitch", pitch_);
}

}  // namespace zyl
