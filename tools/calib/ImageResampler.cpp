/*
 * Resamples a region of an image, or the whole image, at a pitch given in local units, and hands
 * the new bitmap to an event handler or stores it under a destination name. Execute settles the
 * pitch first, rebuilds the two sampling grids only when an input of the cache key has changed,
 * then extracts the pixels through them. The grids and the cache key stay between runs, so they
 * must be renewed together. In sizes and points x counts rows and y counts columns.
 */
#include "tools/calib/ImageResampler.h"

#include <cmath>
#include <stdexcept>

#include "checker/Checker.h"
#include "checker/ImageCache.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikSampling.h"

namespace zyl {

TImageResampler::~TImageResampler() { FreeGrids(); }

void TImageResampler::DefineItems() {
  TCachedResampleTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = false;
  Center = AddDynXYfLinked(XYf{100, 100}, "Center.X", "Center.Y", "CenterXVI", "CenterYVI");
  Size = AddDynXYfLinked(XYf{100, 100}, "Size.X", "Size.Y", "SizeXVI", "SizeYVI");
  PitchXY = AddDynXYfLinked(XYf{1, 1}, "PitchXY.X", "PitchXY.Y", "PitchXVI", "PitchYVI");
  Destination = AddDynString("", "Destination", false);
  WholeImage = AddDynBool(false, "WholeImage");
  SizeType = AddDynInt(0, "SizeType", false);
  OutSize = AddDynXYf(XYf{100, 100}, "OutSize", true);
  SizeFrom = AddDynString("", "SizeFrom", false);
  // Execute sets both results by these name strings, so a name must change in both places.
  AddFloatResult("MeanPixRatio", "Mean pixel ratio", 2, "");
  AddPointResult("PixRatio", "Pixel ratio", 2, "");
  OverlayItems().AddItem("ROI", true, 0xFF0000);
}

// Nulls both pointers after freeing, so the destructor, BuildGrids and RebuildGrids can call it in
// any order and repeatedly.
void TImageResampler::FreeGrids() {
  if (rowGrid_) _delArr(ArrState, rowGrid_);
  if (colGrid_) _delArr(ArrState, colGrid_);
  rowGrid_ = colGrid_ = nullptr;
}

bool TImageResampler::BuildGrids(XYi imageSize, XYf pitch) {
  FreeGrids();
  // Written as a negated comparison so that a NaN pitch is refused along with zero and negative
  // ones.
  if (!(pitch.x > 0) || !(pitch.y > 0)) return false;
  TRoiParams roi;
  roi.Center = Center->Value();
  roi.Size = Size->Value();
  roi.WholeImage = WholeImage->Value();
  roi.SamplesPerPixel = XYf{0, 0};
  // Samples per unit are the inverse of the pitch: a pitch of 0.5 gives 2 samples per unit.
  roi.SamplesPerUnit = XYf{1 / pitch.x, 1 / pitch.y};
  TRoiGrid grid;
  const bool ok = ComputeRoiGridScaled(*this, ArrState, imageSize, roi, true, grid);
  rowGrid_ = grid.RowGrid;
  colGrid_ = grid.ColGrid;
  // The key must hold the same values in the same order as the CacheChanged call in Execute; it is
  // stored even when the grid calculation reports failure.
  StoreCache(imageSize, roi.WholeImage, roi.Center, roi.Size, 0, GetReferenceSystem(), GetCalibration(), pitch);
  return ok;
}

void TImageResampler::RebuildGrids() {
  FreeGrids();
  const XYi size = CachedSize();
  if (size.x >= 1 && size.y >= 1) BuildGrids(size, PitchXY->Value());
}

void TImageResampler::ReadConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::ReadConfig(store, section);
  if (store.ValueExists(section, "Percent")) {
    const double percent = store.ReadFloat(section, "Percent", 100);
    // A percentage becomes a pitch: 50 gives 100 / 50 = 2, and 0 falls back on 1. The key is
    // deleted afterwards. If a "Pitch" key exists too, it is handled next and wins.
    const float p = percent != 0 ? static_cast<float>(100.0 / percent) : 1.0f;
    PitchXY->X->Constant = PitchXY->Y->Constant = p;
    store.DeleteKey(section, "Percent");
  }
  if (store.ValueExists(section, "Pitch")) {
    const float p = static_cast<float>(store.ReadFloat(section, "Pitch", PitchXY->X->Constant));
    PitchXY->X->Constant = PitchXY->Y->Constant = p;
    store.DeleteKey(section, "Pitch");
  }
  ReadDynParams(store, section);
  RebuildGrids();
}

void TImageResampler::WriteConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

