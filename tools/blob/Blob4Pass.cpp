/*
 * Runs one analysis from search area to results and holds the helpers its stages share. Run calls
 * the stages in a fixed order, and they pass their data on through the members: the search set and
 * histogram lead to threshold windows, the windows to blobs, the blobs to records_. Proximity,
 * totals and clustering then work on records_ before the summary, the sorted values and the
 * overlay are written. A stage that returns false ends the pass as kFailed.
 */
#include "tools/blob/Blob4Pass.h"

#include <algorithm>
#include <cmath>

#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"

namespace zyl::blob4 {

namespace {

// Compared exactly: a matrix that is off by rounding counts as a real mapping, which costs time
// but not correctness.
bool IsIdentity(const M33f& m) {
  for (int i = 0; i < 9; ++i)
    if (m.m[i] != IdentityM33f.m[i]) return false;
  return true;
}

}  // namespace

// The points (1, 2) and (4, 8) give lengths 3 and 6 and area 18. With no points the rectangle is
// empty at the origin.
void SetAlignedRect(const XYf* q, int n, TRecord& r) {
  XYf mn = n > 0 ? q[0] : XYf{0, 0}, mx = mn;
  for (int i = 1; i < n; ++i) {
    mn.x = std::min(mn.x, q[i].x), mn.y = std::min(mn.y, q[i].y);
    mx.x = std::max(mx.x, q[i].x), mx.y = std::max(mx.y, q[i].y);
  }
  r.AlignedMin = mn, r.AlignedMax = mx;
  r.AlignedLengthX = mx.x - mn.x, r.AlignedWidthY = mx.y - mn.y;
  r.AlignedRectArea = r.AlignedLengthX * r.AlignedWidthY;
}

// The position of a value is its meaning to the classifier, so the order must not change. A
// cluster has zero holes here and gives its contour area as blob area.
void FeatureVector(const TRecord& r, bool cluster, std::vector<float>& out) {
  constexpr double kDeg = 180 / 3.14159265358979323846;
  const auto f = [](double v) { return static_cast<float>(v); };
  out = {f(r.ContourArea),
          f(cluster ? r.ContourArea : r.BlobArea),
          f(cluster ? 0 : r.HoleCount),
          f(cluster ? 0 : r.HoleArea),
          f(r.Intensity),
          f(r.Circularity),
          f(r.AxisRatio),
          f(r.Angle * kDeg),
          f(r.Length),
          f(r.Width),
          f(r.Volume),
          r.Center.x,
          r.Center.y,
          f(r.CenterDistance),
          f(r.StdIntensity),
          f(r.MinValue),
          f(r.MaxValue),
          f(r.AlignedLengthX),
          f(r.AlignedWidthY),
          f(r.ContourSmooth)};
}

TPass::TPass(TBlob4& tool, void* image) : tool_(tool), state_(tool.ArrState), image_(image) {
  rows_ = kravik::arrRows(image);
  cols_ = kravik::arrCols(image);
  constraintsDisabled_ = tool.Frame && tool.Frame->ConstraintsDisabled();
  TCustomCheckerTool* rr = tool.ResultReference();
  identity_ = !GetCalibration(tool) && IsIdentity(tool.GetReferenceSystem()) && (!rr || rr == tool.Reference());
}

XYfArr TPass::ToPixels(const XYfArr& result) {
  return identity_ || result.empty() ? result : ResultToPixArr(tool_, state_, result);
}

XYfArr TPass::ToResult(const XYfArr& pixels) {
  return identity_ || pixels.empty() ? pixels : PixToResultArr(tool_, state_, pixels);
}

TPass::TOutcome TPass::Run() {
  if (!kravik::_initBlobSpace(state_, &space_)) return kFailed;
  PrepareGeometry();
  if (!BuildSearchPolygons()) return kFailed;
  DrawPolygonAxes();
  if (!BuildSearchSet()) return kFailed;
  if (interpolated_ && !InterpolateImage()) return kFailed;
  // Has to run before ThresholdWindows, as threshold types other than 0 call for it.
  if (tool_.IntensityCalc->Value() || tool_.ThresholdType->Value() != 0) SearchHistogram();
  if (!ThresholdWindows()) return kFailed;
  if (windows_.empty()) return kNone;
  for (const auto& [low, high] : windows_)
    if (!ScanWindow(low, high)) return kFailed;
  if (tool_.ActiveBorderBlobs->Value() && !RemoveBorderBlobs()) return kFailed;
  if (!MeasureBlobs()) return kFailed;
  if (tool_.ProximityActive->Value()) ProximityFilter();
  Totals();
  if (tool_.ClusterBlobs->Value() && !records_.empty()) Cluster();
  Summary();
  const std::vector<int> order = Order();
  for (size_t w = 0; w < order.size(); ++w) {
    const TRecord& r = records_[static_cast<size_t>(order[w])];
    // The first kIndexedBlobs ranks are written regardless. LimitAdditional counts from the first
    // blob, not from the end of that block.
    const bool values = w < static_cast<size_t>(TBlob4::kIndexedBlobs) ||
                        (tool_.ActiveAdditional->Value() &&
                         (!tool_.ActiveLimitAdditional->Value() || static_cast<int64_t>(w) < tool_.LimitAdditional->Value()));
    if (values) WriteValues(r, static_cast<int>(w) + 1);
    if (w == 0) SetChildReference(r);
  }
  Draw(order);
  return records_.empty() ? kNone : kFound;
}

}  // namespace zyl::blob4
