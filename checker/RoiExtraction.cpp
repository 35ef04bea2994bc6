/*
 * Finds which pixels of an image belong to a tool's region and fetches them, and picks the points
 * of a 3D point image that lie in a box, cylinder or sphere. For images, Compute chooses the
 * cheapest way that fits: the image itself, a sub-rectangle, or a resampled grid. It also reports
 * the scale and the matrix that leads from result positions back to the tool's local system. The
 * extraction routines then act on that choice. For points, WalkPoints visits the samples and hands
 * them to a collector, which tests them with RoiInside3D. Image x counts rows and y counts columns
 * throughout.
 */
#include "checker/RoiExtraction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "checker/CheckerUtils.h"
#include "checker/ToolMapping.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikGeometry.h"
#include "platform/kravik/KravikSampling.h"

namespace zyl {

namespace {

// Fast is a sub-rectangle copied pixel by pixel, Whole the image as it is, Grid a resampling, and
// Fail a region that gives no samples or an array that could not be made.
enum class RoiPath { Fast, Whole, Grid, Fail };

// One sample per pixel along an axis. A nonzero samples-per-pixel value wins over samples per
// unit; one per unit counts too, because the fast path also demands a system where a unit is a
// pixel.
bool IsUnitResolution(float sp, float su) { return sp == 1.0f || (sp == 0.0f && su == 1.0f); }

// `samples` receives the general path's grid size (rows, columns).
RoiPath Compute(TCustomCheckerTool& tool, ArrState state, XYi imageSize, TRoiParams roi,
                bool wantGrids, TRoiGrid& out, XYi* samples = nullptr) {
  // Cleared first, so on the paths without grids the caller finds null and no stale pointers.
  out.RowGrid = out.ColGrid = nullptr;
  const M33f M = tool.GetReferenceSystem();
  const int rows = imageSize.x, cols = imageSize.y;
  // 1. Pixel box of the unrotated region.
  const TRoiPixelBox pixels = RoiPixelBox(roi.Center, roi.Size, XYf{M.m[6], M.m[7]});
  const Box2i& box = pixels.Box;
  // 2. Default resolution.
  XYf sp = roi.SamplesPerPixel, su = roi.SamplesPerUnit;
  // With no resolution given an axis gets one sample per pixel. This also guarantees that su is
  // nonzero wherever it is used as a divisor below.
  if (sp.x == 0 && su.x == 0) sp.x = 1;
  if (sp.y == 0 && su.y == 0) sp.y = 1;
  // 3. Fast path.
  if (!GetCalibration(tool) && IsTranslationOnly(M) && (roi.Angle == 0 || roi.WholeImage) &&
      IsUnitResolution(sp.x, su.x) && IsUnitResolution(sp.y, su.y)) {
    if (roi.WholeImage) {
      out.Scale = XYf{1, 1};
      out.System = TranslationM33f(M.m[6], M.m[7]);
      return RoiPath::Whole;
    }
    // The box must be non-empty and lie wholly inside the image. One that sticks out goes on to
    // the general path, which samples positions instead of copying a rectangle.
    if (box.min.x >= 0 && box.min.y >= 0 && box.max.x <= rows && box.max.y <= cols &&
        box.max.x > box.min.x && box.max.y > box.min.y) {
      out.Scale = XYf{1, 1};
      // the sub-image's position (0, 0) is the box's first pixel
      out.System = TranslationM33f(pixels.Origin.x, pixels.Origin.y);
      out.Box = box;
      return RoiPath::Fast;
    }
  }
  // 4. General path.
  if (roi.WholeImage) {
    // The whole image has no centre or size of its own in local units, so its four corners are
    // mapped there and their bounding box becomes the region. That box is parallel to the local
    // axes, hence angle 0. `roi` is a copy; the caller's region stays as it was.
    const XYf corners[4] = {{0, 0}, {float(rows), 0}, {float(rows), float(cols)}, {0, float(cols)}};
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const XYf& c : corners) {
      XYf l = PixToLocalPoint(tool, state, c);
      lo[0] = std::min(lo[0], l.x), hi[0] = std::max(hi[0], l.x);
      lo[1] = std::min(lo[1], l.y), hi[1] = std::max(hi[1], l.y);
    }
    roi.Center = XYf{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2};
    roi.Size = XYf{hi[0] - lo[0], hi[1] - lo[1]};
    roi.Angle = 0;
  }
  const double cx = roi.Center.x, cy = roi.Center.y, sx = roi.Size.x, sy = roi.Size.y;
  const double len = std::sqrt(sx * sx + sy * sy);
  // Written as a negation so that NaN sizes fail too. It also keeps len above zero for the
  // division below.
  if (!(sx > 0) || !(sy > 0)) return RoiPath::Fail;
  auto pix = [&](double x, double y) {
    return LocalToPixPoint(tool, state, XYf{static_cast<float>(x), static_cast<float>(y)});
  };
  const XYf a = pix(cx - sx / 2, cy - sy / 2), b = pix(cx + sx / 2, cy - sy / 2);
  const XYf c = pix(cx + sx / 2, cy + sy / 2), d = pix(cx - sx / 2, cy + sy / 2);
  const double diag = (std::hypot(double(c.x) - a.x, double(c.y) - a.y) +
                       std::hypot(double(d.x) - b.x, double(d.y) - b.y)) / 2;
  // Pixels per local unit, averaged over both diagonals of the unrotated box. A 30 by 40 region
  // has len 50; if its diagonals measure 100 pixels, k is 2.
  const double k = diag / len;
  double sux, suy;
  // sux is samples per unit and Scale pixels per sample. With k = 2, one sample per pixel gives
  // sux 2 and Scale 1; four samples per unit give sux 4 and Scale 0.5.
  if (sp.x != 0) sux = sp.x * k, out.Scale.x = static_cast<float>(1.0 / sp.x);
  else sux = su.x, out.Scale.x = static_cast<float>(k / su.x);
  if (sp.y != 0) suy = sp.y * k, out.Scale.y = static_cast<float>(1.0 / sp.y);
  else suy = su.y, out.Scale.y = static_cast<float>(k / su.y);
  const int h = RoundHalfEven(sx * sux), g = RoundHalfEven(sy * suy);
  if (h <= 0 || g <= 0 || !std::isfinite(sux) || !std::isfinite(suy)) return RoiPath::Fail;
  // Read from left to right for row vectors: the sample index is brought to 0..1, centred on zero,
  // stretched to local units, turned and moved to the region's centre. The stretch is h / sux and
  // not the region size, so the spacing stays exactly 1 / sux although h was rounded: size 10.3
  // with sux 1 gives 10 samples over 10 units.
  out.System = MulM33f5(ScalingM33f(1.0f / h, 1.0f / g), TranslationM33f(-0.5f, -0.5f),
                        ScalingM33f(static_cast<float>(h / sux), static_cast<float>(g / suy)),
                        RotationM33f(roi.Angle * M_PI / 180.0), TranslationM33f(roi.Center.x, roi.Center.y));
  if (samples) *samples = XYi{h, g};
  if (wantGrids && !GetCalibration(tool)) {
    // Without calibration the positions are computed row by row, with the same arithmetic.
    void *rg = nullptr, *cg = nullptr;
    if (!_mappedGrids(state, h, g, out.System, M, rows, cols, &rg, &cg)) return RoiPath::Fail;
    out.RowGrid = _keepArr(state, rg);
    out.ColGrid = _keepArr(state, cg);
  } else if (wantGrids) {
    ArrScope scope(state);
    void* grid = _gridPoints(state, h, g, 1.0f);
    if (!grid) return RoiPath::Fail;
    const float* s = out.System.m;
    void* local = _arrMul33f(state, _overwrite(state, grid), s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
    if (!local) return RoiPath::Fail;
    void* p = LocalToPixMatr(tool, state, local);
    if (!p) return RoiPath::Fail;
    _unchainArr(state, p);  // freed here after use
    void* rg = NewMatrAlign(state, t::Float, h, g);
    void* cg = NewMatrAlign(state, t::Float, h, g);
    if (!rg || !cg) {
      // p was taken off the chain above, so every exit from here on has to delete it by hand.
      _delArr(state, p);
      return RoiPath::Fail;
    }
    // Last valid row and column, 0 to 99 for 100 rows; positions outside are moved to the border.
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    const float maxR = static_cast<float>(std::max(rows - 1, 0)), maxC = static_cast<float>(std::max(cols - 1, 0));
    for (int i = 0; i < h; ++i) {
      const XYf* pr = matrRow<XYf>(p, i);
      float* r = matrRow<float>(rg, i);
      float* q = matrRow<float>(cg, i);
      for (int j = 0; j < g; ++j) {
        r[j] = std::clamp(pr[j].x, 0.0f, maxR);
        q[j] = std::clamp(pr[j].y, 0.0f, maxC);
      }
    }
    _delArr(state, p);
    out.RowGrid = scope.keep(rg);
    out.ColGrid = scope.keep(cg);
  }
  return RoiPath::Grid;
}

}  // namespace

// The box is half-open: max is one past the last pixel. Centre 50, size 5 and t 10.25 give 50 −
// 10.25 − 2 = 37.75, so pixels 37 to 41. Origin is that first pixel in local coordinates, 37 +
// 10.25 = 47.25, and keeps the fraction that truncation took from the box.
TRoiPixelBox RoiPixelBox(XYf centre, XYf size, XYf t) {
  TRoiPixelBox r;
  const int sx = RoundHalfEven(size.x), sy = RoundHalfEven(size.y);
  // Trunc(Round(c) − t − Round(s) div 2)
  const int32_t x0 = static_cast<int32_t>(std::trunc(RoundHalfEven(centre.x) - double(t.x) - sx / 2));
  const int32_t y0 = static_cast<int32_t>(std::trunc(RoundHalfEven(centre.y) - double(t.y) - sy / 2));
  r.Box = Box2i{{x0, y0}, {x0 + sx, y0 + sy}};
  r.Origin = XYf{static_cast<float>(x0 + double(t.x)), static_cast<float>(y0 + double(t.y))};
  return r;
}

// True when `out` describes a box or a grid. Whole answers false like Fail, though Scale and
// System are then filled in. Without wantGrids a grid result has null grids and just its scale and
// system.
bool ComputeRoiGridScaled(TCustomCheckerTool& tool, ArrState state, XYi imageSize,
                          const TRoiParams& roi, bool wantGrids, TRoiGrid& out) {
  RoiPath p = Compute(tool, state, imageSize, roi, wantGrids, out);
  return p == RoiPath::Fast || p == RoiPath::Grid;
}

// One resolution for both axes: the x values overwrite the y values before the computation, and
// the y scale repeats the x scale after it.
bool ComputeRoiGrid(TCustomCheckerTool& tool, ArrState state, XYi imageSize, TRoiParams roi,
                    bool wantGrids, TRoiGrid& out) {
  roi.SamplesPerPixel.y = roi.SamplesPerPixel.x;
  roi.SamplesPerUnit.y = roi.SamplesPerUnit.x;
  bool ok = ComputeRoiGridScaled(tool, state, imageSize, roi, wantGrids, out);
  out.Scale.y = out.Scale.x;
  return ok;
}

// `scale` and `system` are written only when an image is returned. Anything but an 8-bit or RGB
// matrix gives null.
void* ExtractRoiImageScaled(TCustomCheckerTool& tool, ArrState state, void* image, int kind,
                            void* rowGrid, void* colGrid, const TRoiParams& roi, XYf& scale,
                            M33f& system) {
  if (!IsMatrixArray(image)) return nullptr;
  TypeDesc type = ArrElemType(image);
  if (type != t::uint8 && type != t::RGB) return nullptr;
  const XYi size{MatrRows(image), MatrCols(image)};
  TRoiGrid g;
  void* result = nullptr;
  if (rowGrid && colGrid) {
    // The caller's grids decide the sampling; Compute runs here just for the scale and system. The
    // region passed must therefore be the one the grids were made for.
    if (Compute(tool, state, size, roi, false, g) == RoiPath::Fail) return nullptr;
    result = _fastBilInterpolate(state, image, rowGrid, colGrid, kind);
  } else {
    // Without calibration the samples are taken directly, without grids.
    const bool direct = !GetCalibration(tool);
    XYi samples{0, 0};
    switch (Compute(tool, state, size, roi, !direct, g, &samples)) {
      case RoiPath::Fail:
        return nullptr;
      case RoiPath::Whole:
        scale = g.Scale;
        system = g.System;
        // This is the caller's own image and no copy, so changing or deleting the result would
        // affect the source.
        return image;
      case RoiPath::Fast:
        result = _subMatr(state, image, g.Box.min.x, g.Box.min.y, g.Box.max.x, g.Box.max.y);
        break;
      case RoiPath::Grid:
        if (direct) {
          result = _mappedInterpolate(state, image, samples.x, samples.y, g.System,
                                      tool.GetReferenceSystem(), kind);
          break;
        }
        result = _fastBilInterpolate(state, image, g.RowGrid, g.ColGrid, kind);
        // These grids were made by Compute for this one call. Grids passed in by the caller take
        // the other branch and are left alone.
        _delArr(state, g.RowGrid);
        _delArr(state, g.ColGrid);
        break;
    }
  }
  if (!result) return nullptr;
  scale = g.Scale;
  system = g.System;
  return _keepArr(state, result);
}

// The scaled variant with the x resolution on both axes, so one number is enough for the scale. It
// stays untouched when no image results.
void* ExtractRoiImage(TCustomCheckerTool& tool, ArrState state, void* image, int kind,
                      void* rowGrid, void* colGrid, TRoiParams roi, float& scale, M33f& system) {
  roi.SamplesPerPixel.y = roi.SamplesPerPixel.x;
  roi.SamplesPerUnit.y = roi.SamplesPerUnit.x;
  XYf s{1, 1};
  void* r = ExtractRoiImageScaled(tool, state, image, kind, rowGrid, colGrid, roi, s, system);
  if (r) scale = s.x;
  return r;
}

}  // namespace zyl

