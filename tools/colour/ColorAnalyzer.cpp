#include "tools/colour/ColorAnalyzer.h"

#include <stdexcept>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolMapping.h"
#include "checker/ToolViews.h"
#include "foundation/OrderedSections.h"
#include "foundation/RegionShapes.h"
#include "foundation/StrUtils.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

namespace coloranalyzer {

void TCMColorList::Assign(const TCMColorList& o) {
  if (&o == this) return;
  Clear();
  for (int i = 0; i < o.Count(); ++i) {
    const TCMColor* s = o.Get(i);
    TCMColor* c = NewColor(s->Name, s->Enabled, s->Active, s->Code, s->VisCol);
    for (int r = 0; r < s->Count(); ++r) {
      const TCMColorReference* sr = s->GetReference(r);
      TCMColorReference* d = c->NewReference(sr->Name);
      d->CopyPatch(*sr);
      d->Warning = sr->Warning;
      d->Enabled = sr->Enabled;
    }
  }
}

}  // namespace coloranalyzer

using namespace coloranalyzer;


TColorAnalyzer::~TColorAnalyzer() { FreeGrids(); }

void TColorAnalyzer::FreeGrids() {
  if (rowGrid_) kravik::_delArr(ArrState, rowGrid_);
  if (colGrid_) kravik::_delArr(ArrState, colGrid_);
  rowGrid_ = colGrid_ = nullptr;
}

void TColorAnalyzer::DefineItems() {
  TCachedResampleTool::DefineItems();
  AddFloatResult("GridCount", "Number of grid rectangles", 0, "");
  AddFloatResult("Rows", "Rows", 0, "");
  AddFloatResult("Cols", "Columns", 0, "");
  AddFloatResult("FoundColors", "Found colors", 0, "");
  AddFloatResult("BlobCount", "Blob count", 0, "");
  AddTextResult("ColorReport", "Color report");
  AddTextResult("CodeResult", "Grid code result");
  for (int k = 1; k <= kBlobResults; ++k) {
    AddTextResult(IndexedName("Color", k), IndexedName("Color", k));
    AddFloatResult(IndexedName("Code", k), IndexedName("Code", k), 0, "");
    AddFloatResult(IndexedName("ContourArea", k), IndexedName("Contour area", k), 2, "");
    AddFloatResult(IndexedName("BlobArea", k), IndexedName("Blob area", k), 2, "");
    AddFloatResult(IndexedName("HoleCount", k), IndexedName("Hole count", k), 0, "");
    AddPointResult(IndexedName("CenterOfGravity", k), IndexedName("Center of gravity", k), 2, "");
    AddFloatResult(IndexedName("AxisRatio", k), IndexedName("Axis ratio", k), 2, "");
    AddFloatResult(IndexedName("Angle", k), IndexedName("Angle", k), 2, "");
    AddFloatResult(IndexedName("Length", k), IndexedName("Length", k), 2, "");
    AddFloatResult(IndexedName("Width", k), IndexedName("Width", k), 2, "");
    AddFloatResult(IndexedName("Circularity", k), IndexedName("Circularity", k), 2, "");
  }
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("Grid", false, 0xFF0000);
  OverlayItems().AddItem("Blobs", true, 0);
  OverlayItems().AddItem("SmoothBlobs", false, 0);
  OverlayItems().AddItem("CenterOfGravity", false, 0);
  OverlayItems().AddItem("BoundingBox", false, 0);
  OverlayItems().AddItem("BlobDescription", true, 0);
}

void TColorAnalyzer::RebuildCache(bool checkRoiSize) {
  if (lastImageSize_.x <= 0 || lastImageSize_.y <= 0) return;
  FreeGrids();
  if (checkRoiSize && !(Size.x > 0 && Size.y > 0)) return;
  TRoiParams roi;
  roi.Center = Center, roi.Size = Size, roi.Angle = Angle, roi.WholeImage = WholeImage;
  TRoiGrid grid;
  if (ComputeRoiGrid(*this, ArrState, lastImageSize_, roi, true, grid)) {
    if (grid.RowGrid && grid.ColGrid) {
      kravik::_unchainArr(ArrState, grid.RowGrid);
      kravik::_unchainArr(ArrState, grid.ColGrid);
      rowGrid_ = grid.RowGrid, colGrid_ = grid.ColGrid;
    }
    roiTransform_ = grid.System;
  }
  StoreCache(lastImageSize_, WholeImage, Center, Size, Angle, GetReferenceSystem(), GetCalibration(*this), {1, 1});
}

