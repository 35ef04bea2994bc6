/*
 * Measures saw marks on a wafer by packing the tool's settings into a parameter tree, passing it
 * to arrtools::findWaferSawMarks and publishing the numbers and overlays that come back. The wafer
 * size is no setting: it is taken at run time from a result item that another tool owns.
 * DefineItems must run first, because it creates the results that Measure fills by name and the
 * placeholder that SizeItem points to until a real size is chosen. Execute checks the
 * preconditions and leaves the library work to Measure. The library's jump heights, amplitude and
 * profile are multiplied by 1000 to give mikron.
 */
#include "tools/edge/WaferSawMarkTool.h"

#include <string>

#include "checker/Checker.h"
#include "checker/ToolMapping.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "platform/arrtools/ArrToolsSawMarks.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

// Registers results and overlays by name only. Measure builds the same names again from strings,
// so a renamed entry has to be changed in both places.
void TWaferSawMarkTool::DefineItems() {
  TEdgeLibraryTool::DefineItems();
  // The tool's own text result doubles as the "no size chosen" marker: OwnSizeItem recognises it
  // by its owner, and Execute then refuses to run.
  SizeItem = AddTextResult("SurfaceProfile", "SurfaceProfile");
  // One set of three results per jump window. The first window has no number in its result names,
  // while the library's names for it end in 1.
  for (const char* k : {"", "2", "3"}) {
    const std::string d = k;
    AddFloatResult("EdgeJumpMax" + d, "Largest jump on edge" + d, 0, "mikron");
    AddFloatResult("CentralJumpMax" + d, "Largest center jump" + d, 0, "mikron");
    AddFloatResult("JumpCount" + d, "No. of steps above threshold" + d, 0, "");
  }
  AddFloatResult("SawMarkAmplitude", "Sawmark amplitude", 0, "mikron");
  AddFloatResult("MaxRMS", "Largest line-RMS", 3, "mm");
  AddFloatResult("BadProfilePoints", "Profile points missing", 0, "");
  AddFloatResult("BadProfileSegment", "Largest missing profile segment", 0, "");
  AddFloatResult("BadShadePoints", "Shadow points missing", 0, "");
  AddFloatResult("Accepted", "Analysis OK", 0, "Bool");
  const TItemColor def = DefaultOverlayColor();
  for (const char* item : {"ROIs", "shadePoints", "surfaceProfileOverlay", "edgeJumpMaxLine1", "centralJumpMaxLine1", "edgeJumpMaxLine2",
                           "centralJumpMaxLine2", "edgeJumpMaxLine3", "centralJumpMaxLine3"})
    OverlayItems().AddItem(item, true, def);
  TrackItem(SizeItem);
}

// A null SizeItem counts as the tool's own, so a false answer also guarantees that the pointer can
// be used.
bool TWaferSawMarkTool::OwnSizeItem() const { return !SizeItem || TChecker::ToolOfItem(SizeItem) == this; }

