/*
 * Finds templates in an 8-bit image by grey correlation, with image and templates both reduced by
 * a factor f. PrepareTemplates must run first, because BuildSearchRegion sizes its margins from
 * the prepared templates and ScoreTemplate correlates them. BuildSearchRegion turns the ROI
 * polygon into a reduced region plus the set of top-left cells to try; ScoreTemplate fills a byte
 * score map over those cells, and TemplateCandidates reduces that map to sorted matches in image
 * pixels. RunTemplateFinder wraps such a search with array cleanup and error reporting.
 * Throughout, x is the row and y the column, and box ends are exclusive.
 */
#include "tools/template/TemplateSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include "checker/VisualCheckerTool.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "views/Overlay.h"
#include "platform/kravik/KravikBlobs.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace {

// The row accessors in this code read raw bytes, so matrices of another element type are turned
// away before any pixel is touched.
bool IsU8Matrix(const void* m) { return IsMatrixArray(m) && ArrElemType(m) == kravik::t::uint8; }

// Blobs without area are skipped so that their boxes cannot stretch the union. With no usable blob
// the box is 0,0..0,0, which ScoreTemplate refuses as empty.
Box2i BlobSetBox(const void* blobs) {
  const int n = VecLength(blobs);
  const auto* b = kravik::vecData<kravik::Blob>(blobs);
  Box2i box{{0, 0}, {0, 0}};
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (b[i].area <= 0) continue;
    if (!any) {
      box = b[i].box;
      any = true;
      continue;
    }
    box.min.x = std::min(box.min.x, b[i].box.min.x);
    box.min.y = std::min(box.min.y, b[i].box.min.y);
    box.max.x = std::max(box.max.x, b[i].box.max.x);
    box.max.y = std::max(box.max.y, b[i].box.max.y);
  }
  return box;
}

}  // namespace

// The size is rounded down, so leftover rows and columns are dropped: 103 rows at f = 4 give 25,
// and the last 3 are never read. A matrix smaller than one block gives nullptr, as does a wrong
// element type.
void* DecimateMatrix(ArrState state, const void* m, int kind, int f) {
  if (!IsU8Matrix(m) || f < 1) return nullptr;
  const int rows = MatrRows(m) / f, cols = MatrCols(m) / f;
  if (rows <= 0 || cols <= 0) return nullptr;
  void* out = NewMatrAlign(state, kravik::t::uint8, rows, cols);
  if (!out) return nullptr;
  // Adding count / 2 before the division rounds the block mean to nearest: at f = 2 a block sum of
  // 10 gives (10 + 2) / 4 = 3, where plain division would give 2.
  const int count = f * f;
  for (int i = 0; i < rows; ++i) {
    uint8_t* dst = kravik::matrRow<uint8_t>(out, i);
    if (kind == dkEliminateLines) {
      const uint8_t* src = kravik::matrRow<uint8_t>(m, f * i);
      for (int j = 0; j < cols; ++j) dst[j] = src[f * j];
      continue;
    }
    for (int j = 0; j < cols; ++j) {
      int sum = 0;
      for (int a = 0; a < f; ++a) {
        const uint8_t* src = kravik::matrRow<uint8_t>(m, f * i + a) + f * j;
        for (int b = 0; b < f; ++b) sum += src[b];
      }
      dst[j] = static_cast<uint8_t>((sum + count / 2) / count);
    }
  }
  return out;
}

