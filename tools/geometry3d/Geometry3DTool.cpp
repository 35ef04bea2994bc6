/*
 * Gives 3D tools their shared machinery: declared links to earlier results, stored keys, guarded
 * execution, publishing and drawing. DefineItems empties the lists that Link and TrackTool then
 * fill; reading, writing, dependency checks and forgetting all walk those same lists. A run goes
 * through Execute into the tool's Core, which fetches linked values in the incoming frame, may
 * form its own frame with SetOwnFrame, and publishes in the result frame. Result positions are
 * remembered between writes as long as the results' lookup key stays the same. Drawing goes to
 * pixels through the reference tool's camera or into the scene of a point cloud.
 */
#include "tools/geometry3d/Geometry3DTool.h"

#include <cassert>
#include <cmath>
#include <exception>

#include "checker/Checker.h"
#include "checker/DynVar.h"
#include "checker/RoiCommands.h"
#include "checker/ToolMapping.h"
#include "checker/ToolPickers.h"
#include "foundation/ArrBinding.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "foundation/SameBytes.h"
#include "foundation/XInifile.h"
#include "platform/kravik/Kravik.h"

namespace zyl {

namespace geo3d {

bool Finite(XYZf p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool Finite(const Lin3f& l) { return Finite(l.p) && Finite(l.d); }
bool Finite(XYZWf p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w); }

M33f AxesRows(XYZf x, XYZf y, XYZf z) { return M33f{{x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z}}; }

XYZf Row(const M33f& m, int i) { return {m.m[3 * i], m.m[3 * i + 1], m.m[3 * i + 2]}; }

// The limit is absolute, so it depends on the length of the rows as well as on their independence:
// three perpendicular rows of length 0.1 give 0.001 and pass, of length 0.005 they give 1.25e-7
// and fail. A mirrored frame (determinant -1) passes, because only the magnitude is tested.
bool Regular(const M33f& m) {
  for (float v : m.m)
    if (!std::isfinite(v)) return false;
  // Expanded along the first row in double, so that nearly equal float products do not lose their
  // difference to rounding.
  const double det = static_cast<double>(m.m[0]) * (static_cast<double>(m.m[4]) * m.m[8] - static_cast<double>(m.m[5]) * m.m[7]) -
                     static_cast<double>(m.m[1]) * (static_cast<double>(m.m[3]) * m.m[8] - static_cast<double>(m.m[5]) * m.m[6]) +
                     static_cast<double>(m.m[2]) * (static_cast<double>(m.m[3]) * m.m[7] - static_cast<double>(m.m[4]) * m.m[6]);
  return std::fabs(det) > 1e-6;
}

M33f PoseRotation(const M43f& p) {
  return M33f{{p.m[0], p.m[1], p.m[2], p.m[3], p.m[4], p.m[5], p.m[6], p.m[7], p.m[8]}};
}

// Positive on the side the normal points to: the plane (0, 0, 1, -5) and the point (0, 0, 7) give
// 2. This is a distance only when the normal has unit length.
float PlaneSide(XYZf p, XYZWf e) {
  return static_cast<float>(static_cast<double>(p.x) * e.x + static_cast<double>(p.y) * e.y +
                            static_cast<double>(p.z) * e.z + e.w);
}

// The order matters: the array chain is opened before the body, and the error check and the
// freeing come after the catch, so a body that ends in a std::exception still has its error
// cleared and its arrays freed. Without errorFails an array error is reported but leaves the
// body's answer as it was. With a null state the body runs without any array handling.
bool RunReported(TCustomCheckerTool& tool, const std::function<bool()>& body, bool scope, bool errorFails) {
  kravik::ArrState state = tool.ArrState;
  if (scope && state) kravik::_newArrChain(state);
  bool ok = false;
  try {
    ok = body();
  } catch (const std::exception& e) {
    ok = false;
    tool.ReportError(std::string("EXCEPTION: ") + e.what());
  }
  if (state)
    if (const char* err = kravik::_errStr(state)) {
      // The message is built before the error is cleared, since err comes from the state that is
      // about to be reset.
      tool.ReportError(std::string("Kravik ERROR: ") + err);
      kravik::_clearErr(state);
      if (errorFails) ok = false;
    }
  if (scope && state) DeleteUnkept(state, 1);
  return ok;
}

}  // namespace geo3d

using namespace geo3d;

// A derived tool calls this first and declares its links afterwards; links declared before the
// call would be dropped here. Emptying the lists also keeps a repeated definition from registering
// the same link twice.
void TGeometry3DTool::DefineItems() {
  TVisualCheckerTool::DefineItems();
  links_.clear();
  tools_.clear();
  AxisLength = nullptr;
}

void TGeometry3DTool::SetReferenceKinds(TReferenceKinds provided, TReferenceKinds needed) {
  ProvidedReferenceKinds = provided;
  NeededReferenceKinds = needed;
}

// Keeps the address of the link, not its value, so the link must be a member that lives as long as
// the tool and does not move. The order of the calls is the order in which the keys are read and
// written.
void TGeometry3DTool::Link(TVectorPointItem& link, TLinkKind kind, std::string toolKey, std::string resultKey,
                           std::function<TLinkKind()> kindNow, std::function<bool()> counts) {
  link = TVectorPointItem{};
  links_.push_back({&link, kind, std::move(toolKey), std::move(resultKey), std::move(kindNow), std::move(counts)});
}

// Registers the address of the pointer, which lets ForgetTool set the tool's own member to null.
void TGeometry3DTool::TrackTool(TCustomCheckerTool*& tool) {
  tool = nullptr;
  tools_.push_back(&tool);
}

void TGeometry3DTool::DeclareAxisLength() { AxisLength = AddDynXYZf({30, 30, 30}, "AxisLength", true); }

XYZf TGeometry3DTool::AxisLengths() const { return AxisLength ? AxisLength->Value() : XYZf{30, 30, 30}; }

void TGeometry3DTool::DeclareFrameResults() {
  AddXYPlaneResult();
  AddAxesResults();
}

void TGeometry3DTool::DeclareAxisItems(bool childAxes2D, bool referenceAxes3D, bool childAxes3D) {
  DefineAxesOverlayItems(childAxes2D, false, false);
  Define3DAxesOverlayItems(referenceAxes3D, childAxes3D, true);
}

// ---- stored keys ---------------------------------------------------------------------------

void TGeometry3DTool::ReadConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::ReadConfig(store, section);
  // Parameters come before the links because a link's kind may follow a setting, and ReadLinks
  // asks for that kind while it reads. A tool whose kindNow looks at a key of its own has to read
  // that key before the links too.
  ReadDynParams(store, section);
  ReadLinks(store, section);
}

