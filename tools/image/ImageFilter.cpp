/*
 * Resamples a rectangle of an 8-bit image, or all of it, at a chosen pitch, runs the filter chain
 * over the samples and stores the result as a picture under the destination name. Settings come in
 * through ReadConfig or through text commands. Two things are prepared ahead and kept between
 * runs: the FIR kernel, which follows its coefficient string, and the sampling grids, which follow
 * image size, box, pitch, reference and calibration. Core compares those inputs with the cached
 * ones and builds new grids only when something differs.
 */
#include "tools/image/ImageFilter.h"

#include <cmath>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "foundation/ArrBinding.h"
#include "foundation/SectionPath.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/opencvwrap/OpenCvWrap.h"

namespace zyl {

namespace {

// The pair lies in a section of its own, named by the key below the given section, with the
// entries X and Y. Each falls back on its own default, so a store with only X changes only X.
XYf ReadXYf(IXInifile& store, const std::string& section, const char* key, XYf def) {
  const std::string sub = JoinSectionPath({section, key});
  return {static_cast<float>(store.ReadFloat(sub, "X", def.x)), static_cast<float>(store.ReadFloat(sub, "Y", def.y))};
}

void WriteXYf(IXInifile& store, const std::string& section, const char* key, XYf v) {
  const std::string sub = JoinSectionPath({section, key});
  store.WriteFloat(sub, "X", v.x);
  store.WriteFloat(sub, "Y", v.y);
}

// Unlike ReadXYf this reads both numbers from a single point entry, so the two forms cannot be
// exchanged without losing stored settings.
XYi ReadXYi(IXInifile& store, const std::string& section, const char* key, XYi def) {
  const TPoint p = store.ReadPoint(section, key, {def.x, def.y});
  return {p.X, p.Y};
}

void WriteXYi(IXInifile& store, const std::string& section, const char* key, XYi v) {
  store.WritePoint(section, key, {v.x, v.y});
}

float ReadSingle(IXInifile& store, const std::string& section, const char* key, float def) {
  return static_cast<float>(store.ReadFloat(section, key, def));
}

}  // namespace

// The grids are taken off the array chain in BuildGrids, so no chain clean-up frees them and the
// tool has to.
TImageFilter::~TImageFilter() { FreeGrids(); }

void TImageFilter::DefineItems() {
  TCachedResampleTool::DefineItems();
  ProvidedReferenceKinds = {};  // no reference system for later tools
  // Core hands this object and the kernel to the filter chain, so both must exist before the first
  // run. The kernel is built from the default coefficients here and again once a configuration has
  // been read.
  openCv_ = std::make_unique<TTessarinOpenCVCApi>();
  kernel_ = BuildFirKernel(Chain.FIRCoeffs);
  OverlayItems().AddItem("ROI", true, 0xFF0000);
}

// These getters ask for the current value, whereas the Constant is just the stored number beside a
// Link. Code that computes with the box or pitch goes through them; reading and writing settings
// uses Constant and Link directly.
XYf TImageFilter::GetCenter() const { return {CenterX.Value(*this), CenterY.Value(*this)}; }
XYf TImageFilter::GetSize() const { return {SizeX.Value(*this), SizeY.Value(*this)}; }
float TImageFilter::GetPitch() const { return Pitch.Value(*this); }

// Has to follow every change of Chain.FIRCoeffs, because Core uses the kernel as it is and does
// not compare it with the string.
void TImageFilter::RebuildFirKernel() { kernel_ = BuildFirKernel(Chain.FIRCoeffs); }

// Can be called repeatedly: the pointers are cleared, so a second call frees nothing.
void TImageFilter::FreeGrids() {
  if (rowGrid_) kravik::_delArr(ArrState, rowGrid_);
  if (colGrid_) kravik::_delArr(ArrState, colGrid_);
  rowGrid_ = colGrid_ = nullptr;
}

// Replaces the held grids by new ones for the given image size. The pitch must be above 0, since
// its reciprocal is the sampling density: a pitch of 0.5 gives 2 samples per pixel, a pitch of 2
// gives one sample for every 2 pixels.
bool TImageFilter::BuildGrids(XYi size, XYf center, XYf extent, float pitch) {
  FreeGrids();
  TRoiParams roi;
  roi.Center = center;
  roi.Size = extent;
  roi.WholeImage = WholeImage;
  roi.SamplesPerPixel = {1 / pitch, 1 / pitch};
  TRoiGrid grid;
  const bool ok = ComputeRoiGrid(*this, ArrState, size, roi, true, grid);
  // The grids are kept only as a pair; if one is missing or the computation failed, whatever was
  // made is deleted and both members stay null.
  if (ok && grid.RowGrid && grid.ColGrid) {
    // owned by the tool across executions
    kravik::_unchainArr(ArrState, grid.RowGrid);
    kravik::_unchainArr(ArrState, grid.ColGrid);
    rowGrid_ = grid.RowGrid;
    colGrid_ = grid.ColGrid;
  } else {
    if (grid.RowGrid) kravik::_delArr(ArrState, grid.RowGrid);
    if (grid.ColGrid) kravik::_delArr(ArrState, grid.ColGrid);
  }
  // The inputs are recorded after a failure too, so the same inputs do not start another attempt
  // on the next run. The arguments must match those of CacheChanged in Core in order and meaning,
  // or the grids would be rebuilt needlessly or kept when out of date.
  StoreCache(size, WholeImage, center, extent, 0, GetReferenceSystem(), GetCalibration(*this), {pitch, pitch});
  return ok;
}

// Prepares the grids outside a run, when no image is at hand, so it takes the size from the cache.
// Before the first run that size gives nothing to build, and Core does the work when an image
// arrives. The old grids go first, even when the test below fails, since they belong to earlier
// settings.
void TImageFilter::RebuildGrids() {
  FreeGrids();
  const XYi size = CachedSize();
  const float pitch = GetPitch();
  const XYf extent = GetSize();
  if (size.x > 0 && size.y > 0 && pitch > 0 && extent.x > 0 && extent.y > 0) {
    // Outside a run this opens a chain of its own for temporary arrays and clears it afterwards.
    // The two grids survive because BuildGrids has unchained them.
    kravik::_newArrChain(ArrState);
    BuildGrids(size, GetCenter(), extent, pitch);
    DeleteUnkept(ArrState, 1);
  }
}

// Each entry has the present setting as its default, so a missing key leaves that setting alone.
// The kernel and the grids are derived from what is read here and are therefore rebuilt at the
// very end.
void TImageFilter::ReadConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::ReadConfig(store, section);
  WholeImage = store.ReadBool(section, "WholeImage", WholeImage);
  const XYf c = ReadXYf(store, section, "Center", {CenterX.Constant, CenterY.Constant});
  CenterX.Constant = c.x, CenterY.Constant = c.y;
  CenterX.Link = store.ReadString(section, "CenterXVI", CenterX.Link);
  CenterY.Link = store.ReadString(section, "CenterYVI", CenterY.Link);
  const XYf s = ReadXYf(store, section, "Size", {SizeX.Constant, SizeY.Constant});
  SizeX.Constant = s.x, SizeY.Constant = s.y;
  SizeX.Link = store.ReadString(section, "SizeXVI", SizeX.Link);
  SizeY.Link = store.ReadString(section, "SizeYVI", SizeY.Link);
  // A stored percentage takes precedence and is turned into a pitch: 50 percent becomes 2, 200
  // percent becomes 0.5, and 0 becomes 1 to avoid the division. The key is then deleted from the
  // store; if it stayed, it would override the Pitch that WriteConfig saves.
  if (store.ValueExists(section, "Percent")) {
    const double percent = store.ReadFloat(section, "Percent", 100);
    Pitch.Constant = percent == 0 ? 1.0f : static_cast<float>(100 / percent);
    store.DeleteKey(section, "Percent");
  } else {
    Pitch.Constant = ReadSingle(store, section, "Pitch", Pitch.Constant);
  }
  Pitch.Link = store.ReadString(section, "PitchVI", Pitch.Link);
  Destination = store.ReadString(section, "Destination", Destination);
  TFilterChainSettings& f = Chain;
  // The order string is normalised on the way in, whether it comes from the store or is the
  // present one, so the chain and WriteConfig get the normalised form.
  f.FilterOrder = NormalizeFilterOrder(store.ReadString(section, "FilterOrder", f.FilterOrder));
  f.RemoveTrend = store.ReadBool(section, "RemoveTrend", f.RemoveTrend);
  f.Divisions = store.ReadInteger(section, "Divisions", f.Divisions);
  f.TrendType = static_cast<uint8_t>(store.ReadInteger(section, "TrendType", f.TrendType));
  f.HybridLength = store.ReadInteger(section, "HybridLength", f.HybridLength);
  f.MedianActive = store.ReadBool(section, "MedianActive", f.MedianActive);
  f.Percentile = store.ReadInteger(section, "Percentile", f.Percentile);
  f.MedianRows = store.ReadInteger(section, "MedianRows", f.MedianRows);
  f.MedianCols = store.ReadInteger(section, "MedianCols", f.MedianCols);
  f.FIRActive = store.ReadBool(section, "FIRActive", f.FIRActive);
  f.FIRCoeffs = store.ReadString(section, "FIRCoeffs", f.FIRCoeffs);
  f.FIRA = ReadSingle(store, section, "FIRA", f.FIRA);
  f.FIRB = ReadSingle(store, section, "FIRB", f.FIRB);
  f.FilterActive = store.ReadBool(section, "FilterActive", f.FilterActive);
  f.SmoothBase = ReadXYi(store, section, "SmoothBase", f.SmoothBase);
  f.SmoothCount = ReadXYi(store, section, "SmoothCount", f.SmoothCount);
  f.Differentiation = ReadXYi(store, section, "Differentiation", f.Differentiation);
  f.LowpassPercent = ReadSingle(store, section, "LowpassPercent", f.LowpassPercent);
  f.FilterScale = ReadSingle(store, section, "FilterScale", f.FilterScale);
  f.FilterOffset = ReadSingle(store, section, "FilterOffset", f.FilterOffset);
  f.SobelActive = store.ReadBool(section, "SobelActive", f.SobelActive);
  f.SobelType = static_cast<uint8_t>(store.ReadInteger(section, "SobelType", f.SobelType));
  f.SobelScale = ReadSingle(store, section, "SobelScale", f.SobelScale);
  f.SobelOffset = ReadSingle(store, section, "SobelOffset", f.SobelOffset);
  f.ContrastActive = store.ReadBool(section, "ContrastActive", f.ContrastActive);
  f.ContrastScale = ReadSingle(store, section, "ContrastScale", f.ContrastScale);
  f.ContrastOffset = ReadSingle(store, section, "ContrastOffset", f.ContrastOffset);
  f.CannyActive = store.ReadBool(section, "CannyActive", f.CannyActive);
  f.CannyThreshold1 = ReadSingle(store, section, "CannyThreshold1", f.CannyThreshold1);
  f.CannyThreshold2 = ReadSingle(store, section, "CannyThreshold2", f.CannyThreshold2);
  f.CannyAperture = store.ReadInteger(section, "CannyAperture", f.CannyAperture);
  f.Median2Active = store.ReadBool(section, "Median2Active", f.Median2Active);
  f.Median2Aperture = store.ReadInteger(section, "Median2Aperture", f.Median2Aperture);
  f.StretchActive = store.ReadBool(section, "StretchActive", f.StretchActive);
  f.StretchType = static_cast<uint8_t>(store.ReadInteger(section, "StretchType", f.StretchType));
  f.StretchRows = store.ReadInteger(section, "StretchRows", f.StretchRows);
  f.StretchCols = store.ReadInteger(section, "StretchCols", f.StretchCols);
  f.StretchLevel = ReadSingle(store, section, "StretchLevel", f.StretchLevel);
  f.StretchMinDist = store.ReadInteger(section, "StretchMinDist", f.StretchMinDist);
  RebuildFirKernel();
  RebuildGrids();
}

