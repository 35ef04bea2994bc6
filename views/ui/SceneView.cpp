/*
 * Shows point sets and polylines in an OpenGL widget with a camera that circles a centre point.
 * Scene objects form an ownership tree under a base cube; a flat list of raw pointers beside it
 * serves drawing, picking and lookups, so an object must leave that list before or while it is
 * destroyed. The angles come from the two scroll bars, and camera changes by mouse, wheel, menu or
 * saved view end in UpdateCamera, which asks for a repaint. Paint, Project and PickPoint share one
 * matrix computation, so a picked point matches the drawn one. The configuration text carries
 * views, filters and two colours.
 */
#include "views/ui/SceneView.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "foundation/ArrBinding.h"
#include "foundation/AsciiCase.h"
#include "foundation/TextForms.h"
#include "foundation/XBitmap.h"
#include "foundation/ui/Prompt.h"
#include "platform/kravik/Kravik.h"
#include "platform/kravik/KravikTypes.h"
#include "platform/vrk/Vrk2.h"
#include "views/ui/OverlayImageWidget.h"
#include "views/ui/SceneSetupFrames.h"

namespace zyl {

namespace {

constexpr double kPi = std::numbers::pi;
// A half turn is 181 steps, so the vertical bar's ends at -181 and 181 are exactly -pi and pi. A
// right angle would be step 90.5, so no whole step puts the eye straight above or below the
// centre, where the view direction would be parallel to the up vector and their cross product
// zero.
constexpr double kStep = kPi / 181;  // one scroll-bar step
constexpr double kFar = 1000000;

using V3 = std::array<double, 3>;
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Norm(const V3& a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? V3{a[0] / l, a[1] / l, a[2] / l} : a;
}

// Colour texts: a standard colour's name, else "$" and eight hexadecimal digits (0x00BBGGRR).
struct TNamedColor {
  const char* name;
  uint32_t value;
};
constexpr TNamedColor kColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF}};

// Red is the lowest byte: red 255, green 128, blue 0 gives 0x000080FF. Alpha is not carried.
uint32_t ToColorValue(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}
QColor FromColorValue(uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

std::string ColorText(const QColor& c) {
  const uint32_t v = ToColorValue(c);
  for (const auto& n : kColors)
    if (n.value == v) return n.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", v);
  return buf;
}

// Names match in whatever letter case. After "$" the rest must be hexadecimal to the last
// character. On false, out keeps its value.
bool ParseColorText(const std::string& t, QColor& out) {
  for (const auto& n : kColors)
    if (SameText(t, n.name)) {
      out = FromColorValue(n.value);
      return true;
    }
  if (t.size() > 1 && t[0] == '$') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(t.c_str() + 1, &end, 16);
    if (end && *end == 0) {
      out = FromColorValue(static_cast<uint32_t>(v));
      return true;
    }
  }
  return false;
}

// Elements of a vector (in order) or a matrix (row by row).
template <class F>
void ForEachElement(const void* a, F&& f) {
  using namespace kravik;
  const TypeDesc t = arrType(a);
  // Passes on x, y, z, whether the element has two more values, those two, and whether its
  // coordinates are doubles. Coordinates keep their own type, hence the generic callbacks.
  auto visit = [&](const void* p) {
    if (t == kravik::t::XYZf) {
      const auto* e = static_cast<const XYZf*>(p);
      f(e->x, e->y, e->z, false, 0.0, 0.0, false);
    } else if (t == kravik::t::XYZWVf) {
      const auto* e = static_cast<const XYZWVf*>(p);
      f(e->x, e->y, e->z, true, double(e->w), double(e->v), false);
    } else if (t == kravik::t::XYZd) {
      const auto* e = static_cast<const XYZd*>(p);
      f(e->x, e->y, e->z, false, 0.0, 0.0, true);
    }
  };
  // Other element types are skipped without an error: the callback does not run.
  if (t != kravik::t::XYZf && t != kravik::t::XYZWVf && t != kravik::t::XYZd) return;
  const size_t es = elemSize(a);
  if (isVec(a)) {
    const char* d = static_cast<const char*>(a);
    for (int i = 0; i < vecLen(a); ++i) visit(d + es * static_cast<size_t>(i));
  } else {
    for (int r = 0; r < arrRows(a); ++r) {
      const char* row = matrRow<char>(a, r);
      for (int c = 0; c < arrCols(a); ++c) visit(row + es * static_cast<size_t>(c));
    }
  }
}

}  // namespace

// ---- scene objects ----

TSVObject::~TSVObject() {
  // Children go first, while this object is still intact; their destructors take them off the
  // view's list in turn.
  Children.clear();
  if (view_) view_->Forget(this);
}

bool TSVObject::Shown() const {
  for (const TSVObject* o = this; o; o = o->Parent)
    if (!o->Visible) return false;
  return true;
}

TSVObject* TSVObject::AddChild(std::unique_ptr<TSVObject> child) {
  child->Parent = this;
  Children.push_back(std::move(child));
  return Children.back().get();
}

// ---- viewer ----

TSceneViewer::TSceneViewer(TSceneView& scene) : QOpenGLWidget(&scene), scene_(&scene) {
  setObjectName("Viewer");
  setMouseTracking(true);
}

void TSceneViewer::initializeGL() {}

void TSceneViewer::paintGL() { scene_->Paint(); }

