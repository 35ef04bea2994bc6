/*
 * Sets up the circle tool's settings, results and overlay items, moves its configuration between
 * memory and the store, and hands commands and runs to shared helpers. Reading fills the
 * parameters first, then rewrites older keys in the store, then loads the taught models, because
 * the later stages use what the earlier ones leave behind. Writing starts from the model list,
 * which decides the stored "Count2". The prune mask is derived from "ImagePrune" and is rebuilt
 * here after that setting has been read or converted. Model pictures travel as packed arrays
 * inside XML text, and a refused picture leaves its model without an image but keeps the polygons.
 */
#include "tools/segment/CircleSegmentor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "checker/DynVar.h"
#include "foundation/SectionPath.h"
#include "foundation/TextForms.h"
#include "foundation/XInifile.h"
#include "foundation/XVrk2.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikPack.h"
#include "platform/kravik/KravikSpace.h"

namespace zyl {

namespace {

using segment::TParamDef;

// Every setting, in the order the parameter list reads and writes them.
const TParamDef kParams[] = {
    {"WholePicture", 'b', 0, false},       {"CannyActive", 'b', 1, false},
    {"CannyThreshold1", 'f', 100, true},   {"CannyThreshold2", 'f', 200, true},
    {"CannyAperture", 'i', 3, true},       {"SobelSmoothCount", 'i', 1, true},
    {"PruneActive", 'b', 0, false},        {"PruneDistance", 'f', 2, true},
    {"PrunePercentage", 'f', 90, true},    {"PruneAngle", 'f', 15, true},
    {"GradientMin", 'f', 30, true},        {"UseGradientMax", 'b', 0, false},
    {"GradientMax", 'f', 510, true},       {"ImagePruneActive", 'b', 0, false},
    {"ImagePrune", 'f', 25, true},         {"VisFactor", 'f', 30, true},
    {"Diameter", 'f', 30, true},           {"DiameterRange", 'f', 10, true},
    {"MinDistancePercent", 'f', 50, true}, {"MaxRANSAC", 'i', 1000, true},
    {"MaxAngle", 'f', 10, true},           {"MinQuality", 'f', 30, true},
    {"PolygonMatch", 'b', 1, false},       {"UseTraceLineCount", 'b', 1, false},
    {"TraceLines", 'i', 21, true},         {"StepLength", 'f', 10, true},
    {"PixStep", 'b', 1, false},            {"TraceStart", 'f', -10, true},
    {"TraceStop", 'f', 10, true},          {"TraceStep", 'f', 1, true},
    {"TraceWidth", 'i', 0, true},          {"SmoothBase", 'i', 3, true},
    {"SmoothCount", 'i', 1, true},         {"Differentiation", 'i', 1, true},
    {"PThresholdActive", 'b', 0, false},   {"PThreshold", 'f', 50, true},
    {"EdgeThreshold", 'f', 10, true},      {"MaxThresholdActive", 'b', 0, false},
    {"MaxThreshold", 'f', 150, true},      {"Polarity", 'i', 0, false},
    {"EdgeMode", 'i', 0, false},           {"EdgeSelect", 'i', 1, false},
    {"EdgeMatchType", 'i', 0, true},       {"EdgeMatchCount", 'i', 2, true},
    {"StopIfWorseActive", 'b', 0, false},  {"MatchSelect", 'i', 0, false},
    {"Hysteresis", 'f', 5, true},          {"RMSFactor", 'f', 50, true},
    {"StopPercentActive", 'b', 0, false},  {"StopPercent", 'f', 50, true},
    {"KeepPercent", 'f', 90, true},        {"FinalFitActive", 'b', 1, false},
    {"FinalFitDistance", 'f', 3, true},    {"FinalFitPixels", 'b', 1, false},
    {"UseDiameterStep", 'b', 0, false},    {"MinDiameter", 'f', 28, true},
    {"MaxDiameter", 'f', 32, true},        {"StepDiameter", 'f', 2, true},
    {"PMMinDistancePercent", 'f', 100, true}, {"MinPercentActive", 'b', 0, false},
    {"MinPercent", 'f', 60, true},         {"MaxRMSActive", 'b', 0, false},
    {"MaxRMS", 'f', 2, true},              {"MaxMovementActive", 'b', 0, false},
    {"MaxMovement", 'f', 7, true},         {"MaxOffsetXActive", 'b', 0, false},
    {"MaxOffsetX", 'f', 5, true},          {"MaxOffsetYActive", 'b', 0, false},
    {"MinOffsetY", 'f', 5, true},          {"MinIntensityActive", 'b', 0, false},
    {"MinIntensity", 'f', 50, true},       {"MaxIntensityActive", 'b', 0, false},
    {"MaxIntensity", 'f', 150, true},      {"MaxStdActive", 'b', 0, false},
    {"MaxStd", 'f', 2, true},              {"PolygonMatch2", 'b', 0, false},
    {"Count2", 'i', 0, false},             {"AutoFit", 'b', 1, false},
    {"WStepLength", 'f', 5, false},        {"WTraceStart", 'f', -5, false},
    {"WTraceStop", 'f', 5, false},         {"PickNo", 'i', 1, false},
    {"PickSize", 'p', 50, false, nullptr, 50}, {"UseTraceLineCount2", 'b', 1, false},
    {"TraceLines2", 'i', 21, true},        {"StepLength2", 'f', 10, true},
    {"PixStep2", 'b', 1, false},           {"TraceStart2", 'f', -10, true},
    {"TraceStop2", 'f', 10, true},         {"TraceStep2", 'f', 1, true},
    {"TraceWidth2", 'i', 0, true},         {"SmoothBase2", 'i', 3, true},
    {"SmoothCount2", 'i', 1, true},        {"Differentiation2", 'i', 1, true},
    {"PThresholdActive2", 'b', 0, false},  {"PThreshold2", 'f', 50, true},
    {"EdgeThreshold2", 'f', 10, true},     {"MaxThresholdActive2", 'b', 0, false},
    {"MaxThreshold2", 'f', 150, true},     {"Polarity2", 'i', 0, false},
    {"EdgeMode2", 'i', 0, false},          {"EdgeSelect2", 'i', 1, false},
    {"PPMinMatchActive2", 'b', 0, false},  {"PPMinMatch2", 'f', 50, true},
    {"EdgeMatchType2", 'i', 0, true},      {"EdgeMatchCount2", 'i', 2, true},
    {"StopIfWorseActive2", 'b', 0, false}, {"MatchSelect2", 'i', 0, false},
    {"Hysteresis2", 'f', 5, true},         {"RMSFactor2", 'f', 50, true},
    {"StopPercentActive2", 'b', 0, false}, {"StopPercent2", 'f', 50, true},
    {"KeepPercent2", 'f', 90, true},       {"FinalFitActive2", 'b', 1, false},
    {"FinalFitDistance2", 'f', 3, true},   {"FinalFitPixels2", 'b', 1, false},
    {"Rotation2", 'b', 1, false},          {"AngleStart2", 'f', 0, true},
    {"AngleStop2", 'f', 360, true},        {"AngleStep2", 'f', 20, true},
    {"QuickRotation2", 'b', 0, false},     {"UpdateCenter2", 'b', 0, false},
    {"MinPercent2Active", 'b', 0, false},  {"MinPercent2", 'f', 60, true},
    {"MaxRMS2Active", 'b', 0, false},      {"MaxRMS2", 'f', 2, true},
    {"MaxMovement2Active", 'b', 0, false}, {"MaxMovement2", 'f', 7, true},
    {"MaxOffsetX2Active", 'b', 0, false},  {"MaxOffsetX2", 'f', 5, true},
    {"MaxOffsetY2Active", 'b', 0, false},  {"MinOffsetY2", 'f', 5, true},
    {"MaxCountActive", 'b', 0, false},     {"MaxCount", 'i', 32, true},
    {"ReportStrings", 'b', 0, false},      {"IncludeOrder", 'b', 1, false},
    {"IncludePosition", 'b', 1, false},    {"IncludeDiameter", 'b', 1, false},
    {"IncludeRMS", 'b', 0, false},         {"IncludePercent", 'b', 0, false},
    {"IncludeIntensity", 'b', 0, false},   {"IncludeStd", 'b', 0, false},
    {"IncludeMatchIndex", 'b', 0, false},  {"IncludeName", 'b', 0, false},
    {"ReverseSort", 'b', 0, false},        {"SortOrder", 'i', 0, true},
    {"AscendingX", 'b', 1, false},         {"DistThresholdX", 'f', 10, true},
    {"AscendingY", 'b', 1, false},         {"DistThresholdY", 'f', 10, true},
    {"OverlapActive", 'b', 1, false},      {"OverlapCount", 'i', 2, true},
    {"OverlapPercentActive", 'b', 1, false}, {"OverlapPercent", 'f', 95, true},
};

// The seven sub-sections of the model lists.
const char* const kModelSections[] = {"ActivePolygons2", "ClosedPolygons2", "PolygonName2", "PolygonList2",
                                      "PolygonImage2", "PM2PixSize", "PM2Offset"};

// The low byte is red and the high byte blue: kRed is 0x0000FF, and kTeal, which is green plus
// blue, is 0x808000.
constexpr TItemColor kRed = 0x0000FF, kOlive = 0x008080, kPurple = 0x800080, kTeal = 0x808000;

// The largest packed model picture read back (bytes).
constexpr size_t kMaxModelImageBytes = size_t(64) << 20;

// Models are stored under their zero-based index, so the first one has the key "0", while the
// messages in ReadModels count from 1.
std::string Key(int i) { return std::to_string(i); }

}  // namespace

// A new model has a polygon list before anything is loaded; ReadModels replaces it with one
// constructed on the tool and sets the centre-of-gravity origin again.
TCircleModel::TCircleModel() : Polygons(std::make_unique<TXPolygonList>()) { Polygons->SetUseCenterOfGravity(true); }

TCircleSegmentor::TCircleSegmentor(TChecker& checker, const std::string& name)
    : TSegmentTool(checker, name) {}

TCircleSegmentor::~TCircleSegmentor() = default;

// The settings must be in P before BuildPruneMask is given F("ImagePrune"). The mask made here is
// provisional, as ConvertLegacy builds it again from the stored settings.
void TCircleSegmentor::DefineItems() {
  TVisualCheckerTool::DefineItems();
  opencv_ = std::make_unique<TTessarinOpenCVCApi>();
  Polygons.SetUseCenterOfGravity(true);
  P.Add(*this, kParams);
  Models.clear();
  BuildPruneMask(F("ImagePrune"));
  AddFloatResult("OriginalCount", "Original count", 0, "");
  AddFloatResult("IntermediateCount", "Intermediate count", 0, "");
  AddFloatResult("Count", "Final count", 0, "");
  AddXYCenterArrayResult("Centers", "Centers", 2, "");
  AddFloatResult("Gradients", "Gradients", 0, "");
  // Thirteen results are registered for each index whether or not a circle will fill them, which
  // makes 96 * 13 = 1248 entries. Indices start at 1.
  for (int i = 1; i <= MaxIndexed; ++i) {
    AddPointResult(IndexedName("Center", i), IndexedName("Center", i), 2, "");
    AddFloatResult(IndexedName("Angle", i), IndexedName("Angle", i), 2, "");
    AddFloatResult(IndexedName("Diameter", i), IndexedName("Diameter", i), 2, "");
    AddFloatResult(IndexedName("RMS", i), IndexedName("RMS", i), 2, "");
    AddFloatResult(IndexedName("Percent", i), IndexedName("Percent", i), 2, "");
    AddFloatResult(IndexedName("Movement", i), IndexedName("Movement", i), 2, "");
    AddFloatResult(IndexedName("OffsetX", i), IndexedName("Offset X", i), 2, "");
    AddFloatResult(IndexedName("OffsetY", i), IndexedName("Offset Y", i), 2, "");
    AddFloatResult(IndexedName("Intensity", i), IndexedName("Intensity", i), 2, "");
    AddFloatResult(IndexedName("Std", i), IndexedName("Std", i), 2, "");
    AddXYArrayResult(IndexedName("Circle", i), IndexedName("Circle", i), 2, "");
    AddFloatResult(IndexedName("MatchIndex", i), IndexedName("Match index", i), 0, "");
    AddTextResult(IndexedName("Name", i), IndexedName("Name", i));
  }
  segment::AddSearchOverlayItems(*this);
  struct TItem {
    const char* Name;
    bool Visible;
    TItemColor Color;
  };
  // All six items start with Visible false, so they are defined but switched off until someone
  // asks for them.
  const TItem items[] = {{"InvalidDescription", false, kRed},
                         {"InvalidOriginalPolygon", false, kRed},
                         {"InvalidMatchedPolygon", false, kRed},
                         {"InvalidTraceLines", false, kOlive},
                         {"InvalidEdgePoints", false, kPurple},
                         {"InvalidFittedPoints", false, kTeal}};
  for (const TItem& i : items) OverlayItems().AddItem(i.Name, i.Visible, i.Color);
}

// The base answers for its own references first; after that one model list that uses the tool is
// enough. A model without a list is passed over.
bool TCircleSegmentor::DependsOn(const TCustomCheckerTool* tool) const {
  if (TSegmentTool::DependsOn(tool)) return true;
  for (const TCircleModel& m : Models)
    if (m.Polygons && m.Polygons->UsesTool(tool)) return true;
  return false;
}

// "Count2" is a copy of the list's size, so code that adds or removes models has to call this
// before the setting is used.
void TCircleSegmentor::SyncModelCount() { P.Set("Count2", static_cast<double>(Models.size())); }

// ---- the prune mask ----

void TCircleSegmentor::BuildPruneMask(double percent) {
  // Cell (i, j) lies at i * 64 + j, and every cell starts as 0, meaning drop.
  pruneMask_.assign(64 * 64, 0);
  kravik::ArrState state = ArrState ? ArrState : GlobalArrState;
  // The fixed seed makes equal percentages give equal masks. It also restarts the random sequence
  // of the chosen state, which other users of that state will notice.
  kravik::_setRandSeed(state, 0);
  // A draw above percent / 100 leaves the cell at 0: with 25, a draw of 0.2 keeps its cell and 0.3
  // drops it. One draw is made per cell whatever the outcome, so a higher percentage keeps the
  // same cells and adds others.
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j)
      if (!(kravik::_randomd(state) > percent * 0.01)) pruneMask_[static_cast<size_t>(i) * 64 + j] = 1;
}

