// A 3D scene of point sets and polylines grouped by dotted names, seen by a camera that orbits
// a target point; with point filters and saved views, stored as one XML text.
#pragma once

#include <QColor>
#include <QFrame>
#include <QOpenGLWidget>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "views/ui/SceneFilters.h"

class QAction;
class QMenu;
class QScrollBar;

namespace zyl {

class TOverlayImage;
class TOverlayImageWidget;
class TSceneView;
class TSceneViewPropertyDialog;
class TXBitmap;

// A scene object: a group (TSVCube), a polyline (TSVLines) or a point set (TSVPoints).
class TSVObject {
 public:
  enum class TKind { Group, Lines, Points };
  TSVObject(TKind kind, TSceneView* view) : Kind(kind), view_(view) {}
  virtual ~TSVObject();
  TSVObject(const TSVObject&) = delete;
  TSVObject& operator=(const TSVObject&) = delete;

  const TKind Kind;
  std::string Name;  // component name "Node%d", "Pol%d", "Pnts%d"
  std::string Hint;  // the dotted name
  int Id = 0;        // unique in its view for the view's life (never reused)
  bool Visible = true;
  bool InitialVisible = true;
  TSVObject* Parent = nullptr;
  std::vector<std::unique_ptr<TSVObject>> Children;
  std::vector<float> Positions;  // x, y, z of every point or node
  QColor Color = Qt::white;
  float PointSize = 1;
  // Visible itself and every group above it.
  bool Shown() const;
  int PointCount() const { return static_cast<int>(Positions.size() / 3); }
  TSVObject* AddChild(std::unique_ptr<TSVObject> child);
  // Detaches the object from the view's list (the view goes first).
  void Forget() { view_ = nullptr; }

 private:
  TSceneView* view_;
};

class TSVCube : public TSVObject {
 public:
  explicit TSVCube(TSceneView* view) : TSVObject(TKind::Group, view) {}
};
class TSVLines : public TSVObject {
 public:
  explicit TSVLines(TSceneView* view) : TSVObject(TKind::Lines, view) {}
};
class TSVPoints : public TSVObject {
 public:
  explicit TSVPoints(TSceneView* view) : TSVObject(TKind::Points, view) {}
};

// The OpenGL viewer of a scene view.
class TSceneViewer : public QOpenGLWidget {
  Q_OBJECT
 public:
  explicit TSceneViewer(TSceneView& scene);

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  TSceneView* scene_;
};

class TSceneView : public QFrame {
  Q_OBJECT
 public:
  explicit TSceneView(QWidget* owner = nullptr);
  ~TSceneView() override;

  // Arrays of the array library: vectors or matrices of XYZf, XYZWVf or XYZd.
  TSVObject* AddPoints(const void* array, const std::string& name, bool visible, const QColor& color);
  TSVObject* AddPolyline(const void* array, bool closed, bool visible, const QColor& color,
                         const std::string& name);
  // Plain positions (x, y, z per point), filtered like an array.
  TSVObject* AddPointsXYZ(const std::vector<float>& xyz, const std::string& name, bool visible,
                          const QColor& color);
  TSVObject* AddPolylines(const std::string& text, const std::string& name, bool visible,
                          const QColor& color);
  void Clear();
  void DeleteObject(const std::string& name);
  // Frees the object with its children (nothing for none or the base group).
  void DeleteSceneObject(TSVObject* object);
  // The listed object of that id; none when it went.
  TSVObject* ObjectById(int id) const;
  // Sets the object's own visibility and repaints.
  void SetObjectVisible(TSVObject& object, bool visible);
  bool SetVisibleByHint(const std::string& name, int mode);
  TSVObject* FindSceneObject(const std::string& name) const { return FindSceneObject(base_.get(), name); }
  static TSVObject* FindSceneObject(TSVObject* parent, const std::string& name);
  TSVObject* GetGroup(const std::string& name);
  TSVObject* BaseCube() const { return base_.get(); }
  const std::vector<TSVObject*>& Objects() const { return objects_; }

  std::string GetConfig();
  void SetConfig(const std::string& text);

