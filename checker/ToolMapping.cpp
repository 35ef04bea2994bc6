/*
 * Converts points, lines and lists between image pixels, a tool's local coordinates, the result
 * coordinates of its own or another tool, its child system and 3D poses. A system matrix leads
 * from pixels to tool coordinates, so the way to pixels uses its inverse, and matrix products are
 * written in the order in which they act on a point. Pixels are the common ground: a 2D conversion
 * between two systems goes out to pixels and back, or shrinks to one matrix product where the
 * calibrations are the same. 3D points go through a pose into camera space, are divided by z and
 * then take the same 2D path with the camera reference system. The forms without an explicit
 * system ask the tool for its reference system at the time of the call.
 */
#include "checker/ToolMapping.h"

#include <algorithm>
#include <cstring>

#include "checker/CustomToolBox.h"
#include "foundation/LinesPlanes.h"
#include "foundation/Poses.h"
#include "foundation/VectorAlgebra.h"
#include "platform/kravik/KravikCalib.h"

namespace zyl {

namespace {

// Compares identity, not content. Two null pointers count as the same tool, and ToResult,
// FromResult and the 3D result mappings rely on that for a tool with neither a Reference nor a
// result reference.
bool SameTool(const TCustomCheckerTool* a, const TCustomCheckerTool* b) { return a == b; }

// Copies a point list into a vector of the state, maps it, copies it back.
XYfArr MapList(ArrState state, const void* calib, const XYfArr& a, const M33f& system, bool toPix) {
  // An empty list needs no array and leaves the state untouched.
  if (a.empty()) return {};
  // The scope frees both the temporary vector and the mapped array on return, so the points have
  // to be copied into out before it closes.
  ArrScope scope(state);
  void* v = NewTypedVec(state, t::XYf, a.data(), static_cast<int>(a.size()));
  // If the vector can't be made, or the mapping below answers null, the caller gets its own list
  // back unmapped: the length still matches, but the coordinates are the old ones.
  if (!v) return a;
  void* r = toPix ? _objToPix(state, calib, _overwrite(state, v), system)
                  : _pixToObj(state, calib, _overwrite(state, v), system);
  if (!r) return a;
  XYfArr out;
  VecToXYfArr(r, out);
  return out;
}

// The answer is the only array the mapping makes: it lives in the caller's scope.
void* MapArray(ArrState state, const void* calib, void* a, const M33f& system, bool toPix) {
  return toPix ? _objToPix(state, calib, a, system) : _pixToObj(state, calib, a, system);
}

// One overload for each value type, so that ResultMapper can write Mul(v, m) without knowing
// whether v is a point, a line or a list.
XYf Mul(XYf p, const M33f& m) { return TransformXYf(p, m); }
Lin2f Mul(const Lin2f& l, const M33f& m) { return TransformLin2f(l, m); }
XYfArr Mul(const XYfArr& a, const M33f& m) { return TransformXYfArr(a, m); }

// The result-reference cases, shared by points, lines and lists.
template <class V>
struct ResultMapper {
  using PixFn = V (*)(TCustomCheckerTool&, ArrState, const V&, const M33f&);

  // Local to result, with the cases in a fixed order: same reference, no result reference, equal
  // calibrations, different calibrations. FromResult has to keep the same order and conditions, or
  // the two would stop undoing each other.
  static V ToResult(TCustomCheckerTool& tool, ArrState state, const V& v, PixFn localToPix,
                    PixFn pixToLocal) {
    TCustomCheckerTool* rr = tool.ResultReference();
    // Also taken when both are null, so for a tool without references result coordinates are
    // simply its local ones.
    if (SameTool(rr, tool.Reference())) return v;
    // Reached only when the tool has a Reference but no result reference; its results are then
    // plain pixels.
    if (!rr) return localToPix(tool, state, v, tool.GetReferenceSystem());
    const M33f M = tool.GetReferenceSystem();
    const M33f& C = rr->ChildSystem;
    // With one calibration (or none on either side) the trip through pixels cancels down to a
    // matrix: the inverse of M leads to pixels, C on to the result. If M subtracts 10 from x and C
    // subtracts 30, local 5 becomes pixel 15 and result -15.
    if (GetCalibration(*rr) == GetCalibration(tool)) return Mul(v, MulM33f(InvertMatrix33(M), C));
    // The calibrations differ, so no single matrix will do: leave through the tool's own
    // calibration and come back through that of the result reference.
    V pix = localToPix(tool, state, v, M);
    return pixToLocal(*rr, state, pix, C);
  }