// Saves Constant and Link separately and not the current value, so a linked setting is still
// linked after reloading. Keys and entry types must stay the same as in ReadConfig, since a key
// that is not found there silently leaves the setting unchanged.
void TImageFilter::WriteConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::WriteConfig(store, section);
  store.WriteBool(section, "WholeImage", WholeImage);
  WriteXYf(store, section, "Center", {CenterX.Constant, CenterY.Constant});
  store.WriteString(section, "CenterXVI", CenterX.Link);
  store.WriteString(section, "CenterYVI", CenterY.Link);
  WriteXYf(store, section, "Size", {SizeX.Constant, SizeY.Constant});
  store.WriteString(section, "SizeXVI", SizeX.Link);
  store.WriteString(section, "SizeYVI", SizeY.Link);
  store.WriteFloat(section, "Pitch", Pitch.Constant);
  store.WriteString(section, "PitchVI", Pitch.Link);
  store.WriteString(section, "Destination", Destination);
  const TFilterChainSettings& f = Chain;
  store.WriteString(section, "FilterOrder", f.FilterOrder);
  store.WriteBool(section, "RemoveTrend", f.RemoveTrend);
  store.WriteInteger(section, "Divisions", f.Divisions);
  store.WriteInteger(section, "TrendType", f.TrendType);
  store.WriteInteger(section, "HybridLength", f.HybridLength);
  store.WriteBool(section, "MedianActive", f.MedianActive);
  store.WriteInteger(section, "Percentile", f.Percentile);
  store.WriteInteger(section, "MedianRows", f.MedianRows);
  store.WriteInteger(section, "MedianCols", f.MedianCols);
  store.WriteBool(section, "FIRActive", f.FIRActive);
  store.WriteString(section, "FIRCoeffs", f.FIRCoeffs);
  store.WriteFloat(section, "FIRA", f.FIRA);
  store.WriteFloat(section, "FIRB", f.FIRB);
  store.WriteBool(section, "FilterActive", f.FilterActive);
  WriteXYi(store, section, "SmoothBase", f.SmoothBase);
  WriteXYi(store, section, "SmoothCount", f.SmoothCount);
  WriteXYi(store, section, "Differentiation", f.Differentiation);
  store.WriteFloat(section, "LowpassPercent", f.LowpassPercent);
  store.WriteFloat(section, "FilterScale", f.FilterScale);
  store.WriteFloat(section, "FilterOffset", f.FilterOffset);
  store.WriteBool(section, "SobelActive", f.SobelActive);
  store.WriteInteger(section, "SobelType", f.SobelType);
  store.WriteFloat(section, "SobelScale", f.SobelScale);
  store.WriteFloat(section, "SobelOffset", f.SobelOffset);
  store.WriteBool(section, "ContrastActive", f.ContrastActive);
  store.WriteFloat(section, "ContrastScale", f.ContrastScale);
  store.WriteFloat(section, "ContrastOffset", f.ContrastOffset);
  store.WriteBool(section, "CannyActive", f.CannyActive);
  store.WriteFloat(section, "CannyThreshold1", f.CannyThreshold1);
  store.WriteFloat(section, "CannyThreshold2", f.CannyThreshold2);
  store.WriteInteger(section, "CannyAperture", f.CannyAperture);
  store.WriteBool(section, "Median2Active", f.Median2Active);
  store.WriteInteger(section, "Median2Aperture", f.Median2Aperture);
  store.WriteBool(section, "StretchActive", f.StretchActive);
  store.WriteInteger(section, "StretchType", f.StretchType);
  store.WriteInteger(section, "StretchRows", f.StretchRows);
  store.WriteInteger(section, "StretchCols", f.StretchCols);
  store.WriteFloat(section, "StretchLevel", f.StretchLevel);
  store.WriteInteger(section, "StretchMinDist", f.StretchMinDist);
}