bool TCircleSegmentor::PruneMaskKeeps(int row, int col) const {
  // The 64 x 64 mask repeats over the whole plane. The remainder of a negative number can be
  // negative in C++, so 64 is added first: row -1 gives (-1 + 64) % 64 = 63, and row 130 gives 2.
  const int r = ((row % 64) + 64) % 64, c = ((col % 64) + 64) % 64;
  // Until a mask has been built the size test fails, and the answer is false for all cells instead
  // of a read outside the vector.
  return pruneMask_.size() == 64 * 64 && pruneMask_[static_cast<size_t>(r) * 64 + c] != 0;
}

// ---- the model pictures ----

std::string ModelImageToText(ArrState state, const void* image) {
  // Anything that is not a matrix, including a model without a picture, becomes empty text, which
  // ModelImageFromText reads back as no picture.
  if (!IsMatrixArray(image)) return {};
  void* bytes = kravik::_packArr(state, const_cast<void*>(image));
  if (!bytes) {
    // A failed packing is also stored as no picture; the error is cleared so that it does not stay
    // pending in the state for the next caller.
    kravik::_clearErr(state);
    return {};
  }
  TXVrk2 doc("PolygonImage2");
  const uint8_t* b = kravik::vecData<uint8_t>(bytes);
  doc.Vrk().WriteBinary("", "PolygonImage2", TVrkBytes(b, b + kravik::vecLen(bytes)));
  // The bytes were copied into the TVrkBytes above, so the packed vector can be released before
  // the XML is produced.
  kravik::_delArr(state, bytes);
  return doc.GetXml();
}

