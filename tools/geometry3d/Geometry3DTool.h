// The 3D tool pattern, written once.  A 3D tool computes in the frame of its Reference (the
// incoming 3D reference), reads 3D points, lines and planes of earlier tools through links,
// publishes its results in the frame of its result reference, may form its own 3D reference
// for the tools after it, and draws its geometry into a plain image through the camera model
// of its reference or into the 3D scene of a point-cloud image.
//
// A tool adds only its own geometry:
//
//   class TMyPoint3D : public TGeometry3DTool {
//    public:
//     void DefineItems() override {
//       TGeometry3DTool::DefineItems();          // the visual tool's items, Is3DTool
//       SetReferenceKinds({true, true}, {true, true});
//       Link(Line, TLinkKind::Line3D, "Tool1", "Result1");  // stored, DependsOn, ForgetItems
//       DeclareAxisLength();                     // "AxisLength", for tools that form a frame
//       OverlayItems().AddItem("Point", true, kYellow);
//       AddPoint3DResult("Point", "Point", 2, "");
//       DeclareFrameResults();                   // "XYplane", "XAxis", "YAxis", "ZAxis"
//       DeclareAxisItems();                      // 2D and 3D axis items, hidden
//     }
//    protected:
//     bool Core() override {                     // runs inside the execution wrapper
//       if (!DynParamsValid()) return InvalidInput();
//       if (!Ready(Line)) return false;
//       Lin3f l;
//       if (!FetchLine(Line, l)) return InvalidInput();
//       const XYZf p = PointOnLin3f(l, 0.5);
//       if (!SetOwnFrameAt(p)) return InvalidInput();
//       PublishPoint("Point", p);
//       DrawPoint(p, "Point");
//       FinishFrame();                           // 3D axes, "XYplane" and the axis lines
//       return true;
//     }
//   };
//
// The wrapper (Execute) clears the overlay, runs Core in an array scope of the tool's state,
// reports an exception as "EXCEPTION: %s" and an error left in the state as "Kravik ERROR: %s",
// and never lets a result that is not finite stand as valid: such a run fails with "Invalid
// input parameter" and its results and own reference are taken back.  ReadConfig and
// WriteConfig store the visual tool's keys, the dynamic parameters and the links in the order
// they were declared; tools with keys of their own between them use the pieces.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "checker/VisualCheckerTool.h"

namespace zyl {

class IXInifile;
class TDynFloat;
class TZylCmd;

namespace geo3d {

// Overlay colours (0x00BBGGRR).
inline constexpr TItemColor kLime = 0x00FF00;
inline constexpr TItemColor kYellow = 0x00FFFF;
inline constexpr TItemColor kBlue = 0xFF0000;
inline constexpr TItemColor kCyan = 0xFFFF00;

inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kDegToRad = 0.017453292519943295;

bool Finite(XYZf p);
bool Finite(const Lin3f& l);
bool Finite(XYZWf p);
// The rotation whose rows are the axes.
M33f AxesRows(XYZf x, XYZf y, XYZf z);
// Rows X, Y, Z of a rotation.
XYZf Row(const M33f& m, int i);
// A rotation (or frame) that can be inverted: finite with a determinant clear of 0.
bool Regular(const M33f& m);
// The translation row of a pose.
inline XYZf PoseOrigin(const M43f& p) { return {p.m[9], p.m[10], p.m[11]}; }
// The rotation block of a pose.
M33f PoseRotation(const M43f& p);
// (x, y, z, 1)·plane: the side of a point.
float PlaneSide(XYZf p, XYZWf plane);

// Runs the body as every 3D tool's execution does: an exception is reported as
// "EXCEPTION: %s" and answers false, an error left in the tool's array state is reported as
// "Kravik ERROR: %s" and cleared (and answers false with errorFails); with scope, the body's
// arrays are freed when it ends.
bool RunReported(TCustomCheckerTool& tool, const std::function<bool()>& body, bool scope, bool errorFails = false);

}  // namespace geo3d

class TGeometry3DTool : public TVisualCheckerTool {
 public:
  using TVisualCheckerTool::TVisualCheckerTool;
  static bool ClassIs3DTool() { return true; }

