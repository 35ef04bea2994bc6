/*
 * Builds the scaled, turned and decimated variants of a template that a search correlates with an
 * image. PrepareTF2Template drives the rest: it scales image and mask once per size, then for each
 * angle turns both, decimates both, records the mask spans and fills the masked pixels. Image and
 * mask go through the same geometry, so that a pixel without source content turns 0 in the mask
 * and is treated as masked. The helpers return new matrices that the caller owns, or null on
 * unusable input, and do not change their source.
 */
#include "tools/template/TemplateFinder2Prep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace {

bool IsU8(const void* m) { return IsMatrixArray(m) && ArrElemType(m) == kravik::t::uint8; }

// Answers null for an empty size, so a template scaled or decimated down to nothing shows up as a
// failed allocation, which the callers test for.
void* NewU8(ArrState state, int rows, int cols) {
  if (rows <= 0 || cols <= 0) return nullptr;
  return NewMatrAlign(state, kravik::t::uint8, rows, cols);
}

void* Copy(ArrState state, const void* m) {
  void* c = NewU8(state, MatrRows(m), MatrCols(m));
  if (!c) return nullptr;
  for (int r = 0; r < MatrRows(m); ++r)
    std::memcpy(kravik::matrRow<uint8_t>(c, r), kravik::matrRow<uint8_t>(m, r), static_cast<size_t>(MatrCols(m)));
  return c;
}

// Halves go to the even neighbour in the default rounding mode, 2.5 to 2 and 3.5 to 4; the clamp
// comes before the cast, which could not hold values outside 0 to 255.
uint8_t RoundU8(float v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); }

// The used pixels of the mask become 1 and give the fill value of the masked image pixels.
int FillMasked(void* image, void* mask) {
  const int rows = MatrRows(image), cols = MatrCols(image);
  int64_t sum = 0, used = 0;
  int masked = 0;
  for (int r = 0; r < rows; ++r) {
    uint8_t* m = kravik::matrRow<uint8_t>(mask, r);
    const uint8_t* p = kravik::matrRow<uint8_t>(image, r);
    for (int c = 0; c < cols; ++c) {
      if (m[c] != 0) {
        // Normalised to 1 because the prepared masks are documented as 0 and 1; the second pass
        // and the scorer test only for 0.
        m[c] = 1;
        sum += p[c];
        ++used;
      } else {
        ++masked;
      }
    }
  }
  if (masked > 0) {
    // Adding half the divisor rounds the integer division: a sum of 10 over 4 pixels gives (10 +
    // 2) / 4 = 3. A mask with no used pixel gives fill 0 and avoids dividing by zero.
    const uint8_t fill = used > 0 ? static_cast<uint8_t>((sum + used / 2) / used) : 0;
    for (int r = 0; r < rows; ++r) {
      const uint8_t* m = kravik::matrRow<uint8_t>(mask, r);
      uint8_t* p = kravik::matrRow<uint8_t>(image, r);
      for (int c = 0; c < cols; ++c)
        if (m[c] == 0) p[c] = fill;
    }
  }
  return masked;
}

}  // namespace

int FillMaskedTemplate(void* image, void* mask) { return FillMasked(image, mask); }

std::vector<float> StepValues(bool enabled, float min, float max, float step, float off, bool* bad) {
  if (bad) *bad = false;
  if (!enabled) return {off};
  const float s = std::fabs(step), span = max - min;
  // Written as a negated comparison so that a NaN step fails as well; the single value min lets
  // the caller go on with one step.
  if (!(s > 0) || !std::isfinite(span) || !std::isfinite(s)) {
    if (bad) *bad = true;
    return {min};
  }
  // The direction comes from the span, not from the sign of the step: min 10, max 0, step 4 gives
  // floor(2.5) + 1 = 3 values, 10, 6 and 2. The range 0 to 359 in steps of 10 gives 36 values and
  // ends at 350.
  const double n = std::floor(std::fabs(span) / s) + 1;
  if (n > 100000) {  // a step too small for its range
    if (bad) *bad = true;
    return {min};
  }
  const float dir = span < 0 ? -1.0f : 1.0f;
  std::vector<float> v;
  // Each value is computed from k instead of being added up, so rounding errors do not grow along
  // the range.
  for (int k = 0; k < static_cast<int>(n); ++k) v.push_back(min + dir * static_cast<float>(k) * s);
  return v;
}

