/*
 * Lays a ring sector of the image out flat: Core builds a grid of points in local coordinates,
 * maps them to pixels, samples the image there and stores the bitmap under the destination name.
 * The output size comes from pitches or from fixed counts, and both ways need SectorLengths, which
 * measures the sector in pixels after the mapping. SectorPixel is the shared step from radius and
 * angle to a pixel position. Execute wraps Core in the common execution frame and first empties
 * the destination, unless that is the image being read.
 */
#include "tools/image/PolarUnwrap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/image/ImageToolFrame.h"

namespace zyl {

namespace {

constexpr double kPi = std::numbers::pi;

float Distance(XYf a, XYf b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void TPolarUnwrap::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
  Center = AddDynXYf({100, 100}, "Center", true);
  Radii = AddDynXYf({20, 50}, "Radii", true);
  Angles = AddDynXYf({0, 180}, "Angles", true);
  SizeType = AddDynInt(0, "SizeType", false);
  Pitches = AddDynXYf({1, 1}, "Pitches", true);
  Sizes = AddDynXYi({100, 100}, "Sizes", true);
  Destination = AddDynString("", "Destination", false);
  AddFloatResult("RadialPitch", "Radial pitch", 2, "");
  AddFloatResult("TangentalPitch", "Tangental pitch", 2, "");
  AddFloatResult("ImageHeight", "Image height", 2, "");
  AddFloatResult("ImageWidth", "Image width", 2, "");
  OverlayItems().AddItem("ROI", true, 0xFF0000);
}

void TPolarUnwrap::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TPolarUnwrap::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TPolarUnwrap::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // While the frame is open and has set a handler, the command ends there and the centre is not
  // changed here.
  if (ConfigFrameOpen && PasteRoiHandler && IsSetRoiCmd(cmd)) {
    PasteRoiHandler();
    return true;
  }
  float x, y;
  if (GetSetRoiPoint(cmd, x, y)) {
    Center->X->Constant = x, Center->Y->Constant = y;
    return true;
  }
  if (ReplyRoiPoint(cmd, Center->X->Constant, Center->Y->Constant, answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

// Takes the angle in radians. Radius and centre are in local units, so pixel lengths can be
// measured only between results of this method.
XYf TPolarUnwrap::SectorPixel(float r, float a) {
  const XYf c = Center->Value();
  return LocalToPixPoint(*this, ArrState, {c.x + r * std::cos(a), c.y + r * std::sin(a)});
}

void TPolarUnwrap::SectorLengths(float& radial, float& tangential) {
  const float r0 = Radii->Value().x, r1 = Radii->Value().y;
  const float a0 = static_cast<float>(Angles->Value().x * kPi / 180), a1 = static_cast<float>(Angles->Value().y * kPi / 180);
  const float am = (a0 + a1) / 2, rm = (r0 + r1) / 2;
  radial = Distance(SectorPixel(r0, am), SectorPixel(r1, am));
  float theta = a1 - a0, end = a1;
  tangential = 0;
  // A chord cannot tell an arc from its complement, so half a turn is split off and measured by
  // its diameter. With radii 20 and 50, angles 0 to 270 and a one-to-one mapping, the diameter 70
  // gives 70 * pi / 2 = 110; the other 90 degrees have the chord 49.5 and give 55, together 165 =
  // 35 * 1.5 pi.
  if (theta > static_cast<float>(kPi)) {
    tangential = Distance(SectorPixel(rm, a1), SectorPixel(rm, a1 - static_cast<float>(kPi))) * static_cast<float>(kPi) / 2;
    theta -= static_cast<float>(kPi);
    end = a1 - static_cast<float>(kPi);
  }
  const float chord = Distance(SectorPixel(rm, a0), SectorPixel(rm, end));
  // A chord is 2 r sin(theta / 2) and its arc r theta, hence the factor theta / (2 s). The test
  // below avoids dividing by zero.
  const float s = std::sin(theta / 2);
  if (s > 0) tangential += chord * theta / (2 * s);
}

bool TPolarUnwrap::Execute(void* image) {
  // The two flags at the end: an array error is reported but leaves the result as it is, and the
  // image test is left to Core, which draws the outline first.
  return RunImageToolFramed(
      *this, image,
      [this](void* img) {
        // the image read is emptied only at the end, by its replacement
        if (!NamesOwnImage(*this, Destination->Value())) Checker().SetImage(Destination->Value(), nullptr);
        return Core(img);
      },
      true, false);
}

bool TPolarUnwrap::Core(void* image) {
  kravik::ArrState state = ArrState;
  const float r0 = Radii->Value().x, r1 = Radii->Value().y;
  const XYf angles = Angles->Value();
  // Written as negated comparisons so that NaN is refused along with empty and reversed ranges.
  if (!(angles.y - angles.x > 0) || !(r1 - r0 > 0)) return false;
  // more than a turn and a half leaves no arc length (the chord formula breaks down)
  if (angles.y - angles.x >= 540) throw std::runtime_error("Angle range must stay below 540 degrees");
  const float a0 = static_cast<float>(angles.x * kPi / 180), a1 = static_cast<float>(angles.y * kPi / 180);
  // the outline: one point per 3 degrees on each arc, three on each radial side
  const int n = std::max(2, static_cast<int>(std::floor((angles.y - angles.x) / 3)));
  // At least two points keep n - 1 from being zero. For 0 to 180 degrees n is 60 and the step 180
  // / 59, about 3.05 degrees. Each loop stops before its last corner, because the next side starts
  // with it.
  const float step = (a1 - a0) / static_cast<float>(n - 1), dr = (r1 - r0) / 3;
  XYfArr outline;
  for (int k = 0; k < n - 1; ++k) outline.push_back(SectorPixel(r1, a0 + step * static_cast<float>(k)));
  for (int k = 0; k < 3; ++k) outline.push_back(SectorPixel(r1 - dr * static_cast<float>(k), a1));
  for (int k = 0; k < n - 1; ++k) outline.push_back(SectorPixel(r0, a1 - step * static_cast<float>(k)));
  for (int k = 0; k < 3; ++k) outline.push_back(SectorPixel(r0 + dr * static_cast<float>(k), a0));
  AddOverlayPolygon(outline, "ROI", 2, 1, 0, 0, true);

  // Tested only now, so the outline is there even when no usable image came in.
  if (!IsMatrixArray(image)) return false;
  const TypeDesc type = ArrElemType(image);
  if (type != kravik::t::uint8 && type != kravik::t::RGB) return false;

  float lr = 0, lt = 0;
  SectorLengths(lr, lt);
  int h, w;
  XYf pitch;
  if (SizeType->Value() == 0) {
    pitch = Pitches->Value();
    if (!(pitch.x > 0) || !(pitch.y > 0)) throw std::runtime_error("Pitch must be above 0");
    // Lengths are in pixels, so a radial length of 30 at pitch 0.5 gives 60 rows.
    h = static_cast<int>(std::nearbyint(lr / pitch.x));
    w = static_cast<int>(std::nearbyint(lt / pitch.y));
  } else {
    h = Sizes->Value().x;
    w = Sizes->Value().y;
    pitch = {h > 0 ? lr / static_cast<float>(h) : 0, w > 0 ? lt / static_cast<float>(w) : 0};
  }
  // Set before the size test, so the results also show the size that was refused.
  SetFloatValue("RadialPitch", pitch.x);
  SetFloatValue("TangentalPitch", pitch.y);
  SetFloatValue("ImageHeight", h);
  SetFloatValue("ImageWidth", w);
  if (h <= 0 || w <= 0) {
    SetStatusText("Output size is empty");
    return false;
  }
  // sample positions at the centres of the output cells: rows over the radius from the inner
  // one, columns over the angle from the start
  void* grid = kravik::_newMatrAlign(state, kravik::t::XYf, h, w, 0);
  if (!grid) return false;
  const XYf c = Center->Value();
  for (int i = 0; i < h; ++i) {
    // The half step puts samples at cell centres: radii 20 to 50 in 30 rows run from 20.5 to 49.5.
    const float r = r0 + (r1 - r0) * (static_cast<float>(i) + 0.5f) / static_cast<float>(h);
    XYf* row = kravik::matrRow<XYf>(grid, i);
    for (int j = 0; j < w; ++j) {
      const float a = a0 + (a1 - a0) * (static_cast<float>(j) + 0.5f) / static_cast<float>(w);
      row[j] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
  }
  void* pix = LocalToPixMatr(*this, state, grid);
  if (!pix) return false;
  void* rowGrid = kravik::_newMatrAlign(state, kravik::t::Float, h, w, 0);
  void* colGrid = kravik::_newMatrAlign(state, kravik::t::Float, h, w, 0);
  if (!rowGrid || !colGrid) return false;
  const float maxRow = static_cast<float>(kravik::arrRows(image) - 1), maxCol = static_cast<float>(kravik::arrCols(image) - 1);
  for (int i = 0; i < h; ++i) {
    const XYf* p = kravik::matrRow<XYf>(pix, i);
    float* gr = kravik::matrRow<float>(rowGrid, i);
    float* gc = kravik::matrRow<float>(colGrid, i);
    for (int j = 0; j < w; ++j) {
      // In pixel positions x is the row and y the column. Points outside the image are pulled to
      // its border and repeat the edge pixels.
      gr[j] = std::clamp(p[j].x, 0.0f, maxRow);
      gc[j] = std::clamp(p[j].y, 0.0f, maxCol);
    }
  }
  void* out = kravik::_fastBilInterpolate(state, image, rowGrid, colGrid, kravik::ipBilinear);
  if (!out) return false;
  std::unique_ptr<TBitmap> bitmap = ArrayToBitmap(out);
  if (!bitmap) return false;
  return Checker().SetImage(Destination->Value(), std::move(bitmap));
}

}  // namespace zyl