void TSceneViewer::mousePressEvent(QMouseEvent* e) {
  scene_->SetMouseInside(true);
  scene_->setFocus();
  const QPoint p = e->position().toPoint();
  scene_->ViewerMouseDown(e->button(), e->modifiers(), p.x(), p.y());
}

void TSceneViewer::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  scene_->ViewerMouseUp(e->button(), e->modifiers(), p.x(), p.y());
}

void TSceneViewer::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  scene_->ViewerMouseMove(e->buttons(), e->modifiers(), p.x(), p.y());
}

void TSceneViewer::wheelEvent(QWheelEvent* e) {
  // The wheel zooms only while the pointer is known to be inside; a press also counts as entering.
  // The event is accepted either way, so it does not travel on to the parent widget.
  if (scene_->MouseInside()) scene_->ViewerWheel(e->angleDelta().y());
  e->accept();
}

void TSceneViewer::enterEvent(QEnterEvent*) { scene_->SetMouseInside(true); }
void TSceneViewer::leaveEvent(QEvent*) { scene_->SetMouseInside(false); }

void TSceneViewer::contextMenuEvent(QContextMenuEvent* e) {
  scene_->UpdatePopupMenu();
  zyl::PopupMenu(*scene_->PopupMenu(), e->globalPos());
}

// ---- scene view ----

TSceneView::TSceneView(QWidget* owner) : QFrame(owner) {
  setObjectName("SceneView");
  setFocusPolicy(Qt::ClickFocus);
  // The root has no view and is not in objects_; having no parent, it cannot be removed by
  // DeleteSceneObject.
  base_ = std::make_unique<TSVCube>(nullptr);
  base_->Name = "BaseCube";
  viewer_ = new TSceneViewer(*this);
  sbHoriz = new QScrollBar(Qt::Horizontal, this);
  sbHoriz->setObjectName("sbHoriz");
  sbHoriz->setRange(-180, 180);
  sbVert = new QScrollBar(Qt::Vertical, this);
  sbVert->setObjectName("sbVert");
  sbVert->setRange(-181, 181);
  connect(sbHoriz, &QScrollBar::valueChanged, this, [this] { ScrollChanged(); });
  connect(sbVert, &QScrollBar::valueChanged, this, [this] { ScrollChanged(); });
  menu_ = new QMenu(this);
  menu_->setObjectName("pmScene");
  BuildMenu();
  // From here on the scroll bars must exist, since applying a view sets them. ResetCamera comes
  // last, so a new scene starts at focal length 184 rather than the 100 of the fresh Default view.
  EnsureDefault();
  SelectView(0);
  ResetCamera();
}

TSceneView::~TSceneView() {
  for (TSVObject* o : objects_) o->Forget();
  // The raw pointers are dropped before base_ destroys the objects they point to.
  objects_.clear();
  base_.reset();
}

void TSceneView::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  const int sw = sbVert->sizeHint().width(), sh = sbHoriz->sizeHint().height();
  viewer_->setGeometry(0, 0, std::max(0, width() - sw), std::max(0, height() - sh));
  sbHoriz->setGeometry(0, height() - sh, std::max(0, width() - sw), sh);
  sbVert->setGeometry(width() - sw, 0, sw, std::max(0, height() - sh));
}

void TSceneView::wheelEvent(QWheelEvent* e) {
  if (mouseInside_) ViewerWheel(e->angleDelta().y());
  e->accept();
}

void TSceneView::Forget(TSVObject* o) { objects_.erase(std::remove(objects_.begin(), objects_.end(), o), objects_.end()); }

// The caller owns the result and has to hang it into the tree and into objects_. The given name
// goes into Hint, the key for lookups; Name is a running label such as Pol1. Ids are not reused
// after Clear, which leaves idCount_ alone.
TSVObject* TSceneView::NewObject(TSVObject::TKind kind, const std::string& name, bool visible) {
  std::unique_ptr<TSVObject> o;
  switch (kind) {
    case TSVObject::TKind::Group:
      o = std::make_unique<TSVCube>(this);
      o->Name = "Node" + std::to_string(++nodeCount_);
      break;
    case TSVObject::TKind::Lines:
      o = std::make_unique<TSVLines>(this);
      o->Name = "Pol" + std::to_string(++polCount_);
      break;
    case TSVObject::TKind::Points:
      o = std::make_unique<TSVPoints>(this);
      o->Name = "Pnts" + std::to_string(++pntsCount_);
      break;
  }
  o->Hint = name;
  o->Id = ++idCount_;
  o->Visible = o->InitialVisible = visible;
  return o.release();
}

// Descends just where the Hint is a whole dotted prefix: searching a.b.c enters a and a.b, but not
// ab or a.bc. If a branch yields nothing, the search goes on with the next sibling.
TSVObject* TSceneView::FindSceneObject(TSVObject* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (auto& c : parent->Children) {
    if (c->Hint == name) return c.get();
    if (name.size() > c->Hint.size() && name.compare(0, c->Hint.size(), c->Hint) == 0 &&
        name[c->Hint.size()] == '.')
      if (TSVObject* f = FindSceneObject(c.get(), name)) return f;
  }
  return nullptr;
}