// Like DecimateMatrix, but only for a box of the image. A box reaching past the image is refused
// rather than clipped, so cell (0, 0) of the result corresponds to box.min. Use the same `kind` as
// for the templates, or the two sides of the correlation are reduced differently.
void* DecimateRegion(ArrState state, const void* image, Box2i box, int f, int kind) {
  if (!IsU8Matrix(image) || f < 1) return nullptr;
  const int ir = MatrRows(image), ic = MatrCols(image);
  if (box.min.x < 0 || box.min.y < 0 || box.max.x > ir || box.max.y > ic) return nullptr;
  const int rows = (box.max.x - box.min.x) / f, cols = (box.max.y - box.min.y) / f;
  if (rows <= 0 || cols <= 0) return nullptr;
  void* out = NewMatrAlign(state, kravik::t::uint8, rows, cols);
  if (!out) return nullptr;
  for (int i = 0; i < rows; ++i) {
    uint8_t* dst = kravik::matrRow<uint8_t>(out, i);
    const int r0 = box.min.x + f * i;
    // Without reduction both kinds amount to a plain copy of the row.
    if (f == 1) {
      std::memcpy(dst, kravik::matrRow<uint8_t>(image, r0) + box.min.y, static_cast<size_t>(cols));
      continue;
    }
    if (kind == dkEliminateLines) {
      const uint8_t* src = kravik::matrRow<uint8_t>(image, r0) + box.min.y;
      for (int j = 0; j < cols; ++j) dst[j] = src[f * j];
      continue;
    }
    const int r1 = std::min(r0 + f, ir);
    for (int j = 0; j < cols; ++j) {
      const int c0 = box.min.y + f * j, c1 = std::min(c0 + f, ic);
      int sum = 0, count = 0;
      for (int r = r0; r < r1; ++r) {
        const uint8_t* src = kravik::matrRow<uint8_t>(image, r);
        for (int c = c0; c < c1; ++c) sum += src[c];
        count += c1 - c0;
      }
      dst[j] = static_cast<uint8_t>(count ? (sum + count / 2) / count : 0);
    }
  }
  return out;
}

// A reduced cell stays in use (255) only when fewer than half of its pixels are masked (0). At f =
// 2, one masked pixel gives 2 < 4 and the cell is kept; two give 4 < 4, which fails, and the cell
// is masked.
void* DecimateMask(ArrState state, const void* mask, int f) {
  if (!IsU8Matrix(mask) || f < 1) return nullptr;
  const int rows = MatrRows(mask) / f, cols = MatrCols(mask) / f;
  if (rows <= 0 || cols <= 0) return nullptr;
  void* out = NewMatrAlign(state, kravik::t::uint8, rows, cols);
  if (!out) return nullptr;
  for (int i = 0; i < rows; ++i) {
    uint8_t* dst = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < cols; ++j) {
      int masked = 0;
      for (int a = 0; a < f; ++a) {
        const uint8_t* src = kravik::matrRow<uint8_t>(mask, f * i + a) + f * j;
        for (int b = 0; b < f; ++b) masked += src[b] == 0;
      }
      dst[j] = 2 * masked < f * f ? 255 : 0;
    }
  }
  return out;
}

// Both ends are truncated towards zero, so 10.9 becomes 10 and -0.5 becomes 0. Fewer than two
// points give the empty box.
Box2i PolygonBounds(const std::vector<XYf>& points) {
  if (points.size() < 2) return {{0, 0}, {0, 0}};
  float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (const XYf& p : points) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  auto tr = [](float v) { return static_cast<int32_t>(std::trunc(v)); };
  return {{tr(x0), tr(y0)}, {tr(x1), tr(y1)}};
}