void TGeometry3DTool::WriteConfig(IXInifile& store, const std::string& section) {
  TVisualCheckerTool::WriteConfig(store, section);
  WriteDynParams(store, section);
  WriteLinks(store, section);
}

void TGeometry3DTool::ReadLinks(IXInifile& store, const std::string& section) {
  for (TStoredLink& l : links_) {
    *l.Ref = TVectorPointItem{};
    switch (l.Current()) {
      case TLinkKind::Point3D:
        ReadPointRef(store, section, l.ToolKey, l.ResultKey, *l.Ref, true);
        break;
      case TLinkKind::Point2D:
        ReadPointRef(store, section, l.ToolKey, l.ResultKey, *l.Ref, false);
        break;
      case TLinkKind::Line3D:
        ReadLineRef(store, section, l.ToolKey, l.ResultKey, *l.Ref, true);
        break;
      case TLinkKind::Plane3D:
        ReadPlaneRef(store, section, l.ToolKey, l.ResultKey, *l.Ref);
        break;
    }
  }
}

void TGeometry3DTool::WriteLinks(IXInifile& store, const std::string& section) {
  // One form serves all kinds: a link is stored as its tool key and result key, and the kind
  // matters only when it is read back.
  for (const TStoredLink& l : links_) WritePointRef(store, section, l.ToolKey, l.ResultKey, *l.Ref);
}