// Creates the missing groups along a dotted name. For a.b it finds or makes group a, then group
// a.b inside it: a Hint holds the full path, not the last part. New groups join objects_ here;
// they are given no Id.
TSVObject* TSceneView::GetGroup(const std::string& name) {
  TSVObject* level = base_.get();
  size_t pos = 0;
  while (true) {
    const size_t dot = name.find('.', pos);
    const std::string path = name.substr(0, dot);
    TSVObject* found = nullptr;
    for (auto& c : level->Children)
      if (c->Kind == TSVObject::TKind::Group && c->Hint == path) {
        found = c.get();
        break;
      }
    if (!found) {
      auto g = std::make_unique<TSVCube>(this);
      g->Name = "Node" + std::to_string(++nodeCount_);
      g->Hint = path;
      found = level->AddChild(std::move(g));
      objects_.push_back(found);
    }
    level = found;
    if (dot == std::string::npos) return level;
    pos = dot + 1;
  }
}

TSVObject* TSceneView::AddPointsXYZ(const std::vector<float>& xyz, const std::string& name, bool visible,
                                     const QColor& color) {
  // Filter and point size of the current view are applied now; a later change of the view does not
  // affect points already added.
  const TSceneSetup* s = current_ < setups_.Count() ? setups_.Get(current_) : nullptr;
  const TViewFilter* f = s ? s->Filter : nullptr;
  std::unique_ptr<TSVObject> o(NewObject(TSVObject::TKind::Points, name, visible));
  o->Positions.reserve(xyz.size());
  // An incomplete triple at the end is ignored: seven floats give two points.
  for (size_t i = 0; i + 2 < xyz.size(); i += 3)
    if (!f || f->Passes(xyz[i], xyz[i + 1], xyz[i + 2]))
      o->Positions.insert(o->Positions.end(), {xyz[i], xyz[i + 1], xyz[i + 2]});
  QColor c = color;
  c.setAlpha(255);
  o->Color = c;
  o->PointSize = s ? s->PointSize : 1;
  // The set lies inside a group of the same Hint, so a search by name reaches the group first, and
  // deleting that removes all sets added under the name.
  TSVObject* r = GetGroup(name)->AddChild(std::move(o));
  objects_.push_back(r);
  viewer_->update();
  return r;
}

TSVObject* TSceneView::AddPoints(const void* array, const std::string& name, bool visible, const QColor& color) {
  if (!kravik::isArr(array)) return nullptr;
  const TSceneSetup* s = current_ < setups_.Count() ? setups_.Get(current_) : nullptr;
  const TViewFilter* f = s ? s->Filter : nullptr;
  std::unique_ptr<TSVObject> o(NewObject(TSVObject::TKind::Points, name, visible));
  // The filter sees the coordinates before they are narrowed to float. The P4 and P5 ranges apply
  // just to elements with five values. An array of another element type still gives an object,
  // without points.
  ForEachElement(array, [&](auto x, auto y, auto z, bool five, double p4, double p5, bool dbl) {
    bool pass = true;
    if (f) {
      if (five)
        pass = f->Passes(x, y, z, p4, p5);
      else if (dbl)
        pass = f->Passes(double(x), double(y), double(z));
      else
        pass = f->Passes(x, y, z);
    }
    if (pass) o->Positions.insert(o->Positions.end(), {float(x), float(y), float(z)});
  });
  QColor c = color;
  c.setAlpha(255);
  o->Color = c;
  o->PointSize = s ? s->PointSize : 1;
  TSVObject* r = GetGroup(name)->AddChild(std::move(o));
  objects_.push_back(r);
  viewer_->update();
  return r;
}

TSVObject* TSceneView::AddPolyline(const void* array, bool closed, bool visible, const QColor& color,
                                   const std::string& name) {
  if (!kravik::isArr(array) || !kravik::isVec(array)) return nullptr;
  std::unique_ptr<TSVObject> o(NewObject(TSVObject::TKind::Lines, name, visible));
  ForEachElement(array, [&](auto x, auto y, auto z, bool, double, double, bool) {
    o->Positions.insert(o->Positions.end(), {float(x), float(y), float(z)});
  });
  // Lines are drawn as an open strip, so the first point is repeated to close it: A, B, C becomes
  // A, B, C, A.
  if (closed && o->Positions.size() >= 3)
    o->Positions.insert(o->Positions.end(), {o->Positions[0], o->Positions[1], o->Positions[2]});
  QColor c = color;
  c.setAlpha(255);
  o->Color = c;
  TSVObject* r = GetGroup(name)->AddChild(std::move(o));
  objects_.push_back(r);
  viewer_->update();
  return r;
}

TSVObject* TSceneView::AddPolylines(const std::string& text, const std::string& name, bool visible,
                                    const QColor& color) {
  const int n = CountGroups(text);
  // Every group of the text becomes its own object under one name; kind 1 closes it by repeating
  // the first point.
  for (int i = 0; i < n; ++i) {
    int kind = 0;
    const XYZfArr pts = StrToXYZfArrWithKind(text, i, kind);
    std::unique_ptr<TSVObject> o(NewObject(TSVObject::TKind::Lines, name, visible));
    for (const XYZf& p : pts) o->Positions.insert(o->Positions.end(), {p.x, p.y, p.z});
    if (kind == 1 && !pts.empty()) o->Positions.insert(o->Positions.end(), {pts[0].x, pts[0].y, pts[0].z});
    QColor c = color;
    c.setAlpha(255);
    o->Color = c;
    objects_.push_back(GetGroup(name)->AddChild(std::move(o)));
  }
  viewer_->update();
  return FindSceneObject(name);
}

