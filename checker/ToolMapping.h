// Coordinate mappings of a tool: pixels, local (the incoming reference system, through the
// calibration of the reference chain's root), result (the result reference's child system),
// the tool's own child system and 3D poses.  Every 2D conversion between local and pixel
// coordinates goes through the array library's _objToPix / _pixToObj in the given state.
// Conversions that allocate leave only the answered array, in the caller's open scope (freed
// with it: a tool's run frees what it mapped); a caller that needs it longer keeps it.
#pragma once

#include "checker/CustomCheckerTool.h"
#include "foundation/ArrBinding.h"

namespace zyl {

// ---- calibration (the tool's own SetCalibration / GetCalibration) ----
// The tool's own calibration array (not owned; the caller keeps it alive and clears it
// before freeing it).  Null clears.  Ignored for a tool that has a Reference.
void SetToolCalibration(TCustomCheckerTool& tool, void* calib);
void* ToolOwnCalibration(const TCustomCheckerTool& tool);
// The calibration of the reference chain's root (the enclosing toolbox's when the root has
// none); null when uncalibrated.
void* GetCalibration(const TCustomCheckerTool& tool);

// ---- local ↔ pixels ----
XYf LocalToPixPointIn(TCustomCheckerTool& tool, ArrState state, XYf p, const M33f& system);
XYf LocalToPixPoint(TCustomCheckerTool& tool, ArrState state, XYf p);
Lin2f LocalToPixLineIn(TCustomCheckerTool& tool, ArrState state, const Lin2f& l, const M33f& system);
Lin2f LocalToPixLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l);
XYfArr LocalToPixXYfArrIn(TCustomCheckerTool& tool, ArrState state, const XYfArr& a, const M33f& system);
XYfArr LocalToPixXYfArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a);
// Point vectors, point matrices (grids) and line vectors: a new array, null on failure.
void* LocalToPixArrIn(TCustomCheckerTool& tool, ArrState state, void* points, const M33f& system);
void* LocalToPixArr(TCustomCheckerTool& tool, ArrState state, void* points);
void* LocalToPixMatrIn(TCustomCheckerTool& tool, ArrState state, void* grid, const M33f& system);
void* LocalToPixMatr(TCustomCheckerTool& tool, ArrState state, void* grid);
void* LocalToPixLineArrIn(TCustomCheckerTool& tool, ArrState state, void* lines, const M33f& system);
void* LocalToPixLineArr(TCustomCheckerTool& tool, ArrState state, void* lines);

XYf PixToLocalPointIn(TCustomCheckerTool& tool, ArrState state, XYf p, const M33f& system);
XYf PixToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYf p);
Lin2f PixToLocalLineIn(TCustomCheckerTool& tool, ArrState state, const Lin2f& l, const M33f& system);
Lin2f PixToLocalLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l);
XYfArr PixToLocalXYfArrIn(TCustomCheckerTool& tool, ArrState state, const XYfArr& a, const M33f& system);
XYfArr PixToLocalXYfArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a);
void* PixToLocalArrIn(TCustomCheckerTool& tool, ArrState state, void* points, const M33f& system);
void* PixToLocalArr(TCustomCheckerTool& tool, ArrState state, void* points);

// ---- local ↔ result ----
XYf LocalToResultPoint(TCustomCheckerTool& tool, ArrState state, XYf p);
Lin2f LocalToResultLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l);
XYfArr LocalToResultArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a);
XYf ResultToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYf p);
Lin2f ResultToLocalLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l);
XYfArr ResultToLocalArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a);
XYf PixToResultPoint(TCustomCheckerTool& tool, ArrState state, XYf p);
Lin2f PixToResultLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l);
XYfArr PixToResultArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a);
XYf ResultToPixPoint(TCustomCheckerTool& tool, ArrState state, XYf p);
Lin2f ResultToPixLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l);
XYfArr ResultToPixArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a);

// A value in the result system of another tool, into this tool's local coordinates.
XYf ForeignToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYf p, TCustomCheckerTool& other);
Lin2f ForeignToLocalLine(TCustomCheckerTool& tool, ArrState state, const Lin2f& l, TCustomCheckerTool& other);
XYfArr ForeignToLocalXYfArr(TCustomCheckerTool& tool, ArrState state, const XYfArr& a,
                            TCustomCheckerTool& other);

// ---- the tool's own child system ----
XYf PixToChildPoint(TCustomCheckerTool& tool, ArrState state, XYf p);
XYf ChildToPixPoint(TCustomCheckerTool& tool, ArrState state, XYf p);

// ---- 3D ----
// A point of the incoming pose (or of ChildReference3D) seen in the image.
XYf Point3DToPix(TCustomCheckerTool& tool, ArrState state, XYZf p);
XYf Child3DToPixPoint(TCustomCheckerTool& tool, ArrState state, XYZf p);
// n points of a pose seen in the image, each as Point3DToPix maps it, the calibration and
// the camera system looked up once.
void Pose3DToPixPoints(TCustomCheckerTool& tool, ArrState state, const M43f& pose, const XYZf* p, int n, XYf* out);
// The same with points [0, split) of the first pose and the rest of the second.
void Poses3DToPixPoints(TCustomCheckerTool& tool, ArrState state, const M43f& first, int split, const M43f& second,
                        const XYZf* p, int n, XYf* out);
// Poses3DToPixPoints of a tool without a calibration whose state has no error, through the
// camera system given and with no state: false (the camera's points answered unchanged)
// where that system is singular.
bool PlainPoses3DToPixPoints(const M33f& camera, const M43f& first, int split, const M43f& second, const XYZf* p,
                             int n, XYf* out);
// The viewing ray of a pixel in the incoming pose's frame (or ChildReference3D's).
Lin3f PixToRay3D(TCustomCheckerTool& tool, ArrState state, XYf p);
Lin3f PixToChildRay3D(TCustomCheckerTool& tool, ArrState state, XYf p);
XYf Child3DToChildPoint(TCustomCheckerTool& tool, ArrState state, XYZf p);
XYf Child3DToLocalPoint(TCustomCheckerTool& tool, ArrState state, XYZf p);
Lin2f Child3DToChildLine(TCustomCheckerTool& tool, ArrState state, const Lin3f& l);
XYZf LocalToResultPoint3D(TCustomCheckerTool& tool, XYZf p);
Lin3f LocalToResultLine3D(TCustomCheckerTool& tool, const Lin3f& l);
XYZf ForeignToLocalPoint3D(TCustomCheckerTool& tool, XYZf p, TCustomCheckerTool& other);
Lin3f ForeignToLocalLine3D(TCustomCheckerTool& tool, const Lin3f& l, TCustomCheckerTool& other);
XYZWf ForeignToLocalPlane3D(TCustomCheckerTool& tool, XYZWf plane, TCustomCheckerTool& other);
// ChildSystem := camera system · inverse(homography of the child pose's plane z = 0), when
// forced or when the tool's input is a plain image.
void UpdateReferenceFrom3D(TCustomCheckerTool& tool, bool force);

}  // namespace zyl