void TGeometry3DTool::ReadToolKey(IXInifile& store, const std::string& section, const std::string& key,
                                  TCustomCheckerTool*& tool, const std::function<bool(TCustomCheckerTool&)>& accept) {
  const std::string name = store.ReadString(section, key, kNoneEntry);
  TCustomCheckerTool* t = name == kNoneEntry ? nullptr : Checker().FindTool(name);
  // Tests run from cheap to specific, so accept is called only with an existing tool that is not
  // this one and stands before it. A stored name that fails a test gives null, the same as a
  // missing key.
  tool = t && t != this && IsToolBefore(t) && (!accept || accept(*t)) ? t : nullptr;
}

void TGeometry3DTool::WriteToolKey(IXInifile& store, const std::string& section, const std::string& key,
                                   const TCustomCheckerTool* tool) {
  store.WriteString(section, key, tool ? tool->GetName() : std::string(kNoneEntry));
}

// ---- dependencies --------------------------------------------------------------------------

bool TGeometry3DTool::DependsOn(const TCustomCheckerTool* tool) const {
  if (TVisualCheckerTool::DependsOn(tool)) return true;
  // An empty link holds a null tool, so without this test a null argument would match it and
  // answer true.
  if (!tool) return false;
  for (const TStoredLink& l : links_)
    if (l.Ref->Tool == tool && (!l.Counts || l.Counts())) return true;
  for (TCustomCheckerTool** t : tools_)
    if (*t == tool) return true;
  return false;
}

// Clears links whether or not their Counts rule holds: a link left out of DependsOn still points
// to the tool that is going away.
void TGeometry3DTool::ForgetTool(const TCustomCheckerTool* tool) {
  TVisualCheckerTool::ForgetTool(tool);
  for (TStoredLink& l : links_)
    if (l.Ref->Tool == tool) *l.Ref = TVectorPointItem{};
  for (TCustomCheckerTool** t : tools_)
    if (*t == tool) *t = nullptr;
}

void TGeometry3DTool::ForgetItems(const std::vector<const TVectorItem*>& items) {
  TVisualCheckerTool::ForgetItems(items);
  for (TStoredLink& l : links_) {
    TVectorPointItem& r = *l.Ref;
    if (!Resolved(r)) continue;
    // Number of consecutive result items the link covers: six for a line (point and direction),
    // four for a plane, two or three for a point. A line link at index 10 covers items 10 to 15,
    // so removing item 13 empties it although its first item stays.
    const int n = l.Current() == TLinkKind::Line3D ? 6 : l.Current() == TLinkKind::Plane3D ? 4
                  : l.Current() == TLinkKind::Point2D ? 2 : 3;
    const TVectorDescriptor& res = r.Tool->Results();
    bool gone = false;
    for (int k = 0; k < n && !gone && r.Index + k < res.Count(); ++k)
      for (const TVectorItem* it : items) gone = gone || it == res.GetItem(r.Index + k);
    if (gone) r = TVectorPointItem{};
  }
}

// ---- execution -----------------------------------------------------------------------------

bool TGeometry3DTool::Execute(void* image) {
  // Cleared before Core runs, so that success from the previous run cannot be taken for success of
  // this one while the tool is still computing.
  ReferenceValid = false;
  image_ = image;
  if (TCheckerToolOverlay* o = Overlay()) o->Clear();
  bool ok = RunReported(*this, [this] { return Core(); }, true, ArrayErrorFails);
  image_ = nullptr;
  if (ok && !KeepResults && !ResultsFinite()) {
    // A value that is not a number never stands as a valid result.
    Results().ClearItems();
    // Own reference and 2D system fall back to the incoming ones, so a frame computed from bad
    // numbers is not left for later tools to build on.
    ChildReference3D = GetReference3D();
    ChildSystem = GetReferenceSystem();
    ok = InvalidInput();
  }
  ReferenceValid = ok;
  return ok;
}