void TColorAnalyzer::ReadConfig(IXInifile& ini, const std::string& section) {
  TCachedResampleTool::ReadConfig(ini, section);
  colors_.Clear();
  const std::string& s = section;
  auto sub = [&s](const char* n) { return SubSection(s, n); };
  Center = ReadXYfKey(ini, s, "Center", Center);
  Size = ReadXYfKey(ini, s, "Size", Size);
  PasteAngle = ini.ReadBool(s, "PasteAngle", PasteAngle);
  Angle = static_cast<float>(ini.ReadFloat(s, "Angle", Angle));
  GridSize = ReadXYfKey(ini, s, "GridSize", GridSize);
  GridCount = ReadXYiKey(ini, s, "GridCount", GridCount);
  UseCount = ini.ReadBool(s, "UseCount", UseCount);
  UsePercent = static_cast<float>(ini.ReadFloat(s, "UsePercent", UsePercent));
  Morph = ini.ReadString(s, "Morph", Morph);
  WholeImage = ini.ReadBool(s, "WholeImage", WholeImage);
  RebuildCache(true);
  CodeResult = ini.ReadBool(s, "CodeResult", CodeResult);
  CodeResultType = ini.ReadInteger(s, "CodeResultType", CodeResultType);
  ColorReport = ini.ReadBool(s, "ColorReport", ColorReport);
  Distance.ActiveMin = ini.ReadBool(sub("Distance"), "ActiveMin", Distance.ActiveMin);
  Distance.Min = ini.ReadFloat(sub("Distance"), "Min", Distance.Min);
  Distance.ActiveMax = ini.ReadBool(sub("Distance"), "ActiveMax", Distance.ActiveMax);
  Distance.Max = ini.ReadFloat(sub("Distance"), "Max", Distance.Max);
  SeparationActiveMin = ini.ReadBool(sub("Separation"), "ActiveMin", SeparationActiveMin);
  SeparationMin = ini.ReadFloat(sub("Separation"), "Min", SeparationMin);
  ReadRangeFilter(ini, sub("HoleFilter"), HoleFilter);
  ReadRangeFilter(ini, sub("ContourArea"), ContourArea);
  ReadRangeFilter(ini, sub("BlobArea"), BlobArea);
  ReadRangeFilter(ini, sub("HoleCount"), HoleCount, true);
  ReadRangeFilter(ini, sub("AxisRatio"), AxisRatio);
  ReadRangeFilter(ini, sub("Angle"), AngleFilter);
  ReadRangeFilter(ini, sub("BoxLength"), BoxLength);
  ReadRangeFilter(ini, sub("BoxWidth"), BoxWidth);
  SmoothFactor = ini.ReadInteger(sub("Circularity"), "SmoothFactor", SmoothFactor);
  ReadRangeFilter(ini, sub("Circularity"), Circularity);
  MidSepThresh = ini.ReadFloat(s, "MidSepThresh", MidSepThresh);
  CloseSepThresh = ini.ReadFloat(s, "CloseSepThresh", CloseSepThresh);
  SortOrder = ini.ReadInteger(s, "SortOrder", SortOrder);
  AscendingContourArea = ini.ReadBool(s, "AscendingContourArea", AscendingContourArea);
  AscendingX = ini.ReadBool(s, "AscendingX", AscendingX);
  AscendingY = ini.ReadBool(s, "AscendingY", AscendingY);
  DistThreshold = static_cast<float>(ini.ReadFloat(s, "DistThreshold", DistThreshold));
  VisOrder = ini.ReadBool(s, "VisOrder", VisOrder);
  VisName = ini.ReadBool(s, "VisName", VisName);
  VisCode = ini.ReadBool(s, "VisCode", VisCode);
  ActiveMaxVis = ini.ReadBool(s, "ActiveMaxVis", ActiveMaxVis);
  MaxVis = ini.ReadInteger(s, "MaxVis", MaxVis);
  ReadColorMeasure(ini, s, Measure, Measure.MeasureType);
  const std::string colorSection = sub("Color");
  std::vector<std::string> names;
  ini.ReadSections(colorSection, names);
  for (const std::string& name : names) {
    if (colors_.IndexOf(name) >= 0) continue;
    const std::string cs = SubSection(colorSection, name);
    const bool enabled = ini.ValueExists(cs, "Enabled") ? ini.ReadBool(cs, "Enabled", true) : true;
    auto color = std::make_unique<TCMColor>(name, enabled, ini.ReadBool(cs, "Active", true),
                                            ini.ReadInteger(cs, "Code", 0),
                                            static_cast<uint32_t>(ini.ReadInteger(cs, "VisCol", 0xFF0000)));
    std::vector<std::string> refs;
    ini.ReadSections(cs, refs);
    for (const std::string& rn : refs) {
      if (color->IndexOf(rn) >= 0) continue;
      const std::string rs = SubSection(cs, rn);
      auto ref = std::make_unique<TCMColorReference>(color.get(), rn);
      if (!ReadPatchBitmap(ini, rs, *ref)) continue;
      ref->Created = ini.ReadDateTime(rs, "Created", ref->Created);
      ref->Enabled = ini.ReadBool(rs, "Enabled", true);
      color->Add(std::move(ref));
    }
    colors_.Add(std::move(color));
  }
  ComputeReferenceFeatures();
}

