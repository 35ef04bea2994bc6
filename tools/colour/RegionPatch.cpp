/*
 * Cuts measuring patches out of a tool's image or image view and serves the matchers' region and
 * teach commands. Region centres and sizes come in tool coordinates and are mapped to pixels,
 * where x counts rows and y counts columns. A command's text becomes a pixel box or a rotated
 * region first, and that is then cut into a patch or handed to the teach callback. The view
 * functions open an array chain, fill the caller's patch and release the chain before they return.
 */
#include "tools/colour/RegionPatch.h"

#include "tools/colour/SwitchedClasses.h"

#include <algorithm>
#include <stdexcept>
#include <cmath>

#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "checker/ToolViews.h"
#include "foundation/GrayBitmap.h"
#include "foundation/RegionShapes.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikSampling.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace {

// The bilinear sample of channel `ch` (bytes per pixel `bpp`) at a clamped position, rounded.
uint8_t Bilinear(const void* image, int bpp, int ch, float x, float y) {
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  // Both neighbours are held inside the matrix, so on the last row or column they coincide and the
  // blend reads no pixel beyond it.
  const int x0 = std::clamp(static_cast<int>(std::floor(x)), 0, rows - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, cols - 1);
  const int x1 = std::min(x0 + 1, rows - 1), y1 = std::min(y0 + 1, cols - 1);
  const float fx = x - x0, fy = y - y0;
  const uint8_t* r0 = kravik::matrRow<uint8_t>(image, x0);
  const uint8_t* r1 = kravik::matrRow<uint8_t>(image, x1);
  auto at = [bpp, ch](const uint8_t* row, int c) { return float(row[c * bpp + ch]); };
  // Blends along the columns in both rows, then between the rows: 10 and 20 at fy 0.5 give 15, 30
  // and 50 give 40, and fx 0.25 between them gives 21.25, stored as 21.
  const float top = at(r0, y0) + (at(r0, y1) - at(r0, y0)) * fy;
  const float bottom = at(r1, y0) + (at(r1, y1) - at(r1, y0)) * fy;
  return static_cast<uint8_t>(std::clamp(std::nearbyint(top + (bottom - top) * fx), 0.0f, 255.0f));
}

}  // namespace

// Maps two opposite corners to pixels and averages the lengths per unit: a 10 by 20 region whose
// corners lie 20 rows and 40 columns apart gives (2 + 2) / 2 = 2. The negated tests also turn away
// a NaN size, and the early return keeps the divisions from a zero extent.
double RegionScale(TCustomCheckerTool& tool, XYf center, XYf size) {
  if (!(size.x > 0) || !(size.y > 0)) return 0;
  const XYf a = LocalToPixPoint(tool, tool.ArrState, XYf{center.x - size.x / 2, center.y - size.y / 2});
  const XYf b = LocalToPixPoint(tool, tool.ArrState, XYf{center.x + size.x / 2, center.y + size.y / 2});
  return (std::fabs(double(b.x) - a.x) / size.x + std::fabs(double(b.y) - a.y) / size.y) / 2;
}

