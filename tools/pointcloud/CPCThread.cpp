/*
 * Turns 2D positions into 3D points in two stages that share one estimate. Run resets the outputs
 * and hands the positions one by one to OnePoint, which first walks along the reference camera's
 * viewing ray and keeps the height where the resampled windows agree best. At that height it
 * locates the point again in the cameras, by template search or by blobs, and converts the image
 * positions back to rays. The rays' closest approaches give the 3D point and its deviation.
 * TCameraModel carries the conversions between pixels, 2D systems and the 3D frame, and
 * TGrayWindow keeps a transform beside its samples so that a hit in a window can be traced back to
 * camera coordinates.
 */
#include "tools/pointcloud/CPCThread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "checker/CheckerUtils.h"
#include "checker/CustomCheckerTool.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/ImageStats.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikCalib.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikSpace.h"
#include "tools/geometry3d/ObjectPosition3D.h"

namespace zyl {

using geo3d::FindRoiBlobs;
using geo3d::OutlineCentre;
using geo3d::TRoiBlob;

// ---- camera mappings ----------------------------------------------------------------------------

TCameraModel TCameraModel::Of(TCustomCheckerTool& tool) {
  TCameraModel m;
  // Calibration is held as a plain pointer, so the calibration must outlive the model and any
  // worker that uses it; the systems and the pose are held by value.
  m.Calibration = GetCalibration(tool);
  m.ReferenceSystem = tool.GetReferenceSystem();
  m.CameraSystem = tool.GetCameraReferenceSystem();
  m.OwnSystem = tool.ChildSystem;
  m.Pose = tool.ChildReference3D;
  return m;
}

XYf TCameraModel::LocalToPix(ArrState s, XYf p) const {
  return kravik::pascal__objToPix2f(s, Calibration, p, ReferenceSystem);
}
XYf TCameraModel::PixToLocal(ArrState s, XYf p) const {
  return kravik::pascal__pixToObj2f(s, Calibration, p, ReferenceSystem);
}
Lin3f TCameraModel::PixToChildRay(ArrState s, XYf p) const {
  // CameraSystem yields coordinates on the plane one unit in front of the camera, so (n.x, n.y, 1)
  // is a point on the ray. Pose leads from the child frame to the camera frame, hence its inverse
  // brings the ray back.
  const XYf n = kravik::pascal__pixToObj2f(s, Calibration, p, CameraSystem);
  return TransformLin3fM43f(Lin3fFromPoints({0, 0, 0}, {n.x, n.y, 1}), InvertM43f(Pose));
}
XYf TCameraModel::Child3DToPix(ArrState s, XYZf p) const {
  const XYZf c = TransformXYZfM43f(p, Pose);
  // The perspective division is the reverse of the z = 1 plane in PixToChildRay: a camera-frame
  // point (2, 4, 10) becomes (0.2, 0.4). A depth of 0 leaves x and y undivided to avoid dividing
  // by zero.
  const XYf n{c.z != 0 ? c.x / c.z : c.x, c.z != 0 ? c.y / c.z : c.y};
  return kravik::pascal__objToPix2f(s, Calibration, n, CameraSystem);
}
XYf TCameraModel::Child3DToChild(ArrState s, XYZf p) const {
  const XYf pix = Child3DToPix(s, p);
  // Goes through pixels so that the calibration is applied on the way out and back; with no
  // calibration the own system is applied directly as a plain transform.
  return Calibration ? kravik::pascal__pixToObj2f(s, Calibration, pix, OwnSystem) : TransformXYf(pix, OwnSystem);
}
XYf TCameraModel::Child3DToLocal(ArrState s, XYZf p) const { return PixToLocal(s, Child3DToPix(s, p)); }
XYf TCameraModel::ChildToPix(ArrState s, XYf p) const {
  return kravik::pascal__objToPix2f(s, Calibration, p, OwnSystem);
}

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Step counts, window sizes, scores and grey values depend on it.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Sums over the top-left rows × cols of a window.
void Sums(const TGrayWindow& w, int rows, int cols, double& s, double& ss) {
  s = ss = 0;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* p = &w.Pixels[static_cast<size_t>(r) * w.Cols];
    for (int c = 0; c < cols; ++c) {
      s += p[c];
      ss += double(p[c]) * p[c];
    }
  }
}

// TemplateCorrelation of the template (R × C of `t`) at (r0, c0) of `w`: round(255·u²/((N·Syy
// − Sy²)(N·Sxx − Sx²))) with u = max(0, N·Sxy − Sy·Sx); 0 when a denominator is 0.
int Correlation(const TGrayWindow& w, int r0, int c0, const TGrayWindow& t, int R, int C, double sx, double sxx,
                double sy, double syy) {
  // sx and sxx must be the sums of the template and sy and syy those of the same R × C patch of
  // the window, or the score is meaningless. The score is 255 times the squared correlation
  // coefficient, so a coefficient of 0.5 gives 64, a perfect match 255, and an inverted pattern 0
  // because u is cut at 0 before squaring.
  const double N = double(R) * C;
  double sxy = 0;
  for (int r = 0; r < R; ++r) {
    const uint8_t* a = &t.Pixels[static_cast<size_t>(r) * t.Cols];
    const uint8_t* b = &w.Pixels[static_cast<size_t>(r0 + r) * w.Cols + c0];
    for (int c = 0; c < C; ++c) sxy += double(a[c]) * b[c];
  }
  const double u = std::max(0.0, N * sxy - sy * sx);
  const double den = (N * syy - sy * sy) * (N * sxx - sx * sx);
  return den > 0 ? RoundEven(255 * u * u / den) : 0;
}