  bool ShowInfo() const { return showInfo_; }
  void SetShowInfo(bool on);
  void ResetCamera();
  void SelectView(int i);
  int CurrentView() const { return current_; }
  void ApplySetup(const TSceneSetup& view);
  void CaptureSetup(TSceneSetup& view) const;
  double GetCenterX() const { return center_[0]; }
  double GetCenterY() const { return center_[1]; }
  double GetCenterZ() const { return center_[2]; }
  void SetCenterX(double v);
  void SetCenterY(double v);
  void SetCenterZ(double v);
  double GetRadius() const { return radius_; }
  void SetRadius(double v);
  double GetFocalLength() const { return focal_; }
  void SetFocalLength(double v) { focal_ = v; }
  double GetAlpha() const;
  double GetBeta() const;
  void SetAlpha(double degrees);
  void SetBeta(double degrees);
  double AlphaRad() const { return alpha_; }
  double BetaRad() const { return beta_; }
  void AutoCenter();
  // Opens the property dialog (one at a time) without blocking; it frees itself on closing.
  void ShowPropertyDialog();
  TSceneViewPropertyDialog* PropertyDialog() const;
  // Shows the array of an array bitmap as the point set named after it; else clears.
  static bool ShowArrBitmapInSceneView(TSceneView* view, TXBitmap* bitmap);

  QColor PointColor = QColor(192, 192, 192);
  QColor BackgroundColor() const { return background_; }
  void SetBackgroundColor(const QColor& c);

  TViewFilterList& Filters() { return filters_; }
  TSceneSetupList& Setups() { return setups_; }

  // The camera position and up vector.
  std::array<double, 3> CameraPosition() const;
  std::array<double, 3> CameraUp() const { return {0, upY_, 0}; }
  // Window coordinates of a world point in the viewer (origin bottom left); none behind the camera.
  std::optional<std::array<double, 2>> Project(double x, double y, double z) const;
  // The shown point nearest to (X, Y) in widget coordinates, closer than 5 pixels.
  std::optional<std::array<float, 3>> PickPoint(int X, int Y) const;

  TSceneViewer* Viewer() const { return viewer_; }
  // Draws the scene into the viewer's framebuffer at once and waits until it is drawn.
  void RenderNow();
  QScrollBar* sbHoriz;
  QScrollBar* sbVert;
  QMenu* PopupMenu() const { return menu_; }
  // Builds the popup menu for the current state (before it opens).
  void UpdatePopupMenu();
  bool MouseInside() const { return mouseInside_; }
  // The projection and view matrices (column-major) for a viewer of the given size.
  void Matrices(int w, int h, std::array<float, 16>& proj, std::array<float, 16>& view) const;

  // Mouse handling of the viewer (X, Y in viewer coordinates).
  void ViewerMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int X, int Y);
  void ViewerMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int X, int Y);
  void ViewerMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int X, int Y);
  void ViewerWheel(int delta);
  void SetMouseInside(bool on) { mouseInside_ = on; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  friend class TSVObject;
  friend class TSceneViewer;
  void UpdateCamera();
  void Forget(TSVObject* o);
  void Paint();
  void ScrollChanged();
  void EnsureDefault();
  TSVObject* NewObject(TSVObject::TKind kind, const std::string& name, bool visible);
  void BuildMenu();

  std::unique_ptr<TSVObject> base_;
  std::vector<TSVObject*> objects_;
  int nodeCount_ = 0, polCount_ = 0, pntsCount_ = 0, idCount_ = 0;
  double alpha_ = 0, beta_ = 0, radius_ = 50, focal_ = 184;
  std::array<double, 3> center_{0, 0, 0};
  double upY_ = 1;
  int lastX_ = 0, lastY_ = 0;
  bool mouseInside_ = false;
  bool showInfo_ = false;
  bool scrolling_ = false;
  QColor background_ = QColor(128, 128, 128);
  TViewFilterList filters_;
  TSceneSetupList setups_{filters_};
  int current_ = 0;
  TSceneViewer* viewer_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* aShowInfo_ = nullptr;
  QPointer<TSceneViewPropertyDialog> dialog_;
};

// Makes the overlay image's 3D mode show a scene view that takes each array bitmap.
void UseSceneViewFor3D(TOverlayImageWidget& image);
// The scene view an overlay image shows in 3D mode; none otherwise.
TSceneView* SceneViewOf(const TOverlayImageWidget& image);
// The widget of an overlay image core; none for a core that is not a widget.
TOverlayImageWidget* OverlayImageWidgetOf(TOverlayImage* image);

}  // namespace zyl
