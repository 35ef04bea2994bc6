/*
 * Carries taught patches between arrays, bitmaps and stored hexadecimal text, and gives the colour
 * tools shared helpers for limits, regions and measurement runs. Stored bitmaps pass through
 * DecodeReferenceBitmap before a patch takes them over. The region helpers work on a tool's
 * overlay and do without drawing when there is none. The two run functions check the image type
 * and then share RunInScope, which encloses the measurement in an array chain and turns exceptions
 * and array errors into reports.
 */
#include "tools/colour/PatchModel.h"

#include "checker/VisualCheckerTool.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/AsciiCase.h"
#include "foundation/RegionShapes.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

bool TPatchPixels::SetPixels(const void* matrix) {
  if (!kravik::isMatr(matrix)) return false;
  std::unique_ptr<TBitmap> b = ArrayToBitmap(matrix);
  if (!b) return false;
  SetBitmap(b.get());
  return true;
}

void* TPatchPixels::PixelsToArray(kravik::ArrState state) const {
  std::unique_ptr<TBitmap> b = CreateBitmap();
  return b ? BitmapToArray(state, b.get()) : nullptr;
}

bool TPatchReference::ComputeFeatures(kravik::ArrState state, int horizontal, int vertical) {
  // The temporary matrix is created inside this chain and goes with it at the end, so the features
  // must be computed before the chain is released.
  kravik::_newArrChain(state);
  void* a = PixelsToArray(state);
  const bool rgb = kravik::isMatr(a) && kravik::arrType(a) == kravik::t::RGB;
  if (rgb) HueStatisticsDecimated(state, a, horizontal, vertical, Features);
  kravik::_deleteUnkept(state, 1);
  return rgb;
}

void TPatchPixels::TakePixels(const TPatchPixels& o) {
  PixelFormat = o.PixelFormat;
  Width = o.Width;
  Height = o.Height;
  // The pixel vector is duplicated, so later changes to one patch do not reach the other; a source
  // without pixels empties this one.
  Pixels = o.Pixels ? std::make_unique<std::vector<uint8_t>>(*o.Pixels) : nullptr;
}

void TPatchPixels::CopyPixels(const TPatchPixels& o) {
  TakePixels(o);
  Name = o.Name;
  Created = o.Created;
  Distance = o.Distance;
}

// Each current value serves as the default, so a missing key leaves its limit unchanged. With the
// flag "Use" the switch is read from "UseMinDistance" and the number from "MinDistance".
void ReadDistanceLimits(IXInifile& ini, const std::string& s, const std::string& flag, TDistanceLimits& l) {
  l.UseMin = ini.ReadBool(s, flag + "MinDistance", l.UseMin);
  l.UseMax = ini.ReadBool(s, flag + "MaxDistance", l.UseMax);
  l.UseMinSeparation = ini.ReadBool(s, flag + "MinSeparation", l.UseMinSeparation);
  l.Min = ini.ReadFloat(s, "MinDistance", l.Min);
  l.Max = ini.ReadFloat(s, "MaxDistance", l.Max);
  l.MinSeparation = ini.ReadFloat(s, "MinSeparation", l.MinSeparation);
}

void WriteDistanceLimits(IXInifile& ini, const std::string& s, const std::string& flag, const TDistanceLimits& l) {
  ini.WriteBool(s, flag + "MinDistance", l.UseMin);
  ini.WriteBool(s, flag + "MaxDistance", l.UseMax);
  ini.WriteBool(s, flag + "MinSeparation", l.UseMinSeparation);
  // The numbers are written even when their switches are off, so a disabled limit keeps its value.
  ini.WriteFloat(s, "MinDistance", l.Min);
  ini.WriteFloat(s, "MaxDistance", l.Max);
  ini.WriteFloat(s, "MinSeparation", l.MinSeparation);
}