void PrepareTemplates(ArrState state, TTemplateList& templates, int f, int kind) {
  for (TTemplateRecord& t : templates) {
    // Everything derived is cleared first, so a template without an image, or one too small for f,
    // leaves the loop with no Prepared matrix instead of one from an earlier factor.
    t.Prepared.Reset();
    t.PreparedSub.Reset();
    t.PreparedSubBox = {{0, 0}, {0, 0}};
    t.MaskedCount = 0;
    if (!t.Image) continue;
    t.Prepared.Reset(state, DecimateMatrix(state, t.Image.Get(), kind, f));
    if (!t.Prepared) continue;
    void* p = t.Prepared.Get();
    const int R = MatrRows(p), C = MatrCols(p);
    if (t.SubActive) {
      // Both ends of the sub-box are divided rounding down: rows 10..21 at f = 4 become 2..5. A
      // box that shrinks to nothing leaves PreparedSub empty, and TemplateCandidates then computes
      // no sub score.
      Box2i b{{t.SubBox.min.x / f, t.SubBox.min.y / f}, {t.SubBox.max.x / f, t.SubBox.max.y / f}};
      b.min.x = std::clamp(b.min.x, 0, R), b.max.x = std::clamp(b.max.x, 0, R);
      b.min.y = std::clamp(b.min.y, 0, C), b.max.y = std::clamp(b.max.y, 0, C);
      if (b.max.x > b.min.x && b.max.y > b.min.y) {
        t.PreparedSub.Reset(state, kravik::_subMatr(state, p, b.min.x, b.min.y, b.max.x, b.max.y));
        t.PreparedSubBox = b;
      }
    }
    // A mask whose size differs from the image is ignored, and the template counts as unmasked.
    // Equal sizes also guarantee that the reduced mask has the R × C cells the loops below index.
    if (!t.Mask || MatrRows(t.Mask.Get()) != MatrRows(t.Image.Get()) ||
        MatrCols(t.Mask.Get()) != MatrCols(t.Image.Get()))
      continue;
    void* dm = DecimateMask(state, t.Mask.Get(), f);
    if (!dm) continue;
    int j = 0;
    int64_t sum = 0;
    for (int r = 0; r < R; ++r) {
      const uint8_t* mr = kravik::matrRow<uint8_t>(dm, r);
      const uint8_t* pr = kravik::matrRow<uint8_t>(p, r);
      for (int c = 0; c < C; ++c) {
        if (mr[c] == 0)
          ++j;
        else
          sum += pr[c];
      }
    }
    // The number of unmasked cells; 0 when the mask covers everything, in which case the fill is 0
    // instead of a division by zero.
    const int64_t a = static_cast<int64_t>(R) * C - j;
    if (j > 0) {
      // Masked cells take the rounded mean of the unmasked ones. Their deviation from the template
      // mean is then about zero, so they add next to nothing to a correlation taken about the
      // mean. The fill overwrites the prepared matrix in place, not the original image.
      const uint8_t fill = a > 0 ? static_cast<uint8_t>((sum + a / 2) / a) : 0;
      for (int r = 0; r < R; ++r) {
        const uint8_t* mr = kravik::matrRow<uint8_t>(dm, r);
        uint8_t* pr = kravik::matrRow<uint8_t>(p, r);
        for (int c = 0; c < C; ++c)
          if (mr[c] == 0) pr[c] = fill;
      }
    }
    // ScoreTemplate derives its score scale from this count, so it must match the number of cells
    // filled above.
    t.MaskedCount = j;
    kravik::_delArr(state, dm);
  }
}

// Squared normalised correlation of the sub-image with the region window at position + subBox.min,
// scaled to 0..255. Gain and offset cancel: pixels 0, 10 against 20, 40 give sxy = 200, sxx = 100,
// syy = 400, and 200² = 100 · 400, so the score is 255. A window that leaves the region scores 0.
int SubImageScore(const void* subImage, const void* region, XYi position, Box2i subBox) {
  if (!IsU8Matrix(subImage) || !IsU8Matrix(region)) return 0;
  const int r = MatrRows(subImage), c = MatrCols(subImage);
  const int r0 = position.x + subBox.min.x, c0 = position.y + subBox.min.y;
  if (r0 < 0 || c0 < 0 || r0 + r > MatrRows(region) || c0 + c > MatrCols(region) || r * c == 0) return 0;
  // exact integer sums, so that an equal or a negative window scores exactly 255
  int64_t ss = 0, sw = 0, sss = 0, sww = 0, ssw = 0;
  for (int i = 0; i < r; ++i) {
    const uint8_t* s = kravik::matrRow<uint8_t>(subImage, i);
    const uint8_t* w = kravik::matrRow<uint8_t>(region, r0 + i) + c0;
    for (int j = 0; j < c; ++j) {
      const int a = s[j], b = w[j];
      ss += a, sw += b, sss += a * a, sww += b * b, ssw += a * b;
    }
  }
  const int64_t n = static_cast<int64_t>(r) * c;
  // Each of these is n² times a covariance or variance. They are 128 bits wide because the
  // products compared below outgrow 64 bits even for small windows: at 100 × 100 pixels sxx can
  // reach about 1.6e12, and its square about 2.6e24.
  const __int128 sxy = static_cast<__int128>(n) * ssw - static_cast<__int128>(ss) * sw;
  const __int128 sxx = static_cast<__int128>(n) * sss - static_cast<__int128>(ss) * ss;
  const __int128 syy = static_cast<__int128>(n) * sww - static_cast<__int128>(sw) * sw;
  // A flat sub-image or window has no spread, so the ratio below would divide by zero.
  if (sxx <= 0 || syy <= 0) return 0;
  // floor(255 · sxy² / (sxx · syy)) without overflow: the ratio is at most 1
  const long double q = static_cast<long double>(sxy) * static_cast<long double>(sxy) /
                        (static_cast<long double>(sxx) * static_cast<long double>(syy));
  int v = static_cast<int>(std::floor(255.0L * q));
  // the last bit of long double may round a perfect correlation just below 255
  if (sxy * sxy == sxx * syy) v = 255;
  return std::clamp(v, 0, 255);
}

