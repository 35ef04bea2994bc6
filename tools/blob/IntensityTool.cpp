/*
 * Measures the grey levels inside a rectangle and publishes mean, extremes, clipped shares and
 * percentiles as float results. Execute settles the clip limits and passes Measure to
 * blob::RunWrapped; Measure maps the rectangle to a pixel polygon, collects counts, sum and
 * histogram in one walk over the pixels and derives the results. Corner, Width and Height are
 * shared by configuration, commands and measurement: x runs along rows and y along columns, so
 * Height belongs to x and Width to y. The names registered in DefineItems have to match those that
 * Measure sets.
 */
#include "tools/blob/IntensityTool.h"

#include <utility>
#include <vector>

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobUnit.h"

namespace zyl {

void TIntensityTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  AddFloatResult("Intensity", "Intensity", 1, "");
  AddFloatResult("Min", "Min", 0, "");
  AddFloatResult("Max", "Max", 0, "");
  AddFloatResult("MinClipped", "Cut by min", 1, "Percent");
  AddFloatResult("MaxClipped", "Cut by max", 1, "Percent");
  for (int p : blob::kPercentiles) AddFloatResult(blob::PercentileName(p), blob::PercentileName(p), 0, "");
  SetDefaultOverlayColor(0xFFFF);
  OverlayItems().AddItem("ROI", true, 0xFFFF);
}

void TIntensityTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string roi = JoinSectionPath({section, "ROI"});
  const std::string clip = JoinSectionPath({section, "HistClip"});
  // A Row key marks the integer layout. Its values go into the members first and the section is
  // erased, so the float reads below find no keys and fall back to those members. If Row stayed,
  // it would override the X and Y saved by WriteConfig at the next load.
  if (store.ValueExists(roi, "Row")) {
    Corner = {static_cast<float>(store.ReadInteger(roi, "Row", 0)), static_cast<float>(store.ReadInteger(roi, "Col", 0))};
    Width = static_cast<float>(store.ReadInteger(roi, "Width", 0));
    Height = static_cast<float>(store.ReadInteger(roi, "Height", 0));
    store.EraseSection(roi);
  }
  Corner.x = static_cast<float>(store.ReadFloat(roi, "X", Corner.x));
  Corner.y = static_cast<float>(store.ReadFloat(roi, "Y", Corner.y));
  Width = static_cast<float>(store.ReadFloat(roi, "Width", Width));
  Height = static_cast<float>(store.ReadFloat(roi, "Height", Height));
  ClipMin = store.ReadInteger(clip, "Min", ClipMin);
  ClipMax = store.ReadInteger(clip, "Max", ClipMax);
}

void TIntensityTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string roi = JoinSectionPath({section, "ROI"});
  const std::string clip = JoinSectionPath({section, "HistClip"});
  store.WriteFloat(roi, "X", Corner.x);
  store.WriteFloat(roi, "Y", Corner.y);
  store.WriteFloat(roi, "Width", Width);
  store.WriteFloat(roi, "Height", Height);
  store.WriteInteger(clip, "Min", ClipMin);
  store.WriteInteger(clip, "Max", ClipMax);
}

bool TIntensityTool::Execute(void* image) {
  // limits out of order are exchanged, and the tool keeps them so
  if (ClipMax < ClipMin) std::swap(ClipMin, ClipMax);
  int lo = 0, hi = 0;
  // A false result ends the run before a pixel is read. Measure works with lo and hi, not with the
  // members.
  const bool ordered = blob::ClipLimits(*this, ClipMin, ClipMax, lo, hi);
  if (!ordered) return false;
  blob::TWrapperOptions options;
  options.FailureMarker = false;
  options.KravikErrorFails = true;
  return blob::RunWrapped(*this, image, options, [this, lo, hi](void* img, XYf&) { return Measure(img, lo, hi); });
}

