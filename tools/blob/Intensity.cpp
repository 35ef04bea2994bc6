/*
 * Measures grey-value statistics inside an upright rectangle. Execute hands Measure to the shared
 * wrapper; Measure clips the rectangle to the image, gathers the pixel values through
 * VisitRoiPixels and derives its figures from one histogram of them. Results are tied together by
 * name, so a name set in Measure has to match one added in DefineItems. ExecuteCmd changes the
 * rectangle on command and redraws it without measuring.
 */
#include "tools/blob/Intensity.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/ImageStats.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikBlobScan.h"
#include "platform/kravik/KravikPolygons.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/blob/BlobUnit.h"

namespace zyl {

void TIntensity::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = false;
  ThreadingAllowed = true;
  X = AddDynFloat("X", true, 100);
  Y = AddDynFloat("Y", true, 100);
  DX = AddDynFloat("DX", true, 100);
  DY = AddDynFloat("DY", true, 100);
  ClipMin = AddDynInt(0, "ClipMin", true);
  ClipMax = AddDynInt(255, "ClipMax", true);
  ClipHist = AddDynBool(false, "ClipHist");
  ActiveDecimation = AddDynBool(false, "ActiveDecimation");
  Decimation = AddDynInt(4, "Decimation", true);
  AddFloatResult("Intensity", "Intensity", 1, "");
  AddFloatResult("Count", "Count", 0, "");
  AddFloatResult("Std", "Std", 2, "");
  AddFloatResult("Min", "Min", 0, "");
  AddFloatResult("Max", "Max", 0, "");
  // The same names also belong to parameters above. The parameters hold what was entered, while
  // these results show the limits in ascending order.
  AddFloatResult("ClipMin", "Min clip limit", 0, "");
  AddFloatResult("ClipMax", "Max clip limit", 0, "");
  AddFloatResult("MinClipped", "Cut by min", 1, "");
  AddFloatResult("MaxClipped", "Cut by max", 1, "");
  AddFloatResult("ClipCount", "Clipped count", 0, "");
  AddFloatResult("ClipIntensity", "Clipped intensity", 1, "");
  AddFloatResult("ClipStd", "Clipped std", 2, "");
  AddFloatArrayResult("Histogram", "Histogram", 0, "");
  AddFloatArrayResult("AccumHistogram", "Accumulated histogram", 0, "");
  AddFloatResult("OptimumThreshold", "Optimum threshold", 0, "");
  for (int p : blob::kPercentiles) AddFloatResult(blob::PercentileName(p), blob::PercentileName(p), 0, "");
  OverlayItems().AddItem("ROI", true, 0xFF0000);
}

void TIntensity::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  ReadDynParams(store, section);
}

void TIntensity::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

bool TIntensity::Execute(void* image) {
  blob::TWrapperOptions options;
  // Measure supplies no marker point, so a failure marker would land at pixel (0, 0).
  options.FailureMarker = false;
  options.KravikErrorFails = true;
  return blob::RunWrapped(*this, image, options, [this](void* img, XYf&) { return Measure(img); });
}

