/*
 * Sets up a tool that classifies the grid cells of an image region by colour and texture, loads
 * and saves its settings and taught classes, and answers its text commands. DefineItems has to run
 * first, because it creates the feature list that ReadConfig and WriteConfig dereference. The
 * region comes from stored numbers, each of which a link to a result item can override, so
 * commands that set a box or a point also drop the links they replace. Reference features are
 * derived from pixels: loading and teaching both end in UpdateReferenceFeatures. Commands not
 * handled here go on to TRegionGridTool.
 */
#include "tools/colour/SurfaceAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "foundation/NamedValues.h"
#include "foundation/OrderedSections.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"

namespace zyl {

using namespace surfaceanalyzer;

namespace {

// The position in this table, the enum below and the index in Links are one numbering. Reordering
// one of them alone would store a link under another component's key.
const char* const kLinkKeys[5] = {"CenterXVID", "CenterYVID", "SizeXVID", "SizeYVID", "AngleVID"};
enum { kCenterX, kCenterY, kSizeX, kSizeY, kAngle };
// the pick of a teaching command is drawn red (0x00BBGGRR)
constexpr uint32_t kCommandPickColor = 255;

}  // namespace

// The position of a name is the feature's index, which DefineItems uses when it sets up single
// features. The static vector is built on the first call, so the returned reference stays valid.
const std::vector<std::string>& TSurfaceAnalyzer::FeatureNames() {
  static const std::vector<std::string> names = {"Contour area", "Blob area", "Hole count", "Circularity",
                                                 "Axis ratio",   "Angle",     "Length",     "Width",
                                                 "Center of gravity.x", "Center of gravity.y"};
  return names;
}

void TSurfaceAnalyzer::DefineItems() {
  TRegionGridTool::DefineItems();
  features_ = std::make_unique<TFeatureList>(ToolClassName, FeatureNames());
  // Indexes follow FeatureNames: 0 and 1 are the two areas, 8 and 9 the centre of gravity, which
  // starts inactive until stored feature XML says otherwise.
  features_->SetFeatureFuncType(0, 1);
  features_->SetFeatureFuncType(1, 1);
  features_->SetFeatureActive(8, false);
  features_->SetFeatureActive(9, false);
  AddFloatResult("GridCount", "Number of grid rectangles", 0, "");
  AddFloatResult("Rows", "Rows", 0, "");
  AddFloatResult("Cols", "Columns", 0, "");
  AddFloatResult("BlobCount", "Blob count", 0, "");
  AddTextResult("CodeResult", "Grid code result");
  AddTextResult("DominantClass", "Dominant class");
  AddFloatResult("DominantValue", "Dominant value", 0, "");
  AddTextResult("DominantClass2", "Second dominant class");
  AddFloatResult("DominantValue2", "Second dominant value", 0, "");
  AddFloatResult("DominantSeparation", "Dominant separation", 2, "");
  // Blob results are a fixed set numbered from 1 to kBlobResults (16), declared whatever number of
  // blobs a run finds.
  for (int k = 1; k <= kBlobResults; ++k) {
    AddTextResult(IndexedName("ColorName", k), IndexedName("Color name", k));
    AddTextResult(IndexedName("TextureName", k), IndexedName("Texture name", k));
    AddTextResult(IndexedName("ClassName", k), IndexedName("Class name", k));
    DeclareBlobShapeResults(*this, k);
  }
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("Grid", false, 0xFF0000);
  OverlayItems().AddItem("Blobs", true, 0);
  OverlayItems().AddItem("CenterOfGravity", false, 0);
  OverlayItems().AddItem("BoundingBox", false, 0);
  OverlayItems().AddItem("BlobDescription", true, 0);
  OverlayItems().AddItem("BlobDescription (invalid)", false, 0);
  OverlayItems().AddItem("GridMarkers", false, 0);
}

// Each component is chosen on its own. With Center (100, 50) and only the x link set, to an item
// of value 120, the result is (120, 50).
XYf TSurfaceAnalyzer::RegionCenter() const {
  return {Links[kCenterX] ? static_cast<float>(Links[kCenterX]->Value()) : Center.x,
          Links[kCenterY] ? static_cast<float>(Links[kCenterY]->Value()) : Center.y};
}

XYf TSurfaceAnalyzer::RegionSize() const {
  return {Links[kSizeX] ? static_cast<float>(Links[kSizeX]->Value()) : Size.x,
          Links[kSizeY] ? static_cast<float>(Links[kSizeY]->Value()) : Size.y};
}

float TSurfaceAnalyzer::RegionAngle() const {
  return Links[kAngle] ? static_cast<float>(Links[kAngle]->Value()) : Angle;
}

// Nearly every read passes the present value as its default, so a missing key leaves that setting
// as it was. The class lists differ: their Read clears them first.
void TSurfaceAnalyzer::ReadConfig(IXInifile& ini, const std::string& s) {
  TRegionGridTool::ReadConfig(ini, s);
  auto sub = [&s](const char* n) { return SubSection(s, n); };
  auto link = [&](int k) {
    // The default is the name of the present link, so a missing key keeps the link, while a key
    // stored as empty text removes it. The item is looked up again by its full name.
    const std::string text = ini.ReadString(s, kLinkKeys[k], Links[k] ? Links[k]->GetFullName() : "");
    Links[k] = text.empty() ? nullptr : Checker().FindResultItem(text);
  };
  Center = ReadXYfKey(ini, s, "Center", Center);
  link(kCenterX), link(kCenterY);
  Size = ReadXYfKey(ini, s, "Size", Size);
  link(kSizeX), link(kSizeY);
  PasteAngle = ini.ReadBool(s, "PasteAngle", PasteAngle);
  Angle = static_cast<float>(ini.ReadFloat(s, "Angle", Angle));
  link(kAngle);
  GridSize = ReadXYfKey(ini, s, "GridSize", GridSize);
  GridCount = ReadXYiKey(ini, s, "GridCount", GridCount);
  UseCount = ini.ReadBool(s, "UseCount", UseCount);
  UsePercent = static_cast<float>(ini.ReadFloat(s, "UsePercent", UsePercent));
  WholeImage = ini.ReadBool(s, "WholeImage", WholeImage);
  RebuildCache(true);
  ClassificationType = ini.ReadInteger(s, "ClassificationType", ClassificationType);
  const std::string cs = sub("Color");
  ColorUseDecimation = ini.ReadBool(cs, "UseDecimation", ColorUseDecimation);
  ColorHorizDecimation = ini.ReadInteger(cs, "HorizDecimation", ColorHorizDecimation);
  ColorVertDecimation = ini.ReadInteger(cs, "VertDecimation", ColorVertDecimation);
  ReadDistanceLimits(ini, cs, "Active", ColorLimits);
  MidSepThresh = ini.ReadFloat(cs, "MidSepThresh", MidSepThresh);
  CloseSepThresh = ini.ReadFloat(cs, "CloseSepThresh", CloseSepThresh);
  Measure.MeasureType = ini.ReadInteger(cs, "HSIMeasureType", Measure.MeasureType);
  ReadColorFeatureKeys(ini, cs, Measure);
  // Reading replaces the whole list, so pointers to earlier classes or references must not be kept
  // across ReadConfig. The texture list below behaves the same way.
  colors_.Read(ini, SubSection(cs, "Names"));
  const std::string ts = sub("Texture");
  ReadDistanceLimits(ini, ts, "Active", TextureLimits);
  Texture.Read(ini, ts);
  textures_.Read(ini, SubSection(ts, "Names"));
  Morph = ini.ReadString(s, "Morph", Morph);
  CodeResult = ini.ReadBool(s, "CodeResult", CodeResult);
  CodeResultType = ini.ReadInteger(s, "CodeResultType", CodeResultType);
  // The filters are passed without names, so only their position tells them apart. Keep this order
  // equal to the one in WriteConfig.
  ReadBlobFilterSections(ini, s, {&HoleFilter, &ContourAreaFilter, &BlobAreaFilter, &HoleCountFilter, &AxisRatioFilter, &AngleFilter, &BoxLengthFilter, &BoxWidthFilter});
  SmoothFactor2 = ini.ReadInteger(sub("Circularity"), "SmoothFactor2", SmoothFactor2);
  ReadRangeFilter(ini, sub("Circularity"), CircularityFilter);
  const std::string xml = ini.ReadString(s, "FeatureXML", "");
  // Empty or missing XML leaves the feature list in its present state, which after DefineItems is
  // the default setup.
  if (!xml.empty()) features_->LoadFromXML(xml);
  SortOrder = ini.ReadInteger(s, "SortOrder", SortOrder);
  AscendingContourArea = ini.ReadBool(s, "AscendingContourArea", AscendingContourArea);
  AscendingX = ini.ReadBool(s, "AscendingX", AscendingX);
  AscendingY = ini.ReadBool(s, "AscendingY", AscendingY);
  DistThreshold = static_cast<float>(ini.ReadFloat(s, "DistThreshold", DistThreshold));
  ShowOrder = ini.ReadBool(s, "ShowOrder", ShowOrder);
  ShowNames = ini.ReadBool(s, "ShowNames", ShowNames);
  ShowClassName = ini.ReadBool(s, "ShowClassName", ShowClassName);
  ShowCode = ini.ReadBool(s, "ShowCode", ShowCode);
  ShowDistance = ini.ReadBool(s, "ShowDistance", ShowDistance);
  ShowSeparation = ini.ReadBool(s, "ShowSeparation", ShowSeparation);
  ShowBlobs = ini.ReadInteger(s, "ShowBlobs", ShowBlobs);
  ShowLimit = ini.ReadInteger(s, "ShowLimit", ShowLimit);
  DominantDef = ini.ReadInteger(s, "DominantDef", DominantDef);
  // Comes after the decimation, the texture settings and both class lists have been read, since
  // the features are computed from all of them. Earlier, it would measure the old classes or use
  // old settings.
  UpdateReferenceFeatures();
}

// Uses the same sections and keys as ReadConfig. A setting added to one has to be added to the
// other, or it falls back to its default after a reload.
void TSurfaceAnalyzer::WriteConfig(IXInifile& ini, const std::string& s) {
  TRegionGridTool::WriteConfig(ini, s);
  auto sub = [&s](const char* n) { return SubSection(s, n); };
  // A missing link is written as empty text and not left out, because ReadConfig takes a missing
  // key to mean that the present link stays.
  auto link = [&](int k) { ini.WriteString(s, kLinkKeys[k], Links[k] ? Links[k]->GetFullName() : ""); };
  WriteXYfKey(ini, s, "Center", Center);
  link(kCenterX), link(kCenterY);
  WriteXYfKey(ini, s, "Size", Size);
  link(kSizeX), link(kSizeY);
  ini.WriteBool(s, "PasteAngle", PasteAngle);
  ini.WriteFloat(s, "Angle", Angle);
  link(kAngle);
  WriteXYfKey(ini, s, "GridSize", GridSize);
  WriteXYiKey(ini, s, "GridCount", GridCount);
  ini.WriteBool(s, "UseCount", UseCount);
  ini.WriteFloat(s, "UsePercent", UsePercent);
  ini.WriteBool(s, "WholeImage", WholeImage);
  ini.WriteInteger(s, "ClassificationType", ClassificationType);
  const std::string cs = sub("Color");
  ini.WriteBool(cs, "UseDecimation", ColorUseDecimation);
  ini.WriteInteger(cs, "HorizDecimation", ColorHorizDecimation);
  ini.WriteInteger(cs, "VertDecimation", ColorVertDecimation);
  WriteDistanceLimits(ini, cs, "Active", ColorLimits);
  ini.WriteFloat(cs, "MidSepThresh", MidSepThresh);
  ini.WriteFloat(cs, "CloseSepThresh", CloseSepThresh);
  ini.WriteInteger(cs, "HSIMeasureType", Measure.MeasureType);
  WriteColorFeatureKeys(ini, cs, Measure);
  // Write also erases the sections of classes and references that have left the list, so deleted
  // ones do not return at the next read.
  colors_.Write(ini, SubSection(cs, "Names"));
  const std::string ts = sub("Texture");
  WriteDistanceLimits(ini, ts, "Active", TextureLimits);
  Texture.Write(ini, ts);
  textures_.Write(ini, SubSection(ts, "Names"));
  ini.WriteString(s, "Morph", Morph);
  ini.WriteBool(s, "CodeResult", CodeResult);
  ini.WriteInteger(s, "CodeResultType", CodeResultType);
  WriteBlobFilterSections(ini, s, {&HoleFilter, &ContourAreaFilter, &BlobAreaFilter, &HoleCountFilter, &AxisRatioFilter, &AngleFilter, &BoxLengthFilter, &BoxWidthFilter});
  ini.WriteInteger(sub("Circularity"), "SmoothFactor2", SmoothFactor2);
  WriteRangeFilter(ini, sub("Circularity"), CircularityFilter);
  ini.WriteString(s, "FeatureXML", features_->SaveToXML());
  ini.WriteInteger(s, "SortOrder", SortOrder);
  ini.WriteBool(s, "AscendingContourArea", AscendingContourArea);
  ini.WriteBool(s, "AscendingX", AscendingX);
  ini.WriteBool(s, "AscendingY", AscendingY);
  ini.WriteFloat(s, "DistThreshold", DistThreshold);
  ini.WriteBool(s, "ShowOrder", ShowOrder);
  ini.WriteBool(s, "ShowNames", ShowNames);
  ini.WriteBool(s, "ShowClassName", ShowClassName);
  ini.WriteBool(s, "ShowCode", ShowCode);
  ini.WriteBool(s, "ShowDistance", ShowDistance);
  ini.WriteBool(s, "ShowSeparation", ShowSeparation);
  ini.WriteInteger(s, "ShowBlobs", ShowBlobs);
  ini.WriteInteger(s, "ShowLimit", ShowLimit);
  ini.WriteInteger(s, "DominantDef", DominantDef);
}

bool TSurfaceAnalyzer::DependsOn(const TCustomCheckerTool* tool) const {
  if (TRegionGridTool::DependsOn(tool)) return true;
  // Without this test, a link whose item yields no tool would compare equal to a null argument and
  // report a dependency.
  if (!tool) return false;
  for (TVectorItem* l : Links)
    if (l && TChecker::ToolOfItem(l) == tool) return true;
  return false;
}

// Links does not own its items, so they are cleared here before they can dangle; the region then
// falls back to its stored number. The loop runs over all links without stopping, as one item may
// feed several of them.
void TSurfaceAnalyzer::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TRegionGridTool::ForgetItems(items);
  for (const TVectorItem* i : items)
    for (TVectorItem*& l : Links)
      if (l == i) l = nullptr;
}