// The top-left rows × cols of a window.
TGrayWindow Cut(const TGrayWindow& w, int rows, int cols) {
  TGrayWindow o;
  o.Rows = rows;
  o.Cols = cols;
  // Rows and columns are dropped at the bottom and right, so position (0, 0) stays where it was
  // and the transform remains valid.
  o.Transform = w.Transform;
  o.Pixels.resize(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < rows; ++r)
    std::copy_n(&w.Pixels[static_cast<size_t>(r) * w.Cols], cols, &o.Pixels[static_cast<size_t>(r) * cols]);
  return o;
}

// A window as a "uint8" matrix of the state, and back.
void* ToMatrix(ArrState s, const TGrayWindow& w) {
  void* m = kravik::_newMatrAlign(s, kravik::t::uint8, w.Rows, w.Cols, 0);
  if (!m) return nullptr;
  for (int r = 0; r < w.Rows; ++r) std::copy_n(&w.Pixels[static_cast<size_t>(r) * w.Cols], w.Cols, matrRow<uint8_t>(m, r));
  return m;
}
void FromMatrix(const void* m, TGrayWindow& w) {
  // A missing matrix or one of another size leaves the window as it was, so a failed operation
  // falls back to the untreated pixels.
  if (!IsMatrixArray(m) || MatrRows(m) != w.Rows || MatrCols(m) != w.Cols) return;
  for (int r = 0; r < w.Rows; ++r) std::copy_n(matrRow<uint8_t>(m, r), w.Cols, &w.Pixels[static_cast<size_t>(r) * w.Cols]);
}

}  // namespace

// The comparison is strict: a point exactly at the radius is still free, and an empty list blocks
// nothing.
bool TCPCThread::IsImagePointUsed(const XYfArr& used, XYf point, float radius) {
  for (XYf u : used)
    if (DistXYf(u, point) < radius) return true;
  return false;
}