  static V FromResult(TCustomCheckerTool& tool, ArrState state, const V& v, PixFn localToPix,
                      PixFn pixToLocal) {
    TCustomCheckerTool* rr = tool.ResultReference();
    if (SameTool(rr, tool.Reference())) return v;
    // The counterpart of ToResult without a result reference: v is already in pixels.
    if (!rr) return pixToLocal(tool, state, v, tool.GetReferenceSystem());
    const M33f M = tool.GetReferenceSystem();
    const M33f& C = rr->ChildSystem;
    // The product of ToResult inverted: C is undone first, then M applied. In the example there,
    // result -15 becomes pixel 15 and local 5 again.
    if (GetCalibration(*rr) == GetCalibration(tool)) return Mul(v, MulM33f(InvertMatrix33(C), M));
    V pix = localToPix(*rr, state, v, C);
    return pixToLocal(tool, state, pix, M);
  }

  // Maps v from the result system of other into the local system of tool. Unlike ToResult and
  // FromResult there is no early return for a shared reference; equal systems just multiply out to
  // the identity, up to rounding.
  static V Foreign(TCustomCheckerTool& tool, ArrState state, const V& v, TCustomCheckerTool& other,
                   PixFn localToPix, PixFn pixToLocal) {
    const M33f M = tool.GetReferenceSystem();
    if (TCustomCheckerTool* rr = other.ResultReference()) {
      const M33f Q = other.GetResultReferenceSystem();
      if (GetCalibration(other) == GetCalibration(tool)) return Mul(v, MulM33f(InvertMatrix33(Q), M));
      V pix = localToPix(*rr, state, v, Q);
      return pixToLocal(tool, state, pix, M);
    }
    // Without a result reference on other, a tool inside a toolbox takes v as given in the
    // reference system of the box's inner list. Only matrices are used here, no calibration.
    if (TCustomToolBox* box = tool.GetToolBox()) {
      const M33f S = box->InnerList().ReferenceSystem;
      return Mul(v, MulM33f(InvertMatrix33(S), M));
    }
    // Neither a result reference nor a toolbox: v counts as pixels.
    return pixToLocal(tool, state, v, M);
  }
};

}  // namespace

// ---- calibration ----

void SetToolCalibration(TCustomCheckerTool& tool, void* calib) { tool.SetCalibration(calib); }

void* ToolOwnCalibration(const TCustomCheckerTool& tool) { return tool.OwnCalibration(); }

void* GetCalibration(const TCustomCheckerTool& tool) {
  return const_cast<TCustomCheckerTool&>(tool).GetCalibration();
}

// ---- local ↔ pixels ----

XYf LocalToPixPointIn(TCustomCheckerTool& tool, ArrState state, XYf p, const M33f& system) {
  return pascal__objToPix2f(state, GetCalibration(tool), p, system);
}
XYf LocalToPixPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return LocalToPixPointIn(tool, state, p, tool.GetReferenceSystem());
}
Lin2f LocalToPixLineIn(TCustomCheckerTool& tool, ArrState state, const Lin2f& l, const M33f& system) {
  // Starting from l gives r a defined value even if the mapping writes nothing.
  Lin2f r = l;
  _objToPixLin2f(state, GetCalibration(tool), l, system, r);
  return r;
}
Lin2f LocalToPixLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l) {
  return LocalToPixLineIn(tool, state, l, tool.GetReferenceSystem());
}
XYfArr LocalToPixXYfArrIn(TCustomCheckerTool& tool, ArrState state, const XYfArr& a, const M33f& system) {
  return MapList(state, GetCalibration(tool), a, system, true);
}
XYfArr LocalToPixXYfArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a) {
  return LocalToPixXYfArrIn(tool, state, a, tool.GetReferenceSystem());
}
void* LocalToPixArrIn(TCustomCheckerTool& tool, ArrState state, void* points, const M33f& system) {
  return MapArray(state, GetCalibration(tool), points, system, true);
}
void* LocalToPixArr(TCustomCheckerTool& tool, ArrState state, void* points) {
  return LocalToPixArrIn(tool, state, points, tool.GetReferenceSystem());
}
// Grids and line vectors take the same path as point vectors: MapArray hands the array on as it
// is, and nothing here checks what it holds.
void* LocalToPixMatrIn(TCustomCheckerTool& tool, ArrState state, void* grid, const M33f& system) {
  return MapArray(state, GetCalibration(tool), grid, system, true);
}
void* LocalToPixMatr(TCustomCheckerTool& tool, ArrState state, void* grid) {
  return LocalToPixMatrIn(tool, state, grid, tool.GetReferenceSystem());
}
void* LocalToPixLineArrIn(TCustomCheckerTool& tool, ArrState state, void* lines, const M33f& system) {
  return MapArray(state, GetCalibration(tool), lines, system, true);
}
void* LocalToPixLineArr(TCustomCheckerTool& tool, ArrState state, void* lines) {
  return LocalToPixLineArrIn(tool, state, lines, tool.GetReferenceSystem());
}

