// Base of tools that work on an image and show graphics: the tool's overlay (named after
// its full name and attached to the image view of its image), its overlay item list stored
// under "Visualization", the "Visible" switch, drawing and axis operations, rectangle
// outlines in pixels and the image-kind flags set by Prepare.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checker/CustomCheckerTool.h"
#include "checker/OverlayItemList.h"
#include "views/ArrOverlay.h"

namespace zyl {

class TVisualCheckerTool;

// The overlay of one tool, shared by the tool and the views showing it.  A view may keep it
// after the tool went: its link to the tool is weak.
class TCheckerToolOverlay : public TArrOverlay {
 public:
  explicit TCheckerToolOverlay(TVisualCheckerTool* tool);
  // The tool drawing into the overlay; none once that tool is gone.
  TVisualCheckerTool* Tool() const { return toolLife_.expired() ? nullptr : tool_; }
  void SetTool(TVisualCheckerTool* tool);

 private:
  TVisualCheckerTool* tool_ = nullptr;
  std::weak_ptr<const int> toolLife_;
};

// An engine-side tool command, offered by the configuration UI as a button and menu item.
struct TToolAction {
  std::string Caption;
  std::string Command;  // a command text for the tool's ExecuteCmd
  int Flags = 0;
  std::string ShortCut;  // e.g. "Ctrl+Z"
};

// The 3D scene of an image view as tools see it: 3D points ("XYZf" vectors) become named
// scene objects.  Handles are the view's; RemoveObject with an unknown handle does nothing.
class IToolSceneView {
 public:
  virtual ~IToolSceneView() = default;
  virtual int AddPoints(const std::string& name, const void* xyzf, TItemColor color, bool visible) = 0;
  virtual int AddPolyline(const std::string& name, const void* xyzf, bool closed, TItemColor color,
                          bool visible) = 0;
  virtual void RemoveObject(int handle) = 0;
  // The object's own visibility; false for an unknown handle, which SetObjectVisible ignores.
  virtual bool GetObjectVisible(int handle) const = 0;
  virtual void SetObjectVisible(int handle, bool visible) = 0;
  // Expires with the view, so overlay items that outlive it do not reach it.
  virtual std::weak_ptr<const void> LifeToken() const = 0;
};

// The scene view of an overlay image view, installed by the host (none by default).
using TSceneViewProvider = std::function<IToolSceneView*(TOverlayImage* view)>;
void SetToolSceneViewProvider(TSceneViewProvider provider);
// The scene view the provider gives for an overlay image view; none without either.
IToolSceneView* ToolSceneViewOf(TOverlayImage* view);

// An overlay item standing for a scene object: freeing it removes the object, and its
// visibility is the object's (none without a scene object: a handle below 0 or a view gone).
class TGLOverlayItem : public TOverlayItem {
 public:
  TGLOverlayItem(TOverlay* overlay, IToolSceneView* scene, int handle);
  ~TGLOverlayItem() override;
  int Handle() const { return handle_; }
  bool HasSceneObject() const;
  bool GetVisible() const override;
  void SetVisible(bool on) override;

 private:
  IToolSceneView* scene_;
  std::weak_ptr<const void> life_;
  int handle_;
};

class TVisualCheckerTool : public TCustomCheckerTool {
 public:
  TVisualCheckerTool(TChecker& checker, const std::string& name);
  ~TVisualCheckerTool() override;

  // Reference kinds 2D, Visible on, a new overlay and item list (default colour yellow), the
  // "Set ROI" action; derived tools call it first and then declare results and items.
  void DefineItems() override;
  // "Visible" after the inherited keys, then the item list from "<section>.Visualization".
  void ReadConfig(IXInifile& store, const std::string& section) override;
  void WriteConfig(IXInifile& store, const std::string& section) override;
  // Array image: the cache's bitmap at the tool's image carries an array.
  void Prepare() override;
  TVisualCheckerTool* AsVisual() override { return this; }

  bool Visible = true;
  // Own switch, and inside a toolbox also the toolbox's (up to the top list).
  bool IsVisible() const;
  void ShowOverlay(bool show);
  bool OverlayShown() const;
  // The current overlay (none after its holder freed it).
  TCheckerToolOverlay* Overlay() const { return overlay_.get(); }
  // The same, for a view that shows it and keeps it alive.
  std::shared_ptr<TCheckerToolOverlay> SharedOverlay() const { return overlay_; }
  TOverlayItemControlList& OverlayItems() { return *items_; }
  // Set by an open configuration frame; not owned.
  void* SampleDialog = nullptr;
  const std::vector<TToolAction>& Actions() const { return actions_; }
  void AddAction(const std::string& caption, const std::string& command, int flags,
                 const std::string& shortCut);

  // Takes over the view's overlay named after the tool, or hands a new one to the view
  // (the previous one stays with the view that holds it); the current overlay's owner is
  // the tool afterwards.  Answers the overlay found in the view, or none.
  TOverlay* AttachOverlay(TOverlayImage* view);
  // AttachOverlay with the view the list offers for the tool's image (before a run).
  void AttachOverlayImage();
  // While an update is open the overlay is not redrawn.
  void BeginOverlayUpdate() { ++updateCount_; }
  void EndOverlayUpdate();
  int OverlayUpdateCount() const { return updateCount_; }