void TSceneView::Clear() {
  // Names start again at 1, but ids go on. objects_ is emptied before the children are destroyed,
  // so no stale pointer remains in it.
  nodeCount_ = polCount_ = pntsCount_ = 0;
  for (TSVObject* o : objects_) o->Forget();
  objects_.clear();
  base_->Children.clear();
  viewer_->update();
}

void TSceneView::DeleteObject(const std::string& name) { DeleteSceneObject(FindSceneObject(name)); }

TSVObject* TSceneView::ObjectById(int id) const {
  if (id <= 0) return nullptr;
  for (TSVObject* o : objects_)
    if (o->Id == id) return o;
  return nullptr;
}

void TSceneView::SetObjectVisible(TSVObject& o, bool visible) {
  if (o.Visible == visible) return;
  o.Visible = visible;
  viewer_->update();
}

void TSceneView::DeleteSceneObject(TSVObject* o) {
  if (!o || !o->Parent) return;
  auto& siblings = o->Parent->Children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it)
    if (it->get() == o) {
      // Taken out of the siblings first, so the destructor runs when the tree no longer contains
      // it. The destructor also clears the object and its descendants from objects_.
      std::unique_ptr<TSVObject> gone = std::move(*it);
      siblings.erase(it);
      gone.reset();
      break;
    }
  viewer_->update();
}

bool TSceneView::SetVisibleByHint(const std::string& name, int mode) {
  bool any = false;
  for (TSVObject* o : objects_)
    if (o->Hint == name) {
      // Mode 0 shows, 1 hides, and other values restore the initial state. A group and the sets in
      // it can share a Hint, and then change together.
      o->Visible = mode == 0 ? true : mode == 1 ? false : o->InitialVisible;
      any = true;
    }
  viewer_->update();
  return any;
}

void TSceneView::SetShowInfo(bool on) {
  showInfo_ = on;
  aShowInfo_->setChecked(on);
}

void TSceneView::ResetCamera() {
  lastX_ = lastY_ = 0;
  alpha_ = beta_ = 0;
  radius_ = 50;
  // While scrolling_ is set, ScrollChanged ignores the bars, which would otherwise recompute the
  // angles halfway through. The centre is left where it is.
  scrolling_ = true;
  sbHoriz->setValue(0);
  sbVert->setValue(0);
  scrolling_ = false;
  focal_ = 184;
  UpdateCamera();
}

// The Default view is kept at index 0, which the Delete menu item relies on by refusing index 0.
// The name matches in any letter case.
void TSceneView::EnsureDefault() {
  const int i = setups_.IndexOf("Default");
  if (i < 0) {
    setups_.Insert(0, "Default");
    ApplySetup(*setups_.Get(0));
  } else {
    setups_.Move(i, 0);
  }
}

void TSceneView::SelectView(int i) {
  if (setups_.Count() == 0) return;
  // A stored index may be out of range: 7 with three views becomes 2.
  current_ = std::clamp(i, 0, setups_.Count() - 1);
  ApplySetup(*setups_.Get(current_));
}

// Sets the camera alone; the view's filter and point size are read when points are added.
void TSceneView::ApplySetup(const TSceneSetup& v) {
  center_ = {v.CenterX, v.CenterY, v.CenterZ};
  focal_ = v.FocalLength;
  radius_ = v.Radius;
  SetAlpha(v.Alpha);
  SetBeta(v.Beta);
  UpdateCamera();
}

void TSceneView::CaptureSetup(TSceneSetup& v) const {
  v.CenterX = static_cast<float>(center_[0]);
  v.CenterY = static_cast<float>(center_[1]);
  v.CenterZ = static_cast<float>(center_[2]);
  v.FocalLength = static_cast<float>(focal_);
  v.Radius = static_cast<float>(radius_);
  v.Alpha = static_cast<float>(GetAlpha());
  v.Beta = static_cast<float>(GetBeta());
}

void TSceneView::SetCenterX(double v) { center_[0] = v, UpdateCamera(); }
void TSceneView::SetCenterY(double v) { center_[1] = v, UpdateCamera(); }
void TSceneView::SetCenterZ(double v) { center_[2] = v, UpdateCamera(); }
void TSceneView::SetRadius(double v) { radius_ = v, UpdateCamera(); }
double TSceneView::GetAlpha() const { return alpha_ * 180 / kPi; }
double TSceneView::GetBeta() const { return beta_ * 180 / kPi; }

// The bar decides: the value is rounded to a whole step and limited to the bar's range, and alpha_
// is taken from it. SetAlpha(30.4) gives step 30, so 30 * pi / 181, about 0.521 radians.
void TSceneView::SetAlpha(double degrees) {
  scrolling_ = true;
  sbVert->setValue(static_cast<int>(std::nearbyint(degrees)));
  scrolling_ = false;
  alpha_ = sbVert->value() * kStep;
  UpdateCamera();
}

// The horizontal bar runs against beta: SetBeta(30) sets the bar to -30, and beta_ becomes 30
// steps.
void TSceneView::SetBeta(double degrees) {
  scrolling_ = true;
  sbHoriz->setValue(static_cast<int>(std::nearbyint(-degrees)));
  scrolling_ = false;
  beta_ = -sbHoriz->value() * kStep;
  UpdateCamera();
}