// The first handler that recognises the command ends the search, so the order matters: the open
// configuration frame, then setting the box or its centre, then the box query, then the
// whole-picture switch. SET and GET commands that none of them takes are answered with false here;
// only other commands reach the base class.
bool TImageFilter::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // While the frame is open with a handler set, the new ROI goes to the handler and the tool's own
  // box is not changed here.
  if (ConfigFrameOpen && PasteRoiHandler && IsSetRoiCmd(cmd)) {
    PasteRoiHandler();
    return true;
  }
  float cx, cy, ex, ey;
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    // Only the constants are replaced; the links stay as they are. Clearing the cache makes the
    // next run build its grids for the new box.
    CenterX.Constant = cx, CenterY.Constant = cy;
    SizeX.Constant = ex, SizeY.Constant = ey;
    ClearCache();
    return true;
  }
  if (GetSetRoiPoint(cmd, cx, cy)) {
    CenterX.Constant = cx, CenterY.Constant = cy;
    ClearCache();
    return true;
  }
  const XYf c = GetCenter(), s = GetSize();
  if (ReplyRoiBox(cmd, c.x, c.y, s.x, s.y, answer)) return true;
  if (cmd.IsCommand("SET")) {
    // Exactly two keys are required, so a command with extra ones is refused. Any whole number
    // except 0 switches to the whole picture.
    if (cmd.GetCount() == 2 && cmd.ValueEquals("OBJECT", "WHOLEPICTURE") && cmd.HasKey("VALUE")) {
      WholeImage = cmd.GetIntDef("VALUE", 0) != 0;
      ClearCache();
      return true;
    }
    return false;
  }
  if (cmd.IsCommand("GET")) {
    if (cmd.GetCount() == 1 && cmd.ValueEquals("OBJECT", "WHOLEPICTURE")) {
      answer.assign(1, WholeImage ? '1' : '0');
      return true;
    }
    return false;
  }
  return TCachedResampleTool::ExecuteCmd(cmd, answer);
}

