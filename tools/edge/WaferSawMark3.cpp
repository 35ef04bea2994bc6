/*
 * Measures saw marks by packing the settings, a reference line and one or two images into a
 * parameter tree, handing it to arrtools::findWaferSawMarks3 and unpacking the tree that comes
 * back into a chart, overlays and results. Execute checks the line and the image, then runs
 * Measure inside RunWaferFrame and turns its outcome into "Accepted". DefineItems creates the
 * settings and result names and has to run before the other steps use them. The optional second
 * reference is a pointer the tool does not own; SetReference2, ForgetTool and DependsOn keep it
 * consistent. SetLocals and GetLocals exchange a subset of the settings as XML through ExecuteCmd.
 */
#include "tools/edge/WaferSawMark3.h"

#include <cstring>
#include <string>

#include "checker/Checker.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/OutsideInput.h"
#include "foundation/TextForms.h"
#include "foundation/TupleText.h"
#include "foundation/VrkXXInifile.h"
#include "foundation/XBitmap.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/arrtools/ArrToolsSawMarks.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeLibraryTool.h"
#include "tools/edge/WaferUnit.h"

namespace zyl {

namespace {

std::string K(int k) { return std::to_string(k); }
// Result names count from 1 with the jump behind the dot: KJ(2, 3) gives "2.3", as in
// "CentralJumpMax2.3" for the third jump of the second width.
std::string KJ(int k, int j) { return std::to_string(k) + "." + std::to_string(j); }

// "(" then each value with 4 decimals and ",", then ")", "." as the separator.
std::string TupleOf(const void* v, double scale) {
  // A value of 0.0123 with scale 1000 becomes "(12.3000,)", the last comma included. The vector
  // has to hold floats; an empty one gives "()".
  std::string s = "(";
  for (int i = 0; i < VecLength(v); ++i) s += FormatInvariant("%.4f", vecData<float>(v)[i] * scale) + ",";
  return s + ")";
}

}  // namespace

void TWaferSawMark3::DefineItems() {
  TRefTool::DefineItems();
  // The tool takes a 2D reference and offers one itself, which is also what SetReference2 asks of
  // a candidate.
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  TrackRef(Line, 4);
  SecondImageName = AddDynString("", "SecondImageName", true);
  NonLinearRef2 = AddDynBool(false, "NonLinearRef2");
  LineStartActive = AddDynBool(false, "LineStartActive");
  LineEndActive = AddDynBool(false, "LineEndActive");
  LineStart = AddDynFloat("LineStart", true, 5);
  LineEnd = AddDynFloat("LineEnd", true, 45);
  GroupLines = AddDynInt(4, "GroupLines", true);
  LineStep = AddDynFloat("LineStep", true, 0.5f);
  BarWidth = AddDynFloat("BarWidth", true, 0.25f);
  LampHeight = AddDynFloat("LampHeight", true, 100);
  LampDist = AddDynFloat("LampDist", true, 225);
  UseGainCorr = AddDynBool(false, "UseGainCorr");
  GainCorr = AddDynFloat("GainCorr", true, 1);
  EdgeMargin = AddDynFloat("EdgeMargin", true, 5);
  TraceStart = AddDynFloat("TraceStart", true, 1);
  TraceEnd = AddDynFloat("TraceEnd", true, 1);
  Smoothing = AddDynInt(10, "Smoothing", true);
  GradientThreshold = AddDynFloat("GradientThreshold", true, 10);
  WallStartPix = AddDynFloat("WallStartPix", true, -3);
  WallEndPix = AddDynFloat("WallEndPix", true, 20);
  LeftEdgeJumps = AddDynBool(false, "LeftEdgeJumps");
  RightEdgeJumps = AddDynBool(false, "RightEdgeJumps");
  JumpCountThreshold = AddDynFloat("JumpCountThreshold", true, 15);
  // Index k goes with the suffix k + 1 in the setting, result and overlay names. Measure sends all
  // three widths to the library but draws no jump marks for one that is not above 0.
  for (int k = 0; k < 3; ++k) JumpWidth[k] = AddDynFloat("JumpWidth" + K(k + 1), true, static_cast<float>(k + 1));
  SurfaceProfileOverlayGain = AddDynFloat("SurfaceProfileOverlayGain", true, 100);
  SurfaceProfileOverlayPosition = AddDynFloat("SurfaceProfileOverlayPosition", true, 20);
  NoiseFilter = AddDynBool(true, "NoiseFilter");
  Filter = AddDynInt(1, "Filter", true);
  FilterType = AddDynInt(0, "FilterType", false);
  NotchFilter = AddDynBool(true, "NotchFilter");
  NotchFactor = AddDynFloat("NotchFactor", true, 0.95f);
  ShowRawEdges = AddDynBool(false, "ShowRawEdges");
  ShowEdges = AddDynBool(true, "ShowEdges");
  ShowProfile = AddDynBool(true, "ShowProfile");
  ProfileText = AddDynBool(true, "ProfileText");
  SampleMode = AddDynInt(1, "SampleMode", false);
  ActiveMinShadePix = AddDynBool(false, "ActiveMinShadePix");
  ActiveMaxShadePix = AddDynBool(false, "ActiveMaxShadePix");
  MinShadePix = AddDynFloat("MinShadePix", true, 6);
  MaxShadePix = AddDynFloat("MaxShadePix", true, 25);
  ActiveShadeWidthNeighb = AddDynBool(false, "ActiveShadeWidthNeighb");
  ShadeWidthNeighb = AddDynInt(4, "ShadeWidthNeighb", true);
  ActiveExtNeighb = AddDynBool(true, "ActiveExtNeighb");
  ActiveMaxGradient = AddDynBool(true, "ActiveMaxGradient");
  ActiveMaxGradientNeighb = AddDynBool(true, "ActiveMaxGradientNeighb");
  ExtNeighb = AddDynInt(4, "ExtNeighb", true);
  MaxGradient = AddDynFloat("MaxGradient", true, 1.5f);
  MaxGradientNeighb = AddDynInt(4, "MaxGradientNeighb", true);
  MinValidWalls = AddDynInt(4, "MinValidWalls", true);
  CorrMinValidWalls = AddDynInt(4, "CorrMinValidWalls", true);
  CorrMinSamples = AddDynInt(20, "CorrMinSamples", true);
  ActiveJumpMinGrad = AddDynBool(false, "ActiveJumpMinGrad");
  JumpMinGrad = AddDynFloat("JumpMinGrad", true, 25);
  ActiveJumpMinCorr = AddDynBool(false, "ActiveJumpMinCorr");
  JumpMinCorr = AddDynFloat("JumpMinCorr", true, 0.5f);
  ActiveJumpMaxInvalid = AddDynBool(false, "ActiveJumpMaxInvalid");
  JumpMaxInvalid = AddDynInt(2, "JumpMaxInvalid", true);
  ActiveJumpExtraNeighb = AddDynBool(false, "ActiveJumpExtraNeighb");
  JumpExtraNeighb = AddDynInt(2, "JumpExtraNeighb", true);
  SaveNormalized = AddDynBool(false, "SaveNormalized");
  NormalizedName = AddDynString("", "NormalizedName", false);
  OutputNormalized = AddDynBool(false, "OutputNormalized");
  NormalizedDestination = AddDynString("", "NormalizedDestination", false);
  SlopeFactor = AddDynFloat("SlopeFactor", true, 1.3f);
  SlopeStep = AddDynFloat("SlopeStep", true, 1.1f);
  StepFactor = AddDynFloat("StepFactor", true, 1);
  StepStep = AddDynFloat("StepStep", true, 0.95f);

  for (int k = 1; k <= 3; ++k) {
    AddFloatResult("EdgeJumpMax" + K(k), "Largest jump on edge" + K(k), 0, "micron");
    AddFloatResult("CentralJumpCount" + K(k), "No. of steps above threshold" + K(k), 0, "");
    AddFloatResult("ValidJumpCount" + K(k), "Valid jump count" + K(k), 0, "");
    AddFloatResult("CentralJumpMax" + K(k), "Largest center jump" + K(k), 0, "micron");
    // Measure passes the same JumpReportCount to the library, so the names defined here match the
    // number of jumps it is asked for.
    for (int j = 1; j <= JumpReportCount; ++j) {
      AddFloatResult("CentralJumpMax" + KJ(k, j), "Largest center jump" + KJ(k, j), 0, "micron");
      AddFloatResult("CentralJumpCorr" + KJ(k, j), "Max combined correlation" + KJ(k, j), 2, "");
      AddFloatResult("CentralJumpGradient" + KJ(k, j), "Central jump gradient" + KJ(k, j), 1, "micron/mm");
      AddFloatResult("CentralJumpPos" + KJ(k, j), "Central jump position" + KJ(k, j), 2, "");
      AddFloatResult("CentralJumpWidth" + KJ(k, j), "Central jump width" + KJ(k, j), 3, "mm");
      AddTextResult("CentralJumpType" + KJ(k, j), "Central jump type" + KJ(k, j));
      AddFloatResult("CentralJumpFactor" + KJ(k, j), "Central jump factor" + KJ(k, j), 2, "");
      AddFloatResult("CentralJumpStepval" + KJ(k, j), "Central jump stepval" + KJ(k, j), 2, "");
    }
  }
  AddFloatResult("SawMarkAmplitude", "Sawmark amplitude", 0, "micron");
  AddFloatResult("MaxRMS", "Largest line-RMS", 3, "mm");
  AddLineExResult("FittedLine", "Fitted line", 2, "");
  AddTextResult("SurfaceProfile", "Surface profile");
  AddTextResult("SurfaceProfileTrue", "Surface profile true");
  AddFloatResult("Accepted", "Analysis OK", 0, "Bool");
  AddFloatResult("NoiseLevel", "Noise level", 1, "micron");
  AddFloatResult("Extrapolated", "Extrapolated walls", 0, "walls");
  AddFloatResult("InvalidatedWalls", "Invalidated walls", 0, "walls");
  AddFloatResult("InvalidPoints", "Invalid points", 0, "points");

  // These are the entry names Measure looks up in the library's answer, apart from the two "Str"
  // kinds, which name the number labels it draws itself. A renamed item would no longer match.
  OverlayItems().AddItem("ROI", true, 0xFF0000);
  OverlayItems().AddItem("rawCenters", false, 0x00FFFF);
  OverlayItems().AddItem("rawNegWalls", false, 0xFF0000);
  OverlayItems().AddItem("rawPosWalls", false, 0x008000);
  OverlayItems().AddItem("negWalls", true, 0xFFFF00);
  OverlayItems().AddItem("posWalls", true, 0x00FF00);
  OverlayItems().AddItem("invalidNegWalls", false, 0x0000FF);
  OverlayItems().AddItem("invalidPosWalls", false, 0x0000FF);
  OverlayItems().AddItem("invalidPoints", false, 0x0000FF);
  OverlayItems().AddItem("surfaceProfileOverlay", true, 0x00FFFF);
  OverlayItems().AddItem("surfaceProfileOverlayTrue", false, 0xC0DCC0);
  for (int k = 1; k <= 3; ++k) {
    OverlayItems().AddItem("edgeJumpMaxPt" + K(k), true, 0x00A5FF);
    OverlayItems().AddItem("edgeJumpMaxStr" + K(k), false, 0x00A5FF);
    OverlayItems().AddItem("centralJumpMaxPt" + K(k), true, 0x0000FF);
    OverlayItems().AddItem("centralJumpMaxStr" + K(k), false, 0x0000FF);
  }
}

void TWaferSawMark3::SetReference2(TCustomCheckerTool* tool) {
  // Cleared first, so a refusal below leaves no second reference and Measure sends the main one in
  // its place. A tool that is this one, does not come before it or offers no 2D reference is
  // reported.
  reference2_ = nullptr;
  if (!tool) return;
  if (tool == this || !IsToolBefore(tool) || !tool->ProvidedReferenceKinds.Kind2D) {
    ReportConfigError("Configuration error: " + tool->GetName() + " is not a state");
    return;
  }
  // Refused without a report: a second reference needs a main one, and both tools have to share
  // one calibration. The main reference therefore has to be set before this call.
  if (!Reference() || GetCalibration(*tool) != GetCalibration(*this)) return;
  reference2_ = tool;
}

void TWaferSawMark3::ForgetTool(const TCustomCheckerTool* tool) {
  TRefTool::ForgetTool(tool);
  // The pointer is not owned, so it must not outlive the tool it points to.
  if (reference2_ == tool) reference2_ = nullptr;
}

bool TWaferSawMark3::DependsOn(const TCustomCheckerTool* tool) const {
  // The second reference counts as a dependency like the main one. Testing tool first keeps a null
  // argument from matching an unset reference2_.
  return TRefTool::DependsOn(tool) || (tool && tool == reference2_);
}

void TWaferSawMark3::ReadConfig(IXInifile& store, const std::string& section) {
  TRefTool::ReadConfig(store, section);
  const std::string& s = section;
  const std::string ref2 = store.ReadString(s, "Reference2", "<same>");
  SetReference2(ref2 == "<same>" ? nullptr : Checker().FindTool(ref2));
  // Starts from an empty item, so nothing of a line read earlier stays behind.
  Line = TVectorPointItem{};
  ReadLineRef(store, s, "LineTool", "Value", Line, false);
  // A section with no CfgVer, or one below 1, has TraceStart and TraceEnd read as integers. Their
  // keys are then deleted before ReadDynParams runs, so that it does not meet them in that form.
  // WriteConfig writes CfgVer 1, which keeps this step away from sections it has written.
  if (!store.ValueExists(s, "CfgVer") || store.ReadInteger(s, "CfgVer", 0) < 1) {
    TraceStart->Constant = static_cast<float>(store.ReadInteger(s, "TraceStart", 1));
    TraceEnd->Constant = static_cast<float>(store.ReadInteger(s, "TraceEnd", 1));
    store.DeleteKey(s, "TraceStart");
    store.DeleteKey(s, "TraceEnd");
  }
  ReadDynParams(store, s);
}

void TWaferSawMark3::WriteConfig(IXInifile& store, const std::string& section) {
  TRefTool::WriteConfig(store, section);
  const std::string& s = section;
  store.WriteString(s, "Reference2", reference2_ ? reference2_->GetName() : "<same>");
  WriteLineRef(store, s, "LineTool", "Value", Line);
  store.WriteInteger(s, "CfgVer", 1);
  WriteDynParams(store, s);
}

namespace {
// The local settings, each under its parameter keys.
std::vector<TDynVar*> LocalVars(TWaferSawMark3& t) {
  // SetLocals and GetLocals walk this one list, so a setting added here is both sent and read
  // back. The pointers are set by DefineItems.
  return {t.SecondImageName, t.NonLinearRef2, t.LineStartActive, t.LineStart, t.LineEndActive, t.LineEnd,
          t.SaveNormalized, t.NormalizedName, t.OutputNormalized, t.NormalizedDestination, t.LampHeight, t.LampDist,
          t.UseGainCorr, t.GainCorr, t.LeftEdgeJumps, t.RightEdgeJumps, t.EdgeMargin};
}
// The XML text with every character that would cut or extend a command around it (";", "=",
// quotes and brackets) written as a character reference outside the markup.
std::string CommandSafeXml(const std::string& xml) {
  // Works as a scan with two states: inside a tag and inside a character reference everything is
  // copied as it is, so the markup keeps its own quotes and "=", and a reference already there is
  // not escaped twice. Elsewhere "x=1;" becomes "x&#61;1&#59;", which an XML reader turns back
  // into the same text.
  std::string out;
  out.reserve(xml.size());
  bool inTag = false, inRef = false;
  for (char c : xml) {
    if (inTag || inRef) {
      out += c;
      if (inTag && c == '>') inTag = false;
      if (inRef && c == ';') inRef = false;
    } else if (c == '<') {
      inTag = true, out += c;
    } else if (c == '&') {
      inRef = true, out += c;
    } else if (c != 0 && std::strchr(";=\"'(){}[]", c)) {
      out += FormatInvariant("&#%d;", static_cast<int>(c));
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

bool TWaferSawMark3::SetLocals(const std::string& xml) {
  TVrkXXInifile doc("LOCALS");
  doc.SetXml(xml);
  // The placeholder word means no reference and is no error. A name that is unknown, or belongs to
  // a tool that does not come before this one, is reported and also gives none, and the remaining
  // settings are still read.
  auto toolNamed = [&](const std::string& name, const char* none) -> TCustomCheckerTool* {
    if (name == none) return nullptr;
    TCustomCheckerTool* tool = Checker().FindTool(name);
    if (!tool || !IsToolBefore(tool)) {
      ReportConfigError("Configuration error: unknown reference " + name);
      return nullptr;
    }
    return tool;
  };
  // The main reference goes first because SetReference2 drops the second one when there is no main
  // one. An absent entry counts as its placeholder, so a text without it clears the reference
  // instead of keeping it.
  SetReference(toolNamed(doc.ReadString("", "Reference", "<Pixels>"), "<Pixels>"));
  SetReference2(toolNamed(doc.ReadString("", "Reference2", "<same>"), "<same>"));
  Line = TVectorPointItem{};
  ReadLineRef(doc, "", "LineTool", "Value", Line, false);
  for (TDynVar* v : LocalVars(*this)) v->Read(doc, "");
  return true;
}

std::string TWaferSawMark3::GetLocals() {
  TVrkXXInifile doc("LOCALS");
  // Uses the same names and placeholder words that SetLocals reads, so the two have to change
  // together.
  doc.WriteString("", "Reference", Reference() ? Reference()->GetName() : "<Pixels>");
  doc.WriteString("", "Reference2", reference2_ ? reference2_->GetName() : "<same>");
  WriteLineRef(doc, "", "LineTool", "Value", Line);
  for (TDynVar* v : LocalVars(*this)) v->Write(doc, "");
  // escaped so that a "SET" that sends the text back parses as one value
  return CommandSafeXml(doc.GetXml());
}

bool TWaferSawMark3::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  // A "SET" without a VALUE goes on to the base class instead of loading empty settings.
  if (IsSetCmd(cmd, "LOCALS") && cmd.HasKey("VALUE")) return SetLocals(cmd.GetValue("VALUE"));
  if (IsGetCmd(cmd, "LOCALS")) {
    answer = GetLocals();
    return true;
  }
  return TRefTool::ExecuteCmd(cmd, answer);
}

std::string TWaferSawMark3::JumpType(double factor, double stepval) const {
  // The order matters, because with the default limits whatever passes the slope test passes the
  // step test too. A factor of 1.4 with a stepval of 1.2 is a "Slope", 1.4 with 1.0 a "Step", and
  // 1.2 with 0.9 a "Sawmark". Both values have to lie above their limits; one that equals its
  // limit does not pass.
  if (factor > SlopeFactor->Value() && stepval > SlopeStep->Value()) return "Slope";
  if (factor > StepFactor->Value() && stepval > StepStep->Value()) return "Step";
  return "Sawmark";
}

bool TWaferSawMark3::Execute(void* image) {
  // Cleared before the checks, so that the early returns below leave it false.
  ReferenceValid = false;
  // Checked here so that a bad line ends the run with its own status text; Measure reads the line
  // again and relies on this check.
  Lin2f line{};
  if (!RefReady(Line) || !GetReferencedLine(Line, line)) {
    SetStatusText("Bad Line1");
    return false;
  }
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  const bool result = RunWaferFrame(*this, [this, image] { return Measure(image); });
  // Set for success and failure of Measure alike; the two early returns above do not reach it.
  SetFloatValue("Accepted", result ? 1 : 0);
  return result;
}

bool TWaferSawMark3::Measure(void* image) {
  kravik::ArrState state = this->ArrState;
  if (!DynParamsValid()) {
    SetStatusText("Invalid input parameter");
    return false;
  }
  Lin2f line{};
  GetReferencedLine(Line, line);
  // Cleared here so that a run that fails further on does not show the curves of the run before.
  if (ProfileChart) ProfileChart->ClearSeries();
  // the gated values, and the file of the normalised profiles
  std::string saveFile;
  // An empty saveFile tells of no file to write. The name gets a running number of at least four
  // digits, so "norm" with saved_ at 7 becomes "norm0007.arr". The number advances even if
  // ResolveInsideFolder refuses the name; that refusal is reported and the measurement goes on
  // without the file.
  if (SaveNormalized->Value()) {
    const std::string name = NormalizedName->Value() + FormatInvariant("%4.4d.arr", saved_);
    ++saved_;
    std::string why;
    if (!ResolveInsideFolder(Checker().BasePath, name, saveFile, &why)) {
      ReportError("Normalized file not saved: " + why);
      saveFile.clear();
    }
  }
  using P = TEdgeLibraryTool::TParamTree;
  P params(state);
  auto u = [](bool v) { return v ? 1u : 0u; };
  // Negative settings become 0, because a plain cast to the unsigned type would turn -1 into
  // 4294967295.
  auto n = [](int v) { return static_cast<uint32_t>(std::max(0, v)); };
  params.Add(TagArr(state, image, "image1")).Line("line1", line);
  params.UInts("linePosActive", {u(LineStartActive->Value()), u(LineEndActive->Value())});
  params.Floats("linePos", {LineStart->Value(), LineEnd->Value()}).Calibration(GetCalibration(*this));
  // With no second reference both entries carry the same matrix, which is what "<same>" stands for
  // in the configuration.
  params.Matrix("pinWaf", GetReferenceSystem()).Matrix("pinWaf2", reference2_ ? reference2_->ChildSystem : GetReferenceSystem());
  params.UInt("nonLinearRef2", u(NonLinearRef2->Value())).UInt("nGroupLines", n(GroupLines->Value()));
  params.Float("lineStep", LineStep->Value()).Float("barWidth", BarWidth->Value()).Float("lampHeight", LampHeight->Value());
  params.Float("lampDist", LampDist->Value()).Float("edgeMargin", EdgeMargin->Value()).UInt("useGainCorr", u(UseGainCorr->Value()));
  params.Float("gainCorr", GainCorr->Value()).Float("traceStart", TraceStart->Value()).Float("traceEnd", TraceEnd->Value());
  params.UInt("smoothing", n(Smoothing->Value())).Float("gradientThreshold", GradientThreshold->Value());
  params.Float("wallStartPix", WallStartPix->Value()).Float("wallEndPix", WallEndPix->Value());
  params.Float("surfaceProfileOverlayGain", SurfaceProfileOverlayGain->Value());
  params.Float("surfaceProfileOverlayPosition", SurfaceProfileOverlayPosition->Value());
  params.UInt("profileFilter", NoiseFilter->Value() ? n(Filter->Value()) : 0).UInt("filterType", n(FilterType->Value()));
  params.UInt("notchFilter", u(NotchFilter->Value())).Float("notchFactor", NotchFactor->Value());
  params.UInt("leftEdgeJumps", u(LeftEdgeJumps->Value())).UInt("rightEdgeJumps", u(RightEdgeJumps->Value()));
  // The setting is in micron and the library gets a thousandth of it, the reverse of the factor
  // 1000 on the jump results below: 15 is sent as 0.015.
  params.Float("jumpCountThreshold", JumpCountThreshold->Value() / 1000.0);
  params.Floats("jumpWidth", {JumpWidth[0]->Value(), JumpWidth[1]->Value(), JumpWidth[2]->Value()});
  // A limit that is switched off is still sent, as an extreme value: 0 for a minimum, 3.4e38,
  // close to the largest float, for a maximum, and 10000 for jumpMaxInvalid. Neighbour counts that
  // are switched off go out as 0. The stored setting itself stays untouched and applies again once
  // its switch is on.
  params.Float("minShadePix", ActiveMinShadePix->Value() ? MinShadePix->Value() : 0);
  params.Float("maxShadePix", ActiveMaxShadePix->Value() ? MaxShadePix->Value() : 3.4e38);
  params.Int("shadeWidthNeighb", ActiveShadeWidthNeighb->Value() ? ShadeWidthNeighb->Value() : 0);
  params.Int("extNeighb", ActiveExtNeighb->Value() ? ExtNeighb->Value() : 0);
  params.Float("maxGradient", ActiveMaxGradient->Value() ? MaxGradient->Value() : 3.4e38);
  params.Int("maxGradientNeighb", ActiveMaxGradientNeighb->Value() ? MaxGradientNeighb->Value() : 0);
  params.Int("minValidWalls", MinValidWalls->Value()).Int("corrMinValidWalls", CorrMinValidWalls->Value());
  params.Int("corrMinSamples", CorrMinSamples->Value()).Int("jumpReportCount", JumpReportCount);
  params.Float("jumpMinGrad", ActiveJumpMinGrad->Value() ? JumpMinGrad->Value() : 0);
  params.Float("jumpMinCorr", ActiveJumpMinCorr->Value() ? JumpMinCorr->Value() : 0);
  params.Int("jumpMaxInvalid", ActiveJumpMaxInvalid->Value() ? JumpMaxInvalid->Value() : 10000);
  params.Int("jumpExtraNeighb", ActiveJumpExtraNeighb->Value() ? JumpExtraNeighb->Value() : 0);
  params.UInt("showRawEdges", u(ShowRawEdges->Value())).UInt("showEdges", u(ShowEdges->Value()));
  params.UInt("showProfile", u(ShowProfile->Value())).Text("saveFile", saveFile);
  // The second image is optional. It is added only if a name is set, the image is found and it
  // converts to a matrix; otherwise the library gets "image1" alone.
  if (const std::string second = SecondImageName->Value(); !second.empty())
    if (TBitmap* bmp = Checker().FindImage(second))
      if (void* m = BitmapToArray(state, bmp); IsMatrixArray(m)) params.Add(TagArr(state, m, "image2"));
  kravik::_clearErr(state);  // an image that does not convert is left out
  // A failed build skips the library call, and a null tree from either step ends the run before
  // anything is unpacked.
  void* tree = params.Build();
  if (tree) tree = arrtools::findWaferSawMarks3(state, tree);
  if (!tree) return false;
  auto child = [&](const std::string& name, int min) { return TEdgeLibraryTool::Child(tree, name, min); };
  auto draw = [&](const std::string& name) {
    if (void* c = child(name, 1)) AddArrayOverlays(c, 5, 1, 1, 1, false);
  };
  // the chart
  if (ProfileChart)
    if (void* samples = child("samples", 3); samples && ArrElemType(samples) == kravik::t::arr)
      if (void* scaling = child("scaling", 1)) {
        double sc = 1;
        TEdgeLibraryTool::NumberAt(scaling, 0, sc);
        auto profile = [&](int i) {
          void* v = vecData<void*>(samples)[i];
          return std::vector<float>(vecData<float>(v), vecData<float>(v) + VecLength(v));
        };
        // Mode 0 charts the middle line alone and passes the inverse of the scale, so 0.5 goes in
        // as 2, with 1 in place of a division by zero. Other modes chart all three lines and pass
        // the scale as it is.
        if (SampleMode->Value() == 0) {
          ProfileChart->AddProfile(profile(1), "Middle trace line", sc != 0 ? 1 / sc : 1);
        } else {
          ProfileChart->AddProfile(profile(0), "First trace line", sc);
          ProfileChart->AddProfile(profile(1), "Middle trace line", sc);
          ProfileChart->AddProfile(profile(2), "Last trace line", sc);
        }
        ProfileChart->SetThreshold(1, 0);
      }
  for (const char* name : {"ROI", "rawCenters", "rawNegWalls", "rawPosWalls", "negWalls", "posWalls", "invalidNegWalls", "invalidPosWalls",
                           "invalidPoints"})
    draw(name);
  for (const char* name : {"surfaceProfileOverlayTrue", "surfaceProfileOverlay"})
    if (void* c = child(name, 1)) AddArrayOverlays(c, 0, 1, 0, 1, false);
  void* edgeMax = child("edgeJumpMax", 3);
  void* centralMax = child("centralJumpMax", 3);
  for (int k = 0; k < 3; ++k) {
    // Written as a negation so that a width that is not a number is skipped along with zero and
    // negative ones.
    if (!(JumpWidth[k]->Value() > 0)) continue;
    for (const char* kind : {"edge", "central"}) {
      void* pt = child(std::string(kind) + "JumpMaxPt" + K(k + 1), 1);
      if (!pt || ArrElemType(pt) != kravik::t::XYf) continue;
      AddArrayOverlays(pt, 5, 1, 4, 4, false);
      double v = 0;
      const bool edge = kind[0] == 'e';
      // edgeJumpMax is read as one value per width, centralJumpMax as one row per width whose
      // first column goes on the label.
      if (edge && edgeMax) TEdgeLibraryTool::NumberAt(edgeMax, k, v);
      if (!edge && centralMax && IsMatrixArray(centralMax) && k < MatrRows(centralMax) && MatrCols(centralMax) > 0)
        v = matrRow<float>(centralMax, k)[0];
      // The point is already drawn; only its label depends on the number being there.
      if (edge ? edgeMax != nullptr : centralMax != nullptr)
        AddOverlayText(vecData<XYf>(pt)[0], std::string(kind) + "JumpMaxStr" + K(k + 1), FormatInvariant("  %.1f", v));
    }
  }
  // the results, when every entry is there
  const char* perWindow[] = {"edgeJumpMax",        "centralJumpMax",   "centralJumpCount", "centralJumpCorr",  "centralJumpGradient",
                             "centralJumpPos",     "centralJumpWidth", "centralJumpFactor", "centralJumpStepval", "validJumpCount"};
  // The chart and overlays are already out, so an incomplete answer can still be seen on the
  // image. No measured value is stored until all these entries are found; otherwise the run
  // returns false and Execute sets "Accepted" to 0.
  for (const char* name : perWindow)
    if (!child(name, 3)) return false;
  for (const char* name : {"sawMarkAmplitude", "maxRMS", "fittedLine", "noiseLevel", "nExtrapolated", "nInvalidated", "nInvalid"})
    if (!child(name, 1)) return false;
  // Asked for with 0 because an empty profile is no failure; it only leaves its text result unset
  // below.
  void* profile = child("surfaceProfile", 0);
  void* profileTrue = child("surfaceProfileTrue", 0);
  if (!profile || !profileTrue) return false;
  // Gives 0 outside the matrix, so an answer with fewer rows or columns than expected is not read
  // past its end.
  auto row = [&](const char* name, int k, int j) -> double {
    void* m = child(name, 3);
    return IsMatrixArray(m) && k < MatrRows(m) && j < MatrCols(m) ? matrRow<float>(m, k)[j] : 0.0;
  };
  auto at = [&](const char* name, int i) {
    double v = 0;
    TEdgeLibraryTool::NumberAt(child(name, 1), i, v);
    return v;
  };
  void* maxMatrix = child("centralJumpMax", 3);
  const int cols = IsMatrixArray(maxMatrix) ? MatrCols(maxMatrix) : 0;
  for (int k = 0; k < 3; ++k) {
    SetFloatValue("EdgeJumpMax" + K(k + 1), at("edgeJumpMax", k) * 1000);
    SetFloatValue("CentralJumpCount" + K(k + 1), at("centralJumpCount", k));
    SetFloatValue("ValidJumpCount" + K(k + 1), at("validJumpCount", k));
    SetFloatValue("CentralJumpMax" + K(k + 1), row("centralJumpMax", k, 0) * 1000);
    // The count is capped by the columns of centralJumpMax: a count of 7 with 5 columns stores 5
    // jumps, and a count of 0 stores none. Jumps beyond the cap get no value in this run.
    const int valid = std::min(static_cast<int>(at("validJumpCount", k)), cols);
    for (int j = 0; j < valid; ++j) {
      const std::string kj = KJ(k + 1, j + 1);
      const double factor = row("centralJumpFactor", k, j), stepval = row("centralJumpStepval", k, j);
      SetFloatValue("CentralJumpMax" + kj, row("centralJumpMax", k, j) * 1000);
      SetFloatValue("CentralJumpCorr" + kj, row("centralJumpCorr", k, j));
      SetFloatValue("CentralJumpGradient" + kj, row("centralJumpGradient", k, j));
      SetFloatValue("CentralJumpPos" + kj, row("centralJumpPos", k, j));
      SetFloatValue("CentralJumpWidth" + kj, row("centralJumpWidth", k, j));
      SetFloatValue("CentralJumpFactor" + kj, factor);
      SetFloatValue("CentralJumpStepval" + kj, stepval);
      // The type does not come from the library; it is worked out from the two values just stored
      // and the tool's own limits.
      SetStringValue("CentralJumpType" + kj, JumpType(factor, stepval));
    }
  }
  // Turned into micron like the jump heights, so 0.012 gives 12. MaxRMS below keeps its scale,
  // since its result is declared in mm.
  SetFloatValue("SawMarkAmplitude", at("sawMarkAmplitude", 0) * 1000);
  SetFloatValue("MaxRMS", at("maxRMS", 0));
  SetFloatValue("NoiseLevel", at("noiseLevel", 0));
  SetFloatValue("Extrapolated", at("nExtrapolated", 0));
  SetFloatValue("InvalidatedWalls", at("nInvalidated", 0));
  SetFloatValue("InvalidPoints", at("nInvalid", 0));
  // The entry was found above, but its element type is checked before it is read as a line;
  // another type leaves "FittedLine" unset.
  if (void* fl = child("fittedLine", 1); ArrElemType(fl) == kravik::t::Lin2f) SetLineExValue("FittedLine", vecData<Lin2f>(fl)[0]);
  if (ProfileText->Value()) {
    if (VecLength(profile) > 0) SetStringValue("SurfaceProfile", TupleOf(profile, 1000));
    if (VecLength(profileTrue) > 0) SetStringValue("SurfaceProfileTrue", TupleOf(profileTrue, 1000));
  }
  if (OutputNormalized->Value())
    if (void* norm = child("normImage", 1); IsMatrixArray(norm)) {
      // only an image the cache already holds is replaced
      const std::string dest = NormalizedDestination->Value();
      // The bitmap is moved into the cache, which owns it from then on.
      if (!dest.empty() && Checker().FindImage(dest))
        if (std::unique_ptr<TBitmap> bmp = ArrayToBitmap(norm)) Checker().SetImage(dest, std::move(bmp));
    }
  // "normImage" is not among the required entries, so a run that yields none still succeeds.
  return true;
}

}  // namespace zyl