XYf TImageResampler::ComputePitch(XYi imageSize) {
  if (SizeType->Value() == 0) return PitchXY->Value();
  XYf n;
  if (SizeType->Value() == 1) {
    n = OutSize->Value();
  } else {
    TImageCache* cache = Checker().ImageCache;
    // An unknown name and an absent cache both end as index -1 and so in the exception, which
    // Execute catches and reports.
    const int index = cache ? cache->IndexOfName(SizeFrom->Value()) : -1;
    void* m = index >= 0 ? cache->GetMatrix(index, 3) : nullptr;
    if (!m) throw std::runtime_error("Illegal image referred for size");
    n = XYf{static_cast<float>(arrRows(m)), static_cast<float>(arrCols(m))};
  }
  XYf e = Size->Value();
  // The extent of the whole image is the bounding box of its four corners in local coordinates.
  // With 0.1 unit per pixel, 480 x 640 pixels span 48 x 64 units; an output of 240 x 320 then
  // gives a pitch of 0.2 in both directions.
  if (WholeImage->Value()) {
    const XYf corners[4] = {{0, 0}, {float(imageSize.x), 0}, {float(imageSize.x), float(imageSize.y)},
                            {0, float(imageSize.y)}};
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (XYf c : corners) {
      XYf l = PixToLocalPoint(*this, ArrState, c);
      lo[0] = std::min(lo[0], l.x), hi[0] = std::max(hi[0], l.x);
      lo[1] = std::min(lo[1], l.y), hi[1] = std::max(hi[1], l.y);
    }
    e = XYf{hi[0] - lo[0], hi[1] - lo[1]};
  }
  return XYf{e.x / n.x, e.y / n.y};
}

bool TImageResampler::Execute(void* image) {
  bool valid = false;
  kravik::ArrState state = ArrState;
  ArrScope scope(state);
  if (!OnResampled) Checker().SetImage(Destination->Value(), nullptr);
  try {
    if (image && isMatr(image) && (arrType(image) == t::uint8 || arrType(image) == t::RGB)) {
      const XYi size0{arrRows(image), arrCols(image)};
      const XYf C = Center->Value(), S = Size->Value();
      if (!WholeImage->Value()) {
        if (void* r = NewRotatedRectOutline(state, C, S, 0, "ROI")) {
          AddArrayOverlays(r, 2, 1, 0, 0, true);
          _delArr(state, r);
        }
      }
      // The pitch is worked out on each run because it can depend on the image size, the mapping
      // or another image; being part of the key, a changed pitch renews the grids.
      const XYf pitch = ComputePitch(size0);
      if (CacheChanged(size0, WholeImage->Value(), C, S, 0, GetReferenceSystem(), GetCalibration(), pitch))
        BuildGrids(size0, pitch);
      TRoiParams roi;
      roi.Center = C;
      roi.Size = S;
      roi.WholeImage = WholeImage->Value();
      roi.SamplesPerPixel = XYf{0, 0};
      roi.SamplesPerUnit = XYf{1 / pitch.x, 1 / pitch.y};
      XYf ratio{1, 1};
      M33f system;
      void* out = ExtractRoiImageScaled(*this, state, image, ipBilinear, rowGrid_, colGrid_, roi, ratio, system);
      SetFloatValue("MeanPixRatio", (ratio.x + ratio.y) / 2);
      SetPointValue("PixRatio", ratio);
      if (out) {
        std::unique_ptr<TBitmap> bmp = ArrayToBitmap(out);
        if (bmp) {
          // A handler only borrows the bitmap, which is freed at the end of this block; without a
          // handler, ownership moves to the checker.
          if (OnResampled) {
            valid = OnResampled(*this, bmp.get());
          } else {
            valid = Checker().SetImage(Destination->Value(), std::move(bmp));
          }
        }
      }
    }
  } catch (const std::exception& e) {
    ReportError(std::string("EXCEPTION: ") + e.what());
    valid = false;
  }
  // Library errors are kept in the state instead of being thrown, so they are collected here and
  // cleared; one makes the run invalid even if an image was handed on.
  if (const char* err = _errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    _clearErr(state);
    valid = false;
  }
  return valid;
}

bool TImageResampler::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // With an open frame that has a paste handler, the frame does the work; otherwise the command
  // goes on to the box and point forms below.
  if (IsSetRoiCmd(cmd) && ConfigFrameOpen && OnPasteRoi) {
    OnPasteRoi();
    return true;
  }
  float cx, cy, ex, ey;
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    Size->X->Constant = ex, Size->Y->Constant = ey;
    ClearCache();
    return true;
  }
  if (GetSetRoiPoint(cmd, cx, cy)) {
    Center->X->Constant = cx, Center->Y->Constant = cy;
    ClearCache();
    return true;
  }
  if (ReplyRoiBox(cmd, Center->Value().x, Center->Value().y, Size->Value().x, Size->Value().y, answer)) return true;
  return TCachedResampleTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
