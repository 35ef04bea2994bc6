// Python and Qt meet here: pybind11 comes in without Qt's "slots" macro.
#include <QColor>

#pragma push_macro("slots")
#undef slots
#include "scripting/ArrayExtension.h"
#include "scripting/ScriptPyConvert.h"
#include "scripting/ZylPythonType.h"
#pragma pop_macro("slots")

#include <cstdio>
#include <vector>

#include "control/ScriptServices.h"
#include "control/ui/ScriptImageViewer3D.h"
#include "foundation/ArrBinding.h"
#include "foundation/TextForms.h"
#include "views/ui/ImageView.h"
#include "views/ui/OverlayImageView.h"
#include "views/ui/SceneView.h"

namespace zyl {

// The script colour texts of ScriptConvert.h, whose shift-state record clashes with the
// views' one in this unit.
uint32_t TextToColor(const std::string& text);
std::string ColorToScriptText(uint32_t color);

uint32_t TPySceneView::LineColor = 0x0000FF;
uint32_t TPySceneView::PointColor = 0xFFFF00;

namespace {

// Works in two steps: the name gives the overlay image view, then SceneViewOf gives the scene it
// carries. Null from either step means there is no scene, so callers must test the result or use
// FindScene.
TSceneView* ResolveScene(const TPySceneView& self) {
  TOverlayImageView* v = ResolveScriptObject<TOverlayImageView>(self);
  return v ? SceneViewOf(*v->OverlayImage()) : nullptr;
}

TSceneView& FindScene(const TPySceneView& self) {
  if (TSceneView* s = ResolveScene(self)) return *s;
  ThrowScriptError("Undefined Viewer");
}

// Red is in the lowest byte and blue in the third: 0xFFFF00 splits into red 0, green 255 and blue
// 255. The top byte is ignored.
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The group name of what the running script adds: "<script>.PyPolygon" and kin.
std::string GroupName(const TPySceneView& self, const char* kind) {
  TZylPythonModule* m = self.Module();
  return (m ? m->Source() : std::string("Unknown")) + "." + kind;
}

// A tuple of (x, y, z) items as points; false for an empty tuple or an item that is no
// three numbers (Python's error cleared).
bool TupleToPoints(py::handle t, std::vector<XYZf>& pts) {
  // The handle must be a real tuple, which both callers check first; for anything else
  // PyTuple_Size returns -1 and sets an error.
  const Py_ssize_t n = PyTuple_Size(t.ptr());
  for (Py_ssize_t i = 0; i < n; ++i) {
    XYZf p{};
    // PyTuple_GetItem lends its reference, so nothing is released here. When a later item fails,
    // pts still holds the points before it, and the callers then drop the whole vector.
    if (!TupleToXYZf(PyTuple_GetItem(t.ptr(), i), p)) {
      PyErr_Clear();
      return false;
    }
    pts.push_back(p);
  }
  return !pts.empty();
}

bool IsText(py::handle o) { return PyUnicode_Check(o.ptr()) || PyBytes_Check(o.ptr()); }

std::string TextOf(py::handle o) {
  // Bytes are copied with their explicit size, so a zero byte inside does not cut the text short.
  // A str arrives as UTF-8.
  if (PyBytes_Check(o.ptr())) return std::string(PyBytes_AsString(o.ptr()), static_cast<size_t>(PyBytes_Size(o.ptr())));
  return o.cast<std::string>();
}

// Any other object as an array of points (null when it converts to none).
void* ArrayOf(py::handle o) {
  if (!ArrayExtensionLoaded()) return nullptr;
  try {
    // A failed conversion arrives as a Python exception. It is turned into null so that addPolygon
    // and addPoints answer False instead of raising.
    return PyArrAsArr(o);
  } catch (py::error_already_set&) {
    PyErr_Clear();
    return nullptr;
  }
}

bool AddPolygon(TPySceneView& self, py::args args) {
  PyObject* plg = nullptr;
  int closed = 0;
  // The second argument is optional and defaults to 0, an open line. It counts for tuples and
  // arrays only; in a text the kind of bracket decides.
  if (!PyArg_ParseTuple(args.ptr(), "O|i:addPolygon(plg)", &plg, &closed)) throw py::error_already_set();
  TSceneView& scene = FindScene(self);
  const std::string group = GroupName(self, "PyPolygon");
  const QColor color = ToQColor(TPySceneView::LineColor);
  py::handle o(plg);
  if (IsText(o)) {
    // Every top-level bracket list is a polyline of its own, closed for "[".
    const std::string text = TextOf(o);
    if (CountGroups(text) == 0) return false;
    scene.AddPolylines(text, group, true, color);
    return true;
  }
  // The scope opens before the array is made and ends on return, after AddPolyline has used it.
  // Keep the creation and the use of the array inside it.
  ArrScope scope(GlobalArrState);
  void* a = nullptr;
  if (PyTuple_Check(plg)) {
    std::vector<XYZf> pts;
    if (!TupleToPoints(o, pts)) return false;
    a = NewTypedVec(GlobalArrState, t::XYZf, pts.data(), static_cast<int>(pts.size()));
  } else {
    a = ArrayOf(o);
  }
  return a && scene.AddPolyline(a, closed != 0, true, color, group) != nullptr;
}

bool AddPoints(TPySceneView& self, py::args args) {
  PyObject* pnts = nullptr;
  if (!PyArg_ParseTuple(args.ptr(), "O:addPoints(pnts)", &pnts)) throw py::error_already_set();
  TSceneView& scene = FindScene(self);
  const std::string group = GroupName(self, "PyPoints");
  const QColor color = ToQColor(TPySceneView::PointColor);
  py::handle o(pnts);
  if (IsText(o)) {
    // Each bracket list of the text is a point set of its own.
    const std::string text = TextOf(o);
    const int n = CountGroups(text);
    for (int i = 0; i < n; ++i) {
      int kind = 0;
      const XYZfArr pts = StrToXYZfArrWithKind(text, i, kind);
      std::vector<float> xyz;
      // Coordinates are laid out flat, three per point: (1, 2, 3) and (4, 5, 6) become 1, 2, 3, 4,
      // 5, 6.
      for (const XYZf& p : pts) xyz.insert(xyz.end(), {p.x, p.y, p.z});
      scene.AddPointsXYZ(xyz, group, true, color);
    }
    return n > 0;
  }
  if (PyTuple_Check(pnts)) {
    std::vector<XYZf> pts;
    if (!TupleToPoints(o, pts)) return false;
    std::vector<float> xyz;
    for (const XYZf& p : pts) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    return scene.AddPointsXYZ(xyz, group, true, color) != nullptr;
  }
  // Only this last branch works with an array; the text and tuple branches pass plain floats and
  // return before the scope is needed.
  ArrScope scope(GlobalArrState);
  void* a = ArrayOf(o);
  return a && scene.AddPoints(a, group, true, color) != nullptr;
}

py::object ReadScene(TPySceneView& self, const std::string& name) {
  // The scene is looked up first for every name, so even the two shared colours can be read only
  // while the object's scene exists.
  TSceneView& s = FindScene(self);
  if (name == "centerX") return py::float_(s.GetCenterX());
  if (name == "centerY") return py::float_(s.GetCenterY());
  if (name == "centerZ") return py::float_(s.GetCenterZ());
  if (name == "focalLength") return py::float_(s.GetFocalLength());
  if (name == "radius") return py::float_(s.GetRadius());
  if (name == "alpha") return py::float_(s.GetAlpha());
  if (name == "beta") return py::float_(s.GetBeta());
  if (name == "lineColor") return py::str(ColorToScriptText(TPySceneView::LineColor));
  if (name == "pointColor") return py::str(ColorToScriptText(TPySceneView::PointColor));
  ThrowUnknownAttribute(name);
}

void WriteScene(TPySceneView& self, const std::string& name, py::handle value) {
  TSceneView* s = ResolveScene(self);
  // A missing scene is reported as an unknown attribute, where reading raises "Undefined Viewer".
  // This holds for the shared colours too.
  if (!s) ThrowUnknownAttribute(name);
  if (name == "lineColor" || name == "pointColor") {
    // Colours are accepted as text only; a number is refused even though the stored value is one.
    // The new colour applies to what is added afterwards, as it is read on each add call.
    if (!IsText(value)) ThrowUnknownAttribute(name);
    (name == "lineColor" ? TPySceneView::LineColor : TPySceneView::PointColor) = TextToColor(TextOf(value));
    return;
  }
  if (!PyFloat_Check(value.ptr()) && !PyLong_Check(value.ptr())) ThrowUnknownAttribute(name);
  const double v = PyFloat_AsDouble(value.ptr());
  // PyFloat_AsDouble returns -1.0 both for a real -1 and for a failure, and only the pending error
  // tells them apart. Setting alpha to -1 works, while an integer like 10**400 overflows, and its
  // error is cleared and replaced.
  if (v == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    ThrowUnknownAttribute(name);
  }
  if (name == "centerX") s->SetCenterX(v);
  else if (name == "centerY") s->SetCenterY(v);
  else if (name == "centerZ") s->SetCenterZ(v);
  else if (name == "focalLength") s->SetFocalLength(v);
  else if (name == "radius") s->SetRadius(v);
  else if (name == "alpha") s->SetAlpha(v);  // the vertical scroll bar, as a user's scroll
  else if (name == "beta") s->SetBeta(v);
  else ThrowUnknownAttribute(name);
}

std::string Repr(const void* p) {
  char buf[48];
  // The longest result takes 34 bytes with the closing zero: 16 characters up to "0x", 16 hex
  // digits and the bracket.
  std::snprintf(buf, sizeof buf, "<SceneView at 0x%zx>", reinterpret_cast<size_t>(p));
  return buf;
}

}  // namespace

void AddImageViewer3DObjects(TScriptObjectTable& objects, std::function<TImageView*()> imageView) {
  objects.AddClass<TPySceneView>([imageView](TZylPythonProxy&, const std::string& name) -> std::any {
    TImageView* v = imageView ? imageView() : nullptr;
    // The entry answers the overlay image view, not its scene, because ResolveScene asks for a
    // TOverlayImageView and takes the second step itself.
    if (TOverlayImageView* ov = v ? FindOverlayImageView(*v, name) : nullptr) return ov;
    return {};
  });
}

void RegisterImageViewer3DType(TZylPythonModule& module) {
  module.RegisterType("ImageViewer3D", "Get", [](TZylPythonType& type) {
    // Binding a class with an unknown base would raise in pybind11. Returning early leaves this
    // type without its class and its factory, so RegisterImageViewTypes has to run before this.
    if (!py::detail::get_type_info(typeid(TPyCustomViewer))) return;  // needs "ImageViewer2D" first
    BindDerivedType<TPySceneView, TPyCustomViewer>(type, [](py::class_<TPySceneView, TPyCustomViewer>& cls) {
      cls.def("__repr__", [](TPySceneView& self) { return Repr(&self); })
          .def(
              "deleteAll",
              [](TPySceneView& self) {
                TSceneView* s = ResolveScene(self);
                // Clearing a scene that is gone answers False, whereas addPolygon and addPoints
                // raise through FindScene.
                if (!s) return false;
                s->Clear();
                return true;
              },
              "deleteAll()")
          .def("addPolygon", &AddPolygon, "addPolygon(plg)")
          .def("addPoints", &AddPoints, "addPoints(pnts)")
          .def("__getattr__", &ReadScene)
          .def("__setattr__", [](TPySceneView& self, const std::string& name, py::object v) { WriteScene(self, name, v); });
    });
    AddNameFactory<TPySceneView>(type, "s:GetCustomViewer");
  });
}

}  // namespace zyl