// `spread` is n² times the variance, so the standard deviation is sqrt(spread) / n. For pixels 10
// and 20 the sum is 30 and the squares add to 500, giving 2 · 500 - 900 = 100 and a deviation of
// 10 / 2 = 5.
void WindowStats(const void* region, XYi position, int rows, int cols, float& sum, float& spread) {
  int32_t s = 0, q = 0;
  RectSumAndSumOfSquares(region, {position, {position.x + rows, position.y + cols}}, s, q);
  const float n = static_cast<float>(rows) * static_cast<float>(cols);
  sum = static_cast<float>(s);
  spread = n * static_cast<float>(q) - sum * sum;
}

// Scores one prepared template at each cell of `positions`. `maps` is reset first, and a false
// return means it holds no usable result: the template is not prepared, the position box is empty,
// or its windows do not fit the region.
bool ScoreTemplate(ArrState state, const void* region, const void* positions, const TTemplateRecord& tmpl,
                   const TWindowLimits& limits, float threshold, TScoreMaps& maps) {
  maps = TScoreMaps{};
  const void* p = tmpl.Prepared.Get();
  if (!p || !IsU8Matrix(region) || !IsVectorArray(positions)) return false;
  const int R = MatrRows(p), C = MatrCols(p);
  const int N = R * C;
  // Compensates for the masked cells, which were made flat. With 100 cells of which 20 are masked
  // the scale is 1.25, so a raw score of 160 becomes 200. A fully masked template takes 1 to avoid
  // dividing by zero.
  const float scale = N == tmpl.MaskedCount ? 1.0f : static_cast<float>(N) / static_cast<float>(N - tmpl.MaskedCount);
  const Box2i box = BlobSetBox(positions);
  // box.max is exclusive, so adding the template size reaches one row and column past the last
  // window: with rows 0..9 and R = 5 the area ends at 15, while the last window ends at 14. The
  // region must hold that spare line too, which BuildSearchRegion's vertex clamp allows for.
  const Box2i area{box.min, {box.max.x + R, box.max.y + C}};
  if (box.max.x <= box.min.x || box.max.y <= box.min.y || area.min.x < 0 || area.min.y < 0 ||
      area.max.x > MatrRows(region) || area.max.y > MatrCols(region))
    return false;
  const int mr = box.max.x - box.min.x, mc = box.max.y - box.min.y;
  maps.Box = box;
  maps.Score.Reset(state, NewMatrAlign(state, kravik::t::uint8, mr, mc));
  if (!maps.Score) return false;
  // Cells outside the positions, and windows rejected by the limits, are never written below and
  // keep this 0.
  kravik::_setArr(state, maps.Score.Get(), 0);

  // Correlation over the whole needed area; scores that could reach the threshold are exact.
  const bool whole = area.min.x == 0 && area.min.y == 0 && area.max.x == MatrRows(region) &&
                     area.max.y == MatrCols(region);
  TArrOwner sub;
  const void* src = region;
  if (!whole) {
    sub.Reset(state, kravik::_subMatr(state, region, area.min.x, area.min.y, area.max.x, area.max.y));
    if (!sub) return false;
    src = sub.Get();
  }
  // The threshold applies to scaled scores, so it is divided back to the raw range, with a margin
  // of 2 for rounding. A threshold of 200 at scale 1.25 gives 160 - 2 = 158; a raw 160 already
  // reaches 200.
  const int exactFrom = std::max(1, static_cast<int>(std::floor(threshold / scale)) - 2);
  TArrOwner corr(state, TemplateCorrelationMap(state, src, p, exactFrom));
  if (!corr) return false;
  // Window limits from integral images of the area (rows and columns before 0 count 0).
  const bool limited = limits.MinIntensActive || limits.MaxIntensActive || limits.MinSTDActive || limits.MaxSTDActive;
  TArrOwner integral, integralSq;
  if (limited) {
    integral.Reset(state, IntegralImage(state, region, area));
    integralSq.Reset(state, IntegralImageOfSquares(state, region, area));
    if (!integral || !integralSq) return false;
  }
  // Sum over the R2 × C2 window at (r, c) from an integral image whose entries include their own
  // row and column, hence the -1 indices. The unsigned arithmetic works modulo 2^32, so wrapped
  // totals cancel in the differences; only the window's own sum has to fit an int32_t.
  auto rectSum = [](const void* I, int r, int c, int R2, int C2) {
    const uint32_t* last = kravik::matrRow<uint32_t>(I, r + R2 - 1);
    uint32_t v = last[c + C2 - 1];
    if (c > 0) v -= last[c - 1];
    if (r > 0) {
      const uint32_t* before = kravik::matrRow<uint32_t>(I, r - 1);
      v -= before[c + C2 - 1];
      if (c > 0) v += before[c - 1];
    }
    return static_cast<int32_t>(v);
  };

  const float n = static_cast<float>(N);
  // The limits are scaled once to the form of the sums, sparing a division and a square root per
  // cell. Intensity is compared as n · mean and spread as n² · variance: a MinSTD of 10 with n =
  // 100 becomes 10² · 100² = 1,000,000.
  const float minS = limits.MinIntens * n, maxS = limits.MaxIntens * n;
  const float minD = limits.MinSTD * limits.MinSTD * n * n, maxD = limits.MaxSTD * limits.MaxSTD * n * n;
  const int nb = VecLength(positions);
  const auto* blobs = kravik::vecData<kravik::Blob>(positions);
  int best = 0;
  for (int b = 0; b < nb; ++b) {
    const kravik::BlobStrip* s = blobs[b].strips;
    if (!s) continue;
    // The strips may form a ring, so the walk ends either at a null link or on coming back to the
    // first strip.
    do {
      for (int k = 0; k < s->count; ++k) {
        // Rows and columns relative to box.min index the correlation, the score map and both
        // integral images alike, since all of them start at that corner.
        const int r = s->row + k - box.min.x;
        if (r < 0 || r >= mr) continue;
        const int c0 = std::max(0, s->runs[k].start - box.min.y), c1 = std::min(mc, s->runs[k].end - box.min.y);
        const int32_t* score = kravik::matrRow<int32_t>(corr.Get(), r);
        uint8_t* dst = kravik::matrRow<uint8_t>(maps.Score.Get(), r);
        if (!limited) {
          // no window limits: no integral lookups or tests per cell
          int runBest = 0;
          for (int c = c0; c < c1; ++c) {
            // The scale can push a score past a byte, for example 220 · 1.25 = 275, so it is
            // capped at 255 before the cast; fractions are cut off.
            const int v = std::min(255, static_cast<int>(static_cast<float>(score[c]) * scale));
            dst[c] = static_cast<uint8_t>(v);
            runBest = std::max(runBest, v);
          }
          best = std::max(best, runBest);
          continue;
        }
        for (int c = c0; c < c1; ++c) {
          const float S = static_cast<float>(rectSum(integral.Get(), r, c, R, C));
          // Intensity is tested first, so a window failing it costs no lookup in the integral of
          // squares.
          if (limits.MinIntensActive && S < minS) continue;
          if (limits.MaxIntensActive && S > maxS) continue;
          const float V = static_cast<float>(rectSum(integralSq.Get(), r, c, R, C));
          const float D = n * V - S * S;
          if (limits.MinSTDActive && D < minD) continue;
          if (limits.MaxSTDActive && D > maxD) continue;
          const int v = std::min(255, static_cast<int>(static_cast<float>(score[c]) * scale));
          dst[c] = static_cast<uint8_t>(v);
          best = std::max(best, v);
        }
      }
      s = s->next;
    } while (s && s != blobs[b].strips);
  }
  // 0 when no position passed the limits or none scored above 0, which lets a caller tell that a
  // template found nothing.
  maps.MaxValue = best;
  return true;
}