// Each numeric setting is read with the member's present value as the default, so a missing key
// leaves that member as it was.
void TWaferSawMarkTool::ReadConfig(IXInifile& store, const std::string& section) {
  TEdgeLibraryTool::ReadConfig(store, section);
  const std::string& s = section;
  ConfCenter = ReadXYfKey(store, s, "ConfCenter", ConfCenter);
  const std::string sizeTool = store.ReadString(s, "SizeTool", "Value");
  const std::string sizeParam = store.ReadString(s, "SizeParam", "Value");
  // The size item is looked up as "tool.parameter", so the tool that owns it must already be known
  // to the checker when this section is read.
  SizeItem = Checker().FindResultItem(sizeTool + "." + sizeParam);
  if (!SizeItem) {
    ReportError("Configuration error, parameter " + sizeParam + " not found");
    // Falling back to the own result keeps SizeItem in its "not chosen" state, so after a failed
    // lookup Execute stops with a status text instead of measuring with a wrong size.
    SizeItem = Results().FindItem("SurfaceProfile");
  }
  auto i = [&](const char* key, int& v) { v = store.ReadInteger(s, key, v); };
  auto f = [&](const char* key, float& v) { v = static_cast<float>(store.ReadFloat(s, key, v)); };
  i("LineGroups", LineGroups);
  i("GroupLines", GroupLines);
  f("FirstLineX1", FirstLineX1);
  f("FirstLineY1", FirstLineY1);
  f("FirstLineX2", FirstLineX2);
  f("FirstLineY2", FirstLineY2);
  f("LineGroupStep", LineGroupStep);
  f("LineStep", LineStep);
  f("LampDist", LampDist);
  f("IgnoreMargin", IgnoreMargin);
  f("EdgeMargin", EdgeMargin);
  f("LampHeight", LampHeight);
  f("Threshold", Threshold);
  i("MinValidLines", MinValidLines);
  // The key of the first window carries no number; WriteConfig uses the same three keys.
  f("JumpWidth", JumpWidth[0]);
  f("JumpWidth2", JumpWidth[1]);
  f("JumpWidth3", JumpWidth[2]);
  f("SurfaceProfileOverlayGain", SurfaceProfileOverlayGain);
  f("SurfaceProfileOverlayPosition", SurfaceProfileOverlayPosition);
  i("Filter", Filter);
  i("NotchFilter", NotchFilter);
  f("NotchFactor", NotchFactor);
  i("NotchType", NotchType);
  f("ShadeWidMin", ShadeWidMin);
  f("ShadeWidMax", ShadeWidMax);
  f("ShadeAssym", ShadeAssym);
  f("AngleMax", AngleMax);
  f("SegGoodness", SegGoodness);
  f("JumpCountThreshold", JumpCountThreshold);
}

// Keys must stay the same as in ReadConfig, since a key that differs would be read back as missing
// and silently leave the old value.
void TWaferSawMarkTool::WriteConfig(IXInifile& store, const std::string& section) {
  TEdgeLibraryTool::WriteConfig(store, section);
  const std::string& s = section;
  WriteXYfKey(store, s, "ConfCenter", ConfCenter);
  const TCustomCheckerTool* owner = SizeItem ? TChecker::ToolOfItem(SizeItem) : nullptr;
  // The pointer is stored as two names, owner and item, which ReadConfig joins with a dot to find
  // the item again.
  store.WriteString(s, "SizeTool", owner ? owner->GetName() : "");
  store.WriteString(s, "SizeParam", SizeItem ? SizeItem->Name() : "");
  for (auto [key, v] : {std::pair{"LineGroups", LineGroups}, {"GroupLines", GroupLines}}) store.WriteInteger(s, key, v);
  for (auto [key, v] : {std::pair{"FirstLineX1", FirstLineX1}, {"FirstLineY1", FirstLineY1}, {"FirstLineX2", FirstLineX2},
                        {"FirstLineY2", FirstLineY2}, {"LineGroupStep", LineGroupStep}, {"LineStep", LineStep}, {"LampDist", LampDist},
                        {"IgnoreMargin", IgnoreMargin}, {"EdgeMargin", EdgeMargin}, {"LampHeight", LampHeight}, {"Threshold", Threshold}})
    store.WriteFloat(s, key, v);
  store.WriteInteger(s, "MinValidLines", MinValidLines);
  store.WriteFloat(s, "JumpWidth", JumpWidth[0]);
  store.WriteFloat(s, "JumpWidth2", JumpWidth[1]);
  store.WriteFloat(s, "JumpWidth3", JumpWidth[2]);
  store.WriteFloat(s, "SurfaceProfileOverlayGain", SurfaceProfileOverlayGain);
  store.WriteFloat(s, "SurfaceProfileOverlayPosition", SurfaceProfileOverlayPosition);
  store.WriteInteger(s, "Filter", Filter);
  store.WriteInteger(s, "NotchFilter", NotchFilter);
  store.WriteFloat(s, "NotchFactor", NotchFactor);
  store.WriteInteger(s, "NotchType", NotchType);
  for (auto [key, v] : {std::pair{"ShadeWidMin", ShadeWidMin}, {"ShadeWidMax", ShadeWidMax}, {"ShadeAssym", ShadeAssym},
                        {"AngleMax", AngleMax}, {"SegGoodness", SegGoodness}, {"JumpCountThreshold", JumpCountThreshold}})
    store.WriteFloat(s, key, v);
}

