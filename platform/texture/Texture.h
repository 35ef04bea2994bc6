// The texture measure of 8-bit grey patches and the distance of two measurements.
//
// The rule.  The patch is first decimated (every h-th column, every v-th row).  Three
// separable kernels weigh the neighbourhood of a pixel: low L = [1 2 1]/4, middle
// M = [-1 0 1]/2 and high H = [-1 2 -1]/4 (each with gain at most 1).  Band "XY" applies X
// along x (down the rows) and Y along y (across the columns), so a grating whose grey value
// changes across the columns only lies in "L?" bands, and one whose period is 2 pixels in "?H".
// Responses are taken at the pixels whose 3 x 3 neighbourhood lies inside the patch.  The
// energy of a band is the root mean square of its responses; for LL, whose kernel is not
// zero-sum, the mean response is removed first (its standard deviation), so every band but DC
// ignores a grey offset.  DC is the mean grey value of the decimated patch.  A patch with fewer
// than 3 rows or columns after decimation gives band energies 0.
//
// The record: entries 0..9 the values of "DC", "LL", "LM", "LH", "ML", "MM", "MH", "HL", "HM",
// "HH"; entries 10..19 their weights, 1 each (a tool may scale the DC weight).  Normalisation
// mode 1 divides the nine band energies by their sum (DC untouched).
//
// The distance of a measured record a from a reference b over the active bands k:
//   mode 0: sum of w_k |a_k - b_k|,  mode 1: sqrt(sum of (w_k (a_k - b_k))^2),
// with w_k the mean of the two records' weights of band k.  Smaller means more alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zyl {

constexpr int kTextureBands = 10;

struct TTextureFeatures {
  std::array<double, 2 * kTextureBands> v{};
  double& operator[](int k) { return v[static_cast<size_t>(k)]; }
  double operator[](int k) const { return v[static_cast<size_t>(k)]; }
  bool operator==(const TTextureFeatures&) const = default;
};

// "DC", "LL", "LM", "LH", "ML", "MM", "MH", "HL", "HM", "HH".
extern const char* const TextureBandNames[kTextureBands];
// Decimation when a tool's decimation is off: (1, 1).
constexpr int32_t TextureDefaultDecimation[2] = {1, 1};

// Measures `height` rows of `width` bytes; rows start `rowStep` bytes apart (a region of a
// larger image need not be one block).  Decimation steps below 1 count as 1.
void textureMeasureRows(TTextureFeatures* out, const uint8_t* pixels, ptrdiff_t rowStep, int width, int height,
                        const int32_t decimation[2], int normalizationMode = 0);
// The library's call: rows one after another, size (width, height).
void textureMeasure(TTextureFeatures* out, const uint8_t* pixels, const int32_t size[2], const int32_t decimation[2]);
// Band activity: ten integers, 1 where the band counts.
double textureDistanceMode(const TTextureFeatures* a, const TTextureFeatures* b, const int32_t activity[kTextureBands],
                           int distanceMode);
double textureDistance(const TTextureFeatures* a, const TTextureFeatures* b, const int32_t activity[kTextureBands]);

// The modes, by index from 0; none after the last.
const char* textureNormalizationModeDescriptions(int index);
const char* textureDistanceModeDescriptions(int index);

// Entry 10 (the DC weight) times the factor.
void ScaleTextureDC(TTextureFeatures& features, double factor);

}  // namespace zyl
