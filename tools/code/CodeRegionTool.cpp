/*
 * Turns a tool's region settings into an image a code reader can take, and the reader's corners
 * back into results. A derived tool runs its core through RunFramed; inside it, RoiImage samples
 * the region and yields the transform G, ReaderView describes the sampled rows, and ApplyGeometry
 * uses the same G to publish position, size, angle and child system. The two resample grids
 * outlive a pass and are rebuilt when the image size, region, reference system, calibration or
 * sampling changes. Points are (row, column), so x counts rows.
 */
#include "tools/code/CodeRegionTool.h"

#include <cmath>
#include <exception>

#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "foundation/ArrBinding.h"
#include "foundation/LinesPlanes.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/codereader/CodeReader.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace {

// An XYf as the sub-section of "X" and "Y".
XYf ReadXY(IXInifile& store, const std::string& section, const char* key, XYf def) {
  const std::string sub = JoinSectionPath({section, key});
  return {static_cast<float>(store.ReadFloat(sub, "X", def.x)), static_cast<float>(store.ReadFloat(sub, "Y", def.y))};
}

void WriteXY(IXInifile& store, const std::string& section, const char* key, XYf v) {
  const std::string sub = JoinSectionPath({section, key});
  store.WriteFloat(sub, "X", v.x);
  store.WriteFloat(sub, "Y", v.y);
}

}  // namespace

// The kept grids were taken off the array chain, so no scope frees them. The body runs before the
// base class is destroyed, while ArrState is still there.
TCodeRegionTool::~TCodeRegionTool() { InvalidateGrid(); }

bool TCodeRegionTool::RunFramed(void* image, const std::function<bool(void* image)>& core) {
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  kravik::ArrState state = ArrState;
  kravik::_newArrChain(state);
  bool result = false;
  try {
    result = core(image);
  } catch (const std::exception& e) {
    result = false;
    ReportError(std::string("EXCEPTION: ") + e.what());
  }
  if (const char* err = kravik::_errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
  }
  // Reached after success, failure and a caught exception alike. The kept grids survive it because
  // RoiImage unchained them.
  DeleteUnkept(state, 1);
  return result;
}

void TCodeRegionTool::InvalidateGrid() {
  if (rowGrid_) kravik::_delArr(ArrState, rowGrid_);
  if (colGrid_) kravik::_delArr(ArrState, colGrid_);
  // Nulling prevents a second free, and the cleared cache makes RoiImage compute new grids instead
  // of going on with null ones.
  rowGrid_ = colGrid_ = nullptr;
  ClearCache();
}

void TCodeRegionTool::DefineItems() {
  TCachedResampleTool::DefineItems();
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("Rect", true, 0xFF00FF);
  OverlayItems().AddItem("Code", true, 0x0000FF);
}

void TCodeRegionTool::ReadConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::ReadConfig(store, section);
  WholePicture = store.ReadBool(section, "WholePicture", WholePicture);
  // A plain "X" key marks the older layout, in which "Size" held the percentage and "dX" and "dY"
  // the extent. Those keys are deleted once read, so the next read takes the other branch, where
  // "Center" and "Size" are sub-sections.
  if (store.ValueExists(section, "X")) {
    Center = {static_cast<float>(store.ReadFloat(section, "X", Center.x)),
              static_cast<float>(store.ReadFloat(section, "Y", Center.y))};
    Size = {static_cast<float>(store.ReadFloat(section, "dX", Size.x)),
            static_cast<float>(store.ReadFloat(section, "dY", Size.y))};
    Percent = static_cast<float>(store.ReadFloat(section, "Size", Percent));
    for (const char* key : {"X", "Y", "dX", "dY", "Size"}) store.DeleteKey(section, key);
  } else {
    Center = ReadXY(store, section, "Center", Center);
    Size = ReadXY(store, section, "Size", Size);
    Percent = static_cast<float>(store.ReadFloat(section, "Percent", Percent));
  }
  Angle = static_cast<float>(store.ReadFloat(section, "Angle", Angle));
  PasteAngle = store.ReadBool(section, "PasteAngle", PasteAngle);
  InvalidateGrid();
}