bool TWaferSawMarkTool::Execute(void* image) {
  // Cleared before the checks, so that an early return can't leave the validity of a previous run
  // standing.
  ReferenceValid = false;
  // a text result is no size: the size must be a number of an earlier tool
  if (OwnSizeItem()) {
    SetStatusText("No wafer size result chosen");
    return false;
  }
  TCustomCheckerTool* owner = TChecker::ToolOfItem(SizeItem);
  // The size is used only if its owner has a valid reference or has reached the Executed state;
  // otherwise the item could hold a value that doesn't belong to this run.
  if (!owner || !(owner->ReferenceValid || owner->State() == toolstate::Executed)) return false;
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  const double size = Checker().GetItemValue(SizeItem);
  // The size is captured by value, and Measure gets the image that the frame hands to the
  // callback.
  const bool valid = RunLibraryFrame(image, [this, size](void* img) { return Measure(img, size); });
  // Set after the run whatever its outcome, so a failed measurement shows as 0.
  SetFloatValue("Accepted", valid ? 1 : 0);
  return valid;
}

// Works in three stages: build the parameters, draw the overlays, then read all the results before
// publishing the first. It returns false if the library gives no tree or an expected result is
// missing or unreadable.
bool TWaferSawMarkTool::Measure(void* image, double waferSize) {
  kravik::ArrState state = this->ArrState;
  TParamTree params(state);
  // Counts and modes are clamped at 0 before the unsigned cast, as -1 would otherwise become
  // 4294967295. Percentages become fractions, so a SegGoodness of 60 is passed as 0.6, and the
  // jump count threshold is divided by 1000, so 15 becomes 0.015, the reverse of the scaling
  // applied to the jump heights below.
  params.Image(image)
      .Calibration(GetCalibration(*this))
      .Matrix("pinWaf", GetReferenceSystem())
      .Float("waferSize", waferSize)
      .Points("center", {ConfCenter})
      .UInt("nLineGroups", static_cast<uint32_t>(std::max(0, LineGroups)))
      .UInt("nGroupLines", static_cast<uint32_t>(std::max(0, GroupLines)))
      .Points("firstLine", {XYf{FirstLineX1, FirstLineY1}, XYf{FirstLineX2, FirstLineY2}})
      .Float("lineGroupStep", LineGroupStep)
      .Float("lineStep", LineStep)
      .Float("lampHeight", LampHeight)
      .Float("lampDist", LampDist)
      .Float("ignoreMargin", IgnoreMargin)
      .Float("edgeMargin", EdgeMargin)
      .Float("threshold", Threshold)
      .UInt("minValidLines", static_cast<uint32_t>(std::max(0, MinValidLines)))
      .Floats("jumpWidth", {JumpWidth[0], JumpWidth[1], JumpWidth[2]})
      .Float("surfaceProfileOverlayGain", SurfaceProfileOverlayGain)
      .Float("surfaceProfileOverlayPosition", SurfaceProfileOverlayPosition)
      .UInt("profileFilter", static_cast<uint32_t>(std::max(0, Filter)))
      .UInt("notchFilter", static_cast<uint32_t>(std::max(0, NotchFilter)))
      .Float("notchFactor", NotchFactor)
      .UInt("notchType", static_cast<uint32_t>(std::max(0, NotchType)))
      .Float("shadeWidMin", ShadeWidMin)
      .Float("shadeWidMax", ShadeWidMax)
      .Float("shadeSkewMax", ShadeAssym / 100.0)
      .Float("shadeAngleMax", edge::Rad(AngleMax))
      .Float("segmentGoodFraction", SegGoodness / 100.0)
      .Float("jumpCountThreshold", JumpCountThreshold / 1000.0);
  void* tree = params.Build();
  // A failed build skips the library call, and the null check below then covers both failures.
  if (tree) tree = arrtools::findWaferSawMarks(state, tree);
  if (!tree) return false;
  DrawChild(tree, "ROIs", 2, 1, 0, 1, true);
  DrawChild(tree, "shadePoints", 5, 1, 1, 1, true);
  DrawChild(tree, "surfaceProfileOverlay", 0, 1, 0, 1, false);
  // Windows of zero width get no jump lines; with the default widths 0.7, 0 and 0 only the first
  // window is drawn. Their numbers are still read below, so the library has to deliver them for
  // all three windows.
  for (int k = 0; k < 3; ++k)
    if (JumpWidth[k] > 0) {
      DrawChild(tree, "edgeJumpMaxLine" + std::to_string(k + 1), 5, 1, 7, 1, true);
      DrawChild(tree, "centralJumpMaxLine" + std::to_string(k + 1), 5, 1, 7, 1, true);
    }
  // The order is a contract with the indices below: 0 to 2 edge jumps, 3 to 5 central jumps, 6 to
  // 8 counts, then the single values. Inserting a name shifts v and the special index 13.
  const char* names[] = {"edgeJumpMax1", "edgeJumpMax2", "edgeJumpMax3", "centralJumpMax1", "centralJumpMax2", "centralJumpMax3",
                         "jumpCount1", "jumpCount2", "jumpCount3", "sawMarkAmplitude", "maxRMS", "badProfilePoints",
                         "badProfileSegment", "surfaceProfile", "badShadePoints"};
  double v[15];
  void* profile = nullptr;
  for (int i = 0; i < 15; ++i) {
    void* c = Child(tree, names[i], 1);
    // Entry 13 is the profile, a float array rather than a number, so only its element type is
    // checked and v[13] stays unset and must not be read. Leaving here publishes no numbers,
    // though the overlays are already drawn.
    if (!c || (i == 13 ? ArrElemType(c) != kravik::t::Float : !NumberAt(c, 0, v[i]))) return false;
    if (i == 13) profile = c;
  }
  const char* suffix[] = {"", "2", "3"};
  for (int k = 0; k < 3; ++k) {
    // For k = 1 this takes v[1], v[4] and v[7] into the results ending in 2; a height of 0.012 is
    // shown as 12 mikron, while counts stay unscaled.
    SetFloatValue(std::string("EdgeJumpMax") + suffix[k], v[k] * 1000);
    SetFloatValue(std::string("CentralJumpMax") + suffix[k], v[3 + k] * 1000);
    SetFloatValue(std::string("JumpCount") + suffix[k], v[6 + k]);
  }
  SetFloatValue("SawMarkAmplitude", v[9] * 1000);
  // Not scaled, as this result is declared in mm, unlike the amplitude above.
  SetFloatValue("MaxRMS", v[10]);
  SetFloatValue("BadProfilePoints", v[11]);
  SetFloatValue("BadProfileSegment", v[12]);
  SetFloatValue("BadShadePoints", v[14]);
  std::string text;
  for (int i = 0; i < VecLength(profile); ++i) {
    if (i) text += ";";
    // Three significant digits per point, separated by semicolons: 0.001 and 0.0123456 give
    // "1;12.3". Values from 1000 mikron up switch to exponent form, such as 1.23e+03, which a
    // reader of the text must accept. An empty profile gives an empty text.
    text += FormatInvariant("%.3g", vecData<float>(profile)[i] * 1000.0);
  }
  SetStringValue("SurfaceProfile", text);
  return true;
}

}  // namespace zyl