// Call this again after a change to the decimation, the texture settings, a reference's pixels or
// a class's Enabled switch. Disabled classes are skipped and keep whatever features they had. A
// disabled reference in an enabled class is still measured, so switching it on later needs no new
// computation.
void TSurfaceAnalyzer::UpdateReferenceFeatures() {
  // With decimation off both steps are 1, whatever is stored: a stored horizontal step of 4 then
  // has no effect but is kept for later.
  const int ch = ColorUseDecimation ? ColorHorizDecimation : 1, cv = ColorUseDecimation ? ColorVertDecimation : 1;
  for (int i = 0; i < colors_.Count(); ++i) {
    TCMColor* c = colors_.Get(i);
    if (!c->Enabled) continue;
    for (int r = 0; r < c->Count(); ++r) c->GetReference(r)->ComputeFeatures(ArrState, ch, cv);
  }
  for (int i = 0; i < textures_.Count(); ++i) {
    TTexture* t = textures_.Get(i);
    if (!t->Enabled) continue;
    for (int r = 0; r < t->Count(); ++r) t->GetReference(r)->MeasureTexture(Texture);
  }
}

// With 3 blobs and n = 2 the edge widths become 1, 5, 1. An n outside the range, such as 0, makes
// every outline thin. The return value is 1 even when there is no overlay.
int TSurfaceAnalyzer::HighlightBlob(int n) {
  TOverlay* o = Overlay();
  if (!o) return 1;
  const int count = static_cast<int>(std::lround(GetResultFloat("BlobCount")));
  // The cast gives null for an item that is absent or not a polygon, and that number is skipped.
  for (int k = 1; k <= count; ++k)
    if (auto* p = dynamic_cast<TOverlayPolygon*>(o->FindItem("Blobs." + std::to_string(k)))) p->edgeWidth = k == n ? 5 : 1;
  o->Refresh();
  return 1;
}

