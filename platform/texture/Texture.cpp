#include "platform/texture/Texture.h"

#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace zyl {

const char* const TextureBandNames[kTextureBands] = {"DC", "LL", "LM", "LH", "ML", "MM", "MH", "HL", "HM", "HH"};

namespace {

const float kL[3] = {0.25f, 0.5f, 0.25f};
const float kM[3] = {-0.5f, 0.0f, 0.5f};
const float kH[3] = {-0.25f, 0.5f, -0.25f};
const float* const kKernels[3] = {kL, kM, kH};

const char* const kNormalization[] = {"Absolute band energies", "Band energies relative to their sum"};
const char* const kDistance[] = {"Weighted sum of absolute differences", "Weighted Euclidean distance"};

}  // namespace

void textureMeasureRows(TTextureFeatures* out, const uint8_t* pixels, ptrdiff_t rowStep, int width, int height,
                        const int32_t decimation[2], int normalizationMode) {
  *out = TTextureFeatures{};
  for (int k = 0; k < kTextureBands; ++k) (*out)[kTextureBands + k] = 1;
  if (!pixels || width <= 0 || height <= 0) return;
  const int dh = std::max(1, decimation ? decimation[0] : 1), dv = std::max(1, decimation ? decimation[1] : 1);
  const int w = (width + dh - 1) / dh, h = (height + dv - 1) / dv;
  cv::Mat patch(h, w, CV_32F);
  double sum = 0;
  for (int r = 0; r < h; ++r) {
    const uint8_t* src = pixels + static_cast<ptrdiff_t>(r) * dv * rowStep;
    float* dst = patch.ptr<float>(r);
    for (int c = 0; c < w; ++c) sum += dst[c] = src[static_cast<ptrdiff_t>(c) * dh];
  }
  (*out)[0] = sum / (double(w) * h);
  if (w < 3 || h < 3) return;
  const cv::Rect inner(1, 1, w - 2, h - 2);
  const double n = double(w - 2) * (h - 2);
  cv::Mat response;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const cv::Mat kx(3, 1, CV_32F, const_cast<float*>(kKernels[a]));  // along x: down the rows
      const cv::Mat ky(1, 3, CV_32F, const_cast<float*>(kKernels[b]));  // along y: across the columns
      cv::sepFilter2D(patch, response, CV_32F, ky, kx, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
      const cv::Mat valid = response(inner);
      double s = 0, q = 0;
      for (int r = 0; r < valid.rows; ++r) {
        const float* p = valid.ptr<float>(r);
        for (int c = 0; c < valid.cols; ++c) s += p[c], q += double(p[c]) * p[c];
      }
      const double mean = s / n;
      const double energy = a == 0 && b == 0 ? std::max(0.0, q / n - mean * mean) : q / n;
      (*out)[1 + 3 * a + b] = std::sqrt(energy);
    }
  if (normalizationMode == 1) {
    double total = 0;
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