bool TGeometry3DTool::ResultsFinite() const {
  const TVectorDescriptor& r = Results();
  // Shortcut for the usual case. A negative answer is not final: the loop below looks at the
  // values as they stand now, passing over unassigned items and the status text.
  if (r.AllFiniteSinceClear()) return true;
  const TVectorItem* status = StatusTextItem();
  for (int i = 0, n = r.Count(); i < n; ++i) {
    const TItemValue& v = r.ItemValueAt(i);
    if (v.assigned && !std::isfinite(v.value) && r.ItemAt(i) != status) return false;
  }
  return true;
}

TGeometry3DTool::TRoiSet TGeometry3DTool::SetRoiPoint(TZylCmd& cmd, const std::function<void()>& framePaste,
                                                      TDynFloat& x, TDynFloat& y) {
  if (!IsSetRoiCmd(cmd)) return TRoiSet::kNone;
  if (framePaste) {
    framePaste();
    return TRoiSet::kPasted;
  }
  float px = 0, py = 0;
  // Fetched into locals first: when the command holds no point, both parameters keep their links
  // and constants.
  if (!GetSetRoiPoint(cmd, px, py)) return TRoiSet::kNone;
  x.SetLinkedItem(nullptr);
  y.SetLinkedItem(nullptr);
  x.Constant = px;
  y.Constant = py;
  return TRoiSet::kPointSet;
}

// Resolved comes first because the rest dereferences the tool. Either sign of success is enough:
// the valid flag, or the state Executed.
bool TGeometry3DTool::Ready(const TVectorPointItem& link) {
  return Resolved(link) && (link.Tool->ReferenceValid || link.Tool->State() == toolstate::Executed);
}

// The output may already have been written when the answer is false, as the finite test comes
// last; use it only on true. The other Fetch methods behave the same way.
bool TGeometry3DTool::FetchPoint(const TVectorPointItem& link, XYZf& p) {
  return Resolved(link) && GetReferencedPoint3D(link, p) && Finite(p);
}
bool TGeometry3DTool::FetchVector(const TVectorPointItem& link, XYZf& v) {
  return Resolved(link) && GetReferencedDirection3D(link, v) && Finite(v);
}
bool TGeometry3DTool::FetchLine(const TVectorPointItem& link, Lin3f& l) {
  return Resolved(link) && GetReferencedLine3D(link, l) && Finite(l);
}
bool TGeometry3DTool::FetchPlane(const TVectorPointItem& link, XYZWf& e) {
  return Resolved(link) && GetReferencedPlane3D(link, e) && Finite(e);
}

// Answers false so that a caller can set the status and fail in one return statement.
bool TGeometry3DTool::InvalidInput() {
  SetStatusText("Invalid input parameter");
  return false;
}

// All slots share one key. When the results' key is invalid or differs from the remembered one,
// all slots are dropped and the name is looked up again; otherwise a slot answers if its kind, and
// for the published slot also its name, still match. The published slot holds one name at a time,
// so alternating between two names searches each time.
int TGeometry3DTool::ResultIndex(int slot, std::string_view name, int kind) {
  const TVectorDescriptor& r = Results();
  TFoundResult& f = found_[slot];
  if (const TVectorDescriptor::TLookupKey key = r.LookupKey(); !key.Valid() || !(key == foundKey_)) {
    for (TFoundResult& g : found_) g.Found = false;
    foundKey_ = {};
  } else if (f.Found && f.Kind == kind &&
             // a frame slot is only ever asked for its one name
             (slot < kPublishedSlot || (f.Name.size() == name.size() && SameBytes(f.Name.data(), name.data(), name.size())))) {
    assert(f.Name == name);
    return f.Index;
  }
  // A negative position is remembered like any other, so a name that is not among the results is
  // not searched for again until the key changes. Callers must test for it.
  const int i = kind == kLineEx3D ? r.IndexOfLine3DEx(name) : r.IndexOfKind(name, kind);
  // the key after the lookup, which may have rebuilt the index
  if (const TVectorDescriptor::TLookupKey key = r.LookupKey(); key.Valid()) {
    // The lookup may have changed the key, and the other slots were filled under the old one; they
    // must be dropped before the new key is stored, or they would pass as current.
    if (!(key == foundKey_))
      for (TFoundResult& g : found_) g.Found = false;
    foundKey_ = key;
    f.Name.assign(name);
    f.Kind = kind;
    f.Index = i;
    f.Found = true;
  }
  return i;
}