  // The visual tool's items; the configuration frame class is the class name with "Config".
  void DefineItems() override;
  // The visual tool's keys, the dynamic parameters, then the links in declared order.
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // The inherited rule, a link's source tool, or a tool kept by name (TrackTool).
  bool DependsOn(const TCustomCheckerTool* tool) const override;
  void ForgetTool(const TCustomCheckerTool* tool) override;
  void ForgetItems(const std::vector<const TVectorItem*>& items) override;
  // The wrapper around Core; answers the valid flag.
  bool Execute(void* image) override;

  // "AxisLength" (for tools that form a frame; none otherwise).
  TDynXYZf* AxisLength = nullptr;

  // What a link reads.
  enum class TLinkKind { Point3D, Line3D, Plane3D, Point2D };

 protected:
  // The tool's computation, inside the wrapper.
  virtual bool Core() = 0;

  // ---- declaration ----
  void SetReferenceKinds(TReferenceKinds provided, TReferenceKinds needed);
  // A stored link (unresolved now).  `kind`, when given, answers the kind at the moment
  // (links whose kind follows a setting); `counts`, when given, says whether the link takes
  // part in DependsOn.
  void Link(TVectorPointItem& link, TLinkKind kind, std::string toolKey, std::string resultKey,
            std::function<TLinkKind()> kindNow = {}, std::function<bool()> counts = {});
  // A tool reference kept by name: DependsOn follows it and it is cleared when its tool goes.
  void TrackTool(TCustomCheckerTool*& tool);
  void DeclareAxisLength();
  // The lengths of "AxisLength" ((30, 30, 30) for a tool without).
  XYZf AxisLengths() const;
  void DeclareFrameResults();
  // ChildAxes, ReferenceAxes, ResultAxes (2D) and the six 3D axis items, reference included.
  void DeclareAxisItems(bool childAxes2D = false, bool referenceAxes3D = false, bool childAxes3D = false);

  // ---- stored keys ----
  void ReadLinks(IXInifile& store, const std::string& section);
  void WriteLinks(IXInifile& store, const std::string& section);
  // A tool stored by name ("<None>" for none), taken only when it stands before this tool
  // and `accept` (when given) takes it; otherwise none.
  void ReadToolKey(IXInifile& store, const std::string& section, const std::string& key, TCustomCheckerTool*& tool,
                   const std::function<bool(TCustomCheckerTool&)>& accept = {});
  static void WriteToolKey(IXInifile& store, const std::string& section, const std::string& key,
                           const TCustomCheckerTool* tool);

  // ---- preconditions and inputs ----
  static bool Resolved(const TVectorPointItem& link) { return link.Tool && link.Index >= 0; }
  // Resolved, and its source tool succeeded in this run.
  static bool Ready(const TVectorPointItem& link);
  // The linked value in the incoming frame; false when a component is unassigned or the
  // value is not finite.
  bool FetchPoint(const TVectorPointItem& link, XYZf& p);
  bool FetchVector(const TVectorPointItem& link, XYZf& v);
  bool FetchLine(const TVectorPointItem& link, Lin3f& l);
  bool FetchPlane(const TVectorPointItem& link, XYZWf& e);
  // Status "Invalid input parameter", false.
  bool InvalidInput();
  // A "SET" of the ROI: with the frame's paste hook set, the hook runs (kPasted); else a single
  // point becomes the constants of x and y, their links cleared (kPointSet); else kNone.
  enum class TRoiSet { kNone, kPasted, kPointSet };
  TRoiSet SetRoiPoint(TZylCmd& cmd, const std::function<void()>& framePaste, TDynFloat& x, TDynFloat& y);

  // ---- results (from the incoming frame into the result frame) ----
  void PublishPoint(std::string_view name, XYZf p);
  void PublishLine(std::string_view name, const Lin3f& l);
  void PublishLineEx(std::string_view name, const Lin3f& l);
  // The tool's own 3D point result `name` as GetPoint3DValue reads it (0 where there is none),
  // during its run.
  XYZf OwnPoint3D(std::string_view name);