XYf PixToLocalPointIn(TCustomCheckerTool& tool, ArrState state, XYf p, const M33f& system) {
  return pascal__pixToObj2f(state, GetCalibration(tool), p, system);
}
XYf PixToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return PixToLocalPointIn(tool, state, p, tool.GetReferenceSystem());
}
Lin2f PixToLocalLineIn(TCustomCheckerTool& tool, ArrState state, const Lin2f& l, const M33f& system) {
  Lin2f r = l;
  _pixToObjLin2f(state, GetCalibration(tool), l, system, r);
  return r;
}
Lin2f PixToLocalLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l) {
  return PixToLocalLineIn(tool, state, l, tool.GetReferenceSystem());
}
XYfArr PixToLocalXYfArrIn(TCustomCheckerTool& tool, ArrState state, const XYfArr& a, const M33f& system) {
  return MapList(state, GetCalibration(tool), a, system, false);
}
XYfArr PixToLocalXYfArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a) {
  return PixToLocalXYfArrIn(tool, state, a, tool.GetReferenceSystem());
}
void* PixToLocalArrIn(TCustomCheckerTool& tool, ArrState state, void* points, const M33f& system) {
  return MapArray(state, GetCalibration(tool), points, system, false);
}
void* PixToLocalArr(TCustomCheckerTool& tool, ArrState state, void* points) {
  return PixToLocalArrIn(tool, state, points, tool.GetReferenceSystem());
}

// ---- local ↔ result ----

namespace {
// ResultMapper calls through pointers to functions taking const V&, while the point mappings take
// their point by value, so points need these adapters. The line mappings already fit and are
// passed directly.
XYf L2PPoint(TCustomCheckerTool& t, ArrState s, const XYf& p, const M33f& m) { return LocalToPixPointIn(t, s, p, m); }
XYf P2LPoint(TCustomCheckerTool& t, ArrState s, const XYf& p, const M33f& m) { return PixToLocalPointIn(t, s, p, m); }
XYfArr L2PArr(TCustomCheckerTool& t, ArrState s, const XYfArr& a, const M33f& m) { return LocalToPixXYfArrIn(t, s, a, m); }
XYfArr P2LArr(TCustomCheckerTool& t, ArrState s, const XYfArr& a, const M33f& m) { return PixToLocalXYfArrIn(t, s, a, m); }
}  // namespace