// Without rotation the patch is a plain submatrix whose pixel size follows RegionScale; with it,
// the patch has one pixel per unit of the region's size, whatever the image scale. The caller owns
// the returned matrix. The image must be RGB with four bytes per pixel or have one byte per pixel,
// as the sampling addresses the bytes directly.
void* CutRegionPatch(TVisualCheckerTool& tool, const void* image, XYf center, XYf size, bool rotate) {
  kravik::ArrState state = tool.ArrState;
  const int rows = kravik::arrRows(image), cols = kravik::arrCols(image);
  if (!rotate) {
    const XYf c = LocalToPixPoint(tool, state, center);
    const int r = static_cast<int>(RoundEven(c.x)), cc = static_cast<int>(RoundEven(c.y));
    tool.AddOverlayPolygon({XYf{float(r), float(cc)}}, "Center", 5, 1, 4, 3, false);
    const double s = RegionScale(tool, center, size);
    const int w = static_cast<int>(RoundEven(size.x * s)), h = static_cast<int>(RoundEven(size.y * s));
    // The end is the start plus the full extent, so odd sizes survive the halving: r = 10 and w =
    // 5 give rows 8 to 13, exclusive, which is five rows.
    const TPixelBox box{r - w / 2, cc - h / 2, r - w / 2 + w, cc - h / 2 + h};
    tool.AddOverlayPolygon({{float(box.x0), float(box.y0)}, {float(box.x1), float(box.y0)},
                            {float(box.x1), float(box.y1)}, {float(box.x0), float(box.y1)}},
                           "ROI", 2, 1, 0, 0, true);
    // The outline is drawn by now, so the user sees where the box lies even when it leaves the
    // image. A region without size has scale 0 and an empty box, which Inside refuses too.
    return box.Inside(rows, cols) ? kravik::_subMatr(state, image, box.x0, box.y0, box.x1, box.y1) : nullptr;
  }
  tool.AddOverlayPolygon({LocalToPixPoint(tool, state, center)}, "Center", 5, 1, 4, 3, false);
  DrawBoxRegion(tool, center, size, 0);
  // always a patch, of one pixel at least; only a size beyond memory is refused
  const double sx = std::max(1.0, std::nearbyint(double(size.x))), sy = std::max(1.0, std::nearbyint(double(size.y)));
  // Multiplied as doubles, because 100000 by 100000 is already beyond a 32-bit int, and tested
  // before anything is allocated.
  if (!(sx * sy <= double(kMaxReferencePixels))) throw std::runtime_error("ROI too large for a patch");
  const int nx = std::max(1, static_cast<int>(RoundEven(size.x))), ny = std::max(1, static_cast<int>(RoundEven(size.y)));
  const bool rgb = kravik::arrType(image) == kravik::t::RGB;
  const int bpp = rgb ? 4 : 1;
  void* patch = kravik::_newMatrAlign(state, rgb ? kravik::t::RGB : kravik::t::uint8, nx, ny, 0);
  const float maxR = static_cast<float>(rows - 1), maxC = static_cast<float>(cols - 1);
  // Each pass maps one patch row of points at once. The offsets start at the region's edge and
  // stop one step short of the far edge: size 4 with nx = 4 gives -2, -1, 0 and 1 around the
  // centre. The points are parallel to the tool's axes, so any rotation comes from the mapping to
  // pixels. Without a matrix the loop is skipped and null returned.
  for (int u = 0; u < nx && patch; ++u) {
    XYfArr local(static_cast<size_t>(ny));
    for (int v = 0; v < ny; ++v)
      local[static_cast<size_t>(v)] = XYf{center.x + (float(u) / nx - 0.5f) * size.x, center.y + (float(v) / ny - 0.5f) * size.y};
    const XYfArr pix = LocalToPixXYfArr(tool, state, local);
    uint8_t* out = kravik::matrRow<uint8_t>(patch, u);
    for (int v = 0; v < ny && v < static_cast<int>(pix.size()); ++v) {
      // Points outside the image take the value of the nearest border pixel, so the patch has no
      // gaps.
      const float x = std::clamp(pix[size_t(v)].x, 0.0f, maxR), y = std::clamp(pix[size_t(v)].y, 0.0f, maxC);
      for (int ch = 0; ch < (rgb ? 3 : 1); ++ch) out[v * bpp + ch] = Bilinear(image, bpp, ch, x, y);
      // Only three channels are sampled; the fourth byte is set so that it holds no leftover
      // memory.
      if (rgb) out[v * bpp + 3] = 0;
    }
  }
  return patch;
}