std::unique_ptr<TBitmap> DecodeReferenceBitmap(const std::string& hexText) {
  // Two hexadecimal digits make one byte, so an odd length cannot be a whole stream.
  if (hexText.empty() || hexText.size() % 2 != 0) return nullptr;
  std::unique_ptr<TBitmap> b;
  try {
    b = HexTextToBitmap(hexText);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (!b || b->Empty()) return nullptr;
  const TPixelFormat f = b->PixelFormat();
  if (f != pf8bit && f != pf24bit && f != pf32bit) return nullptr;
  // Both limits are needed: 8192 x 8192 passes the side test but has four times the allowed
  // 16,777,216 pixels, while 8192 x 2048 just fits. The product is formed in 64 bits so that it
  // cannot overflow.
  if (b->Width() > kMaxReferenceSide || b->Height() > kMaxReferenceSide ||
      int64_t(b->Width()) * b->Height() > kMaxReferencePixels)
    return nullptr;
  return b;
}

void WritePatchBitmap(IXInifile& ini, const std::string& section, const TPatchPixels& ref) {
  std::unique_ptr<TBitmap> b = ref.CreateBitmap();
  // A patch without pixels is stored as an empty text, which ReadPatchBitmap answers with false.
  ini.WriteString(section, "Bitmap", b ? BitmapToHexText(*b) : std::string());
}

bool ReadPatchBitmap(IXInifile& ini, const std::string& section, TPatchPixels& ref) {
  std::unique_ptr<TBitmap> b = DecodeReferenceBitmap(ini.ReadString(section, "Bitmap", ""));
  if (!b) return false;
  ref.SetBitmap(b.get());
  return true;
}

void DrawPickRect(TVisualCheckerTool& tool, const std::vector<XYf>& pixels, uint32_t color) {
  TOverlay* o = tool.Overlay();
  if (!o) return;
  o->DeleteItem("PickRect");
  o->SetVertexStyle(0, color, 1);
  o->SetPen(2, color, 1);
  if (TOverlayPolygon* p = o->AddPolygon(pixels)) {
    p->name = "PickRect";
    p->closed = true;
  }
  // Runs even when no polygon was added, so that the removal of the old mark shows.
  o->Refresh();
}

bool RegionMissesImage(TVisualCheckerTool& tool, XYf center, XYf size, float angle, int rows, int cols) {
  const XYfArr corners =
      LocalToPixXYfArr(tool, tool.ArrState, RotatedRectanglePolygon(center.x, center.y, size.x, size.y, angle));
  // A region that yields no corners counts as missing the image.
  if (corners.empty()) return true;
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const XYf& p : corners) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  // Tests the axis-parallel box around the corners, with x along the rows and pixel centres on
  // whole numbers. With 100 rows the image ends at 99.5, so a box starting at 99.4 still touches
  // it and one starting at 99.5 does not.
  return !(x1 > -0.5f && y1 > -0.5f && x0 < rows - 0.5f && y0 < cols - 0.5f);
}

void DrawBoxRegion(TVisualCheckerTool& tool, XYf center, XYf size, float angle) {
  if (void* r = tool.NewRotatedRectArray(center, size, angle, "ROI")) {
    // The array is deleted explicitly once the overlay items are made, as this function opens no
    // chain that would release it.
    tool.AddArrayOverlays(r, 2, 1, 0, 0, true);
    kravik::_delArr(tool.ArrState, r);
  }
}

bool SetBoxRegionByCommand(TVisualCheckerTool& tool, TZylCmd& cmd, XYf& center, XYf& size, bool centerCommand) {
  // The commands work on copies, so centre and size change only when one of them applies. A point
  // command leaves the size as it was.
  float x = center.x, y = center.y, ex = size.x, ey = size.y;
  if (centerCommand && GetSetCenterPoint(cmd, x, y)) {
    center = {x, y};
  } else if (GetSetRoiBox(cmd, x, y, ex, ey)) {
    center = {x, y}, size = {ex, ey};
  } else if (GetSetRoiPoint(cmd, x, y)) {
    center = {x, y};
  } else {
    return false;
  }
  if (TOverlay* o = tool.Overlay()) {
    o->Clear();
    DrawBoxRegion(tool, center, size, 0);
    o->Refresh();
  }
  return true;
}

namespace {

bool RunInScope(TCustomCheckerTool& tool, void* image, bool errorFails, const std::function<bool(void*)>& core) {
  kravik::ArrState state = tool.ArrState;
  kravik::_newArrChain(state);
  bool result = false;
  try {
    result = core(image);
  } catch (const std::exception& e) {
    tool.ReportError(std::string("EXCEPTION: ") + e.what());
    // An exception fails the run whatever errorFails says; that flag only governs errors left in
    // the array state.
    result = false;
  }
  if (const char* err = kravik::_errStr(state)) {
    // The message is put into the report before the error is cleared, while its text is still
    // there to read.
    tool.ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    if (errorFails) result = false;
  }
  // Comes after the catch, so the temporary arrays are also released when the measurement threw.
  kravik::_deleteUnkept(state, 1);
  return result;
}

}  // namespace

bool RunOnRgbImage(TCustomCheckerTool& tool, void* image, bool errorFails, const std::function<bool(void*)>& core) {
  // The element type may only be asked of a matrix, so this test has to come first.
  if (!kravik::isMatr(image)) {
    tool.SetStatusText("Bad image pointer");
    return false;
  }
  if (kravik::arrType(image) != kravik::t::RGB) return false;
  return RunInScope(tool, image, errorFails, core);
}

bool RunOnGreyOrRgbImage(TCustomCheckerTool& tool, void* image, bool errorFails, const std::function<bool(void*)>& core) {
  if (!kravik::isMatr(image)) {
    tool.SetStatusText("Bad image pointer");
    return false;
  }
  if (kravik::arrType(image) != kravik::t::RGB && kravik::arrType(image) != kravik::t::uint8) return false;
  // The measurement can receive either type and has to tell them apart itself.
  return RunInScope(tool, image, errorFails, core);
}

int ComparePatchNames(const std::string& a, const std::string& b) {
  if (int c = CompareText(a, b)) return c;
  // Decides between names that differ only in case: "Red" comes before "red" because 'R' has the
  // smaller code. Zero is thus left for identical names, which keeps sorted lists in a fixed
  // order.
  return a.compare(b);
}

}  // namespace zyl