// x runs over rows and y over columns. On the last row or column the second neighbour falls back
// to the first, so nothing past the edge is read. A position before the first row or column would
// extrapolate, so callers test or clamp it first.
float BilinearUint8(const void* m, float x, float y) {
  const int rows = MatrRows(m), cols = MatrCols(m);
  const int x0 = std::clamp(static_cast<int>(std::floor(x)), 0, rows - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, cols - 1);
  const int x1 = std::min(x0 + 1, rows - 1), y1 = std::min(y0 + 1, cols - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const uint8_t* a = kravik::matrRow<uint8_t>(m, x0);
  const uint8_t* b = kravik::matrRow<uint8_t>(m, x1);
  const float top = a[y0] + (a[y1] - a[y0]) * fy, bottom = b[y0] + (b[y1] - b[y0]) * fy;
  return top + (bottom - top) * fx;
}

void* TF2DecimateMatrix(ArrState state, const void* m, int f, bool maskMode, int sampleCap) {
  if (!IsU8(m) || f < 1) return nullptr;
  if (f == 1) return Copy(state, m);
  // Rows and columns left over after the division are dropped: 10 rows with f = 4 give 2, and the
  // last two are not read. A matrix smaller than f gives null.
  const int rows = MatrRows(m) / f, cols = MatrCols(m) / f;
  void* out = NewU8(state, rows, cols);
  if (!out) return nullptr;
  // an image block of more than sampleCap² pixels is averaged over sampleCap² of them
  const int e = !maskMode && sampleCap > 0 && f > sampleCap ? sampleCap : f;
  std::vector<int> offset(static_cast<size_t>(e));
  // Spreads the samples over the block: f = 10 with e = 4 reads offsets 0, 2, 5 and 7. The product
  // is formed in 64 bits to keep it from overflowing.
  for (int n = 0; n < e; ++n) offset[static_cast<size_t>(n)] = e == f ? n : static_cast<int>(int64_t(f) * n / e);
  const int64_t count = int64_t(e) * e;
  for (int i = 0; i < rows; ++i) {
    uint8_t* d = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < cols; ++j) {
      int64_t sum = 0;
      bool zero = false;
      for (int a : offset) {
        const uint8_t* s = kravik::matrRow<uint8_t>(m, i * f + a) + static_cast<size_t>(j) * f;
        // In mask mode one zero masks the whole block, which is why that mode ignores sampleCap
        // and looks at every pixel.
        for (int b : offset) sum += s[b], zero |= s[b] == 0;
      }
      d[j] = maskMode ? (zero ? 0 : 255) : static_cast<uint8_t>((sum + count / 2) / count);
    }
  }
  return out;
}

void* ScaleTemplateImage(ArrState state, const void* m, float z) {
  if (!IsU8(m) || !(z > 0)) return nullptr;
  if (z == 1.0f) return Copy(state, m);
  const int rows = MatrRows(m), cols = MatrCols(m);
  // the product in double precision: 0.9 held as a Single times 100 rows gives 89
  const double zd = z;
  void* out = NewU8(state, static_cast<int>(std::trunc(zd * rows)), static_cast<int>(std::trunc(zd * cols)));
  if (!out) return nullptr;
  for (int i = 0; i < MatrRows(out); ++i) {
    uint8_t* d = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < MatrCols(out); ++j) {
      // Works backwards from the output pixel to its source. With z = 2 and 10 rows, output row 19
      // reads 9.5, past the last row 9, and becomes 0; in a mask such pixels therefore count as
      // masked.
      const float x = static_cast<float>(i) / z, y = static_cast<float>(j) / z;
      d[j] = x <= rows - 1 && y <= cols - 1 ? RoundU8(BilinearUint8(m, x, y)) : 0;
    }
  }
  return out;
}

void* RotateTemplateImage(ArrState state, const void* m, uint8_t fill, float angle) {
  if (!IsU8(m)) return nullptr;
  if (angle == 0) return Copy(state, m);
  const int rows = MatrRows(m), cols = MatrCols(m);
  void* out = NewU8(state, rows, cols);
  if (!out) return nullptr;
  // The negative angle is the inverse turn: for each output pixel it finds the place its content
  // came from, which leaves no holes in the result.
  const double a = -angle * std::numbers::pi / 180.0, ca = std::cos(a), sa = std::sin(a);
  const double cx = (rows - 1) / 2.0, cy = (cols - 1) / 2.0;
  for (int i = 0; i < rows; ++i) {
    uint8_t* d = kravik::matrRow<uint8_t>(out, i);
    for (int j = 0; j < cols; ++j) {
      const double px = i - cx, py = j - cy;
      const double x = cx + px * ca - py * sa, y = cy + px * sa + py * ca;
      // a hair of tolerance keeps exact quarter turns from losing their border to rounding
      const bool inside = x >= -1e-9 && y >= -1e-9 && x <= rows - 1 + 1e-9 && y <= cols - 1 + 1e-9;
      // The clamp takes the tolerance back out before sampling, so that BilinearUint8 gets a
      // position inside the matrix.
      d[j] = inside ? RoundU8(BilinearUint8(m, static_cast<float>(std::clamp(x, 0.0, rows - 1.0)),
                                            static_cast<float>(std::clamp(y, 0.0, cols - 1.0))))
                    : fill;
    }
  }
  return out;
}