TGrayWindow TCPCThread::ResampleWindow(ArrState state, const void* image, XYf centre, XYf size, float f,
                                       const TCameraModel& cam) {
  TGrayWindow w;
  if (!IsMatrixArray(image) || ArrElemType(image) != kravik::t::uint8) return w;
  const int rows = MatrRows(image), cols = MatrCols(image);
  // A plain pixel box: no calibration, a translation only and a factor of 1.
  if (!cam.Calibration && IsTranslationOnly(cam.OwnSystem) && f == 1) {
    // the box and its transform of one routine: position (0, 0) is the box's first pixel
    const TRoiPixelBox box = RoiPixelBox(centre, size, XYf{cam.OwnSystem.m[6], cam.OwnSystem.m[7]});
    // Throughout, x counts rows and y counts columns, so sx is the number of rows and sy the
    // number of columns.
    const int sx = box.Box.max.x - box.Box.min.x, sy = box.Box.max.y - box.Box.min.y;
    const int x0 = box.Box.min.x, y0 = box.Box.min.y;
    // A box that crosses the image border is not cut here; it falls through to the interpolating
    // path, which clamps its samples to the image.
    if (sx > 0 && sy > 0 && x0 >= 0 && y0 >= 0 && x0 + sx <= rows && y0 + sy <= cols) {
      w.Rows = sx;
      w.Cols = sy;
      w.Pixels.resize(static_cast<size_t>(sx) * sy);
      for (int r = 0; r < sx; ++r) std::copy_n(matrRow<uint8_t>(image, x0 + r) + y0, sy, &w.Pixels[static_cast<size_t>(r) * sy]);
      w.Transform = TranslationM33f(box.Origin.x, box.Origin.y);
      return w;
    }
  }
  const double len = std::sqrt(double(size.x) * size.x + double(size.y) * size.y);
  if (!(len > 0)) return w;
  const XYf h{size.x / 2, size.y / 2};
  const XYf a = cam.ChildToPix(state, SubXYf(centre, h)), b = cam.ChildToPix(state, AddXYf(centre, h));
  const XYf c = cam.ChildToPix(state, {centre.x - h.x, centre.y + h.y}), d = cam.ChildToPix(state, {centre.x + h.x, centre.y - h.y});
  // The mean of both diagonals in pixels, so that a skewed or perspective view is not judged by
  // one direction alone.
  const double pd = (DistXYf(a, b) + DistXYf(c, d)) / 2;
  // g is samples per camera unit. With a 20 × 20 size at 2 pixels per unit and f = 0.5, g is 1 and
  // the window gets 20 × 20 samples.
  const double g = f * pd / len;
  const int R = RoundEven(size.x * g), C = RoundEven(size.y * g);
  // Windows beyond this size come only of settings that make no sense; they are none.
  if (!(g > 0) || R < 1 || C < 1 || R > 4096 || C > 4096) return w;
  w.Rows = R;
  w.Cols = C;
  // Maps sample (r, c) to centre + ((r, c) − (R, C) / 2) / g, so the middle (R/2, C/2) lands on
  // the centre even after R and C were rounded. The later stages rely on this to turn a match
  // position into camera coordinates.
  w.Transform = M33f{{float(1 / g), 0, 0, 0, float(1 / g), 0, float(centre.x - R / (2 * g)), float(centre.y - C / (2 * g)), 1}};
  w.Pixels.resize(static_cast<size_t>(R) * C);
  void* grid = kravik::_newMatrAlign(state, kravik::t::XYf, R, C, 0);
  if (!grid) return TGrayWindow{};
  for (int r = 0; r < R; ++r)
    for (int cc = 0; cc < C; ++cc) matrRow<XYf>(grid, r)[cc] = TransformXYf({float(r), float(cc)}, w.Transform);
  // The conversion may reuse the grid for its result, so pix and grid can be the same array; the
  // cleanup below compares them to avoid deleting one array twice.
  void* pix = kravik::_objToPix(state, cam.Calibration, kravik::_overwrite(state, grid), cam.OwnSystem);
  if (!pix) {
    kravik::_delArr(state, grid);
    return TGrayWindow{};
  }
  for (int r = 0; r < R; ++r)
    for (int cc = 0; cc < C; ++cc) {
      const XYf p = matrRow<XYf>(pix, r)[cc];
      // Samples outside the image take the nearest border pixel, so a window near the edge keeps
      // its full size instead of becoming empty.
      const float x = std::clamp(p.x, 0.0f, float(rows - 1)), y = std::clamp(p.y, 0.0f, float(cols - 1));
      const int x0 = std::min(int(x), rows - 1), y0 = std::min(int(y), cols - 1);
      const int x1 = std::min(x0 + 1, rows - 1), y1 = std::min(y0 + 1, cols - 1);
      const float fx = x - x0, fy = y - y0;
      auto at = [&](int i, int j) { return float(matrRow<uint8_t>(image, i)[j]); };
      // Bilinear mix of four neighbours. With fx = 0.5 and fy = 0, values 100 at x0 and 200 at x1
      // give 150.
      const float v = (1 - fx) * ((1 - fy) * at(x0, y0) + fy * at(x0, y1)) + fx * ((1 - fy) * at(x1, y0) + fy * at(x1, y1));
      w.Pixels[static_cast<size_t>(r) * C + cc] = static_cast<uint8_t>(std::clamp(RoundEven(v), 0, 255));
    }
  if (pix != grid) kravik::_delArr(state, pix);
  kravik::_delArr(state, grid);
  return w;
}

// Exceptions stop here and are reported through the members. Results are filled in place, so after
// a failure Found and Failed may still hold the points finished before it. An exception not
// derived from std::exception leaves ErrorText empty, so Succeeded is the value to test.
void TCPCThread::Execute() {
  Succeeded = false;
  ErrorText.clear();
  try {
    Run();
    Succeeded = true;
  } catch (const std::exception& e) {
    ErrorText = e.what();
  } catch (...) {
    ErrorText.clear();
  }
}

void TCPCThread::Run() {
  Found.clear();
  Failed.clear();
  Found.reserve(static_cast<size_t>(PointCount));
  PointInPix.clear();
  BlobPolygons.clear();
  ShowPoint = false;
  AnyResult = false;
  MinDev = MaxDev = SumDev = SumSqDev = 0;
  // The used positions last for one run and grow from point to point, so with SkipUsed the outcome
  // depends on the order of the positions.
  for (XYfArr& u : used_) {
    u.clear();
    if (SingleThread && Settings->SkipUsed) u.reserve(static_cast<size_t>(PointCount));
  }
  for (int k = FirstPoint; k < FirstPoint + PointCount; ++k) {
    // The matrices made by ToMatrix live in OwnState and OnePoint does not delete them itself; the
    // scope spans exactly one point.
    ArrScope scope(OwnState);
    OnePoint(k);
  }
}

