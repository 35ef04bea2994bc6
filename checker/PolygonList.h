// Ordered lists of polygons that tools use for regions, paths and shapes.  A polygon is a
// points text or the full name of an earlier tool's result ("Tool.Result"), which it follows
// on every read; each may carry custom edge-trace and match settings.  The list is stored as a
// small property-bag document rooted "PolygonList".
#pragma once

#include <string>
#include <vector>

#include "foundation/ArrBinding.h"

namespace zyl {

class TCustomCheckerTool;

// Custom trace record: 21 floats, version 4 first; custom match record: 4 floats.
constexpr int kCustomTraceLength = 21;
constexpr int kCustomMatchLength = 4;
constexpr float kCustomRecordVersion = 4;

class TXPolygon {
 public:
  bool Active = true;
  std::string Text = "[]";
  XYfArr Points;
  floatArr CustomTrace;  // empty: the tool's default trace settings
  floatArr CustomMatch;  // empty: the tool's default match settings
  TCustomCheckerTool* Owner = nullptr;
  // The result name Text named when it was set; looked up again on every read, so a result
  // or tool that went away reads as no points, never as freed memory.
  std::string LinkName;

  // Sets both records from their texts, migrating older trace record layouts.
  void SetCustomSettings(const std::string& traceText, const std::string& matchText);
};

class TXPolygonList {
 public:
  explicit TXPolygonList(TCustomCheckerTool* owner = nullptr);

  TCustomCheckerTool* Owner() const { return owner_; }
  void SetOwner(TCustomCheckerTool* owner);

  int Count() const { return static_cast<int>(items_.size()); }
  TXPolygon& Item(int i) { return items_.at(static_cast<size_t>(i)); }
  const TXPolygon& Item(int i) const { return items_.at(static_cast<size_t>(i)); }
  // A new polygon ("[]", active, no records) at the end or at index i; answers its index.
  int Add();
  int Insert(int i);
  void Delete(int i);
  void Move(int from, int to);
  void Clear() { items_.clear(); }

  bool UseCenterOfGravity() const { return useCenterOfGravity_; }
  int MinPoints() const { return minPoints_; }
  // MinPoints := max(n, 2); below 3 also switches the centre of gravity off.
  void SetMinPoints(int n);
  void SetUseCenterOfGravity(bool on);

  bool GetActive(int i) const;
  void SetActive(int i, bool active);
  // The resolved points as a kind-2 list (a linked result's points mapped to the owner).
  std::string GetPolygonText(int i) const;
  // The stored text itself (result names stay names); tuple text becomes a list of `kind`.
  std::string GetPolygonTextAs(int i, int kind) const;
  XYfArr GetPoints(int i) const;
  // False, and the polygon as it was, for a malformed text (PolygonTextError).
  bool SetPolygonText(int i, const std::string& text);
  void SetPoints(int i, const XYfArr& points);

  std::string GetCustomTraceText(int i) const;
  floatArr GetCustomTrace(int i) const;
  void SetCustomTrace(int i, const floatArr& values);
  std::string GetCustomMatchText(int i) const;
  floatArr GetCustomMatch(int i) const;
  void SetCustomMatch(int i, const floatArr& values);

  // The "PolygonList" document as XML text, and back.  LoadFromText answers false (and
  // leaves the list as it was) for a text that is no such document.
  std::string SaveToText() const;
  bool LoadFromText(const std::string& text);
  // One polygon per top-level bracket group; the getter joins the resolved texts.  A text
  // with a malformed group, or anything but blanks between groups, changes nothing: false,
  // with the reason in `why`.
  bool SetPolygonsText(const std::string& text, std::string* why = nullptr);
  std::string GetPolygonsText() const;

  void Assign(const TXPolygonList& other);
  // True when some polygon is linked to a result of that tool.
  bool UsesTool(const TCustomCheckerTool* tool) const;

  // Origin (first point or centre of gravity) and first-edge angle in degrees; false only
  // beyond the end.  Fewer than MinPoints points give (0, 0) and 0.
  bool GetPlacement(int i, XYf& origin, double& angle) const;
  bool GetOrigin(XYf& origin, double& angle) const { return GetPlacement(0, origin, angle); }
  bool GetCenterOfGravity(int i, XYf& center) const;

  // Rigid motions: absolute turns the first edge to `angle`, else rotates by it.
  bool MoveAll(bool absolute, float x, float y, double angle);
  bool MoveOne(int i, bool absolute, float x, float y, double angle);
  // Placing from a points text (clipboard points); a malformed text places nothing.
  bool PlaceAll(const std::string& text);
  bool PlaceOne(int i, const std::string& text);

 private:
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  // Points, text and kind of polygon i as a read sees them.
  XYfArr Resolve(const TXPolygon& p) const;
  void MovePolygon(int i, const M33f& m);
  bool MoveBy(int i, bool absolute, float x, float y, double angle, bool all);

  std::vector<TXPolygon> items_;
  TCustomCheckerTool* owner_ = nullptr;
  bool useCenterOfGravity_ = false;
  int minPoints_ = 3;
};

// Why a polygon text is malformed, empty when it is not.  A text that opens with a bracket is
// a points list: every point "(x;y)" a parenthesised group of numbers separated by ";", every
// bracket closed, nothing after the list; or a script tuple of such pairs.  An empty list
// ("[]") passes, and so does any text that opens otherwise (a result name).
std::string PolygonTextError(const std::string& text);

// Shared text forms: points as "(x;y)" groups and floats as "(v)" groups in brackets of
// `kind`, 5 significant digits.
std::string PolygonPointsToText(const XYfArr& points, int kind);
std::string PolygonFloatsToText(const floatArr& values);
// Centre of gravity of the closed polygon (its area's centroid); the mean of the points for
// a polygon without area.  False for fewer than 3 points.
bool PolygonCenterOfGravity(const XYfArr& points, XYf& center);

}  // namespace zyl