  // ---- the own 3D reference ----
  // Own reference := (rotation rows, origin)·(incoming reference), and the 2D system from it;
  // false (nothing changed) for a rotation that is not regular.
  bool SetOwnFrame(const M33f& rotation, XYZf origin);
  bool SetOwnFrameAt(XYZf origin) { return SetOwnFrame(IdentityM33f, origin); }
  // Draw3DAxes with "AxisLength" and the reference axes (into the image too unless told
  // otherwise), "XYplane" and the axis lines.
  void FinishFrame(bool axesInImage = true);

  // ---- drawing (overlay items of the same name give colour and visibility) ----
  // True when a plain image is drawn into through the reference tool's camera model.
  bool DrawsInImage() const;
  // A point of the incoming frame seen in the image (pixels).
  XYf ToPixel(XYZf p);
  Lin2f ToPixelLine(const Lin3f& l);
  // ToPixel of n points.
  void ToPixels(const XYZf* p, int n, XYf* out);
  // Into the image (when DrawsInImage) or into the scene (on a point cloud).
  void DrawPoint(XYZf p, const std::string& item, int kind = 4, int penWidth = 1, int size = 3);
  void DrawLine(const Lin3f& l, const std::string& item, int penWidth = 1);
  // Pen style 5 draws vertex markers only (kind 4); otherwise a polyline without markers.
  void DrawPolyline(const std::vector<XYZf>& points, const std::string& item, int penStyle, bool closed);
  // (a short list made only when it is drawn)
  void DrawPolyline(std::initializer_list<XYZf> points, const std::string& item, int penStyle, bool closed) {
    if (ArrayImage || DrawsInImage()) DrawPolyline(std::vector<XYZf>(points), item, penStyle, closed);
  }
  void DrawText(XYZf p, const std::string& item, const std::string& text);
  // The 2D child, reference and result axes when drawing into the image (or whatever is
  // drawn into), where those systems have axes: a plane seen edge-on has none.
  void DrawAxes2D(bool onlyInImage = true);
  // Two lines and their shortest connection `link` (from a to b) with the point p on it:
  // "IntersectLine" (dash-dot, from the end of a nearer to p over the connection to the end
  // of b nearer to p), "Line1", "Line2" and "Point".
  void DrawLinePair(const Lin3f& a, const Lin3f& b, const Lin3f& link, XYZf p);
  // The start or the end of a line, whichever is nearer to p (the end on a tie).
  static XYZf NearerEnd(const Lin3f& l, XYZf p);
  // Into the scene of a point cloud only, from the incoming frame (or, global, as they are)
  // to global coordinates: kind 5 points, else a polyline.
  void ScenePoints(const std::vector<XYZf>& points, const std::string& item, bool global = false);
  void ScenePolyline(const std::vector<XYZf>& points, const std::string& item, bool closed, bool global = false);

  // The image handed to the run in progress (none outside a run).
  void* InputImage() const { return image_; }

  // An array error fails the run (tools whose wrapper says so).
  bool ArrayErrorFails = false;

 private:
  struct TStoredLink {
    TVectorPointItem* Ref;
    TLinkKind Kind;
    std::string ToolKey, ResultKey;
    std::function<TLinkKind()> KindNow;
    std::function<bool()> Counts;
    TLinkKind Current() const { return KindNow ? KindNow() : Kind; }
  };
  void SceneItem(const std::vector<XYZf>& points, const std::string& item, int penStyle, bool closed, bool global);
  bool ResultsFinite() const;
  // The position of a result (IndexOfKind of the kind, or IndexOfLine3DEx for kLineEx3D),
  // remembered in a slot (kept for that name and kind) while the results' lookup key stays.
  // The frame's slots each serve one fixed name.
  static constexpr int kLineEx3D = -2;
  enum TFoundSlot { kPlaneSlot, kXAxisSlot, kPublishedSlot = kXAxisSlot + 3, kSlots };
  int ResultIndex(int slot, std::string_view name, int kind);
  // ResultIndex of "XYplane" and the three axes, the key looked at once when all are kept.
  void FrameIndices(int (&at)[4]);
  struct TFoundResult {
    std::string Name;
    int Kind = 0;
    int Index = -1;
    bool Found = false;
  };
  TVectorDescriptor::TLookupKey foundKey_;
  TFoundResult found_[kSlots];
  void* image_ = nullptr;
  std::vector<TStoredLink> links_;
  std::vector<TCustomCheckerTool**> tools_;
};

}  // namespace zyl