void TSceneView::ScrollChanged() {
  if (scrolling_) return;
  alpha_ = sbVert->value() * kStep;
  beta_ = -sbHoriz->value() * kStep;
  UpdateCamera();
}

void TSceneView::UpdateCamera() {
  // Past the pole the up vector flips; with a fixed one the picture would suddenly turn by half a
  // circle. Step 90 has a positive cosine and gives 1, step 91 a negative one and gives -1.
  upY_ = std::cos(alpha_) >= 0 ? 1 : -1;
  if (viewer_) viewer_->update();
}

std::array<double, 3> TSceneView::CameraPosition() const {
  // Spherical coordinates around the centre: with both angles 0 and radius 50 the eye is 50 units
  // from the centre along +Z.
  return {radius_ * std::sin(beta_) * std::cos(alpha_) + center_[0], radius_ * std::sin(alpha_) + center_[1],
          radius_ * std::cos(beta_) * std::cos(alpha_) + center_[2]};
}

void TSceneView::AutoCenter() {
  double sx = 0, sy = 0, sz = 0;
  size_t n = 0;
  for (TSVObject* o : objects_) {
    // Groups are skipped, but hidden objects count, and a closed polyline's first point counts
    // twice. Without points the centre stays.
    if (o->Kind == TSVObject::TKind::Group) continue;
    for (size_t i = 0; i + 2 < o->Positions.size(); i += 3) {
      sx += o->Positions[i], sy += o->Positions[i + 1], sz += o->Positions[i + 2];
      ++n;
    }
  }
  if (n == 0) return;
  center_ = {sx / double(n), sy / double(n), sz / double(n)};
  UpdateCamera();
}

TSceneViewPropertyDialog* TSceneView::PropertyDialog() const { return dialog_.data(); }