XYf LocalToResultPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return ResultMapper<XYf>::ToResult(tool, state, p, L2PPoint, P2LPoint);
}
Lin2f LocalToResultLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l) {
  return ResultMapper<Lin2f>::ToResult(tool, state, l, LocalToPixLineIn, PixToLocalLineIn);
}
XYfArr LocalToResultArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a) {
  return ResultMapper<XYfArr>::ToResult(tool, state, a, L2PArr, P2LArr);
}
XYf ResultToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return ResultMapper<XYf>::FromResult(tool, state, p, L2PPoint, P2LPoint);
}
Lin2f ResultToLocalLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l) {
  return ResultMapper<Lin2f>::FromResult(tool, state, l, LocalToPixLineIn, PixToLocalLineIn);
}
XYfArr ResultToLocalArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a) {
  return ResultMapper<XYfArr>::FromResult(tool, state, a, L2PArr, P2LArr);
}
// Goes by way of local coordinates, so the case choice stays in ResultMapper. For a tool with a
// Reference but no result reference, the two steps undo each other and the pixel comes back, up to
// rounding.
XYf PixToResultPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return LocalToResultPoint(tool, state, PixToLocalPoint(tool, state, p));
}
Lin2f PixToResultLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l) {
  return LocalToResultLine(tool, state, PixToLocalLine(tool, state, l));
}
XYfArr PixToResultArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a) {
  return LocalToResultArr(tool, state, PixToLocalXYfArr(tool, state, a));
}
// The steps of PixToResultPoint reversed: result to local first, then local to pixels.
XYf ResultToPixPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return LocalToPixPoint(tool, state, ResultToLocalPoint(tool, state, p));
}
Lin2f ResultToPixLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l) {
  return LocalToPixLine(tool, state, ResultToLocalLine(tool, state, l));
}
XYfArr ResultToPixArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a) {
  return LocalToPixXYfArr(tool, state, ResultToLocalArr(tool, state, a));
}

XYf ForeignToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYf p, TCustomCheckerTool& other) {
  return ResultMapper<XYf>::Foreign(tool, state, p, other, L2PPoint, P2LPoint);
}
Lin2f ForeignToLocalLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l, TCustomCheckerTool& other) {
  return ResultMapper<Lin2f>::Foreign(tool, state, l, other, LocalToPixLineIn, PixToLocalLineIn);
}
XYfArr ForeignToLocalXYfArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a,
                            TCustomCheckerTool& other) {
  return ResultMapper<XYfArr>::Foreign(tool, state, a, other, L2PArr, P2LArr);
}

// ---- child system ----

XYf PixToChildPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  // ChildSystem leads from pixels to the child system. Without a calibration the matrix alone is
  // enough and the state isn't used.
  if (void* c = GetCalibration(tool)) return pascal__pixToObj2f(state, c, p, tool.ChildSystem);
  return TransformXYf(p, tool.ChildSystem);
}
XYf ChildToPixPoint(TCustomCheckerTool& tool, ArrState state, XYf p) {
  if (void* c = GetCalibration(tool)) return pascal__objToPix2f(state, c, p, tool.ChildSystem);
  // The inverse of PixToChildPoint: if ChildSystem subtracts 30 from x, child 10 goes back to
  // pixel 40.
  return TransformXYf(p, InvertMatrix33(tool.ChildSystem));
}

// ---- 3D ----

namespace {
// The camera's normalised coordinates of a point of the pose.
XYf PoseToCamera(XYZf p, const M43f& pose) {
  XYZf c = TransformXYZfM43f(p, pose);
  // Perspective division: camera point (2, 4, 2) becomes (1, 2). At z = 0 x and y are kept
  // undivided, which avoids a division by zero.
  return {c.z != 0.0f ? c.x / c.z : c.x, c.z != 0.0f ? c.y / c.z : c.y};
}
XYf PoseToPix(TCustomCheckerTool& tool, ArrState state, XYZf p, const M43f& pose) {
  return LocalToPixPointIn(tool, state, PoseToCamera(p, pose), tool.GetCameraReferenceSystem());
}
// Reverses PoseToPix: the pixel becomes a normalised camera point, the ray runs from the camera's
// origin through that point at z = 1, and the inverted pose carries it into the frame of the pose.
Lin3f PixToRay(TCustomCheckerTool& tool, ArrState state, XYf p, const M43f& pose) {
  XYf n = PixToLocalPointIn(tool, state, p, tool.GetCameraReferenceSystem());
  Lin3f ray = Lin3fFromPoints(XYZf{0, 0, 0}, XYZf{n.x, n.y, 1.0f});
  return TransformLin3fM43f(ray, InvertM43f(pose));
}
// InvertM43f, the last pose inverted on this thread answered again without the arithmetic
// (the tools of a chain share their reference).
M43f InvertedPose(const M43f& pose) {
  struct TLast {
    bool set;
    M43f in, out;
  };
  // One entry per thread, so no lock is needed. The set flag keeps the zeroed first entry from
  // passing as the answer for an all-zero pose.
  thread_local TLast last{};
  // Compares bits, not values: 0.0 and -0.0 count as different and merely cost another inversion,
  // while a pose holding NaN can still match itself.
  if (!last.set || std::memcmp(last.in.m, pose.m, sizeof pose.m) != 0) {
    last.out = InvertM43f(pose);
    last.in = pose;
    last.set = true;
  }
  // Answered by value, so a later call that replaces the entry doesn't change a pose already
  // handed out.
  return last.out;
}
// Local frame to camera, then camera to the child frame of the result reference. Without a result
// reference the chain stops in camera space.
M43f ToResultPose(TCustomCheckerTool& tool) {
  if (TCustomCheckerTool* rr = tool.ResultReference())
    return MulM43f(tool.GetReference3D(), InvertedPose(rr->ChildReference3D));
  return tool.GetReference3D();
}
// Child frame of the other tool's result reference to camera, then camera to this tool's local
// frame. Without a result reference the value is taken to be in camera space already.
M43f ForeignPose(TCustomCheckerTool& tool, TCustomCheckerTool& other) {
  if (TCustomCheckerTool* rr = other.ResultReference())
    return MulM43f(rr->ChildReference3D, InvertedPose(tool.GetReference3D()));
  return InvertedPose(tool.GetReference3D());
}
}  // namespace