// Each 8-connected region of scores at or above the threshold yields one candidate, so
// neighbouring cells around the same match are not reported separately. Candidates failing the
// sub-score test are still returned, with Accepted false.
std::vector<TTemplateCandidate> TemplateCandidates(ArrState state, const void* region, const TScoreMaps& maps,
                                                   const TTemplateRecord& tmpl, int templateIndex, float threshold,
                                                   int f, XYi origin) {
  std::vector<TTemplateCandidate> out;
  if (!maps.Score) return out;
  // The map holds whole numbers, so the bound is rounded up: a threshold of 199.2 admits 200 but
  // not 199. Above 255 nothing can qualify.
  const int lo = std::max(0, static_cast<int>(std::ceil(threshold)));
  if (lo > 255) return out;
  kravik::BlobSpace space;
  if (!kravik::_initBlobSpace(state, &space)) return out;
  void* blobs = kravik::_imageBlobs(state, maps.Score.Get(), lo, 255, 8, &space);
  if (!blobs) return out;
  const int R = MatrRows(tmpl.Prepared.Get()), C = MatrCols(tmpl.Prepared.Get());
  const float n = static_cast<float>(R) * static_cast<float>(C);
  const int nb = VecLength(blobs);
  const auto* b = kravik::vecData<kravik::Blob>(blobs);
  for (int i = 0; i < nb; ++i) {
    const XYi cell = BrightestPixelInBlob(b[i], maps.Score.Get());
    TTemplateCandidate k;
    // The cell is relative to the score map; adding the box corner gives a position in the reduced
    // region, which SubImageScore and WindowStats expect.
    k.Position = {cell.x + maps.Box.min.x, cell.y + maps.Box.min.y};
    k.Score = kravik::matrRow<uint8_t>(maps.Score.Get(), cell.x)[cell.y];
    if (tmpl.PreparedSub) k.SubScore = static_cast<float>(SubImageScore(tmpl.PreparedSub.Get(), region, k.Position, tmpl.PreparedSubBox));
    float sum = 0, spread = 0;
    WindowStats(region, k.Position, R, C, sum, spread);
    k.Intensity = sum / n;
    // Float rounding can leave the spread of a nearly flat window slightly negative; the bound at
    // 0 keeps the square root from giving NaN.
    k.STD = std::sqrt(std::max(0.0f, spread)) / n;
    const float r = static_cast<float>(k.Position.x), c = static_cast<float>(k.Position.y);
    const float ff = static_cast<float>(f);
    // Pixel centres lie on whole coordinates, so the outer edge of a pixel is half a pixel away.
    // With f = 4, origin row 100, r = 10 and R = 5 the rectangle spans rows 139.5 to 159.5.
    k.Rect = {{origin.x + ff * r - 0.5f, origin.y + ff * c - 0.5f},
              {origin.x + ff * (r + R) - 0.5f, origin.y + ff * (c + C) - 0.5f}};
    // tmpl.Center is added without the factor: it counts in full-resolution pixels from the
    // template corner, unlike r and c.
    k.Center = {ff * r + tmpl.Center.x + origin.x, ff * c + tmpl.Center.y + origin.y};
    k.TemplateNumber = templateIndex + 1;
    // InvSubThreshold reverses the test: at a sub threshold of 60 a sub score of 50 is normally
    // rejected, but accepted when inverted. Without SubActive each candidate passes.
    k.Accepted = !tmpl.SubActive || ((k.SubScore >= tmpl.EffectiveSubThreshold()) != tmpl.InvSubThreshold);
    out.push_back(k);
  }
  // `b` points into this array, so it is released only after the last candidate has been read.
  kravik::_deleteBlobs(state, blobs);
  // falling score; of equal scores the later one first (taken from the top of an ascending sort)
  std::vector<int> idx(out.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b2) { return out[a].Score < out[b2].Score; });
  std::vector<TTemplateCandidate> sorted;
  sorted.reserve(out.size());
  for (auto it = idx.rbegin(); it != idx.rend(); ++it) sorted.push_back(out[*it]);
  return sorted;
}

