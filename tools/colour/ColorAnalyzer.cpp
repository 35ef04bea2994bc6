/*
 * Declares the results and overlay items of a colour grid tool, moves its settings to and from a
 * configuration section, and handles text commands that place the region, teach references or work
 * on the colour list. Reading a configuration and teaching a reference both recompute the
 * reference features, which a run then compares with every grid cell. Commands pass through a
 * fixed chain of handlers in which the first to accept one ends the search, with the base class
 * last.
 */
#include "tools/colour/ColorAnalyzer.h"

#include <stdexcept>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/RoiExtraction.h"
#include "checker/ToolClipboard.h"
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

using namespace coloranalyzer;

void TColorAnalyzer::DefineItems() {
  TRegionGridTool::DefineItems();
  AddFloatResult("GridCount", "Number of grid rectangles", 0, "");
  AddFloatResult("Rows", "Rows", 0, "");
  AddFloatResult("Cols", "Columns", 0, "");
  AddFloatResult("FoundColors", "Found colors", 0, "");
  AddFloatResult("BlobCount", "Blob count", 0, "");
  AddTextResult("ColorReport", "Color report");
  AddTextResult("CodeResult", "Grid code result");
  // Numbering starts at 1 and ends at kBlobResults, the same range a run fills. With 20 accepted
  // blobs, the last four appear in BlobCount and Blobs() but have no numbered results.
  for (int k = 1; k <= kBlobResults; ++k) {
    AddTextResult(IndexedName("Color", k), IndexedName("Color", k));
    DeclareBlobShapeResults(*this, k);
  }
  // The run asks for visibility by these names, so a renamed item must be renamed there as well.
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("Grid", false, 0xFF0000);
  OverlayItems().AddItem("Blobs", true, 0);
  OverlayItems().AddItem("SmoothBlobs", false, 0);
  OverlayItems().AddItem("CenterOfGravity", false, 0);
  OverlayItems().AddItem("BoundingBox", false, 0);
  OverlayItems().AddItem("BlobDescription", true, 0);
}

// Each setting read directly here passes its current value as the default, so a missing key leaves
// that setting unchanged instead of resetting it to the value in the class declaration.
void TColorAnalyzer::ReadConfig(IXInifile& ini, const std::string& section) {
  TRegionGridTool::ReadConfig(ini, section);
  // The colours are a list rather than single keys, so the old ones are dropped before the stored
  // ones are read.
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
  // Comes after centre, size, angle and WholeImage have been read, so that the rebuild works with
  // the new region instead of the previous one.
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
  // The filters are passed by position and carry no name, so this order must stay equal to the one
  // in WriteConfig.
  ReadBlobFilterSections(ini, s, {&HoleFilter, &ContourArea, &BlobArea, &HoleCount, &AxisRatio, &AngleFilter, &BoxLength, &BoxWidth});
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
  colors_.Read(ini, sub("Color"));
  // Has to follow the reading of the colours, because the features are computed from the
  // references just loaded.
  ComputeReferenceFeatures();
}

// Mirrors ReadConfig key by key; a key or subsection changed on one side alone would no longer be
// restored.
void TColorAnalyzer::WriteConfig(IXInifile& ini, const std::string& section) {
  TRegionGridTool::WriteConfig(ini, section);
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
  WriteBlobFilterSections(ini, s, {&HoleFilter, &ContourArea, &BlobArea, &HoleCount, &AxisRatio, &AngleFilter, &BoxLength, &BoxWidth});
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
  colors_.Write(ini, sub("Color"));
}

void TColorAnalyzer::ComputeReferenceFeatures() {
  for (int i = 0; i < colors_.Count(); ++i) {
    TCMColor* c = colors_.Get(i);
    // A disabled colour is passed over, so its references keep whatever features they already had.
    if (!c->Enabled) continue;
    for (int r = 0; r < c->Count(); ++r) c->GetReference(r)->ComputeFeatures(ArrState);
  }
}

void TColorAnalyzer::ColorsChanged() {
  if (OnColorsChanged) OnColorsChanged();
}

// On failure it returns before the clipboard text, the features or the frame are touched. On
// success the features are recomputed before the callback, so a listener already finds them up to
// date.
bool TColorAnalyzer::TeachReference(TZylCmd& cmd) {
  if (!TeachSwitchedReference(*this, cmd, "COLOR", PasteAngle, false, true, colors_, 0xFF0000)) return false;
  ClipboardText().SetText("");
  ComputeReferenceFeatures();
  ColorsChanged();
  return true;
}

bool TColorAnalyzer::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  // The callback is set while a configuration frame is open. Without it, the command continues to
  // the handlers below, which work on the region directly.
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
  // Starting from the current values lets a command that gives just a point keep the size: with
  // size 100 by 50, moving the centre to 30, 40 leaves 100 by 50.
  float cx = Center.x, cy = Center.y, ex = Size.x, ey = Size.y;
  // A plain box is accepted only for an unrotated partial region, while a point is accepted in any
  // mode. The box form is tried first.
  if ((!WholeImage && !PasteAngle && GetSetRoiBox(cmd, cx, cy, ex, ey)) || GetSetRoiPoint(cmd, cx, cy)) {
    Center = {cx, cy}, Size = {ex, ey};
    DrawRegionBox(0);
    return true;
  }
  // The rotated counterpart, reached only with PasteAngle set; it supplies the angle along with
  // the box.
  if (!WholeImage && PasteAngle && GetSetRoiRotatedBox(cmd, cx, cy, ex, ey, a)) {
    Center = {cx, cy}, Size = {ex, ey}, Angle = a;
    DrawRegionBox(Angle);
    return true;
  }
  // The reply takes the form that the current mode accepts for setting. For the whole image there
  // is no box to report, so the query moves on.
  if (!WholeImage && (PasteAngle ? ReplyRoiRotatedBox(cmd, Center.x, Center.y, Size.x, Size.y, Angle, answer)
                                 : ReplyRoiBox(cmd, Center.x, Center.y, Size.x, Size.y, answer)))
    return true;
  // Teaching stands last in the condition because it changes the colours; it starts only when all
  // keys are present. If it fails, the command is still offered to the list and the base class.
  if (cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "REFERENCE") && cmd.HasKey("COLOR") && cmd.HasKey("VALUE") &&
      TeachReference(cmd))
    return true;
  // The callback is handed over because this path does not go through ColorsChanged.
  if (ColorListCommand(cmd, colors_, answer, OnColorsChanged)) return true;
  return TRegionGridTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
