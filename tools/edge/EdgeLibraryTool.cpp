/*
 * Carries the shared work of tools that measure through an edge library: storing geometry,
 * building the tagged parameter tree, running the library call and reading its result tree.
 * Execute enters RunLibraryFrame, which guards the image, catches exceptions and settles library
 * errors around Measure. A base line tool's Measure can use MeasureComb to check the trace line
 * count, find the pixel scale, fill a TParamTree and call the library. Child, NumberAt and
 * DrawChild then pick values and overlays out of the answer. ReferenceValid is false during a run
 * and takes the final result at its end.
 */
#include "tools/edge/EdgeLibraryTool.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "foundation/LinesPlanes.h"
#include "foundation/RegionShapes.h"
#include "foundation/SectionPath.h"
#include "foundation/VectorAlgebra.h"
#include "foundation/XInifile.h"
#include "foundation/ZylCmd.h"
#include "platform/kravik/KravikTypes.h"
#include "tools/edge/EdgeUnit.h"

namespace zyl {

// ---- stored geometry ------------------------------------------------------------------------

Lin2f ReadLin2fKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& def) {
  // A store with the extended interface handles the line itself; any other gets a subsection named
  // after the key, with Start and Stop below it.
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) return x->ReadLin2f(section, key, def);
  const std::string sub = JoinSectionPath({section, key});
  // Stop holds the direction vector d, whose length is the line's length, and not an end point.
  return {ReadXYfKey(store, sub, "Start", def.p), ReadXYfKey(store, sub, "Stop", def.d)};
}

void WriteLin2fKey(IXInifile& store, const std::string& section, const std::string& key, const Lin2f& value) {
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) return x->WriteLin2f(section, key, value);
  const std::string sub = JoinSectionPath({section, key});
  WriteXYfKey(store, sub, "Start", value.p);
  WriteXYfKey(store, sub, "Stop", value.d);
}

// In a plain store a point is a subsection with the keys X and Y, so a line's start lies three
// levels deep, as in section, Baseline, Start.
XYf ReadXYfKey(IXInifile& store, const std::string& section, const std::string& key, XYf def) {
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) return x->ReadXYf(section, key, def);
  const std::string sub = JoinSectionPath({section, key});
  return {static_cast<float>(store.ReadFloat(sub, "X", def.x)), static_cast<float>(store.ReadFloat(sub, "Y", def.y))};
}

void WriteXYfKey(IXInifile& store, const std::string& section, const std::string& key, XYf value) {
  if (auto* x = dynamic_cast<IXXInifile*>(&store)) return x->WriteXYf(section, key, value);
  const std::string sub = JoinSectionPath({section, key});
  store.WriteFloat(sub, "X", value.x);
  store.WriteFloat(sub, "Y", value.y);
}

// ---- parameter tree -------------------------------------------------------------------------

TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Add(void* array) {
  // A failed allocation is only remembered, so calls can be chained without a check after each
  // one; Build reports it at the end by returning null.
  if (array) items_.push_back(array);
  else failed_ = true;
  return *this;
}

TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Image(void* image) {
  return Add(TagArr(state_, image, "image"));
}

// Calibration is optional: null is left out of the tree, and does not mark it as failed as it
// would through Add.
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Calibration(void* calibration) {
  if (calibration) items_.push_back(calibration);
  return *this;
}

TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Float(const char* tag, double v) {
  return Add(FloatToVecTagged(state_, static_cast<float>(v), tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::UInt(const char* tag, uint32_t v) {
  return Add(UIntToVecTagged(state_, v, tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Int(const char* tag, int32_t v) {
  return Add(IntToVecTagged(state_, v, tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Floats(const char* tag, std::initializer_list<float> v) {
  return Add(NewFloatVecTagged(state_, v, tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::UInts(const char* tag, std::initializer_list<uint32_t> v) {
  return Add(NewUIntVecTagged(state_, v, tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Points(const char* tag, std::initializer_list<XYf> v) {
  return Add(NewXYfVecTagged(state_, v, tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Matrix(const char* tag, const M33f& m) {
  return Add(M33fToVecTagged(state_, m, tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Line(const char* tag, const Lin2f& l) {
  return Add(Lin2fToVecTagged(state_, l, tag));
}
TEdgeLibraryTool::TParamTree& TEdgeLibraryTool::TParamTree::Text(const char* tag, const std::string& text) {
  // One char more than the text is reserved for the closing zero, so "ab" takes 3. A null vector
  // skips the copy and is marked as failed by Add.
  void* v = NewTaggedVec(state_, kravik::t::Char, static_cast<int>(text.size()) + 1, tag);
  if (v) std::memcpy(v, text.c_str(), text.size() + 1);
  return Add(v);
}

// Makes one vector of array pointers, in the order of the calls. A single failed item drops the
// whole tree, so the library never gets a parameter list with a gap.
void* TEdgeLibraryTool::TParamTree::Build() const {
  if (failed_) return nullptr;
  void* v = NewVecAlign(state_, kravik::t::arr, static_cast<int>(items_.size()));
  if (!v) return nullptr;
  for (size_t i = 0; i < items_.size(); ++i) vecData<void*>(v)[i] = items_[i];
  return v;
}

// ---- result tree ----------------------------------------------------------------------------

void TEdgeLibraryTool::DefineItems() {
  // Derived tools read the default overlay colour for their own items, so they call the inherited
  // DefineItems first.
  TRefTool::DefineItems();
  NeededReferenceKinds.Kind2D = true;
  ProvidedReferenceKinds.Kind2D = true;
  SetDefaultOverlayColor(0x00FFFF);
}

// Walks a dotted path one level at a time and gives null as soon as a part is missing.
// "measurements.gradients" first finds "measurements", then "gradients" in it. minCount applies to
// the last part only; the parents are looked up with 0.
void* TEdgeLibraryTool::Child(const void* tree, const std::string& path, int minCount) {
  const void* at = tree;
  size_t from = 0;
  for (;;) {
    const size_t dot = path.find('.', from);
    const std::string part = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
    if (dot == std::string::npos) return FindArrChild(nullptr, at, part, minCount);
    at = FindArrChild(nullptr, at, part, 0);
    if (!at) return nullptr;
    from = dot + 1;
  }
}

// On false the value stays untouched, so a caller can preset its own default. The vector check
// comes first because VecLength and the element type are read from the same array.
bool TEdgeLibraryTool::NumberAt(const void* child, int i, double& value) {
  if (!IsVectorArray(child) || i < 0 || i >= VecLength(child)) return false;
  const kravik::TypeDesc type = ArrElemType(child);
  if (type == kravik::t::Float) value = vecData<float>(child)[i];
  else if (type == kravik::t::Double) value = vecData<double>(child)[i];
  else if (type == kravik::t::UInt || type == kravik::t::uint32) value = vecData<uint32_t>(child)[i];
  else if (type == kravik::t::Int || type == kravik::t::int32) value = vecData<int32_t>(child)[i];
  else return false;
  return true;
}

// False for a missing child; DrawComb and TEdgeFinderTool::Measure ignore it, so a missing drawing
// does not fail a measurement.
bool TEdgeLibraryTool::DrawChild(const void* tree, const std::string& path, int penStyle, int penWidth, int markerKind,
                                 int markerSize, bool closed) {
  void* c = Child(tree, path, 1);
  return c && AddArrayOverlays(c, penStyle, penWidth, markerKind, markerSize, closed);
}

bool TEdgeLibraryTool::RunLibraryFrame(void* image, const std::function<bool(void*)>& measure) {
  // Cleared before the image check, so that a run that stops early does not leave the validity of
  // the previous one standing.
  ReferenceValid = false;
  if (!IsMatrixArray(image)) {
    SetStatusText("Bad image pointer");
    return false;
  }
  kravik::ArrState state = this->ArrState;
  bool result = false;
  // Drops text that an AcceptArrError call outside this run may have left.
  acceptedError_.clear();
  {
    ArrScope scope(state);
    try {
      result = measure(image);
    } catch (const std::exception& e) {
      result = false;
      ReportError(std::string("EXCEPTION: ") + e.what());
    }
  }
  // An error still pending here fails the run even when measure returned true, and is cleared so
  // that the next run does not find it. An accepted error is reported too, but leaves the result
  // as it is; it is reported only when no other error is pending.
  if (const char* err = kravik::_errStr(state)) {
    ReportError(std::string("Kravik ERROR: ") + err);
    kravik::_clearErr(state);
    // a failed routine the measurement did not answer for never passes as a measurement
    result = false;
  } else if (!acceptedError_.empty()) {
    ReportError("Kravik ERROR: " + acceptedError_);
  }
  acceptedError_.clear();
  ReferenceValid = result;
  return result;
}

// For a measurement that can carry on after a failed routine: it takes the error off the state, so
// RunLibraryFrame reports it without failing the run. The text is copied before the state is
// cleared. A second accepted error replaces the first.
void TEdgeLibraryTool::AcceptArrError() {
  if (const char* err = kravik::_errStr(this->ArrState)) {
    acceptedError_ = err;
    kravik::_clearErr(this->ArrState);
  }
}

// ---- base line tools ------------------------------------------------------------------------

void TBaseLineTool::ReadBaseline(IXInifile& store, const std::string& section) {
  const std::string base = JoinSectionPath({section, "Baseline"});
  const std::string trace = JoinSectionPath({section, "TraceLine"});
  Baseline = ReadLin2fKey(store, section, "Baseline", Baseline);
  // Without a TraceLineCount key the count comes from the Step key: 10, also the default, gives 11
  // lines. The member's former value is then not used. Step is deleted afterwards, and
  // WriteBaseline stores the count itself.
  if (!store.ValueExists(section, "TraceLineCount")) {
    TraceLineCount = static_cast<int>(std::floor(store.ReadFloat(base, "Step", 10.0))) + 1;
    store.DeleteKey(base, "Step");
  }
  TraceLineCount = store.ReadInteger(section, "TraceLineCount", TraceLineCount);
  BaselineCenter = store.ReadBool(base, "Center", BaselineCenter);
  TraceStart = static_cast<float>(store.ReadFloat(trace, "Start", TraceStart));
  TraceStop = static_cast<float>(store.ReadFloat(trace, "Stop", TraceStop));
  TraceStep = static_cast<float>(store.ReadFloat(trace, "Step", TraceStep));
  TraceWidth = store.ReadInteger(trace, "Width", TraceWidth);
  Threshold = static_cast<float>(store.ReadFloat(trace, "Threshold", Threshold));
}

void TBaseLineTool::WriteBaseline(IXInifile& store, const std::string& section) {
  const std::string base = JoinSectionPath({section, "Baseline"});
  const std::string trace = JoinSectionPath({section, "TraceLine"});
  WriteLin2fKey(store, section, "Baseline", Baseline);
  store.WriteInteger(section, "TraceLineCount", TraceLineCount);
  store.WriteBool(base, "Center", BaselineCenter);
  store.WriteFloat(trace, "Start", TraceStart);
  store.WriteFloat(trace, "Stop", TraceStop);
  store.WriteFloat(trace, "Step", TraceStep);
  store.WriteInteger(trace, "Width", TraceWidth);
  store.WriteFloat(trace, "Threshold", Threshold);
}

// Kept apart from ReadBaseline because not every tool stores these settings: ReadFitConfig leaves
// them out, so a line fit tool that wants them has to call this itself.
void TBaseLineTool::ReadPrefilter(IXInifile& store, const std::string& section) {
  const std::string pre = JoinSectionPath({section, "Prefilter"});
  SmoothBase = store.ReadInteger(pre, "SmoothBase", SmoothBase);
  SmoothCount = store.ReadInteger(pre, "SmoothCount", SmoothCount);
  Differentiation = store.ReadInteger(pre, "Differentiation", Differentiation);
}

void TBaseLineTool::WritePrefilter(IXInifile& store, const std::string& section) {
  const std::string pre = JoinSectionPath({section, "Prefilter"});
  store.WriteInteger(pre, "SmoothBase", SmoothBase);
  store.WriteInteger(pre, "SmoothCount", SmoothCount);
  store.WriteInteger(pre, "Differentiation", Differentiation);
}

// Call after ReadBaseline, since TraceLineCount is used here. Without a GoodPoints key the share
// is turned into a count, rounded down: 0.6 of 11 lines is 6.6, giving 6, and current is ignored.
int TBaseLineTool::ReadGoodPoints(IXInifile& store, const std::string& section, int current) {
  if (!store.ValueExists(section, "GoodPoints")) {
    const double fraction = store.ReadFloat(section, "GoodFraction", 0.6);
    current = static_cast<int>(std::floor(TraceLineCount * fraction));
    store.DeleteKey(section, "GoodFraction");
  }
  return store.ReadInteger(section, "GoodPoints", current);
}

bool TBaseLineTool::ExecuteCmd(TZylCmd& cmd, std::string& answer) {
  const XYf c = LineCenterPoint(Baseline);
  const float length = LengthXYf(Baseline.d);
  // The angle is passed on in degrees, both in the reply and when the line is rebuilt below.
  const float angle = static_cast<float>(edge::Deg(AngleLin2f(Baseline)));
  if (ReplyRoiCenteredLine(cmd, c.x, c.y, length, angle, answer)) return true;
  if (!IsSetRoiCmd(cmd)) return TEdgeLibraryTool::ExecuteCmd(cmd, answer);
  // While the configuration frame is open the callback takes over the paste, and Baseline is not
  // changed here.
  if (ConfigFrameOpen && OnPasteRoi) {
    OnPasteRoi();
    return true;
  }
  float x, y, len, a;
  // A point alone moves the line's centre; length and angle stay as they were.
  if (GetSetRoiPoint(cmd, x, y)) {
    Baseline = LineFromCenterLengthAngle(x, y, length, angle);
    return true;
  }
  if (GetSetRoiLine(cmd, x, y, len, a)) {
    Baseline = LineFromPointLengthAngle(x, y, len, a);
    return true;
  }
  return false;
}

// The local length of one pixel step across the base line. Taking the distance between two mapped
// points cancels any shift in the mapping.
double TBaseLineTool::PixelScale() {
  const XYf u = UnitXYf(PerpXYf(Baseline.d));
  const XYf a = PixToLocalPoint(*this, this->ArrState, u), b = PixToLocalPoint(*this, this->ArrState, XYf{0, 0});
  return DistXYf(a, b);
}

// Two lines are the minimum because AddComb divides by TraceLineCount - 1.
bool TBaseLineTool::CheckComb() {
  if (TraceLineCount < 2) {
    SetStatusText("Trace line count must be at least 2");
    return false;
  }
  return true;
}

// Fills in what every comb measurement needs; k is the result of PixelScale. The base line goes in
// with unit direction and its length as combStop, so comb positions run from 0 to the length in
// local units. TraceStep counts pixels: at k = 0.05 a step of 2 becomes 0.1. Negative integers are
// raised to 0 before the cast, which would otherwise turn them into huge unsigned numbers.
void TBaseLineTool::AddComb(TParamTree& tree, void* image, double k) {
  const float length = LengthXYf(Baseline.d);
  tree.Image(image)
      .Calibration(GetCalibration(*this))
      .Matrix("toObj", GetReferenceSystem())
      .Line("baseLine", UnitDirLin2f(Baseline))
      .Float("combStart", 0)
      .Float("combStop", length)
      .Float("combStep", length / static_cast<double>(TraceLineCount - 1))
      .Float("start", TraceStart)
      .Float("stop", TraceStop)
      .Float("step", TraceStep * k)
      .UInt("width", static_cast<uint32_t>(std::max(0, TraceWidth)))
      .UInt("smoothBase", static_cast<uint32_t>(std::max(0, SmoothBase)))
      .UInt("smoothCount", static_cast<uint32_t>(std::max(0, SmoothCount)))
      .UInt("differentiation", static_cast<uint32_t>(std::max(0, Differentiation)))
      .UInt("normalizeWidth", 0)
      .Int("normalizeSelect", 0);
}

void TBaseLineTool::AddModeThreshold(TParamTree& tree) {
  tree.UInt("mode", static_cast<uint32_t>(std::max(0, Mode))).Float("threshold", Threshold);
}

void TBaseLineTool::MoveOwnSystemTo(XYf p) {
  // Starts from the reference system and not from the last ChildSystem, so shifts do not add up
  // over runs. Only a translation is applied; the orientation stays that of the reference system.
  ChildSystem = MulM33f(GetReferenceSystem(), InvertMatrix33(TranslationM33fXYf(p)));
}

bool TBaseLineTool::Execute(void* image) {
  return RunLibraryFrame(image, [this](void* img) { return Measure(img); });
}

// The count check has to come first, as AddComb and AddFitParams both divide by numbers taken from
// it. addOwn appends the tool's own parameters and gets k for those given in pixels. Null covers a
// bad count, a failed tree and a library call without an answer.
void* TBaseLineTool::MeasureComb(void* image, void* (*library)(kravik::ArrState, const void*),
                                 const std::function<void(TParamTree& params, double k)>& addOwn) {
  if (!CheckComb()) return nullptr;
  const double k = PixelScale();
  TParamTree params(this->ArrState);
  AddComb(params, image, k);
  addOwn(params, k);
  void* tree = params.Build();
  return tree ? library(this->ArrState, tree) : nullptr;
}

// The last part of each path is also the name of an overlay item, as registered in AddCombItems.
void TBaseLineTool::DrawComb(const void* tree) {
  DrawChild(tree, "visualization.scanRect", 2, 1, 0, 1, true);
  DrawChild(tree, "visualization.baseLine", 5, 1, 14, 3, true);
  DrawChild(tree, "visualization.baseMiddleNormal", 0, 1, 0, 1, true);
  DrawChild(tree, "visualization.traceLines", 5, 1, 14, 3, true);
}

// ---- line fit tools -------------------------------------------------------------------------

void TLineFitTool::ReadFitConfig(IXInifile& store, const std::string& section) {
  TBaseLineTool::ReadConfig(store, section);
  const std::string& s = section;
  Mode = store.ReadInteger(s, "Mode", Mode);
  FitTolerance = static_cast<float>(store.ReadFloat(s, "FitTolerance", FitTolerance));
  // A missing key means false, whatever the member held before.
  ToleranceInPixels = store.ValueExists(s, "ToleranceInPixels") && store.ReadBool(s, "ToleranceInPixels", true);
  // the count of trace lines comes first: an old share of good points is taken of it
  ReadBaseline(store, s);
  GoodPoints = ReadGoodPoints(store, s, GoodPoints);
  Risk = static_cast<float>(store.ReadFloat(s, "Risk", Risk));
}

void TLineFitTool::WriteFitConfig(IXInifile& store, const std::string& section) {
  TBaseLineTool::WriteConfig(store, section);
  const std::string& s = section;
  store.WriteInteger(s, "Mode", Mode);
  store.WriteFloat(s, "FitTolerance", FitTolerance);
  store.WriteBool(s, "ToleranceInPixels", ToleranceInPixels);
  store.WriteInteger(s, "GoodPoints", GoodPoints);
  store.WriteFloat(s, "Risk", Risk);
  WriteBaseline(store, s);
}

// A tolerance in pixels is brought to local units: 1.5 pixels at k = 0.05 give 0.075. GoodPoints
// is stored as a count but passed as a share, 6 of 11 being about 0.545; the cast to double keeps
// the division from being cut to 0. TraceLineCount must not be 0, which CheckComb ensures when
// this is called from within MeasureComb.
void TLineFitTool::AddFitParams(TParamTree& tree, double k) {
  tree.Float("fitTolerance", ToleranceInPixels ? FitTolerance * k : FitTolerance)
      .Float("goodFraction", static_cast<double>(GoodPoints) / TraceLineCount)
      .Float("risk", Risk);
}

// Call after the inherited DefineItems, which sets the default colour read here.
void TLineFitTool::AddCombItems() {
  const TItemColor def = DefaultOverlayColor();
  OverlayItems().AddItem("baseLine", false, 0xFFFF00);
  OverlayItems().AddItem("scanRect", true, 0xFF0000);
  OverlayItems().AddItem("baseMiddleNormal", false, def);
  OverlayItems().AddItem("traceLines", false, def);
}

}  // namespace zyl