std::vector<XYf> RotatedSubPoints(const void* m, Box2i box, float angle) {
  std::vector<XYf> out;
  if (!IsMatrixArray(m)) return out;
  const int rows = MatrRows(m), cols = MatrCols(m);
  // Unlike RotateTemplateImage this turns forward, with the positive angle, so the points land
  // where the box content lies in the turned template.
  const double a = angle * std::numbers::pi / 180.0, ca = std::cos(a), sa = std::sin(a);
  const double cx = (rows - 1) / 2.0, cy = (cols - 1) / 2.0;
  for (int r = box.min.x; r < box.max.x; ++r)
    for (int c = box.min.y; c < box.max.y; ++c) {
      const double px = r - cx, py = c - cy;
      const double x = cx + px * ca - py * sa, y = cy + px * sa + py * ca;
      // The last row and column are left out, so floor(x) and floor(y) are valid template indices
      // for TF2SubImageScore. This test also drops points of a box that reaches beyond the matrix.
      if (x >= 0 && y >= 0 && x < rows - 1 && y < cols - 1) out.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
  return out;
}

TRowSpans MaskRowSpans(const void* mask) {
  TRowSpans spans;
  if (!IsU8(mask)) return spans;
  for (int r = 0; r < MatrRows(mask); ++r) {
    const uint8_t* s = kravik::matrRow<uint8_t>(mask, r);
    int first = -1, last = -1;
    for (int c = 0; c < MatrCols(mask); ++c)
      if (s[c] != 0) {
        if (first < 0) first = c;
        last = c;
      }
    // Spans are half open and may contain zeros: a row 0 1 0 1 0 gives (1, 4). Whoever walks a
    // span must still test the mask inside it.
    spans.push_back(first < 0 ? std::pair{0, 0} : std::pair{first, last + 1});
  }
  return spans;
}

TTF2PreparedSet PrepareTF2Template(ArrState state, const void* image, const void* mask, const std::vector<float>& sizes,
                                   const std::vector<float>& angles, int f, bool subActive, Box2i subBox,
                                   int sampleCap) {
  TTF2PreparedSet set;
  if (!IsU8(image) || !IsU8(mask) || MatrRows(image) != MatrRows(mask) || MatrCols(image) != MatrCols(mask)) return set;
  if (f < 1) f = 1;
  for (float size : sizes) {
    const float z = size / 100.0f;
    TArrOwner scaled(state, ScaleTemplateImage(state, image, z));
    TArrOwner scaledMask(state, ScaleTemplateImage(state, mask, z));
    if (!scaled || !scaledMask) {
      set.emplace_back();  // a size that leaves nothing: no templates at that step
      continue;
    }
    const Box2i sb{{static_cast<int>(std::nearbyint(subBox.min.x * z)), static_cast<int>(std::nearbyint(subBox.min.y * z))},
                   {static_cast<int>(std::nearbyint(subBox.max.x * z)), static_cast<int>(std::nearbyint(subBox.max.y * z))}};
    std::vector<TTF2Prepared> row;
    for (float angle : angles) {
      TTF2Prepared p;
      p.Size = size;
      p.Angle = angle;
      // Corners turned in from outside get 0 in the image and in the mask; the zero mask marks
      // them for FillMasked below.
      p.Full.Reset(state, RotateTemplateImage(state, scaled.Get(), 0, angle));
      if (!p.Full) continue;
      // Decimating before the fill does no harm: a block that touches a masked pixel is masked in
      // DecimatedMask, and FillMasked overwrites its mean.
      p.Decimated.Reset(state, TF2DecimateMatrix(state, p.Full.Get(), f, false, sampleCap));
      if (subActive) {
        p.HasSubPoints = true;
        p.SubPoints = RotatedSubPoints(p.Full.Get(), sb, angle);
      }
      p.FullMask.Reset(state, RotateTemplateImage(state, scaledMask.Get(), 0, angle));
      if (!p.FullMask) continue;
      p.FullSpans = MaskRowSpans(p.FullMask.Get());
      p.DecimatedMask.Reset(state, TF2DecimateMatrix(state, p.FullMask.Get(), f, true));
      if (p.Decimated && p.DecimatedMask) {
        p.DecimatedSpans = MaskRowSpans(p.DecimatedMask.Get());
        p.DecimatedMasked = FillMasked(p.Decimated.Get(), p.DecimatedMask.Get());
      }
      p.FullMasked = FillMasked(p.Full.Get(), p.FullMask.Get());
      row.push_back(std::move(p));
    }
    set.push_back(std::move(row));
  }
  return set;
}

}  // namespace zyl