// A result found by its position is written there, as the by-name writes write it; one not
// among the results goes by name (into the locals).
void TGeometry3DTool::PublishPoint(std::string_view name, XYZf p) {
  const XYZf v = LocalToResultPoint3D(*this, p);
  if (const int i = ResultIndex(kPublishedSlot, name, vtPoint3D); i >= 0)
    Results().SetPoint3DAt(i, v, true);
  else
    SetPoint3DValue(std::string(name), v);
}
void TGeometry3DTool::PublishLine(std::string_view name, const Lin3f& l) {
  const Lin3f v = LocalToResultLine3D(*this, l);
  if (const int i = ResultIndex(kPublishedSlot, name, vtLine3D); i >= 0)
    Results().SetLine3DAt(i, v, true);
  else
    SetLine3DValue(std::string(name), v);
}
void TGeometry3DTool::PublishLineEx(std::string_view name, const Lin3f& l) {
  const Lin3f v = LocalToResultLine3D(*this, l);
  if (const int i = ResultIndex(kPublishedSlot, name, kLineEx3D); i >= 0)
    Results().SetLine3DExAt(i, v, true);
  else
    SetLineEx3DValue(std::string(name), v);
}

// The value comes back in the result frame, as PublishPoint stored it, and is not converted to the
// incoming frame.
XYZf TGeometry3DTool::OwnPoint3D(std::string_view name) {
  if (const int i = ResultIndex(kPublishedSlot, name, vtPoint3D); i >= 0) {
    const TVectorDescriptor& r = Results();
    return {static_cast<float>(r.ItemValueAt(i).value), static_cast<float>(r.ItemValueAt(i + 1).value),
            static_cast<float>(r.ItemValueAt(i + 2).value)};
  }
  XYZf p{0, 0, 0};
  bool valid = false;
  GetPoint3DValue(std::string(name), p, valid);
  return p;
}

bool TGeometry3DTool::SetOwnFrame(const M33f& rotation, XYZf origin) {
  // Tested before anything is assigned, so a refused frame leaves the current reference untouched.
  if (!Regular(rotation) || !Finite(origin)) return false;
  // Own frame first, then the incoming one, with points as row vectors. If the incoming X axis is
  // the row (0, 1, 0) and its origin (10, 0, 0), an own origin of (1, 0, 0) lands at (10, 1, 0).
  // Swapping the factors would place the origin wrongly as soon as the incoming frame is rotated.
  ChildReference3D = MulM43f(MakeM43f(rotation, origin), GetReference3D());
  UpdateReferenceFrom3D(*this, false);
  return true;
}

namespace {
// The frame's results, in the order of their slots.
const std::string kFrameNames[4] = {"XYplane", "XAxis", "YAxis", "ZAxis"};
}  // namespace