void TSceneView::ShowPropertyDialog() {
  if (!dialog_) {
    dialog_ = new TSceneViewPropertyDialog(*this);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    dialog_->setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  dialog_->Views->Select(current_);
  dialog_->show();
  dialog_->raise();
}

void TSceneView::SetBackgroundColor(const QColor& c) {
  background_ = c;
  viewer_->update();
}

void TSceneView::Matrices(int w, int h, std::array<float, 16>& proj, std::array<float, 16>& view) const {
  w = std::max(w, 1), h = std::max(h, 1);
  const double f = std::max(focal_, 1e-6);
  // The near plane follows the radius, 0.05 for 50, but stays at 0.001 or more.
  const double n = std::max(radius_ * 1e-3, 1e-3);
  proj.fill(0);
  // A point at depth d and lateral offset s lies 8 f s / d pixels from the middle, which is
  // what the Ctrl-click centring assumes.
  proj[0] = static_cast<float>(8 * f / (w * 0.5));
  proj[5] = static_cast<float>(8 * f / (h * 0.5));
  proj[10] = static_cast<float>(-(kFar + n) / (kFar - n));
  proj[11] = -1;
  proj[14] = static_cast<float>(-2 * kFar * n / (kFar - n));
  const V3 eye = CameraPosition();
  const V3 fw = Norm(Sub(center_, eye));
  const V3 s = Norm(Cross(fw, {0, upY_, 0}));
  const V3 u = Cross(s, fw);
  // Stored column by column, as glLoadMatrixf expects. The eye looks along negative z, so points
  // ahead have a negative third coordinate.
  view = {float(s[0]), float(u[0]), float(-fw[0]), 0, float(s[1]), float(u[1]), float(-fw[1]), 0,
          float(s[2]), float(u[2]), float(-fw[2]), 0, float(-Dot(s, eye)), float(-Dot(u, eye)), float(Dot(fw, eye)), 1};
}

std::optional<std::array<double, 2>> TSceneView::Project(double x, double y, double z) const {
  const int w = viewer_->width(), h = viewer_->height();
  std::array<float, 16> p, v;
  Matrices(w, h, p, v);
  const double ex = v[0] * x + v[4] * y + v[8] * z + v[12];
  const double ey = v[1] * x + v[5] * y + v[9] * z + v[13];
  const double ez = v[2] * x + v[6] * y + v[10] * z + v[14];
  if (ez >= 0) return std::nullopt;
  const double cw = -ez;
  // The result counts y from the bottom edge, the OpenGL way; a mouse position has to be flipped
  // before comparing, as PickPoint does.
  return std::array<double, 2>{(p[0] * ex / cw + 1) * 0.5 * w, (p[5] * ey / cw + 1) * 0.5 * h};
}

std::optional<std::array<float, 3>> TSceneView::PickPoint(int X, int Y) const {
  const int w = viewer_->width(), h = viewer_->height();
  std::array<float, 16> p, v;
  Matrices(w, h, p, v);
  const double px = X, py = h - Y;
  // A squared distance: a point has to lie less than 5 pixels from the pointer. The nearest on
  // screen wins, whatever its depth; on a tie the first one found stays.
  double best = 25;
  std::optional<std::array<float, 3>> hit;
  for (TSVObject* o : objects_) {
    if (o->Kind != TSVObject::TKind::Points || !o->Shown()) continue;
    const float* d = o->Positions.data();
    for (size_t i = 0; i + 2 < o->Positions.size(); i += 3) {
      const double x = d[i], y = d[i + 1], z = d[i + 2];
      const double ez = v[2] * x + v[6] * y + v[10] * z + v[14];
      if (ez >= 0) continue;
      const double ex = v[0] * x + v[4] * y + v[8] * z + v[12];
      const double ey = v[1] * x + v[5] * y + v[9] * z + v[13];
      const double wx = (p[0] * ex / -ez + 1) * 0.5 * w, wy = (p[5] * ey / -ez + 1) * 0.5 * h;
      const double d2 = (wx - px) * (wx - px) + (wy - py) * (wy - py);
      if (d2 < best) {
        best = d2;
        hit = std::array<float, 3>{d[i], d[i + 1], d[i + 2]};
      }
    }
  }
  return hit;
}

void TSceneView::Paint() {
  const qreal dpr = viewer_->devicePixelRatioF();
  const int w = viewer_->width(), h = viewer_->height();
  // The viewport is in device pixels, while Matrices gets logical ones: 800 wide at ratio 1.5
  // gives a viewport of 1200. Mouse positions are logical too, so picking agrees with the picture.
  glViewport(0, 0, static_cast<GLsizei>(w * dpr), static_cast<GLsizei>(h * dpr));
  glClearColor(background_.redF(), background_.greenF(), background_.blueF(), 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  std::array<float, 16> p, v;
  Matrices(w, h, p, v);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(p.data());
  glMatrixMode(GL_MODELVIEW);
  // The light rides with the camera: placed at the eye before the view transform, shining
  // every way (spot cut-off 180).
  glLoadIdentity();
  const GLfloat eye[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1}, dark[] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, eye);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, dark);
  glEnable(GL_LIGHT0);
  glLoadMatrixf(v.data());
  // Point sets and polylines carry no normals: they show their own colour, unlit.
  glDisable(GL_LIGHTING);
  glEnableClientState(GL_VERTEX_ARRAY);
  for (TSVObject* o : objects_) {
    if (o->Kind == TSVObject::TKind::Group || o->Positions.empty() || !o->Shown()) continue;
    glColor3ub(static_cast<GLubyte>(o->Color.red()), static_cast<GLubyte>(o->Color.green()),
               static_cast<GLubyte>(o->Color.blue()));
    // OpenGL reads straight from the vector while drawing, so Positions must not change between
    // this call and glDrawArrays.
    glVertexPointer(3, GL_FLOAT, 0, o->Positions.data());
    if (o->Kind == TSVObject::TKind::Points) {
      glPointSize(std::max(1.0f, o->PointSize));
      glDrawArrays(GL_POINTS, 0, o->PointCount());
    } else {
      glDrawArrays(GL_LINE_STRIP, 0, o->PointCount());
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void TSceneView::RenderNow() {
  // Outside paintGL the context is not current by itself, so it is made current for the drawing
  // and released after. glFinish waits until the drawing is done.
  viewer_->makeCurrent();
  Paint();
  glFinish();
  viewer_->doneCurrent();
}

// ---- mouse ----

void TSceneView::ViewerMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int X, int Y) {
  QToolTip::hideText();
  if (!(mods & Qt::ControlModifier) && !(buttons & Qt::RightButton)) {
    if ((mods & Qt::ShiftModifier) && (buttons & Qt::LeftButton)) {
      // Upward drags enlarge the radius: 100 pixels take 50 to 50 + 50 * 100 / 2000 = 52.5.
      // std::abs keeps the radius from turning negative.
      radius_ = std::abs(radius_ + radius_ * (lastY_ - Y) / 2000.0);
      UpdateCamera();
    } else if (buttons & Qt::MiddleButton) {
      // Focal length and radius keep their ratio, so things at the centre hold their size and just
      // the perspective changes. From 184 and 50, 20 pixels down give 185 and about 50.27.
      const double q = radius_ / focal_;
      focal_ += (Y - lastY_) / 20.0;
      radius_ = focal_ * q;
      UpdateCamera();
    } else if (buttons & Qt::LeftButton) {
      // The bars report their change through ScrollChanged, which moves the camera; one pixel is
      // one step.
      sbHoriz->setValue(sbHoriz->value() + X - lastX_);
      sbVert->setValue(sbVert->value() + Y - lastY_);
    } else if (showInfo_) {
      if (auto pt = PickPoint(X, Y)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "x:%.2f y:%.2f z:%.2f", (*pt)[0], (*pt)[1], (*pt)[2]);
        QToolTip::showText(viewer_->mapToGlobal(QPoint(X, Y)), QString::fromLatin1(buf), viewer_);
      }
    }
  }
  // Updated in every mode, so a drag that starts after a Ctrl move does not jump.
  lastX_ = X, lastY_ = Y;
}

void TSceneView::ViewerMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int X, int Y) {
  (void)button;
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  if (ctrl && shift) {
    center_ = {0, 0, 0};
    UpdateCamera();
  } else if (ctrl) {
    // Moves the centre to the clicked place at the centre's depth; the eye follows, as it is
    // computed from the centre.
    const V3 c = CameraPosition(), t = center_, u = CameraUp();
    const V3 tc = Sub(t, c);
    const double d = std::sqrt(Dot(tc, tc));
    if (d > 0) {
      const V3 n{tc[0] / d, tc[1] / d, tc[2] / d};
      const V3 r = Cross(n, u);
      const double W = std::max(1, viewer_->width()), H = std::max(1, viewer_->height());
      // By the projection, p pixels off the middle are p * d / (8 * focal_) units. For width 800,
      // X 600, d 50 and focal_ 184: fx 0.25 times sh 27.17 is 6.79, the same as 200 * 50 / 1472.
      const double sv = d * (H * 0.5) / focal_ / 4, sh = d * (W * 0.5) / focal_ / 4;
      const double fy = Y / H - 0.5, fx = X / W - 0.5;
      for (int k = 0; k < 3; ++k) center_[static_cast<size_t>(k)] += u[static_cast<size_t>(k)] * (-fy * sv) + r[static_cast<size_t>(k)] * (fx * sh);
      UpdateCamera();
    }
  }
  lastX_ = X, lastY_ = Y;
}