XYf Point3DToPix(TCustomCheckerTool& tool, ArrState state, XYZf p) {
  return PoseToPix(tool, state, p, tool.GetReference3D());
}
XYf Child3DToPixPoint(TCustomCheckerTool& tool, ArrState state, XYZf p) {
  return PoseToPix(tool, state, p, tool.ChildReference3D);
}
void Pose3DToPixPoints(TCustomCheckerTool& tool, ArrState state, const M43f& pose, const XYZf* p, int n, XYf* out) {
  // With split = n no point reaches the second pose, so passing the same pose twice is harmless.
  Poses3DToPixPoints(tool, state, pose, n, pose, p, n, out);
}

namespace {
// PoseToCamera of points [0, split) of the first pose and the rest of the second, at most
// kCameraBlock: TransformXYZfM43f's sums with the poses read once (finite sums have finite
// operands, whose order does not matter; other points take TransformXYZfM43f itself).
constexpr int kCameraBlock = 16;
// The split is relative to this block and may lie outside it: zero or below puts the whole block
// on the second pose, n or above on the first.
void PosesToCamera(const M43f& first, int split, const M43f& second, const XYZf* p, int n, XYf* cam) {
  double d[2][12];
  for (int k = 0; k < 12; ++k) d[0][k] = first.m[k], d[1][k] = second.m[k];
  for (int j = 0; j < n; ++j) {
    const bool late = j >= split;
    const double* m = d[late];
    const double x = p[j].x, y = p[j].y, z = p[j].z, w = 1.0f;
    const double s0 = x * m[0] + y * m[3] + z * m[6] + w * m[9];
    const double s1 = x * m[1] + y * m[4] + z * m[7] + w * m[10];
    const double s2 = x * m[2] + y * m[5] + z * m[8] + w * m[11];
    // A finite number minus itself is 0, but infinity or NaN gives NaN, which fails the
    // comparison, so one test covers all three sums. It depends on strict floating-point rules;
    // options that assume finite maths would let the compiler drop it.
    if ((s0 - s0) + (s1 - s1) + (s2 - s2) == 0) {
      const XYZf c{static_cast<float>(s0), static_cast<float>(s1), static_cast<float>(s2)};
      // Has to keep the same z = 0 rule as PoseToCamera, since points of one list may take either
      // branch.
      cam[j] = {c.z != 0.0f ? c.x / c.z : c.x, c.z != 0.0f ? c.y / c.z : c.y};
    } else {
      cam[j] = PoseToCamera(p[j], late ? second : first);
    }
  }
}
}  // namespace

void Poses3DToPixPoints(TCustomCheckerTool& tool, ArrState state, const M43f& first, int split, const M43f& second,
                        const XYZf* p, int n, XYf* out) {
  if (n <= 0) return;
  const void* calib = GetCalibration(tool);
  const M33f camera = tool.GetCameraReferenceSystem();
  XYf cam[kCameraBlock];
  for (int i = 0; i < n; i += kCameraBlock) {
    const int k = std::min(kCameraBlock, n - i);
    // The split shifts with the block. With n = 20 and split = 18, the first block gets 18 and
    // uses the first pose for its 16 points; the second gets 2, so points 16 and 17 use the first
    // pose, 18 and 19 the second.
    PosesToCamera(first, split - i, second, p + i, k, cam);
    // (the mapping answers each point as it would alone)
    pascal__objToPix2fPoints(state, calib, cam, k, camera, out + i);
  }
}