bool TIntensityTool::Measure(void* image, int lo, int hi) {
  kravik::ArrState state = this->ArrState;
  const std::vector<XYf> corners = {
      Corner, {Corner.x + Height, Corner.y}, {Corner.x + Height, Corner.y + Width}, {Corner.x, Corner.y + Width}};
  void* local = kravik::_newVecAlign(state, kravik::t::XYf, 4, 4, 0);
  if (!local) return false;
  std::copy(corners.begin(), corners.end(), kravik::vecData<XYf>(local));
  kravik::_tagArr(state, local, "ROI");
  // Tested in local coordinates before the mapping, so a rectangle with zero Width or Height gets
  // its own status text.
  if (kravik::_polygonArea2f(state, local) == 0) {
    SetStatusText("Degenerate ROI");
    return false;
  }
  void* pix = LocalToPixArr(*this, state, local);
  void* clipped = pix ? blob::ClipPolygonToImage(state, pix, kravik::arrRows(image), kravik::arrCols(image)) : nullptr;
  if (!clipped) return false;
  int32_t hist[256] = {};
  int count = 0, minimum = 255, maximum = 0, below = 0, above = 0;
  float sum = 0;
  // The grey value indexes hist and must stay within 0 to 255. Clipped pixels still enter mean,
  // minimum and maximum; only the percentiles leave them out.
  const bool ok = blob::VisitRoiPixels(*this, state, image, clipped, 1, true, [&](int v) {
    ++count;
    maximum = std::max(maximum, v);
    minimum = std::min(minimum, v);
    sum += static_cast<float>(v);
    if (v < lo)
      ++below;
    else if (v > hi)
      ++above;
    ++hist[v];
  });
  if (!ok) return false;
  if (count > 0) sum /= static_cast<float>(count);
  SetFloatValue("Intensity", sum);
  SetFloatValue("Min", minimum);
  SetFloatValue("Max", maximum);
  SetFloatValue("MinClipped", count ? below * 100.0 / count : 0);
  SetFloatValue("MaxClipped", count ? above * 100.0 / count : 0);
  const int n = count - below - above;
  size_t next = 0;
  int percentile[blob::kPercentileCount] = {};
  if (n > 0) {
    long double running = 0;
    // Each percentile is the first grey level at which the running share of in-range pixels
    // reaches it. For in-range values 10, 20, 20, 200 the share is 0.25 at 10 and 0.75 at 20, so a
    // 50 percent entry gives 20. The inner loop lets several entries share one level and relies on
    // ascending kPercentiles. With no in-range pixel they all stay 0.
    for (int g = lo; g <= hi && next < blob::kPercentileCount; ++g) {
      running += hist[g];
      while (next < blob::kPercentileCount &&
             static_cast<long double>(blob::kPercentiles[next]) / 100 <= running / n)
        percentile[next++] = g;
    }
  }
  for (int i = 0; i < blob::kPercentileCount; ++i)
    SetFloatValue(blob::PercentileName(blob::kPercentiles[i]), percentile[i]);
  return true;
}

bool TIntensityTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  const XYf center{Corner.x + Height / 2, Corner.y + Width / 2};
  float cx, cy, ex, ey;
  bool changed = false;
  // Commands speak of the centre, while the tool stores the corner, so half the extents are
  // subtracted. With Height and Width 100, a point command for (200, 200) sets Corner to (150,
  // 150) and keeps the size; a box command replaces the size as well.
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    Height = ex, Width = ey;
    Corner = {cx - ex / 2, cy - ey / 2};
    changed = true;
  } else if (GetSetRoiPoint(cmd, cx, cy)) {
    Corner = {cx - Height / 2, cy - Width / 2};
    changed = true;
  }
  if (changed) {
    if (TOverlay* o = Overlay()) {
      o->Clear();
      if (void* r = NewRotatedRectArray(XYf{Corner.x + Height / 2, Corner.y + Width / 2}, XYf{Height, Width}, 0, "ROI")) {
        AddArrayOverlays(r, 2, 1, 0, 0, true);
        kravik::_delArr(this->ArrState, r);
      }
      o->Refresh();
    }
    return true;
  }
  if (ReplyRoiBox(cmd, center.x, center.y, Height, Width, answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
