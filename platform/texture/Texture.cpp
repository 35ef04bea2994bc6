/*
 * Decimates a grey patch, filters it with three kernels in two passes and reduces the responses to
 * one record of band values and weights. textureMeasureRows does the work in order: DC from the
 * decimated pixels, the vertical pass, the horizontal pass with its running sums, then the
 * optional normalisation. The distance functions compare two finished records and use the weights
 * stored in them, so ScaleTextureDC has an effect only when applied before the comparison. No
 * state is kept between calls.
 */
#include "platform/texture/Texture.h"

#include <algorithm>
#include <cmath>
#include <vector>


namespace zyl {

const char* const TextureBandNames[kTextureBands] = {"DC", "LL", "LM", "LH", "ML", "MM", "MH", "HL", "HM", "HH"};

namespace {

const float kL[3] = {0.25f, 0.5f, 0.25f};
// The middle weight is 0, so both passes leave out the centre sample for this kernel.
const float kM[3] = {-0.5f, 0.0f, 0.5f};
const float kH[3] = {-0.25f, 0.5f, -0.25f};

const char* const kNormalization[] = {"Absolute band energies", "Band energies relative to their sum"};
const char* const kDistance[] = {"Weighted sum of absolute differences", "Weighted Euclidean distance"};

}  // namespace

void textureMeasureRows(TTextureFeatures* out, const uint8_t* pixels, ptrdiff_t rowStep, int width, int height,
                        const int32_t decimation[2], int normalizationMode) {
  *out = TTextureFeatures{};
  // Set before the early returns, so an empty or tiny patch still yields a record with usable
  // weights.
  for (int k = 0; k < kTextureBands; ++k) (*out)[kTextureBands + k] = 1;
  if (!pixels || width <= 0 || height <= 0) return;
  const int dh = std::max(1, decimation ? decimation[0] : 1), dv = std::max(1, decimation ? decimation[1] : 1);
  // Rounds up so the last partial step still gives a sample: width 5 with step 2 gives 3 columns,
  // 0, 2 and 4.
  const int w = (width + dh - 1) / dh, h = (height + dv - 1) / dv;
  std::vector<float> patch(static_cast<size_t>(w) * static_cast<size_t>(h));
  double sum = 0;
  for (int r = 0; r < h; ++r) {
    const uint8_t* src = pixels + static_cast<ptrdiff_t>(r) * dv * rowStep;
    float* dst = patch.data() + static_cast<size_t>(r) * static_cast<size_t>(w);
    for (int c = 0; c < w; ++c) sum += dst[c] = src[static_cast<ptrdiff_t>(c) * dh];
  }
  (*out)[0] = sum / (double(w) * h);
  if (w < 3 || h < 3) return;
  // the three kernels down the rows, on the rows with both neighbours
  const size_t iw = static_cast<size_t>(w), ih = static_cast<size_t>(h - 2);
  std::vector<float> down[3];
  for (auto& d : down) d.resize(ih * iw);
  for (size_t r = 0; r < ih; ++r) {
    const float* a = patch.data() + r * iw;
    const float* b = a + iw;
    const float* c = b + iw;
    float* l = down[0].data() + r * iw;
    float* m = down[1].data() + r * iw;
    float* hh = down[2].data() + r * iw;
    for (size_t x = 0; x < iw; ++x) {
      l[x] = kL[0] * a[x] + kL[1] * b[x] + kL[2] * c[x];
      m[x] = kM[0] * a[x] + kM[2] * c[x];
      hh[x] = kH[0] * a[x] + kH[1] * b[x] + kH[2] * c[x];
    }
  }
  // then across the columns, on the columns with both neighbours
  const double n = double(w - 2) * (h - 2);
  // Here a is the kernel used down the rows and b the one across; slot 1 + 3 * a + b follows
  // TextureBandNames, so a = 1, b = 2 fills entry 6, "MH".
  for (int a = 0; a < 3; ++a) {
    double s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    for (size_t r = 0; r < ih; ++r) {
      const float* v = down[a].data() + r * iw;
      for (size_t x = 1; x + 1 < iw; ++x) {
        const float rl = kL[0] * v[x - 1] + kL[1] * v[x] + kL[2] * v[x + 1];
        const float rm = kM[0] * v[x - 1] + kM[2] * v[x + 1];
        const float rh = kH[0] * v[x - 1] + kH[1] * v[x] + kH[2] * v[x + 1];
        s[0] += rl, q[0] += double(rl) * rl;
        s[1] += rm, q[1] += double(rm) * rm;
        s[2] += rh, q[2] += double(rh) * rh;
      }
    }
    for (int b = 0; b < 3; ++b) {
      const double mean = s[b] / n;
      // Rounding can push the variance slightly below 0; the clamp keeps sqrt from returning NaN.
      const double energy = a == 0 && b == 0 ? std::max(0.0, q[b] / n - mean * mean) : q[b] / n;
      (*out)[1 + 3 * a + b] = std::sqrt(energy);
    }
  }
  if (normalizationMode == 1) {
    double total = 0;
    // A flat patch has total 0 and keeps its zero energies instead of being divided by 0.
    for (int k = 1; k < kTextureBands; ++k) total += (*out)[k];
    if (total > 0)
      for (int k = 1; k < kTextureBands; ++k) (*out)[k] /= total;
  }
}

void textureMeasure(TTextureFeatures* out, const uint8_t* pixels, const int32_t size[2], const int32_t decimation[2]) {
  textureMeasureRows(out, pixels, size[0], size[0], size[1], decimation, 0);
}

double textureDistanceMode(const TTextureFeatures* a, const TTextureFeatures* b, const int32_t activity[kTextureBands],
                           int distanceMode) {
  double sum = 0;
  for (int k = 0; k < kTextureBands; ++k) {
    if (!activity[k]) continue;
    // Scaling one record's DC weight to 0.5 against 1 gives w = 0.75, so DC values 100 and 96
    // contribute 3 in mode 0.
    const double w = ((*a)[kTextureBands + k] + (*b)[kTextureBands + k]) / 2;
    const double d = w * ((*a)[k] - (*b)[k]);
    sum += distanceMode == 1 ? d * d : std::fabs(d);
  }
  return distanceMode == 1 ? std::sqrt(sum) : sum;
}

double textureDistance(const TTextureFeatures* a, const TTextureFeatures* b, const int32_t activity[kTextureBands]) {
  return textureDistanceMode(a, b, activity, 0);
}

const char* textureNormalizationModeDescriptions(int index) {
  return index >= 0 && index < 2 ? kNormalization[index] : nullptr;
}

const char* textureDistanceModeDescriptions(int index) { return index >= 0 && index < 2 ? kDistance[index] : nullptr; }

void ScaleTextureDC(TTextureFeatures& features, double factor) { features[kTextureBands] *= factor; }

}  // namespace zyl