// Null has two meanings, told apart by `why`: empty text or a missing property leaves `why` empty,
// as there was no picture to read, while refused bytes set it. On success the caller owns the
// returned matrix.
void* ModelImageFromText(ArrState state, const std::string& text, std::string& why) {
  why.clear();
  if (text.empty()) return nullptr;
  TXVrk2 doc("PolygonImage2");
  doc.SetXml(text);
  bool found = false;
  const TVrkBytes bytes = doc.Vrk().ReadBinary("", "PolygonImage2", found);
  if (!found || bytes.empty()) return nullptr;
  // the first record must be a "uint8" matrix, of a size that the bytes can hold
  static const char magic[8] = {'K', 'R', 'V', 'K', 'A', 'R', 'R', 0x1a};
  // The leading part takes 16 bytes, so the test below looks at bytes 16 and 17 and at the five
  // characters in bytes 18 to 22.
  const size_t head = 8 + 4 + 4;
  // Besides bounding memory, the 64 MiB limit keeps the size within the range of int for the cast
  // to n below.
  if (bytes.size() > kMaxModelImageBytes) {
    why = "model picture too large";
    return nullptr;
  }
  // The length has to be tested first: 16 + 2 + 5 = 23 bytes are read by the other conditions, and
  // || stops before them when the data is shorter.
  if (bytes.size() < head + 2 + 5 || std::memcmp(bytes.data(), magic, 8) != 0 || bytes[head] != 2 ||
      bytes[head + 1] != 5 || std::memcmp(bytes.data() + head + 2, "uint8", 5) != 0) {
    why = "model picture is no grey image";
    return nullptr;
  }
  const int n = static_cast<int>(bytes.size());
  void* v = kravik::_newVecAlign(state, kravik::t::uint8, n, n, 0);
  if (!v) return nullptr;
  std::copy(bytes.begin(), bytes.end(), kravik::vecData<uint8_t>(v));
  void* a = kravik::_unpackArr(state, v);
  // The packed copy is no longer needed once unpacking has been tried, so it is deleted here for
  // success and failure alike.
  kravik::_delArr(state, v);
  // The test on the raw bytes covers just their beginning, so the kind and element type of the
  // unpacked array are checked again.
  if (!a || !IsMatrixArray(a) || kravik::arrType(a) != kravik::t::uint8) {
    const char* e = kravik::_errStr(state);
    // The state's message is copied into `why` before the error is cleared; the fixed text serves
    // when the state holds none.
    why = e ? e : "model picture is no grey image";
    kravik::_clearErr(state);
    if (a) kravik::_delArrTree(state, a);
    return nullptr;
  }
  return a;
}

