/*
 * Turns pixels into texture features and compares two sets of features under one group of
 * settings. Matrices and taught patches both end in TTextureSettings::Measure, which is what makes
 * their features comparable. Colour input is first reduced to one grey byte per pixel, by
 * GreyMatrix for matrices and by MeasureTexture for stored patches.
 */
#include "tools/colour/TexturePatch.h"

#include <cstring>
#include <vector>

#include "foundation/BitmapSections.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

void TTextureSettings::Decimation(int32_t out[2]) const {
  out[0] = UseDecimation ? HorizDecimation : TextureDefaultDecimation[0];
  out[1] = UseDecimation ? VertDecimation : TextureDefaultDecimation[1];
}

void TTextureSettings::Measure(TTextureFeatures& out, const uint8_t* pixels, ptrdiff_t rowStep, int width,
                               int height) const {
  int32_t dec[2];
  Decimation(dec);
  textureMeasureRows(&out, pixels, rowStep, width, height, dec, NormalizationMode);
  // The DC weight becomes part of the stored features, so changing it requires measuring the
  // references again. Bands and DistanceMode are used only in Distance and need no new
  // measurement.
  ScaleTextureDC(out, TextureDCWeight);
}

void TTextureSettings::MeasureMatrix(TTextureFeatures& out, const void* m) const {
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  if (rows <= 0 || cols <= 0) {
    // An empty matrix still goes through the measure, with no pixels and zero size, so that out is
    // handled there.
    Measure(out, nullptr, 0, 0, 0);
    return;
  }
  // rows the same distance apart are read in place, others gathered first
  const uint8_t* first = kravik::matrRow<uint8_t>(m, 0);
  // A single row has no successor to measure the step from, so its width is used.
  const ptrdiff_t step = rows > 1 ? kravik::matrRow<uint8_t>(m, 1) - first : cols;
  // A step below the width would mean overlapping or backward rows. With 60 columns, rows at
  // offsets 0, 64 and 128 are read in place, while 0, 64 and 200 are gathered because the second
  // step is 136.
  bool even = step >= cols;
  for (int r = 2; even && r < rows; ++r) even = kravik::matrRow<uint8_t>(m, r) - kravik::matrRow<uint8_t>(m, r - 1) == step;
  if (even) {
    Measure(out, first, step, cols, rows);
    return;
  }
  // The gathered block has no padding, so its row step equals the column count.
  std::vector<uint8_t> block(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int r = 0; r < rows; ++r)
    std::memcpy(block.data() + static_cast<size_t>(r) * static_cast<size_t>(cols), kravik::matrRow<uint8_t>(m, r),
                static_cast<size_t>(cols));
  Measure(out, block.data(), cols, cols, rows);
}

double TTextureSettings::Distance(const TTextureFeatures& a, const TTextureFeatures& b) const {
  return textureDistanceMode(&a, &b, Bands.data(), DistanceMode);
}

// Each current value is the default of its key, so missing keys change nothing.
void TTextureSettings::Read(IXInifile& ini, const std::string& s) {
  UseDecimation = ini.ReadBool(s, "UseDecimation", UseDecimation);
  HorizDecimation = ini.ReadInteger(s, "HorizDecimation", HorizDecimation);
  VertDecimation = ini.ReadInteger(s, "VertDecimation", VertDecimation);
  NormalizationMode = ini.ReadInteger(s, "NormalizationMode", NormalizationMode);
  DistanceMode = ini.ReadInteger(s, "DistanceMode", DistanceMode);
  TextureDCWeight = ini.ReadFloat(s, "TextureDCWeight", TextureDCWeight);
  for (int k = 0; k < kTextureBands; ++k)
    Bands[static_cast<size_t>(k)] = ini.ReadInteger(s, TextureBandNames[k], Bands[static_cast<size_t>(k)]);
}

void TTextureSettings::Write(IXInifile& ini, const std::string& s) const {
  ini.WriteBool(s, "UseDecimation", UseDecimation);
  ini.WriteInteger(s, "HorizDecimation", HorizDecimation);
  ini.WriteInteger(s, "VertDecimation", VertDecimation);
  ini.WriteInteger(s, "NormalizationMode", NormalizationMode);
  ini.WriteInteger(s, "DistanceMode", DistanceMode);
  ini.WriteFloat(s, "TextureDCWeight", TextureDCWeight);
  for (int k = 0; k < kTextureBands; ++k) ini.WriteInteger(s, TextureBandNames[k], Bands[static_cast<size_t>(k)]);
}

// The result may be the argument itself, so a caller must not assume it received a new array. It
// is also null when the new matrix cannot be allocated.
void* GreyMatrix(kravik::ArrState state, void* m) {
  if (!kravik::isMatr(m)) return nullptr;
  if (kravik::arrType(m) == kravik::t::uint8) return m;
  if (kravik::arrType(m) != kravik::t::RGB) return nullptr;
  const int rows = kravik::arrRows(m), cols = kravik::arrCols(m);
  void* g = kravik::_newMatrAlign(state, kravik::t::uint8, rows, cols, 0);
  for (int r = 0; g && r < rows; ++r) {
    const uint8_t* s = kravik::matrRow<uint8_t>(m, r);
    uint8_t* d = kravik::matrRow<uint8_t>(g, r);
    // RGB elements are four bytes apart and the fourth is ignored. Bytes 10, 20 and 32 give 63 / 3
    // = 21, where the division without the added 1 would give 20.
    for (int c = 0; c < cols; ++c) d[c] = GreyOf(s + 4 * c);
  }
  return g;
}

bool TTexturePatch::MeasureTexture(const TTextureSettings& settings) {
  if (!Pixels || Width <= 0 || Height <= 0) return false;
  const int bpp = BytesPerPixel(PixelFormat);
  const size_t n = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  // Stored rows are taken as tightly packed, so the row step is the width. One-byte pixels with
  // too little data fall through to the next check, which rejects them.
  if (bpp == 1 && Pixels->size() >= n) {
    settings.Measure(Features, Pixels->data(), Width, Width, Height);
    return true;
  }
  // The size is checked before any pixel is read: a 4 by 2 patch of three-byte pixels needs 24
  // bytes.
  if ((bpp != 3 && bpp != 4) || Pixels->size() < n * static_cast<size_t>(bpp)) return false;
  std::vector<uint8_t> grey(n);
  for (size_t i = 0; i < n; ++i) grey[i] = GreyOf(Pixels->data() + i * static_cast<size_t>(bpp));
  settings.Measure(Features, grey.data(), Width, Width, Height);
  return true;
}

}  // namespace zyl
