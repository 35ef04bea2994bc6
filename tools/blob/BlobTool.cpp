/*
 * Keeps the settings of a blob tool with an upright rectangular region, loads and stores them, and
 * hands them to the base class for the scan. Either threshold bound can be a fixed number or a
 * link to a result item, found by name on loading and read afresh whenever the scan settings are
 * built. The links are plain pointers, so DependsOn reports the tools they come from and
 * ForgetItems clears them when items go away. Points hold the row in x and the column in y, so
 * Height runs along x and Width along y.
 */
#include "tools/blob/BlobTool.h"

#include <algorithm>

#include "checker/Checker.h"
#include "foundation/NamedValues.h"
#include "foundation/SectionPath.h"
#include "foundation/XInifile.h"

namespace zyl {

void TBlobTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  DefineBlobResults();
  DefineBlobOverlayItems();
}

// A link takes precedence over the stored number. The number is kept, so it applies again once the
// link is cleared.
float TBlobTool::MinValue() const { return MinLink ? static_cast<float>(MinLink->Value()) : ThresholdMin; }
float TBlobTool::MaxValue() const { return MaxLink ? static_cast<float>(MaxLink->Value()) : ThresholdMax; }

void TBlobTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  const std::string roi = JoinSectionPath({section, "ROI"});
  const std::string threshold = JoinSectionPath({section, "Threshold"});
  const std::string range = JoinSectionPath({section, "Range"});
  // A region given by Row and Col is read as integers and its section erased. The reads further
  // down then find no keys and fall back on the fields just set.
  if (store.ValueExists(roi, "Row")) {
    Corner = {static_cast<float>(store.ReadInteger(roi, "Row", 0)), static_cast<float>(store.ReadInteger(roi, "Col", 0))};
    Width = static_cast<float>(store.ReadInteger(roi, "Width", 0));
    Height = static_cast<float>(store.ReadInteger(roi, "Height", 0));
    store.EraseSection(roi);
  }
  // WriteConfig stores ActiveSobel every time, so a section without it was not written there, and
  // its thresholds are read as integers. The check must come before the section's other values are
  // read.
  if (!store.ValueExists(section, "ActiveSobel") && store.ValueExists(threshold, "Min")) {
    ThresholdMin = static_cast<float>(store.ReadInteger(threshold, "Min", 0));
    ThresholdMax = static_cast<float>(store.ReadInteger(threshold, "Max", 0));
    store.EraseSection(threshold);
  }
  // From here on each field is its own default, so a missing key leaves the present setting
  // unchanged.
  Corner.x = static_cast<float>(store.ReadFloat(roi, "X", Corner.x));
  Corner.y = static_cast<float>(store.ReadFloat(roi, "Y", Corner.y));
  Width = static_cast<float>(store.ReadFloat(roi, "Width", Width));
  Height = static_cast<float>(store.ReadFloat(roi, "Height", Height));
  ThresholdMin = static_cast<float>(store.ReadFloat(threshold, "Min", ThresholdMin));
  ThresholdMax = static_cast<float>(store.ReadFloat(threshold, "Max", ThresholdMax));
  // A missing key looks up the present item again by its full name, while an empty text removes
  // the link. WriteConfig writes an empty text for a bound without a link, so that state survives
  // saving and loading.
  auto link = [&](const char* key, TVectorItem* current) -> TVectorItem* {
    const std::string text = store.ReadString(threshold, key, current ? current->GetFullName() : "");
    return text.empty() ? nullptr : Checker().FindResultItem(text);
  };
  MinLink = link("MinParam", MinLink);
  MaxLink = link("MaxParam", MaxLink);
  ActiveMin = store.ReadBool(range, "ActiveMin", ActiveMin);
  ActiveMax = store.ReadBool(range, "ActiveMax", ActiveMax);
  RangeMin = static_cast<float>(store.ReadFloat(range, "Min", RangeMin));
  RangeMax = static_cast<float>(store.ReadFloat(range, "Max", RangeMax));
  SmoothFactor = store.ReadInteger(section, "SmoothFactor", SmoothFactor);
  Morph = store.ReadString(section, "Morph", Morph);
  ActiveSobel = store.ReadBool(section, "ActiveSobel", ActiveSobel);
}

void TBlobTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  const std::string roi = JoinSectionPath({section, "ROI"});
  const std::string threshold = JoinSectionPath({section, "Threshold"});
  const std::string range = JoinSectionPath({section, "Range"});
  store.WriteFloat(roi, "X", Corner.x);
  store.WriteFloat(roi, "Y", Corner.y);
  store.WriteFloat(roi, "Width", Width);
  store.WriteFloat(roi, "Height", Height);
  store.WriteFloat(threshold, "Min", ThresholdMin);
  store.WriteFloat(threshold, "Max", ThresholdMax);
  store.WriteString(threshold, "MinParam", MinLink ? MinLink->GetFullName() : "");
  store.WriteString(threshold, "MaxParam", MaxLink ? MaxLink->GetFullName() : "");
  store.WriteBool(range, "ActiveMin", ActiveMin);
  store.WriteBool(range, "ActiveMax", ActiveMax);
  store.WriteFloat(range, "Min", RangeMin);
  store.WriteFloat(range, "Max", RangeMax);
  store.WriteInteger(section, "SmoothFactor", SmoothFactor);
  store.WriteString(section, "Morph", Morph);
  // This key also tells ReadConfig which form the thresholds have. Without it they would be read
  // as integers and their section erased, links included.
  store.WriteBool(section, "ActiveSobel", ActiveSobel);
}

bool TBlobTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TRectBlobTool::DependsOn(tool)) return true;
  // A linked bound needs the other tool's result, so either link makes this tool depend on the
  // item's owner.
  return tool && ((MinLink && TChecker::ToolOfItem(MinLink) == tool) || (MaxLink && TChecker::ToolOfItem(MaxLink) == tool));
}

void TBlobTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TRectBlobTool::ForgetItems(items);
  for (const TVectorItem* i : items) {
    // Both links are compared separately, because one item may serve as both bounds. A cleared
    // bound falls back to its stored number.
    if (i == MinLink) MinLink = nullptr;
    if (i == MaxLink) MaxLink = nullptr;
  }
}

TRectBlobTool::TScanSettings TBlobTool::ScanSettings() const {
  TScanSettings s;
  s.Min = MinValue();
  s.Max = MaxValue();
  // A value equal to Max lies outside the window.
  s.MaxInclusive = false;
  s.Sobel = ActiveSobel;
  s.ActiveMin = ActiveMin;
  s.ActiveMax = ActiveMax;
  s.RangeMin = RangeMin;
  s.RangeMax = RangeMax;
  s.SmoothFactor = SmoothFactor;
  s.Morph = Morph;
  return s;
}

std::vector<XYf> TBlobTool::RoiPolygon() const {
  const XYf c = Corner;
  // Corner (10, 20) with Height 5 and Width 8 gives (10, 20), (15, 20), (15, 28) and (10, 28).
  return {{c.x, c.y}, {c.x + Height, c.y}, {c.x + Height, c.y + Width}, {c.x, c.y + Width}};
}

bool TBlobTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  const XYf size{Height, Width};
  const XYf center{Corner.x + Height / 2, Corner.y + Width / 2};
  XYf c, z;
  bool changed = false;
  // The command works with centre and size, while the tool stores a corner. A new centre (50, 40)
  // with size (20, 10) puts Corner at (40, 35). A region command that changes nothing is still
  // answered here and does not reach the base class.
  if (RoiBoxCommand(cmd, answer, center, size, c, z, changed)) {
    if (changed) {
      Height = z.x;
      Width = z.y;
      Corner = {c.x - z.x / 2, c.y - z.y / 2};
      DrawRoiBox(c, z);
    }
    return true;
  }
  return TRectBlobTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