void TColorAnalyzer::WriteConfig(IXInifile& ini, const std::string& section) {
  TCachedResampleTool::WriteConfig(ini, section);
  const std::string& s = section;
  auto sub = [&s](const char* n) { return SubSection(s, n); };
  WriteXYfKey(ini, s, "Center", Center);
  WriteXYfKey(ini, s, "Size", Size);
  ini.WriteBool(s, "PasteAngle", PasteAngle);
  ini.WriteFloat(s, "Angle", Angle);
  WriteXYfKey(ini, s, "GridSize", GridSize);
  WriteXYiKey(ini, s, "GridCount", GridCount);
  ini.WriteBool(s, "UseCount", UseCount);
  ini.WriteFloat(s, "UsePercent", UsePercent);
  ini.WriteString(s, "Morph", Morph);
  ini.WriteBool(s, "WholeImage", WholeImage);
  ini.WriteBool(s, "CodeResult", CodeResult);
  ini.WriteInteger(s, "CodeResultType", CodeResultType);
  ini.WriteBool(s, "ColorReport", ColorReport);
  ini.WriteBool(sub("Distance"), "ActiveMin", Distance.ActiveMin);
  ini.WriteFloat(sub("Distance"), "Min", Distance.Min);
  ini.WriteBool(sub("Distance"), "ActiveMax", Distance.ActiveMax);
  ini.WriteFloat(sub("Distance"), "Max", Distance.Max);
  ini.WriteBool(sub("Separation"), "ActiveMin", SeparationActiveMin);
  ini.WriteFloat(sub("Separation"), "Min", SeparationMin);
  WriteRangeFilter(ini, sub("HoleFilter"), HoleFilter);
  WriteRangeFilter(ini, sub("ContourArea"), ContourArea);
  WriteRangeFilter(ini, sub("BlobArea"), BlobArea);
  WriteRangeFilter(ini, sub("HoleCount"), HoleCount, true);
  WriteRangeFilter(ini, sub("AxisRatio"), AxisRatio);
  WriteRangeFilter(ini, sub("Angle"), AngleFilter);
  WriteRangeFilter(ini, sub("BoxLength"), BoxLength);
  WriteRangeFilter(ini, sub("BoxWidth"), BoxWidth);
  ini.WriteInteger(sub("Circularity"), "SmoothFactor", SmoothFactor);
  WriteRangeFilter(ini, sub("Circularity"), Circularity);
  ini.WriteFloat(s, "MidSepThresh", MidSepThresh);
  ini.WriteFloat(s, "CloseSepThresh", CloseSepThresh);
  ini.WriteInteger(s, "SortOrder", SortOrder);
  ini.WriteBool(s, "AscendingContourArea", AscendingContourArea);
  ini.WriteBool(s, "AscendingX", AscendingX);
  ini.WriteBool(s, "AscendingY", AscendingY);
  ini.WriteFloat(s, "DistThreshold", DistThreshold);
  ini.WriteBool(s, "VisOrder", VisOrder);
  ini.WriteBool(s, "VisName", VisName);
  ini.WriteBool(s, "VisCode", VisCode);
  ini.WriteBool(s, "ActiveMaxVis", ActiveMaxVis);
  ini.WriteInteger(s, "MaxVis", MaxVis);
  WriteColorMeasure(ini, s, Measure);
  const std::string colorSection = sub("Color");
  for (int i = 0; i < colors_.Count(); ++i) {
    const TCMColor* c = colors_.Get(i);
    const std::string cs = SubSection(colorSection, c->Name);
    ini.WriteBool(cs, "Enabled", c->Enabled);
    ini.WriteBool(cs, "Active", c->Active);
    ini.WriteInteger(cs, "Code", c->Code);
    ini.WriteInteger(cs, "VisCol", static_cast<int32_t>(c->VisCol));
    for (int r = 0; r < c->Count(); ++r) {
      const TCMColorReference* ref = c->GetReference(r);
      const std::string rs = SubSection(cs, ref->Name);
      ini.WriteDateTime(rs, "Created", ref->Created);
      ini.WriteBool(rs, "Enabled", ref->Enabled);
      WritePatchBitmap(ini, rs, *ref);
    }
    DeleteUnlistedSections(ini, cs, c->ReferenceNames());
  }
  DeleteUnlistedSections(ini, colorSection, colors_.Names());
}