// Shape 1 is a circle of 100 points that uses only center and radius. Otherwise a square from -1
// to 1 is scaled to half the length and width, turned by `angle` in degrees, and then moved to the
// center; turning before moving keeps the rotation about the ROI's own middle.
std::vector<XYf> TemplateRoiPolygon(int shape, XYf center, float angle, float length, float width, float radius) {
  std::vector<XYf> local;
  if (shape == 1) {
    const M33f m = MulM33f(ScalingM33f(radius, radius), TranslationM33fXYf(center));
    for (int i = 0; i < 100; ++i) {
      const double a = 2 * std::numbers::pi * i / 100;
      local.push_back(TransformXYf(XYf{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))}, m));
    }
    return local;
  }
  // any other shape is taken as the rectangle
  const M33f m = MulM33f3(ScalingM33f(length / 2, width / 2), RotationM33f(angle * std::numbers::pi / 180.0),
                          TranslationM33fXYf(center));
  for (XYf c : {XYf{-1, -1}, XYf{1, -1}, XYf{1, 1}, XYf{-1, 1}}) local.push_back(TransformXYf(c, m));
  return local;
}

// `pix` bounds where a template's centre may lie, in image pixels. The region is that area grown
// by half the largest prepared template, so one region and one position set serve the whole list.
// `outside` is set only when the region matrix cannot be made; the other failures leave it false.
bool BuildSearchRegion(TVisualCheckerTool& tool, ArrState state, void* image, const std::vector<XYf>& pix, int f,
                       int kind, const TTemplateList& templates, kravik::BlobSpace& space, TSearchRegion& out,
                       bool& outside) {
  out = TSearchRegion{};
  outside = false;
  if (!IsU8Matrix(image) || f < 1) return false;
  const float invF = 1.0f / static_cast<float>(f);
  const int imageRows = MatrRows(image), imageCols = MatrCols(image);
  int maxR = 0, maxC = 0;
  for (const TTemplateRecord& t : templates)
    if (t.Prepared) maxR = std::max(maxR, MatrRows(t.Prepared.Get())), maxC = std::max(maxC, MatrCols(t.Prepared.Get()));
  const int hr = maxR / 2, hc = maxC / 2;
  const Box2i bounds = PolygonBounds(pix);
  // The margin is half a template in image pixels. For a polygon over rows 100..200 with f = 4 and
  // maxR = 20, hr is 10 and the rows become 60..240, so Nr = 45. At the image border the margin is
  // cut off.
  int x0 = std::clamp(bounds.min.x - f * hr, 0, imageRows), y0 = std::clamp(bounds.min.y - f * hc, 0, imageCols);
  int x1 = std::clamp(bounds.max.x + f * hr, 0, imageRows), y1 = std::clamp(bounds.max.y + f * hc, 0, imageCols);
  const int Nr = (x1 - x0) / f, Nc = (y1 - y0) / f;
  if (Nr <= 0 || Nc <= 0) return false;

  // top-left cells of a template window in the decimated region
  void* poly = kravik::_newVecAlign(state, kravik::t::XYf, static_cast<int>(pix.size()), static_cast<int>(pix.size()), 0);
  if (!poly) return false;
  XYf* pp = kravik::vecData<XYf>(poly);
  for (size_t i = 0; i < pix.size(); ++i) {
    // Converts a centre in image pixels to a top-left cell of the region. Continuing the example,
    // row 100 gives 25 - 10 - 15 = 0 and row 200 gives 50 - 10 - 15 = 25.
    float r = std::trunc(pix[i].x * invF - static_cast<float>(hr) - static_cast<float>(x0) * invF);
    float c = std::trunc(pix[i].y * invF - static_cast<float>(hc) - static_cast<float>(y0) * invF);
    if (r < 0) r = 0;
    if (c < 0) c = 0;
    // Keeps vertices at most at Nr - maxR - 1, so the 25 of the example becomes 24. That leaves
    // the spare row ScoreTemplate demands beyond the last window.
    if (r >= Nr - maxR) r = static_cast<float>(std::max(0, Nr - maxR - 1));
    if (c >= Nc - maxC) c = static_cast<float>(std::max(0, Nc - maxC - 1));
    pp[i] = {r, c};
  }
  // Clamping can collapse the polygon to a line or a point, for instance when the region is hardly
  // larger than the template; there is then nothing to search.
  if (kravik::_polygonArea2f(state, poly) == 0) return false;
  void* positions = kravik::_polygonBlob(state, poly, &space);
  if (!positions || VecLength(positions) == 0) return false;
  const auto* blobs = kravik::vecData<kravik::Blob>(positions);
  int endRow = 0, endCol = 0;
  for (int i = 0; i < VecLength(positions); ++i)
    endRow = std::max(endRow, blobs[i].box.max.x), endCol = std::max(endCol, blobs[i].box.max.y);

  // Cuts the lower and right ends to what the positions really need: endRow 25 gives 4 · (25 + 20)
  // + 60 = 240. The upper left corner stays, since the cells count from it.
  x1 = f * (endRow + maxR) + x0;
  y1 = f * (endCol + maxC) + y0;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, imageRows), y1 = std::min(y1, imageCols);
  out.Center = {(x0 + x1) / 2.0f, (y0 + y1) / 2.0f};
  for (int i = 0; i < VecLength(positions); ++i) {
    // The overlay shows where centres may lie, so the conversion is undone: cell 0 returns to (0 +
    // 10) · 4 + 60 = 100. A failed contour costs only the drawing.
    void* contour = kravik::_blobContour(state, &blobs[i], 0);
    if (!contour) continue;
    std::vector<XYf> outline;
    const XYi* v = kravik::vecData<XYi>(contour);
    for (int k = 0; k < VecLength(contour); ++k)
      outline.push_back({static_cast<float>((v[k].x + hr) * f + x0), static_cast<float>((v[k].y + hc) * f + y0)});
    tool.AddOverlayPolygon(outline, "ROI", 2, 1, 0, 0, true);
  }
  // undecimated over the whole image the image itself is the region
  void* region = f == 1 && x0 == 0 && y0 == 0 && x1 == imageRows && y1 == imageCols
                     ? image
                     : DecimateRegion(state, image, {{x0, y0}, {x1, y1}}, f, kind);
  if (!region) {
    outside = true;
    return false;
  }
  // This may be the caller's own image rather than a copy, so it must not be written to or
  // released as a separate array.
  out.Region = region;
  out.Positions = positions;
  out.Origin = {x0, y0};
  return true;
}

