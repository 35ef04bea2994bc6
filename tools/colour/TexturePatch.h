// What the texture tools share: their texture settings (decimation, the measure's modes, the DC
// weight and the active bands), grey patches and taught texture patches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/texture/Texture.h"
#include "tools/colour/PatchModel.h"

namespace zyl {

class IXInifile;

struct TTextureSettings {
  bool UseDecimation = false;
  int32_t HorizDecimation = 1, VertDecimation = 1;
  int32_t NormalizationMode = 0;  // index of textureNormalizationModeDescriptions
  int32_t DistanceMode = 0;       // index of textureDistanceModeDescriptions
  double TextureDCWeight = 1;
  std::array<int32_t, kTextureBands> Bands{0, 0, 1, 1, 1, 1, 1, 1, 1, 1};  // 1 = the band counts

  // (horizontal, vertical) steps when decimation is on, else (1, 1).
  void Decimation(int32_t out[2]) const;
  // The measure of `height` rows of `width` grey bytes `rowStep` apart, DC weight scaled.
  void Measure(TTextureFeatures& out, const uint8_t* pixels, ptrdiff_t rowStep, int width, int height) const;
  // The same of a "uint8" matrix (its rows need not be one block).
  void MeasureMatrix(TTextureFeatures& out, const void* matrix) const;
  double Distance(const TTextureFeatures& measured, const TTextureFeatures& reference) const;
  // The keys "UseDecimation", "HorizDecimation", "VertDecimation", "NormalizationMode",
  // "DistanceMode", "TextureDCWeight" and one per band, in this order.
  void Read(IXInifile& ini, const std::string& section);
  void Write(IXInifile& ini, const std::string& section) const;
};

// Grey of three colour bytes: (B + G + R + 1) div 3.
inline uint8_t GreyOf(const uint8_t* bgr) { return static_cast<uint8_t>((bgr[0] + bgr[1] + bgr[2] + 1) / 3); }
// A "uint8" matrix of an "RGB" one (grey of each pixel); a "uint8" matrix comes back as it is;
// none for other arrays.
void* GreyMatrix(kravik::ArrState state, void* matrix);

// A taught texture patch and its measure.  Colour pixels are measured by their grey.
class TTexturePatch : public TPatchPixels {
 public:
  using TPatchPixels::TPatchPixels;
  TTextureFeatures Features;
  // False (features unchanged) without pixels.
  bool MeasureTexture(const TTextureSettings& settings);
  void CopyPatch(const TTexturePatch& other) {
    CopyPixels(other);
    Features = other.Features;
  }
};

}  // namespace zyl