void TGeometry3DTool::FinishFrame(bool axesInImage) {
  // The flag only holds back drawing into a plain image; on a point cloud the axes are drawn
  // regardless, and the results below are written in both cases.
  if (axesInImage || ArrayImage) Draw3DAxes(AxisLengths(), true);
  // SetXYPlaneResult and SetAxesResults of one result pose.
  const M43f pose = ResultPose3D();
  // (0, 0, 1, 0) is the plane z = 0 of the frame itself, carried along by the pose.
  const XYZWf plane = TransformPlaneM43f({0, 0, 1, 0}, pose);
  int at[4];
  FrameIndices(at);
  if (const int i = at[0]; i >= 0)
    Results().SetPlaneAt(i, plane, true);
  else
    SetPlane3DValue(kFrameNames[0], plane);
  const float* m = pose.m;
  const XYZf origin{m[9], m[10], m[11]};
  for (int k = 0; k < 3; ++k) {
    const Lin3f axis{origin, {m[3 * k], m[3 * k + 1], m[3 * k + 2]}};
    if (const int i = at[1 + k]; i >= 0)
      Results().SetLine3DAt(i, axis, true);
    else
      SetLine3DValue(kFrameNames[1 + k], axis);
  }
}

void TGeometry3DTool::FrameIndices(int (&at)[4]) {
  static constexpr int kinds[4] = {vtPlane3D, vtLine3D, vtLine3D, vtLine3D};
  // The loops below use k both as slot number and as index into the names and kinds, so the slots
  // must start at 0 in that same order.
  static_assert(kPlaneSlot == 0 && kXAxisSlot == 1);
  const std::string* names = kFrameNames;
  if (const TVectorDescriptor::TLookupKey key = Results().LookupKey(); key.Valid() && key == foundKey_) {
    bool kept = true;
    for (int k = 0; k < 4; ++k) {
      kept = kept && found_[k].Found && found_[k].Kind == kinds[k];
      at[k] = found_[k].Index;
    }
    if (kept) return;
  }
  // Also reached when only some slots were kept; it then overwrites all four entries, including
  // those filled above.
  for (int k = 0; k < 4; ++k) at[k] = ResultIndex(k, names[k], kinds[k]);
}

// ---- drawing -------------------------------------------------------------------------------

bool TGeometry3DTool::DrawsInImage() const {
  const TCustomCheckerTool* ref = GetReferenceTool();
  return PlainImage && ref && ref->ProvidedReferenceKinds.Kind3D;
}

// Straight to pixels through the reference's pose and camera: the same as through its 2D
// system and back, and still drawn where that system is singular (a plane seen edge-on).
XYf TGeometry3DTool::ToPixel(XYZf p) {
  TCustomCheckerTool* ref = GetReferenceTool();
  // Without a reference tool x and y are taken as pixels and z is dropped.
  if (!ref) return {p.x, p.y};
  return Child3DToPixPoint(*ref, ArrState, p);
}

// Both ends are projected and subtracted, since a perspective view does not map a direction
// independently of its position. Ends seen at (100, 50) and (130, 90) give the start (100, 50) and
// the direction (30, 40).
Lin2f TGeometry3DTool::ToPixelLine(const Lin3f& l) {
  const XYZf ends[2] = {l.p, Lin3fEnd(l)};
  XYf pix[2];
  ToPixels(ends, 2, pix);
  return {pix[0], SubXYf(pix[1], pix[0])};
}

void TGeometry3DTool::ToPixels(const XYZf* p, int n, XYf* out) {
  TCustomCheckerTool* ref = GetReferenceTool();
  if (!ref) {
    for (int i = 0; i < n; ++i) out[i] = {p[i].x, p[i].y};
    return;
  }
  // what ToPixel gives each
  Pose3DToPixPoints(*ref, ArrState, ref->ChildReference3D, p, n, out);
}

// (the scene is only drawn into on a point cloud: no list is made for it otherwise)
void TGeometry3DTool::DrawPoint(XYZf p, const std::string& item, int kind, int penWidth, int size) {
  if (DrawsInImage())
    AddOverlayPolygon({ToPixel(p)}, item, 5, penWidth, kind, size, false);
  else if (ArrayImage)
    ScenePoints({p}, item);
}

void TGeometry3DTool::DrawLine(const Lin3f& l, const std::string& item, int penWidth) {
  if (DrawsInImage())
    AddOverlayLines({ToPixelLine(l)}, item, 5, penWidth, 14, 3, false);
  else if (ArrayImage)
    ScenePolyline({l.p, Lin3fEnd(l)}, item, false);
}