// The text's points are mapped with the tool's reference system. The box is written only on
// success and is not tested against an image here; CutViewBox makes that test itself.
bool ParseReferenceBox(TCustomCheckerTool& tool, const std::string& text, XYf regionSize, TPixelBox& box) {
  int kind = 0;
  const XYfArr local = StrToXYfArrWithKind(text, 0, kind);
  if (local.empty()) return false;
  const XYfArr pix = LocalToPixXYfArrIn(tool, tool.ArrState, local, tool.GetReferenceSystem());
  int cx, cy, w, h;
  if (pix.size() == 1) {
    // A single point has no extent of its own, so the region's size is scaled at that point, not
    // at the region's centre.
    const double s = RegionScale(tool, local[0], regionSize);
    cx = static_cast<int>(RoundEven(pix[0].x)), cy = static_cast<int>(RoundEven(pix[0].y));
    w = static_cast<int>(RoundEven(regionSize.x * s)), h = static_cast<int>(RoundEven(regionSize.y * s));
  } else {
    float fx, fy, ex, ey;
    // Here the centre and extents come out of the mapped pixels, so no scale is applied to them.
    if (!PolygonToRectangle(pix, fx, fy, ex, ey)) return false;
    cx = static_cast<int>(RoundEven(fx)), cy = static_cast<int>(RoundEven(fy));
    w = static_cast<int>(RoundEven(ex)), h = static_cast<int>(RoundEven(ey));
  }
  box = TPixelBox{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  return true;
}

bool CutViewBox(TCustomCheckerTool& tool, const TPixelBox& box, TPatchPixels& into, bool grey) {
  TBitmap* bitmap = GetImageBitmap(tool);
  if (!bitmap) return false;
  std::unique_ptr<TBitmap> greyBitmap = grey ? ToGrayBitmap(bitmap) : nullptr;
  kravik::ArrState state = tool.ArrState;
  // Arrays made from here on belong to this chain and go with _deleteUnkept below, so no return
  // may be put in between.
  kravik::_newArrChain(state);
  bool done = false;
  void* image = BitmapToArray(state, greyBitmap ? greyBitmap.get() : bitmap);
  // The box is tested before the cut, since _subMatr is given its corners unchanged; a failure
  // leaves done false and still reaches the release.
  if (kravik::isMatr(image) && box.Inside(kravik::arrRows(image), kravik::arrCols(image)))
    if (void* cut = kravik::_subMatr(state, image, box.x0, box.y0, box.x1, box.y1)) done = into.SetPixels(cut);
  kravik::_deleteUnkept(state, 1);
  return done;
}

// Works like CutViewBox for a region that may be rotated. The outline in pick is set only when the
// patch was taken, so a caller's earlier outline survives a failure.
bool CutViewRegion(TVisualCheckerTool& tool, XYf center, XYf size, float angle, bool grey, bool rgbOnly,
                   TPatchPixels& into, std::vector<XYf>& pick) {
  TBitmap* bitmap = GetImageBitmap(tool);
  if (!bitmap) return false;
  std::unique_ptr<TBitmap> greyBitmap = grey ? ToGrayBitmap(bitmap) : nullptr;
  kravik::ArrState state = tool.ArrState;
  bool done = false;
  kravik::_newArrChain(state);
  void* image = BitmapToArray(state, greyBitmap ? greyBitmap.get() : bitmap);
  TRoiParams roi;
  roi.Center = center, roi.Size = size, roi.Angle = angle;
  float scale = 1;
  M33f system = IdentityM33f;
  // No grids are passed, because the view's bitmap is unrelated to the grids a tool keeps for its
  // run image.
  void* cut = image ? ExtractRoiImage(tool, state, image, 0, nullptr, nullptr, roi, scale, system) : nullptr;
  if (kravik::isMatr(cut) && (!rgbOnly || kravik::arrType(cut) == kravik::t::RGB) && into.SetPixels(cut)) {
    pick = LocalToPixXYfArr(tool, state, RotatedRectanglePolygon(center.x, center.y, size.x, size.y, angle));
    done = true;
  }
  // The extraction may hand back the image itself, which is left to the chain's release.
  if (cut && cut != image) kravik::_delArr(state, cut);
  kravik::_deleteUnkept(state, 1);
  return done;
}

bool CutCommandPatch(TVisualCheckerTool& tool, const std::string& value, bool pasteAngle, bool grey, bool rgbOnly,
                     TPatchPixels& into, std::vector<XYf>& pick) {
  int kind = 0;
  const XYfArr points = StrToXYfArrWithKind(value, 0, kind);
  float cx, cy, ex, ey, angle = 0;
  // Without pasteAngle the upright rectangle is used and angle keeps its 0. The centre and extents
  // are unset until one of these calls succeeds, so they are read only behind the test of rect.
  const bool rect = pasteAngle ? PolygonToRotatedRectangle(points, cx, cy, ex, ey, angle)
                               : PolygonToRectangle(points, cx, cy, ex, ey);
  return rect && CutViewRegion(tool, {cx, cy}, {ex, ey}, angle, grey, rgbOnly, into, pick);
}

// The order decides who answers: an open paste first, then the set commands, then the two replies,
// the second being tried only if the first declined. The result tells whether the command was
// handled.
bool MatcherRegionCommand(TVisualCheckerTool& tool, TZylCmd& cmd, std::string& answer, XYf& center, XYf& size,
                          const std::function<void()>& onPaste) {
  if (IsSetRoiCmd(cmd) && onPaste) {
    // The callback returns nothing, so the command counts as handled whatever the paste achieved.
    onPaste();
    return true;
  }
  if (SetBoxRegionByCommand(tool, cmd, center, size, true)) return true;
  return ReplyCenterPoint(cmd, center.x, center.y, answer) || ReplyRoiBox(cmd, center.x, center.y, size.x, size.y, answer);
}

// All checks come before the callback, so a refused command teaches nothing. The result is false
// alike for a command of another kind, a bad name, an unreadable box and a refusal by teach.
bool MatcherTeachCommand(TVisualCheckerTool& tool, TZylCmd& cmd, const std::string& family, XYf regionSize,
                         const std::function<bool(const std::string&, int32_t, const std::string&, const TPixelBox&)>& teach) {
  if (!(cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "REFERENCE") && cmd.HasKey(family) && cmd.HasKey("VALUE")))
    return false;
  const std::string className = cmd.GetValue(family), name = cmd.GetValue("NAME");
  // names taught by command are checked, so the name answers stay script literals
  if (!IsValidClassName(className) || (cmd.HasKey("NAME") && !IsValidClassName(name))) return false;
  int32_t code = 0;
  // A missing or unreadable CODE counts as 0 and does not refuse the command.
  if (!TryStrToInt(cmd.GetValue("CODE"), code)) code = 0;
  TPixelBox box;
  if (!ParseReferenceBox(tool, cmd.GetValue("VALUE"), regionSize, box) || !teach(className, code, name, box)) return false;
  if (TOverlay* o = tool.Overlay()) o->Refresh();
  return true;
}

// The corners run around the box in order. Its ends are exclusive, so the far sides lie just past
// the last row and column.
void DrawPickBox(TVisualCheckerTool& tool, const TPixelBox& box) {
  DrawPickRect(tool, {{float(box.x0), float(box.y0)}, {float(box.x1), float(box.y0)},
                      {float(box.x1), float(box.y1)}, {float(box.x0), float(box.y1)}});
}

}  // namespace zyl