// ---- settings ----

void TCircleSegmentor::ConvertLegacy(IXInifile& store, const std::string& section, bool hadCount2,
                                     const std::string& singleImage) {
  // Deletes a key only if it exists, so the lists of older keys below may name ones that a given
  // store lacks.
  auto erase = [&](const char* key) {
    if (store.ValueExists(section, key)) store.DeleteKey(section, key);
  };
  // older image-reduction keys
  if (store.ValueExists(section, "ImageDec")) {
    // When the newer prune is already active, its percentage is just divided by the gradient
    // factor: 25 with a "GradientDec" of 2 becomes 12.5.
    if (B("ImagePruneActive")) {
      const double g = store.ReadFloat(section, "GradientDec", 2);
      if (g == 0)
        ReportError("EXCEPTION: \"GradientDec\" is 0; \"ImagePrune\" not converted");
      else
        P.Set("ImagePrune", F("ImagePrune") / g);
    } else {
      const bool active = store.ReadBool(section, "ImageDecActive", true);
      // A switched-off image reduction counts as factor 1, so the gradient factor alone can still
      // lead to a prune.
      const double dec = active ? store.ReadFloat(section, "ImageDec", 2) : 1;
      const double g = store.ReadFloat(section, "GradientDec", 2);
      // Two factors of 1 mean no reduction at all, and the prune settings then stay as they were
      // read.
      if (!(dec == 1 && g == 1)) {
        const double d = dec * dec * g;
        if (d == 0) {
          ReportError("EXCEPTION: \"ImageDec\" or \"GradientDec\" is 0; \"ImagePrune\" not converted");
        } else {
          // The image factor applies to both directions, hence its square in d. Factors 2 and 2
          // give d = 2 * 2 * 2 = 8 and a prune of 12.5 percent, which is below 99 and so switched
          // on.
          const double prune = 100 / d;
          P.Set("ImagePrune", prune);
          P.Set("ImagePruneActive", prune < 99);
        }
      }
    }
    // The keys go even when a zero factor blocked the conversion. If they stayed, a later read
    // would divide an already converted and saved percentage again.
    for (const char* k : {"ImageDec", "ImageDecVI", "ImageDecActive", "GradientDec", "GradientDecVI"}) erase(k);
  }
  // "ImagePrune" may have come from the store or from the conversion above, so the mask is built
  // from its final value.
  BuildPruneMask(F("ImagePrune"));
  // older absolute distances
  for (const auto& [oldKey, newKey] : {std::pair{"MinDistance", "MinDistancePercent"},
                                       std::pair{"PMMinDistance", "PMMinDistancePercent"}}) {
    if (!store.ValueExists(section, oldKey)) continue;
    const double d = store.ReadFloat(section, oldKey, 15.0);
    // The older distance becomes a percentage of the diameter: 15 at a diameter of 30 gives 100 *
    // 15 / 30 = 50. A zero diameter is reported and the percentage keeps its value.
    const double diameter = F("Diameter");
    if (diameter == 0)
      ReportError(std::string("EXCEPTION: \"Diameter\" is 0; \"") + oldKey + "\" not converted");
    else
      P.Set(newKey, 100 * d / diameter);
    // The companion key with the suffix "VI" goes too, for example "MinDistanceVI".
    erase(oldKey);
    erase((std::string(oldKey) + "VI").c_str());
  }
  // the single model of older settings becomes model list 0
  if (hadCount2) return;
  const char* single[] = {"PolygonList2", "ClosedPolygons2", "PolygonImage2", "PM2PixSize"};
  if (!singleImage.empty()) {
    P.Set("Count2", 1);
    // With "Count2" in the store, the next read sees the model lists as present and leaves this
    // conversion out.
    store.WriteInteger(section, "Count2", 1);
    // Everything is read into locals before the erasing starts, because the older keys share their
    // names with the new sub-sections, and "PM2Offset" is erased as a whole.
    const std::string list = store.ReadString(section, "PolygonList2", "");
    const bool closed = store.ReadBool(section, "ClosedPolygons2", false);
    const double pix = store.ReadFloat(section, "PM2PixSize", 1);
    const XYf offset{static_cast<float>(store.ReadFloat(JoinSectionPath({section, "PM2Offset"}), "X", 0)),
                     static_cast<float>(store.ReadFloat(JoinSectionPath({section, "PM2Offset"}), "Y", 0))};
    for (const char* k : single) erase(k);
    store.EraseSection(JoinSectionPath({section, "PM2Offset"}));
    // From here the values are written again under key "0" of each sub-section, where ReadModels
    // looks for the first model.
    store.WriteBool(JoinSectionPath({section, "ActivePolygons2"}), "0", true);
    store.WriteBool(JoinSectionPath({section, "ClosedPolygons2"}), "0", closed);
    store.WriteString(JoinSectionPath({section, "PolygonList2"}), "0", list);
    store.WriteString(JoinSectionPath({section, "PolygonImage2"}), "0", singleImage);
    store.WriteFloat(JoinSectionPath({section, "PM2PixSize"}), "0", pix);
    store.WriteFloat(JoinSectionPath({section, "PM2Offset", "0"}), "X", offset.x);
    store.WriteFloat(JoinSectionPath({section, "PM2Offset", "0"}), "Y", offset.y);
  } else {
    // Without picture text no model is made, and the remaining single-model keys are dropped.
    P.Set("Count2", 0);
    store.WriteInteger(section, "Count2", 0);
    for (const char* k : single) erase(k);
    store.EraseSection(JoinSectionPath({section, "PM2Offset"}));
  }
}

