/*
 * Registers the settings, feature limits, results and overlay items of the blob tool TBlob4, and
 * moves its configuration to and from the store. DefineItems has to run first: it creates the
 * setting objects and the feature list that the rest of the code reaches through pointers.
 * ReadConfig then fills them, together with the ROI polygons, and WriteConfig saves the same
 * state. Limits, classifier features and indexed results are built from parallel tables and loops,
 * so table order and enum order must agree.
 */
#include "tools/blob/Blob4.h"

#include <cstdio>

#include "checker/Checker.h"
#include "foundation/XInifile.h"
#include "tools/blob/PolygonBlobTool.h"

namespace zyl {

namespace {

// Indexed by the lg group numbers, so the order must follow that enum. A group added to the enum
// without a name here would leave a null pointer in the table, and Key would then build a
// std::string from null.
const char* const kLimitKeys[TBlob4::lgCount] = {
    "ContourArea",  "BlobArea",      "HoleCount",     "HoleArea",        "Intensity",  "StdIntensity",
    "Circularity",  "AxisRatio",     "Angle",         "BoxLength",       "BoxWidth",   "BoxArea",
    "RectLength",   "RectWidth",     "RectArea",      "ContourSmooth",   "CContourArea", "CAxisRatio",
    "CBoxLength",   "CBoxWidth",     "CIntensity",    "CStdIntensity",   "CCircularity", "CContourSmooth"};

// Joins a group and a setting into one name, so "HoleCount" and "Min" give "HoleCount.Min". The
// prefix keeps the five settings of one limit apart from those of the others.
std::string Key(const char* group, const char* key) { return std::string(group) + "." + key; }

// Colours as the overlay keeps them: 0x00BBGGRR.
constexpr TItemColor Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

}  // namespace

// Min is held through a base pointer because a limit can be integer or float, so the real type is
// found by cast. A null pointer fails both casts and yields 0.
double TBlob4Limit::MinValue() const {
  if (auto* f = dynamic_cast<const TDynFloat*>(Min)) return f->Value();
  if (auto* i = dynamic_cast<const TDynInt*>(Min)) return i->Value();
  return 0;
}

// Uses the same type lookup as MinValue. An int32_t converts to double without loss, so Passes can
// compare both kinds of limit in one way.
double TBlob4Limit::MaxValue() const {
  if (auto* f = dynamic_cast<const TDynFloat*>(Max)) return f->Value();
  if (auto* i = dynamic_cast<const TDynInt*>(Max)) return i->Value();
  return 0;
}

// Tests a range: low against the minimum and high against the maximum, both bounds inclusive. With
// both sides on at -20 and 20, low -5 and high 25 fail, since 20 >= 25 is false. ActiveMin,
// ActiveMax and Invert are dereferenced unchecked, so the limit must come from AddLimit.
bool TBlob4Limit::Passes(double low, double high) const {
  const bool within = !(ActiveMin->Value() && MinValue() > low) && (!ActiveMax->Value() || MaxValue() >= high);
  // Comparing with != flips the outcome when Invert is set. A side that is off counts as met, so
  // with both sides off and Invert on, every value is rejected.
  return within != Invert->Value();
}

// An index outside the table gives an empty text rather than null, so the result can go straight
// into a std::string.
const char* TBlob4::LimitKey(int group) { return group >= 0 && group < lgCount ? kLimitKeys[group] : ""; }

std::vector<std::string> TBlob4::FeatureNames() {
  // The position in this list is the feature's index. The function table and the default
  // activation in DefineSettings use the same positions, so inserting a name in the middle shifts
  // both.
  return {"Contour area", "Blob area", "No of holes",      "Hole area",       "Intensity",
          "Circularity",  "Axis ratio", "Angle",           "Length",          "Width",
          "Volume",       "Center.x",   "Center.y",        "Center distance", "Std intensity",
          "Min value",    "Max value",  "Aligned length X", "Aligned width Y", "Contour smoothness"};
}

// The setting pointers and features_ are not filled here but in DefineSettings, so a newly
// constructed tool needs DefineItems before its configuration can be read or written.
TBlob4::TBlob4(TChecker& checker, const std::string& name) : TVisualCheckerTool(checker, name), Polygons(this) {
  Polygons.SetUseCenterOfGravity(true);
}

// Defined here, where TFeatureList is a complete type, as the unique_ptr in features_ needs when
// it deletes its object.
TBlob4::~TBlob4() = default;

// Creates the five settings of one limit under a common prefix, with both sides off and Invert
// false. The caller must store the returned struct, since it carries the pointers that Passes
// reads.
TBlob4Limit TBlob4::AddLimit(const char* key, double min, double max, bool integer) {
  TBlob4Limit l;
  l.ActiveMin = AddDynBool(false, Key(key, "ActiveMin"));
  l.ActiveMax = AddDynBool(false, Key(key, "ActiveMax"));
  if (integer) {
    // The casts drop any fraction, so a default of 0.9 would become 0. Integer limits need
    // whole-number defaults.
    l.Min = AddDynInt(static_cast<int32_t>(min), Key(key, "Min"), true);
    l.Max = AddDynInt(static_cast<int32_t>(max), Key(key, "Max"), true);
  } else {
    // The float overload takes its default last, while AddDynInt takes it first, so the arguments
    // can't be copied from one branch to the other.
    l.Min = AddDynFloat(Key(key, "Min"), true, static_cast<float>(min));
    l.Max = AddDynFloat(Key(key, "Max"), true, static_cast<float>(max));
  }
  l.Invert = AddDynBool(false, Key(key, "Invert"));
  return l;
}

// Creates each setting with its default and keeps the pointer for later use. The names given here
// must match the ones that ReadConfig looks up directly, such as "MaxInclusive".
void TBlob4::DefineSettings() {
  LocalSearchArea = AddDynBool(false, "LocalSearchArea");
  WholePicture = AddDynBool(false, "WholePicture");
  ThresholdType = AddDynInt(0, "ThresholdType", false);
  ThresholdMin = AddDynFloatLinked("Threshold.Min", "Threshold.MinParam", 100);
  ThresholdMax = AddDynFloatLinked("Threshold.Max", "Threshold.MaxParam", 256);
  ThresholdInvert = AddDynBool(false, "Threshold.Invert");
  // True applies to a newly defined tool. ReadConfig changes it to false for a stored section that
  // has no such key.
  MaxInclusive = AddDynBool(true, "MaxInclusive");
  Bimodal = AddDynBool(true, "Bimodal");
  ThresholdPosition = AddDynFloat("ThresholdPosition", true, 0);
  Percentile = AddDynInt(50, "Percentile", true);
  PercentileLow = AddDynInt(25, "PercentileLow", true);
  PercentileHigh = AddDynInt(75, "PercentileHigh", true);
  Tops = AddDynBool(false, "Tops");
  Hyst = AddDynFloat("Hyst", true, 20);
  Expand = AddDynFloat("Expand", true, 1);
  MaxTops = AddDynInt(3, "MaxTops", true);
  Offset = AddDynInt(0, "Offset", true);
  ActiveMaxBlobTime = AddDynBool(false, "ActiveMaxBlobTime");
  MaxBlobTime = AddDynFloat("MaxBlobTime", true, 1);
  ClusterBlobs = AddDynBool(false, "ClusterBlobs");
  ClusterDistance = AddDynFloat("ClusterDistance", true, 10);
  ActiveMaxClusterTime = AddDynBool(false, "ActiveMaxClusterTime");
  MaxClusterTime = AddDynFloat("MaxClusterTime", true, 1);
  ClusterType = AddDynInt(0, "ClusterType", true);
  ClusterByCenter = AddDynBool(false, "ClusterByCenter");
  EliminateByCenter = AddDynBool(false, "EliminateByCenter");
  struct TLimitDefault {
    int group;
    double min, max;
  };
  // Places each limit at its group's index, so the lists below may be in any order. Only the hole
  // count becomes an integer limit. Together the three calls fill 6 + 10 + 8 = 24 slots, one for
  // each name in kLimitKeys; a new group needs an entry in one of them.
  auto limits = [this](std::initializer_list<TLimitDefault> list) {
    for (const TLimitDefault& d : list)
      Limits[d.group] = AddLimit(kLimitKeys[d.group], d.min, d.max, d.group == lgHoleCount);
  };
  // The hole count range of 1 to 1 lets exactly one hole pass once both sides are switched on.
  // Until a side is on, its default has no effect.
  limits({{lgContourArea, 0, 1000}, {lgBlobArea, 0, 1000}, {lgHoleCount, 1, 1}, {lgHoleArea, 0, 1000},
          {lgIntensity, 100, 200}, {lgStdIntensity, 5, 10}});
  ProximityActive = AddDynBool(false, "ProximityActive");
  Proximity = AddDynFloat("Proximity", true, 50);
  ProximityKeep = AddDynInt(0, "ProximityKeep", true);
  limits({{lgCircularity, 0.9, 1},     {lgAxisRatio, 1, 2},        {lgAngle, -20, 20},      {lgBoxLength, 100, 200},
          {lgBoxWidth, 50, 100},       {lgBoxArea, 5000, 20000},   {lgRectLength, 100, 200}, {lgRectWidth, 50, 100},
          {lgRectArea, 5000, 20000},   {lgContourSmooth, 0.5, 0.5}});
  FeatureClassify = AddDynBool(true, "FeatureClassify.Active");
  ActiveBorderBlobs = AddDynBool(false, "BorderBlobs.ActiveBorderBlobs");
  // These groups have settings of their own, separate from the groups named without the leading C,
  // although they start from the same ranges. Changing one set leaves the other as it was.
  limits({{lgCContourArea, 0, 1000}, {lgCAxisRatio, 1, 2}, {lgCBoxLength, 100, 200}, {lgCBoxWidth, 50, 100},
          {lgCIntensity, 100, 200}, {lgCStdIntensity, 5, 10}, {lgCCircularity, 0.9, 1}, {lgCContourSmooth, 0.5, 0.5}});
  CFeatureClassify = AddDynBool(false, "CFeatureClassify.Active");

  // Builds a new list, so running this again discards any classifier data loaded earlier.
  // ReadConfig must load FeatureXML after this point.
  features_ = std::make_unique<TFeatureList>(ToolClassName, FeatureNames());
  // One entry per feature, in the order of FeatureNames: the square root goes to contour, blob and
  // hole area (0, 1 and 3), the cube root to volume (10). The roots bring areas and volumes back
  // to the scale of a length.
  const uint8_t funcs[kFeatureCount] = {ffSquareRoot, ffSquareRoot, ffNone, ffSquareRoot, ffNone, ffNone, ffNone,
                                        ffNone,       ffNone,       ffNone, ffCubeRoot,   ffNone, ffNone, ffNone,
                                        ffNone,       ffNone,       ffNone, ffNone,       ffNone, ffNone};
  for (int k = 0; k < kFeatureCount; ++k) {
    features_->SetFeatureFuncType(k, funcs[k]);
    // Switches on indices 0 to 10, from contour area to volume. The other features, from Center.x
    // onwards, start inactive.
    features_->SetFeatureActive(k, k <= 10);
  }

  ShowIndex = AddDynBool(true, "ShowIndex");
  ShowName = AddDynBool(true, "ShowName");
  ShowDistance = AddDynBool(false, "ShowDistance");
  ShowSeparation = AddDynBool(false, "ShowSeparation");
  DominantDef = AddDynInt(0, "DominantDef", true);
  BoundingBoxMode = AddDynInt(1, "BoundingBoxMode", false);
  CenterDefinition = AddDynInt(1, "CenterDefinition", false);
  RotateChildRef = AddDynBool(false, "RotateChildRef");
  ActiveBlobAngle = AddDynBool(false, "ActiveBlobAngle");
  BlobAngle = AddDynFloat("BlobAngle", true, 0);
  ActiveDecimation = AddDynBool(false, "ActiveDecimation");
  Decimation = AddDynInt(4, "Decimation", true);
  ActiveInterpolation = AddDynBool(false, "ActiveInterpolation");
  Interpolation = AddDynInt(3, "Interpolation", true);
  IntensityCalc = AddDynBool(true, "IntensityCalc");
  ActiveLimitVisCount = AddDynBool(false, "ActiveLimitVisCount");
  LimitVisCount = AddDynInt(32, "LimitVisCount", true);
  ActiveAdditional = AddDynBool(false, "ActiveAdditional");
  ActiveLimitAdditional = AddDynBool(false, "ActiveLimitAdditional");
  LimitAdditional = AddDynInt(64, "LimitAdditional", true);
  SortOrder = AddDynInt(0, "SortOrder", true);
  AscendingContourArea = AddDynBool(false, "AscendingContourArea");
  AscendingX = AddDynBool(true, "AscendingX");
  AscendingY = AddDynBool(true, "AscendingY");
  DistThreshold = AddDynFloat("DistThreshold", true, 10);
  ActiveSmallHoleFilter = AddDynBool(false, "ActiveSmallHoleFilter");
  SmallHoleFilterArea = AddDynFloat("SmallHoleFilterArea", true, 10);
  ActiveLargeHoleFilter = AddDynBool(false, "ActiveLargeHoleFilter");
  LargeHoleFilterArea = AddDynFloat("LargeHoleFilterArea", true, 1000);
  ActiveNoiseFilter = AddDynBool(false, "ActiveNoiseFilter");
  PixelStd = AddDynFloat("PixelStd", true, 2);
  AllCentersString = AddDynBool(false, "AllCentersString");
  ContourStrings = AddDynBool(false, "ContourStrings");
  ConvexHullStrings = AddDynBool(false, "ConvexHullStrings");
  BoundingBoxStrings = AddDynBool(false, "BoundingBoxStrings");
  ContourSimplify = AddDynBool(false, "ContourSimplify");
  ContourTolerance = AddDynFloat("ContourTolerance", true, 1);
  SmoothFactor = AddDynIntLinked(0, "SmoothFactor", "SmoothFactorParam");
  Morph = AddDynStringLinked("", "Morph", "MorphParam");
  ROIMorph = AddDynString("", "ROIMorph", true);
  GridString = AddDynString("[(2;2)(0;0)(100;100)(-10;-10)]", "GridString", false);
  Pathfile = AddDynString("", "Pathfile", false);
  ReadFileAtStartup = AddDynBool(false, "ReadFileAtStartup");
  ActiveSobel = AddDynBool(false, "ActiveSobel");
  FailIfNone = AddDynBool(false, "FailIfNone");
  AutoSelect = AddDynBool(false, "AutoSelect");
  WSelected = AddDynInt(0, "WSelected", false);
  // Entry k of these arrays belongs to the settings numbered k + 1: the first range starts at 100
  // to 256, the second at 0 to 100.
  const float lo[2] = {100, 0}, hi[2] = {256, 100};
  const char* const morph[2] = {"d2", "e2"};
  for (int k = 0; k < 2; ++k) {
    const std::string n = std::to_string(k + 1);
    WMinThreshold[k] = AddDynFloat("WMinThreshold" + n, false, lo[k]);
    WMaxThreshold[k] = AddDynFloat("WMaxThreshold" + n, false, hi[k]);
    WSmooth[k] = AddDynInt(0, "WSmooth" + n, false);
    WMorph[k] = AddDynString(morph[k], "WMorph" + n, true);
  }
  const char* const dlg[6] = {"eX", "eY", "edX", "edY", "eA", "eR"};
  const float dlgDefaults[6] = {100, 100, 100, 100, 0, 50};
  // Names and defaults are paired by index, so "DlgNumbers.eR" starts at 50 and "DlgNumbers.eA" at
  // 0. Both arrays must keep the same order and length.
  for (int k = 0; k < 6; ++k) DlgNumbers[k] = AddDynFloat(Key("DlgNumbers", dlg[k]), false, dlgDefaults[k]);
}

// Declares the results for the whole tool first, then one identical set per blob index. The set of
// names is thus fixed, whatever number of blobs an image holds.
void TBlob4::DefineResults() {
  AddFloatResult("Count", "Count", 0, "");
  AddFloatResult("Coverage", "Coverage", 1, "");
  AddFloatResult("MaxContourArea", "Largest contour area", 2, "");
  AddFloatResult("MaxBlobArea", "Largest blob area", 2, "");
  AddFloatResult("TotalContourArea", "Total contour area", 2, "");
  AddFloatResult("TotalBlobArea", "Total blob area", 2, "");
  AddFloatResult("MaxClusteredArea", "Max clustered area", 2, "");
  AddFloatResult("Threshold", "Threshold", 0, "");
  AddXYArrayResult("Thresholds", "Thresholds", 2, "");
  AddFloatResult("ThresholdLow", "Threshold low", 0, "");
  AddFloatResult("ThresholdHigh", "Threshold high", 0, "");
  AddXYCenterArrayResult("AllCenters", "All centers", 2, "");
  AddFloatResult("BorderBlobs", "Blobs removed at border", 0, "");
  AddTextResult("DominantClass", "Dominant class");
  AddFloatResult("DominantValue", "Dominant value", 0, "");
  AddTextResult("DominantClass2", "Second dominant class");
  AddFloatResult("DominantValue2", "Second dominant value", 0, "");
  AddFloatResult("DominantSeparation", "Dominant separation", 2, "");
  AddFloatResult("ROIIntensity", "ROI intensity", 2, "");
  AddFloatResult("ROIMin", "ROI min", 2, "");
  AddFloatResult("ROIMax", "ROI max", 2, "");
  AddFloatResult("ROIStd", "ROI std", 2, "");
  AddFloatResult("ClusterTimeout", "Cluster timeout", 0, "");
  AddFloatResult("BlobTimeout", "Blob timeout", 0, "");
  using blob::IndexedName;
  // Indices run from 1 to kIndexedBlobs inclusive, not from 0, so code that fills these results
  // from a zero-based list has to add 1.
  for (int i = 1; i <= kIndexedBlobs; ++i) {
    // The helpers apply the same index to the name and the caption, which keeps the two from
    // drifting apart. They capture i by reference and are used only within this pass of the loop.
    auto points = [&](const char* name, const char* caption) {
      AddXYArrayResult(IndexedName(name, i), IndexedName(caption, i), 2, "");
    };
    auto number = [&](const char* name, const char* caption, int precision) {
      AddFloatResult(IndexedName(name, i), IndexedName(caption, i), precision, "");
    };
    auto text = [&](const char* name, const char* caption) { AddTextResult(IndexedName(name, i), IndexedName(caption, i)); };
    points("Contour", "Contour");
    points("Hole1", "Hole1");
    points("Hole2", "Hole2");
    points("ConvexHull", "Convex hull");
    points("BoundingBox", "Bounding box");
    number("ContourArea", "Contour area", 2);
    number("ContourLength", "Contour length", 2);
    number("BlobArea", "Blob area", 2);
    number("HoleCount", "No of holes", 0);
    number("MinValue", "Min value", 0);
    number("MaxValue", "Max value", 0);
    number("Intensity", "Intensity", 1);
    number("StdIntensity", "Std intensity", 2);
    number("ThresholdDistance", "Threshold distance", 1);
    AddPointResult(IndexedName("Center", i), IndexedName("Center", i), 2, "");
    number("CenterDistance", "CenterDistance", 1);
    number("MajorAxis", "Major axis", 2);
    number("MinorAxis", "Minor axis", 2);
    number("Circularity", "Circularity", 4);
    number("AxisRatio", "Axis ratio", 2);
    number("Angle", "Angle", 2);
    number("Length", "Length", 2);
    number("Width", "Width", 2);
    number("BoundingBoxArea", "Bounding box area", 2);
    number("AlignedLengthX", "Aligned length X", 2);
    number("AlignedWidthY", "Aligned width Y", 2);
    number("AlignedRectArea", "Aligned rect area", 2);
    number("Volume", "Volume", 2);
    number("ContourSmooth", "Contour smoothness", 2);
    text("Classification", "Classification");
    number("Distance", "Distance", 2);
    number("Separation", "Separation", 2);
    number("Clustered", "Clustered", 0);
  }
}

void TBlob4::DefineOverlayItems() {
  const TItemColor yellow = Rgb(255, 255, 0);
  // Must come before the items are added, because the "Contour" item reads the default colour
  // back.
  SetDefaultOverlayColor(yellow);
  TOverlayItemControlList& items = OverlayItems();
  items.AddItem("ROI", true, Rgb(0, 0, 255));
  items.AddItem("ROIHoles", true, yellow);
  items.AddItem("Contour", true, DefaultOverlayColor());
  // Red is in the lowest byte, so Rgb(255, 165, 0) gives 0x0000A5FF and not 0x00FFA500.
  items.AddItem("ConvexHull", false, Rgb(255, 165, 0));
  items.AddItem("BoundingBox", false, Rgb(0, 255, 255));
  items.AddItem("AlignedRect", false, Rgb(0, 255, 255));
  items.AddItem("Center", true, Rgb(255, 0, 255));
  items.AddItem("AllContours", true, Rgb(0, 128, 0));
  items.AddItem("AllHoles", true, Rgb(139, 0, 0));
  items.AddItem("AllCenters", true, yellow);
  items.AddItem("MajorAxis", false, Rgb(0, 128, 0));
  items.AddItem("MinorAxis", false, Rgb(255, 0, 0));
  items.AddItem("Index", false, yellow);
  items.AddItem("Description", false, Rgb(0, 0, 255));
  items.AddItem("Description (invalid)", false, Rgb(255, 0, 255));
  items.AddItem("CenterAxes", false, Rgb(128, 0, 0));
  DefineAxesOverlayItems(false, false, false);
}

// The base class goes first, so the tool adds its own items to what the base has set up.
// DefineSettings must have run before ReadConfig or WriteConfig touches a setting or features_.
void TBlob4::DefineItems() {
  TVisualCheckerTool::DefineItems();
  ProvidedReferenceKinds.Kind2D = true;
  DefineSettings();
  DefineResults();
  DefineOverlayItems();
  blob::AddPolygonActions(*this, "Ctrl+Shift+");
  // This shortcut shares the "Ctrl+Shift+" prefix handed to the polygon actions, so none of those
  // may use the letter W.
  AddAction("Select blob around clipboard point", "ClipboardWizard", 0, "Ctrl+Shift+W");
}

// Works in stages: fallbacks for absent keys, stored settings, polygons, classifier features, and
// last the optional polygon file. The file stage depends on the earlier ones, because its switch
// and path are settings themselves.
void TBlob4::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  // settings older configurations lack
  if (!store.ValueExists(section, "BoundingBoxMode")) BoundingBoxMode->Constant = 1;
  // Tests whether the key exists, not its value, so a stored 0 is kept. The default is already 1;
  // setting it again matters when the tool held another value before this read.
  if (!store.ValueExists(section, "CenterDefinition")) CenterDefinition->Constant = 1;
  // Here the fallback differs from the default of true in DefineSettings, so a section without the
  // key does not take on the behaviour of a new tool.
  if (!store.ValueExists(section, "MaxInclusive")) MaxInclusive->Constant = false;
  ReadDynParams(store, section);
  // ROIString wins over PolygonList whenever it holds text. Otherwise PolygonList is tried, and if
  // it can't be loaded the polygons are cleared, so none from an earlier configuration remain.
  const std::string roiString = store.ReadString(section, "ROIString", "");
  if (!roiString.empty())
    Polygons.SetPolygonsText(roiString);
  else if (!Polygons.LoadFromText(store.ReadString(section, "PolygonList", "")))
    Polygons.Clear();
  const std::string features = store.ReadString(section, "FeatureXML", "");
  std::string why;
  // An absent or empty FeatureXML skips the load and leaves the list as it is. A failed load is
  // reported with its reason, and reading goes on.
  if (!features.empty() && !features_->LoadFromXML(features, &why))
    ReportConfigError("Error reading the feature classification: " + why);
  // Runs after ReadDynParams, which supplies the switch and the path, and after the stored
  // polygons are in place, so that they are there to fall back on if loading throws.
  if (ReadFileAtStartup->Value()) {
    try {
      LoadPolygonFile(Pathfile->Value());
    } catch (const std::exception& e) {
      // the tool set still loads, with the polygons as stored
      ReportConfigError(std::string("Error reading file: ") + Pathfile->Value() + " (" + e.what() + ")");
    }
  }
}

void TBlob4::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", Polygons.SaveToText());
  // ReadConfig prefers ROIString to PolygonList, so text left under this key would hide the
  // polygons saved just above.
  store.WriteString(section, "ROIString", "");
  store.WriteString(section, "FeatureXML", features_->SaveToXML());
}

// Besides the dependencies known to the base class, a tool counts if the ROI polygons use it. The
// null check protects only UsesTool; the base class is called with the pointer as given.
bool TBlob4::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  return tool && Polygons.UsesTool(tool);
}

}  // namespace zyl