bool PlainPoses3DToPixPoints(const M33f& camera, const M43f& first, int split, const M43f& second, const XYZf* p,
                             int n, XYf* out) {
  bool regular = true;
  XYf cam[kCameraBlock];
  for (int i = 0; i < n; i += kCameraBlock) {
    const int k = std::min(kCameraBlock, n - i);
    PosesToCamera(first, split - i, second, p + i, k, cam);
    // The call stands before the && on purpose: the other way round, one false block would stop
    // the later ones from being mapped and leave their part of out unwritten.
    regular = kravik::_objToPix2fPointsPlain(camera, cam, k, out + i) && regular;
  }
  return regular;
}
Lin3f PixToRay3D(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return PixToRay(tool, state, p, tool.GetReference3D());
}
Lin3f PixToChildRay3D(TCustomCheckerTool& tool, ArrState state, XYf p) {
  return PixToRay(tool, state, p, tool.ChildReference3D);
}
XYf Child3DToChildPoint(TCustomCheckerTool& tool, ArrState state, XYZf p) {
  return PixToChildPoint(tool, state, Child3DToPixPoint(tool, state, p));
}
XYf Child3DToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYZf p) {
  return PixToLocalPoint(tool, state, Child3DToPixPoint(tool, state, p));
}
// Only the two ends of the line are mapped, and the answer is the straight line through them.
Lin2f Child3DToChildLine(TCustomCheckerTool& tool, ArrState state, const Lin3f& l) {
  XYf a = Child3DToChildPoint(tool, state, l.p);
  XYf b = Child3DToChildPoint(tool, state, Lin3fEnd(l));
  return Lin2fFromPoints(a, b);
}
XYZf LocalToResultPoint3D(TCustomCheckerTool& tool, XYZf p) {
  // Needed for more than speed: when both are null, ToResultPose would lead into camera space,
  // whereas the result frame is then the local one.
  if (SameTool(tool.ResultReference(), tool.Reference())) return p;
  return TransformXYZfM43f(p, ToResultPose(tool));
}
Lin3f LocalToResultLine3D(TCustomCheckerTool& tool, const Lin3f& l) {
  if (SameTool(tool.ResultReference(), tool.Reference())) return l;
  return TransformLin3fM43f(l, ToResultPose(tool));
}
// Has no shortcut for a shared reference: the value goes through camera space even if other is the
// tool itself.
XYZf ForeignToLocalPoint3D(TCustomCheckerTool& tool, XYZf p, TCustomCheckerTool& other) {
  return TransformXYZfM43f(p, ForeignPose(tool, other));
}
Lin3f ForeignToLocalLine3D(TCustomCheckerTool& tool, const Lin3f& l, TCustomCheckerTool& other) {
  return TransformLin3fM43f(l, ForeignPose(tool, other));
}
XYZWf ForeignToLocalPlane3D(TCustomCheckerTool& tool, XYZWf plane, TCustomCheckerTool& other) {
  return TransformPlaneM43f(plane, ForeignPose(tool, other));
}

void UpdateReferenceFrom3D(TCustomCheckerTool& tool, bool force) {
  // Without force, ChildSystem is left as it is unless PlainImage is set.
  if (!force && !tool.PlainImage) return;
  const float* m = tool.ChildReference3D.m;
  // On the plane z = 0 the third row of the pose (m[6] to m[8]) drops out; the x row, the y row
  // and the translation form the homography from the plane to the camera.
  M33f H{{m[0], m[1], m[2], m[3], m[4], m[5], m[9], m[10], m[11]}};
  // Pixels go to camera coordinates first, then through the inverse of H onto the plane. With no
  // rotation and a translation of (0, 0, 500), camera point (0.1, 0.2) lands at (50, 100).
  // ChildReference3D has to be set before this call, and later changes to it need another one.
  tool.ChildSystem = MulM33f(tool.GetCameraReferenceSystem(), InvertMatrix33(H));
}

}  // namespace zyl
