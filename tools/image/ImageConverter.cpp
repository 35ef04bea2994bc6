/*
 * Splits a colour image, or a region of it, into hue, saturation and intensity planes, replaces
 * grey values in them by limits and publishes each active plane under its destination name.
 * Execute hands a matrix to Core, which extracts the region, converts it, runs ClipPlaneValues on
 * each plane and stores the bitmaps in the checker. An 8-bit grey image skips the conversion and
 * goes through the settings of the third plane. DefineItems creates the parameters that all the
 * other methods read, so it has to come first.
 */
#include "tools/image/ImageConverter.h"

#include <memory>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/XBitmap.h"
#include "platform/kravik/KravikHsi.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/image/ImageToolFrame.h"
#include "views/Overlay.h"

namespace zyl {

void TImageConverter::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
  Roi = AddDynBool(false, "ROI");
  Center = AddDynXYf({100, 100}, "Center", true);
  Size = AddDynXYf({100, 100}, "Size", true);
  const char letters[3] = {'h', 's', 'i'};
  // The letter is the prefix of the setting names, as in h.Low.Limit. The order h, s, i must match
  // the names in Core, which also uses index 2 for grey images.
  for (size_t k = 0; k < 3; ++k) {
    const std::string p(1, letters[k]);
    TPlane& q = Planes[k];
    q.Active = AddDynBool(false, p + ".Active");
    q.Destination = AddDynString("", p + ".Destination", false);
    q.Band = AddDynBool(false, p + ".Band");
    q.LowActive = AddDynBool(false, p + ".Low.Active");
    q.LowLimit = AddDynInt(50, p + ".Low.Limit", true);
    q.LowValue = AddDynInt(0, p + ".Low.Value", true);
    q.HighActive = AddDynBool(false, p + ".High.Active");
    q.HighLimit = AddDynInt(200, p + ".High.Limit", true);
    q.HighValue = AddDynInt(255, p + ".High.Value", true);
  }
  SetDefaultOverlayColor(0xFFFF);
  OverlayItems().AddItem("Center", true, 0xFFFF);
  OverlayItems().AddItem("ROI", true, 0xFFFF);
}

void TImageConverter::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TImageConverter::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

// Changes the plane in place, so the caller must pass an array it may write to. With both limits
// off nothing happens, even if Band is set.
void TImageConverter::ClipPlaneValues(void* plane, const TPlane& p) {
  const bool lowOn = p.LowActive->Value(), highOn = p.HighActive->Value();
  if (!lowOn && !highOn) return;
  const bool band = p.Band->Value();
  const int lo = p.LowLimit->Value(), hi = p.HighLimit->Value();
  // the low 8 bits of the values
  const auto loValue = static_cast<uint8_t>(p.LowValue->Value() & 0xFF);
  // Masking wraps instead of limiting: 256 becomes 0 and 300 becomes 44.
  const auto hiValue = static_cast<uint8_t>(p.HighValue->Value() & 0xFF);
  // The rule is worked out once for each of the 256 grey values, and the pixels are then just
  // looked up.
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) {
    uint8_t r = static_cast<uint8_t>(v);
    // Band mode replaces everything from the low to the high limit, both included, by the low
    // value; with 50, 200 and 0, the values 50 and 200 become 0 while 49 and 201 stay. Otherwise
    // the ends are replaced: up to 50 by the low value, from 200 by the high one. The low limit
    // wins where both apply.
    if (band) {
      if (lo <= v && v <= hi) r = loValue;
    } else if (lowOn && v <= lo) {
      r = loValue;
    } else if (highOn && v >= hi) {
      r = hiValue;
    }
    table[v] = r;
  }
  const int rows = kravik::arrRows(plane), cols = kravik::arrCols(plane);
  for (int i = 0; i < rows; ++i) {
    uint8_t* row = kravik::matrRow<uint8_t>(plane, i);
    for (int j = 0; j < cols; ++j) row[j] = table[row[j]];
  }
}