// Positions in CamSlots run from 1 to n and are read with i − 1, while the values found there are
// slots that index the five-element arrays directly. Mixing the two picks the wrong camera. A
// positive height score needs at least one camera besides the reference, so a single camera yields
// no point.
void TCPCThread::OnePoint(int k) {
  const TCPCSettings& s = *Settings;
  const ArrState st = OwnState;
  const int n = CamCount;
  const bool diag = k == ShowIndex;
  const XYf pos = (*Points)[static_cast<size_t>(k)];
  if (diag) {
    ShowPoint = true;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", pos.x);
    ShowX = buf;
    std::snprintf(buf, sizeof buf, "%.2f", pos.y);
    ShowY = buf;
  }
  const bool skipUsed = SingleThread && s.SkipUsed;
  const int refSlot = CamSlots[RefCamPos - 1];
  const TCameraModel& refCam = *Cameras[refSlot];
  const float zMin = s.NomZ - s.RangeZ / 2, zMax = s.NomZ + s.RangeZ / 2;
  // Both ends of the range are sampled: NomZ 75, RangeZ 150 and StepZ 10 give heights 0 to 150 in
  // 16 steps.
  const int steps = RoundEven((zMax - zMin) / s.StepZ) + 1;
  if (diag) MatchCurve.assign(static_cast<size_t>(steps), XYf{0, 0});
  const XYf pixel = Owner->LocalToPix(st, pos);
  // The ray is fixed for the whole sweep, so candidate points at different heights share the same
  // line of sight in the reference camera.
  const Lin3f ray = refCam.PixToChildRay(st, pixel);
  auto atZ = [&](float z, XYZf& P) {
    float x = 0, y = 0;
    if (!Lin3fAtZ(ray, z, x, y)) return false;
    P = {x, y, z};
    return true;
  };
  // Starting at 0 with a strict comparison means that a height scoring 0 cannot win, and that
  // among equal scores the first, lowest height is kept for a positive StepZ.
  double best = 0;
  float bestZ = zMin;
  float Z = zMin;
  kravik::BlobSpace space;
  if (s.ActiveHeightBlob || s.SearchType == 1) kravik::_initBlobSpace(st, &space);
  // Z advances in the loop header so that the continue statements below still move to the next
  // height. Steps left early keep their (0, 0) entry in MatchCurve.
  for (int step = 0; step < steps; ++step, Z += s.StepZ) {
    XYZf P;
    if (!atZ(Z, P)) continue;
    const XYf c = refCam.Child3DToChild(st, P);
    // Size is laid out in 3D at this height and projected, so the window follows the apparent size
    // of the patch. The absolute value is taken because an axis may run the other way in the 2D
    // system.
    const XYf corner = refCam.Child3DToChild(st, {P.x + s.Size.x, P.y + s.Size.y, Z});
    const XYf w = AbsXYf(SubXYf(corner, c));
    float f = 1 / s.PixSize;
    if (s.Decimate1) {
      const XYf a = Owner->LocalToPix(st, SubXYf(c, ScaleXYf(w, 0.5f))), b = Owner->LocalToPix(st, AddXYf(c, ScaleXYf(w, 0.5f)));
      const double d = DistXYf(a, b);
      // Sets the sampling so that the window's diagonal has about 1.5 · DecimatedSize1 samples:
      // with DecimatedSize1 10 and a diagonal of 60 pixels, f is 0.25 and the diagonal 15 samples.
      f = d > 0 ? static_cast<float>(s.DecimatedSize1 * 1.5 / d) : f;
    }
    TGrayWindow win[5];
    XYf pj[5];
    bool skip = false;
    for (int i = 1; i <= n && !skip; ++i) {
      const int slot = CamSlots[i - 1];
      const TCameraModel& cam = *Cameras[slot];
      const XYf cj = cam.Child3DToChild(st, P);
      pj[slot] = cam.ChildToPix(st, cj);
      const XYf ej = AbsXYf(SubXYf(cam.ChildToPix(st, cam.Child3DToChild(st, {P.x + s.Size.x, P.y + s.Size.y, Z})), pj[slot]));
      // The blocking radius is three quarters of the mean projected edge: edges of 20 × 20 pixels
      // give 15 pixels. The reference camera is exempt, and one blocked camera discards the
      // height, not the whole point.
      if (skipUsed && i != RefCamPos && IsImagePointUsed(used_[slot], pj[slot], 0.375f * (ej.x + ej.y))) {
        skip = true;
        break;
      }
      win[slot] = ResampleWindow(st, CamImages[slot], cj, w, f, cam);
    }
    if (skip) continue;
    // The common box of the windows.
    int rows = 1 << 30, cols = 1 << 30;
    bool all = true;
    for (int i = 1; i <= n; ++i) {
      const TGrayWindow& ww = win[CamSlots[i - 1]];
      all = all && !ww.Empty();
      // Perspective and rounding can give the windows slightly different sizes, and correlation
      // needs equal ones, so the smallest row and column counts are used. A single empty window
      // leaves this height with score 0.
      rows = std::min(rows, ww.Rows);
      cols = std::min(cols, ww.Cols);
    }
    double S = 0;
    int m = n;
    XYfArr heightBlob[5];
    if (all) {
      TGrayWindow& rw = win[refSlot];
      // The cut changes the stored window through the reference, so ZWindows later shows the
      // trimmed one. The other windows can stay larger because Sums and Correlation step by their
      // own column counts.
      if (rw.Rows > rows || rw.Cols > cols) rw = Cut(rw, rows, cols);
      if (s.ActiveHeightBlob) {
        m = 0;
        for (int i = 1; i <= n; ++i) {
          const int slot = CamSlots[i - 1];
          void* img = ToMatrix(st, win[slot].Rows == rows && win[slot].Cols == cols ? win[slot] : Cut(win[slot], rows, cols));
          if (!img) continue;
          for (const TRoiBlob& b :
               FindRoiBlobs(st, space, img, static_cast<int>(s.HeightMinThreshold), static_cast<int>(s.HeightMaxThreshold),
                         s.HeightMorph, s.HeightSmooth)) {
            const bool fails = (s.ActiveHeightBlobCircularity && s.HeightBlobCircularity > b.Circularity()) ||
                               (s.ActiveHeightBlobSize && (b.Area < s.HeightMinBlobSize || b.Area > s.HeightMaxBlobSize));
            if (fails) continue;
            ++m;
            heightBlob[slot] = b.Outline;
            // Leaving after the first acceptable blob makes m a count of cameras, not of blobs; it
            // is compared with MinCameras below.
            break;
          }
        }
      }
      if (!(s.ActiveMinCameras && s.MinCameras > m)) {
        const double N = double(rows) * cols;
        double sx, sxx;
        Sums(rw, rows, cols, sx, sxx);
        const double vR = (N * sxx - sx * sx) / (N * N);
        for (int i = 1; i <= n; ++i) {
          const int slot = CamSlots[i - 1];
          if (slot == refSlot) continue;
          double sy, syy;
          Sums(win[slot], rows, cols, sy, syy);
          const double vJ = (N * syy - sy * sy) / (N * N);
          const double r2 = double(s.MinStdRatio1) * s.MinStdRatio1;
          // Compares variances with the squared ratio, which avoids square roots. With a ratio of
          // 0.25 and a reference deviation of 20 grey levels, a window below 5 or above 80 is
          // refused. One such camera voids the whole height, including scores already added.
          if (s.StdFilter1 && (r2 * vR > vJ || r2 * vJ > vR)) {
            S = 0;
            break;
          }
          S += Correlation(win[slot], 0, 0, rw, rows, cols, sx, sxx, sy, syy);
        }
      } else {
        S = 0;
      }
      // S is a sum over the n − 1 other cameras, so the limit is scaled alike: three cameras and
      // MinZCorr 150 need at least 300.
      if (s.ActiveMinZCorr && S < s.MinZCorr * (n - 1)) S = 0;
    }
    if (diag) MatchCurve[static_cast<size_t>(step)] = {Z, static_cast<float>(n > 1 ? S / (n - 1) : 0)};
    if (S > best) {
      best = S;
      bestZ = Z;
      // Positions are only noted here, since a later height may still score better; they are
      // entered in used_ once the sweep has ended.
      if (skipUsed)
        for (int i = 1; i <= n; ++i)
          if (i != RefCamPos) pending_[CamSlots[i - 1]] = pj[CamSlots[i - 1]];
      if (diag)
        for (int i = 1; i <= n; ++i) {
          const int slot = CamSlots[i - 1];
          ZWindows[slot] = win[slot];
          HeightBlobPolygons[slot] = heightBlob[slot];
        }
    }
  }
  if (best <= 0) return;
  // The positions are claimed as soon as the height search succeeds, even if the refinement below
  // then gives no 3D point.
  if (skipUsed)
    for (int i = 1; i <= n; ++i)
      if (i != RefCamPos) used_[CamSlots[i - 1]].push_back(pending_[CamSlots[i - 1]]);

  // The estimate at the best height.
  XYZf P0;
  if (!atZ(bestZ, P0)) return;
  const TCameraModel& ref3D = *Cameras[Ref3DSlot];
  // Added before the refinement, so this list can hold more entries than Found and Failed together
  // and must not be paired with them by index.
  PointInPix.push_back(ref3D.ChildToPix(st, ref3D.Child3DToChild(st, P0)));
  TGrayWindow T[5], W[5];
  auto stretch = [&](TGrayWindow& w) {
    if (!s.StretchContrast || w.Empty()) return;
    void* m = ToMatrix(st, w);
    if (void* out = m ? StretchContrast(st, m, s.MinDist, s.PercentLevel) : nullptr) FromMatrix(out, w);
  };
  for (int i = 1; i <= n; ++i) {
    const int slot = CamSlots[i - 1];
    const TCameraModel& cam = *Cameras[slot];
    const XYf cj = cam.Child3DToChild(st, P0);
    if (s.SearchType == 0) {
      // Unlike in the sweep, the window size is projected separately for each camera, because from
      // here on a template is moved over a search window rather than compared with an equally
      // sized one.
      const XYf sz = AbsXYf(SubXYf(cam.Child3DToChild(st, {P0.x + s.Size.x, P0.y + s.Size.y, bestZ}), cj));
      T[slot] = ResampleWindow(st, CamImages[slot], cj, sz, 1 / s.PixSize, cam);
      stretch(T[slot]);
    }
    const XYf ssz = AbsXYf(SubXYf(cam.Child3DToChild(st, {P0.x + s.SearchSize.x, P0.y + s.SearchSize.y, bestZ}), cj));
    W[slot] = ResampleWindow(st, CamImages[slot], cj, ssz, 1 / s.PixSize, cam);
    stretch(W[slot]);
  }

  struct TCand {
    bool has = false;
    XYZf Q;
    double dev = 0;
    int count = 0;
  };
  // Triangulation of the cameras' image positions (in position order).
  auto triangulate = [&](const std::vector<std::pair<int, XYf>>& camsIn) {
    TCand cand;
    std::vector<Lin3f> rays;
    for (const auto& [slot, p] : camsIn) {
      const TCameraModel& cam = *Cameras[slot];
      // Window transforms lead to the camera's own system, while LocalToPix expects its reference
      // system; the product undoes the first and applies the second.
      const XYf local = TransformXYf(p, MulM33f(InvertMatrix33(cam.OwnSystem), cam.ReferenceSystem));
      rays.push_back(cam.PixToChildRay(st, cam.LocalToPix(st, local)));
    }
    const int c = static_cast<int>(rays.size());
    // The length of seg.d serves as the gap between the two rays and the middle of seg as their
    // common point. A result below 1e-10 counts as no usable meeting.
    auto meet = [&](const Lin3f& a, const Lin3f& b, Lin3f& seg) {
      XYf params;
      return kravik::_linIntersectLin3f(st, a, b, params, seg) >= 1e-10f;
    };
    if (s.ActiveIgnoreRatio) {
      int ba = 0, bb = 1;
      double bd = 3.4e38;
      for (int a = 0; a < c; ++a)
        for (int b = a + 1; b < c; ++b) {
          Lin3f seg;
          if (meet(rays[a], rays[b], seg) && LengthXYZf(seg.d) < bd) {
            bd = LengthXYZf(seg.d);
            ba = a;
            bb = b;
          }
        }
      // The closest pair moves to the front to act as the yardstick for the rest. Because ba < bb,
      // the first swap cannot move rays[bb], so the second still finds the right ray.
      std::swap(rays[0], rays[ba]);
      std::swap(rays[1], rays[bb]);
      std::vector<bool> out(rays.size(), false);
      int kept = c;
      if (c > 2) {
        Lin3f seg;
        for (int i = 2; i < c; ++i) {
          double e = 0;
          if (meet(rays[i], rays[0], seg)) e += LengthXYZf(seg.d);
          if (meet(rays[i], rays[1], seg)) e += LengthXYZf(seg.d);
          e /= 2;
          // IgnoreRatio is on a 20 · log10 scale: 10 allows about 3.16 times the best pair's gap,
          // so with a best gap of 0.1 a ray whose mean gap to that pair exceeds about 0.316 is
          // dropped.
          if (std::pow(10.0, s.IgnoreRatio / 20) * bd < e || (s.ActiveIgnoreValue && e > s.IgnoreValue)) {
            out[i] = true;
            --kept;
          }
        }
      }
      std::vector<Lin3f> keep;
      for (int i = 0; i < c; ++i)
        if (!out[i]) keep.push_back(rays[i]);
      rays.swap(keep);
      cand.count = kept;
    } else if (s.ActiveIgnoreValue && c > 2) {
      std::vector<Lin3f> keep{rays[0], rays[1]};
      Lin3f seg;
      for (int i = 2; i < c; ++i) {
        double e = 0;
        if (meet(rays[i], rays[0], seg)) e += LengthXYZf(seg.d);
        if (meet(rays[i], rays[1], seg)) e += LengthXYZf(seg.d);
        if (e / 2 <= s.IgnoreValue) keep.push_back(rays[i]);
      }
      rays.swap(keep);
      cand.count = static_cast<int>(rays.size());
    } else {
      cand.count = c;
    }
    double D = 0;
    XYZf M{0, 0, 0};
    int v = 0;
    for (size_t a = 0; a < rays.size(); ++a)
      for (size_t b = a + 1; b < rays.size(); ++b) {
        Lin3f seg;
        if (!meet(rays[a], rays[b], seg)) continue;
        D += LengthXYZf(seg.d);
        M = AddXYZf(M, PointOnLin3f(seg, 0.5f));
        ++v;
      }
    if (v == 0) return cand;
    cand.has = true;
    // The point is the plain mean of the middles of the v pairs that met; three rays give up to 3
    // pairs and four up to 6.
    cand.Q = ScaleXYZf(M, 1.0f / v);
    const double d2 = DistXYf(ref3D.Child3DToChild(st, cand.Q), ref3D.Child3DToChild(st, P0));
    const double p = s.DevPercent;
    // Blends the 2D distance from the height search's estimate with the mean ray gap. With
    // DevPercent 50, a distance of 0.4 and a mean gap of 0.2 give 0.3.
    cand.dev = ((100 - p) * d2 + p * D / v) * 0.01;
    return cand;
  };

  TCand winner;
  int winnerPos = -1;
  auto consider = [&](const TCand& c, int position) {
    if (!c.has || c.count < 1 || (s.ActiveMinCameras && c.count < s.MinCameras)) return;
    // Dividing by the cube of the camera count favours agreement of more cameras: three cameras
    // with deviation 0.3 (0.0111) beat two with 0.1 (0.0125). Equal keys keep the earlier
    // candidate.
    const double key = c.dev / (double(c.count) * c.count * c.count);
    if (winnerPos < 0 || key < winner.dev / (double(winner.count) * winner.count * winner.count)) {
      winner = c;
      winnerPos = position;
    }
  };
  if (s.SearchType == 0) {
    // Each template camera gives its own candidate. That camera contributes the centre of its
    // template, and the others contribute the place where they match it best.
    for (int t = FirstTemplatePos; t <= LastTemplatePos; ++t) {
      const int ts = CamSlots[t - 1];
      const TGrayWindow& tw = T[ts];
      if (tw.Empty()) continue;
      const int R = tw.Rows, C = tw.Cols;
      const double N = double(R) * C;
      double sx, sxx;
      Sums(tw, R, C, sx, sxx);
      const double dT = N * sxx - sx * sx;
      std::vector<std::pair<int, XYf>> cams;
      for (int i = 1; i <= n; ++i) {
        const int slot = CamSlots[i - 1];
        if (slot == ts) {
          cams.push_back({slot, TransformXYf({R / 2.0f, C / 2.0f}, tw.Transform)});
          continue;
        }
        const TGrayWindow& sw = W[slot];
        if (sw.Empty()) continue;
        if (R > sw.Rows || C > sw.Cols) {
          // The template does not fit: score 0, which "MinMatch" 0 or less still takes, at
          // the middle of the search window (where the height search put the point).
          if (s.MinMatch <= 0) cams.push_back({slot, TransformXYf({sw.Rows / 2.0f, sw.Cols / 2.0f}, sw.Transform)});
          continue;
        }
        // Integral tables of the search window and of its squares.
        const int H = sw.Rows, Wd = sw.Cols;
        // The extra zero row and column let box read a patch sum from four entries without border
        // cases, so the sums at a placement do not cost R × C additions. The sums are whole
        // numbers that a double holds exactly at these sizes.
        std::vector<double> I1(static_cast<size_t>(H + 1) * (Wd + 1), 0), I2(I1.size(), 0);
        for (int r = 0; r < H; ++r)
          for (int c = 0; c < Wd; ++c) {
            const double v = sw.Pixels[static_cast<size_t>(r) * Wd + c];
            const size_t i1 = static_cast<size_t>(r + 1) * (Wd + 1) + c + 1;
            I1[i1] = I1[i1 - 1] + I1[i1 - (Wd + 1)] - I1[i1 - (Wd + 2)] + v;
            I2[i1] = I2[i1 - 1] + I2[i1 - (Wd + 1)] - I2[i1 - (Wd + 2)] + v * v;
          }
        auto box = [&](const std::vector<double>& I, int r, int c) {
          return I[static_cast<size_t>(r + R) * (Wd + 1) + c + C] - I[static_cast<size_t>(r) * (Wd + 1) + c + C] -
                 I[static_cast<size_t>(r + R) * (Wd + 1) + c] + I[static_cast<size_t>(r) * (Wd + 1) + c];
        };
        int bestScore = 0, br = 0, bc = 0;
        const double q2 = double(s.MinStdRatio) * s.MinStdRatio;
        for (int r = 0; r <= H - R; ++r)
          for (int c = 0; c <= Wd - C; ++c) {
            const double sy = box(I1, r, c), syy = box(I2, r, c);
            // Both dT and dW carry the same factor N², so they can be compared as variances
            // without dividing. Refused placements skip the costly product sum.
            const double dW = N * syy - sy * sy;
            if (s.StdFilter && (q2 * dT > dW || q2 * dW > dT)) continue;
            const int score = std::min(255, Correlation(sw, r, c, tw, R, C, sx, sxx, sy, syy));
            if (score > bestScore) {
              bestScore = score;
              br = r;
              bc = c;
            }
          }
        // A camera whose best score is too low is left out, not the whole candidate. MinMatch 100
        // corresponds to a correlation coefficient of about 0.63.
        if (bestScore >= s.MinMatch)
          cams.push_back({slot, TransformXYf({br + R / 2.0f, bc + C / 2.0f}, sw.Transform)});
      }
      if (cams.size() < 2) continue;
      consider(triangulate(cams), t);
    }
  } else {
    std::vector<std::pair<int, XYf>> cams;
    for (int i = 1; i <= n; ++i) {
      const int slot = CamSlots[i - 1];
      const TGrayWindow& sw = W[slot];
      if (sw.Empty()) continue;
      void* img = ToMatrix(st, sw);
      if (!img) continue;
      int lower = 0, upper = 256;
      if (s.ThresholdType == 0) {
        lower = static_cast<int>(s.MinThreshold);
        // The added 1 turns a MaxThreshold of 255 into 256, the same upper bound as the open
        // default.
        upper = static_cast<int>(s.MaxThreshold) + 1;
      } else if (s.ThresholdType == 1) {
        upper = OtsuThreshold(img, !s.Bimodal, s.ThresholdPosition);
      } else {
        lower = OtsuThreshold(img, !s.Bimodal, s.ThresholdPosition);
      }
      std::vector<TRoiBlob> blobs = FindRoiBlobs(st, space, img, lower, upper, s.Morph, s.Smooth);
      if (s.ActiveBlobCircularity || s.ActiveBlobSize) {
        std::vector<TRoiBlob> keep;
        for (TRoiBlob& b : blobs)
          if (!((s.ActiveBlobCircularity && s.BlobCircularity > b.Circularity()) ||
                (s.ActiveBlobSize && (b.Area < s.MinBlobSize || b.Area > s.MaxBlobSize))))
            keep.push_back(std::move(b));
        blobs.swap(keep);
      }
      const TRoiBlob* chosen = nullptr;
      if (s.BlobSelect == 3) {
        // This mode refuses to guess: with no blob or several, the camera contributes nothing.
        if (blobs.size() == 1) chosen = &blobs[0];
      } else {
        double bestMeasure = -1;
        for (const TRoiBlob& b : blobs) {
          // Larger is better in the three cases: area, darkness or brightness. For 8-bit means 256
          // − MeanGrey is at least 1, so even a white blob beats the initial −1.
          const double m = s.BlobSelect == 0 ? b.Area : s.BlobSelect == 1 ? 256 - b.MeanGrey : b.MeanGrey;
          if (m > bestMeasure) {
            bestMeasure = m;
            chosen = &b;
          }
        }
      }
      if (diag)
        for (const TRoiBlob& b : blobs) CamBlobPolygons[slot].push_back(b.Outline);
      if (!chosen) continue;
      // The outline is already in the list; this second entry places it last.
      if (diag) CamBlobPolygons[slot].push_back(chosen->Outline);
      cams.push_back({slot, TransformXYf(OutlineCentre(st, chosen->Outline), sw.Transform)});
      if (OwnImageSlot[slot]) {
        XYfArr pix;
        for (XYf p : chosen->Outline) pix.push_back(ref3D.ChildToPix(st, TransformXYf(p, sw.Transform)));
        BlobPolygons.push_back(std::move(pix));
      }
    }
    // The blob search has no template camera and makes a single candidate, so position 1 merely
    // marks that a winner exists.
    if (cams.size() >= 2) consider(triangulate(cams), 1);
  }
  if (diag) {
    // The refinement windows: the winner's template centred in a black field of the search
    // window's size; the other cameras' search windows.
    for (int i = 1; i <= n; ++i) {
      const int slot = CamSlots[i - 1];
      FinalWindows[slot] = W[slot];
    }
    if (s.SearchType == 0) {
      const int ts = winnerPos >= 0 ? CamSlots[winnerPos - 1] : CamSlots[FirstTemplatePos - 1];
      if (winnerPos >= 0 && !W[ts].Empty() && !T[ts].Empty()) {
        TGrayWindow f;
        f.Rows = W[ts].Rows;
        f.Cols = W[ts].Cols;
        f.Transform = W[ts].Transform;
        f.Pixels.assign(static_cast<size_t>(f.Rows) * f.Cols, 0);
        // A 20-row template in a 40-row window starts at row 10. The offsets turn negative when
        // the template is the larger one, which is why the copy checks its bounds.
        const int r0 = (f.Rows - T[ts].Rows) / 2, c0 = (f.Cols - T[ts].Cols) / 2;
        for (int r = 0; r < T[ts].Rows; ++r)
          for (int c = 0; c < T[ts].Cols; ++c) {
            const int rr = r0 + r, cc = c0 + c;
            if (rr >= 0 && rr < f.Rows && cc >= 0 && cc < f.Cols)
              f.Pixels[static_cast<size_t>(rr) * f.Cols + cc] = T[ts].Pixels[static_cast<size_t>(r) * T[ts].Cols + c];
          }
        FinalWindows[ts] = std::move(f);
      } else if (winnerPos < 0) {
        FinalWindows[ts] = T[ts];
      }
    }
  }
  if (winnerPos < 0) return;
  const float dev = static_cast<float>(winner.dev);
  // The statistics are updated before the MaxDeviation test, so they cover failed points too; a
  // mean must divide by the sizes of Found and Failed together.
  SumDev += dev;
  SumSqDev += dev * dev;
  // The first deviation seeds both limits; compared with the reset value 0, the minimum would
  // otherwise stay at 0.
  if (!AnyResult) {
    MinDev = MaxDev = dev;
    AnyResult = true;
  } else {
    MinDev = std::min(MinDev, dev);
    MaxDev = std::max(MaxDev, dev);
  }
  const TFoundPoint rec{winner.Q.x, winner.Q.y, winner.Q.z, dev, winner.count};
  if (s.ActiveMaxDeviation && dev > s.MaxDeviation)
    Failed.push_back(rec);
  else
    Found.push_back(rec);
}

}  // namespace zyl