bool TImageFilter::Execute(void* image) {
  return RunImageToolFramed(*this, image, [this](void* img) { return Core(img); });
}

// Checks format and pitch, brings the grids up to date, samples the region, filters it and stores
// the picture. Each failed step ends the run with false, and after the format check the
// destination is written only by the last line.
bool TImageFilter::Core(void* image) {
  if (ArrElemType(image) != kravik::t::uint8) {
    // nothing filtered: the destination holds no image (unless it is the image read), and the
    // run fails
    SetStatusText("Invalid image format");
    if (!NamesOwnImage(*this, Destination)) Checker().SetImage(Destination, nullptr);
    return false;
  }
  const XYf center = GetCenter(), extent = GetSize();
  const float pitch = GetPitch();
  // Written as a negation so that a NaN is caught as well as 0 and negative values. It must stand
  // before the first 1 / pitch.
  if (!(pitch > 0)) {
    SetStatusText("Invalid pitch");
    return false;
  }
  kravik::ArrState state = ArrState;
  if (!WholeImage) {
    if (void* outline = NewRotatedRectOutline(state, center, extent, 0, "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);
    }
  }
  const XYi size{kravik::arrRows(image), kravik::arrCols(image)};
  // With a still image size, box, pitch, reference and calibration the grids of the previous run
  // are used again, which saves computing them for every image.
  if (CacheChanged(size, WholeImage, center, extent, 0, GetReferenceSystem(), GetCalibration(*this), {pitch, pitch}))
    BuildGrids(size, center, extent, pitch);
  // Must describe the same box and density as the one in BuildGrids, because the extraction gets
  // it together with grids made from that one.
  TRoiParams roi;
  roi.Center = center;
  roi.Size = extent;
  roi.WholeImage = WholeImage;
  roi.SamplesPerPixel = {1 / pitch, 1 / pitch};
  float scale = 1;
  M33f system;
  void* region = ExtractRoiImage(*this, state, image, 0, rowGrid_, colGrid_, roi, scale, system);
  if (!region) {
    SetStatusText("Invalid region");
    return false;
  }
  // The context holds pointers to the tool's own settings, kernel and OpenCV object, so it is good
  // for this call only and nothing is copied.
  TFilterChainContext context{state, &Chain, &kernel_, openCv_.get()};
  void* result = RunFilterChain(context, region);
  std::unique_ptr<TBitmap> bitmap = ArrayToBitmap(result);
  if (!bitmap) return false;
  // The picture is moved into the store, so the tool keeps no hold on it, and the store's answer
  // becomes the result of the run.
  return Checker().SetImage(Destination, std::move(bitmap));
}

}  // namespace zyl