void TColorAnalyzer::ComputeReferenceFeatures() {
  for (int i = 0; i < colors_.Count(); ++i) {
    TCMColor* c = colors_.Get(i);
    if (!c->Enabled) continue;
    for (int r = 0; r < c->Count(); ++r) c->GetReference(r)->ComputeFeatures(ArrState);
  }
}

void TColorAnalyzer::ColorsChanged() {
  if (OnColorsChanged) OnColorsChanged();
}

void TColorAnalyzer::DrawRoiBox(float angle) {
  if (TOverlay* o = Overlay()) {
    o->Clear();
    DrawBoxRegion(*this, Center, Size, angle);
    o->Refresh();
  }
  ClearCache();
}

bool TColorAnalyzer::TeachReference(TZylCmd& cmd) {
  const std::string colorName = cmd.GetValue("COLOR");
  const bool named = cmd.HasKey("NAME");
  const std::string refName = cmd.GetValue("NAME");
  // names taught by command are checked, so the name answers stay script literals
  if (!IsValidClassName(colorName) || (named && !IsValidClassName(refName))) {
    SetStatusText("Invalid name");
    return false;
  }
  int kind = 0;
  const XYfArr points = StrToXYfArrWithKind(cmd.GetValue("VALUE"), 0, kind);
  float cx, cy, ex, ey, angle = 0;
  const bool rect = PasteAngle ? PolygonToRotatedRectangle(points, cx, cy, ex, ey, angle)
                               : PolygonToRectangle(points, cx, cy, ex, ey);
  TBitmap* bitmap = rect ? GetImageBitmap(*this) : nullptr;
  if (!bitmap) return false;
  kravik::ArrState state = ArrState;
  bool done = false;
  kravik::_newArrChain(state);
  void* image = BitmapToArray(state, bitmap);
  TRoiParams roi;
  roi.Center = {cx, cy}, roi.Size = {ex, ey}, roi.Angle = angle;
  float scale = 1;
  M33f system = IdentityM33f;
  void* cut = image ? ExtractRoiImage(*this, state, image, 0, nullptr, nullptr, roi, scale, system) : nullptr;
  if (kravik::isMatr(cut) && kravik::arrType(cut) == kravik::t::RGB) {
    TCMColor* color = colors_.Find(colorName);
    if (!color) {
      int32_t code = 0;
      if (!TryStrToInt(cmd.GetValue("CODE"), code)) code = 0;
      color = colors_.NewColor(colorName, true, true, code, 0xFF0000);
    }
    const std::string name = named ? refName : color->NextReferenceName();
    TCMColorReference* ref = color->Find(name);
    if (!ref) ref = color->NewReference(name);
    ref->SetPixels(cut);
    DrawPickRect(*this, LocalToPixXYfArr(*this, state, RotatedRectanglePolygon(cx, cy, ex, ey, angle)));
    done = true;
  }
  if (cut && cut != image) kravik::_delArr(state, cut);
  kravik::_deleteUnkept(state, 1);
  if (done) {
    ComputeReferenceFeatures();
    ColorsChanged();
  }
  return done;
}

bool TColorAnalyzer::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  if (IsSetRoiCmd(cmd) && OnPasteRoi) {
    OnPasteRoi();
    return true;
  }
  float x, y, a;
  if (GetSetCenter(cmd, x, y, a)) {
    Center = {x, y}, Angle = a;
    return true;
  }
  if (ReplyCenter(cmd, Center.x, Center.y, Angle, answer)) return true;
  float cx = Center.x, cy = Center.y, ex = Size.x, ey = Size.y;
  if ((!WholeImage && !PasteAngle && GetSetRoiBox(cmd, cx, cy, ex, ey)) || GetSetRoiPoint(cmd, cx, cy)) {
    Center = {cx, cy}, Size = {ex, ey};
    DrawRoiBox(0);
    return true;
  }
  if (!WholeImage && PasteAngle && GetSetRoiRotatedBox(cmd, cx, cy, ex, ey, a)) {
    Center = {cx, cy}, Size = {ex, ey}, Angle = a;
    DrawRoiBox(Angle);
    return true;
  }
  if (!WholeImage && (PasteAngle ? ReplyRoiRotatedBox(cmd, Center.x, Center.y, Size.x, Size.y, Angle, answer)
                                 : ReplyRoiBox(cmd, Center.x, Center.y, Size.x, Size.y, answer)))
    return true;
  if (cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "REFERENCE") && cmd.HasKey("COLOR") && cmd.HasKey("VALUE") &&
      TeachReference(cmd))
    return true;
  if (ColorListCommand(cmd, colors_, answer, OnColorsChanged)) return true;
  return TCachedResampleTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