void TCodeRegionTool::WriteConfig(IXInifile& store, const std::string& section) {
  TCachedResampleTool::WriteConfig(store, section);
  store.WriteBool(section, "WholePicture", WholePicture);
  WriteXY(store, section, "Center", Center);
  WriteXY(store, section, "Size", Size);
  store.WriteFloat(section, "Percent", Percent);
  store.WriteFloat(section, "Angle", Angle);
  store.WriteBool(section, "PasteAngle", PasteAngle);
}

bool TCodeRegionTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // With the configuration frame open, the handler alone gets the command; Center and Size are not
  // touched here.
  if (ConfigFrameOpen && PasteRoiHandler && IsSetRoiCmd(cmd)) {
    PasteRoiHandler();
    return true;
  }
  float cx, cy, ex, ey;
  if (GetSetRoiBox(cmd, cx, cy, ex, ey)) {
    Center = {cx, cy};
    Size = {ex, ey};
    ClearCache();
    return true;
  }
  // A point moves the region and keeps its size. Clearing the cache is enough: the old grids stay
  // allocated until RoiImage frees and replaces them.
  if (GetSetRoiPoint(cmd, cx, cy)) {
    Center = {cx, cy};
    ClearCache();
    return true;
  }
  if (ReplyRoiBox(cmd, Center.x, Center.y, Size.x, Size.y, answer)) return true;
  return TCachedResampleTool::ExecuteCmd(cmd, answer);
}

void* TCodeRegionTool::RoiImage(void* image, M33f& G) {
  kravik::ArrState state = ArrState;
  if (!WholePicture) {
    if (void* outline = NewRotatedRectOutline(state, Center, Size, Angle, "ROI")) {
      AddArrayOverlays(outline, 2, 1, 0, 0, true);
      kravik::_delArr(state, outline);
    }
  }
  // Percent is a divisor below, so zero has to stop here. The outline is already drawn by then and
  // still shows the region.
  if (Percent <= 0) {
    SetStatusText("Invalid sampling");
    return nullptr;
  }
  const XYi size{kravik::arrRows(image), kravik::arrCols(image)};
  // At 50 percent, scale is 0.5 samples per pixel and pitch is 2 pixels per sample; at 200 percent
  // they are 2 and 0.5.
  const float scale = Percent / 100;
  const XYf pitch{100 / Percent, 100 / Percent};
  TRoiParams roi;
  roi.Center = Center;
  roi.Size = Size;
  roi.Angle = Angle;
  roi.WholeImage = WholePicture;
  roi.SamplesPerPixel = {scale, scale};
  // StoreCache below must get the same arguments, or later passes would compare against a
  // different key. Percent enters the key through pitch.
  if (CacheChanged(size, WholePicture, Center, Size, Angle, GetReferenceSystem(), GetCalibration(*this), pitch)) {
    if (rowGrid_) kravik::_delArr(state, rowGrid_);
    if (colGrid_) kravik::_delArr(state, colGrid_);
    rowGrid_ = colGrid_ = nullptr;
    TRoiGrid grid;
    if (ComputeRoiGrid(*this, state, size, roi, true, grid) && grid.RowGrid && grid.ColGrid) {
      // owned by the tool across executions
      kravik::_unchainArr(state, grid.RowGrid);
      kravik::_unchainArr(state, grid.ColGrid);
      rowGrid_ = grid.RowGrid;
      colGrid_ = grid.ColGrid;
    }
    // The key is stored even if no grid came out, so later passes with equal inputs go straight to
    // ExtractRoiImage with null grids.
    StoreCache(size, WholePicture, Center, Size, Angle, GetReferenceSystem(), GetCalibration(*this), pitch);
  }
  float s = 1;
  void* r = ExtractRoiImage(*this, state, image, 0, rowGrid_, colGrid_, roi, s, G);
  if (!r) {
    SetStatusText("Invalid image format");
    return nullptr;
  }
  return r;
}