void TCircleSegmentor::ReadModels(IXInifile& store, const std::string& section) {
  // The count comes from the store, so it is checked before it sizes the list. A value outside 0
  // to MaxModels is reported and treated as 0.
  int count = I("Count2");
  if (count < 0 || count > MaxModels) {
    ReportConfigError(FormatInvariant("\"Count2\" %d out of range; no model read", count));
    count = 0;
  }
  Models.resize(static_cast<size_t>(count));
  auto sub = [&](int k) { return JoinSectionPath({section, kModelSections[k]}); };
  for (int i = 0; i < count; ++i) {
    TCircleModel& m = Models[static_cast<size_t>(i)];
    m.Active = store.ReadBool(sub(0), Key(i), true);
    // A missing key keeps the value the entry already holds, which for a newly made model is the
    // default from its declaration.
    m.Closed = store.ReadBool(sub(1), Key(i), m.Closed);
    m.Name = store.ReadString(sub(2), Key(i), "");
    m.Polygons = std::make_unique<TXPolygonList>(this);
    m.Polygons->SetUseCenterOfGravity(true);
    m.Polygons->LoadFromText(store.ReadString(sub(3), Key(i), ""));
    std::string why;
    void* image = ModelImageFromText(GlobalArrState, store.ReadString(sub(4), Key(i), ""), why);
    // The picture belongs to the global state, so the owner receives that state together with the
    // pointer. It is reset for null as well, which drops an earlier picture.
    m.Image.Reset(GlobalArrState, image);
    if (!why.empty()) ReportConfigError(FormatInvariant("Model %d: ", i + 1) + why);
    m.PixSize = static_cast<float>(store.ReadFloat(sub(5), Key(i), m.PixSize));
    const std::string off = JoinSectionPath({section, kModelSections[6], Key(i)});
    m.Offset = {static_cast<float>(store.ReadFloat(off, "X", m.Offset.x)),
                static_cast<float>(store.ReadFloat(off, "Y", m.Offset.y))};
  }
  // Brings "Count2" into line with the list when the stored number was refused.
  SyncModelCount();
}