#include "platform/kravik/KravikVec.h"

namespace zyl {

// `p` must already be in the region's own coordinates, centred on its origin. Kind 0 is a box, 1 a
// cylinder along x with optional inner radius and angular sector, 2 a sphere; another kind
// contains nothing. Borders count as inside.
bool RoiInside3D(const TRoi3DParams& roi, const XYZf& p, float value, bool useValue) {
  bool in = false;
  switch (roi.Kind) {
    case 0:
      in = std::fabs(p.x) <= roi.BoxSize.x / 2 && std::fabs(p.y) <= roi.BoxSize.y / 2 &&
           std::fabs(p.z) <= roi.BoxSize.z / 2;
      break;
    case 1: {
      const double span = double(roi.AngleEnd) - roi.AngleStart;
      if (span < 360) {
        const double a0 = roi.AngleStart * M_PI / 180, a1 = roi.AngleEnd * M_PI / 180;
        // Counter-clockwise of the start edge, clockwise of the end edge.
        const bool afterStart = std::cos(a0) * p.z - std::sin(a0) * p.y >= 0;
        const bool beforeEnd = std::sin(a1) * p.y - std::cos(a1) * p.z >= 0;
        // Angles run from y towards z. Below 180 degrees a point must satisfy both edges. From 180
        // on, one is enough, as the half-planes then overlap too little: for 0 to 270, a point at
        // 200 fails the start test but passes the end test and is inside, while one at 300 fails
        // both.
        if (span < 180 ? !(afterStart && beforeEnd) : !(afterStart || beforeEnd)) return false;
      }
      const double r2 = double(p.y) * p.y + double(p.z) * p.z;
      in = std::fabs(p.x) <= roi.Length / 2 && double(roi.RadiusMin) * roi.RadiusMin <= r2 &&
           r2 <= double(roi.RadiusMax) * roi.RadiusMax;
      break;
    }
    case 2:
      in = double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z <=
           double(roi.SphereRadius) * roi.SphereRadius;
      break;
    default:
      return false;
  }
  // The value range can only narrow the shape, and applies only if the caller says the point
  // carries a value.
  if (in && useValue && roi.UseValueRange) in = roi.ValueMin <= value && value <= roi.ValueMax;
  return in;
}

namespace {

// Walks the sampled points of a point image: fn(row, column, point, w, v, five).
template <class Fn>
bool WalkPoints(const void* points, int step, Fn& fn) {
  if (!IsArray(points)) return false;
  TypeDesc type = ArrElemType(points);
  const bool five = type == t::XYZWVf;
  if (!five && type != t::XYZf) return false;
  if (step < 1) step = 1;
  auto at = [&](const char* base, int j) {
    if (five) {
      const XYZWVf& q = reinterpret_cast<const XYZWVf*>(base)[j];
      fn(XYZf{q.x, q.y, q.z}, q.w, q.v, true);
    } else {
      fn(reinterpret_cast<const XYZf*>(base)[j], 0.0f, 0.0f, false);
    }
  };
  // Whole steps only: rows and columns below (count div step)·step, and (length div step²)
  // points of a vector.
  if (IsMatrixArray(points)) {
    // With 10 rows and step 3 the limit is 9, so rows 0, 3 and 6 are visited.
    const int rows = MatrRows(points) / step * step, cols = MatrCols(points) / step * step;
    for (int i = 0; i < rows; i += step) {
      const char* row = matrRow<char>(points, i);
      for (int j = 0; j < cols; j += step) {
        // Set before the call because the collector's call operator reads its position from these
        // fields.
        fn.row = i, fn.col = j;
        at(row, j);
      }
      fn.endRow();
    }
  } else {
    // A vector has no rows, so it is thinned by step² to keep the same share of points as a
    // matrix. The 64-bit product matters: a step of 50000 squared no longer fits an int.
    const long long stride = static_cast<long long>(step) * step;
    const long long count = VecLength(points) / stride * stride;
    for (long long j = 0; j < count; j += stride) {
      fn.row = 0, fn.col = static_cast<int>(j);
      at(static_cast<const char*>(points), static_cast<int>(j));
    }
    fn.endRow();
  }
  return true;
}

// Gathers the points themselves. A null `out` marks a failed allocation; later points are then
// skipped and CollectRoiPoints3D reports the failure.
struct Collector {
  ArrState state;
  const TRoi3DParams& roi;
  void* out = nullptr;
  int row = 0, col = 0;
  void operator()(const XYZf& p, float w, float v, bool five) {
    if (!out) return;
    // The pose is applied for the test alone; the point is stored with its original coordinates.
    if (!RoiInside3D(roi, TransformXYZfM43f(p, roi.Pose), w, five)) return;
    if (VecLength(out) == VecCapacity(out)) {
      out = kravik::_resizeVec(state, out, VecCapacity(out));
      if (!out) return;
    }
    const int n = VecLength(out);
    SetVecLength(out, n + 1);
    vecData<XYZWVf>(out)[n] = XYZWVf{p.x, p.y, p.z, w, v};
  }
  void endRow() {}
};

// Records where the inside points lie, as (row, first column, length). Columns 2, 3, 4 and 7 of
// row 4 give (4, 2, 3) and (4, 7, 1). `open` tells whether the last run ended at the preceding
// point and may still grow.
struct RunCollector {
  ArrState state;
  const TRoi3DParams& roi;
  void* out = nullptr;
  int row = 0, col = 0;
  bool open = false;
  void push(XYZi r) {
    if (!out) return;
    if (VecLength(out) == VecCapacity(out)) out = kravik::_resizeVec(state, out, std::max(VecCapacity(out), 1));
    if (!out) return;
    const int n = VecLength(out);
    SetVecLength(out, n + 1);
    vecData<XYZi>(out)[n] = r;
  }
  void operator()(const XYZf& p, float w, float v, bool five) {
    (void)v;
    const bool in = RoiInside3D(roi, TransformXYZfM43f(p, roi.Pose), w, five);
    // With a step of 2 or more, sampled points are not neighbours, so joining them would claim
    // points that were never tested; each gets a run of length 1.
    if (roi.Step >= 2) {
      if (in) push(XYZi{row, col, 1});
      return;
    }
    if (in && open && out) {
      ++vecData<XYZi>(out)[VecLength(out) - 1].z;
    } else if (in) {
      push(XYZi{row, col, 1});
      open = true;
    } else {
      open = false;
    }
  }
  // Without this, a run reaching the end of one row would go on into the next.
  void endRow() { open = false; }
};

}  // namespace

// Answers a matrix of one row with the points inside, or null when there are none, the input is no
// point array, or memory runs out. Points without w and v get 0 for both.
void* CollectRoiPoints3D(ArrState state, const void* points, const TRoi3DParams& roi) {
  ArrScope scope(state);
  Collector c{state, roi, _newVecAlign(state, t::XYZWVf, 0, 4096, 0)};
  if (!WalkPoints(points, roi.Step, c) || !c.out || VecLength(c.out) == 0) return nullptr;
  void* m = NewMatrAlign(state, t::XYZWVf, 1, VecLength(c.out));
  if (!m) return nullptr;
  // The growing vector may have spare capacity; the copy has exactly the collected length and is
  // what leaves the scope.
  std::memcpy(matrRow<XYZWVf>(m, 0), c.out, sizeof(XYZWVf) * VecLength(c.out));
  return scope.keep(m);
}

// Unlike CollectRoiPoints3D, a region with no points inside gives an empty vector and not null, so
// null here means unusable input or failed allocation.
void* CollectRoiRuns3D(ArrState state, const void* points, const TRoi3DParams& roi) {
  if (!IsArray(points)) return nullptr;
  ArrScope scope(state);
  // Initial capacity of one run per row, and at least one for a matrix without rows; RunCollector
  // enlarges it when needed.
  const int rows = IsMatrixArray(points) ? std::max(MatrRows(points), 1) : 1;
  RunCollector c{state, roi, _newVecAlign(state, t::XYZi, 0, rows, 0)};
  if (!WalkPoints(points, roi.Step, c) || !c.out) return nullptr;
  return scope.keep(c.out);
}

}  // namespace zyl
