/*
 * Defines a blob tool's parameters, loads and stores them, and turns them into scan settings, a
 * region polygon and command replies. DefineItems has to run first, since the other methods work
 * on the parameter objects it creates. ReadConfig converts older layouts into constants before the
 * general parameter read, while scans and the polygon take current values. The region is kept as
 * centre and size, x along rows and y along columns.
 */
#include "tools/blob/Blob1.h"

#include "checker/RoiCommands.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"

namespace zyl {

void TBlob1::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  DefineBlobResults();
  Center = AddDynXYf(XYf{100, 100}, "Center", true);
  Size = AddDynXYf(XYf{100, 100}, "Size", true);
  ThresholdMin = AddDynFloatLinked("Threshold.Min", "Threshold.MinParam", 100);
  ThresholdMax = AddDynFloatLinked("Threshold.Max", "Threshold.MaxParam", 256);
  MaxInclusive = AddDynBool(true, "MaxInclusive");
  ActiveMin = AddDynBool(false, "Range.ActiveMin");
  ActiveMax = AddDynBool(false, "Range.ActiveMax");
  RangeMin = AddDynFloat("Range.Min", true, 0);
  RangeMax = AddDynFloat("Range.Max", true, 1000);
  SmoothFactor = AddDynInt(0, "SmoothFactor", true);
  Morph = AddDynString("", "Morph", true);
  ActiveSobel = AddDynBool(false, "ActiveSobel");
  FailIfNone = AddDynBool(false, "FailIfNone");
  DefineBlobOverlayItems();
}

void TBlob1::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string roi = JoinSectionPath({section, "ROI"});
  if (store.ValueExists(roi, "Row")) {
    // the oldest form: integer row, column, width and height
    const float h = static_cast<float>(store.ReadInteger(roi, "Height", 0));
    const float w = static_cast<float>(store.ReadInteger(roi, "Width", 0));
    Size->X->Constant = h;
    Size->Y->Constant = w;
    // Row and Col give the corner, so half the size is added. h is a float, so an odd height keeps
    // its half: Row 10 and Height 5 give a centre x of 12.5.
    Center->X->Constant = h / 2 + static_cast<float>(store.ReadInteger(roi, "Row", 0));
    Center->Y->Constant = w / 2 + static_cast<float>(store.ReadInteger(roi, "Col", 0));
    // This changes the caller's store: once converted, the old keys are gone and a second read
    // takes neither branch.
    store.EraseSection(roi);
  } else if (store.ValueExists(roi, "X")) {
    // the corner form
    const float x = static_cast<float>(store.ReadFloat(roi, "X", 50));
    const float y = static_cast<float>(store.ReadFloat(roi, "Y", 50));
    const float h = static_cast<float>(store.ReadFloat(roi, "Height", 100));
    const float w = static_cast<float>(store.ReadFloat(roi, "Width", 100));
    Size->X->Constant = h;
    Size->Y->Constant = w;
    Center->X->Constant = x + h / 2;
    Center->Y->Constant = y + w / 2;
    store.EraseSection(roi);
  }
  const std::string threshold = JoinSectionPath({section, "Threshold"});
  // A missing ActiveSobel key marks the older form with integer thresholds; when the key is
  // present, the thresholds are left to ReadDynParams.
  if (!store.ValueExists(section, "ActiveSobel") && store.ValueExists(threshold, "Min")) {
    ThresholdMin->Constant = static_cast<float>(store.ReadInteger(threshold, "Min", 0));
    ThresholdMax->Constant = static_cast<float>(store.ReadInteger(threshold, "Max", 0));
    store.EraseSection(threshold);
  }
  // Without the key the flag becomes false, although DefineItems starts it at true, so stores that
  // lack it differ from a new tool.
  if (!store.ValueExists(section, "MaxInclusive")) MaxInclusive->Constant = false;
  ReadDynParams(store, section);
}

void TBlob1::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
}

TRectBlobTool::TScanSettings TBlob1::ScanSettings() const {
  TScanSettings s;
  s.Min = ThresholdMin->Value();
  s.Max = ThresholdMax->Value();
  s.MaxInclusive = MaxInclusive->Value();
  s.Sobel = ActiveSobel->Value();
  s.ActiveMin = ActiveMin->Value();
  s.ActiveMax = ActiveMax->Value();
  s.RangeMin = RangeMin->Value();
  s.RangeMax = RangeMax->Value();
  s.SmoothFactor = SmoothFactor->Value();
  s.Morph = Morph->Value();
  return s;
}

std::vector<XYf> TBlob1::RoiPolygon() const {
  const XYf c = Center->Value(), z = Size->Value();
  // The corners run around the box: centre (100, 100) with size (100, 100) gives (50, 50), (150,
  // 50), (150, 150), (50, 150).
  return {{c.x - 0.5f * z.x, c.y - 0.5f * z.y}, {c.x + 0.5f * z.x, c.y - 0.5f * z.y},
          {c.x + 0.5f * z.x, c.y + 0.5f * z.y}, {c.x - 0.5f * z.x, c.y + 0.5f * z.y}};
}

bool TBlob1::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  XYf c, z;
  bool changed = false;
  // A handled command returns true even if nothing changed; only a changed box is stored and
  // redrawn.
  if (RoiBoxCommand(cmd, answer, Center->Value(), Size->Value(), c, z, changed)) {
    if (changed) {
      Center->X->Constant = c.x;
      Center->Y->Constant = c.y;
      Size->X->Constant = z.x;
      Size->Y->Constant = z.y;
      DrawRoiBox(c, z);
    }
    return true;
  }
  // A set-centre command ends here even when it fails, whereas an unanswered centre query falls
  // through to the base class.
  if (IsSetCenterCmd(cmd)) return SetDynCenterPoint(cmd, *Center->X, *Center->Y);
  if (ReplyDynCenterPoint(cmd, *Center->X, *Center->Y, answer)) return true;
  return TRectBlobTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