// Redraws the outline right after a command has moved the ROI, without waiting for the next image.
void TImageConverter::DrawRoi() {
  TOverlay* o = Overlay();
  if (!o) return;
  o->Clear();
  kravik::ArrState state = ArrState;
  ArrScope scope(state);
  if (void* r = NewRotatedRectArray(Center->Value(), Size->Value(), 0, "ROI")) {
    AddArrayOverlays(r, 2, 1, 0, 0, true);
    kravik::_delArr(state, r);
  }
  o->Refresh();
}

bool TImageConverter::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  if (ConfigFrameOpen && PasteRoiHandler && IsSetRoiCmd(cmd)) {
    PasteRoiHandler();
    return true;
  }
  float cx, cy, ex, ey;
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    Size->X->Constant = ex, Size->Y->Constant = ey;
    DrawRoi();
    return true;
  }
  if (GetSetRoiPoint(cmd, cx, cy)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    DrawRoi();
    return true;
  }
  const XYf c = Center->Value(), s = Size->Value();
  if (ReplyRoiBox(cmd, c.x, c.y, s.x, s.y, answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

bool TImageConverter::Execute(void* image) {
  // an image that is no matrix gives false without a message
  return RunImageToolFramed(
      *this, image, [this](void* img) { return IsMatrixArray(img) && Core(img); }, false, false);
}

bool TImageConverter::Core(void* image) {
  kravik::ArrState state = ArrState;
  const bool useRoi = Roi->Value();
  const XYf center = Center->Value(), size = Size->Value();
  if (useRoi) {
    if (void* outline = NewRotatedRectOutline(state, center, size, 0, "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);
    }
    AddOverlayPolygon({LocalToPixPoint(*this, state, center)}, "Center", 5, 1, 4, 3, false);
  }
  TRoiParams roi;
  roi.Center = center;
  roi.Size = size;
  roi.WholeImage = !useRoi;
  float scale = 1;
  M33f system;
  void* region = ExtractRoiImage(*this, state, image, 0, nullptr, nullptr, roi, scale, system);
  if (!region) return false;
  // The region can be the input array itself, and ClipPlaneValues writes in place, so a copy is
  // needed here.
  if (region == image) {
    // the image cache's array is never changed
    region = kravik::_cloneArr(state, image);
    if (!region) return false;
    kravik::_copyArrData(state, image, region);
  }
  TChecker& list = Checker();
  auto put = [&](const TPlane& p, void* plane) {
    std::unique_ptr<TBitmap> bitmap = ArrayToBitmap(plane);
    return bitmap && list.SetImage(p.Destination->Value(), std::move(bitmap));
  };
  const TypeDesc type = ArrElemType(region);
  if (type == kravik::t::RGB) {
    // Starts true if at least one plane is active. A plane that cannot be published makes it
    // false, but the remaining planes are still processed.
    bool result = Planes[0].Active->Value() || Planes[1].Active->Value() || Planes[2].Active->Value();
    void* hsi = kravik::_rgb2hsiMatr(state, region, 0);
    if (!hsi) return false;
    const char* names[3] = {"h", "s", "i"};
    for (size_t k = 0; k < 3; ++k) {
      const TPlane& p = Planes[k];
      // Emptied for inactive planes as well, so that a plane switched off does not leave its last
      // image behind.
      list.SetImage(p.Destination->Value(), nullptr);
      if (!p.Active->Value()) continue;
      void* plane = kravik::_getHSIPlane(state, hsi, names[k]);
      if (!plane) return false;
      ClipPlaneValues(plane, p);
      if (!put(p, plane)) result = false;
    }
    return result;
  }
  // A grey image is treated as the intensity plane; the destinations of the other two are not
  // touched, and the answer is false when this plane is inactive.
  if (type == kravik::t::uint8) {
    const TPlane& p = Planes[2];
    list.SetImage(p.Destination->Value(), nullptr);
    if (!p.Active->Value()) return false;
    ClipPlaneValues(region, p);
    return put(p, region);
  }
  return false;
}

}  // namespace zyl