// The callbacks are empty when nobody has set them, and calling an empty std::function throws,
// hence the tests.
void TSurfaceAnalyzer::ClassesChanged(bool colors, bool textures) {
  if (colors && OnColorsChanged) OnColorsChanged();
  if (textures && OnTexturesChanged) OnTexturesChanged();
}

void TSurfaceAnalyzer::RegionChanged(float angle) { DrawRegionBox(angle); }

// The first matching branch wins, so their order matters. True means the command was handled; what
// no branch takes goes to the base class, whose result is returned.
bool TSurfaceAnalyzer::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  answer.clear();
  const bool watching = WatchingCell && WatchingCell();
  // With a paste callback set, the callback takes over the command, and Center, Size and Links
  // stay untouched here.
  if (IsSetRoiCmd(cmd) && OnPasteRoi && !watching) {
    OnPasteRoi();
    return true;
  }
  // While a cell is watched, a ROI command never reaches the region code below: a point picks a
  // cell, and anything else, or a point before a grid exists, goes to the base class.
  if (IsSetRoiCmd(cmd) && watching) {
    float x, y;
    if (!GetSetRoiPoint(cmd, x, y) || gridRows_ <= 0 || gridCols_ <= 0)
      return TRegionGridTool::ExecuteCmd(cmd, answer);
    // The inverse transform takes the point back to grid coordinates, where x is the row and y the
    // column. Rounding picks the nearest cell and clamping moves outside points to the border. In
    // a 16 by 16 grid, g = (2.6, -0.7) gives row 3 and column 0, reported as 4 and 1 because the
    // callback counts from 1.
    const XYf g = TransformXYf(XYf{x, y}, InvertMatrix33(MulM33f(gridToRoi_, roiToReference_)));
    const int row = std::clamp(static_cast<int>(std::lround(g.x)), 0, gridRows_ - 1);
    const int col = std::clamp(static_cast<int>(std::lround(g.y)), 0, gridCols_ - 1);
    if (OnCellPicked) OnCellPicked(row + 1, col + 1);
    return true;
  }
  float x, y, a;
  // This command and the reply below work on the stored centre and angle and leave the links in
  // place, so a linked component still decides what RegionCenter returns.
  if (GetSetCenter(cmd, x, y, a)) {
    Center = {x, y}, Angle = a;
    return true;
  }
  if (ReplyCenter(cmd, Center.x, Center.y, Angle, answer)) return true;
  if (!WholeImage) {
    // The locals start from the stored values, so a point command that fills only cx and cy keeps
    // the stored size when set writes all four back.
    float cx = Center.x, cy = Center.y, ex = Size.x, ey = Size.y;
    // Drops the links of the components the command gave, since a remaining link would override
    // the new number.
    auto set = [&](std::initializer_list<int> unlinked, float angle) {
      Center = {cx, cy}, Size = {ex, ey};
      for (int k : unlinked) Links[static_cast<size_t>(k)] = nullptr;
      RegionChanged(angle);
      return true;
    };
    // PasteAngle decides which box form is accepted. The upright form leaves Angle and its link
    // alone and draws at 0.
    if (!PasteAngle && GetSetRoiBox(cmd, cx, cy, ex, ey)) return set({kCenterX, kCenterY, kSizeX, kSizeY}, 0);
    if (PasteAngle && GetSetRoiRotatedBox(cmd, cx, cy, ex, ey, a)) {
      Angle = a;
      return set({kCenterX, kCenterY, kSizeX, kSizeY, kAngle}, Angle);
    }
    // A point moves only the centre, so links of size and angle survive.
    if (GetSetRoiPoint(cmd, cx, cy)) return set({kCenterX, kCenterY}, PasteAngle ? RegionAngle() : 0);
    // Replies give the region in effect, with linked values, and not merely the stored numbers.
    const XYf c = RegionCenter(), z = RegionSize();
    if (PasteAngle ? ReplyRoiRotatedBox(cmd, c.x, c.y, z.x, z.y, RegionAngle(), answer)
                   : ReplyRoiBox(cmd, c.x, c.y, z.x, z.y, answer))
      return true;
  }
  // the colour's reference names before the texture's; a class that does not exist is not ours
  if (cmd.IsCommand("GET") && cmd.ValueEquals("OBJECT", "REFERENCENAMES") &&
      (cmd.HasKey("COLOR") || cmd.HasKey("TEXTURE"))) {
    const bool colour = cmd.HasKey("COLOR");
    std::vector<std::string> names;
    // Tells a class without references, answered with an empty tuple, from an unknown class, which
    // goes to the base class. If both keys are present, COLOR decides alone.
    bool found = false;
    if (colour) {
      if (TCMColor* c = colors_.Find(cmd.GetValue("COLOR"))) names = c->ReferenceNames(), found = true;
    } else if (TTexture* t = textures_.Find(cmd.GetValue("TEXTURE"))) {
      names = t->ReferenceNames(), found = true;
    }
    if (!found) return TRegionGridTool::ExecuteCmd(cmd, answer);
    answer = QuotedNameTuple(names);
    return true;
  }
  if (cmd.IsCommand("SET") && cmd.ValueEquals("OBJECT", "REFERENCE") && cmd.HasKey("VALUE")) {
    // Colour patches must be RGB; texture patches below are turned grey first. When teaching
    // fails, nothing is answered here and the command runs on through the later branches.
    if (cmd.HasKey("COLOR") && TeachSwitchedReference(*this, cmd, "COLOR", PasteAngle, false, true, colors_, kCommandPickColor)) {
      // The new pixels need features before the frame is told, so the callback comes last. The
      // refresh shows the pick rectangle that teaching has drawn.
      UpdateReferenceFeatures();
      if (TOverlay* o = Overlay()) o->Refresh();
      ClassesChanged(true, false);
      return true;
    }
    if (cmd.HasKey("TEXTURE") && TeachSwitchedReference(*this, cmd, "TEXTURE", PasteAngle, true, false, textures_, kCommandPickColor)) {
      UpdateReferenceFeatures();
      if (TOverlay* o = Overlay()) o->Refresh();
      ClassesChanged(false, true);
      return true;
    }
  }
  if (cmd.IsCommand("DELETEALL")) {
    // without any key: the whole taught model; any other form is not ours
    if (cmd.GetCount() == 0) {
      colors_.Clear();
      textures_.Clear();
      ClassesChanged(true, true);
      return true;
    }
    // Returning at once keeps a DELETEALL with keys away from the class list commands below.
    return TRegionGridTool::ExecuteCmd(cmd, answer);
  }
  // Each list gets its own callback directly, in place of ClassesChanged, and colours are tried
  // before textures.
  if (ClassListCommand(cmd, colors_, answer, OnColorsChanged, "COLOR")) return true;
  if (ClassListCommand(cmd, textures_, answer, OnTexturesChanged, "TEXTURE")) return true;
  return TRegionGridTool::ExecuteCmd(cmd, answer);
}

}  // namespace zyl