void DrawCandidate(TVisualCheckerTool& tool, const TTemplateCandidate& c, const char* rectItem, const char* centerItem) {
  tool.AddOverlayBox(c.Rect, rectItem, 0, 1, 0, 0);
  tool.AddOverlayPolygon({c.Center}, centerItem, 5, 1, 4, 3, false);
}

void DrawFailureMarker(TVisualCheckerTool& tool, XYf point) {
  TOverlay* o = tool.Overlay();
  if (!o) return;
  const TItemColor color = tool.OverlayItemColor("Error");
  o->SetPen(0, color, 1);
  o->SetVertexStyle(0, color, 1);
  // The marker is added even when error items are hidden; only its visibility follows the setting.
  if (TOverlayPolygon* m = o->AddMarker(point, 21, color, 4)) {
    m->name = "Error";
    m->SetVisible(tool.OverlayItemVisible("Error"));
  }
}

// `prepare` runs before the new array chain is opened, and outside the try block, so an exception
// from it reaches the caller. `search` runs inside both. A false from `prepare` ends the run with
// the old overlay already cleared.
bool RunTemplateFinder(TVisualCheckerTool& tool, void* image, const std::function<bool()>& prepare,
                       const std::function<bool(void*)>& search) {
  if (!IsMatrixArray(image)) {
    tool.SetStatusText("Bad image pointer");
    return false;
  }
  if (TOverlay* o = tool.Overlay()) o->Clear();
  if (!prepare()) return false;
  kravik::ArrState state = tool.ArrState ? tool.ArrState : GlobalArrState;
  kravik::_newArrChain(state);
  bool result = false;
  // Exceptions are caught here so that the error check and the array cleanup below still run.
  try {
    result = search(image);
    XYf best;
    bool valid = false;
    // The search must have published its first MatchCenter by now. The child system is then the
    // reference system moved to that match; without a valid first match ChildSystem keeps its
    // previous value.
    if (result && tool.GetPointValue(TCustomCheckerTool::IndexedName("MatchCenter", 1), best, valid) && valid)
      tool.ChildSystem = MulM33f(tool.GetReferenceSystem(), InvertMatrix33(TranslationM33fXYf(best)));
  } catch (const std::exception& e) {
    tool.ReportError(std::string("EXCEPTION: ") + e.what());
  }
  // An array error may be raised without an exception, so it is checked separately. It is cleared
  // after reporting so the next run does not report it again, and `result` stays as the search
  // left it.
  if (const char* err = kravik::_errStr(state)) {
    tool.ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
  }
  DeleteUnkept(state, 1);
  return result;
}

}  // namespace zyl