void TGeometry3DTool::DrawPolyline(const std::vector<XYZf>& points, const std::string& item, int penStyle, bool closed) {
  if (DrawsInImage()) {
    std::vector<XYf> pix(points.size());
    ToPixels(points.data(), static_cast<int>(points.size()), pix.data());
    if (penStyle == 5)
      AddOverlayPolygon(pix, item, 5, 0, 4, 3, closed);
    else
      AddOverlayPolygon(pix, item, penStyle, 1, 0, 0, closed);
  } else if (penStyle == 5) {
    // No test for a point cloud is needed here, because SceneItem returns at once without one.
    ScenePoints(points, item);
  } else {
    ScenePolyline(points, item, closed);
  }
}

void TGeometry3DTool::DrawText(XYZf p, const std::string& item, const std::string& text) {
  if (DrawsInImage()) AddOverlayText(ToPixel(p), item, text);
}

namespace {
// A 2D system whose axes can be drawn: a plane seen edge-on has none.
bool Regular2D(const M33f& m) {
  // The product of two floats is exact in double, so dependent axes give exactly 0: (1, 2) and (2,
  // 4) give 1·4 - 2·2. That is why the comparison needs no tolerance.
  const double det = static_cast<double>(m.m[0]) * m.m[4] - static_cast<double>(m.m[1]) * m.m[3];
  return std::isfinite(det) && det != 0;
}
}  // namespace

void TGeometry3DTool::DrawAxes2D(bool onlyInImage) {
  // One system without axes suppresses the whole drawing, because DrawAllAxes draws the three
  // together.
  if ((!onlyInImage || DrawsInImage()) && Regular2D(ChildSystem) && Regular2D(GetReferenceSystem()) &&
      Regular2D(GetResultReferenceSystem()))
    DrawAllAxes();
}

XYZf TGeometry3DTool::NearerEnd(const Lin3f& l, XYZf p) {
  const XYZf end = Lin3fEnd(l);
  return SqrDistXYZf(l.p, p) < SqrDistXYZf(end, p) ? l.p : end;
}

void TGeometry3DTool::DrawLinePair(const Lin3f& a, const Lin3f& b, const Lin3f& link, XYZf p) {
  // Shows how the lines reach their connection when it lies beyond their ends. With a from (0, 0,
  // 0) to (4, 0, 0) and p at (6, 0, 0), the squared distances are 36 and 4, so the dashes start at
  // (4, 0, 0).
  DrawPolyline({NearerEnd(a, p), link.p, Lin3fEnd(link), NearerEnd(b, p)}, "IntersectLine", 3, false);
  DrawLine(a, "Line1");
  DrawLine(b, "Line2");
  DrawPoint(p, "Point");
  DrawAxes2D();
}

void TGeometry3DTool::ScenePoints(const std::vector<XYZf>& points, const std::string& item, bool global) {
  SceneItem(points, item, 5, false, global);
}

void TGeometry3DTool::ScenePolyline(const std::vector<XYZf>& points, const std::string& item, bool closed,
                                    bool global) {
  SceneItem(points, item, 0, closed, global);
}

void TGeometry3DTool::SceneItem(const std::vector<XYZf>& points, const std::string& item, int penStyle, bool closed,
                                bool global) {
  if (!ArrayImage || points.empty()) return;
  // In the run's array scope: the scene keeps its own copy.
  void* a = NewTaggedVec(ArrState, kravik::t::XYZf, static_cast<int>(points.size()), item);
  if (!a) return;
  // Points marked global are already in scene coordinates; applying the incoming reference to them
  // would move them a second time.
  const M43f pose = global ? IdentityPoseM43f : GetReference3D();
  XYZf* d = vecData<XYZf>(a);
  for (size_t i = 0; i < points.size(); ++i) d[i] = TransformXYZfM43f(points[i], pose);
  AddSceneItem(a, penStyle, 1, 0, 0, closed);
}

}  // namespace zyl