bool TIntensity::Measure(void* image) {
  kravik::ArrState state = this->ArrState;
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  const int m = ActiveDecimation->Value() ? Decimation->Value() : 1;
  // The wrapper catches this and reports it as an exception text, and the run fails. The check
  // must precede the divisions by m below.
  if (m < 1) throw std::runtime_error("Decimation factor " + std::to_string(m) + " is not a positive number");
  // Rounds down, so that scaling back stays inside the image: 481 rows at m = 4 give 120, and the
  // last sampled row is 119 * 4 = 476.
  const int rows = kravik::arrRows(image) / m, cols = kravik::arrCols(image) / m;
  int lo = ClipMin->Value(), hi = ClipMax->Value();
  if (hi < lo) std::swap(lo, hi);
  // Set before the range check, so the limits in use can be read even when that check ends the
  // run.
  SetFloatValue("ClipMin", lo);
  SetFloatValue("ClipMax", hi);
  if (!blob::ClipLimits(*this, lo, hi, lo, hi)) return false;
  void* outline = NewRotatedRectOutline(state, XYf{X->Value(), Y->Value()}, XYf{DX->Value(), DY->Value()}, 0, "ROI");
  if (!outline) return false;
  for (int i = 0; i < kravik::vecLen(outline); ++i) {
    XYf& p = kravik::vecData<XYf>(outline)[i];
    // From here to the clipped polygon, coordinates are in decimated pixels: at m = 4 a corner at
    // 100 moves to 25. VisitRoiPixels multiplies by m again when it reads the image and draws the
    // outline.
    p = XYf{p.x / m, p.y / m};
  }
  void* clipped = blob::ClipPolygonToImage(state, outline, rows, cols);
  kravik::_delArr(state, outline);
  if (!clipped) return false;
  std::vector<uint8_t> values;
  if (!blob::VisitRoiPixels(*this, state, image, clipped, m, false,
                            [&values](int v) { values.push_back(static_cast<uint8_t>(v)); }))
    return false;
  const int count = static_cast<int>(values.size());
  SetFloatValue("Count", count);
  if (count == 0) return false;
  // statistics over the values taken
  void* taken = kravik::_newMatrAlign(state, kravik::t::uint8, 1, count, 0);
  if (!taken) return false;
  // ComputeHistogram takes a matrix, so the gathered values are laid out as a single row. Their
  // position in the image no longer matters for the statistics.
  std::copy(values.begin(), values.end(), kravik::matrRow<uint8_t>(taken, 0));
  HistogramInfo h;
  ComputeHistogram(taken, lo, hi, h);
  SetFloatValue("Intensity", h.Mean);
  SetFloatValue("Std", h.StdDev);
  SetFloatValue("Min", h.MinValue);
  SetFloatValue("Max", h.MaxValue);
  // Shares in percent of all sampled pixels: 50 of 400 below the limit give 12.5. The empty region
  // has already returned, so there are values to divide by.
  SetFloatValue("MinClipped", h.Below * 100.0 / h.Total);
  SetFloatValue("MaxClipped", h.Above * 100.0 / h.Total);
  SetFloatValue("ClipIntensity", h.BandMean);
  SetFloatValue("ClipStd", h.BandStdDev);
  SetFloatValue("ClipCount", h.InBand);
  floatArr hist(256, 0.0f), accum(256, 0.0f);
  const bool clip = ClipHist->Value();
  float running = 0;
  // Without ClipHist both arrays cover all 256 levels. With it, levels outside lo … hi stay 0 in
  // both, and the running sum starts at lo: counts 3, 4, 5 at levels 10 … 12 accumulate to 3, 7,
  // 12, and level 13 is 0 again.
  for (int g = 0; g < 256; ++g) {
    if (!clip) {
      hist[static_cast<size_t>(g)] = static_cast<float>(h.Counts[g]);
      accum[static_cast<size_t>(g)] = static_cast<float>(h.Cumulative[g]);
    } else if (g >= lo && g <= hi) {
      running += static_cast<float>(h.Counts[g]);
      hist[static_cast<size_t>(g)] = static_cast<float>(h.Counts[g]);
      accum[static_cast<size_t>(g)] = running;
    }
  }
  SetFloatArrayValue("Histogram", hist);
  SetFloatArrayValue("AccumHistogram", accum);
  // With no pixel between the clip limits there is nothing to rank or split, so the percentiles
  // and the threshold are set to 0.
  for (int p : blob::kPercentiles)
    SetFloatValue(blob::PercentileName(p), h.InBand ? HistogramPercentile(h, p) : 0);
  SetFloatValue("OptimumThreshold", h.InBand ? blob::BandOptimumThreshold(h.Counts, lo, hi) : 0);
  return true;
}

bool TIntensity::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  float cx, cy, ex, ey;
  bool changed = false;
  // The box form is tried first and sets position and size; the point form moves the rectangle and
  // leaves its size alone.
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    X->Constant = cx, Y->Constant = cy, DX->Constant = ex, DY->Constant = ey;
    changed = true;
  } else if (GetSetRoiPoint(cmd, cx, cy)) {
    X->Constant = cx, Y->Constant = cy;
    changed = true;
  }
  if (changed) {
    if (TOverlay* o = Overlay()) {
      o->Clear();
      if (void* r = NewRotatedRectArray(XYf{X->Value(), Y->Value()}, XYf{DX->Value(), DY->Value()}, 0, "ROI")) {
        AddArrayOverlays(r, 2, 1, 0, 0, true);
        // This happens outside RunWrapped, so no DeleteUnkept follows and the array is deleted by
        // hand.
        kravik::_delArr(this->ArrState, r);
      }
      o->Refresh();
    }
    return true;
  }
  if (ReplyRoiBox(cmd, X->Value(), Y->Value(), DX->Value(), DY->Value(), answer)) return true;
  return TVisualCheckerTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