bool TCodeRegionTool::ReaderView(const void* roi, codereader::TCodeImage& view) {
  const int rows = kravik::arrRows(roi), cols = kravik::arrCols(roi);
  if (rows <= 0 || cols <= 0) return false;
  view.Channels = ArrElemType(roi) == kravik::t::RGB ? 3 : 1;
  view.Data = kravik::matrRow<uint8_t>(roi, 0);
  view.Width = cols;
  view.Height = rows;
  // a sub-matrix shares the rows of its source: the step is the source's
  view.RowStep = rows > 1 ? kravik::matrRow<uint8_t>(roi, 1) - kravik::matrRow<uint8_t>(roi, 0)
                          : static_cast<ptrdiff_t>(cols) * view.Channels;
  // The view has a single step for all rows. It must cover a full row, 1920 bytes for 640 RGB
  // columns, and the loop below refuses an image whose rows are not evenly spaced.
  if (view.RowStep < static_cast<ptrdiff_t>(cols) * view.Channels) return false;
  for (int r = 2; r < rows; ++r)
    if (kravik::matrRow<uint8_t>(roi, r) - kravik::matrRow<uint8_t>(roi, r - 1) != view.RowStep) return false;
  return true;
}

void TCodeRegionTool::ApplyGeometry(const XYf cornersRoi[4], XYf centerRoi, float a, const M33f& G,
                                    bool sizeFromFirstEdge, TCodeGeometry& out) {
  kravik::ArrState state = ArrState;
  XYfArr local(4);
  for (int i = 0; i < 4; ++i) local[static_cast<size_t>(i)] = out.Corners[i] = TransformXYf(cornersRoi[i], G);
  const XYfArr pix = LocalToPixXYfArr(*this, state, local);
  if (pix.size() == 4) AddOverlayPolygon(pix, "Rect", 0, 1, 0, 0, true);
  const XYf P = TransformXYf(centerRoi, G);
  out.Position = LocalToResultPoint(*this, state, P);
  SetPointValue("Position", out.Position);
  auto edge = [&](int i, int j) {
    // Mapping the edge as a point and a direction gives its length in the result system instead of
    // in ROI pixels.
    const Lin2f l{out.Corners[i], {out.Corners[j].x - out.Corners[i].x, out.Corners[j].y - out.Corners[i].y}};
    return LengthXYf(LocalToResultLine(*this, state, l).d);
  };
  const float e01 = edge(0, 1), e12 = edge(1, 2);
  // With edges of 40 and 120, true gives (40, 120) and false gives (120, 40).
  out.Size = sizeFromFirstEdge ? XYf{e01, e12} : XYf{e12, e01};
  SetPointValue("Size", out.Size);
  const double rad = -a * M_PI / 180;
  const Lin2f dir = TransformLin2f(Lin2f{{0, 0}, UnitXYfFromAngle(rad)}, G);
  // Measured after G and the result mapping, so the published angle can differ from a, which
  // belongs to the ROI image.
  out.Angle = static_cast<float>(AngleXYf(LocalToResultLine(*this, state, dir).d) * 180 / M_PI);
  SetFloatValue("Angle", out.Angle);
  // Angle counts only for a region: with a = 10 and Angle = 30 the child system is rotated by -20
  // degrees, for the whole picture by 10.
  const float a0 = WholePicture ? 0 : Angle;
  ChildSystem = MulM33f3(GetReferenceSystem(), InvertMatrix33(TranslationM33fXYf(P)),
                         RotationM33f((a - a0) * M_PI / 180));
  out.TextPixel = LocalToPixPoint(*this, state, P);
}

}  // namespace zyl