void TSceneView::ViewerMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
  if (!showInfo_) return;
  if (auto pt = PickPoint(X, Y)) {
    XYZfArr one{XYZf{(*pt)[0], (*pt)[1], (*pt)[2]}};
    QGuiApplication::clipboard()->setText(QString::fromStdString(XYZfArrToStr(one, 2, 5)));
  }
}

void TSceneView::ViewerWheel(int delta) {
  // The step grows with the radius: a usual notch of 120 takes 50 to 51.5.
  radius_ += delta * radius_ / 4000.0;
  UpdateCamera();
}

// ---- popup menu ----

void TSceneView::BuildMenu() {
  // Gives SetShowInfo an action to check before the menu is first opened. Setting the check mark
  // there causes no loop, since setChecked does not emit triggered.
  aShowInfo_ = menu_->addAction("Show info");
  aShowInfo_->setObjectName("aShowInfo");
  aShowInfo_->setCheckable(true);
  connect(aShowInfo_, &QAction::triggered, this, [this](bool on) { SetShowInfo(on); });
}

void TSceneView::UpdatePopupMenu() {
  menu_->clear();
  // clear() removes the actions but leaves submenu widgets, which would pile up with each opening.
  // It also deletes the old aShowInfo_, so the pointer is set anew below.
  for (QMenu* sub : menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
  aShowInfo_ = menu_->addAction("Show info");
  aShowInfo_->setObjectName("aShowInfo");
  aShowInfo_->setCheckable(true);
  aShowInfo_->setChecked(showInfo_);
  connect(aShowInfo_, &QAction::triggered, this, [this](bool on) { SetShowInfo(on); });
  menu_->addSeparator();
  QMenu* scene = menu_->addMenu("Scene");
  scene->menuAction()->setObjectName("miScene");
  for (int i = 0; i < setups_.Count(); ++i) {
    // A single & would mark a shortcut letter in the menu, so it is doubled.
    QAction* a = scene->addAction(QString::fromStdString(setups_.Get(i)->Name).replace('&', "&&"));
    a->setCheckable(true);
    a->setChecked(i == current_);
    connect(a, &QAction::triggered, this, [this, i] { SelectView(i); });
  }
  const QString cur = QString::fromStdString(current_ < setups_.Count() ? setups_.Get(current_)->Name : "");
  QAction* aNew = menu_->addAction("New");
  aNew->setObjectName("aNew");
  connect(aNew, &QAction::triggered, this, [this] {
    QString name;
    if (!ZylPrompt().InputQuery("New", "Name", name, this)) return;
    if (setups_.IndexOf(name.toStdString()) >= 0) return;
    TSceneSetup* s = setups_.Add(name.toStdString());
    CaptureSetup(*s);
    SelectView(setups_.Count() - 1);
  });
  QAction* aSetup = menu_->addAction("Setup \"" + cur + "\"");
  aSetup->setObjectName("aSetup");
  aSetup->setEnabled(!dialog_);
  // The dialog fills its lists by itself and is not told of changes made here, so New, Setup and
  // Delete are off while it is open.
  aNew->setEnabled(!dialog_);
  connect(aSetup, &QAction::triggered, this, [this] { ShowPropertyDialog(); });
  QAction* aDelete = menu_->addAction("Delete \"" + cur + "\"");
  aDelete->setObjectName("aDelete");
  aDelete->setEnabled(!dialog_ && current_ > 0);
  connect(aDelete, &QAction::triggered, this, [this, aDelete] {
    if (current_ <= 0 || current_ >= setups_.Count()) return;
    if (!AskYesNo(aDelete->text() + " " + QString::fromStdString(setups_.Get(current_)->Name), this)) return;
    setups_.Delete(current_);
    if (current_ > setups_.Count() - 1) SelectView(setups_.Count() - 1);
  });
  QAction* aUpdate = menu_->addAction("Update \"" + cur + "\"");
  aUpdate->setObjectName("aUpdate");
  connect(aUpdate, &QAction::triggered, this, [this] {
    if (current_ < setups_.Count()) CaptureSetup(*setups_.Get(current_));
  });
  QAction* aAuto = menu_->addAction("Auto Center");
  aAuto->setObjectName("aAutoCenter");
  connect(aAuto, &QAction::triggered, this, [this] { AutoCenter(); });
  menu_->addSeparator();
  auto colorItem = [this](const char* caption, const char* objName, bool point) {
    QAction* a = menu_->addAction(caption);
    a->setObjectName(objName);
    connect(a, &QAction::triggered, this, [this, point] {
      QColorDialog d(point ? PointColor : background_, this);
      if (ExecDialog(d) != QDialog::Accepted) return;
      if (point)
        PointColor = d.selectedColor();
      else
        SetBackgroundColor(d.selectedColor());
    });
  };
  colorItem("Point color", "aPointColor", true);
  colorItem("Background color", "aBackgroundColor", false);
  menu_->addSeparator();
  QMenu* objs = menu_->addMenu("Objects");
  objs->menuAction()->setObjectName("miObjects");
  std::vector<std::string> seen;
  std::vector<TSVObject*> top;
  for (auto& c : base_->Children)
    if (std::find(seen.begin(), seen.end(), c->Hint) == seen.end()) {
      seen.push_back(c->Hint);
      top.push_back(c.get());
    }
  if (!top.empty()) {
    connect(objs->addAction("All"), &QAction::triggered, this, [this] {
      for (TSVObject* o : objects_) o->Visible = true;
      viewer_->update();
    });
    connect(objs->addAction("None"), &QAction::triggered, this, [this] {
      for (TSVObject* o : objects_) o->Visible = false;
      viewer_->update();
    });
    connect(objs->addAction("Origin"), &QAction::triggered, this, [this] {
      for (TSVObject* o : objects_) o->Visible = o->InitialVisible;
      viewer_->update();
    });
    objs->addSeparator();
  }
  for (TSVObject* o : top) {
    QAction* a = objs->addAction(QString::fromStdString(o->Hint).replace('&', "&&"));
    a->setCheckable(true);
    a->setChecked(o->Visible);
    // The Hint is copied and looked up again on click, since the object itself may be gone by
    // then.
    const std::string hint = o->Hint;
    connect(a, &QAction::triggered, this, [this, hint] {
      TSVObject* t = nullptr;
      for (auto& c : base_->Children)
        if (c->Hint == hint) t = c.get();
      if (!t) return;
      t->Visible = !t->Visible;
      std::function<void(TSVObject*)> below = [&](TSVObject* p) {
        for (auto& c : p->Children) {
          c->Visible = p->InitialVisible;
          below(c.get());
        }
      };
      below(t);
      viewer_->update();
    });
  }
  objs->menuAction()->setVisible(!top.empty());
}

// ---- configuration ----

std::string TSceneView::GetConfig() {
  std::unique_ptr<IVrk2> doc = CreateVrk2();
  doc->SetName("SimpleGLX");
  // The sections are made even for empty lists, because SetConfig refuses a text without Views and
  // Filters.
  doc->AddSection("", "Views");
  doc->AddSection("", "Filters");
  doc->AddSection("", "Colors");
  WriteFilters(*doc, filters_);
  WriteSetups(*doc, setups_);
  // The index of the current view, not of the one named Default.
  doc->AddInteger("Views", "Default", current_);
  doc->AddText("Colors", "Points", ColorText(PointColor));
  doc->AddText("Colors", "Background", ColorText(background_));
  return doc->GetXml();
}

void TSceneView::SetConfig(const std::string& text) {
  std::unique_ptr<IVrk2> doc = CreateVrk2();
  doc->SetName("SimpleGLX");
  doc->SetXml(text);
  // A text without these sections leaves the present settings as they are.
  if (!doc->SectionExists("", "Views") || !doc->SectionExists("", "Filters")) return;
  // Views go before the filters they point to, and filters are read before the views that look
  // them up by name.
  setups_.Clear();
  filters_.Clear();
  ReadFilters(*doc, filters_);
  ReadSetups(*doc, setups_);
  EnsureDefault();
  SelectView(doc->PropertyExists("Views", "Default") ? doc->GetInteger("Views", "Default") : 0);
  QColor c;
  // Colours are optional; a missing or unreadable one keeps the present colour.
  if (doc->PropertyExists("Colors", "Points") && ParseColorText(doc->GetText("Colors", "Points"), c)) PointColor = c;
  if (doc->PropertyExists("Colors", "Background") && ParseColorText(doc->GetText("Colors", "Background"), c))
    SetBackgroundColor(c);
}

bool TSceneView::ShowArrBitmapInSceneView(TSceneView* view, TXBitmap* bitmap) {
  if (!view) return false;
  bool shown = false;
  if (bitmap && bitmap->Arr() && kravik::isArr(bitmap->Arr())) {
    // Removes the earlier points of this name; AddPoints would otherwise put a second set beside
    // them.
    view->DeleteObject(bitmap->Name);
    shown = view->AddPoints(bitmap->Arr(), bitmap->Name, true, view->PointColor) != nullptr;
  }
  // With nothing to show, the whole scene is emptied, not just this bitmap's points.
  if (!shown) view->Clear();
  return shown;
}

// Installs two callbacks: one creates the view, the other fills it. A widget of another class
// casts to null, and then nothing happens; a bitmap of another class casts to null and empties the
// scene.
void UseSceneViewFor3D(TOverlayImageWidget& image) {
  image.View3DClass = [](QWidget* owner) -> std::unique_ptr<QWidget> { return std::make_unique<TSceneView>(owner); };
  image.Show3DBitmap = [](QWidget& scene, TBitmap* bitmap) {
    TSceneView::ShowArrBitmapInSceneView(qobject_cast<TSceneView*>(&scene), dynamic_cast<TXBitmap*>(bitmap));
  };
}

TSceneView* SceneViewOf(const TOverlayImageWidget& image) { return qobject_cast<TSceneView*>(image.SceneView()); }

TOverlayImageWidget* OverlayImageWidgetOf(TOverlayImage* image) {
  return dynamic_cast<TOverlayImageWidget*>(image);
}

}  // namespace zyl
