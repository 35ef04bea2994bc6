// What the geometry tools share: references to point, line and circle results of earlier
// tools (kept valid when those tools or results go), the execution frame, the drawing of
// points, lines and circles, and the reference systems they publish.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl {

namespace geometry {

// Finite in every component.
bool Finite(XYf p);
bool Finite(const Lin2f& l);
bool Finite(const Cir2f& c);
double Length(XYf v);
// Angle of (x, y) as atan2(y, x), in degrees.
double AngleDeg(XYf v);
// The arcsine of the column component of v's unit direction, in degrees in [−90, 90]; 0 for
// a zero vector.
double FoldedAngleDeg(XYf v);

}  // namespace geometry

class TGeometryTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;

  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;

 protected:
  // How many components each kind of reference spans.
  enum class TRefKind { Point = 2, Line = 4, Circle = 3 };
  // Registers a reference member (DefineItems); DependsOn and ForgetItems follow it.
  void TrackRef(TVectorPointItem& ref, TRefKind kind);
  // A reference that is a line while isLine holds, else a point.
  void TrackRef(TVectorPointItem& ref, const bool& isLine);

  // The reference is set and its tool left a valid result in this run (its valid flag, or
  // its run state for tools that only report the outcome of Execute).
  static bool RefReady(const TVectorPointItem& ref);

  // Runs the core inside an array scope: an exception is reported as "EXCEPTION: %s" and
  // makes the answer false; an error text left in the array state is reported as
  // "Kravik ERROR: %s" and cleared, making the answer false only when errorFails.
  bool RunFrame(bool errorFails, const std::function<bool()>& core);

  // Empties the overlay at the start of a run.
  void ClearDrawing();
  // Overlay drawing from the incoming system: a line as one line marker (markers only,
  // kind 14, size 3), a point as one marker, a circle as a closed 72-point polygon.
  void DrawLine(const Lin2f& line, const std::string& item);
  void DrawPoint(XYf point, const std::string& item, int kind = 4, int penWidth = 0);
  void DrawCircle(const Cir2f& circle, const std::string& item);

  // The own, incoming and result axes, when none of these systems is singular (a frame
  // scaled by 0 has no axes to show).
  void DrawAxes();
  // Own system := Ref · T(−origin) · R(−angle) (angle in radians), then the axes.
  void PublishSystem(XYf origin, double angle);
  // Own system := Ref · T(−origin) (axes parallel to the incoming system), then the axes.
  void PublishSystemAt(XYf origin);

  // Status "Invalid input parameter" and false.
  bool InvalidInput();
  // Ends a run: the valid flag is the answer.
  bool Finish(bool result) {
    ReferenceValid = result;
    return result;
  }

 private:
  struct TTracked {
    TVectorPointItem* Ref;
    int Components;
    const bool* IsLine = nullptr;  // overrides Components when set
  };
  std::vector<TTracked> refs_;
};

}  // namespace zyl