void TCircleSegmentor::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  // Both facts are taken while the store is still as it was saved; ConvertLegacy later writes
  // "Count2" and erases the "PolygonImage2" key.
  const bool hadCount2 = store.ValueExists(section, "Count2");
  std::string singleImage;
  if (!hadCount2 && store.ValueExists(section, "PolygonImage2")) singleImage = store.ReadString(section, "PolygonImage2", "");
  ReadDynParams(store, section);
  // Needs the parameters read above, such as "Diameter", and must run before ReadModels, which
  // relies on the "Count2" and the sub-sections it leaves.
  ConvertLegacy(store, section, hadCount2, singleImage);
  Polygons.LoadFromText(store.ReadString(section, "PolygonList", ""));
  ReadModels(store, section);
}

void TCircleSegmentor::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  // Has to precede WriteDynParams, or the stored count could differ from the number of models
  // written below.
  SyncModelCount();
  WriteDynParams(store, section);
  store.WriteString(section, "PolygonList", Polygons.SaveToText());
  // Clears the entries of an earlier save: after going from five models to three, the keys "3" and
  // "4" would otherwise remain.
  for (const char* s : kModelSections) store.EraseSection(JoinSectionPath({section, s}));
  for (size_t i = 0; i < Models.size(); ++i) {
    const TCircleModel& m = Models[i];
    const std::string k = Key(static_cast<int>(i));
    store.WriteBool(JoinSectionPath({section, kModelSections[0]}), k, m.Active);
    store.WriteBool(JoinSectionPath({section, kModelSections[1]}), k, m.Closed);
    store.WriteString(JoinSectionPath({section, kModelSections[2]}), k, m.Name);
    store.WriteString(JoinSectionPath({section, kModelSections[3]}), k, m.Polygons ? m.Polygons->SaveToText() : "");
    store.WriteString(JoinSectionPath({section, kModelSections[4]}), k,
                      ModelImageToText(ArrState ? ArrState : GlobalArrState, m.Image.Get()));
    store.WriteFloat(JoinSectionPath({section, kModelSections[5]}), k, m.PixSize);
    store.WriteFloat(JoinSectionPath({section, kModelSections[6], k}), "X", m.Offset.x);
    store.WriteFloat(JoinSectionPath({section, kModelSections[6], k}), "Y", m.Offset.y);
  }
}

// ---- commands and execution ----

bool TCircleSegmentor::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  return segment::RoiToolCommand(*this, Polygons, Frame, cmd, answer);
}

bool TCircleSegmentor::Execute(void* image) {
  // The lambda runs inside the frame's scope, which is what FindCircles expects.
  return segment::RunExecuteFrame(*this, [&] { return FindCircles(image); });
}

}  // namespace zyl