  // ---- item colours and visibility ----
  void SetDefaultOverlayColor(TItemColor color);
  TItemColor DefaultOverlayColor() const;
  TItemColor OverlayItemColor(const std::string& name);
  bool OverlayItemVisible(const std::string& name);
  // OverlayItemColor and OverlayItemVisible in one look-up.
  void OverlayItemLook(const std::string& name, TItemColor& color, bool& visible);
  void DefineChildAxesItem(bool visible);
  void DefineReferenceAxesItem(bool visible);
  void DefineResultAxesItem(bool visible);
  void DefineAxesOverlayItems(bool childVisible, bool referenceVisible, bool resultVisible);
  void Define3DAxesOverlayItems(bool referenceVisible, bool childVisible, bool withReference);

  // ---- drawing; each answers whether an item was added ----
  bool AddOverlayPolygon(const std::vector<XYf>& points, const std::string& name, int penStyle,
                         int penWidth, int vertexKind, int vertexSize, bool closed);
  bool AddOverlayLines(const std::vector<Lin2f>& lines, const std::string& name, int penStyle,
                       int penWidth, int vertexKind, int vertexSize, bool closed);
  bool AddOverlayBox(const Box2f& box, const std::string& name, int penStyle, int penWidth,
                     int vertexKind, int vertexSize);
  bool AddOverlayText(XYf point, const std::string& name, const std::string& text);
  bool AddOverlayTextFont(XYf point, const std::string& name, const std::string& text, int size,
                          bool bold, const std::string& fontName);
  bool AddOverlayTextColor(XYf point, const std::string& visibilityName,
                           const std::string& itemName, const std::string& text, TItemColor color);
  // A result array by element type ("XYf", "XYi", "Lin2f", "Box2i", "Box2f"), or every
  // child of an "arr" array under "parent.child" names.
  bool AddArrayOverlays(const void* array, int penStyle, int penWidth, int vertexKind,
                        int vertexSize, bool closed);
  // The child of that tag name with at least minLength elements, or none.
  static void* FindArrChild(kravik::ArrState state, const void* array, const std::string& name,
                            int minLength);
  static bool TryFindArrChild(kravik::ArrState state, const void* array, const std::string& name,
                              int minLength, void*& child);

  // ---- 3D scene items (an "XYZf" vector; pen style 5 points, else a polyline) ----
  bool AddSceneItemAt(int imageIndex, const void* array, int penStyle, int penWidth,
                      int vertexKind, int vertexSize, bool closed);
  bool AddSceneItem(const void* array, int penStyle, int penWidth, int vertexKind,
                    int vertexSize, bool closed);

  // ---- axes and regions ----
  bool DrawAxesOf(const M33f& system, const std::string& name, float start, float stop);
  bool DrawChildAxes();
  bool DrawReferenceAxes();
  bool DrawResultAxes();
  void DrawAllAxes();
  // Projected line markers and labels on a plain image (the incoming axes only with the
  // flag); scene polylines on an array image (the incoming axes always).
  void Draw3DAxes(XYZf lengths, bool withReference);
  void DrawBox3D(const std::string& name, const M43f& pose, XYZf center, XYZf halfSize);
  void DrawCylinderSector3D(const std::string& name, const M43f& pose, XYZf origin, XYZf axis,
                            XYf axialRange, XYf radii, XYf angleRange);
  void DrawSphere3D(const std::string& name, const M43f& pose, XYZf center, float radius);
  // Kept "XYf" vectors in pixels tagged with the name; the caller owns them.
  void* NewRotatedRectArray(XYf center, XYf size, float angle, const std::string& name);
  void* NewRotatedRectOutline(kravik::ArrState state, XYf center, XYf size, float angle,
                              const std::string& name);
  // Every edge of the closed polygon subdivided like the outline's (local coordinates).
  std::vector<XYf> DensifyPolygon(kravik::ArrState state, const std::vector<XYf>& polygon);

 protected:
  // The overlay's pen and vertex style in the item's colour.
  void SetItemStyle(const std::string& name, int penStyle, int penWidth, int vertexKind,
                    int vertexSize);
  void NameItem(TOverlayItem* item, const std::string& name);

 private:
  void SetOverlay(std::shared_ptr<TCheckerToolOverlay> overlay);
  void FreeOwnedOverlay();
  bool DrawOneArray(const void* array, const std::string& name, bool closed);
  // One edge's subdivision: the start point and the inner points.
  void AppendEdge(kravik::ArrState state, XYf a, XYf b, std::vector<XYf>& out);
  kravik::ArrState DrawState() const;
  void AxisLooks(const std::string* names, int from, TItemColor* color, bool* visible);
  void LookOf(const TOverlayItemControl* item, TItemColor& color, bool& visible);

  std::shared_ptr<TCheckerToolOverlay> overlay_;
  std::unique_ptr<TOverlayItemControlList> items_;
  // the 3D axis items as last found, while the list's generation stays
  uint64_t axisLookGeneration_ = 0;
  const TOverlayItemControl* axisLookItems_[6] = {};
  // The reference axes' pixels as Draw3DAxes last made them without a calibration or an error,
  // and what they were made of: a list's tools mostly share their reference.
  struct TAxesPixels {
    M43f pose;
    M33f camera;
    XYZf lengths;
    XYf pix[4];
    bool valid = false;
  } referenceAxes_;
  std::vector<TToolAction> actions_;
  bool shown_ = true;
  int updateCount_ = 0;
};

}  // namespace zyl
